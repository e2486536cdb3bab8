/*
 * Re-projects equirectangular pictures onto a Mercator grid and colours them as day or night maps.
 * RenderDayMap and RenderNightMap each give Render a shade function; Render asks PixelToLatLon
 * where each sub-sample lies, passes that place to the shade and averages the colours that come
 * back. The shades look up single source pixels, because the averaging already does the smoothing.
 * No state is kept between calls, and Pack makes the results fully opaque.
 */
#include "tools/nbgfx/world_map.h"

#include <algorithm>
#include <cmath>

namespace nbgfx {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Sub-samples along each side of a pixel, so 64 shade calls per pixel; the cost grows with the
// square of this number.
constexpr int kSubSamples = 8;

struct Rgb {
  double r = 0, g = 0, b = 0;
};

Rgb Unpack(std::uint32_t c) {
  return Rgb{static_cast<double>((c >> 16) & 0xFF), static_cast<double>((c >> 8) & 0xFF),
             static_cast<double>(c & 0xFF)};
}

// Rounds and clamps each channel, since the city lights can push a mean above 255: 293.4 becomes
// 255.
std::uint32_t Pack(const Rgb& c) {
  auto channel = [](double v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0l, 255l)); };
  return 0xFF000000u | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// Sub-samples that show land (of the day picture: water is clearly blue).
bool IsWater(const Rgb& c) { return c.b > c.r + 15 && c.b >= c.g; }

// Each pixel is the mean of its sub-samples, each taken through `shade` (colour and whether it
// is land); when at least a sixteenth of them are land, the mean of those alone, so that small
// islands and thin capes stay on the map.
constexpr int kLandSamples = kSubSamples * kSubSamples / 16;

// `shade` gets degrees north and east and returns a colour on the 0 to 255 scale; isLand is
// already false when it is called.
template <typename Shade>
Raster Render(const CEarthquakeMapCalibration& calibration, int width, Shade shade) {
  Raster out;
  out.width = width;
  out.height = ConformalHeight(calibration, width);
  out.argb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      Rgb all, land;
      int landCount = 0;
      for (int sy = 0; sy < kSubSamples; ++sy) {
        for (int sx = 0; sx < kSubSamples; ++sx) {
          double latitude = 0, longitude = 0;
          // The half step centres the samples within the pixel: for x = 10 they lie at 10.0625,
          // 10.1875 and so on up to 10.9375.
          PixelToLatLon(calibration, out.width, out.height, x + (sx + 0.5) / kSubSamples,
                        y + (sy + 0.5) / kSubSamples, &latitude, &longitude);
          bool isLand = false;
          const Rgb c = shade(latitude, longitude, &isLand);
          all.r += c.r;
          all.g += c.g;
          all.b += c.b;
          if (isLand) {
            land.r += c.r;
            land.g += c.g;
            land.b += c.b;
            ++landCount;
          }
        }
      }
      // With 4 land samples of 64 the land sum is divided by 4; with 3 the whole sum, those 3
      // included, is divided by 64. The divisor is therefore never zero.
      const bool landWins = landCount >= kLandSamples;
      const Rgb& sum = landWins ? land : all;
      const double n = landWins ? landCount : kSubSamples * kSubSamples;
      out.argb[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] =
          Pack(Rgb{sum.r / n, sum.g / n, sum.b / n});
    }
  }
  return out;
}

}  // namespace

int ConformalHeight(const CEarthquakeMapCalibration& calibration, int width) {
  // YScaler is negative where north is at the top, hence fabs; it must not be 0. Width 1024 with a
  // YScaler of -0.25 gives 1024 / 1.5708, rounded to 652.
  return static_cast<int>(std::lround(width / (2 * kPi * std::fabs(calibration.YScaler))));
}

void PixelToLatLon(const CEarthquakeMapCalibration& calibration, int width, int height, double x, double y,
                   double* latitude, double* longitudeEast) {
  // The inverse of x = (180 - lonWest - XOffset) / 360 x width x XScaler and
  // y = (YOffset + ln(tan(lat / 2 + 45 degrees))) x height x YScaler.
  const double longitudeWest = 180.0 - calibration.XOffset - x / (width * calibration.XScaler) * 360.0;
  // Mercator ordinate in radians: 0 is the equator, and pi comes out as about 85.05 degrees north.
  // The longitude is not wrapped here; the samplers do that.
  const double m = y / (height * calibration.YScaler) - calibration.YOffset;
  *latitude = (2.0 * std::atan(std::exp(m)) - kPi / 2) * 180.0 / kPi;
  *longitudeEast = -longitudeWest;
}

