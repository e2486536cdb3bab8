/*
 * Turns a weather condition code into an icon number, and from there into a file path. Codes that
 * share a picture are first folded onto one number, which is then swapped for its day or night
 * counterpart. Codes without an entry in a table pass through unchanged, and no state is kept.
 */
#include "graphics/icon_numbers.h"

#include <cwchar>

#include "platform/sys/wformat.h"

namespace {

int Alias(int code) {
  switch (code) {
    case -1:
      return 0;
    case 2:
      return 1;
    case 4:
    case 17:
    case 35:
      return 3;
    case 18:
      return 6;
    case 24:
      return 23;
    case 33:
      return 32;
    case 38:
      return 37;
    case 40:
    case 48:
      return 12;
    case 41:
    case 42:
      return 16;
    case 44:
      return 30;
    default:
      return code;
  }
}

// Works on the number Alias returns, not on the raw code: code 33 becomes 32 there and then 31
// here.
int NightForm(int icon) {
  switch (icon) {
    case 22:
      return 29;
    case 28:
      return 27;
    case 30:
      return 29;
    case 32:
      return 31;
    case 34:
      return 27;
    case 36:
      return 31;
    case 39:
      return 45;
    default:
      return icon;
  }
}

// Not an exact inverse of NightForm: 22 becomes 29 by night, but 29 becomes 30 by day.
int DayForm(int icon) {
  switch (icon) {
    case 27:
      return 28;
    case 29:
      return 30;
    case 31:
      return 32;
    case 45:
      return 11;
    case 47:
      return 3;
    default:
      return icon;
  }
}

}  // namespace

int GetIconNumber(int conditionCode, bool day) {
  const int icon = Alias(conditionCode);
  return day ? DayForm(icon) : NightForm(icon);
}

// Takes the raw code without Alias, and the result is again a condition code, not an icon number.
int GetDayNightConditionCode(int conditionCode, bool day) {
  switch (conditionCode) {
    case 11:
    case 24:
      return day ? 24 : 11;
    case 22:
    case 23:
      return day ? 22 : 23;
    case 44:
    case 46:
      return day ? 44 : 46;
    default:
      return conditionCode;
  }
}

const wchar_t* BuildIconFileExtension(int type) {
  if (type == 1) return L".BMP";
  if (type == 3) return L".PNG";
  return L".TGA";
}

const wchar_t* IconFileExtension(int type) {
  if (type == 1) return L".BMP";
  if (type == 2) return L".TGA";
  return L".PNG";
}

void BuildIconFileName(const wchar_t* folder, int type, int conditionCode, bool day, wchar_t* outPath,
                       int capacity) {
  if (folder == nullptr || outPath == nullptr || capacity <= 0 || std::wcslen(folder) >= 1016) return;
  // Code 44 by night with type 3 goes through 30 to 29 and gives "<folder>\29.PNG".
  plat::Format(outPath, static_cast<size_t>(capacity), L"%s\\%d%s", folder, GetIconNumber(conditionCode, day),
               BuildIconFileExtension(type));
}
