// Decoded pictures of one icon set, kept between draws: the icons of its library or files and its
// wind arrows (turned ones under their own key), each also prepared for fast blending, and the
// paths its named pictures were found at. Views draw the same few icons again and again, and
// finding, decoding and turning them costs far more than blending them.
//
// Owned by its icon set and used under the set's lock. The set clears it whenever its library or
// files may have changed (Reset, UnloadDll: a new selection, an options change, "Nimbrel Unload
// DLL Resources").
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

  // The picture under the key, loaded the first time; null when the load fails (a failure is not
  // kept: the next draw tries again).
  const CIconPicture* Get(const std::wstring& key, const Loader& load);
  // The picture under the key turned by steps x 6 degrees (Get, then a turned copy kept apart).
  const CIconPicture* GetTurned(const std::wstring& key, int steps, const Loader& load);
  // The path found under the key the first time; null when find finds none (not kept).
  const std::wstring* FindPath(const std::wstring& key, const Finder& find);
  void Clear();
  size_t Count() const { return m_pictures.size() + m_paths.size(); }

 private:
  const CIconPicture* Keep(const std::wstring& key, std::unique_ptr<CIconPicture> picture);

  std::unordered_map<std::wstring, std::unique_ptr<CIconPicture>> m_pictures;
  std::unordered_map<std::wstring, std::wstring> m_paths;
};

// A copy of the planes and the fields of an image; false (copy cleared) when memory runs out.
bool CopyAlphaImage(const CAlphaImage& from, CAlphaImage* to);
