/*
 * Turns a text elevation grid into a raw float file plus a JSON description, and answers point
 * queries and map tiles from them. The importer writes both files under temporary names and
 * renames them into place. The serving side checks the description's modification time at
 * intervals and, when it has changed, maps the float file into memory. Queries and tiles take a
 * shared pointer to that mapping under the mutex and read it after the lock is gone, so an old
 * grid stays mapped until its last reader lets go. Finished tiles stay in a cache that is emptied
 * whenever another grid is loaded.
 */
#include "elevation/elevation_grid.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "core/clock.hpp"
#include "elevation/png.hpp"

namespace crewdesk::elevation {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Bare 32-bit floats in the machine's own byte order, row after row from the north, with no
// header: the shape comes from the JSON description alone.
constexpr const char* kGridFile = "grid.f32";
constexpr const char* kInfoFile = "grid.json";
constexpr int kDeepestZoom = 15;
// How often a tile request looks for a newly imported grid.
constexpr std::int64_t kRecheckMs = 2000;
// Counts distinct keys, not lines. A header without a nodata line has five, and then the first
// data line ends it.
constexpr std::size_t kHeaderLines = 6;

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

[[noreturn]] void fail(const fs::path& file, std::size_t line, const std::string& problem) {
  throw std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + problem);
}

// The whole token must be used up, so "12abc" fails. The plus sign is dropped because from_chars
// does not take one, and the isfinite test turns away "nan" and "inf", which from_chars does
// accept.
bool parse_number(std::string_view s, double& v) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// Steady clock: a change of the system time cannot stall or hurry the recheck in grid().
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

fs::path grid_dir(const fs::path& data_dir) {
  return data_dir / "elevation";
}

// A pixel at zoom z spans 360 / (256 * 2^z) degrees. Solving for the cell size and rounding up
// gives the first zoom whose pixels are no larger than a cell: for 0.01 degrees log2(140.6) is
// about 7.14, so 8.
int GridInfo::max_zoom() const {
  if (cell_size <= 0) return 0;
  const double z = std::log2(360.0 / (cell_size * kTileSize));
  return std::clamp(static_cast<int>(std::ceil(z)), 0, kDeepestZoom);
}

// 100.5 m becomes 32868.5, split into 128 * 256 + 100 and a fraction of 128/256, so the pixel is
// (128, 100, 128). The upper clamp stays below 65536 because red would otherwise need the value
// 256.
void terrarium_encode(double metres, std::uint8_t rgb[3]) {
  const double v = std::clamp(metres + 32768.0, 0.0, 65535.99);
  const double whole = std::floor(v);
  rgb[0] = static_cast<std::uint8_t>(static_cast<int>(whole) / 256);
  rgb[1] = static_cast<std::uint8_t>(static_cast<int>(whole) % 256);
  rgb[2] = static_cast<std::uint8_t>(std::floor((v - whole) * 256));
}

// Undoes terrarium_encode up to the fraction it floors away, less than 1/256 m. Sea level is (128,
// 0, 0).
double terrarium_decode(const std::uint8_t rgb[3]) {
  return rgb[0] * 256.0 + rgb[1] + rgb[2] / 256.0 - 32768.0;
}

