// nbviewshot: paints one tab view of the device (NIMBREL_ROOT) headless, at the main window's view
// rectangle of the screen profile, and saves that rectangle as a PNG. For looking at views
// before and besides the main window.
//
//   nbviewshot [--device qvga|vga|qvga-landscape|vga-landscape] --view metar|metar-map|
//              metar-details|metar-table [--location N] [--item N] [--clock "YYYY/MM/DD hh:mm:ss"] [--options
//              HEX]
//              [--background sky|N] [--metar TEXT] [--taf TEXT] [--select N] [--right N] OUT.png
//
// --view metar is the METAR tab (its --item packs the sub-view and the station); --clock fixes
// the clock (UTC), --options the view option bits, --background the METAR map's
// background of the location, --metar and --taf the reports of the item's station, --select how many rows
// down the selection moves and --right how many steps right (the keys' effect on the view) before the picture
// is taken.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/auto_lock.h"
#include "core/date_time.h"
#include "core/gps_options.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/nimbrel_options_icons.h"
#include "core/units_options.h"
#include "core/view_settings.h"
#include "graphics/icon_set_options.h"
#include "graphics/imaging_factory.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/system_time.h"
#include "platform/sys/utf.h"
#include "platform/win/backend.h"
#include "platform/win/controls.h"
#include "platform/win/winuser.h"
#include "views/metar_details_view.h"
#include "views/metar_list_view.h"
#include "views/metar_map_view.h"
#include "views/nb_console_view.h"
#include "views/view_factory.h"
#include "weatherdata/location_list.h"
#include "weatherdata/update_data_source.h"
#include "weatherdata/weather_forecast.h"

namespace {

// Sets up the clock, settings and one location as the arguments ask, makes the chosen view in a
// plain window and saves what the screen then shows. main hands the view, its rectangle and its
// item to ShotProc through three globals, because painting happens inside the message pump. Each
// paint builds the view's cache and draws it. The order is fixed: load, override, create the
// window, activate, pump, move the selection, pump again, save, and only then take things down.
struct Options {
  std::string view = "metar-map";
  int location = 0;
  int item = 0;
  // -1 means that no selection was asked for.
  int select = -1;
  int right = 0;
  std::string clock;
  std::string background;
  std::string metar;
  std::string taf;
  // -1 keeps the loaded view options; any value from 0 up replaces them.
  long long options = -1;
  std::string out;
};

// Not owned here; main holds the view. It is null while the window is created and destroyed, and
// ShotProc then leaves the view out.
CNBConsoleView* g_view = nullptr;
RECT g_rect{};
// Passed by address to GenerateCache and the navigation calls, so they can change which item is
// painted next.
int g_item = 0;

int Usage() {
  std::fprintf(
      stderr,
      "usage: nbviewshot [--device D] --view metar|metar-map|metar-details|metar-table [--location N] "
      "[--item N] [--clock \"YYYY/MM/DD hh:mm:ss\"] [--options HEX] [--background sky|N] [--metar TEXT] "
      "[--taf TEXT] [--select N] OUT.png\n");
  // 2 stands for wrong arguments, while failures later in main end with 1.
  return 2;
}

bool Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the following argument and moves i past it. When there is none it returns false, the
    // option matches none of the branches, and the "--" check at the end of the loop refuses it.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--view" && value(&o->view)) continue;
    if (a == "--clock" && value(&o->clock)) continue;
    if (a == "--background" && value(&o->background)) continue;
    if (a == "--metar" && value(&o->metar)) continue;
    if (a == "--taf" && value(&o->taf)) continue;
    if (a == "--location" && value(&v)) {
      // atoi gives 0 for text that is not a number, so such a value picks the first location.
      o->location = std::atoi(v.c_str());
      continue;
    }
    if (a == "--item" && value(&v)) {
      o->item = std::atoi(v.c_str());
      continue;
    }
    if (a == "--right" && value(&v)) {
      o->right = std::atoi(v.c_str());
      continue;
    }
    if (a == "--select" && value(&v)) {
      o->select = std::atoi(v.c_str());
      continue;
    }
    if (a == "--options" && value(&v)) {
      // Read as hexadecimal into 64 bits, so a full 32-bit mask such as FFFFFFFF stays positive
      // and cannot be taken for the -1 default.
      o->options = std::strtoll(v.c_str(), nullptr, 16);
      continue;
    }
    // Refuses unknown options, options that lack their value, and a second output path.
    if (a.rfind("--", 0) == 0 || !o->out.empty()) return false;
    o->out = a;
  }
  return !o->out.empty();
}

