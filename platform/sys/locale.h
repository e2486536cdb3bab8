// Our own table of the locales the system uses, and date and time formatting by picture.
// Results never depend on the host's installed locales.
#pragma once

#include "platform/types.h"

using LCTYPE = DWORD;

#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif

// Language and locale ids.
#define LANG_NEUTRAL 0x00
#define LANG_GERMAN 0x07
#define LANG_ENGLISH 0x09
#define LANG_SPANISH 0x0a
#define LANG_FRENCH 0x0c
#define LANG_ITALIAN 0x10
#define LANG_DUTCH 0x13
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02
#define SUBLANG_ENGLISH_US 0x01
#define SUBLANG_ENGLISH_UK 0x02
#define SUBLANG_GERMAN 0x01
#define SUBLANG_FRENCH 0x01
#define SUBLANG_SPANISH 0x01
#define SUBLANG_SPANISH_MODERN 0x03
#define SUBLANG_ITALIAN 0x01
#define SUBLANG_DUTCH 0x01
#define SORT_DEFAULT 0x0

#define MAKELANGID(p, s) ((WORD)((((WORD)(s)) << 10) | (WORD)(p)))
#define PRIMARYLANGID(lgid) ((WORD)(lgid)&0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
#define MAKELCID(lgid, srtid) ((DWORD)((((DWORD)((WORD)(srtid))) << 16) | ((DWORD)((WORD)(lgid)))))
#define LANGIDFROMLCID(lcid) ((WORD)(lcid))
#define SORTIDFROMLCID(lcid) ((WORD)((((DWORD)(lcid)) >> 16) & 0xf))

#define LANG_SYSTEM_DEFAULT (MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT))
#define LANG_USER_DEFAULT (MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT))
#define LOCALE_SYSTEM_DEFAULT (MAKELCID(LANG_SYSTEM_DEFAULT, SORT_DEFAULT))
#define LOCALE_USER_DEFAULT (MAKELCID(LANG_USER_DEFAULT, SORT_DEFAULT))
#define LOCALE_NEUTRAL (MAKELCID(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), SORT_DEFAULT))

// GetLocaleInfoW types.
#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_RETURN_NUMBER 0x20000000u
#define LOCALE_ILANGUAGE 0x00000001u
#define LOCALE_SLANGUAGE 0x00000002u
#define LOCALE_SABBREVLANGNAME 0x00000003u
#define LOCALE_SNATIVELANGNAME 0x00000004u
#define LOCALE_SENGLANGUAGE 0x00001001u
#define LOCALE_SDATE 0x0000001Du
#define LOCALE_STIME 0x0000001Eu
#define LOCALE_SSHORTDATE 0x0000001Fu
#define LOCALE_SLONGDATE 0x00000020u
#define LOCALE_ITIME 0x00000023u
#define LOCALE_S1159 0x00000028u
#define LOCALE_S2359 0x00000029u
#define LOCALE_STIMEFORMAT 0x00001003u
#define LOCALE_IFIRSTDAYOFWEEK 0x0000100Cu
// Day names: 1 = Monday .. 7 = Sunday.
#define LOCALE_SDAYNAME1 0x0000002Au
#define LOCALE_SDAYNAME2 0x0000002Bu
#define LOCALE_SDAYNAME3 0x0000002Cu
#define LOCALE_SDAYNAME4 0x0000002Du
#define LOCALE_SDAYNAME5 0x0000002Eu
#define LOCALE_SDAYNAME6 0x0000002Fu
#define LOCALE_SDAYNAME7 0x00000030u
#define LOCALE_SABBREVDAYNAME1 0x00000031u
#define LOCALE_SABBREVDAYNAME2 0x00000032u
#define LOCALE_SABBREVDAYNAME3 0x00000033u
#define LOCALE_SABBREVDAYNAME4 0x00000034u
#define LOCALE_SABBREVDAYNAME5 0x00000035u
#define LOCALE_SABBREVDAYNAME6 0x00000036u
#define LOCALE_SABBREVDAYNAME7 0x00000037u
#define LOCALE_SMONTHNAME1 0x00000038u  // .. LOCALE_SMONTHNAME12 0x43
#define LOCALE_SMONTHNAME12 0x00000043u
#define LOCALE_SABBREVMONTHNAME1 0x00000044u  // .. LOCALE_SABBREVMONTHNAME12 0x4F
#define LOCALE_SABBREVMONTHNAME12 0x0000004Fu

// GetDateFormatW / GetTimeFormatW flags.
#define DATE_SHORTDATE 0x00000001u
#define DATE_LONGDATE 0x00000002u
#define LOCALE_USE_CP_ACP 0x40000000u
#define TIME_NOMINUTESORSECONDS 0x00000001u
#define TIME_NOSECONDS 0x00000002u
#define TIME_NOTIMEMARKER 0x00000004u
#define TIME_FORCE24HOURFORMAT 0x00000008u

// All three return the characters written including the terminating zero, or with capacity 0
// the size needed; 0 on failure (GetLastError: ERROR_INVALID_PARAMETER for an unknown locale,
// type or an invalid date/time, ERROR_INVALID_FLAGS, ERROR_INSUFFICIENT_BUFFER when the text
// does not fit).
// LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT and 0 mean the user's default locale; a neutral
// sublanguage (MAKELANGID(LANG_GERMAN, SUBLANG_NEUTRAL)) means that language's main locale.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int capacity);
// Date pictures: d dd ddd dddd M MM MMM MMMM y yy yyyy gg, text in single quotes ('' = ').
// Without a picture: DATE_SHORTDATE (default) or DATE_LONGDATE. A null date means local now.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR out,
                   int capacity);
// Time pictures: h hh H HH m mm s ss t tt, quoted text. Without a picture the locale's time
// format. The flags drop seconds, minutes and seconds, the AM/PM marker (each with the
// separator before it) or force 24 hours. A null time means local now.
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR picture, LPWSTR out,
                   int capacity);

// From NIMBREL_LOCALE (an id such as "0x0407" or "1031", or a name such as "de_DE"), else LANG
// / LC_ALL / LC_TIME, mapped onto the table; 0x0409 otherwise.
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LANGID GetUserDefaultLangID();
BOOL IsValidLocale(LCID locale, DWORD flags);

#define GetLocaleInfo GetLocaleInfoW
#define GetDateFormat GetDateFormatW
#define GetTimeFormat GetTimeFormatW

namespace plat {

// Replaces the user's default locale (0 returns to the environment's).
void SetUserDefaultLCIDForTesting(LCID locale);

}  // namespace plat
