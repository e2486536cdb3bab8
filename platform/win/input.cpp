// Device input into window messages: keys to the focus window, soft keys to the menu bar,
// stylus to the window under it with capture from press to release; modal loops; the
// headless pump and script.
#include <algorithm>
#include <cwctype>

#include "platform/ipc/window_ext.h"
#include "platform/sys/system_time.h"
#include "platform/win/win_internal.h"

using namespace plat::win;
using plat::QueryWindow;
using plat::WakeQueue;
using plat::WindowInfo;

namespace plat::win {
namespace {

// The caller holds S().mu. Pending and Fetch hold the script back while this is true, so a step
// runs only after the thread's due timers and visible invalid windows have been dealt with. A
// timer due exactly now counts.
bool PaintOrTimerPendingLocked(DWORD thread) {
  std::uint64_t now = NowMs();
  for (auto& t : S().timers)
    if (t.thread == thread && t.due <= now) return true;
  for (auto& [k, w] : S().windows)
    if (w->thread == thread && w->invalid && VisibleLocked(w.get())) return true;
  return false;
}

// What the first raw input becomes: target window and message. False when it goes nowhere
// (dropped by the caller).
struct Translated {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // Set for a press outside the active top-level window when nothing has the capture. Fetch acts
  // on it after releasing the lock, because activation sends messages.
  bool activate = false;
};

// Works out the target from the state before this input and leaves that state alone; ApplyLocked
// records the change afterwards. A peek can therefore translate the same input again and get the
// same answer.
bool TranslateLocked(const RawInput& in, Translated* out) {
  auto& s = S();
  switch (in.kind) {
    case RawInput::Key: {
      HWND target = nullptr;
      for (auto it = s.zorder.rbegin(); it != s.zorder.rend() && !target; ++it) {
        WinData* w = FindLocked(*it);
        if (w && w->visible && w->role == Role::PopupMenu) target = *it;  // a tracked menu takes the keys
      }
      if (!target) target = s.focus ? s.focus : s.active;
      if (!target || !FindLocked(target)) return false;
      // Read before ApplyLocked marks the key as down, so a first press gives lParam 1 and a
      // repeat while held gives 0x40000001.
      bool wasDown = in.vk < 256 && s.keyDown[in.vk];
      out->hwnd = target;
      out->message = in.down ? WM_KEYDOWN : WM_KEYUP;
      out->wParam = in.vk;
      out->lParam = in.down ? (1 | (wasDown ? 0x40000000 : 0)) : static_cast<LPARAM>(0xC0000001u);
      return true;
    }
    case RawInput::SoftKey: {
      HWND target = nullptr;
      // A modal menu or box takes the soft keys; otherwise the active window's menu bar.
      for (auto it = s.zorder.rbegin(); it != s.zorder.rend() && !target; ++it) {
        WinData* w = FindLocked(*it);
        if (w && w->visible && (w->role == Role::PopupMenu || w->role == Role::MessageBox)) target = *it;
      }
      if (!target) target = ActiveMenuBar();
      if (!target) return false;
      out->hwnd = target;
      out->message = kMsgSoftKey;
      out->wParam = in.vk;
      return true;
    }
    case RawInput::Stylus: {
      POINT pt{in.x, in.y};
      bool pressed = s.keyDown[VK_LBUTTON];
      if (in.message == WM_MOUSEMOVE && !pressed) return false;  // a pen only moves while down
      if (in.message == WM_LBUTTONUP && !pressed) return false;
      // Capture outranks the hit test, so moves and the release reach the pressed window even when
      // the pen has left it.
      HWND target = s.capture ? s.capture : HitTest(pt);
      if (in.message == WM_LBUTTONDOWN && pressed) return false;
      if (!target) return false;
      WinData* w = FindLocked(target);
      if (!w) return false;
      // A refused press leaves VK_LBUTTON up, so the moves and the release that follow it are
      // dropped by the checks above.
      if (in.message == WM_LBUTTONDOWN && !w->enabled) return false;
      RECT r = ScreenRectLocked(w);
      int cx = pt.x - r.left, cy = pt.y - r.top;
      out->hwnd = target;
      out->message = in.message;
      out->wParam = in.message == WM_LBUTTONUP ? 0 : MK_LBUTTON;
      // Coordinates can be negative under capture: with the window's left edge at 40 and the pen
      // at 30, cx is -10, which the SHORT cast packs as 0xFFF6 and the receiver reads back as
      // signed.
      out->lParam = MAKELPARAM(static_cast<SHORT>(cx), static_cast<SHORT>(cy));
      if (in.message == WM_LBUTTONDOWN) {
        std::uint64_t now = NowMs();
        // Both limits are inclusive: a second press 500 ms after the first still makes a double
        // click, one at 501 ms does not. Only window classes with CS_DBLCLKS get it.
        if ((w->classStyle & CS_DBLCLKS) && s.lastDownHwnd == target && now - s.lastDownMs <= 500 &&
            std::abs(pt.x - s.lastDownPt.x) <= Scale(4) && std::abs(pt.y - s.lastDownPt.y) <= Scale(4))
          out->message = WM_LBUTTONDBLCLK;
        HWND top = TopLevelOf(target);
        out->activate = top != s.active && !s.capture;
      }
      return true;
    }
    case RawInput::Rotate:
    case RawInput::Close:
    case RawInput::Hibernate:
      return false;
  }
  return false;
}

// Commits an input that is leaving the queue. It must follow TranslateLocked, which needs the old
// key, capture and last-press state.
void ApplyLocked(const RawInput& in, const Translated& t) {
  auto& s = S();
  if (in.kind == RawInput::Key && in.vk < 256) s.keyDown[in.vk] = in.down;
  if (in.kind != RawInput::Stylus) return;
  if (in.message == WM_LBUTTONDOWN) {
    s.keyDown[VK_LBUTTON] = true;
    // A capture already set by a window is left alone. Only one taken here is marked implicit, and
    // only that kind is dropped at the release.
    if (!s.capture) {
      s.capture = t.hwnd;
      s.implicitCapture = true;
    }
    // Zero after a double click keeps a quick third press from pairing with the second, once the
    // clock is past 500 ms.
    s.lastDownMs = t.message == WM_LBUTTONDBLCLK ? 0 : NowMs();
    s.lastDownPt = POINT{in.x, in.y};
    s.lastDownHwnd = t.hwnd;
  } else if (in.message == WM_LBUTTONUP) {
    s.keyDown[VK_LBUTTON] = false;
    if (s.implicitCapture) {
      s.capture = nullptr;
      s.implicitCapture = false;
    }
  }
}

class InputSource : public MessageSource {
 public:
  explicit InputSource(DWORD thread) : thread_(thread) {}