GridImport import_ascii_grid(const fs::path& file, const fs::path& dir) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  std::map<std::string, double> header;
  std::string line;
  std::size_t line_no = 0;
  std::streampos data_start = 0;
  while (header.size() < kHeaderLines) {
    // Remembered before each read, so that a line that turns out to be data can be read again by
    // the value loop.
    data_start = in.tellg();
    if (!std::getline(in, line)) break;
    ++line_no;
    std::string key, value;
    std::istringstream ls(line);
    ls >> key >> value;
    key = lower(key);
    if (key.empty()) continue;
    if (!std::isalpha(static_cast<unsigned char>(key[0]))) {
      // Going back also takes back the line count; otherwise errors in the data would name a line
      // one too high.
      in.seekg(data_start);
      --line_no;
      break;
    }
    double v;
    if (!parse_number(value, v)) fail(file, line_no, "header value is not a number: " + line);
    // A repeated key overwrites the earlier value and does not count towards the six.
    header[key] = v;
  }
  auto need = [&](const char* k) {
    auto it = header.find(k);
    if (it == header.end()) fail(file, line_no, std::string("the header has no ") + k);
    return it->second;
  };
  const double ncols = need("ncols"), nrows = need("nrows"), cell = need("cellsize");
  // Header values are parsed as doubles, so fractions such as 10.5 have to be ruled out before the
  // casts below.
  if (ncols < 2 || nrows < 2 || ncols != std::floor(ncols) || nrows != std::floor(nrows))
    fail(file, line_no, "ncols and nrows must be whole numbers of at least 2");
  if (!(cell > 0) || cell > 10)
    fail(file, line_no, "cellsize must be above 0 and at most 10 degrees");
  // Multiplied as doubles, so the product cannot wrap. With both sides at least 2, the limit also
  // keeps each below 5e8, which fits the 32-bit fields.
  if (ncols * nrows > static_cast<double>(kMaxGridCells))
    fail(file, line_no, "the grid has more than 1e9 cells");
  double west, south;
  // The header may place the lower left cell by its corner or by its centre. The centre lies half
  // a cell inside the edge: xllcenter 10.5 with cellsize 1 gives west 10.
  if (header.count("xllcorner"))
    west = header["xllcorner"];
  else
    west = need("xllcenter") - cell / 2;
  if (header.count("yllcorner"))
    south = header["yllcorner"];
  else
    south = need("yllcenter") - cell / 2;
  const bool has_nodata = header.count("nodata_value") > 0;
  const double nodata = has_nodata ? header["nodata_value"] : 0;
  GridImport result;
  GridInfo& info = result.info;
  info.columns = static_cast<std::uint32_t>(ncols);
  info.rows = static_cast<std::uint32_t>(nrows);
  info.cell_size = cell;
  info.west = west;
  // The text format anchors the grid at its southern edge while its rows start in the north. South
  // 40 with 100 rows of 0.1 degrees gives north 50.
  info.north = south + nrows * cell;
  // The small tolerance lets a grid that covers the whole globe pass although columns * cellsize
  // may be off by a rounding error.
  if (west < -180 - 1e-9 || info.east() > 180 + 1e-9 || south < -90 - 1e-9 ||
      info.north > 90 + 1e-9)
    fail(file, line_no,
         "the grid reaches beyond longitude -180..180 or latitude -90..90 (only geographic grids "
         "in degrees are read)");
  info.source = file.filename().string();
  info.imported_at = iso8601_utc(Clock().now_s());

  fs::create_directories(dir);
  // Kept in the target folder so that the final rename stays within one file system and swaps the
  // file in one step.
  const fs::path tmp_grid = dir / (std::string(kGridFile) + ".part");
  {
    std::ofstream out(tmp_grid, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(tmp_grid.string() + ": cannot be written");
    const std::uint64_t total = static_cast<std::uint64_t>(info.columns) * info.rows;
    std::uint64_t count = 0;
    std::vector<float> row;
    row.reserve(info.columns);
    std::string token;
    // Line breaks carry no meaning here: values are counted, and a row is written once it has
    // `columns` of them, however the text wraps. Only one row is held in memory.
    while (std::getline(in, line)) {
      ++line_no;
      std::size_t i = 0;
      while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const std::size_t s = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // Only trailing white space was left on the line, which includes the carriage return of a
        // CRLF file.
        if (i == s) continue;
        double v;
        if (!parse_number(std::string_view(line).substr(s, i - s), v)) {
          fs::remove(tmp_grid);
          fail(file, line_no, "not a number: " + line.substr(s, std::min<std::size_t>(i - s, 32)));
        }
        if (count >= total) {
          fs::remove(tmp_grid);
          fail(file, line_no, "more values than ncols x nrows");
        }
        float f = static_cast<float>(v);
        // Compared as doubles, before narrowing to float, since header and cell text went through
        // the same parser. NaN then marks the gap in the file, and sample() looks for it.
        if (has_nodata && v == nodata) {
          f = std::numeric_limits<float>::quiet_NaN();
          ++result.nodata_cells;
        }
        row.push_back(f);
        ++count;
        if (row.size() == info.columns) {
          out.write(reinterpret_cast<const char*>(row.data()),
                    static_cast<std::streamsize>(row.size() * sizeof(float)));
          row.clear();
        }
      }
    }
    if (count != total) {
      out.close();
      fs::remove(tmp_grid);
      fail(file, line_no,
           "found " + std::to_string(count) +
               " values, expected ncols x nrows = " + std::to_string(total));
    }
    // Closing flushes what is still buffered, so a full disk may show only here. The writes above
    // are not checked one by one; the stream remembers their failure.
    out.close();
    if (!out) {
      fs::remove(tmp_grid);
      throw std::runtime_error(tmp_grid.string() + ": write failed");
    }
  }
  // grid() reads these keys back. It refuses the description without the first four or cell_size,
  // while source and imported_at may be absent.
  const json meta = {{"columns", info.columns},
                     {"rows", info.rows},
                     {"west", info.west},
                     {"north", info.north},
                     {"cell_size", info.cell_size},
                     {"source", info.source},
                     {"imported_at", info.imported_at}};
  const fs::path tmp_info = dir / (std::string(kInfoFile) + ".part");
  {
    std::ofstream out(tmp_info, std::ios::trunc);
    out << meta.dump(2) << "\n";
    out.close();
    if (!out) {
      fs::remove(tmp_grid);
      fs::remove(tmp_info);
      throw std::runtime_error(tmp_info.string() + ": write failed");
    }
  }
  // The description goes last: a reader that sees the new description finds the new grid.
  fs::rename(tmp_grid, dir / kGridFile);
  fs::rename(tmp_info, dir / kInfoFile);
  return result;
}

