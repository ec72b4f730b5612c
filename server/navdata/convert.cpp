/*
 * Converts parsed navaid and airport records into the records that are stored, changing units and
 * deriving bearings, categories and reference points. build_navaids joins the separate records of
 * one station and also builds an index of localizers by airport and runway end. build_airport
 * reads such an index through its context, so the navaids have to be built first if runways are to
 * carry their localizers. Both sides form runway names with runway_ident, which is what makes the
 * keys meet.
 */
#include "navdata/convert.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "navdata/geo.hpp"
#include "navdata/text.hpp"

namespace crewdesk::navdata {
namespace {

// DMEs further than this from a VOR of the same identifier and frequency are separate stations.
constexpr double kDmePairingNm = 1.0;

// The word must be the whole name or follow a space, so "ABC LOM" matches "LOM" but "SALOM" does
// not.
bool ends_with_word(std::string_view name, std::string_view word) {
  if (name.size() < word.size()) return false;
  if (name.substr(name.size() - word.size()) != word) return false;
  return name.size() == word.size() || name[name.size() - word.size() - 1] == ' ';
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters because tolower is undefined for negative values, which plain char can hold
  // for non-ASCII bytes.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string first_word(std::string_view s) {
  const size_t sp = s.find_first_of(" -");
  return std::string(sp == std::string_view::npos ? s : s.substr(0, sp));
}

// Turns an empty text field into an absent value, so that the stored record does not hold blank
// strings.
std::optional<std::string> opt(std::string s) {
  if (s.empty()) return std::nullopt;
  return s;
}

// The kind and ARINC 424 category that a localizer's name tells ("ILS-cat-II", "LOC", "LDA").
void classify_localizer(StoredIls& ils) {
  const std::string n = lower(ils.name);
  if (n.starts_with("ils")) {
    ils.kind = "ILS";
    // The longest pattern must be tested first: "cat-iii" contains "cat-ii", which contains
    // "cat-i". An ILS name with none of them leaves the category unset.
    if (n.find("cat-iii") != std::string::npos) {
      ils.category = "3";
    } else if (n.find("cat-ii") != std::string::npos) {
      ils.category = "2";
    } else if (n.find("cat-i") != std::string::npos) {
      ils.category = "1";
    }
  } else if (n.starts_with("loc")) {
    ils.kind = "LOC";
    ils.category = "0";
  } else if (n.starts_with("lda")) {
    ils.kind = "LDA";
  } else if (n.starts_with("sdf")) {
    ils.kind = "SDF";
  } else if (n.starts_with("igs")) {
    ils.kind = "IGS";
    ils.category = "I";
  } else {
    // An unknown type keeps its own first word in its original case, cut at a space or hyphen, and
    // gets no category.
    ils.kind = first_word(ils.name);
  }
}

struct IlsKey {
  std::string airport, runway, ident;
  bool operator==(const IlsKey&) const = default;
};
// The hash only picks a bucket; equality compares the three fields, so two keys with the same
// joined text would still stay apart.
struct IlsKeyHash {
  size_t operator()(const IlsKey& k) const {
    return std::hash<std::string>()(k.airport + "|" + k.runway + "|" + k.ident);
  }
};

// Reads an altitude in feet; `level` says that small bare numbers are flight levels. "FL180" gives
// 18000 either way, while "180" gives 18000 with `level` and 180 without. Text that is not a
// number, zero and negative values give nothing.
std::optional<int> parse_feet(std::string_view text, bool level) {
  text = trim(text);
  bool flight_level = false;
  if (text.size() > 2 && (text[0] == 'F' || text[0] == 'f') && (text[1] == 'L' || text[1] == 'l')) {
    text.remove_prefix(2);
    flight_level = true;
  }
  const auto v = to_double(text);
  if (!v || *v <= 0) return std::nullopt;
  // Transition levels are often written as a flight level number ("180" for FL180).
  if (flight_level || (level && *v < 1000)) return static_cast<int>(std::lround(*v * 100));
  return static_cast<int>(std::lround(*v));
}

// A blank value counts as missing. The pointer leads into the airport's own metadata and the text
// is not trimmed, so callers clean it and must not keep the pointer beyond the airport.
const std::string* meta(const Airport& a, const char* key) {
  const auto it = a.metadata.find(key);
  if (it == a.metadata.end() || trim(it->second).empty()) return nullptr;
  return &it->second;
}

}  // namespace

std::string runway_ident(const std::string& number) {
  std::string n = normalize_code(number);
  // A zero goes in front only when a single digit leads: "9L" becomes "RW09L", "16L" stays as it
  // is, and "H1" gets no zero because it starts with a letter.
  if (!n.empty() && std::isdigit(static_cast<unsigned char>(n[0])) &&
      (n.size() == 1 || !std::isdigit(static_cast<unsigned char>(n[1])))) {
    n.insert(n.begin(), '0');
  }
  return "RW" + n;
}

std::pair<std::optional<std::string>, std::optional<std::string>> surface_of(int code) {
  // Whole ranges of codes fold into one name and class, so 20 and 38 both read as "Asphalt".
  // Runways and helipads store the original code too, which keeps the finer distinction.
  if (code == 1 || (code >= 20 && code <= 38)) return {"Asphalt", "H"};
  if (code == 2 || (code >= 50 && code <= 57)) return {"Concrete", "H"};
  switch (code) {
    case 3:
      return {"Turf or grass", "S"};
    case 4:
      return {"Dirt", "S"};
    case 5:
      return {"Gravel", "S"};
    case 12:
      return {"Dry lakebed", "S"};
    case 13:
      return {"Water", "W"};
    case 14:
      return {"Snow or ice", "S"};
    case 15:
      return {"Transparent", std::nullopt};
    default:
      return {std::nullopt, std::nullopt};
  }
}

std::string frequency_type(const Frequency& f) {
  // Four-digit row codes share their last digits with the two-digit ones: 1054 % 1000 is 54,
  // "TWR".
  switch (f.row_code % 1000) {
    case 50: {
      const std::string up = normalize_code(f.name);
      if (up.starts_with("AWOS")) return "AWOS";
      if (up.starts_with("ASOS")) return "ASOS";
      return "ATIS";
    }
    case 51:
      return "UNIC";
    case 52:
      return "CLD";
    case 53:
      return "GND";
    case 54:
      return "TWR";
    case 55:
      return "APP";
    case 56:
      return "DEP";
    default:
      return "UNKNOWN";
  }
}

// Works in passes whose order matters. DMEs are indexed first so that a VOR finds its DME wherever
// it stands in the file. Localizers must all be present before glide slopes and ILS DMEs look for
// them. Only then is it known which DMEs are left to stand alone.
NavaidSet build_navaids(const std::vector<NavRecord>& records) {
  NavaidSet out;
  // Runs parallel to `records`. A DME marked here has been dealt with and is not stored again as a
  // station of its own.
  std::vector<bool> used(records.size(), false);
  // DMEs by identifier, for pairing with VORs and localizers.
  std::unordered_map<std::string, std::vector<size_t>> dmes;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].type == 12 || records[i].type == 13) dmes[records[i].ident].push_back(i);
  }

  std::unordered_map<IlsKey, size_t, IlsKeyHash> ils_index;
  for (size_t i = 0; i < records.size(); ++i) {
    const NavRecord& r = records[i];
    if (r.type == 2) {
      StoredNdb n;
      n.ident = r.ident;
      n.name = r.name;
      if (ends_with_word(r.name, "LOM")) n.navaid_class = "C";
      n.frequency_khz = static_cast<double>(r.frequency);
      n.lat = r.pos.lat;
      n.lon = r.pos.lon;
      n.elevation_ft = r.elevation_ft;
      n.range_nm = r.range_nm;
      n.region = opt(r.region);
      n.terminal = opt(r.terminal);
      out.ndbs.push_back(std::move(n));
    } else if (r.type == 3) {
      StoredVhf v;
      v.ident = r.ident;
      v.name = r.name;
      // Frequencies here are in hundredths of a megahertz, so 11630 becomes 116.30; the NDB branch
      // above takes its number as kilohertz unchanged.
      v.frequency_mhz = static_cast<double>(r.frequency) / 100.0;
      v.lat = r.pos.lat;
      v.lon = r.pos.lon;
      v.elevation_ft = r.elevation_ft;
      v.range_nm = r.range_nm;
      // The meaning of `param` depends on the record type: variation for a VOR, bias for a DME,
      // course for a localizer or marker, and angle with course for a glide slope.
      v.magnetic_variation = r.param;
      v.region = opt(r.region);
      v.terminal = opt(r.terminal);
      bool paired = false;
      if (const auto it = dmes.find(r.ident); it != dmes.end()) {
        for (size_t d : it->second) {
          const NavRecord& dme = records[d];
          // A DME with a runway is part of an ILS and is left for the later pass. Of the DMEs that
          // fit, the first in file order is taken, and `used` keeps a second VOR from claiming it.
          if (used[d] || dme.frequency != r.frequency || !dme.runway.empty() ||
              distance_nm(dme.pos, r.pos) > kDmePairingNm) {
            continue;
          }
          used[d] = true;
          paired = true;
          v.dme_lat = dme.pos.lat;
          v.dme_lon = dme.pos.lon;
          v.dme_elevation_ft = dme.elevation_ft;
          v.dme_bias_nm = dme.param;
          break;
        }
      }
      // The name decides on VORTAC before pairing is looked at, so a paired VORTAC stays "VT". A
      // station named VOR-DME keeps that kind even when no DME record was found, and its DME
      // fields then stay unset.
      if (ends_with_word(r.name, "VORTAC")) {
        v.navaid_class = "VT";
        v.kind = "VORTAC";
      } else if (paired || ends_with_word(r.name, "VOR-DME") || ends_with_word(r.name, "VOR/DME")) {
        v.navaid_class = "VD";
        v.kind = "VOR-DME";
      } else {
        v.navaid_class = "V";
        v.kind = "VOR";
      }
      out.vhf.push_back(std::move(v));
    } else if (r.type == 4 || r.type == 5) {
      StoredIls l;
      l.ident = r.ident;
      l.airport_ident = normalize_code(r.terminal);
      l.runway_ident = runway_ident(r.runway);
      l.name = r.name;
      classify_localizer(l);
      l.frequency_mhz = static_cast<double>(r.frequency) / 100.0;
      l.lat = r.pos.lat;
      l.lon = r.pos.lon;
      l.elevation_ft = r.elevation_ft;
      l.range_nm = r.range_nm;
      // Newer files put the magnetic course in front of the true one (magnetic * 360 + true).
      l.course_true = std::fmod(r.param, 360.0);
      l.region = opt(r.region);
      // Must run before the push_back, while size() is still the new element's position. A
      // position is kept rather than a pointer because the vector moves its elements as it grows.
      // If a key repeats, both localizers are stored, but later parts join the last one.
      ils_index[{l.airport_ident, l.runway_ident, l.ident}] = out.ils.size();
      out.ils.push_back(std::move(l));
    } else if (r.type >= 7 && r.type <= 9) {
      StoredMarker m;
      m.kind = r.type == 7 ? "OM" : r.type == 8 ? "MM" : "IM";
      // "----" stands for a marker without an identifier and is stored as empty text.
      m.ident = r.ident == "----" ? std::string() : r.ident;
      m.airport_ident = normalize_code(r.terminal);
      m.runway_ident = runway_ident(r.runway);
      m.lat = r.pos.lat;
      m.lon = r.pos.lon;
      m.elevation_ft = r.elevation_ft;
      m.course_true = std::fmod(r.param, 360.0);
      out.markers.push_back(std::move(m));
    }
  }

  // Glide slopes and ILS DMEs join their localizer.
  for (size_t i = 0; i < records.size(); ++i) {
    const NavRecord& r = records[i];
    const bool gs = r.type == 6;
    // The runway field separates the two uses of a DME record: with one it belongs to a localizer,
    // without one it waits for the last pass.
    const bool ils_dme = (r.type == 12 || r.type == 13) && !r.runway.empty();
    if (!gs && !ils_dme) continue;
    const auto it = ils_index.find({normalize_code(r.terminal), runway_ident(r.runway), r.ident});
    if (it == ils_index.end()) {
      ++out.orphan_parts;
      // Marking an orphan as used keeps an ILS DME without a localizer from turning up below as a
      // stand-alone DME. It is only counted.
      used[i] = true;
      continue;
    }
    StoredIls& l = out.ils[it->second];
    if (gs) {
      // "300180.343": a 3.00 degree slope along 180.343 degrees.
      const double code = std::floor(r.param / 1000.0);
      // 300180.343 / 1000 rounds down to 300, and 300 / 100 is 3.0 degrees. The course part is
      // dropped, since the localizer has its own.
      l.gs_angle = code / 100.0;
      l.gs_lat = r.pos.lat;
      l.gs_lon = r.pos.lon;
      l.gs_elevation_ft = r.elevation_ft;
    } else {
      l.dme_lat = r.pos.lat;
      l.dme_lon = r.pos.lon;
      l.dme_elevation_ft = r.elevation_ft;
      l.dme_bias_nm = r.param;
    }
    used[i] = true;
  }
  for (StoredIls& l : out.ils) {
    // These categories depend on whether a glide slope was attached, so they cannot be set when
    // the localizer is first classified.
    if (l.kind == "LDA") l.category = l.gs_angle ? "L" : "A";
    if (l.kind == "SDF") l.category = l.gs_angle ? "S" : "F";
    // One entry is kept for each runway end; if several localizers serve it, the last in file
    // order is the one that runways will show.
    out.localizers[{l.airport_ident, l.runway_ident}] = LocalizerRef{l.ident, l.category};
  }

  // DMEs that belong to no VOR or localizer stand alone (DME, TACAN, NDB-DME).
  for (size_t i = 0; i < records.size(); ++i) {
    const NavRecord& r = records[i];
    if ((r.type != 12 && r.type != 13) || used[i]) continue;
    StoredVhf v;
    v.ident = r.ident;
    v.name = r.name;
    const bool tacan = ends_with_word(r.name, "TACAN");
    v.navaid_class = tacan ? "T" : "D";
    v.kind = tacan ? "TACAN" : "DME";
    v.frequency_mhz = static_cast<double>(r.frequency) / 100.0;
    v.lat = r.pos.lat;
    v.lon = r.pos.lon;
    v.elevation_ft = r.elevation_ft;
    v.range_nm = r.range_nm;
    // The station is the DME itself, so the general position and the DME position are the same.
    v.dme_lat = r.pos.lat;
    v.dme_lon = r.pos.lon;
    v.dme_elevation_ft = r.elevation_ft;
    v.dme_bias_nm = r.param;
    v.region = opt(r.region);
    v.terminal = opt(r.terminal);
    out.vhf.push_back(std::move(v));
  }
  return out;
}

