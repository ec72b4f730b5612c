/*
 * Turns decoded METARs and TAFs into the JSON records the interface reads. metar_record and
 * taf_record each build one object: put_station and put_unparsed add the parts both share, and
 * put_conditions writes wind, visibility, weather, clouds and runway visual range for an
 * observation, a trend or a forecast period alike. Optional values that are absent mostly leave
 * their key out instead of writing null, so a reader has to test for the key. The small code
 * functions map enumerators to report abbreviations. Nothing is kept between calls; the inputs are
 * only read.
 */
#include "weather/record_json.hpp"

#include <cmath>
#include <cstdio>

#include "weather/decoder.hpp"
#include "weather/flight_category.hpp"

namespace crewdesk::weather {
namespace {

using nlohmann::json;

std::string_view cover_code(CloudCover c) {
  switch (c) {
    case CloudCover::few:
      return "FEW";
    case CloudCover::scattered:
      return "SCT";
    case CloudCover::broken:
      return "BKN";
    case CloudCover::overcast:
      return "OVC";
    case CloudCover::vertical_visibility:
      return "VV";
  }
  return "";
}

// Orders covers for cover_field, from FEW at 1 to VV at 5. The explicit numbers keep that order
// independent of how the enum is declared.
int cover_rank(CloudCover c) {
  switch (c) {
    case CloudCover::few:
      return 1;
    case CloudCover::scattered:
      return 2;
    case CloudCover::broken:
      return 3;
    case CloudCover::overcast:
      return 4;
    case CloudCover::vertical_visibility:
      return 5;
  }
  return 0;
}

std::string_view unit_code(SpeedUnit u) {
  switch (u) {
    case SpeedUnit::knots:
      return "KT";
    case SpeedUnit::metres_per_second:
      return "MPS";
    case SpeedUnit::kilometres_per_hour:
      return "KMH";
  }
  return "KT";
}

// The empty code for none does not reach a record, because put_conditions tests for none before it
// writes either qualifier key.
std::string_view qualifier_code(Qualifier q) {
  switch (q) {
    case Qualifier::more_than:
      return "P";
    case Qualifier::less_than:
      return "M";
    case Qualifier::none:
      return "";
  }
  return "";
}

std::string_view intensity_code(WeatherGroup::Intensity i) {
  switch (i) {
    case WeatherGroup::Intensity::light:
      return "-";
    case WeatherGroup::Intensity::heavy:
      return "+";
    case WeatherGroup::Intensity::moderate:
      return "";
  }
  return "";
}

// The base period has no indicator; taf_record leaves fcstChange out for it instead of writing
// this empty text.
std::string_view change_code(ChangeKind k) {
  switch (k) {
    case ChangeKind::base:
      return "";
    case ChangeKind::from:
      return "FM";
    case ChangeKind::becoming:
      return "BECMG";
    case ChangeKind::tempo:
      return "TEMPO";
    case ChangeKind::probability:
      return "PROB";
    case ChangeKind::intermittent:
      return "INTER";
  }
  return "";
}

// Joins the groups' raw text. The separator depends on the later group: -RA and BR give "-RA BR",
// while SA followed by TSRA marked alternative gives "SA/TSRA". The first group gets no separator,
// whatever its flag.
std::string weather_string(const std::vector<WeatherGroup>& groups) {
  std::string out;
  for (const auto& g : groups) {
    // Alternatives keep the slash they were written with: SA/TSRA.
    if (!out.empty()) out.push_back(g.alternative ? '/' : ' ');
    out += g.raw;
  }
  return out;
}

// The structured counterpart of weather_string. Raw, intensity and phenomena are written for each
// group, with moderate intensity as an empty string; the descriptor and the flags appear only when
// set.
json weather_list(const std::vector<WeatherGroup>& groups) {
  json list = json::array();
  for (const auto& g : groups) {
    json phenomena = json::array();
    // Phenomena are packed as two-letter codes, so "RASN" yields RA and SN. The i + 1 bound drops
    // an odd last letter, and an empty string gives an empty array.
    for (std::size_t i = 0; i + 1 < g.phenomena.size(); i += 2)
      phenomena.push_back(g.phenomena.substr(i, 2));
    json w = {{"raw", g.raw},
              {"intensity", intensity_code(g.intensity)},
              {"phenomena", std::move(phenomena)}};
    if (!g.descriptor.empty()) w["descriptor"] = g.descriptor;
    if (g.vicinity) w["vicinity"] = true;
    if (g.recent) w["recent"] = true;
    if (g.alternative) w["alternative"] = true;
    list.push_back(std::move(w));
  }
  return list;
}

// Fields shared by observations, their trends and forecast periods.
void put_conditions(json& out, const Conditions& c) {
  if (c.wind) {
    const Wind& w = *c.wind;
    // VRB wins over a stored direction. With neither, wdir is left out although the speed is still
    // written.
    if (w.variable) {
      out["wdir"] = "VRB";
    } else if (w.direction_deg) {
      out["wdir"] = *w.direction_deg;
    }
    // Speeds go out in whole knots: 19.4 becomes 19. For reports in other units the figure as
    // reported is kept apart in wspdRaw, so the rounding loses nothing.
    out["wspd"] = static_cast<int>(std::lround(w.speed_kt));
    if (w.gust_kt) out["wgst"] = static_cast<int>(std::lround(*w.gust_kt));
    if (w.sector_from && w.sector_to) {
      out["wdirVarFrom"] = *w.sector_from;
      out["wdirVarTo"] = *w.sector_to;
    }
    out["wspdUnit"] = unit_code(w.unit);
    if (w.unit != SpeedUnit::knots) {
      out["wspdRaw"] = w.speed;
      if (w.gust) out["wgstRaw"] = *w.gust;
    }
    if (w.speed_above) out["wspdAbove"] = true;
  }
  if (c.visibility) {
    const Visibility& v = *c.visibility;
    out["visib"] = visibility_field(v);
    // The directional minimum is padded to four digits as in a report, so 800 becomes "0800".
    if (v.minimum_m) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "%04d", *v.minimum_m);
      out["visibMin"] = buf;
      out["visibMinDir"] = v.minimum_direction;
    }
  }
  if (c.cavok) out["cavok"] = true;
  if (!c.weather.empty()) {
    out["wxString"] = weather_string(c.weather);
    out["wx"] = weather_list(c.weather);
  }
  // A sky word without layers, such as NSC, gives cover plus two empty arrays; when clouds were
  // not mentioned at all, these keys are missing. Readers can tell the two cases apart.
  if (c.clouds_stated) {
    const std::string cover = cover_field(c);
    if (!cover.empty()) out["cover"] = cover;
    json clouds = json::array();
    json layers = json::array();
    for (const auto& l : c.clouds) {
      clouds.push_back(l.raw);
      json layer = {{"cover", cover_code(l.cover)}};
      if (l.base_ft) layer["base"] = *l.base_ft;
      if (!l.type.empty()) layer["type"] = l.type;
      layers.push_back(std::move(layer));
      // vertVis repeats the base of a VV layer at the top level. A VV without a known base adds
      // none, and with several the last one stands.
      if (l.cover == CloudCover::vertical_visibility && l.base_ft) out["vertVis"] = *l.base_ft;
    }
    out["clouds"] = std::move(clouds);
    out["cloudLayers"] = std::move(layers);
  }
  if (auto ceiling = c.ceiling_ft()) out["ceiling"] = *ceiling;
  if (!c.rvr.empty()) {
    json list = json::array();
    for (const auto& r : c.rvr) {
      json item = {
          {"runway", r.runway}, {"value", r.value}, {"unit", r.feet ? "ft" : "m"}, {"raw", r.raw}};
      if (r.qualifier != Qualifier::none) item["qualifier"] = qualifier_code(r.qualifier);
      if (r.max_value) item["max"] = *r.max_value;
      if (r.max_qualifier != Qualifier::none)
        item["maxQualifier"] = qualifier_code(r.max_qualifier);
      // A bare char would be stored as a number in the JSON, hence the one-letter string. Zero
      // means no trend and writes no key.
      if (r.trend) item["trend"] = std::string(1, r.trend);
      list.push_back(std::move(item));
    }
    out["rvr"] = std::move(list);
  }
}

