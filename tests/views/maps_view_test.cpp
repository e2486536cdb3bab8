// The maps view over fixture locations: which map it opens on, zoom and pan with the keys and the
// stylus and how the map is kept on screen, full screen and its hint, the thumbnail strip and its
// scrolling, the banner's controls and progress bar, frame stepping and the timer's hold of the
// newest frame, Next (the tab menu's "next frame"), the tab menu and its delay items, the map
// download, the change reasons, frames that do not load, and locations replaced under the view.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "core/auto_lock.h"
#include "core/option_store.h"
#include "core/processes.h"
#include "core/update_policy.h"
#include "graphics/resource_ids.h"
#include "platform/win/menu.h"
#include "platform/win/msgbox.h"
#include "tests/views/maps_test_support.h"
#include "views/maps_view_geometry.h"
#include "views/nb_console_view_maps.h"
#include "weatherdata/nb_map_image.h"

namespace {

using mapstest::FrameColour;
using mapstest::MapSpec;
using mapstest::Near;

// Runs CNBConsoleViewMaps over stored locations and checks its state, its painted pixels and the
// plain geometry functions behind it. Show generates the cache and paints into a memory bitmap;
// keys, taps and menu commands then change the item, the map's display fields or the current
// frame, and the picture follows at the next Show. The animation lives in globals that the view
// shares with the timer procedure (g_animMap, g_animFrameIndex, g_animHoldTicks,
// g_animFrameImage), and the base fixture resets it between tests. Stylus points and ViewPixel
// count from the view's corner, not the window's.
class MapsView : public mapstest::MapsViewTest {
 protected:
  // The map belongs to its location and dies with it, so tests fetch it anew instead of keeping
  // the pointer across a reload.
  CNBMapImage* Map(int location, int map) { return g_Cities[location]->GetMap(map); }
  // A press and release at a point of the view.
  void Tap(POINT p, int* item) {
    // The banner and strip act on the press; the release is sent as well so that a pan begun by
    // the press does not stay open. The handled flag is of no interest here.
    bool handled = false;
    view_.OnStylusDown(window_, p, item, &handled);
    view_.OnStylusUp(window_, p, item);
  }
  // The x of a banner control zone's middle (1..5).
  int ZoneX(int zone) const {
    // The controls follow the time text and are 20 px wide, so the middles lie 10, 30, 50, 70 and
    // 90 px after it.
    return view_.BannerRect().left + view_.BannerTextWidth() + (zone - 1) * 20 + 10;
  }
  POINT ZonePoint(int zone) const { return POINT{ZoneX(zone), view_.BannerRect().top + 5}; }
  // How far the banner's red bar reaches (pixels from the left, 0 for none).
  int ProgressReach(bool playing) const {
    const TMyHdc& banner = view_.Banner(playing);
    int x = 1;
    while (x < banner.width && (GetPixel(banner.hdc, x, 2) & 0xFFFFFF) == 0x0000FF) ++x;
    // x stops at the first pixel that is not red; with no bar at all it is still 1, giving 0.
    return x - 1;
  }

