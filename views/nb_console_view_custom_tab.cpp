// The custom view's tab label, tab picture, heading and Skins menu, all taken from its skin.
#include <cstdlib>
#include <cwchar>

#include "core/auto_lock.h"
#include "core/connection_state.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/string_ids.h"
#include "core/view_settings.h"
#include "platform/sys/locale.h"
#include "platform/sys/system_time.h"
#include "platform/win/menu.h"
#include "platform/win/winuser.h"
#include "skin/skin_layout.h"
#include "skin/skin_view_summary.h"
#include "views/nb_console_view_custom.h"
#include "views/nb_console_view_custom_internal.h"
#include "views/skin_file_menus.h"
#include "weatherdata/weather_forecast.h"

using custom_view::kDefaultSkinFolder;
using custom_view::kSkinsFolder;

namespace {

constexpr int kDefaultTabIconId = 122;
constexpr const wchar_t* kDefaultTabImage = L"Summary_tab";
constexpr int kFirstSkinMenuId = 34500;
constexpr int kLastSkinMenuId = 45998;

// "#<number>" names a language string; anything else, or a number without a string, is the
// text as it stands.
CSharedString TitleLabel(const CSharedString& title) {
  // The text must have at least three characters, so "#5" stays plain text while "#12" is looked
  // up.
  const wchar_t* text = title;
  if (std::wcslen(text) >= 3 && text[0] == L'#') {
    wchar_t* end = nullptr;
    // Reading stops at the first character that is not a digit, so "#120 x" also asks for string
    // 120. "#70000" is above 0xFFFF and comes back as written.
    const long id = std::wcstol(text + 1, &end, 10);
    CSharedString named;
    if (end != text + 1 && id > 0 && id <= 0xFFFF && LoadStringResToString(static_cast<UINT>(id), named) &&
        !named.IsEmpty()) {
      return named;
    }
  }
  return title;
}

// "<abbreviated day> <time without seconds>" of now in location time; the day alone when the
// time cannot be formatted.
CSharedString DayAndTime(const CWeatherForecast* location) {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  location->ToLocationTime(&now);
  // Both buffers start empty, so a date that cannot be formatted leaves the day blank instead of
  // undefined.
  wchar_t day[64] = L"";
  wchar_t time[64] = L"";
  GetDateFormatW(g_LocaleId, 0, &now, L"ddd", day, 64);
  CSharedString text;
  if (GetTimeFormatW(g_LocaleId, TIME_NOSECONDS, &now, nullptr, time, 64) > 0) {
    text.Format(L"%s %s", day, time);
  } else {
    text = day;
  }
  return text;
}

}  // namespace

// The label is worked out once and kept in m_tabLabel; the skin is loaded only while that is
// empty. The skin's title comes first, then the language's own tab name, then the fixed English
// word.
bool CNBConsoleViewCustom::GetTabLabel(CSharedString& label) {
  CAutoLock guard(lock);
  if (m_tabLabel.IsEmpty()) {
    LoadSkin(viewRect);
    if (m_layout && !m_layout->m_title.IsEmpty()) {
      m_tabLabel = TitleLabel(m_layout->m_title);
    } else if (!LoadStringResToString(IDS_TAB_CUSTOM, m_tabLabel) || m_tabLabel.IsEmpty()) {
      m_tabLabel = L"Summary";
    }
  }
  label = m_tabLabel;
  return true;
}

bool CNBConsoleViewCustom::GetTabIconId(int& id) {
  CAutoLock guard(lock);
  // A negative id means the skin has not been asked yet. A skin without a layout or with an id
  // below 1 gets the default, so the stored id ends up at 1 or more and later calls skip the load.
  if (m_tabIconId < 0) {
    LoadSkin(viewRect);
    m_tabIconId = m_layout ? m_layout->m_iconId : 0;
    if (m_tabIconId < 1) m_tabIconId = kDefaultTabIconId;
  }
  id = m_tabIconId;
  return id >= 1;
}

bool CNBConsoleViewCustom::GetTabImageName(CSharedString& name) {
  CAutoLock guard(lock);
  if (m_tabImageName.IsEmpty()) {
    LoadSkin(viewRect);
    if (!m_layout) {
      m_tabImageName = kDefaultTabImage;
    } else {
      if (g_isHighDpi) {
        if (!m_layout->m_iconNameVga.IsEmpty()) {
          // Folder and file name are joined with no separator between them, so m_skinFolder has to
          // bring its own.
          m_tabImageName.Format(L"%s%s", m_layout->m_skinFolder.GetBuffer(),
                                m_layout->m_iconNameVga.GetBuffer());
        } else {
          // On a high-DPI screen a skin without the large picture gets the default at once; its
          // normal picture is not tried. The block below therefore serves the other screens.
          m_tabImageName = kDefaultTabImage;
        }
      }
      if (m_tabImageName.IsEmpty()) {
        if (!m_layout->m_iconName.IsEmpty()) {
          m_tabImageName.Format(L"%s%s", m_layout->m_skinFolder.GetBuffer(),
                                m_layout->m_iconName.GetBuffer());
        } else {
          m_tabImageName = kDefaultTabImage;
        }
      }
    }
  }
  name = m_tabImageName;
  return true;
}

