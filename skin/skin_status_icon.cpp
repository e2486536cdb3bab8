/*
 * Gives the hook an empty body, so calling it changes nothing.
 */
#include "skin/skin_status_icon.h"

void UpdateStatusIconLayoutAroundSkinLoad(bool) {}
