// A second (third...) process for the cross-process tests. Usage:
//   ipc_helper window <class> <title> <log>   a top-level window that logs what it receives
//   ipc_helper hold <event name> <log>        holds a named event until killed
//   ipc_helper broadcast <message name> <wParam> <lParam>   posts to HWND_BROADCAST, no window
//   ipc_helper args <log> ...                 logs its arguments
//   ipc_helper exit <code>                    exits with that code
//   ipc_helper sleep                          sleeps for a minute
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/ipc/ipc.h"
#include "platform/sys/utf.h"

namespace {

// Stays null in the modes that take no log path, and Line then does nothing.
FILE* g_log = nullptr;

// Flushes after each line because the tests read the log while this process runs, and a killed
// process would lose what is still buffered.
void Line(const std::string& text) {
  if (!g_log) return;
  std::fprintf(g_log, "%s\n", text.c_str());
  std::fflush(g_log);
}

// Two digits for each byte, so 0 shows as "00". Empty data gives "-", which keeps the number of
// fields in the log line constant.
std::string Hex(const void* data, size_t size) {
  std::string out;
  char b[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(b, sizeof b, "%02x", static_cast<const unsigned char*>(data)[i]);
    out += b;
  }
  return out.empty() ? "-" : out;
}

// Answers or logs what the tests send. The checks for WM_USER + 1 and WM_USER + 2 must stay ahead
// of the general WM_USER range, which would otherwise log them and return 0.
LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= 0xC000) {
    std::string name = plat::WideToUtf8(plat::RegisteredMessageName(message));
    Line("reg " + name + " " + std::to_string(message) + " " +
         std::to_string(static_cast<long long>(wParam)) + " " +
         std::to_string(static_cast<long long>(lParam)));
    if (name == "Nimbrel Test Retitle") SetWindowTextW(hwnd, L"renamed");
    return 0;
  }
  if (message == WM_COPYDATA) {
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    Line("copy " + std::to_string(cds->dwData) + " " + std::to_string(cds->cbData) + " " +
         Hex(cds->lpData, cds->cbData) + " " + std::to_string(static_cast<long long>(wParam)));
    return 77;
  }
  if (message == WM_USER + 1) return static_cast<LRESULT>(wParam) + lParam;  // sum keeps the signs
  if (message == WM_USER + 2) {  // asks the sender's window while the sender waits for us
    return SendMessageW(reinterpret_cast<HWND>(wParam), WM_USER + 3, 0, 0) + 1;
  }
  if (message >= WM_USER && message < WM_APP) {
    // Logs the offset from WM_USER, so WM_USER + 5 with 1 and 2 becomes "user 5 1 2".
    Line("user " + std::to_string(message - WM_USER) + " " + std::to_string(static_cast<long long>(wParam)) +
         " " + std::to_string(static_cast<long long>(lParam)));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Writes "ready" with the handle in hex only once the window exists, so a reader of the log can
// use that handle at once. The results 3 and 4 tell a failed class registration from a failed
// window creation.
int RunWindow(const char* cls, const char* title) {
  std::wstring wcls = plat::Utf8ToWide(cls), wtitle = plat::Utf8ToWide(title);
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = wcls.c_str();
  if (!RegisterClassW(&wc)) return 3;
  HWND hwnd =
      CreateWindowW(wcls.c_str(), wtitle.c_str(), 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 4;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "ready %llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(hwnd)));
  Line(buffer);
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 on an error, and both end the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  Line("quit " + std::to_string(static_cast<long long>(msg.wParam)));
  return 0;
}

}  // namespace

// Each mode also checks its argument count, and a mismatch falls through to the final 2.
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string mode = argv[1];
  if (mode == "window" && argc == 5) {
    g_log = std::fopen(argv[4], "a");
    return RunWindow(argv[2], argv[3]);
  }
  if (mode == "hold" && argc == 4) {
    g_log = std::fopen(argv[3], "a");
    HANDLE h = CreateEventW(nullptr, TRUE, TRUE, plat::Utf8ToWide(argv[2]).c_str());
    // Read right after the creation, before logging can change the last error.
    bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    Line(std::string(h ? "held " : "failed ") + (existed ? "1" : "0"));
    // pause returns when a signal has been handled, so the loop is what keeps the event held until
    // the process is killed.
    for (;;) ::pause();
  }
  if (mode == "broadcast" && argc == 5) {
    UINT id = RegisterWindowMessageW(plat::Utf8ToWide(argv[2]).c_str());
    if (id == 0) return 5;
    WPARAM w = static_cast<WPARAM>(std::strtoll(argv[3], nullptr, 10));
    LPARAM l = static_cast<LPARAM>(std::strtoll(argv[4], nullptr, 10));
    return PostMessageW(HWND_BROADCAST, id, w, l) ? 0 : 6;
  }
  if (mode == "args" && argc >= 3) {
    g_log = std::fopen(argv[2], "a");
    for (int i = 3; i < argc; ++i) Line(std::string("arg ") + argv[i]);
    // Tells a reader of the log that no more arguments follow, even when there were none.
    Line("end");
    return 0;
  }
  if (mode == "exit" && argc == 3) return std::atoi(argv[2]);
  if (mode == "sleep") {
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
  }
  return 2;
}
