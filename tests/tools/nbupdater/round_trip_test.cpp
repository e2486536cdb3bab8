// The updater's output read back by the system's own loaders.
#include <gtest/gtest.h>

#include <cmath>
#include <cwctype>
#include <fstream>

#include "core/date_time.h"
#include "core/nb_paths.h"
#include "core/registry_access.h"
#include "core/update_options.h"
#include "core/updater_contract.h"
#include "platform/imaging/imaging.h"
#include "tests/support/system_time.h"
#include "tests/tools/nbupdater/updater_fixture.h"
#include "weatherdata/earthquake_list.h"
#include "weatherdata/location_list.h"
#include "weatherdata/notification_event.h"
#include "weatherdata/weather_forecast.h"

namespace {

using nbtest::DemoDeviceTest;

// Runs the updater as a child process on a temporary device, then reads its registry values and
// image files back through the location, forecast, earthquake and notification code. The fixture
// pins the clock for both processes and replaces two services of the location list with stubs, so
// loading starts no updater and does not sleep through them. After each updater run the registry
// store is closed before anything is read, either by LoadAll or directly by the test. Value reads
// the stored text itself where a test must know whether a value is present.
bool NoUpdater(const wchar_t*) { return false; }
void NoSleep(DWORD) {}

bool EndsWithJpg(const std::wstring& path) {
  // Without this check a short path would make size() - 4 wrap to a huge unsigned offset, and
  // substr would throw.
  if (path.size() < 4) return false;
  std::wstring tail = path.substr(path.size() - 4);
  for (wchar_t& c : tail) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return tail == L".jpg";
}

// Decodes the file; a ".jpg" must also be JPEG data, whatever the decoder would accept.
bool Decodes(const std::wstring& devicePath, int* width = nullptr) {
  const std::filesystem::path host = plat::DevicePathToHost(devicePath);
  plat::DecodedImage image;
  if (plat::DecodeImageFile(host, &image) != plat::DecodeResult::Ok) return false;
  if (width) *width = image.width;
  // The checks in this branch record failures but leave the return value alone, so a PNG named
  // ".jpg" fails the test even though the function still returns true.
  if (EndsWithJpg(devicePath)) {
    std::ifstream in(host, std::ios::binary);
    unsigned char head[3] = {};
    in.read(reinterpret_cast<char*>(head), 3);
    // JPEG data starts with the bytes FF D8 FF. A file shorter than three bytes puts the stream in
    // a failed state, which also fails this check.
    EXPECT_TRUE(in && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) << "not JPEG data: " << host;
    EXPECT_EQ(image.format, plat::ImageFormat::Jpeg) << host;
  }
  return image.width > 0 && image.height > 0;
}

// A missing value and a stored empty string both come back as L"", which the tests below read as
// "not there". The text arrives in a new[] buffer that belongs to the caller, so it is copied
// before it is freed.
std::wstring Value(const wchar_t* key, const wchar_t* name) {
  wchar_t* text = nullptr;
  if (!RegReadString(HKEY_CURRENT_USER, key, name, &text)) return L"";
  std::wstring value = text;
  delete[] text;
  return value;
}

class RoundTripTest : public DemoDeviceTest {
 protected:
  void SetUp() override {
    DemoDeviceTest::SetUp();
    // This has to follow the base SetUp, which unsets NIMBREL_DEMO_CLOCK. The two arguments must
    // name the same moment, one for this process and one for the updaters, or the ages compared
    // below would be wrong.
    FixClock(nbtest::MakeSystemTime(2026, 7, 14, 9, 35), "2026/07/14 09:35:00");
    LocationListServices services;
    services.startUpdater = &NoUpdater;
    services.sleep = &NoSleep;
    SetLocationListServices(services);
  }
  // The locations go first, while the stubs and the device folder still exist; the base class then
  // deletes the folder. The services are global, so the defaults are put back for whatever test
  // runs next in this process.
  void TearDown() override {
    ShutdownLocations();
    SetLocationListServices(LocationListServices{});
    DemoDeviceTest::TearDown();
  }