std::uint32_t NearestEquirectangular(const Raster& source, double latitude, double longitudeEast) {
  double u = (longitudeEast + 180.0) / 360.0;
  // Brings any longitude into one turn: 190 east gives 1.028, then 0.028, the same as 170 west. A
  // tiny negative u can round up to exactly 1, which the min below catches.
  u -= std::floor(u);
  const int x = std::min(source.width - 1, static_cast<int>(u * source.width));
  const int y = std::clamp(static_cast<int>((90.0 - latitude) / 180.0 * source.height), 0, source.height - 1);
  return source.argb[static_cast<size_t>(y) * static_cast<size_t>(source.width) + static_cast<size_t>(x)];
}

std::uint32_t SampleEquirectangular(const Raster& source, double latitude, double longitudeEast) {
  double u = (longitudeEast + 180.0) / 360.0;
  u -= std::floor(u);
  // The half pixel puts pixel centres on whole numbers. fx can fall to -0.5, so x0 needs floor,
  // not a plain cast: -0.5 gives column -1 with tx = 0.5.
  const double fx = u * source.width - 0.5;
  const double fy = std::clamp((90.0 - latitude) / 180.0 * source.height - 0.5, 0.0, source.height - 1.0);
  const int x0 = static_cast<int>(std::floor(fx));
  const int y0 = static_cast<int>(fy);
  const double tx = fx - x0, ty = fy - y0;
  auto at = [&](int x, int y) {
    // The remainder of a negative number is negative in C++, so the width is added: column -1 of
    // 360 becomes 359. Rows are clamped instead, as nothing wraps at the poles.
    x = ((x % source.width) + source.width) % source.width;
    y = std::clamp(y, 0, source.height - 1);
    return Unpack(
        source.argb[static_cast<size_t>(y) * static_cast<size_t>(source.width) + static_cast<size_t>(x)]);
  };
  const Rgb a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  auto mix = [&](double p, double q, double r, double s) {
    return (p * (1 - tx) + q * tx) * (1 - ty) + (r * (1 - tx) + s * tx) * ty;
  };
  return Pack(Rgb{mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b)});
}

Raster RenderDayMap(const Raster& earth, const CEarthquakeMapCalibration& calibration, int width) {
  return Render(calibration, width, [&](double lat, double lon, bool* isLand) {
    const Rgb day = Unpack(NearestEquirectangular(earth, lat, lon));
    *isLand = !IsWater(day);
    return day;
  });
}

// `lights` may differ in size from `earth`, since both are looked up by latitude and longitude.
// Land is judged on the day colour, so both maps keep the same coasts.
Raster RenderNightMap(const Raster& earth, const Raster& lights, const CEarthquakeMapCalibration& calibration,
                      int width) {
  return Render(calibration, width, [&](double lat, double lon, bool* isLand) {
    const Rgb day = Unpack(NearestEquirectangular(earth, lat, lon));
    *isLand = !IsWater(day);
    // Deep navy seas; moonlit land, a third of the day's brightness and greyer.
    const double grey = 0.3 * day.r + 0.59 * day.g + 0.11 * day.b;
    // A land colour of 100, 100, 100 has grey 100 and becomes 38, 38, 34.
    Rgb night = *isLand ? Rgb{0.18 * day.r + 0.14 * grey + 6, 0.18 * day.g + 0.14 * grey + 6,
                              0.14 * day.b + 0.14 * grey + 6}
                        : Rgb{6 + 0.05 * day.r, 12 + 0.05 * day.g, 38 + 0.12 * day.b};
    // City lights: warm, added on top.
    const Rgb glow = Unpack(NearestEquirectangular(lights, lat, lon));
    // The brightest channel alone sets the strength; the hue of the lights picture is dropped in
    // favour of the fixed warm tint below.
    const double light = std::max({glow.r, glow.g, glow.b}) / 255.0;
    // The sums may pass 255 here; clamping waits until Pack, after the sub-samples are averaged.
    night.r += 255.0 * light;
    night.g += 214.0 * light;
    night.b += 140.0 * light;
    return night;
  });
}

}  // namespace nbgfx