// The code decoded from the report takes precedence over the one in the context, which serves only
// when the report has none. Name, position and elevation come from the context alone, so a null
// station leaves them out.
void put_station(json& out, const std::string& decoded_station, const RecordContext& ctx) {
  if (!decoded_station.empty()) {
    out["icaoId"] = decoded_station;
  } else if (ctx.station) {
    out["icaoId"] = ctx.station->icao;
  }
  if (ctx.station) {
    if (!ctx.station->name.empty()) out["name"] = ctx.station->name;
    out["lat"] = ctx.station->lat;
    out["lon"] = ctx.station->lon;
    if (ctx.station->elevation_ft) out["elev"] = *ctx.station->elevation_ft;
  }
}

void put_unparsed(json& out, const Unparsed& u) {
  if (u.empty()) return;
  out["unparsed"] = u.tokens;
  // The total is added only when tokens were cut off: 40 unplaced tokens give 32 in the list and
  // an unparsedCount of 40, while 5 give just the list.
  if (u.count > u.tokens.size()) out["unparsedCount"] = u.count;
}

std::string_view trend_code(Trend::Kind k) {
  switch (k) {
    case Trend::Kind::nosig:
      return "NOSIG";
    case Trend::Kind::becmg:
      return "BECMG";
    case Trend::Kind::tempo:
      return "TEMPO";
    case Trend::Kind::from:
      return "FM";
    case Trend::Kind::intermittent:
      return "INTER";
  }
  return "";
}

