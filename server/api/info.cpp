// "/info/...": airports, navaids, waypoints and airways by id and identifier, and the AIRAC
// cycles.
#include <chrono>

#include "api/groups.hpp"
#include "api/messages.hpp"
#include "api/navdata_records.hpp"
#include "navdata/airac.hpp"

namespace crewdesk::api {
namespace {

using nlohmann::json;

// Calendar cycles listed around today on each side.
constexpr int kCyclesBefore = 6;
constexpr int kCyclesAfter = 6;

constexpr const char* kNoHoldings =
    "holding patterns are not part of the X-Plane navigation data this server imports";

template <class T, class ToJson>
json list_or_404(const std::vector<T>& rows, ToJson to_json, const std::string& what) {
  if (rows.empty()) throw not_found("no " + what + " in the navigation data");
  json list = json::array();
  for (const T& r : rows) list.push_back(to_json(r));
  return list;
}

ApiResponse airport_by_id(Call& call) {
  const auto id = require_pk_id(call.request.param("pk_id"), "pk_id");
  const auto a = navdata_of(call).store.airport_by_id(id);
  if (!a) throw not_found(message(call.request.language(), Message::airport_id_not_found, id));
  return ok(airport_json(*a));
}

ApiResponse airport_by_icao(Call& call) {
  const auto icao = require_identifier(call.request.param("ICAO"), "ICAO");
  const auto a = navdata_of(call).store.airport_by_ident(icao);
  if (!a) throw not_found(message(call.request.language(), Message::airport_not_found, icao));
  return ok(airport_json(*a));
}

// Nothing in the interface reads this operation; it answers what the served data set holds.
ApiResponse navaid_summary(Call& call) {
  const auto d = navdata_of(call).store.current_dataset();
  if (!d) throw not_found("no navigation data has been imported");
  return ok(dataset_json(*d));
}

template <class Fetch, class ToJson>
ApiResponse by_id(Call& call, const char* what, Fetch fetch, ToJson to_json) {
  const auto id = require_pk_id(call.request.param("pk_id"), "pk_id");
  const auto row = fetch(navdata_of(call).store, id);
  if (!row)
    throw not_found(std::string("no ") + what + " with id " + std::to_string(id) +
                    " in the navigation data");
  return ok(to_json(*row));
}

template <class Fetch, class ToJson>
ApiResponse by_ident(Call& call, const char* what, Fetch fetch, ToJson to_json) {
  const auto ident = require_identifier(call.request.param("identifier"), "identifier");
  return ok(
      list_or_404(fetch(navdata_of(call).store, ident), to_json, std::string(what) + " " + ident));
}

json cycle_json(const navdata::AiracCycle& c, bool database) {
  return {{"pk_id", c.key()},
          {"airac_name", c.name()},
          {"cycle_number", c.number},
          {"effective_date", navdata::format_date(c.effective)},
          {"expiry_date", navdata::format_date(c.expiry)},
          {"is_current_db_effective", database}};
}

ApiResponse airac(Call& call) {
  const auto today =
      std::chrono::floor<std::chrono::days>(std::chrono::sys_time<std::chrono::milliseconds>(
          std::chrono::milliseconds(call.services.clock.now_ms())));
  const auto dataset = navdata_of(call).store.current_dataset();
  std::optional<navdata::AiracCycle> db_cycle;
  if (dataset && !dataset->cycle.empty()) db_cycle = navdata::parse_airac_cycle(dataset->cycle);

  json list = json::array();
  const auto calendar = navdata::airac_cycles_around(today, kCyclesBefore, kCyclesAfter);
  bool db_listed = false;
  // The data set's cycle leads the list unless the calendar window already holds it; it is
  // flagged as the database's cycle whatever its age, and it is never shown as the calendar's.
  if (db_cycle && (db_cycle->effective < calendar.front().effective ||
                   db_cycle->effective > calendar.back().effective)) {
    list.push_back(cycle_json(*db_cycle, true));
    db_listed = true;
  }
  for (const auto& c : calendar) {
    const bool is_db = db_cycle && !db_listed && c == *db_cycle;
    list.push_back(cycle_json(c, is_db));
  }
  json data = {{"airacs", std::move(list)},
               {"calendar_cycle", navdata::airac_cycle_at(today).name()}};
  if (dataset) {
    json db = dataset_json(*dataset);
    db["is_outdated"] = !db_cycle || db_cycle->expiry <= today;
    data["database"] = std::move(db);
  } else {
    data["database"] = nullptr;
  }
  return ok(std::move(data));
}

ApiResponse no_holdings(Call&) {
  throw not_found(kNoHoldings);
}

}  // namespace

void register_info_routes(ApiRoutes& routes) {
  using S = store::NavdataStore;
  routes.add(Verb::get, "/info/airport/{pk_id}", Access::client, airport_by_id);
  routes.add(Verb::get, "/info/airport/icao/{ICAO}", Access::client, airport_by_icao);
  routes.add(Verb::get, "/info/navaid/1900", Access::client, navaid_summary);
  routes.add(Verb::get, "/info/airway/{pk_id}", Access::client, [](Call& c) {
    return by_id(
        c, "airway point", [](S& s, std::int64_t id) { return s.airway_point_by_id(id); },
        airway_point_json);
  });
  routes.add(Verb::get, "/info/waypoint/{pk_id}", Access::client, [](Call& c) {
    return by_id(
        c, "waypoint", [](S& s, std::int64_t id) { return s.waypoint_by_id(id); }, waypoint_json);
  });
  routes.add(Verb::get, "/info/vor/{pk_id}", Access::client, [](Call& c) {
    return by_id(
        c, "VHF navaid", [](S& s, std::int64_t id) { return s.vhf_by_id(id); }, vor_json);
  });
  routes.add(Verb::get, "/info/ndb/{pk_id}", Access::client, [](Call& c) {
    return by_id(
        c, "NDB", [](S& s, std::int64_t id) { return s.ndb_by_id(id); }, ndb_json);
  });
  routes.add(Verb::get, "/info/ils/{pk_id}", Access::client, [](Call& c) {
    return by_id(
        c, "localizer", [](S& s, std::int64_t id) { return s.ils_by_id(id); }, ils_json);
  });
  routes.add(Verb::get, "/info/holding/{pk_id}", Access::client, no_holdings);
  routes.add(Verb::get, "/info/airways/identifier/{identifier}", Access::client, [](Call& c) {
    return by_ident(
        c, "airway", [](S& s, const std::string& id) { return s.airway_by_ident(id); },
        airway_point_json);
  });
  routes.add(Verb::get, "/info/waypoints/identifier/{identifier}", Access::client, [](Call& c) {
    return by_ident(
        c, "waypoint", [](S& s, const std::string& id) { return s.waypoints_by_ident(id); },
        waypoint_json);
  });
  routes.add(Verb::get, "/info/vors/identifier/{identifier}", Access::client, [](Call& c) {
    return by_ident(
        c, "VHF navaid", [](S& s, const std::string& id) { return s.vhf_by_ident(id); }, vor_json);
  });
  routes.add(Verb::get, "/info/ndbs/identifier/{identifier}", Access::client, [](Call& c) {
    return by_ident(
        c, "NDB", [](S& s, const std::string& id) { return s.ndbs_by_ident(id); }, ndb_json);
  });
  routes.add(Verb::get, "/info/ilss/identifier/{identifier}", Access::client, [](Call& c) {
    return by_ident(
        c, "localizer", [](S& s, const std::string& id) { return s.ils_by_ident(id); }, ils_json);
  });
  routes.add(Verb::get, "/info/holdings/identifier/{identifier}", Access::client, no_holdings);
  routes.add(Verb::get, "/info/airac", Access::client, airac);
}

}  // namespace crewdesk::api
