// A procedure's plan-view chart: the departure, arrival or approach of one airport drawn from
// the procedure catalogue, its path flown with the trajectory module, with fixes, constraints,
// the runway and the navaids nearby. Same page mapping and title block as the airport diagram.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "charts/georeference.hpp"
#include "navdata/dataset.hpp"

namespace crewdesk::charts {

/// A navaid printed on a procedure chart.
struct ChartNavaid {
  std::string ident;
  std::string name;
  std::string type;       ///< "VOR", "VOR-DME", "VORTAC", "NDB", "DME", "ILS", "LOC"...
  std::string frequency;  ///< as printed: "113.70", "375" (kHz for NDBs)
  double lat = 0, lon = 0;
};

/// One runway's use of the procedure: the catalogue's runway entry (threshold, runway
/// metadata) and the procedure object under it (transitions, and for departures
/// compiled_legs), exactly as the catalogue answer holds them.
// NOLINTNEXTLINE(bugprone-exception-escape): json's noexcept move throws only on a dead path
struct ProcedureChartRunway {
  std::string runway_key;  ///< "RW05L"
  nlohmann::json runway_entry;
  nlohmann::json procedure;
};

/// What a procedure chart is drawn from.
struct ProcedureChartInput {
  navdata::StoredAirport airport;
  std::vector<navdata::StoredRunway> runways;  ///< both ends of every runway
  std::string kind;                            ///< "SID", "STAR" or "APP"
  std::string procedure_identifier;            ///< "OSTA1A", "I05L"
  /// Every runway the procedure serves; a departure or arrival shared by several runways is
  /// one chart with all of them.
  std::vector<ProcedureChartRunway> uses;
  /// Navaids near the procedure (the caller chooses them); printed with their frequencies.
  std::vector<ChartNavaid> navaids;
  /// Minimum safe altitude, only when the data gives one.
  std::optional<int> msa_ft;
  /// The title block's data line: the imported source and cycle ("X-Plane CIFP 2513"), or
  /// the sample wording when `generated`.
  std::string source_line;
  /// The procedure is a generated sample, not imported data.
  bool generated = false;
  navdata::DatasetInfo dataset;  ///< the navigation data the chart was drawn over
};

/// The mapping the chart uses on a page of the given size. Throws std::invalid_argument when
/// nothing of the procedure can be drawn (no leg with a position).
Georeference procedure_chart_georeference(const ProcedureChartInput& input, double page_width,
                                          double page_height);
/// The chart as a one-page PDF document (A4 portrait).
std::string render_procedure_chart_pdf(const ProcedureChartInput& input);
/// The chart as PNG bytes of `width` by `height` pixels (kMinPngSide..kMaxPngSide of the
/// airport diagram).
std::string render_procedure_chart_png(const ProcedureChartInput& input, int width, int height);

}  // namespace crewdesk::charts
