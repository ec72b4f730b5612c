// Reading weather report files for import: raw METAR/TAF lines (optionally with the
// "YYYY/MM/DD HH:MM" date lines of the NOAA station files) and the cycle-file CSV form with
// raw_text, station_id and observation_time (or issue_time) columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "weather/report_kind.hpp"
#include "weather/report_time.hpp"

namespace crewdesk::weather {

/// One report read from a file, with the observation (or issue) time it carries.
struct ImportedReport {
  std::string station;
  ReportKind kind = ReportKind::metar;
  EpochSeconds obs_time = 0;
  std::string raw;
};

/// A line that could not be imported, and why.
struct ImportProblem {
  std::size_t line = 0;
  std::string message;
};

/// What a file gave.
struct ReportFile {
  std::vector<ImportedReport> reports;
  std::vector<ImportProblem> problems;
};

/// Longest line read; longer ones are reported as problems.
inline constexpr std::size_t kMaxReportLineLength = 8192;

/// Reads a report file. `now` places day/hour/minute times that no date line or column
/// completes; a report without a station or a time, or with a time in the future, is not
/// imported and is listed in `problems` with its line number.
ReportFile read_report_file(std::string_view content, EpochSeconds now);

/// True when a raw line carries on the TAF above it, decided by the shape of its first group
/// (see groups::continues_taf): FM151800, TEMPO, PROB30, TX25/1514Z, 1518/1522 do; TNCM, TXKF or
/// FMEE open reports of their own. The import and the live source read lines through this alone.
bool is_taf_continuation(std::string_view line);

/// Parses ISO 8601 UTC times ("2024-05-15T11:51:00Z", also with a space or fractional
/// seconds) and plain epoch seconds.
std::optional<EpochSeconds> parse_utc_time(std::string_view text);

}  // namespace crewdesk::weather
