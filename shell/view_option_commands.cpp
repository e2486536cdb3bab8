// WM_COMMAND: the shell's commands first (shell/commands.h), then OK and Cancel, the icon size
// choice and the view option toggles of the View menu.
#include "core/view_settings.h"
#include "platform/win/msgbox.h"
#include "shell/brevix.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/message_handlers.h"
#include "shell/tab_strip.h"
#include "shell/view_list.h"
#include "views/nb_console_view.h"

namespace {

constexpr UINT kCommandNothing = 40003;
constexpr UINT kCommandIconSetLargest = 30750;  // 30750..30753: size classes 3..0
constexpr UINT kCommandIconSetSmall = 30753;

// A toggle flips one bit of the view option word; turning it on may clear another bit, turning
// it off may too. Then the listed follow-ups run in this order: tab strip deleted, full-screen
// layout, soft keys, invalidate (the order each command gives).
enum Follow : unsigned {
  kDeleteStrip = 1u << 0,
  kLayout = 1u << 1,
  kSoftKeys = 1u << 2,
  kInvalidate = 1u << 3,
  kSoftKeysLast = 1u << 4,  // soft keys after the invalidation
};
struct ViewOptionToggle {
  UINT command;
  DWORD bit;
  DWORD clearedWhenSet;
  DWORD clearedWhenCleared;
  unsigned follow;
};

constexpr ViewOptionToggle kToggles[] = {
    {31064, 0x08000000u, 0, 0, kDeleteStrip | kLayout | kInvalidate},                  // task bar hidden
    {31066, 0x40000000u, 0, 0, kDeleteStrip | kSoftKeys | kInvalidate},                // tab captions
    {31068, 0x10000000u, 0, 0, kSoftKeys},                                             // close when hidden
    {31069, 0x20000000u, 0, 0, kSoftKeys},                                             // "Next" in every view
    {31071, 0x80000000u, 0, 0x04000000u, kDeleteStrip | kLayout | kInvalidate},        // tab strip shown
    {31072, 0x01000000u, 0x02000000u, 0, kSoftKeys},                                   // first keypad layout
    {31073, 0x02000000u, 0x01000000u, 0, kSoftKeys},                                   // second keypad layout
    {31074, 0x00000001u, 0, 0, kDeleteStrip | kLayout | kInvalidate | kSoftKeysLast},  // large tabs
};

void ApplyToggle(HWND window, const ViewOptionToggle& toggle) {
  DWORD& bits = g_viewSettings.BXViewSettings;
  bits ^= toggle.bit;
  bits &= ~((bits & toggle.bit) != 0 ? toggle.clearedWhenSet : toggle.clearedWhenCleared);
  if (toggle.follow & kDeleteStrip) DeleteTabStrip();
  if (toggle.follow & kLayout) UpdateFullScreenLayout();
  if (toggle.follow & kSoftKeys) UpdateSoftKeys();
  if (toggle.follow & kInvalidate) InvalidateWindow(window);
  if (toggle.follow & kSoftKeysLast) UpdateSoftKeys();
}

// OK, Cancel and the soft keys "Close" and "Exit": back one level in the view, else close.
void OnOkOrCancel(HWND window) {
  CNBConsoleView* view = CurrentView();
  int item = g_curItem;
  const bool back = view != nullptr && view->Back(&item);
  g_curItem = item;
  if (back) {
    view->Invalidate(g_curItem, window, nullptr, false);
    UpdateSoftKeys();
    return;
  }
  ClearUp();
  SendMessageW(window, WM_CLOSE, 0, 0);
}

void OnIconSet(HWND window, UINT command) {
  if (CNBConsoleView* view = CurrentView()) {
    view->SetIconSet(g_curItem, static_cast<int>(kCommandIconSetSmall - command));
  }
  ResetAllViews();
  InvalidateWindow(window);
  UpdateSoftKeys();
}

}  // namespace

LRESULT OnCommandMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_inputSinceMenu = false;
  if (ProcessCommand(g_hInst, window, wParam, lParam)) {
    InvalidateWindow(window);
    return 0;
  }
  const UINT command = LOWORD(wParam);
  if (command == IDOK || command == IDCANCEL) {
    OnOkOrCancel(window);
    return 0;
  }
  if (command >= kCommandIconSetLargest && command <= kCommandIconSetSmall) {
    OnIconSet(window, command);
    return 0;
  }
  for (const ViewOptionToggle& toggle : kToggles) {
    if (toggle.command == command) {
      ApplyToggle(window, toggle);
      return 0;
    }
  }
  if (command == kCommandNothing) return 0;
  return DefWindowProcW(window, message, wParam, lParam);
}
