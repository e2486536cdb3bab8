/*
 * Keeps rendered coverage of text lines under string keys and blends a kept one into a bitmap.
 * Keep stores a mask and maintains a running byte total that decides when the store is emptied;
 * Find looks a mask up without changing anything. Both return pointers still owned by the map, so
 * a later Keep or Clear can end them. BlendTextMask then lays one solid colour through the
 * coverage.
 */
#include "platform/gdi/gdi_text_masks.h"

namespace plat::gdi {
namespace {

struct ImageDeleter {
  void operator()(pixman_image_t* image) const {
    if (image) pixman_image_unref(image);
  }
};
using ImagePtr = std::unique_ptr<pixman_image_t, ImageDeleter>;

}  // namespace

TextMask::~TextMask() {
  // Runs before the members are destroyed, so the image goes while the bits it lies over still
  // exist.
  if (image) pixman_image_unref(image);
}

const TextMask* TextMasks::Find(const std::string& key) const {
  auto it = masks_.find(key);
  return it == masks_.end() ? nullptr : it->second.get();
}

std::size_t TextMasks::BytesOf(const std::string& key, const TextMask& mask) {
  return key.size() + mask.bits.size() * sizeof(std::uint32_t) + sizeof(TextMask);
}

const TextMask* TextMasks::Keep(const std::string& key, std::unique_ptr<TextMask> mask) {
  const std::size_t bytes = BytesOf(key, *mask);
  auto it = masks_.find(key);
  if (it != masks_.end()) {
    bytes_ -= BytesOf(key, *it->second);
    masks_.erase(it);
  }
  // A mask larger than kMaxBytes is still kept, alone, after the clear.
  if (bytes_ + bytes > kMaxBytes || masks_.size() >= kMaxEntries) Clear();
  bytes_ += bytes;
  return masks_.emplace(key, std::move(mask)).first->second.get();
}

void TextMasks::Clear() {
  masks_.clear();
  bytes_ = 0;
}

void BlendTextMask(const Bitmap& bitmap, const TextMask& mask, int left, int top,
                   const std::vector<RECT>& rects, COLORREF colour) {
  if (!mask.image || rects.empty()) return;
  ImagePtr target(pixman_image_create_bits(PIXMAN_x8r8g8b8, bitmap.width, bitmap.height,
                                           reinterpret_cast<std::uint32_t*>(bitmap.data), bitmap.rowBytes));
  // The 16-bit channels Cairo makes of an opaque 8-bit colour.
  const pixman_color_t c{static_cast<std::uint16_t>((colour & 0xFF) * 257),
                         static_cast<std::uint16_t>(((colour >> 8) & 0xFF) * 257),
                         static_cast<std::uint16_t>(((colour >> 16) & 0xFF) * 257), 0xFFFF};
  ImagePtr source(pixman_image_create_solid_fill(&c));
  if (!target || !source) return;
  // Where the coverage is nil the blend leaves the pixels alone: only the ink is blended.
  const RECT ink{left + mask.ink.left, top + mask.ink.top, left + mask.ink.right, top + mask.ink.bottom};
  // The mask offset follows the clipped corner: with left 10 and r.left 14, coverage is read from
  // column 4. Overlapping rects would blend their shared pixels twice.
  for (const RECT& clip : rects)
    if (RECT r; IntersectRects(&r, clip, ink))
      pixman_image_composite32(PIXMAN_OP_OVER, source.get(), mask.image, target.get(), 0, 0, r.left - left,
                               r.top - top, r.left, r.top, r.right - r.left, r.bottom - r.top);
  for (const RECT& r : rects) OpaquePixels(bitmap, r);
}

}  // namespace plat::gdi
