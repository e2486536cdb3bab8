// The report codes of METAR and TAF texts (sky, obscuration, precipitation and change groups)
// and the scans that find them in a report.
#pragma once

#include "platform/types.h"

// One row of a code table; the tables end with a row whose code is null.
struct MetarCodeRow {
  const wchar_t* code;
  int textId[5];  // normal, light, heavy, (unused), alternative
  int icon[5];    // the same forms
  BYTE flag;      // 1 for thunderstorm groups
  int order;      // weight; heavy adds 1, light subtracts 1
  int height;     // sky rows: 1 = a height in hundreds of feet follows; above 1 the height itself
};

enum MetarForm { kMetarNormal = 0, kMetarLight = 1, kMetarHeavy = 2, kMetarAlternative = 4 };

extern const MetarCodeRow g_metarChangeGroups[];
extern const MetarCodeRow g_metarSkyCodes[];
extern const MetarCodeRow g_metarObscurationCodes[];
extern const MetarCodeRow g_metarPrecipitationCodes[];

// What a scan found.
struct MetarGroup {
  wchar_t code[8] = {};
  int icon = 0;
  int textId = 0;
  int flag = 0;
  int order = 0;
  int height = 0;  // sky groups: feet
};

// A leading '+' marks heavy, '-' light; the first precipitation row whose code begins after the
// sign wins. The alternative form replaces text id and icon (the order keeps its adjustment).
bool MatchPrecipitation(const wchar_t* text, bool alternative, MetarGroup* out);

// Both scans start at *position (moved past the report header: type word, station and time
// groups), try one position after another and leave *position one past the start of the
// group found. A change-group code that starts a group ends the scan; nothing is looked for at
// the last 6 positions of the text.
bool NextSkyGroup(const wchar_t* report, int* position, bool alternative, MetarGroup* out);
bool NextWeatherGroup(const wchar_t* report, int* position, bool alternative, MetarGroup* out);

// Index of the first character after the header ("METAR"/"SPECI"/"TAF", "AMD"/"COR", the
// station group and the ddhhmmZ time group, and any leading date line); 0 when there is none.
int MetarBodyStart(const wchar_t* report);
