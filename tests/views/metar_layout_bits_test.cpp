// The label layout gives, to the last bit, the positions of the plain loop it replaces: one pair
// at a time, in station order, every force in single precision. A copy of that loop is kept here
// and both run from the same start over dense sets of stations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/nimbrel_options.h"
#include "tests/views/metar_fixture.h"
#include "views/metar_label_forces.h"
#include "views/metar_map_view.h"
#include "weatherdata/measurement.h"

namespace {

using metartest::MetarViewTest;
using metartest::SetStations;
using metartest::StationSpec;

// The plain layout over copies of the view's state.
class PlainLayout {
 public:
  // Takes everything by value, counters included, so it must be built after the start state is set
  // and before the view takes a step. The area is the map bitmap when there is one, otherwise the
  // cache size. A missing label counts as 0 x 0.
  explicit PlainLayout(const CNBConsoleViewMetarMap& view)
      : count_(view.stationCount),
        width_(view.mapBitmap.IsValid() ? view.mapBitmap.width : view.cacheWidth),
        height_(view.mapBitmap.IsValid() ? view.mapBitmap.height : view.cacheHeight),
        haveMap_(view.mapBitmap.IsValid()),
        still_(view.stillRounds) {
    steps_ = view.layoutSteps;
    for (int i = 0; i < count_; ++i) {
      x_.push_back(view.labelCentreX[i]);
      y_.push_back(view.labelCentreY[i]);
      labelWidth_.push_back(view.labelBitmaps[i] != nullptr ? view.labelBitmaps[i]->width : 0);
      labelHeight_.push_back(view.labelBitmaps[i] != nullptr ? view.labelBitmaps[i]->height : 0);
      stationPoints_.push_back(view.stationPoints[i]);
      stationRects_.push_back(view.stationRects[i]);
    }
  }

  // Does one step and answers whether another is wanted. Labels are moved in place, so label 3 is
  // pushed by the new positions of labels 0 to 2 and the old ones of those after it; another order
  // would give other bits.
  bool Relax() {
    const int step = steps_;
    steps_ = step + 1;
    // The counter has already gone up here, so calls past the end still count: step 200 runs, step
    // 201 does not.
    if (step > 200) return false;
    bool moved = false;
    for (int i = 0; i < count_; ++i) {
      if (stationPoints_[i].x < 0 || stationPoints_[i].y < 0) continue;
      float fx = 0.0f;
      float fy = 0.0f;
      Force(i, &fx, &fy);
      double& x = x_[i];
      double& y = y_[i];
      x += fx;
      y += fy;
      const int w = labelWidth_[i];
      const int h = labelHeight_[i];
      const int marginX = ScaleX(2);
      bool atBorder = false;
      // The test uses the integer half of the width, the placement the exact one. With width 25
      // and margin 2 the limit is 14 but the label is put at 14.5, so a centre at 14.2 is left
      // alone and one at 13.9 jumps to 14.5.
      if (x < marginX + w / 2) {
        x = w * 0.5 + marginX;
        atBorder = true;
      } else if (x > width_ - w / 2 - marginX) {
        x = width_ - w * 0.5 - marginX;
        atBorder = true;
      }
      if (atBorder) {
        // A force the border has stopped must not count as movement, or a label pressed against it
        // would keep the layout running.
        fx = 0.0f;
        // The label slides along the border away from the middle. In a map 248 high, y = 200 goes
        // down by 0.5 and y = 100 goes up; without a map it goes down. This happens before the
        // vertical limits are checked, so they still hold y.
        const float nudge = haveMap_ && !(y > height_ / 2) ? -0.5f : 0.5f;
        y += nudge;
        fy += nudge;
      }
      const int marginY = ScaleY(2);
      atBorder = false;
      if (y < marginY + h / 2) {
        y = h * 0.5 + marginY;
        atBorder = true;
      } else if (y > height_ - h / 2 - marginY) {
        y = height_ - h * 0.5 - marginY;
        atBorder = true;
      }
      if (atBorder) {
        // In a corner this also discards the vertical nudge given above. The sideways nudge comes
        // after the horizontal limits, so x may stand half a pixel past its margin until the next
        // step.
        fy = 0.0f;
        const float nudge = haveMap_ && !(x > width_ / 2) ? -0.5f : 0.5f;
        x += nudge;
        fx += nudge;
      }
      // The threshold lies above the nudge of 0.5, so a label that merely slides along a border
      // counts as still.
      if (std::fabs(fx) > 0.6f || std::fabs(fy) > 0.6f) moved = true;
    }
    if (moved) {
      still_ = 0;
      return true;
    }
    // Still rounds must follow one another, as movement sets the count back to 0. The first two
    // return true and the third ends the layout.
    if (++still_ < 3) return true;
    // Not 201: a later call may then take one more step, which is how a finished layout can be
    // continued.
    steps_ = 200;
    return false;
  }

