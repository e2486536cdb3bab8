// The weather data behind the next-update time of the update options: the location list
// (g_csLocations, g_Cities) and the earthquake download stamp.
#pragma once

// Makes the update options read the real location list; the shell calls it at start-up, before
// the first next-update time is asked for.
void InstallWeatherUpdateDataSource();
// Back to the built-in source without locations.
void UninstallWeatherUpdateDataSource();
