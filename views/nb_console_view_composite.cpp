/*
 * Runs one tab out of several sub-views by splitting the packed item into an index and a sub-item,
 * then handing the call to that sub-view. Queries fall back to a fixed answer when no sub-view
 * answers. Key handlers offer the event to the sub-view first and only on refusal rewrite the
 * caller's item to a neighbour or to sub-view 0. Rewriting the item activates nothing: Paint
 * notices that the index differs from activeSubView and does the switch. Reset, cache release and
 * dirty marking go to the whole list under the composite's lock.
 */
#include "views/nb_console_view_composite.h"

#include "core/auto_lock.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "platform/sys/system_time.h"

// The reserve comes first so that emplace_back never reallocates while raw pointers still wait for
// an owner. Null entries are kept, because a sub-view's position in the list is the index packed
// into items.
CNBConsoleViewComposite::CNBConsoleViewComposite(std::vector<CNBConsoleView*> views) {
  subViews.reserve(views.size());
  for (CNBConsoleView* view : views) subViews.emplace_back(view);
}

CNBConsoleViewComposite::~CNBConsoleViewComposite() { subViews.clear(); }

// The sub-item is written even when the result is -1. With three sub-views, item 0x0405 has index
// 5, which becomes 2, while its sub-item stays 4.
int CNBConsoleViewComposite::Resolve(int item, int* subItem) const {
  if (subItem != nullptr) *subItem = CompositeSubItem(item);
  const int count = SubViewCount();
  if (count == 0) return -1;
  const int s = item & 0xFF;
  return s < count ? s : count - 1;
}

CNBConsoleView* CNBConsoleViewComposite::SubView(int index) const {
  if (index < 0 || index >= SubViewCount()) return nullptr;
  return subViews[static_cast<size_t>(index)].get();
}

// The index in s tells two null results apart: -1 means the list is empty, 0 or more means that
// the entry at that position is null. Next relies on this difference.
CNBConsoleView* CNBConsoleViewComposite::Resolved(int item, int* s, int* subItem) const {
  *s = Resolve(item, subItem);
  return SubView(*s);
}

// Only the item changes here, not activeSubView. The next Paint with the new item therefore sees a
// switch and calls Deactivate on the old sub-view again, so a sub-view can get that call twice for
// one step.
void CNBConsoleViewComposite::StepTo(int* item, int s, int subItem, int to) {
  if (CNBConsoleView* view = SubView(s)) view->Deactivate(subItem);
  *item = PackCompositeItem(to, 0);
}

void CNBConsoleViewComposite::Reset(int reason) {
  CAutoLock guard(lock);
  for (auto& view : subViews) {
    if (view) view->Reset(reason);
  }
}

void CNBConsoleViewComposite::ReleaseCaches() {
  CAutoLock guard(lock);
  for (auto& view : subViews) {
    if (view) view->ReleaseCaches();
  }
}

// Each sub-view applies its own reason filter; the composite's flag follows whatever the reason.
void CNBConsoleViewComposite::SetDirty(bool value, int reason) {
  // GenerateCache calls this while it already holds the lock, so the lock must allow the same
  // thread to enter it again.
  CAutoLock guard(lock);
  for (auto& view : subViews) {
    if (view) view->SetDirty(value, reason);
  }
  dirty.store(value);
}

bool CNBConsoleViewComposite::GetTitle(int item, CSharedString& title, CSharedString& subtitle,
                                       bool& titleShowsTime, int& iconIndex, CSharedString& iconFile,
                                       int& rightIconIndex) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(item, &s, &subItem);
  // Without a sub-view both strings are emptied, so no earlier title stays behind, and the answer
  // is still true. The time flag and the icon values keep what the caller put in.
  if (view == nullptr) {
    title.Release();
    subtitle.Release();
    return true;
  }
  return view->GetTitle(subItem, title, subtitle, titleShowsTime, iconIndex, iconFile, rightIconIndex);
}

// Sub-view 0 is the tab's base page, so only an index from 1 up counts. ShowsCloseKey applies the
// same limit but does not ask whether the entry is null.
bool CNBConsoleViewComposite::IsOnSubView(int item) {
  const int s = Resolve(item, nullptr);
  return s >= 1 && SubView(s) != nullptr;
}

bool CNBConsoleViewComposite::ShowsCloseKey(int item) { return Resolve(item, nullptr) >= 1; }

bool CNBConsoleViewComposite::ShowsDoneButton(int item) { return IsOnSubView(item); }

// An empty list resolves to -1, so neither the tab strip nor the close key is shown then.
bool CNBConsoleViewComposite::ShowsTabStrip(int item) { return Resolve(item, nullptr) == 0; }

bool CNBConsoleViewComposite::BuildViewMenu(int item, HMENU menu) {
  if (menu == nullptr) return false;
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(item, &s, &subItem);
  // The choice of sub-views goes in first and also when the current entry is null, so the user can
  // still leave it. AppendSubViewItems must accept -1 for an empty list.
  AppendSubViewItems(s, menu);
  if (view != nullptr) view->BuildViewMenu(subItem, menu);
  return true;
}

