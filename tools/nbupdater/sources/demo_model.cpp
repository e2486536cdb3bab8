/*
 * Computes repeatable weather from a seed: hashed values on a lattice of position and time are
 * blended into smooth noise, and the reported values are derived from it. CWeatherModel answers
 * for one point, and At takes the cloud first, since rain, temperature, humidity and pressure draw
 * on it. CCloudFrame gives the same cloud numbers for a whole picture by reusing lattice values
 * and column positions, so a change to the field in one has to be made in the other.
 */
#include "tools/nbupdater/sources/demo_model.h"

#include <algorithm>
#include <cmath>

#include "platform/sys/system_time.h"

namespace nbupdater::demo {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Smoothstep: the slope is zero at 0 and at 1, so the noise shows no creases where cells meet. For
// example 0.25 becomes 0.15625.
double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// floor and not a cast, so that negative coordinates work: -0.25 lies in cell -1 at fraction 0.75,
// smoothed to 0.84375.
CCloudFrame::Axis AxisOf(double v) {
  const double f = std::floor(v);
  return {static_cast<std::int64_t>(f), Smooth(v - f)};
}

// Trilinear blend of the eight lattice values around a point (corner c at x + (c & 1), y + (c >> 1
// & 1), z + (c >> 2)), summed in corner order, so that every caller gets the same bits.
[[gnu::always_inline]] inline double Blend(const CCloudFrame::Axis& x, const CCloudFrame::Axis& y,
                                           const CCloudFrame::Axis& z, const double (&c)[8]) {
  const double x0 = 1 - x.t, x1 = x.t, y0 = 1 - y.t, y1 = y.t, z0 = 1 - z.t, z1 = z.t;
  double result = 0.0;
  result += x0 * y0 * z0 * c[0];
  result += x1 * y0 * z0 * c[1];
  result += x0 * y1 * z0 * c[2];
  result += x1 * y1 * z0 * c[3];
  result += x0 * y0 * z1 * c[4];
  result += x1 * y0 * z1 * c[5];
  result += x0 * y1 * z1 * c[6];
  result += x1 * y1 * z1 * c[7];
  return result;
}

// Where the field is taken at a position: weather systems some 700 km across move east at about
// 0.35 degrees an hour and renew themselves over about 8 hours. Octave 2 is 2.5 times finer.
double Drift(double hours) { return 0.35 * hours; }
// Subtracting the drift makes a feature turn up further east later: after 20 hours it has moved 7
// degrees, one lattice cell.
double FieldX(double longitudeEast, double hours) { return (longitudeEast - Drift(hours)) / 7.0; }
double FieldY(double latitude) { return latitude / 7.0; }
double FieldZ(double hours) { return hours / 8.0; }

// The subtropical highs are drier.
double Drier(double latitude) {
  const double band = std::cos(std::fabs(latitude) * kPi / 180.0 * 3.0);
  return -0.06 * std::max(0.0, -band);
}

double CloudOf(double first, double second, double drier) {
  double v = 0.65 * first + 0.35 * second;
  v += drier;
  return std::clamp(v, 0.0, 1.0);
}

}  // namespace

std::int64_t ToEpoch(const SYSTEMTIME& t) {
  const std::int64_t days = plat::DaysFromCivil(t.wYear, t.wMonth, t.wDay);
  return days * 86400 + t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
}

SYSTEMTIME FromEpoch(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Division truncates towards zero, so times before 1970 need a correction: -1 gives day 0 and
  // rest -1, which become day -1 and 86399, 23:59:59 on 31 December 1969.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  plat::CivilFromDays(days, &year, &month, &day);
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wDayOfWeek = static_cast<WORD>(plat::DayOfWeekFromDays(days));
  t.wHour = static_cast<WORD>(rest / 3600);
  t.wMinute = static_cast<WORD>(rest / 60 % 60);
  t.wSecond = static_cast<WORD>(rest % 60);
  return t;
}

double Hash01(std::uint32_t seed, std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
  std::uint64_t h = Mix(seed);
  h = Mix(h ^ static_cast<std::uint64_t>(a));
  h = Mix(h ^ static_cast<std::uint64_t>(b));
  h = Mix(h ^ static_cast<std::uint64_t>(c));
  h = Mix(h ^ static_cast<std::uint64_t>(d));
  // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2 to the 53rd, so the
  // result stays below 1.
  return static_cast<double>(h >> 11) / 9007199254740992.0;
}

int DayOfYearOf(const SYSTEMTIME& t) {
  return static_cast<int>(plat::DaysFromCivil(t.wYear, t.wMonth, t.wDay) -
                          plat::DaysFromCivil(t.wYear, 1, 1)) +
         1;
}

