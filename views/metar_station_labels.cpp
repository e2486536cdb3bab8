// The METAR map's station labels: their text and picture, and the force-directed placement that
// pulls each label towards its station and pushes it away from the other labels and stations,
// inside the map.
//
// Placement: every step moves each label by the sum of its pair forces (single precision, each
// pair clamped to 10 px per axis), then clamps it to the map with a margin of 2 px, nudging a
// label held at a border half a pixel along it, away from the middle. The layout ends after three
// steps in a row in which no label moved more than 0.6 px on either axis, or once the step counter
// passes 200; the counter only restarts when the label centres are made again.
//
// The forces can settle with labels still overlapping where many crowd together or against a
// border, so a finished layout is followed by SeparateLabels: overlapping pairs are pushed apart
// along the axis on which they overlap least, and labels on the home marker pushed off it, until
// none overlaps or the rounds run out.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/units_options.h"
#include "core/view_settings.h"
#include "graphics/icon_numbers.h"
#include "graphics/my_font.h"
#include "platform/sys/wcrt.h"
#include "views/metar_label_forces.h"
#include "views/metar_map_view.h"
#include "views/metar_view_options.h"
#include "views/view_helpers.h"
#include "weatherdata/units.h"
#include "weatherdata/weather_forecast.h"

namespace {

constexpr int kMaxLayoutSteps = 200;
constexpr int kStillRoundsToFinish = 3;
constexpr float kMoveThreshold = 0.6f;
constexpr int kLabelMarginPx = 10;
constexpr int kBorderMarginPx = 2;
constexpr int kLineChars = 1024;
constexpr int kConditionTextBase = 32000;
constexpr int kSeparationRounds = 400;

void AppendLine(std::wstring* label, const wchar_t* line) {
  if (line == nullptr || *line == L'\0') return;
  if (!label->empty()) *label += L'\n';
  *label += line;
}

// The lines after the identification, from the station's current record.
void AppendRecordLines(const CWeatherRecord& record, DWORD options, std::wstring* label) {
  wchar_t line[kLineChars];
  if ((options & kMetarLabelTime) != 0 && record.time.wYear != 0)
    AppendLine(label, FormatUtcDateTime(&record.time, line, kLineChars, 9));
  if ((g_viewSettings.BXViewSettings2 & kMetarLabelCondition2) != 0 &&
      LoadStringRes(
          static_cast<UINT>(kConditionTextBase + GetDayNightConditionCode(record.conditionCode, true)), line,
          kLineChars))
    AppendLine(label, line);
  AppendLine(label, FormatTemperature(record.temperature, g_unitsOptions.TemperatureUnits, true, true, line,
                                      kLineChars));
  if ((options & kMetarLabelHumidity) != 0 && record.GetHumidity() >= 0)
    AppendLine(label, FormatHumidityWithDewPoint(record, line, kLineChars));
  if ((options & kMetarLabelWind) != 0) {
    AppendLine(label, record.FormatWind(line, kLineChars, false));
    if (record.gust.IsValid()) {
      wchar_t speed[kLineChars];
      if (!LoadStringRes(IDS_GUSTING, line, kLineChars)) plat::CopyBounded(line, kLineChars, L"Gusting");
      std::wstring gust = line;
      gust += L' ';
      gust += FormatSpeed(record.gust, g_unitsOptions.SpeedUnits, true, speed, kLineChars);
      AppendLine(label, gust.c_str());
    }
  }
  if ((options & kMetarLabelPressure) != 0)
    AppendLine(label, FormatPressure(record.pressure, g_unitsOptions.PressureUnits, true,
                                     record.GetPressureTendency(), true, line, kLineChars));
  if ((options & kMetarLabelVisibility) != 0)
    AppendLine(label,
               record.visibility.FormatVisibility(g_unitsOptions.DistanceUnits, true, line, kLineChars));
}

}  // namespace

std::wstring MetarStationLabelText(const CICAOStation& station, const CWeatherRecord* record, DWORD options) {
  std::wstring label;
  const bool named = (options & kMetarLabelName) != 0 && !station.name.IsEmpty();
  if (named) {
    AppendLine(&label, station.name);
    if ((options & kMetarLabelCodeAfterName) != 0) AppendLine(&label, station.code);
  } else {
    AppendLine(&label, station.code);
  }
  if (record == nullptr) return label;
  if ((options & kMetarLabelReport) != 0 && record->GetMetarText() != nullptr) {
    AppendLine(&label, record->GetMetarText());
    return label;
  }
  AppendRecordLines(*record, options, &label);
  return label;
}

