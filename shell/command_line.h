// The main program's command line: "%d %d %d" = location index, view kind, item (each -1 when
// absent); with exactly one number, the text after a blank may name a skin file, looked for as
// given, then under the install folder's Skins folder, then under its 47002 subfolder.
#pragma once

#include "core/shared_string.h"

struct CommandLineRequest {
  int location = -1;
  int viewKind = -1;
  int item = -1;
  // Empty when the command line names no skin.
  CSharedString skin;
};

CommandLineRequest ParseCommandLine(const wchar_t* commandLine);

// The request of this start. The data worker takes the location when it starts; the first
// paint that finds a selected location takes the view kind and item (ApplyCommandLineView).
extern int g_cmdLineLocation;
extern int g_cmdLineViewKind;
extern int g_cmdLineItem;
extern CSharedString g_cmdLineSkin;

void SetCommandLineRequest(const CommandLineRequest& request);
// Once: the current view becomes the requested kind's, the current item the requested item.
void ApplyCommandLineView();
