/*
 * Translates between device paths, matched without regard to case, and host paths below
 * DeviceRoot(). SplitDevicePath first reduces the text to clean components and refuses a path that
 * climbs above the root. ResolveDevicePath then walks those components down from the root,
 * preferring an exact host entry at each level and otherwise taking one that differs in case.
 * HostToDevicePath goes the other way by stripping the root, while the parent and file name
 * helpers work on the text without touching the disk.
 */
#include "platform/sys/device_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/sys/device_root.h"
#include "platform/sys/utf.h"
#include "platform/sys/wcrt.h"

namespace plat {
namespace {

constexpr size_t kMaxComponentBytes = 255;

// lstat does not follow links, so a symbolic link with a missing target still counts as existing.
bool Exists(const std::filesystem::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// The existing entry of dir that matches name case-insensitively; the smallest such name in
// byte order so that the choice does not depend on directory order. Empty when none.
bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string FindNoCase(const std::filesystem::path& dir, const std::wstring& name) {
  DIR* d = ::opendir(dir.c_str());  // opendir opens close-on-exec
  if (!d) return {};
  const std::string utf8 = WideToUtf8(name);
  const bool asciiName = IsAscii(utf8);
  std::string best;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    bool match;
    if (asciiName && IsAscii(entry)) {  // the common case, without conversions
      match = entry.size() == utf8.size() &&
              std::equal(entry.begin(), entry.end(), utf8.begin(),
                         [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
    } else {
      match = EqualsNoCase(Utf8ToWide(entry), name);
    }
    // With "Data" and "DATA" both present, a search for "data" gives "DATA", as 'A' sorts before
    // 'a'. best is a copy because entry points into a record that the next readdir may overwrite.
    if (match && (best.empty() || entry < best)) best = entry;
  }
  ::closedir(d);
  return best;
}

std::wstring Join(const std::vector<std::wstring>& parts, size_t count) {
  std::wstring out;
  for (size_t i = 0; i < count; ++i) {
    out.push_back(L'\\');
    out += parts[i];
  }
  return out.empty() ? std::wstring(L"\\") : out;
}

}  // namespace

bool SplitDevicePath(std::wstring_view path, std::vector<std::wstring>* components) {
  std::vector<std::wstring> parts;
  size_t i = 0;
  // i reaches path.size() after a trailing separator, giving one empty component that is skipped.
  // "\a\..\b" yields "", "a", ".." and "b", which leaves just "b".
  while (i <= path.size()) {
    size_t j = i;
    while (j < path.size() && path[j] != L'\\' && path[j] != L'/') ++j;
    std::wstring_view comp = path.substr(i, j - i);
    i = j + 1;
    if (comp.empty() || comp == L".") continue;
    if (comp == L"..") {
      if (parts.empty()) return false;  // would leave the root
      parts.pop_back();
      continue;
    }
    if (comp.find(L'\0') != std::wstring_view::npos) return false;
    // The limit counts UTF-8 bytes, not wide characters: 130 letters of two bytes each make 260
    // and are refused.
    if (WideToUtf8(comp).size() > kMaxComponentBytes) return false;
    parts.emplace_back(comp);
  }
  if (components) *components = std::move(parts);
  return true;
}

bool ResolveDevicePath(std::wstring_view devicePath, std::filesystem::path* hostPath) {
  std::vector<std::wstring> parts;
  if (!SplitDevicePath(devicePath, &parts)) return false;
  std::filesystem::path cur = DeviceRoot();
  bool missing = false;
  for (const std::wstring& comp : parts) {
    std::string exact = WideToUtf8(comp);
    if (!missing) {
      if (Exists(cur / exact)) {
        cur /= exact;
        continue;
      }
      std::string other = FindNoCase(cur, comp);
      if (!other.empty()) {
        cur /= other;
        continue;
      }
      // Nothing can exist below a missing entry, so the remaining components are appended as
      // spelled. The result can therefore name a file yet to be created, and true does not mean
      // that it exists.
      missing = true;
    }
    cur /= exact;
  }
  if (hostPath) *hostPath = std::move(cur);
  return true;
}

std::filesystem::path DevicePathToHost(std::wstring_view devicePath) {
  std::filesystem::path p;
  if (!ResolveDevicePath(devicePath, &p)) return {};
  return p;
}

std::wstring HostToDevicePath(const std::filesystem::path& hostPath) {
  std::filesystem::path root = DeviceRoot().lexically_normal();
  std::filesystem::path host = hostPath.lexically_normal();
  auto r = root.begin(), h = host.begin();
  // Comparing whole elements keeps a root "/data/dev" from matching "/data/dev2".
  for (; r != root.end() && h != host.end() && *r == *h; ++r, ++h) {
  }
  // A root given with a trailing separator ends in an empty element.
  if (r != root.end() && r->empty()) ++r;
  // A path outside the root has no device form and comes back as the host path, converted to wide
  // characters.
  if (r != root.end()) return Utf8ToWide(hostPath.string());
  std::vector<std::wstring> parts;
  for (; h != host.end(); ++h)
    if (!h->empty() && *h != ".") parts.push_back(Utf8ToWide(h->string()));
  return Join(parts, parts.size());
}

std::wstring DeviceParentPath(std::wstring_view devicePath) {
  std::vector<std::wstring> parts;
  if (!SplitDevicePath(devicePath, &parts)) return {};
  // The parent of "\a\b" is "\a"; for "\a" and for the root itself it is "\". An empty result
  // means the path was refused.
  return Join(parts, parts.empty() ? 0 : parts.size() - 1);
}

std::wstring DeviceFileName(std::wstring_view devicePath) {
  std::vector<std::wstring> parts;
  if (!SplitDevicePath(devicePath, &parts) || parts.empty()) return {};
  return parts.back();
}

}  // namespace plat
