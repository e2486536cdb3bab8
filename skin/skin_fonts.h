// The TrueType fonts a skin brings in its folder.
#pragma once

// Every plain file matching folder + "\*.ttf" through LoadCustomFont. An empty folder does
// nothing.
void LoadCustomFonts(const wchar_t* folder, bool add);
// folder + "\" + fileName registered (AddFontResourceW; a failure is logged) or removed.
void LoadCustomFont(const wchar_t* folder, const wchar_t* fileName, bool add);

// A top layout's fonts: `user` (the layout) now uses the fonts of folder. The folder's fonts are
// added by its first user only, and the fonts of a folder that nobody uses any more are removed.
void TakeSkinFonts(const void* user, const wchar_t* folder);
// `user` uses no skin folder's fonts any more.
void LeaveSkinFonts(const void* user);
