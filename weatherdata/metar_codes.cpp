/*
 * Holds the code tables for METAR and TAF texts and the scans that look them up. Both scans go
 * through PrepareScan, which uses MetarBodyStart to jump over the header, and then test one
 * character position after another until a table row matches, a change group begins or the text is
 * nearly used up. The matching row fills a MetarGroup with code, text id, icon and order. The
 * caller's position moves on with the scan, so a repeated call looks for the next match.
 */
#include "weatherdata/metar_codes.h"

#include <cwchar>
#include <cwctype>

// Light and heavy share the text id lh because NextSkyGroup looks at no sign.
#define NB_SKY(code, n, lh, alt, icon, height) \
  { code, {n, lh, lh, 0, alt}, {icon, icon, icon, 0, 23}, 0, 0, height }
#define NB_OBSC(code, id, icon) \
  { code, {id, id, id, 0, 32033}, {icon, icon, icon, 0, 23}, 0, 0, 0 }
#define NB_PREC(code, n, l, h, a, in, il, ih, ia, flag, order) \
  { code, {n, l, h, 0, a}, {in, il, ih, 0, ia}, flag, order, 0 }
// The null code stops the row loops; a table without it would be read past its end.
#define NB_END \
  { nullptr, {}, {}, 0, 0, 0 }

// Searched by prefix at the start of a group, so FM matches FM1200 and PROB matches PROB30. Ids
// and icons stay zero because just the fact of a match is used.
const MetarCodeRow g_metarChangeGroups[] = {
    {L"TEMPO", {}, {}, 0, 0, 0}, {L"BECMG", {}, {}, 0, 0, 0}, {L"NSW", {}, {}, 0, 0, 0},
    {L"RMK", {}, {}, 0, 0, 0},   {L"FM", {}, {}, 0, 0, 0},    {L"TL", {}, {}, 0, 0, 0},
    {L"AT", {}, {}, 0, 0, 0},    {L"PROB", {}, {}, 0, 0, 0},  NB_END};

const MetarCodeRow g_metarSkyCodes[] = {NB_SKY(L"CAVOK", 32011, 32011, 32046, 32, 5000),
                                        NB_SKY(L"CLEAR", 32011, 32046, 32046, 32, 3048),
                                        NB_SKY(L"NSC", 32011, 32046, 32046, 32, 1),
                                        NB_SKY(L"CLR", 32011, 32046, 32046, 32, 3048),
                                        NB_SKY(L"SKC", 32011, 32046, 32046, 32, 3048),
                                        NB_SKY(L"FEW", 32023, 32046, 32046, 30, 1),
                                        NB_SKY(L"SCT", 32004, 32037, 32037, 30, 1),
                                        NB_SKY(L"BKN", 32003, 32035, 32035, 28, 1),
                                        NB_SKY(L"OVC", 32001, 32033, 32033, 26, 1),
                                        NB_SKY(L"NCD", 32011, 32046, 32046, 32, 3048),
                                        NB_END};

// No code here begins with a code of the precipitation table, nor the other way round, so
// NextWeatherGroup gets the same result whichever table it tries first. BLSN is written out
// because its alternative icon is 43, not the 23 that NB_OBSC sets.
const MetarCodeRow g_metarObscurationCodes[] = {
    NB_OBSC(L"FG", 33003, 20),
    NB_OBSC(L"BR", 32992, 21),
    NB_OBSC(L"DU", 32993, 19),
    NB_OBSC(L"SA", 32993, 19),
    NB_OBSC(L"VA", 32993, 22),
    NB_OBSC(L"HZ", 32994, 21),
    NB_OBSC(L"FU", 32994, 22),
    NB_OBSC(L"PY", 32992, 20),
    NB_OBSC(L"MIFG", 32992, 20),
    NB_OBSC(L"PRFG", 32992, 20),
    NB_OBSC(L"VCFG", 32992, 20),
    NB_OBSC(L"BCFG", 32992, 20),
    NB_OBSC(L"BLDU", 32993, 19),
    NB_OBSC(L"BLSA", 32993, 19),
    NB_OBSC(L"DRSA", 32993, 19),
    {L"BLSN", {32090, 32090, 32090, 0, 32090}, {43, 43, 43, 0, 43}, 0, 0, 0},
    NB_END};

