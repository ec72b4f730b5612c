// The assembled server: settings, secrets, store, the services of every family, the route
// table and the request runner that answers every path through it.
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

  /// A listener bound to the configured address, not yet started, whose requests go through
  /// the route table; the server's own origins on the bound port join the CORS allow-list.
  /// The application must outlive it.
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
