/*
 * Encodes 32-bit images as JPEG, BMP or PNG and puts files in place through a temporary name. The
 * encoders first check with HasPixels that the buffer matches the stated size. WriteBmpFile
 * encodes to memory and passes the bytes to WriteFileBytes, while WritePngFile lets the platform
 * save a bitmap straight to the temporary file. Both end in MoveIntoPlace, so a half-written file
 * never appears under the final name.
 */
#include "tools/nbupdater/image_files.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/imaging/jpeg_writer.h"
#include "platform/ipc/thread.h"

namespace nbupdater {

namespace {

// Unique per process and call, so that two writers of one name never share a temporary file.
std::filesystem::path TempName(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = path;
  // += extends the file name and adds no folder level: "a.png" becomes something like
  // "a.png.1234-0.part". It stays beside its target, so the rename does not cross file systems.
  temp += "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter.fetch_add(1)) + ".part";
  return temp;
}

bool MoveIntoPlace(const std::filesystem::path& temp, const std::filesystem::path& path) {
  std::error_code ec;
  // The rename replaces a file already there under that name.
  std::filesystem::rename(temp, path, ec);
  if (ec) std::filesystem::remove(temp, ec);
  return !ec;
}

void PutLe(std::vector<unsigned char>* out, std::uint32_t v, int bytes) {
  // Low byte first: 54 in 4 bytes is 36 00 00 00 in hex. bytes must not exceed 4, as shifting a
  // 32-bit value by 32 is undefined.
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<unsigned char>(v >> (8 * i)));
}

bool HasPixels(const Image& image) {
  // Both sides are tested as positive before the casts, and the product is taken in size_t so that
  // it does not overflow an int.
  return image.width > 0 && image.height > 0 &&
         image.argb.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

}  // namespace

bool EncodeJpegImage(const Image& image, std::vector<unsigned char>* out, int quality) {
  out->clear();
  // The width limit keeps the row length, width * 4, within an int.
  if (!HasPixels(image) || image.width > INT_MAX / 4) return false;
  return SUCCEEDED(plat::EncodeJpeg(reinterpret_cast<const BYTE*>(image.argb.data()), image.width,
                                    image.height, image.width * 4, quality, out));
}

bool WriteFileBytes(const std::vector<unsigned char>& bytes, const std::filesystem::path& hostPath) {
  if (hostPath.empty()) return false;
  const std::filesystem::path temp = TempName(hostPath);
  {
    // The block closes the stream before the move, so that buffered bytes are written out by then.
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
      // Closed first, because some systems refuse to remove an open file.
      file.close();
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  return MoveIntoPlace(temp, hostPath);
}

bool WritePngFile(const Image& image, const std::filesystem::path& hostPath) {
  if (!HasPixels(image)) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = -image.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) return false;
  // Rows of 32-bit pixels need no padding, so the whole picture is copied at once. The bits belong
  // to the bitmap and go with DeleteObject.
  std::memcpy(bits, image.argb.data(), image.argb.size() * sizeof(std::uint32_t));
  const std::filesystem::path temp = TempName(hostPath);
  const bool ok = plat::SaveBitmapPng(bitmap, temp);
  DeleteObject(bitmap);
  return ok && MoveIntoPlace(temp, hostPath);
}

bool EncodeBmpImage(const Image& image, std::vector<unsigned char>* out) {
  out->clear();
  if (!HasPixels(image)) return false;
  // Rows are rounded up to a multiple of 4 bytes: a width of 5 gives 15, plus 3 is 18, masked to
  // 16. With 2 rows that makes 32 pixel bytes and a file of 86.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) * 3 + 3) & ~3u;
  const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(image.height);
  out->reserve(54 + pixelBytes);
  out->push_back('B');
  out->push_back('M');
  // The 54 bytes before the pixels are the 14-byte file header and the 40-byte info header. The
  // fields must be written in exactly this order.
  PutLe(out, 54 + pixelBytes, 4);
  PutLe(out, 0, 4);
  PutLe(out, 54, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<std::uint32_t>(image.width), 4);
  PutLe(out, static_cast<std::uint32_t>(image.height), 4);
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  PutLe(out, 0, 4);
  PutLe(out, pixelBytes, 4);
  PutLe(out, 3780, 4);  // 96 dpi
  PutLe(out, 3780, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  // The height in the header is positive, which means bottom-up, so the last row goes out first.
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p =
          image.argb[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
      // Blue, green, red; the alpha in the top byte is dropped.
      out->push_back(static_cast<unsigned char>(p));
      out->push_back(static_cast<unsigned char>(p >> 8));
      out->push_back(static_cast<unsigned char>(p >> 16));
    }
    // Fills the row up to rowBytes, one byte for a width of 5; without it the later rows would
    // shift.
    for (std::uint32_t pad = static_cast<std::uint32_t>(image.width) * 3; pad < rowBytes; ++pad)
      out->push_back(0);
  }
  return true;
}

bool WriteBmpFile(const Image& image, const std::filesystem::path& hostPath) {
  std::vector<unsigned char> bytes;
  // Nothing is written to disk when the encoding fails.
  return EncodeBmpImage(image, &bytes) && WriteFileBytes(bytes, hostPath);
}

}  // namespace nbupdater
