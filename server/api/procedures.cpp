// "/airport/{airport_icao}/procedures": an airport's procedure catalogue by runway, from the
// imported procedures, else (unless turned off) sample procedures made from its runways and
// the real fixes around it, labelled as generated.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "api/groups.hpp"
#include "api/messages.hpp"
#include "api/navdata_records.hpp"
#include "http/cached_bytes.hpp"
#include "http/gzip.hpp"
#include "navdata/magnetic_model.hpp"
#include "procedures/catalogue.hpp"
#include "procedures/catalogue_cache.hpp"
#include "procedures/sample_procedures.hpp"
#include "store/procedure_store.hpp"

namespace crewdesk::api {
namespace {

using procedures::AirportProcedures;
using procedures::CatalogueRunway;
using procedures::CatalogueType;

/// The fixes and navaids looked at for sample procedures: within this distance, NM...
constexpr double kSampleSearchNm = procedures::kSampleEnrouteMaxNm;
/// ...and at most this many of each kind, nearest first.
constexpr std::size_t kSampleSearchLimit = 2000;
/// Characters of a bad `type` value repeated in the error message.
constexpr std::size_t kEchoedTypeChars = 16;
constexpr double kFeetPerNm = 6076.12;
/// The catalogue changes with an import: clients revalidate (ETag) before reusing an answer.
constexpr const char* kRevalidate = "no-cache";
constexpr const char* kJsonType = "application/json; charset=utf-8";

std::string_view type_name(CatalogueType t) {
  switch (t) {
    case CatalogueType::all:
      return "ALL";
    case CatalogueType::sid:
      return "SID";
    case CatalogueType::star:
      return "STAR";
    case CatalogueType::app:
      return "APP";
  }
  return "ALL";
}

procedures::LatLon landing_threshold(const navdata::StoredRunway& r) {
  procedures::LatLon end{r.lat, r.lon};
  if (!r.displaced_threshold_ft || *r.displaced_threshold_ft <= 0 || !r.true_bearing) return end;
  return procedures::offset_position(end, *r.true_bearing, *r.displaced_threshold_ft / kFeetPerNm);
}

double magnetic_declination_now(const Services& services, procedures::LatLon at) {
  using namespace std::chrono;
  const auto& model = navdata::MagneticModel::builtin();
  const auto day = floor<days>(sys_time<milliseconds>(milliseconds(services.clock.now_ms())));
  return model.field(at.lat, at.lon, 0.0, model.clamp_year(navdata::decimal_year(day)))
      .declination_deg;
}

// The runway ends of the navigation data, with the threshold elevations a procedure file
// gives, and the runways only the procedure file has after them.
std::vector<CatalogueRunway> catalogue_runways(const Services& services,
                                               const navdata::StoredAirport& a,
                                               const std::vector<navdata::StoredRunway>& runways,
                                               const AirportProcedures* imported) {
  std::vector<CatalogueRunway> out;
  std::optional<double> airport_declination;
  for (const auto& r : runways) {
    CatalogueRunway c{r.ident, landing_threshold(r), a.elevation_ft, r.declination, r.true_bearing};
    if (imported != nullptr) {
      for (const auto& p : imported->runways) {
        if (p.ident == r.ident && p.threshold_elevation_ft)
          c.threshold_elevation_ft = *p.threshold_elevation_ft;
      }
    }
    if (r.declination && !airport_declination) airport_declination = r.declination;
    out.push_back(std::move(c));
  }
  if (imported == nullptr) return out;
  for (const auto& p : imported->runways) {
    const bool known =
        std::any_of(runways.begin(), runways.end(),
                    [&](const navdata::StoredRunway& r) { return r.ident == p.ident; });
    if (known) continue;
    CatalogueRunway c{p.ident, p.threshold, std::nullopt, std::nullopt, std::nullopt};
    if (p.threshold_elevation_ft) c.threshold_elevation_ft = *p.threshold_elevation_ft;
    c.magnetic_declination = airport_declination ? *airport_declination
                                                 : magnetic_declination_now(services, p.threshold);
    if (p.bearing)
      c.true_bearing = p.bearing_true
                           ? *p.bearing
                           : navdata::normalize_deg(*p.bearing + *c.magnetic_declination);
    out.push_back(std::move(c));
  }
  return out;
}

std::optional<double> declination_of(const std::vector<CatalogueRunway>& runways) {
  for (const auto& r : runways) {
    if (r.magnetic_declination) return r.magnetic_declination;
  }
  return std::nullopt;
}

std::vector<procedures::SampleFix> nearby_fixes(const search::SearchIndex& index,
                                                procedures::LatLon at) {
  std::vector<procedures::SampleFix> out;
  const auto near = index.near({at.lat, at.lon}, kSampleSearchNm, kSampleSearchLimit);
  for (const auto& v : near.vors) {
    // A DME or TACAN alone gives no course to fly or hold on.
    if (!v.item->kind.starts_with("VOR")) continue;
    out.push_back({v.item->ident, v.item->region.value_or(""), true, {v.item->lat, v.item->lon}});
  }
  for (const auto& w : near.waypoints) {
    // Terminal waypoints belong to another airport's procedures.
    if (w.item->terminal && !w.item->terminal->empty()) continue;
    out.push_back({w.item->ident, w.item->region.value_or(""), false, {w.item->lat, w.item->lon}});
  }
  return out;
}

AirportProcedures sample_procedures(const search::SearchIndex& index, const std::string& icao,
                                    const navdata::StoredAirport& a,
                                    const std::vector<CatalogueRunway>& runways,
                                    const std::vector<navdata::StoredRunway>& stored) {
  std::vector<procedures::SampleRunway> ends;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const auto& r = stored[i];
    if (r.water || !r.true_bearing) continue;
    ends.push_back({runways[i].ident, runways[i].threshold, *r.true_bearing,
                    r.declination.value_or(0.0), a.elevation_ft.value_or(0.0)});
  }
  procedures::LatLon centre = ends.empty() ? procedures::LatLon{} : ends.front().threshold;
  if (a.lat && a.lon) centre = {*a.lat, *a.lon};
  return procedures::generate_sample_procedures(icao, centre, ends, nearby_fixes(index, centre));
}

// The catalogue of one airport as JSON text, and whether its procedures are generated samples.
struct CatalogueText {
  std::string text;
  bool generated = false;
};

CatalogueText catalogue_text(const Services& services, const search::SearchIndex& index,
                             const navdata::StoredAirport& airport, bool has_imports,
                             CatalogueType type) {
  auto& nav = *services.navdata;
  store::ProcedureStore* imports = services.procedures;
  const std::string icao = airport.icao_code.empty() ? airport.ident : airport.icao_code;
  const auto stored = nav.store.runways(airport.id);
  std::optional<AirportProcedures> imported;
  if (has_imports) {
    imported = imports->airport_procedures(airport.ident);
    if (!imported && icao != airport.ident) imported = imports->airport_procedures(icao);
  }
  auto runways = catalogue_runways(services, airport, stored, imported ? &*imported : nullptr);
  bool generated = false;
  if (!imported && services.settings.procedures.generate_samples) {
    imported = sample_procedures(index, icao, airport, runways, stored);
    generated = true;
  }
  return {procedures::catalogue_json(icao, runways, imported ? &*imported : nullptr, type,
                                     declination_of(runways)),
          generated};
}

// The whole envelope once, gzipped once, with a strong ETag of its bytes (FNV-1a), so that
// each request is answered from the kept bytes without a copy of its own.
procedures::CatalogueAnswer envelope_answer(const std::string& data_json) {
  constexpr std::string_view kHead = R"({"code":200,"message":"success","data":)";
  auto body = std::make_shared<std::string>();
  body->reserve(kHead.size() + data_json.size() + 1);
  body->append(kHead).append(data_json).push_back('}');
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : *body) hash = (hash ^ c) * 1099511628211ull;
  char tag[24];
  std::snprintf(tag, sizeof tag, "\"%016llx\"", static_cast<unsigned long long>(hash));
  auto gzipped = std::make_shared<const std::string>(http::gzip(*body));
  return procedures::CatalogueAnswer{std::move(body), std::move(gzipped), tag};
}

