// Choosing and starting the backend, the device profile, the headless backend, rotation,
// screenshots and the input script.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <mutex>
#include <sstream>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/sys/utf.h"
#include "platform/win/controls.h"
#include "platform/win/shell.h"
#include "platform/win/win_internal.h"

using namespace plat::win;
using plat::QueryWindow;
using plat::WakeQueue;
using plat::WindowInfo;

namespace plat::win {
namespace {

// Shows nothing, and its time is the counter S().virtualMs, which stands still until something
// changes it. That makes timing in a headless run independent of the real clock, and it is why the
// script's wait step does not sleep on this backend.
class HeadlessBackend : public Backend {
 public:
  BackendKind Kind() const override { return BackendKind::Headless; }
  void Present(const std::uint8_t*, int, int, int) override {}
  std::uint64_t NowMs() override { return S().virtualMs; }
};

// Makes one character of each byte; null gives an empty text. The cast through unsigned char keeps
// bytes from 0x80 up from turning into huge or negative characters.
std::wstring Widen(const char* s) {
  std::wstring out;
  for (; s && *s; ++s) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*s)));
  return out;
}

std::wstring LowerW(std::wstring_view s) {
  std::wstring out(s);
  for (auto& c : out) c = static_cast<wchar_t>(std::towlower(c));
  return out;
}

// The caller holds S().mu. Pixels take four bytes, so a 240 by 320 screen has a stride of 960 and
// 307200 bytes. The old picture is lost and the buffer may move, so no pointer into s.pixels may
// be kept across this call.
void AllocateScreenLocked(int width, int height) {
  auto& s = S();
  s.width = width;
  s.height = height;
  s.stride = width * 4;
  s.pixels.assign(std::size_t(s.stride) * height, 0);
  FillScreenLocked(RECT{0, 0, width, height}, RGB(56, 60, 72));
  plat::SetScreenMetrics(width, height, s.profile.dpi);
}

// Sets up the shared state under the lock, then registers the control classes, makes the task bar
// and queues the script after releasing it. False means that the requested backend is not the one
// running, though windowing itself works.
bool Start(const WindowingOptions& options, bool shell) {
  bool ok = true;
  {
    Lock lock(S().mu);
    auto& s = S();
    // A start made by EnsureInitialized may be replaced by the program's own as long as no window
    // exists. Any other repeated call changes nothing and just reports whether the running backend
    // is of the requested kind.
    if (s.initialized && !(s.implicitInit && shell && s.windows.empty()))
      return s.backend->Kind() == options.backend;
    s.backend.reset();
    s.initialized = true;
    s.implicitInit = !shell;
    s.profile = options.device;
    s.uiThread = GetCurrentThreadId();
    s.uiFontPixels = 0;
    if (options.backend == BackendKind::Sdl) {
      s.backend = MakeSdlBackend(options.device, options.zoom);
      if (!s.backend) {
        std::fprintf(stderr, "windowing: the sdl backend could not open a window; using headless\n");
        ok = false;
      }
    }
    // Covers both a request for headless and an SDL window that could not be opened, so s.backend
    // is set from here on.
    if (!s.backend) s.backend = MakeHeadlessBackend();
    AllocateScreenLocked(options.device.width, options.device.height);
    InstallHooks();
  }
  EnsureSources(GetCurrentThreadId());
  RegisterControlClasses();
  if (shell) {
    Lock lock(S().mu);
    CreateTaskBarLocked();
  }
  if (!options.script.empty()) {
    std::string error;
    // RunScript calls EnsureInitialized, which returns at once because the flag was set above. A
    // bad script is printed and does not change the result.
    if (!RunScript(options.script, &error)) std::fprintf(stderr, "windowing: script: %s\n", error.c_str());
  }
  ScreenChanged();
  return ok;
}

// Installs the hooks when the program never chose a backend, so that windows made before any
// other call still get their data.
struct AutoHooks {
  AutoHooks() { InstallHooks(); }
} g_autoHooks;

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

std::uint64_t NowMs() {
  Lock lock(S().mu);
  // Starts nothing: without a backend it reads the virtual counter. ClockMs is the variant that
  // initializes first.
  return S().backend ? S().backend->NowMs() : S().virtualMs;
}

