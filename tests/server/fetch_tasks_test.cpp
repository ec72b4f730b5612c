// The fetch task runner on its own: stopping it while a chart is being filled and tasks wait,
// and forgetting the oldest finished tasks.
#include "charts/fetch_tasks.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "support/fake_chart_cache.hpp"

namespace crewdesk::testing {
namespace {

using charts::FetchTasks;
using charts::TaskStatus;

std::int64_t fixed_now() {
  return 1'798'761'599;
}

// Waits until `task_id` has ended; false after the hang guard.
bool wait_finished(const FetchTasks& tasks, const std::string& task_id) {
  const auto until = std::chrono::steady_clock::now() + FakeChartCache::kWaitLimit;
  while (std::chrono::steady_clock::now() < until) {
    auto t = tasks.find(task_id);
    if (t && (t->status == TaskStatus::completed || t->status == TaskStatus::failed)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST(FetchTasks, StopsAfterTheChartBeingFilledAndStartsNoWaitingTask) {
  FakeChartCache cache;
  cache.add_airport("KXAA", 3);
  cache.hold("KXAA-1");
  auto tasks =
      std::make_unique<FetchTasks>(cache, charts::FetchTaskLimits{.workers = 1}, fixed_now);
  auto running = tasks->submit("KXAA");
  auto waiting = tasks->submit_all({"KXAA", "KXAA", "KXAA"});
  ASSERT_TRUE(running && waiting);
  ASSERT_TRUE(cache.wait_until_holding());

  auto stopped = std::async(std::launch::async, [&] { tasks->stop(); });
  // A stopping runner takes no new task (an empty batch asks without adding one).
  while (tasks->submit_all({}).has_value()) std::this_thread::yield();
  EXPECT_FALSE(tasks->submit("KXAA")) << "no task after stop";
  cache.release();
  ASSERT_EQ(stopped.wait_for(FakeChartCache::kWaitLimit), std::future_status::ready);

  EXPECT_EQ(cache.filled(), std::vector<std::string>{"KXAA-1"});
  EXPECT_EQ(tasks->find(running->task_id)->progress, 1);
  for (const auto& w : *waiting) EXPECT_EQ(tasks->find(w.task_id)->status, TaskStatus::pending);
  tasks.reset();  // a second stop, from the destructor, does nothing
}

TEST(FetchTasks, KeepsTheNewestFinishedTasks) {
  FakeChartCache cache;
  cache.add_airport("KXAA", 1);
  FetchTasks tasks(cache, {.workers = 1, .max_queued = 10, .finished_kept = 2}, fixed_now);
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i) {
    ids.push_back(tasks.submit("KXAA")->task_id);
    ASSERT_TRUE(wait_finished(tasks, ids.back()));
  }
  EXPECT_FALSE(tasks.find(ids[0])) << "the oldest finished task is forgotten";
  EXPECT_TRUE(tasks.find(ids[1]));
  EXPECT_EQ(tasks.find(ids[2])->created_at, fixed_now());
}

}  // namespace
}  // namespace crewdesk::testing
