/*
 * Defines the shared shell variables; at start only slot 0 has a view index.
 */
#include "core/shell_state.h"

HWND g_hWnd = nullptr;
std::atomic<int> g_curView{0};
std::atomic<int> g_curItem{0};
int g_viewIndexByKind[kViewSlotCount] = {0, -1, -1, -1, -1, -1, -1};
