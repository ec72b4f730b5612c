#include "api/groups.hpp"
#include "api/messages.hpp"
#include "core/clock.hpp"

#ifndef CREWDESK_VERSION
#define CREWDESK_VERSION "0.0.0"
#endif

namespace crewdesk::api {
namespace {

ApiResponse home(Call&) {
  return ok({{"name", "Altivo CrewDesk"},
             {"service", "crewdesk-server"},
             {"version", CREWDESK_VERSION},
             {"base_path", std::string(kApiBasePath)}});
}

const char* write_state_name(store::WriteStatus::State state) {
  switch (state) {
    case store::WriteStatus::State::ok:
      return "ok";
    case store::WriteStatus::State::failing:
      return "failing";
    case store::WriteStatus::State::read_only:
      return "read-only";
  }
  return "failing";
}

// The database, and whether writes work: what the last failed write or the store's tiny write
// probe (at most one per probe interval) found. Failing writes make the status "degraded" but
// not the answer a 503: reads still work, and the body says what does not. A server started
// read-only is as it was meant to be.
ApiResponse health(Call& call) {
  auto& store = call.services.store;
  const bool db = store.ping();
  const auto writes = store.write_status(call.services.clock.now_ms());
  const bool writes_ok = writes.state != store::WriteStatus::State::failing;
  json data = {{"status", db && writes_ok ? "ok" : "degraded"},
               {"version", CREWDESK_VERSION},
               {"time", iso8601_utc(call.services.clock.now_s())},
               {"database", db ? "ok" : "unavailable"},
               {"writes", write_state_name(writes.state)}};
  if (!writes.reason.empty()) data["writes_reason"] = writes.reason;
  if (writes.checked_at_ms > 0)
    data["writes_checked_at"] = iso8601_utc(writes.checked_at_ms / 1000);
  if (!db) return ApiResponse{503, "database unavailable", std::move(data), {}};
  return ok(std::move(data));
}

ApiResponse unknown_operation(Call& call) {
  std::string below_base;
  for (const auto& s : call.request.rest()) below_base += "/" + s;
  throw not_found(message(call.request.language(), Message::unknown_operation,
                          below_base.empty() ? "/" : below_base));
}

ApiResponse ceiling(Call&) {
  // Answered from memory without touching the store: the benchmarks' upper bound.
  static const json data = {{"ok", true}};
  return ok(data);
}

}  // namespace

void register_system_routes(ApiRoutes& routes) {
  routes.add(Verb::get, "/", {.access = Access::open, .run_on = RunOn::io_thread}, home);
  routes.add(Verb::get, "/health", Access::open, health);
  // Any other path below the base path, whatever the method: an unknown operation.
  routes.add_any_method("/{*rest}", {.access = Access::open, .run_on = RunOn::io_thread},
                        unknown_operation);
}

void register_bench_routes(ApiRoutes& routes) {
  routes.add(Verb::get, "/bench/ceiling", {.access = Access::client, .run_on = RunOn::io_thread},
             ceiling);
}

}  // namespace crewdesk::api