// The steps build on each other: the reference point gives the declination, which in turn gives
// the magnetic bearings of the runway ends. The longest runway is found while the ends are added.
BuiltAirport build_airport(const Airport& a, std::int64_t id, const AirportContext& ctx) {
  BuiltAirport b;
  StoredAirport& s = b.airport;
  s.id = id;
  s.ident = a.ident;
  const std::string* icao = meta(a, "icao_code");
  // Without an ICAO code in the metadata the airport's own identifier takes its place.
  s.icao_code = icao ? normalize_code(*icao) : a.ident;
  s.name = a.name;
  s.kind = a.kind == AirportKind::land            ? "land"
           : a.kind == AirportKind::seaplane_base ? "seaplane_base"
                                                  : "heliport";
  s.elevation_ft = a.elevation_ft;
  if (const auto* v = meta(a, "iata_code")) s.iata = normalize_code(*v);
  if (const auto* v = meta(a, "faa_code")) s.faa_code = normalize_code(*v);
  if (const auto* v = meta(a, "local_code")) s.local_code = normalize_code(*v);
  if (const auto* v = meta(a, "region_code")) s.region_code = normalize_code(*v);
  if (const auto* v = meta(a, "country")) s.country = std::string(trim(*v));
  if (const auto* v = meta(a, "state")) s.state = std::string(trim(*v));
  if (const auto* v = meta(a, "city")) s.city = std::string(trim(*v));
  if (const auto* v = meta(a, "transition_alt")) s.transition_altitude_ft = parse_feet(*v, false);
  if (const auto* v = meta(a, "transition_level")) s.transition_level_ft = parse_feet(*v, true);
  nlohmann::json metadata = nlohmann::json::object();
  for (const auto& [k, v] : a.metadata) metadata[k] = v;
  // Metadata can hold bytes that are not valid UTF-8. The default handler would throw on them;
  // this one writes the replacement character instead.
  s.metadata_json = metadata.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

  // Reference point: the metadata's datum, else the middle of what the airport has on the ground.
  const auto* dlat = meta(a, "datum_lat");
  const auto* dlon = meta(a, "datum_lon");
  bool have_datum = false;
  if (dlat != nullptr && dlon != nullptr) {
    const auto la = to_double(trim(*dlat));
    const auto lo = to_double(trim(*dlon));
    // Both halves must parse and form a valid position; otherwise the whole datum is ignored and
    // the centre is worked out below.
    if (la && lo && is_valid_position(*la, *lo)) {
      s.lat = *la;
      s.lon = *lo;
      s.ref_source = "metadata";
      have_datum = true;
    }
  }
  if (!have_datum) {
    // The limits start inverted and outside the valid range, so the first point replaces them all.
    // With no points max_lat stays below min_lat and no position is set. Ends at 179.9 and -179.9
    // span 359.8 degrees, which also leaves the position unset.
    double min_lat = 91, max_lat = -91, min_lon = 181, max_lon = -181;
    auto take = [&](LatLon p) {
      min_lat = std::min(min_lat, p.lat);
      max_lat = std::max(max_lat, p.lat);
      min_lon = std::min(min_lon, p.lon);
      max_lon = std::max(max_lon, p.lon);
    };
    for (const Runway& r : a.runways) {
      for (const RunwayEnd& e : r.ends) take(e.pos);
    }
    for (const WaterRunway& w : a.water_runways) {
      for (const LatLon& p : w.ends) take(p);
    }
    for (const Helipad& h : a.helipads) take(h.pos);
    // An airport across the antimeridian would get a centre on the far side of the earth.
    if (max_lat >= min_lat && max_lon - min_lon < 180.0) {
      s.lat = (min_lat + max_lat) / 2;
      s.lon = (min_lon + max_lon) / 2;
      s.ref_source = "runways";
    }
  }

  std::optional<double> declination;
  // One declination, taken at the reference point, serves all runway ends of the airport. Without
  // a position or a model the magnetic bearings stay unset.
  if (s.lat && ctx.model != nullptr) {
    declination = ctx.model->field(*s.lat, *s.lon, 0.0, ctx.declination_year).declination_deg;
  }

  if (ctx.localizers != nullptr) {
    // Any localizer serving this airport makes it an instrument airport.
    const auto it = ctx.localizers->lower_bound({a.ident, ""});
    if (it != ctx.localizers->end() && it->first.first == a.ident) s.ifr_capability = "Y";
  }

  int seq = 0;
  // Starting below zero lets even a runway of zero length count, and a negative value at the end
  // means that there was no runway.
  double longest = -1;
  // Appends one runway end and fills what land and water runways share. The returned reference
  // points into b.runways and is good only until the next call, which may move the elements, so
  // callers finish each end before adding another. `seq` runs on across land and water.
  auto add_end = [&](const std::string& number, const std::string& other, LatLon here, LatLon there,
                     double width_m, bool water) -> StoredRunway& {
    StoredRunway r;
    r.airport_id = id;
    r.seq = seq++;
    r.ident = runway_ident(number);
    r.opposite_ident = runway_ident(other);
    r.lat = here.lat;
    r.lon = here.lon;
    r.true_bearing = initial_course_deg(here, there);
    if (declination) {
      r.declination = *declination;
      // East declination is positive, so a true bearing of 180 with 15 east gives 165 magnetic.
      // Normalizing is needed because the difference can fall below zero, as 5 - 15 does.
      r.magnetic_bearing = normalize_deg(*r.true_bearing - *declination);
      r.declination_date = ctx.declination_date;
    }
    r.length_ft = distance_m(here, there) * kFeetPerMetre;
    r.width_ft = width_m * kFeetPerMetre;
    r.water = water;
    if (ctx.localizers != nullptr) {
      if (const auto it = ctx.localizers->find({a.ident, r.ident}); it != ctx.localizers->end()) {
        r.llz_identifier = it->second.ident;
        r.llz_category = it->second.category;
      }
    }
    b.runways.push_back(std::move(r));
    return b.runways.back();
  };

  std::optional<std::string> longest_class;
  for (const Runway& rw : a.runways) {
    // A runway is stored once for each end, with 1 - e picking the opposite one. Displacement,
    // overrun, markings and approach lights belong to the end, whereas surface, edge lights and
    // centreline lights come from the whole runway.
    for (size_t e = 0; e < 2; ++e) {
      const RunwayEnd& end = rw.ends[e];
      const RunwayEnd& other = rw.ends[1 - e];
      StoredRunway& r = add_end(end.number, other.number, end.pos, other.pos, rw.width_m, false);
      const auto [surface, surface_class] = surface_of(rw.surface);
      r.surface_code = rw.surface;
      r.surface = surface;
      r.surface_class = surface_class;
      r.displaced_threshold_ft = end.displaced_threshold_m * kFeetPerMetre;
      r.overrun_ft = end.overrun_m * kFeetPerMetre;
      r.markings = end.markings;
      r.approach_lights = end.approach_lights;
      r.touchdown_lights = end.touchdown_lights;
      r.reil = end.reil;
      r.centreline_lights = rw.centreline_lights;
      r.edge_lights = rw.edge_lights;
      // The comparison is strict, so on a tie the runway added earlier keeps its place, and its
      // class goes with its length.
      if (*r.length_ft > longest) {
        longest = *r.length_ft;
        longest_class = surface_class;
      }
    }
  }
  for (const WaterRunway& w : a.water_runways) {
    for (size_t e = 0; e < 2; ++e) {
      StoredRunway& r =
          add_end(w.numbers[e], w.numbers[1 - e], w.ends[e], w.ends[1 - e], w.width_m, true);
      // Water runways carry no surface code of their own here; these are the values surface_of
      // gives for code 13.
      r.surface_code = 13;
      r.surface = "Water";
      r.surface_class = "W";
      if (*r.length_ft > longest) {
        longest = *r.length_ft;
        longest_class = "W";
      }
    }
  }
  // An airport with helipads only skips this, so its longest-runway fields are left alone.
  if (longest >= 0) {
    s.longest_runway_ft = longest;
    s.longest_runway_surface = longest_class;
  }

  int hseq = 0;
  for (const Helipad& h : a.helipads) {
    StoredHelipad p;
    p.airport_id = id;
    p.seq = hseq++;
    p.designator = h.designator;
    p.lat = h.pos.lat;
    p.lon = h.pos.lon;
    p.heading_true = h.heading_true;
    p.length_ft = h.length_m * kFeetPerMetre;
    p.width_ft = h.width_m * kFeetPerMetre;
    p.surface_code = h.surface;
    // Only the surface name is kept for a helipad; the class is dropped.
    p.surface = surface_of(h.surface).first;
    b.helipads.push_back(std::move(p));
  }

  int fseq = 0;
  for (const Frequency& f : a.frequencies) {
    StoredFrequency sf;
    sf.airport_id = id;
    // Numbering follows the order of the airport's list, so rows of the same type can still be
    // told apart and put back in order.
    sf.seq = fseq++;
    sf.type = frequency_type(f);
    sf.name = f.name;
    sf.mhz = f.mhz;
    sf.row_code = f.row_code;
    b.frequencies.push_back(std::move(sf));
  }

  b.layout.airport_id = id;
  b.layout.format = ctx.layout_format;
  b.layout.rows = a.layout_rows;
  b.layout.text = a.layout;
  return b;
}

}  // namespace crewdesk::navdata
