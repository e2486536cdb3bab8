/*
 * Turns registry file text into a list of changes, applies such a list to the store, and writes
 * keys back out as text. Input runs from DecodeFile through Parser, which ties each value line to
 * the key header above it, so that ApplyRegChanges can walk the list in order with one open key.
 * Output runs from ReadKey, which collects one key's subkeys and values, through ExportTree or
 * ListRegKey to FormatValueLine. Escape and ReadQuoted must stay inverse to each other, or an
 * exported file no longer reads back as the same values.
 */
#include "tools/nbreg/reg_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include "platform/sys/utf.h"

namespace nbreg {
namespace {

constexpr std::wstring_view kHeader4 = L"REGEDIT4";
constexpr std::wstring_view kHeader5 = L"Windows Registry Editor Version 5.00";

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Carriage returns go at both ends, so CR LF files read like LF files. The 0xFEFF at the front
// covers a byte order mark still there after decoding. The result points into s and lives no
// longer than its text.
std::wstring_view Trim(std::wstring_view s) {
  while (!s.empty() && (IsBlank(s.front()) || s.front() == L'\r' || s.front() == 0xFEFF)) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == L'\r')) s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  }
  return true;
}

// The order of the tests matters: UTF-8 is the fallback, so both UTF-16 checks have to come first.
// A file of fewer than two bytes ends up as UTF-8 and then fails in Parser for want of a header.
std::wstring DecodeFile(const std::vector<std::uint8_t>& bytes) {
  if (plat::HasUtf16LeBom(bytes.data(), bytes.size())) return plat::Utf16LeToWide(bytes.data(), bytes.size());
  // A UTF-16LE file that lost its mark still starts with an ASCII letter and a zero byte.
  if (bytes.size() >= 2 && bytes[0] != 0 && bytes[1] == 0)
    return plat::Utf16LeToWide(bytes.data(), bytes.size());
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return plat::Utf8ToWide(text);
}

// Reads a quoted text starting at s[*pos] == '"'; leaves *pos after the closing quote.
bool ReadQuoted(std::wstring_view s, size_t* pos, std::wstring* out, std::string* error) {
  out->clear();
  size_t i = *pos + 1;
  while (i < s.size()) {
    const wchar_t c = s[i];
    if (c == L'"') {
      *pos = i + 1;
      return true;
    }
    // An escape takes two characters at once, so an escaped quote does not end the text. A
    // backslash in last place leaves the loop and is reported as a text that is not closed.
    if (c == L'\\') {
      if (i + 1 >= s.size()) break;
      const wchar_t e = s[i + 1];
      if (e == L'\\' || e == L'"') {
        out->push_back(e);
      } else if (e == L'n') {
        out->push_back(L'\n');
      } else if (e == L'r') {
        out->push_back(L'\r');
      } else {
        *error = "unknown escape in a quoted text";
        return false;
      }
      i += 2;
      continue;
    }
    out->push_back(c);
    ++i;
  }
  *error = "a quoted text is not closed";
  return false;
}

// Eight digits of four bits fill a DWORD exactly, so the length test also rules out overflow.
// Example: "1f" gives 1, then 1 * 16 + 15 = 31. *out is written only on success.
bool ParseHexDword(std::wstring_view s, DWORD* out) {
  if (s.empty() || s.size() > 8) return false;
  DWORD value = 0;
  for (wchar_t c : s) {
    int digit;
    if (c >= L'0' && c <= L'9')
      digit = c - L'0';
    else if (c >= L'a' && c <= L'f')
      digit = c - L'a' + 10;
    else if (c >= L'A' && c <= L'F')
      digit = c - L'A' + 10;
    else
      return false;
    value = value * 16 + static_cast<DWORD>(digit);
  }
  *out = value;
  return true;
}