  std::vector<double> x_, y_;
  int steps_ = 0;

 private:
  // The force on p1 from p2. Everything is in float, and the order of the operations and the
  // grouping of the sums belong to the result: float addition is not associative, so a regrouped
  // formula could differ in the last bit.
  static void Pair(POINT p1, POINT p2, const RECT& r1, const RECT& r2, bool spring, float* fx, float* fy) {
    const int dx = p2.x - p1.x;
    const int dy = p2.y - p1.y;
    const float d = std::sqrt(static_cast<float>(dx) * static_cast<float>(dx) +
                              static_cast<float>(dy) * static_cast<float>(dy));
    // s and c are the unit vector from p1 to p2. At distance 0 it is taken as straight down, and
    // the spring and overlap terms vanish because they are multiplied by d.
    const float s = d > 0.0f ? static_cast<float>(dx) / d : 0.0f;
    const float c = d > 0.0f ? static_cast<float>(dy) / d : 1.0f;
    float rx = 0.0f;
    float ry = -1.0f;
    // Up to one pixel the push is a fixed 1 upwards, which also keeps the division away from zero.
    // Beyond that it falls with the square: 10 px gives 10, 20 px gives 2.5.
    if (d > 1.0f) {
      rx = -1000.0f * s / (d * d);
      ry = -1000.0f * c / (d * d);
    }
    const float sx = spring ? 0.1f * d * s : 0.0f;
    const float sy = spring ? 0.1f * d * c : 0.0f;
    float ox = 0.0f;
    float oy = 0.0f;
    const LONG left = std::max(r1.left, r2.left);
    const LONG right = std::min(r1.right, r2.right);
    const LONG top = std::max(r1.top, r2.top);
    const LONG bottom = std::min(r1.bottom, r2.bottom);
    if (left < right && top < bottom) {
      // Grows with the shared area and with the distance. An overlap of 20 x 20 at 40 px gives 0.4
      // x 40 / 6 = 2.667 away from the other rectangle.
      const float push = static_cast<float>((right - left) * (bottom - top)) * 0.001f;
      ox = -push * d * s / 6.0f;
      oy = -push * d * c / 6.0f;
    }
    *fx = std::clamp((ox + sx) + rx, -10.0f, 10.0f);
    *fy = std::clamp((oy + sy) + ry, -10.0f, 10.0f);
  }
  // Forces are worked out between whole pixels, although the centres themselves keep their
  // fractions from step to step.
  POINT Point(int j) const { return POINT{TruncateToInt(x_[j] + 0.5), TruncateToInt(y_[j] + 0.5)}; }
  // The label's box with 10 scaled pixels added on each side, so labels push each other before
  // they touch. Right and bottom are derived from the already converted left and top, which keeps
  // the size constant: at 96 dpi, centre 100 and width 51 give 65 to 136, always 71 wide.
  RECT Rect(int j) const {
    RECT r{};
    r.left = TruncateToInt(x_[j] - labelWidth_[j] / 2 - ScaleX(10) + 0.5);
    r.right = TruncateToInt(labelWidth_[j] + ScaleX(20) + r.left + 0.5);
    r.top = TruncateToInt(y_[j] - labelHeight_[j] / 2 - ScaleY(10) + 0.5);
    r.bottom = TruncateToInt(labelHeight_[j] + ScaleY(20) + r.top + 0.5);
    return r;
  }
  void Force(int i, float* fx, float* fy) const {
    const POINT p = Point(i);
    const RECT r = Rect(i);
    float springX = 0.0f, springY = 0.0f;
    // The label's own station is the one pair with a spring: it draws the label back while the
    // repulsion keeps it from sitting on the point.
    Pair(p, stationPoints_[i], r, stationRects_[i], true, &springX, &springY);
    // Labels and stations are summed apart and joined with the spring in a fixed order at the end.
    // One running total would round differently.
    float labelsX = 0.0f, labelsY = 0.0f, stationsX = 0.0f, stationsY = 0.0f;
    for (int j = 0; j < count_; ++j) {
      if (j == i) continue;
      float x = 0.0f, y = 0.0f;
      Pair(p, Point(j), r, Rect(j), false, &x, &y);
      labelsX += x;
      labelsY += y;
    }
    // Points of stations outside the map are not skipped here, so they push as well, from their
    // negative coordinates.
    for (int j = 0; j < count_; ++j) {
      if (j == i) continue;
      float x = 0.0f, y = 0.0f;
      Pair(p, stationPoints_[j], r, stationRects_[j], false, &x, &y);
      stationsX += x;
      stationsY += y;
    }
    *fx = (stationsX + springX) + labelsX;
    *fy = (stationsY + springY) + labelsY;
  }

