// Imports a set of X-Plane-format files as one new navigation data set.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "navdata/dataset.hpp"
#include "navdata/magnetic_model.hpp"
#include "navdata/parse_report.hpp"

namespace crewdesk::navdata {

/// Which format a file holds.
enum class FileKind { apt, nav, fix, awy };

/// One file to import.
struct InputFile {
  std::string path;
  FileKind kind;
};

/// Finds the files to import among `paths`: files are told apart by name (apt.dat, nav.dat or
/// earth_nav.dat, fix.dat or earth_fix.dat, awy.dat or earth_awy.dat, each optionally .gz);
/// a directory is searched for them, also in its Airports/ and Navaids/ folders. At most one
/// file of each kind. On failure returns nothing and sets `error`.
std::optional<std::vector<InputFile>> find_input_files(const std::vector<std::string>& paths,
                                                       std::string& error);

/// How far an import has got.
struct ImportProgress {
  std::string file;         ///< the file being read
  std::uint64_t done = 0;   ///< bytes read of all files
  std::uint64_t total = 0;  ///< bytes of all files
};

/// What an import needs besides the files.
struct ImportOptions {
  std::vector<InputFile> files;
  /// Today (UTC), for data that names no cycle.
  std::chrono::sys_days today{};
  const MagneticModel* model = nullptr;
  std::function<void(const ImportProgress&)> progress;
};

/// What an import did.
struct ImportResult {
  bool ok = false;
  std::string error;  ///< why it failed; nothing was changed then
  DatasetInfo info;
  std::map<std::string, std::size_t> counts;
  ParseReport report;
};

/// Reads the files and writes them as a new data set through `writer`; the previous data set
/// stays the served one unless the whole import succeeds.
ImportResult import_xplane(const ImportOptions& options, DatasetWriter& writer);

}  // namespace crewdesk::navdata
