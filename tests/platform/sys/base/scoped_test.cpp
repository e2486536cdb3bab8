// The scoped helpers' ownership rules, on a resource that counts its closes; and the platform's
// log lines.
#include "platform/sys/scoped.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/sys/log_line.h"
#include "platform/testing/test_os.h"

namespace {

std::vector<int> g_closed;

struct CountedTraits {
  using Handle = int;
  static Handle Empty() { return 0; }
  static bool Valid(Handle h) { return h > 0; }
  static void Close(Handle h) { g_closed.push_back(h); }
};
using Counted = plat::Scoped<CountedTraits>;

class Scoped : public ::testing::Test {
 protected:
  void SetUp() override { g_closed.clear(); }
};

TEST_F(Scoped, ClosesWhatItHoldsOnceOnEveryWayOut) {
  {
    Counted a(1);
    Counted empty;
    EXPECT_TRUE(a);
    EXPECT_FALSE(empty);
    EXPECT_EQ(a.Get(), 1);
  }
  EXPECT_EQ(g_closed, std::vector<int>{1});  // the empty one closes nothing

  auto early = [](bool leave) {
    Counted c(2);
    if (leave) return 1;
    return 0;
  };
  early(true);
  early(false);
  EXPECT_EQ(g_closed, (std::vector<int>{1, 2, 2}));
}

TEST_F(Scoped, ResetReleaseAndReceive) {
  Counted a(1);
  a.Reset(2);  // the old one closes, the new one is held
  EXPECT_EQ(g_closed, std::vector<int>{1});
  EXPECT_EQ(a.Release(), 2);  // handed over: never closed here
  EXPECT_FALSE(a);
  int* out = a.Receive();  // for an out parameter: filled by the call
  *out = 3;
  EXPECT_EQ(a.Get(), 3);
  a.Receive();  // a second use closes the first result
  EXPECT_EQ(g_closed, (std::vector<int>{1, 3}));
  EXPECT_FALSE(a);
}

TEST_F(Scoped, MovingHandsTheResourceOver) {
  {
    Counted a(1);
    Counted b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.Get(), 1);
    Counted c(2);
    c = std::move(b);  // c's own closes, b's moves in
    EXPECT_EQ(g_closed, std::vector<int>{2});
    EXPECT_EQ(c.Get(), 1);
  }
  EXPECT_EQ(g_closed, (std::vector<int>{2, 1}));
}

TEST(ScopedHandle, NeitherNullNorTheInvalidValueIsClosed) {
  EXPECT_FALSE(plat::ScopedHandle(nullptr));
  EXPECT_FALSE(plat::ScopedHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(plat::ScopedFindHandle());
  EXPECT_FALSE(plat::ScopedFindHandle(INVALID_HANDLE_VALUE));
}

TEST(LogLine, OneLinePerCallWithItsAreaAndAnAreaWithASwitchQuietUntilItIsSet) {
  constexpr plat::LogArea kAlways{"nimbrel test"};
  constexpr plat::LogArea kSwitched{"nimbrel switched", "NIMBREL_TEST_AREA_LOG"};
  plat::test_os::UnsetEnv("NIMBREL_TEST_AREA_LOG");
  testing::internal::CaptureStderr();
  kAlways("value %d of %s", 7, "x");
  kSwitched("not written");
  plat::test_os::SetEnv("NIMBREL_TEST_AREA_LOG", "1");
  kSwitched("%s", std::string(3000, 'a').c_str());  // no length limit
  plat::test_os::UnsetEnv("NIMBREL_TEST_AREA_LOG");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "nimbrel test: value 7 of x\nnimbrel switched: " + std::string(3000, 'a') + "\n");
}

}  // namespace
