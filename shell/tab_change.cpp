// The single-instance hand-over and the tab change: "Brevix Location and Selected Tab Changed",
// "Brevix Location and Skin Changed" (posted: rebuild the views) and WM_COPYDATA (a skin).
#include <atomic>
#include <cwchar>
#include <string>

#include "core/auto_lock.h"
#include "core/connection_state.h"
#include "core/nimbrel_options.h"
#include "core/window_messages.h"
#include "shell/input.h"
#include "shell/message_handlers.h"
#include "shell/paint.h"
#include "shell/skin_handover.h"
#include "shell/tab_strip.h"
#include "shell/view_list.h"
#include "views/custom_skin_view.h"
#include "views/nb_console_view.h"
#include "weatherdata/location_list.h"

namespace {

constexpr int kUnchanged = 255;

// Selects the location byte of a hand-over (255: unchanged); an inactive selection moves on in
// the direction of the change. Caller holds g_csLocations.
void SelectHandedOverLocation(WPARAM wParam) {
  const int location = static_cast<int>(wParam & 0xFF);
  const bool backward = location < g_CurrentSelectedCity;
  if (location < kUnchanged) SelectCity(location);
  if (!IsCityActive(g_CurrentSelectedCity)) GetNextCity(backward);
}

// The first custom view takes the handed-over skin.
void ShowHandedOverSkin(const std::wstring& path) {
  const int index = g_viewIndexByKind[kViewSlotFirstCustom];
  if (index >= g_viewCount || !PathExists(path.c_str())) return;
  CNBConsoleView* view = g_views[index];
  INBCustomSkinView* custom = AsCustomSkinView(view);
  if (custom == nullptr || !custom->HasSkinLayout()) return;
  g_curItem = 0;
  g_curView = index;
  view->FreeCache(-1, -1);
  view->Reset(kChangeEverything);
  SelectUsableView(true, false);
  if (std::wcsstr(custom->GetSkinPath(), path.c_str()) == nullptr) view->linkedSkin = true;
  custom->LoadSkinFile(path.c_str(), g_viewRect, g_isHighDpi);
  DeleteTabStrip();
  DropTitleBackBuffer();
}

}  // namespace

LRESULT OnTabChangedMessage(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
  SaveAllStates();
  {
    CAutoLock locations(g_csLocations);
    const int kind = static_cast<int>((wParam >> 8) & 0xFF);
    if (kind < kUnchanged) g_curView = GetTabIndex(kind, static_cast<int>(lParam));
    SelectHandedOverLocation(wParam);
    SelectUsableView(true, false);
  }
  if (CNBConsoleView* view = CurrentView()) view->Reset(kChangeEverything);
  g_curItem = static_cast<int>(lParam);
  InvalidateWindow(window);
  return 0;
}

LRESULT OnCopyDataMessage(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
  std::wstring path;
  const UINT handOver = std::atomic_ref<UINT>(m_BX_Msg_LocationAndSkinChanged).load();
  if (!DecodeSkinPath(reinterpret_cast<const COPYDATASTRUCT*>(lParam), handOver, &path)) return 1;
  SaveAllStates();
  {
    CAutoLock locations(g_csLocations);
    SelectHandedOverLocation(wParam);
    ShowHandedOverSkin(path);
  }
  InvalidateWindow(window);
  return 0;
}

LRESULT OnSkinChangedMessage(HWND window, UINT, WPARAM, LPARAM) {
  DeleteTabStrip();
  DropTitleBackBuffer();
  CreateViews(window, L"");
  InvalidateWindow(window);
  return 0;
}
