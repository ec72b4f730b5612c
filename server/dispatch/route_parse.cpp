#include "dispatch/route_parse.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "dispatch/route_tokens.hpp"
#include "navdata/geo.hpp"

namespace crewdesk::dispatch {
namespace {

using nlohmann::json;

/// Longest identifier of an airport, fix, navaid or airway that is looked up.
constexpr std::size_t kMaxIdentChars = 7;
/// An airway point this close to the fix before the airway is that fix (the data's airway
/// points and fix records may differ by rounding).
constexpr double kSameFixNm = 1.0;

/// A point of the route with what its element says.
struct Point {
  std::string ident;
  Position at;
  std::string kind;  ///< "Waypoint", "VOR", "NDB", "Coordinate"
  json record;       ///< the element's value
};

json coordinate_json(Position p) {
  return json{{"latitude", p.lat}, {"longitude", p.lon}};
}

json point_record(const std::string& ident, Position at, const std::optional<std::string>& name,
                  const std::optional<std::string>& type) {
  json j{{"identifier", ident}, {"coordinate", coordinate_json(at)}};
  if (name && !name->empty()) j["name"] = *name;
  if (type && !type->empty()) j["waypoint_type"] = *type;
  return j;
}

json element(const std::string& kind, json value) {
  return json{{kind, std::move(value)}};
}

double distance(Position a, Position b) {
  return navdata::distance_nm({a.lat, a.lon}, {b.lat, b.lon});
}

json airport_json(const navdata::StoredAirport& a) {
  json j{{"identifier", a.ident}, {"icao_code", a.icao_code}, {"name", a.name}};
  j["coordinate"] = (a.lat && a.lon) ? coordinate_json({*a.lat, *a.lon}) : json(nullptr);
  j["elevation"] = a.elevation_ft ? json(std::lround(*a.elevation_ft)) : json();
  j["transition_altitude"] = a.transition_altitude_ft ? json(*a.transition_altitude_ft) : json();
  j["transition_level"] = a.transition_level_ft ? json(*a.transition_level_ft) : json();
  return j;
}

std::optional<Position> airport_position(const std::optional<navdata::StoredAirport>& a) {
  if (!a || !a->lat || !a->lon) return std::nullopt;
  return Position{*a->lat, *a->lon};
}

// One unbroken piece of an airway, in the data's order.
using AirwayPiece = std::vector<navdata::StoredAirwayPoint>;

std::vector<AirwayPiece> airway_pieces(std::vector<navdata::StoredAirwayPoint> points) {
  std::vector<AirwayPiece> out;
  for (auto& p : points) {
    if (out.empty() || out.back().back().part != p.part) out.emplace_back();
    out.back().push_back(std::move(p));
  }
  return out;
}

std::string kind_of_airway_point(const navdata::StoredAirwayPoint& p) {
  if (p.waypoint_kind == "vhf") return "VOR";
  if (p.waypoint_kind == "ndb") return "NDB";
  return "Waypoint";
}

// The airway being flown: the piece and the entry point's index in it.
struct OpenAirway {
  std::string ident;
  std::size_t position = 0;
  std::string token;
  AirwayPiece piece;
  std::size_t entry = 0;
};

// Does a procedure of `list` (a runway's "sids" or "stars") carry this name, and the
// transition when one is named?
bool list_has(const json& list, const ProcedureToken& t) {
  if (!list.is_array()) return false;
  for (const auto& p : list) {
    if (p.value("procedure_identifier", std::string()) != t.name) continue;
    if (t.transition.empty()) return true;
    for (const auto& tr : p.value("transitions", json::array())) {
      if (tr.value("transition_identifier", std::string()) == t.transition) return true;
    }
  }
  return false;
}

enum class ProcedureMatch { none, name_only, full };

// Matches `t` against the catalogue's lists named `list_key` ("sids", "stars").
ProcedureMatch match_procedure(const ProcedureCatalogue& catalogue, const std::string& list_key,
                               const ProcedureToken& t) {
  if (!catalogue.runways.is_object()) return ProcedureMatch::none;
  bool name_seen = false;
  const ProcedureToken by_name{t.name, {}, {}};
  for (const auto& [runway, entry] : catalogue.runways.items()) {
    const json& list = entry.contains(list_key) ? entry.at(list_key) : json();
    if (!list_has(list, by_name)) continue;
    name_seen = true;
    if (!t.runway.empty() && runway != t.runway) continue;
    if (list_has(list, t)) return ProcedureMatch::full;
  }
  return name_seen ? ProcedureMatch::name_only : ProcedureMatch::none;
}

class Parser {
 public:
  Parser(std::string_view text, const RouteSources& sources)
      : text_(text), sources_(sources), tokens_(route_tokens(text)) {}

