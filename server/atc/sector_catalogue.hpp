// The ATC sector outlines as the navigation-data service serves them: the version record and
// the sector records, read from the store; and their import, which replaces them in one
// transaction.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "atc/sector_import.hpp"
#include "store/map_store.hpp"

namespace crewdesk::sqlite {
class Pool;
}

namespace crewdesk::atc {

/// The stored sector outlines.
class SectorCatalogue {
 public:
  explicit SectorCatalogue(sqlite::Pool& pool) : store_(pool) {}

  /// `bundle_id`, `version_id`, `update_date` of the stored set; with none imported, a record
  /// that says so.
  nlohmann::json version();
  /// The records `icao`, `name`, `geojson` (a feature collection), by `icao`.
  nlohmann::json records();

 private:
  store::MapStore store_;
};

/// Reads `boundaries` (and the `names` file, when given) and, when the whole file is sound,
/// replaces the stored outlines with them; throws naming the file and line of a problem.
SectorImport import_sectors(sqlite::Pool& pool, const std::filesystem::path& boundaries,
                            const std::filesystem::path& names, const std::string& imported_at);

}  // namespace crewdesk::atc
