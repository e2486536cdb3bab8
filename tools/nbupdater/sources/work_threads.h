// Work spread over the processors: one pool of helper threads (one fewer than the processors) for
// the whole process, nested calls included, so the updater never runs more threads than the
// machine has processors. A thread that waits for queued work does queued work meanwhile, so no
// wait can block the pool (and a pool without helpers, as in a forked child, still gets on).
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <utility>

namespace nbupdater {

// Queues job for the pool.
void QueueWork(std::function<void()> job);
// Runs one queued job on this thread; false when none was waiting.
bool RunQueuedWork();

// Runs body(0) .. body(count - 1) on this thread and on the pool's helpers, in no particular
// order; returns when all have run. body must not throw.
void ParallelFor(int count, const std::function<void(int)>& body);

// A job queued for the pool; Get() waits for its result, doing queued work meanwhile.
template <class T>
class StartedWork {
 public:
  StartedWork() = default;
  explicit StartedWork(std::function<T()> job) {
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(job));
    result_ = task->get_future();
    QueueWork([task] { (*task)(); });
  }
  T Get() {
    while (result_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      if (!RunQueuedWork()) result_.wait_for(std::chrono::microseconds(200));
    }
    return result_.get();
  }
  bool Valid() const { return result_.valid(); }

 private:
  std::future<T> result_;
};

}  // namespace nbupdater