// The salt separates the fields: 1 and 2 are the cloud octaves, 3 to 6 serve temperature, wind
// speed, wind direction and pressure in At. A new field needs its own salt, or it would share
// lattice values with an old one.
double CWeatherModel::Noise3(double x, double y, double z, int salt) const {
  const CCloudFrame::Axis ax = AxisOf(x), ay = AxisOf(y), az = AxisOf(z);
  double corners[8];
  for (int c = 0; c < 8; ++c)
    corners[c] = Hash01(seed_, ax.cell + (c & 1), ay.cell + ((c >> 1) & 1), az.cell + (c >> 2), salt);
  return Blend(ax, ay, az, corners);
}

double CWeatherModel::Cloud(double latitude, double longitudeEast, std::int64_t epoch) const {
  const double hours = static_cast<double>(epoch) / 3600.0;
  const double x = FieldX(longitudeEast, hours);
  const double y = FieldY(latitude);
  const double z = FieldZ(hours);
  // CCloudFrame repeats these salts and factors (2.5 across, 1.9 in time); if they differed,
  // pictures would no longer match the point values.
  return CloudOf(Noise3(x, y, z, 1), Noise3(x * 2.5, y * 2.5, z * 1.9, 2), Drier(latitude));
}

CCloudFrame::CCloudFrame(const CWeatherModel& model, std::int64_t epoch, double south, double north,
                         double west, double east)
    : model_(model), hours_(static_cast<double>(epoch) / 3600.0), drift_(Drift(hours_)) {
  // Salt and z must be set before Fill, which hashes with both. The frame refers to the model, so
  // the model has to outlive it.
  first_.salt = 1;
  first_.z = AxisOf(FieldZ(hours_));
  second_.salt = 2;
  second_.z = AxisOf(FieldZ(hours_) * 1.9);
  Fill(first_, 1.0, south, north, west, east);
  Fill(second_, 2.5, south, north, west, east);
}

void CCloudFrame::Fill(Octave& octave, double scaleXY, double south, double north, double west, double east) {
  // A cell of margin on every side covers rounding at the edges; a point beyond is hashed.
  const double xa = FieldX(std::min(west, east), hours_) * scaleXY;
  const double xb = FieldX(std::max(west, east), hours_) * scaleXY;
  const double ya = FieldY(std::min(south, north)) * scaleXY;
  const double yb = FieldY(std::max(south, north)) * scaleXY;
  // Leaving early keeps nx and ny at 0, so lookups in this octave are hashed instead. NaN has to
  // be caught here, since it would pass the size comparison below and then be cast to an integer.
  if (!std::isfinite(xa) || !std::isfinite(xb) || !std::isfinite(ya) || !std::isfinite(yb)) return;
  constexpr double kMaxCells = 4096;
  if (xb - xa > kMaxCells || yb - ya > kMaxCells) return;
  // For xa 2.3 and xb 4.6, x0 is 1 and nx is 6, so lattice points 1 to 6 are stored. The last
  // cell, 4, needs points 4 and 5; the others beyond the area are margin.
  octave.x0 = static_cast<std::int64_t>(std::floor(xa)) - 1;
  octave.y0 = static_cast<std::int64_t>(std::floor(ya)) - 1;
  octave.nx = static_cast<int>(static_cast<std::int64_t>(std::floor(xb)) + 3 - octave.x0);
  octave.ny = static_cast<int>(static_cast<std::int64_t>(std::floor(yb)) + 3 - octave.y0);
  octave.corners.resize(static_cast<size_t>(octave.nx) * static_cast<size_t>(octave.ny) * 2);
  for (int i = 0; i < octave.nx; ++i)
    for (int j = 0; j < octave.ny; ++j)
      for (int dz = 0; dz < 2; ++dz)
        octave
            .corners[(static_cast<size_t>(i) * static_cast<size_t>(octave.ny) + static_cast<size_t>(j)) * 2 +
                     static_cast<size_t>(dz)] =
            Hash01(model_.Seed(), octave.x0 + i, octave.y0 + j, octave.z.cell + dz, octave.salt);
}

