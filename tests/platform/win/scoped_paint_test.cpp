// One paint of a window in a scope: the update region is validated and the paint's DC is gone
// when it ends.
#include "platform/win/scoped_paint.h"

#include "win_test_support.h"

namespace {

using nbtest::WinTest;

class ScopedPaintTest : public WinTest {};

TEST_F(ScopedPaintTest, EndsThePaintAtTheEndOfItsScope) {
  HWND w = Make();
  plat::win::PumpMessages();
  InvalidateRect(w, nullptr, FALSE);
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
  HDC painted = nullptr;
  {
    plat::ScopedPaint paint(w);
    painted = paint.Dc();
    ASSERT_NE(painted, nullptr);
    EXPECT_NE(GetObjectType(painted), 0u);
    EXPECT_GT(paint.Info().rcPaint.right, paint.Info().rcPaint.left);
  }
  EXPECT_EQ(GetObjectType(painted), 0u);  // EndPaint gave the DC back
  EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
}

}  // namespace
