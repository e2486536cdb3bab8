// The METAR map's sky picture, decoded and scaled once and kept: a rebuild of the map after new
// data or another selection shows the same picture at the same size.
//
// The kept picture belongs to the file's path, write time and size and to the size it was scaled
// to; any change of these loads the file again. One picture is kept (day and night change twice a
// day). Used under the view's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/my_hdc.h"
#include "platform/imaging/nbimg.h"

class MetarSkyPicture {
 public:
  // The file at path scaled to width x height in picture, and drawn at (0, 0) into background
  // (made with reference's format, transparent background mode). False when the file cannot be
  // loaded: picture is then as its Load left it and background is not made.
  bool Load(HDC reference, const std::wstring& path, int width, int height, CxImage* picture,
            TMyHdc* background);
  void Clear() { kept_.reset(); }
  bool Holds() const { return kept_ != nullptr; }

 private:
  struct Kept {
    std::wstring path;
    std::uint64_t writeTime = 0;
    std::uint64_t fileSize = 0;
    int width = 0;
    int height = 0;
    CxImage picture;
    TMyHdc drawn;
  };
  std::unique_ptr<Kept> kept_;
};