// Restores the leading zeros lost when a time is held as an integer: 930 becomes "0930" and 5
// becomes "0005".
std::string hhmm_text(int hhmm) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04d", hhmm);
  return buf;
}

}  // namespace

std::string_view source_name(ReportSource s) {
  switch (s) {
    case ReportSource::live:
      return "live";
    case ReportSource::imported:
      return "imported";
    case ReportSource::simulated:
      return "simulated";
  }
  return "imported";
}

// Statute miles return the report's own text before any other test. Metres are rounded, then held
// between "0000" and "9999": 800 gives "0800", and both 10000 and CAVOK give "9999".
std::string visibility_field(const Visibility& v) {
  if (v.unit == Visibility::Unit::statute_miles) return v.text;
  const int metres = static_cast<int>(std::lround(v.value));
  if (v.cavok || metres >= 9999) return "9999";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04d", metres < 0 ? 0 : metres);
  return buf;
}

// Scans for the highest cover_rank, so FEW, BKN, SCT gives "BKN". The sky word is used only when
// there are no layers, and the result is empty when that is empty too.
std::string cover_field(const Conditions& c) {
  const CloudLayer* top = nullptr;
  for (const auto& l : c.clouds)
    if (!top || cover_rank(l.cover) > cover_rank(top->cover)) top = &l;
  if (top) return std::string(cover_code(top->cover));
  return c.sky;
}

json metar_record(const Metar& m, const RecordContext& ctx) {
  json out = json::object();
  put_station(out, m.station, ctx);
  // The stored time wins over the decoded one, and both time keys come from the same choice so
  // that they agree. With neither, both are left out.
  const auto obs = ctx.obs_time ? ctx.obs_time : m.obs_time;
  if (obs) {
    out["obsTime"] = *obs;
    out["reportTime"] = iso_utc(*obs);
  }
  out["rawOb"] = m.raw;
  if (!m.type.empty()) out["metarType"] = m.type;
  if (m.automatic) out["auto"] = true;
  if (m.corrected) out["corrected"] = true;
  if (m.delayed) out["delayed"] = true;
  if (m.nil) out["nil"] = true;
  if (m.temperature_c) out["temp"] = *m.temperature_c;
  if (m.dewpoint_c) out["dewp"] = *m.dewpoint_c;
  put_conditions(out, m.conditions);
  if (m.altimeter_hpa) out["altim"] = *m.altimeter_hpa;
  if (m.altimeter_inhg) out["altimInHg"] = *m.altimeter_inhg;
  if (!m.runway_states.empty()) {
    json states = json::array();
    for (const auto& r : m.runway_states) {
      json item = {{"state", r.state}, {"raw", r.raw}};
      if (!r.runway.empty()) item["runway"] = r.runway;
      if (r.snow_closed) item["snowClosed"] = true;
      if (r.cleared) item["cleared"] = true;
      states.push_back(std::move(item));
    }
    out["runwayState"] = std::move(states);
  }
  if (!m.recent_weather.empty()) {
    out["recentWxString"] = weather_string(m.recent_weather);
    out["recentWx"] = weather_list(m.recent_weather);
  }
  if (!m.trends.empty()) {
    json trends = json::array();
    for (const auto& t : m.trends) {
      json item = json::object();
      item["type"] = trend_code(t.kind);
      item["raw"] = t.raw;
      if (t.from_hhmm) item["from"] = hhmm_text(*t.from_hhmm);
      if (t.until_hhmm) item["until"] = hhmm_text(*t.until_hhmm);
      if (t.at_hhmm) item["at"] = hhmm_text(*t.at_hhmm);
      // Only what the trend itself states goes into its item, unlike TAF periods, which carry the
      // resulting conditions.
      put_conditions(item, t.conditions);
      // A trend often names just one change, so its category is worked out from the observation
      // with the trend applied, not from the trend's own fields. NOSIG announces no change and
      // gets no category.
      if (t.kind != Trend::Kind::nosig) {
        if (auto cat = flight_category(apply_change(m.conditions, t.conditions)))
          item["fltCat"] = category_name(*cat);
      }
      trends.push_back(std::move(item));
    }
    out["trends"] = std::move(trends);
  }
  if (!m.remarks.empty()) out["remarks"] = m.remarks;
  if (m.category) out["fltCat"] = category_name(*m.category);
  out["source"] = source_name(ctx.source);
  out["stale"] = ctx.stale;
  put_unparsed(out, m.unparsed);
  return out;
}