// Longer codes stand before the shorter ones they begin with: the first match wins.
const MetarCodeRow g_metarPrecipitationCodes[] = {
    NB_PREC(L"RASN", 32031, 32031, 32031, 32094, 5, 5, 5, 43, 0, 10),
    NB_PREC(L"RA", 32018, 32013, 32137, 32047, 12, 11, 12, 1, 0, 10),
    NB_PREC(L"SN", 32109, 32098, 32109, 32090, 16, 16, 16, 43, 0, 10),
    NB_PREC(L"IC", 32171, 32171, 32171, 32071, 8, 8, 8, 43, 0, 5),
    NB_PREC(L"GR", 32018, 32013, 32137, 32047, 10, 10, 10, 43, 0, 10),
    NB_PREC(L"DZ", 32194, 32991, 32194, 32040, 9, 9, 9, 1, 0, 4),
    NB_PREC(L"SG", 32045, 32025, 32045, 32034, 13, 13, 13, 43, 0, 5),
    NB_PREC(L"PE", 32171, 32171, 32171, 32071, 10, 10, 10, 43, 0, 10),
    NB_PREC(L"GS", 32163, 32163, 32163, 32094, 8, 8, 8, 43, 0, 5),
    NB_PREC(L"TSGR", 32053, 32028, 33101, 32142, 3, 3, 3, 3, 1, 20),
    NB_PREC(L"TSGS", 32053, 32028, 33101, 32142, 3, 3, 3, 3, 1, 16),
    NB_PREC(L"TSPL", 32053, 32028, 33101, 32142, 3, 3, 3, 3, 1, 22),
    NB_PREC(L"TSRA", 32053, 32028, 33101, 32142, 3, 3, 3, 3, 1, 18),
    NB_PREC(L"TSSA", 32053, 32028, 33101, 32142, 3, 3, 3, 3, 1, 12),
    NB_PREC(L"TSSN", 32053, 32028, 33101, 32142, 3, 3, 3, 3, 1, 14),
    NB_PREC(L"RETS", 33002, 33002, 33002, 32047, 12, 12, 12, 3, 0, 5),
    NB_PREC(L"TS", 32053, 32028, 33101, 32142, 3, 3, 3, 3, 1, 20),
    NB_PREC(L"FC", 33102, 33102, 33103, 32189, 3, 3, 3, 3, 1, 30),
    NB_PREC(L"FZDZ", 32163, 32163, 32163, 32094, 8, 8, 8, 43, 0, 5),
    NB_PREC(L"FZRA", 32018, 32013, 32137, 32094, 10, 10, 10, 43, 0, 10),
    NB_PREC(L"SHRA", 32014, 32021, 32137, 32041, 12, 11, 12, 1, 0, 10),
    NB_END};

#undef NB_SKY
#undef NB_OBSC
#undef NB_PREC
#undef NB_END

