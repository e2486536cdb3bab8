// The METAR map's station labels: their text, the pair and label forces, the placement step and
// its end, and the finished layouts of a few and of many stations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/views/metar_fixture.h"
#include "views/metar_map_view.h"
#include "views/metar_view_options.h"

namespace {

using metartest::MetarViewTest;
using metartest::SetStations;
using metartest::StationSpec;

constexpr RECT kQvgaView{0, 0, 240, 248};
// With left equal to right this rectangle overlaps nothing, which leaves the overlap term out of a
// case.
constexpr RECT kNone{0, 0, 0, 0};

// One pair for PairForce: fx and fy are the expected force on the first point, with negative
// values pointing left and up.
struct ForceCase {
  const char* what;
  POINT p1, p2;
  RECT r1, r2;
  bool spring;
  float fx, fy;
};

TEST(MetarPairForceTest, Table) {
  // Three terms add up along the line between the points: repulsion of 1000/d^2, a spring of 0.1 x
  // d towards the second point, and a push from overlapping rectangles. At 50 px the spring gives
  // 5 and the repulsion takes off 1000/2500 = 0.4. At 500 px the spring alone would be 50, so the
  // result stops at the limit of 10.
  const ForceCase cases[] = {
      {"coincident: pushed up", {10, 10}, {10, 10}, kNone, kNone, false, 0.0f, -1.0f},
      {"coincident with a spring", {10, 10}, {10, 10}, kNone, kNone, true, 0.0f, -1.0f},
      {"1 px: up, and the spring pulls 0.1", {10, 10}, {11, 10}, kNone, kNone, true, 0.1f, -1.0f},
      {"10 px to the right: 1000/d^2 = 10 to the left",
       {10, 10},
       {20, 10},
       kNone,
       kNone,
       false,
       -10.0f,
       0.0f},
      {"20 px below: 2.5 up", {10, 10}, {10, 30}, kNone, kNone, false, 0.0f, -2.5f},
      {"50 px with a spring: 5 - 0.4", {0, 0}, {50, 0}, kNone, kNone, true, 4.6f, 0.0f},
      {"far spring clamped to 10", {0, 0}, {0, 500}, kNone, kNone, true, 0.0f, 10.0f},
      // Overlap 20 x 20 = 400: -(0.4 x 40 / 6) = -2.667, plus repulsion -0.625.
      {"overlap pushes away", {0, 0}, {40, 0}, {0, 0, 50, 20}, {30, 0, 80, 20}, false, -3.2917f, 0.0f},
      {"touching edges do not overlap",
       {0, 0},
       {40, 0},
       {0, 0, 30, 20},
       {30, 0, 80, 20},
       false,
       -0.625f,
       0.0f},
  };
  for (const ForceCase& c : cases) {
    // No case expects 99, so a call that left an output unwritten would fail.
    float fx = 99.0f, fy = 99.0f;
    CNBConsoleViewMetarMap::PairForce(c.p1, c.p2, c.r1, c.r2, c.spring, &fx, &fy);
    EXPECT_NEAR(fx, c.fx, 1e-3) << c.what;
    EXPECT_NEAR(fy, c.fy, 1e-3) << c.what;
  }
}

class MetarLabelsTest : public MetarViewTest {
 protected:
  // The item index is passed by pointer, so the return value is whatever the view left in it.
  // Calling this again on the same view repeats GenerateCache over the labels already there.
  int Generate(CNBConsoleViewMetarMap& view, int item = 0, RECT rect = kQvgaView) {
    view.GenerateCache(nullptr, nullptr, canvas_.dc(), rect, &item, false, Locations(), 1, nullptr);
    return item;
  }
  // The labels' own rectangles around their centres.
  static std::vector<RECT> LabelBoxes(const CNBConsoleViewMetarMap& view) {
    std::vector<RECT> boxes;
    for (int i = 0; i < view.stationCount; ++i) {
      const TMyHdc* label = view.labelBitmaps[i];
      // The centre is cut to a whole pixel and the half width is an integer division: centre 100.7
      // and width 25 give left 88 and right 113.
      const LONG left = static_cast<LONG>(view.labelCentreX[i]) - label->width / 2;
      const LONG top = static_cast<LONG>(view.labelCentreY[i]) - label->height / 2;
      boxes.push_back(RECT{left, top, left + label->width, top + label->height});
    }
    return boxes;
  }
  // Looks at every pair once, counts those that overlap and appends their indices to which, so a
  // failure names the labels, as in " 3/17".
  static int Overlaps(const std::vector<RECT>& boxes, std::string* which) {
    int n = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const RECT& a = boxes[i];
        const RECT& b = boxes[j];
        // The comparisons are strict, so boxes that just share an edge do not count: 0 to 30 and
        // 30 to 80 fail at 30 < 30.
        if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) {
          ++n;
          *which += " " + std::to_string(i) + "/" + std::to_string(j);
        }
      }
    return n;
  }

  gditest::Canvas canvas_{480, 640};
};

