// Which font folders are in use and by whom. Only the bookkeeping lives here; the users register
// and remove the files themselves (AddFontResourceW / RemoveFontResourceW), so that they can log
// a file that fails in their own words.
#include <map>
#include <mutex>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/utf.h"

namespace plat {

namespace {

struct FolderUse {
  std::wstring folder;  // as the first user gave it
  int users = 0;
};

struct FontFolders {
  std::mutex lock;
  std::map<std::string, FolderUse> byKey;     // host folder -> use
  std::map<const void*, std::string> byUser;  // user -> host folder key
};

FontFolders& Folders() {
  static FontFolders* folders = new FontFolders();  // lives to the end of the process
  return *folders;
}

// The host folder a device folder resolves to; the text itself when it does not resolve.
std::string FolderKey(std::wstring_view folder) {
  std::filesystem::path host;
  if (ResolveDevicePath(folder, &host)) return host.lexically_normal().string();
  return "?" + WideToUtf8(folder);
}

// Drops the user's claim; the folder when that was its last user.
std::wstring DropLocked(FontFolders& f, const void* user) {
  auto u = f.byUser.find(user);
  if (u == f.byUser.end()) return {};
  auto use = f.byKey.find(u->second);
  f.byUser.erase(u);
  if (use == f.byKey.end() || --use->second.users > 0) return {};
  std::wstring folder = use->second.folder;
  f.byKey.erase(use);
  return folder;
}

}  // namespace

bool TakeFontFolder(const void* user, std::wstring_view folder, std::wstring* released) {
  if (released) released->clear();
  FontFolders& f = Folders();
  std::lock_guard guard(f.lock);
  const std::string key = FolderKey(folder);
  auto u = f.byUser.find(user);
  if (u != f.byUser.end() && u->second == key) return false;  // the same folder again
  std::wstring left = DropLocked(f, user);
  if (released) *released = std::move(left);
  FolderUse& use = f.byKey[key];
  if (use.users == 0) use.folder = std::wstring(folder);
  f.byUser[user] = key;
  return ++use.users == 1;
}

std::wstring LeaveFontFolder(const void* user) {
  FontFolders& f = Folders();
  std::lock_guard guard(f.lock);
  return DropLocked(f, user);
}

}  // namespace plat