// Returns a new view that the caller owns, or null for an unknown name. The details and table
// views are also published in their globals.
CNBConsoleView* MakeView(const std::string& name) {
  if (name == "metar") {
    NBViewRequest request;
    request.kind = kViewKindMetar;
    return MakeConsoleView(request);
  }
  if (name == "metar-map") return new CNBConsoleViewMetarMap();
  if (name == "metar-details") {
    auto* details = new CNBConsoleViewMetarDetails();
    g_metarDetailsView = details;
    return details;
  }
  if (name == "metar-table") {
    auto* table = new CNBConsoleViewMetarList();
    g_metarListView = table;
    return table;
  }
  return nullptr;
}

LRESULT CALLBACK ShotProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      // BeginPaint and EndPaint run even without a view; otherwise the window would stay invalid
      // and WM_PAINT would keep coming.
      if (g_view != nullptr) {
        // Held through building and painting, since both work on the location taken from g_Cities.
        CAutoLock locations(g_csLocations);
        const int selected = g_CurrentSelectedCity;
        // Comes before Paint, which draws what was prepared here and uses g_item as this call
        // leaves it.
        g_view->GenerateCache(nullptr, window, dc, g_rect, &g_item, false, &g_Cities[selected], 1, nullptr);
        g_view->Paint(nullptr, window, dc, g_rect, g_item);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DRAWITEM:
      // Child controls send their draw, measure and notify messages to this parent window, so they
      // are handed on to the view that made them.
      return g_view ? g_view->OnDrawItem(g_item, window, reinterpret_cast<DRAWITEMSTRUCT*>(lParam)) : 0;
    case WM_MEASUREITEM:
      return g_view ? g_view->OnMeasureItem(g_item, window, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)) : 0;
    case WM_NOTIFY:
      return g_view ? g_view->OnNotify(g_item, window, reinterpret_cast<NMHDR*>(lParam)) : 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// The view rectangle's part of the screen as a PNG.
