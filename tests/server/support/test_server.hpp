// A real server on a free loopback port over a temporary data directory, plus helpers to
// create accounts and build sealed sign-in records the way the interface does.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "crewdesk/sealing/sealing.h"
#include "support/http_client.hpp"

namespace crewdesk::testing {

/// A directory removed with everything in it when this object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// Settings for a test server in `dir`: port 0, two threads, cheap password hashing.
Settings create_test_settings(const std::filesystem::path& dir);

/// The fields of a sealed record, built exactly as the sign-in view builds them; each field
/// can be altered before sending.
struct RecordParts {
  std::string username;
  std::string password;
  std::string key_pair_id;
  std::int64_t time_ms = 0;
  std::string random;
};

/// Fresh parts for `username`/`password` at `now_ms`.
RecordParts create_record_parts(const std::string& username, const std::string& password,
                                std::int64_t now_ms);
/// The certificate's JSON text, members in the interface's order: time, au, k, kid, random.
std::string certificate_json(std::int64_t time_ms, const std::string& password,
                             const std::string& sealed_key, const std::string& kid,
                             const std::string& random);
/// The body of POST /auth/login/pre-auth for `parts`.
nlohmann::json seal_record(const sealing::Sealer& sealer, const RecordParts& parts);

/// A running server; stopped and its data removed on destruction.
class TestServer {
 public:
  explicit TestServer(const std::function<void(Settings&)>& configure = {});
  ~TestServer();

  std::uint16_t port() const { return port_; }
  Application& app() { return *app_; }
  /// The listener, for what its connections hold (HttpServer::stats).
  const http::HttpServer& transport() const { return *server_; }
  const std::filesystem::path& dir() const { return dir_.path(); }
  const sealing::Sealer& sealer() const { return *sealer_; }
  /// The x-beta-api-key header (plus `extra`).
  Headers client_headers(Headers extra = {}) const;
  /// client_headers() plus Authorization: Bearer token.
  Headers bearer(const std::string& token) const;
  /// A new client connection.
  std::unique_ptr<HttpClient> client() const { return std::make_unique<HttpClient>(port_); }

  /// Creates an account directly in the store.
  std::int64_t create_user(const std::string& name, const std::string& password);
  /// Signs in through the API and returns the answer (the whole envelope); from the loopback
  /// address `from` when given.
  HttpResult sign_in(const std::string& name, const std::string& password,
                     const std::string& from = {});
  /// Signs in and returns `data` (fails the test when sign-in fails).
  nlohmann::json session(const std::string& name, const std::string& password);

  /// Log lines written since start.
  std::vector<std::string> log_lines() const;

 private:
  TempDir dir_;
  std::unique_ptr<Application> app_;
  std::unique_ptr<http::HttpServer> server_;
  std::unique_ptr<sealing::Sealer> sealer_;
  std::uint16_t port_ = 0;
  std::shared_ptr<std::vector<std::string>> lines_;
  std::shared_ptr<std::mutex> lines_mutex_;
};

}  // namespace crewdesk::testing
