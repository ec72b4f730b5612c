#include "app/app.hpp"

#include <sys/stat.h>

#include <thread>

#include "api/charts.hpp"
#include "api/endpoint.hpp"
#include "api/navdata_records.hpp"
#include "api/weather.hpp"
#include "app/routes.hpp"
#include "atc/sector_catalogue.hpp"
#include "auth/jwt.hpp"
#include "auth/password.hpp"
#include "auth/password_queue.hpp"
#include "auth/sign_in_gate.hpp"
#include "charts/fetch_tasks.hpp"
#include "charts/provider_tokens.hpp"
#include "core/data_dir.hpp"
#include "core/log.hpp"
#include "crewdesk/sealing/sealing.h"
#include "dispatch/airway_graph.hpp"
#include "http/cors.hpp"
#include "http/static_files.hpp"
#include "map/basemap/basemap_import.hpp"
#include "map/map_services.hpp"
#include "store/navdata_store.hpp"
#include "store/sqlite_chart_store.hpp"
#include "store/sqlite_procedure_store.hpp"
#include "store/sqlite_store.hpp"
#include "store/weather_store.hpp"
#include "weather/live_source.hpp"
#include "weather/weather_service.hpp"
#include "web/register_page.hpp"

namespace crewdesk {
namespace fs = std::filesystem;

namespace {

/// The server's own origins on `port`, so that the interface it serves may call the API
/// whichever of the server's names the browser used.
std::vector<std::string> own_origins(const Settings& s, std::uint16_t port) {
  std::string scheme = s.tls_enabled() ? "https://" : "http://";
  std::vector<std::string> hosts = {"127.0.0.1", "localhost"};
  if (s.listen.host != "0.0.0.0" && s.listen.host != "::") hosts.push_back(s.listen.host);
  std::vector<std::string> origins;
  origins.reserve(hosts.size());
  for (const auto& host : hosts) origins.push_back(scheme + ListenAddress{host, port}.to_string());
  return origins;
}

// The server never converts the base map itself (an installed server has no source tree to
// convert it from); it says what to run instead.
void report_basemap(const Settings& settings, sqlite::Pool& pool) {
  if (settings.map.auto_basemap_given)
    log::warn("setting_ignored", {{"setting", "map.auto_basemap"},
                                  {"reason", "the server no longer converts the base map itself"},
                                  {"run", basemap::kImportCommand}});
  if (!basemap::has_current_basemap(pool))
    log::warn("basemap_missing", {{"run", basemap::kImportCommand}});
}

}  // namespace

struct Application::Parts {
  std::unique_ptr<store::SqliteStore> store;
  std::unique_ptr<sealing::Sealer> sealer;
  std::unique_ptr<auth::TokenIssuer> tokens;
  std::unique_ptr<auth::PasswordHasher> passwords;
  std::unique_ptr<auth::SignInGate> sign_ins;
  std::unique_ptr<auth::PasswordQueue> password_queue;
  std::unique_ptr<api::Services> services;
  std::unique_ptr<api::NavdataComponent> navdata;
  std::unique_ptr<dispatch::AirwayGraphSource> airway_graph;
  std::unique_ptr<store::SqliteProcedureStore> procedures;
  std::unique_ptr<store::SqliteChartStore> chart_rows;
  std::unique_ptr<charts::ChartService> charts;
  std::unique_ptr<store::SqliteWeatherReports> weather_reports;
  std::unique_ptr<weather::LiveSource> weather_live;
  std::unique_ptr<weather::StationLocator> weather_stations;
  std::unique_ptr<weather::WeatherService> weather;
  std::unique_ptr<map::MapServices> map;
  std::unique_ptr<atc::SectorCatalogue> sectors;
  std::unique_ptr<http::StaticDirectory> web;
  std::unique_ptr<http::StaticDirectory> updates;
  std::unique_ptr<web::RegisterPage> register_page;
  std::unique_ptr<http::CorsPolicy> cors;
  std::unique_ptr<api::Endpoint> endpoint;
  std::unique_ptr<charts::ProviderTokens> provider_tokens;
  // After everything its tasks use, so that its threads stop first.
  std::unique_ptr<charts::FetchTasks> fetch_tasks;
  // Last, so that it stops before the store goes.
  std::jthread navdata_leftovers;
};

Application::Application(Settings settings)
    : settings_(std::move(settings)), parts_(std::make_unique<Parts>()) {
  // Mode 0700 when this server creates it; an existing one keeps its owner's choice.
  if (!settings_.read_only) create_private_directory(settings_.data_dir);

  auto loaded = load_or_create_secrets(settings_.secrets_file);
  secrets_ = std::move(loaded.secrets);
  if (loaded.created || loaded.completed || loaded.tightened)
    log::info("secrets_file", {{"file", settings_.secrets_file.string()},
                               {"created", loaded.created},
                               {"completed", loaded.completed},
                               {"mode_narrowed", loaded.tightened}});

  auto& p = *parts_;
  p.sealer = std::make_unique<sealing::Sealer>(secrets_.sealing_key_b64, secrets_.sealing_iv_b64);
  // Every worker and every hashing thread may hold a connection, so sign-ins never make a
  // worker wait for one; two more for the background work (the map's warm-up, the search
  // indexes' watcher).
  const std::size_t connections = settings_.threads + settings_.auth.password.max_concurrent + 2;
  p.store = store::open_data_store(settings_.data_dir, {connections, settings_.read_only});
  p.tokens = std::make_unique<auth::TokenIssuer>(secrets_.token_signing_key,
                                                 settings_.auth.access_token_ttl);
  p.passwords = std::make_unique<auth::PasswordHasher>(settings_.auth.password);
  const auto& sign_in = settings_.auth;
  p.sign_ins = std::make_unique<auth::SignInGate>(
      auth::SignInLimits{sign_in.max_failures_per_account_address, sign_in.max_failures_per_account,
                         sign_in.max_failures_per_address});
  p.password_queue = std::make_unique<auth::PasswordQueue>(sign_in.password.max_concurrent,
                                                           sign_in.password.max_queued);
  p.services = std::make_unique<api::Services>(
      api::Services{settings_, secrets_.client_access_key, clock_, *p.store, *p.sealer, *p.tokens,
                    *p.passwords, *p.sign_ins, *p.password_queue, nullptr, nullptr});
  auto& services = *p.services;
  p.navdata = std::make_unique<api::NavdataComponent>(p.store->pool());
  services.navdata = &p.navdata->services();
  services.airports = &p.navdata->airports();
  p.airway_graph = std::make_unique<dispatch::AirwayGraphSource>(p.navdata->services().store);
  services.airway_graph = p.airway_graph.get();
  p.procedures = std::make_unique<store::SqliteProcedureStore>(p.store->pool());
  services.procedures = p.procedures.get();
  // Chart files are drawn into the data directory; a read-only server lists the charts, and
  // a file it cannot keep is answered 503 with the reason logged.
  p.chart_rows = std::make_unique<store::SqliteChartStore>(p.store->pool());
  p.charts = api::make_chart_service(services, *p.chart_rows, secrets_.chart_signing_key);
  services.chart_service = p.charts.get();
  services.chart_cache = p.charts.get();
  services.charts = p.charts.get();
  const auto& ws = settings_.weather;
  p.weather_reports = std::make_unique<store::SqliteWeatherReports>(p.store->pool());
  if (!ws.live_base_url.empty())
    p.weather_live = std::make_unique<weather::HttpLiveSource>(
        ws.live_base_url, ws.live_connect_timeout, ws.live_timeout, ws.live_retry_after);
  // Station names and positions (also for the simulated source) come from the navigation data.
  p.weather_stations = api::make_navdata_station_locator(p.navdata->services());
  p.weather = std::make_unique<weather::WeatherService>(
      ws, p.weather_reports.get(), p.weather_stations.get(), p.weather_live.get(),
      [this] { return clock_.now_s(); });
  services.weather = p.weather.get();
  report_basemap(settings_, p.store->pool());
  p.map =
      std::make_unique<map::MapServices>(settings_, p.store->pool(), p.navdata->services().store);
  services.map = p.map.get();
  p.sectors = std::make_unique<atc::SectorCatalogue>(p.store->pool());
  services.sectors = p.sectors.get();
  p.web = std::make_unique<http::StaticDirectory>(settings_.web_dir, true);
  p.updates = std::make_unique<http::StaticDirectory>(settings_.update_dir, false);
  services.web_build = p.web.get();
  services.updates = p.updates.get();
  bool offer_register =
      settings_.register_mode == RegisterMode::enabled ||
      (settings_.register_mode == RegisterMode::loopback_only && settings_.listen.is_loopback());
  if (offer_register) {
    p.register_page = std::make_unique<web::RegisterPage>(services, secrets_);
    services.register_page = p.register_page.get();
  }
  p.provider_tokens = std::make_unique<charts::ProviderTokens>(
      settings_.data_dir / charts::kProviderTokensFile, [this] { return clock_.now_s(); });
  services.provider_tokens = p.provider_tokens.get();
  // The fetch tasks work through the chart service's cache; without one the cache operations
  // answer that charts are not available.
  if (services.chart_cache) {
    const auto& cf = settings_.charts;
    p.fetch_tasks = std::make_unique<charts::FetchTasks>(
        *services.chart_cache, charts::FetchTaskLimits{.workers = cf.fetch_workers},
        [this] { return clock_.now_s(); });
    services.fetch_tasks = p.fetch_tasks.get();
  }
  if (!settings_.charts.provider_base_url.empty())
    log::warn("setting_ignored",
              {{"setting", "charts.provider.base_url"},
               {"reason", "this build draws charts from its own data and downloads none"}});
  p.cors = std::make_unique<http::CorsPolicy>(settings_.cors_origins);
  p.endpoint = std::make_unique<api::Endpoint>(services, build_routes(settings_), *p.cors,
                                               settings_.log_requests);
  if (!settings_.read_only)
    p.navdata_leftovers = std::jthread([&pool = p.store->pool()](const std::stop_token& stop) {
      store::remove_navdata_leftovers(pool, stop);
    });
}

Application::~Application() = default;

api::Services& Application::services() {
  return *parts_->services;
}
store::SqliteStore& Application::store() {
  return *parts_->store;
}

std::unique_ptr<http::HttpServer> Application::make_server() {
  http::ServerOptions o{settings_.listen,          settings_.limits,     settings_.tls_certificate,
                        settings_.tls_private_key, settings_.io_threads, settings_.threads};
  // One hashing thread per hash allowed at once: a hash never waits inside the pool.
  o.hashing_threads = static_cast<unsigned>(settings_.auth.password.max_concurrent);
  auto& endpoint = *parts_->endpoint;
  auto server = std::make_unique<http::HttpServer>(
      std::move(o),
      [&endpoint](http::Request&& req, const http::Peer& peer) {
        return endpoint.accept(std::move(req), peer);
      },
      [&endpoint](boost::beast::http::status status, std::string_view message,
                  const http::Request* req,
                  const http::Peer& peer) { return endpoint.refuse(status, message, req, peer); });
  parts_->cors->allow(own_origins(settings_, server->port()));
  return server;
}

}  // namespace crewdesk
