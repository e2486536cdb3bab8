/*
 * Checks that TMyHdc builds a filled device context of the asked size, gives everything back on
 * Release and copes with failed creations. The tests read results back through GDI calls, so the
 * object's fields are compared with what is really selected. The failure counters they arm live in
 * the platform layer and outlast a test, which is why the teardown clears them.
 */
#include "graphics/my_hdc.h"

#include <gtest/gtest.h>

#include "graphics/my_font.h"
#include "tests/graphics/graphics_fixture.h"

namespace {

using gditest::Canvas;

class HdcTest : public gfxtest::GraphicsTest {
 protected:
  void TearDown() override {
    // Failures that a test armed but did not use up would otherwise hit the creations of the next
    // test.
    plat::gdi::FailNextCreations(0, 0);
    GraphicsTest::TearDown();
  }
};

TEST_F(HdcTest, CreatesFillsAndReleases) {
  Canvas screen(2, 2);
  TMyHdc dc(screen.dc(), 30, 20, true, RGB(10, 200, 30));
  ASSERT_TRUE(dc.IsValid());
  EXPECT_EQ(dc.width, 30);
  EXPECT_EQ(dc.height, 20);
  EXPECT_EQ(GetPixel(dc.hdc, 0, 0), RGB(10, 200, 30));
  EXPECT_EQ(GetPixel(dc.hdc, 29, 19), RGB(10, 200, 30));
  EXPECT_NE(dc.previousBitmap, nullptr);
  EXPECT_EQ(dc.initialFont, GetCurrentObject(dc.hdc, OBJ_FONT));

  // A font left selected by a caller is put back before the DC goes.
  TMyFont* font = new TMyFont(dc.hdc, -8);
  font->previousFont = nullptr;  // the caller forgets to release it
  EXPECT_TRUE(dc.Release());
  delete font;
  EXPECT_EQ(dc.hdc, nullptr);
  EXPECT_EQ(dc.bitmap, nullptr);
  EXPECT_EQ(dc.width, 0);
  // Release of an empty object only zeroes it.
  EXPECT_FALSE(dc.Release());
}

TEST_F(HdcTest, CreateAgainReplacesTheBitmap) {
  TMyHdc dc;
  ASSERT_TRUE(dc.Create(nullptr, 4, 4, true, RGB(0, 0, 0)));
  ASSERT_TRUE(dc.Create(nullptr, 8, 2, false));
  EXPECT_EQ(dc.width, 8);
  BITMAP info{};
  // Asking GDI for the size shows that the 4 x 4 bitmap itself was replaced, not just the width
  // field.
  ASSERT_NE(GetObjectW(dc.bitmap, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 8);
  EXPECT_EQ(info.bmHeight, 2);
}

TEST_F(HdcTest, LowMemoryRetries) {
  struct Case {
    const char* name;
    int failedDcs, failedBitmaps;
    bool created;
    std::vector<std::string> logs;
  };
  const Case cases[] = {
      // A DC is tried three times, a bitmap twice.
      {"second DC try", 1, 0, true, {}},
      {"third DC try", 2, 0, true, {}},
      {"no DC", 3, 0, false, {"TMyHdc - failed to initialise DC - error 8"}},
      {"second bitmap try", 0, 1, true, {}},
      {"no bitmap", 0, 2, false, {"TMyHdc - failed to initialise bitmap - error 8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TakeLog();
    plat::gdi::FailNextCreations(c.failedDcs, c.failedBitmaps);
    TMyHdc dc(nullptr, 20, 30);
    EXPECT_EQ(dc.IsValid(), c.created);
    std::vector<std::string> log = TakeLog();
    std::erase_if(log, [](const std::string& l) { return l.rfind("TMyHdc", 0) != 0; });
    EXPECT_EQ(log, c.logs);
    if (!c.created) {
      EXPECT_EQ(dc.bitmap, nullptr);
      EXPECT_EQ(dc.width, 0);
      // The armed failures are used up by now, 3 in the DC case and 2 in the bitmap case, so
      // nothing is left to stop this call.
      EXPECT_TRUE(dc.Create(nullptr, 2, 2));  // a later create may succeed
    }
  }
}

}  // namespace