  int count_;
  int width_, height_;
  bool haveMap_;
  int still_;
  std::vector<int> labelWidth_, labelHeight_;
  std::vector<POINT> stationPoints_;
  std::vector<RECT> stationRects_;
};

// The separation one pair after the other, over copies of the view's state.
class PlainSeparation {
 public:
  // Positions are copied for every station, so indices match the view's. Sizes and the shown_ list
  // cover just the labels that take part.
  explicit PlainSeparation(const CNBConsoleViewMetarMap& view) : home_(view.homeRect) {
    const bool haveMap = view.mapBitmap.IsValid();
    width_ = haveMap ? view.mapBitmap.width : view.cacheWidth;
    height_ = haveMap ? view.mapBitmap.height : view.cacheHeight;
    for (int i = 0; i < view.stationCount; ++i) {
      x_.push_back(view.labelCentreX[i]);
      y_.push_back(view.labelCentreY[i]);
      const TMyHdc* label = view.labelBitmaps[i];
      // Left out are stations without a label, labels not placed yet (a centre at 0 or below) and
      // stations outside the map. The negated comparison would leave out a NaN too.
      if (label == nullptr || !(x_.back() > 0.0) || !(y_.back() > 0.0) || view.stationPoints[i].x < 0 ||
          view.stationPoints[i].y < 0)
        continue;
      shown_.push_back(i);
      w_[i] = label->width;
      h_[i] = label->height;
    }
  }