namespace {

// wcsncmp stops at the terminator, so a text shorter than the code is a mismatch and not a read
// past its end.
bool StartsWith(const wchar_t* text, const wchar_t* code) {
  const size_t n = std::wcslen(code);
  return std::wcsncmp(text, code, n) == 0;
}

const MetarCodeRow* FindRow(const MetarCodeRow* table, const wchar_t* text) {
  for (const MetarCodeRow* row = table; row->code != nullptr; ++row) {
    if (StartsWith(text, row->code)) return row;
  }
  return nullptr;
}

void CopyCode(const wchar_t* code, MetarGroup* out) {
  size_t i = 0;
  // Leaves room for the terminator: a longer code would be cut to its first 7 characters.
  for (; code[i] != L'\0' && i + 1 < sizeof(out->code) / sizeof(out->code[0]); ++i) out->code[i] = code[i];
  out->code[i] = L'\0';
}

// Fills the text, icon and order of a row in the form the sign picked.
void TakeForm(const MetarCodeRow& row, int form, bool alternative, MetarGroup* out) {
  CopyCode(row.code, out);
  out->flag = row.flag;
  // "-RA" takes the base weight 10 down to 9 and picks text id 32013 and icon 11; "+RA" gives 11,
  // 32137 and 12.
  out->order = row.order + (form == kMetarHeavy ? 1 : form == kMetarLight ? -1 : 0);
  out->textId = row.textId[form];
  out->icon = row.icon[form];
  // Overwrites the form the sign picked, so "+RA" and "-RA" then differ in order alone: both get
  // text id 32047 and icon 1.
  if (alternative) {
    out->textId = row.textId[kMetarAlternative];
    out->icon = row.icon[kMetarAlternative];
  }
}

// Returns the index into a row's textId and icon arrays; skip receives the number of characters to
// step over before the code.
int SignForm(const wchar_t* text, int* skip) {
  *skip = 1;
  if (text[0] == L'+') return kMetarHeavy;
  if (text[0] == L'-') return kMetarLight;
  *skip = 0;
  return kMetarNormal;
}

bool AtGroupStart(const wchar_t* report, int position) {
  // Position 0 is tested first so that report[-1] is never read.
  return position == 0 || std::iswspace(static_cast<wint_t>(report[position - 1]));
}

bool IsChangeGroupAt(const wchar_t* report, int position) {
  // The group-start test keeps letters inside a longer group, such as the AT in "DATA", from
  // ending the scan.
  return AtGroupStart(report, position) && FindRow(g_metarChangeGroups, report + position) != nullptr;
}

// One blank-separated group of the text from *pos: its start and length; false at the end.
bool NextToken(const wchar_t* text, int* pos, int* start, int* length) {
  // Works on a copy: *pos is written only when a group was found, so a failed call leaves the
  // caller where it was.
  int i = *pos;
  while (text[i] != L'\0' && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
  if (text[i] == L'\0') return false;
  *start = i;
  while (text[i] != L'\0' && !std::iswspace(static_cast<wint_t>(text[i]))) ++i;
  *length = i - *start;
  *pos = i;
  return true;
}

bool TokenIs(const wchar_t* token, int length, const wchar_t* word) {
  // Compares the whole group, unlike StartsWith, so "TAFOR" does not count as "TAF".
  return static_cast<int>(std::wcslen(word)) == length && std::wcsncmp(token, word, length) == 0;
}

bool IsStationToken(const wchar_t* token, int length) {
  // Accepts an uppercase letter followed by three uppercase letters or digits. Weather groups such
  // as RASN fit this too, so MetarBodyStart asks for further evidence.
  if (length != 4 || !std::iswalpha(static_cast<wint_t>(token[0]))) return false;
  for (int i = 0; i < 4; ++i) {
    if (!std::iswupper(static_cast<wint_t>(token[i])) && !std::iswdigit(static_cast<wint_t>(token[i])))
      return false;
  }
  return true;
}

bool IsTimeToken(const wchar_t* token, int length) {
  if (length != 7 || token[6] != L'Z') return false;
  for (int i = 0; i < 6; ++i) {
    if (!std::iswdigit(static_cast<wint_t>(token[i]))) return false;
  }
  return true;
}

// Digits and the separators of a date line ("2024/05/01 12:52") hold no code.
bool IsDateToken(const wchar_t* token, int length) {
  for (int i = 0; i < length; ++i) {
    const wchar_t c = token[i];
    if (!std::iswdigit(static_cast<wint_t>(c)) && c != L'/' && c != L':' && c != L'-') return false;
  }
  return true;
}

// Common start of both scans: the bounds and the move past the header.
bool PrepareScan(const wchar_t* report, int* position, int* length) {
  if (report == nullptr || position == nullptr) return false;
  *length = static_cast<int>(std::wcslen(report));
  if (*position < 0) *position = 0;
  // Worked out again on each call, so a caller can begin at 0 and keep passing the same variable;
  // a position already beyond the header stays where it is.
  const int body = MetarBodyStart(report);
  if (*position < body) *position = body;
  // In a text of 20 characters the positions up to 13 are tried; a text of 6 or fewer yields
  // nothing.
  return *position < *length - 6;
}

bool ReadHeight(const wchar_t* digits, int* height) {
  if (!std::iswdigit(static_cast<wint_t>(digits[0]))) return false;
  long v = 0;
  // Six digits at most keep the result in int range: 999999 * 100 is 99999900. The digits of
  // "BKN025" give 25 * 100 = 2500.
  for (int i = 0; std::iswdigit(static_cast<wint_t>(digits[i])) && i < 6; ++i)
    v = v * 10 + (digits[i] - L'0');
  *height = static_cast<int>(v * 100);
  return true;
}

}  // namespace

// "METAR EGLL 011251Z 18005KT" gives 18, the blank after the time group: type word, station and
// time have been passed.
int MetarBodyStart(const wchar_t* report) {
  if (report == nullptr) return 0;
  int pos = 0;
  int start = 0;
  int length = 0;
  int body = 0;
  bool typeWord = false;
  // Leading date line and report type words.
  while (true) {
    int next = pos;
    if (!NextToken(report, &next, &start, &length)) return body;
    const wchar_t* t = report + start;
    if (IsDateToken(t, length)) {
      pos = body = next;
    } else if (TokenIs(t, length, L"METAR") || TokenIs(t, length, L"SPECI") || TokenIs(t, length, L"TAF") ||
               TokenIs(t, length, L"AMD") || TokenIs(t, length, L"COR")) {
      typeWord = true;
      pos = body = next;
    } else {
      break;
    }
  }
  // The station: after a type word, or where a time group follows it.
  int next = pos;
  if (!NextToken(report, &next, &start, &length) || !IsStationToken(report + start, length)) return body;
  // Kept apart because next moves on while the time is looked for, even when the group read turns
  // out to be no time.
  int afterStation = next;
  int timeStart = 0;
  int timeLength = 0;
  const bool hasTime =
      NextToken(report, &next, &timeStart, &timeLength) && IsTimeToken(report + timeStart, timeLength);
  // Without a type word or a time, four capitals prove nothing: in "RASN BKN025" the first group
  // is weather and has to stay in the body.
  if (!typeWord && !hasTime) return body;
  return hasTime ? next : afterStation;
}

bool MatchPrecipitation(const wchar_t* text, bool alternative, MetarGroup* out) {
  if (text == nullptr || out == nullptr) return false;
  int skip = 0;
  const int form = SignForm(text, &skip);
  const MetarCodeRow* row = FindRow(g_metarPrecipitationCodes, text + skip);
  if (row == nullptr) return false;
  TakeForm(*row, form, alternative, out);
  return true;
}

bool NextSkyGroup(const wchar_t* report, int* position, bool alternative, MetarGroup* out) {
  int length = 0;
  if (out == nullptr || !PrepareScan(report, position, &length)) return false;
  while (*position < length - 6) {
    const int at = *position;
    // The position is not advanced here, so a further call stops at the same change group again.
    if (IsChangeGroupAt(report, at)) return false;
    const wchar_t* text = report + at;
    const MetarCodeRow* found = nullptr;
    int height = 0;
    for (const MetarCodeRow* row = g_metarSkyCodes; row->code != nullptr; ++row) {
      if (!StartsWith(text, row->code)) continue;
      if (row->height == 1) {
        // A code without digits behind it is no match, and the remaining rows are still tried.
        if (!ReadHeight(text + std::wcslen(row->code), &height)) continue;
      } else {
        height = row->height;
      }
      found = row;
      break;
    }
    *position = at + 1;
    if (found != nullptr) {
      CopyCode(found->code, out);
      out->height = height;
      out->flag = 0;
      out->order = 0;
      out->textId = found->textId[alternative ? kMetarAlternative : kMetarNormal];
      out->icon = found->icon[alternative ? kMetarAlternative : kMetarNormal];
      return true;
    }
  }
  return false;
}

bool NextWeatherGroup(const wchar_t* report, int* position, bool alternative, MetarGroup* out) {
  int length = 0;
  if (out == nullptr) return false;
  // Cleared ahead of the checks, so a failed scan leaves flag and order at 0 while the other
  // fields keep their old content.
  out->flag = 0;
  out->order = 0;
  if (!PrepareScan(report, position, &length)) return false;
  while (*position < length - 6) {
    const int at = *position;
    if (IsChangeGroupAt(report, at)) return false;
    // The scan moves by characters, not by groups, so a code behind letters that are in no table
    // is reached too: "VCSHRA" is found as SHRA at its third letter.
    const wchar_t* text = report + at;
    *position = at + 1;
    int skip = 0;
    const int form = SignForm(text, &skip);
    if (const MetarCodeRow* row = FindRow(g_metarObscurationCodes, text + skip)) {
      // The caller's alternative flag is not passed on for obscurations. A sign still shifts the
      // order: "+FG" gives 1, "-FG" gives -1.
      TakeForm(*row, form, false, out);
      out->height = 0;
      return true;
    }
    if (MatchPrecipitation(text, alternative, out)) {
      out->height = 0;
      return true;
    }
  }
  return false;
}
