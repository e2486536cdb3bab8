// The location loaders over a hostile store: the location list, each location's identity,
// stations, maps and weather values, sun times and the earthquakes, read from a store filled
// either from fuzzed .reg text (first byte even) or from raw fuzzed rows written straight into
// the store file (first byte odd), as another program could. The store lives in a temporary
// device root of its own.
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/core_profile.h"
#include "fuzz/fuzz_text.h"
#include "platform/registry/names.h"
#include "platform/registry/registry.h"
#include "platform/sys/device_root.h"
#include "platform/sys/system_time.h"
#include "platform/sys/utf.h"
#include "tools/nbreg/reg_file.h"
#include "weatherdata/earthquake_list.h"
#include "weatherdata/location_list.h"
#include "weatherdata/weather_forecast.h"

namespace {

// Names the loaders read, so that raw rows meet them often.
const char* const kNames[] = {
    "SOFTWARE",
    "QORV",
    "Nimbrel",
    "CityCode1",
    "CityCode2",
    "HomeCity",
    "AutoUpdate",
    "CityName",
    "CityCountry",
    "Longitude",
    "Latitude",
    "Elevation",
    "Timezone",
    "TimeZoneID",
    "TimeZoneName",
    "CurrentConditionsSource",
    "ForecastSource",
    "HistoricalSource",
    "ICAOStations",
    "MaxICAOStations",
    "ICAOStation",
    "ICAOStation1",
    "ActiveICAOStation",
    "NumberOfMaps",
    "Map0",
    "RadarImageURL",
    "DisplayRadarImage",
    "MD",
    "MD0",
    "MDC",
    "TD0",
    "FD000",
    "FD001",
    "HD000",
    "Earthquakes",
    "0000",
    "0001",
    "EarthquakeDownloadTimeStamp",
    "UseMETAR",
    "AutoMETAR",
    "EnableForecast",
    "AAAA",
    "CurrentConditionsTimeStamp",
    "ForecastTimeStamp",
    "HistoricalTimeStamp",
    "Enable",
    "AnimateTotalImages",
    "CalLat1",
    "CalLong2",
};

struct Store {
  std::filesystem::path root;
  sqlite3* raw = nullptr;
};

Store& TheStore() {
  static Store* store = [] {
    auto* s = new Store;
    // In memory where there is a tmpfs: the store is rewritten at every input.
    char pattern[] = "/dev/shm/nb_fuzz_locations_XXXXXX";
    char fallback[] = "/tmp/nb_fuzz_locations_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) made = mkdtemp(fallback);
    if (!made) std::abort();
    s->root = made;
    setenv("NIMBREL_RUNTIME_DIR", (s->root / "runtime").c_str(), 1);
    plat::SetDeviceRoot(s->root);
    SetCoreProfile(CoreProgram::Brevix);
    LocationListServices services;
    services.startUpdater = [](const wchar_t*) { return false; };
    services.sleep = [](DWORD) {};
    SetLocationListServices(services);
    // The registry makes the tables; the raw connection writes beside it.
    RegQueryInfoKeyW(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr);
    if (sqlite3_open(plat::RegistryStorePath().c_str(), &s->raw) != SQLITE_OK) std::abort();
    sqlite3_busy_timeout(s->raw, 10000);
    return s;
  }();
  return *store;
}

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

void Empty(Store& store) {
  plat::CloseRegistryStore();
  Exec(store.raw,
       "DELETE FROM vals; DELETE FROM keys WHERE id>2;"
       "UPDATE keys SET parent=0,name='HKEY_CURRENT_USER',fold='hkey_current_user' WHERE id=1;"
       "UPDATE keys SET parent=0,name='HKEY_LOCAL_MACHINE',fold='hkey_local_machine' WHERE id=2;"
       "PRAGMA wal_checkpoint(TRUNCATE);");
}

using fuzzing::Bytes;

// One of the loaders' names, or up to 63 raw bytes.
std::string Text(Bytes& in) {
  const std::uint8_t n = in.Byte();
  if (n < 0x80) return kNames[n % std::size(kNames)];
  std::string text;
  for (int i = n & 0x3F; i > 0 && !in.Empty(); --i) text += static_cast<char>(in.Byte());
  return text;
}

// Rows as another program might write them: parents among the rows so far (or any number),
// names from the loaders' own or raw, folds right or not, any type and data.
void FillRaw(Store& store, Bytes in) {
  Exec(store.raw, "BEGIN");
  sqlite3_stmt* key = nullptr;
  sqlite3_stmt* val = nullptr;
  sqlite3_prepare_v2(store.raw, "INSERT OR IGNORE INTO keys(parent,name,fold) VALUES(?1,?2,?3)", -1, &key,
                     nullptr);
  sqlite3_prepare_v2(store.raw, "INSERT OR IGNORE INTO vals(key,name,fold,type,data) VALUES(?1,?2,?3,?4,?5)",
                     -1, &val, nullptr);
  std::int64_t rows = 2;
  for (int n = 0; n < 200 && !in.Empty(); ++n) {
    const std::uint8_t op = in.Byte();
    const std::int64_t parent = (op & 0x40) ? static_cast<std::int64_t>(in.Byte()) - 8 : 1 + in.Byte() % rows;
    const std::string name = Text(in);
    const std::string fold = (op & 0x20) ? Text(in) : plat::reg::FoldName(plat::Utf8ToWide(name));
    sqlite3_stmt* stmt = (op & 1) ? val : key;
    sqlite3_bind_int64(stmt, 1, parent);
    sqlite3_bind_text(stmt, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 3, fold.data(), static_cast<int>(fold.size()), SQLITE_TRANSIENT);
    if (stmt == val) {
      const std::uint8_t type = in.Byte();
      sqlite3_bind_int64(stmt, 4, (type & 0x80) ? type : (type & 1 ? 1 : 4));
      if (type & 2) {
        sqlite3_bind_int64(stmt, 5, static_cast<std::int64_t>(in.Byte()) << (in.Byte() % 40));
      } else {
        const std::string data = Text(in);
        sqlite3_bind_text(stmt, 5, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
      }
    }
    sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (stmt == key) ++rows;
  }
  sqlite3_finalize(key);
  sqlite3_finalize(val);
  Exec(store.raw, "COMMIT");
}

void FillFromRegText(const std::uint8_t* data, std::size_t size) {
  const nbreg::ParsedRegFile parsed = nbreg::ParseRegFile(std::vector<std::uint8_t>(data, data + size));
  if (!parsed.ok) return;
  std::string error;
  nbreg::ApplyRegChanges(parsed.changes, &error);
}

void Load() {
  LoadCityIDs();
  SYSTEMTIME now{};
  GetSystemTime(&now);
  for (int i = 0; i < g_NumCities && g_Cities; ++i) {
    CWeatherForecast* city = g_Cities[i];
    if (!city) continue;
    city->LoadWeatherData(false);
    city->SortWeatherData();
    city->CalcSunTimes(now);
    city->IsDaytime(&now);
    city->FindWorldMapImage();
  }
  GetSelectedCity(true);
  FindNextActiveCity(0, false);
  FindNextActiveCity(0, true);
  LoadEarthquakes();
  SYSTEMTIME stamp{};
  GetEarthquakeDownloadTimeStamp(&stamp);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Store& store = TheStore();
  Empty(store);
  if (data[0] & 1)
    FillRaw(store, Bytes(data + 1, size - 1));
  else
    FillFromRegText(data + 1, size - 1);
  plat::CloseRegistryStore();
  Load();
  return 0;
}
