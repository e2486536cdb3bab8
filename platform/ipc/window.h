// Windows as far as messages need them: classes, creation and destruction, procedures and
// subclassing, texts, and the top-level windows of other processes.
//
// Window handles are unique across the user's processes (the process id is part of the value),
// so a handle found by FindWindowW or EnumWindows addresses that window from anywhere.
// The lowest bit of a handle is ignored (the platform's "with owned windows" convention).
// Window and class functions other than the lookups must be called on the window's own thread.
#pragma once

#include "platform/ipc/message.h"
#include "platform/types.h"

using WNDPROC = LRESULT(CALLBACK*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
using WNDENUMPROC = BOOL(CALLBACK*)(HWND hwnd, LPARAM lParam);

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};
using WNDCLASS = WNDCLASSW;
using LPWNDCLASSW = WNDCLASSW*;

struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};
using CREATESTRUCT = CREATESTRUCTW;
using LPCREATESTRUCTW = CREATESTRUCTW*;
using LPCREATESTRUCT = CREATESTRUCTW*;

#ifndef CS_VREDRAW
#define CS_VREDRAW 0x0001u
#define CS_HREDRAW 0x0002u
#define CS_DBLCLKS 0x0008u
#define CS_PARENTDC 0x0080u
#define CS_NOCLOSE 0x0200u
#define CS_GLOBALCLASS 0x4000u
#endif

#ifndef WS_OVERLAPPED
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#endif
#ifndef WS_EX_TOPMOST
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_CONTROLPARENT 0x00010000u
#endif

#ifndef CW_USEDEFAULT
#define CW_USEDEFAULT (static_cast<int>(0x80000000u))
#endif

#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_WNDPROC GWL_WNDPROC
#define GWLP_HINSTANCE GWL_HINSTANCE
#define GWLP_ID GWL_ID
#define GWLP_USERDATA GWL_USERDATA

#ifndef ERROR_CLASS_ALREADY_EXISTS
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#endif
#ifndef ERROR_CANNOT_FIND_WND_CLASS
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#endif
#ifndef ERROR_CLASS_HAS_WINDOWS
#define ERROR_CLASS_HAS_WINDOWS 1412L
#endif
#ifndef ERROR_INVALID_INDEX
#define ERROR_INVALID_INDEX 1413L
#endif

// Class names compare case-insensitively; one class per name in a process (hInstance ignored).
ATOM RegisterClassW(const WNDCLASSW* wndClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wndClass);
int GetClassNameW(HWND hwnd, LPWSTR buffer, int capacity);

// Sends WM_NCCREATE (FALSE fails the creation) and WM_CREATE (-1 fails it and destroys the
// window) with the CREATESTRUCTW. Windows without WS_CHILD are top-level and listed for the other
// processes once created.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindowW(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowExW(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
// WM_DESTROY to the window, then to its children; then WM_NCDESTROY; its posted messages are
// dropped. FALSE with ERROR_ACCESS_DENIED from another thread.
BOOL DestroyWindow(HWND hwnd);
// WM_CLOSE destroys the window; WM_SETTEXT/WM_GETTEXT/WM_GETTEXTLENGTH keep the title;
// WM_NCCREATE answers TRUE; others go to platform/win's hooks, else 0.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

BOOL IsWindow(HWND hwnd);  // also for windows of other processes
// Copies the title (truncated, terminated); the length copied. Works for other processes' windows.
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int capacity);
int GetWindowTextLengthW(HWND hwnd);
// Sends WM_SETTEXT; the other processes see the new title.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);

// The values are pointer-sized here (a 32-bit LONG cannot carry a procedure or a pointer on
// this host); indexes GWL_* above, 0.. for the class's cbWndExtra bytes (LONG_PTR slots).
LONG_PTR GetWindowLongW(HWND hwnd, int index);
LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value);
inline LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) { return GetWindowLongW(hwnd, index); }
inline LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  return SetWindowLongW(hwnd, index, value);
}

// Thread id of the window's thread (0 for another process's window); *processId its process.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
HWND GetParent(HWND hwnd);

// Top-level windows of this process (oldest first), then those of the user's other processes.
// A null class or title matches any; the class compares case-insensitively, the title exactly.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam);

inline ATOM RegisterClass(const WNDCLASSW* c) { return RegisterClassW(c); }
inline HWND CreateWindowEx(DWORD ex, LPCWSTR c, LPCWSTR n, DWORD s, int x, int y, int w, int h, HWND p,
                           HMENU m, HINSTANCE i, LPVOID param) {
  return CreateWindowExW(ex, c, n, s, x, y, w, h, p, m, i, param);
}
inline HWND CreateWindow(LPCWSTR c, LPCWSTR n, DWORD s, int x, int y, int w, int h, HWND p, HMENU m,
                         HINSTANCE i, LPVOID param) {
  return CreateWindowExW(0, c, n, s, x, y, w, h, p, m, i, param);
}
inline LRESULT DefWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }
inline LRESULT CallWindowProc(WNDPROC p, HWND h, UINT m, WPARAM w, LPARAM l) {
  return CallWindowProcW(p, h, m, w, l);
}
inline int GetWindowText(HWND h, LPWSTR b, int c) { return GetWindowTextW(h, b, c); }
inline BOOL SetWindowText(HWND h, LPCWSTR t) { return SetWindowTextW(h, t); }
inline LONG_PTR GetWindowLong(HWND h, int i) { return GetWindowLongW(h, i); }
inline LONG_PTR SetWindowLong(HWND h, int i, LONG_PTR v) { return SetWindowLongW(h, i, v); }
inline HWND FindWindow(LPCWSTR c, LPCWSTR n) { return FindWindowW(c, n); }
