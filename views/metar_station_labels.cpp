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
// along the axis on which they overlap least, until none overlaps or the rounds run out.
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
#include "views/metar_map_view.h"
#include "views/metar_view_options.h"
#include "views/view_helpers.h"
#include "weatherdata/units.h"
#include "weatherdata/weather_forecast.h"

namespace {

constexpr int kMaxLayoutSteps = 200;
constexpr int kStillRoundsToFinish = 3;
constexpr float kMoveThreshold = 0.6f;
constexpr float kForceLimit = 10.0f;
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

float Clamp(float value) {
  return value < -kForceLimit ? -kForceLimit : (value > kForceLimit ? kForceLimit : value);
}

// Width x height of the overlap of two rectangles; 0 when they do not overlap.
int OverlapArea(const RECT& a, const RECT& b) {
  const LONG left = a.left > b.left ? a.left : b.left;
  const LONG right = a.right < b.right ? a.right : b.right;
  const LONG top = a.top > b.top ? a.top : b.top;
  const LONG bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
  if (left >= right || top >= bottom) return 0;
  return (right - left) * (bottom - top);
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
  TMyFont font(dc, g_isHighDpi ? -6.0f : -7.0f);
  CreateLabelBitmap(dc, slot, text.c_str(), station == selectedStation);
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
  const int dx = point2.x - point1.x;
  const int dy = point2.y - point1.y;
  const float d = std::sqrt(static_cast<float>(dx) * static_cast<float>(dx) +
                            static_cast<float>(dy) * static_cast<float>(dy));
  // The direction's sine and cosine, dx / d and dy / d (atan2(0, 0) is 0 for coinciding points).
  const float sinTheta = d > 0.0f ? static_cast<float>(dx) / d : 0.0f;
  const float cosTheta = d > 0.0f ? static_cast<float>(dy) / d : 1.0f;
  float rx = 0.0f;
  float ry = -1.0f;
  if (d > 1.0f) {
    rx = -1000.0f * sinTheta / (d * d);
    ry = -1000.0f * cosTheta / (d * d);
  }
  float sx = 0.0f;
  float sy = 0.0f;
  if (spring) {
    sx = 0.1f * d * sinTheta;
    sy = 0.1f * d * cosTheta;
  }
  float ox = 0.0f;
  float oy = 0.0f;
  const int area = OverlapArea(rect1, rect2);
  if (area > 0) {
    const float push = static_cast<float>(area) * 0.001f;
    ox = -push * d * sinTheta / 6.0f;
    oy = -push * d * cosTheta / 6.0f;
  }
  if (forceX != nullptr) *forceX = Clamp((ox + sx) + rx);
  if (forceY != nullptr) *forceY = Clamp((oy + sy) + ry);
}

void CNBConsoleViewMetarMap::LabelForce(int station, float* forceX, float* forceY) const {
  if (station < 0 || station >= stationCount || !labelBitmaps || !labelCentreX || !labelCentreY ||
      !stationPoints || !stationRects)
    return;
  std::vector<POINT> points(static_cast<size_t>(stationCount));
  std::vector<RECT> rects(static_cast<size_t>(stationCount));
  for (int j = 0; j < stationCount; ++j) {
    points[static_cast<size_t>(j)] = LabelPoint(j);
    rects[static_cast<size_t>(j)] = LabelRect(j);
  }
  LabelForceAmong(station, points.data(), rects.data(), forceX, forceY);
}

void CNBConsoleViewMetarMap::LabelForceAmong(int station, const POINT* points, const RECT* rects,
                                             float* forceX, float* forceY) const {
  const POINT p = points[station];
  const RECT& r = rects[station];
  float springX = 0.0f;
  float springY = 0.0f;
  PairForce(p, stationPoints[station], r, stationRects[station], true, &springX, &springY);
  float labelsX = 0.0f;
  float labelsY = 0.0f;
  float stationsX = 0.0f;
  float stationsY = 0.0f;
  for (int j = 0; j < stationCount; ++j) {
    if (j == station) continue;
    float fx = 0.0f;
    float fy = 0.0f;
    PairForce(p, points[j], r, rects[j], false, &fx, &fy);
    labelsX += fx;
    labelsY += fy;
  }
  for (int j = 0; j < stationCount; ++j) {
    if (j == station) continue;
    float fx = 0.0f;
    float fy = 0.0f;
    PairForce(p, stationPoints[j], r, stationRects[j], false, &fx, &fy);
    stationsX += fx;
    stationsY += fy;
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
  // Each label's point and rectangle, kept up to date as the labels move one after the other.
  std::vector<POINT> points(static_cast<size_t>(stationCount));
  std::vector<RECT> rects(static_cast<size_t>(stationCount));
  for (int j = 0; j < stationCount; ++j) {
    points[static_cast<size_t>(j)] = LabelPoint(j);
    rects[static_cast<size_t>(j)] = LabelRect(j);
  }
  const bool haveForces = stationPoints && stationRects;
  for (int i = 0; i < stationCount; ++i) {
    if (stationPoints && (stationPoints[i].x < 0 || stationPoints[i].y < 0)) continue;
    float fx = 0.0f;
    float fy = 0.0f;
    if (haveForces) LabelForceAmong(i, points.data(), rects.data(), &fx, &fy);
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
    points[static_cast<size_t>(i)] = LabelPoint(i);
    rects[static_cast<size_t>(i)] = LabelRect(i);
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

bool CNBConsoleViewMetarMap::SeparateLabels() {
  if (!labelBitmaps || !labelCentreX || !labelCentreY || stationCount < 2) return true;
  const bool haveMap = mapBitmap.IsValid();
  const double width = haveMap ? mapBitmap.width : cacheWidth;
  const double height = haveMap ? mapBitmap.height : cacheHeight;
  const double marginX = ScaleX(kBorderMarginPx);
  const double marginY = ScaleY(kBorderMarginPx);
  auto shown = [this](int i) {
    return labelBitmaps[i] != nullptr && labelCentreX[i] > 0.0 && labelCentreY[i] > 0.0 &&
           !(stationPoints && (stationPoints[i].x < 0 || stationPoints[i].y < 0));
  };
  // Moves label i by (dx, dy) inside the map; the part of the move the border refused.
  auto move = [&](int i, double dx, double dy, double* leftX, double* leftY) {
    const double halfWidth = labelBitmaps[i]->width * 0.5;
    const double halfHeight = labelBitmaps[i]->height * 0.5;
    const double x = std::clamp(labelCentreX[i] + dx, halfWidth + marginX,
                                std::max(halfWidth + marginX, width - halfWidth - marginX));
    const double y = std::clamp(labelCentreY[i] + dy, halfHeight + marginY,
                                std::max(halfHeight + marginY, height - halfHeight - marginY));
    *leftX = labelCentreX[i] + dx - x;
    *leftY = labelCentreY[i] + dy - y;
    labelCentreX[i] = x;
    labelCentreY[i] = y;
  };
  for (int round = 0; round < kSeparationRounds; ++round) {
    bool overlapped = false;
    for (int i = 0; i < stationCount; ++i) {
      if (!shown(i)) continue;
      for (int j = i + 1; j < stationCount; ++j) {
        if (!shown(j)) continue;
        const double dx = labelCentreX[j] - labelCentreX[i];
        const double dy = labelCentreY[j] - labelCentreY[i];
        const double overlapX = (labelBitmaps[i]->width + labelBitmaps[j]->width) * 0.5 + 1.0 - std::fabs(dx);
        const double overlapY =
            (labelBitmaps[i]->height + labelBitmaps[j]->height) * 0.5 + 1.0 - std::fabs(dy);
        if (overlapX <= 0.0 || overlapY <= 0.0) continue;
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
        move(i, -pushX, -pushY, &leftX, &leftY);
        double ignoredX = 0.0;
        double ignoredY = 0.0;
        move(j, pushX - leftX, pushY - leftY, &ignoredX, &ignoredY);
        if (ignoredX != 0.0 || ignoredY != 0.0) move(i, -ignoredX, -ignoredY, &leftX, &leftY);
      }
    }
    if (!overlapped) return true;
  }
  return false;
}