  CNBConsoleViewMaps view_;
};

// An animated radar (8 frames, the newest 5) and a map that does not animate.
std::vector<MapSpec> RadarAndMap() {
  // With 5 as the newest of 8 frames the series runs 6, 7, 0, 1, 2, 3, 4, 5, which the frame
  // numbers in the tests below rely on.
  MapSpec radar;
  radar.frames = 8;
  radar.newest = 5;
  MapSpec still;
  return {radar, still};
}

TEST_F(MapsView, OpensOnTheFirstEnabledMapWhenMapZeroIsOff) {
  MapSpec off;
  off.enabled = false;
  AddLocation("ONLY2", {off, off, MapSpec{}});
  LoadLocations();
  // Item 0 went in and 2 comes back: GenerateCache corrects the caller's item when that map is
  // off.
  EXPECT_EQ(Show(view_, 0, 0), 2);
  EXPECT_EQ(view_.SelectedMap(), 2);
  EXPECT_TRUE(Near(ViewPixel(60, 100), FrameColour(2, 0)));
}

TEST_F(MapsView, ZoomingInThreeTimesMovesTheOffsetsUpAndLeft) {
  AddLocation("ZOOM", {MapSpec{}});
  LoadLocations();
  Show(view_, 0, 0);
  // Showing the map has already moved it down to the middle of the view, so the offsets are set to
  // 0 for a plain sum.
  Map(0, 0)->DisplayX = Map(0, 0)->DisplayY = 0;
  int item = 0;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(view_.NavigateUp(&item, 0));
  EXPECT_NEAR(Map(0, 0)->DisplayZoom, 1.157625, 1e-12);
  EXPECT_EQ(Map(0, 0)->DisplayX, -12);  // 5 px / 1.05, / 1.1025, / 1.157625, each truncated to 4
  EXPECT_EQ(Map(0, 0)->DisplayY, -12);
  // The scaled picture belongs to the old zoom, so zooming has to drop it.
  EXPECT_FALSE(view_.RenderedMap().IsValid());
  ASSERT_TRUE(view_.NavigateDown(&item, 0));
  // Zooming out multiplies by 1 / 1.05 and gives one step back: 5 / 1.1025 is 4 after truncation,
  // so -12 becomes -8.
  EXPECT_NEAR(Map(0, 0)->DisplayZoom, 1.157625 * 0.9523809523809523, 1e-12);
  EXPECT_EQ(Map(0, 0)->DisplayX, -8);
}

TEST_F(MapsView, AZoomFromTheRegistryThatIsNoNumberAboveZeroCountsAsOne) {
  for (const char* stored : {"0", "-2.5", "inf", "nan"}) {
    SCOPED_TRACE(stored);
    MapSpec map;
    map.zoom = stored;
    ClearLocationData();
    // With the counter back at 0 the new text replaces CityCode1, so one location is loaded in
    // each round.
    locations_ = 0;
    AddLocation("Z", {map});
    LoadLocations();
    EXPECT_EQ(Map(0, 0)->DisplayZoom, 1.0);                 // the load's own check
    Map(0, 0)->DisplayZoom = std::strtod(stored, nullptr);  // as a load without the check would leave it
    // A new view for each value, so nothing kept from the round before can hide the check made on
    // showing.
    CNBConsoleViewMaps view;
    Show(view, 0, 0);
    EXPECT_EQ(Map(0, 0)->DisplayZoom, 1.0);
    int item = 0;
    ASSERT_TRUE(view.NavigateUp(&item, 0));
    // Zooming multiplies, so a stored 0, infinity or NaN would stay what it is; starting from 1 it
    // gives 1.05.
    EXPECT_EQ(Map(0, 0)->DisplayZoom, 1.05);
  }
}

TEST_F(MapsView, TheMapIsPlacedAtItsZoomAndKeepsHalfTheView) {
  // The view is 240 x 222, its middle at 120, 111, and no edge of the map may pass the middle. A
  // 120 x 60 map asked for at y 0 ends at 60, so it comes down to 111 - 60 = 51. The 100 px map
  // with aspect 3 would be 300 high; it is fitted to 222, which makes it 74 wide, and its right
  // edge at the middle puts it at 120 - 74 = 46.
  struct Case {
    int frameWidth;
    double aspect, zoom;
    int x, y;
    MapPlacement expected;
  } cases[] = {
      {120, 0.5, 1.0, 0, 0, {0, 51, 120, 60}},         // a short map comes down to the middle
      {120, 0.5, 1.0, -500, 0, {0, 51, 120, 60}},      // panned far left: the right edge at the middle
      {120, 0.5, 1.0, 500, 500, {120, 111, 120, 60}},  // far right and down: the left and top edges there
      {100, 3.0, 1.0, 0, 0, {46, 0, 74, 222}},         // taller than the view: the view's height
      {100, 3.0, 2.0, -10, -300, {-10, -300, 148, 444}},
      {200, 0.0, 1.0, 0, 0, {0, 0, 200, 200}},           // no aspect counts as square
      {640, 0.5, 1e12, 7, 7, {7, 7, 1048576, 1048576}},  // saturated, never overflowing
  };
  for (const Case& c : cases) {
    const MapPlacement p = PlaceMap(c.frameWidth, c.aspect, c.zoom, c.x, c.y, 240, 222);
    EXPECT_EQ(p.x, c.expected.x) << c.frameWidth << " " << c.zoom << " " << c.x;
    EXPECT_EQ(p.y, c.expected.y) << c.frameWidth << " " << c.zoom << " " << c.y;
    EXPECT_EQ(p.width, c.expected.width);
    EXPECT_EQ(p.height, c.expected.height);
  }
}

TEST_F(MapsView, TheStylusPansTheMapAndAPressWithoutMovingChangesNothing) {
  AddLocation("PAN", {MapSpec{}});
  LoadLocations();
  Show(view_, 0, 0);
  // 120 x 80 at (0, 31): its bottom edge at the view's middle.
  EXPECT_TRUE(Near(ViewPixel(60, 70), FrameColour(0, 0)));
  EXPECT_EQ(ViewPixel(180, 70), 0xFFFFFFu);
  int item = 0;
  bool handled = false;
  ASSERT_TRUE(view_.OnStylusDown(window_, POINT{100, 150}, &item, &handled));
  EXPECT_TRUE(view_.tracking);
  // A move to the same point must keep the scaled picture, since nothing has to be drawn anew.
  view_.OnStylusMove(window_, POINT{100, 150}, &item);
  EXPECT_TRUE(view_.RenderedMap().IsValid());
  view_.OnStylusMove(window_, POINT{130, 150}, &item);
  // The release still counts as movement: in all 50 right and 10 up from the press, so (0, 31)
  // becomes (50, 21).
  view_.OnStylusUp(window_, POINT{150, 140}, &item);
  EXPECT_FALSE(view_.tracking);
  EXPECT_EQ(Map(0, 0)->DisplayX, 50);
  EXPECT_EQ(Map(0, 0)->DisplayY, 21);
  Show(view_, 0, item);
  // The map now covers x 50 to 169 and y 21 to 100, so 165 is on it and 20 is background.
  EXPECT_TRUE(Near(ViewPixel(165, 60), FrameColour(0, 0)));
  EXPECT_EQ(ViewPixel(20, 60), 0xFFFFFFu);
}

TEST_F(MapsView, InFullScreenTheKeysPanTwentyPixelsAtTheMapsZoom) {
  AddLocation("FULL", {MapSpec{}, MapSpec{}});
  LoadLocations();
  Show(view_, 0, 0);
  view_.fullScreen = true;
  // The offsets are kept in unzoomed pixels: 20 px on the screen at zoom 2 are 10 in DisplayX and
  // DisplayY.
  Map(0, 0)->DisplayZoom = 2.0;
  Map(0, 0)->DisplayX = Map(0, 0)->DisplayY = 0;
  int item = 0;
  ASSERT_TRUE(view_.NavigateUp(&item, 0));
  ASSERT_TRUE(view_.NavigateLeft(&item, 0));
  EXPECT_EQ(Map(0, 0)->DisplayY, -10);
  EXPECT_EQ(Map(0, 0)->DisplayX, -10);
  ASSERT_TRUE(view_.NavigateDown(&item, 0));
  ASSERT_TRUE(view_.NavigateRight(&item, 0));
  ASSERT_TRUE(view_.NavigateRight(&item, 0));
  EXPECT_EQ(Map(0, 0)->DisplayY, 0);
  EXPECT_EQ(Map(0, 0)->DisplayX, 10);
  EXPECT_EQ(Map(0, 0)->DisplayZoom, 2.0);
  // There is a second map, but in full screen the right key pans and does not step to it.
  EXPECT_EQ(item, 0);
  EXPECT_FALSE(view_.ShowsTopHeadingBar(0));
  EXPECT_FALSE(view_.ShowsTabStrip(0));
  EXPECT_FALSE(view_.HasLocationMenu());
}

TEST_F(MapsView, LeftAndRightStepThroughTheEnabledMaps) {
  MapSpec off;
  off.enabled = false;
  AddLocation("STEP", {MapSpec{}, off, MapSpec{}});
  LoadLocations();
  int item = Show(view_, 0, 0);
  // False means the view has nothing further that way, and the item stays as it was.
  EXPECT_FALSE(view_.NavigateLeft(&item, 0));
  ASSERT_TRUE(view_.NavigateRight(&item, 0));
  // Map 1 is off and is passed over. The key only changes the item; the selected map follows at
  // the next Show.
  EXPECT_EQ(item, 2);
  item = Show(view_, 0, item);
  EXPECT_EQ(view_.SelectedMap(), 2);
  EXPECT_FALSE(view_.NavigateRight(&item, 0));
  ASSERT_TRUE(view_.NavigateLeft(&item, 0));
  EXPECT_EQ(item, 0);
}

TEST_F(MapsView, ItemToggleFullScreenKeepsTheMap) {
  AddLocation("TOGGLE", {MapSpec{}, MapSpec{}});
  LoadLocations();
  Show(view_, 0, 1);
  // The toggle comes in as a special item. It must be exchanged for the map on show, or the caller
  // would go on painting with the toggle and flip the mode again.
  EXPECT_EQ(Show(view_, 0, kMapsItemToggleFullScreen), 1);
  EXPECT_TRUE(view_.fullScreen);
  EXPECT_EQ(view_.SelectedMap(), 1);
  EXPECT_EQ(Show(view_, 0, kMapsItemToggleFullScreen), 1);
  EXPECT_FALSE(view_.fullScreen);
}

TEST_F(MapsView, AnItemBeyondTheMapsShowsTheLastOneAndIsNotRedrawnAtEveryPaint) {
  AddLocation("RANGE", RadarAndMap());
  LoadLocations();
  Show(view_, 0, 0);
  // The item comes back as 7 although map 1 is shown, so a later paint has to compare the map that
  // 7 leads to, not the number itself.
  EXPECT_EQ(Show(view_, 0, 7), 7);
  EXPECT_EQ(view_.SelectedMap(), 1);
  view_.OnTabMenuCommand(7, window_, IDS_MENU_PLAY, 0);
  ASSERT_TRUE(view_.IsAnimating());
  Show(view_, 0, 7);
  EXPECT_TRUE(view_.IsAnimating());  // the same map: nothing starts over
  // An item below 0 leads to the first map; that is a real change of map, so the animation ends.
  Show(view_, 0, -1);
  EXPECT_EQ(view_.SelectedMap(), 0);
  EXPECT_FALSE(view_.IsAnimating());
}

TEST_F(MapsView, TheHintIsShownBeforeFullScreenAndNoKeepsItAway) {
  AddLocation("HINT", {MapSpec{}});
  LoadLocations();
  Show(view_, 0, 0);
  int boxes = 0;
  // Runs while the message box waits for input. Counting its calls counts the boxes, and the key
  // answers them, without which the modal loop would not end.
  plat::win::SetModalIdleHandler([&boxes](HWND) {
    ++boxes;
    plat::win::InjectKeyPress(VK_RETURN);  // Yes: show it again next time
  });
  int item = 0;
  ASSERT_TRUE(view_.Action(window_, &item));
  EXPECT_TRUE(view_.fullScreen);
  EXPECT_EQ(boxes, 1);
  // After Yes the bit stays clear, so the hint may come again.
  EXPECT_EQ(g_viewSettings.BXViewSettings2 & kViewSetting2NoFullScreenHint, 0u);
  ASSERT_TRUE(view_.Action(window_, &item));  // leaving full screen asks nothing
  EXPECT_FALSE(view_.fullScreen);
  EXPECT_EQ(boxes, 1);
  plat::win::SetModalIdleHandler(nullptr);  // the box is answered No
  ASSERT_TRUE(view_.OnTabMenuCommand(0, window_, IDS_MENU_FULL_SCREEN, 0));
  EXPECT_TRUE(view_.fullScreen);
  // After No the bit is set in the view settings.
  EXPECT_NE(g_viewSettings.BXViewSettings2 & kViewSetting2NoFullScreenHint, 0u);
  view_.fullScreen = false;
  // This handler gives no answer and only counts, so a count still at 1 shows that no box came up.
  plat::win::SetModalIdleHandler([&boxes](HWND) { ++boxes; });
  ASSERT_TRUE(view_.Action(window_, &item));
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(view_.fullScreen);
}

TEST_F(MapsView, TheStripScrollsTheSelectedCellTowardsTheMiddle) {
  // The strip width is 8 cells of 25 px and a frame of 1 px on either side. Half the room of 121
  // is 60: map 2 begins at 50, left of that, so nothing scrolls, while map 4 begins at 100.
  struct Case {
    int stripWidth, room, cell, selected, enabled, first;
  } cases[] = {
      {202, 240, 25, 7, 8, 0},  // fits
      {202, 121, 25, 0, 8, 0},  // the first map
      {202, 121, 25, 2, 8, 0},  // left of the middle
      {202, 121, 25, 4, 8, 2},  // (100 - 60) / 25 = 1.6
      {202, 121, 25, 3, 8, 1},  // 0.6
      {202, 121, 25, 7, 8, 4},  // the last one: (175 - 60) / 25 = 4.6, one less
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstVisibleThumbnail(c.stripWidth, c.room, c.cell, c.selected, c.enabled), c.first)
        << c.selected << " in " << c.room;
  }
}

