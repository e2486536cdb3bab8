/*
 * Reads and writes single option values in the registry and keeps published texts alive. Reads
 * turn failure into an empty optional, so callers choose defaults with value_or.
 */
#include "core/option_store.h"

#include <deque>
#include <memory>
#include <mutex>

#include "core/processes.h"
#include "core/registry_access.h"

std::optional<DWORD> ReadOptionDword(const wchar_t* valueName, const wchar_t* keyPath) {
  DWORD value = 0;
  if (!RegReadDword(HKEY_CURRENT_USER, keyPath ? keyPath : NB_REG_KEY, valueName, &value))
    return std::nullopt;
  return value;
}

std::optional<std::wstring> ReadOptionString(const wchar_t* valueName, const wchar_t* keyPath) {
  wchar_t* raw = nullptr;
  if (!RegReadString(HKEY_CURRENT_USER, keyPath ? keyPath : NB_REG_KEY, valueName, &raw)) return std::nullopt;
  // The array is freed here after the copy; success with a null pointer counts as an empty text,
  // not a missing one.
  std::unique_ptr<wchar_t[]> owned(raw);
  return std::wstring(owned ? owned.get() : L"");
}

bool WriteOptionDword(const wchar_t* keyPath, const wchar_t* valueName, DWORD value) {
  return RegWriteDword(keyPath, valueName, value) || RegCreateWriteDword(keyPath, valueName, value);
}

const wchar_t* KeepOptionText(const std::wstring& text) {
  static std::mutex lock;
  static std::deque<std::unique_ptr<wchar_t[]>> texts;
  auto copy = std::make_unique<wchar_t[]>(text.size() + 1);
  text.copy(copy.get(), text.size());
  copy[text.size()] = L'\0';
  std::lock_guard<std::mutex> guard(lock);
  // Each text has its own heap array, so earlier pointers stay valid as the deque grows, and each
  // reload adds to it.
  texts.push_back(std::move(copy));
  return texts.back().get();
}
