// The conditions of ";IF-" objects: a condition text tested against the data of one paint.
//
// Each form is recognised by its word anywhere in the text, in the order of the table in
// skin_condition.cpp, and the first form recognised decides (so a comparison whose token names
// the barometer is a pressure test). A comparison needs single blanks around its operator
// ("TEMP > 20"); ">" and "<" hold only beyond a margin of 1.0 ("TEMP > 20" is false at 21.0 and
// true at 21.1), the other operators compare exactly.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"

class CSkinObject;
class CWeatherForecast;
class CWeatherRecord;

struct SkinConditionInputs {
  CSkinObject* object = nullptr;  // gives the layout: units and the size at load
  CWeatherForecast* location = nullptr;
  CWeatherRecord* record = nullptr;       // the paint's current record
  const SYSTEMTIME* shownTime = nullptr;  // the time shown, in location time; null: none
  RECT origin{0, 0, 0, 0};                // the paint's origin rectangle
  bool highRes = false;                   // the screen is high resolution
};

// The condition holds (before any "-NOT-"). False for a null or empty text.
bool EvaluateSkinCondition(const wchar_t* condition, const SkinConditionInputs& in);

// "left op right" with single blanks around the operator: false when the text is not such a
// comparison or the operator is not one of != |= <> >< >= => > <= =< < =.
bool EvaluateSkinComparison(const wchar_t* condition, const SkinConditionInputs& in);