TEST_F(MapsView, ATapOnTheFourthThumbnailOfAStripScrolledByTwoSelectsTheSixthEnabledMap) {
  MapSpec off;
  off.enabled = false;
  AddLocation("STRIP",
              {MapSpec{}, off, MapSpec{}, MapSpec{}, MapSpec{}, MapSpec{}, MapSpec{}, MapSpec{}, MapSpec{}});
  LoadLocations();
  // Only 120 px wide, too narrow for eight thumbnails, so the strip has to scroll.
  const RECT narrow{0, 20, 120, 242};
  Show(view_, 0, 5, narrow);  // the fifth enabled map
  ASSERT_TRUE(view_.Strip().IsValid());
  EXPECT_EQ(view_.Strip().width, 8 * 25 + 2);
  // Map 5 is the fifth enabled map and its cell starts at 100. (100 - 60) / 25 = 1.6 leads to 2,
  // so two cells are hidden.
  EXPECT_EQ(view_.FirstVisibleThumbnail(), 2);
  const POINT origin = view_.StripOrigin();
  // The strip's frame is pushed one pixel outside the view at the left and at the bottom.
  EXPECT_EQ(origin.x, -1);
  EXPECT_EQ(origin.y, 222 - 26 + 1);
  // The strip shows the third enabled map's thumbnail first.
  EXPECT_TRUE(Near(ViewPixel(10, 210, narrow), mapstest::ThumbnailColour(3)));
  int item = 5;
  bool handled = false;
  // Five pixels into the fourth visible cell. Two hidden cells and three before it make position 5
  // counted from 0, and with map 1 off that is map 6.
  ASSERT_TRUE(view_.OnStylusDown(window_, POINT{origin.x + 3 * 25 + 5, 210}, &item, &handled));
  // A press on the strip is used up there, so it must not begin a pan as well.
  EXPECT_TRUE(handled);
  EXPECT_FALSE(view_.tracking);
  EXPECT_EQ(item, 6);
  Show(view_, 0, item, narrow);
  EXPECT_EQ(view_.SelectedMap(), 6);
}

