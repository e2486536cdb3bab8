// The program Brevix: the platform's options (--backend, --device, --zoom, --script) and then the
// program's own command line. A script's steps wait for the first painted view (the data worker
// loads the locations meanwhile), so "wait 3000; shot now.png" shows what a user would see.
#include <cstdint>
#include <cstdio>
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
  std::string problems;
  plat::win::WindowingOptions options = plat::win::OptionsFromArgs(&argc, argv, &problems);
  if (!problems.empty()) std::fprintf(stderr, "Brevix: %s\n", problems.c_str());
  const std::wstring script = options.script;
  options.script.clear();
  plat::win::InitializeWindowing(options);
  plat::win::SetScriptGate(&ViewFrameShown, kScriptGateMaxWaitMs);
  // A script that does not parse would leave a headless Brevix running with no one to end it.
  if (!script.empty() && !plat::win::RunScript(script, &problems)) {
    std::fprintf(stderr, "Brevix: --script: %s\n", problems.c_str());
    return 2;
  }
  std::wstring commandLine = plat::JoinArguments(argc, argv);
  const int code = Brevix::WinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOW);
  // The last lines are queued just before the exit.
  g_debugLog.Shutdown();
  return code;
}
