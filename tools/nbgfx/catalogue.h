// What the generator makes for each id of the graphics library: the painter, the size at each
// resolution and, for bitmap forms, the colour key and the matte the edges are blended over.
// The forms of each id come from graphics/resource_ids.h.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/nbgfx/kit.h"

namespace nbgfx {

enum class Resolution { Qvga, Vga };

struct PictureSpec {
  int id;
  int qvgaWidth, qvgaHeight;
  int vgaWidth, vgaHeight;
  Painter paint;                 // on a canvas of the QVGA size in design units
  std::uint32_t key = 0xFF0000;  // 0xRRGGBB
  std::uint32_t matte = 0xE9EEF3;
};

const std::vector<PictureSpec>& PictureCatalogue();

// Widths of the stock world maps; heights follow from each map's calibration.
int WorldMapWidth(Resolution resolution);

}  // namespace nbgfx
