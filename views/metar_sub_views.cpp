#include "views/metar_sub_views.h"

#include <new>

#include "core/language.h"
#include "core/string_ids.h"
#include "views/nb_placeholder_view.h"
#include "views/view_factory.h"

namespace {

struct SubViewInfo {
  UINT nameId;
  const wchar_t* fallback;
};
constexpr SubViewInfo kSubViews[kMetarSubViewCount] = {{IDS_METAR_MAP, L"METAR map"},
                                                       {IDS_METAR_DETAILS, L"Station details"},
                                                       {IDS_METAR_TABLE, L"Station table"}};

// A METAR sub-view whose class is not written yet: it shows its name and uses it as subtitle.
class CMetarPlaceholderSubView : public CNBPlaceholderView {
 public:
  explicit CMetarPlaceholderSubView(const SubViewInfo& info)
      : CNBPlaceholderView(kViewKindMetar), m_info(info) {}

  bool GetTitle(int item, CSharedString& title, CSharedString& subtitle, bool& titleShowsTime, int& iconIndex,
                CSharedString& iconFile, int& rightIconIndex) override {
    CNBPlaceholderView::GetTitle(item, title, subtitle, titleShowsTime, iconIndex, iconFile, rightIconIndex);
    subtitle = Caption();
    return true;
  }

 protected:
  CSharedString Caption() override {
    CSharedString name;
    if (!LoadStringResToString(m_info.nameId, name)) name = m_info.fallback;
    return name;
  }

 private:
  SubViewInfo m_info;
};

}  // namespace

CNBConsoleView* MakeMetarSubView(int index) {
  if (index < 0 || index >= kMetarSubViewCount) return nullptr;
  return new (std::nothrow) CMetarPlaceholderSubView(kSubViews[index]);
}
