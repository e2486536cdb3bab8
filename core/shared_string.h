// Reference-counted, copy-on-write wide string. Copies share one heap block until one of them
// changes; the block is never resized: every change builds a new block of exactly the needed size.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "platform/types.h"

// Heap block layout: count, length (terminator not counted), the characters, a zero terminator.
// The string object points at the characters.
struct CSharedStringData {
  LONG refCount;
  LONG length;
  wchar_t text[1];
};

// The one empty block: every empty string points at its text. Never counted, freed or written.
extern CSharedStringData g_emptyStringData;

class CSharedString {
 public:
  CSharedString();
  CSharedString(const CSharedString& other);
  CSharedString(CSharedString&& other) noexcept;
  // Convenience: Init(text, n) on a fresh object.
  CSharedString(const wchar_t* text, int n = -1);
  virtual ~CSharedString();

  // n = -1: up to the terminator; null text, n = 0 or any other negative n: the empty string.
  // Only on a fresh object or right after Release (a previous block is not dropped).
  void Init(const wchar_t* text, int n = -1);
  void Release();

  CSharedString& operator=(const CSharedString& other);
  CSharedString& operator=(CSharedString&& other) noexcept;
  CSharedString& operator=(const wchar_t* text);

  void Append(const wchar_t* text, int n = -1);
  void Append(const CSharedString& other);
  CSharedString operator+(const CSharedString& other) const;
  CSharedString operator+(const wchar_t* text) const;
  CSharedString& operator+=(const CSharedString& other);
  CSharedString& operator+=(const wchar_t* text);

  // Keeps the first n characters when 0 <= n < length; any other n changes nothing.
  void Truncate(int n);
  void Trim();
  // Wide-printf formatting (the system's meaning, see platform/sys/wformat.h). The result grows
  // as needed; when memory runs out the string is unchanged.
  void Format(const wchar_t* format, ...);
  void FormatV(const wchar_t* format, va_list args);
  void MakeUnique();

  const wchar_t* GetBuffer() const { return m_pchData; }
  operator const wchar_t*() const { return m_pchData; }
  int GetLength() const { return Data()->length; }
  bool IsEmpty() const { return Data()->length == 0; }
  // A private, writable copy of the characters (MakeUnique first); GetLength()+1 characters
  // including the terminator. Null for the empty string, which is never written.
  wchar_t* GetWritableBuffer();

  int Compare(const wchar_t* text) const;
  int CompareNoCase(const wchar_t* text) const;
  bool operator==(const CSharedString& other) const;
  bool operator==(const wchar_t* text) const { return Compare(text) == 0; }

  // Block inspection (tests, diagnostics): the block's count (0 for the empty block) and whether
  // this string points at the shared empty block.
  LONG GetRefCount() const;
  bool IsSharedEmpty() const { return m_pchData == g_emptyStringData.text; }
  // Bytes allocated for a block of n characters.
  static size_t BlockBytes(size_t n);

 private:
  CSharedStringData* Data() const;
  static CSharedStringData* DataOf(wchar_t* chars);
  // A new block with count 1 holding a then b; null when out of memory.
  static wchar_t* NewBlock(const wchar_t* a, size_t na, const wchar_t* b, size_t nb);
  static void Drop(wchar_t* chars);
  void Adopt(wchar_t* chars);

  wchar_t* m_pchData;
};
