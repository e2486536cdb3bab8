// The painter over fixture skins: what each object kind puts on the bitmap, the repetition of
// forecast blocks and the chaining of single-period blocks, the screens that replace a layout,
// touch regions, and the painter's budget against a skin that repeats without end.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "graphics/my_hdc.h"
#include "graphics/touch_region_list.h"
#include "skin/skin_display.h"
#include "tests/skin/skin_data_fixture.h"
#include "weatherdata/location_list.h"

namespace nbtest {
namespace {

constexpr COLORREF kPaper = 0xFFFFFF;
// A COLORREF holds red in its low byte and blue in its high one, the reverse of the red-green-blue
// order in the skin text, so 255-0-0 there reads back as this value.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

// A test writes a skin, paints it and then reads canvas_ and regions_, so the reading helpers need
// a Paint first. layout_ lives as long as the test, and what one paint leaves in it is seen by the
// next.
class SkinPaintTest : public SkinDataTest {
 protected:
  void Write(const std::string& name, const std::wstring& text) {
    std::ofstream(root_ / "skins" / name, std::ios::binary) << EncodeSkin(text, SkinEncoding::Utf8);
  }
  // Paints "\skins\<name>" (a fresh top layout, or the kept one) for the location.
  void Paint(const std::string& name, CWeatherForecast* location, int width = 240, int height = 320) {
    // A new white bitmap and an emptied region list make pixels and region counts belong to this
    // paint alone, although the layout is kept.
    canvas_ = std::make_unique<TMyHdc>(nullptr, width, height, true, kPaper);
    regions_.Clear();
    std::wstring path = plat::Utf8ToWide("\\skins\\" + name);
    // An empty name has to become an empty path. Otherwise the painter would get the bare folder
    // and not the case of a missing file name.
    if (name.empty()) path.clear();
    layout_.SetSkinFile(path.c_str(), false);
    RECT rect{0, 0, width, height};
    // The clip is handed over by pointer and may be changed, so it is a copy of the rectangle.
    RECT clip = rect;
    DisplayCustomView(&layout_, canvas_->hdc, rect, &clip, false, false, true, nullptr, location, nullptr,
                      nullptr, &regions_, false, false, false);
  }
  COLORREF At(int x, int y) const { return GetPixel(canvas_->hdc, x, y); }
  int Inked(const RECT& r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) != kPaper;
    return n;
  }
  // A location with six days of forecast from today.
  static LocationBuilder SixDays() {
    // Testville brings the other two days. The days added here, 16 to 19 July, have highs from 20
    // to 23 and the same low.
    LocationBuilder b = Testville();
    for (int day = 16; day <= 19; ++day)
      b.Forecast(RecordBuilder::Day(2026, 7, day)
                     .HighLow(20.0 + day - 16, 10.0)
                     .Rain(30, 1.0)
                     .Condition(12)
                     .Build());
    return b;
  }
  // The position counts from wherever the enclosing block or page is painted. The blank line at
  // the end closes the object, so squares can be joined to further skin text.
  static std::wstring Square(const wchar_t* colour, int x = 0, int y = 0) {
    return std::wstring(L";DRAW\nRECT BRUSHCOLOR-") + colour + L"\n" + std::to_wstring(x) + L"," +
           std::to_wstring(y) + L",10,10\n\n";
  }
  // The left edges of the red 10 x 10 squares along row y.
  std::vector<int> RedSquares(int y = 5) const {
    // A square begins where a red pixel has no red pixel to its left, and x == 0 is tested first
    // so that column -1 is not read. Squares that touch count as one, so the skins keep them
    // apart.
    std::vector<int> lefts;
    for (int x = 0; x < canvas_->width; ++x)
      if (At(x, y) == kRed && (x == 0 || At(x - 1, y) != kRed)) lefts.push_back(x);
    return lefts;
  }

