/*
 * Walks a folder tree and either fills a menu with its skin files or, given a null menu, finds the
 * path behind a chosen item number. BuildSkinMenu and BuildFileMenu prepare the arguments, and
 * ScanFolder calls itself for each subfolder. Both uses rely on the same numbering: each matching
 * file takes the next counter value in scan order, so the two scans need the same folder,
 * extensions, exclusion and starting counter. The order in which items are shown is separate and
 * follows their text.
 */
#include "views/skin_file_menus.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/nb_paths.h"
#include "platform/sys/files.h"
#include "platform/sys/wcrt.h"
#include "platform/sys/wformat.h"

namespace {

constexpr int kFirstStringIdName = 47000;

struct Entry {
  std::wstring name;
  bool folder;
};

// The folder's entries in byte order; folder links left out.
std::vector<Entry> ListFolder(const wchar_t* folder) {
  std::vector<Entry> entries;
  const std::wstring pattern = plat::FormatString(L"%s\\*.*", folder);
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  // A folder that is missing or can't be read counts as empty, so the scan goes on with the rest
  // of the tree.
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A link can point back to a folder above it, and following it would list the same files
    // again. The continue still runs the loop condition, so FindNextFileW moves on.
    if (isFolder && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
    // Entering these two would scan this folder or its parent again.
    if (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0) continue;
    entries.push_back(Entry{found.cFileName, isFolder});
  } while (FindNextFileW(find, &found));
  FindClose(find);
  // The file system promises no order of its own. Sorting makes the numbers repeat from the scan
  // that builds the menu to the one that resolves an item.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

bool Contains(const std::wstring& text, const wchar_t* part) {
  // An empty part is refused because find would report it in every name.
  return part != nullptr && *part != L'\0' && text.find(part) != std::wstring::npos;
}

// The lowercased name holds an extension, and so does the part from its last dot (past the first
// character).
bool IsSkinFile(const std::wstring& name, const wchar_t* ext1, const wchar_t* ext2) {
  // Only the name is lowercased, so the extensions must be given in lower case: "Day.NBC" matches
  // ".nbc", but nothing would match ".NBC".
  const std::wstring lower = plat::ToLower(name);
  if (!Contains(lower, ext1) && !Contains(lower, ext2)) return false;
  const size_t dot = lower.rfind(L'.');
  // A name whose last dot is its first character, such as ".nbc", is all extension and is not
  // taken.
  if (dot == std::wstring::npos || dot < 1) return false;
  const std::wstring last = lower.substr(dot);
  // Holding the extension is enough: "day.nbc2" passes, while "day.nbc.txt" fails because its last
  // part is ".txt".
  return Contains(last, ext1) || Contains(last, ext2);
}

// The name cut at its first extension as written (a capitalised extension stays).
std::wstring WithoutExtension(const std::wstring& name, const wchar_t* ext1, const wchar_t* ext2) {
  // The second extension is tried only when the first is not found, so "a.kvl.nbc" with ".nbc"
  // first becomes "a.kvl".
  size_t at = Contains(name, ext1) ? name.find(ext1) : std::wstring::npos;
  if (at == std::wstring::npos && Contains(name, ext2)) at = name.find(ext2);
  return at == std::wstring::npos ? name : name.substr(0, at);
}

int ScanFolder(HMENU menu, const wchar_t* ext1, const wchar_t* ext2, const wchar_t* currentPath,
               const wchar_t* folder, const wchar_t* excluded, bool keepExtensions, int depth,
               SkinMenuScan* scan) {
  // Items already in the menu stay in front, and sorting begins behind them. GetMenuItemCount
  // gives -1 on failure, which is raised to 0.
  const int start = menu != nullptr ? std::max(GetMenuItemCount(menu), 0) : 0;
  int matches = 0;
  for (const Entry& entry : ListFolder(folder)) {
    const std::wstring path = plat::FormatString(L"%s\\%s", folder, entry.name.c_str());
    if (entry.folder) {
      if (excluded != nullptr && plat::CompareNoCase(entry.name, excluded) == 0) continue;
      // The top folder has depth 0, so files are found down to depth 8 and folders below that are
      // passed over.
      if (depth >= kMaxSkinFolderDepth) continue;
      HMENU popup = menu != nullptr ? CreatePopupMenu() : nullptr;
      // The subfolder gets its own record so that containsCurrent speaks for that folder alone and
      // can set its check mark. The counter and the wanted number are carried in by hand.
      SkinMenuScan inner;
      inner.counter = scan->counter;
      inner.wanted = scan->wanted;
      const int found = ScanFolder(popup, ext1, ext2, currentPath, path.c_str(), nullptr, keepExtensions,
                                   depth + 1, &inner);
      // The counter is taken back before any way out of this branch. If it was 3 and the folder
      // held four files, the next file is number 7, with or without a menu.
      scan->counter = inner.counter;
      if (!inner.path.IsEmpty()) scan->path = inner.path;
      matches += found;
      // There is no popup when resolving a number, or when creating one failed; the files inside
      // have been counted in both cases.
      if (popup == nullptr) continue;
      if (found > 0) {
        const UINT flags = MF_POPUP | (inner.containsCurrent ? MF_CHECKED : 0u);
        // Once inserted, the popup belongs to the parent menu and is destroyed along with it.
        InsertMenuSorted(menu, flags, reinterpret_cast<UINT_PTR>(popup),
                         ResolveStringIdName(entry.name.c_str()), start);
        scan->containsCurrent = scan->containsCurrent || inner.containsCurrent;
        ++scan->added;
      } else {
        // This popup was never attached to a menu, so nothing else would free it.
        DestroyMenu(popup);
      }
      continue;
    }
    if (!IsSkinFile(entry.name, ext1, ext2)) continue;
    if (menu != nullptr) {
      const bool current = currentPath != nullptr && plat::CompareNoCase(path, currentPath) == 0;
      if (current) scan->containsCurrent = true;
      const std::wstring shown = keepExtensions ? entry.name : WithoutExtension(entry.name, ext1, ext2);
      // Ids run from 34500 to 45998, which allows counters up to 11498. A file beyond that gets no
      // item but is still counted.
      if (kSkinMenuFirstId + scan->counter < kSkinMenuIdLimit) {
        InsertMenuSorted(menu, MF_STRING | (current ? MF_CHECKED : 0u),
                         static_cast<UINT_PTR>(kSkinMenuFirstId + scan->counter),
                         ResolveStringIdName(shown.c_str()), start);
        ++scan->added;
      }
    } else if (scan->counter == scan->wanted) {
      // The default wanted value of -1 never gets here, as long as the counter starts at 0 or
      // above.
      scan->path = path.c_str();
    }
    // The counter advances for each matching file, shown or not, and runs through the whole menu;
    // matches covers this folder's tree only and decides whether its popup is kept.
    ++scan->counter;
    ++matches;
  }
  return matches;
}

}  // namespace

CSharedString ResolveStringIdName(const wchar_t* name) {
  if (name == nullptr) return CSharedString();
  int id = 0;
  CSharedString text;
  // A folder called "2024" keeps its name because it is below the limit, and so does a larger
  // number for which the language has no string.
  if (plat::ScanW(name, L"%d", &id) == 1 && id >= kFirstStringIdName &&
      LoadStringResToString(static_cast<UINT>(id), text))
    return text;
  return CSharedString(name);
}

void InsertMenuSorted(HMENU menu, UINT flags, UINT_PTR idOrPopup, const wchar_t* text, int start) {
  const int count = GetMenuItemCount(menu);
  for (int position = std::max(start, 0); position < count; ++position) {
    // The buffer starts empty, so an item whose text can't be read compares as not greater and is
    // passed over.
    wchar_t existing[kMenuTextCompareChars + 1] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), existing, kMenuTextCompareChars + 1, MF_BYPOSITION);
    // Only a greater text stops the search, so an item with the same text as an existing one goes
    // after it.
    if (std::wcscmp(existing, text) > 0) {
      // Without MF_BYPOSITION the position would be taken for a command id.
      InsertMenuW(menu, static_cast<UINT>(position), flags | MF_BYPOSITION, idOrPopup, text);
      return;
    }
  }
  AppendMenuW(menu, flags, idOrPopup, text);
}

int BuildFileMenu(HMENU menu, const wchar_t* ext1, const wchar_t* ext2, const wchar_t* currentPath,
                  const wchar_t* folder, const wchar_t* excluded, bool keepExtensions, SkinMenuScan* scan) {
  // A null menu is accepted here, as it asks for the scan that resolves a number.
  if (folder == nullptr || scan == nullptr) return 0;
  return ScanFolder(menu, ext1, ext2, currentPath, folder, excluded, keepExtensions, 0, scan);
}

int BuildSkinMenu(HMENU menu, const wchar_t* subFolder, const wchar_t* currentPath, const wchar_t* excluded,
                  SkinMenuScan* scan) {
  const std::wstring ext1 = plat::FormatString(L".%s", L"nbc");
  const std::wstring ext2 = plat::FormatString(L".%s", L"kvl");
  const std::wstring folder = subFolder != nullptr
                                  ? plat::FormatString(L"%s\\%s", g_paths.InstallPath, subFolder)
                                  : plat::FormatString(L"%s", g_paths.InstallPath);
  return BuildFileMenu(menu, ext1.c_str(), ext2.c_str(), currentPath, folder.c_str(), excluded, false, scan);
}
