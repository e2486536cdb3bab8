// The locale table and picture formatting. Pictures follow the platform's rules: runs of one
// letter are fields, text in single quotes is literal, everything else is copied.
#include "platform/sys/locale.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/sys/system_time.h"

namespace {

// One row of the locale table. Rows are brace-initialised by position, so a field added or moved
// here has to be added or moved in every row of kLocales too. The strings are literals that live
// as long as the program and are never freed.
struct LocaleData {
  LANGID id;
  const wchar_t* abbrev;    // LOCALE_SABBREVLANGNAME
  const wchar_t* language;  // LOCALE_SLANGUAGE
  const wchar_t* english;   // LOCALE_SENGLANGUAGE
  const wchar_t* native;    // LOCALE_SNATIVELANGNAME
  // These three are pictures in the syntax that FormatDatePicture and FormatTimePicture read, used
  // when the caller passes no picture of its own.
  const wchar_t* shortDate;
  const wchar_t* longDate;
  const wchar_t* timeFormat;
  const wchar_t* dateSep;
  const wchar_t* timeSep;
  // Both markers are empty in the rows other than the English ones, so a 't' field adds no text
  // there.
  const wchar_t* am;
  const wchar_t* pm;
  const wchar_t* era;
  int firstDayOfWeek;      // 0 = Monday .. 6 = Sunday
  const wchar_t* days[7];  // Monday first
  // Same Monday-first order as days, since both arrays are read with the same index.
  const wchar_t* abbrevDays[7];
  // Index 0 is January, so a SYSTEMTIME month is looked up as wMonth - 1.
  const wchar_t* months[12];
  const wchar_t* abbrevMonths[12];
};

// Brace lists rather than arrays, because an array member cannot be initialised from another
// array. They let the two English rows share one set of names, as the ES_ lists do for the two
// Spanish rows.
#define EN_DAYS \
  { L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday", L"Sunday" }
#define EN_ABBREV_DAYS \
  { L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat", L"Sun" }
#define EN_MONTHS                                                                                   \
  {                                                                                                 \
    L"January", L"February", L"March", L"April", L"May", L"June", L"July", L"August", L"September", \
        L"October", L"November", L"December"                                                        \
  }
#define EN_ABBREV_MONTHS \
  { L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun", L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec" }
#define ES_DAYS \
  { L"lunes", L"martes", L"miércoles", L"jueves", L"viernes", L"sábado", L"domingo" }
#define ES_ABBREV_DAYS \
  { L"lun", L"mar", L"mié", L"jue", L"vie", L"sáb", L"dom" }
#define ES_MONTHS                                                                                    \
  {                                                                                                  \
    L"enero", L"febrero", L"marzo", L"abril", L"mayo", L"junio", L"julio", L"agosto", L"septiembre", \
        L"octubre", L"noviembre", L"diciembre"                                                       \
  }
#define ES_ABBREV_MONTHS \
  { L"ene", L"feb", L"mar", L"abr", L"may", L"jun", L"jul", L"ago", L"sep", L"oct", L"nov", L"dic" }

// The first entry of a language is its main locale (used for a neutral sublanguage).
const LocaleData kLocales[] = {
    {0x0409, L"ENU", L"English (United States)", L"English", L"English", L"M/d/yyyy", L"dddd, MMMM d, yyyy",
     L"h:mm:ss tt", L"/", L":", L"AM", L"PM", L"A.D.", 6, EN_DAYS, EN_ABBREV_DAYS, EN_MONTHS,
     EN_ABBREV_MONTHS},
    {0x0809, L"ENG", L"English (United Kingdom)", L"English", L"English", L"dd/MM/yyyy", L"dd MMMM yyyy",
     L"HH:mm:ss", L"/", L":", L"AM", L"PM", L"A.D.", 0, EN_DAYS, EN_ABBREV_DAYS, EN_MONTHS, EN_ABBREV_MONTHS},
    {0x0407,
     L"DEU",
     L"German (Germany)",
     L"German",
     L"Deutsch",
     L"dd.MM.yyyy",
     L"dddd, d. MMMM yyyy",
     L"HH:mm:ss",
     L".",
     L":",
     L"",
     L"",
     L"n. Chr.",
     0,
     {L"Montag", L"Dienstag", L"Mittwoch", L"Donnerstag", L"Freitag", L"Samstag", L"Sonntag"},
     {L"Mo", L"Di", L"Mi", L"Do", L"Fr", L"Sa", L"So"},
     {L"Januar", L"Februar", L"März", L"April", L"Mai", L"Juni", L"Juli", L"August", L"September", L"Oktober",
      L"November", L"Dezember"},
     {L"Jan", L"Feb", L"Mär", L"Apr", L"Mai", L"Jun", L"Jul", L"Aug", L"Sep", L"Okt", L"Nov", L"Dez"}},
    {0x040C,
     L"FRA",
     L"French (France)",
     L"French",
     L"français",
     L"dd/MM/yyyy",
     L"dddd d MMMM yyyy",
     L"HH:mm:ss",
     L"/",
     L":",
     L"",
     L"",
     L"ap. J.-C.",
     0,
     {L"lundi", L"mardi", L"mercredi", L"jeudi", L"vendredi", L"samedi", L"dimanche"},
     {L"lun.", L"mar.", L"mer.", L"jeu.", L"ven.", L"sam.", L"dim."},
     {L"janvier", L"février", L"mars", L"avril", L"mai", L"juin", L"juillet", L"août", L"septembre",
      L"octobre", L"novembre", L"décembre"},
     {L"janv.", L"févr.", L"mars", L"avr.", L"mai", L"juin", L"juil.", L"août", L"sept.", L"oct.", L"nov.",
      L"déc."}},
    {0x0C0A, L"ESN", L"Spanish (Spain, International Sort)", L"Spanish", L"español", L"dd/MM/yyyy",
     L"dddd, d' de 'MMMM' de 'yyyy", L"H:mm:ss", L"/", L":", L"", L"", L"d. C.", 0, ES_DAYS, ES_ABBREV_DAYS,
     ES_MONTHS, ES_ABBREV_MONTHS},
    {0x040A, L"ESP", L"Spanish (Spain, Traditional Sort)", L"Spanish", L"español", L"dd/MM/yyyy",
     L"dddd, d' de 'MMMM' de 'yyyy", L"H:mm:ss", L"/", L":", L"", L"", L"d. C.", 0, ES_DAYS, ES_ABBREV_DAYS,
     ES_MONTHS, ES_ABBREV_MONTHS},
    {0x0410,
     L"ITA",
     L"Italian (Italy)",
     L"Italian",
     L"italiano",
     L"dd/MM/yyyy",
     L"dddd d MMMM yyyy",
     L"HH:mm:ss",
     L"/",
     L":",
     L"",
     L"",
     L"d.C.",
     0,
     {L"lunedì", L"martedì", L"mercoledì", L"giovedì", L"venerdì", L"sabato", L"domenica"},
     {L"lun", L"mar", L"mer", L"gio", L"ven", L"sab", L"dom"},
     {L"gennaio", L"febbraio", L"marzo", L"aprile", L"maggio", L"giugno", L"luglio", L"agosto", L"settembre",
      L"ottobre", L"novembre", L"dicembre"},
     {L"gen", L"feb", L"mar", L"apr", L"mag", L"giu", L"lug", L"ago", L"set", L"ott", L"nov", L"dic"}},
    {0x0413,
     L"NLD",
     L"Dutch (Netherlands)",
     L"Dutch",
     L"Nederlands",
     L"d-M-yyyy",
     L"dddd d MMMM yyyy",
     L"H:mm:ss",
     L"-",
     L":",
     L"",
     L"",
     L"n.Chr.",
     0,
     {L"maandag", L"dinsdag", L"woensdag", L"donderdag", L"vrijdag", L"zaterdag", L"zondag"},
     {L"ma", L"di", L"wo", L"do", L"vr", L"za", L"zo"},
     {L"januari", L"februari", L"maart", L"april", L"mei", L"juni", L"juli", L"augustus", L"september",
      L"oktober", L"november", L"december"},
     {L"jan", L"feb", L"mrt", L"apr", L"mei", L"jun", L"jul", L"aug", L"sep", L"okt", L"nov", L"dec"}},
};

// 0 means no override. It is atomic because GetUserDefaultLCID may read it on one thread while
// another sets it.
std::atomic<LCID> g_userDefaultOverride{0};

// Compares the whole language id, sublanguage included. The result points into the static table,
// so callers may keep it and must not free it.
const LocaleData* FindExact(LANGID id) {
  for (const LocaleData& l : kLocales)
    if (l.id == id) return &l;
  return nullptr;
}

// Maps a caller's locale to a table row, or null when the table has none; the public calls turn
// null into their failure result. Only the language part of the LCID counts, so sort bits are
// ignored.
const LocaleData* Resolve(LCID locale) {
  const LANGID id = LANGIDFROMLCID(locale);
  // The default is looked up with FindExact and not by calling Resolve again, so a default that is
  // itself neutral cannot recurse. It gives null if the override names an id outside the table.
  if (id == LANG_NEUTRAL || id == LANG_USER_DEFAULT || id == LANG_SYSTEM_DEFAULT)
    return FindExact(LANGIDFROMLCID(GetUserDefaultLCID()));
  if (const LocaleData* l = FindExact(id)) return l;
  // Only a neutral sublanguage falls back to the first row of its language: 0x000A gives 0x0C0A,
  // which stands before 0x040A. A specific sublanguage without a row, such as 0x0C07, gives null
  // and not the main German row.
  if (SUBLANGID(id) == SUBLANG_NEUTRAL) {
    for (const LocaleData& l : kLocales)
      if (PRIMARYLANGID(l.id) == PRIMARYLANGID(id)) return &l;
  }
  return nullptr;
}

// "de_DE.UTF-8", "en-GB", "fr" -> one of the table's ids; 0 when the language is not in it.
LCID FromLocaleName(const char* name) {
  if (!name || !*name) return 0;
  std::string lang, country;
  const char* p = name;
  // The casts to unsigned char are needed because the ctype functions are undefined for negative
  // char values. Reading stops at the first non-letter, so "de_DE.UTF-8" gives "de" and "DE", and
  // the encoding suffix is never looked at.
  while (*p && std::isalpha(static_cast<unsigned char>(*p)))
    lang += static_cast<char>(std::tolower(static_cast<unsigned char>(*p++)));
  if (*p == '_' || *p == '-') {
    ++p;
    while (*p && std::isalpha(static_cast<unsigned char>(*p)))
      country += static_cast<char>(std::toupper(static_cast<unsigned char>(*p++)));
  }
  // The country matters only for English: "en_IE" gives 0x0809, "en_AU" gives 0x0409, and "fr_CA"
  // gives the same 0x040C as "fr".
  if (lang == "en") return country == "GB" || country == "UK" || country == "IE" ? 0x0809 : 0x0409;
  if (lang == "de") return 0x0407;
  if (lang == "fr") return 0x040C;
  if (lang == "es") return 0x0C0A;
  if (lang == "it") return 0x0410;
  if (lang == "nl") return 0x0413;
  return 0;
}

// Reads a numeric locale id, or returns 0 so that the caller can try the text as a name. Base 0
// accepts "0x0407" and "1031" alike, and a plain leading 0 means octal.
LCID FromIdText(const char* text) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 0);
  // The whole text must be a number: "de" stops at its first character and "1031x" leaves a rest,
  // so both give 0. The upper bound matters where unsigned long is 64 bits wide, as the cast to
  // LCID would otherwise cut the value.
  if (end == text || *end != 0 || v == 0 || v > 0xFFFFFFFFul) return 0;
  // Returns the row's own id, so any sort bits in the text are dropped and the result is sure to
  // have a row.
  const LocaleData* l = FindExact(LANGIDFROMLCID(static_cast<LCID>(v)));
  return l ? l->id : 0;
}

// Shared ending of the three public formatting calls. Sizes and the return value count the
// terminating null, so "Mai" needs 4. Capacity 0 asks for the size and allows a null buffer; a
// buffer that is too small is left untouched.
int Emit(const std::wstring& text, LPWSTR out, int capacity) {
  const int needed = static_cast<int>(text.size()) + 1;
  if (capacity < 0 || (capacity > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (capacity == 0) return needed;
  if (needed > capacity) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::wmemcpy(out, text.c_str(), text.size() + 1);
  return needed;
}

// minDigits is a minimum, not a limit: 5 with 2 gives "05", while 12 with 1 still gives "12". The
// buffer is ample because callers pass at most a four-digit year.
void AppendNumber(std::wstring& s, int value, int minDigits) {
  wchar_t buf[16];
  std::swprintf(buf, 16, L"%0*d", minDigits, value);
  s += buf;
}

// Reads a quoted literal starting at p (on the opening quote); returns the position after it.
// Two quotes in a row stand for one quote, inside or outside a literal.
const wchar_t* QuotedLiteral(const wchar_t* p, std::wstring& s) {
  // Checked before a literal is opened, so a doubled quote outside a literal yields one quote and
  // the text after it is still read as fields. Reading p[1] is valid because p is on a quote and
  // at worst the terminator follows.
  if (p[1] == L'\'') {
    s += L'\'';
    return p + 2;
  }
  ++p;
  while (*p) {
    if (*p == L'\'') {
      // Inside a literal a doubled quote is text and only a single one closes it: 'o''clock' gives
      // o'clock.
      if (p[1] == L'\'') {
        s += L'\'';
        p += 2;
        continue;
      }
      return p + 1;
    }
    s += *p++;
  }
  // An unclosed literal runs to the end of the picture. p is then on the terminator, which ends
  // the caller's loop.
  return p;
}

// The month is checked before DaysInMonth is called, and FormatDatePicture relies on that check
// when it indexes the month names. wDayOfWeek is not looked at.
bool ValidDate(const SYSTEMTIME& st) {
  if (st.wYear < 1601 || st.wYear > 9999 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1) return false;
  return st.wDay <= plat::DaysInMonth(st.wYear, st.wMonth);
}

// Expects a date that has passed ValidDate. The weekday is computed from the date itself, so a
// wrong or unset wDayOfWeek in st has no effect.
std::wstring FormatDatePicture(const LocaleData& l, const SYSTEMTIME& st, const wchar_t* pic) {
  std::wstring s;
  const std::int64_t days = plat::DaysFromCivil(st.wYear, st.wMonth, st.wDay);
  const int dow = plat::DayOfWeekFromDays(days);  // 0 = Sunday
  // Turns Sunday-first into the table's Monday-first order: Sunday 0 becomes 6, Monday 1 becomes
  // 0.
  const int mondayFirst = (dow + 6) % 7;
  for (const wchar_t* p = pic; *p;) {
    if (*p == L'\'') {
      p = QuotedLiteral(p, s);
      continue;
    }
    const wchar_t c = *p;
    int run = 0;
    // Letters are case-sensitive: 'm' is not a date field and is copied as it stands.
    if (c == L'd' || c == L'M' || c == L'y' || c == L'g') {
      while (p[run] == c) ++run;
      p += run;
    } else {
      s += *p++;
      continue;
    }
    switch (c) {
      case L'd':
        // On Monday the 5th, d gives "5", dd gives "05", ddd the short name, and four or more the
        // full name. Months follow the same scheme.
        if (run <= 2)
          AppendNumber(s, st.wDay, run);
        else
          s += run == 3 ? l.abbrevDays[mondayFirst] : l.days[mondayFirst];
        break;
      case L'M':
        if (run <= 2)
          AppendNumber(s, st.wMonth, run);
        else
          s += run == 3 ? l.abbrevMonths[st.wMonth - 1] : l.months[st.wMonth - 1];
        break;
      case L'y':
        // For 2005, y gives "5", yy gives "05", and three or more letters give "2005".
        if (run <= 2)
          AppendNumber(s, st.wYear % 100, run);
        else
          AppendNumber(s, st.wYear, 1);
        break;
      default:
        s += l.era;
        break;
    }
  }
  return s;
}

// A piece of a time picture. Neighbouring literal pieces are merged into one token, so a field's
// separator is always the single token beside it.
struct TimeToken {
  wchar_t field;  // 0 for literal text
  int run;
  std::wstring text;
};

// Works in three passes: split the picture into tokens, mark the ones the flags drop, then write
// the rest. Output cannot be written while splitting, because a separator may have to go on
// account of a field that comes after it.
std::wstring FormatTimePicture(const LocaleData& l, DWORD flags, const SYSTEMTIME& st, const wchar_t* pic) {
  std::vector<TimeToken> tokens;
  for (const wchar_t* p = pic; *p;) {
    if (*p == L'\'') {
      std::wstring lit;
      p = QuotedLiteral(p, lit);
      if (!tokens.empty() && tokens.back().field == 0)
        tokens.back().text += lit;
      else
        tokens.push_back({0, 0, lit});
      continue;
    }
    const wchar_t c = *p;
    if (c == L'h' || c == L'H' || c == L'm' || c == L's' || c == L't') {
      int run = 0;
      while (p[run] == c) ++run;
      p += run;
      // Runs longer than two count as two, so "hhh" formats like "hh".
      tokens.push_back({c, run > 2 ? 2 : run, {}});
      continue;
    }
    if (!tokens.empty() && tokens.back().field == 0)
      tokens.back().text += c;
    else
      tokens.push_back({0, 0, std::wstring(1, c)});
    ++p;
  }
  // Hours are never dropped; TIME_NOMINUTESORSECONDS drops seconds as well as minutes.
  auto dropped = [flags](wchar_t f) {
    if (f == L's') return (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS)) != 0;
    if (f == L'm') return (flags & TIME_NOMINUTESORSECONDS) != 0;
    if (f == L't') return (flags & TIME_NOTIMEMARKER) != 0;
    return false;
  };
  // A dropped field takes its separator with it: the text before it, or after it when it leads.
  std::vector<bool> keep(tokens.size(), true);
  // With "h:mm:ss tt" and TIME_NOSECONDS, ss goes together with the colon before it, leaving "h:mm
  // tt". With TIME_NOMINUTESORSECONDS both colons go and "h tt" is left.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].field == 0 || !dropped(tokens[i].field)) continue;
    keep[i] = false;
    bool fieldBefore = false;
    // Only fields still kept count, so a field that follows nothing but dropped ones is treated as
    // leading. "tt h:mm" with TIME_NOTIMEMARKER loses the space after the marker and becomes
    // "h:mm".
    for (std::size_t j = 0; j < i; ++j)
      if (keep[j] && tokens[j].field != 0) fieldBefore = true;
    if (fieldBefore && i > 0 && tokens[i - 1].field == 0) {
      keep[i - 1] = false;
    } else if (!fieldBefore && i + 1 < tokens.size() && tokens[i + 1].field == 0) {
      keep[i + 1] = false;
    }
  }
  // Affects only 'h' fields, which then show 0 to 23 with their own digit count. The marker stays
  // unless TIME_NOTIMEMARKER is given too.
  const bool force24 = (flags & TIME_FORCE24HOURFORMAT) != 0;
  const wchar_t* marker = st.wHour < 12 ? l.am : l.pm;
  std::wstring s;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!keep[i]) continue;
    const TimeToken& t = tokens[i];
    switch (t.field) {
      case 0:
        s += t.text;
        break;
      case L'h':
        if (force24) {
          AppendNumber(s, st.wHour, t.run);
        } else {
          // Midnight and noon both give 0 here and are shown as 12; 15 gives 3.
          const int h = st.wHour % 12;
          AppendNumber(s, h == 0 ? 12 : h, t.run);
        }
        break;
      case L'H':
        AppendNumber(s, st.wHour, t.run);
        break;
      case L'm':
        AppendNumber(s, st.wMinute, t.run);
        break;
      case L's':
        AppendNumber(s, st.wSecond, t.run);
        break;
      default:
        if (t.run == 1) {
          // For an empty marker, marker[0] is the terminator, and appending it would put a null
          // character inside the string.
          if (*marker) s += marker[0];
        } else {
          s += marker;
        }
        break;
    }
  }
  return s;
}