void CNBConsoleViewMetarMap::MakeStationLabel(HDC dc, TMyHdc** slot, int station) {
  if (slot == nullptr || locationData == nullptr || station < 0 || station >= stationCount) return;
  const CICAOStation* data = locationData->GetStation(station);
  if (data == nullptr) return;
  const std::wstring text =
      MetarStationLabelText(*data, locationData->GetStationRecord(station), g_viewSettings.BXViewSettings);
  labelPictures.Make(dc, slot, text, station == selectedStation);
}

RECT CNBConsoleViewMetarMap::LabelRect(int station) const {
  const TMyHdc* label = labelBitmaps ? labelBitmaps[station] : nullptr;
  const int width = label != nullptr ? label->width : 0;
  const int height = label != nullptr ? label->height : 0;
  RECT r{};
  r.left = TruncateToInt(labelCentreX[station] - width / 2 - ScaleX(kLabelMarginPx) + 0.5);
  r.right = TruncateToInt(width + ScaleX(2 * kLabelMarginPx) + r.left + 0.5);
  r.top = TruncateToInt(labelCentreY[station] - height / 2 - ScaleY(kLabelMarginPx) + 0.5);
  r.bottom = TruncateToInt(height + ScaleY(2 * kLabelMarginPx) + r.top + 0.5);
  return r;
}

POINT CNBConsoleViewMetarMap::LabelPoint(int station) const {
  return POINT{TruncateToInt(labelCentreX[station] + 0.5), TruncateToInt(labelCentreY[station] + 0.5)};
}

void CNBConsoleViewMetarMap::PairForce(POINT point1, POINT point2, const RECT& rect1, const RECT& rect2,
                                       bool spring, float* forceX, float* forceY) {
  const MetarForce force =
      MetarPairForceOf(point2.x - point1.x, point2.y - point1.y, MetarOverlapArea(rect1, rect2), spring);
  if (forceX != nullptr) *forceX = force.x;
  if (forceY != nullptr) *forceY = force.y;
}

void CNBConsoleViewMetarMap::LabelForce(int station, float* forceX, float* forceY) const {
  if (station < 0 || station >= stationCount || !labelBitmaps || !labelCentreX || !labelCentreY ||
      !stationPoints || !stationRects)
    return;
  MetarForceSources labels(stationCount);
  MetarForceSources stations(stationCount);
  FillForceSources(&labels, &stations);
  std::vector<float> scratch(static_cast<size_t>(4 * labels.PaddedCount()));
  LabelForceAmong(station, labels, stations, scratch.data(), forceX, forceY);
}

void CNBConsoleViewMetarMap::FillForceSources(MetarForceSources* labels, MetarForceSources* stations) const {
  for (int j = 0; j < stationCount; ++j) {
    labels->Set(j, LabelPoint(j), LabelRect(j));
    stations->Set(j, stationPoints[j], stationRects[j]);
  }
}

// The sums run in station order, as one pair after the other would add them.
void CNBConsoleViewMetarMap::LabelForceAmong(int station, const MetarForceSources& labels,
                                             const MetarForceSources& stations, float* scratch, float* forceX,
                                             float* forceY) const {
  const POINT p = labels.Point(station);
  const RECT r = labels.Rect(station);
  float springX = 0.0f;
  float springY = 0.0f;
  PairForce(p, stationPoints[station], r, stationRects[station], true, &springX, &springY);
  const int padded = labels.PaddedCount();
  float* labelX = scratch;
  float* labelY = scratch + padded;
  float* stationX = scratch + 2 * padded;
  float* stationY = scratch + 3 * padded;
  labels.ForcesOn(p, r, labelX, labelY);
  stations.ForcesOn(p, r, stationX, stationY);
  float labelsX = 0.0f;
  float labelsY = 0.0f;
  float stationsX = 0.0f;
  float stationsY = 0.0f;
  for (int j = 0; j < stationCount; ++j) {
    if (j == station) continue;
    labelsX += labelX[j];
    labelsY += labelY[j];
    stationsX += stationX[j];
    stationsY += stationY[j];
  }
  if (forceX != nullptr) *forceX = (stationsX + springX) + labelsX;
  if (forceY != nullptr) *forceY = (stationsY + springY) + labelsY;
}

