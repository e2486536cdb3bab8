/*
 * Resolves an image line to a name and paints whatever that name stands for. Parse takes the name
 * in phase 0, the position in phase 1 and rotation expressions after that. Paint tests the name in
 * a fixed order: a resource number, a file extension, then words such as #RADAR, #ICON, #MOON and
 * #WIND. These tests compare upper-case text, so they rely on Parse having converted the name. The
 * result of RotationSteps turns resource images and image files but not the other pictures.
 */
#include "skin/skin_object_image.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "core/nimbrel_options.h"
#include "core/shell_state.h"
#include "core/view_settings.h"
#include "graphics/icon_set_options.h"
#include "graphics/image_file_drawing.h"
#include "graphics/resource_library.h"
#include "graphics/selected_icon_attributes.h"
#include "graphics/touch_region_list.h"
#include "graphics/wind_compass.h"
#include "platform/sys/files.h"
#include "platform/sys/wformat.h"
#include "skin/skin_geometry.h"
#include "skin/skin_layout.h"
#include "skin/skin_object_text.h"
#include "skin/skin_record_usable.h"
#include "weatherdata/nb_map_image.h"
#include "weatherdata/weather_forecast.h"

namespace {

bool Has(const std::wstring& s, const wchar_t* word) { return s.find(word) != std::wstring::npos; }

bool EndsWithImageExtension(const std::wstring& name) {
  static const wchar_t* const kExtensions[] = {L".BMP", L".TGA", L".PNG", L".GIF", L".JPG"};
  for (const wchar_t* e : kExtensions) {
    const size_t n = std::wcslen(e);
    // The length test comes first: without it the subtraction would wrap round for a name shorter
    // than the extension.
    if (name.size() >= n && name.compare(name.size() - n, n, e) == 0) return true;
  }
  return false;
}

// Rounds to the nearest pixel: 15 at 120 dpi gives (1800 + 48) / 96 = 19. Without a positive
// g_dpiBase values stay unscaled.
int ScaledX(int value) { return g_dpiBase > 0 ? (value * g_dpiX + 48) / 96 : value; }
int ScaledY(int value) { return g_dpiBase > 0 ? (value * g_dpiY + 48) / 96 : value; }

}  // namespace

std::wstring ResolveSkinImageName(const wchar_t* line, const wchar_t* skinFolder) {
  std::wstring text(line ? line : L"");
  const size_t lineBreak = text.find_first_of(L"\r\n");
  if (lineBreak != std::wstring::npos) text.erase(lineBreak);
  const std::wstring folder(skinFolder ? skinFolder : L"");
  const size_t comma = text.find(L',');
  // An empty second half falls back to the first, so "a.png," gives a.png on a high-resolution
  // screen too. A pair gets the folder even if a half starts with #.
  if (comma != std::wstring::npos) {
    const std::wstring normal = text.substr(0, comma), high = text.substr(comma + 1);
    return folder + (g_isHighDpi && !high.empty() ? high : normal);
  }
  if (!text.empty() && text[0] == L'#') return text;
  return folder + text;
}

int SkinImageResourceId(const std::wstring& name) {
  const size_t hash = name.find(L'#');
  int id = -1;
  // #123 gives 123, while #RADAR-1 has a letter after the # and gives -1. Paint takes 0 and above
  // as a resource number.
  if (hash == std::wstring::npos || plat::ScanW(name.c_str() + hash + 1, L"%d", &id) != 1) return -1;
  return id;
}

bool CSkinObjectImage::Parse(CSkinLineReader*, int phase, const wchar_t* line, const wchar_t* skinFolder,
                             RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference, int&) {
  if (!line) line = L"";
  if (phase == 0) {
    m_name = ResolveSkinImageName(line, skinFolder);
    // A single name that carries a size word clears the icon set choice of the reference layout.
    // The search uses an upper-case copy because m_name is converted further down, and it stops at
    // the first hit, as one call is enough.
    if (std::wcschr(line, L',') == nullptr) {
      static const wchar_t* const kSizeWords[] = {L"-LARGE",  L"-LARGEST", L"-HUGE",  L"-BIG", L"-SMALL",
                                                  L"-NORMAL", L"-TINY",    L"-GIANT", L"-MINI"};
      std::wstring upper = m_name;
      for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
      for (const wchar_t* w : kSizeWords)
        if (Has(upper, w) && reference) {
          reference->ClearIconSetChoice();
          break;
        }
    }
    m_resourceId = SkinImageResourceId(m_name);
    for (wchar_t& c : m_name) c = static_cast<wchar_t>(std::towupper(c));
    return true;
  }
  if (phase == 1) {
    ParseObjectPosition(this, line, parentRect, highRes, hidpi, reference);
    // At least one pixel each way, so that the painted rectangle is not empty.
    m_width = std::max(m_width, 1);
    m_height = std::max(m_height, 1);
    return true;
  }
  std::wstring options(line);
  for (wchar_t& c : options) c = static_cast<wchar_t>(std::towupper(c));
  // Dropping 7 characters removes ROTATE-, which therefore has to open the line; the length test
  // leaves at least three characters for the expressions.
  if (!Has(options, L"MIRROR") && Has(options, L"ROTATE-") && options.size() > 9) {
    std::wstring rest = options.substr(7);
    // Splits at blanks: "V 0 100 0 180" fills the five slots in that order, and the fifth takes
    // whatever is left. Two blanks in a row make an empty slot, which RotationSteps treats as
    // missing.
    for (int i = 0; i < 5; ++i) {
      if (i == 4) {
        m_rotation[i] = rest.c_str();
        break;
      }
      const size_t blank = rest.find(L' ');
      m_rotation[i] = rest.substr(0, blank).c_str();
      if (blank == std::wstring::npos) break;
      rest.erase(0, blank + 1);
    }
  }
  return false;
}

