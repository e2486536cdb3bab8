/*
 * Turns image bytes or an image file into pixels by recognising the format from its leading bytes
 * and handing over to the matching decoder. DecodeImageFile reads the file into memory and passes
 * it to DecodeImage, which clears the output on failure so that no partial picture gets out. Size
 * limits are shared by the whole process behind a mutex, and the format decoders can use
 * CheckDimensions and TryResize to apply them before and during allocation.
 */
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "platform/imaging/decode_internal.h"
#include "platform/imaging/imaging.h"

namespace plat {

namespace {

std::mutex g_limitsMutex;
DecodeLimits g_limits;

}  // namespace

DecodeLimits GetDecodeLimits() {
  // The limits are copied out under the lock, so a caller works with one consistent set even if
  // SetDecodeLimits runs meanwhile.
  std::lock_guard lock(g_limitsMutex);
  return g_limits;
}

void SetDecodeLimits(const DecodeLimits& limits) {
  std::lock_guard lock(g_limitsMutex);
  g_limits = limits;
}

namespace imaging_detail {

DecodeResult CheckDimensions(std::int64_t width, std::int64_t height) {
  const DecodeLimits limits = GetDecodeLimits();
  if (width < 1 || height < 1) return DecodeResult::Malformed;
  // Both sides are bounded before they are multiplied, so the product below is formed from values
  // no larger than maxSide.
  if (width > limits.maxSide || height > limits.maxSide) return DecodeResult::TooLarge;
  if (width * height > limits.maxPixels) return DecodeResult::TooLarge;
  return DecodeResult::Ok;
}

bool TryResize(std::vector<std::uint32_t>& pixels, std::size_t count) {
  try {
    // Every pixel starts as 0, which is transparent black; decoders that skip pixels depend on it.
    // A count beyond what a vector can hold throws length_error rather than bad_alloc, hence the
    // two handlers.
    pixels.assign(count, 0u);
    return true;
  } catch (const std::bad_alloc&) {
    pixels.clear();
    return false;
  } catch (const std::length_error&) {
    pixels.clear();
    return false;
  }
}

}  // namespace imaging_detail

ImageFormat DetectImageFormat(std::span<const std::uint8_t> b) {
  // Each test checks the length first, so short or empty input falls through to Unknown.
  if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return ImageFormat::Png;
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return ImageFormat::Jpeg;
  if (b.size() >= 6 && (std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0))
    return ImageFormat::Gif;
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return ImageFormat::Bmp;
  return ImageFormat::Unknown;
}

DecodeResult DecodeImage(std::span<const std::uint8_t> bytes, DecodedImage* out, bool allFrames,
                         int* frameCountOut) {
  if (out == nullptr) return DecodeResult::Malformed;
  *out = DecodedImage{};
  if (frameCountOut) *frameCountOut = 0;
  if (bytes.size() > GetDecodeLimits().maxFileBytes) return DecodeResult::TooLarge;
  DecodeResult result = DecodeResult::UnknownFormat;
  int frames = 1;
  switch (DetectImageFormat(bytes)) {
    case ImageFormat::Png:
      result = imaging_detail::DecodePng(bytes, out);
      break;
    case ImageFormat::Jpeg:
      result = imaging_detail::DecodeJpeg(bytes, out);
      break;
    case ImageFormat::Gif:
      result = imaging_detail::DecodeGif(bytes, out, allFrames, &frames);
      break;
    case ImageFormat::Bmp:
      result = imaging_detail::DecodeBmp(bytes, out);
      break;
    case ImageFormat::Unknown:
      break;
  }
  // A decoder may have filled part of the output before failing, so it is reset here.
  if (result != DecodeResult::Ok) {
    *out = DecodedImage{};
    return result;
  }
  if (frameCountOut) *frameCountOut = frames;
  return DecodeResult::Ok;
}

DecodeResult DecodeImageFile(const std::filesystem::path& hostPath, DecodedImage* out, bool allFrames,
                             int* frameCountOut) {
  if (out == nullptr) return DecodeResult::Malformed;
  *out = DecodedImage{};
  if (frameCountOut) *frameCountOut = 0;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(hostPath.c_str(), "rbe"), &std::fclose);
  if (!file) return DecodeResult::CannotOpen;
  const std::size_t maxBytes = GetDecodeLimits().maxFileBytes;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    if (got == 0) break;
    // Checked before the chunk is added, so the buffer never grows past maxBytes whatever size the
    // file turns out to have.
    if (bytes.size() + got > maxBytes) return DecodeResult::TooLarge;
    try {
      bytes.insert(bytes.end(), chunk, chunk + got);
    } catch (const std::bad_alloc&) {
      return DecodeResult::NoMemory;
    }
  }
  // A zero count from fread means either the end or a read error; this tells them apart.
  if (std::ferror(file.get())) return DecodeResult::CannotOpen;
  return DecodeImage(bytes, out, allFrames, frameCountOut);
}

HRESULT DecodeResultToHresult(DecodeResult result) {
  switch (result) {
    case DecodeResult::Ok:
      return S_OK;
    case DecodeResult::CannotOpen:
      return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    // An image over the limits is reported the same way as a failed allocation.
    case DecodeResult::TooLarge:
    case DecodeResult::NoMemory:
      return E_OUTOFMEMORY;
    case DecodeResult::UnknownFormat:
      return IMGERR_FAILLOADCODEC;
    case DecodeResult::Malformed:
    case DecodeResult::Truncated:
      break;
  }
  return E_FAIL;
}

}  // namespace plat
