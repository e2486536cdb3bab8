// The keyboard of the sdl backend as the phone's keypad, by the keyboard's key names.
#include <cstring>
#include <string>

#include "platform/win/backend.h"
#include "platform/win/winuser.h"

namespace plat::win {

bool KeypadKeyFromName(std::string_view name, bool shifted, UINT* vk) {
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') {
      *vk = static_cast<UINT>(c);
      return true;
    }
    if (c >= '0' && c <= '9') {
      if (shifted) return false;  // shifted digits are '#', '*'...: they come as typed text
      *vk = static_cast<UINT>(c);
      return true;
    }
    return false;  // '#', '*' and '?' arrive as typed text, whichever key made them
  }
  // The numeric pad gives digits, never VK_NUMPAD0..9 (they equal the codes of lower-case
  // letters, which the shell reads as tab keys).
  if (name.size() == 8 && name.substr(0, 7) == "Keypad " && name[7] >= '0' && name[7] <= '9') {
    *vk = static_cast<UINT>(name[7]);
    return true;
  }
  static const std::pair<const char*, UINT> kNamed[] = {
      {"Up", VK_UP},         {"Down", VK_DOWN},      {"Left", VK_LEFT},
      {"Right", VK_RIGHT},   {"Return", VK_RETURN},  {"Keypad Enter", VK_RETURN},
      {"Escape", VK_ESCAPE}, {"Backspace", VK_BACK}, {"Space", VK_SPACE}};
  for (auto& [n, code] : kNamed) {
    if (name == n) {
      *vk = code;
      return true;
    }
  }
  return false;  // function keys and everything else stay with the backend
}

}  // namespace plat::win
