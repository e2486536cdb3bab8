// The phone shell around the program's windows: the task bar band at the top (a window of class
// "HHTaskBar" with the clock and the Done "ok" or close "X" button), the soft-key menu bar at the
// bottom with two keys, full-screen modes, dialog sizing, UI metrics and notifications.
//
// Screen bands (n px at 96 dpi, scaled by dpi / 96): task bar 26 px at the top, menu bar 26 px at
// the bottom; the work area lies between them. A tap on "ok" sends WM_COMMAND IDOK to the
// foreground window; a tap on "X" sends it WM_SIZE with SIZE_MINIMIZED.
//
// Menu bar: SHCreateMenuBar makes a bar window owned by the given window from an HMENU
// (SHCMBF_HMENU), from a registered MenuBarBuilder, or by default: left key captioned by the
// module's string nToolBarId (else "OK") sending IDOK, right key "Menu" (command 0) with an
// empty popup. A key without a popup sends WM_COMMAND with its command to the owner; a key with
// one opens it through the ordinary modal menu loop with the owner as owner.
#pragma once

#include <vector>

#include "platform/win/menu.h"
#include "platform/win/winuser.h"

struct SHMENUBARINFO {
  DWORD cbSize;
  HWND hwndParent;
  DWORD dwFlags;
  UINT nToolBarId;
  HINSTANCE hInstRes;
  int nBmpId;
  int cBmpImages;
  HWND hwndMB;  // out: the bar
  COLORREF clrBk;
};
using PSHMENUBARINFO = SHMENUBARINFO*;

#define SHCMBF_EMPTYBAR 0x0001u
#define SHCMBF_HIDDEN 0x0002u
#define SHCMBF_HIDESIPBUTTON 0x0004u
#define SHCMBF_COLORBK 0x0008u
#define SHCMBF_HMENU 0x0010u  // nToolBarId is an HMENU whose first two items are the keys

#define SHCMBM_SETSUBMENU (WM_USER + 400)
#define SHCMBM_GETSUBMENU (WM_USER + 401)  // lParam: button command; the button's popup
#define SHCMBM_GETMENU (WM_USER + 402)     // the bar's menu (a popup per key that has one)
#define SHCMBM_OVERRIDEKEY (WM_USER + 403)

// Tool bar messages of the bar's two buttons, addressed by command id.
#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_HIDEBUTTON (WM_USER + 4)  // wParam command, LOWORD(lParam) TRUE hides
#define TB_ISBUTTONHIDDEN (WM_USER + 12)
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_GETBUTTONINFOW (WM_USER + 63)  // wParam command, lParam TBBUTTONINFOW*; index or -1
#define TB_SETBUTTONINFOW (WM_USER + 64)
#define TB_GETBUTTONINFO TB_GETBUTTONINFOW
#define TB_SETBUTTONINFO TB_SETBUTTONINFOW

#define TBIF_IMAGE 0x00000001u
#define TBIF_TEXT 0x00000002u
#define TBIF_STATE 0x00000004u
#define TBIF_STYLE 0x00000008u
#define TBIF_LPARAM 0x00000010u
#define TBIF_COMMAND 0x00000020u
#define TBIF_SIZE 0x00000040u
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08

struct TBBUTTONINFOW {
  UINT cbSize;
  DWORD dwMask;
  int idCommand;
  int iImage;
  BYTE fsState;
  BYTE fsStyle;
  WORD cx;
  DWORD_PTR lParam;
  LPWSTR pszText;
  int cchText;
};
using TBBUTTONINFO = TBBUTTONINFOW;
using LPTBBUTTONINFOW = TBBUTTONINFOW*;

BOOL SHCreateMenuBar(SHMENUBARINFO* info);
HWND SHFindMenuBar(HWND owner);

// SHFullScreen
#define SHFS_SHOWTASKBAR 0x0001u
#define SHFS_HIDETASKBAR 0x0002u
#define SHFS_SHOWSIPBUTTON 0x0004u
#define SHFS_HIDESIPBUTTON 0x0008u
#define SHFS_SHOWSTARTICON 0x0010u
#define SHFS_HIDESTARTICON 0x0020u
BOOL SHFullScreen(HWND hwnd, DWORD state);

struct SHINITDLGINFO {
  DWORD dwMask;
  HWND hDlg;
  DWORD dwFlags;
};
using PSHINITDLGINFO = SHINITDLGINFO*;
#define SHIDIM_FLAGS 0x0001u
#define SHIDIF_DONEBUTTON 0x0001u
#define SHIDIF_SIZEDLG 0x0002u
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004u
#define SHIDIF_SIPDOWN 0x0008u
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010u
#define SHIDIF_EMPTYMENU 0x0020u
// Sizes the window to the work area (SHIDIF_FULLSCREENNOMENUBAR: down to the screen bottom);
// the window then follows rotations. FALSE for a bad window.
BOOL SHInitDialog(SHINITDLGINFO* info);

#define SHDB_SHOW 0x0001u
#define SHDB_HIDE 0x0002u
#define SHDB_SHOWCANCEL 0x0004u
BOOL SHDoneButton(HWND hwnd, DWORD state);

enum SHUIMETRIC { SHUIM_INVALID = 0, SHUIM_FONTSIZE_POINT, SHUIM_FONTSIZE_PIXEL, SHUIM_FONTSIZE_PERCENTAGE };
#define SHUIMETRIC_CHANGE_NAME L"SH_UIMETRIC_CHANGE"
// *data (DWORD) receives the metric; E_INVALIDARG for a bad metric or buffer.
HRESULT SHGetUIMetrics(SHUIMETRIC metric, PVOID data, DWORD size, DWORD* needed);

// Removes a notification of the given class id; S_OK when one was shown (logged only here).
HRESULT SHNotificationRemove(const CLSID* clsid, DWORD id);
// Asks the shell to free memory: other programs would be closed on the device; here it is
// logged and succeeds.
BOOL SHCloseApps(DWORD bytesNeeded);
BOOL SHInitExtraControls();

namespace plat::win {

// A menu description for SHCreateMenuBar. Key 0 is the left,
// key 1 the right soft key; a key with a popup opens it, others send their command.
struct SoftKeySpec {
  std::wstring caption;
  UINT command = 0;
  HMENU popup = nullptr;  // owned by the bar once registered bars are made from it
};
using MenuBarBuilder = bool (*)(HINSTANCE module, UINT id, std::vector<SoftKeySpec>* keys);
// The maker of menu bar descriptions from (module, id), e.g. the language library's resource.
void SetMenuBarBuilder(MenuBarBuilder builder);

// The shell's UI font size in pixels; a change broadcasts "SH_UIMETRIC_CHANGE" to our windows.
void SetUiFontPixels(int pixels);

// The menu bar's button captions as drawn now (for tests and diagnostics).
std::vector<std::wstring> MenuBarCaptions(HWND bar);
// Whether the task bar band is shown and whether the Done button replaces the close button.
bool TaskBarShown();
bool DoneButtonShown();

}  // namespace plat::win