json taf_record(const Taf& t, const RecordContext& ctx) {
  json out = json::object();
  put_station(out, t.station, ctx);
  // As in metar_record, the context's time overrides the decoded one, here the time of issue.
  const auto issued = ctx.obs_time ? ctx.obs_time : t.issue_time;
  if (issued) {
    out["issueTime"] = iso_utc(*issued);
    out["issueTimeEpoch"] = *issued;
  }
  if (t.valid_from) out["validTimeFrom"] = *t.valid_from;
  if (t.valid_to) out["validTimeTo"] = *t.valid_to;
  out["rawTAF"] = t.raw;
  if (t.amended) out["amended"] = true;
  if (t.corrected) out["corrected"] = true;
  if (t.delayed) out["delayed"] = true;
  if (t.cancelled) out["cancelled"] = true;
  if (t.nil) out["nil"] = true;
  if (!t.remarks.empty()) out["remarks"] = t.remarks;
  json fcsts = json::array();
  for (const auto& p : t.periods) {
    json f = json::object();
    if (p.time_from) f["timeFrom"] = *p.time_from;
    if (p.time_to) f["timeTo"] = *p.time_to;
    if (p.kind != ChangeKind::base) f["fcstChange"] = change_code(p.kind);
    // Zero stands for no probability given, so the key is left out then.
    if (p.probability) f["probability"] = p.probability;
    // Writes the conditions that result once the group's changes are applied, so a reader need not
    // merge periods. It also sets wxString from the weather alone, which is replaced below.
    put_conditions(f, p.effective);
    // The change indicator leads the weather text, so TEMPO and PROB periods say what they are.
    std::string indicator;
    // PROB periods are spelled with their figure, and with TEMPO when flagged: 30 with tempo gives
    // "PROB30 TEMPO". Base and FM periods leave the indicator empty, so their weather text stays
    // as it is.
    if (p.kind == ChangeKind::probability) {
      indicator = "PROB" + std::to_string(p.probability);
      if (p.tempo) indicator += " TEMPO";
    } else if (p.kind == ChangeKind::becoming || p.kind == ChangeKind::tempo ||
               p.kind == ChangeKind::intermittent) {
      indicator = std::string(change_code(p.kind));
    }
    std::string wx = weather_string(p.effective.weather);
    // With TSRA the example becomes "PROB30 TEMPO TSRA". A BECMG period without weather gives just
    // "BECMG", so wxString can be present with no wx list beside it.
    if (!indicator.empty()) {
      if (!wx.empty()) indicator.append(" ").append(wx);
      wx = std::move(indicator);
    }
    if (!wx.empty()) {
      f["wxString"] = wx;
    } else {
      f.erase("wxString");
    }
    if (p.category) f["fltCat"] = category_name(*p.category);
    f["raw"] = p.raw;
    fcsts.push_back(std::move(f));
  }
  // Written even when there are no periods, so readers can count on an array here; temps appears
  // only when the TAF has temperature groups.
  out["fcsts"] = std::move(fcsts);
  if (!t.temperatures.empty()) {
    json temps = json::array();
    for (const auto& temp : t.temperatures) {
      json item = {{"type", temp.maximum ? "TX" : "TN"}, {"temp", temp.celsius}};
      // The temperature is kept even when its time could not be settled; only the time key is then
      // missing.
      if (temp.time) item["time"] = *temp.time;
      temps.push_back(std::move(item));
    }
    out["temps"] = std::move(temps);
  }
  out["source"] = source_name(ctx.source);
  out["stale"] = ctx.stale;
  put_unparsed(out, t.unparsed);
  return out;
}

}  // namespace crewdesk::weather
