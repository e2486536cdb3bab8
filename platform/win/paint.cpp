// Invalid regions, WM_PAINT, window DCs on the shared screen, and timers.
#include <algorithm>
#include <chrono>

#include "platform/gdi/gdi_internal.h"
#include "platform/ipc/window_ext.h"
#include "platform/win/win_internal.h"

using namespace plat::win;
using plat::QueryWindow;
using plat::WakeQueue;
using plat::WindowInfo;

namespace plat::win {
namespace {

// Parents before their children, bottom windows before those above.
void CollectPaintOrderLocked(const std::vector<HWND>& list, DWORD thread, std::vector<HWND>* out) {
  for (HWND h : list) {
    WinData* w = FindLocked(h);
    // Skipping a hidden window skips its subtree too. Another thread's window is still walked,
    // since the thread test guards only the push.
    if (!w || !w->visible) continue;
    if (w->thread == thread && w->invalid) out->push_back(h);
    CollectPaintOrderLocked(w->children, thread, out);
  }
}

// Makes WM_PAINT on demand from the invalid flags instead of queueing it, so many InvalidateRect
// calls end in one message, and a window validated before the fetch gets none.
class PaintSource : public MessageSource {
 public:
  explicit PaintSource(DWORD thread) : thread_(thread) {}
  DWORD Pending() override {
    Lock lock(S().mu);
    std::vector<HWND> order;
    CollectPaintOrderLocked(S().zorder, thread_, &order);
    return order.empty() ? 0 : QS_PAINT;
  }
  // The unnamed remove flag makes no difference: until BeginPaint or ValidateRect clears the
  // window's invalid flag, the message comes back on each matching fetch.
  bool Fetch(HWND hwnd, UINT filterMin, UINT filterMax, bool, MSG* msg) override {
    if (!InRange(WM_PAINT, filterMin, filterMax)) return false;
    std::vector<HWND> order;
    {
      Lock lock(S().mu);
      CollectPaintOrderLocked(S().zorder, thread_, &order);
    }
    for (HWND h : order) {
      if (!MatchesFilter(h, hwnd)) continue;
      *msg = MSG{h, WM_PAINT, 0, 0, static_cast<DWORD>(NowMs()), {0, 0}};
      return true;  // stays until validated
    }
    return false;
  }

 private:
  DWORD thread_;
};

// Makes WM_TIMER from the entries SetTimer keeps in S().timers. Nothing is queued, so a slow
// thread gets one message for a timer however many periods it missed.
class TimerSource : public MessageSource {
 public:
  explicit TimerSource(DWORD thread) : thread_(thread) {}
  DWORD Pending() override {
    Lock lock(S().mu);
    std::uint64_t now = NowMs();
    for (auto& t : S().timers)
      if (t.thread == thread_ && t.due <= now) return QS_TIMER;
    return 0;
  }
  bool Fetch(HWND hwnd, UINT filterMin, UINT filterMax, bool remove, MSG* msg) override {
    if (!InRange(WM_TIMER, filterMin, filterMax)) return false;
    Lock lock(S().mu);
    std::uint64_t now = NowMs();
    Timer* best = nullptr;
    for (auto& t : S().timers) {
      if (t.thread != thread_ || t.due > now || !MatchesFilter(t.hwnd, hwnd)) continue;
      if (!best || t.due < best->due) best = &t;
    }
    if (!best) return false;
    *msg = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now),
               {0, 0}};
    // The next period counts from now, not from the old due time: a 1000 ms timer due at 5000 but
    // fetched at 7300 is next due at 8300. A peek without removal leaves it due.
    if (remove) best->due = now + best->interval;
    return true;
  }
  // When this thread's earliest timer falls due; max means no deadline, which is also the answer
  // without a backend or with the headless one.
  std::chrono::steady_clock::time_point NextChange() override {
    Lock lock(S().mu);
    if (!S().backend || S().backend->Kind() == BackendKind::Headless)
      return std::chrono::steady_clock::time_point::max();
    std::uint64_t now = NowMs(), next = UINT64_MAX;
    for (auto& t : S().timers)
      if (t.thread == thread_) next = std::min(next, t.due);
    if (next == UINT64_MAX) return std::chrono::steady_clock::time_point::max();
    // Due times are on the NowMs clock, so only the difference is carried over to steady_clock:
    // due 5300 at 5000 gives 300 ms. An overdue timer gives 0 instead of wrapping around.
    std::uint64_t wait = next > now ? next - now : 0;
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
  }

 private:
  DWORD thread_;
};

}  // namespace

std::shared_ptr<MessageSource> MakeInputSource(DWORD thread);

