// Tile generation timing: every source's tiles at zoom 4 to 14 around busy airports and at
// random places, cut without the cache from a data directory with the world data imported.
//   crewdesk-bench-map DATA_DIR [TILES_PER_ZOOM] [PATHS_FILE]
// Prints median, p99 and maximum per source and over all; writes the sampled tile paths to
// PATHS_FILE for the wrk run.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "http/gzip.hpp"
#include "map/tiles/tile_service.hpp"
#include "store/map_store.hpp"
#include "store/navdata_store.hpp"
#include "store/sqlite_store.hpp"

using namespace crewdesk;

namespace {

struct Place {
  double lon, lat;
};

// Dense airspace and large airports, where tiles are heaviest.
constexpr Place kPlaces[] = {{8.57, 50.03},   {-73.78, 40.64},  {-0.45, 51.47},  {139.78, 35.55},
                             {121.80, 31.14}, {-122.31, 47.45}, {2.55, 49.01},   {151.18, -33.95},
                             {55.36, 25.25},  {-46.47, -23.43}, {-87.90, 41.98}, {4.76, 52.31},
                             {116.60, 40.08}, {-118.41, 33.94}, {103.99, 1.36}};

tiles::TileId tile_at(double lon, double lat, int z) {
  const auto w = tiles::lonlat_to_world(lon, lat);
  const double n = std::ldexp(1.0, z);
  return {z, static_cast<std::uint32_t>(std::min(n - 1, w.x * n)),
          static_cast<std::uint32_t>(std::min(n - 1, w.y * n))};
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(
      v.size() - 1, static_cast<std::size_t>(std::lround(p * static_cast<double>(v.size() - 1))));
  return v[i];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DATA_DIR [TILES_PER_ZOOM] [PATHS_FILE]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path data = argv[1];
  const int per_zoom = argc > 2 ? std::atoi(argv[2]) : 60;
  store::SqliteStore db(store::database_file(data), 4);
  auto navdata = store::make_sqlite_navdata_store(db.pool());
  store::MapStore map(db.pool());
  tiles::TileService service(*navdata, map, {0});
  const auto warm_start = std::chrono::steady_clock::now();
  service.warm();
  std::printf("source data built in %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - warm_start).count());

  std::mt19937 rng(20131);
  std::uniform_real_distribution<double> lon(-180, 180), lat(-60, 70), jitter(-0.3, 0.3);
  std::map<std::string, std::vector<double>> ms;
  std::vector<double> all;
  std::vector<std::string> paths;
  std::size_t bytes = 0, count = 0, gzipped_bytes = 0;
  std::vector<double> gzip_ms;
  for (const auto& source : tiles::TileService::source_names()) {
    const auto [min_zoom, max_zoom] = service.zoom_range(source);
    for (int z = std::max(4, min_zoom); z <= std::min(14, max_zoom); ++z) {
      for (int i = 0; i < per_zoom; ++i) {
        // Two thirds at busy places, a third anywhere.
        const bool busy = i % 3 != 2;
        const Place& p = kPlaces[static_cast<std::size_t>(i) % std::size(kPlaces)];
        const double scale = 8.0 / std::ldexp(1.0, z);
        const auto id = busy ? tile_at(p.lon + jitter(rng) * scale, p.lat + jitter(rng) * scale, z)
                             : tile_at(lon(rng), lat(rng), z);
        const auto t0 = std::chrono::steady_clock::now();
        const auto tile = service.build(source, id);
        const double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        ms[source].push_back(elapsed);
        // The zooms the full shoreline draws, on their own: where it costs, if anywhere.
        if (source == "basemap" && z >= 8) ms["basemap z8+"].push_back(elapsed);
        all.push_back(elapsed);
        bytes += tile.size();
        ++count;
        // What the cache adds on a miss for a client that takes gzip.
        const auto g0 = std::chrono::steady_clock::now();
        gzipped_bytes += http::gzip(tile).size();
        gzip_ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g0)
                .count());
        paths.push_back("/tiles/" + source + "/" + std::to_string(id.z) + "/" +
                        std::to_string(id.x) + "/" + std::to_string(id.y) + ".pbf");
      }
    }
  }
  for (const auto& [source, v] : ms)
    std::printf("%-11s %5zu tiles: median %6.2f ms, p99 %6.2f ms, max %6.2f ms\n", source.c_str(),
                v.size(), percentile(v, 0.5), percentile(v, 0.99),
                *std::max_element(v.begin(), v.end()));
  std::printf(
      "all         %5zu tiles: median %6.2f ms, p99 %6.2f ms (target: p99 under 30 ms); mean size "
      "%.1f KB\n",
      all.size(), percentile(all, 0.5), percentile(all, 0.99),
      static_cast<double>(bytes) / 1024.0 / static_cast<double>(count));
  std::printf(
      "gzip        %5zu tiles: median %6.2f ms, p99 %6.2f ms; bytes on the wire %.0f %% of raw\n",
      gzip_ms.size(), percentile(gzip_ms, 0.5), percentile(gzip_ms, 0.99),
      100.0 * static_cast<double>(gzipped_bytes) /
          static_cast<double>(std::max<std::size_t>(bytes, 1)));
  if (argc > 3) {
    std::ofstream out(argv[3]);
    for (const auto& p : paths) out << p << "\n";
  }
  return 0;
}
