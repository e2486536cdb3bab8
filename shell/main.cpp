// The program Brevix: the platform's options (--backend, --device, --zoom, --script) and then the
// program's own command line.
#include <string>

#include "core/core_profile.h"
#include "core/debug_log.h"
#include "platform/ipc/process.h"
#include "platform/res/res.h"
#include "platform/win/backend.h"
#include "shell/brevix.h"

int main(int argc, char** argv) {
  SetCoreProfile(CoreProgram::Brevix);
  plat::win::InitializeWindowingFromArgs(&argc, argv);
  std::wstring commandLine = plat::JoinArguments(argc, argv);
  const int code = Brevix::WinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOW);
  // The last lines are queued just before the exit.
  g_debugLog.Shutdown();
  return code;
}
