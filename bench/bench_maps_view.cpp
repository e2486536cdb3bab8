// The maps view at VGA: one animation frame step (the frame decoded from the cache folder,
// stretched into the view, the banner drawn, the whole view put together and copied to the
// screen) and one zoom step (the kept frame stretched again at the new zoom).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "core/auto_lock.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "graphics/imaging_factory.h"
#include "graphics/my_hdc.h"
#include "platform/imaging/jpeg_writer.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/wformat.h"
#include "platform/win/backend.h"
#include "tests/support/reg_text.h"
#include "tests/support/temp_folders.h"
#include "views/maps_animation.h"
#include "views/nb_console_view_maps.h"
#include "weatherdata/location_list.h"

namespace {

constexpr int kFrames = 8;
constexpr int kSide = 480;
const RECT kViewRect{0, 40, 480, 494};

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A radar-like frame: a plain ground with a coast and rain cells that move with the frame.
void WriteFrame(int frame) {
  std::vector<std::uint32_t> pixels(static_cast<size_t>(kSide) * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const bool sea = x + 40.0 * std::sin(y / 37.0) > 300;
      std::uint32_t colour = sea ? 0xFFBFD3E6u : 0xFFE4E0D4u;
      const double dx = x - 120 - 20 * frame, dy = y - 200 - 8 * frame;
      const double rain = 1.0 - std::sqrt(dx * dx + dy * dy) / 150.0;
      if (rain > 0.6)
        colour = 0xFFE03020u;
      else if (rain > 0.3)
        colour = 0xFFE8D020u;
      else if (rain > 0.0)
        colour = 0xFF30C040u;
      pixels[static_cast<size_t>(y) * kSide + static_cast<size_t>(x)] = colour;
    }
  }
  const std::wstring name = frame < 1 ? std::wstring(g_paths.CachePath) + L"\\BENCH-0.jpg"
                                      : plat::FormatString(L"%s\\BENCH-0-%d.jpg", g_paths.CachePath, frame);
  plat::WriteJpegDeviceFile(name.c_str(), reinterpret_cast<const BYTE*>(pixels.data()), kSide, kSide,
                            kSide * 4, 90);
}

// A VGA device with one location whose radar has eight frames, and the maps view showing it.
struct Scene {
  Scene() : root("bench_maps_view") {
    plat::win::WindowingOptions options;
    plat::win::DeviceProfileByName(L"vga", &options.device);
    plat::win::InitializeWindowing(options);
    g_dpiX = g_dpiY = 192;
    g_dpiBase = 96;
    g_isHighDpi = true;
    g_paths.Load();
    g_options.ThumbnailSize = 40;
    RegisterNimbrelMessages();
    CreateImagingFactory();
    const std::filesystem::path install = plat::DevicePathToHost(g_paths.InstallPath);
    std::filesystem::create_directories(plat::DevicePathToHost(g_paths.CachePath));
    std::filesystem::copy_file(std::filesystem::path(NB_BINARY_DIR) / "resources" / "NBResVGA.dll",
                               install / "NBResVGA.dll", std::filesystem::copy_options::overwrite_existing);
    nbtest::ApplyRegBody(
        "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n\"CityCode1\"=\"BENCH\"\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\BENCH]\n\"CityName\"=\"Bench\"\n\"AutoUpdate\"=\"1\"\n"
        "\"NumberOfMaps\"=\"2\"\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\BENCH\\Map0]\n\"RadarImageURL\"=\"http://bench/0\"\n"
        "\"Animate\"=dword:00000001\n\"AnimateTotalImages\"=dword:00000008\n\"AnimateCurrent\"=dword:"
        "00000007\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\BENCH\\Map1]\n\"RadarImageURL\"=\"http://bench/1\"\n");
    for (int f = 0; f < kFrames; ++f) WriteFrame(f);
    WNDCLASSW main{};
    main.lpfnWndProc = &MainProc;
    main.lpszClassName = L"BenchMapsMain";
    RegisterClassW(&main);
    window = CreateWindowExW(0, L"BenchMapsMain", L"Brevix", 0, 0, 0, 480, 640, nullptr, nullptr, nullptr,
                             nullptr);
    screen.Create(nullptr, 480, 640, true, 0xFFFFFF);
    LoadCityIDs();
    g_animMap = NBAnimatedMap{0, 0};
    Show();
  }
  ~Scene() {
    view.reset();
    DestroyWindow(window);
    plat::win::PumpMessages();
    ResetMapsAnimation();
    ClearLocationData();
  }

  // One paint as the shell makes it: the cache under the location lock, then the view's paint.
  void Show() {
    CAutoLock locations(g_csLocations);
    view->GenerateCache(nullptr, window, screen.hdc, kViewRect, &item, false, &g_Cities[0], 1, nullptr);
    view->Paint(nullptr, window, screen.hdc, kViewRect, item);
  }

  nbtest::TestDeviceRoot root;
  HWND window = nullptr;
  TMyHdc screen;
  std::unique_ptr<CNBConsoleViewMaps> view = std::make_unique<CNBConsoleViewMaps>();
  int item = 0;
};

// A timer tick and the paint it asks for.
void AnimationFrameStepVga(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    MapAnimationTimerProc(scene.window, WM_TIMER, kMapAnimationTimerId, 0);
    g_animHoldTicks = 0;
    scene.Show();
  }
  state.counters["frame"] = g_animFrameIndex;
}
BENCHMARK(AnimationFrameStepVga)->Unit(benchmark::kMillisecond);

// An up or down key and the paint after it, zooming in and out in turn.
void ZoomStepVga(benchmark::State& state) {
  Scene scene;
  int step = 0;
  for (auto _ : state) {
    if (step++ % 8 < 4)
      scene.view->NavigateUp(&scene.item, 0);
    else
      scene.view->NavigateDown(&scene.item, 0);
    scene.Show();
  }
}
BENCHMARK(ZoomStepVga)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
