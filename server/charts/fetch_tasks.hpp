// Chart fetch tasks: filling the chart cache with an airport's charts in the background, on
// threads of their own, so that an operator's request answers at once with a task to watch and
// the work goes on whether or not anyone is still watching.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "charts/chart_cache.hpp"

namespace crewdesk::charts {

/// Where a task stands.
enum class TaskStatus { pending, running, completed, failed };

/// The API's name of a status ("pending", "running", "completed", "failed").
std::string_view status_name(TaskStatus status);

/// One task: fill the cache with every chart of one airport.
struct FetchTask {
  std::string task_id;
  std::string icao;
  TaskStatus status = TaskStatus::pending;
  int progress = 0;             ///< charts filled so far
  int total = 0;                ///< the airport's charts (0 until the task knows them)
  std::int64_t created_at = 0;  ///< seconds since 1970
  std::int64_t updated_at = 0;  ///< seconds since 1970
  /// The chart data does not know the airport (the task failed for that reason; the message
  /// is written in the reader's language).
  bool unknown_airport = false;
  /// Why the task failed otherwise: the failing fill's message, as the cache gave it.
  std::string error;
};

/// The bounds of the task runner.
struct FetchTaskLimits {
  /// Tasks worked on at once (threads of the runner's own).
  unsigned workers = 2;
  /// Tasks waiting for a worker; more are refused.
  std::size_t max_queued = 1000;
  /// Finished tasks kept for their watchers; the oldest are forgotten first.
  std::size_t finished_kept = 500;
};

/// Runs fetch tasks over a chart cache. Every member may be called from any thread.
class FetchTasks {
 public:
  /// Starts the workers; `now_s` gives the time stamps of the tasks (seconds since 1970).
  FetchTasks(ChartCache& cache, FetchTaskLimits limits, std::function<std::int64_t()> now_s);
  /// Stops (see stop()).
  ~FetchTasks();
  FetchTasks(const FetchTasks&) = delete;
  FetchTasks& operator=(const FetchTasks&) = delete;

  /// Queues one task for `icao` (four letters A-Z, checked by the caller); nullopt when the
  /// queue is full or the runner has stopped.
  std::optional<FetchTask> submit(std::string_view icao);
  /// Queues one task for each code, all or none: nullopt when they do not all fit.
  std::optional<std::vector<FetchTask>> submit_all(const std::vector<std::string>& icaos);
  /// The task as it stands now; nullopt when it is unknown (or long forgotten).
  std::optional<FetchTask> find(std::string_view task_id) const;
  /// Ends the runner: waiting tasks are not started, running ones stop after the chart they
  /// are filling, and every worker thread is joined. Calling it again does nothing.
  void stop();

 private:
  void work();
  void run(const std::string& task_id);
  // The task under the lock, updated by `change`; false when the runner is stopping.
  bool update(const std::string& task_id, const std::function<void(FetchTask&)>& change);
  void finish(const std::string& task_id, const std::function<void(FetchTask&)>& change);
  FetchTask create(std::string_view icao);

  ChartCache& cache_;
  FetchTaskLimits limits_;
  std::function<std::int64_t()> now_s_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::unordered_map<std::string, FetchTask> tasks_;
  std::deque<std::string> queue_;
  std::deque<std::string> finished_;
  std::vector<std::thread> workers_;
};

}  // namespace crewdesk::charts
