// The object base: the paint admission test, the object index, the log line and the text an
// object draws in its style.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/my_hdc.h"
#include "skin/skin_object_conditional.h"
#include "skin/skin_object_factory.h"
#include "skin/skin_text_style.h"
#include "tests/skin/skin_test_support.h"

namespace nbtest {
namespace {

// Passes the owner and skin line straight to the factory. With no owner the object belongs to no
// layout, which the index test uses to get a bare line number.
std::unique_ptr<CSkinObject> Make(int kind, CSkinLayout* owner = nullptr, int line = 1) {
  return CreateSkinObject(kind, owner, line, false);
}

// Each row is tried twice on the same clip, first without update and then with it. clipAfter
// describes only the second call.
struct AdmitCase {
  int kind;
  int width, height;
  RECT clip;
  bool admitted;
  RECT clipAfter;  // with update
};

TEST(SkinObjectPaintTest, CanPaintHere) {
  const RECT none{0, 0, 0, 0};
  const RECT page{10, 10, 100, 100};  // an area painted before: objects may not overlap it
  const AdmitCase cases[] = {
      {kSkinKindText, 20, 10, none, true, {15, 25, 35, 35}},  // an unset clip becomes the rectangle
      {kSkinKindText, 0, 10, none, false, none},              // empty: refused
      {kSkinKindText, 20, 0, none, false, none},
      {kSkinKindImage, 0, 0, none, true, {15, 25, 15, 25}},       // images may be empty
      {kSkinKindDraw, 0, 0, page, true, page},                    // draw objects always, clip unchanged
      {kSkinKindText, 20, 10, page, false, page},                 // overlaps the page
      {kSkinKindText, -9999, 10, none, false, none},              // an unset width is no width
      {kSkinKindText, 20, 10, {200, 200, 300, 300}, true, none},  // misses it: the clip is emptied
      {kSkinKindText, 20, 10, {0, 10, 100, 100}, true, {15, 25, 35, 35}},  // a zero corner admits all
  };
  // The object's 10,20 is counted from this corner, so a 20 by 10 object covers 15,25 to 35,35.
  // That is the rectangle the table expects, and it lies inside page.
  const RECT origin{5, 5, 240, 320};
  for (const AdmitCase& c : cases) {
    auto object = Make(c.kind);
    object->m_x = 10;
    object->m_y = 20;
    object->m_width = c.width;
    object->m_height = c.height;
    RECT clip = c.clip;
    EXPECT_EQ(object->CanPaintAt(origin, &clip, false, false), c.admitted) << c.kind << " " << c.width;
    // A call without update must leave the clip alone, since the next call starts from the same
    // variable.
    EXPECT_EQ(clip.left, c.clip.left);
    EXPECT_EQ(object->CanPaintAt(origin, &clip, true, false), c.admitted);
    // The edges are compared as vectors because RECT has no equality operator, and a failure then
    // prints all four numbers.
    EXPECT_EQ((std::vector<LONG>{clip.left, clip.top, clip.right, clip.bottom}),
              (std::vector<LONG>{c.clipAfter.left, c.clipAfter.top, c.clipAfter.right, c.clipAfter.bottom}))
        << c.kind << " " << c.width << "x" << c.height;
  }
  // A conditional must be admitted even with a null clip and update on, so its kind has to be
  // decided before the clip is read or written.
  EXPECT_TRUE(Make(kSkinKindConditional)->CanPaintAt(origin, nullptr, true, false));
}

TEST(SkinObjectIndexTest, LinePlus256TimesTheOwnerOrTheDepth) {
  CSkinLayout top(nullptr, 0, nullptr);
  // A top layout counts as depth 1, giving 12 + 256 = 268. Without an owner nothing is added, and
  // one layout further down the sum is 12 + 512 = 524.
  EXPECT_EQ(Make(kSkinKindText, &top, 12)->GetObjectIndex(), 268);
  EXPECT_EQ(Make(kSkinKindText, nullptr, 12)->GetObjectIndex(), 12);
  CSkinLayout page(&top, 0, nullptr);
  EXPECT_EQ(Make(kSkinKindText, &page, 12)->GetObjectIndex(), 12 + 512);

  // In a branch: the owning conditional's index, not the depth; deep branches wrap at 32 bits.
  CSkinObjectConditional outer(&top, 12);
  CSkinLayout branch(&top, 12, &outer);
  EXPECT_EQ(Make(kSkinKindText, &branch, 13)->GetObjectIndex(), 13 + 268 * 256);
  // Layouts and conditionals point at one another, so both vectors keep every level alive. The
  // unique_ptrs also keep the addresses fixed while the vectors grow.
  std::vector<std::unique_ptr<CSkinObjectConditional>> conditionals;
  std::vector<std::unique_ptr<CSkinLayout>> branches;
  CSkinLayout* owner = &top;
  // Unsigned, because its overflow is defined. The levels give 356, 91237 and 23356774, and the
  // fourth passes 32 bits and wraps.
  std::uint32_t expected = 0;
  for (int level = 0; level < 6; ++level) {
    conditionals.push_back(std::make_unique<CSkinObjectConditional>(owner, 100 + level));
    expected = level == 0 ? 100u + 256u : (100u + level) + 256u * expected;
    EXPECT_EQ(conditionals.back()->GetObjectIndex(), static_cast<int>(expected));
    branches.push_back(std::make_unique<CSkinLayout>(owner, 0, conditionals.back().get()));
    owner = branches.back().get();
  }
}

TEST(SkinObjectIndexTest, AConditionalAnswersForItsActiveBranch) {
  CSkinLayout top(nullptr, 0, nullptr);
  CSkinObjectConditional conditional(&top, 2);
  conditional.m_thenLayout = std::make_unique<CSkinLayout>(&top, 2, &conditional);
  conditional.m_elseLayout = std::make_unique<CSkinLayout>(&top, 2, &conditional);
  conditional.m_thenLayout->m_objects.push_back(Make(kSkinKindText, conditional.m_thenLayout.get(), 3));
  conditional.m_elseLayout->m_objects.push_back(Make(kSkinKindText, conditional.m_elseLayout.get(), 5));
  // With the numbers filled in, own is 258, inThen is 66051 and inElse is 66053.
  const int own = 2 + 256, inThen = 3 + own * 256, inElse = 5 + own * 256;
  EXPECT_TRUE(conditional.HasObjectIndex(own));
  EXPECT_FALSE(conditional.HasObjectIndex(inThen));
  EXPECT_TRUE(conditional.HasObjectIndex(inElse));
  // Until here the result is unset and the else branch answers. Setting it by hand stands for an
  // evaluated condition and swaps which branch is searched.
  conditional.m_result = 1;
  EXPECT_TRUE(conditional.HasObjectIndex(inThen));
  EXPECT_FALSE(conditional.HasObjectIndex(inElse));
  // The search must step over a null entry. The conditional was never added to this list, so its
  // own index is not found either.
  top.m_objects.push_back(nullptr);
  EXPECT_FALSE(top.AnyObjectAccepts(own));
}

class SkinObjectTest : public SkinTest {};

TEST_F(SkinObjectTest, LogLinesCarryTheSkinLineAndAnIndentByDepth) {
  CSkinLayout top(nullptr, 0, nullptr);
  CSkinLayout page(&top, 0, nullptr);
  Make(kSkinKindText, &page, 7)->Log(L"Painting %s", L"here");
  Make(kSkinKindTime, &top, 9)->Dump(3);
  g_options.Debug = false;
  Make(kSkinKindText, &top, 11)->Log(L"quiet");
  const std::wstring log = ReadLog();
  // The indent is four spaces for each layout above the object: eight on the nested page, four on
  // the top layout.
  EXPECT_NE(log.find(L": 7: " + std::wstring(8, L' ') + L"Painting here\n"), std::wstring::npos);
  EXPECT_NE(log.find(L": 9: " + std::wstring(4, L' ') + L"Object #3: Time: position 0,0  size -9999 0\n"),
            std::wstring::npos);
  EXPECT_EQ(log.find(L"quiet"), std::wstring::npos);
}

// Dark pixels of a white bitmap, as a box.
RECT InkBox(HDC dc, int width, int height) {
  // Starts inside out so that the first dark pixel sets all four edges. A blank bitmap keeps right
  // at 0, which is how the test below recognises that nothing was drawn.
  RECT box{width, height, 0, 0};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((GetPixel(dc, x, y) & 0xFF) < 0x80) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        // Right and bottom are one past the last dark pixel, as in any RECT.
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  return box;
}

TEST_F(SkinObjectTest, TextIsDrawnInTheStyleInsideTheObjectsBox) {
  TMyHdc canvas(nullptr, 200, 60, true, 0xFFFFFF);
  ASSERT_TRUE(canvas.IsValid());
  CSkinLayout top(nullptr, 0, nullptr);
  auto text = Make(kSkinKindText, &top, 1);
  ASSERT_TRUE(ParseTextStyle(L"DejaVu Sans, 20, BOLD, 0-0-0", &text->m_style));
  text->m_x = 10;
  text->m_y = 5;
  text->m_width = 30;
  text->m_height = 20;
  // Added to the object's 10,5 and its size of 30 by 20, this puts the box at 30,15 to 60,35, the
  // limits checked below.
  const RECT origin{20, 10, 200, 60};

  text->DrawText(canvas.hdc, origin, L"WWWWWW", false);  // no font yet: nothing
  EXPECT_EQ(InkBox(canvas.hdc, 200, 60).right, 0);

  ASSERT_TRUE(text->PrepareFont(canvas.hdc, origin, nullptr, false));
  ASSERT_NE(text->m_font, nullptr);
  text->DrawText(canvas.hdc, origin, L"WWWWWW", false);
  const RECT clipped = InkBox(canvas.hdc, 200, 60);
  EXPECT_GE(clipped.left, 30);
  EXPECT_LE(clipped.right, 60);  // cut at the box
  EXPECT_GE(clipped.top, 15);
  EXPECT_LE(clipped.bottom, 35);

  // An unset width measures the text: the whole word shows.
  canvas.Create(nullptr, 200, 60, true, 0xFFFFFF);
  text->PrepareFont(canvas.hdc, origin, nullptr, false);
  // The width is unset only after the font is ready. Ink beyond 80 shows that the old edge at 60
  // no longer cuts the word.
  text->m_width = -9999;
  text->DrawText(canvas.hdc, origin, L"WWWWWW", false);
  EXPECT_GT(InkBox(canvas.hdc, 200, 60).right, 80);
  text->DeleteFont();
  EXPECT_EQ(text->m_font, nullptr);

  // Debug objects outlines the object's rectangle in black.
  canvas.Create(nullptr, 200, 60, true, 0xFFFFFF);
  text->m_width = 30;
  text->PrepareFont(canvas.hdc, origin, nullptr, true);
  // PrepareFont itself draws the outline when its last argument is true, as no text is drawn here.
  // The lower right corner is included, at 30 + 30 and 15 + 20.
  EXPECT_EQ(GetPixel(canvas.hdc, 30, 15) & 0xFFFFFF, 0u);
  EXPECT_EQ(GetPixel(canvas.hdc, 60, 35) & 0xFFFFFF, 0u);
}

}  // namespace
}  // namespace nbtest
