// The imported elevation grid: ESRI ASCII grids (.asc) read into a float grid in the data
// directory, and Terrarium-encoded PNG tiles sampled from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "map/tiles/geo.hpp"
#include "map/tiles/tile_cache.hpp"

namespace crewdesk::elevation {

/// Largest grid accepted (cells).
inline constexpr std::uint64_t kMaxGridCells = 1'000'000'000;
/// Pixels per side of an elevation tile.
inline constexpr int kTileSize = 256;

/// Where and how large the grid is.
struct GridInfo {
  std::uint32_t columns = 0, rows = 0;
  double west = 0, north = 0;  ///< outer edge of the first cell
  double cell_size = 0;        ///< degrees
  std::string source, imported_at;

  double east() const { return west + columns * cell_size; }
  double south() const { return north - rows * cell_size; }
  /// The deepest zoom whose pixels are not finer than the grid's cells (at most 15).
  int max_zoom() const;
};

/// What an import did.
struct GridImport {
  GridInfo info;
  std::uint64_t nodata_cells = 0;
};

/// Where the grid lives in a data directory.
std::filesystem::path grid_dir(const std::filesystem::path& data_dir);

/// Reads an ESRI ASCII grid and replaces the grid in `dir` (written aside, then renamed).
/// Throws std::runtime_error naming the file and line of the first problem; nothing is
/// replaced then.
GridImport import_ascii_grid(const std::filesystem::path& file, const std::filesystem::path& dir);

/// Encodes metres as Terrarium RGB: (R * 256 + G + B / 256) - 32768.
void terrarium_encode(double metres, std::uint8_t rgb[3]);
/// Decodes a Terrarium pixel.
double terrarium_decode(const std::uint8_t rgb[3]);

/// Serves tiles from the grid in a folder; the grid is (re)opened when it changes.
class ElevationTiles {
 public:
  explicit ElevationTiles(std::filesystem::path dir, std::size_t cache_bytes = 32u << 20);
  ~ElevationTiles();

  /// The grid's description, or nullopt when none was imported.
  std::optional<GridInfo> info();
  /// The PNG of a tile; nullopt when there is no grid, or the tile lies outside it or deeper
  /// than its resolution.
  std::optional<tiles::CachedTile> tile(const tiles::TileId& id);
  /// The elevation (metres) at a position; nullopt without a grid or outside it.
  std::optional<double> sample(double lon, double lat);

 private:
  struct Grid;
  std::shared_ptr<const Grid> grid();
  std::filesystem::path dir_;
  tiles::TileCache cache_;
  std::mutex mutex_;
  std::shared_ptr<const Grid> grid_;
  std::filesystem::file_time_type stamp_{};
  std::int64_t checked_ms_ = -1000000;
};

}  // namespace crewdesk::elevation
