// Lines of text kept as the glyph coverage that drawing them leaves, so that drawing one again
// (a view repainted, a glow drawn at many offsets) is one blend in the text colour instead of a
// layout, a shaping pass and a glyph run. Private to platform/gdi.
//
// A mask holds what Pango and Cairo would lay on a transparent surface for the line at its cell,
// within the same bounds a direct draw is cut to; blending it in a colour with Pixman's OVER (the
// operation Cairo's glyph drawing ends in) gives the same pixels as drawing the line there. Only
// where that holds is a mask used: level text at whole-pixel positions on 32-bit top-down
// bitmaps, in grey or unsmoothed glyphs, without underline or strike-out lines and without glyphs
// the font lacks.
#pragma once

#include <pixman.h>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/gdi_object.h"

namespace plat::gdi {

struct TextMask {
  TextMask() = default;
  ~TextMask();
  TextMask(const TextMask&) = delete;
  TextMask& operator=(const TextMask&) = delete;

  int width = 0;  // the line's advance
  RECT box{};     // the bounds of a draw relative to the cell's top-left
  RECT ink{};     // the part of box with coverage, relative to box's top-left (may be empty)
  // Coverage over box (a8, over bits); null when the line must be drawn the full way.
  pixman_image_t* image = nullptr;
  std::vector<std::uint32_t> bits;
  // Drawn once so far and not rendered: a text drawn only once (a list's rows) is not worth
  // its mask.
  bool seenOnce = false;
};

class TextMasks {
 public:
  // Beyond this many bytes of coverage the masks start again from empty.
  static constexpr std::size_t kMaxBytes = std::size_t(16) << 20;
  static constexpr std::size_t kMaxEntries = 8192;

  const TextMask* Find(const std::string& key) const;
  // Keeps the mask under the key, in place of what was kept there.
  const TextMask* Keep(const std::string& key, std::unique_ptr<TextMask> mask);
  void Clear();
  std::size_t Count() const { return masks_.size(); }

 private:
  static std::size_t BytesOf(const std::string& key, const TextMask& mask);
  std::unordered_map<std::string, std::unique_ptr<TextMask>> masks_;
  std::size_t bytes_ = 0;
};

// Blends the mask in colour with its box's top-left at device (left, top) within rects (device,
// inside that box), then makes those pixels opaque as every Cairo drawing leaves them.
void BlendTextMask(const Bitmap& bitmap, const TextMask& mask, int left, int top,
                   const std::vector<RECT>& rects, COLORREF colour);

}  // namespace plat::gdi
