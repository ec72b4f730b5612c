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

/// One of the layer groups the interface shows and hides together, with the layer ids it holds.
struct LayerGroup {
  std::string key;
  std::vector<std::string> layer_ids;
};

/// The interface's layer groups, in its order (with the server's own extra layers in theirs).
const std::vector<LayerGroup>& layer_groups();

/// For each group none of whose layers is in `layers`: "not-configured" for imagery the
/// settings name no service for, else "no-data". The background is always there.
nlohmann::json unavailable_groups(const nlohmann::json& layers, bool imagery_configured);

/// Builds the style document (its metadata gains "crewdesk:unavailable").
nlohmann::json build_style(const StyleInputs& in);

/// The font stacks the style asks for, most preferred first (the style keeps those installed).
const std::vector<std::string>& preferred_regular_fonts();
const std::vector<std::string>& preferred_bold_fonts();

}  // namespace crewdesk::map
