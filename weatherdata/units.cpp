/*
 * Turns measurements into display text and unit words into unit codes. The measurement formatters
 * check the buffer, then the validity, then convert, round and append a name or suffix prepared in
 * a small local buffer. Unit names come from the string resources with a built-in English text to
 * fall back on. The parsers lower-case the word and look for parts of it in a fixed order, because
 * a short part also occurs inside other unit words.
 */
#include "weatherdata/units.h"

#include <cwchar>
#include <cwctype>
#include <string>

#include "core/debug_log.h"
#include "core/language.h"
#include "core/nimbrel_options.h"
#include "core/units_options.h"
#include "platform/sys/wformat.h"
#include "weatherdata/speed.h"
#include "weatherdata/temperature.h"

namespace {

// The position of an entry in its table is the unit code, so the order of the entries must follow
// the unit constants.
struct UnitName {
  UINT id;
  const wchar_t* fallback;
};

constexpr UnitName kDistanceNames[] = {{IDS_UNIT_MILES, L"miles"}, {IDS_UNIT_KM, L"km"}, {IDS_UNIT_NM, L"NM"},
                                       {IDS_UNIT_M, L"m"},         {IDS_UNIT_FT, L"ft"}, {IDS_UNIT_IN, L"in"},
                                       {IDS_UNIT_MM, L"mm"}};
constexpr UnitName kSpeedNames[] = {{IDS_UNIT_MPH, L"mph"},
                                    {IDS_UNIT_KMH, L"km/h"},
                                    {IDS_UNIT_KNOTS, L"knots"},
                                    {IDS_UNIT_MS, L"m/s"},
                                    {IDS_UNIT_BEAUFORT, L"F"}};
constexpr UnitName kPressureNames[] = {{IDS_UNIT_MBAR, L"mBar"},
                                       {IDS_UNIT_INHG, L"inHg"},
                                       {IDS_UNIT_MMHG, L"mmHg"},
                                       {IDS_UNIT_PA, L"Pa"},
                                       {IDS_UNIT_HPA, L"hPa"}};

// N is deduced from the table passed in, so the range check follows a table that grows. The text
// is emptied before the check, which is why an unknown unit leaves an empty string and not old
// content.
template <size_t N>
wchar_t* LoadUnitName(const UnitName (&table)[N], int unit, wchar_t* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return buffer;
  buffer[0] = L'\0';
  if (unit < 0 || unit >= static_cast<int>(N)) return buffer;
  if (!LoadStringRes(table[unit].id, buffer, capacity)) {
    plat::Format(buffer, capacity, L"%s", table[unit].fallback);
  }
  return buffer;
}

wchar_t* WriteInvalid(wchar_t* buffer, int capacity) {
  if (buffer != nullptr && capacity > 0) plat::Format(buffer, capacity, L"%s", NB_INVALID_MEASUREMENT_TEXT);
  return buffer;
}

// A null word becomes an empty string, so the parsers need no null check before they search.
std::wstring Lower(const wchar_t* word) {
  std::wstring s = word != nullptr ? word : L"";
  for (auto& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return s;
}

bool ContainsAny(const std::wstring& s, std::initializer_list<const wchar_t*> parts) {
  for (const wchar_t* p : parts) {
    if (s.find(p) != std::wstring::npos) return true;
  }
  return false;
}

}  // namespace

// Only the pairs listed are converted; with an unknown unit on either side the number comes back
// unchanged. For example 1013.25 mbar times 0.02953 is about 29.92 inHg.
double ConvertPressure(const CMeasurement& pressure, int toUnit) {
  if (!pressure.valid) return kInvalidPressure;
  const double v = pressure.value;
  // Folding hectopascal into millibar on both sides spares a second set of factors and makes hPa
  // to mbar an identity.
  const int from = pressure.unit == kHectopascal ? kMillibar : pressure.unit;
  const int to = toUnit == kHectopascal ? kMillibar : toUnit;
  if (from == to) return v;
  switch (to) {
    case kInchesHg:
      if (from == kMillibar) return v * 0.02952998051352022;
      if (from == kPascal) return v * 0.0002952998051352022;
      if (from == kMillimetresHg) return v * 0.03937007874015748;
      break;
    case kMillimetresHg:
      if (from == kMillibar) return v * 0.7500615050434136;
      if (from == kPascal) return v * 0.0075006150504341364;
      if (from == kInchesHg) return v * 25.4;
      break;
    case kPascal:
      if (from == kMillibar) return v * 100;
      if (from == kInchesHg) return v * 3386.38896;
      if (from == kMillimetresHg) return v * 133.3224;
      break;
    case kMillibar:
      if (from == kInchesHg) return v * 33.8638896;
      if (from == kMillimetresHg) return v * 1.333224;
      if (from == kPascal) return v * 0.01;
      break;
    default:
      break;
  }
  return v;
}

wchar_t* GetDistanceUnitName(int unit, wchar_t* buffer, int capacity) {
  return LoadUnitName(kDistanceNames, unit, buffer, capacity);
}

wchar_t* GetSpeedUnitName(int unit, wchar_t* buffer, int capacity) {
  return LoadUnitName(kSpeedNames, unit, buffer, capacity);
}

wchar_t* GetPressureUnitName(int unit, wchar_t* buffer, int capacity) {
  if (capacity < 6) return buffer;
  return LoadUnitName(kPressureNames, unit, buffer, capacity);
}

wchar_t* GetTemperatureUnitSuffix(int unit, bool degreeSign, bool letter, wchar_t* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return buffer;
  // Room for the degree sign, one letter and the terminator. The zero fill ends the text whichever
  // of the two are added.
  wchar_t text[3] = {};
  int n = 0;
  if (degreeSign && (unit == kCelsius || unit == kFahrenheit || unit == kReaumur)) text[n++] = L'\u00B0';
  if (letter) {
    // Indexed by the unit code, in the order Celsius, Fahrenheit, Kelvin, Reaumur, Rankine.
    static constexpr wchar_t kLetters[] = L"CFKRR";
    if (unit >= 0 && unit < 5) text[n++] = kLetters[unit];
  }
  plat::Format(buffer, capacity, L"%s", text);
  return buffer;
}

wchar_t* FormatTemperature(const CMeasurement& temperature, int unit, bool withSuffix, bool degreeSign,
                           wchar_t* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return buffer;
  if (!temperature.valid) return WriteInvalid(buffer, capacity);
  wchar_t suffix[8] = L"";
  GetTemperatureUnitSuffix(unit, degreeSign, withSuffix, suffix, 8);
  plat::Format(buffer, capacity, L"%d%s", CTemperature(temperature).GetRounded(unit), suffix);
  return buffer;
}

wchar_t* FormatSpeed(const CMeasurement& speed, int unit, bool withUnitName, wchar_t* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return buffer;
  if (!speed.valid) return WriteInvalid(buffer, capacity);
  const CSpeed s(speed);
  // Calm is decided in mph whatever unit is asked for, so the same wind is calm in each of them:
  // 0.4 mph gives 0.9, truncated to 0, and is calm; 0.5 mph gives 1 and is not.
  if (TruncateToInt(s.Get(kMph) + 0.5) < 1) {
    LoadStringRes(IDS_WIND_CALM, buffer, capacity);  // empty when missing
    return buffer;
  }
  const int n = TruncateToInt(s.Get(unit) + 0.5);
  wchar_t name[32] = L"";
  if (withUnitName) GetSpeedUnitName(unit, name, 32);
  // Beaufort puts the name before the number, as in "F 4"; the other units give "12km/h" with the
  // built-in names.
  if (unit == kBeaufort && withUnitName) {
    plat::Format(buffer, capacity, L"%s %d", name, n);
  } else {
    plat::Format(buffer, capacity, L"%d%s", n, name);
  }
  return buffer;
}

wchar_t* GetPressureTrendSymbol(int trend, bool leadingBlank, wchar_t* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return buffer;
  const wchar_t* blank = leadingBlank ? L" " : L"";
  switch (trend) {
    case 0:
      buffer[0] = L'\0';
      break;
    case 1:
      plat::Format(buffer, capacity, L"%s%s", blank, L"\u039B");
      break;
    case 3:
      plat::Format(buffer, capacity, L"%sV", blank);
      break;
    // A steady trend of 2 and unknown codes both end here, and the dash takes no leading blank
    // even when one is asked for.
    default:
      plat::Format(buffer, capacity, L"-");
      break;
  }
  return buffer;
}

wchar_t* FormatPressure(const CMeasurement& pressure, int unit, bool withDecimals, int trend,
                        bool withUnitName, wchar_t* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return buffer;
  if (!pressure.valid) return WriteInvalid(buffer, capacity);
  const double v = ConvertPressure(pressure, unit);
  // The rounded value, not the exact one, picks the number of decimals. 29.92 rounds to 30 and
  // prints as 29.92; 99.6 rounds to 100 and prints as 99.6 with one decimal; 1013.25 prints as
  // 1013 even with decimals asked for.
  const int n = TruncateToInt(v + 0.5);
  wchar_t trendText[8] = L"";
  GetPressureTrendSymbol(trend, true, trendText, 8);
  wchar_t name[32] = L"";
  if (withUnitName) GetPressureUnitName(unit, name, 32);
  if (withDecimals && n < 100) {
    plat::Format(buffer, capacity, L"%2.2lf%s%s", v, name, trendText);
  } else if (withDecimals && n < 1000) {
    plat::Format(buffer, capacity, L"%3.1lf%s%s", v, name, trendText);
  } else {
    plat::Format(buffer, capacity, L"%d%s%s", n, name, trendText);
  }
  return buffer;
}

wchar_t* FormatTemperaturePair(const CMeasurement& first, const CMeasurement& second, int layout, int unit,
                               wchar_t* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return buffer;
  static constexpr const wchar_t* kSeparators[6] = {L"%s-%s", L"%s/%s", L"%s\\%s",
                                                    L"%s|%s", L"%s:%s", L"%s %s"};
  if (layout < 0 || layout > 11) layout = 0;
  wchar_t a[32] = L"";
  wchar_t b[32] = L"";
  // The validity is tested here because FormatTemperature would write the invalid text, while a
  // pair leaves that side empty.
  if (first.valid) FormatTemperature(first, unit, false, false, a, 32);
  if (second.valid) FormatTemperature(second, unit, false, false, b, 32);
  // With 20 as first and 10 as second, layout 1 gives "10/20" and layout 7 gives "20/10": both
  // have remainder 1 and so the same separator.
  const wchar_t* format = kSeparators[layout % 6];
  if (layout < 6) {
    plat::Format(buffer, capacity, format, b, a);
  } else {
    plat::Format(buffer, capacity, format, a, b);
  }
  return buffer;
}

wchar_t* FormatTemperaturePair(const CMeasurement& first, const CMeasurement& second, wchar_t* buffer,
                               int capacity) {
  return FormatTemperaturePair(first, second, g_options.TempMaxMinLayout, g_unitsOptions.TemperatureUnits,
                               buffer, capacity);
}

int ParseDistanceUnit(const wchar_t* word) {
  const std::wstring s = Lower(word);
  // The first rule that matches wins, so the order matters: "km" has to meet "k", "nm" has to meet
  // "n" and "mm" its own rule before the bare "m" at the end, which would match all three.
  static constexpr struct {
    const wchar_t* part;
    int unit;
  } kRules[] = {{L"k", kKilometres},   {L"f", kFeet},   {L"me", kMetres},       {L"mi", kMiles},
                {L"mm", kMillimetres}, {L"i", kInches}, {L"n", kNauticalMiles}, {L"m", kMetres}};
  for (const auto& rule : kRules) {
    if (s.find(rule.part) != std::wstring::npos) return rule.unit;
  }
  return kKilometres;
}

// "mm" and "in" are tested before "h" because mmHg and inHg contain an h as well, and "h" before
// "p" because hPa contains both. A null word counts as empty and returns before the log line,
// which therefore gets a real string.
int ConvertPressureUnitString(const wchar_t* word) {
  const std::wstring s = Lower(word);
  if (s.empty()) return kMillibar;
  if (ContainsAny(s, {L"mb"})) return kMillibar;
  if (ContainsAny(s, {L"mm"})) return kMillimetresHg;
  if (ContainsAny(s, {L"in"})) return kInchesHg;
  if (ContainsAny(s, {L"h"})) return kHectopascal;
  if (ContainsAny(s, {L"p"})) return kPascal;
  Log(L"Convert pressure unit string - do not understand \"%s\"", word);
  return kMillibar;
}

int ConvertSpeedUnitString(const wchar_t* word) {
  const std::wstring s = Lower(word);
  // "km/h" holds "m/h": the kilometre words go first.
  if (ContainsAny(s, {L"kph", L"k/h", L"km"})) return kKmh;
  if (ContainsAny(s, {L"mph", L"mil", L"m/h"})) return kMph;
  if (ContainsAny(s, {L"knot"})) return kKnots;
  // The single "b" comes after the mph, km/h and knot words, so it only decides for words that
  // none of those matched.
  if (ContainsAny(s, {L"b"})) return kBeaufort;
  if (ContainsAny(s, {L"me", L"ms", L"m/s", L"mps"})) return kMetresPerSecond;
  Log(L"Convert speed unit string - do not understand \"%s\"", word != nullptr ? word : L"");
  return kMph;
}