  DWORD Pending() override {
    Poll();
    const bool gateOpen = ScriptGateOpen();
    Lock lock(S().mu);
    if (!S().input.empty()) return QS_KEY | QS_MOUSEBUTTON;
    if (!S().script.empty() && gateOpen && !PaintOrTimerPendingLocked(thread_)) return QS_KEY;
    return 0;
  }

  // Returns the first queued input that becomes a message for this thread. Inputs that go nowhere,
  // act on the system or belong to another thread are consumed along the way, even when remove is
  // false.
  bool Fetch(HWND hwnd, UINT filterMin, UINT filterMax, bool remove, MSG* msg) override {
    Poll();
    // Bounds the rounds, so a script whose steps yield no message cannot keep the caller here
    // forever.
    for (int guard = 0; guard < 1000; ++guard) {
      RawInput in;
      Translated t;
      const bool gateOpen = ScriptGateOpen();
      {
        Lock lock(S().mu);
        auto& s = S();
        if (s.input.empty()) {
          if (s.script.empty() || !gateOpen || PaintOrTimerPendingLocked(thread_)) return false;
          // The step runs outside the lock, and the next round looks at whatever it queued.
          lock.unlock();
          ScriptStep();
          continue;
        }
        in = s.input.front();
        if (in.kind == RawInput::Rotate || in.kind == RawInput::Close || in.kind == RawInput::Hibernate) {
          s.input.pop_front();
          lock.unlock();
          if (in.kind == RawInput::Rotate) {
            RotateScreen();
          } else if (in.kind == RawInput::Hibernate) {
            SendLowMemoryNotice();
          } else if (HWND fg = GetActiveWindow()) {
            PostMessageW(fg, WM_CLOSE, 0, 0);
          } else {
            PostQuitMessage(0);
          }
          continue;
        }
        if (!TranslateLocked(in, &t)) {
          // A dropped input still updates the key table; otherwise a key released while no window
          // could take it would look held at its next press.
          if (in.kind == RawInput::Key && in.vk < 256) s.keyDown[in.vk] = in.down;
          if (in.kind == RawInput::Stylus && in.message == WM_LBUTTONUP) s.keyDown[VK_LBUTTON] = false;
          s.input.pop_front();
          continue;
        }
        WinData* w = FindLocked(t.hwnd);
        if (w && w->thread != thread_) {  // another thread's window: hand it over
          s.input.pop_front();
          // State is recorded here because the other thread receives a finished posted message
          // that does not pass through ApplyLocked.
          ApplyLocked(in, t);
          lock.unlock();
          PostMessageW(t.hwnd, t.message, t.wParam, t.lParam);
          continue;
        }
        // A refused input stays at the front and nothing behind it is tried, which keeps input in
        // order: a filter for keys gets nothing while a tap is first.
        if (!InRange(t.message, filterMin, filterMax) || !MatchesFilter(t.hwnd, hwnd)) return false;
        if (!remove) {
          *msg = MSG{t.hwnd, t.message, t.wParam, t.lParam, static_cast<DWORD>(NowMs()), {in.x, in.y}};
          return true;
        }
        s.input.pop_front();
        ApplyLocked(in, t);
      }
      if (t.activate) {
        HWND top = TopLevelOf(t.hwnd);
        if (SendMessageW(t.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), 0) != 3)  // MA_NOACTIVATE
          ActivateByClick(top);
        // Handlers run during activation may destroy the target; the press is then discarded and
        // the search goes on.
        if (!IsWindow(t.hwnd)) continue;
      }
      *msg = MSG{t.hwnd, t.message, t.wParam, t.lParam, static_cast<DWORD>(NowMs()), {in.x, in.y}};
      return true;
    }
    return false;
  }