  std::unique_ptr<TMyHdc> canvas_;
  CTouchRegionList regions_;
};

TEST_F(SkinPaintTest, DrawObjectsFillOutlineAndLeaveAHollowCircleEmpty) {
  Write("d.nbc",
        L";DRAW\nRECT BRUSHCOLOR-255-0-0\n10,10,20,20\n\n"
        L";DRAW\nRECT PENCOLOR-0-0-255\n50,10,20,20\n\n"
        L";DRAW\nCIRCLE PENCOLOR-0-0-255 WIDTH-2\n100,10,30,30\n\n"
        L";DRAW\nCIRCLE BRUSHCOLOR-255-0-0\n150,10,30,30\n\n"
        L";DRAW\nLINE PENCOLOR-0-0-255\n10,60,100,0\n");
  auto l = Testville().Build();
  Paint("d.nbc", l.get());
  EXPECT_EQ(At(15, 15), kRed);
  EXPECT_EQ(At(50, 20), kBlue) << "rectangle outline";
  EXPECT_EQ(At(60, 20), kPaper) << "an outline only";
  EXPECT_EQ(At(115, 25), kPaper) << "a circle without a brush colour is hollow";
  // The rectangle reaches one pixel past 130 so that the far edge of the outline is counted too.
  EXPECT_GT(Inked(RECT{100, 10, 131, 41}), 40) << "its outline";
  EXPECT_EQ(Inked(RECT{150, 10, 181, 41}), 0) << "a circle with a brush, alpha 255 and no pen draws nothing";
  EXPECT_EQ(At(50, 60), kBlue) << "line";
}

TEST_F(SkinPaintTest, AGaugeRectangleGrowsFromTheBottomByItsValue) {
  // The value 50 on a scale from 0 to 100 fills the lower half of the 100 pixel box. The samples
  // at 45 and 55 lie just either side of the boundary.
  Write("g.nbc", L";DRAW\nRECT BRUSHCOLOR-255-0-0 VARIABLE-50 VARIABLEMAX-100 VARIABLEMIN-0\n0,0,10,100\n");
  auto l = Testville().Build();
  Paint("g.nbc", l.get());
  EXPECT_EQ(At(5, 45), kPaper);
  EXPECT_EQ(At(5, 55), kRed);
}

TEST_F(SkinPaintTest, RepeatingForecastBlocks) {
  // The numbers after the keyword are the step across, the step down and the count. Without a
  // count the width decides: 240 / 60 gives four. A step of 30 would leave room for eight, but six
  // days of data end it at 150. In the chained case the first square ends at 10 and the second
  // block adds its own 5, giving 15.
  const struct {
    const char* name;
    std::wstring skin;
    std::vector<int> squares;
  } cases[] = {
      {"count 3", L";FORECAST\n60,0,3\n\n" + Square(L"255-0-0"), {0, 60, 120}},
      {"room for four of 60 across 240", L";FORECAST\n60,0\n\n" + Square(L"255-0-0"), {0, 60, 120, 180}},
      {"count 5 ended by its marker",
       L";FORECAST\n40,0,5\n\n" + Square(L"255-0-0") + L";FORECAST-END\n",
       {0, 40, 80, 120, 160}},
      {"the data runs out after six days",
       L";FORECAST\n30,0\n\n" + Square(L"255-0-0"),
       {0, 30, 60, 90, 120, 150}},
      {"single periods chain along the right-most edge",
       L";FORECAST-1\n\n" + Square(L"255-0-0") + L";FORECAST-END\n;FORECAST-2\n\n" + Square(L"255-0-0", 5) +
           L";FORECAST-END\n",
       {0, 15}},
  };
  auto l = SixDays().Build();
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets its own file name, so the kept layout is handed a different path every time.
    const std::string name = "r" + std::to_string(n++) + ".nbc";
    Write(name, c.skin);
    Paint(name, l.get());
    EXPECT_EQ(RedSquares(), c.squares) << c.name;
  }
}

TEST_F(SkinPaintTest, TextsShowTokensAndTimeObjectsTheClock) {
  Write("t.nbc",
        L";TEXT\n#CITY#\n0,0,200,20\nTahoma,20,BOLD,0-0-0\n\n;TIME\n0,40,200,20\nTahoma,20,BOLD,0-0-0\n");
  auto l = Testville().Build();
  Paint("t.nbc", l.get());
  EXPECT_GT(Inked(RECT{0, 0, 200, 20}), 50);
  EXPECT_GT(Inked(RECT{0, 40, 200, 60}), 50);
  // Texts and clocks are only drawn; neither may leave a touch region behind.
  EXPECT_EQ(regions_.GetCount(), 0);
}

