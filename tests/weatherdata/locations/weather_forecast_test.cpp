/*
 * Checks how a location is loaded from the registry and what it then derives: stations with
 * distances, maps, weather records, local time, day or night, and the key and file names built
 * from its code. Most tests store values or apply a fixture, set the list index and call Load,
 * which picks the code from CityCode<index + 1> and reads that code's key. Weather records come in
 * a second step, LoadWeatherData, and are paired with the stations by index. Loading also writes,
 * since it deletes some older source settings, so tests look at the registry afterwards too. The
 * list counters and GPS options are globals that influence a load and are set before it.
 */
#include "weatherdata/weather_forecast.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "core/gps_options.h"
#include "locations_test_support.h"
#include "weatherdata/geo_math.h"

namespace nbtest {
namespace {

class ForecastTest : public LocationsTest {
 protected:
  // Location i of the registry, loaded as the list loads it.
  static void LoadAt(CWeatherForecast& city, int index, bool autoUpdateOnly = true) {
    // Reset comes before the index is set and the load runs, so values of an earlier load do not
    // carry over. Tests that want to see old values survive call Load themselves.
    city.Reset();
    city.listIndex = index;
    city.Load(autoUpdateOnly);
  }
};

// Reads one complete location, so a field that is read from the wrong value name, or converted
// wrongly, shows up here. The expected numbers are those of the fixture.
TEST_F(ForecastTest, LoadYieldsEveryField) {
  ApplyLocationFixture("one.reg");
  g_NumCities = 1;
  CWeatherForecast c;
  LoadAt(c, 0);
  EXPECT_STREQ(c.CityCode.GetBuffer(), L"ABCD");
  EXPECT_STREQ(c.GetRegistryKey(), L"SOFTWARE\\QORV\\Nimbrel\\ABCD");
  EXPECT_TRUE(c.AutoUpdate);
  EXPECT_STREQ(c.CityName.GetBuffer(), L"Testford");
  EXPECT_STREQ(c.CityCountry.GetBuffer(), L"Testland");
  EXPECT_DOUBLE_EQ(c.Longitude, 0.45);
  EXPECT_DOUBLE_EQ(c.Latitude, 51.48);
  EXPECT_FLOAT_EQ(c.Elevation, 25.5f);
  EXPECT_FLOAT_EQ(c.Timezone, 5.5f);
  EXPECT_EQ(c.TimeZoneID, 85);
  EXPECT_STREQ(c.TimeZoneName.GetBuffer(), L" India Standard Time ");  // not trimmed
  EXPECT_EQ(c.CurrentConditionsSource, 2);
  EXPECT_EQ(c.ForecastSource, 1);
  EXPECT_EQ(c.HistoricalSource, 0);
  EXPECT_EQ(c.MaxICAOStations, 3);
  EXPECT_EQ(c.BXViewSettings, 0x105u);
  EXPECT_TRUE(c.HasPosition());

  // Five lines: the repeated EGLL is dropped.
  ASSERT_EQ(c.stationCount, 4);
  EXPECT_STREQ(c.GetStation(0)->code, L"EGLL");
  EXPECT_STREQ(c.GetStation(1)->code, L"EGKK");
  EXPECT_STREQ(c.GetStation(1)->alternativeId, L"03776");
  EXPECT_STREQ(c.GetStation(1)->name.GetBuffer(), L"London Gatwick");
  EXPECT_STREQ(c.GetStation(2)->code, L"ZZZZ");
  EXPECT_STREQ(c.GetStation(3)->code, L"EGSS");
  EXPECT_STREQ(c.GetStation(3)->name.GetBuffer(), L"");
  // Distance and bearing from the location; a station at 0, 0 keeps "unknown".
  EXPECT_NEAR(c.GetStation(0)->distance, 0.0f, 0.01f);
  EXPECT_NEAR(c.GetStation(1)->distance, 40.5f, 1.0f);
  EXPECT_NEAR(c.GetStation(1)->bearing, 155.0f, 5.0f);
  // The large distance keeps a station of unknown position behind the real ones when stations are
  // compared by distance.
  EXPECT_FLOAT_EQ(c.GetStation(2)->distance, 999999.0f);
  EXPECT_FLOAT_EQ(c.GetStation(2)->bearing, 0.0f);
  // The active station is a zero-based index into the loaded stations, after duplicates were
  // dropped: 1 means EGKK.
  EXPECT_EQ(c.ActiveICAOStation, 1);
  ASSERT_NE(c.GetActiveStation(), nullptr);
  EXPECT_STREQ(c.GetActiveStation()->code, L"EGKK");

  ASSERT_EQ(c.NumberOfMaps, 2);
  // Of the two maps, Map0 alone is enabled and shown as a radar image, so one is counted.
  EXPECT_EQ(c.radarMapCount, 1);
  const CNBMapImage* m0 = c.GetMap(0);
  ASSERT_NE(m0, nullptr);
  EXPECT_STREQ(m0->GetKeyPath(), L"SOFTWARE\\QORV\\Nimbrel\\ABCD\\Map0");
  EXPECT_TRUE(m0->Enable);
  EXPECT_TRUE(m0->DisplayRadarImage);
  EXPECT_STREQ(m0->RadarImageURL.GetBuffer(), L"http://radar.example.invalid/local.jpg");
  EXPECT_EQ(m0->DisplayLandscape, 90);
  EXPECT_EQ(m0->DisplayX, 10);
  EXPECT_EQ(m0->DisplayY, -20);
  EXPECT_DOUBLE_EQ(m0->DisplayZoom, 2.5);
  EXPECT_TRUE(m0->Animate);
  EXPECT_EQ(m0->AnimateTotalImages, 6);
  EXPECT_TRUE(m0->StaticImage);
  EXPECT_TRUE(m0->AutoAdded);
  EXPECT_EQ(m0->GetAnimateCurrent(), 3);
  EXPECT_EQ(m0->Cal[1].X, 100);
  EXPECT_EQ(m0->Cal[1].Y, 200);
  EXPECT_DOUBLE_EQ(m0->Cal[0].Latitude, 10.0);
  EXPECT_DOUBLE_EQ(m0->Cal[0].Longitude, 20.0);
  EXPECT_TRUE(m0->IsCalibrated());
  const CNBMapImage* m1 = c.GetMap(1);
  ASSERT_NE(m1, nullptr);
  // A disabled map is still loaded and keeps its place, so map numbers go on matching the Map<n>
  // keys.
  EXPECT_FALSE(m1->Enable);
  EXPECT_FALSE(m1->DisplayRadarImage);
  EXPECT_TRUE(m1->IsCalibrated());  // built-in address
  EXPECT_TRUE(c.IsMapEnabled(0));
  EXPECT_FALSE(c.IsMapEnabled(1));
  // Indexes outside 0 to NumberOfMaps - 1 count as disabled, and GetMap answers them with null, so
  // callers need no range check of their own.
  EXPECT_FALSE(c.IsMapEnabled(2));
  EXPECT_FALSE(c.IsMapEnabled(-1));
  EXPECT_EQ(c.GetMap(2), nullptr);
}

TEST_F(ForecastTest, HomeLocationMeasuresStationsFromANearGpsPosition) {
  ApplyLocationFixture("one.reg");
  g_NumCities = 2;  // the home location is index 0
  // Distances from the GPS position go through a replaceable function. This one uses the ordinary
  // formula, passes null for the bearing it does not need and widens the kilometres to a double.
  SetGpsDistanceFunction([](double lat1, double lon1, double lat2, double lon2) {
    float km = 0;
    GetDistanceAndBearing(lat1, lon1, lat2, lon2, &km, nullptr);
    return static_cast<double>(km);
  });
  g_gpsOptions.GPSOptions = NB_GPS_USE_FOR_NEARNESS;
  g_gpsOptions.GPSLatitude = 51.15;  // at the second station
  g_gpsOptions.GPSLongitude = 0.19;
  struct Case {
    int index;
    DWORD options;
    float heathrowKm;
    float gatwickKm;
  } cases[] = {
      {0, NB_GPS_USE_FOR_NEARNESS, 40.5f, 0.0f},  // home, GPS near: from the GPS position
      {0, 0, 0.0f, 40.5f},                        // GPS not used for nearness
      {1, NB_GPS_USE_FOR_NEARNESS, 0.0f, 40.5f},  // not the home location
  };
  for (const Case& c : cases) {
    g_gpsOptions.GPSOptions = c.options;
    CWeatherForecast city;
    // Index 1 has no CityCode2, so this code remains and both indexes read the same key. That
    // leaves the position in the list as the sole difference.
    city.CityCode = L"ABCD";  // kept where CityCode<index + 1> is missing
    city.listIndex = c.index;
    city.Load(false);
    // Stops the test before a missing station would be dereferenced below.
    ASSERT_GE(city.stationCount, 2);
    EXPECT_NEAR(city.GetStation(0)->distance, c.heathrowKm, 1.0f) << c.index << " " << c.options;
    EXPECT_NEAR(city.GetStation(1)->distance, c.gatwickKm, 1.0f) << c.index << " " << c.options;
  }
  // These options are global, so they are put back to keep later tests from measuring from
  // Gatwick.
  g_gpsOptions.GPSOptions = 0;
  g_gpsOptions.GPSLatitude = 0;
  g_gpsOptions.GPSLongitude = 0;
}

// Older settings are translated into the two source numbers during the load, and some of them are
// deleted from the registry on the way. A location that is switched off is left after its
// AutoUpdate value and keeps the defaults.
TEST_F(ForecastTest, LegacySourceRulesAndInactiveLocations) {
  ApplyLocationFixture("several.reg");
  g_NumCities = 5;
  // A null in the last two columns means that nothing is checked for that row, not that the value
  // is absent.
  struct Case {
    int index;
    const wchar_t* code;
    bool active;
    const wchar_t* name;
    int current, forecast;
    const wchar_t* keptLegacy;     // still there afterwards
    const wchar_t* deletedLegacy;  // deleted by the load
  } cases[] = {
      {0, L"AAAA", true, L"Alpha", 3, 0, nullptr, L"UseMETAR"},
      {1, L"BBBB", true, L"Bravo", 5, 1, L"AutoMETAR", L"UseMETAR"},
      {2, L"CCCC", true, L"Charlie", 5, 1, L"UseMETAR", nullptr},
      {3, L"DDDD", false, L"", 1, 1, nullptr, nullptr},
      {4, L"EEEE", true, L"Echo", 1, 1, nullptr, L"EnableForecast"},
  };
  for (const Case& c : cases) {
    // A new object for each row keeps the sources of one location from showing up in the next.
    CWeatherForecast city;
    LoadAt(city, c.index);
    EXPECT_STREQ(city.CityCode.GetBuffer(), c.code);
    EXPECT_EQ(city.AutoUpdate, c.active) << c.code;
    EXPECT_STREQ(city.CityName.GetBuffer(), c.name) << c.code;
    EXPECT_EQ(city.CurrentConditionsSource, c.current) << c.code;
    EXPECT_EQ(city.ForecastSource, c.forecast) << c.code;
    if (c.keptLegacy) {
      EXPECT_TRUE(HasValue(Key(c.code), c.keptLegacy)) << c.code;
    }
    if (c.deletedLegacy) {
      // The deletion makes the load change its own input: the next load of this key no longer
      // finds the older value and has to rely on what the first one left.
      EXPECT_FALSE(HasValue(Key(c.code), c.deletedLegacy)) << c.code;
    }
  }
  // The table holds one deleted name a row; these are the remaining ones.
  EXPECT_FALSE(HasValue(Key(L"AAAA"), L"AutoMETAR"));
  EXPECT_FALSE(HasValue(Key(L"AAAA"), L"EnableForecast"));
  EXPECT_FALSE(HasValue(Key(L"EEEE"), L"UseMETAR"));
  // DDDD was not read past AutoUpdate; read in full it has its values.
  CWeatherForecast delta;
  // Passing false reads past the switched-off AutoUpdate, which is how a location that is off can
  // still show its name and position.
  LoadAt(delta, 3, false);
  EXPECT_FALSE(delta.AutoUpdate);
  EXPECT_STREQ(delta.CityName.GetBuffer(), L"Delta");
  EXPECT_DOUBLE_EQ(delta.Latitude, 12.0);
}

// Records and stations are separate arrays joined by index. If records were numbered by the line
// in the registry, KCCC would look for its record at 2 while the station sits at 1.
TEST_F(ForecastTest, StationRecordsPairWithTheStationsAsLoaded) {
  ApplyLocationFixture("several.reg");
  g_NumCities = 5;
  CWeatherForecast c;
  LoadAt(c, 2);
  // The malformed second line is skipped, so the third line's station is station 1.
  ASSERT_EQ(c.stationCount, 2);
  EXPECT_STREQ(c.GetStation(0)->code, L"KAAA");
  EXPECT_STREQ(c.GetStation(1)->code, L"KCCC");
  ASSERT_TRUE(c.LoadWeatherData(false));
  EXPECT_TRUE(c.loaded);
  for (int i = 0; i < c.stationCount; ++i) {
    const CWeatherRecord* r = c.GetStationRecord(i);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->GetMetarText(), nullptr) << i;
    // A METAR report starts with the four letters of its station, so the text itself shows whose
    // record this is.
    EXPECT_EQ(std::wstring(r->GetMetarText()).substr(0, 4), std::wstring(c.GetStation(i)->code));
  }
  // Two stations were loaded, so index 2 is one past the end and gives null.
  EXPECT_EQ(c.GetStationRecord(2), nullptr);
  // Source 5 (from 9): the location's own record, which has no report here.
  EXPECT_EQ(c.GetActiveCurrentRecord(), &c.primaryRecord);
}

// Stored counts and indexes are not taken at face value. They are limited before they size an
// array or select a station.
TEST_F(ForecastTest, ActiveStationAndCountsAreBounded) {
  const std::wstring key = Key(L"BND");
  Put(kRoot, L"CityCode1", L"BND");
  Put(key, L"ICAOStation", L"AAAA|1|1|1|A");
  Put(key, L"ICAOStation1", L"BBBB|2|2|2|B");
  Put(key, L"ICAOStation2", L"CCCC|3|3|3|C");
  // The count promises 4294967295 lines but three exist, and three stations come out. The first
  // line has no number in its name and the next ones count from 1.
  PutDword(key, L"ICAOStations", 0xFFFFFFFF);  // far more lines than anyone writes
  Put(key, L"NumberOfMaps", L"100000");
  // With three stations a stored index up to 3 is kept as it is, and a larger one falls back to
  // the last station: 4 and 0xFFFFFFFF both become 2.
  struct Case {
    DWORD stored;
    int active;
  } cases[] = {{1, 1}, {3, 3}, {4, 2}, {0xFFFFFFFF, 2}};
  for (const Case& c : cases) {
    PutDword(key, L"ActiveICAOStation", c.stored);
    CWeatherForecast city;
    LoadAt(city, 0);
    EXPECT_EQ(city.stationCount, 3);
    EXPECT_EQ(city.ActiveICAOStation, c.active) << c.stored;
    EXPECT_EQ(city.NumberOfMaps, kMaxMapCount);
  }
  // The map count is stored as text and can be negative. It then becomes 0 and no map array is
  // made.
  Put(key, L"NumberOfMaps", L"-5");
  CWeatherForecast city;
  LoadAt(city, 0);
  EXPECT_EQ(city.NumberOfMaps, 0);
  EXPECT_EQ(city.maps, nullptr);
}

// A value that is present but unusable leaves the field alone, while a missing one sets the
// default. The fields are filled beforehand and Load is called without Reset, so the two outcomes
// can be told apart.
TEST_F(ForecastTest, UnparsableNumbersKeepTheirValueMissingOnesTakeDefaults) {
  const std::wstring key = Key(L"NUM");
  Put(kRoot, L"CityCode1", L"NUM");
  Put(key, L"Longitude", L"west");
  // The text "nan" can be read as a floating-point number, so it has to be refused by a check of
  // its own.
  Put(key, L"Latitude", L"nan");
  Put(key, L"TimeZoneID", L"x");
  CWeatherForecast c;
  c.listIndex = 0;
  c.Longitude = 3.0;
  c.Latitude = 4.0;
  c.TimeZoneID = 9;
  c.Elevation = 12.0f;
  c.Load(true);
  EXPECT_DOUBLE_EQ(c.Longitude, 3.0);
  EXPECT_DOUBLE_EQ(c.Latitude, 4.0);
  EXPECT_EQ(c.TimeZoneID, 9);
  // Nothing was stored for the elevation, so 12 is replaced by the default of -1000. The two
  // checks below are likewise defaults for missing values.
  EXPECT_FLOAT_EQ(c.Elevation, -1000.0f);  // missing
  EXPECT_EQ(c.HistoricalSource, 1);
  EXPECT_EQ(c.MaxICAOStations, 4);
}

// A code from the registry becomes part of a key path and of file names. Codes with separators,
// dots in a row, control characters, reserved names or too much length must be refused when loaded
// and again when a path is built.
TEST_F(ForecastTest, HostileCityCodesNameNoOtherKeyAndNoOutsideFile) {
  // Values that a load of such a key would delete if it reached them.
  const std::wstring targets[] = {L"SOFTWARE\\QORV\\Nimbrel\\..\\..\\Update",
                                  L"SOFTWARE\\QORV\\Update",
                                  L"SOFTWARE\\Update",
                                  L"SOFTWARE\\QORV\\Nimbrel\\Update",
                                  L"SOFTWARE\\QORV\\Nimbrel\\default",
                                  L"SOFTWARE\\QORV\\Nimbrel\\a\\b",
                                  L"SOFTWARE\\QORV\\Nimbrel\\a"};
  for (const std::wstring& t : targets) {
    // These two older settings are among those a load deletes. As long as they are still there at
    // the end, no load has reached the key.
    PutDword(t, L"UseMETAR", 0);
    PutDword(t, L"EnableForecast", 0);
  }
  // One character more than the 64 that are accepted further down.
  const std::wstring longCode(65, L'A');
  // The three words hold nothing but letters and are refused as whole names. Registry key names
  // ignore case, so "update" would open the same key as "Update".
  const wchar_t* hostile[] = {L"..\\..\\Update", L"a/b",         L"x..y",    L"tab\tcode",    L"ctl\x7f",
                              L"update",         L"Earthquakes", L"DEFAULT", longCode.c_str()};
  for (const wchar_t* code : hostile) {
    EXPECT_FALSE(IsSafeCityCode(code));
    Put(kRoot, L"CityCode1", code);
    CWeatherForecast c;
    c.listIndex = 0;
    c.Load(true);
    // A refused code is emptied, and the location works on the key "Dummy" from then on, so later
    // writes have a harmless place to go.
    EXPECT_TRUE(c.CityCode.IsEmpty());
    EXPECT_STREQ(c.GetRegistryKey(), L"SOFTWARE\\QORV\\Nimbrel\\Dummy");
    // Directly set, the code is refused by the key and file builders as well.
    c.CityCode = code;
    const wchar_t* key = c.GetRegistryKey();  // cached from before
    EXPECT_STREQ(key, L"SOFTWARE\\QORV\\Nimbrel\\Dummy");
    // The object above answers from its cached key, which would hide a missing check. This one has
    // no key yet and must test the code while building it.
    CWeatherForecast fresh;
    fresh.CityCode = code;
    EXPECT_STREQ(fresh.GetRegistryKey(), L"SOFTWARE\\QORV\\Nimbrel\\Dummy");
    CNBMapImage map;
    map.SetKey(&c, 0);
    EXPECT_STREQ(map.GetKeyPath(), L"SOFTWARE\\QORV\\Nimbrel\\Dummy\\Map0");
    map.DisplayZoom = 2.0;
    // Actually writes through the key, so the check after the loop can show that no Map0 appeared
    // under the target keys.
    ASSERT_TRUE(map.SaveDisplaySettings());
    for (const CSharedString& name :
         {map.GetFileName(nullptr, nullptr, L"jpg", 3), map.GetThumbnailFileName(nullptr),
          c.GetThumbnailFileName(g_paths.CachePath)}) {
      const std::filesystem::path host = plat::DevicePathToHost(name.GetBuffer());
      // The parent folder must be the cache itself. A code that brought its own separators or ".."
      // would give another parent.
      EXPECT_EQ(host.parent_path(), plat::DevicePathToHost(g_paths.CachePath)) << name.GetBuffer();
    }
  }
  for (const std::wstring& t : targets) {
    EXPECT_TRUE(HasValue(t, L"UseMETAR")) << t;
    EXPECT_TRUE(HasValue(t, L"EnableForecast")) << t;
    EXPECT_FALSE(HasValue(t + L"\\Map0", L"DisplayZoom")) << t;
  }
  // The refusal is also logged under the name of the value that held the code. The log is switched
  // on in SetUp.
  EXPECT_NE(ReadLog().find(L"CWeatherForecast::Load - CityCode1 is not usable as a key or file name"),
            std::wstring::npos);
  // Plain codes pass, with blanks trimmed before they name the key.
  EXPECT_TRUE(IsSafeCityCode(L"UKXX0085"));
  EXPECT_TRUE(IsSafeCityCode(std::wstring(64, L'B').c_str()));
  EXPECT_TRUE(IsSafeCityCode(L"St. Ives"));
  // The blanks are cut off before the key is built, so the padded code leads to the same key as
  // plain EGLL.
  Put(kRoot, L"CityCode1", L"  EGLL  ");
  CWeatherForecast c;
  c.listIndex = 0;
  c.Load(true);
  EXPECT_STREQ(c.GetRegistryKey(), L"SOFTWARE\\QORV\\Nimbrel\\EGLL");
}

// The location's own record is separate from the station records, so a clear that just walked
// through the stations would leave it filled when there are none.
TEST_F(ForecastTest, ClearWeatherDataClearsThePrimaryRecordWithoutStations) {
  CWeatherForecast c;
  c.primaryRecord.temperature.Set(20.0, 0);
  c.primaryRecord.valid = true;
  c.stamps[kStampForecast] = kNow;
  c.sunrise = kNow;
  c.loaded = true;
  c.ActiveICAOStation = 3;
  ASSERT_EQ(c.stationCount, 0);
  c.ClearWeatherData();
  EXPECT_FALSE(c.primaryRecord.valid);
  EXPECT_FALSE(c.primaryRecord.temperature.IsValid());
  // Cleared stamps go to midnight on 1 January 2000, a valid date that is older than real data.
  // The sun times go to zero instead, which marks them as not yet computed.
  EXPECT_EQ(c.stamps[kStampForecast].wYear, 2000);
  EXPECT_EQ(c.stamps[kStampForecast].wMonth, 1);
  EXPECT_EQ(c.stamps[kStampForecast].wDay, 1);
  EXPECT_EQ(c.stamps[kStampForecast].wHour, 0);
  EXPECT_EQ(c.sunrise.wYear, 0);
  EXPECT_FALSE(c.loaded);
  EXPECT_EQ(c.ActiveICAOStation, 0);
}

// Views keep record pointers between paints and compare the load count to know they still hold.
TEST_F(ForecastTest, LoadCountMovesWheneverTheRecordsMayHaveMoved) {
  ApplyLocationFixture("several.reg");
  g_NumCities = 5;
  CWeatherForecast c;
  LoadAt(c, 2);
  // The count is compared for a difference, not for a certain step, so a load may raise it more
  // than once.
  std::uint64_t seen = c.GetLoadCount();
  ASSERT_TRUE(c.LoadWeatherData(false));
  EXPECT_NE(c.GetLoadCount(), seen);
  seen = c.GetLoadCount();
  // Already loaded: nothing changes.
  ASSERT_TRUE(c.LoadWeatherData(true));
  EXPECT_EQ(c.GetLoadCount(), seen);
  c.SortWeatherData();
  // Sorting changes which record stands at which place, so pointers kept from before may now show
  // another record.
  EXPECT_NE(c.GetLoadCount(), seen);
  seen = c.GetLoadCount();
  c.ClearWeatherData();
  EXPECT_NE(c.GetLoadCount(), seen);
  // Another object never repeats a value, even one made where this one was.
  const std::uint64_t last = c.GetLoadCount();
  auto later = std::make_unique<CWeatherForecast>();
  EXPECT_NE(later->GetLoadCount(), last);
}

// Adding a station also makes room for its record. The records already filled must come through
// that, and a code that is present already must not get a second entry.
TEST_F(ForecastTest, AddStationKeepsOnePerCodeAndTheValidRecords) {
  CWeatherForecast c;
  CICAOStation s;
  ASSERT_TRUE(s.Parse(L"EGLL|0.45|51.48|25|London Heathrow"));
  c.AddICAOStation(s);
  // Marks the first record, so it can be recognised after the other stations have been added.
  c.stationRecords[0].temperature.Set(18.0, 0);
  c.stationRecords[0].valid = true;
  c.AddICAOStation(s);
  // "EGL " shares its first three letters with EGLL but is a different code. A comparison that
  // stopped at the shorter text would drop it.
  ASSERT_TRUE(s.Parse(L"EGL |0.45|51.48|25|Shorter"));
  c.AddICAOStation(s);
  ASSERT_EQ(c.stationCount, 2);
  EXPECT_TRUE(c.GetStationRecord(0)->valid);
  EXPECT_DOUBLE_EQ(c.GetStationRecord(0)->temperature.value, 18.0);
  EXPECT_FALSE(c.GetStationRecord(1)->valid);
  // Offers 200 more codes, K000 to K199, all different, so the limit alone stops the count. What
  // is over the limit is dropped without moving the count.
  for (int i = 0; i < 200; ++i) {
    wchar_t line[32];
    swprintf(line, 32, L"K%03d|1|1|1|x", i);
    ASSERT_TRUE(s.Parse(line));
    c.AddICAOStation(s);
  }
  EXPECT_EQ(c.stationCount, kMaxStationCount);
  c.FreeStations();
  EXPECT_EQ(c.stationCount, 0);
  EXPECT_EQ(c.GetStation(0), nullptr);
}

// Adds the zone in hours, fractions included: 5:45 plus 5.5 hours is 11:15. Two rows cross
// midnight, one of them into the next year. Zones of 14 and -14 hours and NaN leave the time
// unchanged; NaN compares false with everything, so a plain "greater than" test would not catch
// it.
TEST_F(ForecastTest, LocationTime) {
  struct Case {
    float zone;
    SYSTEMTIME utc, local;
  } cases[] = {
      {5.5f, At(2009, 7, 12, 5, 45), At(2009, 7, 12, 11, 15)},
      {-3.5f, At(2009, 7, 12, 2, 10), At(2009, 7, 11, 22, 40)},
      {9.75f, At(2009, 12, 31, 20, 30), At(2010, 1, 1, 6, 15)},
      {14.0f, At(2009, 7, 12, 5, 45), At(2009, 7, 12, 5, 45)},
      {-14.0f, At(2009, 7, 12, 5, 45), At(2009, 7, 12, 5, 45)},
      {NAN, At(2009, 7, 12, 5, 45), At(2009, 7, 12, 5, 45)},
  };
  for (const Case& c : cases) {
    CWeatherForecast city;
    city.Timezone = c.zone;
    SYSTEMTIME t = c.utc;
    city.ToLocationTime(&t);
    EXPECT_EQ(t.wYear, c.local.wYear) << c.zone;
    EXPECT_EQ(t.wMonth, c.local.wMonth) << c.zone;
    EXPECT_EQ(t.wDay, c.local.wDay) << c.zone;
    EXPECT_EQ(t.wHour, c.local.wHour) << c.zone;
    EXPECT_EQ(t.wMinute, c.local.wMinute) << c.zone;
  }
}

// Sun times are computed on the first question and kept in location time, so the UTC argument is
// shifted by the zone before it is compared. Without a sunrise, the polar rules decide.
TEST_F(ForecastTest, DayAndNight) {
  CWeatherForecast c;
  c.CityCode = L"LON";
  c.Latitude = 51.48;
  c.Longitude = 0.45;
  c.Timezone = 1.0f;
  // London in July: sunrise near 04:55 and sunset near 21:15 local (UTC+1).
  struct Case {
    SYSTEMTIME utc;
    bool day;
  } cases[] = {
      {At(2009, 7, 12, 12, 0), true},  {At(2009, 7, 12, 2, 0), false},  // 03:00 local
      {At(2009, 7, 12, 21, 0), false},                                  // 22:00 local
      {At(2009, 7, 15, 12, 0), true},  // three days ahead: today's sun times, time of day only
      {At(2009, 7, 15, 22, 0), false},
  };
  for (const Case& k : cases) EXPECT_EQ(c.IsDaytime(&k.utc), k.day) << k.utc.wDay << " " << k.utc.wHour;
  EXPECT_EQ(c.sunrise.wDay, 12);  // computed once, for the first query's date
  // Compares minutes of the day, 4:55 being 295, and allows 20 minutes for the approximation.
  EXPECT_NEAR(c.sunrise.wHour * 60 + c.sunrise.wMinute, 4 * 60 + 55, 20);
  EXPECT_NEAR(c.sunset.wHour * 60 + c.sunset.wMinute, 21 * 60 + 15, 20);

  // Polar day and night from the solar noon rule.
  CWeatherForecast polar;
  // At 78 degrees north the sun stays up through a July midnight. There is no sunrise to store, so
  // its year remains 0.
  polar.Latitude = 78.0;
  polar.Longitude = -15.0;
  SYSTEMTIME midnight = At(2009, 7, 12, 0, 0);
  EXPECT_TRUE(polar.IsDaytime(&midnight));
  EXPECT_EQ(polar.sunrise.wYear, 0);
  CWeatherForecast winter;
  winter.Latitude = 78.0;
  SYSTEMTIME december = At(2009, 12, 12, 12, 0);
  // The opposite case: in December it is night at this latitude even at noon.
  EXPECT_FALSE(winter.IsDaytime(&december));

  // The clock stands at 12:00 UTC: day, so the first check at night time flips once.
  c.isDay = false;
  EXPECT_TRUE(c.CheckDayNightChange());
  EXPECT_TRUE(c.isDay);
  EXPECT_FALSE(c.CheckDayNightChange());
  EXPECT_NE(ReadLog().find(L"Day/Night change for LON - now day time"), std::wstring::npos);
}

TEST_F(ForecastTest, DayAndNightJustInsideThePolarLimit) {
  // Between about 65.9 and 66.4 degrees the sun may neither rise nor set, though no polar rule
  // applies yet: the side the hour angle fails on decides. At 65.8 it still dips below the
  // horizon for some minutes around midnight in June; beyond 66.4 the polar summer rule holds.
  struct Case {
    double latitude;
    int month;
    int hour;  // UTC = location time here
    bool day;
  } cases[] = {
      {65.8, 6, 0, false},  {65.8, 6, 12, true},   {65.8, 12, 0, false}, {65.8, 12, 12, true},
      {66.0, 6, 0, true},   {66.0, 6, 12, true},   {66.0, 12, 0, false}, {66.0, 12, 12, true},
      {66.4, 6, 0, true},   {66.4, 6, 12, true},   {66.4, 12, 0, false}, {66.4, 12, 12, true},
      {67.0, 6, 0, true},   {67.0, 6, 12, true},   {67.0, 12, 0, false}, {67.0, 12, 12, false},
      {-66.0, 12, 0, true}, {-66.0, 12, 12, true}, {-66.0, 6, 0, false}, {-66.0, 6, 12, true},
  };
  for (const Case& k : cases) {
    // A new object for each row, because the sun times are computed once per object and would
    // otherwise stem from the row before.
    CWeatherForecast c;
    c.Latitude = k.latitude;
    const SYSTEMTIME utc = At(2009, k.month, 21, k.hour, 0);
    EXPECT_EQ(c.IsDaytime(&utc), k.day) << k.latitude << " month " << k.month << " " << k.hour << ":00";
  }
}

// Longitude has to lie within 180 degrees and latitude within 90, on both sides of zero. If one of
// them fails, both become 0: longitude 10 is fine by itself but goes when the latitude is 91.
TEST_F(ForecastTest, APositionOffTheEarthIsNoPosition) {
  struct Case {
    const wchar_t* longitude;
    const wchar_t* latitude;
  } cases[] = {{L"1e12", L"50"}, {L"-1e16", L"50"}, {L"1e300", L"-1e300"}, {L"10", L"91"}, {L"180.5", L"0"}};
  for (const Case& k : cases) {
    const std::wstring key = Key(L"FAR");
    Put(kRoot, L"CityCode1", L"FAR");
    Put(key, L"Longitude", k.longitude);
    Put(key, L"Latitude", k.latitude);
    CWeatherForecast c;
    LoadAt(c, 0, false);
    EXPECT_DOUBLE_EQ(c.Longitude, 0.0) << k.longitude;
    EXPECT_DOUBLE_EQ(c.Latitude, 0.0) << k.latitude;
    const SYSTEMTIME now = At(2009, 7, 12, 12, 0);
    c.IsDaytime(&now);
    // A solar noon with a year shows that the calculation still gave a date after the position was
    // refused.
    EXPECT_NE(c.solarNoon.wYear, 0) << k.longitude;
  }
  // The edges are places.
  Put(Key(L"FAR"), L"Longitude", L"-180");
  Put(Key(L"FAR"), L"Latitude", L"90");
  CWeatherForecast edge;
  LoadAt(edge, 0, false);
  EXPECT_DOUBLE_EQ(edge.Longitude, -180.0);
  EXPECT_DOUBLE_EQ(edge.Latitude, 90.0);
}

// The world map has one address for normal and one for high resolution screens. The stored one has
// to be recognised as either, since the screen setting can change after the address was saved.
TEST_F(ForecastTest, WorldMapAddressMatchesBothSizes) {
  CWeatherForecast c;
  c.CityCode = L"W";
  const std::wstring key = Key(L"W");
  Put(kRoot, L"CityCode1", L"W");
  Put(key, L"NumberOfMaps", L"3");
  Put(key + L"\\Map0", L"RadarImageURL", L"http://radar.example.invalid/local.jpg");
  // The high resolution address sits on the last of three maps, with another picture on Map0 and
  // no address on Map1, so the search has to pass over both.
  Put(key + L"\\Map2", L"RadarImageURL", NB_WORLD_MAP_URL_HIGH_DPI);
  c.listIndex = 0;
  c.Load(true);
  g_isHighDpi = false;
  EXPECT_EQ(c.FindWorldMapImage(), 2);
  g_isHighDpi = true;
  EXPECT_EQ(c.FindWorldMapImage(), 2);
  // The maps hold the address as it was when loaded, so the new text takes effect with the Load
  // below. It belongs to neither size, and -1 reports that no map matches.
  Put(key + L"\\Map2", L"RadarImageURL", L"http://maps.example.invalid/world/");
  c.Load(true);
  EXPECT_EQ(c.FindWorldMapImage(), -1);
}

}  // namespace
}  // namespace nbtest