TEST_F(MapsView, ThePressRightOfTheStripPansInsteadOfPickingAMap) {
  AddLocation("SHORT", {MapSpec{}, MapSpec{}});
  LoadLocations();
  Show(view_, 0, 1);
  ASSERT_TRUE(view_.Strip().IsValid());
  int item = 1;
  bool handled = false;
  // Two maps make a strip of 2 x 25 + 2 = 52 px, so x 200 is beyond it although the height would
  // fit.
  ASSERT_TRUE(view_.OnStylusDown(window_, POINT{200, 215}, &item, &handled));
  EXPECT_EQ(item, 1);
  EXPECT_TRUE(view_.tracking);
  view_.OnStylusUp(window_, POINT{200, 215}, &item);
  // The same height, but inside the first cell, so map 0 is picked.
  ASSERT_TRUE(view_.OnStylusDown(window_, POINT{5, 215}, &item, &handled));
  EXPECT_EQ(item, 0);
}

TEST_F(MapsView, TheControlStripHasFiveEqualZones) {
  // The picture starts at 50 and is 100 wide, so a zone is 20 px: 70 is (70 - 50) / 20 + 1 = 2.
  // Left of the picture is 0, and all that lies beyond the fifth zone is 6.
  struct Case {
    int x, zone;
  } cases[] = {{49, 0}, {50, 1}, {69, 1}, {70, 2}, {109, 3}, {110, 4}, {149, 5}, {150, 6}, {400, 6}};
  for (const Case& c : cases) EXPECT_EQ(ControlStripZone(c.x, 50, 100), c.zone) << c.x;
  // A fifth of 4 px is 0 in whole pixels, so there is no zone width to divide by.
  EXPECT_EQ(ControlStripZone(60, 50, 4), 0);  // a picture too narrow for zones
}

TEST_F(MapsView, FramesStepWithinTheSeriesAndTheBannerFillsFromTheOldest) {
  // Index, step and frame count; the sum wraps at both ends, and an index outside the series is
  // brought back in, as 17 becomes 1.
  EXPECT_EQ(StepFrame(0, -1, 8), 7);
  EXPECT_EQ(StepFrame(7, 1, 8), 0);
  EXPECT_EQ(StepFrame(-1, 1, 8), 0);
  EXPECT_EQ(StepFrame(17, 0, 8), 1);
  EXPECT_EQ(StepFrame(3, 1, 0), 0);           // no frame count: one frame
  // The share is the distance from the oldest frame, the one after the newest, divided by the
  // count. With 5 the newest the oldest is 6, so frame 0 is two steps on: 2 / 8 = 0.25.
  EXPECT_EQ(BannerProgress(6, 5, 8), 0.0);    // the oldest: empty
  EXPECT_EQ(BannerProgress(5, 5, 8), 0.875);  // the newest: nearly full
  EXPECT_EQ(BannerProgress(7, 5, 8), 0.125);
  EXPECT_EQ(BannerProgress(0, 5, 8), 0.25);
  EXPECT_EQ(BannerProgress(4, 5, 0), 0.0);
  // With -1 for the newest the oldest comes out as frame 0, so frame 3 gives 3 / 8.
  EXPECT_EQ(BannerProgress(3, -1, 8), 0.375);  // no newest frame known
  EXPECT_EQ(SaneFrameCount(0), 1);
  EXPECT_EQ(SaneFrameCount(-4), 1);
  EXPECT_EQ(SaneZoom(0.0), 1.0);
  EXPECT_EQ(SaneZoom(-1.0), 1.0);
  EXPECT_EQ(SaneZoom(INFINITY), 1.0);
  EXPECT_EQ(SaneZoom(0.5), 0.5);
}