TEST_F(SkinPaintTest, ScreensThatReplaceTheLayout) {
  auto l = Testville().Build();
  Paint("", l.get());
  EXPECT_GT(Inked(RECT{0, 0, 240, 40}), 30) << "no file name: the error screen";
  EXPECT_NE(ReadLog().find(L"DisplayCustomView *** no skin layout filename specified"), std::wstring::npos);

  Write("none.nbc", L";TITLE\nnothing\n;SETTING\n");
  Paint("missing.nbc", l.get());
  EXPECT_GT(Inked(RECT{0, 0, 240, 40}), 30) << "a skin that does not load: the error screen";
  EXPECT_NE(ReadLog().find(L"DisplayCustomView *** Load of skin \"\\skins\\missing.nbc\" failed"),
            std::wstring::npos);

  // The square sits well below the area where the screens write their texts, so the pixel at
  // 105,105 tells whether the layout itself was painted.
  Write("a.nbc", Square(L"255-0-0", 100, 100));
  LocationBuilder empty(L"GBEMP");
  empty.Name(L"Empty", L"United Kingdom");
  auto nothing = empty.Build();
  Paint("a.nbc", nothing.get());
  EXPECT_EQ(At(105, 105), kPaper) << "no data: the layout is not painted";
  EXPECT_GT(Inked(RECT{0, 0, 240, 60}), 30) << "the no-data texts";

  LocationBuilder noForecast(L"GBNOF");
  // This location holds no records either. It differs from the one before in its sources, and that
  // alone lets the layout through.
  noForecast.Name(L"NoForecast", L"United Kingdom").Sources(1, 0, 1);
  auto unconfigured = noForecast.Build();
  Paint("a.nbc", unconfigured.get());
  EXPECT_EQ(At(105, 105), kRed) << "without a forecast source the no-data screen is never shown";

  Paint("a.nbc", nullptr);
  EXPECT_NE(ReadLog().find(L"DisplayCustomView *** ERROR NO WEATHER DATA PROVIDED"), std::wstring::npos);
}

TEST_F(SkinPaintTest, TheErrorScreenOfASkinWithASettingsButtonRegistersTheSettingsRegion) {
  Write("s.nbc", L";SETTING\n0,0,16,16\n\n;TITLE\n");
  auto l = Testville().Build();
  // Set by hand, because the paint below names no skin and so loads nothing that could set it.
  layout_.m_settingsCommandPresent = 1;
  Paint("", l.get());
  // An ASSERT, since the lines after it read the first region and must not run on an empty list.
  ASSERT_EQ(regions_.GetCount(), 1);
  EXPECT_EQ(regions_.GetAt(0)->type, 1);
  EXPECT_EQ(regions_.GetAt(0)->object, 2);
}

TEST_F(SkinPaintTest, AWidthChangeReloadsTheTopLayoutAndAHeightChangeDoesNot) {
  Write("w.nbc", L";TEXT\nx\nW-10,0,10,10\n");
  auto l = Testville().Build();
  Paint("w.nbc", l.get(), 240, 320);
  // W-10 is worked out from the paint width when the skin is loaded: 240 gives 230, and after the
  // reload for 320 it gives 310.
  EXPECT_EQ(layout_.m_objects.front()->m_x, 230);
  Paint("w.nbc", l.get(), 240, 200);
  EXPECT_EQ(layout_.m_objects.front()->m_x, 230);
  // The new height is still recorded, although a change of height alone causes no reload.
  EXPECT_EQ(layout_.m_lastRect.bottom, 200);
  Paint("w.nbc", l.get(), 320, 240);
  EXPECT_EQ(layout_.m_objects.front()->m_x, 310);
}

TEST_F(SkinPaintTest, ABlockThatNeverMovesStopsAtThePaintBudget) {
  // Zero steps and a huge count: only the data and the budget end it.
  std::wstring skin = L";FORECAST-HOURLY\n0,0,99999\n\n";
  // Fifty squares for each of the 2000 hourly records below come to 100000 objects, so the budget
  // has to run out before the data does.
  for (int i = 0; i < 50; ++i) skin += Square(L"255-0-0");
  Write("b.nbc", skin);
  LocationBuilder b = Testville();
  for (int hour = 0; hour < 2000; ++hour)
    b.Forecast(RecordBuilder::Hourly(MakeSystemTime(2026, 7, 14 + hour / 24, hour % 24, 30))
                   .Temperature(20)
                   .Build());
  auto l = b.Build();
  Paint("b.nbc", l.get());
  // What was painted before the budget ran out stays on the bitmap.
  EXPECT_EQ(At(5, 5), kRed);
  EXPECT_NE(ReadLog().find(L"too many objects painted"), std::wstring::npos);
}

