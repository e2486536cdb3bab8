// The views' drawing helpers: where outlines and separators land, how captions and values are
// placed, framed image cells, label pictures, bitmap resources as pictures, column widths and
// the wait cursor.
#include "views/view_helpers.h"

#include <memory>

#include "graphics/my_font.h"
#include "graphics/my_hdc.h"
#include "graphics/resource_ids.h"
#include "graphics/resource_library.h"
#include "platform/win/winuser.h"
#include "tests/views/lists/list_view_fixture.h"
#include "views/wait_cursor.h"

namespace viewtest {
namespace {

class ViewHelpersTest : public ListViewTest {
 protected:
  void SetUp() override {
    ListViewTest::SetUp();
    ASSERT_TRUE(picture_.Create(nullptr, 100, 60, true, RGB(255, 255, 255)));
    font_.Init(picture_.hdc, -9.0f);
  }
  void TearDown() override {
    font_.Release();
    picture_.Release();
    UnloadGraphicsResource();
    ListViewTest::TearDown();
  }
  COLORREF Pixel(int x, int y) const { return GetPixel(picture_.hdc, x, y); }
  int TextWidth(const wchar_t* text) const {
    RECT r{0, 0, 1000, 100};
    DrawTextW(picture_.hdc, text, -1, &r, DT_CALCRECT);
    return r.right - r.left;
  }

  TMyHdc picture_;
  TMyFont font_;
};

TEST_F(ViewHelpersTest, AFrameLiesOnItsRightAndBottomEdgesASeparatorJustAboveItsRow) {
  DrawFrameRect(picture_.hdc, RECT{10, 10, 30, 20}, RGB(255, 0, 0));
  EXPECT_EQ(Pixel(10, 10), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(30, 20), RGB(255, 0, 0));  // right and bottom are drawn on
  EXPECT_EQ(Pixel(30, 15), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(20, 15), RGB(255, 255, 255));  // inside stays
  EXPECT_EQ(Pixel(31, 20), RGB(255, 255, 255));

  DrawSeparatorLine(picture_.hdc, 40, 0, 50, RGB(0, 0, 255));
  EXPECT_EQ(Pixel(5, 39), RGB(0, 0, 255));
  EXPECT_EQ(Pixel(5, 40), RGB(255, 255, 255));  // row y itself is left alone
  EXPECT_EQ(Pixel(5, 38), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(50, 39), RGB(255, 255, 255));
}

TEST_F(ViewHelpersTest, CaptionsAndValuesSitInTheirColumns) {
  RecordTexts();
  SetTextColor(picture_.hdc, RGB(1, 2, 3));
  // A fixed caption column: right-aligned caption, wrapped value beside it.
  DrawLabelValue(picture_.hdc, RECT{0, 0, 100, 40}, L"Wind", L"SW 10 mph", 30, false, 2, false);
  ASSERT_EQ(g_drawn.size(), 2u);
  EXPECT_EQ(g_drawn[0].format, static_cast<UINT>(DT_RIGHT | DT_SINGLELINE));
  EXPECT_EQ(g_drawn[0].rect.left, 1);
  EXPECT_EQ(g_drawn[0].rect.top, 3);
  EXPECT_EQ(g_drawn[0].rect.right, 29);
  EXPECT_EQ(g_drawn[0].colour, kViewGreyText);
  EXPECT_EQ(g_drawn[1].format, static_cast<UINT>(DT_WORDBREAK));
  EXPECT_EQ(g_drawn[1].rect.left, 33);
  EXPECT_EQ(g_drawn[1].rect.right, 98);
  EXPECT_EQ(g_drawn[1].colour, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(GetTextColor(picture_.hdc), RGB(1, 2, 3));  // kept

  // A negative width: the caption column is half the row's height, both texts centred and wrapped.
  g_drawn.clear();
  DrawLabelValue(picture_.hdc, RECT{0, 0, 100, 40}, L"A", L"B", -1, true, 0, true);
  ASSERT_EQ(g_drawn.size(), 2u);
  EXPECT_EQ(g_drawn[0].rect.right - g_drawn[0].rect.left, 20 - 2);
  EXPECT_EQ(g_drawn[0].format, static_cast<UINT>(DT_CENTER | DT_WORDBREAK));
  EXPECT_EQ(g_drawn[0].colour, GetSysColor(COLOR_HIGHLIGHTTEXT));
  EXPECT_EQ(g_drawn[1].format, static_cast<UINT>(DT_CENTER | DT_WORDBREAK));
  EXPECT_EQ(g_drawn[1].colour, kViewGreyText);  // greyed wins over selected

  g_drawn.clear();
  DrawLabelValue(picture_.hdc, RECT{0, 0, 100, 40}, nullptr, nullptr, 30, false, 0, false);
  EXPECT_TRUE(g_drawn.empty());
}

TEST_F(ViewHelpersTest, ABitmapCellMovesItsTextBesideOrOverTheImage) {
  int width = 0;
  int height = 0;
  ASSERT_TRUE(GetResourceImageSize(IDR_ALERT_MARKER, &width, &height));
  RecordTexts();
  RECT cell{10, 10, 90, 40};
  DrawBitmapItem(picture_.hdc, &cell, IDR_ALERT_MARKER, L"EGLL", false,
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].rect.left, 10 + 2 + width + 4 - 1);
  EXPECT_EQ(g_drawn[0].rect.right, 89);
  EXPECT_EQ(g_drawn[0].colour, RGB(0, 0, 0));

  g_drawn.clear();
  RECT right{10, 10, 90, 40};
  DrawBitmapItem(picture_.hdc, &right, IDR_ALERT_MARKER, L"5 km", true, DT_RIGHT | DT_VCENTER | DT_SINGLELINE,
                 0);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].rect.left, 10 + 2 - 1);  // over the image
  EXPECT_EQ(g_drawn[0].colour, kViewGreyText);

