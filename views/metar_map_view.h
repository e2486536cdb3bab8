// CNBConsoleViewMetarMap: sub-view 0 of the METAR tab. The selected location's METAR stations on
// a background (a sky picture by day or night, or one of the location's map images cut to the
// stations' area), each with its condition icon and a text label; the location gets a home marker.
// Up and down step through the stations, a tap selects the nearest one, a label can be dragged,
// and Enter opens the station details. The item is the selected station's index.
//
// Layers: mapBitmap (background, home marker, stations) is made by GenerateMap only when the map
// is regenerated; Paint composes mapBitmap, the selection cross and the labels in backBuffer.
// A new selection only renders the two labels again.
//
// Station arrays: labelBitmaps, labelCentreX/Y, stationPoints and stationRects all have
// stationCount entries, the location's station count when they were made; they are indexed by
// that count only, never by the location's live count. They are made under g_csLocations (in
// GenerateCache, or in Paint, which then takes that lock first).
//
// Threads: UI thread, except SetDirty and Invalidate (data worker). Locks: g_csLocations, then
// the view's lock, then the location's data lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/my_hdc.h"
#include "views/metar_label_forces.h"
#include "views/metar_label_pictures.h"
#include "views/metar_layout_memo.h"
#include "views/metar_sky_picture.h"
#include "views/nb_console_view.h"
#include "weatherdata/nb_map_image.h"

// Background choice in a location's "BXViewSettings": bit 0 the sky picture, else bits 4..12
// the map index + 1 (0 also the sky picture).
int MetarBackgroundFromSettings(DWORD settings);
// The settings with the choice written in (-1: the sky picture).
DWORD MetarSettingsWithBackground(DWORD settings, int mapIndex);

// "x:y|x:y..." of the truncated centres; empty when any coordinate is negative or 10000 or more.
std::wstring FormatLabelPositions(const double* centreX, const double* centreY, int count);
// Reads "%d:%d" pairs separated by "|" into the next centres, each clamped to 0 and, when the
// limit is not negative, to the limit. True when a pair was stored and some pair had x and y
// above 0; stations without a pair keep their centres.
bool ParseLabelPositions(const wchar_t* text, double* centreX, double* centreY, int count, int maxX,
                         int maxY);

class CICAOStation;
class CWeatherRecord;
class MetarForceSources;

// The label text of a station: its code or name, then the values the option bits ask for from
// its current record (null: the identification alone).
std::wstring MetarStationLabelText(const CICAOStation& station, const CWeatherRecord* record, DWORD options);

// A latitude and longitude box (longitudes positive west).
struct MetarLatLongBox {
  double minLatitude;
  double maxLatitude;
  double minLongitude;
  double maxLongitude;
};

class CNBConsoleViewMetarMap : public CNBConsoleView {
 public:
  CNBConsoleViewMetarMap();
  ~CNBConsoleViewMetarMap() override;