std::wstring Decimal(long v) { return std::to_wstring(v); }

}  // namespace

namespace plat {

// Takes precedence over the environment until it is set back to 0. The value is stored without
// checking that the table has it.
void SetUserDefaultLCIDForTesting(LCID locale) { g_userDefaultOverride.store(locale); }

}  // namespace plat

// The environment is read again on each call, so a change to it takes effect at once. The override
// comes first, then the program's own variable, then the host's.
LCID GetUserDefaultLCID() {
  if (const LCID forced = g_userDefaultOverride.load()) return forced;
  const char* own = std::getenv("NIMBREL_LOCALE");
  // The value may be an id or a name. If it is neither, the host's variables decide as if it were
  // not set.
  if (own && *own) {
    if (const LCID id = FromIdText(own)) return id;
    if (const LCID id = FromLocaleName(own)) return id;
  }
  // The first variable that is set and not empty decides, even when its language is unknown:
  // LC_ALL=C gives 0x0409 although LANG says de_DE.
  for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    const LCID id = FromLocaleName(v);
    return id ? id : 0x0409;
  }
  return 0x0409;
}

LCID GetSystemDefaultLCID() { return GetUserDefaultLCID(); }

LANGID GetUserDefaultLangID() { return LANGIDFROMLCID(GetUserDefaultLCID()); }

