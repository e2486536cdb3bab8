// The maps view's arithmetic, apart from its bitmaps: pixel scaling, where the zoomed and panned
// map lands, which enabled map a thumbnail cell shows and how far the strip scrolls.
#pragma once

class CWeatherForecast;

// n pixels at 96 dpi on this screen's horizontal or vertical resolution, at least 1 (n itself
// when the base resolution is not positive).
int MapsPxX(int n);
int MapsPxY(int n);

struct MapPlacement {
  int x;
  int y;
  int width;
  int height;
};
// The frame of frameWidth and aspect (height / width) at zoom: frame width x zoom across and that
// x aspect down, or, when that is taller than the view, the view height x zoom down and that /
// aspect across (products truncated toward zero). (x, y) is the pan offset pulled back so that the
// map keeps at least half the view: its right (bottom) edge at or right of (below) the middle and
// its left (top) edge at or left of (above) it.
MapPlacement PlaceMap(int frameWidth, double aspect, double zoom, int x, int y, int viewWidth,
                      int viewHeight);

// The enabled map's rank among the location's enabled maps, -1 for a map that is not enabled.
int EnabledMapRank(const CWeatherForecast* location, int map);
// The map of that rank among the enabled maps, -1 when there is none.
int EnabledMapAtRank(const CWeatherForecast* location, int rank);
// The next (direction 1) or previous (-1) enabled map after map, -1 when there is none.
int NeighbourEnabledMap(const CWeatherForecast* location, int map, int direction);

// The strip's scroll position in cells: 0 when the strip fits the room; otherwise the selected
// cell is brought to the middle, (cell x selected - room / 2) / cell rounded to the nearest, one
// less for the last enabled map, 0 for the first one or one left of the middle.
int FirstVisibleThumbnail(int stripWidth, int room, int cell, int selectedRank, int enabledCount);
