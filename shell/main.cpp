// The program Brevix: the platform's options (--backend, --device, --zoom, --script) and then the
// program's own command line. A script's steps wait for the first painted view (the data worker
// loads the locations meanwhile), so "wait 3000; shot now.png" shows what a user would see.
#include <cstdint>
#include <string>

#include "core/core_profile.h"
#include "core/debug_log.h"
#include "platform/ipc/process.h"
#include "platform/res/res.h"
#include "platform/win/backend.h"
#include "shell/brevix.h"
#include "shell/paint.h"

namespace {

// A device without locations shows no view: the script runs after this long anyway.
constexpr std::uint32_t kScriptGateMaxWaitMs = 20000;

}  // namespace

int main(int argc, char** argv) {
  SetCoreProfile(CoreProgram::Brevix);
  plat::win::InitializeWindowingFromArgs(&argc, argv);
  plat::win::SetScriptGate(&ViewFrameShown, kScriptGateMaxWaitMs);
  std::wstring commandLine = plat::JoinArguments(argc, argv);
  const int code = Brevix::WinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOW);
  // The last lines are queued just before the exit.
  g_debugLog.Shutdown();
  return code;
}
