// Messages between two processes: a broadcast that the other process answers with a broadcast,
// a WM_COPYDATA send, and for comparison a send to a window of another thread and the floor of
// any round trip between two processes, 16 bytes each way over a socket pair kept open.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/ipc/ipc.h"
#include "platform/testing/test_os.h"
#include "tests/support/temp_folders.h"

namespace {

// Times message round trips, mainly against a second copy of this program started with --peer,
// which answers from EchoProc until it is told to quit. A shared Setup starts that peer on first
// use and keeps it until exit for the broadcast and copy benchmarks, while the thread and socket
// benchmarks make their own partner. Both processes call RegisterAll before they create windows,
// as it fills in the message numbers that EchoProc compares. A failed exchange with the peer
// aborts the run.
UINT g_ping = 0, g_pong = 0;

LRESULT CALLBACK EchoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_ping) {
    // wParam goes back unchanged because the sender matches the answer by it.
    PostMessageW(HWND_BROADCAST, g_pong, wParam, lParam);
    return 0;
  }
  // The byte count serves as the receipt: the sender checks that its 64 comes back.
  if (message == WM_COPYDATA) return static_cast<LRESULT>(reinterpret_cast<COPYDATASTRUCT*>(lParam)->cbData);
  if (message == WM_USER) return static_cast<LRESULT>(wParam) + 1;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterAll() {
  // The same string gives the same number in both processes, which is how one recognises the
  // other's message.
  g_ping = RegisterWindowMessageW(L"Nimbrel Bench Ping");
  g_pong = RegisterWindowMessageW(L"Nimbrel Bench Pong");
  WNDCLASSW wc{};
  wc.lpfnWndProc = EchoProc;
  wc.lpszClassName = L"BenchEcho";
  RegisterClassW(&wc);
}

int RunPeer() {
  RegisterAll();
  if (!CreateWindowW(L"BenchEcho", L"peer", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

struct Setup {
  std::filesystem::path dir;
  PROCESS_INFORMATION peer{};
  HWND peerWindow = nullptr;
  HWND ours = nullptr;
  Setup() {
    dir = nbtest::UseFreshRuntimeDir("bench_ipc");
    RegisterAll();
    std::wstring self = std::filesystem::read_symlink("/proc/self/exe").wstring();
    // CreateProcessW takes a writable command line, hence a string object and not a literal.
    std::wstring line = L"--peer";
    if (!CreateProcessW(self.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                        &peer))
      std::abort();
    // Up to 1000 tries 10 ms apart give the peer about 10 seconds to create its window.
    for (int i = 0; i < 1000 && !peerWindow; ++i) {
      peerWindow = FindWindowW(L"BenchEcho", L"peer");
      if (!peerWindow) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!peerWindow) std::abort();
    // The pong is a broadcast, so this thread needs a top-level window of its own to receive it.
    ours = CreateWindowW(L"BenchEcho", L"bench", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }
  ~Setup() {
    // WM_QUIT ends the peer's message loop. The terminate call is for a peer still running after 5
    // seconds, and the folder is removed only then.
    PostMessageW(peerWindow, WM_QUIT, 0, 0);
    WaitForSingleObject(peer.hProcess, 5000);
    TerminateProcess(peer.hProcess, 0);
    nbtest::RemoveFolder(dir);
  }
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

// Our broadcast goes to the peer (and our own window, which ignores pings here); the peer
// broadcasts the answer back.
void BM_BroadcastRoundTrip(benchmark::State& state) {
  Setup& s = Shared();
  WPARAM seq = 0;
  for (auto _ : state) {
    ++seq;
    PostMessageW(HWND_BROADCAST, g_ping, seq, -1);
    MSG msg;
    for (;;) {
      if (GetMessageW(&msg, nullptr, 0, 0) <= 0) std::abort();
      // Our own copy of the ping is taken from the queue here too and dropped, as nothing is
      // dispatched. Only the pong with this round's number ends the wait.
      if (msg.message == g_pong && msg.wParam == seq) break;
    }
  }
  (void)s;
}
// Real time, because much of a round is spent waiting for the other process, which this thread's
// CPU time would leave out.
BENCHMARK(BM_BroadcastRoundTrip)->UseRealTime();

void BM_CopyDataSend(benchmark::State& state) {
  Setup& s = Shared();
  char bytes[64] = {};
  COPYDATASTRUCT cds{1, sizeof bytes, bytes};
  for (auto _ : state) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(s.peerWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 5000,
                             &result) ||
        result != sizeof bytes)
      std::abort();
  }
}
BENCHMARK(BM_CopyDataSend)->UseRealTime();

void BM_SendToAnotherThread(benchmark::State& state) {
  HWND window = nullptr;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread owner([&] {
    // Created inside the thread because a window's messages go to the thread that made it.
    window = CreateWindowW(L"BenchEcho", L"thread", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetEvent(ready);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    DestroyWindow(window);
  });
  // The other thread sets window, so it must not be read before the event is signalled.
  WaitForSingleObject(ready, INFINITE);
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageW(window, WM_USER, 1, 0));
  // The owner leaves its loop on WM_QUIT and destroys the window itself, as only the creating
  // thread can. The join comes before this function's locals, which the thread uses by reference,
  // go away.
  PostMessageW(window, WM_QUIT, 0, 0);
  owner.join();
  CloseHandle(ready);
}
BENCHMARK(BM_SendToAnotherThread)->UseRealTime();

// 16 bytes to a child that sends them back.
void BM_SocketPairRoundTrip(benchmark::State& state) {
  plat::test_os::EchoChild echo;
  if (!echo.IsRunning()) {
    state.SkipWithError("no echo child");
    return;
  }
  char bytes[16] = {};
  for (auto _ : state) {
    if (!echo.RoundTrip(bytes, sizeof bytes)) std::abort();
  }
}
BENCHMARK(BM_SocketPairRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Checked before the library sees the arguments, since the peer runs no benchmarks.
  if (argc == 2 && std::strcmp(argv[1], "--peer") == 0) return RunPeer();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
