// The maps view's cache: what GenerateCache makes (the white cache, the rendered map, the banners
// and the strip), the frame decode and stretch, and the paint that puts them together.
#include "views/nb_console_view_maps.h"

#include <algorithm>
#include <cmath>

#include "core/auto_lock.h"
#include "core/date_time.h"
#include "core/language.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/string_ids.h"
#include "graphics/alpha_image.h"
#include "graphics/my_font.h"
#include "graphics/resource_ids.h"
#include "platform/imaging/nbimg.h"
#include "platform/sys/system_time.h"
#include "views/maps_animation.h"
#include "views/maps_view_geometry.h"
#include "views/view_helpers.h"
#include "views/wait_cursor.h"
#include "weatherdata/location_list.h"
#include "weatherdata/nb_map_image.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
// A COLORREF keeps red in its lowest byte, so this value is full red, not blue.
constexpr COLORREF kProgressRed = 0x0000FF;
constexpr float kBannerFont = -8.0f;
constexpr float kNoMapFont = -10.0f;

// FillRect leaves out the right and bottom edges, so rectangles that share an edge value neither
// overlap nor leave a gap. The brush lives for one call.
void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// A frame one pixel (scaled) wide just inside the rectangle.
void FrameInside(HDC dc, const RECT& r, COLORREF colour) {
  const int tx = MapsPxX(1), ty = MapsPxY(1);
  FillSolid(dc, RECT{r.left, r.top, r.right, r.top + ty}, colour);
  FillSolid(dc, RECT{r.left, r.bottom - ty, r.right, r.bottom}, colour);
  FillSolid(dc, RECT{r.left, r.top, r.left + tx, r.bottom}, colour);
  FillSolid(dc, RECT{r.right - tx, r.top, r.right, r.bottom}, colour);
}

// A null location counts as zero maps, because the loop condition tests the pointer before it
// reads NumberOfMaps.
int CountEnabledMaps(const CWeatherForecast* location) {
  int count = 0;
  for (int i = 0; location != nullptr && i < location->NumberOfMaps; ++i) count += location->IsMapEnabled(i);
  return count;
}

}  // namespace

// ---- lifecycle ---------------------------------------------------------------------------------

CNBConsoleViewMaps::~CNBConsoleViewMaps() {
  // The animation ends before the bitmaps go, so that no frame is asked for while they are being
  // released.
  StopAnimation();
  Reset(kChangeEverything);
}

// Frees the bitmaps whenever the view is dirty after the reason is weighed, so a dirty mark left
// by an earlier change also lets an unrelated reason through. GenerateCache calls this with the
// view lock held and FreeCache takes it once more, so the lock must allow nested entry by one
// thread.
void CNBConsoleViewMaps::Reset(int reason) {
  SetDirty(true, reason);
  if (!IsDirty()) return;
  CAutoLock guard(lock);
  FreeBanners();
  FreeCache(-1, -1);
  for (TMyHdc*& image : m_controlImages) {
    delete image;
    image = nullptr;
  }
  // -1 means no frame chosen: LoadFrameImage then starts from the map's own current frame.
  g_animFrameIndex = -1;
}

// Both arguments are ignored and everything listed is dropped. The dirty mark is not needed for a
// rebuild: without a valid m_cache the next GenerateCache finds sameSize false and goes to
// RebuildAll. The banners and control pictures stay; Reset frees those.
void CNBConsoleViewMaps::FreeCache(int, int) {
  CAutoLock guard(lock);
  m_cache.Release();
  m_compose.Release();
  m_renderedMap.Release();
  m_strip.Release();
  g_animFrameImage.Release();
  m_stripX = m_stripY = 0;
  m_firstVisibleThumbnail = 0;
}

void CNBConsoleViewMaps::ReleaseCaches() { ReleaseCachesByReset(); }

void CNBConsoleViewMaps::SaveState() {
  CAutoLock locations(g_csLocations);
  if (CNBMapImage* map = HeldSelectedMap()) map->SaveDisplaySettings();
}

// Clearing ignores the reason. When setting, the named reasons mark the view for any location,
// while another non-negative reason is a location index: a view on location 2 reacts to 2 and not
// to 3, and a view without a location (-1) reacts to each of them.
void CNBConsoleViewMaps::SetDirty(bool value, int reason) {
  if (!value) {
    dirty = false;
    return;
  }
  switch (reason) {
    case kChangeImagesAndMaps:
    case kChangeOneLocationWeather:
    case kChangeEverythingOwn:
    case kChangeEverything:
      dirty = true;
      return;
    default:
      if (reason >= 0 && (m_locationIndex < 0 || reason == m_locationIndex)) dirty = true;
      return;
  }
}