// Line breaks have to be written as escapes because Parser splits the file at line feeds before it
// looks at quotes. Example: C:\a is written as C:\\a.
std::wstring Escape(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + 2);
  for (wchar_t c : text) {
    if (c == L'\\' || c == L'"') {
      out.push_back(L'\\');
      out.push_back(c);
    } else if (c == L'\n') {
      out += L"\\n";
    } else if (c == L'\r') {
      out += L"\\r";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Good for one file: Run moves the result out, so the next file needs a new Parser. currentRoot_
// and currentPath_ carry the last key header down to its value lines.
class Parser {
 public:
  ParsedRegFile Run(const std::wstring& text) {
    size_t start = 0;
    int line = 0;
    bool sawHeader = false;
    // Without a further line feed, end becomes the text size and start goes one past it, which
    // ends the loop. The empty piece after a final line feed is still visited and skipped as
    // blank.
    while (start <= text.size()) {
      size_t end = text.find(L'\n', start);
      if (end == std::wstring::npos) end = text.size();
      ++line;
      const std::wstring_view content = Trim(std::wstring_view(text).substr(start, end - start));
      start = end + 1;
      // Tested before the header, so blank and comment lines may stand above it; they still count
      // in line.
      if (content.empty() || content.front() == L';') continue;
      if (!sawHeader) {
        if (content != kHeader4 && content != kHeader5)
          return Fail(line, "the first line is not a registry file header");
        sawHeader = true;
        continue;
      }
      if (!ParseLine(content, line)) return Fail(line, error_);
    }
    if (!sawHeader) return Fail(0, "the file has no registry file header");
    result_.ok = true;
    return std::move(result_);
  }

 private:
  // Builds a fresh result instead of handing out result_, so a caller never sees the changes read
  // before the bad line.
  ParsedRegFile Fail(int line, std::string error) {
    ParsedRegFile failed;
    failed.errorLine = line;
    failed.error = std::move(error);
    return failed;
  }

  bool ParseLine(std::wstring_view s, int line) {
    if (s.front() == L'[') return ParseKeyLine(s, line);
    if (s.front() == L'"' || s.front() == L'@') return ParseValueLine(s, line);
    error_ = "not a key, value or comment line";
    return false;
  }

  bool ParseKeyLine(std::wstring_view s, int line) {
    if (s.back() != L']' || s.size() < 3) {
      error_ = "a key line must end with ']'";
      return false;
    }
    std::wstring_view name = s.substr(1, s.size() - 2);
    const bool remove = !name.empty() && name.front() == L'-';
    if (remove) name.remove_prefix(1);
    RegChange change;
    change.line = line;
    if (!ParseKeyName(name, &change.root, &change.keyPath)) {
      error_ = "unknown root or bad key name";
      return false;
    }
    // Tested on the parsed path, so [-HKCU\] is refused like [-HKCU]: ParseKeyName drops the empty
    // component.
    if (remove && change.keyPath.empty()) {
      error_ = "a root key cannot be deleted";
      return false;
    }
    change.kind = remove ? RegChange::Kind::kDeleteKey : RegChange::Kind::kCreateKey;
    // After a [-KEY] line, value lines are refused until the next [KEY] line. ApplyRegChanges
    // relies on this, since it holds no open key after a deletion.
    haveKey_ = !remove;
    currentRoot_ = change.root;
    currentPath_ = change.keyPath;
    result_.changes.push_back(std::move(change));
    return true;
  }

  bool ParseValueLine(std::wstring_view s, int line) {
    if (!haveKey_) {
      error_ = "a value line outside a key";
      return false;
    }
    RegChange change;
    change.line = line;
    change.root = currentRoot_;
    change.keyPath = currentPath_;
    size_t pos = 0;
    // The name stays empty, which means the default value; a quoted empty name comes out the same.
    if (s.front() == L'@') {
      pos = 1;
    } else if (!ReadQuoted(s, &pos, &change.name, &error_)) {
      return false;
    }
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    if (pos >= s.size() || s[pos] != L'=') {
      error_ = "'=' expected after the value name";
      return false;
    }
    ++pos;
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    const std::wstring_view data = s.substr(pos);
    if (data == L"-") {
      change.kind = RegChange::Kind::kDeleteValue;
    } else if (!data.empty() && data.front() == L'"') {
      size_t end = 0;
      if (!ReadQuoted(data, &end, &change.text, &error_)) return false;
      // Only blanks may follow the closing quote; a ';' comment there is an error.
      if (!Trim(data.substr(end)).empty()) {
        error_ = "text after the closing quote";
        return false;
      }
      change.kind = RegChange::Kind::kSetString;
    } else if (data.size() > 6 && EqualsNoCase(data.substr(0, 6), L"dword:")) {
      // Digits must follow the colon directly: "dword: 1" fails on its blank. A bare "dword:" is
      // too short for this branch and ends as an unsupported type.
      if (!ParseHexDword(data.substr(6), &change.number)) {
        error_ = "dword: needs 1 to 8 hexadecimal digits";
        return false;
      }
      change.kind = RegChange::Kind::kSetDword;
    } else {
      error_ = "unsupported value type (only text and dword values are stored)";
      return false;
    }
    if (change.name.size() > NB_REG_MAX_VALUE_NAME) {
      error_ = "value name too long";
      return false;
    }
    result_.changes.push_back(std::move(change));
    return true;
  }

  ParsedRegFile result_;
  std::string error_;
  bool haveKey_ = false;
  HKEY currentRoot_ = nullptr;
  std::wstring currentPath_;
};

std::string ErrorText(const char* what, int line, LONG code) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "line %d: %s failed (error %d)", line, what, static_cast<int>(code));
  return buffer;
}

