// Insides of the windowing layer shared by its files. Not for use outside platform/win.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ipc/thread.h"
#include "platform/ipc/window_ext.h"
#include "platform/sys/log_line.h"
#include "platform/sys/system_time.h"
#include "platform/win/backend.h"
#include "platform/win/winuser.h"

namespace plat::win {

// Private messages of the layer (below WM_USER, in a range the platform leaves unused).
constexpr UINT kMsgSoftKey = 0x0391;    // wParam 0 left, 1 right
constexpr UINT kMsgRaise = 0x0392;      // SetForegroundWindow asked from another process
constexpr UINT kMsgLowMemory = 0x03FF;  // the device's low-memory notice to top-level windows

enum class Role { Normal, TaskBar, MenuBar, PopupMenu, MessageBox };

struct WinData {
  HWND hwnd = nullptr;
  DWORD thread = 0;
  HWND parent = nullptr;       // null for top-level windows
  std::vector<HWND> children;  // creation order: later ones lie above
  RECT rect{};                 // parent client coordinates, screen for top-level windows
  bool visible = false;
  bool enabled = true;
  bool topmost = false;
  UINT classStyle = 0;
  HBRUSH brush = nullptr;
  bool invalid = false;
  bool erase = false;
  RECT update{};            // client coordinates; bounding box of what was invalidated
  bool shellSized = false;  // SHInitDialog placed it: it follows rotations
  bool doneButton = false;
  Role role = Role::Normal;
};

struct RawInput {
  enum Kind { Key, SoftKey, Stylus, Rotate, Close, Hibernate } kind = Key;
  UINT vk = 0;
  bool down = false;
  int x = 0, y = 0;
  UINT message = 0;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  TIMERPROC proc = nullptr;
  std::uint64_t due = 0;
  DWORD thread = 0;
};

// The backend below the screen.
struct Backend {
  virtual ~Backend() = default;
  virtual BackendKind Kind() const = 0;
  // Shows the screen (called on the UI thread).
  virtual void Present(const std::uint8_t* pixels, int width, int height, int stride) = 0;
  // New screen size (rotation).
  virtual void Resize(int width, int height) { (void)width, (void)height; }
  // Collects device input into `out` (UI thread); true when it may have more later.
  virtual void Poll(std::vector<RawInput>* out) { (void)out; }
  virtual void SetWaitCursor(bool wait) { (void)wait; }
  virtual std::uint64_t NowMs() = 0;
  // Real-time backends poll the device: waits wake at least this often.
  virtual bool NeedsPolling() const { return false; }
};
std::unique_ptr<Backend> MakeHeadlessBackend();
// Null when SDL cannot open a window.
std::unique_ptr<Backend> MakeSdlBackend(const DeviceProfile& profile, int zoom);

struct State {
  std::recursive_mutex mu;
  bool initialized = false;
  bool implicitInit = false;  // set up by a window call, not by the program
  std::unique_ptr<Backend> backend;
  DeviceProfile profile;
  DWORD uiThread = 0;
  // screen
  std::vector<std::uint8_t> pixels;
  int width = 0, height = 0, stride = 0;
  bool screenDirty = false;
  std::uint64_t presents = 0;
  // windows
  std::unordered_map<std::uintptr_t, std::shared_ptr<WinData>> windows;
  std::vector<HWND> zorder;  // top-level, bottom first
  HWND focus = nullptr, active = nullptr, capture = nullptr;
  bool implicitCapture = false;
  // input
  std::deque<RawInput> input;
  bool keyDown[256] = {};
  std::uint64_t lastDownMs = 0;
  POINT lastDownPt{};
  HWND lastDownHwnd = nullptr;
  // timers
  std::vector<Timer> timers;
  UINT_PTR nextThreadTimer = 0x7F00;
  // shell
  HWND taskBar = nullptr;
  bool taskBarShown = true;
  int uiFontPixels = 0;
  HCURSOR cursor = nullptr;
  // headless
  std::uint64_t virtualMs = 0;
  std::deque<std::wstring> script;
  ModalIdleHandler modalIdle;
  int modalDepth = 0;
  std::vector<DWORD> threadsWithSources;
};
State& S();
using Lock = std::unique_lock<std::recursive_mutex>;

// Makes sure the layer is set up (headless qvga when nobody chose).
void EnsureInitialized();
// And the shell's task bar (the first shell call of a program that never set up windowing).
void EnsureShell();
void EnsureSources(DWORD thread);
std::uint64_t NowMs();

// Under the lock.
WinData* FindLocked(HWND hwnd);
RECT ScreenRectLocked(const WinData* w);
bool VisibleLocked(const WinData* w);
HRGN VisibleRegionLocked(const WinData* w);
// Adds the client rectangle (null: all of it) to the window's update region.
void InvalidateLocked(WinData* w, const RECT* clientRect,
                      bool erase);  // screen coordinates; the caller deletes it
int Scale(int px96);                // px at 96 dpi on this screen
RECT WorkAreaLocked();
int BandHeight();
void FillScreenLocked(const RECT& screenRect, COLORREF color);
HWND TopLevelOf(HWND hwnd);

// Screen changes after a paint: present when on the UI thread.
void ScreenChanged();
// The visible top-level window or child at a screen point.
HWND HitTest(POINT screen);
// Repaint whatever lies under `screenRect` (after a window left it).
void ExposeScreenRect(const RECT& screenRect);

// Retrieval filters as PeekMessageW takes them: a message range (0, 0: all) and a window (null:
// all, -1: thread messages only, else that window and its children).
inline bool InRange(UINT message, UINT filterMin, UINT filterMax) {
  return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}
bool MatchesFilter(HWND target, HWND filter);

// Input source helpers.
void PushInput(const RawInput& in);
bool InputQueued();
// Modal loops (menus, message boxes): runs until *done; false when it was cancelled because the
// headless backend had nothing more to give, or WM_QUIT came (which is put back).
bool RunModalLoop(HWND modal, const bool* done);

// Shell.
void CreateTaskBarLocked();
void LayoutShellBands();
HWND ActiveMenuBar();
HWND MenuBarOf(HWND owner);
void DestroyMenuBarsOf(HWND owner);
bool ScriptStep();
// The script's gate is open (no gate, ready, or past its deadline); asked without locks held.
bool ScriptGateOpen();
// When a closed gate opens by its deadline; max() for an open gate.
std::chrono::steady_clock::time_point ScriptGateDeadline();

// Drawing helpers shared by the layer's own windows.
HFONT UiFont(bool bold);
void FillSolid(HDC hdc, const RECT& r, COLORREF color);
void DrawFrame(HDC hdc, const RECT& r, COLORREF color);

// The role of the next window the calling thread creates (the layer's own windows).
void SetPendingRole(Role role);
Role PendingRole();
void InstallHooks();
HWND ActivateByClick(HWND hwnd);

// Quiet unless NIMBREL_WIN_LOG is set.
inline constexpr LogArea LogLine{"nimbrel win", "NIMBREL_WIN_LOG"};

}  // namespace plat::win
