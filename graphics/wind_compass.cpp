/*
 * Draws a compass rose and a wind arrow onto a device context. The speed selects one of three
 * arrows and the direction becomes a count of rotation steps, and TurnedArrow then supplies the
 * picture at that rotation. With an icon set, turned pictures are kept in the set's own pictures,
 * so the lookup and the drawing of the arrow run under the set's lock and g_ResourceImageLock. The
 * rose is drawn before either lock is taken.
 */
#include "graphics/wind_compass.h"

#include <cmath>
#include <cwchar>
#include <string>

#include "core/auto_lock.h"
#include "core/connection_state.h"
#include "core/nimbrel_options.h"
#include "core/units_options.h"
#include "graphics/alpha_image.h"
#include "graphics/icon_numbers.h"
#include "graphics/image_file_drawing.h"
#include "graphics/resource_ids.h"
#include "graphics/resource_library.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/sys/wformat.h"
#include "weatherdata/speed.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

const wchar_t* const kArrowNames[3] = {L"wind_arrow_1", L"wind_arrow_2", L"wind_arrow_3"};
const int kArrowResources[3] = {IDR_WIND_ARROW_LIGHT, IDR_WIND_ARROW_MODERATE, IDR_WIND_ARROW_STRONG};

// The rose is looked up in the folder of g_iconSetNormal, not in the set passed to
// DrawWindCompass. The resource is drawn when the file is missing or fails to draw.
void DrawCompassRose(HDC hdc, POINT centre) {
  const CSelectedIconAttributes& normal = g_iconSetNormal;
  const std::wstring path =
      plat::FormatString(L"%s\\compass%s%s", normal.GetFolder(), g_isHighDpi ? L"_vga" : L"",
                         IconFileExtension(normal.GetType()));
  if (PathExists(path.c_str()) && DrawImageFileCentred(path.c_str(), hdc, centre)) return;
  DrawResourceImage(hdc, centre.x, centre.y, IDR_COMPASS_ROSE, false);
}

bool LoadLibraryArrow(int arrow, CAlphaImage* image) {
  HMODULE library = GetGraphicsResource();
  return library != nullptr && image->LoadFromResource(library, kArrowResources[arrow - 1]) == S_OK;
}

// The arrow turned by the steps: the set's file (set folder, then the default folder), else the
// library's; kept turned in the set's pictures. Without a set, the library's turned afresh into
// `scratch`.
const CIconPicture* TurnedArrow(CSelectedIconAttributes* set, int arrow, int steps, CIconPicture* scratch) {
  if (set == nullptr) {
    CAlphaImage image;
    if (!LoadLibraryArrow(arrow, &image)) return nullptr;
    image.Rotate(steps);
    return scratch->Take(&image) ? scratch : nullptr;
  }
  const wchar_t* name = kArrowNames[arrow - 1];
  const std::wstring* file = set->pictures.FindPath(
      std::wstring(L"?") + name + (g_isHighDpi ? L"_vga" : L""), [set, name](std::wstring* out) {
        wchar_t path[kIconPathChars] = L"";
        // A path under five characters counts as not found, which leads to the library's arrow.
        if (set->FindIconFile(name, g_isHighDpi, path) == 0 || std::wcslen(path) < 5) return false;
        *out = path;
        return true;
      });
  if (file != nullptr) {
    // The copy keeps the path independent of storage in set->pictures while GetTurned works on
    // that same object.
    const std::wstring path = *file;
    if (const CIconPicture* turned = set->pictures.GetTurned(
            path, steps, [&path](CAlphaImage* image) { return image->LoadFromFile(path.c_str()) == S_OK; }))
      return turned;
  }
  return set->pictures.GetTurned(L"#arrow" + std::to_wstring(arrow), steps,
                                 [arrow](CAlphaImage* image) { return LoadLibraryArrow(arrow, image); });
}

}  // namespace

int WindArrowForSpeed(double mph) {
  if (mph < kWindArrowModerateMph) return 1;
  if (mph >= kWindArrowStrongMph) return 3;
  return 2;
}

int WindArrowSteps(int direction, bool windVector) {
  // Integer division rounds down: direction 4 gives 15 steps (90 degrees), direction 1 gives 3 (18
  // degrees) and direction 15 gives 56.
  int steps = direction * 60 / 16;
  if (windVector) {
    steps += 30;
    // The largest sum is 56 + 30 = 86, so one subtraction brings it back into 0..59.
    if (steps >= 60) steps -= 60;
  }
  return steps;
}

// Adding 48, half of 96, rounds to the nearest pixel: 120 dpi gives 1848 / 96 = 19.
int WindCompassRadius() { return g_isHighDpi ? (15 * g_dpiX + 48) / 96 : 15; }

int DrawWindCompass(HDC hdc, CSelectedIconAttributes* set, POINT centre, bool drawCompass,
                    const CMeasurement& windSpeed, int windDirection) {
  const int radius = WindCompassRadius();
  if (drawCompass) DrawCompassRose(hdc, centre);
  const double mph = CSpeed(windSpeed).Get(kMph);
  // Written as a negation so that a NaN speed also ends here, with no arrow drawn.
  if (!(mph > 0.0) || windDirection > 15 || windDirection < 0) return radius;
  const bool windVector = g_unitsOptions.WindVector;
  const int steps = WindArrowSteps(windDirection, windVector);
  // The set's lock before the library's, as everywhere.
  CAutoLock setLock(set != nullptr ? &set->lock : &g_ResourceImageLock);
  // Without a set this enters g_ResourceImageLock a second time on the same thread, so that lock
  // must be recursive. Both stay held until return because the arrow may point into the set's
  // pictures.
  CAutoLock lock(g_ResourceImageLock);
  CIconPicture scratch;
  const CIconPicture* arrow = TurnedArrow(set, WindArrowForSpeed(mph), steps, &scratch);
  if (arrow == nullptr) return radius;
  const double angle = steps * kPi / 30.0;
  int x = centre.x - arrow->Width() / 2;
  int y = centre.y - arrow->Height() / 2;
  // Moves the arrow from the centre onto the circle. Direction 0 gives 30 steps, so the cosine is
  // -1 and the arrow moves up by one radius.
  if (windVector) {
    x -= static_cast<int>(radius * std::sin(angle));
    y += static_cast<int>(radius * std::cos(angle));
  }
  // The casts truncate toward zero, so x shifts by 0 to -2 pixels and y by -1 to 1.
  x += static_cast<int>(1.5 * std::cos(angle)) - 1;
  y += static_cast<int>(1.5 * std::sin(angle));
  plat::DrawAlphaRunsToDc(hdc, x, y, arrow->runs);
  return radius;
}