// One value as read from the store. type tells which field counts: number for REG_DWORD, text for
// REG_SZ.
struct ValueEntry {
  std::wstring name;
  DWORD type = REG_NONE;
  DWORD number = 0;
  std::wstring text;
};

// Deeper than any key path the system writes; a store that goes deeper is cut there.
constexpr int kMaxExportDepth = 512;

void Note(std::vector<std::string>* notes, const std::wstring& key, const std::string& what) {
  if (notes) notes->push_back(plat::WideToUtf8(key) + ": " + what);
}

// Value index of key into *entry. ERROR_SUCCESS, ERROR_NO_MORE_ITEMS at the end, or
// ERROR_INVALID_DATA for a row that cannot be exported (noted; the caller goes on with the next).
LONG ReadValueAt(HKEY key, DWORD index, const std::wstring& keyName, std::vector<BYTE>* data,
                 ValueEntry* entry, std::vector<std::string>* notes) {
  std::vector<wchar_t> name(NB_REG_MAX_VALUE_NAME + 1);
  DWORD cb = 0;
  // Asks again for the same index after growing data. Both sizes go in as capacities and come back
  // as lengths, so each round sets them anew.
  for (;;) {
    DWORD cch = static_cast<DWORD>(name.size());
    cb = static_cast<DWORD>(data->size());
    LONG rc = RegEnumValueW(key, index, name.data(), &cch, nullptr, &entry->type, data->data(), &cb);
    // A text longer than the key's own figures said (a NUL in it): read it whole.
    if (rc == ERROR_MORE_DATA && cb > data->size() && cb <= NB_REG_MAX_DATA_BYTES * sizeof(WCHAR)) {
      data->resize(cb + sizeof(WCHAR));
      continue;
    }
    // Either the data is over the limit, or cb asks for no more room and the name is what did not
    // fit.
    if (rc == ERROR_MORE_DATA) {
      Note(notes, keyName, "value " + std::to_string(index) + " skipped: its name or data is too long");
      return ERROR_INVALID_DATA;
    }
    if (rc != ERROR_SUCCESS) return rc;
    entry->name.assign(name.data(), cch);
    break;
  }
  const std::string shown = "value \"" + plat::WideToUtf8(entry->name) + "\"";
  // ApplyRegChanges passes names on as c_str(), which would stop at the NUL and address a
  // different value.
  if (entry->name.find(L'\0') != std::wstring::npos) {
    Note(notes, keyName, "value " + std::to_string(index) + " skipped: a NUL in its name");
    return ERROR_INVALID_DATA;
  }
  if (entry->type == REG_DWORD) {
    std::memcpy(&entry->number, data->data(), sizeof(DWORD));
  } else if (entry->type == REG_SZ) {
    // The stored text and its terminator. The text ends at its first NUL, as every reader of it
    // sees it; what another program stored behind one is noted and left out.
    const std::wstring_view whole(reinterpret_cast<const wchar_t*>(data->data()), cb / sizeof(WCHAR));
    // The view ends at cb because data is shared by all values of the key and may hold bytes of an
    // earlier one further on. Extra terminators cause no note: "ab" and two NULs gives ab quietly,
    // while "ab", NUL, "cd" gives ab and a note.
    const size_t end = whole.find(L'\0');
    entry->text.assign(whole.substr(0, end));
    if (end != std::wstring_view::npos && whole.find_first_not_of(L'\0', end) != std::wstring_view::npos)
      Note(notes, keyName, shown + ": exported up to the NUL in its text");
  } else {
    Note(notes, keyName, shown + " skipped: a type the store does not hold");
    return ERROR_INVALID_DATA;
  }
  return ERROR_SUCCESS;
}

