// Resource ids of the graphics library, and the form in which each is loaded: an image is a
// "PNG" or "TARGA" resource drawn with its alpha, a bitmap an RT_BITMAP drawn with a colour key,
// a picture a "JPEG" resource read by the image library. Both libraries hold every id.
#pragma once

#include <span>

// Views and skins.
#define IDR_PRESSURE_CELL 102
#define IDR_VISIBILITY_CELL 104
#define IDR_HUMIDITY_CELL 105
#define IDR_TEMPERATURE_CELL 107
#define IDB_TEST 108
#define IDR_RELOAD_BUTTON 110
#define IDB_ANIMATION_STOPPED 111
#define IDB_ANIMATION_RUNNING 112
#define IDR_EARTHQUAKE_PANEL 115
#define IDR_WIND_ARROW_LIGHT 117
#define IDR_WIND_ARROW_MODERATE 118
#define IDR_WIND_ARROW_STRONG 119
#define IDR_COMPASS_ROSE 120
#define IDR_VIEW_EARTHQUAKES 121
#define IDR_VIEW_CUSTOM 122
#define IDR_VIEW_METAR 123
#define IDR_VIEW_FORECAST 124
#define IDR_VIEW_FORECASTS 125
#define IDR_VIEW_MAPS 126
#define IDR_VIEW_MAPS_OVERVIEW 127
#define IDR_HOME_MARKER 132
#define IDR_LOADING 133
#define IDR_LOCATION_BUTTON 141
#define IDR_STATUS_UP_TO_DATE 150
#define IDR_STATUS_OUTDATED 152
#define IDR_STATUS_UPDATING 153
#define IDR_REFRESH_BUTTON 153
#define IDR_ALERT_MARKER 161
#define IDR_WORLD_MAP_DAY 200
#define IDR_WORLD_MAP_NIGHT 201
#define IDR_SUN_CELL 300

// Colour keys of the bitmaps: red for the status icons and the test bitmap, green for the tab
// icons' bitmap form.
#define NB_BITMAP_KEY_RED 0x0000FFu
#define NB_BITMAP_KEY_GREEN 0x00FF00u

// Forms in which an id is present (bits).
enum GraphicsResourceForm : unsigned {
  kFormBitmap = 1,  // RT_BITMAP
  kFormPng = 2,     // "PNG" with alpha
  kFormTarga = 4,   // "TARGA" with alpha
  kFormJpeg = 8,    // "JPEG"
};

struct GraphicsResourceInfo {
  int id;
  unsigned forms;
  // Square pictures are turned about (width / 2, width / 2).
  bool square;
  const char* name;
};

// Every id the program draws, in id order.
std::span<const GraphicsResourceInfo> GraphicsResourceTable();