  void Reset(int reason) override;
  void FreeCache(int location, int item) override;
  void ReleaseCaches() override;
  void SaveState() override;
  void SetDirty(bool dirty, int reason) override;
  bool GetTitle(int item, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime, int& iconIndex,
                CSharedString& iconFile, int& rightIconIndex) override;
  bool GetTabLabel(CSharedString& label) override;
  bool GetTabIconId(int& id) override;
  bool BuildViewMenu(int item, HMENU menu) override;
  bool OnViewCommand(int item, HWND window, WPARAM wParam, LPARAM lParam) override;
  bool OnTabMenuCommand(int item, HWND window, WPARAM wParam, LPARAM lParam) override;
  bool HasIconSetChoice(int item) override;
  int GetIconSet(int item) override;
  void SetIconSet(int item, int sizeClass) override;
  void Paint(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int item) override;
  void GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& viewRect, int* item, bool landscape,
                     CWeatherForecast** locations, int count, CTouchRegionList* touchRegions) override;
  bool NavigateUp(int* item, int unused) override;
  bool NavigateDown(int* item, int unused) override;
  bool NavigateLeft(int* item, int unused) override;
  bool NavigateRight(int* item, int unused) override;
  bool Action(HWND window, int* item) override;
  bool OnStylusDown(HWND window, POINT point, int* item, bool* handled) override;
  bool OnStylusUp(HWND window, POINT point, int* item) override;
  bool OnStylusMove(HWND window, POINT point, int* item) override;
  bool AllowsLocationSwipe(int item) override;
  bool DetectFlick(POINT point, int* dxSign, int* dySign, int item) override;
  bool DetectFlickMsg(HWND child, WPARAM wParam, LPARAM lParam, int* dxSign, int* dySign, int item) override;
  bool OffersAllLocationsItem() override;
  bool HasContent(CWeatherForecast* location, int index) override;

  // Labels (metar_station_labels.cpp). Renders station's label into the slot (selected form for
  // selectedStation); nothing for an index outside the arrays, without data or without a slot.
  void MakeStationLabel(HDC dc, TMyHdc** slot, int station);
  // One placement step over all labels; false when the layout has finished.
  bool RelaxLabels();
  // After a finished layout: pushes overlapping labels apart inside the map; false when some
  // still overlap after every round.
  bool SeparateLabels();
  // The total force on the label of station (outputs unchanged for an index outside the arrays).
  void LabelForce(int station, float* forceX, float* forceY) const;
  // The force that point 2 (with rectangle 2) exerts on point 1 (with rectangle 1).
  static void PairForce(POINT point1, POINT point2, const RECT& rect1, const RECT& rect2, bool spring,
                        float* forceX, float* forceY);
  // Label j's rectangle for overlaps (grown by 10 px) and its centre point for the forces.
  RECT LabelRect(int station) const;
  POINT LabelPoint(int station) const;

  // The map (metar_map_generate.cpp).
  void GenerateMap(HDC dc, bool highResolution, const RECT& viewRect, bool day);

  TMyHdc backBuffer;
  TMyHdc mapBitmap;
  CNBMapImage* mapInUse = nullptr;
  CNBMapImage builtInMap;
  TMyHdc backgroundBitmap;
  bool backgroundIsDay = false;
  RECT cropRect{};
  std::unique_ptr<TMyHdc*[]> labelBitmaps;
  std::unique_ptr<double[]> labelCentreX;
  std::unique_ptr<double[]> labelCentreY;
  std::unique_ptr<POINT[]> stationPoints;
  std::unique_ptr<RECT[]> stationRects;
  int stationCount = 0;
  int stillRounds = 0;
  int layoutSteps = 0;
  int selectedStation = -1;
  bool draggingLabel = false;
  int backgroundIndex = -1;
  POINT homePoint{};
  // The home marker's picture around homePoint (empty without one), kept clear of labels.
  RECT homeRect{};
  CWeatherForecast* locationData = nullptr;
  // locationData's list index, which the data worker compares without touching the location.
  std::atomic<int> locationIndex{-1};
  // locationData's load count when the map was made; a reload makes the map again.
  std::uint64_t generatedLoadCount = 0;
  // The label pictures of earlier builds, for the labels that show the same again.
  MetarLabelPictures labelPictures;
  // The sky picture of earlier builds, decoded and scaled.
  MetarSkyPicture skyPicture;
  // The last force layout with what it was computed from.
  MetarLayoutMemo layoutMemo;
  // RelaxLabels' working columns, kept so that a layout step allocates nothing.
  MetarForceSources labelSources;
  MetarForceSources stationSources;
  std::vector<float> forceScratch;

 private:
  // Whether locationData is still one of the location list's objects (caller holds
  // g_csLocations), and whether map is one of its maps.
  bool IsLiveLocation() const;
  bool IsLiveMap(const CNBMapImage* map) const;
  // The shown location's station count, -1 without a live location.
  int LiveStationCount();
  // Every label's point and rectangle, and every station's.
  void FillForceSources(MetarForceSources* labels, MetarForceSources* stations) const;
  // Everything the force layout and the separation read, bit for bit.
  MetarLayoutMemo::Inputs LayoutInputs() const;
  // The force layout and the separation, or their kept outcome for the same inputs.
  void RunLayout();
  // LabelForce from those, with room for four times their padded count in scratch.
  void LabelForceAmong(int station, const MetarForceSources& labels, const MetarForceSources& stations,
                       float* scratch, float* forceX, float* forceY) const;
  // Caller holds the view's lock (and g_csLocations when making them).
  void MakeStationArrays(HDC dc);
  void FreeStationArrays();
  // Makes the labels of the new and the old selected station again; indices outside the arrays
  // (the old one may be -1) are skipped.
  void MoveSelection(HDC dc, int item);
  // The two parts of GenerateCache after the early checks.
  void PlaceLabels();
  void LayOutLabels();
  // GenerateMap's steps.
  void LoadBackgroundPicture(HDC dc, bool highResolution, bool day);
  void LoadSkyPicture(HDC dc, bool highResolution, bool day);
  // The view box, after giving the sky picture or an uncalibrated map its synthetic calibration.
  MetarLatLongBox ApplyCalibration();
  RECT CropOfBox(const MetarLatLongBox& viewBox) const;
  bool MapIsFineEnough(const MetarLatLongBox& viewBox) const;
  void MakeBackgroundFromImage(HDC dc, const MetarLatLongBox& viewBox);
  void DrawHomeMarker(HDC dc, bool highResolution);
  void DrawGpsCross(HDC dc);
  void PlotStation(HDC dc, int station, bool day);
  // A point of the background image (relative to cropRect) in view pixels.
  POINT ScaleToView(POINT pixel) const;
  // The label under the point, -1 for none.
  int LabelAt(POINT point) const;
  int NearestStation(POINT point, long long* squaredDistance) const;
  void ToggleOption(HWND window, int item, DWORD* word, DWORD bit);
  void WriteBackgroundChoice(int mapIndex);
  void StartMapDownload();
  // The key for the label positions: the map record's when the background is one of the
  // location's maps, else the location's.
  const wchar_t* PositionsKey() const;
};
