/*
 * Checks window messages, window lookup and named events between this process and helper processes
 * it starts. StartWindow yields the handle of a helper's window, and the helper's log shows which
 * messages arrived. Posts return before the receiver has acted, so the tests poll that log up to a
 * deadline, while sends bring the receiver's answer back directly. Other tests kill a helper,
 * write raw bytes to its socket or pretend that it belongs to another user, then check what
 * remains visible or still gets through. children_[0] is the first helper a test started.
 */
#include <cstring>

#include "ipc_test_support.h"
#include "platform/ipc/ipc_internal.h"
#include "platform/sys/utf.h"
#include "platform/testing/test_os.h"

namespace {

using nbtest::RuntimeDirTest;

// Adds nothing to its base; it gives these tests a suite name of their own.
class CrossProcessTest : public RuntimeDirTest {};

// Builds the line that the helper's window procedure logs for a registered message. The two
// formats have to change together. Signed parameters keep -1 from turning into a huge unsigned
// number.
std::string RegLine(const std::string& name, UINT id, long long w, long long l) {
  return "reg " + name + " " + std::to_string(id) + " " + std::to_string(w) + " " + std::to_string(l);
}

TEST_F(CrossProcessTest, BroadcastFromWindowlessProcessReachesEveryTopLevelWindow) {
  HWND a = StartWindow("TestWnd", "first", "a");
  HWND b = StartWindow("OtherWnd", "second", "b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  UINT id = RegisterWindowMessageW(L"Nimbrel Test Broadcast");
  // Registered message ids start at 0xC000, and the helper uses the same bound to recognise them.
  ASSERT_GE(id, 0xC000u);

  PROCESS_INFORMATION sender = Start(L"broadcast \"Nimbrel Test Broadcast\" -1 -7");
  ASSERT_EQ(WaitForSingleObject(sender.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 1;
  ASSERT_TRUE(GetExitCodeProcess(sender.hProcess, &code));
  // The helper exits with 5 if it could not register the name and with 6 if the post was refused,
  // so 0 means the broadcast was accepted.
  EXPECT_EQ(code, 0u);

  std::string expected = RegLine("Nimbrel Test Broadcast", id, -1, -7);
  EXPECT_EQ(WaitForLine(Log("a"), "reg "), expected);
  EXPECT_EQ(WaitForLine(Log("b"), "reg "), expected);
}

TEST_F(CrossProcessTest, BroadcastAlsoReachesOurOwnWindowsAndKeepsSigns) {
  HWND a = StartWindow("TestWnd", "first", "a");
  ASSERT_NE(a, nullptr);
  UINT id = RegisterWindowMessageW(L"Nimbrel Reload");
  ASSERT_TRUE(PostMessageW(HWND_BROADCAST, id, static_cast<WPARAM>(-1), 0));
  ASSERT_TRUE(PostMessageW(a, id, static_cast<WPARAM>(-10), static_cast<LPARAM>(-7)));
  EXPECT_EQ(WaitForLine(Log("a"), "reg "), RegLine("Nimbrel Reload", id, -1, 0));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Both messages log a line starting with "reg ", so waiting for that prefix would only find the
  // first. Three lines are expected: "ready", the broadcast and the direct post.
  while (Lines(Log("a")).size() < 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto lines = Lines(Log("a"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], RegLine("Nimbrel Reload", id, -10, -7));

  // A send answers with the receiver's result, signs intact.
  DWORD_PTR result = 0;
  // The helper answers WM_USER + 1 with the sum of both parameters: -7 + -10 = -17. The result
  // comes back in an unsigned variable and is cast to a signed type for the comparison.
  ASSERT_TRUE(SendMessageTimeoutW(a, WM_USER + 1, static_cast<WPARAM>(-7), -10, SMTO_NORMAL, 5000, &result));
  EXPECT_EQ(static_cast<LRESULT>(result), -17);
}

TEST_F(CrossProcessTest, FindWindowAndTextsReachOtherProcesses) {
  HWND a = StartWindow("Brevix", "Brevix", "a");
  HWND b = StartWindow("Brevix", "Brevix Two", "b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(FindWindowW(L"Brevix", L"Brevix"), a);
  EXPECT_EQ(FindWindowW(L"brevix", L"Brevix Two"), b);    // class case-insensitive
  EXPECT_EQ(FindWindowW(L"Brevix", L"brevix"), nullptr);  // title exact
  EXPECT_EQ(FindWindowW(nullptr, L"Brevix Two"), b);
  EXPECT_EQ(FindWindowW(L"NoSuchClass", nullptr), nullptr);

  wchar_t text[64];
  EXPECT_EQ(GetWindowTextW(b, text, 64), 10);
  EXPECT_STREQ(text, L"Brevix Two");
  EXPECT_EQ(GetWindowTextW(b, text, 4), 3);  // truncated, terminated
  EXPECT_STREQ(text, L"Bre");
  EXPECT_TRUE(IsWindow(a));
  DWORD pid = 0;
  GetWindowThreadProcessId(a, &pid);
  EXPECT_EQ(pid, static_cast<DWORD>(children_[0].dwProcessId));

  struct Seen {
    std::vector<HWND> windows;
  } seen;
  // A lambda used as a callback cannot capture, so the list is passed through the LPARAM.
  EnumWindows(
      [](HWND h, LPARAM p) -> BOOL {
        reinterpret_cast<Seen*>(p)->windows.push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  // Comparing the whole list also proves that no other window is reported and that the order is
  // that of creation.
  EXPECT_EQ(seen.windows, (std::vector<HWND>{a, b}));

  // A new title is seen by the others.
  PostMessageW(a, RegisterWindowMessageW(L"Nimbrel Test Retitle"), 0, 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The helper changes its title only when it handles the post, so the lookup is repeated until
  // the new title shows.
  while (FindWindowW(L"Brevix", L"renamed") != a && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(FindWindowW(L"Brevix", L"renamed"), a);
}

// The value 40 is one half of a handshake: the helper adds 1 to whatever this procedure returns.
LRESULT CALLBACK AnswerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 3) return 40;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(CrossProcessTest, SendIsServedBackWhileWeWaitForTheAnswer) {
  HWND a = StartWindow("Brevix", "Brevix", "a");
  ASSERT_NE(a, nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = AnswerProc;
  wc.lpszClassName = L"Answerer";
  RegisterClassW(&wc);
  HWND mine = CreateWindowW(L"Answerer", L"mine", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(mine, nullptr);
  DWORD_PTR result = 0;
  ASSERT_TRUE(
      SendMessageTimeoutW(a, WM_USER + 2, reinterpret_cast<WPARAM>(mine), 0, SMTO_NORMAL, 5000, &result));
  EXPECT_EQ(result, 41u);
  DestroyWindow(mine);
}

TEST_F(CrossProcessTest, CopyDataDeliversItsBytes) {
  HWND a = StartWindow("Brevix", "Brevix", "a");
  ASSERT_NE(a, nullptr);
  const unsigned char bytes[] = {'s', 0, 'k', 0, 0, 0, 0xFF};  // embedded zeros travel too
  COPYDATASTRUCT cds{0xC00D, sizeof bytes, const_cast<unsigned char*>(bytes)};
  DWORD_PTR result = 0;
  ASSERT_TRUE(SendMessageTimeoutW(a, WM_COPYDATA, 0x00FF0003, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL,
                                  5000, &result));
  EXPECT_EQ(result, 77u);
  // The fields are dwData, cbData, the bytes in hex and wParam. 0xC00D is 49165 in decimal and
  // 0x00FF0003 is 16711683.
  EXPECT_EQ(WaitForLine(Log("a"), "copy "), "copy 49165 7 73006b000000ff 16711683");

  // No data with size 0 is a valid message and still reaches the receiver, unlike the next one,
  // whose size promises 10 bytes behind a null pointer.
  COPYDATASTRUCT empty{5, 0, nullptr};
  EXPECT_EQ(SendMessageW(a, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)), 77);
  COPYDATASTRUCT lying{5, 10, nullptr};  // a size without data
  EXPECT_FALSE(
      SendMessageTimeoutW(a, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&lying), SMTO_NORMAL, 1000, &result));
  // WM_COPYDATA can only be sent: its data needs to stay valid just until the call returns, which
  // a post could not rely on.
  EXPECT_FALSE(PostMessageW(a, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
}

TEST_F(CrossProcessTest, QuitPostedToAnotherProcessEndsItsLoop) {
  HWND a = StartWindow("Brevix", "Brevix", "a");
  ASSERT_NE(a, nullptr);
  // The 5 ends up in the "quit" line, not in the exit code, because the helper returns 0 after its
  // loop whatever the quit value was.
  ASSERT_TRUE(PostMessageW(a, WM_QUIT, 5, 0));
  EXPECT_EQ(WaitForLine(Log("a"), "quit"), "quit 5");
  ASSERT_EQ(WaitForSingleObject(children_[0].hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(children_[0].hProcess, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(FindWindowW(L"Brevix", nullptr), nullptr);
}

TEST_F(CrossProcessTest, KilledProcessLeavesNoWindowsBehind) {
  HWND a = StartWindow("Brevix", "Brevix", "a");
  ASSERT_NE(a, nullptr);
  DWORD pid = children_[0].dwProcessId;
  // The helper is ended from outside and cannot remove its own window entry, so other processes
  // have to notice that it is gone.
  ASSERT_TRUE(TerminateProcess(children_[0].hProcess, 9));
  // The process must really have ended before the lookups, or its window could still be found.
  ASSERT_EQ(WaitForSingleObject(children_[0].hProcess, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(FindWindowW(L"Brevix", L"Brevix"), nullptr);
  EXPECT_FALSE(PostMessageW(a, WM_USER, 0, 0));
  // The stale entry is pruned on the way.
  EXPECT_FALSE(std::filesystem::exists(dir_ / ("p" + std::to_string(pid) + ".win")));
  EXPECT_FALSE(std::filesystem::exists(dir_ / ("p" + std::to_string(pid) + ".sock")));
}

TEST_F(CrossProcessTest, NamedEventHeldByAnotherProcessIsFreeAfterItIsKilled) {
  Start(L"hold \"NBWAKE Network\" " + Wide(Log("h").string()));
  // "held 0" means that the helper created the event and that the name was free before. Waiting
  // for it ensures that the event exists before we probe.
  ASSERT_EQ(WaitForLine(Log("h"), "held"), "held 0");

  HANDLE probe = CreateEventW(nullptr, TRUE, TRUE, L"NBWAKE Network");
  ASSERT_NE(probe, nullptr);
  // Creating an event under a taken name succeeds and returns a handle to the existing one; only
  // the last error tells the cases apart, so it is read before any other call.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // This handle and the one opened below must be closed, as a handle of our own would keep the
  // name in use after the helper is killed.
  CloseHandle(probe);
  HANDLE opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, L"NBWAKE Network");
  EXPECT_NE(opened, nullptr);
  CloseHandle(opened);
  // Names are their own: a different one is free.
  HANDLE other = CreateEventW(nullptr, TRUE, TRUE, L"NBWAKE Wakeup");
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(other);

  ASSERT_TRUE(TerminateProcess(children_[0].hProcess, 1));  // SIGKILL: no clean-up in the holder
  ASSERT_EQ(WaitForSingleObject(children_[0].hProcess, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, L"NBWAKE Network"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  HANDLE again = CreateEventW(nullptr, TRUE, TRUE, L"NBWAKE Network");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), 0u);

  // Now we hold it, and a second process sees that.
  Start(L"hold \"NBWAKE Network\" " + Wide(Log("h2").string()));
  // "held 1" is the helper's report that the name already existed when it asked for it.
  EXPECT_EQ(WaitForLine(Log("h2"), "held"), "held 1");
  CloseHandle(again);
}

// Writes raw bytes straight to the helper's socket, past the posting functions. The proper post
// that follows must still arrive, so bad input may neither end the receiver nor block it.
TEST_F(CrossProcessTest, GarbageOnTheSocketIsDroppedAndDeliveryGoesOn) {
  HWND a = StartWindow("Brevix", "Brevix", "a");
  ASSERT_NE(a, nullptr);
  std::string path = (dir_ / ("p" + std::to_string(children_[0].dwProcessId) + ".sock")).string();
  // A right magic with an absurd data length, then nothing.
  const unsigned char junk[64] = {'N',  'B', 'M', '1', 2, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0,    0,    0,    0,
                                  0x4A, 0,   0,   0,   0, 0, 0, 0, 0,    0,    0, 0, 0,    0,    0,    0,
                                  0,    0,   0,   0,   0, 0, 0, 0, 0,    0,    0, 0, 0xFE, 0xFF, 0xFF, 0x7F};
  ASSERT_TRUE(plat::test_os::SendToUnixSocket(path, junk, sizeof junk));
  ASSERT_TRUE(PostMessageW(a, WM_USER + 5, 1, 2));
  EXPECT_EQ(WaitForLine(Log("a"), "user"), "user 5 1 2");
}

// Handles nothing itself: the test takes the message from the queue with PeekMessageW and does not
// dispatch it.
LRESULT CALLBACK QuietProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(CrossProcessTest, MessagesFromAnotherUserAreDropped) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = QuietProc;
  wc.lpszClassName = L"Listener";
  RegisterClassW(&wc);
  HWND mine = CreateWindowW(L"Listener", L"mine", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(mine, nullptr);
  UINT id = RegisterWindowMessageW(L"Nimbrel Test Stranger");
  // A refusal can only be seen as nothing arriving within a while; an arrival ends the look early.
  auto broadcastAndLook = [&](std::chrono::milliseconds within) -> bool {
    PROCESS_INFORMATION sender = Start(L"broadcast \"Nimbrel Test Stranger\" 1 2");
    // ASSERT macros return without a value and so cannot be used in a lambda that returns bool.
    EXPECT_EQ(WaitForSingleObject(sender.hProcess, 10000), WAIT_OBJECT_0);
    auto deadline = std::chrono::steady_clock::now() + within;
    MSG msg;
    while (std::chrono::steady_clock::now() < deadline) {
      // The filter from id to id leaves other messages in the queue, so they cannot be mistaken
      // for the broadcast.
      if (PeekMessageW(&msg, mine, id, id, PM_REMOVE)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  };
  // The helper runs under our own user id. Accepting only that id plus one makes it look like a
  // stranger without needing a second account.
  plat::ipc::SetAcceptedPeerUidForTest(plat::test_os::EffectiveUserId() + 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(broadcastAndLook(std::chrono::milliseconds(1000)));
  std::string logged = testing::internal::GetCapturedStderr();
  plat::ipc::SetAcceptedPeerUidForTest(-1);
  EXPECT_NE(logged.find("not our user"), std::string::npos) << logged;
  // The same broadcast must arrive once the override is lifted. This shows that the user check
  // caused the refusal, not a broken path. The longer limit costs nothing when the message comes
  // promptly.
  EXPECT_TRUE(broadcastAndLook(std::chrono::milliseconds(10000)));
  DestroyWindow(mine);
}

TEST_F(CrossProcessTest, RegisteredIdsAgreeBetweenProcesses) {
  // The helper registers the name only when the broadcast arrives; ours was first.
  UINT mine = RegisterWindowMessageW(L"Nimbrel Test Agreement");
  HWND a = StartWindow("Brevix", "Brevix", "a");
  ASSERT_NE(a, nullptr);
  Start(L"broadcast \"nimbrel test agreement\" 3 4");  // another case, same message
  // The helper logs the spelling that was registered first, not the lower-case one the sender
  // used, and the id equals ours.
  EXPECT_EQ(WaitForLine(Log("a"), "reg "), RegLine("Nimbrel Test Agreement", mine, 3, 4));
}

// A process keeps one connection to each peer for its posts: direct posts and broadcasts from
// one thread arrive in the order they were made, however many.
TEST_F(CrossProcessTest, PostsKeepTheirOrder) {
  HWND a = StartWindow("TestWnd", "ordered", "a");
  ASSERT_NE(a, nullptr);
  constexpr int kPosts = 400;
  for (int i = 0; i < kPosts; ++i) {
    // Every third post, starting with 0, is a broadcast and the others go directly to the window,
    // so the two kinds are mixed in one sequence. The index travels in both parameters, for
    // example as "user 5 7 -7".
    ASSERT_TRUE(i % 3 == 0 ? PostMessageW(HWND_BROADCAST, WM_USER + 5, static_cast<WPARAM>(i), -i)
                           : PostMessageW(a, WM_USER + 5, static_cast<WPARAM>(i), -i));
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::vector<std::string> lines;
  while (std::chrono::steady_clock::now() < deadline) {
    lines = Lines(Log("a"));
    if (lines.size() >= kPosts + 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The size is asserted before the loop below indexes the lines.
  ASSERT_EQ(lines.size(), static_cast<size_t>(kPosts + 1));  // "ready" first
  for (int i = 0; i < kPosts; ++i)
    ASSERT_EQ(lines[static_cast<size_t>(i + 1)], "user 5 " + std::to_string(i) + " " + std::to_string(-i));
}

}  // namespace
