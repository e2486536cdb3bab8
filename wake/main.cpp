#include <string>

#include "core/core_profile.h"
#include "core/debug_log.h"
#include "platform/ipc/process.h"
#include "wake/stub.h"

int main(int argc, char** argv) {
  SetCoreProfile(CoreProgram::NbWake);
  std::wstring commandLine = plat::JoinArguments(argc, argv);
  const int code = StubWinMain(nullptr, nullptr, commandLine.data(), 0);
  // The last lines ("NB Stub signalled reload") are queued just before the exit.
  g_debugLog.Shutdown();
  return code;
}
