// Registry files (.reg): reading into a list of changes, applying them at once, and writing keys out
// in the same syntax.
//
// Accepted: a "REGEDIT4" or "Windows Registry Editor Version 5.00" first line; UTF-8 (with or
// without BOM) or UTF-16LE (with BOM); [KEY] and [-KEY] headers with the root written
// HKEY_CURRENT_USER, HKCU, HKEY_LOCAL_MACHINE or HKLM; "name"="text" (escapes \" and \\, and \n and \r
// for line breaks, which the files cannot hold otherwise); "name"=dword:XXXXXXXX; @ for the default
// value; "name"=- to delete a value; ';' comment lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"

namespace nbreg {

struct RegChange {
  enum class Kind { kCreateKey, kDeleteKey, kSetDword, kSetString, kDeleteValue };
  Kind kind = Kind::kCreateKey;
  HKEY root = nullptr;
  std::wstring keyPath;
  std::wstring name;
  DWORD number = 0;
  std::wstring text;
  int line = 0;
};

struct ParsedRegFile {
  bool ok = false;
  int errorLine = 0;  // 1-based; 0 when the file as a whole is at fault
  std::string error;
  std::vector<RegChange> changes;
};

// bytes: the whole file.
ParsedRegFile ParseRegFile(const std::vector<std::uint8_t>& bytes);

// Applies every change in one transaction: all of them or, on the first failure, none.
// Deleting a missing key or value is not a failure.
bool ApplyRegChanges(const std::vector<RegChange>& changes, std::string* error);

// "HKCU\A\B", "HKEY_LOCAL_MACHINE\System\State", "HKLM". False for an unknown root or a key name
// longer than the store allows.
bool ParseKeyName(std::wstring_view text, HKEY* root, std::wstring* path);
const wchar_t* RootName(HKEY root);

// Text of a value line, e.g. "Debug"=dword:00000001 or @="text".
std::wstring FormatValueLine(const std::wstring& name, DWORD type, DWORD number, const std::wstring& text);

// The file text (header included) of root\keyPath and everything below it; with a null root, the
// whole store. Read in one snapshot of the store, without blocking writers. False with *error when
// the key does not exist. Rows that cannot be written out (a value of a type the store does not
// hold, a NUL in a value name, subkeys deeper than 512 levels) are left out and a text past a NUL
// is cut there; each such case adds a line to *notes (when given) and the rest is exported.
bool ExportRegFile(HKEY root, const std::wstring& keyPath, std::wstring* out, std::string* error,
                   std::vector<std::string>* notes = nullptr);

// Lines of `nbreg list`: each subkey as "Name\", then each value as a value line (rows as above).
bool ListRegKey(HKEY root, const std::wstring& keyPath, std::wstring* out, std::string* error,
                std::vector<std::string>* notes = nullptr);

}  // namespace nbreg