bool SaveViewRect(const RECT& screenRect, const std::string& path) {
  const int width = screenRect.right - screenRect.left;
  const int height = screenRect.bottom - screenRect.top;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Reads the finished screen, so child windows such as a list control are in the picture too.
      // The pixel has red in its high byte: 0x112233 is split into 0x11, 0x22 and 0x33, which RGB
      // packs in the order GDI expects.
      const std::uint32_t rgb = plat::win::ScreenPixel(screenRect.left + x, screenRect.top + y);
      SetPixel(dc, x, y, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
  }
  // The bitmap has to leave the DC before it is saved and deleted, as a selected bitmap cannot be
  // deleted.
  SelectObject(dc, old);
  const bool saved = plat::SaveBitmapPng(bitmap, path);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before Parse and can change argc, since Parse knows no --device and would refuse it.
  if (!plat::win::InitializeWindowingFromArgs(&argc, argv)) return 1;
  Options o;
  if (!Parse(argc, argv, &o)) return Usage();
  if (!o.clock.empty()) {
    SYSTEMTIME utc{};
    if (!ParseDateTime(plat::Utf8ToWide(o.clock).c_str(), &utc)) return Usage();
    // Set before anything is loaded, so the GetSystemTime call below and the sun times made from
    // it follow the given clock.
    plat::SetClockForTesting(utc, false);
  }
  LoadLocaleId();
  g_paths.Load();
  g_options.Load();
  InitScreenDpi();
  InstallIconSetConfigurator();
  g_iconOptions.Load();
  g_unitsOptions.Load();
  g_viewSettings.Load();
  g_gpsOptions.Load();
  InstallWeatherUpdateDataSource();
  CreateImagingFactory();
  // Has to follow g_viewSettings.Load(), which would overwrite the bits.
  if (o.options >= 0) g_viewSettings.BXViewSettings = static_cast<DWORD>(o.options);

  LoadCityIDs();
  {
    CAutoLock locations(g_csLocations);
    // Checked after LoadCityIDs has filled the list; an empty list refuses even location 0.
    if (o.location < 0 || o.location >= g_NumCities) {
      std::fprintf(stderr, "nbviewshot: no location %d\n", o.location);
      return 1;
    }
    // ShotProc looks the location up again through this index on each paint.
    g_CurrentSelectedCity = o.location;
    CWeatherForecast* location = g_Cities[o.location];
    location->LoadWeatherData(false);
    SYSTEMTIME now{};
    GetSystemTime(&now);
    location->CalcSunTimes(now);
    location->CheckDayNightChange();
    // Reports of the item's station in place of the stored ones (item 0 when out of range).
    if ((!o.metar.empty() || !o.taf.empty()) && location->stationCount > 0) {
      const int station = o.item >= 0 && o.item < location->stationCount ? o.item : 0;
      CWeatherRecord& record = location->stationRecords[station];
      // Set after LoadWeatherData, so the given text replaces the loaded report.
      if (!o.metar.empty()) record.SetMetarText(plat::Utf8ToWide(o.metar).c_str());
      if (!o.taf.empty()) record.SetTafText(plat::Utf8ToWide(o.taf).c_str());
    }
    if (!o.background.empty()) {
      // "sky" is passed on as -1, anything else as its number.
      location->BXViewSettings = MetarSettingsWithBackground(
          location->BXViewSettings, o.background == "sky" ? -1 : std::atoi(o.background.c_str()));
    }
  }

  std::unique_ptr<CNBConsoleView> view(MakeView(o.view));
  if (!view) return Usage();
  WNDCLASSW wc{};
  wc.lpfnWndProc = ShotProc;
  wc.lpszClassName = L"NbViewShot";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassW(&wc);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int width = work.right - work.left;
  const int height = work.bottom - work.top;
  // A work area of 320 by 214 counts as landscape, because 1.3 * 214 is 278.2; a square one does
  // not.
  const bool landscape = width > 1.3 * height;
  // Leaves a strip free above the view, 16 or 20 units high before scaling.
  g_rect = RECT{0, ScaleY(landscape ? 16 : 20), width, height};
  HWND window = CreateWindowExW(0, L"NbViewShot", L"NbViewShot", WS_VISIBLE, work.left, work.top, width,
                                height, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) return 1;
  g_item = o.item;
  // Set only after the window exists, so messages sent during its creation do not reach the view.
  g_view = view.get();
  {
    HDC dc = GetDC(window);
    view->Activate(nullptr, window, dc, g_rect, g_item);
    ReleaseDC(window, dc);
  }
  InvalidateRect(window, nullptr, TRUE);
  // Paints once before the navigation below, so the view has built its cache by then.
  plat::win::PumpMessages();
  // --select 0 comes in here as well, but moves nothing and only paints again.
  if (o.select >= 0 || o.right > 0) {
    for (int i = 0; i < o.select; ++i) view->NavigateDown(&g_item, 0);
    for (int i = 0; i < o.right; ++i) view->NavigateRight(&g_item, 0);
    InvalidateRect(window, nullptr, FALSE);
    plat::win::PumpMessages();
  }
  // g_rect is relative to the window, which stands at the corner of the work area, so that corner
  // is added to get screen coordinates.
  const RECT onScreen{work.left + g_rect.left, work.top + g_rect.top, work.left + g_rect.right,
                      work.top + g_rect.bottom};
  // Saved while the view is still active, because the pixels come from the live screen.
  const bool saved = SaveViewRect(onScreen, o.out);
  view->Deactivate(g_item);
  // Cleared before DestroyWindow, whose messages still pass through ShotProc; the view itself is
  // deleted after the window.
  g_view = nullptr;
  DestroyWindow(window);
  view.reset();
  plat::win::PumpMessages();
  return saved ? 0 : 1;
}