TEST_F(MapsView, TheBannerShowsTheFrameAndItsControlsWorkTheSeries) {
  AddLocation("ANIM", RadarAndMap());
  LoadLocations();
  int item = Show(view_, 0, 0);
  ASSERT_TRUE(view_.Banner(false).IsValid());
  ASSERT_TRUE(view_.Banner(true).IsValid());
  const RECT banner = view_.BannerRect();
  EXPECT_EQ(banner.left, -1);
  EXPECT_EQ(banner.bottom, 222);
  EXPECT_EQ(banner.top, 222 - 22 + 1);  // the control picture is 20 high, the frame 1 each way
  EXPECT_EQ(banner.right, view_.BannerTextWidth() + 100 + 2 - 1);
  // An animated map opens on its newest frame, not on frame 0.
  EXPECT_EQ(g_animFrameIndex, 5);
  EXPECT_TRUE(Near(ViewPixel(60, 70), FrameColour(0, 5)));
  // The newest frame: the bar reaches 7/8 of the time text's width.
  EXPECT_EQ(ProgressReach(false), static_cast<int>(0.875 * view_.BannerTextWidth()));
  // The strip begins where the banner ends.
  EXPECT_EQ(view_.StripOrigin().x, banner.right - 1);

  // The oldest frame is the one after the newest in the ring: 5 + 1 = 6.
  Tap(ZonePoint(4), &item);  // oldest
  EXPECT_EQ(g_animFrameIndex, 6);
  Show(view_, 0, item);
  EXPECT_TRUE(Near(ViewPixel(60, 70), FrameColour(0, 6)));
  // The banner is redrawn by the Show; the oldest frame has an empty bar.
  EXPECT_EQ(ProgressReach(false), 0);
  Tap(ZonePoint(2), &item);  // back
  EXPECT_EQ(g_animFrameIndex, 5);
  Tap(ZonePoint(3), &item);  // forward
  Tap(ZonePoint(3), &item);
  EXPECT_EQ(g_animFrameIndex, 7);
  Tap(ZonePoint(5), &item);  // newest
  EXPECT_EQ(g_animFrameIndex, 5);
  // A step drops the loaded picture, and the next paint loads the one for the new index.
  EXPECT_FALSE(g_animFrameImage.IsValid());

  Tap(ZonePoint(1), &item);  // play
  EXPECT_TRUE(view_.IsAnimating());
  // A repaint of the same map must not stop the animation.
  Show(view_, 0, item);
  EXPECT_TRUE(view_.IsAnimating());
  // The playing banner shows: its first zone differs from the stopped one.
  const TMyHdc& stopped = view_.Banner(false);
  const TMyHdc& playing = view_.Banner(true);
  // Compares the first 20 x 20 zone of the two pictures, 1 px in from the frame, and stops at the
  // first difference.
  bool differs = false;
  for (int x = 0; x < 20 && !differs; ++x)
    for (int y = 0; y < 20 && !differs; ++y)
      differs = GetPixel(stopped.hdc, view_.BannerTextWidth() + 1 + x, 1 + y) !=
                GetPixel(playing.hdc, view_.BannerTextWidth() + 1 + x, 1 + y);
  EXPECT_TRUE(differs);
  Tap(ZonePoint(1), &item);  // stop
  EXPECT_FALSE(view_.IsAnimating());

  // Right of the fifth zone the press goes on to the strip and the pan.
  bool handled = false;
  ASSERT_TRUE(view_.OnStylusDown(window_, POINT{banner.right - 1, banner.top + 5}, &item, &handled));
  EXPECT_TRUE(view_.tracking);
}

TEST_F(MapsView, TheTimerHoldsTheNewestFrameForThreeIntervals) {
  AddLocation("HOLD", RadarAndMap());
  LoadLocations();
  Show(view_, 0, 0);
  // The animation state is set by hand and the timer procedure called directly, so the result does
  // not hang on real time.
  g_animMap = NBAnimatedMap{0, 0};
  g_animFrameIndex = 4;
  g_animHoldTicks = 0;
  std::vector<int> shown;
  for (int tick = 0; tick < 7; ++tick) {
    MapAnimationTimerProc(window_, WM_TIMER, kMapAnimationTimerId, 0);
    shown.push_back(g_animFrameIndex);
  }
  // Frame 5 is reached on the first tick and kept for two more; the fourth goes on to 6, and 7
  // wraps to 0.
  EXPECT_EQ(shown, (std::vector<int>{5, 5, 5, 6, 7, 0, 1}));
  // A map that is gone (its location was removed) just moves on.
  g_animMap = NBAnimatedMap{7, 0};
  MapAnimationTimerProc(window_, WM_TIMER, kMapAnimationTimerId, 0);
  EXPECT_EQ(g_animFrameIndex, 2);
}

