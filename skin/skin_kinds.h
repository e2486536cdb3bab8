// Kind ids of the skin objects (CSkinObject::GetType).
#pragma once

// Code that tests these ids goes on to static_cast to the matching class, so an object's GetType
// must agree with its real type.
enum SkinObjectKind : int {
  kSkinKindTime = 1,
  kSkinKindText = 2,
  kSkinKindSelectCurrent = 3,
  kSkinKindSelectForecast = 4,
  kSkinKindSelectHistorical = 5,
  kSkinKindSkipFirstForecast = 6,
  kSkinKindSubViewWithTouch = 7,
  kSkinKindNested = 8,
  kSkinKindImage = 9,
  kSkinKindGraph = 10,
  kSkinKindCommand = 11,
  kSkinKindCustom = 12,
  kSkinKindDraw = 13,
  kSkinKindConditional = 14,
  kSkinKindLocation = 15,
};
