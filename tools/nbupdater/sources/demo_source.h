// The "demo" source: plausible weather computed from each place's position and the clock, so the
// data is always fresh; the same seed and clock give the same data.
#pragma once

#include "tools/nbupdater/sources/data_source.h"
#include "tools/nbupdater/sources/demo_model.h"

namespace nbupdater::demo {

class CDemoSource : public CDataSource {
 public:
  explicit CDemoSource(std::uint32_t seed) : model_(seed) {}
  const wchar_t* Name() const override { return L"demo"; }
  std::vector<PlaceInfo> DefaultPlaces() override;
  bool PlaceNear(double latitude, double longitudeWest, PlaceInfo* out) override;
  bool Weather(const PlaceInfo& place, const SYSTEMTIME& nowUtc, unsigned kinds, int mapIndex,
               WeatherUpdate* out) override;
  bool Earthquakes(const SYSTEMTIME& nowUtc, std::vector<std::wstring>* out) override;
  bool Events(const std::vector<PlaceInfo>& places, const SYSTEMTIME& nowUtc,
              std::vector<EventValue>* out) override;

  // A map frame: the base map of the area with the rain of that time drawn over it.
  Image RenderMap(const MapInfo& map, std::int64_t epoch) const;
  // The alert text of a place for the next two days ("" for none).
  std::wstring AlertText(const PlaceInfo& place, std::int64_t now) const;

 private:
  CWeatherModel model_;
};

// Box-filtered copy at another size.
Image ScaleImage(const Image& source, int width, int height);

// How the maps views draw thumbnails at their own size: squares of the device's "ThumbnailSize"
// (else the main program's default for the screen the demo runs for, NIMBREL_DEVICE: 40 on a
// high-resolution profile, 24 otherwise), one scaled pixel apart in the maps view's strip.
struct ThumbnailLook {
  int side = 24;
  int gap = 1;
};
ThumbnailLook DeviceThumbnailLook();
// The frame's middle square scaled to side x side.
Image SquareThumbnail(const Image& frame, int side);
// The location's preview: the thumbnails side by side on white, one strip cell each.
Image ThumbnailRow(const std::vector<Image>& thumbnails, const ThumbnailLook& look);

}  // namespace nbupdater::demo
