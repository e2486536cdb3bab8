// Stands in for the outside updater in the tests. Appends its command line as one line to
// "nbupdater-args.txt" in its own folder (installed under another name, "<name>-args.txt"). With
// NB_FAKE_UPDATER_HOLD_MS it then runs like an updater for that long: holds the "NBUpdater" marker, writes
// its process id value and keeps a window titled "NBUpdater" that stops on WM_QUIT.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/named_event.h"
#include "core/option_store.h"
#include "core/updater_contract.h"
#include "platform/ipc/ipc.h"
#include "platform/sys/system_time.h"
#include "platform/sys/utf.h"

int main(int argc, char** argv) {
  const std::wstring line = plat::JoinArguments(argc, argv);
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  {
    // The other programs it stands in for (Sitepick, about) keep their own record.
    const std::string stem = self.stem().string();
    const std::string record =
        stem == "nbupdater" || stem.empty() ? "nbupdater-args.txt" : stem + "-args.txt";
    std::ofstream out(self.parent_path() / record, std::ios::app);
    out << plat::WideToUtf8(line) << "\n";
  }
  const char* hold = std::getenv("NB_FAKE_UPDATER_HOLD_MS");
  if (hold == nullptr) return 0;

  CNamedEvent marker;
  marker.Create(NB_EVENT_UPDATER);

  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"NbFakeUpdater";
  RegisterClassW(&wc);
  CreateWindowW(L"NbFakeUpdater", NB_UPDATER_WINDOW_TITLE, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);

  // Written last: tests wait for the id and then expect the marker and the window to be there.
  const std::wstring switchText = argc > 1 ? plat::Utf8ToWide(argv[1]) : L"";
  if (const wchar_t* value = UpdaterProcessIdValue(switchText.c_str()))
    WriteOptionDword(NB_REG_KEY, value, GetCurrentProcessId());
  const DWORD until = GetTickCount() + static_cast<DWORD>(std::atoi(hold));
  for (;;) {
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return 0;
      DispatchMessageW(&msg);
    }
    if (static_cast<int>(until - GetTickCount()) <= 0) return 0;
    Sleep(10);
  }
}
