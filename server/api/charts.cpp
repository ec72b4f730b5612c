// "/charts/...": an airport's chart list, a chart's record, the signed temporary address of its
// file and its georeference; and, outside the base path, "/charts/file/..." which serves a file
// to whoever holds a valid signed address (the address is the authority: no client key, no
// session), as the viewer downloads it like a tile.
#include "api/charts.hpp"

#include <chrono>
#include <cstdio>
#include <memory>

#include "api/groups.hpp"
#include "api/messages.hpp"
#include "api/navdata_records.hpp"
#include "charts/chart_ids.hpp"
#include "charts/chart_service.hpp"
#include "core/clock.hpp"
#include "core/log.hpp"
#include "http/answer_body.hpp"
#include "http/cached_bytes.hpp"
#include "http/gzip.hpp"
#include "map/map_services.hpp"
#include "procedures/catalogue_cache.hpp"
#include "store/procedure_store.hpp"

namespace crewdesk::api {
namespace {

namespace bhttp = boost::beast::http;
using charts::ChartService;
using charts::FoundChart;

/// The list changes with an import: clients revalidate (ETag) before reusing an answer.
constexpr const char* kRevalidate = "no-cache";
constexpr const char* kJsonType = "application/json; charset=utf-8";
/// Navaids printed on a procedure chart: within this distance of the airport, NM...
constexpr double kChartNavaidRangeNm = 40;
/// ...at most this many of each kind, nearest first.
constexpr std::size_t kChartNavaidLimit = 24;
/// The title block's data line of a sample procedure.
constexpr const char* kSampleSourceLine = "sample procedure, generated";
// Open because chart_file does its own check, the signature in the address. It runs on the workers
// since producing and opening the file can block, and it allows any origin because the address may
// be fetched from a page served elsewhere.
constexpr http::RouteOptions kFileRoute{
    .access = Access::open, .run_on = RunOn::workers, .cors = Cors::any_origin};

// Every handler here starts with this, so a missing chart service is reported before any parameter
// is examined.
ChartService& charts_of(const Call& call) {
  if (call.services.chart_service == nullptr)
    throw ApiError(503, message(call.request.language(), Message::navdata_unavailable));
  return *call.services.chart_service;
}

// A chart id from the path: only a well-formed id reaches a lookup.
FoundChart require_chart(const Call& call, ChartService& service) {
  const std::string_view id = call.request.param("chart_id");
  const Lang lang = call.request.language();
  // Limits what the error message repeats, so an overlong path isn't echoed in full. substr
  // accepts a length beyond the end, so a short id is shown whole.
  const std::string shown(id.substr(0, charts::kChartIdHashChars + 10));
  if (!charts::chart_id_airport(id))
    throw not_found(message(lang, Message::chart_not_found, shown));
  auto chart = service.find(id);
  if (!chart) throw not_found(message(lang, Message::chart_not_found, shown));
  return *chart;
}

// The envelope once, gzipped once, with a strong ETag of its bytes.
procedures::CatalogueAnswer list_answer(const charts::AirportCharts& list) {
  // An airport without charts still yields an empty array, not null.
  json records = json::array();
  for (const auto& r : list.records) records.push_back(charts::chart_record_json(r));
  // The envelope is spelled out because this answer is sent as finished bytes and doesn't pass
  // through ok(). Its shape has to stay in step with the other answers.
  auto body = std::make_shared<std::string>(
      json{{"code", 200}, {"message", "success"}, {"data", {{"charts", std::move(records)}}}}
          .dump());
  // The quotes belong to the ETag's syntax. The 32 hex digits are the first 128 bits of the hash
  // over the uncompressed body, so equal content gives an equal tag even after a rebuild.
  std::string tag = "\"" + charts::sha256_hex(*body).substr(0, 32) + "\"";
  auto gzipped = std::make_shared<const std::string>(http::gzip(*body));
  // The body is moved only here, after the tag and the compressed copy have been made from it.
  return procedures::CatalogueAnswer{std::move(body), std::move(gzipped), std::move(tag)};
}

// The chart list is fetched from the service on each request; what the cache saves is building the
// JSON, hashing it and compressing it.
ApiResponse chart_list(Call& call, procedures::CatalogueCache& cache) {
  auto& service = charts_of(call);
  const auto ident = require_identifier(call.request.param("airport_icao"), "airport_icao");
  const auto list = service.airport(ident);
  if (!list) throw not_found(message(call.request.language(), Message::airport_not_found, ident));
  // The revision is part of the key, so a changed list gets a new entry and an answer built
  // earlier can't be returned for it. The airport's own icao is used, not the text asked for, so
  // different spellings that lead to one airport share an entry.
  const auto answer =
      cache.get_or_build(list->icao + '|' + list->revision, [&] { return list_answer(*list); });
  return document(http::cached_bytes_response(call.request.raw(), answer->body, answer->etag,
                                              kJsonType, kRevalidate, answer->gzipped));
}

ApiResponse chart_detail(Call& call) {
  auto& service = charts_of(call);
  // The temporary FoundChart lives until the end of the full expression, so its record can be read
  // while the JSON is built.
  return ok(charts::chart_record_json(*require_chart(call, service).record));
}

// Two routes share this handler and differ only in `vector`, which influences the format
// served_format picks.
ApiResponse chart_address(Call& call, bool vector) {
  auto& service = charts_of(call);
  const auto chart = require_chart(call, service);
  // The same format is used for drawing and for signing, so the address leads to the very variant
  // that was just shown to work.
  const std::string format = ChartService::served_format(*chart.record, vector);
  charts::ChartFile file;
  try {
    // Drawn now, so that a chart that cannot be drawn says so here, in words, rather than as
    // a failed download.
    file = service.file(chart, format);
  } catch (const std::exception& e) {
    // The cause goes to the log only; the client gets a general message in its own language.
    log::error("chart_unavailable", {{"chart_id", chart.record->chart_id}, {"error", e.what()}});
    throw ApiError(503, message(call.request.language(), Message::chart_unavailable));
  }
  // Added to now_s(), so url_ttl must count in seconds. With a ttl of 300 at time 1000 the address
  // is signed for 1300, while expire_in tells the client 300.
  const auto ttl = call.services.settings.charts.url_ttl.count();
  const std::int64_t expires = call.services.clock.now_s() + ttl;
  // Root-relative: the client resolves it against the address it reaches this server by, so it
  // is the back-end's own origin by construction, behind a proxy or a port forward too.
  const std::string path = service.signer().sign({chart.record->chart_id, format, expires});
  return ok({{"url", path}, {"expire_in", ttl}, {"type", file.content_type}});
}

ApiResponse chart_geo(Call& call) {
  auto& service = charts_of(call);
  const auto ident = require_identifier(call.request.param("airport_icao"), "airport_icao");
  const auto chart = require_chart(call, service);
  // Either code is accepted: the airport's as found or the one written in the record. A chart that
  // belongs to another airport is answered as not found, as if the id did not exist.
  if (chart.airport->icao != ident && chart.record->airport_icao != ident) {
    throw not_found(
        message(call.request.language(), Message::chart_not_found, chart.record->chart_id));
  }
  json data = {{"chart_id", chart.record->chart_id}, {"airport_icao", chart.record->airport_icao}};
  // The key is left out when there is no planview, so clients must test for its presence and not
  // for null.
  if (auto planview = service.planview(chart)) data["planview"] = std::move(*planview);
  return ok(std::move(data));
}

ApiResponse chart_file(Call& call) {
  auto& service = charts_of(call);
  const Lang lang = call.request.language();
  // Read once and used for both the signature check and max-age, so the two agree. A second
  // reading after a slow drawing could come out later than the expiry. For an address expiring at
  // 1300 and a request at 1100, copies may be kept for 200 seconds.
  const std::int64_t now = call.services.clock.now_s();
  // Verification comes before any lookup or drawing, so a request without a valid signature costs
  // no chart work. A missing expires or sig is passed on as empty text and judged by verify like
  // any other value.
  const auto signed_file = service.signer().verify(call.request.param("file"),
                                                   call.request.query("expires").value_or(""),
                                                   call.request.query("sig").value_or(""), now);
  if (!signed_file) throw ApiError(403, message(lang, Message::chart_address_invalid));
  // A valid signature doesn't prove that the chart still exists; the data may have changed since
  // the address was issued.
  const auto chart = service.find(signed_file->chart_id);
  if (!chart) throw not_found(message(lang, Message::chart_not_found, signed_file->chart_id));
  charts::ChartFile file;
  try {
    // The address names only chart, format and expiry, so the file's path is asked for again here.
    file = service.file(*chart, signed_file->format);
  } catch (const std::exception& e) {
    log::error("chart_unavailable", {{"chart_id", signed_file->chart_id}, {"error", e.what()}});
    throw ApiError(503, message(lang, Message::chart_unavailable));
  }
  std::error_code ec;
  // Opened before the response is put together, so a failure can still be answered with 503 in
  // place of a broken download.
  auto opened = http::OpenFile::open(file.path, ec);
  if (!opened) throw ApiError(503, message(lang, Message::chart_unavailable));
  http::Response res{bhttp::status::ok, call.request.raw().version()};
  res.set(bhttp::field::content_type, file.content_type);
  // The address stops working when it expires, so no copy may outlive it.
  res.set(bhttp::field::cache_control,
          "private, max-age=" + std::to_string(signed_file->expires - now));
  // Tells browsers to keep to the stated content type and not to guess one from the bytes.
  res.set("X-Content-Type-Options", "nosniff");
  res.body().stream(std::move(opened));
  return document(std::move(res));
}

// Rounds to the given number of decimals: 113.9 with 2 gives "113.90", 338.0 with 0 gives "338".
// snprintf never writes past the 16 bytes and would cut a longer text.
std::string frequency_text(double value, int decimals) {
  char text[16];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A text that changes whenever the procedures behind the charts may have: the samples setting, the
// source and cycle, the import time or the number of legs. Importing the same cycle again still
// changes it through the time. Without a store or a dataset only the samples setting remains.
std::string procedure_revision(const Services& services) {
  std::string r = services.settings.procedures.generate_samples ? "samples" : "no-samples";
  if (services.procedures == nullptr) return r;
  if (const auto d = services.procedures->procedure_dataset()) {
    r += '|' + d->source.kind + '|' + d->source.cycle + '|' + std::to_string(d->imported_at) + '|' +
         std::to_string(d->legs);
  }
  return r;
}

}  // namespace

// The lambdas built here keep references to `services` and its members, so those must outlive the
// returned service.
std::unique_ptr<charts::ChartService> make_chart_service(
    const Services& services, store::ChartStore& rows,
    const std::vector<unsigned char>& signing_key) {
  // Dereferenced without a test: the caller must only get here when navdata is present.
  auto& nav = *services.navdata;
  // The three empty members are the callbacks assigned below.
  charts::ChartSources sources{nav.store, rows, {}, {}, {}};
  sources.procedures =
      [&services](const navdata::StoredAirport& a) -> std::optional<charts::ProcedureCatalogue> {
    auto made = airport_catalogue(services, a);
    if (!made) return std::nullopt;
    charts::ProcedureCatalogue c;
    // Only the data is moved out; `generated` and `source` of the same object are still read
    // afterwards.
    c.data = std::move(made->data);
    c.generated = made->generated;
    // Read at each call, not at construction. Sample procedures have no cycle of their own, so the
    // navdata set's id marks their version: "samples|7" becomes "samples|8" when set 8 replaces
    // set 7.
    const auto nav_id = std::to_string(services.navdata->store.current_dataset_id());
    if (made->generated) {
      c.revision = "samples|" + nav_id;
      c.source_line = kSampleSourceLine;
    } else {
      // The dataset is looked up separately from the catalogue and may be absent; the revision
      // then ends in 0 and revision_date keeps its default.
      const auto d = services.procedures->procedure_dataset();
      c.revision = made->source.kind + '|' + made->source.cycle + '|' +
                   std::to_string(d ? d->imported_at : 0);
      const std::string name = made->source.kind == "cifp" ? "X-Plane CIFP" : made->source.name;
      // The space is added only with a cycle: "X-Plane CIFP 2401", or just "X-Plane CIFP" when it
      // is empty.
      c.source_line = made->source.cycle.empty() ? name : name + " " + made->source.cycle;
      c.airac_cycle = made->source.cycle;
      if (d) c.revision_date = iso_date_utc(d->imported_at);
    }
    return c;
  };
  sources.navaids = [&nav](double lat, double lon) {
    std::vector<charts::ChartNavaid> out;
    // Hits refer to their items by pointer, so the index stays in a local until everything needed
    // has been copied into `out`.
    const auto index = nav.search.index();
    const auto near = index->near({lat, lon}, kChartNavaidRangeNm, kChartNavaidLimit);
    // VORs come first and NDBs after them, so the combined list isn't sorted by distance overall.
    // VORs keep their own kind and show MHz with two decimals; NDBs show whole kHz.
    for (const auto& v : near.vors) {
      const auto& n = *v.item;
      out.push_back({n.ident, n.name, n.kind, frequency_text(n.frequency_mhz, 2), n.lat, n.lon});
    }
    for (const auto& v : near.ndbs) {
      const auto& n = *v.item;
      out.push_back({n.ident, n.name, "NDB", frequency_text(n.frequency_khz, 0), n.lat, n.lon});
    }
    return out;
  };
  sources.procedure_revision = [&services] { return procedure_revision(services); };
  // Capturing this reference by reference binds the lambda to the Clock itself, not to the local
  // name, so it stays valid after this function returns.
  const Clock& clock = services.clock;
  return std::make_unique<charts::ChartService>(std::move(sources), services.settings.data_dir,
                                                services.settings.charts.cache_bytes, signing_key,
                                                [&clock] { return clock.now_s(); });
}

// Both list routes hold a copy of the shared pointer, so they fill and use a single cache, which
// lives as long as either handler does.
void register_chart_routes(ApiRoutes& routes) {
  auto cache = std::make_shared<procedures::CatalogueCache>();
  const auto list = [cache](Call& call) { return chart_list(call, *cache); };
  routes.add(Verb::get, "/charts/jeppesen/{airport_icao}", Access::client, list);
  routes.add(Verb::get, "/charts/{airport_icao}", Access::client, list);
  routes.add(Verb::get, "/charts/detail/{chart_id}", Access::client, chart_detail);
  routes.add(Verb::get, "/charts/jeppesen/image/{chart_id}", Access::client,
             [](Call& call) { return chart_address(call, false); });
  routes.add(Verb::get, "/charts/image/{chart_id}", Access::client,
             [](Call& call) { return chart_address(call, true); });
  routes.add(Verb::get, "/charts/jeppesen/geo/{airport_icao}/coordinate/{chart_id}", Access::client,
             chart_geo);
}

// Registered apart from the API routes because it uses its own options and lies outside their base
// path. The pattern is appended without a slash, so kChartFilePath has to end with one.
void register_chart_file_routes(Routes& routes) {
  routes.add(Verb::get, std::string(charts::kChartFilePath) + "{file}", kFileRoute, chart_file);
}

}  // namespace crewdesk::api
