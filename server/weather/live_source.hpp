// The live report source: an aviation-weather data service over HTTP, resting after a failure.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "weather/report_file.hpp"
#include "weather/report_kind.hpp"

namespace crewdesk::weather {

/// A live upstream of current reports.
class LiveSource {
 public:
  virtual ~LiveSource() = default;
  /// Reports for the stations (any order, possibly several per station), or nullopt when the
  /// upstream could not be asked or did not answer properly.
  virtual std::optional<std::vector<ImportedReport>> fetch(ReportKind kind,
                                                           const std::vector<std::string>& stations,
                                                           EpochSeconds now) = 0;
};

/// The aviation-weather data API over HTTP(S): GET {base}/api/data/metar?ids=A,B&format=raw
/// (and /taf), answered with raw report lines. Short time-outs, no redirects, a bounded
/// answer; after a failure it is not asked again for `retry_after`.
class HttpLiveSource final : public LiveSource {
 public:
  /// Largest answer read.
  static constexpr std::size_t kMaxAnswerBytes = std::size_t{8} * 1024 * 1024;
  /// Most stations per upstream request.
  static constexpr std::size_t kStationsPerRequest = 100;

  HttpLiveSource(std::string base_url, std::chrono::milliseconds connect_timeout,
                 std::chrono::milliseconds timeout, std::chrono::seconds retry_after);

  std::optional<std::vector<ImportedReport>> fetch(ReportKind kind,
                                                   const std::vector<std::string>& stations,
                                                   EpochSeconds now) override;

 private:
  std::optional<std::string> get(const std::string& url);

  std::string base_url_;
  std::chrono::milliseconds connect_timeout_;
  std::chrono::milliseconds timeout_;
  std::chrono::seconds retry_after_;
  std::atomic<EpochSeconds> skip_until_{0};
};

}  // namespace crewdesk::weather
