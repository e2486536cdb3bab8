/*
 * Checks on one thread that a held critical section can be entered again, and on eight threads
 * that interlocked updates of a shared LONG lose nothing.
 */
#include "platform/sys/critical_section.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(CriticalSection, IsReentrant) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  DeleteCriticalSection(&cs);
}

TEST(Interlocked, CountsFromManyThreadsWithoutLoss) {
  LONG counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&counter] {
      for (int i = 0; i < 10000; ++i) {
        InterlockedIncrement(&counter);
        InterlockedIncrement(&counter);
        InterlockedDecrement(&counter);
      }
    });
  }
  for (auto& th : threads) th.join();
  // Each pass nets +1, so 8 threads times 10000 passes leave 80000.
  EXPECT_EQ(counter, 80000);
  EXPECT_EQ(InterlockedCompareExchange(&counter, 5, 80000), 80000);
  EXPECT_EQ(counter, 5);
  // The comparand 1 differs from 5: nothing is stored.
  EXPECT_EQ(InterlockedCompareExchange(&counter, 7, 1), 5);
  EXPECT_EQ(counter, 5);
}
