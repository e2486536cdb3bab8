#include "tools/nbgfx/icon_sets.h"

#include <algorithm>
#include <system_error>

#include "core/view_settings.h"
#include "platform/imaging/imaging.h"
#include "tools/nbgfx/icon_pictures.h"
#include "tools/nbgfx/kit.h"
#include "tools/nbgfx/pictures.h"
#include "tools/nbgfx/world_map.h"

namespace nbgfx {

namespace {

namespace fs = std::filesystem;

constexpr int kWeatherIcons = 48;
constexpr int kMoonPhases = 12;
constexpr int kIconResourceBase = 1000;
constexpr int kMoonResourceBase = 1100;
// The set whose folder is also the default icon folder.
constexpr const char* kDefaultFolderSet = "Default";
constexpr int kJpegQuality = 90;
// The sizes the oxygen theme ships its status pictures in.
constexpr int kOxygenSizes[] = {16, 22, 32, 48, 64, 128};
// Tab pictures fill the tab strip's icon box; the tab strip keys them on green.
constexpr int kTabWidth = 17, kTabHeight = 20, kTabWidthVga = 26, kTabHeightVga = 34;
constexpr std::uint32_t kTabKey = 0x00FF00;
constexpr std::uint32_t kTabMatte = 0xE0E0E0;

struct Named {
  const char* name;
  Painter paint;
};

// Pictures of one size, square, drawn on a design canvas of `design` units.
Raster Square(int size, double design, const Painter& paint) {
  return Paint(size, size, design, design, paint);
}

class Writer {
 public:
  explicit Writer(std::string* error) : error_(error) {}

  bool Put(const Raster& picture, const fs::path& path, const char* ext) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const std::string e = ext;
    const bool ok = e == ".TGA"   ? WriteTga(picture, path)
                    : e == ".BMP" ? WriteBmp(picture, path)
                    : e == ".jpg" ? WriteJpeg(picture, path, kJpegQuality)
                                  : WritePng(picture, path);
    if (!ok && error_->empty()) *error_ = "cannot write " + path.string();
    return ok;
  }

