// Skin text tokens: "#NAME#" in a skin text (a text object's text, a touch object's command, the
// heading templates) replaced by values of the location and record being painted. See the notes
// at the top of skin_tokens.cpp for the syntax and the rules.
//
// Expansion produces text only: no token chooses a program, a file or a skin, so what a command
// object later does with the text is decided by what the skin wrote, not by the data.
#pragma once

#include "core/shared_string.h"

class CSkinObject;
class CWeatherForecast;
class CWeatherRecord;

// Values are cut at this many characters.
constexpr int kSkinTokenValueChars = 1024;

// The text with its tokens expanded for one paint: the object whose text it is (its line,
// index and layout, whose units the values are shown in), the location, the current record of
// the paint (may be null), its day flag, and whether that record is a forecast or historical
// record rather than the active current conditions. Empty without a location or a text.
CSharedString ExpandSkinTokens(CSkinObject* object, const wchar_t* text, CWeatherForecast* location,
                               CWeatherRecord* record, bool isDay, bool isForecast);

// "-LOCAL" starts somewhere in the token before its end (the closing "#", a blank, a tab, a
// line feed or a carriage return, or the end of the text).
bool HasLocalSuffix(const wchar_t* token);
// The date-and-time format kind a token asks for, found the same way: "-NODATE" 0,
// "-HOURSONLY" or "-HOURONLY" 1, else 8.
int GetTimeFormatSuffix(const wchar_t* token);