// The subkeys and values of a key, each as far as the store lets it be read.
LONG ReadKey(HKEY key, const std::wstring& keyName, std::vector<std::wstring>* subKeys,
             std::vector<ValueEntry>* values, std::vector<std::string>* notes) {
  std::vector<wchar_t> name(NB_REG_MAX_KEY_NAME + 1);
  LONG rc = ERROR_SUCCESS;
  for (DWORD i = 0;; ++i) {
    // In as capacity, out as length: without this reset the next name would get only the room of
    // the last one.
    DWORD cch = static_cast<DWORD>(name.size());
    rc = RegEnumKeyExW(key, i, name.data(), &cch, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return rc;
    subKeys->emplace_back(name.data(), cch);
  }
  DWORD maxData = 0;
  rc = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxData,
                        nullptr, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  // Sized for the largest value the key reports, so ReadValueAt grows it only when a value turns
  // out larger.
  std::vector<BYTE> data(maxData + sizeof(WCHAR));
  for (DWORD i = 0;; ++i) {
    ValueEntry entry;
    rc = ReadValueAt(key, i, keyName, &data, &entry, notes);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    // ReadValueAt has left its note; the index moves on, so one such row costs only itself.
    if (rc == ERROR_INVALID_DATA) continue;
    if (rc != ERROR_SUCCESS) return rc;
    values->push_back(std::move(entry));
  }
  return ERROR_SUCCESS;
}

// Appends key and all below it to *out, parents before children; key stays the caller's to close.
// On failure *out holds a partial text. withHeaderAlways is false for the roots, so a root without
// values gets no header.
LONG ExportTree(HKEY key, const std::wstring& fullName, bool withHeaderAlways, int depth, std::wstring* out,
                std::vector<std::string>* notes) {
  std::vector<std::wstring> subKeys;
  std::vector<ValueEntry> values;
  LONG rc = ReadKey(key, fullName, &subKeys, &values, notes);
  if (rc != ERROR_SUCCESS) return rc;
  // Has to come before the header test: with subKeys cleared, the key at the cut counts as a leaf
  // and still gets its own header.
  if (depth >= kMaxExportDepth && !subKeys.empty()) {
    Note(notes, fullName, "subkeys skipped: deeper than " + std::to_string(kMaxExportDepth) + " levels");
    subKeys.clear();
  }
  // A key without values needs its own header only when no subkey's header creates it.
  if (!values.empty() || (withHeaderAlways && subKeys.empty())) {
    *out += L"[" + fullName + L"]\n";
    for (const ValueEntry& v : values) *out += FormatValueLine(v.name, v.type, v.number, v.text) + L"\n";
    *out += L"\n";
  }
  for (const std::wstring& sub : subKeys) {
    HKEY child = nullptr;
    rc = RegOpenKeyExW(key, sub.c_str(), 0, KEY_READ, &child);
    if (rc != ERROR_SUCCESS) return rc;
    rc = ExportTree(child, fullName + L"\\" + sub, true, depth + 1, out, notes);
    // Closed before rc is tested, so a failure further down leaks no handle.
    RegCloseKey(child);
    if (rc != ERROR_SUCCESS) return rc;
  }
  return ERROR_SUCCESS;
}

}  // namespace

