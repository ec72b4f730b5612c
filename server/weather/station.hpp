// Reporting stations: what the weather needs to know of one, and where to look them up.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crewdesk::weather {

/// What the weather needs to know about a reporting station.
struct StationInfo {
  std::string icao;
  std::string name;
  double lat = 0;
  double lon = 0;
  std::optional<double> elevation_ft;
};

/// A longitude/latitude box; min_lon > max_lon means the box crosses the antimeridian.
struct GeoBox {
  double min_lon = 0;
  double min_lat = 0;
  double max_lon = 0;
  double max_lat = 0;

  /// True when the point lies inside the box (edges included).
  bool contains(double lat, double lon) const {
    if (lat < min_lat || lat > max_lat) return false;
    return min_lon <= max_lon ? (lon >= min_lon && lon <= max_lon)
                              : (lon >= min_lon || lon <= max_lon);
  }
};

/// Finds station positions; the navigation data implements it, tests use a small table.
class StationLocator {
 public:
  virtual ~StationLocator() = default;
  /// The station with this ICAO code (upper case), if its position is known.
  virtual std::optional<StationInfo> find(std::string_view icao) const = 0;
  /// At most `limit` stations inside the box.
  virtual std::vector<StationInfo> within(const GeoBox& box, std::size_t limit) const = 0;
};

/// A locator over a fixed list, for tests, benchmarks and as a fallback without navigation data.
class TableStationLocator final : public StationLocator {
 public:
  explicit TableStationLocator(std::vector<StationInfo> stations)
      : stations_(std::move(stations)) {}

  std::optional<StationInfo> find(std::string_view icao) const override {
    for (const auto& s : stations_)
      if (s.icao == icao) return s;
    return std::nullopt;
  }

  std::vector<StationInfo> within(const GeoBox& box, std::size_t limit) const override {
    std::vector<StationInfo> out;
    for (const auto& s : stations_) {
      if (out.size() >= limit) break;
      if (box.contains(s.lat, s.lon)) out.push_back(s);
    }
    return out;
  }

 private:
  std::vector<StationInfo> stations_;
};

}  // namespace crewdesk::weather