ApiResponse answer(const Call& call, const procedures::CatalogueAnswer& a) {
  return document(http::cached_bytes_response(call.request.raw(), a.body, a.etag, kJsonType,
                                              kRevalidate, a.gzipped));
}

ApiResponse airport_procedures(Call& call, procedures::CatalogueCache& cache) {
  const Lang lang = call.request.language();
  const std::string_view type_text = call.request.query("type").value_or("ALL");
  const auto type = procedures::parse_catalogue_type(type_text);
  if (!type) {
    throw ApiError(
        400, message(lang, Message::procedure_type_invalid, type_text.substr(0, kEchoedTypeChars)),
        json{{"field", "type"}});
  }
  const auto ident = require_identifier(call.request.param("airport_icao"), "airport_icao");
  auto& nav = navdata_of(call);
  // The airport and the data set come from the search indexes, so that an answer already
  // kept is found without a database query; they follow a new import within a second.
  const auto index = nav.search.index();
  const navdata::StoredAirport* airport = index->airport_by_ident(ident);
  if (airport == nullptr) throw not_found(message(lang, Message::airport_not_found, ident));

  store::ProcedureStore* imports = call.services.procedures;
  const auto dataset = imports != nullptr ? imports->procedure_dataset() : std::nullopt;
  // Everything the answer is made from: a new navigation data set or procedure import
  // makes a new answer.
  std::string key = airport->ident + '|' + std::string(type_name(*type)) + '|' +
                    std::to_string(index->dataset_id());
  if (dataset) {
    key += '|' + dataset->source.kind + '|' + dataset->source.cycle + '|' +
           std::to_string(dataset->imported_at) + '|' + std::to_string(dataset->legs);
  }
  const auto build = [&]() {
    return envelope_answer(
        catalogue_text(call.services, *index, *airport, dataset.has_value(), *type).text);
  };
  return answer(call, *cache.get_or_build(key, build));
}

}  // namespace

std::optional<AirportCatalogue> airport_catalogue(const Services& services,
                                                  const navdata::StoredAirport& airport) {
  if (services.navdata == nullptr) return std::nullopt;
  const auto index = services.navdata->search.index();
  const auto dataset =
      services.procedures != nullptr ? services.procedures->procedure_dataset() : std::nullopt;
  auto made = catalogue_text(services, *index, airport, dataset.has_value(), CatalogueType::all);
  AirportCatalogue out;
  out.data = nlohmann::json::parse(made.text);
  out.generated = made.generated;
  if (dataset && !made.generated) out.source = dataset->source;
  return out;
}

void register_procedure_routes(ApiRoutes& routes) {
  auto cache = std::make_shared<procedures::CatalogueCache>();
  routes.add(Verb::get, "/airport/{airport_icao}/procedures", Access::client,
             [cache](Call& call) { return airport_procedures(call, *cache); });
}

}  // namespace crewdesk::api