TEST_F(SkinPaintTest, CommandButtonsRegisterTheirTouchRegions) {
  // The three refresh commands share type 5 and differ only in object and tab. The rectangle is
  // position plus size, so 10 + 20 gives 30.
  const struct {
    const wchar_t* skin;
    int type, object, tab;
    RECT rect;
  } cases[] = {
      {L";REFRESH\n10,10,20,20\n", 5, -1, -1, {10, 10, 30, 30}},
      {L";REFRESH-WEATHER\n10,10,20,20\n", 5, 99, -1, {10, 10, 30, 30}},
      {L";REFRESH-IMAGES\n10,10,20,20\n", 5, 99, 99, {10, 10, 30, 30}},
      // A position without a size: 16 pixels from the position line.
      {L";RELOAD\n10,10\n", 8, -1, -1, {10, 10, 26, 26}},
  };
  auto l = Testville().Build();
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "c" + std::to_string(n++) + ".nbc";
    Write(name, c.skin);
    Paint(name, l.get());
    ASSERT_EQ(regions_.GetCount(), 1) << plat::WideToUtf8(c.skin);
    const CTouchRegion* r = regions_.GetAt(0);
    EXPECT_EQ(r->type, c.type);
    EXPECT_EQ(r->object, c.object);
    EXPECT_EQ(r->tab, c.tab);
    EXPECT_EQ(r->rect.left, c.rect.left);
    EXPECT_EQ(r->rect.top, c.rect.top);
    EXPECT_EQ(r->rect.right, c.rect.right);
    EXPECT_EQ(r->rect.bottom, c.rect.bottom);
  }
  // Location buttons need the location inside the list, either way.
  Write("ud.nbc", L";UP\n0,0,16,16\n\n;DOWN\n20,0,16,16\n");
  // One index lies below the list and one beyond its end. Neither the up nor the down button may
  // register in either case.
  for (int index : {-1, 999}) {
    auto outside = Testville().ListIndex(index).Build();
    Paint("ud.nbc", outside.get());
    EXPECT_EQ(regions_.GetCount(), 0) << index;
  }
}

TEST_F(SkinPaintTest, AGraphDrawsTheTemperaturesOfItsSpan) {
  Write("gr.nbc", L";GRAPH\nTEMP 48HOURS COLOR-255-0-0\n0,0,200,80\n");
  auto l = Testville().Build();
  Paint("gr.nbc", l.get());
  // Counts every pixel that is not paper, so axes or labels would count as well as the curve.
  EXPECT_GT(Inked(RECT{0, 0, 200, 80}), 100);
  const auto* graph = layout_.m_objects.front().get();
  ASSERT_EQ(graph->GetType(), kSkinKindGraph);
}

