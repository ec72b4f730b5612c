#include "app/app.hpp"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <random>

#include "api/dispatch.hpp"
#include "api/groups.hpp"
#include "api/navdata_records.hpp"
#include "api/weather.hpp"
#include "auth/jwt.hpp"
#include "auth/password.hpp"
#include "auth/sign_in_gate.hpp"
#include "core/log.hpp"
#include "crewdesk/sealing/sealing.h"
#include "http/cors.hpp"
#include "http/static_files.hpp"
#include "http/url.hpp"
#include "mapstyle/map_component.hpp"
#include "store/sqlite_store.hpp"
#include "store/weather_store.hpp"
#include "weather/live_source.hpp"
#include "weather/weather_service.hpp"
#include "web/register_page.hpp"

namespace crewdesk {
namespace bhttp = boost::beast::http;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUpdatePrefix = "efb";
constexpr std::string_view kUpdateFolder = "crewdesk-update";
constexpr std::size_t kLoggedPathChars = 200;

std::string new_request_id() {
  static const std::uint32_t prefix = std::random_device{}();
  static std::atomic<std::uint64_t> counter{0};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%08x-%06llx", prefix, static_cast<unsigned long long>(++counter));
  return buf;
}

http::Response file_response(const http::StaticFile& file, unsigned version, bool immutable) {
  auto body = http::read_file(file.path);
  if (!body) return api::envelope_response(404, "not found", nullptr, version);
  http::Response res{bhttp::status::ok, version};
  res.set(bhttp::field::content_type, file.content_type);
  res.set(bhttp::field::cache_control,
          immutable ? "public, max-age=31536000, immutable" : "no-cache");
  res.set("X-Content-Type-Options", "nosniff");
  res.body() = std::move(*body);
  return res;
}

/// The server's own origins on `port`, so that the interface it serves may call the API
/// whichever of the server's names the browser used.
std::vector<std::string> own_origins(const Settings& s, std::uint16_t port) {
  std::string scheme = s.tls_enabled() ? "https://" : "http://";
  std::vector<std::string> hosts = {"127.0.0.1", "localhost"};
  if (s.listen.host != "0.0.0.0" && s.listen.host != "::") hosts.push_back(s.listen.host);
  std::vector<std::string> origins;
  for (const auto& host : hosts) origins.push_back(scheme + ListenAddress{host, port}.to_string());
  return origins;
}

}  // namespace

struct Application::Parts {
  std::unique_ptr<store::SqliteStore> store;
  std::unique_ptr<sealing::Sealer> sealer;
  std::unique_ptr<auth::TokenIssuer> tokens;
  std::unique_ptr<auth::PasswordHasher> passwords;
  std::unique_ptr<auth::SignInGate> sign_ins;
  std::unique_ptr<api::Services> services;
  std::unique_ptr<api::ApiDispatcher> api;
  std::unique_ptr<http::CorsPolicy> cors;
  std::unique_ptr<http::StaticDirectory> web;
  std::unique_ptr<http::StaticDirectory> updates;
  std::unique_ptr<web::RegisterPage> register_page;
  std::unique_ptr<api::NavdataComponent> navdata;
  std::unique_ptr<store::SqliteWeatherReports> weather_reports;
  std::unique_ptr<weather::LiveSource> weather_live;
  std::unique_ptr<weather::StationLocator> weather_stations;
  std::unique_ptr<weather::WeatherService> weather;
  std::unique_ptr<mapstyle::MapComponent> map;
};

Application::Application(Settings settings)
    : settings_(std::move(settings)), parts_(std::make_unique<Parts>()) {
  std::error_code ec;
  // Only a directory this server creates gets mode 0700; an existing one keeps its owner's choice.
  if (fs::create_directories(settings_.data_dir, ec)) ::chmod(settings_.data_dir.c_str(), 0700);
  if (ec)
    throw std::runtime_error("cannot create the data directory " + settings_.data_dir.string() +
                             ": " + ec.message());

  auto loaded = load_or_create_secrets(settings_.secrets_file);
  secrets_ = std::move(loaded.secrets);
  if (loaded.created || loaded.completed || loaded.tightened)
    log::info("secrets_file", {{"file", settings_.secrets_file.string()},
                               {"created", loaded.created},
                               {"completed", loaded.completed},
                               {"mode_narrowed", loaded.tightened}});

  auto& p = *parts_;
  p.sealer = std::make_unique<sealing::Sealer>(secrets_.sealing_key_b64, secrets_.sealing_iv_b64);
  p.store = std::make_unique<store::SqliteStore>(store::database_file(settings_.data_dir),
                                                 settings_.threads + 2);
  p.tokens = std::make_unique<auth::TokenIssuer>(secrets_.token_signing_key,
                                                 settings_.auth.access_token_ttl);
  p.passwords = std::make_unique<auth::PasswordHasher>(settings_.auth.password);
  p.sign_ins = std::make_unique<auth::SignInGate>(settings_.auth.max_failures_per_account,
                                                  settings_.auth.max_failures_per_address);
  p.services = std::make_unique<api::Services>(
      api::Services{settings_, secrets_.client_access_key, clock_, *p.store, *p.sealer,
                    *p.tokens, *p.passwords, *p.sign_ins, nullptr, nullptr});
  p.navdata = std::make_unique<api::NavdataComponent>(p.store->pool());
  p.services->navdata = &p.navdata->services();
  p.services->airports = &p.navdata->airports();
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
  p.services->weather = p.weather.get();
  p.map = std::make_unique<mapstyle::MapComponent>(settings_, p.store->pool(),
                                                   p.navdata->services().store);
  p.services->map = p.map.get();
  p.api = std::make_unique<api::ApiDispatcher>(*p.services, api::build_routes(settings_));
  p.cors = std::make_unique<http::CorsPolicy>(settings_.cors_origins);
  p.web = std::make_unique<http::StaticDirectory>(settings_.web_dir, true);
  p.updates = std::make_unique<http::StaticDirectory>(settings_.update_dir, false);
  bool offer_register =
      settings_.register_mode == RegisterMode::enabled ||
      (settings_.register_mode == RegisterMode::loopback_only && settings_.listen.is_loopback());
  if (offer_register) p.register_page = std::make_unique<web::RegisterPage>(*p.services, secrets_);
}

