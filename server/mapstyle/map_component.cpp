/*
 * Answers GET and HEAD requests under /tiles, /glyphs and /navdata, and assembles the map style
 * from the vector sources, fonts and elevation that are present. handle() wraps answer(), which
 * picks a branch from the path segments, asks the tile, glyph or elevation service, and turns the
 * result into a response with caching headers. The constructor starts a background thread that
 * converts the base map when needed and then goes through the vector sources, so requests may
 * arrive while it still works. The tile service and the sector methods use the same MapStore, and
 * the destructor joins the thread before any member is destroyed.
 */
#include "mapstyle/map_component.hpp"

#include "api/dispatch.hpp"
#include "basemap/natural_earth.hpp"
#include "core/log.hpp"
#include "elevation/elevation_grid.hpp"
#include "glyphs/glyph_service.hpp"
#include "http/cors.hpp"
#include "http/gzip.hpp"
#include "mapstyle/style_builder.hpp"
#include "store/map_store.hpp"
#include "store/navdata_store.hpp"
#include "tiles/tile_service.hpp"

#ifndef CREWDESK_SOURCE_DIR
#define CREWDESK_SOURCE_DIR ""
#endif

namespace crewdesk::mapstyle {
namespace {

namespace bhttp = boost::beast::http;
using nlohmann::json;

// Tiles and glyphs whose URL names their data version never change; the rest revalidate.
constexpr const char* kImmutable = "public, max-age=604800";
constexpr const char* kRevalidate = "no-cache";
constexpr const char* kVectorTileType = "application/vnd.mapbox-vector-tile";
// In mebibytes: the constructor shifts it left by 20 bits, so 32 becomes 33554432 bytes.
constexpr int kElevationCacheMb = 32;

// "abc" -> "abc-gz": another representation needs another strong ETag.
std::string gzip_etag(const std::string& etag) {
  // The suffix has to land inside the closing quote, or the result would not be a well-formed
  // entity tag.
  if (etag.size() >= 2 && etag.back() == '"') return etag.substr(0, etag.size() - 1) + "-gz\"";
  return etag + "-gz";
}

http::Response envelope(int status, std::string_view message, unsigned version) {
  return api::envelope_response(status, message, nullptr, version);
}

// The gzipped variant, when there is one and the client takes it, under its own ETag.
http::Response bytes_response(const http::Request& req,
                              const std::shared_ptr<const std::string>& bytes,
                              const std::string& etag, const char* type, const char* cache,
                              const std::shared_ptr<const std::string>& gzipped = nullptr) {
  // Decided before anything else, because the ETag that is sent and compared must belong to the
  // representation this client would get.
  const bool packed = gzipped && http::accepts_gzip(req[bhttp::field::accept_encoding]);
  const std::string tag = packed ? gzip_etag(etag) : etag;
  auto headers = [&](http::Response& res) {
    res.set(bhttp::field::etag, tag);
    res.set(bhttp::field::cache_control, cache);
    // Set whenever a gzipped variant exists, even if the plain bytes go out: a shared cache must
    // know that the answer depends on Accept-Encoding.
    if (gzipped) http::add_vary(res, "Accept-Encoding");
  };
  // A match answers 304 with the same ETag, Cache-Control and Vary as the full answer, and returns
  // before the body is copied.
  if (req[bhttp::field::if_none_match] == tag) {
    http::Response res{bhttp::status::not_modified, req.version()};
    headers(res);
    return res;
  }
  http::Response res{bhttp::status::ok, req.version()};
  res.set(bhttp::field::content_type, type);
  if (packed) res.set(bhttp::field::content_encoding, "gzip");
  headers(res);
  res.body() = packed ? *gzipped : *bytes;
  return res;
}

http::Response json_response(const http::Request& req, const json& body,
                             const char* cache = kRevalidate) {
  http::Response res{bhttp::status::ok, req.version()};
  res.set(bhttp::field::content_type, "application/json");
  res.set(bhttp::field::cache_control, cache);
  res.body() = body.dump();
  return res;
}

// Removes `ext` from the end of `s` and reports through `had` whether it was there. The size test
// is strict, so something must remain: "12.pbf" gives "12", while ".pbf" alone comes back
// unchanged with `had` false.
std::string strip(const std::string& s, std::string_view ext, bool& had) {
  had = s.size() > ext.size() && s.compare(s.size() - ext.size(), ext.size(), ext) == 0;
  return had ? s.substr(0, s.size() - ext.size()) : s;
}

// A tile address "z/x/y" whose last part ends in `ext`: 400 when it is not numbers, 404 when
// out of range; nullopt with the answer in `error`.
std::optional<tiles::TileId> tile_address(const std::vector<std::string>& segs, std::size_t at,
                                          std::string_view ext, int max_zoom,
                                          const http::Request& req, http::Response& error) {
  // Reads segs[at] to segs[at + 2] unchecked, so the caller must have tested the segment count:
  // answer() passes at = 2 only when there are exactly 5 segments. A missing extension is a 404
  // before any number is looked at.
  bool had = false;
  const std::string y = strip(segs[at + 2], ext, had);
  if (!had) {
    error = envelope(404, "not found", req.version());
    return std::nullopt;
  }
  tiles::TileId id;
  switch (tiles::parse_tile_id(segs[at], segs[at + 1], y, max_zoom, id)) {
    case tiles::TileIdProblem::none:
      return id;
    case tiles::TileIdProblem::malformed:
      error = envelope(400, "a tile address is /{z}/{x}/{y} with whole numbers", req.version());
      return std::nullopt;
    case tiles::TileIdProblem::out_of_range:
      error = envelope(
          404, "no such tile: z above " + std::to_string(max_zoom) + " or x, y outside 0..2^z-1",
          req.version());
      return std::nullopt;
  }
  return std::nullopt;
}

// Keeps the order of `wanted`, not of `have`, so a preference list stays in order of preference
// after the missing names drop out.
std::vector<std::string> installed(const std::vector<std::string>& wanted,
                                   const std::vector<std::string>& have) {
  std::vector<std::string> out;
  for (const auto& w : wanted)
    if (std::find(have.begin(), have.end(), w) != have.end()) out.push_back(w);
  return out;
}

}  // namespace

std::filesystem::path elevation_dir(const std::filesystem::path& data_dir) {
  return data_dir / "elevation";
}

std::size_t import_basemap(sqlite::Pool& pool, const std::filesystem::path& node_modules,
                           const std::function<void(const std::string&)>& progress) {
  // The conversion finishes before the store is touched, so if it throws, the base map already
  // stored stays in place.
  auto converted =
      basemap::convert_natural_earth(basemap::find_natural_earth(node_modules), progress);
  store::MapStore(pool).replace_basemap(converted.info, converted.rows);
  return converted.rows.size();
}

// TileService is built from *store_ and holds a reference to it, so store_ has to be initialised
// before tiles_ and destroyed after it; the member order in the class decides both.
MapComponent::MapComponent(const Settings& settings, sqlite::Pool& pool,
                           store::NavdataStore& navdata)
    : settings_(settings),
      store_(std::make_unique<store::MapStore>(pool)),
      tiles_(std::make_unique<tiles::TileService>(
          navdata, *store_, tiles::TileServiceOptions{settings.map.tile_cache_bytes})),
      glyphs_(std::make_unique<glyphs::GlyphService>(settings.map.font_dirs,
                                                     settings.data_dir / "cache" / "glyphs")),
      elevation_(std::make_unique<elevation::ElevationTiles>(
          elevation_dir(settings.data_dir), std::size_t{kElevationCacheMb} << 20)) {
  const std::filesystem::path node_modules =
      std::filesystem::path(CREWDESK_SOURCE_DIR) / "node_modules";
  const auto stored = store_->basemap_info();
  // Converts only if the setting allows it, the stored base map is absent or from an outdated
  // conversion, and the source data is on disk. Otherwise the thread goes straight to the vector
  // sources.
  const bool convert =
      settings.map.auto_basemap && (!stored || !basemap::is_current_conversion(*stored)) &&
      std::filesystem::exists(node_modules / "world-atlas" / "countries-110m.json");
  // Started last, when the services it uses exist. The locals are captured by value because they
  // end with the constructor, but `pool` is captured by reference and must outlive this object.
  // Exceptions are caught inside, since one leaving a thread function would terminate the process.
  background_ = std::thread([this, convert, node_modules, &pool] {
    try {
      if (convert) {
        log::info("basemap_convert", {{"from", node_modules.string()}});
        const auto n = import_basemap(pool, node_modules, [](const std::string& step) {
          log::info("basemap_convert", {{"step", step}});
        });
        log::info("basemap_converted", {{"features", n}});
      }
      for (const auto& name : tiles::TileService::source_names()) {
        // The flag is read only between sources, so a conversion or a call already running is
        // finished first.
        if (stopping_) return;
        // The returned version is dropped; going source by source, unlike a single warm() call,
        // leaves room for the stop check.
        tiles_->version(name);
      }
    } catch (const std::exception& e) {
      log::error("map_background", {{"error", e.what()}});
    }
  });
}

// The join may wait for a whole base map conversion. Without it, destroying a joinable std::thread
// would terminate the process.
MapComponent::~MapComponent() {
  stopping_ = true;
  if (background_.joinable()) background_.join();
}

// Picks the first that applies: the configured public URL, the request's Host header if it names
// this server, or the listen address.
std::string MapComponent::base_url(std::string_view host) const {
  if (!settings_.map.public_url.empty()) return settings_.map.public_url;
  const std::string scheme = settings_.tls_enabled() ? "https://" : "http://";
  const auto& l = settings_.listen;
  // Only the server's own names are echoed back: a Host header is the client's to choose.
  const auto colon = host.rfind(':');
  // Splitting at the last colon keeps IPv6 literals whole: "[::1]:8080" gives the name "[::1]" and
  // the port "8080". A Host without a port, such as "localhost", falls through to the listen
  // address.
  if (colon != std::string_view::npos && colon + 1 < host.size()) {
    const std::string_view name = host.substr(0, colon), port = host.substr(colon + 1);
    const bool own_name = name == "127.0.0.1" || name == "localhost" || name == "[::1]" ||
                          name == l.host || "[" + l.host + "]" == name;
    // With a configured port of 0 there is no fixed number to compare with, so the digit test
    // below is what limits the port text.
    const bool own_port = l.port == 0 || port == std::to_string(l.port);
    bool digits = !port.empty() && port.size() <= 5;
    for (char c : port) digits = digits && c >= '0' && c <= '9';
    if (own_name && own_port && digits) return scheme + std::string(host);
  }
  const std::string h = l.host == "0.0.0.0" ? "127.0.0.1" : (l.host == "::" ? "::1" : l.host);
  return scheme + ListenAddress{h, l.port}.to_string();
}

json MapComponent::style(const std::string& base) {
  StyleInputs in;
  in.base_url = base;
  for (const auto& name : tiles::TileService::source_names()) {
    in.layer_counts[name] = tiles_->layer_counts(name);
    in.versions[name] = tiles_->version(name);
    in.attributions[name] = tiles_->attribution(name);
  }
  const auto fonts = glyphs_->font_names();
  in.regular_fonts = installed(preferred_regular_fonts(), fonts);
  in.bold_fonts = installed(preferred_bold_fonts(), fonts);
  // If no preferred regular font is installed, the first installed one is used, and bold falls
  // back to the regular list. With a single unlisted font both lists hold just that font; with no
  // fonts both stay empty.
  if (in.regular_fonts.empty() && !fonts.empty()) in.regular_fonts = {fonts.front()};
  if (in.bold_fonts.empty()) in.bold_fonts = in.regular_fonts;
  json elevation = nullptr;
  // An imported grid wins over a configured tile service. With neither, `in.dem` is left unset and
  // the elevation metadata is null. The grid's latitudes are clamped to the Mercator limit, so a
  // grid reaching 90 degrees north ends at kMaxMercatorLatitude.
  if (const auto grid = elevation_->info()) {
    in.dem = DemSource{
        base + "/tiles/elevation/{z}/{x}/{y}.png", grid->max_zoom(),
        std::vector<double>{grid->west, std::max(grid->south(), -tiles::kMaxMercatorLatitude),
                            grid->east(), std::min(grid->north, tiles::kMaxMercatorLatitude)},
        "Elevation: imported grid " + grid->source};
    elevation = {
        {"source", "imported grid"}, {"file", grid->source}, {"imported_at", grid->imported_at}};
  } else if (!settings_.map.elevation_tiles_url.empty()) {
    // The service's coverage is not known here, so no bounds are given; 15 stands where the grid
    // branch passes its maximum zoom.
    in.dem = DemSource{settings_.map.elevation_tiles_url, 15, std::nullopt,
                       "Elevation: configured tile service"};
    elevation = {{"source", "configured tile service"}};
  }
  in.imagery_tiles_url = settings_.map.imagery_tiles_url;
  in.imagery_attribution = settings_.map.imagery_attribution;
  json attribution = json::array();
  for (const auto& [name, text] : in.attributions)
    if (!text.empty()) attribution.push_back(text);
  in.metadata = {{"crewdesk:attribution", attribution},
                 {"crewdesk:elevation", elevation},
                 {"crewdesk:fonts", {{"regular", in.regular_fonts}, {"bold", in.bold_fonts}}},
                 {"crewdesk:theme", "light"}};
  return build_style(in);
}

json MapComponent::navdata_version() {
  if (const auto info = store_->sector_info())
    return {{"bundle_id", info->bundle_id},
            {"version_id", info->version_id},
            {"update_date", info->update_date}};
  // The same three keys as above, so a client can read the answer in the same way before any
  // sectors are imported.
  return {{"bundle_id", "crewdesk-sectors-none"},
          {"version_id", "no sectors imported"},
          {"update_date", ""}};
}

json MapComponent::navdata_sectors() {
  json out = json::array();
  for (const auto& r : store_->sectors()) {
    // Parsing with exceptions off yields a discarded value for bad text, so one broken row is left
    // out instead of failing the whole list. The parsed value is embedded as JSON, not as a
    // string.
    json geo = json::parse(r.geojson, nullptr, false);
    if (geo.is_discarded()) continue;
    out.push_back({{"icao", r.icao}, {"name", r.name}, {"geojson", std::move(geo)}});
  }
  return out;
}

std::optional<http::Response> MapComponent::handle(const http::Request& req,
                                                   const std::vector<std::string>& segs,
                                                   const http::QueryParams& query) {
  // The header is added here, in one place, so errors, 405 and 304 answers carry it too. An empty
  // result passes through untouched.
  auto res = answer(req, segs, query);
  // Public map data without credentials: any page may draw it (the API keeps its own list).
  if (res) res->set(bhttp::field::access_control_allow_origin, "*");
  return res;
}

std::optional<http::Response> MapComponent::answer(const http::Request& req,
                                                   const std::vector<std::string>& segs,
                                                   const http::QueryParams& query) {
  if (segs.empty()) return std::nullopt;
  const std::string& head = segs[0];
  // nullopt means the path does not belong to this component. Once the first segment matches,
  // every path below gives a response, ending in the 404 at the bottom.
  if (head != "tiles" && head != "glyphs" && head != "navdata") return std::nullopt;
  if (req.method() != bhttp::verb::get && req.method() != bhttp::verb::head) {
    auto res = envelope(405, "only GET and HEAD are allowed here", req.version());
    res.set(bhttp::field::allow, "GET, HEAD");
    return res;
  }
  http::Response error;
  if (head == "navdata" && segs.size() == 2) {
    if (segs[1] == "version.json") return json_response(req, navdata_version());
    if (segs[1] == "app.json") return json_response(req, navdata_sectors());
  }
  if (head == "glyphs" && segs.size() == 3) {
    bool had = false;
    const std::string range = strip(segs[2], ".pbf", had);
    if (!had) return envelope(404, "not found", req.version());
    const auto answer = glyphs_->range(segs[1], range);
    switch (answer.problem) {
      case glyphs::RangeProblem::none:
        return bytes_response(req, answer.pbf, tiles::content_etag(*answer.pbf),
                              "application/x-protobuf", kImmutable);
      case glyphs::RangeProblem::unknown_font:
        return envelope(404, answer.message, req.version());
      // Every problem other than an unknown font is treated as a bad request.
      default:
        return envelope(400, answer.message, req.version());
    }
  }
  if (head == "tiles") {
    const bool versioned = http::first_value(query, "v").has_value();
    if (segs.size() == 2) {
      bool had = false;
      const std::string name = strip(segs[1], ".json", had);
      // has_source() has to be tested first: tilejson() gives nullopt for an unknown source, and
      // the result is dereferenced directly.
      if (had && tiles::TileService::has_source(name))
        return json_response(req, *tiles_->tilejson(name, base_url(req[bhttp::field::host])));
      return envelope(404, "unknown tile source", req.version());
    }
    if (segs.size() == 5 && segs[1] == "elevation") {
      const auto id = tile_address(segs, 2, ".png", tiles::kMaxTileZoom, req, error);
      if (!id) return error;
      const auto t = elevation_->tile(*id);
      if (!t)
        return envelope(404, "no elevation here: no grid imported, or the tile is outside it",
                        req.version());
      return bytes_response(req, t->bytes, t->etag, "image/png", kRevalidate);
    }
    if (segs.size() == 5 && tiles::TileService::has_source(segs[1])) {
      const auto id = tile_address(segs, 2, ".pbf", tiles::kMaxTileZoom, req, error);
      if (!id) return error;
      // tile_address() checked only the limit shared by all sources; a zoom outside this source's
      // own range comes back here as a 404.
      const auto answer = tiles_->tile(segs[1], *id);
      if (answer.status != 200) return envelope(answer.status, answer.message, req.version());
      // A tile under a data version never changes; one without may change with the next import.
      return bytes_response(req, answer.tile.bytes, answer.tile.etag, kVectorTileType,
                            versioned ? kImmutable : kRevalidate, answer.tile.gzipped);
    }
  }
  return envelope(404, "not found", req.version());
}

}  // namespace crewdesk::mapstyle
