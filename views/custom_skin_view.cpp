/*
 * Cross-casts a console view to its custom-skin interface; null stays null.
 */
#include "views/custom_skin_view.h"

#include "views/nb_console_view.h"

INBCustomSkinView* AsCustomSkinView(CNBConsoleView* view) { return dynamic_cast<INBCustomSkinView*>(view); }
