/*
 * Implements the string on heap blocks whose count and length sit just before the characters that
 * m_pchData points at. Changes to existing text build a block with NewBlock and swap it in with
 * Adopt, which drops the old block only once the new one exists. That order lets the source text
 * point into the string itself and keeps the old text when memory runs out. Counts change
 * atomically, but a string object's own pointer does not, so threads must not change one object at
 * the same time.
 */
#include "core/shared_string.h"

#include <atomic>
#include <cstddef>
#include <cwchar>
#include <new>
#include <string>

#include "platform/sys/critical_section.h"
#include "platform/sys/wcrt.h"
#include "platform/sys/wformat.h"

CSharedStringData g_emptyStringData = {0, 0, {0}};

namespace {
constexpr size_t kTextOffset = offsetof(CSharedStringData, text);
// Largest length that a signed 32-bit count can hold.
constexpr size_t kMaxLength = 0x7FFFFFFF;
}  // namespace

size_t CSharedString::BlockBytes(size_t n) { return kTextOffset + (n + 1) * sizeof(wchar_t); }

// Valid only for a pointer to the start of a block's text, from NewBlock or the empty block, not
// one further into it.
CSharedStringData* CSharedString::DataOf(wchar_t* chars) {
  return reinterpret_cast<CSharedStringData*>(reinterpret_cast<unsigned char*>(chars) - kTextOffset);
}

CSharedStringData* CSharedString::Data() const { return DataOf(m_pchData); }

wchar_t* CSharedString::NewBlock(const wchar_t* a, size_t na, const wchar_t* b, size_t nb) {
  // Compared by subtraction so that na + nb cannot overflow. A total above the limit gives null,
  // just as a failed allocation does.
  if (na > kMaxLength || nb > kMaxLength - na) return nullptr;
  size_t n = na + nb;
  // No heap block ever has length 0, so a zero length means the shared empty block. Copy
  // assignment relies on this when it decides by length whether to count.
  if (n == 0) return g_emptyStringData.text;
  void* raw = ::operator new(BlockBytes(n), std::nothrow);
  if (!raw) return nullptr;
  auto* block = static_cast<CSharedStringData*>(raw);
  block->refCount = 1;
  block->length = static_cast<LONG>(n);
  wchar_t* chars = reinterpret_cast<wchar_t*>(static_cast<unsigned char*>(raw) + kTextOffset);
  if (na) std::wmemcpy(chars, a, na);
  if (nb) std::wmemcpy(chars + na, b, nb);
  chars[n] = 0;
  return chars;
}

void CSharedString::Drop(wchar_t* chars) {
  if (chars == g_emptyStringData.text) return;
  CSharedStringData* block = DataOf(chars);
  // InterlockedDecrement returns the new count, so only the owner that lets go last frees the
  // block.
  if (InterlockedDecrement(&block->refCount) < 1) ::operator delete(block);
}

// Takes a freshly built block; on allocation failure (null) the string keeps its text.
void CSharedString::Adopt(wchar_t* chars) {
  if (!chars) return;
  Drop(m_pchData);
  m_pchData = chars;
}

CSharedString::CSharedString() : m_pchData(g_emptyStringData.text) {}

CSharedString::CSharedString(const CSharedString& other) : m_pchData(other.m_pchData) {
  if (m_pchData != g_emptyStringData.text) InterlockedIncrement(&Data()->refCount);
}

CSharedString::CSharedString(CSharedString&& other) noexcept : m_pchData(other.m_pchData) {
  // The count stays as it is because ownership moves over; the source is left a usable empty
  // string.
  other.m_pchData = g_emptyStringData.text;
}

CSharedString::CSharedString(const wchar_t* text, int n) : m_pchData(g_emptyStringData.text) {
  Init(text, n);
}

CSharedString::~CSharedString() { Release(); }

void CSharedString::Init(const wchar_t* text, int n) {
  m_pchData = g_emptyStringData.text;
  if (!text || n == 0 || n < -1) return;
  // With an explicit n no terminator is looked for, so text must hold at least n characters.
  size_t len = n == -1 ? std::wcslen(text) : static_cast<size_t>(n);
  wchar_t* chars = NewBlock(text, len, nullptr, 0);
  if (chars) m_pchData = chars;
}

void CSharedString::Release() {
  Drop(m_pchData);
  m_pchData = g_emptyStringData.text;
}

CSharedString& CSharedString::operator=(const CSharedString& other) {
  // This also covers self-assignment, where Release would reset other's pointer along with ours.
  if (other.m_pchData == m_pchData) return *this;
  Release();
  m_pchData = other.m_pchData;
  if (Data()->length != 0) InterlockedIncrement(&Data()->refCount);
  return *this;
}

CSharedString& CSharedString::operator=(CSharedString&& other) noexcept {
  // Compares objects, not blocks. Two strings sharing a block must still drop one reference,
  // taking its count from 2 to 1.
  if (&other == this) return *this;
  Drop(m_pchData);
  m_pchData = other.m_pchData;
  other.m_pchData = g_emptyStringData.text;
  return *this;
}

