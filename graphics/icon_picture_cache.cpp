/*
 * Keeps decoded pictures and found paths in two maps and calls the loader or finder only on a
 * miss. A loaded image is moved into a CIconPicture, which prepares the runs it is drawn from; a
 * turned picture starts from a copy of the upright one. Both maps count towards one limit, and
 * reaching it empties both. A returned pointer therefore holds only until the next call that may
 * add an entry, or until Clear.
 */
#include "graphics/icon_picture_cache.h"

#include <cstring>
#include <new>

bool CIconPicture::Take(CAlphaImage* from) {
  if (from == nullptr || from->IsEmpty()) return false;
  image.Clear();
  image.red = std::move(from->red);
  image.green = std::move(from->green);
  image.blue = std::move(from->blue);
  image.alpha = std::move(from->alpha);
  image.width = from->width;
  image.height = from->height;
  image.kind = from->kind;
  image.frames = from->frames;
  from->Clear();
  // The runs are built from the planes now owned by this picture, so this has to follow the moves.
  plat::PrepareAlphaRuns(image.width, image.height, image.red.get(), image.green.get(), image.blue.get(),
                         image.alpha.get(), &runs);
  return true;
}

bool CIconPicture::DrawCentred(HDC hdc, POINT centre) const {
  return plat::DrawAlphaRunsToDc(hdc, centre.x - image.width / 2, centre.y - image.height / 2, runs);
}

void CIconPictureCache::Clear() {
  m_pictures.clear();
  m_paths.clear();
}

const CIconPicture* CIconPictureCache::Keep(const std::wstring& key, std::unique_ptr<CIconPicture> picture) {
  // Tested before the insertion, so the new entry survives the clearing.
  if (Count() >= kMaxEntries) Clear();
  // The address is read before the move empties the pointer; the picture itself stays where it is
  // when the map grows.
  const CIconPicture* kept = picture.get();
  m_pictures[key] = std::move(picture);
  return kept;
}

const CIconPicture* CIconPictureCache::Get(const std::wstring& key, const Loader& load) {
  const auto found = m_pictures.find(key);
  if (found != m_pictures.end()) return found->second.get();
  CAlphaImage loaded;
  auto picture = std::make_unique<CIconPicture>();
  if (!load(&loaded) || !picture->Take(&loaded)) return nullptr;
  return Keep(key, std::move(picture));
}

const CIconPicture* CIconPictureCache::GetTurned(const std::wstring& key, int steps, const Loader& load) {
  // Key "a" with 15 steps is kept as "a@15", a turn of 90 degrees.
  const std::wstring turnedKey = key + L"@" + std::to_wstring(steps);
  const auto found = m_pictures.find(turnedKey);
  if (found != m_pictures.end()) return found->second.get();
  const CIconPicture* upright = Get(key, load);
  if (upright == nullptr) return nullptr;
  CAlphaImage turned;
  // Rotate changes its image in place, so it gets a copy and the cached upright picture stays
  // upright. The copy also matters because Keep may clear the cache, and the upright picture with
  // it.
  if (!CopyAlphaImage(upright->image, &turned)) return nullptr;
  turned.Rotate(steps);
  auto picture = std::make_unique<CIconPicture>();
  if (!picture->Take(&turned)) return nullptr;
  return Keep(turnedKey, std::move(picture));
}

const std::wstring* CIconPictureCache::FindPath(const std::wstring& key, const Finder& find) {
  const auto found = m_paths.find(key);
  if (found != m_paths.end()) return &found->second;
  std::wstring path;
  if (!find(&path)) return nullptr;
  if (Count() >= kMaxEntries) Clear();
  return &(m_paths[key] = std::move(path));
}

bool CopyAlphaImage(const CAlphaImage& from, CAlphaImage* to) {
  to->Clear();
  if (from.IsEmpty()) return true;
  const size_t n = static_cast<size_t>(from.width) * static_cast<size_t>(from.height);
  auto copy = [n](const std::unique_ptr<BYTE[]>& plane) {
    // The nothrow form gives null when memory runs out, which the test after the four copies turns
    // into a false result.
    std::unique_ptr<BYTE[]> out(new (std::nothrow) BYTE[n == 0 ? 1 : n]);
    if (out && n > 0) std::memcpy(out.get(), plane.get(), n);
    return out;
  };
  to->red = copy(from.red);
  to->green = copy(from.green);
  to->blue = copy(from.blue);
  to->alpha = copy(from.alpha);
  if (!to->red || !to->green || !to->blue || !to->alpha) {
    to->Clear();
    return false;
  }
  to->width = from.width;
  to->height = from.height;
  to->kind = from.kind;
  to->frames = from.frames;
  return true;
}