  // Goes over the home marker and the label pairs in rounds, changing positions at once, so that
  // later pairs see earlier moves. It answers true after a round without overlap and false when
  // 400 rounds were not enough.
  bool Separate() {
    const bool haveHome = home_.right > home_.left && home_.bottom > home_.top;
    const double mx = ScaleX(2);
    const double my = ScaleY(2);
    for (int round = 0; round < 400; ++round) {
      bool overlapped = false;
      for (size_t a = 0; a < shown_.size(); ++a) {
        const int i = shown_[a];
        if (haveHome) {
          double ox = 0, oy = 0, dx = 0, dy = 0;
          HomeOverlap(i, &ox, &oy, &dx, &dy);
          if (ox > 0.0 && oy > 0.0) {
            overlapped = true;
            const auto away = [](double d, double by) { return d < 0.0 ? -by : by; };
            // The label leaves by the shorter way; equal overlaps go up or down.
            const bool sideways = ox < oy;
            double lx = 0, ly = 0;
            Move(i, sideways ? away(dx, ox) : 0.0, sideways ? 0.0 : away(dy, oy), mx, my, &lx, &ly);
            // The border may have cut the move short. The overlap is then measured again from the
            // new position, and if it persists the label tries the other direction.
            HomeOverlap(i, &ox, &oy, &dx, &dy);
            if (ox > 0.0 && oy > 0.0)
              Move(i, sideways ? 0.0 : away(dx, ox), sideways ? away(dy, oy) : 0.0, mx, my, &lx, &ly);
          }
        }
        for (size_t b = a + 1; b < shown_.size(); ++b) {
          const int j = shown_[b];
          const double dx = x_[j] - x_[i];
          const double dy = y_[j] - y_[i];
          // Half the two widths plus one pixel of gap, less the distance of the centres. Widths 40
          // and 30 at 20 px give 35 + 1 - 20 = 16; zero or less on either axis means the labels
          // are clear of each other.
          const double ox = (w_[i] + w_[j]) * 0.5 + 1.0 - std::fabs(dx);
          const double oy = (h_[i] + h_[j]) * 0.5 + 1.0 - std::fabs(dy);
          if (ox <= 0.0 || oy <= 0.0) continue;
          overlapped = true;
          // The overlap is shared equally along its shorter axis: 16 makes 8 for each label. When
          // the centres coincide on that axis, the parity of i picks the side, so stacked labels
          // do not all leave in one direction.
          double px = 0.0, py = 0.0;
          if (ox < oy)
            px = (dx < 0.0 || (dx == 0.0 && i % 2 == 1) ? -ox : ox) * 0.5;
          else
            py = (dy < 0.0 || (dy == 0.0 && i % 2 == 1) ? -oy : oy) * 0.5;
          double lx = 0, ly = 0, ix = 0, iy = 0;
          Move(i, -px, -py, mx, my, &lx, &ly);
          // What the border denied label i is passed on to j. If i should move by -8 and manages
          // -3, lx is -5 and j is asked to move 13. If j manages 10 of those, the remaining 3 go
          // back to i on the next line. Whatever is left after that waits for the next round.
          Move(j, px - lx, py - ly, mx, my, &ix, &iy);
          if (ix != 0.0 || iy != 0.0) Move(i, -ix, -iy, mx, my, &lx, &ly);
        }
      }
      if (!overlapped) return true;
    }
    return false;
  }

  std::vector<double> x_, y_;

 private:
  // Moves a label within the margins and reports the part of the move it could not make, as wanted
  // minus done.
  void Move(int i, double dx, double dy, double mx, double my, double* lx, double* ly) {
    const double hw = w_[i] * 0.5;
    const double hh = h_[i] * 0.5;
    // The upper limit is raised to the lower one when the label is wider than the area, since
    // std::clamp needs its limits in order. Such a label stays at the left margin.
    const double x = std::clamp(x_[i] + dx, hw + mx, std::max(hw + mx, width_ - hw - mx));
    const double y = std::clamp(y_[i] + dy, hh + my, std::max(hh + my, height_ - hh - my));
    *lx = x_[i] + dx - x;
    *ly = y_[i] + dy - y;
    x_[i] = x;
    y_[i] = y;
  }
  // Both ox and oy must be positive for an overlap, counted with the same pixel of gap as between
  // labels. dx and dy point from the marker to the label. Valid just for labels in shown_, because
  // at() throws for others.
  void HomeOverlap(int i, double* ox, double* oy, double* dx, double* dy) const {
    *dx = x_[i] - (home_.left + home_.right) * 0.5;
    *dy = y_[i] - (home_.top + home_.bottom) * 0.5;
    *ox = (w_.at(i) + (home_.right - home_.left)) * 0.5 + 1.0 - std::fabs(*dx);
    *oy = (h_.at(i) + (home_.bottom - home_.top)) * 0.5 + 1.0 - std::fabs(*dy);
  }