 private:
  std::string* error_;
};

fs::path LibrarySources(const fs::path& folder, const char* set) {
  fs::path sources = folder;
  sources += ".sources";
  return sources / set;
}

const char* Extension(IconSetKind kind) { return kind == IconSetKind::LooseTga ? ".TGA" : ".PNG"; }

// The oxygen picture at `size`: its own size when shipped, else from the next larger one.
bool LoadOxygen(const fs::path& root, const char* name, int size, Raster* out, std::string* error) {
  const int* larger =
      std::find_if(std::begin(kOxygenSizes), std::end(kOxygenSizes), [&](int s) { return s >= size; });
  if (larger == std::end(kOxygenSizes)) larger = std::end(kOxygenSizes) - 1;
  const std::string folder = std::to_string(*larger) + "x" + std::to_string(*larger);
  const fs::path path = root / folder / "status" / (std::string("weather-") + name + ".png");
  plat::DecodedImage image;
  if (plat::DecodeImageFile(path, &image) != plat::DecodeResult::Ok) {
    *error = "cannot read " + path.string() + " (is oxygen-icon-theme installed?)";
    return false;
  }
  Raster raster;
  raster.width = image.width;
  raster.height = image.height;
  raster.argb = std::move(image.argb);
  *out = raster.width == size && raster.height == size ? raster : Resize(raster, size, size);
  return true;
}

// Fog and mist are pale veils in the theme: denser, and tinted for dust and smoke, so that they
// read on light backgrounds and tell apart.
void Thicken(Raster* image, std::uint32_t tint, double tintShare) {
  for (std::uint32_t& c : image->argb) {
    const double a = std::min(255.0, (c >> 24) * 1.8);
    auto channel = [&](int shift) {
      const double v = ((c >> shift) & 0xFF) * 0.82 * (1 - tintShare) + ((tint >> shift) & 0xFF) * tintShare;
      return static_cast<std::uint32_t>(std::clamp(v + 0.5, 0.0, 255.0)) << shift;
    };
    c = static_cast<std::uint32_t>(a + 0.5) << 24 | channel(16) | channel(8) | channel(0);
  }
}

bool WeatherIcon(const fs::path& root, const WeatherIconSource& source, int size, Raster* out,
                 std::string* error) {
  if (!LoadOxygen(root, source.oxygen, size, out, error)) return false;
  const std::string name = source.oxygen;
  if (name == "fog" || name == "mist") {
    if (source.overlay == IconOverlay::Dust)
      Thicken(out, 0xC9A66B, 0.55);
    else if (source.overlay == IconOverlay::Smoke)
      Thicken(out, 0x7D746C, 0.5);
    else
      Thicken(out, 0, 0);
  }
  // The theme's whites and light greys fade into light backgrounds: a faint outline keeps the
  // shapes (one pixel at 16, a little more on the larger sizes).
  AddSoftOutline(out, std::max(0.8, size / 40.0), colour::kInkSoft, 0.45);
  switch (source.overlay) {
    case IconOverlay::Wind:
      Composite(out, Square(size, 32, PaintWindStreaks));
      break;
    case IconOverlay::Cold:
      Composite(out, Square(size, 32, [](cairo_t* cr) { PaintThermometer(cr, false); }));
      break;
    case IconOverlay::Hot:
      Composite(out, Square(size, 32, [](cairo_t* cr) { PaintThermometer(cr, true); }));
      break;
    case IconOverlay::None:
    case IconOverlay::Dust:
    case IconOverlay::Smoke:
      break;
  }
  return true;
}

// Wind arrows and the compass turn about their middle pixel: odd sizes.
int OddSize(int size) { return size % 2 == 0 ? size - 1 : size; }

// The named pictures every set and the default folder hold, at the size of the set (the same
// picture under the plain and the "_vga" name: a set's pictures are its size on either screen).
std::vector<std::pair<std::string, Raster>> NamedPictures(int size) {
  std::vector<std::pair<std::string, Raster>> out;
  const int turned = OddSize(size);
  for (int strength = 0; strength < 3; ++strength)
    out.emplace_back("wind_arrow_" + std::to_string(strength + 1),
                     Square(turned, 31, [strength](cairo_t* cr) { PaintWindArrow(cr, strength); }));
  out.emplace_back("compass", Square(turned, 31, PaintCompassRose));
  out.emplace_back("home", Square(std::max(12, size * 3 / 4), 16, PaintHomeMarker));
  return out;
}

bool WriteSet(const fs::path& root, const IconSetSpec& set, const fs::path& folder, Writer* writer,
              std::string* error) {
  const fs::path here = folder / set.name;
  const char* ext = Extension(set.kind);
  const bool library = set.kind == IconSetKind::Library;
  const fs::path sources = LibrarySources(folder, set.name) / "PNG";
  for (const WeatherIconSource& source : WeatherIconSources()) {
    Raster icon;
    if (!WeatherIcon(root, source, set.size, &icon, error)) return false;
    const bool ok =
        library
            ? writer->Put(icon, sources / (std::to_string(kIconResourceBase + source.icon) + ".png"), ".PNG")
            : writer->Put(icon, here / (std::to_string(source.icon) + ext), ext);
    if (!ok) return false;
  }
  for (int phase = 0; phase < kMoonPhases; ++phase) {
    const Raster moon = Square(set.size, 32, [phase](cairo_t* cr) { PaintMoonPhase(cr, phase); });
    const bool ok =
        library ? writer->Put(moon, sources / (std::to_string(kMoonResourceBase + phase) + ".png"), ".PNG")
                : writer->Put(moon, here / ("m" + std::to_string(phase) + ext), ext);
    if (!ok) return false;
  }
  for (const auto& [name, picture] : NamedPictures(set.size)) {
    if (!writer->Put(picture, here / (name + ext), ext) ||
        !writer->Put(picture, here / (name + "_vga" + ext), ext))
      return false;
  }
  return true;
}

// The default folder's own pictures, beside the Default set's icons.
bool WriteDefaultFolder(const WorldSources& world, const fs::path& here, Writer* writer, std::string* error) {
  const Named status[] = {{"settings_updated", PaintStatusUpToDate},
                          {"settings_updating", PaintStatusUpdating},
                          {"settings_outdated", PaintStatusOutdated}};
  for (const Named& s : status) {
    if (!writer->Put(Square(16, 16, s.paint), here / (std::string(s.name) + ".PNG"), ".PNG") ||
        !writer->Put(Square(32, 16, s.paint), here / (std::string(s.name) + "_vga.PNG"), ".PNG"))
      return false;
  }
  const Named tabs[] = {{"Forecast_tab", PaintForecastView},       {"Forecasts_tab", PaintForecastsView},
                        {"mapscom_tab", PaintMapsOverviewView},    {"maps_tab", PaintMapsView},
                        {"earthquakes_tab", PaintEarthquakesView}, {"METAR_tab", PaintMetarView},
                        {"Summary_tab", PaintCustomView}};
  for (const Named& t : tabs) {
    const Raster qvga =
        KeyedBitmap(Centred(Square(16, 16, t.paint), kTabWidth, kTabHeight), kTabKey, kTabMatte);
    const Raster vga =
        KeyedBitmap(Centred(Square(26, 16, t.paint), kTabWidthVga, kTabHeightVga), kTabKey, kTabMatte);
    if (!writer->Put(qvga, here / (std::string(t.name) + ".BMP"), ".BMP") ||
        !writer->Put(vga, here / (std::string(t.name) + "_vga.BMP"), ".BMP"))
      return false;
  }

  // The earthquake map's stock maps under the calibrations of maps 0 and 1, as in the graphics
  // libraries; the METAR map's skies.
  plat::DecodedImage earth, lights;
  if (plat::DecodeImageFile(world.earth, &earth) != plat::DecodeResult::Ok ||
      plat::DecodeImageFile(world.lights, &lights) != plat::DecodeResult::Ok) {
    *error = "cannot read the world pictures";
    return false;
  }
  auto raster = [](plat::DecodedImage& image) {
    Raster r;
    r.width = image.width;
    r.height = image.height;
    r.argb = std::move(image.argb);
    return r;
  };
  const Raster earthRaster = raster(earth), lightsRaster = raster(lights);
  const CBXViewSettings defaults;
  for (const bool vga : {false, true}) {
    const int width = WorldMapWidth(vga ? Resolution::Vga : Resolution::Qvga);
    const char* suffix = vga ? "_vga.jpg" : ".jpg";
    if (!writer->Put(RenderDayMap(earthRaster, defaults.calibration[0], width),
                     here / (std::string("worldmap") + suffix), ".jpg") ||
        !writer->Put(RenderNightMap(earthRaster, lightsRaster, defaults.calibration[1], width),
                     here / (std::string("worldmap2") + suffix), ".jpg"))
      return false;
    const int scale = vga ? 2 : 1;
    if (!writer->Put(Paint(240 * scale, 300 * scale, 240, 300, PaintSkyDay),
                     here / (std::string("skyday") + suffix), ".jpg") ||
        !writer->Put(Paint(240 * scale, 300 * scale, 240, 300, PaintSkyNight),
                     here / (std::string("skynight") + suffix), ".jpg"))
      return false;
  }
  return true;
}

}  // namespace

