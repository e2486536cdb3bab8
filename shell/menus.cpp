#include "shell/menus.h"

#include "core/language.h"
#include "platform/win/shell.h"

HWND g_menuBar = nullptr;
HMENU g_mainPopupMenu = nullptr;
bool g_leftSoftKeyIsClose = true;

namespace {
constexpr UINT kMenuBarResource = 34150;
}  // namespace

bool CreateMainMenuBar(HWND window) {
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = window;
  info.dwFlags = SHCMBF_HIDESIPBUTTON;
  info.nToolBarId = kMenuBarResource;
  info.hInstRes = GetLanguageModule();
  if (!SHCreateMenuBar(&info)) return false;
  g_menuBar = info.hwndMB;
  return true;
}

void UpdateFullScreenLayout() {}

void UpdateSoftKeys() {}

void BuildMainMenu(HMENU) {}
