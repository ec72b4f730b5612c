// Resource table benchmarks over the table built into the host (the real interface build).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/resources/brotli_codec.hpp"
#include "core/resources/resource_lookup.hpp"

namespace crewdesk::host {
namespace generated {
const ResourceTable& embedded_resource_table() noexcept;
}

namespace {

std::vector<std::string> all_keys() {
  std::vector<std::string> keys;
  for (const auto& e : generated::embedded_resource_table().entries()) keys.emplace_back(e.key);
  return keys;
}

// One perfect-hash probe per key: hash, one slot, one compare.
void BM_FindEveryKey(benchmark::State& state) {
  const ResourceTable& table = generated::embedded_resource_table();
  const auto keys = all_keys();
  for (auto _ : state) {
    for (const auto& key : keys) benchmark::DoNotOptimize(table.find(key));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
  state.counters["keys"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_FindEveryKey);

// The whole request-path resolution (decode, chain) for every key as the web view asks for it.
void BM_ResolveEveryKey(benchmark::State& state) {
  const ResourceTable& table = generated::embedded_resource_table();
  const auto keys = all_keys();
  for (auto _ : state) {
    for (const auto& key : keys) benchmark::DoNotOptimize(resolve_resource(table, key));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(BM_ResolveEveryKey);

// Deep links of the single-page interface: three misses, then the main page.
void BM_ResolveMissesThatFallBack(benchmark::State& state) {
  const ResourceTable& table = generated::embedded_resource_table();
  const std::vector<std::string> paths = {"/airports", "/airports/EDDF/weather",
                                          "/dispatch/flights/42", "/charts/KSFO%20SID",
                                          "/settings/"};
  for (auto _ : state) {
    for (const auto& path : paths) benchmark::DoNotOptimize(resolve_resource(table, path));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * paths.size()));
}
BENCHMARK(BM_ResolveMissesThatFallBack);

// Brotli decompression of every entry; bytes/second counts the decompressed output.
void BM_DecompressWholeTable(benchmark::State& state) {
  const ResourceTable& table = generated::embedded_resource_table();
  std::size_t total = 0;
  for (const auto& e : table.entries()) total += e.size;
  for (auto _ : state) {
    for (const auto& e : table.entries()) {
      auto bytes = brotli_decompress(e.compressed, e.size);
      if (!bytes) state.SkipWithError(bytes.error().c_str());
      benchmark::DoNotOptimize(bytes);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
  state.counters["entries"] = static_cast<double>(table.entries().size());
  state.counters["MB"] = static_cast<double>(total) / 1e6;
}
BENCHMARK(BM_DecompressWholeTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace crewdesk::host

BENCHMARK_MAIN();