// The objects after a location object show the chosen location: a bar as long as its list
// index + 1 tens of pixels tells which.
TEST_F(SkinPaintTest, LocationObjectsChooseTheLocationOfTheObjectsAfterThem) {
  // owned keeps the locations alive while list holds the plain pointers that the global city list
  // needs. Both must last until the globals are put back.
  std::unique_ptr<CWeatherForecast> owned[3];
  CWeatherForecast* list[3];
  for (int i = 0; i < 3; ++i) {
    const std::wstring code = L"GBLO" + std::to_wstring(i);
    LocationBuilder b(code.c_str());
    // The list index must equal the position in list, because the bar's length is read back as
    // that index.
    b.Name((L"City" + std::to_wstring(i)).c_str(), L"United Kingdom").ListIndex(i).Sources(0, 0, 0);
    owned[i] = b.Build();
    list[i] = owned[i].get();
  }
  // The globals are pointed at a local array, so they must be restored before the test returns.
  // The checks in between are EXPECTs, because a failed ASSERT would return early and leave
  // g_Cities dangling.
  CWeatherForecast** savedCities = g_Cities;
  const int savedCount = g_NumCities;
  g_Cities = list;
  g_NumCities = 3;
  // The scale runs from -1 to 10, eleven units over 110 pixels, so each unit is 10 pixels. Index 2
  // is three units above the minimum and gives a bar of 30. Starting at -1 gives index 0 a visible
  // bar too.
  const std::wstring bar =
      L";DRAW\nRECT BRUSHCOLOR-255-0-0 VARIABLE-CITYID VARIABLEMAX-10 VARIABLEMIN--1 "
      L"VARIABLEDIRECTION-RIGHT\n"
      L"0,0,110,10\n";
  // Every case is painted from location 2, the last of three. NEXT therefore wraps round to 0 and
  // PREV gives 1. A name or a code selects its own location, while the bare keyword and an unknown
  // name stay at 2.
  const struct {
    const wchar_t* keyword;
    int index;
  } cases[] = {
      {L";LOCATION-NEXT", 0},  {L";LOCATION-PREV", 1},  {L";LOCATION-1", 1},       {L";LOCATION", 2},
      {L";LOCATION-City1", 1}, {L";LOCATION-GBLO0", 0}, {L";LOCATION-Nowhere", 2},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "l" + std::to_string(n++) + ".nbc";
    Write(name, std::wstring(c.keyword) + L"\n\n" + bar);
    Paint(name, list[2]);
    // Exactly one red run means the bar was painted once; its length is then measured from the
    // left edge.
    EXPECT_EQ(RedSquares().size(), 1u) << plat::WideToUtf8(c.keyword);
    int width = 0;
    while (width < 240 && At(width, 5) == kRed) ++width;
    EXPECT_EQ(width, 10 * (c.index + 1)) << plat::WideToUtf8(c.keyword);
  }
  // Location 0 is the home location (no "HomeCity" stored), which always counts as active.
  list[1]->AutoUpdate = false;
  // With 1 and 2 switched off only location 0 is left, so NEXT has nowhere to go and the bar stays
  // 10 pixels long.
  list[2]->AutoUpdate = false;
  Write("one.nbc", std::wstring(L";LOCATION-NEXT\n\n") + bar);
  Paint("one.nbc", list[0]);
  int width = 0;
  while (width < 240 && At(width, 5) == kRed) ++width;
  EXPECT_EQ(width, 10) << "with one active location -NEXT keeps it";
  // From here on nothing global refers to the local array, which ends with the test.
  g_Cities = savedCities;
  g_NumCities = savedCount;
}

// A nested window paints its current page and registers the tabs of the others.
TEST_F(SkinPaintTest, NestedWindowsPaintTheCurrentPageAndOfferTheOthersAsTabs) {
  Write("p1.nbx", Square(L"255-0-0"));
  Write("p2.nbx", Square(L"0-0-255"));
  // Both windows carry the number 3, which makes them two pages of one nested window. The first
  // rectangle of each is its tab and the last one is where the page is painted, so the child's
  // square at 0,0 lands at 0,40.
  Write("n.nbc",
        L";WINDOW-3\n0,0,16,16\n#VOID#\np1.nbx\n0,40,240,100\n\n"
        L";WINDOW-3\n20,0,16,16\n#VOID#\np2.nbx\n0,40,240,100\n\n" +
            Square(L"0-255-0", 100, 200));
  auto l = Testville().Build();
  Paint("n.nbc", l.get());
  EXPECT_EQ(At(5, 45), kRed) << "the first page, at its position";
  ASSERT_EQ(regions_.GetCount(), 1);
  const CTouchRegion* tab = regions_.GetAt(0);
  EXPECT_EQ(tab->type, 7);
  // The page number is in the low byte and the window number above it: page 1 of window 3 gives
  // 769.
  EXPECT_EQ(tab->location, 1 + 256 * 3);
  // Pages count from 0. The choice is stored in the kept layout and must survive the next Paint,
  // which sets the same skin file again.
  ASSERT_TRUE(layout_.SelectNestedPage(3, 1));
  Paint("n.nbc", l.get());
  EXPECT_EQ(At(5, 45), kBlue) << "the page the tab selected";
}

// A sub-view paints its child skin in its rectangle; a touch object only registers its tap, whose
// text is the command as expanded at this paint.
TEST_F(SkinPaintTest, SubViewsPaintTheirChildAndTouchObjectsCarryTheirCommand) {
  Write("child.nbx", Square(L"255-0-0"));
  Write("sv.nbc", L";SUBVIEW\nchild.nbx\n50,50,60,60\n\n;TOUCH\n0,200,100,40\nforecast.nbc #CITYCODE#\n");
  auto l = Testville().Build();
  Paint("sv.nbc", l.get());
  EXPECT_EQ(At(55, 55), kRed) << "the child at the sub-view's corner";
  // The child's square must not also appear at the parent's own corner.
  EXPECT_EQ(At(5, 5), kPaper);
  ASSERT_EQ(regions_.GetCount(), 1);
  const CTouchRegion* touch = regions_.GetAt(0);
  EXPECT_EQ(touch->type, 6);
  EXPECT_EQ(touch->rect.top, 200);
  // The region holds the text with the city code already filled in, not the token, so it belongs
  // to the location of this paint.
  EXPECT_EQ(std::wstring(touch->text.GetBuffer()), L"forecast.nbc GBTST");
}

