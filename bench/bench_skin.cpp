// The skin parser: a 2,000-line skin with 300 objects of every kind, as a custom view loads it
// (file read, parse, objects built), in each encoding. An 8-bit file is parsed twice: first as
// UTF-16, which yields nothing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/nimbrel_options.h"
#include "platform/sys/device_root.h"
#include "platform/sys/utf.h"
#include "skin/skin_layout.h"

namespace {

// 300 objects in blocks of 20, with comments and skipped blocks between them: 2,001 lines.
std::wstring MakeSkin(int* lines, int* objects) {
  // Three headings with one value line each make the six lines counted below. They are not counted
  // as objects.
  std::wstring skin = L";TITLE\nBenchmark\n;WIDTH\n240\n;HEIGHT\n600\n";
  *lines = 6;
  *objects = 0;
  // Each call counts as one object, and blockLines is given by hand: it must equal the number of
  // line breaks in the block, the closing blank line included, or the reported line count is
  // wrong.
  auto add = [&](const std::wstring& block, int blockLines) {
    skin += block;
    *lines += blockLines;
    ++*objects;
  };
  // A round adds 6 comment lines, 40 skipped lines and 87 lines in 20 objects, 133 in all; 15
  // rounds and the 6 heading lines give 2,001.
  for (int block = 0; block < 15; ++block) {
    skin += L"-- block " + std::to_wstring(block) + L": current conditions and five days\n";
    skin +=
        L"-- every value in the units of the skin\n// positions at 96 dpi\n-| kept for the tool\n--- end\n";
    skin += L"-- the blocks below repeat for the next periods\n";
    *lines += 6;
    // Appended without add, so these raise the line count but not the object count.
    for (int skipped = 0; skipped < 2; ++skipped) {  // objects switched off, as authors leave them
      skin += L"-;TEXT\n";
      for (int i = 0; i < 18; ++i) skin += L"#OLD-TOKEN-" + std::to_wstring(i) + L"# 0,0,10,10\n";
      skin += L"\n";
      *lines += 20;
    }
    add(L";CURRENT\n0\n", 2);
    // The texts differ in content and place: i = 5 gives the position 50,50%+5,W-20,18,LV.
    for (int i = 0; i < 6; ++i)
      add(L";TEXT\n#TEMP# #CITY# " + std::to_wstring(i) + L"\n" + std::to_wstring(i * 10) + L",50%+" +
              std::to_wstring(i) +
              L",W-20,18,LV\nTahoma, 10, BOLD SHADOW GLOW-255-255-255, 20-40-60\nunused\n\n",
          6);
    add(L";IMAGE\n#ICON-LARGE,#ICON-HUGE\n10,10,64,64,CB\nROTATE-WINDDIR 0 360\n\n", 5);
    add(L";DRAW\nRECT PENCOLOR-255-0-0 BRUSHCOLOUR-0-0-255 ALPHA-50\n0,0,W,H-4\n\n", 4);
    add(L";FORECAST-HOURLY\n48,0,5,3,0\n\n", 3);
    for (int i = 0; i < 3; ++i) add(L";TIME DAYOFWEEK-STRING\n5,5,40,12,C\nTahoma, 8, NORMAL, TODAY\n\n", 4);
    add(L";FORECAST-END\n\n", 2);
    add(L";GRAPH\nTEMP 48HOURS LEGEND COLOUR-255-0-0\n0,100,W,80\n\n", 4);
    // The condition and the text under it go in with one call, so they count as one object.
    add(L";IF-TEMP > 20\n;TEXT\nWarm\n0,0,50,10\nTahoma,9,BOLD,255-0-0\n\n", 6);
    add(L";TOUCH\n0,0,W,40\n#CITYCODE#.nbc\n\n", 4);
    add(L";UP\n0,0,16,16\nup.png\n\n", 4);
    add(L";LOCATION-NEXT\n\n", 2);
    add(L";CUSTOM ABSOLUTE\n0,300\n\n", 3);
  }
  return skin;
}

// Owns a temporary folder that serves as the device root, and deletes it at the end.
class SkinFile {
 public:
  explicit SkinFile(bool utf16) {
    root_ =
        std::filesystem::temp_directory_path() / ("nb_bench_skin_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root_);
    plat::SetDeviceRoot(root_);
    const std::wstring skin = MakeSkin(&lines, &objects);
    // Binary mode keeps line ends and UTF-16 bytes as they are. The stream is local, so the file
    // is flushed and closed before the constructor returns and the skin can be loaded.
    std::ofstream out(root_ / "bench.nbc", std::ios::binary);
    if (utf16) {
      const std::vector<std::uint8_t> bytes = plat::WideToUtf16Le(skin, true);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    } else {
      out << plat::WideToUtf8(skin);
    }
  }
  ~SkinFile() { std::filesystem::remove_all(root_); }
  int lines = 0;
  int objects = 0;

 private:
  std::filesystem::path root_;
};

void LoadSkin(benchmark::State& state, bool utf16) {
  // Equal screen and base values make the dpi ratio 1.
  g_dpiX = g_dpiY = g_dpiBase = 96;
  // Declared before the layout, so the folder is removed only after the layout is destroyed.
  const SkinFile file(utf16);
  CSkinLayout layout(nullptr, 0, nullptr);
  layout.SetSkinFile(L"\\bench.nbc", false);
  for (auto _ : state) {
    const bool loaded = layout.LoadSkin(RECT{0, 0, 240, 320}, false, false, false, false);
    benchmark::DoNotOptimize(loaded);
  }
  // The first two counters are what MakeSkin wrote; slots is the size of the layout's own object
  // list after the last load.
  state.counters["lines"] = file.lines;
  state.counters["objects"] = file.objects;
  state.counters["slots"] = static_cast<double>(layout.m_objects.size());
}

void BM_LoadSkinUtf16(benchmark::State& state) { LoadSkin(state, true); }
void BM_LoadSkin8Bit(benchmark::State& state) { LoadSkin(state, false); }

}  // namespace

BENCHMARK(BM_LoadSkinUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSkin8Bit)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
