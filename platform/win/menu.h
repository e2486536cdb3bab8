// Menus: popup menus with string, separator and popup items, their states, and tracking a popup
// as a drawn modal menu on the screen (keypad and stylus).
//
// TrackPopupMenuEx, as on the platform: WM_ENTERMENULOOP, then WM_INITMENUPOPUP for the popup
// (and for each submenu as it opens), the loop, WM_EXITMENULOOP; the chosen command is posted
// as WM_COMMAND (unless TPM_RETURNCMD) and so arrives after the call returns. Inside the loop
// the owner's thread keeps dispatching, so the owner's window procedure is re-entered.
// Keys in the loop: up/down move, right or Enter opens a submenu, left or Escape closes one
// level, Enter chooses; a tap outside cancels.
#pragma once

#include "platform/win/winuser.h"

#define MF_INSERT 0x00000000u
#define MF_CHANGE 0x00000080u
#define MF_APPEND 0x00000100u
#define MF_DELETE 0x00000200u
#define MF_REMOVE 0x00001000u
#define MF_BYCOMMAND 0x00000000u
#define MF_BYPOSITION 0x00000400u
#define MF_SEPARATOR 0x00000800u
#define MF_ENABLED 0x00000000u
#define MF_GRAYED 0x00000001u
#define MF_DISABLED 0x00000002u
#define MF_UNCHECKED 0x00000000u
#define MF_CHECKED 0x00000008u
#define MF_STRING 0x00000000u
#define MF_POPUP 0x00000010u
#define MF_MENUBARBREAK 0x00000020u
#define MF_MENUBREAK 0x00000040u
#define MF_OWNERDRAW 0x00000100u
#define MF_HILITE 0x00000080u

#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN 0x0020u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

#define MIIM_STATE 0x00000001u
#define MIIM_ID 0x00000002u
#define MIIM_SUBMENU 0x00000004u
#define MIIM_TYPE 0x00000010u

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

struct MENUITEMINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPWSTR dwTypeData;
  UINT cch;
};

HMENU CreatePopupMenu();
HMENU CreateMenu();
// Destroys the menu and, through its popup items, its submenus.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// MF_POPUP: idNewItem is the submenu (HMENU), which the item then owns.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a submenu
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps a submenu alive
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);              // -1 for a bad menu
UINT GetMenuItemID(HMENU menu, int position);  // -1 (as UINT) for a popup or a bad position
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int capacity, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);     // 0xFFFFFFFF when missing
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);   // previous check state, -1 missing
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);  // previous state, -1 missing
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL EndMenu();  // cancels the menu being tracked

inline BOOL AppendMenu(HMENU m, UINT f, UINT_PTR id, LPCWSTR t) { return AppendMenuW(m, f, id, t); }
inline BOOL InsertMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCWSTR t) {
  return InsertMenuW(m, p, f, id, t);
}
inline int GetMenuString(HMENU m, UINT i, LPWSTR b, int c, UINT f) { return GetMenuStringW(m, i, b, c, f); }
