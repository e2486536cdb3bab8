// GIF through giflib's record reader, so that every frame's size is checked before its pixels
// are taken, frames that are not wanted are skipped undecoded, and the frames are composed the
// way an animation shows them (disposal and transparency).
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/imaging/decode_internal.h"

namespace plat::imaging_detail {

namespace {

// Cursor over the caller's bytes. ReadBytes advances position by no more than what is left, so
// position never passes size and the subtraction there cannot wrap. The bytes are not copied and
// must outlive the gif handle.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position;
};

// Near the end of the data this hands over what is left and returns the shorter count. giflib
// takes that as a failed read, which is how a cut file comes out of FailureOf as Truncated.
int ReadBytes(GifFileType* gif, GifByteType* buffer, int count) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  if (count <= 0) return 0;
  const std::size_t left = reader->size - reader->position;
  const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(count));
  std::memcpy(buffer, reader->data + reader->position, n);
  reader->position += n;
  return static_cast<int>(n);
}

// Lets the unique_ptr in DecodeGif close the handle on each early return. The close error is
// dropped because the result is settled by then.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// Filled from a graphics control extension, which precedes the image it governs. The default -1
// matches no pixel, since indices run from 0 to 255.
struct FrameControl {
  int disposal = 0;
  int transparentIndex = -1;
};

DecodeResult FailureOf(const GifFileType* gif) {
  switch (gif->Error) {
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_EOF_TOO_SOON:
      return DecodeResult::Truncated;
    case D_GIF_ERR_NOT_ENOUGH_MEM:
      return DecodeResult::NoMemory;
    default:
      return DecodeResult::Malformed;
  }
}

// Walks the current image's compressed sub-blocks to their end without decompressing them. block
// turns null at the terminator; stopping sooner would leave the next record read starting inside
// pixel data.
bool SkipCode(GifFileType* gif) {
  int codeSize = 0;
  GifByteType* block = nullptr;
  if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
  while (block != nullptr)
    if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
  return true;
}

}  // namespace

