// The "Skins" menus of the custom views: the skin files of a folder tree as nested popup menus,
// each file an item numbered in scan order, and the same scan without a menu to turn a chosen
// item number back into its file. UI thread.
//
// Names keep their case (the file layer resolves names case-insensitively); the current skin is
// found by a case-insensitive comparison. Entries are scanned and listed in byte order, folder
// links are never followed, and folders deeper than kMaxSkinFolderDepth are not entered.
#pragma once

#include "core/shared_string.h"
#include "platform/win/menu.h"

// Item ids: kSkinMenuFirstId + the running counter, added only below kSkinMenuIdLimit.
constexpr int kSkinMenuFirstId = 34500;
constexpr int kSkinMenuIdLimit = 45999;
constexpr int kMaxSkinFolderDepth = 8;
// Longest menu text compared when an item is inserted in order.
constexpr int kMenuTextCompareChars = 200;

// A name that reads as a decimal number of at least 47000 for which the language library has a
// string: that string; otherwise the name.
CSharedString ResolveStringIdName(const wchar_t* name);

// Inserts the item before the first item from position start on whose text compares greater
// (ordinal, code point by code point); appends it when there is none.
void InsertMenuSorted(HMENU menu, UINT flags, UINT_PTR idOrPopup, const wchar_t* text, int start);

// What one scan of a folder tree gives and takes. Scan with a menu to fill it; without one, to
// find the file of number `wanted`.
struct SkinMenuScan {
  // In and out: the number of the next matching file (shared by the scans of one menu).
  int counter = 0;
  // Out: items and popups added to the menu given.
  int added = 0;
  // Out: the tree holds the current file.
  bool containsCurrent = false;
  // The counter value to resolve; -1 for none.
  int wanted = -1;
  // Out: the resolved file's path.
  CSharedString path;
};

// Files whose name holds ext1 or ext2 (".nbc") in its last extension, in folder and its
// subfolders (excluded, at the top level only, compared case-insensitively, is passed over).
// With a menu: an item per file (checked when its path is currentPath), its display name the
// file name without the extension and through ResolveStringIdName, unless keepExtensions; a
// popup per folder holding matches, checked when it holds the current file. Returns the number of
// matching files of the tree.
int BuildFileMenu(HMENU menu, const wchar_t* ext1, const wchar_t* ext2, const wchar_t* currentPath,
                  const wchar_t* folder, const wchar_t* excluded, bool keepExtensions, SkinMenuScan* scan);
// BuildFileMenu on "<install folder>\<subFolder>" (the install folder itself without one) with the
// skin extensions ".nbc" and ".kvl".
int BuildSkinMenu(HMENU menu, const wchar_t* subFolder, const wchar_t* currentPath, const wchar_t* excluded,
                  SkinMenuScan* scan);
