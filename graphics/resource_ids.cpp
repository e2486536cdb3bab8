/*
 * Holds the fixed table that gives, for the pictures of the graphics library, the resource id, the
 * forms stored, whether the picture is square, and a readable name. GraphicsResourceTable hands it
 * out as a span, so callers walk it without copying or owning anything. The table is constant data
 * built at compile time, so reading it needs no lock and no earlier call.
 */
#include "graphics/resource_ids.h"

namespace {

// Rows are in ascending id order, and the forms are bits: kFormPng | kFormBitmap is 2 | 1 = 3. Id
// 153 has two macros, IDR_STATUS_UPDATING and IDR_REFRESH_BUTTON, but one row, whose name mentions
// both uses.
constexpr GraphicsResourceInfo kTable[] = {
    {IDR_PRESSURE_CELL, kFormPng, false, "pressure cell"},
    {IDR_VISIBILITY_CELL, kFormPng, false, "visibility cell"},
    {IDR_HUMIDITY_CELL, kFormPng, false, "humidity cell"},
    {IDR_TEMPERATURE_CELL, kFormPng, false, "temperature cell"},
    {IDB_TEST, kFormBitmap, false, "test bitmap"},
    {IDR_RELOAD_BUTTON, kFormPng, false, "reload button"},
    {IDB_ANIMATION_STOPPED, kFormBitmap, false, "animation strip, stopped"},
    {IDB_ANIMATION_RUNNING, kFormBitmap, false, "animation strip, running"},
    {IDR_EARTHQUAKE_PANEL, kFormPng, false, "earthquake panel icon"},
    {IDR_WIND_ARROW_LIGHT, kFormTarga, true, "wind arrow, light"},
    {IDR_WIND_ARROW_MODERATE, kFormTarga, true, "wind arrow, moderate"},
    {IDR_WIND_ARROW_STRONG, kFormTarga, true, "wind arrow, strong"},
    {IDR_COMPASS_ROSE, kFormTarga, true, "compass rose"},
    {IDR_VIEW_EARTHQUAKES, kFormPng | kFormBitmap, false, "earthquakes view"},
    {IDR_VIEW_CUSTOM, kFormPng | kFormBitmap, false, "custom view"},
    {IDR_VIEW_METAR, kFormPng | kFormBitmap, false, "METAR view"},
    {IDR_VIEW_FORECAST, kFormPng | kFormBitmap, false, "forecast view"},
    {IDR_VIEW_FORECASTS, kFormPng | kFormBitmap, false, "forecasts view"},
    {IDR_VIEW_MAPS, kFormPng | kFormBitmap, false, "maps view"},
    {IDR_VIEW_MAPS_OVERVIEW, kFormPng | kFormBitmap, false, "maps overview view"},
    {IDR_HOME_MARKER, kFormPng, false, "home marker"},
    {IDR_LOADING, kFormPng, false, "loading picture"},
    {IDR_LOCATION_BUTTON, kFormPng, false, "location button"},
    {IDR_STATUS_UP_TO_DATE, kFormPng | kFormBitmap, false, "status: up to date"},
    {IDR_STATUS_OUTDATED, kFormPng | kFormBitmap, false, "status: outdated"},
    {IDR_STATUS_UPDATING, kFormPng | kFormBitmap, false, "status: updating; refresh button"},
    {IDR_ALERT_MARKER, kFormPng, false, "alert marker"},
    {IDR_WORLD_MAP_DAY, kFormJpeg, false, "world map, day"},
    {IDR_WORLD_MAP_NIGHT, kFormJpeg, false, "world map, night"},
    {IDR_SUN_CELL, kFormPng, false, "sun cell"},
};

}  // namespace

// The span stays valid for the whole run, since the table has static storage.
std::span<const GraphicsResourceInfo> GraphicsResourceTable() { return kTable; }