double CCloudFrame::Octave::Noise(const CWeatherModel& model, const Axis& x, const Axis& y) const {
  const std::int64_t i = x.cell - x0, j = y.cell - y0;
  double c[8];
  // A cell needs its own lattice point and the next one, hence i + 1. Outside the table the same
  // values are hashed on the spot, so only the cost changes.
  if (i < 0 || j < 0 || i + 1 >= nx || j + 1 >= ny) {
    for (int k = 0; k < 8; ++k)
      c[k] = Hash01(model.Seed(), x.cell + (k & 1), y.cell + ((k >> 1) & 1), z.cell + (k >> 2), salt);
    return Blend(x, y, z, c);
  }
  // Corner (dx, dy, dz) lies at ((i + dx) * ny + j + dy) * 2 + dz.
  const double* at =
      &corners[(static_cast<size_t>(i) * static_cast<size_t>(ny) + static_cast<size_t>(j)) * 2];
  const size_t step = static_cast<size_t>(ny) * 2;
  // Bits 0, 1 and 2 of the corner number step x, y and z, while the table runs z fastest. Corner 6
  // is y + 1 and z + 1, found at 2 + 1 = 3.
  c[0] = at[0];
  c[1] = at[step];
  c[2] = at[2];
  c[3] = at[step + 2];
  c[4] = at[1];
  c[5] = at[step + 1];
  c[6] = at[3];
  c[7] = at[step + 3];
  return Blend(x, y, z, c);
}

// The row points back to this frame, so it must not outlive it.
CCloudFrame::Row CCloudFrame::RowAt(double latitude) const {
  const double y = FieldY(latitude);
  return Row{this, AxisOf(y), AxisOf(y * 2.5), Drier(latitude)};
}

// Works out a column's position on first use and keeps it for the following rows. The returned
// reference holds only until the next call, which may resize the vector.
const CCloudFrame::Column& CCloudFrame::ColumnAt(int column, double longitudeEast) const {
  static const Column kNone{};
  if (column < 0 || column > 65535) return kNone;
  if (static_cast<size_t>(column) >= columns_.size()) columns_.resize(static_cast<size_t>(column) + 1);
  Column& c = columns_[static_cast<size_t>(column)];
  // A column reused for another longitude is worked out again. known is needed because a fresh
  // entry holds longitude 0, which would match a real point at Greenwich.
  if (!c.known || c.longitudeEast != longitudeEast) {
    const double x = (longitudeEast - drift_) / 7.0;
    c = Column{longitudeEast, AxisOf(x), AxisOf(x * 2.5), true};
  }
  return c;
}

double CCloudFrame::Row::Cloud(int column, double longitudeEast) const {
  const Column& c = frame->ColumnAt(column, longitudeEast);
  if (!c.known) {
    const double x = FieldX(longitudeEast, frame->hours_);
    return CloudOf(frame->first_.Noise(frame->model_, AxisOf(x), y1),
                   frame->second_.Noise(frame->model_, AxisOf(x * 2.5), y2), drier);
  }
  return CloudOf(frame->first_.Noise(frame->model_, c.x1, y1), frame->second_.Noise(frame->model_, c.x2, y2),
                 drier);
}

// Rain starts at cloud 0.58 and is full at 0.90; cloud 0.74 gives 0.5.
double CWeatherModel::RainFromCloud(double cloud) { return std::clamp((cloud - 0.58) / 0.32, 0.0, 1.0); }

double CWeatherModel::SeasonalAmplitude(double latitude) const {
  return std::min(10.0, 0.14 * std::fabs(latitude));
}

double CWeatherModel::ClimateMean(double latitude, double elevation, int dayOfYear) const {
  // At latitude 51.5 and sea level this is about 12.1 C, and the season adds or takes up to 7.2.
  // An elevation of -1000, the default in StationInfo, counts as sea level.
  const double annual = 27.5 - 0.0058 * latitude * latitude - 0.0065 * std::max(0.0, elevation);
  // Warmest about 20 July in the north, 20 January in the south.
  const double phase = 2.0 * kPi * (dayOfYear - 201) / 365.25;
  const double season = std::cos(phase) * (latitude >= 0 ? 1.0 : -1.0);
  return annual + SeasonalAmplitude(latitude) * season;
}

