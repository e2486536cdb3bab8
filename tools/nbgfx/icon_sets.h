// The demo icon sets, as the stand-in updater's icon installation finds them under the icon
// folder:
//   Tiny/     16 px, loose TGA files          Default/  32 px, loose PNG files
//   VGA/      64 px, an icon library          Huge/     96 px, loose PNG files
// Each set holds icons 0..47, moon phases m0..m11, wind_arrow_1..3, compass and home. Folder
// names are matched without case on the device, so "Default" is also the programs' default icon
// folder "<IconPath>\default": it holds besides the status, tab, world and sky pictures. The
// weather icons are the oxygen icon theme's status/weather-* pictures, converted here (they are
// never kept in the repository); the rest is drawn by this generator.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/nbgfx/generate.h"

namespace nbgfx {

enum class IconSetKind { LoosePng, LooseTga, Library };

struct IconSetSpec {
  const char* name;
  int size;
  IconSetKind kind;
};

const std::vector<IconSetSpec>& DemoIconSets();

// What a weather icon number shows: the oxygen picture (without "weather-" and ".png") and an
// overlay or tint of our own.
enum class IconOverlay { None, Wind, Cold, Hot, Dust, Smoke };
struct WeatherIconSource {
  int icon;
  const char* oxygen;
  IconOverlay overlay;
};
// Icons 0..47 in order.
const std::vector<WeatherIconSource>& WeatherIconSources();

// Writes the sets under `folder`; a library set's icons go to the source
// folder "<folder>.sources/<name>" (PNG/<id>.png), which nbres turns into "<name>/icons.dll".
bool GenerateIconSets(const std::filesystem::path& oxygenRoot, const WorldSources& world,
                      const std::filesystem::path& folder, std::string* error);

}  // namespace nbgfx
