// A sub-view for the composite tests: it records every call with the item it got, answers the
// navigation as it is told, and moves its sub-item by a set step when it handles a key.
#pragma once

#include <string>
#include <vector>

#include "views/nb_console_view.h"

namespace viewtest {

class FakeSubView : public CNBConsoleView {
 public:
  explicit FakeSubView(std::vector<std::string>* log, std::string name)
      : m_log(log), m_name(std::move(name)) {}

  // Answers of the item-by-address operations; a true answer adds step to the sub-item.
  bool handles = false;
  int step = 1;

  void Reset(int reason) override { Record("Reset", reason); }
  void FreeCache(int, int item) override { Record("FreeCache", item); }
  void ReleaseCaches() override { Record("ReleaseCaches", 0); }
  void SaveState() override { Record("SaveState", 0); }
  void SetDirty(bool value, int reason) override {
    Record(value ? "SetDirty1" : "SetDirty0", reason);
    CNBConsoleView::SetDirty(value, reason);
  }
  bool GetTitle(int item, CSharedString& title, CSharedString&, bool&, int&, CSharedString&, int&) override {
    Record("GetTitle", item);
    title = m_name.c_str() == nullptr ? L"" : L"sub";
    return true;
  }
  bool GetTabLabel(CSharedString&) override { return false; }
  bool GetTabIconId(int&) override { return false; }
  bool BuildViewMenu(int item, HMENU) override {
    Record("BuildViewMenu", item);
    return true;
  }
  bool OnViewCommand(int item, HWND, WPARAM, LPARAM) override {
    Record("OnViewCommand", item);
    return handles;
  }
  void Activate(HINSTANCE, HWND, HDC, const RECT&, int item) override { Record("Activate", item); }
  void Deactivate(int item) override { Record("Deactivate", item); }
  void Paint(HINSTANCE, HWND, HDC, const RECT&, int item) override { Record("Paint", item); }
  void GenerateCache(HINSTANCE, HWND, HDC, const RECT&, int* item, bool, CWeatherForecast**, int,
                     CTouchRegionList*) override {
    Record("GenerateCache", *item);
    *item += cacheStep;
  }
  bool NavigateUp(int* item, int) override { return Step("NavigateUp", item); }
  bool NavigateDown(int* item, int) override { return Step("NavigateDown", item); }
  bool NavigateLeft(int* item, int) override { return Step("NavigateLeft", item); }
  bool NavigateRight(int* item, int) override { return Step("NavigateRight", item); }
  bool Action(HWND, int* item) override { return Step("Action", item); }
  bool Next(int* item) override { return Step("Next", item); }
  bool OnStylusDown(HWND, POINT, int* item, bool*) override { return Step("OnStylusDown", item); }
  bool HasContent(CWeatherForecast*, int) override { return true; }

  // What GenerateCache adds to the sub-item it gets.
  int cacheStep = 0;

 private:
  void Record(const char* call, int value) {
    m_log->push_back(m_name + "." + call + "(" + std::to_string(value) + ")");
  }
  bool Step(const char* call, int* item) {
    Record(call, *item);
    if (handles) *item += step;
    return handles;
  }

  std::vector<std::string>* m_log;
  std::string m_name;
};

}  // namespace viewtest
