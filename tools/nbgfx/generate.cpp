/*
 * Walks the graphics resource table and writes a file for each form an entry asks for. World maps
 * are rendered from the two world pictures and saved as JPEG; other entries are painted from their
 * catalogue spec and saved as PNG, TGA or BMP. The first failure ends the run with an error text,
 * and files written before it stay in the folder.
 */
#include "tools/nbgfx/generate.h"

#include <system_error>

#include "core/view_settings.h"
#include "graphics/resource_ids.h"
#include "platform/imaging/imaging.h"
#include "tools/nbgfx/world_map.h"

namespace nbgfx {

namespace {

constexpr int kWorldMapQuality = 88;

bool LoadRaster(const std::filesystem::path& path, Raster* out, std::string* error) {
  plat::DecodedImage image;
  if (plat::DecodeImageFile(path, &image) != plat::DecodeResult::Ok) {
    *error = "cannot read " + path.string();
    return false;
  }
  out->width = image.width;
  out->height = image.height;
  out->argb = std::move(image.argb);
  return true;
}

// Returns nullptr when the catalogue has no such id, which the caller reports as an error.
const PictureSpec* FindSpec(int id) {
  for (const PictureSpec& spec : PictureCatalogue()) {
    if (spec.id == id) return &spec;
  }
  return nullptr;
}

std::filesystem::path FileFor(const std::filesystem::path& folder, const char* type, int id,
                              const char* ext) {
  return folder / type / (std::to_string(id) + ext);
}

}  // namespace

bool GenerateLibrarySources(Resolution resolution, const WorldSources& world,
                            const std::filesystem::path& folder, std::string* error) {
  std::error_code ec;
  // Deletes whatever the folder held, so files of resources no longer in the table cannot remain
  // among the new ones.
  std::filesystem::remove_all(folder, ec);
  for (const char* type : {"PNG", "TARGA", "BITMAP", "JPEG"})
    std::filesystem::create_directories(folder / type, ec);

  Raster earth, lights;
  bool worldLoaded = false;
  for (const GraphicsResourceInfo& info : GraphicsResourceTable()) {
    if (info.forms & kFormJpeg) {
      // The world pictures are read at the first JPEG entry and reused for later ones; a table
      // without JPEG entries never opens them.
      if (!worldLoaded &&
          !(LoadRaster(world.earth, &earth, error) && LoadRaster(world.lights, &lights, error)))
        return false;
      worldLoaded = true;
      const int map = info.id == IDR_WORLD_MAP_DAY ? 0 : 1;
      const CEarthquakeMapCalibration& calibration = g_viewSettings.calibration[map];
      const Raster picture = map == 0 ? RenderDayMap(earth, calibration, WorldMapWidth(resolution))
                                      : RenderNightMap(earth, lights, calibration, WorldMapWidth(resolution));
      if (!WriteJpeg(picture, FileFor(folder, "JPEG", info.id, ".jpg"), kWorldMapQuality)) {
        *error = "cannot write world map " + std::to_string(info.id);
        return false;
      }
      // An entry with the JPEG form ends here, so it needs no catalogue spec.
      continue;
    }
    const PictureSpec* spec = FindSpec(info.id);
    if (spec == nullptr) {
      *error = "no painter for resource " + std::to_string(info.id);
      return false;
    }
    const bool vga = resolution == Resolution::Vga;
    // The normal-resolution size is passed as the design canvas at both resolutions, so one
    // painter serves both and only the pixel size differs.
    const Raster picture =
        Paint(vga ? spec->vgaWidth : spec->qvgaWidth, vga ? spec->vgaHeight : spec->qvgaHeight,
              spec->qvgaWidth, spec->qvgaHeight, spec->paint);
    // Forms are bit flags, so one painted picture can go to several files; after a failed write
    // the remaining ones are not tried.
    bool ok = true;
    if (info.forms & kFormPng) ok = ok && WritePng(picture, FileFor(folder, "PNG", info.id, ".png"));
    if (info.forms & kFormTarga) ok = ok && WriteTga(picture, FileFor(folder, "TARGA", info.id, ".tga"));
    if (info.forms & kFormBitmap)
      ok = ok &&
           WriteBmp(KeyedBitmap(picture, spec->key, spec->matte), FileFor(folder, "BITMAP", info.id, ".bmp"));
    if (!ok) {
      *error = "cannot write resource " + std::to_string(info.id);
      return false;
    }
  }
  return true;
}

}  // namespace nbgfx
