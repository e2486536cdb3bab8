// Extension points for the windowing layer (platform/win): per-window data, hooks into window
// creation, destruction and DefWindowProcW, and the input, paint and timer sources of a thread's
// queue. Only platform code includes this header.
//
// How the pieces are meant to fit:
//  - Rectangles, invalid regions, timers, focus and capture live in a WindowExtension attached in
//    WindowHooks::OnCreate and looked up with GetWindowExtensionAs<T>.
//  - Painting: a Paint source per UI thread whose Pending() is QS_PAINT while one of the thread's
//    windows is invalid, and whose Fetch returns WM_PAINT without removing it (BeginPaint or
//    DefWindowProc validates). InvalidateRect from any thread updates the region under the
//    layer's own lock and then calls WakeQueue(owner thread).
//  - Timers: a Timer source whose NextChange() is the earliest due time, so waits wake then;
//    WM_TIMER with a TIMERPROC in lParam is called by DispatchMessageW.
//  - Input: an Input source fed by the backend (SDL or headless); key and mouse messages.
//  - DefWindowProcW hands WM_PAINT, WM_ERASEBKGND, WM_ACTIVATE... to WindowHooks::DefWindowProc.
//  - Modal loops (message boxes, popup menus) are ordinary GetMessageW/DispatchMessageW loops.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/ipc/window.h"

namespace plat {

// Data a layer above keeps per window (rectangles, invalid region, timers, focus...). Set it in
// WindowHooks::OnCreate; it lives until the window is gone.
struct WindowExtension {
  virtual ~WindowExtension() = default;
};
void SetWindowExtension(HWND hwnd, std::shared_ptr<WindowExtension> extension);
std::shared_ptr<WindowExtension> GetWindowExtension(HWND hwnd);
template <class T>
std::shared_ptr<T> GetWindowExtensionAs(HWND hwnd) {
  return std::dynamic_pointer_cast<T>(GetWindowExtension(hwnd));
}

// One set of hooks per process (platform/win installs it at start-up). Every hook runs on the
// window's thread without any ipc lock held.
struct WindowHooks {
  virtual ~WindowHooks() = default;
  // The window object exists (IsWindow is true, styles and rectangle of cs are stored) and
  // WM_NCCREATE has not yet been sent.
  virtual void OnCreate(HWND hwnd, const CREATESTRUCTW& cs) {
    (void)hwnd;
    (void)cs;
  }
  // WM_CREATE succeeded and CreateWindowExW is about to return the window.
  virtual void OnCreated(HWND hwnd) { (void)hwnd; }
  // Inside DestroyWindow after WM_DESTROY, before WM_NCDESTROY; the window is still valid.
  virtual void OnDestroy(HWND hwnd) { (void)hwnd; }
  // DefWindowProcW for what the ipc layer does not handle itself (WM_PAINT, WM_ERASEBKGND...).
  // Return true and set *result when handled.
  virtual bool DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    (void)hwnd, (void)message, (void)wParam, (void)lParam, (void)result;
    return false;
  }
  // TranslateMessage; return true and set *translated to take it over (key state, shift...).
  virtual bool TranslateMessage(const MSG& msg, BOOL* translated) {
    (void)msg, (void)translated;
    return false;
  }
};
void SetWindowHooks(std::shared_ptr<WindowHooks> hooks);

// What CreateWindowExW was given, and what the window is now.
struct WindowInfo {
  DWORD threadId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  int x = 0, y = 0, cx = 0, cy = 0;  // as given to CreateWindowExW (CW_USEDEFAULT kept)
  std::wstring className;
  WNDCLASSW wndClass{};  // lpszClassName/lpszMenuName point into the class record
};
bool QueryWindow(HWND hwnd, WindowInfo* info);
// Child windows of parent (direct children, creation order); of no parent: our top-level windows.
std::vector<HWND> ChildWindows(HWND parent);

// Sources of queued messages that are not posted: input, paint and timer, asked in that order
// after the posted messages and before WM_QUIT. Sources are called on the queue's thread without
// ipc locks held; when a source gains something from another thread it calls WakeQueue.
enum class QueueSlot { Input = 0, Paint = 1, Timer = 2 };
struct MessageSource {
  virtual ~MessageSource() = default;
  // QS_* bits of what the source has for the thread now (0 when nothing).
  virtual DWORD Pending() = 0;
  // The next message for the filter (hwnd, min, max as in PeekMessageW); removes it when remove
  // is true. False when none.
  virtual bool Fetch(HWND hwnd, UINT filterMin, UINT filterMax, bool remove, MSG* msg) = 0;
  // When Pending may next change by itself (a timer falling due); waits wake up then.
  virtual std::chrono::steady_clock::time_point NextChange() {
    return std::chrono::steady_clock::time_point::max();
  }
};
// Attaches (or with null removes) a source of the thread's queue; false when the thread has no
// queue (a queue is made by the thread's first message call, window or CreateThread).
bool SetMessageSource(DWORD threadId, QueueSlot slot, std::shared_ptr<MessageSource> source);
// Wakes the thread's GetMessageW/MsgWait... so it asks its sources again.
void WakeQueue(DWORD threadId);
// Makes the calling thread's queue if it has none.
void EnsureQueue();

}  // namespace plat
