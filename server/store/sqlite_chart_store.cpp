#include "store/sqlite_chart_store.hpp"

#include "store/sqlite/sqlite.hpp"

namespace crewdesk::store {
namespace {

constexpr const char* kImportedColumns =
    "chart_id, airport_icao, position, category, name, runways, procedures, georeference, "
    "file_name, content_type, size, revision_date";

ImportedChartRow read_imported(const sqlite::Statement& s) {
  ImportedChartRow r;
  r.chart_id = s.text(0);
  r.airport_icao = s.text(1);
  r.position = static_cast<int>(s.int64(2));
  r.category = s.text(3);
  r.name = s.text(4);
  r.runways_json = s.text(5);
  r.procedures_json = s.text(6);
  r.georeference_json = s.optional_text(7);
  r.file_name = s.text(8);
  r.content_type = s.text(9);
  r.size = s.int64(10);
  r.revision_date = s.text(11);
  return r;
}

}  // namespace

std::vector<ChartFileRow> SqliteChartStore::chart_files() {
  auto c = pool_.acquire();
  auto s = c->prepare(
      "SELECT chart_id, format, airport_icao, size, airac_cycle, revision_date, last_used "
      "FROM chart_files");
  std::vector<ChartFileRow> out;
  while (s.step()) {
    out.push_back({s.text(0), s.text(1), s.text(2), s.int64(3), s.text(4), s.text(5), s.int64(6)});
  }
  return out;
}

void SqliteChartStore::put_chart_file(const ChartFileRow& row) {
  auto c = pool_.acquire();
  c->prepare(
       "INSERT OR REPLACE INTO chart_files (chart_id, format, airport_icao, size, airac_cycle, "
       "revision_date, last_used) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
      .bind_all(row.chart_id, row.format, row.airport_icao, row.size, row.airac_cycle,
                row.revision_date, row.last_used)
      .run();
}

void SqliteChartStore::touch_chart_file(std::string_view chart_id, std::string_view format,
                                        std::int64_t last_used) {
  auto c = pool_.acquire();
  c->prepare("UPDATE chart_files SET last_used = ?3 WHERE chart_id = ?1 AND format = ?2")
      .bind_all(chart_id, format, last_used)
      .run();
}

void SqliteChartStore::remove_chart_file(std::string_view chart_id, std::string_view format) {
  auto c = pool_.acquire();
  c->prepare("DELETE FROM chart_files WHERE chart_id = ?1 AND format = ?2")
      .bind_all(chart_id, format)
      .run();
}

std::vector<ImportedChartRow> SqliteChartStore::imported_charts(std::string_view airport_icao) {
  auto c = pool_.acquire();
  auto s = c->prepare(std::string("SELECT ") + kImportedColumns +
                      " FROM imported_charts WHERE airport_icao = ?1 ORDER BY position");
  s.bind(1, airport_icao);
  std::vector<ImportedChartRow> out;
  while (s.step()) out.push_back(read_imported(s));
  return out;
}

std::optional<ImportedChartRow> SqliteChartStore::imported_chart(std::string_view chart_id) {
  auto c = pool_.acquire();
  auto s = c->prepare(std::string("SELECT ") + kImportedColumns +
                      " FROM imported_charts WHERE chart_id = ?1");
  s.bind(1, chart_id);
  if (!s.step()) return std::nullopt;
  return read_imported(s);
}

std::vector<std::string> SqliteChartStore::imported_chart_airports() {
  auto c = pool_.acquire();
  auto s = c->prepare("SELECT DISTINCT airport_icao FROM imported_charts ORDER BY airport_icao");
  std::vector<std::string> out;
  while (s.step()) out.push_back(s.text(0));
  return out;
}

std::optional<ChartImportSummary> SqliteChartStore::chart_import() {
  auto c = pool_.acquire();
  auto s = c->prepare("SELECT source, imported_at, charts FROM chart_import WHERE id = 1");
  if (!s.step()) return std::nullopt;
  return ChartImportSummary{s.text(0), s.int64(1), s.int64(2)};
}

void SqliteChartStore::replace_imported_charts(const std::vector<ImportedChartRow>& rows,
                                               const ChartImportSummary& summary) {
  auto c = pool_.acquire();
  sqlite::Transaction tx(*c);
  c->prepare("DELETE FROM imported_charts").run();
  for (const auto& r : rows) {
    auto s = c->prepare(std::string("INSERT INTO imported_charts (") + kImportedColumns +
                        ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    s.bind_all(r.chart_id, r.airport_icao, r.position, r.category, r.name, r.runways_json,
               r.procedures_json, r.georeference_json, r.file_name, r.content_type, r.size,
               r.revision_date);
    s.run();
  }
  c->prepare(
       "INSERT OR REPLACE INTO chart_import (id, source, imported_at, charts) "
       "VALUES (1, ?1, ?2, ?3)")
      .bind_all(summary.source, summary.imported_at, summary.charts)
      .run();
  tx.commit();
}

}  // namespace crewdesk::store
