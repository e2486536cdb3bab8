// A view for the shell tests: it records the calls the shell makes (from any thread) and answers
// as it is told. MakeFakeView is a view maker (views/view_factory.h) that builds fakes and
// remembers what it was asked for.
#pragma once

#include <algorithm>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/connection_state.h"
#include "platform/win/menu.h"
#include "views/custom_skin_view.h"
#include "views/nb_console_view.h"
#include "views/view_factory.h"
#include "weatherdata/location_list.h"

namespace shelltest {

// Each override records its call, gives the answer held in a public field, or does both. Only the
// call list is guarded by the mutex. The answer fields are not, so set them while no other thread
// is using the view.
class FakeView : public CNBConsoleView {
 public:
  explicit FakeView(int kind) : kind(kind) {}

  // "Name(args)" of every call, in order.
  std::vector<std::string> Calls() const {
    // Returns a copy made under the lock, so a test can compare it while another thread goes on
    // recording.
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_calls;
  }
  // Counts the calls that begin with the prefix, so the prefix decides how strict the check is:
  // "SetDirty" matches every such call, "SetDirty(1," those that set the flag, "SetDirty(1,0)"
  // those with reason 0 too.
  int Count(const std::string& prefix) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return static_cast<int>(std::count_if(m_calls.begin(), m_calls.end(),
                                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
  void ClearCalls() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_calls.clear();
  }

  void Reset(int reason) override { Record("Reset(" + std::to_string(reason) + ")"); }
  void FreeCache(int location, int item) override {
    Record("FreeCache(" + std::to_string(location) + "," + std::to_string(item) + ")");
  }
  void ReleaseCaches() override { Record("ReleaseCaches"); }
  void SaveState() override { Record("SaveState"); }
  void SetDirty(bool value, int reason) override {
    Record(std::string("SetDirty(") + (value ? "1," : "0,") + std::to_string(reason) + ")");
    // Passed on to the base so that the real dirty flag follows and IsDirty() keeps working. The
    // same holds for Invalidate below.
    CNBConsoleView::SetDirty(value, reason);
  }
  bool GetTitle(int, CSharedString& title, CSharedString& subtitle, bool& showsTime, int& icon,
                CSharedString&, int& rightIcon) override {
    // Leaves before any output is written, so the caller's values stay as they were.
    if (!givesTitle) return false;
    title = titleText.c_str();
    subtitle = subtitleText.c_str();
    showsTime = titleShowsTime;
    icon = titleIcon;
    rightIcon = titleRightIcon;
    return true;
  }
  bool GetTabLabel(CSharedString& label) override {
    label = tabLabel.c_str();
    return true;
  }
  bool GetTabIconId(int& id) override {
    id = tabIconId;
    // An id of 0 or less means no icon. The id is written in either case, so the caller has to go
    // by the result.
    return tabIconId > 0;
  }
  bool ShowsTabStrip(int) override { return showsTabStrip; }
  // Full screen wins: the bar is hidden there even when showsHeadingBar is true.
  bool ShowsTopHeadingBar(int) override { return showsHeadingBar && !fullScreen; }
  bool ShowsDoneButton(int) override { return showsDoneButton; }
  void SetIconSet(int item, int sizeClass) override {
    Record("SetIconSet(" + std::to_string(item) + "," + std::to_string(sizeClass) + ")");
  }
  void Activate(HINSTANCE, HWND, HDC, const RECT&, int item) override {
    Record("Activate(" + std::to_string(item) + ")");
  }
  void Deactivate(int item) override { Record("Deactivate(" + std::to_string(item) + ")"); }
  void Paint(HINSTANCE, HWND, HDC, const RECT&, int item) override {
    Record("Paint(" + std::to_string(item) + ")");
  }
  void GenerateCache(HINSTANCE, HWND, HDC, const RECT&, int*, bool, CWeatherForecast**, int count,
                     CTouchRegionList*) override {
    Record("GenerateCache(" + std::to_string(count) + ")");
    // Calls the base directly, so the flag is cleared as after real drawing but no
    // "SetDirty(0,...)" turns up in the recorded calls.
    CNBConsoleView::SetDirty(false, kChangeEverythingOwn);
  }
  void Invalidate(int item, HWND window, const RECT* rect, bool erase) override {
    Record("Invalidate(" + std::to_string(item) + ")");
    CNBConsoleView::Invalidate(item, window, rect, erase);
  }
  LRESULT OnNotify(int, HWND, NMHDR*) override {
    // Recorded before the possible throw, so a test can still see that the notification arrived.
    Record("OnNotify");
    if (throwInNotify) throw std::runtime_error("fake");
    return 42;
  }
  void OnMinuteTick() override {
    // Another thread cannot take the locations while the caller holds them.
    bool held = false;
    // The caller's own thread could enter the section again even while holding it, so the try has
    // to come from a second thread. The flag needs no atomic because it is read only after join().
    std::thread other([&] {
      held = !TryEnterCriticalSection(&g_csLocations);
      if (!held) LeaveCriticalSection(&g_csLocations);
    });
    other.join();
    // Count("OnMinuteTick") matches both forms by prefix. Ask for the text with "(locked)" to
    // check the lock.
    Record(held ? "OnMinuteTick(locked)" : "OnMinuteTick");
  }
  bool Back(int* item) override {
    Record("Back(" + std::to_string(*item) + ")");
    // An empty std::function throws when called, hence the test. The callback runs before the
    // answer is read, so it can still change back.
    if (onBack) onBack();
    return back;
  }
  bool OnStylusMove(HWND, POINT point, int*) override {
    Record("OnStylusMove(" + std::to_string(point.x) + "," + std::to_string(point.y) + ")");
    return true;
  }
  bool ShowsAllLocations() override { return showsAllLocations; }
  // Input, soft keys and menus.
  bool NavigateRight(int* item, int) override {
    Record("NavigateRight(" + std::to_string(*item) + ")");
    return navigatesRight;
  }
  bool Next(int* item) override {
    Record("Next(" + std::to_string(*item) + ")");
    return next;
  }
  bool OnStylusDown(HWND, POINT point, int*, bool* handled) override {
    Record("OnStylusDown(" + std::to_string(point.x) + "," + std::to_string(point.y) + ")");
    *handled = pressHandled;
    // The result and *handled are separate answers, so a test can claim a press without marking it
    // handled, or the reverse.
    return claimsPress;
  }
  bool OnStylusUp(HWND, POINT point, int*) override {
    Record("OnStylusUp(" + std::to_string(point.x) + "," + std::to_string(point.y) + ")");
    return false;
  }
  // Not recorded; only OnFlick is. The default flick of 0,0 reports no flick, and one non-zero
  // axis is enough to report one.
  bool DetectFlick(POINT, int* dxSign, int* dySign, int) override {
    *dxSign = flick.x;
    *dySign = flick.y;
    return flick.x != 0 || flick.y != 0;
  }
  bool OnFlick(HWND, int dxSign, int dySign) override {
    Record("OnFlick(" + std::to_string(dxSign) + "," + std::to_string(dySign) + ")");
    return true;
  }
  bool OnContextMenu(HWND, POINT point, int) override {
    Record("OnContextMenu(" + std::to_string(point.x) + "," + std::to_string(point.y) + ")");
    return true;
  }
  bool ShowsCloseKey(int) override { return showsCloseKey; }
  bool IsOnSubView(int) override { return onSubView; }
  bool HasIconSetChoice(int) override { return iconSetChoice; }
  bool BuildViewMenu(int, HMENU menu) override {
    // All items get the same command id, so tell them apart by caption. With no captions the menu
    // is left untouched and the answer is false.
    for (const std::wstring& caption : viewMenuItems) AppendMenuW(menu, MF_STRING, 40100, caption.c_str());
    return !viewMenuItems.empty();
  }
  bool OnViewCommand(int, HWND, WPARAM wParam, LPARAM) override {
    Record("OnViewCommand(" + std::to_string(wParam) + ")");
    return wParam == viewCommand;
  }
  bool HasContent(CWeatherForecast* location, int index) override {
    // A null location has no index to look up and counts as having content. Otherwise noContentFor
    // = {2} gives false for index 2 and true for the rest.
    if (location == nullptr) return true;
    return std::find(noContentFor.begin(), noContentFor.end(), index) == noContentFor.end();
  }

  const int kind;
  // What the view answers the title bar and the tab strip.
  bool givesTitle = true;
  std::wstring titleText = L"fake";
  std::wstring subtitleText;
  bool titleShowsTime = false;
  int titleIcon = -1;
  int titleRightIcon = -1;
  std::wstring tabLabel = L"fake";
  int tabIconId = 0;
  bool showsTabStrip = true;
  bool showsHeadingBar = true;
  bool showsDoneButton = false;
  bool back = false;
  bool showsAllLocations = false;
  bool throwInNotify = false;
  std::function<void()> onBack;
  std::vector<int> noContentFor;
  bool navigatesRight = false;
  bool next = false;
  bool claimsPress = false;
  bool pressHandled = false;
  POINT flick{0, 0};
  bool showsCloseKey = false;
  bool onSubView = false;
  bool iconSetChoice = false;
  std::vector<std::wstring> viewMenuItems;
  WPARAM viewCommand = 0;

 protected:
  // Takes the mutex itself, and std::mutex is not recursive, so it must not be called with m_mutex
  // held.
  void Record(const std::string& call) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_calls.push_back(call);
  }

