// A menu made for one use (a context popup) and destroyed, with its submenus, at the end of the
// scope; see platform/sys/scoped.h for how the scoped helpers are used.
//
//   plat::ScopedMenu popup(CreatePopupMenu());
//   AppendMenuW(popup.Get(), MF_STRING, id, text);
//   TrackPopupMenuEx(popup.Get(), 0, x, y, owner, nullptr);
#pragma once

#include "platform/sys/scoped.h"
#include "platform/win/menu.h"

namespace plat {

struct MenuTraits {
  using Handle = HMENU;
  static Handle Empty() { return nullptr; }
  static bool Valid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { DestroyMenu(h); }
};
using ScopedMenu = Scoped<MenuTraits>;

}  // namespace plat
