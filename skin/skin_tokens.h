// Skin text tokens: "#NAME#" in a skin text replaced by values of the location and record
// being painted.
#pragma once

#include "core/shared_string.h"

class CSkinObject;
class CWeatherForecast;
class CWeatherRecord;

// The text with its tokens expanded; empty without a location or a text. Until the token table
// is built the text comes back as written.
CSharedString ExpandSkinTokens(CSkinObject* object, const wchar_t* text, CWeatherForecast* location,
                               CWeatherRecord* record, bool isDay, bool isForecast);
