// Message queues (one per thread), posting, sending and the message-pumping waits, registered
// window messages, and delivery to windows of other processes.
//
// Retrieval order of GetMessageW/PeekMessageW: sent messages are served first (never returned),
// then posted messages, then the input, paint and timer sources that platform/win attaches
// (window_ext.h), then the WM_QUIT of PostQuitMessage. WM_QUIT is returned whatever the filter.
// A WM_QUIT posted to a window (also from another process) is an ordinary posted message;
// GetMessageW answers FALSE for it as well.
//
// Other processes: PostMessageW, SendMessageW and SendMessageTimeoutW reach the top-level windows
// of other processes of the same user (found through FindWindowW/EnumWindows) and HWND_BROADCAST,
// from any process, with or without windows. wParam and lParam travel unchanged (all 64 bits), so
// -1, -7 and -10 arrive with their sign. WM_COPYDATA copies cbData bytes (at most 1 MiB) for the
// receiver, whose COPYDATASTRUCT is valid only during the call; the bytes are copied as they are.
// Other messages carry their values only, never memory behind them.
#pragma once

#include <string>

#include "platform/ipc/sync.h"
#include "platform/types.h"

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;
using PMSG = MSG*;

struct COPYDATASTRUCT {
  ULONG_PTR dwData;
  DWORD cbData;
  PVOID lpData;
};
using PCOPYDATASTRUCT = COPYDATASTRUCT*;

using TIMERPROC = void(CALLBACK*)(HWND hwnd, UINT message, UINT_PTR idEvent, DWORD time);

#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0xFFFF)))

#ifndef WM_NULL
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
#define WM_WININICHANGE 0x001A
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_COPYDATA 0x004A
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_GETDLGCODE 0x0087
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MOUSELAST 0x0209
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_CAPTURECHANGED 0x0215
#define WM_HOTKEY 0x0312
#define WM_USER 0x0400
#define WM_APP 0x8000
#endif

// Wake and status bits.
#ifndef QS_KEY
#define QS_KEY 0x0001u
#define QS_MOUSEMOVE 0x0002u
#define QS_MOUSEBUTTON 0x0004u
#define QS_POSTMESSAGE 0x0008u
#define QS_TIMER 0x0010u
#define QS_PAINT 0x0020u
#define QS_SENDMESSAGE 0x0040u
#define QS_HOTKEY 0x0080u
#define QS_ALLPOSTMESSAGE 0x0100u
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)
#endif

#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u

#define MWMO_WAITALL 0x0001u
#define MWMO_ALERTABLE 0x0002u
#define MWMO_INPUTAVAILABLE 0x0004u

#define SMTO_NORMAL 0x0000u
#define SMTO_BLOCK 0x0001u
#define SMTO_ABORTIFHUNG 0x0002u
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008u

#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif
#ifndef ERROR_INVALID_THREAD_ID
#define ERROR_INVALID_THREAD_ID 1444L
#endif
#ifndef ERROR_MESSAGE_SYNC_ONLY
#define ERROR_MESSAGE_SYNC_ONLY 1159L
#endif

// Posting. A null hwnd posts a thread message to the caller. HWND_BROADCAST posts to every
// top-level window of this process and of the user's other processes.
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// FALSE with ERROR_INVALID_THREAD_ID when the thread has no queue.
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Sending: a window of the calling thread is called directly; another thread's window is served
// by that thread in its message functions while the caller waits, itself serving messages sent
// to it. HWND_BROADCAST sends to every top-level window and answers 0. Another process's window:
// at most 5 s for SendMessageW.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// 0 and ERROR_TIMEOUT when the answer did not come in time; *result gets the answer otherwise.
LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result);

// Retrieval. hwnd filter: null for every message of the thread, (HWND)-1 for thread messages
// only, else that window. min/max 0/0 take every message. GetMessageW: FALSE on WM_QUIT, -1 on
// an invalid window filter.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// WM_KEYDOWN/WM_SYSKEYDOWN of a character key posts WM_CHAR/WM_SYSCHAR (letters in lower case,
// digits, blank, Enter, Backspace, Tab, Escape, the numeric pad); TRUE when it did.
BOOL TranslateMessage(const MSG* msg);
// Calls the window's procedure; WM_TIMER with a non-zero lParam calls that TIMERPROC instead.
LRESULT DispatchMessageW(const MSG* msg);
// Status of the caller's queue: HIWORD what is there now, LOWORD the same (no "new since").
DWORD GetQueueStatus(UINT flags);
BOOL WaitMessage();
// Waits for the handles or for messages of the caller's queue matching wakeMask (messages that
// are waiting count, as with MWMO_INPUTAVAILABLE; sent messages always end the wait). Results:
// WAIT_OBJECT_0 + i (handle i), WAIT_OBJECT_0 + count (messages), WAIT_ABANDONED_0 + i,
// WAIT_TIMEOUT, WAIT_FAILED. With waitAll (MWMO_WAITALL) the handles count only when all are
// signalled; messages still end the wait on their own.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags);

// Registered messages: the same id (0xC000-0xFFFF) in every process of the user for the same
// name (compared case-insensitively); 0 on failure. Usable during static initialisation.
UINT RegisterWindowMessageW(LPCWSTR name);

inline BOOL PostMessage(HWND h, UINT m, WPARAM w, LPARAM l) { return PostMessageW(h, m, w, l); }
inline BOOL PostThreadMessage(DWORD t, UINT m, WPARAM w, LPARAM l) { return PostThreadMessageW(t, m, w, l); }
inline LRESULT SendMessage(HWND h, UINT m, WPARAM w, LPARAM l) { return SendMessageW(h, m, w, l); }
inline LRESULT SendMessageTimeout(HWND h, UINT m, WPARAM w, LPARAM l, UINT f, UINT t, DWORD_PTR* r) {
  return SendMessageTimeoutW(h, m, w, l, f, t, r);
}
inline BOOL GetMessage(LPMSG msg, HWND h, UINT mn, UINT mx) { return GetMessageW(msg, h, mn, mx); }
inline BOOL PeekMessage(LPMSG msg, HWND h, UINT mn, UINT mx, UINT r) {
  return PeekMessageW(msg, h, mn, mx, r);
}
inline LRESULT DispatchMessage(const MSG* msg) { return DispatchMessageW(msg); }
inline UINT RegisterWindowMessage(LPCWSTR name) { return RegisterWindowMessageW(name); }

namespace plat {
// The registered name of an id (empty when none): for logs and for the wire.
std::wstring RegisteredMessageName(UINT id);
}  // namespace plat
