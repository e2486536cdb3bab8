// Where loading a top skin layout meets the update status icon of the title bar.
#pragma once

// UpdateStatusIconLayout (reset before the first parse of a folder, without reset after a
// successful parse) once the drawing helpers that own the status icon exist; nothing until then.
void UpdateStatusIconLayoutAroundSkinLoad(bool reset);