bool CNBConsoleViewComposite::OnViewCommand(int item, HWND window, WPARAM wParam, LPARAM lParam) {
  int s = -1;
  int subItem = 0;
  // The sub-view sees the command before the composite does. A command id that both understand is
  // therefore taken by the sub-view, and PostSubViewCommand gets only what was refused or had no
  // sub-view.
  if (CNBConsoleView* view = Resolved(item, &s, &subItem)) {
    if (view->OnViewCommand(subItem, window, wParam, lParam)) return true;
  }
  return PostSubViewCommand(window, LOWORD(wParam));
}

bool CNBConsoleViewComposite::BuildTabMenu(int item, HMENU menu) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(item, &s, &subItem);
  return view != nullptr && view->BuildTabMenu(subItem, menu);
}

bool CNBConsoleViewComposite::OnTabMenuCommand(int item, HWND window, WPARAM wParam, LPARAM lParam) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(item, &s, &subItem);
  return view != nullptr && view->OnTabMenuCommand(subItem, window, wParam, lParam);
}

bool CNBConsoleViewComposite::HasIconSetChoice(int item) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(item, &s, &subItem);
  return view != nullptr && view->HasIconSetChoice(subItem);
}

int CNBConsoleViewComposite::GetIconSet(int item) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(item, &s, &subItem);
  // 1 is the answer when there is no sub-view to ask.
  return view != nullptr ? view->GetIconSet(subItem) : 1;
}

void CNBConsoleViewComposite::SetIconSet(int item, int sizeClass) {
  int s = -1;
  int subItem = 0;
  if (CNBConsoleView* view = Resolved(item, &s, &subItem)) view->SetIconSet(subItem, sizeClass);
}

// The next Paint switches activeSubView; here the sub-view of the item is only told.
void CNBConsoleViewComposite::Activate(HINSTANCE instance, HWND window, HDC dc, const RECT& rect, int item) {
  int s = -1;
  int subItem = 0;
  if (CNBConsoleView* view = Resolved(item, &s, &subItem))
    view->Activate(instance, window, dc, rect, subItem);
}

void CNBConsoleViewComposite::Deactivate(int item) {
  int s = -1;
  int subItem = 0;
  if (CNBConsoleView* view = Resolved(item, &s, &subItem)) view->Deactivate(subItem);
}

void CNBConsoleViewComposite::Paint(HINSTANCE instance, HWND window, HDC dc, const RECT& rect, int item) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(item, &s, &subItem);
  if (view == nullptr) return;
  // activeSubView starts at -1, for which SubView gives null, so the first Paint activates without
  // deactivating anything. The index is stored only after Activate, and later paints of the same
  // sub-view skip this block.
  if (s != activeSubView) {
    // The replaced sub-item serves the old sub-view's Deactivate, the new one's Activate and also
    // the Paint below.
    subItem = ItemForSwitch(subItem);
    if (CNBConsoleView* old = SubView(activeSubView)) old->Deactivate(subItem);
    view->Activate(instance, window, dc, rect, subItem);
    activeSubView = s;
  }
  view->Paint(instance, window, dc, rect, subItem);
}

// By default the sub-view shown is the one regenerated. An override may return another index, and
// one outside the list makes GenerateCache skip the rendering.
int CNBConsoleViewComposite::SubViewForCache(int s, CWeatherForecast**, int) { return s; }

void CNBConsoleViewComposite::GenerateCache(HINSTANCE instance, HWND window, HDC dc, const RECT& rect,
                                            int* item, bool landscape, CWeatherForecast** locations,
                                            int count, CTouchRegionList* touchRegions) {
  CAutoLock guard(lock);
  int subItem = 0;
  // A redirect changes only the index: the sub-view chosen still receives the sub-item unpacked
  // from the caller's item.
  const int s = SubViewForCache(Resolve(*item, &subItem), locations, count);
  if (CNBConsoleView* view = SubView(s)) {
    view->GenerateCache(instance, window, dc, rect, &subItem, landscape, locations, count, touchRegions);
    // Uses the redirected s, so a composite that repacks moves the caller's item to the sub-view
    // that was really rendered.
    if (RepacksAfterCache()) *item = PackCompositeItem(s, subItem);
  }
  // A false flag clears every sub-view's, whichever of them was regenerated.
  SetDirty(false, kChangeEverythingOwn);
}

bool CNBConsoleViewComposite::NavigateUp(int* item, int unused) {
  // The caller's item stays untouched when the sub-view refuses, since ForwardByAddress repacks
  // only on true.
  return ForwardByAddress(item,
                          [unused](CNBConsoleView* view, int* sub) { return view->NavigateUp(sub, unused); });
}

bool CNBConsoleViewComposite::NavigateDown(int* item, int unused) {
  return ForwardByAddress(
      item, [unused](CNBConsoleView* view, int* sub) { return view->NavigateDown(sub, unused); });
}