CSharedString& CSharedString::operator=(const wchar_t* text) {
  // Built before the old block is dropped: text may point into it.
  size_t len = text ? std::wcslen(text) : 0;
  if (len == 0) {
    Release();
    return *this;
  }
  Adopt(NewBlock(text, len, nullptr, 0));
  return *this;
}

void CSharedString::Append(const wchar_t* text, int n) {
  if (!text || n == 0 || n < -1) return;
  size_t len = n == -1 ? std::wcslen(text) : static_cast<size_t>(n);
  if (len == 0) return;
  if (Data()->length == 0) {
    Release();
    // The limit keeps the cast from going negative, which Init would take for a terminator search
    // or an empty text.
    Init(text, static_cast<int>(len > kMaxLength ? kMaxLength : len));
    return;
  }
  // Appending a string to itself works, "ab" becoming "abab", because the old block is dropped
  // only after the copy.
  Adopt(NewBlock(m_pchData, static_cast<size_t>(Data()->length), text, len));
}

void CSharedString::Append(const CSharedString& other) { Append(other.m_pchData, other.GetLength()); }

CSharedString CSharedString::operator+(const CSharedString& other) const {
  CSharedString result(*this);
  result.Append(other);
  return result;
}

CSharedString CSharedString::operator+(const wchar_t* text) const {
  CSharedString result(*this);
  result.Append(text, -1);
  return result;
}

CSharedString& CSharedString::operator+=(const CSharedString& other) {
  Append(other);
  return *this;
}

CSharedString& CSharedString::operator+=(const wchar_t* text) {
  Append(text, -1);
  return *this;
}

void CSharedString::Truncate(int n) {
  if (n < 0 || n >= Data()->length) return;
  if (n == 0) {
    Release();
    return;
  }
  Adopt(NewBlock(m_pchData, static_cast<size_t>(n), nullptr, 0));
}

// Cuts the end first, then the start, building a block only for a side that changes: "  ab "
// becomes "  ab" and then "ab".
void CSharedString::Trim() {
  int len = Data()->length;
  if (len > 0 && plat::IsWideSpace(m_pchData[len - 1])) {
    int last = len - 1;
    while (last >= 0 && plat::IsWideSpace(m_pchData[last])) --last;
    if (last < 0) {
      Release();
      return;
    }
    Adopt(NewBlock(m_pchData, static_cast<size_t>(last + 1), nullptr, 0));
    if (Data()->length != last + 1) return;  // out of memory: leave it
  }
  len = Data()->length;
  if (len > 0 && plat::IsWideSpace(m_pchData[0])) {
    int first = 0;
    while (first < len && plat::IsWideSpace(m_pchData[first])) ++first;
    if (first == len) {
      Release();
      return;
    }
    Adopt(NewBlock(m_pchData + first, static_cast<size_t>(len - first), nullptr, 0));
  }
}

void CSharedString::FormatV(const wchar_t* format, va_list args) {
  // Formatted into a separate buffer first, so the arguments may point into this string's own
  // text.
  std::wstring text;
  try {
    text = plat::FormatStringV(format, args);
  } catch (const std::bad_alloc&) {
    return;  // unchanged, as when the buffer cannot be had
  }
  if (text.empty()) {
    Release();
    return;
  }
  Adopt(NewBlock(text.data(), text.size(), nullptr, 0));
}

void CSharedString::Format(const wchar_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  FormatV(format, ap);
  va_end(ap);
}

void CSharedString::MakeUnique() {
  if (Data()->length == 0 || std::atomic_ref<LONG>(Data()->refCount).load() <= 1) return;
  // The old block stays with its other owners; should they have let go meanwhile, Drop frees it.
  Adopt(NewBlock(m_pchData, static_cast<size_t>(Data()->length), nullptr, 0));
}

// Writes must stay within the current length, which is not recomputed. Copying the string
// afterwards shares the block again, so later writes through the pointer would show in the copy.
wchar_t* CSharedString::GetWritableBuffer() {
  if (IsEmpty()) return nullptr;
  MakeUnique();
  if (std::atomic_ref<LONG>(Data()->refCount).load() > 1) return nullptr;  // out of memory
  return m_pchData;
}

// Null compares as the empty text. The comparison ends at the first terminator, while operator==
// between two strings compares the full stored length.
int CSharedString::Compare(const wchar_t* text) const { return std::wcscmp(m_pchData, text ? text : L""); }

int CSharedString::CompareNoCase(const wchar_t* text) const { return _wcsicmp(m_pchData, text ? text : L""); }

bool CSharedString::operator==(const CSharedString& other) const {
  if (m_pchData == other.m_pchData) return true;
  int len = GetLength();
  return len == other.GetLength() && std::wmemcmp(m_pchData, other.m_pchData, static_cast<size_t>(len)) == 0;
}

LONG CSharedString::GetRefCount() const { return std::atomic_ref<LONG>(Data()->refCount).load(); }