  RECT home_;
  double width_ = 0, height_ = 0;
  std::vector<int> shown_;
  std::map<int, int> w_, h_;
};

// Comparing the bit patterns is stricter than comparing doubles: 0.0 and -0.0 are equal as numbers
// but differ here.
std::uint64_t Bits(double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// Expects the view's label centres to be x, y to the last bit; answers how many labels left
// the middle of their station's rectangle.
int ExpectSameCentres(const CNBConsoleViewMetarMap& view, const std::vector<double>& x,
                      const std::vector<double>& y, const std::string& what) {
  int moved = 0;
  for (int i = 0; i < view.stationCount; ++i) {
    EXPECT_EQ(Bits(view.labelCentreX[i]), Bits(x[static_cast<size_t>(i)])) << what << ", label " << i;
    EXPECT_EQ(Bits(view.labelCentreY[i]), Bits(y[static_cast<size_t>(i)])) << what << ", label " << i;
    const RECT& r = view.stationRects[i];
    // Uses the same integer arithmetic as the starting positions and looks at x alone, so a label
    // that moved straight up or down is not counted.
    if (view.labelCentreX[i] != r.left + (r.right - r.left) / 2) ++moved;
  }
  return moved;
}

class MetarLayoutBitsTest : public MetarViewTest {
 protected:
  gditest::Canvas canvas_{480, 640};
};

// The layout and the plain loop from the same start over several dense sets of stations.
void ExpectLayoutBitsOfPlainLoop(HDC dc, CWeatherForecast* location, CWeatherForecast** locations) {
  struct Case {
    int stations;
    RECT view;
    int dpi;
    double degrees;  // the stations' spread
    int calmEvery;   // every n-th station has no wind: its label starts unplaced at 0
  };
  const Case cases[] = {
      {40, RECT{0, 0, 480, 536}, 192, 2.0, 0},
      {40, RECT{0, 0, 240, 248}, 96, 3.0, 5},
      {200, RECT{0, 0, 480, 536}, 192, 3.0, 7},
  };
  g_viewSettings.BXViewSettings = 0x11D5000Au;
  for (const Case& c : cases) {
    metartest::SetDpi(c.dpi);
    std::vector<StationSpec> specs;
    // Seeded anew for each case, so a case keeps its stations when others are added or removed.
    unsigned seed = 29;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<double>((seed >> 8) % 1000) / 1000.0;
    };
    for (int i = 0; i < c.stations; ++i) {
      wchar_t code[5];
      std::swprintf(code, 5, L"K%03d", i);
      // The first test keeps 0 from being used as a divisor. With 5, stations 0, 5, 10 and so on
      // are calm.
      const bool calm = c.calmEvery > 0 && i % c.calmEvery == 0;
      specs.push_back({code, L"Station " + std::to_wstring(i), 49.0 + c.degrees * next(),
                       -0.5 + c.degrees * next(), -5.0 + 30.0 * next(), calm ? 0.0 : 3 + 30 * next(),
                       calm ? -1 : static_cast<int>(16 * next()) % 16});
    }
    SetStations(location, specs);
    CNBConsoleViewMetarMap view;
    int item = 0;
    // Needed for the label bitmaps and station rectangles. It also lays the labels out, which is
    // why centres and counters are set back below.
    view.GenerateCache(nullptr, nullptr, dc, c.view, &item, false, locations, 1, nullptr);
    ASSERT_EQ(view.stationCount, c.stations);
    // Both from the labels' first places.
    for (int i = 0; i < view.stationCount; ++i) {
      const RECT& r = view.stationRects[i];
      view.labelCentreX[i] = r.left + (r.right - r.left) / 2;
      view.labelCentreY[i] = r.top + (r.bottom - r.top) / 2;
    }
    // Both counters are reset before PlainLayout copies them; otherwise the two runs would start
    // from different steps.
    view.layoutSteps = 0;
    view.stillRounds = 0;
    PlainLayout plain(view);
    int steps = 0;
    while (steps < 200 && view.RelaxLabels()) ++steps;
    // The empty body is intended: Relax does the work. Both loops make at most 200 calls and stop
    // at the first false, so their counters can be compared.
    for (int i = 0; i < 200 && plain.Relax(); ++i) {
    }
    const std::string what = std::to_string(c.stations) + " stations at " + std::to_string(c.view.right);
    EXPECT_EQ(view.layoutSteps, plain.steps_) << what;
    EXPECT_GT(steps, 10) << what << ": the layout must do some work";
    // Equal bits would prove little if the labels had stayed where they were, so more than half
    // must have moved sideways.
    EXPECT_GT(ExpectSameCentres(view, plain.x_, plain.y_, what), c.stations / 2) << what;
  }
}

TEST_F(MetarLayoutBitsTest, TheLayoutGivesThePlainLoopsPositionsToTheLastBit) {
  ExpectLayoutBitsOfPlainLoop(canvas_.dc(), Location(), Locations());
}

// Where the processor has wider vectors the layout uses them; the baseline form must give the
// same bits.
TEST_F(MetarLayoutBitsTest, TheBaselineVectorFormGivesTheSameBits) {
  // The call returns the setting it replaces. The second one therefore shows that the first took
  // effect.
  const bool wide = MetarForceSources::UseWideVectors(false);
  EXPECT_FALSE(MetarForceSources::UseWideVectors(false));
  ExpectLayoutBitsOfPlainLoop(canvas_.dc(), Location(), Locations());
  // The setting is static and outlives the test, so it is put back. A failed assertion in the
  // helper returns from the helper only, and this line still runs.
  MetarForceSources::UseWideVectors(wide);
}

}  // namespace