// ---- what the view shows -----------------------------------------------------------------------

CWeatherForecast* CNBConsoleViewMaps::HeldLocation() const {
  if (m_location == nullptr || g_Cities == nullptr || m_locationIndex < 0 || m_locationIndex >= g_NumCities)
    return nullptr;
  // The held pointer is compared and not read through, so the question can be asked even after a
  // reload has freed the location.
  return g_Cities[m_locationIndex] == m_location ? m_location : nullptr;
}

CNBMapImage* CNBConsoleViewMaps::HeldSelectedMap() const {
  CWeatherForecast* location = HeldLocation();
  // Does not ask whether the map is enabled; a caller that cares tests IsMapEnabled itself, as
  // SelectedMapAnimates does.
  return location != nullptr ? location->GetMap(m_selectedMap) : nullptr;
}

bool CNBConsoleViewMaps::SelectedMapAnimates() const {
  CWeatherForecast* location = HeldLocation();
  if (location == nullptr || !location->IsMapEnabled(m_selectedMap)) return false;
  return location->GetMap(m_selectedMap)->Animate;
}

// With five maps, item 7 gives 4 and -1 gives 0. A null location or one without maps also gives 0,
// so the result alone does not prove that a map exists: test IsMapEnabled before using it.
int CNBConsoleViewMaps::ClampMapIndex(const CWeatherForecast* location, int item) const {
  const int last = location != nullptr ? location->NumberOfMaps - 1 : -1;
  return last < 0 ? 0 : std::clamp(item, 0, last);
}

// Counts maps whether enabled or not, so a location whose maps are all disabled still has content
// and shows a text in place of a map.
bool CNBConsoleViewMaps::HasContent(CWeatherForecast* location, int) {
  CAutoLock locations(g_csLocations);
  return location != nullptr && location->NumberOfMaps >= 1;
}

// ---- cache generation --------------------------------------------------------------------------

void CNBConsoleViewMaps::GenerateCache(HINSTANCE, HWND window, HDC dc, const RECT& viewRect, int* item,
                                       bool landscape, CWeatherForecast** locations, int count,
                                       CTouchRegionList*) {
  CAutoLock cities(g_csLocations);
  CAutoLock guard(lock);
  m_mainWindow = window;
  // This view shows a single location, so the entries after the first are not looked at.
  CWeatherForecast* location = locations != nullptr && count > 0 ? locations[0] : nullptr;
  // A reloaded list can put another location at the freed address of the one held: the list
  // index tells them apart.
  if (location != m_location || (location != nullptr && location->listIndex != m_locationIndex)) {
    StopAnimation();
    g_animMap = NBAnimatedMap{};
    // HeldLocation compares m_location and m_locationIndex with the list, so the old map's
    // settings have to be saved before these two take their new values below. If the list no
    // longer has the old location, nothing is saved.
    CWeatherForecast* old = HeldLocation();
    if (old != nullptr && old->IsMapEnabled(m_selectedMap)) old->GetMap(m_selectedMap)->SaveDisplaySettings();
    Reset(kChangeEverything);
    m_location = location;
    m_locationIndex = location != nullptr ? location->listIndex : -1;
  }
  // Kept at every generation: the full-screen offset follows the screen as it is now.
  m_landscape = landscape;

  int wanted = item != nullptr ? *item : 0;
  // Item 0 also serves as the default choice, so when map 0 is disabled the first enabled map
  // replaces it: with 0 and 1 disabled and 2 enabled, wanted becomes 2. With none enabled it stays
  // -1, which ClampMapIndex turns into 0.
  if (wanted == 0 && m_location != nullptr && !m_location->IsMapEnabled(0)) {
    wanted = -1;
    for (int i = 1; i < m_location->NumberOfMaps && wanted < 0; ++i)
      if (m_location->IsMapEnabled(i)) wanted = i;
  }
  const bool toggle = wanted == kMapsItemToggleFullScreen;
  // A freed cache counts as a changed size, which sends the call to RebuildAll.
  const bool sameSize = !SizeChanged(viewRect) && m_cache.IsValid();
  // Compared after clamping: an item beyond the maps names the clamped map, and must not make
  // every paint start over (and stop the animation).
  const bool sameMap = !toggle && ClampMapIndex(m_location, wanted) == m_selectedMap;

  // The cheap way, taken after a pan, a zoom or a new animation frame: what was dropped is made
  // again and a running animation goes on.
  if (sameSize && sameMap && !IsDirty()) {
    if (!m_renderedMap.IsValid() || !g_animFrameImage.IsValid()) RenderMap(dc);
    if (!m_strip.IsValid()) {
      BuildThumbStrip(dc);
      ScrollThumbStrip();
    }
  } else {
    StopAnimation();
    // Another item at the same size keeps the white cache. The dirty mark is not cleared on this
    // way, so a change that is still pending makes the next generation with the same item run
    // RebuildAll.
    if (sameSize && !sameMap) {
      if (toggle) {
        // The toggle is a command and not a map, so the caller gets the selected map's index back;
        // otherwise the next call would toggle again.
        wanted = m_selectedMap;
        fullScreen = !fullScreen;
        if (child != nullptr) ShowWindow(child, fullScreen ? SW_HIDE : SW_SHOW);
      } else {
        m_selectedMap = ClampMapIndex(m_location, wanted);
        // The frame index belongs to the previous map. It is cleared, and both images are
        // released, before RenderMap, which would return at once if it found them valid.
        g_animFrameIndex = -1;
        m_renderedMap.Release();
        g_animFrameImage.Release();
        RenderMap(dc);
      }
      // The order matters: RenderMap makes the banners, this call derives m_bannerRect from them,
      // and ScrollThumbStrip places the strip at that rectangle's right edge.
      LayoutControlStrip();
      BuildThumbStrip(dc);
      ScrollThumbStrip();
    } else {
      if (toggle) {
        wanted = m_selectedMap;
        fullScreen = !fullScreen;
      }
      RebuildAll(dc, viewRect, &wanted);
    }
  }
  if (item != nullptr) *item = wanted;
}