Application::~Application() = default;

api::Services& Application::services() {
  return *parts_->services;
}
store::SqliteStore& Application::store() {
  return *parts_->store;
}

std::unique_ptr<http::HttpServer> Application::make_server() {
  http::ServerOptions o{settings_.listen, settings_.limits, settings_.tls_certificate,
                        settings_.tls_private_key, settings_.threads};
  auto server = std::make_unique<http::HttpServer>(
      std::move(o),
      [this](http::Request& req, const http::Peer& peer) { return handle(req, peer); },
      [this](bhttp::status status, std::string_view message, const http::Request* req,
             const http::Peer& peer) { return refuse(status, message, req, peer); });
  parts_->cors->allow(own_origins(settings_, server->port()));
  return server;
}

http::Response Application::refuse(bhttp::status status, std::string_view message,
                                   const http::Request* req, const http::Peer& peer) {
  auto rid = new_request_id();
  auto res = api::envelope_response(static_cast<int>(status), message, nullptr);
  res.set("x-request-id", rid);
  std::string path = "-", method = "-";
  if (req) {
    // A browser can read the refusal only with the CORS headers of its origin.
    parts_->cors->decorate(*req, res);
    method = std::string(req->method_string());
    if (auto target =
            http::parse_target(std::string_view(req->target().data(), req->target().size())))
      path = target->raw_path.substr(0, kLoggedPathChars);
  }
  log::info("request", {{"rid", rid},
                        {"method", method},
                        {"path", path},
                        {"status", static_cast<int>(status)},
                        {"ms", 0},
                        {"peer", peer.address}});
  return res;
}

http::Response Application::handle(http::Request& req, const http::Peer& peer) {
  auto started = std::chrono::steady_clock::now();
  auto rid = new_request_id();
  auto& p = *parts_;
  auto target = http::parse_target(std::string_view(req.target().data(), req.target().size()));
  http::Response res;
  const auto& segs = target ? target->segments : std::vector<std::string>{};

  if (!target) {
    res = api::envelope_response(400, "malformed request target", nullptr, req.version());
  } else if (http::CorsPolicy::is_preflight(req)) {
    auto origin = req[bhttp::field::origin];
    if (!origin.empty() && p.cors->allows(origin)) {
      res = http::Response{bhttp::status::no_content, req.version()};
      p.cors->decorate_preflight(req, res);
    } else {
      res = api::envelope_response(403, "origin not allowed", nullptr, req.version());
    }
  } else if (!segs.empty() && segs[0] == kApiBasePath.substr(1)) {
    std::vector<std::string> rest(segs.begin() + 1, segs.end());
    res = p.api->handle(req, rest, std::move(target->query), peer, rid);
  } else if (!segs.empty() && segs[0] == "register") {
    if (p.register_page && segs.size() == 1)
      res = p.register_page->handle(req, target->query, peer);
    else
      res = api::envelope_response(404, "registration is not offered on this server", nullptr,
                                   req.version());
  } else if (auto map_res = p.map->handle(req, segs, target->query)) {
    res = std::move(*map_res);
  } else if (req.method() != bhttp::verb::get && req.method() != bhttp::verb::head) {
    res = api::envelope_response(405, "only GET and HEAD are allowed here", nullptr, req.version());
    res.set(bhttp::field::allow, "GET, HEAD");
  } else if (segs.size() >= 2 && segs[0] == kUpdatePrefix && segs[1] == kUpdateFolder) {
    std::vector<std::string> rest(segs.begin() + 2, segs.end());
    auto file = rest.empty() ? std::nullopt : p.updates->resolve(rest);
    res = file ? file_response(*file, req.version(), false)
               : api::envelope_response(404, "no update available", nullptr, req.version());
  } else {
    auto file = p.web->resolve(segs);
    if (file) {
      bool hashed = !segs.empty() && segs[0] == "assets";
      res = file_response(*file, req.version(), hashed);
    } else {
      res = api::envelope_response(
          404, p.web->available() ? "not found" : "the interface's web build is not available",
          nullptr, req.version());
    }
  }

  p.cors->decorate(req, res);
  res.set("x-request-id", rid);
  if (settings_.log_requests) {
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                  .count();
    std::string path = target ? target->raw_path : std::string("-");
    if (path.size() > kLoggedPathChars) path.resize(kLoggedPathChars);
    log::info("request", {{"rid", rid},
                          {"method", std::string(req.method_string())},
                          {"path", path},
                          {"status", res.result_int()},
                          {"ms", std::round(ms * 100) / 100},
                          {"peer", peer.address}});
  }
  return res;
}

}  // namespace crewdesk
