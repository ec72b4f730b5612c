#include "api/navdata_records.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "api/messages.hpp"
#include "api/validate.hpp"

namespace crewdesk::api {
namespace {

using navdata::StoredAirport;
using nlohmann::json;

constexpr std::size_t kIdentifierChars = 8;

// Rounds to `digits` decimals; dividing by a power of ten gives the nearest double to the
// decimal text (multiplying by 0.1 would not).
double round_to(double v, int digits) {
  const double f = std::pow(10.0, digits);
  return std::round(v * f) / f;
}

// Coordinates keep the files' precision of eight decimals (about a millimetre).
constexpr int kCoordDigits = 8;

template <class T>
void put(json& j, const char* key, const std::optional<T>& v) {
  if (v) j[key] = *v;
}

void put_rounded(json& j, const char* key, const std::optional<double>& v, int digits) {
  if (v) j[key] = round_to(*v, digits);
}

void put_text(json& j, const char* key, const std::string& v) {
  if (!v.empty()) j[key] = v;
}

// The DME that a VHF navaid or localizer carries, and the record's ICAO region.
template <class Navaid>
void put_dme_and_region(json& j, const Navaid& n) {
  put(j, "dme_latitude", n.dme_lat);
  put(j, "dme_longitude", n.dme_lon);
  put(j, "dme_elevation", n.dme_elevation_ft);
  put(j, "dme_bias", n.dme_bias_nm);
  put(j, "icao_code", n.region);
}

// Airport records for history snapshots, found by record id (digits) or ICAO code in the
// in-memory indexes: a history list asks for up to a hundred of them at once.
class IndexAirportLookup : public AirportLookup {
 public:
  explicit IndexAirportLookup(search::NavdataSearch& search) : search_(search) {}
  std::optional<json> airport_by_id(std::string_view id) const override {
    const auto index = search_.index();
    const auto n = parse_positive_id(id);
    const StoredAirport* a =
        n ? index->airport_by_id(*n) : index->airport_by_ident(search::normalize(id));
    if (a == nullptr) return std::nullopt;
    return airport_json(*a);
  }

 private:
  search::NavdataSearch& search_;
};

search::RecordRenderers text_renderers() {
  auto text = [](const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); };
  search::RecordRenderers r;
  r.airport = [text](const StoredAirport& a) { return text(airport_json(a)); };
  r.vor = [text](const navdata::StoredVhf& v) { return text(vor_json(v)); };
  r.ndb = [text](const navdata::StoredNdb& n) { return text(ndb_json(n)); };
  r.airway = [text](const navdata::StoredAirwayPoint& p) { return text(airway_point_json(p)); };
  r.waypoint = [text](const navdata::StoredWaypoint& w) { return text(waypoint_json(w)); };
  return r;
}

}  // namespace

NavdataComponent::NavdataComponent(sqlite::Pool& pool)
    : store_(store::make_sqlite_navdata_store(pool)),
      search_(std::make_unique<search::NavdataSearch>(*store_, text_renderers())),
      services_(std::make_unique<NavdataServices>(NavdataServices{*store_, *search_, pool})),
      lookup_(std::make_unique<IndexAirportLookup>(*search_)) {}

NavdataComponent::~NavdataComponent() = default;

NavdataServices& navdata_of(const Call& call) {
  if (call.services.navdata == nullptr)
    throw ApiError(503, message(call.request.language(), Message::navdata_unavailable));
  return *call.services.navdata;
}

json airport_json(const StoredAirport& a) {
  json j = {{"id", a.id},
            {"pk_id", a.id},
            {"airport_identifier", a.ident},
            {"icao_code", a.icao_code},
            {"airport_name", a.name},
            {"airport_type", a.kind}};
  put(j, "iata_ata_designator", a.iata);
  if (a.faa_code && a.faa_code->size() == 3) j["airport_identifier_3letter"] = *a.faa_code;
  put_rounded(j, "airport_ref_latitude", a.lat, kCoordDigits);
  put_rounded(j, "airport_ref_longitude", a.lon, kCoordDigits);
  put_text(j, "airport_ref_source", a.ref_source);
  put(j, "elevation", a.elevation_ft);
  put(j, "ifr_capability", a.ifr_capability);
  put(j, "longest_runway_surface_code", a.longest_runway_surface);
  put_rounded(j, "longest_runway_length", a.longest_runway_ft, 0);
  put(j, "transition_altitude", a.transition_altitude_ft);
  put(j, "transition_level", a.transition_level_ft);
  put(j, "region_code", a.region_code);
  put(j, "country", a.country);
  put(j, "state", a.state);
  put(j, "city", a.city);
  put(j, "region", a.region);
  put(j, "local_code", a.local_code);
  put(j, "faa_code", a.faa_code);
  return j;
}

