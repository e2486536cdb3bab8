/*
 * Load stamps the file first, then either copies both outputs from the kept entry or decodes,
 * scales and draws the file and keeps copies. Because the stamp precedes decoding, a file replaced
 * in between is kept under its old stamp and loaded again next time.
 */
#include "views/metar_sky_picture.h"

#include <new>

#include "platform/sys/files.h"
#include "platform/sys/scoped.h"

namespace {

// The file's last write time and size; false when it cannot be opened.
bool FileStamp(const std::wstring& path, std::uint64_t* writeTime, std::uint64_t* size) {
  const plat::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  FILETIME written{};
  DWORD sizeHigh = 0;
  const DWORD sizeLow = GetFileSize(file.Get(), &sizeHigh);
  // INVALID_FILE_SIZE can also be the low half of a real size, so the last error decides.
  if (!GetFileTime(file.Get(), nullptr, nullptr, &written) ||
      (sizeLow == INVALID_FILE_SIZE && GetLastError() != NO_ERROR))
    return false;
  *writeTime = (static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  *size = (static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow;
  return true;
}

}  // namespace

bool MetarSkyPicture::Load(HDC reference, const std::wstring& path, int width, int height, CxImage* picture,
                           TMyHdc* background) {
  std::uint64_t writeTime = 0;
  std::uint64_t fileSize = 0;
  const bool stamped = FileStamp(path, &writeTime, &fileSize);
  if (stamped && kept_ && kept_->path == path && kept_->writeTime == writeTime &&
      kept_->fileSize == fileSize && kept_->width == width && kept_->height == height) {
    *picture = kept_->picture;
    // True only promises the picture; background may lack a bitmap when Create fails.
    if (!background->Create(reference, width, height)) return true;
    SetBkMode(background->hdc, TRANSPARENT);
    BitBlt(background->hdc, 0, 0, width, height, kept_->drawn.hdc, 0, 0, SRCCOPY);
    return true;
  }
  // Dropped before loading, so a failed load leaves nothing kept.
  kept_.reset();
  if (!picture->Load(path.c_str(), CxImage::DecodeImageFormatType(path.c_str()))) return false;
  picture->Resample(width, height);
  if (!background->Create(reference, width, height)) return true;
  SetBkMode(background->hdc, TRANSPARENT);
  picture->Blt(background->hdc, 0, 0);
  // Without a stamp a later change of the file could not be noticed, so nothing is kept.
  if (!stamped) return true;
  auto kept =
      std::unique_ptr<Kept>(new (std::nothrow) Kept{path, writeTime, fileSize, width, height, *picture, {}});
  if (!kept || !kept->drawn.Create(reference, width, height)) return true;
  BitBlt(kept->drawn.hdc, 0, 0, width, height, background->hdc, 0, 0, SRCCOPY);
  // Stored only once drawn exists, which the copy above relies on.
  kept_ = std::move(kept);
  return true;
}
