// The keypad focus walk between touch objects: forward and backward from no focus and from each
// object it reaches, over flat layouts, sub-view children, the active branch of a conditional,
// empty slots and objects off the painted rectangle.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "graphics/my_hdc.h"
#include "graphics/touch_region_list.h"
#include "skin/skin_display.h"
#include "skin/skin_object_conditional.h"
#include "skin/skin_object_subview.h"
#include "tests/skin/skin_data_fixture.h"

namespace nbtest {
namespace {

std::wstring Touch(const std::wstring& name, int y) {
  return L";TOUCH\n0," + std::to_wstring(y) + L",100,20\n" + name + L"\n\n";
}

// The command of the touch object of that index, searched through children and both branches.
std::wstring NameOf(CSkinLayout* layout, int index) {
  if (!layout) return L"";
  for (auto& slot : layout->m_objects) {
    CSkinObject* o = slot.get();
    if (!o) continue;
    if (o->GetType() == kSkinKindSubViewWithTouch) {
      auto* touch = static_cast<CSkinObjectSubViewWithTouch*>(o);
      if (o->GetObjectIndex() == index) return touch->m_command.GetBuffer();
      const std::wstring inner = NameOf(touch->m_child.get(), index);
      if (!inner.empty()) return inner;
    } else if (o->GetType() == kSkinKindConditional) {
      auto* conditional = static_cast<CSkinObjectConditional*>(o);
      for (CSkinLayout* branch : {conditional->m_thenLayout.get(), conditional->m_elseLayout.get()}) {
        const std::wstring inner = NameOf(branch, index);
        if (!inner.empty()) return inner;
      }
    }
  }
  return L"";
}

class FocusWalkTest : public SkinDataTest {
 protected:
  void WriteUtf8(const std::string& name, const std::wstring& text) {
    std::ofstream(root_ / "skins" / name, std::ios::binary) << EncodeSkin(text, SkinEncoding::Utf8);
  }
  // Painted once, as the view does before any key: that loads the sub-view children and decides
  // the conditionals.
  void Show(const std::wstring& skin) {
    // A file of its own each time: the same name would keep what the layout has loaded.
    const std::string name = "walk" + std::to_string(++shown_) + ".nbc";
    WriteUtf8(name, skin);
    layout_.SetSkinFile(plat::Utf8ToWide("\\skins\\" + name).c_str(), false);
    location_ = Testville().Build();
    TMyHdc canvas(nullptr, 240, 320, true, 0xFFFFFF);
    CTouchRegionList regions;
    DisplayCustomView(&layout_, canvas.hdc, RECT{0, 0, 240, 320}, nullptr, false, false, true, nullptr,
                      location_.get(), nullptr, nullptr, &regions, false, false, false);
    ASSERT_TRUE(layout_.m_loaded);
  }
  // The names the focus visits from no focus until the walk runs out.
  std::vector<std::wstring> Walk(bool forward) {
    std::vector<std::wstring> names;
    for (int index = layout_.FindNextTouchObject(-1, forward); index >= 0 && names.size() < 20;
         index = layout_.FindNextTouchObject(index, forward))
      names.push_back(NameOf(&layout_, index));
    return names;
  }
  CSkinObjectConditional* Conditional() {
    for (auto& slot : layout_.m_objects)
      if (slot && slot->GetType() == kSkinKindConditional)
        return static_cast<CSkinObjectConditional*>(slot.get());
    return nullptr;
  }