// Owns one mapping of the grid file and unmaps it when the last shared pointer goes. Not to be
// copied, as two owners would unmap the same range.
struct ElevationTiles::Grid {
  GridInfo info;
  const float* cells = nullptr;
  std::size_t bytes = 0;
  // mmap reports failure with MAP_FAILED, not null, so the same value stands for "nothing mapped"
  // and the destructor skips it.
  void* map = MAP_FAILED;
  ~Grid() {
    if (map != MAP_FAILED) ::munmap(map, bytes);
  }

  // Indexes beyond the edge are pulled back to the nearest cell, which lets sample() ask for
  // neighbours that do not exist.
  float at(std::int64_t col, std::int64_t row) const {
    col = std::clamp<std::int64_t>(col, 0, info.columns - 1);
    row = std::clamp<std::int64_t>(row, 0, info.rows - 1);
    return cells[static_cast<std::size_t>(row) * info.columns + static_cast<std::size_t>(col)];
  }

  // Bilinear between cell centres; missing cells count as missing, not as sea level.
  std::optional<double> sample(double lon, double lat) const {
    if (lon < info.west || lon > info.east() || lat > info.north || lat < info.south())
      return std::nullopt;
    // Values belong to cell centres, hence the half cell. With west 10 and cell size 1, longitude
    // 10.75 gives 0.25: three quarters of column 0 and one quarter of column 1.
    const double fx = (lon - info.west) / info.cell_size - 0.5;
    const double fy = (info.north - lat) / info.cell_size - 0.5;
    // Floor, not truncation: in the outer half of an edge cell fx is negative, say -0.3, and must
    // give column -1, which at() turns into column 0.
    const auto x0 = static_cast<std::int64_t>(std::floor(fx)),
               y0 = static_cast<std::int64_t>(std::floor(fy));
    const double tx = fx - static_cast<double>(x0), ty = fy - static_cast<double>(y0);
    double sum = 0, weight = 0;
    const double w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
    const float v[4] = {at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1)};
    // Missing cells drop out and the remaining weights are scaled up again. With four weights of
    // 0.25 and the values 100, 200, 300 and a gap, the result is 150 / 0.75 = 200.
    for (int i = 0; i < 4; ++i)
      if (!std::isnan(v[i])) sum += w[i] * v[i], weight += w[i];
    // Reached when all four cells are missing, or when those present have no weight, as at the
    // exact centre of a missing cell.
    if (weight <= 0) return std::nullopt;
    return sum / weight;
  }
};

ElevationTiles::ElevationTiles(fs::path dir, std::size_t cache_bytes)
    : dir_(std::move(dir)), cache_(cache_bytes) {}
ElevationTiles::~ElevationTiles() = default;

