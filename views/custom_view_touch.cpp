/*
 * Both searches ignore their arguments and find no object.
 */
#include "views/custom_view_touch.h"

int FindEdgeTouchObject(CSkinLayout*, bool) { return -1; }
int FindNextTouchObject(CSkinLayout*, int, bool) { return -1; }