// The separation, pairs found several at a time, against the one-by-one loop: crowded labels
// (all started on their stations, most overlapping) in both vector forms.
TEST_F(MetarLayoutBitsTest, TheSeparationGivesThePairByPairPositionsToTheLastBit) {
  // Keeps the earlier setting for the end of the test; the loop below chooses the form for each
  // pass.
  const bool wide = MetarForceSources::UseWideVectors(true);
  g_viewSettings.BXViewSettings = 0x11D5000Au;
  for (const bool useWide : {true, false}) {
    MetarForceSources::UseWideVectors(useWide);
    for (const int stations : {40, 200}) {
      std::vector<StationSpec> specs;
      // The seed starts again for every combination, so both vector forms work on the same
      // stations.
      unsigned seed = 31;
      auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 1000) / 1000.0;
      };
      for (int i = 0; i < stations; ++i) {
        wchar_t code[5];
        std::swprintf(code, 5, L"K%03d", i);
        specs.push_back({code, L"Station " + std::to_wstring(i), 49.0 + 2.0 * next(), -0.5 + 2.0 * next(),
                         -5.0 + 30.0 * next(), 3 + 30 * next(), static_cast<int>(16 * next()) % 16});
      }
      SetStations(Location(), specs);
      CNBConsoleViewMetarMap view;
      int item = 0;
      view.GenerateCache(nullptr, nullptr, canvas_.dc(), RECT{0, 0, 480, 536}, &item, false, Locations(), 1,
                         nullptr);
      ASSERT_EQ(view.stationCount, stations);
      for (int i = 0; i < view.stationCount; ++i) {
        const RECT& r = view.stationRects[i];
        // GenerateCache has already spread the labels. Putting them back on their stations
        // restores the crowd that the separation is to resolve.
        view.labelCentreX[i] = r.left + (r.right - r.left) / 2;
        view.labelCentreY[i] = r.top + (r.bottom - r.top) / 2;
      }
      // Copied before SeparateLabels runs, since that changes the view's centres in place.
      PlainSeparation plain(view);
      const std::string what =
          std::to_string(stations) + (useWide ? " stations, wide" : " stations, baseline");
      // The answers must agree as well: if one runs out of rounds with overlaps left, so must the
      // other.
      EXPECT_EQ(view.SeparateLabels(), plain.Separate()) << what;
      EXPECT_GT(ExpectSameCentres(view, plain.x_, plain.y_, what), stations / 4)
          << what << ": the separation must do some work";
    }
  }
  MetarForceSources::UseWideVectors(wide);
}
