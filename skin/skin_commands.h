// What a tap on a skin's touch object does: ObjectHasBeenPressed finds the object and runs its
// command through HandleCustomCommand, which switches to another skin file or starts a file or
// program.
//
// The safe form of the command: the skin file, file or program is taken from the command as
// the skin wrote it, never from a token's value; a program part that holds a token is refused
// and logged. Tokens fill the arguments only, each its own argument (no shell reads them).
// Programs are looked for at a full device path, then in the install folders; never relative to
// the current folder, and "\windows" and "\windows\system32" are not searched.
#pragma once

#include <functional>
#include <string>

class CSkinLayout;

// Expands the tokens of one argument as the object showed it at its last paint.
using SkinArgumentExpander = std::function<std::wstring(const std::wstring&)>;

bool HandleCustomCommand(CSkinLayout* layout, const wchar_t* command, const SkinArgumentExpander& expand,
                         bool alsoAncestors);

// The touch object of that object index (in the layout, its sub-views' children and the active
// branches of its conditionals) runs its command; true when one was handled.
bool ObjectHasBeenPressed(CSkinLayout* layout, int index);