void CNBConsoleViewMaps::RebuildAll(HDC dc, const RECT& viewRect, int* item) {
  CWaitCursor wait;
  wait.Show();
  // Reset also sets the dirty mark, which is why it is cleared at the very end.
  Reset(kChangeEverything);
  cacheWidth = viewRect.right - viewRect.left;
  cacheHeight = viewRect.bottom - viewRect.top;
  m_cache.Create(dc, cacheWidth, cacheHeight, true, kWhite);
  m_enabledMapCount = CountEnabledMaps(m_location);
  // The item is selected before the strip is built, which frames the selected map's cell.
  m_selectedMap = ClampMapIndex(m_location, *item);
  // The control pictures must be there before RenderMap, because BuildBanners makes no banner
  // without its picture and LayoutControlStrip then shows none.
  if (m_controlImages[0] == nullptr) LoadBitmapResourceToHdc(dc, &m_controlImages[0], IDB_ANIMATION_STOPPED);
  if (m_controlImages[1] == nullptr) LoadBitmapResourceToHdc(dc, &m_controlImages[1], IDB_ANIMATION_RUNNING);
  if (!m_renderedMap.IsValid()) RenderMap(dc);
  LayoutControlStrip();
  if (m_enabledMapCount > 1) {
    BuildThumbStrip(dc);
    ScrollThumbStrip();
  }
  SetDirty(false, kChangeEverythingOwn);
  wait.Restore();
}

// ---- the rendered map --------------------------------------------------------------------------

void CNBConsoleViewMaps::DropRenderedMap() {
  // The decoded frame in g_animFrameImage is kept, so the next RenderMap just stretches it again
  // and does not read the file.
  CAutoLock guard(lock);
  m_renderedMap.Release();
}