TEST_F(MapsView, PlayingMovesAFramePerIntervalOfTheChosenDelay) {
  AddLocation("PLAY", RadarAndMap());
  LoadLocations();
  int item = Show(view_, 0, 0);
  Tap(ZonePoint(1), &item);
  ASSERT_TRUE(view_.IsAnimating());
  // Play starts on the newest frame, but the hold applies when the timer arrives there, so the
  // first interval of 500 ms already moves to 6.
  plat::win::RunFor(500);
  EXPECT_EQ(g_animFrameIndex, 6);
  Show(view_, 0, item);
  EXPECT_TRUE(Near(ViewPixel(60, 70), FrameColour(0, 6)));

  // 1000 ms (id 34300 + 3): stored and written at once, the running timer restarted with it.
  ASSERT_TRUE(view_.OnTabMenuCommand(item, window_, kMapsCommandDelayFirst + 3, 0));
  EXPECT_EQ(g_viewSettings.AnimatedDelay, 1000);
  EXPECT_EQ(ReadOptionDword(L"AnimatedDelay", NB_REG_KEY_BREVIX).value_or(0), 1000u);
  EXPECT_TRUE(view_.IsAnimating());
  // Nothing after 999 ms and a step at 1000: the interval is counted from the choice of the delay,
  // not from the last frame.
  plat::win::RunFor(999);
  EXPECT_EQ(g_animFrameIndex, 6);
  plat::win::RunFor(1);
  EXPECT_EQ(g_animFrameIndex, 7);

  // A new location stops it.
  AddLocation("OTHER", RadarAndMap());
  LoadLocations();
  Show(view_, 1, 0);
  EXPECT_FALSE(view_.IsAnimating());
  // The animated map is forgotten too, so a timer message that comes late finds no map of the old
  // location.
  EXPECT_EQ(g_animMap.location, -1);
}

TEST_F(MapsView, NextStepsTheFramesOfAnAnimatedMapAndOtherwiseFollowsTheOption) {
  AddLocation("NEXT", RadarAndMap());
  LoadLocations();
  int item = Show(view_, 0, 0);
  // With the option off Next still steps the frames of an animated map.
  g_viewSettings.BXViewSettings &= ~kViewSettingNextStepsFrames;
  // The shell's table takes the tab menu's "next frame" (31680) as Next.
  ASSERT_TRUE(view_.Next(&item));
  EXPECT_EQ(g_animFrameIndex, 6);
  EXPECT_EQ(item, 0);
  // The menu command must do what Next does; Previous then undoes one step.
  ASSERT_TRUE(view_.OnTabMenuCommand(item, window_, IDS_SOFTKEY_NEXT, 0));
  EXPECT_EQ(g_animFrameIndex, 7);
  ASSERT_TRUE(view_.OnTabMenuCommand(item, window_, IDS_MENU_PREVIOUS, 0));
  EXPECT_EQ(g_animFrameIndex, 6);

  item = Show(view_, 0, 1);
  EXPECT_FALSE(view_.Next(&item));  // a map that does not animate: the next tab
  g_viewSettings.BXViewSettings |= kViewSettingNextStepsFrames;
  item = 0;
  Show(view_, 0, 0);
  ASSERT_TRUE(view_.Next(&item));  // still the frames
  item = Show(view_, 0, 1);
  // With the option on Next acts as the right key, which has nowhere to go from the last map and
  // so returns false.
  EXPECT_FALSE(view_.Next(&item));  // the right key at the last map
  view_.fullScreen = true;
  // Full screen shows no tabs to move to, so Next reports itself done and leaves the item alone.
  EXPECT_TRUE(view_.Next(&item));
  EXPECT_EQ(item, 1);
}

