// The skin engine's touch-object operations that the custom view drives: the keypad focus
// between touch objects, pressing the focused one and running a tap's command text. They stand
// here with their final names until the skin engine has them; until then no object takes the
// focus and no command is handled. The focus itself (g_customFocusObject) is the skin engine's:
// the sub-view paint reads it for its highlight. UI thread only.
#pragma once

#include "skin/skin_object_subview.h"

class CSkinLayout;

// The first (forward) or last visible touch object of the layout; -1 for none.
int FindEdgeTouchObject(CSkinLayout* layout, bool forward);
// The touch object after (forward) or before the one of index; an index below 0 gives the edge.
int FindNextTouchObject(CSkinLayout* layout, int index, bool forward);
// Runs the command of the object of index; true when a skin was switched or a program started.
bool ObjectHasBeenPressed(CSkinLayout* layout, int index);
// A command text: a file to open, a skin file to switch to (the ancestors too when
// alsoAncestors) or a program with arguments; true when one of those happened.
bool HandleCustomCommand(CSkinLayout* layout, const wchar_t* command, bool alsoAncestors);