bool CNBConsoleViewMetarMap::RelaxLabels() {
  const int step = layoutSteps;
  layoutSteps = step + 1;
  if (step > kMaxLayoutSteps) return false;
  if (!labelBitmaps || !labelCentreX || !labelCentreY) {
    layoutSteps = kMaxLayoutSteps;
    return false;
  }
  const bool haveMap = mapBitmap.IsValid();
  const int width = haveMap ? mapBitmap.width : cacheWidth;
  const int height = haveMap ? mapBitmap.height : cacheHeight;
  bool moved = false;
  const bool haveForces = stationPoints && stationRects;
  // Each label's point and rectangle, kept up to date as the labels move one after the other.
  MetarForceSources& labels = labelSources;
  MetarForceSources& stations = stationSources;
  labels.Resize(stationCount);
  stations.Resize(stationCount);
  if (haveForces) FillForceSources(&labels, &stations);
  std::vector<float>& scratch = forceScratch;
  scratch.resize(static_cast<size_t>(4 * labels.PaddedCount()));
  for (int i = 0; i < stationCount; ++i) {
    if (stationPoints && (stationPoints[i].x < 0 || stationPoints[i].y < 0)) continue;
    float fx = 0.0f;
    float fy = 0.0f;
    if (haveForces) LabelForceAmong(i, labels, stations, scratch.data(), &fx, &fy);
    double& x = labelCentreX[i];
    double& y = labelCentreY[i];
    x += fx;
    y += fy;
    const TMyHdc* label = labelBitmaps[i];
    const int labelWidth = label != nullptr ? label->width : 0;
    const int labelHeight = label != nullptr ? label->height : 0;

    const int marginX = ScaleX(kBorderMarginPx);
    bool atBorder = false;
    if (x < marginX + labelWidth / 2) {
      x = labelWidth * 0.5 + marginX;
      atBorder = true;
    } else if (x > width - labelWidth / 2 - marginX) {
      x = width - labelWidth * 0.5 - marginX;
      atBorder = true;
    }
    if (atBorder) {
      fx = 0.0f;
      const float nudge = haveMap && !(y > mapBitmap.height / 2) ? -0.5f : 0.5f;
      y += nudge;
      fy += nudge;
    }

    const int marginY = ScaleY(kBorderMarginPx);
    atBorder = false;
    if (y < marginY + labelHeight / 2) {
      y = labelHeight * 0.5 + marginY;
      atBorder = true;
    } else if (y > height - labelHeight / 2 - marginY) {
      y = height - labelHeight * 0.5 - marginY;
      atBorder = true;
    }
    if (atBorder) {
      fy = 0.0f;
      const float nudge = haveMap && !(x > mapBitmap.width / 2) ? -0.5f : 0.5f;
      x += nudge;
      fx += nudge;
    }
    if (std::fabs(fx) > kMoveThreshold || std::fabs(fy) > kMoveThreshold) moved = true;
    if (haveForces) labels.Set(i, LabelPoint(i), LabelRect(i));
  }
  if (moved) {
    stillRounds = 0;
    return true;
  }
  ++stillRounds;
  if (stillRounds < kStillRoundsToFinish) return true;
  layoutSteps = kMaxLayoutSteps;
  return false;
}