bool CNBConsoleViewComposite::NavigateLeft(int* item, int unused) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(*item, &s, &subItem);
  if (view == nullptr) return false;
  // The sub-view works on a copy, so that Deactivate below still gets the sub-item that was
  // current before the key, whatever a refusing sub-view wrote.
  int local = subItem;
  if (view->NavigateLeft(&local, unused)) {
    *item = PackCompositeItem(s, local);
    return true;
  }
  // Runs before the test for sub-view 0, because on a refusal there the tab itself is left. From
  // item 0x0402, sub-view 2 is deactivated with sub-item 4 and the item becomes 1: sub-view 1,
  // sub-item 0.
  view->Deactivate(subItem);
  if (s == 0) return false;  // the main window moves to the previous tab
  *item = PackCompositeItem(s - 1, 0);
  return true;
}

bool CNBConsoleViewComposite::NavigateRight(int* item, int unused) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(*item, &s, &subItem);
  if (view == nullptr) return false;
  // Without the option the right key on sub-view 0 is refused before that sub-view is even asked.
  // From index 1 up the key works with or without the option.
  if (s == 0 && (g_viewSettings.BXViewSettings & kViewOptionNextThroughSubViews) == 0) return false;
  int local = subItem;
  if (view->NavigateRight(&local, unused)) {
    *item = PackCompositeItem(s, local);
    return true;
  }
  // The last sub-view is not deactivated here, unlike in NavigateLeft, which deactivates before it
  // refuses.
  if (s == SubViewCount() - 1) return false;
  view->Deactivate(subItem);
  if (!MayStepForward()) return false;
  *item = PackCompositeItem(s + 1, 0);
  return true;
}

bool CNBConsoleViewComposite::Next(int* item) {
  if ((g_viewSettings.BXViewSettings & kViewOptionNextThroughSubViews) == 0) return false;
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(*item, &s, &subItem);
  // Only an empty list stops here. A null entry is stepped over below, whereas NavigateRight gives
  // up on it.
  if (s < 0) return false;
  if (view != nullptr) {
    int local = subItem;
    if (view->Next(&local)) {
      *item = PackCompositeItem(s, local);
      return true;
    }
  }
  if (s == SubViewCount() - 1) return false;
  if (view != nullptr) view->Deactivate(subItem);
  if (!MayStepForward()) return false;
  *item = PackCompositeItem(s + 1, 0);
  return true;
}

bool CNBConsoleViewComposite::Action(HWND window, int* item) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(*item, &s, &subItem);
  if (view == nullptr) return false;
  int local = subItem;
  // A refusal from index 1 up returns to sub-view 0 and counts as handled. On sub-view 0 the
  // derived class decides whether the refusal is passed on or the item is reset to sub-item 0.
  if (view->Action(window, &local)) {
    if (RepacksAfterAction()) *item = PackCompositeItem(s, local);
    return true;
  }
  if (s == 0 && !ActionOnFirstSubViewResets()) return false;
  StepTo(item, s, subItem, 0);
  return true;
}

bool CNBConsoleViewComposite::Back(int* item) {
  int s = -1;
  int subItem = 0;
  CNBConsoleView* view = Resolved(*item, &s, &subItem);
  // False on sub-view 0 leaves the key to the caller, as there is nothing to go back to inside the
  // tab.
  if (s < 1 || view == nullptr) return false;
  StepTo(item, s, subItem, 0);
  return true;
}

bool CNBConsoleViewComposite::OnStylusDown(HWND window, POINT point, int* item, bool* handled) {
  // The composite's own tracking serves its flick test.
  tracking = true;
  // Press position and tick are recorded before forwarding, so they are set even if the sub-view
  // refuses the tap or is null.
  pressPoint = point;
  lastPoint = point;
  pressTick = GetTickCount();
  return ForwardByAddress(item, [window, point, handled](CNBConsoleView* view, int* sub) {
    return view->OnStylusDown(window, point, sub, handled);
  });
}

bool CNBConsoleViewComposite::OnStylusUp(HWND window, POINT point, int* item) {
  return ForwardByAddress(
      item, [window, point](CNBConsoleView* view, int* sub) { return view->OnStylusUp(window, point, sub); });
}

bool CNBConsoleViewComposite::OnStylusMove(HWND window, POINT point, int* item) {
  return ForwardByAddress(item, [window, point](CNBConsoleView* view, int* sub) {
    return view->OnStylusMove(window, point, sub);
  });
}

bool PostTabChange(HWND window, WPARAM wParam, LPARAM lParam) {
  // Registering first gives the id a value before it is tested; 0 means there is no message to
  // post. PostMessageW does not wait for the window to handle the message.
  RegisterNimbrelMessages();
  if (m_BX_Msg_LocationAndSelectedTabChanged == 0) return false;
  PostMessageW(window, m_BX_Msg_LocationAndSelectedTabChanged, wParam, lParam);
  return true;
}
