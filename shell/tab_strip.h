// CNBTabStrip: the tab strip at the bottom of the main window, one tab per usable view, with the
// update indicator at its left end. One instance (g_tabStrip), made at the first paint with a tab
// strip and deleted whenever a layout option, the view list or a skin changes.
#pragma once

#include "shell/view_list.h"

class CNBConsoleView;
class TMyHdc;

class CNBTabStrip {
 public:
  CNBTabStrip() = default;
  virtual ~CNBTabStrip();
  CNBTabStrip(const CNBTabStrip&) = delete;
  CNBTabStrip& operator=(const CNBTabStrip&) = delete;

  // Drops the rendered strip; the next draw builds it again.
  void FreeBitmap();

  TMyHdc* bitmap = nullptr;
  int builtFor = -1;
  int inset = 0;
  int firstIndex = 0;
  int count = 0;
  int drawnOffset = 0;
  int scrollOffset = 0;
  CNBConsoleView* views[kMaxViews] = {};
  int widths[kMaxViews] = {};
};

// The strip or null.
extern CNBTabStrip* g_tabStrip;
void DeleteTabStrip();