MetarLayoutMemo::Inputs CNBConsoleViewMetarMap::LayoutInputs() const {
  MetarLayoutMemo::Inputs inputs;
  using Memo = MetarLayoutMemo;
  for (long long value :
       {static_cast<long long>(stationCount), static_cast<long long>(layoutSteps),
        static_cast<long long>(stillRounds), static_cast<long long>(g_dpiX), static_cast<long long>(g_dpiY),
        static_cast<long long>(cacheWidth), static_cast<long long>(cacheHeight),
        static_cast<long long>(mapBitmap.IsValid()), static_cast<long long>(mapBitmap.width),
        static_cast<long long>(mapBitmap.height), static_cast<long long>(homeRect.left),
        static_cast<long long>(homeRect.top), static_cast<long long>(homeRect.right),
        static_cast<long long>(homeRect.bottom), static_cast<long long>(stationPoints != nullptr),
        static_cast<long long>(stationRects != nullptr)})
    Memo::Add(&inputs, value);
  for (int i = 0; i < stationCount; ++i) {
    const TMyHdc* label = labelBitmaps[i];
    Memo::Add(&inputs, static_cast<long long>(label != nullptr));
    Memo::Add(&inputs, static_cast<long long>(label != nullptr ? label->width : 0));
    Memo::Add(&inputs, static_cast<long long>(label != nullptr ? label->height : 0));
    Memo::Add(&inputs, labelCentreX[i]);
    Memo::Add(&inputs, labelCentreY[i]);
    if (stationPoints) {
      Memo::Add(&inputs, static_cast<long long>(stationPoints[i].x));
      Memo::Add(&inputs, static_cast<long long>(stationPoints[i].y));
    }
    if (stationRects) {
      const RECT& r = stationRects[i];
      for (LONG value : {r.left, r.top, r.right, r.bottom}) Memo::Add(&inputs, static_cast<long long>(value));
    }
  }
  return inputs;
}

void CNBConsoleViewMetarMap::RunLayout() {
  const bool memorable = labelBitmaps && labelCentreX && labelCentreY;
  MetarLayoutMemo::Inputs inputs;
  if (memorable) {
    inputs = LayoutInputs();
    if (layoutMemo.Recall(inputs, labelCentreX.get(), labelCentreY.get(), stationCount, &layoutSteps,
                          &stillRounds))
      return;
  }
  for (int i = 0; i < kMaxLayoutSteps && RelaxLabels(); ++i) {
  }
  SeparateLabels();
  if (memorable)
    layoutMemo.Keep(std::move(inputs), labelCentreX.get(), labelCentreY.get(), stationCount, layoutSteps,
                    stillRounds);
}