// Gives a thread its message sources once; later calls return at the list check. The UI thread
// test is made only on that first call, so S().uiThread must be set before the UI thread gets
// here, or it would have no input source.
void EnsureSources(DWORD thread) {
  {
    Lock lock(S().mu);
    auto& list = S().threadsWithSources;
    if (std::find(list.begin(), list.end(), thread) != list.end()) return;
    list.push_back(thread);
  }
  EnsureQueue();
  SetMessageSource(thread, QueueSlot::Paint, std::make_shared<PaintSource>(thread));
  SetMessageSource(thread, QueueSlot::Timer, std::make_shared<TimerSource>(thread));
  bool ui;
  {
    Lock lock(S().mu);
    ui = thread == S().uiThread;
  }
  if (ui) SetMessageSource(thread, QueueSlot::Input, MakeInputSource(thread));
}

// Called when drawing has finished (EndPaint, ReleaseDC). Only the UI thread hands the pixels to
// the backend; on another thread, or without a backend, screenDirty stays set and presents doesn't
// move.
void ScreenChanged() {
  Lock lock(S().mu);
  auto& s = S();
  s.screenDirty = true;
  if (!s.backend || GetCurrentThreadId() != s.uiThread) return;
  s.backend->Present(s.pixels.data(), s.width, s.height, s.stride);
  s.screenDirty = false;
  ++s.presents;
}

std::uint64_t PresentCount() {
  Lock lock(S().mu);
  return S().presents;
}

}  // namespace plat::win

namespace {

// A DC on the screen for the window: origin at its client's top-left, drawing limited to its
// visible part (and to `limit`, client coordinates, when given).
HDC WindowDc(WinData* w, const RECT* limit);

}  // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  std::vector<DWORD> wake;
  {
    Lock lock(S().mu);
    if (hwnd == nullptr) {
      for (auto& [k, w] : S().windows) InvalidateLocked(w.get(), nullptr, erase != FALSE);
      wake = S().threadsWithSources;
    } else {
      WinData* w = FindLocked(hwnd);
      if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
      }
      InvalidateLocked(w, rect, erase != FALSE);
      wake.push_back(w->thread);
    }
  }
  for (DWORD t : wake) WakeQueue(t);
  return TRUE;
}

// Shrinks the update box by the given part; null or a covering rect clears it. With a box of
// 0,0,100,50, validating 0,0,40,50 moves its left to 40, while 20,0,60,50 changes nothing, as one
// box can't hold a hole in the middle.
BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Lock lock(S().mu);
  WinData* w = FindLocked(hwnd);
  if (!w) return FALSE;
  if (!w->invalid) return TRUE;
  if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top &&
                rect->right >= w->update.right && rect->bottom >= w->update.bottom)) {
    w->invalid = false;
    w->erase = false;
    w->update = RECT{0, 0, 0, 0};
    return TRUE;
  }
  // A band cut off one whole side shrinks the box; anything else leaves it (a bounding box).
  RECT& u = w->update;
  if (rect->top <= u.top && rect->bottom >= u.bottom) {
    if (rect->left <= u.left && rect->right > u.left)
      u.left = rect->right;
    else if (rect->right >= u.right && rect->left < u.right)
      u.right = rect->left;
  } else if (rect->left <= u.left && rect->right >= u.right) {
    if (rect->top <= u.top && rect->bottom > u.top)
      u.top = rect->bottom;
    else if (rect->bottom >= u.bottom && rect->top < u.bottom)
      u.bottom = rect->top;
  }
  if (u.left >= u.right || u.top >= u.bottom) w->invalid = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  Lock lock(S().mu);
  WinData* w = FindLocked(hwnd);
  if (!w || !w->invalid) {
    if (rect) *rect = RECT{0, 0, 0, 0};
    return FALSE;
  }
  if (rect) *rect = w->update;
  return TRUE;
}