// Valid means that Resolve finds a row, so neutral and default ids pass as well. The flags are
// ignored.
BOOL IsValidLocale(LCID locale, DWORD) { return Resolve(locale) ? TRUE : FALSE; }

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int capacity) {
  const LocaleData* l = Resolve(locale);
  if (!l) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Values are returned only as text, so a request for a binary number is refused.
  if (type & LOCALE_RETURN_NUMBER) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // The modifier bits have no effect here, but must be cleared before the type is compared with
  // the plain constants below.
  type &= ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP);
  std::wstring v;
  // The name constants are consecutive, with day 1 being Monday and month 1 January, so the offset
  // is directly the index into the table's arrays.
  if (type >= LOCALE_SDAYNAME1 && type <= LOCALE_SDAYNAME7) {
    v = l->days[type - LOCALE_SDAYNAME1];
  } else if (type >= LOCALE_SABBREVDAYNAME1 && type <= LOCALE_SABBREVDAYNAME7) {
    v = l->abbrevDays[type - LOCALE_SABBREVDAYNAME1];
  } else if (type >= LOCALE_SMONTHNAME1 && type <= LOCALE_SMONTHNAME12) {
    v = l->months[type - LOCALE_SMONTHNAME1];
  } else if (type >= LOCALE_SABBREVMONTHNAME1 && type <= LOCALE_SABBREVMONTHNAME12) {
    v = l->abbrevMonths[type - LOCALE_SABBREVMONTHNAME1];
  } else {
    switch (type) {
      case LOCALE_ILANGUAGE: {
        wchar_t buf[8];
        // Lower-case hex without a prefix: 0x040C gives "040c". The id has 16 bits, so four digits
        // and the null fit.
        std::swprintf(buf, 8, L"%04x", static_cast<unsigned>(l->id));
        v = buf;
        break;
      }
      case LOCALE_SLANGUAGE:
        v = l->language;
        break;
      case LOCALE_SABBREVLANGNAME:
        v = l->abbrev;
        break;
      case LOCALE_SNATIVELANGNAME:
        v = l->native;
        break;
      case LOCALE_SENGLANGUAGE:
        v = l->english;
        break;
      case LOCALE_SDATE:
        v = l->dateSep;
        break;
      case LOCALE_STIME:
        v = l->timeSep;
        break;
      case LOCALE_SSHORTDATE:
        v = l->shortDate;
        break;
      case LOCALE_SLONGDATE:
        v = l->longDate;
        break;
      case LOCALE_STIMEFORMAT:
        v = l->timeFormat;
        break;
      case LOCALE_ITIME:
        // The clock type follows from the default picture, not from a field of its own: a capital
        // H means 24-hour and gives "1".
        v = std::wcschr(l->timeFormat, L'H') ? L"1" : L"0";
        break;
      case LOCALE_S1159:
        v = l->am;
        break;
      case LOCALE_S2359:
        v = l->pm;
        break;
      case LOCALE_IFIRSTDAYOFWEEK:
        v = Decimal(l->firstDayOfWeek);
        break;
      default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
  }
  return Emit(v, data, capacity);
}

