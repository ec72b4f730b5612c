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

ApiResponse health(Call& call) {
  bool db = call.services.store.ping();
  json data = {{"status", db ? "ok" : "degraded"},
               {"version", CREWDESK_VERSION},
               {"time", iso8601_utc(call.services.clock.now_s())},
               {"database", db ? "ok" : "unavailable"}};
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