ParsedRegFile ParseRegFile(const std::vector<std::uint8_t>& bytes) { return Parser().Run(DecodeFile(bytes)); }

// Without a backslash the whole text is the root name and the path is empty. When a component is
// too long, *root and *path have already been changed.
bool ParseKeyName(std::wstring_view text, HKEY* root, std::wstring* path) {
  const size_t slash = text.find(L'\\');
  const std::wstring_view rootName = text.substr(0, slash);
  if (EqualsNoCase(rootName, L"HKEY_CURRENT_USER") || EqualsNoCase(rootName, L"HKCU")) {
    *root = HKEY_CURRENT_USER;
  } else if (EqualsNoCase(rootName, L"HKEY_LOCAL_MACHINE") || EqualsNoCase(rootName, L"HKLM")) {
    *root = HKEY_LOCAL_MACHINE;
  } else {
    return false;
  }
  path->clear();
  if (slash == std::wstring_view::npos) return true;
  // Keep the path as written, without empty components.
  size_t start = slash + 1;
  while (start <= text.size()) {
    size_t end = text.find(L'\\', start);
    if (end == std::wstring_view::npos) end = text.size();
    if (end > start) {
      if (end - start > NB_REG_MAX_KEY_NAME) return false;
      if (!path->empty()) path->push_back(L'\\');
      path->append(text.substr(start, end - start));
    }
    start = end + 1;
  }
  return true;
}

// Anything but HKEY_LOCAL_MACHINE is named as the current user, so pass one of the two roots
// ParseKeyName yields, not null.
const wchar_t* RootName(HKEY root) {
  return root == HKEY_LOCAL_MACHINE ? L"HKEY_LOCAL_MACHINE" : L"HKEY_CURRENT_USER";
}

// Writes what ParseValueLine reads. Types other than REG_DWORD come out as text, which holds
// because ReadValueAt lets only REG_DWORD and REG_SZ through. Example: 255 becomes dword:000000ff.
std::wstring FormatValueLine(const std::wstring& name, DWORD type, DWORD number, const std::wstring& text) {
  std::wstring line = name.empty() ? L"@" : L"\"" + Escape(name) + L"\"";
  if (type == REG_DWORD) {
    wchar_t hex[16];
    std::swprintf(hex, 16, L"%08x", static_cast<unsigned>(number));
    line += L"=dword:";
    line += hex;
  } else {
    line += L"=\"" + Escape(text) + L"\"";
  }
  return line;
}