const std::vector<IconSetSpec>& DemoIconSets() {
  static const std::vector<IconSetSpec> sets = {
      {"Tiny", 16, IconSetKind::LooseTga},
      {"Default", 32, IconSetKind::LoosePng},
      {"VGA", 64, IconSetKind::Library},
      {"Huge", 96, IconSetKind::LoosePng},
  };
  return sets;
}

const std::vector<WeatherIconSource>& WeatherIconSources() {
  using enum IconOverlay;
  static const std::vector<WeatherIconSource> sources = {
      {0, "storm", None},               // tornado
      {1, "storm", None},               // tropical storm; rain with strong wind
      {2, "storm", None},               // hurricane
      {3, "storm", None},               // severe thunderstorms
      {4, "storm", None},               // thunderstorms
      {5, "snow-rain", None},           // rain and snow
      {6, "freezing-rain", None},       // rain and sleet
      {7, "snow-rain", None},           // snow and sleet
      {8, "freezing-rain", None},       // freezing drizzle
      {9, "showers-scattered", None},   // drizzle
      {10, "freezing-rain", None},      // freezing rain
      {11, "showers-scattered", None},  // showers, light rain
      {12, "showers", None},            // rain
      {13, "snow-scattered", None},     // snow flurries
      {14, "snow-scattered", None},     // light snow showers
      {15, "snow", Wind},               // blowing snow
      {16, "snow", None},               // snow
      {17, "hail", None},               // hail
      {18, "freezing-rain", None},      // sleet
      {19, "mist", Dust},               // dust
      {20, "fog", None},                // fog
      {21, "mist", None},               // haze, mist
      {22, "fog", Smoke},               // smoke
      {23, "many-clouds", Wind},        // blustery
      {24, "many-clouds", Wind},        // windy
      {25, "overcast", Cold},           // cold
      {26, "many-clouds", None},        // cloudy
      {27, "clouds-night", None},       // mostly cloudy, night
      {28, "clouds", None},             // mostly cloudy, day
      {29, "few-clouds-night", None},   // partly cloudy, night
      {30, "few-clouds", None},         // partly cloudy, day
      {31, "clear-night", None},        // clear night
      {32, "clear", None},              // sunny
      {33, "clear-night", None},        // fair, night
      {34, "few-clouds", None},         // fair, day
      {35, "hail", None},               // rain and hail
      {36, "clear", Hot},               // hot
      {37, "storm", None},              // isolated thunderstorms
      {38, "storm", None},              // scattered thunderstorms
      {39, "storm-day", None},          // scattered thunderstorms, day
      {40, "showers-scattered", None},  // scattered showers
      {41, "snow", None},               // heavy snow
      {42, "snow-scattered", None},     // scattered snow showers
      {43, "snow", Wind},               // heavy or blowing snow, snow with strong wind
      {44, "few-clouds", None},         // partly cloudy
      {45, "storm-night", None},        // thundershowers, night
      {46, "snow-scattered", None},     // snow showers
      {47, "storm-night", None},        // isolated thundershowers, night
  };
  return sources;
}

bool GenerateIconSets(const fs::path& oxygenRoot, const WorldSources& world, const fs::path& folder,
                      std::string* error) {
  if (WeatherIconSources().size() != static_cast<size_t>(kWeatherIcons)) {
    *error = "the weather icon table must cover icons 0..47";
    return false;
  }
  // A fresh folder: the device matches names without case, so no older file may linger beside.
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  for (const IconSetSpec& set : DemoIconSets()) fs::remove_all(LibrarySources(folder, set.name), ec);
  Writer writer(error);
  for (const IconSetSpec& set : DemoIconSets())
    if (!WriteSet(oxygenRoot, set, folder, &writer, error)) return false;
  return WriteDefaultFolder(world, folder / kDefaultFolderSet, &writer, error);
}

}  // namespace nbgfx
