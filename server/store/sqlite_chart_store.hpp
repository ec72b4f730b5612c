// The chart rows in the main database: the SQLite face of store::ChartStore.
#pragma once

#include "store/chart_store.hpp"

namespace crewdesk::sqlite {
class Pool;
}

namespace crewdesk::store {

/// The chart rows over the main store's pool.
class SqliteChartStore : public ChartStore {
 public:
  explicit SqliteChartStore(sqlite::Pool& pool) : pool_(pool) {}
  std::vector<ChartFileRow> chart_files() override;
  void put_chart_file(const ChartFileRow& row) override;
  void touch_chart_file(std::string_view chart_id, std::string_view format,
                        std::int64_t last_used) override;
  void remove_chart_file(std::string_view chart_id, std::string_view format) override;
  std::vector<ImportedChartRow> imported_charts(std::string_view airport_icao) override;
  std::optional<ImportedChartRow> imported_chart(std::string_view chart_id) override;
  std::vector<std::string> imported_chart_airports() override;
  std::optional<ChartImportSummary> chart_import() override;
  void replace_imported_charts(const std::vector<ImportedChartRow>& rows,
                               const ChartImportSummary& summary) override;

 private:
  sqlite::Pool& pool_;
};

}  // namespace crewdesk::store