void CNBConsoleViewMaps::RenderMap(HDC reference) {
  // A map that could not be loaded leaves the text in m_renderedMap but no valid frame image, so
  // this test fails and each later generation tries the load again.
  if (m_renderedMap.IsValid() && g_animFrameImage.IsValid()) return;
  // Without a location no rendered map is made, and Paint falls back to the white cache.
  if (m_location == nullptr) return;
  if (!m_renderedMap.IsValid() && !m_renderedMap.Create(reference, cacheWidth, cacheHeight)) return;
  // The frame kept from an earlier paint belongs to this map only while the map is still there
  // (a reload of the location list may have replaced the maps).
  CNBMapImage* map = m_location->IsMapEnabled(m_selectedMap) ? m_location->GetMap(m_selectedMap) : nullptr;
  if (map == nullptr) {
    g_animFrameImage.Release();
    FillSolid(m_renderedMap.hdc, RECT{0, 0, cacheWidth, cacheHeight}, kWhite);
    DrawNoMapText(CountEnabledMaps(m_location) > 0 ? IDS_MAPS_UNAVAILABLE : IDS_MAPS_NONE);
    return;
  }
  if (!g_animFrameImage.IsValid() && !LoadFrameImage(reference, map)) {
    FillSolid(m_renderedMap.hdc, RECT{0, 0, cacheWidth, cacheHeight}, kWhite);
    DrawNoMapText(IDS_MAPS_UNAVAILABLE);
    return;
  }
  StretchFrame(map);
  // The banners are remade along with the map because their time and progress bar change with the
  // frame.
  BuildBanners(reference, map);
}

// Decodes one picture into g_animFrameImage at its own size; StretchFrame scales it later.
// RenderMap calls this when that image is invalid, so a valid image at the end means that this
// call made it.
bool CNBConsoleViewMaps::LoadFrameImage(HDC reference, CNBMapImage* map) {
  map->SetKey(m_location, m_selectedMap);
  map->LoadSource();
  bool loaded = false;
  if (map->Animate) {
    const int total = SaneFrameCount(map->AnimateTotalImages);
    if (g_animFrameIndex < 0) g_animFrameIndex = std::max(map->GetAnimateCurrent(), 0);
    const int first = StepFrame(g_animFrameIndex, 0, total);
    // A frame that does not load is skipped for the next one.
    for (int tried = 0; tried < total && !loaded; ++tried) {
      const int frame = StepFrame(first, tried, total);
      loaded = LoadSavedImage(map, g_paths.CachePath, frame, false);
      // The index moves to the frame that did load, so the banner's progress matches the picture.
      // If all tries fail the index stays as it was.
      if (loaded) g_animFrameIndex = frame;
    }
  } else {
    loaded = LoadSavedImage(map, g_paths.CachePath, -1, false);
  }
  CxImage* image = map->GetImage();
  if (image == nullptr) return false;
  if (loaded && map->Enable && !map->RadarImageURL.IsEmpty() && image->IsValid()) {
    const int width = static_cast<int>(image->GetWidth());
    const int height = static_cast<int>(image->GetHeight());
    // Only a picture with an alpha channel shows what lies under it.
    if (g_animFrameImage.Create(reference, width, height, image->HasAlpha(), kWhite))
      image->Blt(g_animFrameImage.hdc, 0, 0);
  }
  // The pixels are now in g_animFrameImage, so the decoded copy is given up on success and failure
  // alike.
  image->Destroy();
  return g_animFrameImage.IsValid();
}

void CNBConsoleViewMaps::StretchFrame(CNBMapImage* map) {
  map->DisplayZoom = SaneZoom(map->DisplayZoom);
  const MapPlacement place = PlaceMap(g_animFrameImage.width, map->aspect, map->DisplayZoom, map->DisplayX,
                                      map->DisplayY, cacheWidth, cacheHeight);
  // The placement used is stored back in the map, so the next pan starts from what is on screen.
  // The full-screen offset below is added while drawing and never stored, or it would add up with
  // every repaint.
  map->DisplayX = place.x;
  map->DisplayY = place.y;
  const int offset = fullScreen ? MapsPxY(m_landscape ? 16 : 20) : 0;
  // White where the map leaves the view, then the map: a nearest-pixel stretch, as the device's
  // own default, quick enough for every frame of an animation.
  const RECT drawn{place.x, place.y + offset, place.x + place.width, place.y + offset + place.height};
  // In a view 300 high, a map drawn from -30 to 250 gives top 0 and bottom 250, so rows 250 to 299
  // are filled white below it. Taking top as the lower limit for bottom keeps the pair in order
  // even when the map lies wholly outside the view.
  const int top = std::clamp<int>(drawn.top, 0, cacheHeight),
            bottom = std::clamp<int>(drawn.bottom, top, cacheHeight);
  FillSolid(m_renderedMap.hdc, RECT{0, 0, cacheWidth, top}, kWhite);
  FillSolid(m_renderedMap.hdc, RECT{0, bottom, cacheWidth, cacheHeight}, kWhite);
  FillSolid(m_renderedMap.hdc, RECT{0, top, std::clamp<int>(drawn.left, 0, cacheWidth), bottom}, kWhite);
  FillSolid(m_renderedMap.hdc, RECT{std::clamp<int>(drawn.right, 0, cacheWidth), top, cacheWidth, bottom},
            kWhite);
  SetStretchBltMode(m_renderedMap.hdc, COLORONCOLOR);
  StretchBlt(m_renderedMap.hdc, drawn.left, drawn.top, place.width, place.height, g_animFrameImage.hdc, 0, 0,
             g_animFrameImage.width, g_animFrameImage.height, SRCCOPY);
}

