#include "store/map_store.hpp"

#include "store/navdata_rows.hpp"
#include "store/sqlite/sqlite.hpp"

namespace crewdesk::store {

std::vector<navdata::StoredRunway> MapStore::runways() {
  auto c = pool_.acquire();
  auto s = c->prepare(navdata_rows::select_current(navdata_rows::kRunwayColumns, "nav_runways",
                                                   "1 ORDER BY airport_id, seq"));
  std::vector<navdata::StoredRunway> out;
  while (s.step()) out.push_back(navdata_rows::read_runway(s));
  return out;
}

void MapStore::for_each_layout(const std::function<void(const navdata::StoredLayout&)>& visit) {
  auto c = pool_.acquire();
  auto s = c->prepare(
      navdata_rows::select_current(navdata_rows::kLayoutColumns, "nav_airport_layouts", "1"));
  while (s.step()) visit(navdata_rows::read_layout(s));
}

void MapStore::replace_basemap(const BasemapInfo& info, const std::vector<BasemapRow>& rows) {
  auto c = pool_.acquire();
  sqlite::Transaction tx(*c);
  c->prepare("DELETE FROM map_basemap").run();
  c->prepare("DELETE FROM map_basemap_info").run();
  for (const auto& r : rows)
    c->prepare(
         "INSERT INTO map_basemap (layer, min_zoom, max_zoom, props, geometry) VALUES (?1, ?2, ?3, "
         "?4, ?5)")
        .bind_all(r.layer, r.min_zoom, r.max_zoom, r.props_json)
        .bind_blob(5, r.geometry.data(), r.geometry.size())
        .run();
  c->prepare(
       "INSERT INTO map_basemap_info (id, source, version, imported_at, features) VALUES (1, ?1, "
       "?2, ?3, ?4)")
      .bind_all(info.source, info.version, info.imported_at, static_cast<std::int64_t>(rows.size()))
      .run();
  tx.commit();
}

std::optional<BasemapInfo> MapStore::basemap_info() {
  auto c = pool_.acquire();
  auto s = c->prepare(
      "SELECT source, version, imported_at, features FROM map_basemap_info WHERE id = 1");
  if (!s.step()) return std::nullopt;
  return BasemapInfo{s.text(0), s.text(1), s.text(2), s.int64(3)};
}

std::vector<BasemapRow> MapStore::basemap() {
  auto c = pool_.acquire();
  auto s =
      c->prepare("SELECT layer, min_zoom, max_zoom, props, geometry FROM map_basemap ORDER BY id");
  std::vector<BasemapRow> out;
  while (s.step())
    out.push_back(BasemapRow{s.text(0), static_cast<int>(s.int64(1)), static_cast<int>(s.int64(2)),
                             s.text(3), s.text(4)});
  return out;
}

void MapStore::replace_shoreline(const ShorelineInfo& info, const std::vector<BasemapRow>& rows) {
  auto c = pool_.acquire();
  sqlite::Transaction tx(*c);
  c->prepare("DELETE FROM map_shoreline").run();
  c->prepare("DELETE FROM map_shoreline_info").run();
  for (const auto& r : rows)
    c->prepare(
         "INSERT INTO map_shoreline (layer, min_zoom, max_zoom, props, geometry) VALUES (?1, ?2, "
         "?3, ?4, ?5)")
        .bind_all(r.layer, r.min_zoom, r.max_zoom, r.props_json)
        .bind_blob(5, r.geometry.data(), r.geometry.size())
        .run();
  c->prepare(
       "INSERT INTO map_shoreline_info (id, source, edition, version, imported_at, features) "
       "VALUES (1, ?1, ?2, ?3, ?4, ?5)")
      .bind_all(info.source, info.edition, info.version, info.imported_at,
                static_cast<std::int64_t>(rows.size()))
      .run();
  tx.commit();
}

std::optional<ShorelineInfo> MapStore::shoreline_info() {
  auto c = pool_.acquire();
  auto s = c->prepare(
      "SELECT source, edition, version, imported_at, features FROM map_shoreline_info WHERE id = "
      "1");
  if (!s.step()) return std::nullopt;
  return ShorelineInfo{s.text(0), s.text(1), s.text(2), s.text(3), s.int64(4)};
}

void MapStore::for_each_shoreline(const std::function<void(BasemapRow&&)>& visit) {
  auto c = pool_.acquire();
  auto s = c->prepare(
      "SELECT layer, min_zoom, max_zoom, props, geometry FROM map_shoreline ORDER BY id");
  while (s.step())
    visit(BasemapRow{s.text(0), static_cast<int>(s.int64(1)), static_cast<int>(s.int64(2)),
                     s.text(3), s.text(4)});
}

void MapStore::replace_sectors(const SectorInfo& info, const std::vector<SectorRow>& rows) {
  auto c = pool_.acquire();
  sqlite::Transaction tx(*c);
  c->prepare("DELETE FROM map_sectors").run();
  c->prepare("DELETE FROM map_sector_info").run();
  for (const auto& r : rows)
    c->prepare("INSERT INTO map_sectors (icao, name, geojson) VALUES (?1, ?2, ?3)")
        .bind_all(r.icao, r.name, r.geojson)
        .run();
  c->prepare(
       "INSERT INTO map_sector_info (id, bundle_id, version_id, update_date, source) VALUES (1, "
       "?1, ?2, ?3, ?4)")
      .bind_all(info.bundle_id, info.version_id, info.update_date, info.source)
      .run();
  tx.commit();
}

std::optional<SectorInfo> MapStore::sector_info() {
  auto c = pool_.acquire();
  auto s = c->prepare(
      "SELECT bundle_id, version_id, update_date, source FROM map_sector_info WHERE id = 1");
  if (!s.step()) return std::nullopt;
  return SectorInfo{s.text(0), s.text(1), s.text(2), s.text(3)};
}

std::vector<SectorRow> MapStore::sectors() {
  auto c = pool_.acquire();
  auto s = c->prepare("SELECT icao, name, geojson FROM map_sectors ORDER BY icao");
  std::vector<SectorRow> out;
  while (s.step()) out.push_back(SectorRow{s.text(0), s.text(1), s.text(2)});
  return out;
}

}  // namespace crewdesk::store
