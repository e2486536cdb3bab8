// The text style of a skin object: face, size, weight, case, shadow, glow, colours and angle.
// Kept here, beside DrawStyledText which draws with it; the skin parser fills it.
#pragma once

#include "core/shared_string.h"
#include "platform/types.h"

class CSkinTextStyle {
 public:
  CSkinTextStyle() = default;

  float size = 7.5f;   // points
  CSharedString face;  // empty: TMyFont's default face
  int weight = 400;
  bool upperCase = false;
  bool lowerCase = false;
  bool shadow = false;
  bool glow = false;
  int glowExpand = 1;  // pixels
  COLORREF colour = 0;
  // The colour was given as TODAY: DrawStyledText picks it by the record's day.
  bool today = false;
  COLORREF glowColour = kNoColour;
  int angle = 0;  // degrees
  bool italic = false;
  bool underline = false;

  static constexpr COLORREF kNoColour = 0xFFFFFFFFu;
};