// One expression is used directly as the number of steps. With a range, 60 steps make a full turn,
// so fraction 0.25 gives 15. With angles too, the fraction runs from angle b at 0 to angle a at 1:
// b 0, a 180 and fraction 0.5 give 90 degrees, or 15 steps. The casts cut off what is left of a
// step.
int CSkinObjectImage::RotationSteps(CWeatherForecast* location, CWeatherRecord* record) {
  if (m_rotation[0].IsEmpty()) return 0;
  auto value = [&](int i) { return GetTokenValue(this, m_rotation[i].GetBuffer(), location, record); };
  const float v = value(0);
  if (m_rotation[1].IsEmpty() || m_rotation[2].IsEmpty()) return static_cast<int>(v);
  const float a = value(1), b = value(2);
  if (m_rotation[3].IsEmpty() || m_rotation[4].IsEmpty())
    return static_cast<int>(NormalizeToRange(v, a, b, true) * 60);
  const float angleA = value(3), angleB = value(4);
  if (angleA == angleB) return 0;
  const float span = angleA - angleB;
  const float fraction = NormalizeToRange(v, a, b, span == 360.0f);
  return static_cast<int>((angleB + span * fraction) * (1.0 / 6.0));
}

// Paints a row of thumbnails for #RADAR-ALL, otherwise a single one. The name has to contain
// #RADAR, as Paint checks, since the scan starts at its position.
void CSkinObjectImage::PaintRadar(HDC dc, const RECT& rect, CWeatherForecast* location, const SYSTEMTIME& now,
                                  CTouchRegionList* touchRegions, bool debugTextPositions, bool debugExtra) {
  const int state = location->GetImagesState(now);
  if (state < 1 || state > 3) return;
  const int size = g_options.ThumbnailSize;
  RECT square = rect;
  AlignSquareInBox(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, size, m_textFormat,
                   &square);
  const bool all = Has(m_name, L"#RADAR-ALL");
  // Counts from zero; a name without a number keeps 0 and so gets the first map.
  int wanted = 0;
  if (!all) plat::ScanW(m_name.c_str() + m_name.find(L"#RADAR"), L"#RADAR-%d", &wanted);
  int counted = 0;
  for (int map = 0; map < location->NumberOfMaps; ++map) {
    if (!location->IsMapEnabled(map)) continue;
    const CNBMapImage* image = location->GetMap(map);
    if (!image) continue;
    // The row ends before a thumbnail that would cross the right edge.
    if (all && square.left + size > rect.right) break;
    if (!all) {
      // Only maps whose thumbnail is there are counted.
      if (GetFileAttributesW(image->GetThumbnailFileName(nullptr).GetBuffer()) == INVALID_FILE_ATTRIBUTES)
        continue;
      // #RADAR-2 passes over two maps and draws the third. If that draw fails, no other map takes
      // its place, as the count has moved on.
      if (counted++ != wanted) continue;
    }
    if (!image->DrawThumbnail(dc, square.left, square.top, nullptr)) continue;
    const RECT thumb{square.left, square.top, square.left + size, square.top + size};
    if (debugExtra)
      Log(all ? L"Object: Image: displayed image %d at %d %d %d %d "
              : L"Object: Image: displayed #RADAR %d at %d %d %d %d ",
          all ? map : wanted, thumb.left, thumb.top, thumb.right, thumb.bottom);
    // Reached after a successful draw, so a touch area belongs to a thumbnail on the screen and
    // carries its map index.
    if (touchRegions)
      touchRegions->AddRect(thumb.left, thumb.top, thumb.right, thumb.bottom, 2, location->listIndex,
                            g_viewIndexByKind[2], map, -1, false, false);
    if (debugTextPositions) DrawRectOutline(dc, thumb, 0x0000FF);
    if (!all) return;
    square.left += size + ScaledX(2);
    square.right = square.left + size;
  }
}

