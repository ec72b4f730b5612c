// The fixed pool of threads that runs service work off the main thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace crewdesk::host {

/// Number of threads that run service work.
inline constexpr std::size_t kServiceWorkerThreads = 4;

/// A fixed set of threads that run service work off the main thread. Destroying the pool
/// requests a stop (running tasks see it through their stop token) and joins the threads.
class WorkerPool {
 public:
  using Task = std::function<void(std::stop_token)>;

  explicit WorkerPool(std::size_t threads = kServiceWorkerThreads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  /// Queues `task` for the next free thread.
  void post(Task task);

 private:
  void run(const std::stop_token& stop);

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<Task> queue_;
  std::vector<std::jthread> threads_;
};

}  // namespace crewdesk::host