DecodeResult DecodeGif(std::span<const std::uint8_t> bytes, DecodedImage* out, bool allFrames,
                       int* frameCount) {
  const DecodeLimits limits = GetDecodeLimits();
  Reader reader{bytes.data(), bytes.size(), 0};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadBytes, &error));
  // Without a handle there is no gif->Error to ask, so the code comes from the out parameter and
  // FailureOf cannot be used.
  if (!gif) return error == D_GIF_ERR_READ_FAILED ? DecodeResult::Truncated : DecodeResult::Malformed;

  int canvasW = gif->SWidth;
  int canvasH = gif->SHeight;
  std::vector<std::uint32_t> canvas;
  std::vector<std::uint32_t> previous;
  std::vector<GifPixelType> line;
  std::int64_t storedPixels = 0;
  FrameControl control;
  int frames = 0;
  bool canvasReady = false;

  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    // A file cut between frames is refused too: without its trailer there is no telling.
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return FailureOf(gif.get());
    if (record == TERMINATE_RECORD_TYPE) break;
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return FailureOf(gif.get());
      // ext[0] is the payload length, so it must be at least 4 before ext[4] is read. A flags byte
      // of 9 (binary 1001) gives disposal 2 and makes ext[4] the transparent index.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 4) {
        control.disposal = (ext[1] >> 2) & 7;
        control.transparentIndex = (ext[1] & 1) ? ext[4] : -1;
      }
      while (ext != nullptr)
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return FailureOf(gif.get());
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) return DecodeResult::Malformed;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return FailureOf(gif.get());
    // Skipped frames count as well, so frameCount is the file's total even when only the first
    // frame is kept.
    if (++frames > limits.maxFrames) return DecodeResult::TooLarge;
    const GifImageDesc& desc = gif->Image;
    const DecodeResult frameSized = CheckDimensions(desc.Width, desc.Height);
    if (frameSized != DecodeResult::Ok) return frameSized;

    if (!canvasReady) {
      // An empty logical screen falls back to the first frame's extent: Left 10 and Width 100 give
      // a canvas 110 wide. Later frames are clipped to that size.
      if (canvasW <= 0 || canvasH <= 0) {
        canvasW = desc.Left + desc.Width;
        canvasH = desc.Top + desc.Height;
      }
      const DecodeResult sized = CheckDimensions(canvasW, canvasH);
      if (sized != DecodeResult::Ok) return sized;
      if (!TryResize(canvas, static_cast<std::size_t>(canvasW) * canvasH)) return DecodeResult::NoMemory;
      canvasReady = true;
    }
    const bool wanted = frames == 1 || allFrames;
    if (!wanted) {
      if (!SkipCode(gif.get())) return FailureOf(gif.get());
      control = FrameControl{};
      continue;
    }
    // Each kept frame is stored as a full canvas however small its own rectangle is, so the
    // running total grows by the canvas area: ten frames on 1000 x 1000 count as 10,000,000
    // pixels.
    storedPixels += static_cast<std::int64_t>(canvasW) * canvasH;
    if (storedPixels > limits.maxPixels) return DecodeResult::TooLarge;

    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr) return DecodeResult::Malformed;
    try {
      line.resize(static_cast<std::size_t>(desc.Width));
      // The snapshot has to be taken before any row is drawn, as disposal 3 brings back what was
      // there before this frame.
      if (control.disposal == 3) previous = canvas;
    } catch (const std::bad_alloc&) {
      return DecodeResult::NoMemory;
    }

    // Rows in file order; interlaced files send every 8th row, then the 4th, 2nd and 1st.
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    // With a height of 10 the passes deliver rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7
    // and 9.
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      const int start = desc.Interlace ? kStart[pass] : 0;
      const int step = desc.Interlace ? kStep[pass] : 1;
      for (int row = start; row < desc.Height; row += step) {
        // The row is read even when it falls outside the canvas, because the decoder hands out
        // rows strictly in sequence.
        if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return FailureOf(gif.get());
        const long long y = static_cast<long long>(desc.Top) + row;
        if (y < 0 || y >= canvasH) continue;
        std::uint32_t* dest = canvas.data() + y * canvasW;
        for (int col = 0; col < desc.Width; ++col) {
          const long long x = static_cast<long long>(desc.Left) + col;
          if (x < 0 || x >= canvasW) continue;
          const int index = line[static_cast<std::size_t>(col)];
          // A transparent pixel leaves the earlier frames' colour showing through.
          if (index == control.transparentIndex) continue;
          if (index >= map->ColorCount) {
            dest[x] = 0;
            continue;
          }
          const GifColorType& c = map->Colors[index];
          dest[x] = 0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
        }
      }
    }

    try {
      // The canvas is copied out before disposal changes it, so each stored frame is the complete
      // picture as shown.
      if (frames == 1)
        out->argb = canvas;
      else
        out->moreFrames.push_back(canvas);
    } catch (const std::bad_alloc&) {
      return DecodeResult::NoMemory;
    }

    // What the next frame starts from.
    if (control.disposal == 2) {
      // Disposal 2 clears just this frame's rectangle, clipped to the canvas, to transparent.
      for (int row = 0; row < desc.Height; ++row) {
        const long long y = static_cast<long long>(desc.Top) + row;
        if (y < 0 || y >= canvasH) continue;
        const long long x0 = std::max<long long>(0, desc.Left);
        const long long x1 = std::min<long long>(canvasW, static_cast<long long>(desc.Left) + desc.Width);
        for (long long x = x0; x < x1; ++x) canvas[static_cast<std::size_t>(y * canvasW + x)] = 0;
      }
    } else if (control.disposal == 3 && !previous.empty()) {
      // The drawn canvas ends up in previous, where the next disposal 3 frame overwrites it.
      canvas.swap(previous);
    }
    control = FrameControl{};
  }

  if (frames == 0) return DecodeResult::Malformed;
  out->width = canvasW;
  out->height = canvasH;
  out->format = ImageFormat::Gif;
  out->hasAlpha =
      std::any_of(out->argb.begin(), out->argb.end(), [](std::uint32_t p) { return (p >> 24) != 0xFF; });
  *frameCount = frames;
  return DecodeResult::Ok;
}

}  // namespace plat::imaging_detail