  // Without a text only the left edge moves.
  RECT empty{10, 10, 90, 40};
  DrawBitmapItem(picture_.hdc, &empty, IDR_ALERT_MARKER, nullptr, false, DT_CENTER, 0);
  EXPECT_EQ(empty.left, 10 + 2 + width + 4);
  EXPECT_EQ(empty.right, 90);
}

TEST_F(ViewHelpersTest, ALabelPictureIsFramedAndSizedByItsText) {
  TMyHdc* slot = nullptr;
  for (bool bright : {true, false}) {
    CreateLabelBitmap(picture_.hdc, &slot, L"EGLL", bright);
    ASSERT_NE(slot, nullptr);
    RECT measured{0, 0, 60, 300};
    DrawTextW(picture_.hdc, L"EGLL", -1, &measured, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(slot->width, measured.right + 4);
    EXPECT_EQ(slot->height, measured.bottom + 2);
    EXPECT_EQ(GetPixel(slot->hdc, 0, 0), bright ? RGB(255, 255, 255) : RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(slot->hdc, 1, 1), bright ? kLabelInnerBright : kLabelInnerDark);
  }
  CreateLabelBitmap(picture_.hdc, nullptr, L"x", true);  // no slot: nothing
  delete slot;
}

TEST_F(ViewHelpersTest, ABitmapResourceBecomesAPictureAndAMissingOneAWhitePixel) {
  TMyHdc* slot = nullptr;
  EXPECT_TRUE(LoadBitmapResourceToHdc(picture_.hdc, &slot, IDB_ANIMATION_STOPPED));
  ASSERT_NE(slot, nullptr);
  EXPECT_GT(slot->width, 1);
  EXPECT_GT(slot->height, 1);
  // The old picture goes first (the sanitizer build sees a leak otherwise).
  EXPECT_FALSE(LoadBitmapResourceToHdc(picture_.hdc, &slot, 9999));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->width, 1);
  EXPECT_EQ(slot->height, 1);
  EXPECT_EQ(GetPixel(slot->hdc, 0, 0), RGB(255, 255, 255));
  EXPECT_FALSE(LoadBitmapResourceToHdc(picture_.hdc, &slot, 9998));
  EXPECT_FALSE(LoadBitmapResourceToHdc(picture_.hdc, nullptr, IDB_ANIMATION_STOPPED));
  delete slot;
}

TEST_F(ViewHelpersTest, AColumnIsAsWideAsItsTitleOrItsWidestSampleLine) {
  const int shortLine = TextWidth(L"ab");
  const int longLine = TextWidth(L"abcdefghij");
  // No title, a sample of two lines: the second, longer line decides.
  EXPECT_EQ(MeasureColumnWidth(picture_.hdc, nullptr, 0, L"ab\nabcdefghij"), longLine + 8 + 4);
  // A title wider than the sample decides instead.
  const int title = TextWidth(L"A rather long title");
  EXPECT_EQ(MeasureColumnWidth(picture_.hdc, L"A rather long title", 0, L"ab"), title + 8 + 4);
  EXPECT_EQ(MeasureColumnWidth(picture_.hdc, L"x", 0, L"ab"), shortLine + 8 + 4);
  // A string id: its text; one that is missing: the fallback.
  EXPECT_EQ(MeasureColumnWidth(picture_.hdc, nullptr, 30064, L"abcdefghij"), TextWidth(L"23:59") + 8 + 4);
  EXPECT_EQ(MeasureColumnWidth(picture_.hdc, nullptr, 39999, L"abcdefghij"), longLine + 8 + 4);
  // Nothing at all: an empty sample still measures one line of no width.
  EXPECT_EQ(MeasureColumnWidth(picture_.hdc, nullptr, 0, nullptr), 8 + 4);
}

TEST_F(ViewHelpersTest, TheWaitCursorGoesBackOnceWhenRestoredOrLeft) {
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  SetCursor(arrow);
  {
    CWaitCursor cursor;
    cursor.Show();
    EXPECT_EQ(GetCursor(), wait);
    EXPECT_TRUE(cursor.IsActive());
    cursor.Restore();
    EXPECT_EQ(GetCursor(), arrow);
    SetCursor(wait);  // someone else's wait cursor is not touched by the guard's end
  }
  EXPECT_EQ(GetCursor(), wait);
  SetCursor(arrow);
  {
    CWaitCursor cursor;
    cursor.Show();
  }
  EXPECT_EQ(GetCursor(), arrow);
}

}  // namespace
}  // namespace viewtest
