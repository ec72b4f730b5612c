// Render time of the airport diagram as the chart service serves it (PNG 1654 x 2339 and the
// A4 PDF) for the airports named on the command line, over an imported data directory:
//   crewdesk-bench-charts DATA_DIR [RUNS] ICAO...
// Prints, per airport and format, the median and the slowest of RUNS drawings and the size.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "charts/airport_diagram.hpp"
#include "charts/chart_service.hpp"
#include "store/navdata_store.hpp"
#include "store/sqlite_store.hpp"

namespace {

using namespace crewdesk;

template <class F>
void time_runs(const char* label, const std::string& icao, int runs, F draw) {
  std::vector<double> ms;
  std::size_t bytes = 0;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    bytes = draw().size();
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-5s %-4s median %8.1f ms  max %8.1f ms  %7zu KiB\n", icao.c_str(), label,
              ms[ms.size() / 2], ms.back(), bytes / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s DATA_DIR RUNS ICAO...\n", argv[0]);
    return 2;
  }
  const std::filesystem::path data = argv[1];
  const int runs = std::max(1, std::atoi(argv[2]));
  store::SqliteStore db(store::database_file(data), 2);
  auto navdata = store::make_sqlite_navdata_store(db.pool());
  for (int a = 3; a < argc; ++a) {
    const std::string icao = argv[a];
    const auto airport = navdata->airport_by_ident(icao);
    if (!airport) {
      std::printf("%s: not in the data\n", icao.c_str());
      continue;
    }
    charts::DiagramInput in;
    in.airport = *airport;
    in.runways = navdata->runways(airport->id);
    if (auto layout = navdata->layout(airport->id)) in.layout = std::move(*layout);
    in.dataset = navdata->current_dataset().value_or(navdata::DatasetInfo{});
    in.frequencies = navdata->frequencies(airport->id);
    std::printf("%s: %zu runway ends, %zu layout rows\n", icao.c_str(), in.runways.size(),
                in.layout.rows);
    time_runs("png", icao, runs, [&] {
      return charts::render_diagram_png(in, charts::kServedPngWidth, charts::kServedPngHeight);
    });
    time_runs("pdf", icao, runs, [&] { return charts::render_diagram_pdf(in); });
  }
  return 0;
}