// Skins written to hurt: each loads and paints within the load and paint budgets, and the
// painter returns.
TEST_F(SkinPaintTest, HostileSkinsLoadAndPaintWithoutHarm) {
  // Each entry pairs a description with the raw bytes of the file. Bytes are stored, not text, so
  // that the garbage entries can skip the encoder.
  std::vector<std::pair<std::string, std::string>> skins;
  auto add = [&](const char* name, const std::wstring& text) {
    skins.push_back({name, EncodeSkin(text, SkinEncoding::Utf8)});
  };
  add("unknown keywords", L";NOSUCHTHING\n;TEXT\n#NOSUCHTOKEN# #9999999#\n0,0,W,H\n\n;FROB-99\nx\n");
  // The steps and counts reach both ends of a 32-bit int, so adding or multiplying them carelessly
  // would overflow.
  add("huge counts and steps", L";FORECAST\n-2147483648,2147483647,2147483647,-5,99999999\n\n" +
                                   Square(L"255-0-0") + L";HISTORICAL\n0,0,2147483647\n\n" +
                                   Square(L"255-0-0") + L";FORECAST-HOURLY\n0,0,99999\n\n" +
                                   Square(L"255-0-0"));
  add("huge positions and sizes",
      L";DRAW\nCIRCLE PENCOLOR-1-2-3 BRUSHCOLOR-4-5-6 WIDTH-99999 "
      L"ALPHA-50\n-2147483648,2147483647,2147483647,"
      L"2147483647\n\n;TEXT\nx\n999999999%,-999999999%,W-99999999,H\nTahoma,99999,BOLD,0-0-0\n");
  {
    std::wstring deep;
    // Two hundred conditionals open inside one another, and the second loop closes each of them,
    // so the square sits at the deepest level.
    for (int i = 0; i < 200; ++i) deep += L";IF-DAYTIME-BEGIN\n";
    deep += Square(L"255-0-0");
    for (int i = 0; i < 200; ++i) deep += L";END\n";
    add("deep nesting", deep);
  }
  {
    std::wstring wide;
    for (int i = 0; i < 5000; ++i)
      wide += L";TEXT\n#TEMP# #CITY# #SUNRISE#\n" + std::to_wstring(i % 200) + L",0\n\n";
    add("wide", wide);
  }
  // Files are named by their place in this list, counted from 0, and this is the sixth entry, so
  // it is written as h5.nbc. An entry added or removed before it changes that number, and the skin
  // would no longer refer to itself.
  add("a sub-view of itself", L";SUBVIEW\nh5.nbc\n1,1,W,H\nh5.nbc\n\n" + Square(L"255-0-0"));
  add("missing pictures and fonts",
      L";IMAGE\nnothere.png\n0,0,50,50\n\n;IMAGE\n#99999\n0,0,50,50\n\n;IMAGE\n#ICON-LARGEST-WIND\n0,0,50,"
      L"50\n\n"
      L";TEXT\nx\n0,0\nNo Such Face,12,BOLD,0-0-0\n\n;FONT\nmissing.ttf\n\n;RELOAD\nnothere.bmp\n0,0\n");
  // The seed is fixed and the generator's sequence is set by the standard, so every run gets the
  // same bytes. The four files share one generator and therefore differ from each other.
  std::mt19937 random(22);
  for (int n = 0; n < 4; ++n) {
    std::string garbage(20000, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    skins.push_back({"binary garbage", garbage});
  }
  auto l = SixDays().Build();
  int n = 0;
  for (const auto& [what, bytes] : skins) {
    const std::string name = "h" + std::to_string(n++) + ".nbc";
    std::ofstream(root_ / "skins" / name, std::ios::binary) << bytes;
    // No pixel is checked. Coming back from both paints is the whole test, so a crash or an
    // endless loop is what would make it fail.
    Paint(name, l.get());
    Paint(name, l.get(), 320, 240);  // and again after the reload a width change makes
    SUCCEED() << what;
  }
}

}  // namespace
}  // namespace nbtest
