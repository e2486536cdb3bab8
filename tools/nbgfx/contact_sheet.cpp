/*
 * Decodes the pictures of two resource libraries into maps keyed by id and form, then draws both
 * maps side by side into one PNG with cairo. WriteContactSheet goes over the rows twice: first to
 * measure them, so that the surface can be created at its final height, then to draw them.
 * ScaleToFit and Zoom serve both passes, so a change to how pictures are scaled has to reach the
 * measuring as well as the drawing, or rows would overlap.
 */
#include "tools/nbgfx/contact_sheet.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <vector>

#include "graphics/resource_ids.h"
#include "graphics/tga_reader.h"
#include "platform/imaging/imaging.h"
#include "platform/res/res.h"
#include "tools/nbgfx/kit.h"

namespace nbgfx {

namespace {

constexpr int kMargin = 12;
constexpr int kLabelWidth = 230;
constexpr int kColumnWidth = 420;  // per resolution: the picture and its magnified copy
constexpr int kMaxShown = 300;     // larger pictures (the world maps) are shown scaled down

struct Entry {
  std::string form;
  Raster picture;
};
// (id, form) -> picture, per library.
using Library = std::map<std::pair<int, std::string>, Raster>;

// Returns false, with the error set, only when the container itself cannot be parsed. A single
// picture that fails to decode is skipped and the load still succeeds.
bool ReadLibrary(const std::filesystem::path& path, Library* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<plat::ContainerEntry> entries;
  const plat::ContainerError parsed = plat::ParseContainer(bytes, &entries);
  if (parsed != plat::ContainerError::Ok) {
    *error = path.string() + ": " + plat::ContainerErrorText(parsed);
    return false;
  }
  for (const plat::ContainerEntry& e : entries) {
    // A view into bytes, not a copy, so bytes has to stay alive and unchanged while the entries
    // are decoded.
    const std::span<const std::uint8_t> data(bytes.data() + e.offset, e.size);
    // Numeric type 2 is the Windows bitmap resource type; other entries go by their type name.
    const std::string form = e.key.type == 2 ? "BITMAP" : e.key.typeName;
    Raster r;
    if (form == "TARGA") {
      nbtga::Header h;
      if (nbtga::ReadHeader(data, &h) != nbtga::Result::Ok) continue;
      std::vector<std::uint8_t> red(static_cast<size_t>(h.width) * h.height), green(red.size()),
          blue(red.size()), alpha(red.size());
      nbtga::ReadPixels(data, h, nbtga::Planes{red.data(), green.data(), blue.data(), alpha.data()});
      r.width = h.width;
      r.height = h.height;
      // Packs the four planes as 0xAARRGGBB: alpha 255, red 16, green 32 and blue 48 become
      // 0xFF102030.
      for (size_t i = 0; i < red.size(); ++i)
        r.argb.push_back(std::uint32_t{alpha[i]} << 24 | std::uint32_t{red[i]} << 16 |
                         std::uint32_t{green[i]} << 8 | blue[i]);
    } else {
      plat::DecodedImage image;
      if (plat::DecodeImage(data, &image) != plat::DecodeResult::Ok) continue;
      r.width = image.width;
      r.height = image.height;
      r.argb = std::move(image.argb);
    }
    (*out)[{static_cast<int>(e.key.id), form}] = std::move(r);
  }
  return true;
}

// The 4-unit cells may overshoot the area, hence the clip: a width of 10 takes three columns, 12
// units, and the last 2 are cut off. Save and restore keep the clip from limiting later drawing.
void Checker(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  for (int j = 0; j * 4 < h; ++j) {
    for (int i = 0; i * 4 < w; ++i) {
      SetColour(cr, (i + j) % 2 ? 0xD8D8D8 : 0xF4F4F4);
      cairo_rectangle(cr, x + i * 4, y + j * 4, 4, 4);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

// Draws the picture at (x, y) scaled by `scale` (nearest neighbour above 1); returns its width.
double Show(cairo_t* cr, const Raster& r, double x, double y, double scale) {
  cairo_surface_t* s = ToSurface(r);
  Checker(cr, x, y, r.width * scale, r.height * scale);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  // The filter belongs to the source pattern, so it can be set only once the source is in place.
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), scale > 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(s);
  return r.width * scale;
}

// Never enlarges: a longer side up to 300 gives 1.0, while a 480x640 picture gives 300 / 640,
// about 0.47. WriteContactSheet takes a result below 1 as the sign to leave out the magnified
// copy.
double ScaleToFit(const Raster& r) {
  const int side = std::max(r.width, r.height);
  return side > kMaxShown ? static_cast<double>(kMaxShown) / side : 1.0;
}

// Integer division keeps the factor whole: a longer side of 16 gives 10, held to 4; 64 gives 2;
// above 160 the quotient 0 is raised to 1.
int Zoom(const Raster& r) { return std::clamp(160 / std::max(r.width, r.height), 1, 4); }

void Label(cairo_t* cr, double x, double y, const std::string& text, double size, std::uint32_t rgb) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  SetColour(cr, rgb);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

}  // namespace

bool WriteContactSheet(const std::filesystem::path& qvgaLibrary, const std::filesystem::path& vgaLibrary,
                       const std::filesystem::path& output, std::string* error) {
  Library qvga, vga;
  if (!ReadLibrary(qvgaLibrary, &qvga, error) || !ReadLibrary(vgaLibrary, &vga, error)) return false;

  // Rows in id order; each row as tall as its tallest shown picture.
  struct Row {
    std::pair<int, std::string> key;
    int height;
  };
  std::vector<Row> rows;
  // Row keys come from the high-resolution library, so "missing" can appear only in the
  // normal-resolution column.
  for (const auto& [key, picture] : vga) {
    double tallest = 0;
    for (const Library* lib : {&qvga, &vga}) {
      auto it = lib->find(key);
      if (it == lib->end()) continue;
      const Raster& r = it->second;
      const double fit = ScaleToFit(r);
      // A picture that fits is measured by its magnified copy, the taller of the two. At 32x32 the
      // zoom is 4, so it needs 128, and the row becomes 138 high.
      tallest = std::max(tallest, fit < 1 ? r.height * fit : static_cast<double>(r.height * Zoom(r)));
    }
    rows.push_back({key, std::max(24, static_cast<int>(tallest) + 10)});
  }
  // Two margins plus 30 for the headings. Drawing starts at kMargin + 30, which leaves one margin
  // below the last row.
  int height = kMargin * 2 + 30;
  for (const Row& row : rows) height += row.height;
  const int width = kMargin * 2 + kLabelWidth + kColumnWidth * 2;

  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(sheet);
  SetColour(cr, 0xFFFFFF);
  cairo_paint(cr);
  Label(cr, kMargin, kMargin + 14, "id  name  (form)", 13, 0x2C3E50);
  Label(cr, kMargin + kLabelWidth, kMargin + 14, "NBResQVGA.dll: own size, magnified", 13, 0x2C3E50);
  Label(cr, kMargin + kLabelWidth + kColumnWidth, kMargin + 14, "NBResVGA.dll: own size, magnified", 13,
        0x2C3E50);

  std::map<int, std::string> names;
  for (const GraphicsResourceInfo& info : GraphicsResourceTable()) names[info.id] = info.name;
  double y = kMargin + 30;
  for (const Row& row : rows) {
    SetColour(cr, 0xE4E8EC);
    cairo_rectangle(cr, kMargin, y - 3, width - 2 * kMargin, 1);
    cairo_fill(cr);
    const auto name = names.count(row.key.first) ? names[row.key.first] : std::string("(not in the table)");
    Label(cr, kMargin, y + 12, std::to_string(row.key.first) + "  " + name, 11, 0x2C3E50);
    Label(cr, kMargin, y + 26, "(" + row.key.second + ")", 10, 0x5D6D7E);
    double x = kMargin + kLabelWidth;
    for (const Library* lib : {&qvga, &vga}) {
      auto it = lib->find(row.key);
      if (it != lib->end()) {
        const Raster& r = it->second;
        const double fit = ScaleToFit(r);
        double shown = Show(cr, r, x, y, fit);
        if (fit >= 1) Show(cr, r, x + shown + 10, y, Zoom(r));
        char size[32];
        std::snprintf(size, sizeof size, "%dx%d", r.width, r.height);
        Label(cr, x, y + row.height - 4, size, 9, 0x5D6D7E);
      } else {
        Label(cr, x, y + 12, "missing", 11, 0xD64541);
      }
      x += kColumnWidth;
    }
    y += row.height;
  }
  // The sheet holds its own reference, so it outlives the context and is released after the PNG is
  // written, whether or not that worked.
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(sheet, output.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(sheet);
  if (!ok) *error = "cannot write " + output.string();
  return ok;
}

}  // namespace nbgfx
