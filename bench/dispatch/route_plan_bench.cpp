// Route planning over the world airway network: the graph's build, and the time per plan
// between airport pairs with the candidates' lengths as a ratio to the great-circle distance
// (counters ratio_1 ... ratio_N, routes).
//   ROUTE_PLAN_BENCH_DATA=DATA_DIR crewdesk-bench-route-plan [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "dispatch/airway_graph.hpp"
#include "dispatch/route_plan.hpp"
#include "store/navdata_store.hpp"
#include "store/sqlite_store.hpp"

using namespace crewdesk;

namespace {

struct World {
  std::unique_ptr<store::SqliteStore> db;
  std::unique_ptr<store::NavdataStore> navdata;
  std::shared_ptr<const dispatch::AirwayGraph> graph;
};

World& world() {
  static World w = [] {
    const char* dir = std::getenv("ROUTE_PLAN_BENCH_DATA");
    if (dir == nullptr) {
      std::fprintf(stderr, "set ROUTE_PLAN_BENCH_DATA to a data directory with the world data\n");
      std::exit(2);
    }
    World out;
    out.db = std::make_unique<store::SqliteStore>(store::database_file(dir), 2);
    out.navdata = store::make_sqlite_navdata_store(out.db->pool());
    out.graph = dispatch::AirwayGraph::build(out.navdata->snapshot().airway_points, 1);
    return out;
  }();
  return w;
}

dispatch::RouteAirport airport(const std::string& ident) {
  const auto a = world().navdata->airport_by_ident(ident);
  if (!a || !a->lat || !a->lon) {
    std::fprintf(stderr, "no airport %s with a position in the data\n", ident.c_str());
    std::exit(2);
  }
  return {a->ident, {*a->lat, *a->lon}};
}

void plan(benchmark::State& state, const std::string& from, const std::string& to,
          dispatch::RouteLevel level) {
  const dispatch::RouteRequest request{airport(from), airport(to), dispatch::kDefaultRoutes, level};
  const auto& graph = *world().graph;
  std::vector<dispatch::RouteCandidate> routes;
  for (auto _ : state) {
    routes = dispatch::plan_routes(graph, request);
    benchmark::DoNotOptimize(routes);
  }
  const double gc = navdata::distance_nm(request.departure.pos, request.destination.pos);
  state.counters["great_circle_nm"] = gc;
  state.counters["routes"] = static_cast<double>(routes.size());
  for (std::size_t i = 0; i < routes.size(); ++i)
    state.counters["ratio_" + std::to_string(i + 1)] = routes[i].distance_nm / gc;
  state.SetLabel(routes.front().route_string.substr(0, 60));
}

void build_graph(benchmark::State& state) {
  const auto points = world().navdata->snapshot().airway_points;
  std::size_t edges = 0;
  for (auto _ : state) {
    auto g = dispatch::AirwayGraph::build(points, 1);
    edges = g->edge_count();
    benchmark::DoNotOptimize(g);
  }
  state.counters["airway_points"] = static_cast<double>(points.size());
  state.counters["directed_segments"] = static_cast<double>(edges);
}

using dispatch::RouteLevel;
BENCHMARK(build_graph)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plan, ZSAM_ZBAA, "ZSAM", "ZBAA", RouteLevel::automatic)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plan, KSFO_KJFK, "KSFO", "KJFK", RouteLevel::automatic)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plan, EGLL_LFPG, "EGLL", "LFPG", RouteLevel::automatic)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plan, EGLL_LFPG_LOW, "EGLL", "LFPG", RouteLevel::low)
    ->Unit(benchmark::kMillisecond);
// The slowest of 300 plans between 45 large airports: across three continents on low airways.
BENCHMARK_CAPTURE(plan, VIDP_SBGL_LOW, "VIDP", "SBGL", RouteLevel::low)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