  std::unique_ptr<CWeatherForecast> location_;
  int shown_ = 0;
};

using Names = std::vector<std::wstring>;

TEST_F(FocusWalkTest, TheWalkFollowsTheObjectsInFileOrderAndSkipsWhatIsOffThePaintedRectangle) {
  // A text takes no focus; the last touch object lies below the 320 pixels painted.
  Show(Touch(L"a", 0) + L";TEXT\nplain\n0,30\n\n" + Touch(L"b", 60) + Touch(L"c", 90) +
       Touch(L"hidden", 330));
  EXPECT_EQ(Walk(true), (Names{L"a", L"b", L"c"}));
  EXPECT_EQ(Walk(false), (Names{L"c", L"b", L"a"}));
  EXPECT_EQ(layout_.FindEdgeTouchObject(true), layout_.m_objects[0]->GetObjectIndex());
  // An index that no object answers to leads nowhere.
  EXPECT_EQ(layout_.FindNextTouchObject(99999, true), -1);
}

TEST_F(FocusWalkTest, ASubViewsChildIsEnteredAtTheEdgeAndLeftForTheSubViewsNeighbours) {
  WriteUtf8("child.nbx", Touch(L"c1", 0) + Touch(L"c2", 25));
  Show(L";SUBVIEW\nchild.nbx\n0,0,200,50\nsub\n\n" + Touch(L"a", 100));
  // Forward the child comes first and hands on to the sub-view's next neighbour.
  EXPECT_EQ(Walk(true), (Names{L"c1", L"c2", L"a"}));
  // Backward the sub-view is a neighbour like any other: its own command, not its child.
  EXPECT_EQ(Walk(false), (Names{L"a", L"sub"}));
}

TEST_F(FocusWalkTest, AConditionalTakesPartThroughItsActiveBranch) {
  const std::wstring skin = Touch(L"a", 0) + L";IF-LANDSCAPE-BEGIN\n" + Touch(L"wide", 30) + L";ELSE\n" +
                            Touch(L"narrow", 30) + L";END\n\n" + Touch(L"b", 60);
  struct Case {
    bool thenActive;
    Names forward;
    Names backward;
  };
  const Case cases[] = {
      {false, {L"a", L"narrow", L"b"}, {L"b", L"narrow", L"a"}},
      {true, {L"a", L"wide", L"b"}, {L"b", L"wide", L"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thenActive ? "then branch" : "else branch");
    Show(skin);  // a portrait paint chooses the else branch
    ASSERT_NE(Conditional(), nullptr);
    Conditional()->m_result = c.thenActive;
    EXPECT_EQ(Walk(true), c.forward);
    EXPECT_EQ(Walk(false), c.backward);
  }
  // A conditional at the edge gives its branch's first object.
  Show(L";IF-LANDSCAPE-BEGIN\n" + Touch(L"wide", 0) + L";ELSE\n" + Touch(L"narrow", 0) + L";END\n");
  EXPECT_EQ(Walk(true), (Names{L"narrow"}));
}

TEST_F(FocusWalkTest, TheScanStopsAtAnEmptySlot) {
  Show(Touch(L"a", 0) + Touch(L"b", 30) + Touch(L"c", 60));
  layout_.m_objects[1].reset();
  EXPECT_EQ(Walk(true), (Names{L"a"}));
  EXPECT_EQ(Walk(false), (Names{L"c"}));
}

TEST_F(FocusWalkTest, TheScanStopsAtAnObjectThatHasTheSameIndexAsTheFocus) {
  // The child's object sits on line 1 one level down; the padding puts "twin" on the line that
  // gives it the same index.
  WriteUtf8("child.nbx", Touch(L"inner", 0));
  std::wstring skin = L";SUBVIEW\nchild.nbx\n0,0,200,20\nsub\n\n";
  const int linesSoFar = 5;
  for (int line = linesSoFar + 1; line < 257; ++line) skin += L"\n";
  skin += Touch(L"twin", 30) + Touch(L"after", 60);
  Show(skin);
  auto* sub = static_cast<CSkinObjectSubViewWithTouch*>(layout_.m_objects[0].get());
  ASSERT_TRUE(sub->m_child && !sub->m_child->m_objects.empty());
  const int inner = sub->m_child->m_objects[0]->GetObjectIndex();
  ASSERT_EQ(layout_.m_objects[1]->GetObjectIndex(), inner);
  // From the child's object the sub-view's neighbours are scanned up to the twin, which ends
  // that scan; the twin's own neighbours come next.
  EXPECT_EQ(NameOf(&layout_, layout_.FindNextTouchObject(inner, true)), L"after");
}

}  // namespace
}  // namespace nbtest
