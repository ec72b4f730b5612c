#include "procedures/trajectory_input.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace crewdesk::procedures {

std::optional<std::string> leg_text(const nlohmann::json& leg, const char* name) {
  const auto it = leg.find(name);
  if (it == leg.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<double> leg_number(const nlohmann::json& leg, const char* name) {
  const auto it = leg.find(name);
  if (it == leg.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

std::string normalised_code(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (std::isspace(static_cast<unsigned char>(c)) == 0)
      out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return out;
}

using nlohmann::json;

trajectory::ArincRecord trajectory_record(const json& leg) {
  trajectory::ArincRecord r;
  if (!leg.is_object()) return r;
  r.seqno = leg_number(leg, "seqno");
  r.route_type = leg_text(leg, "route_type").value_or("");
  r.procedure_identifier = leg_text(leg, "procedure_identifier");
  r.transition_identifier = leg_text(leg, "transition_identifier");
  r.waypoint_icao_code = leg_text(leg, "waypoint_icao_code");
  r.waypoint_identifier = leg_text(leg, "waypoint_identifier");
  r.waypoint_latitude = leg_number(leg, "waypoint_latitude");
  r.waypoint_longitude = leg_number(leg, "waypoint_longitude");
  r.waypoint_description_code = leg_text(leg, "waypoint_description_code");
  r.turn_direction = leg_text(leg, "turn_direction");
  r.rnp = leg_number(leg, "rnp");
  r.path_termination = leg_text(leg, "path_termination");
  r.recommanded_navaid = leg_text(leg, "recommanded_navaid");
  r.recommanded_navaid_latitude = leg_number(leg, "recommanded_navaid_latitude");
  r.recommanded_navaid_longitude = leg_number(leg, "recommanded_navaid_longitude");
  r.arc_radius = leg_number(leg, "arc_radius");
  r.theta = leg_number(leg, "theta");
  r.rho = leg_number(leg, "rho");
  r.magnetic_course = leg_number(leg, "magnetic_course");
  r.route_distance_holding_distance_time = leg_number(leg, "route_distance_holding_distance_time");
  r.distance_time = leg_text(leg, "distance_time");
  r.altitude_description = leg_text(leg, "altitude_description");
  r.altitude1 = leg_number(leg, "altitude1");
  r.altitude2 = leg_number(leg, "altitude2");
  r.transition_altitude = leg_number(leg, "transition_altitude");
  r.speed_limit_description = leg_text(leg, "speed_limit_description");
  r.speed_limit = leg_number(leg, "speed_limit");
  r.vertical_angle = leg_number(leg, "vertical_angle");
  r.center_waypoint = leg_text(leg, "center_waypoint");
  r.center_waypoint_latitude = leg_number(leg, "center_waypoint_latitude");
  r.center_waypoint_longitude = leg_number(leg, "center_waypoint_longitude");
  r.aircraft_category = leg_text(leg, "aircraft_category");
  return r;
}

std::vector<trajectory::ArincRecord> trajectory_records(const json& legs) {
  std::vector<trajectory::ArincRecord> out;
  if (!legs.is_array()) return out;
  out.reserve(legs.size());
  for (const auto& leg : legs) out.push_back(trajectory_record(leg));
  return out;
}

trajectory::ProcedureBuildOptions trajectory_options(std::string_view kind,
                                                     const json& runway_entry,
                                                     std::string_view transition) {
  trajectory::ProcedureBuildOptions options;
  const std::string k = normalised_code(kind);
  const bool departure = k != "STAR" && k != "APP";
  options.procedure_kind = k == "APP" ? "IAP" : (departure ? "SID" : "STAR");
  const std::string name = normalised_code(transition);
  if (!departure && !name.empty() && name != "N/A" && name != "NULL" && name != "NIL" &&
      name != "NONE" && name != "ALL")
    options.selected_transition_identifiers.push_back(name);
  if (!runway_entry.is_object()) return options;
  const json empty = json::object();
  const auto metadata_it = runway_entry.find("runway_metadata");
  const json& metadata =
      metadata_it != runway_entry.end() && metadata_it->is_object() ? *metadata_it : empty;
  options.initial_altitude = leg_number(metadata, "threshold_elevation");
  options.mag_var = leg_number(metadata, "magnetic_declination");
  if (departure) {
    options.runway_true_heading = leg_number(metadata, "true_bearing");
    const auto threshold = runway_entry.find("threshold_coordinate");
    if (threshold != runway_entry.end() && threshold->is_object()) {
      const auto lat = leg_number(*threshold, "lat");
      const auto lon = leg_number(*threshold, "lon");
      if (lat && lon) options.initial_pos = trajectory::GeoPoint{*lat, *lon, std::nullopt};
    }
  }
  return options;
}

}  // namespace crewdesk::procedures
