/*
 * Turns a keyword line into a command, a picture and a size, then draws the picture at each paint
 * and registers a tap rectangle whose numbers tell the view what to do. Parse must see the keyword
 * line first, as phase 0; the lines after it either place the button or name pictures that replace
 * the built-in one. The size found while parsing is also the size of the tap region. The settings
 * command takes another path: Paint only updates the status icon's layout and adds no region.
 */
#include "skin/skin_object_command.h"

#include <cwchar>
#include <cwctype>

#include "core/nimbrel_options.h"
#include "graphics/alpha_image.h"
#include "graphics/image_file_drawing.h"
#include "graphics/resource_library.h"
#include "graphics/touch_region_list.h"
#include "graphics/update_status_icon.h"
#include "platform/sys/files.h"
#include "skin/skin_geometry.h"
#include "skin/skin_layout.h"
#include "skin/skin_object_image.h"
#include "skin/skin_object_text.h"
#include "weatherdata/location_list.h"
#include "weatherdata/weather_forecast.h"

namespace {

// Given for 96 dpi and scaled before use: 27 pixels at 144 dpi.
constexpr int kReloadTapPixels = 18;

bool EndsWith(const std::wstring& s, const wchar_t* end) {
  const size_t n = std::wcslen(end);
  return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

// Rounds to the nearest pixel by adding half the divisor: 18 at 120 dpi is (2160 + 48) / 96 = 23,
// the exact value being 22.5.
int ScaledX(int v) { return g_dpiBase > 0 ? (v * g_dpiX + 48) / 96 : v; }
int ScaledY(int v) { return g_dpiBase > 0 ? (v * g_dpiY + 48) / 96 : v; }

}  // namespace

// The names are indexed by the enum's values, so both must keep the same order, and the bound must
// stay the last command.
const wchar_t* CSkinObjectCommand::CommandName(int command) {
  static const wchar_t* const kNames[] = {
      L"None",           L"NextLocation",  L"PreviousLocation", L"RefreshAll",
      L"RefreshWeather", L"RefreshImages", L"Settings",         L"ReloadConfigurationCommand"};
  return command >= 0 && command <= kReload ? kNames[command] : L"None";
}

bool CSkinObjectCommand::Parse(CSkinLineReader*, int phase, const wchar_t* line, const wchar_t* skinFolder,
                               RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int&) {
  if (!line) line = L"";
  if (phase == 0) {
    // The words are searched for anywhere in the line, so the longer ones must be tested first:
    // ";REFRESH" is also found in ";REFRESH-WEATHER" and would turn it into a full refresh.
    auto has = [&](const wchar_t* word) { return std::wcsstr(line, word) != nullptr; };
    if (has(L";RELOAD")) {
      m_command = kReload;
      m_resourceId = 110;
    } else if (has(L";REFRESH-WEATHER")) {
      m_command = kRefreshWeather;
      m_resourceId = 153;
    } else if (has(L";REFRESH-IMAGES")) {
      m_command = kRefreshImages;
      m_resourceId = 153;
    } else if (has(L";REFRESH")) {
      m_command = kRefreshAll;
      m_resourceId = 153;
    } else if (has(L";SETTING")) {
      m_command = kSettings;
      if (reference) reference->MarkSettingsCommand();
    } else if (has(L";UP")) {
      m_command = kPreviousLocation;
      m_resourceId = 141;
    } else if (has(L";DOWN")) {
      m_command = kNextLocation;
      m_resourceId = 141;
    }
    int w = 0, h = 0;
    // A command without a built-in picture still has -1 here and keeps its unset size, as it does
    // when the lookup fails.
    if (m_resourceId >= 1 && GetResourceImageSize(m_resourceId, &w, &h)) {
      m_width = w;
      m_height = h;
    }
    return true;
  }
  if (phase > 4) return false;
  // Phase 1 uses slot 0, phase 2 slot 1, and phases 3 and 4 share slot 2.
  std::wstring& slot = m_images[phase - 1 < 2 ? phase - 1 : 2];
  if (ParseObjectPosition(this, line, parentRect, highRes, hidpi, reference)) {
    // Applies where the position line leaves a size unset or below 1 and no earlier picture gave
    // one.
    const int fallback = g_isHighDpi ? 32 : 16;
    if (m_width < 1) m_width = fallback;
    if (m_height < 1) m_height = fallback;
    // False only at phase 4, when phase 3 has already put a picture in the shared slot.
    return slot.empty();
  }
  if (!slot.empty()) return false;
  slot = ResolveSkinImageName(line, skinFolder);
  m_resourceId = SkinImageResourceId(slot);
  // A file that exists wins over a built-in picture of the same name: -1 sends both the size
  // lookup below and Paint to the file.
  if (GetFileAttributesW(slot.c_str()) != INVALID_FILE_ATTRIBUTES) m_resourceId = -1;
  // Paint compares the extension with ".BMP", ".TGA" and ".PNG" case-sensitively, so the name has
  // to be upper case.
  for (wchar_t& c : slot) c = static_cast<wchar_t>(std::towupper(c));
  int w = 0, h = 0;
  if (m_resourceId < 1) {
    CAlphaImage image;
    // A name under 5 characters is not tried; then, or when loading fails, the earlier size stays.
    if (slot.size() >= 5 && SUCCEEDED(image.LoadFromFile(slot.c_str())) && image.width > 0) {
      m_width = image.width;
      m_height = image.height;
    }
  } else if (GetResourceImageSize(m_resourceId, &w, &h)) {
    m_width = w;
    m_height = h;
  }
  return true;
}

void CSkinObjectCommand::Paint(HDC dc, RECT& origin, RECT*, const SYSTEMTIME&, const SYSTEMTIME&,
                               CWeatherForecast* location, CWeatherRecord*, CSkinCursor*, bool, bool, bool,
                               bool, CTouchRegionList* touchRegions, bool, bool debugTextPositions, bool) {
  if (m_command == kNone) return;
  // Starts empty and grows only by positive sizes, so an unset width of -9999 cannot put the right
  // edge left of the left one.
  RECT rect{origin.left + m_x, origin.top + m_y, origin.left + m_x, origin.top + m_y};
  if (m_width > 0) rect.right += m_width;
  if (m_height > 0) rect.bottom += m_height;
  if (m_command == kSettings) {
    UpdateStatusIconLayout(false);
    if (debugTextPositions) DrawRectOutline(dc, g_statusIconRect, 0x0000FF);
    return;
  }
  if (m_resourceId >= 1) {
    if (!DrawResourceImage(dc, rect.left, rect.top, m_resourceId, true, 0))
      DrawResourceBitmap(dc, rect.left, rect.top, m_resourceId, true, 0x0000FF);
  } else if (EndsWith(m_images[0], L".BMP") || EndsWith(m_images[0], L".TGA") ||
             EndsWith(m_images[0], L".PNG")) {
    DrawImageFileAligned(m_images[0].c_str(), dc, &rect, static_cast<int>(m_textFormat), 0);
  }
  if (touchRegions) {
    const int index = location ? location->listIndex : -1;
    switch (m_command) {
      case kNextLocation:
        // Without a valid list index there is no neighbour to look for: the picture is drawn, but
        // a tap on it finds no region.
        if (location && index >= 0 && index < g_NumCities)
          touchRegions->AddRect(rect.left, rect.top, rect.right, rect.bottom, 0,
                                FindNextActiveCity(index, false), -1, -1, -1, true, false);
        break;
      case kPreviousLocation:
        if (location && index >= 0 && index < g_NumCities)
          touchRegions->AddRect(rect.left, rect.top, rect.right, rect.bottom, 0,
                                FindNextActiveCity(index, true), -1, -1, -1, true, false);
        break;
      case kRefreshAll:
        // The three refreshes share the 5 and differ only in the two numbers after it: -1 -1 for
        // all, 99 -1 for weather, 99 99 for images. Code reading the region has to look at both.
        touchRegions->AddRect(rect.left, rect.top, rect.right, rect.bottom, 5, -1, -1, -1, -1, true, false);
        break;
      case kRefreshWeather:
        touchRegions->AddRect(rect.left, rect.top, rect.right, rect.bottom, 5, 99, -1, -1, -1, true, false);
        break;
      case kRefreshImages:
        touchRegions->AddRect(rect.left, rect.top, rect.right, rect.bottom, 5, 99, 99, -1, -1, true, false);
        break;
      case kReload:
        // 18 pixels only where neither the resource, the picture nor the position gave a size.
        if (rect.right <= rect.left) rect.right = rect.left + ScaledX(kReloadTapPixels);
        if (rect.bottom <= rect.top) rect.bottom = rect.top + ScaledY(kReloadTapPixels);
        touchRegions->AddRect(rect.left, rect.top, rect.right, rect.bottom, 8, -1, -1, -1, -1, true, false);
        break;
      default:
        break;
    }
  }
  // Drawn last, so that a reload rectangle enlarged above is outlined at its tap size.
  if (debugTextPositions) DrawRectOutline(dc, rect, 0x0000FF);
}

void CSkinObjectCommand::Dump(int number) {
  Log(L"Object #%d: Command %s: position %d,%d  size %d %d", number, CommandName(m_command), m_x, m_y,
      m_width, m_height);
}