void EnsureInitialized() {
  {
    Lock lock(S().mu);
    // The lock is released before Start, so two threads can both get past this check. Start tests
    // the flag again under the lock, and the second one leaves the first one's state alone.
    if (S().initialized) return;
  }
  WindowingOptions options;
  DeviceProfileByName(L"qvga", &options.device);
  Start(options, false);  // no shell bands until the program asks for the shell
}

void EnsureShell() {
  EnsureInitialized();
  Lock lock(S().mu);
  if (!S().taskBar) CreateTaskBarLocked();
}

// Ignores case. For an unknown name *out keeps its old value, which lets callers set a default
// first; out may be null for a mere test.
bool DeviceProfileByName(std::wstring_view name, DeviceProfile* out) {
  struct P {
    const wchar_t* name;
    int w, h, dpi;
  };
  static const P kProfiles[] = {{L"qvga", 240, 320, 96},
                                {L"vga", 480, 640, 192},
                                {L"qvga-landscape", 320, 240, 96},
                                {L"vga-landscape", 640, 480, 192}};
  std::wstring n = LowerW(name);
  for (auto& p : kProfiles) {
    if (n == p.name) {
      if (out) *out = DeviceProfile{p.name, p.w, p.h, p.dpi};
      return true;
    }
  }
  return false;
}

// Takes the environment first, then the command line, which writes into the same strings and so
// wins. Bad values do not stop it: they are collected in *error and the default stays in place.
WindowingOptions OptionsFromArgs(int* argc, char** argv, std::string* error) {
  WindowingOptions o;
  DeviceProfileByName(L"qvga", &o.device);
  std::wstring backend, device, zoom, script;
  if (const char* e = std::getenv("NIMBREL_BACKEND")) backend = Widen(e);
  if (const char* e = std::getenv("NIMBREL_DEVICE")) device = Widen(e);
  if (const char* e = std::getenv("NIMBREL_ZOOM")) zoom = Widen(e);
  if (argc && argv) {
    int out = 1;
    for (int i = 1; i < *argc; ++i) {
      std::string a = argv[i];
      // Accepts "--zoom 2" and "--zoom=2". The first form also moves i past the value. A flag that
      // comes last without a value is not taken and stays in argv.
      auto take = [&](const char* flag, std::wstring* into) {
        std::string f = flag;
        if (a == f && i + 1 < *argc) {
          *into = Widen(argv[++i]);
          return true;
        }
        if (a.rfind(f + "=", 0) == 0) {
          *into = Widen(a.c_str() + f.size() + 1);
          return true;
        }
        return false;
      };
      if (take("--backend", &backend) || take("--device", &device) || take("--zoom", &zoom) ||
          take("--script", &script))
        continue;
      // Arguments not taken move down over the ones that were: {"app", "--zoom", "2", "file"}
      // becomes {"app", "file"} with *argc 2, so the program parses only its own.
      argv[out++] = argv[i];
    }
    *argc = out;
    argv[out] = nullptr;
  }
  std::string problems;
  bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  backend = LowerW(backend);
  if (backend.empty()) {
    o.backend = display ? BackendKind::Sdl : BackendKind::Headless;
  } else if (backend == L"sdl") {
    o.backend = BackendKind::Sdl;
  } else if (backend == L"headless") {
    o.backend = BackendKind::Headless;
  } else {
    problems += "unknown backend; ";
    o.backend = display ? BackendKind::Sdl : BackendKind::Headless;
  }
  // An unknown name leaves the qvga profile set at the top.
  if (!device.empty() && !DeviceProfileByName(device, &o.device)) problems += "unknown device; ";
  if (!zoom.empty()) {
    // atoi gives 0 for a text without a number, which the range check then reports.
    int z = std::atoi(std::string(zoom.begin(), zoom.end()).c_str());
    if (z >= 1 && z <= 8)
      o.zoom = z;
    else
      problems += "bad zoom; ";
  }
  o.script = script;
  if (error) *error = problems;
  return o;
}

bool InitializeWindowing(const WindowingOptions& options) { return Start(options, true); }

