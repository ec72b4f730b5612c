/*
 * Stores imported reports under station, kind and time, and reads back the newest one per station.
 * Each call takes its own pooled connection, so the database is the only state the two share.
 */
#include "store/weather_store.hpp"

namespace crewdesk::store {

weather::AddResult SqliteWeatherReports::add(const std::vector<weather::ImportedReport>& reports,
                                             weather::EpochSeconds imported_at) {
  weather::AddResult result;
  auto c = pool_.acquire();
  sqlite::Transaction tx(*c);
  for (const auto& r : reports) {
    const std::string_view kind = weather::kind_name(r.kind);
    c->prepare(
         "INSERT INTO weather_reports (station, kind, obs_time, raw, imported_at) VALUES (?1, ?2, "
         "?3, ?4, ?5) "
         "ON CONFLICT (station, kind, obs_time) DO NOTHING")
        .bind_all(r.station, kind, r.obs_time, r.raw, imported_at)
        .run();
    // A conflicting key makes the insert change 0 rows, which leads on to the update.
    if (c->changes() > 0) {
      ++result.added;
      continue;
    }
    // The same station, kind and time again: a corrected report replaces the text.
    c->prepare(
         "UPDATE weather_reports SET raw = ?4, imported_at = ?5 "
         "WHERE station = ?1 AND kind = ?2 AND obs_time = ?3 AND raw <> ?4")
        .bind_all(r.station, kind, r.obs_time, r.raw, imported_at)
        .run();
    // Identical text fails `raw <> ?4`, so the row keeps its earlier import time. A new report
    // listed twice in one batch counts as one added and one unchanged.
    if (c->changes() > 0) {
      ++result.replaced;
    } else {
      ++result.unchanged;
    }
  }
  tx.commit();
  return result;
}

std::vector<weather::ImportedReport> SqliteWeatherReports::latest(
    weather::ReportKind kind, const std::vector<std::string>& stations) {
  std::vector<weather::ImportedReport> out;
  auto c = pool_.acquire();
  for (const auto& station : stations) {
    auto q = c->prepare(
        "SELECT obs_time, raw FROM weather_reports WHERE station = ?1 AND kind = ?2 "
        "ORDER BY obs_time DESC LIMIT 1");
    q.bind_all(station, weather::kind_name(kind));
    // A station with no report of this kind is skipped, so match results by station, not by
    // position.
    if (q.step()) out.push_back(weather::ImportedReport{station, kind, q.int64(0), q.text(1)});
  }
  return out;
}

}  // namespace crewdesk::store
