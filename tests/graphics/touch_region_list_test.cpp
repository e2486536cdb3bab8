#include "graphics/touch_region_list.h"

#include <gtest/gtest.h>

namespace {

struct Hit {
  int type = -99, object = -99, tab = -99, location = -99, sub = -99, spare = -99;
  bool flag = false;
  const CTouchRegion* region = nullptr;
};

Hit Tap(const CTouchRegionList& list, int x, int y) {
  Hit h;
  h.region = list.HitTest(x, y, &h.type, &h.object, &h.tab, &h.location, &h.sub, &h.spare, &h.flag);
  return h;
}

TEST(TouchRegionListTest, RectangleHitsFollowTheThreePasses) {
  CTouchRegionList list;
  CTouchRegion* button = list.AddRect(10, 10, 30, 20, 5, -1, 99, 3, 4, true, true);
  CTouchRegion* under = list.AddRect(0, 0, 100, 100, 6, 1, 2, 3, 4, false, false);
  CTouchRegion* later = list.AddRect(40, 40, 60, 60, 2, 7, 3, 1, -1, false, false);
  ASSERT_NE(button, nullptr);
  under->text = L"command";

  struct Case {
    int x, y;
    const CTouchRegion* hit;
  };
  const Case cases[] = {
      {15, 15, button},  // primary over a later non-primary region
      {10, 10, button},  // left and top edges inside
      {30, 15, under},   // right edge outside the button
      {15, 20, under},   // bottom edge too
      {50, 50, later},   // the last added wins among non-primary regions
      {99, 99, under},  {100, 50, nullptr}, {-1, 5, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(Tap(list, c.x, c.y).region, c.hit);
  }
  const Hit h = Tap(list, 12, 12);
  EXPECT_EQ(h.type, 5);
  EXPECT_EQ(h.object, -1);
  EXPECT_EQ(h.tab, 99);
  EXPECT_EQ(h.location, 3);
  EXPECT_EQ(h.sub, 4);
  EXPECT_EQ(h.spare, 0);
  EXPECT_TRUE(h.flag);
  EXPECT_EQ(std::wstring(Tap(list, 99, 99).region->text), L"command");
}

TEST(TouchRegionListTest, MissLeavesTheOutputs) {
  CTouchRegionList list;
  list.AddRect(0, 0, 5, 5, 1, 2, 3, 4, 5, false, true);
  const Hit h = Tap(list, 50, 50);
  EXPECT_EQ(h.region, nullptr);
  EXPECT_EQ(h.type, -99);
  EXPECT_EQ(h.sub, -99);
  EXPECT_FALSE(h.flag);
  CTouchRegionList empty;
  EXPECT_EQ(Tap(empty, 0, 0).region, nullptr);
}

TEST(TouchRegionListTest, NearestPointWinsOutsideTheRectangles) {
  CTouchRegionList list;
  list.AddRect(0, 0, 5, 5, 1, 0, 0, 0, 0, false, false);
  CTouchRegion* first = list.AddPoint(10, 10, 256, 257);
  CTouchRegion* second = list.AddPoint(20, 20, 512, 513);
  list.AddPoint(0, 30, 1, 1);  // a zero coordinate: never a point
  CTouchRegion* far = list.AddPoint(5000, 5000, 9, 9);
  EXPECT_EQ(first->type, 0);
  EXPECT_EQ(first->object, -1);
  EXPECT_EQ(first->tab, -1);
  EXPECT_FALSE(first->primary);

  EXPECT_EQ(Tap(list, 15, 15).region, first);  // a tie: the earlier
  EXPECT_EQ(Tap(list, 16, 16).region, second);
  EXPECT_EQ(Tap(list, 1, 29).region, first);
  EXPECT_EQ(Tap(list, 2, 2).type, 1);  // rectangles before points
  // No distance limit below the cut-off, and squares far beyond 32 bits do not wrap.
  EXPECT_EQ(Tap(list, 4000, 4000).region, far);
  EXPECT_EQ(Tap(list, 100000, 100000).region, nullptr);
  EXPECT_EQ(Tap(list, -60000, 70000).region, nullptr);
  const Hit h = Tap(list, 11, 9);
  EXPECT_EQ(h.location, 256);
  EXPECT_EQ(h.sub, 257);
}

TEST(TouchRegionListTest, AppendCopiesAndMoves) {
  CTouchRegionList part;
  CTouchRegion* r = part.AddRect(1, 2, 11, 12, 6, 4, 5, 6, 7, true, true);
  r->text = L"go";
  part.AddPoint(3, 4, 8, 9);

  CTouchRegionList whole;
  whole.Append(&part);
  const POINT offset{100, 200};
  whole.Append(&part, &offset);
  whole.Append(nullptr, &offset);
  ASSERT_EQ(whole.GetCount(), 4);
  EXPECT_EQ(whole.GetAt(0)->rect.right, 11);
  EXPECT_EQ(std::wstring(whole.GetAt(0)->text), L"go");
  const CTouchRegion* moved = whole.GetAt(2);
  EXPECT_EQ(moved->rect.left, 101);
  EXPECT_EQ(moved->rect.bottom, 212);
  // A moved rectangle region gets the offset as its point.
  EXPECT_EQ(moved->pointX, 100);
  EXPECT_EQ(moved->pointY, 200);
  EXPECT_EQ(std::wstring(moved->text), L"go");
  EXPECT_EQ(whole.GetAt(3)->pointX, 103);
  EXPECT_EQ(whole.GetAt(3)->pointY, 204);
  EXPECT_EQ(whole.GetAt(3)->location, 8);
  // The copies are the list's own.
  part.Clear();
  EXPECT_EQ(std::wstring(whole.GetAt(0)->text), L"go");
  // A list appended to itself copies its regions once.
  whole.Append(&whole);
  EXPECT_EQ(whole.GetCount(), 8);
  EXPECT_EQ(whole.GetAt(-1), nullptr);
  EXPECT_EQ(whole.GetAt(8), nullptr);
  whole.Clear();
  EXPECT_EQ(whole.GetCount(), 0);
}

}  // namespace
