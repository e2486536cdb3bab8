// Moon age and illuminated fraction (low-precision method, epoch 1980 January 0.0), the phase
// icon and the phase name.
#pragma once

#include "core/string_ids.h"
#include "platform/types.h"

constexpr double kSynodicMonthDays = 29.53058868;

// month counted from 0.
double JulianDate(int year, int month, int day, int hour, int minute, int second);
// Eccentric anomaly (radians) of a mean anomaly in degrees, eccentricity 0.016718.
double KeplerSolve(double meanAnomalyDegrees);
// Illuminated fraction 0..1 and age 0..29.53 days at a Julian day.
void MoonPhase(double julianDay, double* illuminatedFraction, double* ageDays);

// At 12:00:00 of the date (its fields as they are).
double GetMoonAge(const SYSTEMTIME& date);
double GetMoonIlluminationPercent(const SYSTEMTIME& date);
int GetMoonIconIndex(const SYSTEMTIME& date);
int GetMoonPhaseTextId(const SYSTEMTIME& date);
// Icon 0..11 and name id of an age in whole days.
int MoonIconIndexForAge(int age);
int MoonPhaseTextIdForAge(int age);

// The moon icon file of an icon set, given by its folder and image type (1 BMP, 2 TGA, other
// PNG): "%s\m%d%s" when that file exists, else "%s\default\m%d.PNG" under IconPath. The path is
// left unchanged for a null or empty folder or one of 1011 characters or more.
void GetMoonIconPath(const wchar_t* setFolder, int setType, const SYSTEMTIME& date, wchar_t* path,
                     int capacity);
