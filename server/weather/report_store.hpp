// Where imported reports are kept: the weather group's view of the store.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "weather/report_file.hpp"

namespace crewdesk::weather {

/// How an import went.
struct AddResult {
  std::size_t added = 0;      ///< new reports
  std::size_t replaced = 0;   ///< same station, kind and time, with a different text (a correction)
  std::size_t unchanged = 0;  ///< already stored as they are
};

/// Where imported reports are kept: each with its own observation (or issue) time.
class ReportStore {
 public:
  virtual ~ReportStore() = default;
  /// Stores reports in one transaction.
  virtual AddResult add(const std::vector<ImportedReport>& reports, EpochSeconds imported_at) = 0;
  /// The newest stored report of this kind for each listed station that has one.
  virtual std::vector<ImportedReport> latest(ReportKind kind,
                                             const std::vector<std::string>& stations) = 0;
};

/// A ReportStore in memory, for tests and benchmarks.
class MemoryReportStore final : public ReportStore {
 public:
  AddResult add(const std::vector<ImportedReport>& reports, EpochSeconds) override {
    std::lock_guard lock(mutex_);
    AddResult r;
    for (const auto& rep : reports) {
      auto [it, inserted] =
          rows_.try_emplace(std::make_tuple(rep.station, rep.kind, rep.obs_time), rep.raw);
      if (inserted) {
        ++r.added;
      } else if (it->second != rep.raw) {
        it->second = rep.raw;
        ++r.replaced;
      } else {
        ++r.unchanged;
      }
    }
    return r;
  }

  std::vector<ImportedReport> latest(ReportKind kind,
                                     const std::vector<std::string>& stations) override {
    std::lock_guard lock(mutex_);
    ++queries_;
    std::vector<ImportedReport> out;
    for (const auto& s : stations) {
      // Rows are ordered by (station, kind, time): the last one of the station's kind is the
      // newest.
      auto it =
          rows_.upper_bound(std::make_tuple(s, kind, std::numeric_limits<EpochSeconds>::max()));
      if (it == rows_.begin()) continue;
      --it;
      if (std::get<0>(it->first) == s && std::get<1>(it->first) == kind)
        out.push_back(ImportedReport{s, kind, std::get<2>(it->first), it->second});
    }
    return out;
  }

  /// How many times latest() was called.
  std::size_t queries() const {
    std::lock_guard lock(mutex_);
    return queries_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::tuple<std::string, ReportKind, EpochSeconds>, std::string> rows_;
  std::size_t queries_ = 0;
};

}  // namespace crewdesk::weather
