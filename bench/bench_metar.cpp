// The METAR map at VGA with 40 stations on a device with the graphics library: building it (sky
// picture loaded and scaled, station icons with their wind arrows, labels rendered and laid out)
// and painting a frame from the built layers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/auto_lock.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/view_settings.h"
#include "graphics/icon_set_options.h"
#include "graphics/imaging_factory.h"
#include "graphics/my_hdc.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/jpeg_writer.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/system_time.h"
#include "tests/support/reg_text.h"
#include "tests/support/system_time.h"
#include "tests/support/temp_folders.h"
#include "views/metar_map_view.h"
#include "weatherdata/location_list.h"
#include "weatherdata/weather_forecast.h"

namespace {

constexpr RECT kVgaView{0, 0, 480, 536};
constexpr int kStations = 40;

// The graphics library, as on a device: it holds the wind arrows drawn around the station icons.
void InstallGraphicsLibrary() {
  const std::filesystem::path install = plat::DevicePathToHost(g_paths.InstallPath);
  std::filesystem::create_directories(install);
  std::filesystem::copy_file(NB_BENCH_GRAPHICS_LIBRARY_VGA, install / "NBResVGA.dll",
                             std::filesystem::copy_options::overwrite_existing);
}

// A solid 64 px picture per weather icon, and a sky picture of the screen's size.
void WritePictures() {
  const std::filesystem::path icons = plat::DevicePathToHost(L"\\icons\\Bench");
  std::filesystem::create_directories(icons);
  for (int n = 0; n < 48; ++n) {
    TMyHdc picture(nullptr, 64, 64, true, RGB(20 + n * 4, 120, 220 - n * 3));
    plat::SaveBitmapPng(picture.bitmap, icons / (std::to_string(n) + ".PNG"));
  }
  nbtest::ApplyRegBody(
      "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Icons]\n\"Bench\"=\"\\\\icons\\\\Bench\"\n"
      "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Icons\\Sizes]\n\"Bench\"=dword:00000040\n"
      "[HKEY_CURRENT_USER\\Software\\QORV\\Nimbrel\\Icons\\TGA]\n\"Bench\"=dword:00000003\n");
  const std::filesystem::path sky = plat::DevicePathToHost(std::wstring(g_paths.IconPath) + L"\\default");
  std::filesystem::create_directories(sky);
  std::vector<BYTE> argb(480 * 640 * 4);
  for (int y = 0; y < 640; ++y) {
    for (int x = 0; x < 480; ++x) {
      BYTE* p = &argb[static_cast<size_t>((y * 480 + x) * 4)];
      p[0] = 255;
      p[1] = static_cast<BYTE>(160 + y / 8);
      p[2] = static_cast<BYTE>(90 + y / 6);
      p[3] = 255;
    }
  }
  plat::WriteJpegFile(sky / "skyday_vga.jpg", argb.data(), 480, 640, 480 * 4, 85);
}

// Forty stations scattered over two by three degrees around the location, all with wind.
void FillStations(CWeatherForecast* location) {
  location->stations.reset(new CICAOStation[kStations]);
  location->stationRecords.reset(new CWeatherRecord[kStations]);
  location->stationCount = kStations;
  std::uint32_t seed = 11;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) % 1000) / 1000.0;
  };
  for (int i = 0; i < kStations; ++i) {
    CICAOStation& s = location->stations[i];
    std::swprintf(s.code, 5, L"K%03d", i);
    s.name = (L"Station " + std::to_wstring(i)).c_str();
    s.latitude = static_cast<float>(49.0 + 2.0 * next());
    s.longitude = static_cast<float>(-0.5 + 3.0 * next());
    CWeatherRecord& r = location->stationRecords[i];
    r.time = nbtest::MakeSystemTime(2024, 6, 10, 12, 20);
    r.temperature = CMeasurement(5 + 20 * next(), kCelsius);
    r.wind = CMeasurement(3 + 30 * next(), kMph);
    r.windDirection = static_cast<int>(16 * next()) % 16;
    r.gust = CMeasurement(r.wind.value + 10, kMph);
    r.pressure = CMeasurement(1000 + 20 * next(), kMillibar);
    r.iconCode = static_cast<int>(48 * next()) % 48;
    r.valid = true;
  }
}