namespace {

// Writes the members of one record into a JSON value.
class JsonOut {
 public:
  template <class T>
  void set(const char* key, const T& v) {
    j_[key] = v;
  }
  json take() { return std::move(j_); }

 private:
  json j_ = json::object();
};

// Writes the members of one record straight as JSON text: the runway and frequency answers
// are built per request, and this skips the intermediate JSON tree.
class TextOut {
 public:
  void set(const char* key, const std::string& v) {
    open(key);
    text_ += '"';
    for (const char c : v) {
      const auto u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        text_ += '\\';
        text_ += c;
      } else if (u < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", u);
        text_ += buf;
      } else {
        text_ += c;
      }
    }
    text_ += '"';
  }
  void set(const char* key, const char* v) { set(key, std::string(v)); }
  void set(const char* key, bool v) {
    open(key);
    text_ += v ? "true" : "false";
  }
  void set(const char* key, double v) {
    open(key);
    if (!std::isfinite(v)) {
      text_ += "null";
      return;
    }
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    text_.append(buf, ec == std::errc() ? end : buf);
  }
  void set(const char* key, std::int64_t v) {
    open(key);
    text_ += std::to_string(v);
  }
  void set(const char* key, int v) { set(key, static_cast<std::int64_t>(v)); }
  std::string take() {
    text_ += text_.empty() ? "{}" : "}";
    return std::move(text_);
  }

 private:
  void open(const char* key) {
    text_ += text_.empty() ? "{\"" : ",\"";
    text_ += key;
    text_ += "\":";
  }
  std::string text_;
};

template <class Out, class T>
void put_opt(Out& out, const char* key, const std::optional<T>& v) {
  if (v) out.set(key, *v);
}

template <class Out>
void put_round(Out& out, const char* key, const std::optional<double>& v, int digits) {
  if (v) out.set(key, round_to(*v, digits));
}

template <class Out>
void write_runway(Out& out, const navdata::StoredRunway& r, const std::string& airport_ident) {
  out.set("id", r.id);
  out.set("airport_identifier", airport_ident);
  out.set("runway_identifier", r.ident);
  out.set("runway_latitude", r.lat);
  out.set("runway_longitude", r.lon);
  if (!r.opposite_ident.empty()) out.set("opposite_runway_identifier", r.opposite_ident);
  put_round(out, "runway_true_bearing", r.true_bearing, 2);
  put_round(out, "runway_magnetic_bearing", r.magnetic_bearing, 2);
  put_round(out, "magnetic_variation", r.declination, 2);
  if (!r.declination_date.empty()) out.set("magnetic_variation_date", r.declination_date);
  put_round(out, "runway_length", r.length_ft, 0);
  put_round(out, "runway_width", r.width_ft, 0);
  put_round(out, "displaced_threshold_distance", r.displaced_threshold_ft, 0);
  put_round(out, "overrun_length", r.overrun_ft, 0);
  put_opt(out, "surface", r.surface);
  put_opt(out, "surface_code", r.surface_class);
  put_opt(out, "xplane_surface_type", r.surface_code);
  put_opt(out, "llz_identifier", r.llz_identifier);
  put_opt(out, "llz_mls_gls_category", r.llz_category);
  put_opt(out, "approach_lighting", r.approach_lights);
  put_opt(out, "touchdown_zone_lights", r.touchdown_lights);
  put_opt(out, "centerline_lights", r.centreline_lights);
  put_opt(out, "edge_lighting", r.edge_lights);
  put_opt(out, "reil", r.reil);
  put_opt(out, "markings", r.markings);
  out.set("water_runway", r.water);
}

template <class Out>
void write_frequency(Out& out, const navdata::StoredFrequency& f,
                     const std::string& airport_ident) {
  out.set("pk_id", f.id);
  out.set("airport_identifier", airport_ident);
  out.set("communication_type", f.type);
  out.set("callsign", f.name);
  out.set("communication_frequency", round_to(f.mhz, 3));
  out.set("frequency_units", "V");
}

}  // namespace

json runway_json(const navdata::StoredRunway& r, const std::string& airport_ident) {
  JsonOut out;
  write_runway(out, r, airport_ident);
  return out.take();
}

std::string runway_text(const navdata::StoredRunway& r, const std::string& airport_ident) {
  TextOut out;
  write_runway(out, r, airport_ident);
  return out.take();
}

json frequency_json(const navdata::StoredFrequency& f, const std::string& airport_ident) {
  JsonOut out;
  write_frequency(out, f, airport_ident);
  return out.take();
}

std::string frequency_text(const navdata::StoredFrequency& f, const std::string& airport_ident) {
  TextOut out;
  write_frequency(out, f, airport_ident);
  return out.take();
}