int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR out,
                   int capacity) {
  const LocaleData* l = Resolve(locale);
  if (!l) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const DWORD kind = flags & (DATE_SHORTDATE | DATE_LONGDATE);
  // Unknown flags, both date kinds at once, or a kind together with a picture are refused, since a
  // picture already settles the format.
  if ((flags & ~(DATE_SHORTDATE | DATE_LONGDATE | LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP)) ||
      kind == (DATE_SHORTDATE | DATE_LONGDATE) || (picture && kind)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  SYSTEMTIME st;
  if (date) {
    st = *date;
  } else {
    GetLocalTime(&st);
  }
  if (!ValidDate(st)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Without a picture and without a kind the short date is used.
  const wchar_t* pic = picture ? picture : (kind == DATE_LONGDATE ? l->longDate : l->shortDate);
  return Emit(FormatDatePicture(*l, st, pic), out, capacity);
}

int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR picture, LPWSTR out,
                   int capacity) {
  const LocaleData* l = Resolve(locale);
  if (!l) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Unlike the date kinds, these flags combine with a caller's picture, because they work on its
  // tokens.
  if (flags & ~(TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT |
                LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  SYSTEMTIME st;
  if (time) {
    st = *time;
  } else {
    GetLocalTime(&st);
  }
  // Only the time fields are checked: a time of day with a zero date formats.
  if (st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Emit(FormatTimePicture(*l, flags, st, picture ? picture : l->timeFormat), out, capacity);
}