void CSkinObjectImage::Paint(HDC dc, RECT& origin, RECT*, const SYSTEMTIME& now, const SYSTEMTIME&,
                             CWeatherForecast* location, CWeatherRecord* record, CSkinCursor*, bool, bool,
                             bool day, bool, CTouchRegionList* touchRegions, bool, bool debugTextPositions,
                             bool debugExtra) {
  if (!location || m_name.empty()) {
    Log(L"Object: Image: Failed to display - bad weather object");
    return;
  }
  // The setting holds unless the name has a size word. -LARGEST contains -LARGE and so has to be
  // tested before it.
  int sizeClass = g_viewSettings.BXSelectedIcons;
  if (Has(m_name, L"-LARGEST"))
    sizeClass = kIconClassLargest;
  else if (Has(m_name, L"-LARGE"))
    sizeClass = kIconClassLarge;
  else if (Has(m_name, L"-NORMAL"))
    sizeClass = kIconClassNormal;
  else if (Has(m_name, L"-BIG") || Has(m_name, L"-HUGE") || Has(m_name, L"-GIANT"))
    sizeClass = kIconClassLargest;
  else if (Has(m_name, L"-MINI") || Has(m_name, L"-SMALL") || Has(m_name, L"-TINY"))
    sizeClass = kIconClassSmall;
  // The name overrides the caller's day flag. #DAY-ICON does not, since it has no dash before DAY.
  if (Has(m_name, L"-DAY"))
    day = true;
  else if (Has(m_name, L"-NIGHT"))
    day = false;
  RECT rect{origin.left + m_x, origin.top + m_y, origin.left + m_x + m_width, origin.top + m_y + m_height};
  const int rotation = RotationSteps(location, record);
  const wchar_t* name = m_name.c_str();

  if (m_resourceId >= 0) {
    // The bitmap call is the fallback when the first one fails, and it takes no rotation.
    if (!DrawResourceImage(dc, rect.left, rect.top, m_resourceId, true, rotation))
      DrawResourceBitmap(dc, rect.left, rect.top, m_resourceId, true, 0x0000FF);
  } else if (EndsWithImageExtension(m_name)) {
    if (!DrawImageFileAligned(name, dc, &rect, static_cast<int>(m_textFormat), rotation))
      Log(L"Object: Image: Failed to display %s at %d %d %d %d ", name, rect.left, rect.top, rect.right,
          rect.bottom);
    else if (debugExtra)
      Log(L"Object: Image: displayed %s at %d %d %d %d ", name, rect.left, rect.top, rect.right, rect.bottom);
  } else if (Has(m_name, L"#RADAR")) {
    PaintRadar(dc, rect, location, now, touchRegions, debugTextPositions, debugExtra);
  } else if (Has(m_name, L"#ICON") || Has(m_name, L"#DAY-ICON") || Has(m_name, L"#CURRENTICON")) {
    // Changes the log text only; both names draw from the record passed in.
    const bool current = Has(m_name, L"#CURRENTICON") && !Has(m_name, L"#ICON") && !Has(m_name, L"#DAY-ICON");
    if (IsRecordUsable(location, record)) {
      // NOWIND contains WIND, so it has to be ruled out separately.
      const bool wind = Has(m_name, L"WIND") && !Has(m_name, L"NOWIND");
      CSelectedIconAttributes* set = GetIconSet(sizeClass);
      const bool drawn = set && set->DisplayIcon(dc, rect.left, rect.top, rect.right, rect.bottom,
                                                 static_cast<int>(m_textFormat), record->iconCode, day, true,
                                                 nullptr, wind, record->windDirection, &record->wind);
      if (debugExtra)
        Log(drawn ? (current ? L"Object: Image: displayed current icon at %d %d %d %d "
                             : L"Object: Image: displayed icon at %d %d %d %d ")
                  : (current ? L"Object: Image: failed to display current icon at %d %d %d %d "
                             : L"Object: Image: failed to display icon at %d %d %d %d "),
            rect.left, rect.top, rect.right, rect.bottom);
    } else if (debugExtra) {
      Log(current ? L"Object: Image: did not display current icon at %d %d %d %d "
                  : L"Object: Image: weather not valid - did not display icon at %d %d %d %d ",
          rect.left, rect.top, rect.right, rect.bottom);
    }
  } else if (Has(m_name, L"NIGHT-ICON")) {
    if (debugExtra) Log(L"Object: Image: NIGHT-ICON not displayed - not supported");
  } else if (Has(m_name, L"#MOON")) {
    // The moon needs just the record's time, so a null test is enough here.
    if (record) {
      CSelectedIconAttributes* set = GetIconSet(sizeClass);
      if (set)
        set->DisplayIcon(dc, rect.left, rect.top, rect.right, rect.bottom, static_cast<int>(m_textFormat), -1,
                         day, false, &record->time, false, -1, nullptr);
    }
  } else if (Has(m_name, L"#WIND")) {
    if (IsRecordUsable(location, record)) {
      RECT square = rect;
      AlignSquareInBox(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, ScaledX(30),
                       m_textFormat, &square);
      // Half of the 30-unit square: at 120 dpi the square is asked for at 38 and the centre lies
      // 19 in.
      const POINT centre{square.left + ScaledX(15), square.top + ScaledY(15)};
      DrawWindCompass(dc, GetIconSet(sizeClass), centre, !Has(m_name, L"ARROW"), record->wind,
                      record->windDirection);
    }
  }
}

void CSkinObjectImage::Dump(int number) {
  Log(L"Object #%d: Image: position %d,%d  size %d %d", number, m_x, m_y, m_width, m_height);
}