json vor_json(const navdata::StoredVhf& v) {
  json j = {{"id", v.id},
            {"vor_identifier", v.ident},
            {"vor_name", v.name},
            {"vor_frequency", round_to(v.frequency_mhz, 3)},
            {"navaid_class", v.navaid_class},
            {"navaid_type", v.kind},
            {"vor_latitude", v.lat},
            {"vor_longitude", v.lon}};
  put(j, "range", v.range_nm);
  put(j, "magnetic_variation", v.magnetic_variation);
  put(j, "elevation", v.elevation_ft);
  put_dme_and_region(j, v);
  return j;
}

json ndb_json(const navdata::StoredNdb& n) {
  json j = {{"id", n.id},
            {"ndb_identifier", n.ident},
            {"ndb_name", n.name},
            {"ndb_frequency", n.frequency_khz},
            {"ndb_latitude", n.lat},
            {"ndb_longitude", n.lon}};
  put(j, "navaid_class", n.navaid_class);
  put(j, "range", n.range_nm);
  put(j, "elevation", n.elevation_ft);
  put(j, "icao_code", n.region);
  return j;
}

json ils_json(const navdata::StoredIls& i) {
  json j = {{"id", i.id},
            {"llz_identifier", i.ident},
            {"airport_identifier", i.airport_ident},
            {"runway_identifier", i.runway_ident},
            {"ils_type", i.kind},
            {"ils_name", i.name},
            {"llz_frequency", round_to(i.frequency_mhz, 3)},
            {"llz_latitude", i.lat},
            {"llz_longitude", i.lon}};
  put(j, "ils_mls_gls_category", i.category);
  put_rounded(j, "llz_true_bearing", i.course_true, 3);
  put(j, "llz_elevation", i.elevation_ft);
  put(j, "range", i.range_nm);
  put(j, "gs_latitude", i.gs_lat);
  put(j, "gs_longitude", i.gs_lon);
  put(j, "gs_elevation", i.gs_elevation_ft);
  put(j, "gs_angle", i.gs_angle);
  put_dme_and_region(j, i);
  return j;
}

json waypoint_json(const navdata::StoredWaypoint& w) {
  json j = {{"id", w.id},
            {"waypoint_identifier", w.ident},
            {"waypoint_latitude", w.lat},
            {"waypoint_longitude", w.lon}};
  put(j, "waypoint_name", w.name);
  put(j, "waypoint_type", w.type);
  put(j, "icao_code", w.region);
  put(j, "region_code", w.terminal);
  return j;
}

json airway_point_json(const navdata::StoredAirwayPoint& p) {
  json j = {{"id", p.id},
            {"route_identifier", p.route_identifier},
            {"seqno", p.seqno},
            {"route_part", p.part},
            {"waypoint_identifier", p.waypoint_identifier},
            {"waypoint_latitude", p.lat},
            {"waypoint_longitude", p.lon}};
  put(j, "waypoint_icao_code", p.waypoint_region);
  put(j, "waypoint_kind", p.waypoint_kind);
  put(j, "flightlevel", p.flightlevel);
  put(j, "direction_restriction", p.direction_restriction);
  put(j, "minimum_altitude1", p.minimum_altitude_ft);
  put(j, "maximum_altitude", p.maximum_altitude_ft);
  put_rounded(j, "inbound_course", p.inbound_course, 1);
  put_rounded(j, "outbound_course", p.outbound_course, 1);
  put_rounded(j, "inbound_distance", p.inbound_distance_nm, 1);
  return j;
}

json dataset_json(const navdata::DatasetInfo& d) {
  json j = {{"source", d.source}, {"imported_at", d.imported_at}};
  put_text(j, "airac_name", d.cycle);
  put_text(j, "data_cycle", d.cycle_text);
  put_text(j, "effective_date", d.cycle_effective);
  put_text(j, "expiry_date", d.cycle_expiry);
  put_text(j, "build", d.build);
  put_text(j, "magnetic_model", d.magnetic_model);
  put_text(j, "declination_date", d.declination_date);
  put_text(j, "declination_note", d.declination_note);
  const json counts = json::parse(d.counts_json, nullptr, false);
  if (counts.is_object()) j["counts"] = counts;
  return j;
}

std::string require_identifier(std::string_view raw, std::string_view field) {
  std::string id = search::normalize(raw);
  const bool valid =
      !id.empty() && id.size() <= kIdentifierChars && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      });
  if (!valid)
    throw invalid_field(field,
                        "must be 1 to " + std::to_string(kIdentifierChars) + " letters or digits");
  return id;
}

std::int64_t require_pk_id(std::string_view raw, std::string_view field) {
  const auto n = parse_positive_id(raw);
  if (!n) throw invalid_field(field, "must be a positive whole number");
  return *n;
}

}  // namespace crewdesk::api
