#include "shell/tab_strip.h"

#include "graphics/my_hdc.h"

CNBTabStrip* g_tabStrip = nullptr;

CNBTabStrip::~CNBTabStrip() {
  FreeBitmap();
  count = 0;
}

void CNBTabStrip::FreeBitmap() {
  delete bitmap;
  bitmap = nullptr;
}

void DeleteTabStrip() {
  delete g_tabStrip;
  g_tabStrip = nullptr;
}