bool CNBConsoleViewCustom::ShowsTopHeadingBar(int) {
  if (fullScreen) return false;
  CAutoLock guard(lock);
  // Until a layout exists the bar is shown; after that the skin decides.
  return !m_layout || m_layout->m_headingBar != 0;
}

bool CNBConsoleViewCustom::GetTitle(int, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime,
                                    int& iconIndex, CSharedString& iconFile, int& rightIconIndex) {
  {
    // The lock is held in two short blocks and is free while GetTabIconId and GetTabImageName run,
    // which take it themselves. A skin without a heading bar ends here with both texts empty and
    // the icon and time outputs untouched.
    CAutoLock guard(lock);
    if (m_layout && !m_layout->m_headingBar) {
      title.Release();
      subtitle.Release();
      return false;
    }
  }
  titleShowsTime = true;
  GetTabIconId(iconIndex);
  GetTabImageName(iconFile);
  rightIconIndex = -1;
  title.Release();
  subtitle.Release();
  CWeatherForecast* location = m_location.load();
  if (location == nullptr) return true;
  {
    CAutoLock guard(lock);
    if (m_layout) FormatViewSummaryLines(m_layout.get(), location, &title, &subtitle);
  }
  // Lines the skin's summary left empty are filled from the location: its city name above, its
  // local day and time below.
  if (title.IsEmpty()) title = location->CityName;
  if (subtitle.IsEmpty()) subtitle = DayAndTime(location);
  return true;
}

bool CNBConsoleViewCustom::BuildViewMenu(int, HMENU menu) {
  if (menu == nullptr || linkedSkin) return false;
  HMENU popup = CreatePopupMenu();
  if (popup == nullptr) return false;
  const wchar_t* current = g_viewSettings.GetCustomView(tabSlot);
  CSharedString subFolder;
  subFolder.Format(L"%s\\%s", kSkinsFolder, kDefaultSkinFolder);
  // One scan object serves both calls, so its count runs on. If the first folder adds 3 entries
  // and the second none, the count stays 3 and no second separator follows.
  SkinMenuScan scan;
  BuildSkinMenu(popup, subFolder, current, nullptr, &scan);
  if (scan.added > 0) AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  const int before = scan.added;
  BuildSkinMenu(popup, kSkinsFolder, current, kDefaultSkinFolder, &scan);
  if (scan.added > before) AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  CSharedString text;
  LoadStringResToString(IDS_MENU_NEW_CUSTOM_VIEW, text);
  AppendMenuW(popup, MF_STRING, IDS_MENU_NEW_CUSTOM_VIEW, text);
  LoadStringResToString(IDS_MENU_REMOVE_CUSTOM_VIEW, text);
  AppendMenuW(popup, MF_STRING | (tabSlot < 1 ? MF_GRAYED : 0u), IDS_MENU_REMOVE_CUSTOM_VIEW, text);
  LoadStringResToString(IDS_MENU_SKINS, text);
  // Once attached, the popup belongs to the parent menu and is destroyed along with it.
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text);
  return true;
}

bool CNBConsoleViewCustom::OnViewCommand(int, HWND window, WPARAM wParam, LPARAM) {
  const int id = static_cast<int>(LOWORD(wParam));
  if (id < kFirstSkinMenuId || id > kLastSkinMenuId) return false;
  SkinMenuScan scan;
  // The command id carries only a position: 34503 asks for entry 3. The folders must therefore be
  // scanned in the same order as in BuildViewMenu, here with a null menu and the second one only
  // if the first did not yield the path.
  scan.wanted = id - kFirstSkinMenuId;
  CSharedString subFolder;
  subFolder.Format(L"%s\\%s", kSkinsFolder, kDefaultSkinFolder);
  BuildSkinMenu(nullptr, subFolder, nullptr, nullptr, &scan);
  if (scan.path.IsEmpty()) BuildSkinMenu(nullptr, kSkinsFolder, nullptr, kDefaultSkinFolder, &scan);
  if (scan.path.IsEmpty() || !PathExists(scan.path)) return false;
  g_viewSettings.SetCustomView(scan.path, tabSlot);
  Reset(kChangeEverything);
  {
    CAutoLock guard(lock);
    if (m_layout) m_layout->SetSkinFile(scan.path, false);
    m_tabImageName.Release();
  }
  // Posted rather than sent, so the rebuild starts only after this handler has returned and the
  // new skin is stored.
  PostMessageW(window, WM_COMMAND, IDS_MENU_REBUILD_VIEWS, 0);
  return true;
}