CWeatherModel::Sample CWeatherModel::At(double latitude, double longitudeWest, double elevation,
                                        std::int64_t epoch) const {
  Sample s{};
  const double lonEast = -longitudeWest;
  const SYSTEMTIME t = FromEpoch(epoch);
  const double hours = static_cast<double>(epoch) / 3600.0;
  s.cloud = Cloud(latitude, lonEast, epoch);
  s.rain = RainFromCloud(s.cloud);

  // Local solar time, 15 degrees to the hour; the 48 keeps the sum positive for western
  // longitudes. 12:00 UTC at 90 degrees east gives 66, which is 18:00.
  double solar = std::fmod(t.wHour + t.wMinute / 60.0 + lonEast / 15.0 + 48.0, 24.0);
  const double diurnal = std::cos((solar - 15.0) / 24.0 * 2.0 * kPi) * (4.5 - 2.5 * s.cloud);
  const double anomaly = (Noise3(latitude / 6.0, lonEast / 6.0, hours / 60.0, 3) - 0.5) * 9.0;
  s.temperature = ClimateMean(latitude, elevation, DayOfYearOf(t)) + diurnal + anomaly - 2.0 * s.rain;

  s.humidity = std::clamp(52.0 + 40.0 * s.cloud - 2.2 * diurnal + 10.0 * s.rain, 20.0, 100.0);
  const double a = 17.27, b = 237.7;
  // The Magnus formula solved for the dew point: at 100 % humidity the logarithm is 0 and the dew
  // point equals the temperature.
  const double gamma = a * s.temperature / (b + s.temperature) + std::log(s.humidity / 100.0);
  s.dewPoint = b * gamma / (a - gamma);

  const double windNoise = Noise3(latitude / 5.0, lonEast / 5.0, hours / 10.0, 4);
  // Squaring the noise makes light winds more common than strong ones; the result stays between 2
  // and 67.2 km/h.
  s.windKmh = std::max(0.0, 2.0 + 32.0 * windNoise * windNoise * 1.6 + 14.0 * s.rain);
  s.gustKmh = s.windKmh >= 18.0 ? s.windKmh * 1.45 + 4.0 : 0.0;
  const int prevailing = std::fabs(latitude) > 30.0 ? 12 : 4;  // westerlies or trade winds
  const int veer =
      static_cast<int>(std::floor((Noise3(latitude / 7.0, lonEast / 7.0, hours / 14.0, 5) - 0.5) * 10.0));
  // A remainder keeps its sign in C++, so 16 is added before the second one: 4 - 5 = -1 becomes
  // 15, NNW.
  s.windDirection = s.windKmh < 2.0 ? 16 : ((prevailing + veer) % 16 + 16) % 16;

  s.pressurePa = 101300.0 + 2200.0 * (0.5 - s.cloud) +
                 600.0 * (Noise3(latitude / 9.0, lonEast / 9.0, hours / 30.0, 6) - 0.5);
  s.visibilityKm = s.rain > 0.0 ? std::max(2.0, 20.0 - 16.0 * s.rain) : 25.0 - 10.0 * s.cloud;

  // Below 0.5 C each rain band uses its snow code. The bands run from heavy to light, so each test
  // needs only a lower bound: rain 0.5 fails 0.7, passes 0.35 and gives 16 or 14.
  const bool freezing = s.temperature < 0.5;
  if (s.humidity >= 99.0 && s.windKmh < 6.0 && s.rain <= 0.0) {
    s.condition = 20;  // fog
    s.visibilityKm = 0.4;
  } else if (s.rain > 0.7) {
    s.condition = freezing ? 43 : (s.temperature > 20.0 ? 38 : 12);
  } else if (s.rain > 0.35) {
    s.condition = freezing ? 16 : 14;
  } else if (s.rain > 0.0) {
    s.condition = freezing ? 42 : 13;
  } else if (s.cloud > 0.52) {
    s.condition = 2;
  } else if (s.cloud > 0.44) {
    s.condition = 3;
  } else if (s.cloud > 0.36) {
    s.condition = 4;
  } else if (s.cloud > 0.28) {
    s.condition = 22;
  } else {
    s.condition = 24;
  }
  return s;
}

// Has words for each code that At assigns; any other number gets the default text, so the result
// is never null.
const wchar_t* ConditionWords(int code) {
  switch (code) {
    case 2:
      return L"Overcast";
    case 3:
      return L"Mostly cloudy";
    case 4:
      return L"Partly cloudy";
    case 12:
      return L"Rain";
    case 13:
      return L"Light rain";
    case 14:
      return L"Showers";
    case 16:
      return L"Snow";
    case 20:
      return L"Fog";
    case 22:
      return L"Mostly sunny";
    case 24:
      return L"Sunny";
    case 38:
      return L"Scattered thunderstorms";
    case 42:
      return L"Snow showers";
    case 43:
      return L"Heavy snow";
    default:
      return L"Changeable";
  }
}

const wchar_t* CompassText(int direction) {
  static const wchar_t* const kNames[] = {L"N", L"NNE", L"NE", L"ENE", L"E", L"ESE", L"SE", L"SSE",
                                          L"S", L"SSW", L"SW", L"WSW", L"W", L"WNW", L"NW", L"NNW"};
  if (direction < 0 || direction > 15) return L"calm";
  return kNames[direction];
}

}  // namespace nbupdater::demo
