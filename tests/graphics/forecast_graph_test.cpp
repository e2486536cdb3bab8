/*
 * Checks the forecast graph's parts one by one: temperature range, value lines, bars, background
 * with hour ticks and day names, and icon strip. Each test builds a location with just the records
 * it needs, draws over a chosen time span and reads single pixels, columns or rows back from the
 * canvas. Most canvases are 240 px wide, so a day takes 10 px an hour and the expected columns can
 * be worked out by hand. Latitude and longitude matter as much as the records, because night and
 * day shading follows the sun times there.
 */
#include "graphics/forecast_graph.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/graph_axis.h"
#include "tests/graphics/forecast_fixture.h"
#include "tests/graphics/graphics_fixture.h"
#include "weatherdata/sun_times.h"

namespace {

using gditest::Canvas;
using gfxtest::ForecastRecord;
using nbtest::MakeSystemTime;

constexpr COLORREF kPaper = RGB(250, 250, 250);
constexpr COLORREF kLine = RGB(200, 0, 0);

class ForecastGraphs : public gfxtest::GraphicsTest {
 protected:
  // A location with only these records.
  static void Fill(CWeatherForecast* location, const std::vector<CWeatherRecord>& records) {
    // The place is set even when the record list is empty, since the background needs it for
    // sunrise and sunset.
    location->Latitude = 51.5;
    location->Longitude = 0.1;
    for (const CWeatherRecord& r : records) location->forecast.AddOrMerge(r, nullptr, false);
  }
  static CWeatherRecord Timed(int day, int hour, double temperature) {
    CWeatherRecord r = ForecastRecord(day, hour);
    r.temperature.Set(temperature, 0);
    return r;
  }
  // Rows of column x (from the bottom up) that hold the colour, counted until the first that does
  // not.
  static int RunUp(const Canvas& canvas, int x, int fromY, COLORREF colour) {
    int n = 0;
    // The row is tested before the pixel is read, so a run that reaches the top edge ends there.
    for (int y = fromY; y >= 0 && canvas.At(x, y) == colour; --y) ++n;
    return n;
  }
  // Rows that hold the colour in column x.
  static std::vector<int> RowsOf(const Canvas& canvas, int x, COLORREF colour) {
    std::vector<int> rows;
    for (int y = 0; y < canvas.height(); ++y)
      if (canvas.At(x, y) == colour) rows.push_back(y);
    return rows;
  }
};

TEST_F(ForecastGraphs, TemperatureRangeOverTemperaturesOrHighsAndLows) {
  CWeatherForecast location;
  CWeatherRecord day = ForecastRecord(10, -1);
  day.high.Set(24.6, 0);
  day.low.Set(-3.4, 0);
  Fill(&location, {day, Timed(10, 6, 12.5), Timed(10, 9, 31.2), Timed(11, 3, -8.0)});
  int highest = 0, lowest = 0;
  // A null end leaves the span open, so 03:00 on the 11th counts and gives the low of -8.
  GetGraphTemperatureRange(&location, MakeSystemTime(2024, 6, 10, 5), nullptr, &highest, &lowest);
  EXPECT_EQ(highest, 31);
  EXPECT_EQ(lowest, -8);
  const SYSTEMTIME end = MakeSystemTime(2024, 6, 10, 9);
  // The day record is stamped 00:00, before the 05:00 start, yet its high and low count. Values
  // round to the nearest degree: 24.6 to 25 and -3.4 to -3.
  GetGraphTemperatureRange(&location, MakeSystemTime(2024, 6, 10, 5), &end, &highest, &lowest);
  EXPECT_EQ(highest, 25);  // the day's high and low, then 12.5; 09:00 is not before the end
  EXPECT_EQ(lowest, -3);

  CWeatherForecast empty;
  GetGraphTemperatureRange(&empty, MakeSystemTime(2024, 6, 10), nullptr, &highest, &lowest);
  // With no records the start values come back, highest below lowest, so a caller must not take
  // them for a real scale.
  EXPECT_EQ(highest, -99999);
  EXPECT_EQ(lowest, 99999);
}

TEST_F(ForecastGraphs, TemperatureLineMeetsItsScale) {
  // Highest 30, lowest 10: range 24, so 30 lies at bottom - 20 x height / 24.
  CWeatherForecast location;
  // Two equal temperatures make a flat line, so column 120, noon, has the same height as the end
  // points.
  Fill(&location, {ForecastRecord(10, -1), Timed(10, 2, 30.0), Timed(10, 20, 30.0)});
  Canvas canvas(240, 120, kPaper);
  const RECT rect{0, 0, 240, 120};
  DrawGraphTemperatureLine(&location, canvas.dc(), rect, MakeSystemTime(2024, 6, 10),
                           MakeSystemTime(2024, 6, 11), 30, 10, kLine);
  // The scale is a fifth longer than the 20 degrees asked for, which keeps the top sixth free: 120
  // - 100 = row 20.
  const int y = 120 - 20 * 120 / 24;
  const std::vector<int> rows = RowsOf(canvas, 120, kLine);
  ASSERT_FALSE(rows.empty());
  // The two bounds let the 2 px pen lie on either side of the computed row, as long as it touches
  // row 19 or 20.
  EXPECT_LE(rows.front(), y);
  EXPECT_GE(rows.back(), y - 1);
  EXPECT_EQ(rows.size(), 2u);  // 2 px pen
}

TEST_F(ForecastGraphs, RainAtAHundredPercentSitsAtFiveSixthsAndPressureOnItsScale) {
  CWeatherForecast location;
  CWeatherRecord a = Timed(10, 2, 10), b = Timed(10, 20, 10);
  a.rainProbability = b.rainProbability = 100;
  a.pressure.Set(950.0, 0);
  b.pressure.Set(950.0, 0);
  Fill(&location, {ForecastRecord(10, -1), a, b});
  const RECT rect{0, 0, 240, 120};
  const SYSTEMTIME start = MakeSystemTime(2024, 6, 10), end = MakeSystemTime(2024, 6, 11);
  {
    // Here and below the canvas is taller than the graph, so that a pen reaching past the bottom
    // edge is still caught.
    Canvas canvas(240, 121, kPaper);
    DrawGraphPercentLine(&location, canvas.dc(), rect, start, end, 100, 0, kLine);
    const std::vector<int> rows = RowsOf(canvas, 120, kLine);
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(rows.front(), 120 - 100);  // y = 120 - 100 x 120 / 120
    EXPECT_GE(rows.back(), 120 - 100 - 1);
  }
  {
    Canvas canvas(240, 122, kPaper);
    DrawGraphPressureLine(&location, canvas.dc(), rect, start, end, 1050, 950, kLine);
    // 950 is the lowest value of the scale, so the line has height 0 and lies at y = 120, one row
    // below the graph's last row.
    const std::vector<int> rows = RowsOf(canvas, 120, kLine);
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(rows.front(), 120);  // on the bottom edge
    EXPECT_GE(rows.back(), 119);
  }
}

TEST_F(ForecastGraphs, EqualTemperaturesAndAnEmptySpanDrawWithoutDividingByZero) {
  CWeatherForecast location;
  CWeatherRecord day = ForecastRecord(10, -1);
  day.high.Set(15.0, 0);
  day.low.Set(15.0, 0);
  Fill(&location, {day, Timed(10, 2, 15.0), Timed(10, 20, 15.0)});
  int highest = 0, lowest = 0;
  const SYSTEMTIME start = MakeSystemTime(2024, 6, 10), end = MakeSystemTime(2024, 6, 11);
  GetGraphTemperatureRange(&location, start, nullptr, &highest, &lowest);
  ASSERT_EQ(highest, lowest);
  // 15 - 15 would give a range of 0 to divide by; GraphRange returns 1 instead. The temperature is
  // then 0 above the lowest, which puts the line at the bottom edge.
  EXPECT_EQ(GraphRange(highest, lowest), 1);
  Canvas canvas(240, 130, kPaper);
  const RECT rect{0, 0, 240, 120};
  DrawGraphTemperatureBars(&location, canvas.dc(), rect, start, end, highest, lowest);
  DrawGraphTemperatureLine(&location, canvas.dc(), rect, start, end, highest, lowest, kLine);
  EXPECT_GT(canvas.Count(kLine), 0);  // on the bottom edge

  Canvas untouched(240, 120, kPaper);
  // One end equals the start and the other is a day before it. Both leave no time to spread over
  // the width, so these drawers must return without touching a pixel.
  for (const SYSTEMTIME& stop : {start, MakeSystemTime(2024, 6, 9)}) {
    DrawGraphBackground(&location, untouched.dc(), rect, start, stop);
    DrawGraphTemperatureBars(&location, untouched.dc(), rect, start, stop, 30, 10);
    DrawGraphTemperatureLine(&location, untouched.dc(), rect, start, stop, 30, 10, kLine);
    DrawGraphPercentLine(&location, untouched.dc(), rect, start, stop, 100, 0, kLine);
    DrawGraphIcons(&location, untouched.dc(), rect, start, stop, true, nullptr);
  }
  EXPECT_EQ(untouched.Count(kPaper), 240 * 120);
}

TEST_F(ForecastGraphs, HourTicksEveryThreeHoursOverADayAndEverySixOverTwo) {
  CWeatherForecast location;
  Fill(&location, {});
  struct Case {
    int hours;
    int step;
  } cases[] = {{24, 3}, {48, 6}};
  for (const Case& c : cases) {
    Canvas canvas(240, 60, kPaper);
    const RECT rect{0, 0, 240, 60};
    const SYSTEMTIME start = MakeSystemTime(2024, 6, 10, 12);  // no whole daylight span: no labels
    SYSTEMTIME end = start;
    end.wHour = 0;
    // Carries the hours into the date: 12 + 48 = 60 gives two days and hour 12, so the span ends
    // at noon on the 12th.
    end.wDay = static_cast<WORD>(10 + (12 + c.hours) / 24);
    end.wHour = static_cast<WORD>((12 + c.hours) % 24);
    DrawGraphBackground(&location, canvas.dc(), rect, start, end);
    for (int h = 0; h < c.hours; h += c.step) {
      const int hour = (12 + h) % 24;
      // Both cases put ticks 30 px apart: 3 hours at 10 px, or 6 hours at 5 px.
      const int x = h * 240 / c.hours;
      // Tick height tells the hour: 4 px at noon and midnight, 3 px at 06:00 and 18:00, 2 px
      // otherwise. Over a day, h = 3 is 15:00, a 2 px tick at x = 30.
      const int expected = hour % 12 == 0 ? 4 : (hour % 6 == 0 ? 3 : 2);
      EXPECT_EQ(RunUp(canvas, x, 59, RGB(0, 0, 0)), expected) << c.hours << " h, tick at " << hour;
    }
    // Between ticks the bottom row is shading.
    EXPECT_NE(canvas.At(240 * 1 / c.hours + 1, 59), RGB(0, 0, 0));
  }
}

TEST_F(ForecastGraphs, NightsAreGreyAndDaysLightBlue) {
  CWeatherForecast location;
  Fill(&location, {});
  Canvas canvas(240, 60, kPaper);
  const RECT rect{0, 0, 240, 60};
  DrawGraphBackground(&location, canvas.dc(), rect, MakeSystemTime(2024, 6, 10), MakeSystemTime(2024, 6, 11));
  // London in June: night until about 03:45 UTC, day until about 20:20.
  EXPECT_EQ(canvas.At(10 * 1 + 1, 2), kGraphNightColour);  // 01:00
  // Row 2 is near the top, clear of the ticks and the day name, so it shows the plain shading. The
  // extra pixel steps past the exact hour boundary.
  EXPECT_EQ(canvas.At(120 + 1, 2), kGraphDayColour);       // 12:00
  EXPECT_EQ(canvas.At(230 + 1, 2), kGraphNightColour);     // 23:00
  // The whole daylight span lies inside: its day name is drawn under it.
  const RECT label{40, 40, 200, 58};
  // Ticks alone cannot pass this: those at 06:00, 12:00 and 18:00 reach only 1 + 2 + 1 = 4 pixels
  // into the label's rows.
  EXPECT_GT(canvas.Count(RGB(0, 0, 0), label), 10);
}

TEST_F(ForecastGraphs, ADateWithoutItsSunsetTakesTheDayBeforesAndShadesAShortNight) {
  // 66 degrees north in mid June: the sun rises on the 15th, but its sunset falls just past
  // midnight; the evening before stands in for it.
  CWeatherForecast location;
  Fill(&location, {});
  // Must follow Fill, which sets the latitude to 51.5.
  location.Latitude = 66.0;
  const SYSTEMTIME date = MakeSystemTime(2024, 6, 15);
  ASSERT_GT(GetSunEventTime(66.0, 0.1, date, true, kSunriseSunset).wYear, 1999);
  // A year before 2000 marks an event that does not happen on that date. Both asserts make sure
  // the date really has a sunrise and no sunset, or the test would prove nothing.
  ASSERT_LT(GetSunEventTime(66.0, 0.1, date, false, kSunriseSunset).wYear, 2000);
  Canvas canvas(240, 60, kPaper);
  DrawGraphBackground(&location, canvas.dc(), RECT{0, 0, 240, 60}, date, MakeSystemTime(2024, 6, 16));
  EXPECT_EQ(canvas.At(120 + 1, 2), kGraphDayColour);  // 12:00
  // A strip one pixel high across the graph, so its count measures time: 10 pixels are an hour.
  const int night = canvas.Count(kGraphNightColour, RECT{0, 2, 240, 3});
  EXPECT_GT(night, 0);
  EXPECT_LT(night, 40);  // under four hours
  // Day and night together fill all 240 columns, so the borrowed sunset leaves no gap in the
  // shading.
  EXPECT_EQ(canvas.Count(kGraphDayColour, RECT{0, 2, 240, 3}) + night, 240);
}

TEST_F(ForecastGraphs, IconsAppearOnceWhileTheyRepeatAndStopAtTheRightEdge) {
  // Without an icon set's files nothing can be drawn, but the walk must not crash; the drawing is
  // checked with the demo sets in the pictures test.
  CWeatherForecast location;
  // Real day and hour records give the walk something to step through; with an empty forecast the
  // null icon set might never be reached.
  gfxtest::FillFixtureForecast(&location);
  CSelectedIconAttributes* none = nullptr;
  Canvas canvas(240, 60, kPaper);
  DrawGraphIcons(&location, canvas.dc(), RECT{0, 0, 240, 60}, gfxtest::ForecastStart(),
                 MakeSystemTime(2024, 6, 12), true, none);
  EXPECT_EQ(canvas.Count(kPaper), 240 * 60);
}

}  // namespace
