// The stand-in updater's run: one switch of the updater's list with its arguments. While a run is
// under way it holds the "NBUpdater" marker, writes its process id value and keeps a top-level
// window titled "NBUpdater" that stops the run on "Nimbrel Abort Download" or WM_QUIT.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/nbupdater/sources/data_source.h"

namespace nbupdater {

enum ExitCode {
  kExitOk = 0,
  kExitFailed = 1,
  kExitUsage = 2,  // unknown switch or bad arguments
  kExitBusy = 3,   // another run holds the marker event
  kExitAborted = 4,
};

struct RunSettings {
  std::wstring source = L"demo";
  std::uint32_t seed = 1;
  // Pause between two locations (pumping messages), for demonstrations and tests of the abort.
  unsigned paceMs = 0;
};

// Settings from the environment: NIMBREL_UPDATER_SOURCE, NIMBREL_DEMO_SEED, NIMBREL_UPDATER_PACE_MS;
// NIMBREL_DEMO_CLOCK ("YYYY/MM/DD hh:mm:ss", UTC) fixes the clock, which then runs on from there.
RunSettings SettingsFromEnvironment();

// args[0] is the switch. Messages for the user go to stderr. Returns an ExitCode.
int RunUpdater(const std::vector<std::wstring>& args, const RunSettings& settings);

// The usage text listing every switch.
std::wstring UsageText();

// Device path of a map frame or thumbnail in the cache folder, as the loaders name them.
std::wstring MapFramePath(const std::wstring& cacheFolder, const std::wstring& code, int mapIndex, int frame,
                          bool thumbnail);

}  // namespace nbupdater
