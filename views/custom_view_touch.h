// The skin engine's touch-object operations that the custom view drives: the keypad focus
// between touch objects (here with their final names until the skin engine has them; until then
// no object takes the focus), pressing the focused one and running a tap's command text (the
// skin engine's). The focus itself (g_customFocusObject) is the skin engine's too: the sub-view
// paint reads it for its highlight. UI thread only.
#pragma once

#include "skin/skin_commands.h"
#include "skin/skin_object_subview.h"

class CSkinLayout;

// The first (forward) or last visible touch object of the layout; -1 for none.
int FindEdgeTouchObject(CSkinLayout* layout, bool forward);
// The touch object after (forward) or before the one of index; an index below 0 gives the edge.
int FindNextTouchObject(CSkinLayout* layout, int index, bool forward);
