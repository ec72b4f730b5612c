/*
 * Serves the stored sector outlines as JSON and replaces them on import.
 */
#include "atc/sector_catalogue.hpp"

namespace crewdesk::atc {

using nlohmann::json;

json SectorCatalogue::version() {
  if (const auto info = store_.sector_info())
    return {{"bundle_id", info->bundle_id},
            {"version_id", info->version_id},
            {"update_date", info->update_date}};
  // Keeps the three keys of a real version record, so callers read one shape either way.
  return {{"bundle_id", "crewdesk-sectors-none"},
          {"version_id", "no sectors imported"},
          {"update_date", ""}};
}

json SectorCatalogue::records() {
  json out = json::array();
  for (const auto& r : store_.sectors()) {
    // The false argument makes parse return a discarded value instead of throwing.
    json geo = json::parse(r.geojson, nullptr, false);
    // Stored outlines were checked on import; a row that no longer parses is left out.
    if (geo.is_discarded()) continue;
    out.push_back({{"icao", r.icao}, {"name", r.name}, {"geojson", std::move(geo)}});
  }
  return out;
}

SectorImport import_sectors(sqlite::Pool& pool, const std::filesystem::path& boundaries,
                            const std::filesystem::path& names, const std::string& imported_at) {
  // read_sectors throws before the store is touched, so a bad file leaves the stored outlines as
  // they were.
  auto imported = read_sectors(boundaries, names, imported_at);
  store::MapStore(pool).replace_sectors(imported.info, imported.rows);
  return imported;
}

}  // namespace crewdesk::atc
