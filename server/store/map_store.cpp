#include "store/map_store.h"

#include <zlib.h>

#include <stdexcept>

#include "store/sqlite/sqlite.h"

namespace crewdesk::store {
namespace {

constexpr const char* kCurrent = "(SELECT id FROM nav_datasets WHERE state = 'current')";

std::optional<double> opt_real(const sqlite::Statement& s, int col) {
  if (s.is_null(col)) return std::nullopt;
  return s.real(col);
}

}  // namespace

std::vector<navdata::StoredRunway> MapStore::runways() {
  auto c = pool_.acquire();
  auto s = c->prepare(
      std::string("SELECT id, airport_id, seq, ident, opposite_ident, lat, lon, true_bearing, "
                  "length_ft, width_ft, surface_code, surface_class, water, displaced_threshold_ft "
                  "FROM nav_runways WHERE dataset_id = ") +
      kCurrent + " ORDER BY airport_id, seq");
  std::vector<navdata::StoredRunway> out;
  while (s.step()) {
    navdata::StoredRunway r;
    r.id = s.int64(0);
    r.airport_id = s.int64(1);
    r.seq = static_cast<int>(s.int64(2));
    r.ident = s.text(3);
    r.opposite_ident = s.text(4);
    r.lat = s.real(5);
    r.lon = s.real(6);
    r.true_bearing = opt_real(s, 7);
    r.length_ft = opt_real(s, 8);
    r.width_ft = opt_real(s, 9);
    if (!s.is_null(10)) r.surface_code = static_cast<int>(s.int64(10));
    r.surface_class = s.optional_text(11);
    r.water = s.int64(12) != 0;
    r.displaced_threshold_ft = opt_real(s, 13);
    out.push_back(std::move(r));
  }
  return out;
}

void MapStore::for_each_layout(const std::function<void(const navdata::StoredLayout&)>& visit) {
  auto c = pool_.acquire();
  auto s =
      c->prepare(std::string("SELECT airport_id, format, rows, size, data FROM nav_airport_layouts "
                             "WHERE dataset_id = ") +
                 kCurrent);
  navdata::StoredLayout l;
  while (s.step()) {
    l.airport_id = s.int64(0);
    l.format = s.text(1);
    l.rows = static_cast<std::size_t>(s.int64(2));
    uLongf size = static_cast<uLongf>(s.int64(3));
    const std::string packed = s.text(4);
    l.text.resize(size);
    if (uncompress(reinterpret_cast<Bytef*>(l.text.data()), &size,
                   reinterpret_cast<const Bytef*>(packed.data()),
                   static_cast<uLong>(packed.size())) != Z_OK)
      throw std::runtime_error("the stored layout of airport " + std::to_string(l.airport_id) +
                               " is damaged");
    l.text.resize(size);
    visit(l);
  }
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
        .bind(1, r.layer)
        .bind(2, r.min_zoom)
        .bind(3, r.max_zoom)
        .bind(4, r.props_json)
        .bind_blob(5, r.geometry.data(), r.geometry.size())
        .run();
  c->prepare(
       "INSERT INTO map_basemap_info (id, source, version, imported_at, features) VALUES (1, ?1, "
       "?2, ?3, ?4)")
      .bind(1, info.source)
      .bind(2, info.version)
      .bind(3, info.imported_at)
      .bind(4, static_cast<std::int64_t>(rows.size()))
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

void MapStore::replace_sectors(const SectorInfo& info, const std::vector<SectorRow>& rows) {
  auto c = pool_.acquire();
  sqlite::Transaction tx(*c);
  c->prepare("DELETE FROM map_sectors").run();
  c->prepare("DELETE FROM map_sector_info").run();
  for (const auto& r : rows)
    c->prepare("INSERT INTO map_sectors (icao, name, geojson) VALUES (?1, ?2, ?3)")
        .bind(1, r.icao)
        .bind(2, r.name)
        .bind(3, r.geojson)
        .run();
  c->prepare(
       "INSERT INTO map_sector_info (id, bundle_id, version_id, update_date, source) VALUES (1, "
       "?1, ?2, ?3, ?4)")
      .bind(1, info.bundle_id)
      .bind(2, info.version_id)
      .bind(3, info.update_date)
      .bind(4, info.source)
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
