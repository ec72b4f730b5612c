// What the chart service keeps in the database: the rows of the chart file cache and the
// imported charts. The SQLite store implements it (store/sqlite_chart_store.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crewdesk::store {

/// One file of the chart cache.
struct ChartFileRow {
  std::string chart_id;
  std::string format;  ///< "png" or "pdf"
  std::string airport_icao;
  std::int64_t size = 0;
  std::string airac_cycle;
  std::string revision_date;   ///< "YYYY-MM-DD" of the data it was drawn from
  std::int64_t last_used = 0;  ///< seconds since 1970
};

/// One imported chart: its sidecar's facts and the stored file.
struct ImportedChartRow {
  std::string chart_id;
  std::string airport_icao;
  int position = 0;  ///< order within the airport
  std::string category;
  std::string name;
  std::string runways_json;     ///< JSON list of runway identifiers
  std::string procedures_json;  ///< JSON list of procedure identifiers
  std::optional<std::string> georeference_json;
  std::string file_name;  ///< below <data_dir>/charts/imported/
  std::string content_type;
  std::int64_t size = 0;
  std::string revision_date;
};

/// What the current chart import holds.
struct ChartImportSummary {
  std::string source;  ///< the imported folder's name
  std::int64_t imported_at = 0;
  std::int64_t charts = 0;
};

/// The chart rows. Every member may be called from any thread.
class ChartStore {
 public:
  virtual ~ChartStore() = default;
  /// Every row of the file cache.
  virtual std::vector<ChartFileRow> chart_files() = 0;
  /// Adds or replaces a file's row.
  virtual void put_chart_file(const ChartFileRow& row) = 0;
  /// Records that a file was served at `last_used`.
  virtual void touch_chart_file(std::string_view chart_id, std::string_view format,
                                std::int64_t last_used) = 0;
  virtual void remove_chart_file(std::string_view chart_id, std::string_view format) = 0;

  /// An airport's imported charts in import order.
  virtual std::vector<ImportedChartRow> imported_charts(std::string_view airport_icao) = 0;
  virtual std::optional<ImportedChartRow> imported_chart(std::string_view chart_id) = 0;
  /// The airports with imported charts, in ICAO order.
  virtual std::vector<std::string> imported_chart_airports() = 0;
  /// The current import; nullopt before the first.
  virtual std::optional<ChartImportSummary> chart_import() = 0;
  /// Replaces every imported chart and the import's summary in one transaction.
  virtual void replace_imported_charts(const std::vector<ImportedChartRow>& rows,
                                       const ChartImportSummary& summary) = 0;
};

}  // namespace crewdesk::store
