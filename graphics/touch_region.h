// One rectangle or point registered while something is drawn for the stylus, with the action
// that a tap on it starts (type and its parameters; see CTouchRegionList).
#pragma once

#include "core/shared_string.h"
#include "platform/types.h"

class CTouchRegion {
 public:
  // Point regions have both coordinates non-zero; rectangle regions 0, 0.
  int pointX = 0;
  int pointY = 0;
  // Right and bottom exclusive; all 0 for point regions.
  RECT rect{0, 0, 0, 0};
  int type = 0;
  int object = -1;
  int tab = -1;
  int location = -1;
  int sub = -1;
  // Primary regions win over others that overlap them.
  bool primary = false;
  int spare = 0;
  bool flag = false;
  // A command text; empty unless the adder sets it.
  CSharedString text;
};