class MetarMapBench {
 public:
  MetarMapBench() : root_(nbtest::MakeTestDeviceRoot("bench_metar")) {
    g_dpiX = g_dpiY = 192;
    g_dpiBase = 96;
    g_isHighDpi = true;
    g_paths.Load();
    CreateImagingFactory();
    plat::SetClockForTesting(nbtest::MakeSystemTime(2024, 6, 10, 12, 30, 0));
    InstallGraphicsLibrary();
    WritePictures();
    InstallIconSetConfigurator();
    GetIconSet(kIconClassNormal)->Select(L"Bench");
    g_viewSettings.BXMETARMapSelectedIcons = kIconClassNormal;
    g_viewSettings.BXViewSettings = 0x11D5000Au;  // the default lines: name, time, wind, pressure
    location_.CityCode = L"BENCH";
    location_.CityName = L"Bench";
    location_.Latitude = 50.0;
    location_.Longitude = 1.0;
    location_.TimeZoneID = 1;
    location_.listIndex = 0;
    FillStations(&location_);
    CAutoLock lock(g_csLocations);
    cities_[0] = &location_;
    g_Cities = cities_;
    g_NumCities = 1;
  }
  ~MetarMapBench() {
    {
      CAutoLock lock(g_csLocations);
      g_Cities = nullptr;
      g_NumCities = 0;
    }
    GetIconSet(kIconClassNormal)->Reset();
    plat::ResetClockForTesting();
    nbtest::RemoveTestDeviceRoot(root_);
  }
  CWeatherForecast** Locations() { return cities_; }
  // Other values and slightly other places on every other call, as when new reports come in:
  // the labels read differently and the layout has other stations to work around.
  void ChangeData(int round) {
    const double sign = round % 2 == 0 ? 1.0 : -1.0;
    for (int i = 0; i < kStations; ++i) {
      location_.stations[i].latitude += static_cast<float>(sign * 0.02 * (i % 3));
      CWeatherRecord& r = location_.stationRecords[i];
      r.temperature = CMeasurement(r.temperature.value + sign * 7.0, kCelsius);
      r.gust = CMeasurement(r.gust.value + sign * 5.0, kMph);
    }
  }

 private:
  std::filesystem::path root_;
  CWeatherForecast location_;
  CWeatherForecast* cities_[1] = {};
};

// Builds the map again and again; with `newReports` every build gets new reports first, so that
// most label pictures and the last layout do not fit any more.
void GenerateMetarMap(benchmark::State& state, bool newReports) {
  MetarMapBench bench;
  TMyHdc screen(nullptr, 480, 640);
  CNBConsoleViewMetarMap view;
  int round = 0;
  for (auto _ : state) {
    if (newReports) bench.ChangeData(round++);
    view.Reset(kChangeEverything);
    int item = 0;
    view.GenerateCache(nullptr, nullptr, screen.hdc, kVgaView, &item, false, bench.Locations(), 1, nullptr);
  }
  if (view.stationCount != kStations) state.SkipWithError("the stations were not plotted");
}

void GenerateMetarMapVga(benchmark::State& state) { GenerateMetarMap(state, false); }
BENCHMARK(GenerateMetarMapVga)->Unit(benchmark::kMillisecond);

void GenerateMetarMapVgaNewData(benchmark::State& state) { GenerateMetarMap(state, true); }
BENCHMARK(GenerateMetarMapVgaNewData)->Unit(benchmark::kMillisecond);

// The part of the build that places the labels: the force layout from the stations' places and
// the separation of what still overlaps.
void LayOutMetarLabelsVga(benchmark::State& state) {
  MetarMapBench bench;
  TMyHdc screen(nullptr, 480, 640);
  CNBConsoleViewMetarMap view;
  int item = 0;
  view.GenerateCache(nullptr, nullptr, screen.hdc, kVgaView, &item, false, bench.Locations(), 1, nullptr);
  int steps = 0;
  for (auto _ : state) {
    for (int i = 0; i < view.stationCount; ++i) {
      const RECT& r = view.stationRects[i];
      view.labelCentreX[i] = r.left + (r.right - r.left) / 2;
      view.labelCentreY[i] = r.top + (r.bottom - r.top) / 2;
    }
    view.layoutSteps = 0;
    for (int i = 0; i < 200 && view.RelaxLabels(); ++i) {
    }
    view.SeparateLabels();
    steps = view.layoutSteps;
  }
  state.counters["steps"] = steps;
}
BENCHMARK(LayOutMetarLabelsVga)->Unit(benchmark::kMillisecond);

void MakeMetarLabelsVga(benchmark::State& state) {
  MetarMapBench bench;
  TMyHdc screen(nullptr, 480, 640);
  CNBConsoleViewMetarMap view;
  int item = 0;
  view.GenerateCache(nullptr, nullptr, screen.hdc, kVgaView, &item, false, bench.Locations(), 1, nullptr);
  for (auto _ : state) {
    for (int i = 0; i < view.stationCount; ++i) view.MakeStationLabel(screen.hdc, &view.labelBitmaps[i], i);
  }
}
BENCHMARK(MakeMetarLabelsVga)->Unit(benchmark::kMillisecond);

void PaintMetarMapVga(benchmark::State& state) {
  MetarMapBench bench;
  TMyHdc screen(nullptr, 480, 640);
  CNBConsoleViewMetarMap view;
  int item = 0;
  view.GenerateCache(nullptr, nullptr, screen.hdc, kVgaView, &item, false, bench.Locations(), 1, nullptr);
  for (auto _ : state) view.Paint(nullptr, nullptr, screen.hdc, kVgaView, item);
}
BENCHMARK(PaintMetarMapVga)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
