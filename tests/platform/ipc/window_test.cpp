/*
 * Checks windows that exist only as objects with messages: creation and destruction, text and
 * extra data, subclassing, lookup by class or title, hooks and registered messages. A tracing
 * window procedure writes the messages it gets into a list owned by the running test, and tests
 * compare that list as a whole, so an extra, missing or reordered message fails them. The fixture
 * connects the list before any window is created and takes it away before the base class cleans
 * up.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ipc_test_support.h"
#include "platform/ipc/ipc.h"
#include "platform/ipc/window_ext.h"

namespace {

// Window procedures are plain functions and cannot reach the fixture, so the current test's list
// is published here. It is null between tests, and Trace then drops its text.
std::vector<std::string>* g_trace = nullptr;

void Trace(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

// Messages that end in break go on to DefWindowProcW. WM_CLOSE depends on that, as the default
// handling is what destroys the window.
LRESULT CALLBACK TracingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      Trace("nccreate " + std::to_string(reinterpret_cast<std::uintptr_t>(cs->lpCreateParams)));
      break;
    }
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      Trace("create " + std::to_string(cs->cx) + "x" + std::to_string(cs->cy));
      // Answering -1 to WM_CREATE makes the creation fail. A test asks for this by passing 13 as
      // the creation parameter.
      if (cs->lpCreateParams == reinterpret_cast<LPVOID>(13)) return -1;  // refuses
      return 0;
    }
    case WM_DESTROY:
      Trace(GetParent(hwnd) ? "destroy child" : "destroy");
      return 0;
    case WM_NCDESTROY:
      Trace("ncdestroy");
      break;
    case WM_CLOSE:
      Trace("close");
      break;
    // Each level adds 10 to the answer of the next: wParam 2 answers 1, wParam 1 answers 11 and
    // wParam 0 answers 21.
    case WM_USER: {
      // Nested send to itself: a direct call on the same thread.
      if (wParam < 2) return SendMessageW(hwnd, WM_USER, wParam + 1, 0) + 10;
      return 1;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The procedure that SubclassProc passes other messages to. It must be filled in before the
// subclassed window gets its next message.
WNDPROC g_original = nullptr;
LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 7) return 700;
  return CallWindowProcW(g_original, hwnd, message, wParam, lParam);
}

class Windows : public nbtest::RuntimeDirTest {
 protected:
  void SetUp() override {
    RuntimeDirTest::SetUp();
    g_trace = &trace_;
    WNDCLASSW wc{};
    wc.lpfnWndProc = TracingProc;
    // Makes offsets 0 to 15 usable through SetWindowLongW; the test below stores at 8 and is
    // refused at 16.
    wc.cbWndExtra = 16;
    wc.lpszClassName = L"Tracing";
    RegisterClassW(&wc);  // once per process; later calls fail harmlessly
  }
  void TearDown() override {
    // Cleared first, so that a late message cannot write into a list that goes away with the test.
    g_trace = nullptr;
    RuntimeDirTest::TearDown();
  }
  std::vector<std::string> trace_;
};

TEST_F(Windows, CreationSendsNcCreateThenCreateAndCloseDestroysThroughDefWindowProc) {
  // The class was registered as Tracing, so capitals make no difference. The parameter 5 turns up
  // again in the first trace line.
  HWND w = CreateWindowExW(0, L"TRACING", L"Brevix", 0, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                           reinterpret_cast<LPVOID>(5));
  ASSERT_NE(w, nullptr);
  HWND child = CreateWindowW(L"Tracing", L"", WS_CHILD, 0, 0, 1, 1, w, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), w);
  EXPECT_EQ(FindWindowW(L"Tracing", L"Brevix"), w);
  EXPECT_EQ(FindWindowW(L"Tracing", L""), nullptr);  // children are not listed
  // The send returns only after the window is gone. The parent gets WM_DESTROY before its child,
  // and both get it before either sees WM_NCDESTROY.
  SendMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(trace_,
            (std::vector<std::string>{"nccreate 5", "create 240x320", "nccreate 0", "create 1x1", "close",
                                      "destroy", "destroy child", "ncdestroy", "ncdestroy"}));
  EXPECT_EQ(FindWindowW(L"Tracing", L"Brevix"), nullptr);
  EXPECT_FALSE(DestroyWindow(w));
  // The handle is stale by now; a second destroy must report that and send no more messages.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Windows, CreateAnsweringMinusOneFailsTheCreation) {
  EXPECT_EQ(
      CreateWindowW(L"Tracing", L"x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, reinterpret_cast<LPVOID>(13)),
      nullptr);
  // The refused window still gets both destroy messages, so a procedure can release what it set up
  // in WM_NCCREATE.
  EXPECT_EQ(trace_, (std::vector<std::string>{"nccreate 13", "create 1x1", "destroy", "ncdestroy"}));
  EXPECT_EQ(FindWindowW(L"Tracing", nullptr), nullptr);
  EXPECT_EQ(CreateWindowW(L"NoSuchClass", L"x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  WNDCLASSW again{};
  again.lpfnWndProc = TracingProc;
  // Differs from the registered name only in case, which is enough to collide.
  again.lpszClassName = L"tracing";
  EXPECT_EQ(RegisterClassW(&again), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
}

TEST_F(Windows, TextsLongsSubclassingAndNestedSends) {
  HWND w = CreateWindowW(L"Tracing", L"Brevix", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  wchar_t text[16];
  EXPECT_TRUE(SetWindowTextW(w, L"NBUpdater"));
  // The length does not count the closing zero, so the 9 letters need 10 places.
  EXPECT_EQ(GetWindowTextW(w, text, 16), 9);
  EXPECT_STREQ(text, L"NBUpdater");
  EXPECT_EQ(GetWindowTextLengthW(w), 9);
  EXPECT_EQ(FindWindowW(nullptr, L"NBUpdater"), w);
  // The low bit of a handle is ignored.
  HWND withOwned = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(w) | 1);
  EXPECT_TRUE(IsWindow(withOwned));

  int object = 0;
  // The call returns the value it replaces, which is 0 for a slot never set.
  EXPECT_EQ(SetWindowLongW(w, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&object)), 0);
  EXPECT_EQ(GetWindowLongW(w, GWL_USERDATA), reinterpret_cast<LONG_PTR>(&object));  // a full pointer
  EXPECT_EQ(SetWindowLongW(w, 8, -5), 0);                                           // class extra bytes
  EXPECT_EQ(GetWindowLongW(w, 8), -5);
  // Since 0 is also a valid stored value, the last error is what tells a bad index from an empty
  // slot.
  EXPECT_EQ(GetWindowLongW(w, 16), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

  g_original =
      reinterpret_cast<WNDPROC>(SetWindowLongW(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
  // The replaced procedure is returned as it was registered, so it can be compared and called
  // directly.
  EXPECT_EQ(g_original, TracingProc);
  EXPECT_EQ(SendMessageW(w, WM_USER + 7, 0, 0), 700);
  EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 21);  // 1 + 10 + 10: two nested direct calls

  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(w, &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, GetCurrentProcessId());

  // Only the owner thread destroys.
  BOOL fromOther = TRUE;
  // The variable starts as TRUE, so a FALSE can only come from the refused call on the other
  // thread.
  std::thread([&] { fromOther = DestroyWindow(w); }).join();
  EXPECT_FALSE(fromOther);
  EXPECT_TRUE(DestroyWindow(w));
}

TEST_F(Windows, PostedMessagesOfADestroyedWindowAreDropped) {
  // One message goes to the window and one, with a null window, to the thread. Only the first is
  // tied to the window's life and must vanish with it.
  HWND w = CreateWindowW(L"Tracing", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  PostMessageW(w, WM_USER + 3, 0, 0);
  PostMessageW(nullptr, WM_USER + 4, 0, 0);
  DestroyWindow(w);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 4));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PostMessageW(w, WM_USER, 0, 0));
}

// The windowing layer's hooks: per-window data and DefWindowProc fallbacks.
struct Painter : plat::WindowExtension {
  int painted = 0;
};
// Attaches a Painter to each window as it is created and counts paints in it. It records the calls
// in seen, which the test reads through its own shared pointer after the hooks are removed.
struct Hooks : plat::WindowHooks {
  std::vector<std::string> seen;
  void OnCreate(HWND hwnd, const CREATESTRUCTW& cs) override {
    seen.push_back("create " + std::to_string(cs.cx));
    plat::SetWindowExtension(hwnd, std::make_shared<Painter>());
  }
  void OnDestroy(HWND hwnd) override {
    // The extension must still be reachable at this point; a question mark in the list would show
    // that it was dropped too early.
    seen.push_back(plat::GetWindowExtensionAs<Painter>(hwnd) ? "destroy" : "?");
  }
  // Returning false leaves the message to the default handling; true means that the value in
  // result is the answer. The Painter is used unchecked, which relies on OnCreate having attached
  // it.
  bool DefWindowProc(HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) override {
    if (message != WM_PAINT) return false;
    ++plat::GetWindowExtensionAs<Painter>(hwnd)->painted;
    *result = 5;
    return true;
  }
};

TEST_F(Windows, HooksSeeCreationDestructionAndUnhandledMessages) {
  auto hooks = std::make_shared<Hooks>();
  // The hooks apply to the whole process and must be in place before the window is created, or it
  // would have no Painter.
  plat::SetWindowHooks(hooks);
  HWND w = CreateWindowW(L"Tracing", L"", 0, 0, 0, 77, 1, nullptr, nullptr, nullptr, nullptr);
  // TracingProc does not handle WM_PAINT, so it reaches the hook through DefWindowProcW, and the
  // hook's 5 becomes the result of the send.
  EXPECT_EQ(SendMessageW(w, WM_PAINT, 0, 0), 5);
  EXPECT_EQ(plat::GetWindowExtensionAs<Painter>(w)->painted, 1);
  plat::WindowInfo info;
  ASSERT_TRUE(plat::QueryWindow(w, &info));
  EXPECT_EQ(info.cx, 77);
  EXPECT_EQ(info.className, L"Tracing");
  DestroyWindow(w);
  plat::SetWindowHooks(nullptr);
  EXPECT_EQ(hooks->seen, (std::vector<std::string>{"create 77", "destroy"}));
}

TEST_F(Windows, RegisteredMessagesShareIdsByNameInAnyCase) {
  UINT a = RegisterWindowMessageW(L"Nimbrel Update Finished");
  UINT b = RegisterWindowMessageW(L"Nimbrel Reload");
  // Registered messages have the range 0xC000 to 0xFFFF to themselves, so they cannot collide with
  // WM_USER or WM_APP numbers.
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_NE(a, b);
  EXPECT_EQ(RegisterWindowMessageW(L"NIMBREL RELOAD"), b);
  // The spelling of the first registration is kept; asking again in capitals finds the id but does
  // not rename it.
  EXPECT_EQ(plat::RegisteredMessageName(b), L"Nimbrel Reload");
  // 0 is no valid id and signals failure: an empty name and one with a line break are both
  // refused.
  EXPECT_EQ(RegisterWindowMessageW(L""), 0u);
  EXPECT_EQ(RegisterWindowMessageW(L"line\nbreak"), 0u);
  // The table is a file of the runtime folder: what another process reads.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "messages"));
}

}  // namespace
