#include <string>
#include <vector>

#include "core/debug_log.h"
#include "platform/ipc/process.h"
#include "tools/nbupdater/updater.h"

int main(int argc, char** argv) {
  // The command line as CreateProcess gave it, split again by the same rule.
  const std::vector<std::wstring> args = plat::SplitArguments(plat::JoinArguments(argc, argv));
  const int code = nbupdater::RunUpdater(args, nbupdater::SettingsFromEnvironment());
  g_debugLog.Shutdown();
  return code;
}