TEST_F(MapsView, TheTabMenuOffersTheAnimationOnlyForAnAnimatedMap) {
  AddLocation("MENU", RadarAndMap());
  LoadLocations();
  Show(view_, 0, 0);
  HMENU menu = CreatePopupMenu();
  ASSERT_TRUE(view_.BuildTabMenu(0, menu));
  // Eight commands and the submenu of delays.
  ASSERT_EQ(GetMenuItemCount(menu), 9);
  const UINT ids[] = {IDS_MENU_FULL_SCREEN, IDS_MENU_DOWNLOAD_MAP, IDS_MENU_PLAY,   IDS_MENU_STOP,
                      IDS_SOFTKEY_NEXT,     IDS_MENU_PREVIOUS,     IDS_MENU_OLDEST, IDS_MENU_NEWEST};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(GetMenuItemID(menu, i), ids[i]);
  // Play and Stop mark the present state like a pair of options; nothing plays yet.
  EXPECT_EQ(GetMenuState(menu, IDS_MENU_STOP, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(GetMenuState(menu, IDS_MENU_PLAY, MF_BYCOMMAND) & MF_CHECKED, 0u);
  HMENU delays = GetSubMenu(menu, 8);
  ASSERT_NE(delays, nullptr);
  // The delays go up in steps of 250 ms, (n + 1) x 250 for the id offset n: offset 1 is 500,
  // offset 19 is 5000.
  ASSERT_EQ(GetMenuItemCount(delays), 20);
  wchar_t caption[32];
  GetMenuStringW(delays, 19, caption, 32, MF_BYPOSITION);
  EXPECT_STREQ(caption, L"5000 ms");
  EXPECT_EQ(GetMenuItemID(delays, 19), kMapsCommandDelayFirst + 19);
  EXPECT_EQ(GetMenuState(delays, kMapsCommandDelayFirst + 1, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);  // 500
  DestroyMenu(menu);

  Show(view_, 0, 1);
  menu = CreatePopupMenu();
  ASSERT_TRUE(view_.BuildTabMenu(1, menu));
  // A map that does not animate has full screen and the download only.
  EXPECT_EQ(GetMenuItemCount(menu), 2);
  DestroyMenu(menu);
  EXPECT_FALSE(view_.BuildTabMenu(1, nullptr));
  // False for an unknown command lets the caller deal with it.
  EXPECT_FALSE(view_.OnTabMenuCommand(1, window_, 31000, 0));
}

TEST_F(MapsView, DownloadingTheMapStartsTheUpdaterForThisLocationAndMap) {
  AddLocation("FIRST", {MapSpec{}});
  AddLocation("SECOND", {MapSpec{}, MapSpec{}});
  LoadLocations();
  const std::filesystem::path folder = plat::DevicePathToHost(g_paths.InstallPath);
  std::filesystem::copy_file(NB_FAKE_UPDATER, folder / "nbupdater.exe",
                             std::filesystem::copy_options::overwrite_existing);
  const std::filesystem::path args = folder / "nbupdater-args.txt";
  // Cleared first, so that the flag found set below was set by this command.
  g_updateRunning = false;
  Show(view_, 1, 1);
  ASSERT_TRUE(view_.OnTabMenuCommand(1, window_, IDS_MENU_DOWNLOAD_MAP, 0));
  EXPECT_TRUE(g_updateRunning);
  std::string line;
  // The updater is a process of its own and writes the file when it gets to it: up to 500 tries of
  // 10 ms, about five seconds.
  for (int i = 0; i < 500 && line.empty(); ++i) {
    std::ifstream in(args);
    std::getline(in, line);
    if (line.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Location index first, then the map index; both are 1 because the second location shows its
  // second map.
  EXPECT_EQ(line, "/manualdownloadmap 1 1");
  // The flag is global and the fixture does not reset it, so it would carry over into later tests.
  g_updateRunning = false;
}

TEST_F(MapsView, AnUpdaterThatCannotBeStartedLeavesNoUpdateRunning) {
  AddLocation("NOUPD", {MapSpec{}});
  LoadLocations();
  // Static because the message box hook below captures nothing; a static keeps its value, so it is
  // set to 0 again for a repeated run.
  static int boxes = 0;
  boxes = 0;
  SetLaunchMessageBox([](const wchar_t*, const wchar_t*, UINT) {
    ++boxes;
    return IDOK;
  });
  g_updateRunning = false;
  Show(view_, 0, 0);
  ASSERT_TRUE(view_.OnTabMenuCommand(0, window_, IDS_MENU_DOWNLOAD_MAP, 0));
  EXPECT_EQ(boxes, 1);  // the missing updater is reported
  // The flag has to be taken back after a failed start, since no updater will run that could end
  // the update.
  EXPECT_FALSE(g_updateRunning);
  SetLaunchMessageBox(nullptr);
}

TEST_F(MapsView, TheChangeReasonsThatDirtyTheView) {
  AddLocation("ONE", {MapSpec{}});
  AddLocation("TWO", {MapSpec{}});
  LoadLocations();
  // The view holds location 1, so reason 1 concerns it and reason 0 does not. The negative reasons
  // are not locations, and which of them count is fixed one by one.
  struct Case {
    int reason;
    bool dirty;
  } held[] = {{-1, true},  {-2, true}, {-3, false}, {-4, false}, {-5, true},
              {-6, false}, {-7, true}, {0, false},  {1, true}};
  CNBConsoleViewMaps fresh;
  fresh.SetDirty(false, -2);
  fresh.SetDirty(true, 5);
  EXPECT_TRUE(fresh.IsDirty());  // no location held yet: any location counts
  Show(view_, 1, 0);
  for (const Case& c : held) {
    // The flag is cleared before each reason, or one that counts would hide those after it.
    view_.SetDirty(false, -2);
    view_.SetDirty(true, c.reason);
    EXPECT_EQ(view_.IsDirty(), c.dirty) << c.reason;
  }
}

TEST_F(MapsView, AFrameThatDoesNotLoadIsSkippedForTheNext) {
  MapSpec radar;
  radar.frames = 8;
  radar.newest = 5;
  radar.missingFrames = {5};
  AddLocation("SKIP", {radar});
  LoadLocations();
  Show(view_, 0, 0);
  // Frame 5 has no file, so the view moves to the next index, 5 + 1, and stays there.
  EXPECT_EQ(g_animFrameIndex, 6);
  EXPECT_TRUE(Near(ViewPixel(60, 70), FrameColour(0, 6)));
}

TEST_F(MapsView, WithoutFramesOrMapsTheViewSaysSo) {
  MapSpec lost;
  lost.frames = 8;
  lost.newest = 5;
  lost.writeFiles = false;
  AddLocation("LOST", {lost});
  AddLocation("NONE", {});
  LoadLocations();
  Show(view_, 0, 0);
  // No file of the series loads, so the skipping has to end after a round and leave no picture.
  EXPECT_FALSE(g_animFrameImage.IsValid());
  // Without a picture there is no banner, so its rectangle is empty.
  EXPECT_EQ(view_.BannerRect().right, 0);
  // The text is drawn dark on white from 10 px in.
  auto darkPixels = [this] {
    // The low byte is red, enough to tell dark text from the white background.
    int dark = 0;
    for (int y = 10; y < 40; ++y)
      for (int x = 10; x < 200; ++x) dark += (ViewPixel(x, y) & 0xFF) < 0x80;
    return dark;
  };
  EXPECT_GT(darkPixels(), 20);
  // The tab is offered for the maps a location is set up with, even when none of their files is
  // there.
  EXPECT_TRUE(view_.HasContent(g_Cities[0], 0));
  EXPECT_FALSE(view_.HasContent(g_Cities[1], 1));
  EXPECT_FALSE(view_.HasContent(nullptr, 1));
  Show(view_, 1, 0);
  EXPECT_GT(darkPixels(), 20);
}

TEST_F(MapsView, TheTitleNamesTheLocationAndTheTab) {
  AddLocation("TITLE", {MapSpec{}});
  LoadLocations();
  Show(view_, 0, 0);
  CSharedString title, subtitle, file;
  bool showsTime = true;
  int icon = 0, right = 0;
  ASSERT_TRUE(view_.GetTitle(0, title, subtitle, showsTime, icon, file, right));
  // The stored name, Place TITLE, with the tab's name after it; the subtitle is the tab's name
  // alone.
  EXPECT_STREQ(title.GetBuffer(), L"Place TITLE Maps");
  EXPECT_STREQ(subtitle.GetBuffer(), L"Maps");
  EXPECT_FALSE(showsTime);
  EXPECT_EQ(icon, IDR_VIEW_MAPS);
  EXPECT_EQ(right, -1);
  CSharedString image;
  ASSERT_TRUE(view_.GetTabImageName(image));
  EXPECT_STREQ(image.GetBuffer(), L"maps_tab");
}

TEST_F(MapsView, TheDisplaySettingsAreSavedWhenTheViewMovesToAnotherLocation) {
  AddLocation("SAVED", {MapSpec{}});
  AddLocation("NEXTONE", {MapSpec{}});
  LoadLocations();
  Show(view_, 0, 0);
  int item = 0;
  view_.NavigateUp(&item, 0);
  // The zoom so far lives in the map alone; generating the cache for another location writes it to
  // the old one's key.
  Show(view_, 1, 0);
  EXPECT_EQ(ReadOptionString(L"DisplayZoom", L"SOFTWARE\\QORV\\Nimbrel\\SAVED\\Map0").value_or(L""),
            L"1.050000");
  view_.NavigateUp(&item, 0);
  // The same write without a change of location, for the map that is still on show.
  view_.SaveState();
  EXPECT_EQ(ReadOptionString(L"DisplayZoom", L"SOFTWARE\\QORV\\Nimbrel\\NEXTONE\\Map0").value_or(L""),
            L"1.050000");
}

TEST_F(MapsView, ALocationReplacedUnderTheViewIsNoLongerTouched) {
  AddLocation("GONE", RadarAndMap());
  LoadLocations();
  int item = Show(view_, 0, 0);
  // Playing, so that the animation state still points at the location when it is removed.
  view_.OnTabMenuCommand(item, window_, IDS_MENU_PLAY, 0);
  ClearLocationData();
  // The location the view holds was freed, so keys must find that out and refuse before they touch
  // a map.
  EXPECT_FALSE(view_.NavigateUp(&item, 0));
  EXPECT_FALSE(view_.NavigateRight(&item, 0));
  view_.SaveState();
  // The timer may still fire after the removal and has to cope with a map that is no longer there.
  MapAnimationTimerProc(window_, WM_TIMER, kMapAnimationTimerId, 0);
  CSharedString title, subtitle, file;
  bool showsTime = false;
  int icon = 0, right = 0;
  view_.GetTitle(0, title, subtitle, showsTime, icon, file, right);
  // The title falls back to the tab's name, as there is no location to name.
  EXPECT_STREQ(title.GetBuffer(), L"Maps");
  LoadLocations();
  Show(view_, 0, 0);
  // Compared with the current index, since the timer call above may have moved the frame.
  EXPECT_TRUE(Near(ViewPixel(60, 70), FrameColour(0, g_animFrameIndex)));
}

// The data worker reloads the location list while the UI thread paints, steps and animates.
TEST_F(MapsView, ReloadsOnAnotherThreadNeverMeetAFreedMap) {
  AddLocation("RACE", RadarAndMap());
  AddLocation("RACE2", RadarAndMap());
  LoadLocations();
  int item = Show(view_, 0, 0);
  view_.OnTabMenuCommand(item, window_, IDS_MENU_PLAY, 0);
  std::atomic<bool> stop{false};
  std::thread worker([&stop] {
    for (int i = 0; i < 40 && !stop; ++i) {
      CAutoLock locations(g_csLocations);
      // Odd rounds empty the list before loading, even rounds load over the list that is there, so
      // both kinds of replacement meet the view.
      if (i % 2) {
        ClearLocationData();
      }
      LoadCityIDs();
    }
  });
  for (int i = 0; i < 60; ++i) {
    {
      // Show reads g_NumCities and g_Cities itself, so the lock has to span the check and the
      // whole call.
      CAutoLock locations(g_csLocations);
      if (g_NumCities > 0) Show(view_, i % 2, item);
    }
    // From here on the lock is not held by the test: keys, timer and stylus have to guard against
    // a list replaced between or during the calls.
    view_.NavigateUp(&item, 0);
    MapAnimationTimerProc(window_, WM_TIMER, kMapAnimationTimerId, 0);
    bool handled = false;
    view_.OnStylusDown(window_, POINT{50, 50}, &item, &handled);
    view_.OnStylusMove(window_, POINT{60, 55}, &item);
    view_.OnStylusUp(window_, POINT{60, 55}, &item);
  }
  // Lets the worker leave early; it has to be joined before stop, which it refers to, goes out of
  // scope.
  stop = true;
  worker.join();
  // No value is compared, because the outcome depends on timing; the test passes when both threads
  // come through to the end.
  SUCCEED();
}

}  // namespace