  // Tells a waiting queue when to look again: within 10 ms if the backend must be polled, at the
  // script gate's deadline if steps remain, otherwise no deadline at all.
  std::chrono::steady_clock::time_point NextChange() override {
    const std::chrono::steady_clock::time_point gate = ScriptGateDeadline();
    Lock lock(S().mu);
    if (S().backend && S().backend->NeedsPolling())
      return std::min(gate, std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
    return S().script.empty() ? std::chrono::steady_clock::time_point::max() : gate;
  }

 private:
  void Poll() {
    std::vector<RawInput> got;
    {
      Lock lock(S().mu);
      auto& s = S();
      // Only the UI thread talks to the backend; on other threads this does nothing.
      if (!s.backend || GetCurrentThreadId() != s.uiThread) return;
      if (s.screenDirty) {
        s.backend->Present(s.pixels.data(), s.width, s.height, s.stride);
        s.screenDirty = false;
        ++s.presents;
      }
      s.backend->Poll(&got);
      for (auto& in : got) s.input.push_back(in);
    }
  }

  DWORD thread_;
};

}  // namespace

std::shared_ptr<MessageSource> MakeInputSource(DWORD thread) { return std::make_shared<InputSource>(thread); }

void PushInput(const RawInput& in) {
  EnsureInitialized();
  DWORD ui;
  {
    Lock lock(S().mu);
    S().input.push_back(in);
    ui = S().uiThread;
  }
  WakeQueue(ui);
}

bool InputQueued() {
  Lock lock(S().mu);
  return !S().input.empty() || !S().script.empty();
}

// Returns true once a handler has set *done, and false on WM_QUIT, when the modal window is gone,
// or when a headless run has nothing left to deliver. *done is tested first, so a handler may set
// it and destroy the window together.
bool RunModalLoop(HWND modal, const bool* done) {
  {
    Lock lock(S().mu);
    ++S().modalDepth;
  }
  bool ok = true;
  while (!*done) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Posted again so that the enclosing message loop also sees the quit.
        PostQuitMessage(static_cast<int>(msg.wParam));
        ok = false;
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      continue;
    }
    if (!IsWindow(modal)) {
      ok = false;
      break;
    }
    bool headless;
    ModalIdleHandler idle;
    {
      Lock lock(S().mu);
      headless = !S().backend || S().backend->Kind() == BackendKind::Headless;
      // Copied so that the handler runs without the lock and may inject input or replace itself.
      idle = S().modalIdle;
    }
    if (headless) {
      if (idle) idle(modal);
      if (*done) break;
      // Only looks, leaving the message for the next round to remove and dispatch.
      if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        ok = false;  // nothing more will come
        break;
      }
      continue;
    }
    WaitMessage();
  }
  {
    Lock lock(S().mu);
    --S().modalDepth;
  }
  return ok;
}

}  // namespace plat::win

