#include "store/airport_enrichment_store.hpp"

#include "core/clock.hpp"
#include "store/sqlite/sqlite.hpp"

namespace crewdesk::store {
namespace {

using airports::EnrichmentRow;
using sqlite::Connection;

constexpr const char* kRowColumns = "icao, iata, city, country, region, keywords";

EnrichmentRow read_row(const sqlite::Statement& s) {
  EnrichmentRow r;
  r.icao = s.text(0);
  r.iata = s.optional_text(1);
  r.city = s.optional_text(2);
  r.country = s.optional_text(3);
  r.region = s.optional_text(4);
  r.keywords = s.text(5);
  return r;
}

template <class T>
void fill(std::optional<T>& target, const std::optional<T>& value) {
  if ((!target || target->empty()) && value) target = value;
}

}  // namespace

AirportEnrichmentInfo replace_airport_enrichment(sqlite::Pool& pool,
                                                 const std::vector<EnrichmentRow>& rows,
                                                 AirportEnrichmentInfo info,
                                                 const EnrichmentRowHook& after_row) {
  auto c = pool.acquire();
  sqlite::Transaction tx(*c);
  c->exec_script("DELETE FROM airport_enrichment");
  std::size_t written = 0;
  for (const EnrichmentRow& r : rows) {
    // The connection caches the statement: each call hands it back reset.
    c->prepare(
         "INSERT INTO airport_enrichment (icao, iata, city, country, region, keywords) "
         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .bind_all(r.icao, r.iata, r.city, r.country, r.region, r.keywords)
        .run();
    ++written;
    if (after_row) after_row(written);
  }
  {
    auto matched = c->prepare(
        "SELECT count(*) FROM airport_enrichment e WHERE EXISTS (SELECT 1 FROM nav_airports a "
        "INDEXED BY nav_airports_ident WHERE a.dataset_id = (SELECT id FROM nav_datasets WHERE "
        "state = 'current') AND a.ident = e.icao)");
    info.matched = matched.step() ? matched.int64(0) : 0;
  }
  info.rows = static_cast<std::int64_t>(rows.size());
  info.version = airport_enrichment_version(*c) + 1;
  if (info.imported_at.empty()) info.imported_at = iso8601_utc(Clock().now_s());
  c->prepare(
       "INSERT INTO airport_enrichment_info (id, version, source, edition, imported_at, rows, "
       "matched) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (id) DO UPDATE SET "
       "version = excluded.version, source = excluded.source, edition = excluded.edition, "
       "imported_at = excluded.imported_at, rows = excluded.rows, matched = excluded.matched")
      .bind_all(info.version, info.source, info.edition, info.imported_at, info.rows, info.matched)
      .run();
  tx.commit();
  return info;
}

std::optional<AirportEnrichmentInfo> airport_enrichment_info(sqlite::Pool& pool) {
  auto c = pool.acquire();
  auto s = c->prepare(
      "SELECT version, source, edition, imported_at, rows, matched FROM airport_enrichment_info "
      "WHERE id = 1");
  if (!s.step()) return std::nullopt;
  AirportEnrichmentInfo i;
  i.version = s.int64(0);
  i.source = s.text(1);
  i.edition = s.text(2);
  i.imported_at = s.text(3);
  i.rows = s.int64(4);
  i.matched = s.int64(5);
  return i;
}

std::int64_t airport_enrichment_version(Connection& c) {
  auto s = c.prepare("SELECT version FROM airport_enrichment_info WHERE id = 1");
  return s.step() ? s.int64(0) : 0;
}

std::unordered_map<std::string, EnrichmentRow> airport_enrichment_rows(Connection& c) {
  std::unordered_map<std::string, EnrichmentRow> out;
  auto s = c.prepare(std::string("SELECT ") + kRowColumns + " FROM airport_enrichment");
  while (s.step()) {
    EnrichmentRow r = read_row(s);
    std::string key = r.icao;
    out.emplace(std::move(key), std::move(r));
  }
  return out;
}

std::optional<EnrichmentRow> airport_enrichment_row(Connection& c, std::string_view icao) {
  auto s =
      c.prepare(std::string("SELECT ") + kRowColumns + " FROM airport_enrichment WHERE icao = ?1");
  s.bind_all(icao);
  if (!s.step()) return std::nullopt;
  return read_row(s);
}

void fill_airport_gaps(navdata::StoredAirport& a, const EnrichmentRow& row) {
  fill(a.iata, row.iata);
  fill(a.city, row.city);
  fill(a.country, row.country);
  fill(a.region, row.region);
  if (a.keywords.empty()) a.keywords = row.keywords;
}

}  // namespace crewdesk::store
