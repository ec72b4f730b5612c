// The airport diagram: pavement, runways, taxiways, stands and the airport's landmarks drawn
// north-up from the stored runways and layout rows, with a lat/lon grid, scale bar, north
// arrow and a title block that names the data and says the chart is generated. Output is
// vector PDF or a PNG of a given pixel size.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "charts/georeference.hpp"
#include "navdata/dataset.hpp"

namespace crewdesk::charts {

/// What a diagram is drawn from.
struct DiagramInput {
  navdata::StoredAirport airport;
  std::vector<navdata::StoredRunway> runways;  ///< both ends of every runway
  navdata::StoredLayout layout;
  navdata::DatasetInfo dataset;  ///< the source and cycle named on the chart
  /// The airport's frequencies, for the frequency box; empty draws no box.
  std::vector<navdata::StoredFrequency> frequencies;
};

/// A4 portrait in PDF points.
inline constexpr double kPdfPageWidth = 595.0;
inline constexpr double kPdfPageHeight = 842.0;
/// Bounds of a PNG's sides in pixels.
inline constexpr int kMinPngSide = 200;
inline constexpr int kMaxPngSide = 8192;
/// Layout positions farther than this from the airport are left out of the drawing's extent
/// (stray rows would otherwise shrink the airport to a dot).
inline constexpr double kMaxExtentMetres = 15'000.0;

/// The mapping the diagram uses on a page of the given size (points or pixels). Throws
/// std::invalid_argument when the airport has nothing to draw.
Georeference diagram_georeference(const DiagramInput& input, double page_width, double page_height);

/// The diagram as a one-page PDF document (A4 portrait).
std::string render_diagram_pdf(const DiagramInput& input);
/// Writes the PDF to `path`; throws std::runtime_error when it cannot be written.
void write_diagram_pdf(const DiagramInput& input, const std::filesystem::path& path);
/// The diagram as PNG bytes of `width` by `height` pixels. Throws std::invalid_argument for a
/// size outside kMinPngSide..kMaxPngSide.
std::string render_diagram_png(const DiagramInput& input, int width, int height);

}  // namespace crewdesk::charts