bool InitializeWindowingFromArgs(int* argc, char** argv) {
  std::string error;
  WindowingOptions o = OptionsFromArgs(argc, argv, &error);
  if (!error.empty()) std::fprintf(stderr, "windowing: %s\n", error.c_str());
  return Start(o, true);
}

// Drops the backend and the flag but leaves windows, pixels and queued steps in the shared state.
// The next call that needs windowing starts it again.
void ShutdownWindowing() {
  Lock lock(S().mu);
  auto& s = S();
  s.backend.reset();
  s.initialized = false;
}

BackendKind ActiveBackend() {
  EnsureInitialized();
  Lock lock(S().mu);
  return S().backend->Kind();
}

DeviceProfile ActiveProfile() {
  EnsureInitialized();
  Lock lock(S().mu);
  DeviceProfile p = S().profile;
  p.width = S().width;
  p.height = S().height;
  return p;
}

std::uint64_t ClockMs() {
  EnsureInitialized();
  return NowMs();
}

// Swaps the screen's sides, lays out the shell bands, refits the windows marked shellSized and
// then tells every top-level window. It collects handles, not pointers, because the lock is
// released before the windows are moved and messaged, and a window may be gone by then.
void RotateScreen() {
  EnsureInitialized();
  struct Fit {
    HWND hwnd;
    bool overTask, overMenu;
  };
  std::vector<Fit> fits;
  std::vector<HWND> tops;
  {
    Lock lock(S().mu);
    auto& s = S();
    // Read before the size changes, since the windows' rectangles still belong to the old screen.
    RECT work = WorkAreaLocked();
    for (auto& [k, w] : s.windows) {
      if (w->parent) continue;
      tops.push_back(w->hwnd);
      // Remembers which edges went beyond the work area. If that ran from 26 to 294, a window from
      // 0 to 294 covers the task band alone: after the turn it starts at 0 again and ends at the
      // new work area's bottom.
      if (w->shellSized) fits.push_back(Fit{w->hwnd, w->rect.top<work.top, w->rect.bottom> work.bottom});
    }
    // 240 by 320 becomes 320 by 240, and a second call turns it back.
    int width = s.height, height = s.width;
    AllocateScreenLocked(width, height);
    s.profile.width = width;
    s.profile.height = height;
    if (s.backend) s.backend->Resize(width, height);
  }
  LayoutShellBands();
  RECT work;
  int h;
  {
    Lock lock(S().mu);
    work = WorkAreaLocked();
    h = S().height;
  }
  for (auto& f : fits) {
    int top = f.overTask ? 0 : work.top;
    int bottom = f.overMenu ? h : work.bottom;
    SetWindowPos(f.hwnd, nullptr, work.left, top, work.right - work.left, bottom - top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(nullptr, nullptr, TRUE);
  for (HWND t : tops) {
    // Handling the message in one window may have destroyed a later one in the list.
    if (!IsWindow(t)) continue;
    WindowInfo info;
    // Windows of this thread are told directly; for other threads the message is posted, so the
    // rotation does not wait for them.
    if (QueryWindow(t, &info) && info.threadId == GetCurrentThreadId())
      SendMessageW(t, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
    else
      PostMessageW(t, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
  }
}

bool SaveScreenPng(const std::filesystem::path& path) {
  EnsureInitialized();
  Lock lock(S().mu);
  auto& s = S();
  // The device context draws on the live screen buffer without a copy, so the lock is held until
  // the file is written and the context deleted.
  HDC hdc = plat::gdi::CreateDcOnPixels(s.pixels.data(), s.width, s.height, s.stride);
  if (!hdc) return false;
  bool ok = plat::SaveBitmapPng(hdc, path);
  DeleteDC(hdc);
  return ok;
}

std::uint32_t ScreenPixel(int x, int y) {
  EnsureInitialized();
  Lock lock(S().mu);
  auto& s = S();
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
  const std::uint8_t* p = s.pixels.data() + std::size_t(y) * s.stride + std::size_t(x) * 4;
  // The bytes in memory are blue, green, red, and the result is 0xRRGGBB: 72, 60, 56 gives
  // 0x383C48. A point off the screen returns 0, the same as black.
  return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

// ---- script ----------------------------------------------------------------------------------

namespace {

// Splits at any white space and knows no quotes, so the path of a shot step cannot contain a
// space.
std::vector<std::wstring> Words(const std::wstring& line) {
  std::vector<std::wstring> out;
  std::wstringstream in(line);
  std::wstring w;
  while (in >> w) out.push_back(w);
  return out;
}

// Tries the names first, then a single character, then a number. So "a" gives the code of 'A', "1"
// gives 49, the code of the character, and "0x70" gives 112.
bool KeyCode(const std::wstring& name, UINT* vk) {
  static const std::pair<const wchar_t*, UINT> kNames[] = {
      {L"up", VK_UP},        {L"down", VK_DOWN},     {L"left", VK_LEFT}, {L"right", VK_RIGHT},
      {L"enter", VK_RETURN}, {L"action", VK_RETURN}, {L"back", VK_BACK}, {L"escape", VK_ESCAPE},
      {L"space", VK_SPACE},  {L"hash", '#'},         {L"star", '*'},     {L"tab", VK_TAB}};
  std::wstring n = LowerW(name);
  for (auto& [k, v] : kNames)
    if (n == k) {
      *vk = v;
      return true;
    }
  if (name.size() == 1) {
    wchar_t c = name[0];
    *vk = (c >= L'a' && c <= L'z') ? static_cast<UINT>(c - L'a' + L'A') : static_cast<UINT>(c);
    return c < 0x80;
  }
  wchar_t* end = nullptr;
  long v = std::wcstol(name.c_str(), &end, 0);
  if (end && *end == 0 && v > 0 && v < 256) {
    *vk = static_cast<UINT>(v);
    return true;
  }
  return false;
}

// The whole word must be a decimal number from -100000 to 100000; the range is checked before the
// long is cut to an int.
bool Number(const std::wstring& s, int* out) {
  wchar_t* end = nullptr;
  long v = std::wcstol(s.c_str(), &end, 10);
  if (!end || *end != 0 || s.empty() || v < -100000 || v > 100000) return false;
  *out = static_cast<int>(v);
  return true;
}

// Checks one step; runs it when run is true.
bool Step(const std::wstring& line, bool run) {
  // The same code checks a step and runs it, so both agree on what is valid. Every branch must
  // therefore look at run before it has any effect. An unknown command, a wrong number of words or
  // a bad number falls through to the false at the end.
  auto w = Words(line);
  if (w.empty()) return true;
  std::wstring cmd = LowerW(w[0]);
  UINT vk = 0;
  int x = 0, y = 0;
  if ((cmd == L"key" || cmd == L"keydown" || cmd == L"keyup") && w.size() == 2 && KeyCode(w[1], &vk)) {
    if (!run) return true;
    if (cmd == L"key")
      InjectKeyPress(vk);
    else
      InjectKey(vk, cmd == L"keydown");
    return true;
  }
  if (cmd == L"softkey" && w.size() == 2 && (LowerW(w[1]) == L"left" || LowerW(w[1]) == L"right")) {
    if (run) InjectSoftKey(LowerW(w[1]) == L"left" ? 0 : 1);
    return true;
  }
  if ((cmd == L"tap" || cmd == L"down" || cmd == L"move" || cmd == L"up") && w.size() == 3 &&
      Number(w[1], &x) && Number(w[2], &y)) {
    if (!run) return true;
    if (cmd == L"tap")
      InjectTap(x, y);
    else
      InjectStylus(x, y, cmd == L"down" ? WM_LBUTTONDOWN : cmd == L"move" ? WM_MOUSEMOVE : WM_LBUTTONUP);
    return true;
  }
  if (cmd == L"wait" && w.size() == 2 && Number(w[1], &x) && x >= 0) {
    if (!run) return true;
    // The lock covers just the look at the backend, not the wait, so other threads can work
    // meanwhile.
    bool headless;
    {
      Lock lock(S().mu);
      headless = S().backend->Kind() == BackendKind::Headless;
    }
    if (headless)
      AdvanceClock(static_cast<std::uint64_t>(x));
    else
      Sleep(static_cast<DWORD>(x));
    return true;
  }
  if (cmd == L"rotate" && w.size() == 1) {
    if (run) RotateScreen();
    return true;
  }
  if (cmd == L"hibernate" && w.size() == 1) {
    if (run) SendLowMemoryNotice();
    return true;
  }
  if (cmd == L"shot" && w.size() == 2) {
    if (run) {
      std::string path = plat::WideToUtf8(w[1]);
      // A file that cannot be written is reported here and not by the check, and the script goes
      // on.
      if (!SaveScreenPng(path)) std::fprintf(stderr, "windowing: could not save %s\n", path.c_str());
    }
    return true;
  }
  if (cmd == L"quit" && w.size() == 1) {
    if (run) PostQuitMessage(0);
    return true;
  }
  return false;
}

}  // namespace

// Splits the script at newlines and semicolons, checks every step and then queues them all; one
// bad step means that none is queued. Nothing runs here: ScriptStep takes the steps later, one a
// call.
bool RunScript(const std::wstring& script, std::string* error) {
  std::vector<std::wstring> steps;
  std::wstring cur;
  // The added newline ends the last step, which would otherwise be left in cur.
  for (wchar_t c : script + L"\n") {
    if (c == L'\n' || c == L';') {
      auto a = cur.find_first_not_of(L" \t\r");
      // A '#' hides the text up to the next separator, and a semicolon is one: "# a; tap 1 2"
      // still queues the tap.
      if (a != std::wstring::npos && cur[a] != L'#') steps.push_back(cur.substr(a));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  for (auto& s : steps) {
    if (!Step(s, false)) {
      if (error) *error = "bad step: " + plat::WideToUtf8(s);
      return false;
    }
  }
  EnsureInitialized();
  DWORD ui;
  {
    Lock lock(S().mu);
    // Appends, so steps of an earlier script still waiting run first.
    for (auto& s : steps) S().script.push_back(s);
    ui = S().uiThread;
  }
  WakeQueue(ui);
  return true;
}

namespace {

// Holds back the script until ready returns true or the deadline passes. It has its own mutex,
// apart from S().mu; an empty ready means there is no gate.
struct ScriptGate {
  std::mutex mu;
  std::function<bool()> ready;
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};
ScriptGate& Gate() {
  static ScriptGate gate;
  return gate;
}

}  // namespace

// A null function removes the gate and sets the deadline back to the far future, whatever
// maxWaitMs is.
void SetScriptGate(std::function<bool()> ready, std::uint32_t maxWaitMs) {
  std::lock_guard lock(Gate().mu);
  Gate().ready = std::move(ready);
  Gate().deadline = Gate().ready ? std::chrono::steady_clock::now() + std::chrono::milliseconds(maxWaitMs)
                                 : std::chrono::steady_clock::time_point::max();
}

bool ScriptGateOpen() {
  std::function<bool()> ready;
  {
    std::lock_guard lock(Gate().mu);
    if (!Gate().ready) return true;
    // Past the deadline ready stays empty, so the test below is skipped and the gate opens anyway.
    if (std::chrono::steady_clock::now() < Gate().deadline) ready = Gate().ready;
  }
  // Called without the gate's mutex, so the function may take its time or call SetScriptGate
  // without a deadlock.
  if (ready && !ready()) return false;
  // An open gate is removed, so later calls return true without asking again.
  SetScriptGate(nullptr, 0);
  return true;
}

std::chrono::steady_clock::time_point ScriptGateDeadline() {
  std::lock_guard lock(Gate().mu);
  return Gate().ready ? Gate().deadline : std::chrono::steady_clock::time_point::max();
}

bool ScriptFinished() {
  Lock lock(S().mu);
  return S().script.empty();
}

bool ScriptStep() {
  std::wstring step;
  {
    Lock lock(S().mu);
    if (S().script.empty()) return false;
    // The step leaves the queue under the lock but runs after its release, because steps such as
    // wait and rotate take the lock themselves.
    step = S().script.front();
    S().script.pop_front();
  }
  // The result can be ignored: RunScript queued only steps that passed the same check.
  Step(step, true);
  return true;
}

}  // namespace plat::win