// Changes run in list order, so of two settings for one value the later stays. Value changes go to
// the key opened by the last kCreateKey, and their own root and keyPath are not looked at; a list
// built by hand must put a kCreateKey before them. Commit is reached only when every change
// succeeded.
bool ApplyRegChanges(const std::vector<RegChange>& changes, std::string* error) {
  plat::RegistryTransaction transaction;
  if (transaction.Status() != ERROR_SUCCESS) {
    *error = ErrorText("opening the registry store", 0, transaction.Status());
    return false;
  }
  HKEY current = nullptr;
  // Resetting current lets this run before each new key, on failure and at the end without closing
  // a handle twice.
  auto closeCurrent = [&current] {
    if (current) RegCloseKey(current);
    current = nullptr;
  };
  for (const RegChange& change : changes) {
    LONG rc = ERROR_SUCCESS;
    switch (change.kind) {
      case RegChange::Kind::kCreateKey:
        closeCurrent();
        rc = RegCreateKeyExW(change.root, change.keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_WRITE, nullptr, &current, nullptr);
        if (rc != ERROR_SUCCESS) *error = ErrorText("creating the key", change.line, rc);
        break;
      case RegChange::Kind::kDeleteKey:
        closeCurrent();
        rc = RegDeleteKeyW(change.root, change.keyPath.c_str());
        if (rc == ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;
        if (rc != ERROR_SUCCESS) *error = ErrorText("deleting the key", change.line, rc);
        break;
      case RegChange::Kind::kSetDword:
        rc = RegSetValueExW(current, change.name.c_str(), 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&change.number), sizeof(DWORD));
        if (rc != ERROR_SUCCESS) *error = ErrorText("setting the value", change.line, rc);
        break;
      case RegChange::Kind::kSetString:
        // The size includes the terminator: "ab" is stored as (2 + 1) * sizeof(WCHAR) bytes.
        rc = RegSetValueExW(current, change.name.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(change.text.c_str()),
                            static_cast<DWORD>((change.text.size() + 1) * sizeof(WCHAR)));
        if (rc != ERROR_SUCCESS) *error = ErrorText("setting the value", change.line, rc);
        break;
      case RegChange::Kind::kDeleteValue:
        rc = RegDeleteValueW(current, change.name.c_str());
        if (rc == ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;
        if (rc != ERROR_SUCCESS) *error = ErrorText("deleting the value", change.line, rc);
        break;
    }
    if (rc != ERROR_SUCCESS) {
      closeCurrent();
      return false;
    }
  }
  closeCurrent();
  const LONG rc = transaction.Commit();
  if (rc != ERROR_SUCCESS) {
    *error = ErrorText("committing the changes", 0, rc);
    return false;
  }
  return true;
}

bool ExportRegFile(HKEY root, const std::wstring& keyPath, std::wstring* out, std::string* error,
                   std::vector<std::string>* notes) {
  // One state of the store, read without the write lock: writers go on meanwhile.
  plat::RegistrySnapshot snapshot;
  if (snapshot.Status() != ERROR_SUCCESS) {
    *error = ErrorText("opening the registry store", 0, snapshot.Status());
    return false;
  }
  // Kept apart from *out, which stays as it was when reading fails.
  std::wstring body;
  LONG rc = ERROR_SUCCESS;
  if (!root) {
    for (HKEY r : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      rc = ExportTree(r, RootName(r), false, 0, &body, notes);
      if (rc != ERROR_SUCCESS) break;
    }
  } else if (keyPath.empty()) {
    rc = ExportTree(root, RootName(root), false, 0, &body, notes);
  } else {
    HKEY key = nullptr;
    rc = RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_READ, &key);
    if (rc == ERROR_SUCCESS) {
      rc = ExportTree(key, std::wstring(RootName(root)) + L"\\" + keyPath, true, 0, &body, notes);
      RegCloseKey(key);
    }
  }
  if (rc != ERROR_SUCCESS) {
    *error = rc == ERROR_FILE_NOT_FOUND ? "key not found" : ErrorText("reading the store", 0, rc);
    return false;
  }
  *out = std::wstring(kHeader5) + L"\n\n" + body;
  return true;
}

bool ListRegKey(HKEY root, const std::wstring& keyPath, std::wstring* out, std::string* error,
                std::vector<std::string>* notes) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_READ, &key);
  std::vector<std::wstring> subKeys;
  std::vector<ValueEntry> values;
  if (rc == ERROR_SUCCESS) {
    rc = ReadKey(key, std::wstring(RootName(root)) + (keyPath.empty() ? L"" : L"\\" + keyPath), &subKeys,
                 &values, notes);
    RegCloseKey(key);
  }
  if (rc != ERROR_SUCCESS) {
    *error = rc == ERROR_FILE_NOT_FOUND ? "key not found" : ErrorText("reading the store", 0, rc);
    return false;
  }
  out->clear();
  // The trailing backslash sets subkeys apart from value lines, which begin with a quote or @.
  for (const std::wstring& sub : subKeys) *out += sub + L"\\\n";
  for (const ValueEntry& v : values) *out += FormatValueLine(v.name, v.type, v.number, v.text) + L"\n";
  return true;
}

}  // namespace nbreg
