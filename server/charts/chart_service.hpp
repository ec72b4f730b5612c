// The chart service: every airport's chart list (its airport diagram, one chart per procedure of
// its procedure catalogue, and its imported charts), the files drawn into the disk cache, their
// signed temporary addresses and their georeferences. It implements the cache administration's
// view (ChartCache) and the pinboard's chart records (api::ChartLookup). Nothing here reaches
// the network: every chart is drawn from the data the server holds or was imported.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "api/services.hpp"
#include "charts/airport_diagram.hpp"
#include "charts/chart_cache.hpp"
#include "charts/chart_file_cache.hpp"
#include "charts/chart_signing.hpp"
#include "charts/procedure_chart.hpp"
#include "store/chart_store.hpp"
#include "store/navdata_store.hpp"

namespace crewdesk::charts {

/// The served PNG: A4 portrait at 200 dpi.
inline constexpr int kServedPngWidth = 1654;
inline constexpr int kServedPngHeight = 2339;
/// Airports whose chart lists are kept in memory.
inline constexpr std::size_t kAirportListsKept = 256;
/// How long the data revision read from the store is taken as current: a new import shows
/// within this time, as the search indexes follow one within a second.
inline constexpr std::chrono::milliseconds kRevisionRecheck{1000};
/// Raised when the drawing of generated charts changes, so that ids (and cached files) made by
/// an older drawing are not served as this one's.
inline constexpr std::string_view kDrawingRevision = "1";

/// An airport's procedure catalogue as the procedure route answers it (type ALL).
// NOLINTNEXTLINE(bugprone-exception-escape): json's noexcept move throws only on a dead path
struct ProcedureCatalogue {
  nlohmann::json data;  ///< `airport_icao` and `runways`
  /// What it was made from, for the chart ids ("cifp|2513|<import time>", "samples|<data set>").
  std::string revision;
  /// The imported source and cycle, or the sample wording.
  std::string source_line;
  bool generated = false;
  std::string airac_cycle;
  std::string revision_date;  ///< "YYYY-MM-DD"
};

/// What the service reads besides its own store.
struct ChartSources {
  store::NavdataStore& navdata;
  store::ChartStore& charts;
  /// The airport's procedure catalogue; nullopt when it has none.
  std::function<std::optional<ProcedureCatalogue>(const navdata::StoredAirport&)> procedures;
  /// The navaids printed on a procedure chart around a position.
  std::function<std::vector<ChartNavaid>(double lat, double lon)> navaids;
  /// A cheap text that changes whenever a procedure import or the sample setting changes.
  std::function<std::string()> procedure_revision;
};

/// One chart of a list.
struct ChartRecord {
  enum class Kind { diagram, procedure, imported };
  Kind kind = Kind::diagram;
  std::string chart_id;
  std::string airport_icao;
  std::string name;
  std::string category;  ///< also the `type`
  bool geo_collaborated = false;
  std::vector<std::string> recommend_procedures;
  std::vector<std::string> recommend_runways;
  std::string created_at;
  bool generated = false;
  std::string airac_cycle;
  std::string revision_date;
  /// Imported charts: the stored file, its format ("png" or "pdf") and georeference.
  std::string file_name;
  std::string file_format;
  std::optional<nlohmann::json> georeference;
  /// Procedure charts: the index of its drawing input in the airport's list.
  std::size_t procedure = 0;
};

/// The chart record as the API answers it.
nlohmann::json chart_record_json(const ChartRecord& r);

/// An airport's charts, built once per data revision.
struct AirportCharts {
  std::string icao;
  std::string revision;
  std::vector<ChartRecord> records;
  std::shared_ptr<const DiagramInput> diagram;  ///< null without an airport diagram
  std::vector<ProcedureChartInput> procedures;
};

/// A chart found by its id.
struct FoundChart {
  std::shared_ptr<const AirportCharts> airport;
  const ChartRecord* record = nullptr;
};

/// A file ready to send.
struct ChartFile {
  std::filesystem::path path;
  std::string content_type;
  std::int64_t size = 0;
};

/// The chart service. Safe to share between threads.
class ChartService : public ChartCache, public api::ChartLookup {
 public:
  /// Files go below `data_dir`/charts; `signing_key` is the per-install secret.
  ChartService(ChartSources sources, const std::filesystem::path& data_dir,
               std::uint64_t cache_bytes, const std::vector<unsigned char>& signing_key,
               std::function<std::int64_t()> now_s);
  ~ChartService() override;

  /// The charts of an airport (identifier or ICAO code, upper case); null when neither the
  /// navigation data nor an import knows it.
  std::shared_ptr<const AirportCharts> airport(std::string_view icao);
  /// The chart with this id (built from its airport's list, so it works after a restart).
  std::optional<FoundChart> find(std::string_view chart_id);
  /// The chart's file in `format` ("png" or "pdf"; an imported chart has only its own),
  /// drawn into the cache when missing. Throws std::runtime_error when it cannot be drawn.
  ChartFile file(const FoundChart& chart, std::string_view format);
  /// The format a viewer gets: PNG for generated charts, the file's own for imported ones;
  /// with `vector`, PDF for generated charts.
  static std::string served_format(const ChartRecord& r, bool vector);
  /// The chart's plan-view georeference in the served PNG's pixels; nullopt without one.
  std::optional<nlohmann::json> planview(const FoundChart& chart);
  /// The signer of the file addresses.
  const AddressSigner& signer() const { return signer_; }
  /// The files on disk.
  ChartFileCache& files() { return *files_; }
  /// What the current chart import holds.
  std::optional<store::ChartImportSummary> import_summary() {
    return sources_.charts.chart_import();
  }
  /// Where imported chart files are kept.
  const std::filesystem::path& imported_dir() const { return imported_dir_; }
  /// Text that changes whenever any airport's list may change.
  std::string revision();

  std::vector<CachedAirport> cached_airports() override;
  std::optional<std::vector<CachedChart>> airport_status(std::string_view icao) override;
  std::optional<std::vector<std::string>> chart_ids(std::string_view icao) override;
  void fill(std::string_view chart_id) override;

  std::optional<nlohmann::json> chart_by_id(std::string_view chart_id) const override;

 private:
  std::shared_ptr<const AirportCharts> build(const std::string& icao, const std::string& revision);
  std::string render(const AirportCharts& a, const ChartRecord& r, std::string_view format) const;

  ChartSources sources_;
  std::filesystem::path imported_dir_;
  AddressSigner signer_;
  std::function<std::int64_t()> now_s_;
  std::unique_ptr<ChartFileCache> files_;
  mutable std::mutex mutex_;
  std::list<std::string> order_;  // most recently built first
  std::unordered_map<std::string, std::shared_ptr<const AirportCharts>> lists_;
  std::string revision_;
  std::chrono::steady_clock::time_point revision_read_{};
};

/// Where the chart files live below a data directory.
std::filesystem::path chart_files_dir(const std::filesystem::path& data_dir);
/// Where imported chart files live below a data directory.
std::filesystem::path imported_charts_dir(const std::filesystem::path& data_dir);

}  // namespace crewdesk::charts