// The mutex covers the pointer, its stamp and the time of the last check. A new grid is built
// aside and stored only once it is mapped; a failed attempt leaves no grid, and the next check
// tries again even if the stamp is unchanged.
std::shared_ptr<const ElevationTiles::Grid> ElevationTiles::grid() {
  std::lock_guard lock(mutex_);
  const auto now = now_ms();
  if (now - checked_ms_ < kRecheckMs) return grid_;
  // Set before the attempt, so a missing or broken grid is also looked for only once per interval.
  checked_ms_ = now;
  std::error_code ec;
  const auto stamp = fs::last_write_time(dir_ / kInfoFile, ec);
  if (ec) {
    grid_.reset();
    return grid_;
  }
  if (grid_ && stamp == stamp_) return grid_;
  auto g = std::make_shared<Grid>();
  try {
    std::ifstream in(dir_ / kInfoFile);
    const json meta = json::parse(in);
    g->info.columns = meta.at("columns").get<std::uint32_t>();
    g->info.rows = meta.at("rows").get<std::uint32_t>();
    g->info.west = meta.at("west").get<double>();
    g->info.north = meta.at("north").get<double>();
    g->info.cell_size = meta.at("cell_size").get<double>();
    g->info.source = meta.value("source", "");
    g->info.imported_at = meta.value("imported_at", "");
  } catch (const std::exception&) {
    grid_.reset();
    return grid_;
  }
  const int fd = ::open((dir_ / kGridFile).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    grid_.reset();
    return grid_;
  }
  struct stat st {};
  g->bytes = static_cast<std::size_t>(g->info.columns) * g->info.rows * sizeof(float);
  // The exact size match keeps at() inside the mapping; pages past the end of a file cannot be
  // read. The mapping outlives the descriptor closed below, and a later rename over the file
  // leaves the mapped one intact.
  if (::fstat(fd, &st) == 0 && static_cast<std::size_t>(st.st_size) == g->bytes)
    g->map = ::mmap(nullptr, g->bytes, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (g->map == MAP_FAILED) {
    grid_.reset();
    return grid_;
  }
  g->cells = static_cast<const float*>(g->map);
  grid_ = std::move(g);
  stamp_ = stamp;
  // The keys hold only zoom and position, so tiles of the former grid would otherwise be found
  // again.
  cache_.clear();
  return grid_;
}

std::optional<GridInfo> ElevationTiles::info() {
  auto g = grid();
  if (!g) return std::nullopt;
  return g->info;
}

std::optional<double> ElevationTiles::sample(double lon, double lat) {
  auto g = grid();
  if (!g) return std::nullopt;
  return g->sample(lon, lat);
}

std::optional<tiles::CachedTile> ElevationTiles::tile(const tiles::TileId& id) {
  auto g = grid();
  if (!g || id.z > g->info.max_zoom()) return std::nullopt;
  const tiles::Box box = id.box();
  double west, north, east, south;
  tiles::world_to_lonlat({box.min_x, box.min_y}, west, north);
  tiles::world_to_lonlat({box.max_x, box.max_y}, east, south);
  // World y grows southwards, so min_y gave the north edge. Tiles that merely touch the grid's
  // border count as outside.
  if (east <= g->info.west || west >= g->info.east() || south >= g->info.north ||
      north <= g->info.south())
    return std::nullopt;
  const std::string key =
      std::to_string(id.z) + "/" + std::to_string(id.x) + "/" + std::to_string(id.y);
  if (auto hit = cache_.get(key)) return hit;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kTileSize) * kTileSize * 3);
  for (int py = 0; py < kTileSize; ++py) {
    double lon, lat;
    // Half a pixel is added to sample at pixel centres. Latitude depends on y alone, so it is
    // worked out once per row; the x of 0.5 is a filler, and the pixel loop overwrites the
    // longitude.
    const double wy = box.min_y + (py + 0.5) / kTileSize * box.height();
    tiles::world_to_lonlat({0.5, wy}, lon, lat);
    for (int px = 0; px < kTileSize; ++px) {
      const double wx = box.min_x + (px + 0.5) / kTileSize * box.width();
      // Longitude is linear across the world square: x 0.75 gives 90 degrees east.
      lon = (wx - 0.5) * 360.0;
      // Outside the grid (and where it has no data) the tile says sea level, as the map
      // assumes without elevation.
      const double metres = g->sample(lon, lat).value_or(0.0);
      terrarium_encode(metres, &rgb[(static_cast<std::size_t>(py) * kTileSize + px) * 3]);
    }
  }
  auto bytes = std::make_shared<const std::string>(encode_png_rgb(rgb, kTileSize, kTileSize));
  tiles::CachedTile t{bytes, tiles::content_etag(*bytes), nullptr};  // PNG: already deflated
  cache_.put(key, t);
  return t;
}

}  // namespace crewdesk::elevation
