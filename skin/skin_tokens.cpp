#include "skin/skin_tokens.h"

CSharedString ExpandSkinTokens(CSkinObject*, const wchar_t* text, CWeatherForecast* location, CWeatherRecord*,
                               bool, bool) {
  if (!location || !text) return CSharedString();
  return CSharedString(text);
}
