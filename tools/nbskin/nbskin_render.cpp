/*
 * Paints a skin for one location into an off-screen picture, saves it as a PNG and describes the
 * touch regions the painting left. RunRender resolves the skin to a device path, sets the clock if
 * a time was asked for, and has WithDeviceLocation call Paint with the location. Paint loads
 * settings, graphics and weather before it draws, because drawing depends on them. ParseRenderTime
 * turns the text form of a time into the UTC value a request carries.
 */
#include "tools/nbskin/nbskin_render.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/nimbrel_options.h"
#include "core/nimbrel_options_icons.h"
#include "core/view_settings.h"
#include "graphics/my_hdc.h"
#include "graphics/resource_library.h"
#include "graphics/touch_region_list.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/device_root.h"
#include "platform/sys/system_time.h"
#include "platform/sys/utf.h"
#include "platform/sys/wformat.h"
#include "skin/skin_display.h"
#include "skin/skin_layout.h"
#include "tools/nbskin/nbskin_location.h"
#include "weatherdata/weather_forecast.h"

namespace nbskin {

namespace {

constexpr COLORREF kPaper = 0xFFFFFF;

// The device path of FILE, empty when it is neither a device path nor under the device root.
std::wstring DeviceFile(const std::string& file) {
  // A leading backslash marks a device path, which is passed on without a look at the disk.
  if (!file.empty() && file[0] == '\\') return plat::Utf8ToWide(file);
  std::error_code ec;
  // Both paths are made canonical so that links and ".." parts cannot spoil the comparison below;
  // the weak form also accepts a file that does not exist.
  const std::filesystem::path host =
      std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
  const std::filesystem::path root = std::filesystem::weakly_canonical(plat::DeviceRoot(), ec);
  const std::wstring device = plat::HostToDevicePath(host);
  if (ec || device.empty() || device[0] != L'\\') return {};
  const auto rel = host.lexically_relative(root);
  // With the root /d, /d/skins/a.nbc becomes skins/a.nbc and is accepted, while /e/a.nbc becomes
  // ../e/a.nbc and is refused.
  if (rel.empty() || *rel.begin() == "..") return {};
  return device;
}

std::string DescribeRegions(const CTouchRegionList& regions) {
  std::string out;
  for (int i = 0; i < regions.GetCount(); ++i) {
    const CTouchRegion* r = regions.GetAt(i);
    if (!r) continue;
    // The text comes last on the line because it may hold spaces itself.
    out += plat::WideToUtf8(plat::FormatString(
        L"region %d,%d,%d,%d type %d object %d tab %d location %d sub %d%s%s%s\n", r->rect.left, r->rect.top,
        r->rect.right, r->rect.bottom, r->type, r->object, r->tab, r->location, r->sub,
        r->primary ? L" primary" : L"", r->text.IsEmpty() ? L"" : L" text ",
        r->text.IsEmpty() ? L"" : r->text.GetBuffer()));
  }
  return out;
}

CliResult Paint(const RenderRequest& request, const std::wstring& file, CWeatherForecast* location) {
  CliResult result;
  g_viewSettings.Load();
  g_iconOptions.Load();
  LoadGraphicsResourceFile();
  location->LoadWeatherData(false);
  SYSTEMTIME now{};
  GetSystemTime(&now);
  // IsDaytime relies on the sun times, so they are worked out first, from the same now.
  location->CalcSunTimes(now);
  const bool day = location->IsDaytime(&now);

  TMyHdc canvas(nullptr, request.width, request.height, true, kPaper);
  if (!canvas.IsValid()) {
    result.exitCode = 2;
    result.err = "nbskin: cannot make a picture of that size\n";
    return result;
  }
  CTouchRegionList regions;
  bool loaded = false;
  {
    CSkinLayout layout(nullptr, 0, nullptr);
    layout.SetSkinFile(file.c_str(), false);
    const RECT rect{0, 0, request.width, request.height};
    RECT clip = rect;
    DisplayCustomView(&layout, canvas.hdc, rect, &clip, false, g_isHighDpi, day, nullptr, location, nullptr,
                      nullptr, &regions, false, false, false);
    // Read here because the layout ends with this block. A skin that loaded but holds no objects
    // counts as not loaded.
    loaded = layout.m_loaded && !layout.m_objects.empty();
  }
  // Saved before loaded is looked at, so that a skin that fails still leaves its error screen. A
  // failed save returns at once, without the regions.
  if (!plat::SaveBitmapPng(canvas.hdc, request.out)) {
    result.exitCode = 2;
    result.err = "nbskin: cannot write " + request.out + "\n";
    return result;
  }
  result.out = DescribeRegions(regions);
  if (!loaded) {
    result.exitCode = 1;
    result.err = "nbskin: the skin did not load; the error screen was saved\n";
  }
  return result;
}

}  // namespace

bool ParseRenderTime(const std::string& text, SYSTEMTIME* utc) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  char sep = 0, tail = 0;
  // Exactly six fields must match. The seventh, tail, catches extra text: "2030-05-01 12:30" gives
  // 6, "2030-05-01 12:30Z" gives 7 and is refused.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d%c", &y, &mo, &d, &sep, &h, &mi, &tail) != 6)
    return false;
  // %2d also reads a sign, as in "-5", hence the tests for negative hours and minutes. *utc is
  // written only after these checks.
  if ((sep != ' ' && sep != 'T') || y < 2000 || y > 2999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 ||
      mi > 59 || h < 0 || mi < 0)
    return false;
  *utc = SYSTEMTIME{};
  // The weekday, seconds and milliseconds stay 0.
  utc->wYear = static_cast<WORD>(y);
  utc->wMonth = static_cast<WORD>(mo);
  utc->wDay = static_cast<WORD>(d);
  utc->wHour = static_cast<WORD>(h);
  utc->wMinute = static_cast<WORD>(mi);
  return true;
}

CliResult RunRender(const RenderRequest& request) {
  const std::wstring file = DeviceFile(request.file);
  if (file.empty()) {
    CliResult r;
    r.exitCode = 2;
    r.err = "nbskin: " + request.file + " is not under the device root (NIMBREL_ROOT) nor a device path\n";
    return r;
  }
  // Set before the location is loaded, so that loading and painting see the same time, and put
  // back once the result is in hand.
  if (request.hasTime) plat::SetClockForTesting(request.utc);
  CliResult result = WithDeviceLocation(
      request.location, [&](CWeatherForecast* location) { return Paint(request, file, location); });
  if (request.hasTime) plat::ResetClockForTesting();
  return result;
}

}  // namespace nbskin