// Expects the rendered map to be filled white already. If the string cannot be loaded, the view
// just stays white.
void CNBConsoleViewMaps::DrawNoMapText(UINT textId) {
  CSharedString text;
  if (!LoadStringResToString(textId, text)) return;
  TMyFont font(m_renderedMap.hdc, kNoMapFont);
  SetBkMode(m_renderedMap.hdc, TRANSPARENT);
  const COLORREF previous = SetTextColor(m_renderedMap.hdc, kBlack);
  RECT box{MapsPxX(10), MapsPxY(10), cacheWidth - MapsPxX(10), cacheHeight - MapsPxY(10)};
  DrawTextW(m_renderedMap.hdc, text, -1, &box, DT_WORDBREAK);
  SetTextColor(m_renderedMap.hdc, previous);
  font.Release();
}

// ---- the banner --------------------------------------------------------------------------------

void CNBConsoleViewMaps::FreeBanners() {
  // m_showsBanner goes with the bitmaps, so that Paint and the layout agree that there is no
  // banner.
  m_banner.Release();
  m_playingBanner.Release();
  m_showsBanner = false;
}

void CNBConsoleViewMaps::MeasureBannerText(HDC reference) {
  SYSTEMTIME sample{};
  GetLocalTime(&sample);
  // Two-digit values make the sample about as long as a real stamp can get. The width then stays
  // the same for every frame, and the controls do not shift while the animation runs.
  sample.wDay = 30;
  sample.wHour = 23;
  sample.wMinute = 59;
  sample.wSecond = 59;
  wchar_t time[64];
  FormatDateTime(&sample, time, 64, 0);
  CSharedString text;
  text.Format(L" %d %s ", 30, time);
  TMyFont font(reference, kBannerFont);
  RECT measured{0, 0, 1000, 100};
  const bool ok = DrawTextW(reference, text, -1, &measured, DT_CALCRECT | DT_SINGLELINE) != 0;
  font.Release();
  // If the text cannot be measured, a fixed width is used, so the result is not left at 0, which
  // means not measured yet.
  m_bannerTextWidth = ok ? measured.right - measured.left + MapsPxX(6) : MapsPxX(80);
}

