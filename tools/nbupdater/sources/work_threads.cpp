/*
 * Runs jobs from one first-in, first-out queue on detached helper threads and on the threads that
 * wait for results. QueueWork adds a job and wakes one helper; RunQueuedWork takes the oldest job
 * on the calling thread, so a waiter helps instead of idling. ParallelFor queues copies of one
 * runner, runs it itself too, and lets them all draw indexes from a shared atomic counter until
 * none is left. The mutex guards the queue alone: jobs run after it is released, so a job may
 * queue further jobs.
 */
#include "tools/nbupdater/sources/work_threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace nbupdater {
namespace {

class WorkPool {
 public:
  // Made at first use and never destroyed: its helpers wait for work until the process ends.
  static WorkPool& Get() {
    static WorkPool* pool =
        new WorkPool(std::max(0, static_cast<int>(std::thread::hardware_concurrency()) - 1));
    return *pool;
  }

  void Queue(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
  }

  bool RunOne() {
    std::function<void()> job;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (jobs_.empty()) return false;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
    return true;
  }

  int Helpers() const { return helpers_; }

 private:
  explicit WorkPool(int helpers) {
    for (int i = 0; i < helpers; ++i) {
      try {
        std::thread([this] { Serve(); }).detach();
        ++helpers_;
      } catch (const std::system_error&) {
        break;  // the waiting threads do the work
      }
    }
  }

  void Serve() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return !jobs_.empty(); });
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  int helpers_ = 0;
};

}  // namespace

void QueueWork(std::function<void()> job) { WorkPool::Get().Queue(std::move(job)); }

bool RunQueuedWork() { return WorkPool::Get().RunOne(); }

void ParallelFor(int count, const std::function<void(int)>& body) {
  if (count <= 0) return;
  // Shared with the queued runners, which may start after every index is done.
  struct Shared {
    std::function<void(int)> body;
    int count;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
  };
  auto shared = std::make_shared<Shared>();
  shared->body = body;
  shared->count = count;
  auto run = [shared] {
    for (int i = shared->next.fetch_add(1); i < shared->count; i = shared->next.fetch_add(1)) {
      shared->body(i);
      shared->done.fetch_add(1);
    }
  };
  WorkPool& pool = WorkPool::Get();
  // The caller runs the loop too, so one runner fewer is needed: 5 indexes with 3 helpers queue
  // min(4, 3) = 3.
  const int runners = std::min(count - 1, pool.Helpers());
  for (int r = 0; r < runners; ++r) pool.Queue(run);
  run();
  // Running out of indexes is not the end: helpers may still be inside body, which can refer to
  // the caller's locals.
  while (shared->done.load() < count) {
    if (!pool.RunOne()) std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

}  // namespace nbupdater
