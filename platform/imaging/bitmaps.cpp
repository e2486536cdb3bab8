// Bitmap files and bitmap resources as GDI bitmaps.
#include "platform/gdi/gdi_internal.h"
#include "platform/imaging/imaging.h"
#include "platform/res/res.h"
#include "platform/sys/device_paths.h"

namespace {

// Device bitmaps carry no alpha: colour keys compare against the stored colours.
HBITMAP OpaqueBitmap(plat::DecodedImage& picture) {
  // Changes the decoded picture in place: 0x80FF0000 becomes 0xFFFF0000, the colour bits
  // untouched.
  for (auto& p : picture.argb) p |= 0xFF000000u;
  return plat::gdi::CreateBitmapFromPixels(picture.width, picture.height, picture.argb.data());
}

}  // namespace

HBITMAP SHLoadDIBitmap(LPCWSTR fileName) {
  std::filesystem::path host;
  if (fileName == nullptr || !plat::ResolveDevicePath(fileName, &host)) return nullptr;
  plat::DecodedImage picture;
  // A file that decodes well in another format, such as PNG, still gives null here.
  if (plat::DecodeImageFile(host, &picture) != plat::DecodeResult::Ok ||
      picture.format != plat::ImageFormat::Bmp)
    return nullptr;
  return OpaqueBitmap(picture);
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  // The format is not tested as it is in SHLoadDIBitmap, so whatever DecodeImage can read is
  // accepted. An empty resource returns before the SetLastError call below, which is reached on a
  // decode failure.
  const auto bytes = plat::ResourceBytes(instance, name, RT_BITMAP);
  if (bytes.empty()) return nullptr;
  plat::DecodedImage picture;
  if (plat::DecodeImage(bytes, &picture) != plat::DecodeResult::Ok) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return OpaqueBitmap(picture);
}