  // Closing the store makes the next access open it again, so this process sees what the updater
  // wrote. The lock covers both clearing and loading, so nobody who takes it can find a
  // half-filled list.
  void LoadAll() {
    plat::CloseRegistryStore();
    g_paths.Load();
    g_updateOptions.Load();
    CAutoLock lock(&g_csLocations);
    ClearLocationData();
    LoadCityIDs();
  }
};

TEST_F(RoundTripTest, EveryLocationLoadsFreshWithAllItsData) {
  ASSERT_EQ(RunUpdater(NB_SW_CONFIGUREDEFAULTLOCATIONS), 0);
  ASSERT_EQ(RunUpdater(L"/manualdownload 99"), 0);
  LoadAll();
  SYSTEMTIME now{};
  GetSystemTime(&now);
  // Held to the end of the test, because g_Cities and the pointers taken from it are used
  // throughout.
  CAutoLock lock(&g_csLocations);
  ASSERT_EQ(g_NumCities, 6);
  EXPECT_EQ(GetHomeCityIndex(), 0);
  int alerts = 0, messages = 0, radar = 0;
  for (int i = 0; i < g_NumCities; ++i) {
    CWeatherForecast* city = g_Cities[i];
    ASSERT_NE(city, nullptr);
    SCOPED_TRACE(static_cast<const wchar_t*>(city->CityCode));
    city->LoadWeatherData(false);
    EXPECT_TRUE(IsCityActive(i));
    EXPECT_TRUE(city->HasPosition());
    EXPECT_GT(std::wcslen(city->CityName), 0u);

    ASSERT_GE(city->stationCount, 3);
    ASSERT_LE(city->stationCount, 6);
    for (int s = 0; s < city->stationCount; ++s) {
      const CWeatherRecord* r = city->GetStationRecord(s);
      ASSERT_NE(r, nullptr);
      EXPECT_TRUE(r->valid && r->temperature.IsValid());
      ASSERT_NE(r->GetMetarText(), nullptr);
      // A METAR report begins with its station's four-letter code, so this catches a report stored
      // under the wrong station.
      EXPECT_EQ(std::wstring(r->GetMetarText()).substr(0, 4), std::wstring(city->GetStation(s)->code));
      EXPECT_NE(r->GetTafText(), nullptr)
          << "a TAF older than two days or without its issue group is dropped";
      EXPECT_LT(city->GetStation(s)->distance, 150.0f);
    }
    EXPECT_TRUE(city->primaryRecord.valid);
    ASSERT_NE(city->GetActiveCurrentRecord(), nullptr);

    int timed = 0, days = 0;
    // The list mixes timed periods with whole-day records, and hasTime separates them. NextFrom is
    // not told the current record, so the list itself keeps the position; a second walk of the
    // same list inside this loop would disturb it.
    for (CWeatherRecord* p = city->forecast.FindFirstFrom(nullptr); p; p = city->forecast.NextFrom(nullptr))
      (p->hasTime ? timed : days)++;
    EXPECT_GE(timed, 40);
    EXPECT_EQ(days, 7);
    int months = 0;
    for (CWeatherRecord* p = city->historical.FindFirstFrom(nullptr); p;
         p = city->historical.NextFrom(nullptr))
      months += p->IsClimate() ? 1 : 0;
    EXPECT_EQ(months, 12);

    EXPECT_EQ(city->GetCurrentConditionsState(now, true), 1);
    EXPECT_EQ(city->GetForecastState(now), 1);
    EXPECT_EQ(city->GetHistoricalState(now), 1);
    EXPECT_EQ(city->GetImagesState(now), 1);
    EXPECT_FALSE(city->IsThereAlreadyNewerDataAvailableWhichWeHaveNotLoaded());

    ASSERT_GE(city->NumberOfMaps, 2);
    radar += city->radarMapCount;
    for (int m = 0; m < city->NumberOfMaps; ++m) {
      CNBMapImage* map = city->GetMap(m);
      ASSERT_NE(map, nullptr);
      EXPECT_TRUE(city->IsMapEnabled(m));
      EXPECT_TRUE(map->IsCalibrated());
      // A map that is not animated has one picture, frame 0, so its AnimateTotalImages is not
      // consulted.
      const int frames = map->Animate ? map->AnimateTotalImages : 1;
      for (int f = 0; f < frames; ++f) {
        EXPECT_TRUE(Decodes(std::wstring(map->GetFileName(nullptr, nullptr, L"jpg", f)))) << "frame " << f;
        EXPECT_TRUE(Decodes(std::wstring(map->GetFileName(nullptr, L"thumb", L"bmp", f))))
            << "thumbnail " << f;
      }
      EXPECT_TRUE(Decodes(std::wstring(map->GetThumbnailFileName(nullptr)))) << "current thumbnail";
      // The place itself lies inside its radar picture.
      if (map->DisplayRadarImage) {
        const POINT at = map->LatLongToPixel(city->Latitude, city->Longitude, nullptr);
        EXPECT_NEAR(at.x, 120, 2);
        EXPECT_NEAR(at.y, 120, 2);
      }
    }
    EXPECT_TRUE(Decodes(std::wstring(city->GetThumbnailFileName(g_paths.CachePath))));
    // Alerts and messages as the location reads them.
    const std::wstring alert = city->GetAlertMsg(0).GetBuffer() ? city->GetAlertMsg(0).GetBuffer() : L"";
    const CSharedString forecastAlert = city->GetAlertForecastMsg(false, 0x400000);
    EXPECT_EQ(forecastAlert.GetBuffer() ? std::wstring(forecastAlert.GetBuffer()) : std::wstring(), alert)
        << "the forecast alert carries its expiry and flag";
    alerts += alert.empty() ? 0 : 1;
    const CSharedString user = city->GetUserMsg(0);
    messages += user.GetBuffer() && user.GetBuffer()[0] ? 1 : 0;
    for (int s = 0; s < city->stationCount; ++s) {
      const CSharedString report = city->GetAlertCurrentMsg(s, nullptr, -1);
      // The number is padded to two digits: station 3 is read from AlertCurrentMsg03.
      const std::wstring stored =
          Value(city->GetRegistryKey(), plat::FormatString(L"AlertCurrentMsg%02d", s).c_str());
      // Only presence is compared, as 1 or 0, not the wording of the two texts.
      EXPECT_EQ(report.GetBuffer() && report.GetBuffer()[0] ? 1 : 0, stored.empty() ? 0 : 1)
          << "a fresh station report shows its alert";
    }
    SYSTEMTIME expiry{};
    if (!alert.empty()) {
      ASSERT_TRUE(
          ParseDateTime(Value(city->GetRegistryKey(), L"AlertForecastMsgExpiryUTC").c_str(), &expiry));
      // The expiry is passed first, so a positive result means it lies after now; the earthquake
      // check further down passes now first to get an age.
      EXPECT_GT(HoursBetween(&expiry, &now), 1.0f);
    }
  }
  // This is the total over all six locations; the loop does not check how many each one
  // contributes.
  EXPECT_EQ(radar, 6);
  EXPECT_GT(alerts, 0) << "this seed and clock give at least one alert";
  EXPECT_GT(messages, 0) << "and at least one user message";

  CSharedString world;
  int location = -1, map = -1;
  ASSERT_TRUE(FindWorldMapImageFile(&world, &location, &map));
  EXPECT_EQ(location, 0);
  int width = 0;
  EXPECT_TRUE(Decodes(std::wstring(world), &width));
  EXPECT_EQ(width, 640);

  {
    CEarthquakeListReader quakes(g_earthquakes);
    ASSERT_EQ(quakes.GetCount(), 100);
    for (int q = 0; q < quakes.GetCount(); ++q) {
      const CEarthquake* e = quakes.GetAt(q);
      EXPECT_FALSE(e->IsInvalid()) << q;
      EXPECT_GT(std::wcslen(e->nearestPlaceCode), 0u) << q;
      // Seven days, which is 168 hours.
      EXPECT_LE(HoursBetween(&now, &e->time), 7 * 24.0f);
    }
  }
  SYSTEMTIME quakeStamp{};
  GetEarthquakeDownloadTimeStamp(&quakeStamp);
  // The pinned clock keeps running while the updater works, so the stamp cannot be expected to
  // match exactly; 0.1 hours allows six minutes either way.
  EXPECT_LT(std::fabs(HoursBetween(&now, &quakeStamp)), 0.1f);

  LoadNotificationEvents();
  CNotificationEvent shown;
  ASSERT_TRUE(CopyEventToShow(&shown));
  EXPECT_GT(std::wcslen(shown.text), 0u);
}

// A second download replaces what the first wrote, stale numbered values included.
TEST_F(RoundTripTest, SecondDownloadLeavesNoStaleValues) {
  ASSERT_EQ(RunUpdater(NB_SW_CONFIGUREDEFAULTLOCATIONS), 0);
  ASSERT_EQ(RunUpdater(L"/manualdownload 99"), 0);
  const std::wstring key = NB_REG_KEY L"\\GBLON";
  // Ends as the first free forecast number. If the updater wrote WD000 to WD046, this is 47, and
  // the stale values planted below are WD047 and WD48.
  int forecast = 0;
  while (!Value(key.c_str(), plat::FormatString(L"WD%03d", forecast).c_str()).empty()) ++forecast;
  // Values an older run with more periods or stations would have left.
  for (const wchar_t* name : {L"MD009", L"TD9", L"HD012"})
    ASSERT_TRUE(RegCreateWriteString(key.c_str(), name, L"x"));
  ASSERT_TRUE(
      RegCreateWriteString(key.c_str(), plat::FormatString(L"WD%03d", forecast).c_str(), L"2020/1/1|1|1"));
  // Written without padding, unlike the value before it, so the updater has to clear both
  // spellings of a number.
  ASSERT_TRUE(
      RegCreateWriteString(key.c_str(), plat::FormatString(L"WD%d", forecast + 1).c_str(), L"2020/1/1|1|1"));
  // The list holds 100 earthquakes numbered from 0000, so 0100 is the first number past its end.
  ASSERT_TRUE(RegCreateWriteString(NB_REG_KEY L"\\Earthquakes", L"0100", L"20200101000000:1:1:1:5:OLD"));
  // Closed before the updater starts, so that the child process finds the planted values in the
  // store.
  plat::CloseRegistryStore();

  ASSERT_EQ(RunUpdater(L"/manualdownload 99"), 0);
  plat::CloseRegistryStore();
  EXPECT_EQ(Value(key.c_str(), L"MD009"), L"");
  EXPECT_EQ(Value(key.c_str(), L"TD9"), L"");
  EXPECT_EQ(Value(key.c_str(), L"HD012"), L"");
  EXPECT_EQ(Value(key.c_str(), plat::FormatString(L"WD%03d", forecast).c_str()), L"");
  EXPECT_EQ(Value(key.c_str(), plat::FormatString(L"WD%d", forecast + 1).c_str()), L"");
  EXPECT_EQ(Value(NB_REG_KEY L"\\Earthquakes", L"0100"), L"");
  // Guards against an empty pass: the checks above would also succeed if the download had removed
  // everything and written nothing.
  EXPECT_NE(Value(key.c_str(), L"WD000"), L"");
}

// What the switches that clear or add leave behind.
TEST_F(RoundTripTest, ClearAndAddSwitches) {
  ASSERT_EQ(RunUpdater(NB_SW_CONFIGUREDEFAULTLOCATIONS), 0);
  ASSERT_EQ(RunUpdater(L"/manualdownload 99"), 0);
  const std::wstring london = NB_REG_KEY L"\\GBLON", tokyo = NB_REG_KEY L"\\JPTYO";
  const std::filesystem::path frame =
      plat::DevicePathToHost(L"\\program files\\qorv\\nimbrel\\cache\\GBLON-0-3.jpg");
  // The picture has to exist now, or its absence after /clearmap would prove nothing.
  ASSERT_TRUE(std::filesystem::exists(frame));

  ASSERT_EQ(RunUpdater(L"/clearweather 0"), 0);
  plat::CloseRegistryStore();
  EXPECT_EQ(Value(london.c_str(), L"WD000"), L"");
  EXPECT_EQ(Value(london.c_str(), L"MDC"), L"");
  EXPECT_EQ(Value(london.c_str(), L"ForecastDownloadTimeStamp"), L"");
  // Clearing the weather leaves the images alone; their stamp goes only with /clearmap below.
  EXPECT_NE(Value(london.c_str(), L"ImageDownloadTimeStamp"), L"");
  EXPECT_NE(Value(tokyo.c_str(), L"WD000"), L"") << "only the named location";
  EXPECT_EQ(Value(london.c_str(), L"CityName"), L"London") << "the identity stays";

  ASSERT_EQ(RunUpdater(L"/clearmap 0"), 0);
  plat::CloseRegistryStore();
  EXPECT_FALSE(std::filesystem::exists(frame));
  EXPECT_EQ(Value(london.c_str(), L"ImageDownloadTimeStamp"), L"");

  ASSERT_EQ(RunUpdater(L"/clearearthquakes"), 0);
  plat::CloseRegistryStore();
  EXPECT_EQ(Value(NB_REG_KEY L"\\Earthquakes", L"0000"), L"");

  // Near Paris: the known city; in the middle of the Pacific: a made-up place with stations.
  ASSERT_EQ(RunUpdater(L"/addlocationclosettothesecoordinates 48.9 -2.3"), 0);
  // Longitudes count west as positive here: Paris, about 2.3 degrees east, is given as -2.3. So
  // 140.25 means 140.25 west, in the Pacific, and not the same figure east, which is in Australia.
  ASSERT_EQ(RunUpdater(L"/addlocationclosettothesecoordinates -20.5 140.25"), 0);
  ASSERT_EQ(RunUpdater(L"/addlocationclosettothesecoordinates 48.9 -2.3"), 0) << "added once only";
  LoadAll();
  CAutoLock lock(&g_csLocations);
  // Six default locations plus Paris and the sea place; the repeated Paris call adds none. New
  // locations go to the end of the list, hence indexes 6 and 7 below.
  ASSERT_EQ(g_NumCities, 8);
  EXPECT_STREQ(g_Cities[6]->CityCode, L"FRPAR");
  CWeatherForecast* sea = g_Cities[7];
  EXPECT_TRUE(IsSafeCityCode(sea->CityCode));
  EXPECT_TRUE(sea->HasPosition());
  EXPECT_EQ(sea->stationCount, 3);
  sea->LoadWeatherData(false);
  SYSTEMTIME now{};
  GetSystemTime(&now);
  EXPECT_EQ(sea->GetForecastState(now), 1) << "an added location is downloaded at once";
}

}  // namespace
