/*
 * Runs chart downloads for airports in the background on a fixed set of worker threads. A
 * submitted task is stored in tasks_ and its id queued; a worker takes the id, asks the cache for
 * the airport's charts and fills them one by one, while callers poll a copy through find. One
 * mutex guards the tasks, the queue, the finished list and the stop flag, and it is not held
 * during the slow cache calls. Finished tasks are kept up to a limit, then forgotten oldest first.
 */
#include "charts/fetch_tasks.hpp"

#include <array>
#include <cstdio>
#include <exception>
#include <random>

namespace crewdesk::charts {
namespace {

// A version 4 UUID: unique among the tasks of any number of runs, and not guessable from the
// ones an operator has seen.
std::string new_task_id() {
  std::random_device random;
  std::array<std::uint32_t, 4> w{random(), random(), random(), random()};
  // Replaces one hex digit: 0x12345678 becomes 0x12344678 and prints as "1234-4678".
  w[1] = (w[1] & 0xffff0fffU) | 0x00004000U;  // version 4
  // Forces the top two bits to 10, so this group starts with 8, 9, a or b.
  w[2] = (w[2] & 0x3fffffffU) | 0x80000000U;  // RFC 4122 variant
  std::array<char, 40> buf{};
  std::snprintf(buf.data(), buf.size(), "%08x-%04x-%04x-%04x-%04x%08x", w[0], w[1] >> 16,
                w[1] & 0xffffU, w[2] >> 16, w[2] & 0xffffU, w[3]);
  return buf.data();
}

}  // namespace

std::string_view status_name(TaskStatus status) {
  switch (status) {
    case TaskStatus::pending:
      return "pending";
    case TaskStatus::running:
      return "running";
    case TaskStatus::completed:
      return "completed";
    case TaskStatus::failed:
      return "failed";
  }
  // Reached only by a value outside the enumerators above.
  return "failed";
}

FetchTasks::FetchTasks(ChartCache& cache, FetchTaskLimits limits,
                       std::function<std::int64_t()> now_s)
    : cache_(cache), limits_(limits), now_s_(std::move(now_s)) {
  // At least one worker runs, or queued tasks would wait forever. The threads start in the body,
  // once every member is constructed, because work() uses them at once.
  const unsigned workers = limits_.workers == 0 ? 1 : limits_.workers;
  workers_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

FetchTasks::~FetchTasks() {
  stop();
}

// Setting the flag under the mutex keeps a worker from missing the wake-up between testing its
// condition and sleeping. A chart being filled is not interrupted, so the join waits for it.
// Calling this again later, as the destructor does, finds nothing left to join.
void FetchTasks::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : workers_)
    if (t.joinable()) t.join();
}

FetchTask FetchTasks::create(std::string_view icao) {
  FetchTask task;
  task.task_id = new_task_id();
  task.icao = std::string(icao);
  task.created_at = task.updated_at = now_s_();
  return task;
}

std::optional<FetchTask> FetchTasks::submit(std::string_view icao) {
  auto tasks = submit_all({std::string(icao)});
  if (!tasks) return std::nullopt;
  return std::move(tasks->front());
}

// Takes the whole batch or none of it: with 98 queued and a limit of 100, three airports are
// refused and two accepted. Running tasks have left the queue and do not count. A repeated airport
// gets a separate task each time.
std::optional<std::vector<FetchTask>> FetchTasks::submit_all(
    const std::vector<std::string>& icaos) {
  std::vector<FetchTask> created;
  created.reserve(icaos.size());
  for (const auto& icao : icaos) created.push_back(create(icao));
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || queue_.size() + created.size() > limits_.max_queued) return std::nullopt;
    for (const auto& task : created) {
      // The task is stored under the same lock as its queue entry, so a worker that pops the id
      // always finds it.
      tasks_.emplace(task.task_id, task);
      queue_.push_back(task.task_id);
    }
  }
  wake_.notify_all();
  return created;
}

std::optional<FetchTask> FetchTasks::find(std::string_view task_id) const {
  std::lock_guard lock(mutex_);
  auto it = tasks_.find(std::string(task_id));
  if (it == tasks_.end()) return std::nullopt;
  return it->second;
}

void FetchTasks::work() {
  for (;;) {
    std::string task_id;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Stopping is tested before the queue, so tasks still waiting at shutdown are not started.
      if (stopping_) return;
      task_id = std::move(queue_.front());
      queue_.pop_front();
    }
    run(task_id);
  }
}

// Applies the change even while stopping; the result tells run whether to carry on. The change
// runs with the mutex held, so it must not call back into a method that locks it. The lookup
// cannot miss, since only finished tasks are erased.
bool FetchTasks::update(const std::string& task_id, const std::function<void(FetchTask&)>& change) {
  std::lock_guard lock(mutex_);
  auto& task = tasks_.at(task_id);
  change(task);
  task.updated_at = now_s_();
  return !stopping_;
}

void FetchTasks::finish(const std::string& task_id, const std::function<void(FetchTask&)>& change) {
  std::lock_guard lock(mutex_);
  auto& task = tasks_.at(task_id);
  change(task);
  task.updated_at = now_s_();
  finished_.push_back(task_id);
  // With a limit of 2, the third task to finish erases the first, and find then returns nullopt
  // for it.
  while (finished_.size() > limits_.finished_kept) {
    tasks_.erase(finished_.front());
    finished_.pop_front();
  }
}

void FetchTasks::run(const std::string& task_id) {
  std::string icao;
  // A false result means shutdown: run returns without finish, leaving the task marked as running.
  if (!update(task_id, [&](FetchTask& t) {
        t.status = TaskStatus::running;
        icao = t.icao;
      }))
    return;
  auto fail = [&](bool unknown, const std::string& error) {
    finish(task_id, [&](FetchTask& t) {
      t.status = TaskStatus::failed;
      t.unknown_airport = unknown;
      t.error = error;
    });
  };
  std::optional<std::vector<std::string>> charts;
  try {
    charts = cache_.chart_ids(icao);
  } catch (const std::exception& e) {
    fail(false, e.what());
    return;
  }
  if (!charts) {
    // No list means the airport is unknown, which the flag tells apart from an error. An empty
    // list instead completes at once with a total of 0.
    fail(true, {});
    return;
  }
  if (!update(task_id, [&](FetchTask& t) { t.total = static_cast<int>(charts->size()); })) return;
  for (const auto& chart_id : *charts) {
    try {
      cache_.fill(chart_id);
    } catch (const std::exception& e) {
      // The first chart that cannot be filled ends the task: its message says what to fix.
      fail(false, e.what());
      return;
    }
    // Progress counts filled charts only, so after a failure it shows how many succeeded before
    // it.
    if (!update(task_id, [](FetchTask& t) { ++t.progress; })) return;
  }
  finish(task_id, [](FetchTask& t) { t.status = TaskStatus::completed; });
}

}  // namespace crewdesk::charts
