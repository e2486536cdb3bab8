#include "shell/commands.h"

bool ProcessCommand(HINSTANCE, HWND, WPARAM, LPARAM) { return false; }