bool CNBConsoleViewMetarMap::SeparateLabels() {
  const bool haveHome = homeRect.right > homeRect.left && homeRect.bottom > homeRect.top;
  if (!labelBitmaps || !labelCentreX || !labelCentreY || stationCount < (haveHome ? 1 : 2)) return true;
  const bool haveMap = mapBitmap.IsValid();
  const double width = haveMap ? mapBitmap.width : cacheWidth;
  const double height = haveMap ? mapBitmap.height : cacheHeight;
  const double marginX = ScaleX(kBorderMarginPx);
  const double marginY = ScaleY(kBorderMarginPx);
  // The labels taking part, their centres and sizes, one after the other. A label moved here
  // stays inside the map, above 0, so the set does not change while the labels are pushed apart.
  std::vector<int> shown;
  for (int i = 0; i < stationCount; ++i) {
    if (labelBitmaps[i] == nullptr || !(labelCentreX[i] > 0.0) || !(labelCentreY[i] > 0.0) ||
        (stationPoints && (stationPoints[i].x < 0 || stationPoints[i].y < 0)))
      continue;
    shown.push_back(i);
  }
  const int count = static_cast<int>(shown.size());
  std::vector<double> centreX(shown.size());
  std::vector<double> centreY(shown.size());
  std::vector<int> labelWidth(shown.size());
  std::vector<int> labelHeight(shown.size());
  for (int a = 0; a < count; ++a) {
    const int i = shown[static_cast<size_t>(a)];
    centreX[static_cast<size_t>(a)] = labelCentreX[i];
    centreY[static_cast<size_t>(a)] = labelCentreY[i];
    labelWidth[static_cast<size_t>(a)] = labelBitmaps[i]->width;
    labelHeight[static_cast<size_t>(a)] = labelBitmaps[i]->height;
  }
  const auto keep = [&] {
    for (int a = 0; a < count; ++a) {
      labelCentreX[shown[static_cast<size_t>(a)]] = centreX[static_cast<size_t>(a)];
      labelCentreY[shown[static_cast<size_t>(a)]] = centreY[static_cast<size_t>(a)];
    }
  };
  // Moves label a by (dx, dy) inside the map; the part of the move the border refused.
  auto move = [&](int a, double dx, double dy, double* leftX, double* leftY) {
    const size_t k = static_cast<size_t>(a);
    const double halfWidth = labelWidth[k] * 0.5;
    const double halfHeight = labelHeight[k] * 0.5;
    const double x = std::clamp(centreX[k] + dx, halfWidth + marginX,
                                std::max(halfWidth + marginX, width - halfWidth - marginX));
    const double y = std::clamp(centreY[k] + dy, halfHeight + marginY,
                                std::max(halfHeight + marginY, height - halfHeight - marginY));
    *leftX = centreX[k] + dx - x;
    *leftY = centreY[k] + dy - y;
    centreX[k] = x;
    centreY[k] = y;
  };
  // Overlap of label a with the home marker along each axis (<= 0: apart) and the direction away.
  auto homeOverlap = [&](int a, double* overlapX, double* overlapY, double* dx, double* dy) {
    const size_t k = static_cast<size_t>(a);
    *dx = centreX[k] - (homeRect.left + homeRect.right) * 0.5;
    *dy = centreY[k] - (homeRect.top + homeRect.bottom) * 0.5;
    *overlapX = (labelWidth[k] + (homeRect.right - homeRect.left)) * 0.5 + 1.0 - std::fabs(*dx);
    *overlapY = (labelHeight[k] + (homeRect.bottom - homeRect.top)) * 0.5 + 1.0 - std::fabs(*dy);
  };
  for (int round = 0; round < kSeparationRounds; ++round) {
    bool overlapped = false;
    for (int a = 0; a < count; ++a) {
      const int i = shown[static_cast<size_t>(a)];
      double overlapX = 0.0;
      double overlapY = 0.0;
      double dx = 0.0;
      double dy = 0.0;
      if (haveHome) homeOverlap(a, &overlapX, &overlapY, &dx, &dy);
      if (haveHome && overlapX > 0.0 && overlapY > 0.0) {
        // The marker stays: the label moves off it the whole way, along the axis that needs the
        // smaller move; when a border holds it there, along the other one.
        overlapped = true;
        const auto away = [](double d, double by) { return d < 0.0 ? -by : by; };
        const bool sideways = overlapX < overlapY;
        double leftX = 0.0;
        double leftY = 0.0;
        move(a, sideways ? away(dx, overlapX) : 0.0, sideways ? 0.0 : away(dy, overlapY), &leftX, &leftY);
        homeOverlap(a, &overlapX, &overlapY, &dx, &dy);
        if (overlapX > 0.0 && overlapY > 0.0)
          move(a, sideways ? 0.0 : away(dx, overlapX), sideways ? away(dy, overlapY) : 0.0, &leftX, &leftY);
      }
      const size_t own = static_cast<size_t>(a);
      // Most pairs lie apart: the next overlapping one is found several pairs at a time.
      for (int b = MetarFirstOverlap(centreX.data(), centreY.data(), labelWidth.data(), labelHeight.data(),
                                     count, a, a + 1);
           b < count; b = MetarFirstOverlap(centreX.data(), centreY.data(), labelWidth.data(),
                                            labelHeight.data(), count, a, b + 1)) {
        const size_t other = static_cast<size_t>(b);
        const double dx = centreX[other] - centreX[own];
        const double dy = centreY[other] - centreY[own];
        const double overlapX = (labelWidth[own] + labelWidth[other]) * 0.5 + 1.0 - std::fabs(dx);
        const double overlapY = (labelHeight[own] + labelHeight[other]) * 0.5 + 1.0 - std::fabs(dy);
        overlapped = true;
        // Apart along the axis that needs the smaller move, half each; what a border refuses
        // to one label the other takes.
        double pushX = 0.0;
        double pushY = 0.0;
        if (overlapX < overlapY) {
          pushX = (dx < 0.0 || (dx == 0.0 && i % 2 == 1) ? -overlapX : overlapX) * 0.5;
        } else {
          pushY = (dy < 0.0 || (dy == 0.0 && i % 2 == 1) ? -overlapY : overlapY) * 0.5;
        }
        double leftX = 0.0;
        double leftY = 0.0;
        move(a, -pushX, -pushY, &leftX, &leftY);
        double ignoredX = 0.0;
        double ignoredY = 0.0;
        move(b, pushX - leftX, pushY - leftY, &ignoredX, &ignoredY);
        if (ignoredX != 0.0 || ignoredY != 0.0) move(a, -ignoredX, -ignoredY, &leftX, &leftY);
      }
    }
    if (!overlapped) {
      keep();
      return true;
    }
  }
  keep();
  return false;
}
