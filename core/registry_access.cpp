/*
 * Wraps single registry reads, writes and deletes so that callers deal with a plain true or false.
 * The readers accept a value only when its stored type matches as well as the query succeeding.
 * The writers run through two helpers, one that needs the key to exist and one that creates it,
 * and RegWriteString tries them in that order. Keys opened here sit in a ScopedKey, so early
 * returns need no close of their own.
 */
#include "core/registry_access.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>

#include "platform/registry/scoped_key.h"

namespace {

bool SetValue(HKEY key, const wchar_t* valueName, DWORD type, const void* data, DWORD size) {
  return RegSetValueExW(key, valueName, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

// Terminator included; WCHAR is 4 bytes here, so this is (length + 1) * 4.
DWORD TextBytes(const wchar_t* text) { return static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(WCHAR)); }

// Opening never creates the key, so a missing one gives false and the caller can fall back to
// CreateWrite.
bool WriteExisting(const wchar_t* keyPath, const wchar_t* valueName, DWORD type, const void* data,
                   DWORD size) {
  plat::ScopedKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_WRITE, key.Receive()) != ERROR_SUCCESS) return false;
  return SetValue(key.Get(), valueName, type, data, size);
}

// RegCreateKeyExW opens a key that is already there, so this form works on existing keys too; the
// disposition is not looked at.
bool CreateWrite(const wchar_t* keyPath, const wchar_t* valueName, DWORD type, const void* data, DWORD size) {
  wchar_t noClass[] = L"";
  plat::ScopedKey key;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, noClass, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                      key.Receive(), &disposition) != ERROR_SUCCESS) {
    return false;
  }
  return SetValue(key.Get(), valueName, type, data, size);
}

}  // namespace

bool RegReadDword(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, DWORD* out) {
  if (!out) return false;
  plat::ScopedKey key;
  if (RegOpenKeyExW(root, keyPath, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return false;
  DWORD type = REG_NONE;
  DWORD value = 0;
  DWORD size = sizeof(value);
  const LONG rc =
      RegQueryValueExW(key.Get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  // A value longer than four bytes already fails the query. A text short enough to fit is caught
  // by the type check, and *out stays untouched in both cases.
  if (rc != ERROR_SUCCESS || type != REG_DWORD) return false;
  *out = value;
  return true;
}

bool RegReadString(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, wchar_t** out) {
  return RegReadStringFromKey(nullptr, root, keyPath, valueName, out);
}

bool RegReadStringFromKey(HKEY openKey, HKEY root, const wchar_t* keyPath, const wchar_t* valueName,
                          wchar_t** out) {
  if (!out) return false;
  *out = nullptr;
  plat::ScopedKey opened;  // only when the caller has no key open
  if (!openKey && RegOpenKeyExW(root, keyPath, 0, KEY_READ, opened.Receive()) != ERROR_SUCCESS) return false;
  // A key passed in stays open for the caller, since only the one held by opened is closed on
  // return.
  const HKEY key = openKey ? openKey : opened.Get();

  // One query into room on the stack answers nearly every text; only a longer one is asked for
  // again, in a buffer of twice the size the first query reported. The caller's buffer is twice
  // the text's size and zero-filled, so it stays terminated even if the stored bytes lack a
  // terminator.
  wchar_t inlineText[1024];
  DWORD type = REG_NONE;
  DWORD size = sizeof(inlineText);
  LONG rc = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(inlineText), &size);
  wchar_t* buffer = nullptr;
  bool ok = false;
  if ((rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) && type == REG_SZ) {
    // Rounded up to whole characters and at least one, so a value of zero bytes still gives an
    // empty, terminated text. With 4-byte characters, "abc" and its terminator take 16 bytes,
    // giving (32 + 3) / 4 = 8 characters.
    const size_t count =
        std::max<size_t>(1, (static_cast<size_t>(size) * 2 + sizeof(wchar_t) - 1) / sizeof(wchar_t));
    buffer = new (std::nothrow) wchar_t[count];
    if (buffer) {
      std::memset(buffer, 0, count * sizeof(wchar_t));
      if (rc == ERROR_SUCCESS) {
        std::memcpy(buffer, inlineText, size);
        ok = true;
      } else {
        DWORD again = static_cast<DWORD>(static_cast<size_t>(size) * 2);
        type = REG_NONE;
        rc = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &again);
        // The value may have been replaced between the two queries, so both result and type are
        // checked again.
        ok = rc == ERROR_SUCCESS && type == REG_SZ;
      }
    }
  }
  if (!ok) {
    delete[] buffer;
    return false;
  }
  *out = buffer;
  return true;
}

bool RegWriteDword(const wchar_t* keyPath, const wchar_t* valueName, DWORD value) {
  return WriteExisting(keyPath, valueName, REG_DWORD, &value, sizeof(value));
}

bool RegWriteStringExisting(const wchar_t* keyPath, const wchar_t* valueName, const wchar_t* text) {
  if (!text) return false;
  return WriteExisting(keyPath, valueName, REG_SZ, text, TextBytes(text));
}

bool RegCreateWriteDword(const wchar_t* keyPath, const wchar_t* valueName, DWORD value) {
  return CreateWrite(keyPath, valueName, REG_DWORD, &value, sizeof(value));
}

bool RegCreateWriteString(const wchar_t* keyPath, const wchar_t* valueName, const wchar_t* text) {
  if (!text) return false;
  return CreateWrite(keyPath, valueName, REG_SZ, text, TextBytes(text));
}

bool RegWriteString(const wchar_t* keyPath, const wchar_t* valueName, const wchar_t* text) {
  // Any failure leads to the create form, not just a missing key. A null text fails both and
  // writes nothing.
  if (RegWriteStringExisting(keyPath, valueName, text)) return true;
  return RegCreateWriteString(keyPath, valueName, text);
}

bool RegDeleteValueHKCU(const wchar_t* keyPath, const wchar_t* valueName) {
  // An empty name would address the key's default value, which this helper refuses to delete.
  if (!valueName || !*valueName) return false;
  plat::ScopedKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_WRITE, key.Receive()) != ERROR_SUCCESS) return false;
  return RegDeleteValueW(key.Get(), valueName) == ERROR_SUCCESS;
}