// Paints at once by sending WM_PAINT past the queue. The lock is dropped first because the handler
// runs inside SendMessageW and its BeginPaint takes the same lock.
BOOL UpdateWindow(HWND hwnd) {
  bool paint;
  {
    Lock lock(S().mu);
    WinData* w = FindLocked(hwnd);
    if (!w) return FALSE;
    paint = w->invalid && VisibleLocked(w);
  }
  if (paint) SendMessageW(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

namespace {

// Call with S().mu held. The DC draws straight on the shared pixels, so the clip region is what
// keeps a window from painting over others. Null when there is no screen buffer.
HDC WindowDc(WinData* w, const RECT* limit) {
  auto& s = S();
  if (s.pixels.empty()) return nullptr;
  HDC hdc = plat::gdi::CreateDcOnPixels(s.pixels.data(), s.width, s.height, s.stride);
  if (!hdc) return nullptr;
  RECT screen = ScreenRectLocked(w);
  HRGN visible = VisibleRegionLocked(w);
  // A hidden window still gets a valid DC, but with an empty region, so its drawing has no effect.
  if (!VisibleLocked(w)) SetRectRgn(visible, 0, 0, 0, 0);
  if (limit) {
    HRGN cut = CreateRectRgn(screen.left + limit->left, screen.top + limit->top, screen.left + limit->right,
                             screen.top + limit->bottom);
    CombineRgn(visible, visible, cut, RGN_AND);
    DeleteObject(cut);
  }
  plat::gdi::SetDcWindowArea(hdc, POINT{screen.left, screen.top}, visible);
  DeleteObject(visible);
  return hdc;
}

}  // namespace

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  if (!paint) return nullptr;
  *paint = PAINTSTRUCT{};
  HDC hdc;
  bool erase;
  {
    Lock lock(S().mu);
    WinData* w = FindLocked(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    RECT update = w->invalid ? w->update : RECT{0, 0, 0, 0};
    erase = w->invalid && w->erase;
    // The flags are cleared before the handler draws, so an InvalidateRect made during painting
    // marks the window again and leads to another WM_PAINT. A window that wasn't invalid gets an
    // empty rcPaint and a DC that draws nothing.
    w->invalid = false;
    w->erase = false;
    w->update = RECT{0, 0, 0, 0};
    hdc = WindowDc(w, &update);
    paint->rcPaint = update;
  }
  paint->hdc = hdc;
  // Sent after the lock is released, as it runs the window procedure. fErase is TRUE when the
  // handler returned 0: the background is still to be filled.
  if (hdc && erase)
    paint->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
  return hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (!paint || !paint->hdc) return TRUE;
  DeleteDC(paint->hdc);
  ScreenChanged();
  return TRUE;
}

// A null or desktop handle gives the whole screen with no window clip. ReleaseDC frees the DC and
// puts the drawing on the display.
HDC GetDC(HWND hwnd) {
  EnsureInitialized();
  Lock lock(S().mu);
  auto& s = S();
  if (hwnd == nullptr || hwnd == GetDesktopWindow()) {
    if (s.pixels.empty()) return nullptr;
    return plat::gdi::CreateDcOnPixels(s.pixels.data(), s.width, s.height, s.stride);
  }
  WinData* w = FindLocked(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return WindowDc(w, nullptr);
}

int ReleaseDC(HWND, HDC hdc) {
  if (!hdc) return 0;
  DeleteDC(hdc);
  ScreenChanged();
  return 1;
}

COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW:
    case COLOR_MENU:
    case COLOR_STATIC:
      return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_MENUTEXT:
    case COLOR_BTNTEXT:
    case COLOR_STATICTEXT:
    case COLOR_WINDOWFRAME:
      return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
    case COLOR_ACTIVECAPTION:
      return RGB(16, 78, 156);
    case COLOR_HIGHLIGHTTEXT:
      return RGB(255, 255, 255);
    case COLOR_BTNFACE:
    case COLOR_SCROLLBAR:
      return RGB(212, 208, 200);
    case COLOR_GRAYTEXT:
      return RGB(128, 128, 128);
    case COLOR_BACKGROUND:
      return RGB(56, 60, 72);
    default:
      return RGB(255, 255, 255);
  }
}

// Brushes are made on first use and shared by the callers, who must not delete them: the cache
// would go on handing out the dead handle.
HBRUSH GetSysColorBrush(int index) {
  static Lock::mutex_type mu;
  static HBRUSH brushes[32] = {};
  if (index < 0 || index >= 32) return nullptr;
  std::lock_guard<Lock::mutex_type> lock(mu);
  if (!brushes[index]) brushes[index] = CreateSolidBrush(GetSysColor(index));
  return brushes[index];
}

// Re-arms a matching timer or adds one. A window timer belongs to the window's thread, whichever
// thread calls. Without a window, id 0 adds a timer with a generated id, and a nonzero id matches
// only the calling thread's own.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  EnsureInitialized();
  DWORD thread = GetCurrentThreadId();
  UINT_PTR result;
  {
    Lock lock(S().mu);
    if (hwnd) {
      WinData* w = FindLocked(hwnd);
      if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
      }
      thread = w->thread;
    }
    UINT interval = std::max<UINT>(elapseMs, 10);  // the platform's shortest period
    auto& timers = S().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) {
      return hwnd ? (t.hwnd == hwnd && t.id == id)
                  : (t.hwnd == nullptr && id != 0 && t.id == id && t.thread == thread);
    });
    if (it == timers.end()) {
      Timer t;
      t.hwnd = hwnd;
      t.id = hwnd ? id : (id != 0 ? id : S().nextThreadTimer++);
      t.thread = thread;
      timers.push_back(t);
      it = timers.end() - 1;
    }
    it->interval = interval;
    it->proc = proc;
    it->due = NowMs() + interval;
    result = it->id;
  }
  EnsureSources(thread);
  WakeQueue(thread);
  return result;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  Lock lock(S().mu);
  auto& timers = S().timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) {
    return t.hwnd == hwnd && t.id == id && (hwnd || t.thread == GetCurrentThreadId());
  });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}
