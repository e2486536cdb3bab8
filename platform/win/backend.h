// The device screen and where it is shown: the device profile, the backend (`headless` or `sdl`),
// the backend's clock, and the controls of the headless backend (input injection, a small
// input script, the virtual clock, screenshots).
//
// A program calls InitializeWindowing (or InitializeWindowingFromArgs) on its UI thread before
// it creates windows. Without it, the first window call sets up a headless qvga screen.
//
// Choice: `--backend headless|sdl` or NIMBREL_BACKEND, default `sdl` when a display is there
// (DISPLAY or WAYLAND_DISPLAY set) and SDL can open it, else `headless`. Profile: `--device
// qvga|vga|qvga-landscape|vga-landscape` or NIMBREL_DEVICE (qvga 240x320 at 96 dpi by default,
// vga 480x640 at 192 dpi). `--zoom N` / NIMBREL_ZOOM: integer zoom of the sdl window.
//
// Keyboard of the sdl backend: arrows, Enter, digits, letters, '#', '*', '?', Backspace as the
// keypad; F1/F2 (or the keys named in NIMBREL_SOFTKEYS, e.g. "F1,F2" or "[,]") as the soft keys;
// Escape as the back key; Ctrl+R rotates; Ctrl+H sends the low-memory notice; Ctrl+Q quits
// (WM_CLOSE to the foreground window).
// Function and numeric-pad keys never reach windows as their own virtual keys. Mouse = stylus.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace plat::win {

enum class BackendKind { Headless, Sdl };

struct DeviceProfile {
  std::wstring name;  // "qvga", "vga", "qvga-landscape", "vga-landscape"
  int width = 240;
  int height = 320;
  int dpi = 96;
};
// False for an unknown name.
bool DeviceProfileByName(std::wstring_view name, DeviceProfile* out);

struct WindowingOptions {
  BackendKind backend = BackendKind::Headless;
  DeviceProfile device;
  int zoom = 0;         // sdl: 0 picks the largest integer zoom that fits (at most 3)
  std::wstring script;  // headless: input script to run when the queue is idle (see RunScript)
};
// Reads --backend, --device, --zoom and --script (removing them from argv) and the environment.
// Unknown values are reported in *error and the defaults used.
WindowingOptions OptionsFromArgs(int* argc, char** argv, std::string* error = nullptr);
// Sets up the screen on the calling thread (the UI thread) and the shell's task bar. An sdl
// backend that cannot open falls back to headless (false then, with the screen still usable).
bool InitializeWindowing(const WindowingOptions& options);
bool InitializeWindowingFromArgs(int* argc, char** argv);
// Closes the screen and the backend; windows must be gone.
void ShutdownWindowing();

BackendKind ActiveBackend();
DeviceProfile ActiveProfile();  // width and height as the screen is now (after rotations)

// Milliseconds of the backend's clock: real time for sdl, the virtual clock for headless.
std::uint64_t ClockMs();

// Rotates the screen by 90 degrees: width and height swap, the shell bands and every window
// sized by the shell follow (WM_SIZE), and our top-level windows get WM_SETTINGCHANGE.
void RotateScreen();

// ---- input, in both backends (as if the device produced it) ----------------------------------
void InjectKey(UINT virtualKey, bool down);
void InjectKeyPress(UINT virtualKey);  // down and up
// 0 the left, 1 the right soft key (pressed and released).
void InjectSoftKey(int key);
// Stylus in screen coordinates.
void InjectStylus(int x, int y, UINT message);  // WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP
void InjectTap(int x, int y);

// The sdl backend's key map, by the keyboard's key names ("A", "7", "Keypad 3", "Up", "F2"):
// the virtual key a window gets, or false for keys that never reach windows as such (function
// keys; shifted digits and '#', '*', '?', which arrive as their typed character instead).
bool KeypadKeyFromName(std::string_view name, bool shifted, UINT* vk);

// The device's low-memory notice (message 0x3FF) posted to our top-level windows.
void SendLowMemoryNotice();

// ---- headless controls -----------------------------------------------------------------------
// Moves the virtual clock on; timers that fall due wait for the next message retrieval.
// GetTickCount and the wall clock of platform/sys move on by the same amount.
void AdvanceClock(std::uint64_t milliseconds);
// Runs the calling thread's messages until its queue is idle (nothing posted, painted or due);
// at most maxMessages. Returns the number dispatched. WM_QUIT ends it and is put back.
int PumpMessages(int maxMessages = 100000);
// Advances the virtual clock in steps to each timer due within ms, pumping after each step.
void RunFor(std::uint64_t milliseconds);

// A script of input steps, one a line or separated by ';':
//   key <name|code> | keydown <k> | keyup <k>   (names: up down left right enter back '#' '*' ...,
//                                               a single character, or a number)
//   softkey left|right | tap X Y | down X Y | move X Y | up X Y
//   wait MS | rotate | hibernate (the low-memory notice) | shot FILE.png | quit
// Steps run one at a time whenever the UI thread's queue is idle. False on a syntax error
// (with the line in *error); nothing is queued then.
bool RunScript(const std::wstring& script, std::string* error = nullptr);
bool ScriptFinished();
// Holds the script's steps back until ready() answers true, or until maxWaitMs of real time have
// passed since this call; once open it stays open. ready() is asked on the UI thread, without the
// layer's locks, whenever its queue is idle: state that another thread changes must wake that
// queue (a post or an invalidation does). For programs whose first frame waits on other threads.
// A null ready() lifts the gate.
void SetScriptGate(std::function<bool()> ready, std::uint32_t maxWaitMs);

// Called by modal loops (menus, message boxes) of the headless backend when nothing is queued;
// it may inject input. Without one, or when it injects nothing, the modal loop is cancelled
// (a menu returns nothing, a message box its Cancel/No or its only button).
using ModalIdleHandler = std::function<void(HWND modalWindow)>;
void SetModalIdleHandler(ModalIdleHandler handler);

// The screen as it is now.
bool SaveScreenPng(const std::filesystem::path& path);
// 0x00RRGGBB of a screen pixel; 0 outside.
std::uint32_t ScreenPixel(int x, int y);
// Times the screen was presented (after paints).
std::uint64_t PresentCount();

}  // namespace plat::win