void keybd_event(BYTE virtualKey, BYTE, DWORD flags, ULONG_PTR) {
  plat::win::InjectKey(virtualKey, (flags & KEYEVENTF_KEYUP) == 0);
}

namespace plat::win {

void InjectKey(UINT virtualKey, bool down) {
  RawInput in;
  in.kind = RawInput::Key;
  // The mask keeps the code inside the 256-entry key table: 0x141 becomes 0x41.
  in.vk = virtualKey & 0xFF;
  in.down = down;
  PushInput(in);
}

void InjectKeyPress(UINT virtualKey) {
  InjectKey(virtualKey, true);
  InjectKey(virtualKey, false);
}

void InjectSoftKey(int key) {
  RawInput in;
  in.kind = RawInput::SoftKey;
  in.vk = key == 0 ? 0 : 1;
  PushInput(in);
}

void InjectStylus(int x, int y, UINT message) {
  RawInput in;
  in.kind = RawInput::Stylus;
  in.x = x;
  in.y = y;
  in.message = message;
  PushInput(in);
}

void InjectTap(int x, int y) {
  InjectStylus(x, y, WM_LBUTTONDOWN);
  InjectStylus(x, y, WM_LBUTTONUP);
}

void SendLowMemoryNotice() {
  for (HWND w : plat::ChildWindows(nullptr)) PostMessageW(w, kMsgLowMemory, 0, 0);
}

// Moves virtual time and then wakes the threads with sources so they look at their timers again.
// It does nothing when a backend other than the headless one is present.
void AdvanceClock(std::uint64_t milliseconds) {
  EnsureInitialized();
  std::vector<DWORD> wake;
  {
    Lock lock(S().mu);
    if (S().backend && S().backend->Kind() != BackendKind::Headless) return;
    S().virtualMs += milliseconds;
    wake = S().threadsWithSources;
  }
  plat::SetTickCountForTesting(GetTickCount() + static_cast<DWORD>(milliseconds));
  plat::AdvanceClockForTesting(static_cast<std::int64_t>(milliseconds));
  for (DWORD t : wake) WakeQueue(t);
}

// Returns the number of messages dispatched. WM_QUIT ends the pump, is posted again for the
// caller's loop and is not counted.
int PumpMessages(int maxMessages) {
  EnsureInitialized();
  EnsureSources(GetCurrentThreadId());
  int n = 0;
  MSG msg;
  // A script step may post while the queue is asked for input (after the posted messages were
  // looked at): one more look before calling the queue idle.
  auto next = [&] {
    return PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) || PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
  };
  while (n < maxMessages && next()) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    ++n;
  }
  return n;
}

// Moves the clock from one due timer of this thread to the next instead of in one jump, so each
// fires at its own time: 100 ms with a 40 ms periodic timer stops at 40, 80 and 100.
void RunFor(std::uint64_t milliseconds) {
  EnsureInitialized();
  PumpMessages();
  std::uint64_t end = NowMs() + milliseconds;
  for (;;) {
    std::uint64_t now = NowMs(), next = end;
    {
      Lock lock(S().mu);
      for (auto& t : S().timers)
        if (t.thread == GetCurrentThreadId() && t.due > now) next = std::min(next, t.due);
    }
    if (next > now) AdvanceClock(next - now);
    PumpMessages();
    if (next >= end) break;
  }
}

// An empty handler removes the current one, since RunModalLoop tests it before the call.
void SetModalIdleHandler(ModalIdleHandler handler) {
  Lock lock(S().mu);
  S().modalIdle = std::move(handler);
}

}  // namespace plat::win
