/*
 * Runs the real application inside the test process, on a loopback port and a folder of its own,
 * and gives tests accounts, sign-ins and the log. The constructor redirects the log, settles the
 * settings, starts the server and builds a sealer from the application's secrets. sign_in() uses
 * that sealer to turn a name and password into the sealed record it posts to the login operation,
 * and session() takes the answer's data from there. Accounts are created directly in the store,
 * not over HTTP.
 */
#include "support/test_server.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "auth/accounts.hpp"
#include "auth/pre_auth.hpp"
#include "core/log.hpp"
#include "crewdesk/sealing/sha256.h"
#include "store/sqlite_store.hpp"

namespace crewdesk::testing {
namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  auto base = fs::temp_directory_path();
  // create_directory answers false when the folder already exists, and then another random number
  // is tried; other failures throw.
  for (;;) {
    path_ = base / ("crewdesk-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    if (fs::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failure instead of throwing, which a destructor must
  // not do.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

Settings create_test_settings(const fs::path& dir) {
  Settings s;
  // Port 0 lets the system pick a free port, so servers of parallel tests do not collide;
  // TestServer reads the real one back.
  s.listen = ListenAddress{"127.0.0.1", 0};
  s.data_dir = dir / "data";
  s.secrets_file = dir / "secrets.json";
  s.web_dir = dir / "web";
  s.update_dir = dir / "updates";
  s.threads = 2;
  s.io_threads = 2;
  s.auth.password = PasswordCost{1, 8, 4};
  return s;
}

RecordParts create_record_parts(const std::string& username, const std::string& password,
                                std::int64_t now_ms) {
  return RecordParts{username, password, auth::random_alnum(24), now_ms, auth::random_alnum(16)};
}

// Written by hand to keep the fields in this order, since a nlohmann::json object would sort its
// keys. dump() on each string adds the quotes and escapes.
std::string certificate_json(std::int64_t time_ms, const std::string& password,
                             const std::string& sealed_key, const std::string& kid,
                             const std::string& random) {
  return "{\"time\":" + std::to_string(time_ms) + ",\"au\":" + nlohmann::json(password).dump() +
         ",\"k\":" + nlohmann::json(sealed_key).dump() + ",\"kid\":" + nlohmann::json(kid).dump() +
         ",\"random\":" + nlohmann::json(random).dump() + "}";
}

nlohmann::json seal_record(const sealing::Sealer& sealer, const RecordParts& p) {
  // Sealed once and used twice: the certificate has to carry the same text as the record's "key"
  // field.
  auto key = sealer.encrypt_data(p.key_pair_id);
  auto certificate = certificate_json(p.time_ms, p.password, key, p.key_pair_id, p.random);
  // Strips spaces but no other white space: "  ann " becomes "ann", and a name of spaces becomes
  // empty.
  auto first = p.username.find_first_not_of(' ');
  auto last = p.username.find_last_not_of(' ');
  auto trimmed = first == std::string::npos ? "" : p.username.substr(first, last - first + 1);
  return {{"username", trimmed},
          {"key-pair-id", p.key_pair_id},
          {"key", key},
          {"offset", sealer.encrypt_data(std::to_string(p.time_ms))},
          {"certificate", sealer.encrypt_data(certificate)},
          {"sign", sealing::sha256_hex(p.password)}};
}

TestServer::TestServer(const std::function<void(Settings&)>& configure)
    : lines_(std::make_shared<std::vector<std::string>>()),
      lines_mutex_(std::make_shared<std::mutex>()) {
  // The sink captures shared pointers, not `this`, so the lines and their mutex live as long as
  // the sink does.
  auto lines = lines_;
  auto mutex = lines_mutex_;
  // Set before the application is made, so that what it logs while starting is collected too.
  log::set_sink([lines, mutex](std::string_view line) {
    std::lock_guard lock(*mutex);
    lines->emplace_back(line);
  });
  auto settings = create_test_settings(dir_.path());
  if (configure) configure(settings);
  // Comes after `configure`, so that the test's changes are part of what is finalized.
  finalize_settings(settings);
  app_ = std::make_unique<Application>(std::move(settings));
  server_ = app_->make_server();
  port_ = server_->port();
  server_->start();
  sealer_ = std::make_unique<sealing::Sealer>(app_->secrets().sealing_key_b64,
                                              app_->secrets().sealing_iv_b64);
}

TestServer::~TestServer() {
  // Taken down in reverse order of creation, the server before the application that made it. The
  // sink goes last, so lines logged during the shutdown are still collected.
  server_->stop();
  server_.reset();
  app_.reset();
  log::set_sink({});
}

Headers TestServer::client_headers(Headers extra) const {
  extra.emplace_back("x-beta-api-key", app_->secrets().client_access_key);
  return extra;
}

Headers TestServer::bearer(const std::string& token) const {
  return client_headers({{"Authorization", "Bearer " + token}});
}

std::int64_t TestServer::create_user(const std::string& name, const std::string& password) {
  auto& s = app_->services();
  auto out = auth::create_account(s.store.accounts(), s.passwords, name, password, s.clock.now_s());
  // EXPECT records a failure but does not stop the test, so the id is returned in that case too.
  EXPECT_EQ(out.status, auth::CreateOutcome::Status::created) << name;
  return out.user_id;
}

HttpResult TestServer::sign_in(const std::string& name, const std::string& password,
                               const std::string& from) {
  // The record is stamped by the application's clock, so its time agrees with the one the server
  // goes by.
  auto body = seal_record(*sealer_, create_record_parts(name, password, app_->clock().now_ms()));
  // With `from` empty the request comes from the usual loopback address, otherwise from the given
  // one. Each sign-in gets a new client.
  auto c = from.empty() ? client() : std::make_unique<HttpClient>(port_, from);
  return c->post("/crewdesk-api/auth/login/pre-auth", body, client_headers());
}

nlohmann::json TestServer::session(const std::string& name, const std::string& password) {
  auto res = sign_in(name, password);
  EXPECT_EQ(res.status, 200) << res.body;
  return res.json()["data"];
}

std::vector<std::string> TestServer::log_lines() const {
  // Server threads may log meanwhile, so the caller gets a copy made under the lock.
  std::lock_guard lock(*lines_mutex_);
  return *lines_;
}

}  // namespace crewdesk::testing
