// The MapLibre style document (version 8) of the enroute map: sources on this server, the
// glyph URL, and the layers (with their ids as the interface addresses them) that the data
// can fill. The layers carry no paint: the interface paints them from its theme tables.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace crewdesk::map {

/// Raster elevation in Terrarium encoding.
struct DemSource {
  std::string tiles_url;  ///< {z}/{x}/{y} template
  int max_zoom = 12;
  std::optional<std::vector<double>> bounds;  ///< west, south, east, north
  std::string attribution;
};

/// What the document is built from.
struct StyleInputs {
  std::string base_url;  ///< this server, e.g. "http://127.0.0.1:6590"
  /// Features per layer, by source then layer name ("navdata" → "airports" → 34000).
  std::map<std::string, std::map<std::string, std::size_t>> layer_counts;
  /// Data version per vector source (added to the TileJSON URLs).
  std::map<std::string, std::string> versions;
  std::map<std::string, std::string> attributions;
  /// The regular and bold font stacks the labels use (installed fonts only).
  std::vector<std::string> regular_fonts, bold_fonts;
  std::optional<DemSource> dem;
  std::string imagery_tiles_url;
  std::string imagery_attribution;
  nlohmann::json metadata = nlohmann::json::object();
};

/// Builds the style document.
nlohmann::json build_style(const StyleInputs& in);

/// The font stacks the style asks for, most preferred first (the style keeps those installed).
const std::vector<std::string>& preferred_regular_fonts();
const std::vector<std::string>& preferred_bold_fonts();

}  // namespace crewdesk::map
