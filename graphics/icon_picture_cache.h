// Decoded pictures of one icon set, kept between draws: the icons of its library or files and its
// wind arrows (turned ones under their own key), each also prepared for fast blending, and the
// paths its named pictures were found at. Views draw the same few icons again and again, and
// finding, decoding and turning them costs far more than blending them.
//
// Owned by its icon set and used under the set's lock. The set clears it whenever its library or
// files may have changed (Reset, UnloadDll: a new selection, an options change, "Nimbrel Unload
// DLL Resources"). A path that could not be found, and a picture its caller asks for so, is
// remembered as missing too, so that views do not search the disk or load the graphics library
// on every draw; the cache also starts again from empty once the graphics library has been
// unloaded (UnloadGraphicsResource).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "graphics/alpha_image.h"
#include "platform/imaging/imaging.h"

// One kept picture: the image and its runs for blending (the same pixels as image.DrawAlpha).
class CIconPicture {
 public:
  // Takes the image's pixels; false when it holds none.
  bool Take(CAlphaImage* image);
  int Width() const { return image.width; }
  int Height() const { return image.height; }
  // Blended with its centre on the point.
  bool DrawCentred(HDC hdc, POINT centre) const;

  CAlphaImage image;
  plat::AlphaRuns runs;
};

class CIconPictureCache {
 public:
  // Beyond this many entries the cache starts again from empty.
  static constexpr size_t kMaxEntries = 600;

  using Loader = std::function<bool(CAlphaImage*)>;
  using Finder = std::function<bool(std::wstring*)>;

  // The picture under the key, loaded the first time; null when the load fails (the next call
  // tries again, or with keepMiss answers null until the cache is cleared).
  const CIconPicture* Get(const std::wstring& key, const Loader& load, bool keepMiss = false);
  // The picture under the key turned by steps x 6 degrees (Get, then a turned copy kept apart).
  const CIconPicture* GetTurned(const std::wstring& key, int steps, const Loader& load,
                                bool keepMiss = false);
  // The path found under the key the first time; null when find finds none (kept as missing).
  const std::wstring* FindPath(const std::wstring& key, const Finder& find);
  void Clear();
  size_t Count() const { return m_pictures.size() + m_paths.size(); }

 private:
  // Null pictures are kept misses.
  const CIconPicture* Keep(const std::wstring& key, std::unique_ptr<CIconPicture> picture);
  void ForgetAfterUnload();

  std::unordered_map<std::wstring, std::unique_ptr<CIconPicture>> m_pictures;
  std::unordered_map<std::wstring, std::wstring> m_paths;  // empty: none found
  unsigned m_resourceGeneration = 0;
};

// A copy of the planes and the fields of an image; false (copy cleared) when memory runs out.
bool CopyAlphaImage(const CAlphaImage& from, CAlphaImage* to);