  ParsedRoute run() {
    out_.data = json{{"raw_input", std::string(text_)},
                     {"is_valid", false},
                     {"departure", nullptr},
                     {"destination", nullptr},
                     {"elements", json::array()},
                     {"departure_procedure", nullptr},
                     {"arrival_procedure", nullptr}};
    if (tokens_.size() < 2) {
      fail(1, tokens_.empty() ? std::string() : tokens_[0], RouteProblem::too_short);
      return std::move(out_);
    }
    departure_ = airport(0, RouteProblem::departure_unknown, "departure");
    destination_ = airport(tokens_.size() - 1, RouteProblem::destination_unknown, "destination");
    for (std::size_t i = 1; i + 1 < tokens_.size(); ++i) token(i);
    close_open_airway();
    out_.data["is_valid"] = out_.errors.empty();
    return std::move(out_);
  }

 private:
  std::optional<navdata::StoredAirport> airport(std::size_t i, RouteProblem problem,
                                                const char* member) {
    const std::string& t = tokens_[i];
    std::optional<navdata::StoredAirport> a;
    if (is_identifier(t, kMaxIdentChars)) a = sources_.navdata.airport_by_ident(t);
    if (!a) {
      fail(i + 1, t, problem);
      return std::nullopt;
    }
    out_.data[member] = airport_json(*a);
    return a;
  }

  void fail(std::size_t position, const std::string& token, RouteProblem problem,
            std::string related = {}) {
    out_.errors.push_back(RouteError{position, token, problem, std::move(related)});
  }

  void push(json e) { out_.data["elements"].push_back(std::move(e)); }

  // The position the next point is chosen near: the last point, else the departure.
  std::optional<Position> reference() const {
    if (last_) return last_->at;
    return airport_position(departure_);
  }

  void token(std::size_t i) {
    const std::string& t = tokens_[i];
    const std::size_t position = i + 1;
    if (const auto slash = t.find('/'); slash != std::string::npos) {
      // A point with the speed and level that start there (XENRA/N0450F350).
      const std::string at = t.substr(0, slash);
      const std::string group = t.substr(slash + 1);
      if (at.empty() || !parse_speed_level(group)) {
        fail(position, t, RouteProblem::unknown_token);
        return;
      }
      point_token(position, at);
      push(element("SpeedLevel", group));
      return;
    }
    if (parse_speed_level(t)) {
      push(element("SpeedLevel", t));
      return;
    }
    if (t == "DCT") {
      close_open_airway();
      push(element("DCT", "DCT"));
      return;
    }
    if (i == 1 && procedure(position, t, departure_, "sids", "SID", "departure_procedure")) return;
    if (i + 2 == tokens_.size() &&
        procedure(position, t, destination_, "stars", "STAR", "arrival_procedure"))
      return;
    if (!open_ && !parse_coordinate(t) && airway(position, t)) return;
    point_token(position, t);
  }

  // A SID or STAR of `airport`; false when the token is not one of its procedures.
  bool procedure(std::size_t position, const std::string& t,
                 const std::optional<navdata::StoredAirport>& airport, const std::string& list,
                 const std::string& kind, const char* member) {
    if (!airport || !sources_.procedures) return false;
    const auto split = split_procedure_token(t);
    if (!split) return false;
    const auto catalogue = sources_.procedures(*airport);
    if (!catalogue) return false;
    const auto match = match_procedure(*catalogue, list, *split);
    if (match == ProcedureMatch::none) return false;
    if (match == ProcedureMatch::name_only) {
      fail(position, t, RouteProblem::procedure_part, airport->ident);
      return true;
    }
    push(element(kind, split->name));
    json record{{"identifier", split->name}, {"generated", catalogue->generated}};
    record["runway"] = split->runway.empty() ? json() : json(split->runway);
    record["transition"] = split->transition.empty() ? json() : json(split->transition);
    out_.data[member] = std::move(record);
    return true;
  }

  // An airway joined at the last point; false when no airway has this identifier.
  bool airway(std::size_t position, const std::string& t) {
    if (!is_identifier(t, kMaxIdentChars)) return false;
    auto pieces = airway_pieces(sources_.navdata.airway_by_ident(t));
    if (pieces.empty()) return false;
    // A name that is an airway and a fix is the fix unless the airway can be joined here.
    const bool also_a_point = nearest_point(t).has_value();
    if (!last_) {
      if (also_a_point) return false;
      fail(position, t, RouteProblem::airway_no_entry);
      return true;
    }
    double best = std::numeric_limits<double>::infinity();
    std::optional<std::pair<std::size_t, std::size_t>> entry;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      for (std::size_t k = 0; k < pieces[p].size(); ++k) {
        const auto& ap = pieces[p][k];
        if (ap.waypoint_identifier != last_->ident) continue;
        const double d = distance(last_->at, {ap.lat, ap.lon});
        if (d <= kSameFixNm && d < best) {
          best = d;
          entry = {p, k};
        }
      }
    }
    if (!entry) {
      if (also_a_point) return false;
      // A fix of the same name elsewhere on the airway does not make it pass this one.
      fail(position, t, RouteProblem::airway_not_at_fix, last_->ident);
      return true;
    }
    open_ = OpenAirway{t, position, t, std::move(pieces[entry->first]), entry->second};
    return true;
  }