 private:
  // Mutable so that the const readers Calls() and Count() can lock it.
  mutable std::mutex m_mutex;
  std::vector<std::string> m_calls;
};

class FakeCustomView : public FakeView, public INBCustomSkinView {
 public:
  FakeCustomView() : FakeView(kViewKindCustom) {}
  bool HasContent(CWeatherForecast* location, int index) override {
    // With a null location the question is whether the skin file exists, so skinPath has to name a
    // real file for a yes. With a location the noContentFor list decides.
    return location != nullptr ? FakeView::HasContent(location, index) : PathExists(skinPath.c_str());
  }
  void SetSkinPath(const wchar_t* path) override { skinPath = path; }
  const wchar_t* GetSkinPath() const override { return skinPath.c_str(); }
  bool HasSkinLayout() const override { return hasLayout; }
  void LoadSkinFile(const wchar_t* path, const RECT&, bool) override {
    // The file is not opened. The path is not part of the recorded text either, so check it
    // through loadedSkin.
    Record("LoadSkinFile");
    loadedSkin = path;
  }

  std::wstring skinPath;
  std::wstring loadedSkin;
  bool hasLayout = true;
};

// What the maker was asked for, and whether the next request of a kind fails.
struct FakeMakerLog {
  std::vector<NBViewRequest> requests;
  // Not cleared by a failed request: that kind goes on failing until a test sets another value.
  int failKind = -100;
};
// One log for the whole program, kept from test to test. Nothing here empties it, so a test that
// looks at the requests or sets failKind has to reset it.
inline FakeMakerLog& MakerLog() {
  static FakeMakerLog log;
  return log;
}

inline CNBConsoleView* MakeFakeView(const NBViewRequest& request) {
  // Logged before the failure check, so a request that gets null is in the log as well.
  MakerLog().requests.push_back(request);
  if (request.kind == MakerLog().failKind) return nullptr;
  // A kind outside the range from kViewKindMetar to kViewKindEarthquakes gets the custom fake. The
  // caller takes over the new view.
  if (request.kind < kViewKindMetar || request.kind > kViewKindEarthquakes) return new FakeCustomView();
  return new FakeView(request.kind);
}

// Gives null for a null pointer or a view that is no fake. A FakeCustomView passes too, since it
// derives from FakeView.
inline FakeView* Fake(CNBConsoleView* view) { return dynamic_cast<FakeView*>(view); }

}  // namespace shelltest
