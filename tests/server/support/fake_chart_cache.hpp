// A chart cache in memory for the tests of its administration: airports with chart ids, fills
// that can be made to fail or to wait until the test lets them go on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "charts/chart_cache.hpp"

namespace crewdesk::testing {

class FakeChartCache : public charts::ChartCache {
 public:
  /// The hang guard of waits on other threads.
  static constexpr std::chrono::seconds kWaitLimit{10};

  /// An airport whose charts are "<ICAO>-1" ... "<ICAO>-<count>".
  void add_airport(const std::string& icao, int count) {
    std::lock_guard lock(mutex_);
    auto& ids = airports_[icao];
    for (int i = 1; i <= count; ++i) ids.push_back(icao + "-" + std::to_string(i));
  }
  /// Filling `chart_id` throws `message`.
  void fail_on(const std::string& chart_id, const std::string& message) {
    std::lock_guard lock(mutex_);
    failures_[chart_id] = message;
  }
  /// Filling `chart_id` waits until release().
  void hold(const std::string& chart_id) {
    std::lock_guard lock(mutex_);
    held_ = chart_id;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      held_.clear();
    }
    changed_.notify_all();
  }
  /// Waits until a fill of the held chart has begun; false after kWaitLimit.
  bool wait_until_holding() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kWaitLimit, [&] { return holding_; });
  }
  /// The charts filled, in order.
  std::vector<std::string> filled() const {
    std::lock_guard lock(mutex_);
    return filled_;
  }

  std::vector<charts::CachedAirport> cached_airports() override {
    std::lock_guard lock(mutex_);
    std::vector<charts::CachedAirport> out;
    for (const auto& [icao, ids] : airports_) {
      int cached = 0;
      for (const auto& id : ids) cached += done_.count(id) > 0 ? 1 : 0;
      out.push_back({icao, static_cast<int>(ids.size()), cached, cached * kPngBytes, true});
    }
    return out;
  }
  std::optional<std::vector<charts::CachedChart>> airport_status(std::string_view icao) override {
    std::lock_guard lock(mutex_);
    auto it = airports_.find(std::string(icao));
    if (it == airports_.end()) return std::nullopt;
    std::vector<charts::CachedChart> out;
    for (const auto& id : it->second) {
      const bool cached = done_.count(id) > 0;
      out.push_back({id, "Chart " + id, "APP", "2513", "2025-12-25", cached, cached ? kPngBytes : 0,
                     false, 0});
    }
    return out;
  }
  std::optional<std::vector<std::string>> chart_ids(std::string_view icao) override {
    std::lock_guard lock(mutex_);
    auto it = airports_.find(std::string(icao));
    if (it == airports_.end()) return std::nullopt;
    return it->second;
  }
  void fill(std::string_view chart_id) override {
    std::unique_lock lock(mutex_);
    const std::string id(chart_id);
    if (id == held_) {
      holding_ = true;
      changed_.notify_all();
      changed_.wait_for(lock, kWaitLimit, [&] { return held_ != id; });
      holding_ = false;
    }
    if (auto f = failures_.find(id); f != failures_.end()) throw std::runtime_error(f->second);
    filled_.push_back(id);
    done_.insert(id);
  }

  static constexpr std::int64_t kPngBytes = 2048;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::vector<std::string>> airports_;
  std::map<std::string, std::string> failures_;
  std::string held_;
  bool holding_ = false;
  std::vector<std::string> filled_;
  std::set<std::string> done_;
};

}  // namespace crewdesk::testing
