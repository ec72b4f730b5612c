// Readers of the X-Plane navigation-data formats. Each reads one file to its end: malformed lines
// go to the report and are left out, the rest is read. They return false only when the file cannot
// be read as a whole (unreadable, truncated, wrong version), with `error` saying why.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "navdata/line_reader.hpp"
#include "navdata/parse_report.hpp"
#include "navdata/xplane_records.hpp"

namespace crewdesk::navdata {

/// Called every few thousand lines so that a caller can show progress.
using ProgressFn = std::function<void()>;

/// Reads the origin and version lines at the top of a file.
std::optional<FileHeader> read_header(LineReader& reader, std::string& error);

/// Reads the version line's text: version number, data cycle and build.
FileHeader parse_header_line(const std::string& file, std::string_view line);

/// apt.dat, versions 1000 and later; every complete airport is handed to `sink`.
bool parse_apt(LineReader& reader, const FileHeader& header, ParseReport& report,
               const std::function<void(Airport&&)>& sink, const ProgressFn& progress,
               std::string& error);

/// nav.dat, versions 810 and 1100 and later.
bool parse_nav(LineReader& reader, const FileHeader& header, ParseReport& report,
               std::vector<NavRecord>& out, const ProgressFn& progress, std::string& error);

/// fix.dat, versions 600 and 1100 and later.
bool parse_fix(LineReader& reader, const FileHeader& header, ParseReport& report,
               std::vector<FixRecord>& out, const ProgressFn& progress, std::string& error);

/// awy.dat, versions 640 and 1100 and later. Segments of version 1100 carry no coordinates; the
/// importer resolves them against the fixes and navaids.
bool parse_awy(LineReader& reader, const FileHeader& header, ParseReport& report,
               std::vector<AirwaySegment>& out, const ProgressFn& progress, std::string& error);

/// Lines between two progress calls.
inline constexpr size_t kProgressEveryLines = 16384;

/// False, with `error` saying "<file>: <kind> version N is not supported (<supported_text> are)",
/// unless `supported`.
bool check_version(const LineReader& reader, const FileHeader& header, std::string_view kind,
                   bool supported, std::string_view supported_text, std::string& error);

/// Hands each line to `row` until it returns false (the file's end row) or the file ends,
/// calling `progress` every kProgressEveryLines lines. False, with the reader's error, when the
/// file could not be read to its end.
template <class Row>
bool read_rows(LineReader& reader, const ProgressFn& progress, std::string& error, Row&& row) {
  std::string_view line;
  size_t since_progress = 0;
  while (reader.next(line)) {
    if (++since_progress >= kProgressEveryLines) {
      since_progress = 0;
      if (progress) progress();
    }
    if (!row(line)) break;
  }
  if (!reader.error().empty()) {
    error = reader.error();
    return false;
  }
  return true;
}

}  // namespace crewdesk::navdata
