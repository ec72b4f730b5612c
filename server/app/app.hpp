// The assembled server: settings, secrets, store, services, and the top-level request
// handler that sends each path to the API, the registration page, the update files or the
// interface's web build.
#pragma once

#include <memory>

#include "api/services.hpp"
#include "core/secrets.hpp"
#include "core/settings.hpp"
#include "http/server.hpp"

namespace crewdesk {

namespace store {
class SqliteStore;
}

/// One running configuration of the service.
class Application {
 public:
  /// Opens everything; `settings` must have passed finalize_settings. Throws with a clear
  /// message when the data directory, the secrets or the database cannot be used.
  explicit Application(Settings settings);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  /// Answers one request (any path).
  http::Response handle(http::Request& req, const http::Peer& peer);
  /// Answers a request the transport refused (too large, malformed) in the same form.
  http::Response refuse(boost::beast::http::status status, std::string_view message,
                        const http::Request* req, const http::Peer& peer);
  /// A listener bound to the configured address, not yet started; the server's own origins
  /// on the bound port join the CORS allow-list.
  std::unique_ptr<http::HttpServer> make_server();

  const Settings& settings() const { return settings_; }
  const Secrets& secrets() const { return secrets_; }
  api::Services& services();
  Clock& clock() { return clock_; }
  store::SqliteStore& store();

 private:
  struct Parts;
  Settings settings_;
  Secrets secrets_;
  Clock clock_;
  std::unique_ptr<Parts> parts_;
};

}  // namespace crewdesk
