/*
 * Checks that CAutoLock holds a critical section for exactly its own scope, whether that scope
 * ends normally, by an early Unlock or by an exception. Most checks ask a second thread whether it
 * can enter, and the last ones cover contention and a null section.
 */
#include "core/auto_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Whether another thread can enter the section right now.
bool FreeForOthers(CRITICAL_SECTION& cs) {
  bool entered = false;
  // The attempt needs its own thread: a critical section is re-entrant, so the owning thread would
  // get in even while the lock is held.
  std::thread t([&] {
    if (TryEnterCriticalSection(&cs)) {
      entered = true;
      LeaveCriticalSection(&cs);
    }
  });
  t.join();
  return entered;
}

TEST(AutoLock, HeldForTheScope) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  {
    CAutoLock lock(&cs);
    EXPECT_TRUE(lock.IsHeld());
    EXPECT_FALSE(FreeForOthers(cs));
    CAutoLock again(cs);  // re-entrant on the same thread
    EXPECT_TRUE(again.IsHeld());
  }
  EXPECT_TRUE(FreeForOthers(cs));
  DeleteCriticalSection(&cs);
}

TEST(AutoLock, UnlockLeavesOnceOnly) {
  CRITICAL_SECTION cs;
  {
    CAutoLock outer(&cs);
    {
      CAutoLock inner(&cs);
      inner.Unlock();
      inner.Unlock();  // a second Unlock must not leave the outer hold
      EXPECT_FALSE(inner.IsHeld());
    }  // nor the destructor after Unlock
    EXPECT_FALSE(FreeForOthers(cs));
  }
  EXPECT_TRUE(FreeForOthers(cs));
}

// Unwinding runs the destructor before the handler, so the section is free by the final check.
TEST(AutoLock, LeftWhenAnExceptionPasses) {
  CRITICAL_SECTION cs;
  try {
    CAutoLock lock(&cs);
    throw std::runtime_error("pass");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(FreeForOthers(cs));
}

TEST(AutoLock, GuardsAcrossThreads) {
  CRITICAL_SECTION cs;
  long counter = 0;  // plain: only the lock protects it
  std::atomic<bool> overlap{false};
  std::atomic<int> inside{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        CAutoLock lock(&cs);
        // fetch_add returns the value before the addition, so anything but 0 means another thread
        // is inside.
        if (inside.fetch_add(1) != 0) overlap = true;
        ++counter;
        inside.fetch_sub(1);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_FALSE(overlap);
  // Four threads add 10000 each; a lost update would leave less.
  EXPECT_EQ(counter, 40000);
}

TEST(AutoLock, NullSectionHoldsNothing) {
  CAutoLock lock(nullptr);
  EXPECT_FALSE(lock.IsHeld());
  lock.Unlock();
}

}  // namespace