void CNBConsoleViewMaps::BuildBanners(HDC reference, CNBMapImage* map) {
  if (!map->Animate) {
    FreeBanners();
    m_bannerRect = RECT{};
    return;
  }
  if (m_bannerTextWidth == 0) MeasureBannerText(m_cache.IsValid() ? m_cache.hdc : reference);
  // The converted copy serves for the day number and the same-date test. The formatter below gets
  // the unconverted fileTime, so the shift to local time is not applied twice.
  SYSTEMTIME local = map->fileTime;
  UtcToLocal(&local);
  SYSTEMTIME today{};
  GetLocalTime(&today);
  wchar_t time[64];
  FormatUtcDateTime(&map->fileTime, time, 64, 0);
  CSharedString text;
  // A frame from the 30th seen on the 1st reads like "30 23:50"; one from today shows the time
  // alone, unless the option asks for the day at all times.
  if (g_options.DisplayFullTimeStampDate || !IsSameDate(&local, &today))
    text.Format(L"%d %s", static_cast<int>(local.wDay), time);
  else
    text = time;
  const double progress = BannerProgress(g_animFrameIndex, map->GetAnimateCurrent(), map->AnimateTotalImages);
  const int textWidth = m_bannerTextWidth;
  const int edgeX = MapsPxX(1), edgeY = MapsPxY(1);

  // The order matches m_controlImages: entry 0 is for the stopped timer, entry 1 for the running
  // one.
  TMyHdc* banners[2] = {&m_banner, &m_playingBanner};
  for (int b = 0; b < 2; ++b) {
    TMyHdc& banner = *banners[b];
    const TMyHdc* control = m_controlImages[b];
    if (control == nullptr || !control->IsValid()) {
      banner.Release();
      continue;
    }
    // Text area and controls side by side, with one scaled pixel of frame on each side. At scale
    // 1, an 80 by 16 control picture and a text width of 70 give a banner of 152 by 18.
    const int width = control->width + MapsPxX(2) + textWidth;
    const int height = control->height + MapsPxY(2);
    if (!banner.Create(reference, width, height)) continue;
    // Stretches the control picture's leftmost pixel column over the text area, so the background
    // runs on without a seam.
    StretchBlt(banner.hdc, edgeX, edgeY, textWidth, control->height, control->hdc, 0, 0, 1, control->height,
               SRCCOPY);
    BitBlt(banner.hdc, edgeX + textWidth, edgeY, control->width, control->height, control->hdc, 0, 0,
           SRCCOPY);
    FrameInside(banner.hdc, RECT{0, 0, width, height}, kBlack);
    // With progress 0.5, a text width of 70 and an edge of 1 the bar ends at 36. At progress 0
    // reach equals edgeX and no bar is drawn.
    const int reach = static_cast<int>(progress * textWidth) + edgeX;
    if (reach > edgeX) FillSolid(banner.hdc, RECT{edgeX, edgeY, reach, MapsPxY(4)}, kProgressRed);
    TMyFont font(banner.hdc, kBannerFont);
    SetBkMode(banner.hdc, TRANSPARENT);
    SetTextColor(banner.hdc, kBlack);
    RECT area{0, 0, textWidth - MapsPxX(2), height};
    DrawTextW(banner.hdc, text, -1, &area, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    font.Release();
  }
}

// Needs the banners of the current map, so it runs after RenderMap. Unless the selected map is
// animated and both banners exist, the rectangle is left empty, and PlaceStrip then starts the
// strip at the view's left edge.
void CNBConsoleViewMaps::LayoutControlStrip() {
  m_showsBanner = false;
  m_bannerRect = RECT{};
  if (m_location == nullptr || !m_location->IsMapEnabled(m_selectedMap)) return;
  if (!m_location->GetMap(m_selectedMap)->Animate || !m_banner.IsValid() || !m_playingBanner.IsValid())
    return;
  // The banner hangs one scaled pixel over the left and bottom edges, which cuts off those frame
  // lines. At scale 1, an 18 high banner in a view 300 high has its top at 283 and its last row at
  // 300, just outside.
  m_bannerRect.left = -MapsPxX(1);
  m_bannerRect.right = m_banner.width - MapsPxX(1);
  m_bannerRect.top = cacheHeight - m_banner.height + MapsPxY(1);
  m_bannerRect.bottom = fullScreen ? cacheHeight + MapsPxY(1) : cacheHeight;
  m_showsBanner = true;
}

// ---- the thumbnail strip -----------------------------------------------------------------------

int CNBConsoleViewMaps::ThumbnailCell() const { return g_options.ThumbnailSize + MapsPxX(1); }

void CNBConsoleViewMaps::BuildThumbStrip(HDC reference) {
  m_strip.Release();
  if (m_enabledMapCount <= 1 || m_location == nullptr) return;
  const int size = g_options.ThumbnailSize;
  const int cell = ThumbnailCell();
  // A ready picture of the whole strip is preferred; the thumbnails are drawn one by one when it
  // cannot be loaded. Such a picture must have the same cell layout, since the selection frame and
  // the scrolling count in cells.
  CAlphaImage loader;
  std::unique_ptr<TMyHdc> picture =
      loader.LoadImageFileToHdc(reference, m_location->GetThumbnailFileName(g_paths.CachePath));
  if (!picture) {
    picture = std::make_unique<TMyHdc>(reference, cell * m_enabledMapCount, size, true, kWhite);
    if (!picture->IsValid()) return;
    int x = 0;
    for (int i = 0; i < m_location->NumberOfMaps; ++i) {
      // Disabled maps take up no cell: with maps 0, 2 and 3 enabled, they land at 0, one cell and
      // two cells. The same numbering has to come from EnabledMapRank.
      if (!m_location->IsMapEnabled(i)) continue;
      m_location->GetMap(i)->DrawThumbnail(picture->hdc, x, 0, g_paths.CachePath);
      x += cell;
    }
  }
  if (!m_strip.Create(reference, picture->width + MapsPxX(2), picture->height + MapsPxY(2), true, kWhite))
    return;
  BitBlt(m_strip.hdc, MapsPxX(1), MapsPxY(1), picture->width, picture->height, picture->hdc, 0, 0, SRCCOPY);
  const int rank = EnabledMapRank(m_location, m_selectedMap);
  if (rank >= 0) {
    // With thumbnails of 50 and a scale of 1 a cell is 51, so rank 2 is framed from 103 to 153.
    const int left = MapsPxX(1) + cell * rank;
    DrawFrameRect(m_strip.hdc, RECT{left, MapsPxY(1), left + size, picture->height + MapsPxY(1)}, kBlack);
  }
}

void CNBConsoleViewMaps::PlaceStrip() {
  // The strip moves back by one scaled pixel so that its left border falls on the banner's right
  // border. With an empty banner rectangle the border lies just outside the view.
  m_stripX = m_bannerRect.right - MapsPxX(1);
  m_stripY = cacheHeight - m_strip.height + MapsPxY(1);
}

void CNBConsoleViewMaps::ScrollThumbStrip() {
  // Placed first, because the room for thumbnails is the view width less m_stripX.
  PlaceStrip();
  // The leading :: is needed: inside the class the member of the same name hides the free
  // function.
  m_firstVisibleThumbnail =
      ::FirstVisibleThumbnail(m_strip.IsValid() ? m_strip.width : 0, cacheWidth - m_stripX, ThumbnailCell(),
                              EnabledMapRank(m_location, m_selectedMap), m_enabledMapCount);
}

// ---- painting ----------------------------------------------------------------------------------

void CNBConsoleViewMaps::Paint(HINSTANCE, HWND window, HDC dc, const RECT& viewRect, int) {
  // Takes the view lock alone and reads no location data, so painting does not wait for
  // g_csLocations.
  CAutoLock guard(lock);
  m_mainWindow = window;
  const int width = viewRect.right - viewRect.left;
  const int height = viewRect.bottom - viewRect.top;
  // The compose bitmap is kept between paints. A new view size reaches it through RebuildAll,
  // whose Reset releases it, so that it is created here again.
  if (!m_compose.IsValid() && !m_compose.Create(dc, width, height, true, kWhite)) return;
  // The rendered map covers the whole view; the white cache shows only without it.
  if (m_renderedMap.IsValid())
    BitBlt(m_compose.hdc, 0, 0, m_renderedMap.width, m_renderedMap.height, m_renderedMap.hdc, 0, 0, SRCCOPY);
  else if (m_cache.IsValid())
    BitBlt(m_compose.hdc, 0, 0, m_cache.width, m_cache.height, m_cache.hdc, 0, 0, SRCCOPY);
  if (m_showsBanner && m_banner.IsValid() && m_playingBanner.IsValid()) {
    const TMyHdc& banner = m_animationTimer != 0 ? m_playingBanner : m_banner;
    BitBlt(m_compose.hdc, m_bannerRect.left, m_bannerRect.top, banner.width, banner.height, banner.hdc, 0, 0,
           SRCCOPY);
  }
  if (!fullScreen && m_strip.IsValid()) {
    PlaceStrip();
    // The thumbnails scrolled past are left out at the source: two cells of 51 skip 102 pixels.
    // The cap keeps the copied width from going negative.
    const int skipped = std::min(m_firstVisibleThumbnail * ThumbnailCell(), m_strip.width);
    BitBlt(m_compose.hdc, m_stripX, m_stripY, m_strip.width - skipped, m_strip.height, m_strip.hdc, skipped,
           0, SRCCOPY);
    // A scrolled strip starts in the middle of its picture and has no border there, so the
    // dividing line is drawn afterwards, on top.
    FillSolid(m_compose.hdc, RECT{m_stripX, m_stripY, m_stripX + MapsPxX(1), height}, kBlack);
  }
  // The window receives the finished picture in one copy, so the separate layers do not flicker.
  BitBlt(dc, viewRect.left, viewRect.top, width, height, m_compose.hdc, 0, 0, SRCCOPY);
}