TEST_F(MetarLabelsTest, LabelTextByOptionBits) {
  SetStations(Location(), {{L"EGLL", L"London Heathrow", 51.5, 0.4, 12.4, 10, 4,
                            L"METAR EGLL 101220Z 24010KT 9999 FEW020 12/07 Q1013"}});
  const CICAOStation& station = Location()->stations[0];
  CWeatherRecord& record = Location()->stationRecords[0];
  // StationSpec has no gust, so it is set on the record directly.
  record.gust = CMeasurement(25.0, kMph);
  struct Case {
    DWORD options;
    std::wstring text;
  };
  // The name bit puts the name in place of the code, and the code-after-name bit has an effect
  // only together with it. The report bit replaces the value lines: with the wind bit also set,
  // nothing but the heading and the report remains.
  const Case cases[] = {
      {0, L"EGLL\n12\u00B0C"},
      {kMetarLabelName, L"London Heathrow\n12\u00B0C"},
      {kMetarLabelName | kMetarLabelCodeAfterName, L"London Heathrow\nEGLL\n12\u00B0C"},
      {kMetarLabelCodeAfterName, L"EGLL\n12\u00B0C"},
      {kMetarLabelReport, L"EGLL\nMETAR EGLL 101220Z 24010KT 9999 FEW020 12/07 Q1013"},
      {kMetarLabelReport | kMetarLabelName | kMetarLabelWind,
       L"London Heathrow\nMETAR EGLL 101220Z 24010KT 9999 FEW020 12/07 Q1013"},
      {kMetarLabelVisibility, L"EGLL\n12\u00B0C\n10.0 km"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MetarStationLabelText(station, &record, c.options), c.text) << c.options;

  // 25 mph is 40.2 km/h, hence 40. Just the start of the line is searched for, so what follows the
  // number is left open.
  const std::wstring wind = MetarStationLabelText(station, &record, kMetarLabelWind);
  EXPECT_NE(wind.find(L"\nGusting 40"), std::wstring::npos)
      << "the gust line in km/h: " << std::string(wind.begin(), wind.end());
  // Three line breaks separate four lines.
  const std::wstring timed = MetarStationLabelText(station, &record, kMetarLabelTime | kMetarLabelPressure);
  EXPECT_EQ(std::count(timed.begin(), timed.end(), L'\n'), 3) << "code, time, temperature, pressure";

  // Without a report the raw-report bit gives the ordinary lines.
  Location()->stationRecords[0].SetMetarText(nullptr);
  EXPECT_EQ(MetarStationLabelText(station, &record, kMetarLabelReport), L"EGLL\n12\u00B0C");
  // With an empty name the heading falls back to the code, and the code is not repeated although
  // its bit is set as well. The null record adds no value lines.
  CICAOStation unnamed = station;
  unnamed.name = L"";
  EXPECT_EQ(MetarStationLabelText(unnamed, nullptr, kMetarLabelName | kMetarLabelCodeAfterName), L"EGLL");
}

TEST_F(MetarLabelsTest, ALabelAgainstTheLeftBorderStaysThereAndSlides) {
  SetStations(Location(), {{L"EGAA", L"", 50.5, 1.5}, {L"EGBB", L"", 49.5, 0.5}});
  CNBConsoleViewMetarMap view;
  Generate(view);
  const int width = view.labelBitmaps[0]->width;
  // Label 0 at the left border below the middle, its station beside it, and station 1 just to
  // its right, which keeps pushing it left; label 1 far away.
  view.stationPoints[0] = POINT{0, 200};
  // This point lies 8 px right of where the left border holds label 0, so its repulsion keeps
  // pressing the label against that border.
  view.stationPoints[1] = POINT{width / 2 + 8, 200};
  view.labelCentreX[0] = 0.0;
  view.labelCentreY[0] = 200.0;
  view.labelCentreX[1] = 200.0;
  view.labelCentreY[1] = 20.0;
  // Generate() has already run the layout to its end, so the counters are set back to let
  // RelaxLabels work again.
  view.layoutSteps = 1;
  view.stillRounds = 0;
  double y = view.labelCentreY[0];
  for (int step = 0; step < 3; ++step) {
    view.RelaxLabels();
    // The border fixes the centre at half the label's width plus the margin of 2, whatever the
    // forces ask for. The y check is looser: the label slides by half a pixel, other forces add to
    // that, and the test rules out a climb of a pixel or more in one step.
    EXPECT_DOUBLE_EQ(view.labelCentreX[0], width * 0.5 + 2) << step;
    EXPECT_GT(view.labelCentreY[0], y - 1.0) << "the nudge points down, away from the middle";
    y = view.labelCentreY[0];
  }
}

TEST_F(MetarLabelsTest, ThreeStillRoundsEndTheLayoutAndARelayoutIsOneStep) {
  SetStations(Location(), {{L"EGAA", L"", 50.5, 1.5}, {L"EGBB", L"", 49.5, 0.5}});
  CNBConsoleViewMetarMap view;
  Generate(view);
  // Reaching the end by three still rounds sets the counter to 200, whatever number of steps was
  // really taken.
  EXPECT_EQ(view.layoutSteps, 200) << "the layout ran to its end";
  EXPECT_GE(view.stillRounds, 3);
  // A finished layout: one more step, which ends it at once and moves nothing.
  const double x0 = view.labelCentreX[0];
  // The counter at 200 still admits one step. stillRounds is already at 3 or more, so another
  // still round ends the layout again and sets the counter back to 200.
  EXPECT_FALSE(view.RelaxLabels());
  EXPECT_EQ(view.layoutSteps, 200);
  EXPECT_NEAR(view.labelCentreX[0], x0, 0.6);
  // A label dragged away is laid out again by the command.
  view.labelCentreX[0] = 230.0;
  view.labelCentreY[0] = 240.0;
  // The first step in the command runs at counter 200, moves the label and leaves 201. The next
  // call finds 201, does no work and leaves 202.
  EXPECT_TRUE(view.OnViewCommand(0, nullptr, 31675, 0));
  EXPECT_LT(view.labelCentreX[0], 230.0);
  // Three pairs act on label 0: its own station, the other label and the other station. Each is
  // limited to 10, so one step moves it less than 30.
  EXPECT_GT(view.labelCentreX[0], 230.0 - 30.0) << "one step of three forces";
  EXPECT_EQ(view.layoutSteps, 202) << "the counter is not reset: the second call is past 200";
  // Past 200 steps a step does nothing.
  view.layoutSteps = 201;
  view.labelCentreX[0] = 230.0;
  EXPECT_FALSE(view.RelaxLabels());
  EXPECT_EQ(view.labelCentreX[0], 230.0);
}

TEST_F(MetarLabelsTest, WithoutStationsThreeRoundsEndTheLayout) {
  SetStations(Location(), {});
  CNBConsoleViewMetarMap view;
  Generate(view);
  // One-element arrays stand in for the labels, so RelaxLabels gets past any need for them while
  // the station count stays 0. With nothing to move, each round is a still one: the first two ask
  // for more and the third ends the layout.
  view.labelBitmaps.reset(new TMyHdc*[1]());
  view.labelCentreX.reset(new double[1]);
  view.labelCentreY.reset(new double[1]);
  view.layoutSteps = 0;
  view.stillRounds = 0;
  EXPECT_TRUE(view.RelaxLabels());
  EXPECT_TRUE(view.RelaxLabels());
  EXPECT_FALSE(view.RelaxLabels());
  EXPECT_EQ(view.layoutSteps, 200);
  view.labelBitmaps.reset();
}

TEST_F(MetarLabelsTest, LabelsOfStationsOutsideStayButStillPush) {
  SetStations(Location(), {{L"EGAA", L"", 50.5, 1.5}, {L"EGBB", L"", 49.5, 0.5}});
  CNBConsoleViewMetarMap view;
  Generate(view);
  // Negative coordinates mark a station as outside the map. Its label is not moved, yet it still
  // takes part in the forces on others.
  view.stationPoints[1] = POINT{-1, -1};
  view.labelCentreX[1] = 100.0;
  view.labelCentreY[1] = 100.0;
  view.labelCentreX[0] = 100.0;
  view.labelCentreY[0] = 100.0;
  // Label 0 now coincides with its own station and with label 1. A pair at distance 0 pushes one
  // pixel up, so y has to fall below 100.
  view.stationPoints[0] = POINT{100, 100};
  view.layoutSteps = 1;
  view.RelaxLabels();
  EXPECT_DOUBLE_EQ(view.labelCentreX[1], 100.0);
  EXPECT_DOUBLE_EQ(view.labelCentreY[1], 100.0);
  EXPECT_LT(view.labelCentreY[0], 100.0) << "pushed off the coinciding label";
  float fx = 0, fy = 0;
  // The index is past the two stations, so the outputs must keep the zeros they start with.
  view.LabelForce(5, &fx, &fy);
  EXPECT_EQ(fx, 0.0f) << "an index outside the arrays adds nothing";
}

TEST_F(MetarLabelsTest, ManyNeighboursAddUpBeyondOnePairsLimit) {
  std::vector<StationSpec> specs;
  for (int i = 0; i < 6; ++i) specs.push_back({L"EGA" + std::to_wstring(i), L"", 50.0, 1.0});
  SetStations(Location(), specs);
  CNBConsoleViewMetarMap view;
  Generate(view);
  for (int i = 0; i < view.stationCount; ++i) {
    // The limit of 10 holds for a pair, not for the sum. At 8 px the repulsion is 1000/64 = 15.6,
    // cut to 10, so five neighbours give about 50 to the left. The stations lie straight below and
    // add nothing sideways.
    view.labelCentreX[i] = 120.0 + (i == 0 ? 0 : 8);
    view.labelCentreY[i] = 120.0;
    view.stationPoints[i] = POINT{120, 300};
  }
  float fx = 0, fy = 0;
  view.LabelForce(0, &fx, &fy);
  EXPECT_LT(fx, -10.0f) << "five labels 8 px to the right";
}

TEST_F(MetarLabelsTest, TheDemoStationsDoNotOverlap) {
  // Three stations around a place, the way the demo lays them out, with the default label lines.
  g_viewSettings.BXViewSettings = 0x11D5000Au;
  SetStations(Location(), {{L"XTES", L"Testville station 1", 50.12, 1.05, 9.5, 12, 4},
                           {L"XTET", L"Testville station 2", 49.93, 0.90, 10.2, 8, 9},
                           {L"XTEU", L"Testville station 3", 50.02, 1.18, 8.8, 20, 14}});
  // An upright and a wide view, each with a fresh view object, so the second layout does not start
  // from the first one's positions.
  for (RECT rect : {kQvgaView, RECT{0, 0, 320, 168}}) {
    CNBConsoleViewMetarMap view;
    Generate(view, 0, rect);
    std::string which;
    EXPECT_EQ(Overlaps(LabelBoxes(view), &which), 0) << which;
  }
}

TEST_F(MetarLabelsTest, LabelsKeepOffTheHomeMarker) {
  // Stations close around the place (50, 1): their labels would settle on the home marker.
  g_viewSettings.BXViewSettings = 0x11D5000Au;
  SetStations(Location(), {{L"XTES", L"Near station 1", 50.01, 1.01, 1.5, 12, 4},
                           {L"XTET", L"Near station 2", 49.99, 0.99, 1.2, 8, 9},
                           {L"XTEU", L"Far station", 50.5, 1.5, 60.0, 20, 14},
                           {L"XTEV", L"Other far station", 49.5, 0.5, 60.0, 20, 14}});
  for (RECT rect : {kQvgaView, RECT{0, 0, 320, 168}}) {
    CNBConsoleViewMetarMap view;
    Generate(view, 0, rect);
    const RECT home = view.homeRect;
    // An empty marker rectangle would overlap nothing and the check below would pass without
    // testing anything.
    ASSERT_LT(home.left, home.right);
    std::vector<RECT> boxes = LabelBoxes(view);
    // As the last box the marker is compared with every label, while the labels are still compared
    // with each other.
    boxes.push_back(home);
    std::string which;
    EXPECT_EQ(Overlaps(boxes, &which), 0) << which << " (the last is the home marker)";
  }
}

TEST_F(MetarLabelsTest, FortyStationsDoNotOverlapAndSelectionKeepsTheLabels) {
  std::vector<StationSpec> specs;
  // A fixed seed and a generator of its own give the same stations on every run. The low eight
  // bits are dropped because they repeat quickly in a generator of this kind; the result runs from
  // 0 to 0.999.
  unsigned seed = 7;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) % 1000) / 1000.0;
  };
  for (int i = 0; i < 40; ++i) {
    wchar_t code[5];
    // K, three digits and the terminator fill the five characters exactly.
    std::swprintf(code, 5, L"K%03d", i);
    specs.push_back({code, L"", 48.0 + 4.0 * next(), -1.0 + 4.0 * next(), -5.0 + 30.0 * next(),
                     5 + 20 * next(), static_cast<int>(16 * next())});
  }
  SetStations(Location(), specs);
  for (RECT rect : {kQvgaView, RECT{0, 0, 480, 536}}) {
    // Scale and view size double together: 240 px wide at 96 dpi, 480 at 192.
    metartest::SetDpi(rect.right > 240 ? 192 : 96);
    CNBConsoleViewMetarMap view;
    Generate(view, 0, rect);
    ASSERT_EQ(view.stationCount, 40);
    std::string which;
    EXPECT_EQ(Overlaps(LabelBoxes(view), &which), 0) << rect.right << ":" << which;
    // Taken by value before the selection changes. The same view then generates with items 17 and
    // 3, and no label may shift by a pixel.
    const std::vector<RECT> before = LabelBoxes(view);
    Generate(view, 17, rect);
    Generate(view, 3, rect);
    const std::vector<RECT> after = LabelBoxes(view);
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(before[i].left, after[i].left) << i;
      EXPECT_EQ(before[i].top, after[i].top) << i;
    }
  }
}

}  // namespace