  void close_open_airway() {
    if (!open_) return;
    fail(open_->position, open_->token, RouteProblem::airway_no_exit);
    open_.reset();
  }

  // The fix that leaves the open airway: the airway's segments, then the fix itself.
  void leave_airway(std::size_t position, const std::string& t) {
    OpenAirway a = std::move(*open_);
    open_.reset();
    std::optional<std::size_t> exit;
    for (std::size_t k = 0; k < a.piece.size(); ++k) {
      if (k == a.entry || a.piece[k].waypoint_identifier != t) continue;
      const auto gap = [&](std::size_t x) { return x > a.entry ? x - a.entry : a.entry - x; };
      if (!exit || gap(k) < gap(*exit)) exit = k;
    }
    if (!exit) {
      fail(position, t, RouteProblem::exit_not_on_airway, a.ident);
      resolve_point(position, t);
      return;
    }
    const bool forward = *exit > a.entry;
    const std::size_t from = forward ? a.entry : *exit;
    const std::size_t to = forward ? *exit : a.entry;
    // Each point carries the restriction of the segment that leaves it in the data's order.
    for (std::size_t k = from; k < to; ++k) {
      const auto& r = a.piece[k].direction_restriction;
      if (r && *r == (forward ? "B" : "F")) {
        fail(a.position, a.token, RouteProblem::airway_one_way, t);
        resolve_point(position, t);
        return;
      }
    }
    json segments = json::array();
    for (std::size_t n = 0; n <= to - from; ++n) {
      const auto& ap = a.piece[forward ? from + n : to - n];
      const Position at{ap.lat, ap.lon};
      segments.push_back(json{{"waypoint", point_record(ap.waypoint_identifier, at, std::nullopt,
                                                        kind_of_airway_point(ap))}});
    }
    push(element("Airway", json{{"identifier", a.ident}, {"segments", std::move(segments)}}));
    const auto& exit_point = a.piece[*exit];
    // The exit is the airway's own point; its record (name, kind) is the nearest of that name.
    last_ = Point{t, {exit_point.lat, exit_point.lon}, kind_of_airway_point(exit_point), {}};
    if (auto named = nearest_point(t)) {
      if (distance(named->at, last_->at) <= kSameFixNm) last_ = std::move(named);
    }
    if (last_->record.is_null()) {
      last_->record = point_record(t, last_->at, std::nullopt, last_->kind);
    }
    push(element(last_->kind, last_->record));
  }

  void point_token(std::size_t position, const std::string& t) {
    if (open_) {
      leave_airway(position, t);
      return;
    }
    resolve_point(position, t);
  }

  void resolve_point(std::size_t position, const std::string& t) {
    if (const auto c = parse_coordinate(t)) {
      last_ = Point{t, *c, "Coordinate", point_record(t, *c, std::nullopt, std::nullopt)};
      push(element(last_->kind, last_->record));
      return;
    }
    auto found = is_identifier(t, kMaxIdentChars) ? nearest_point(t) : std::nullopt;
    if (!found) {
      fail(position, t, RouteProblem::unknown_token);
      return;
    }
    last_ = std::move(found);
    push(element(last_->kind, last_->record));
  }

  // The waypoint, VOR or NDB of this identifier nearest the reference position.
  std::optional<Point> nearest_point(const std::string& ident) {
    std::vector<Point> candidates;
    for (const auto& w : sources_.navdata.waypoints_by_ident(ident)) {
      candidates.push_back(Point{ident,
                                 {w.lat, w.lon},
                                 "Waypoint",
                                 point_record(ident, {w.lat, w.lon}, w.name, std::nullopt)});
    }
    for (const auto& v : sources_.navdata.vhf_by_ident(ident)) {
      candidates.push_back(
          Point{ident, {v.lat, v.lon}, "VOR", point_record(ident, {v.lat, v.lon}, v.name, v.kind)});
    }
    for (const auto& n : sources_.navdata.ndbs_by_ident(ident)) {
      candidates.push_back(
          Point{ident, {n.lat, n.lon}, "NDB", point_record(ident, {n.lat, n.lon}, n.name, "NDB")});
    }
    if (candidates.empty()) return std::nullopt;
    const auto ref = reference();
    std::size_t best = 0;
    if (ref) {
      for (std::size_t k = 1; k < candidates.size(); ++k) {
        if (distance(*ref, candidates[k].at) < distance(*ref, candidates[best].at)) best = k;
      }
    }
    return std::move(candidates[best]);
  }

  std::string_view text_;
  const RouteSources& sources_;
  std::vector<std::string> tokens_;
  ParsedRoute out_;
  std::optional<navdata::StoredAirport> departure_, destination_;
  std::optional<Point> last_;
  std::optional<OpenAirway> open_;
};

}  // namespace

ParsedRoute parse_route(std::string_view text, const RouteSources& sources) {
  return Parser(text, sources).run();
}

}  // namespace crewdesk::dispatch
