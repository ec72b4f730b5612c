// The local registration page at /register: a self-contained form that creates an account
// with the same rules as `crewdesk-server user add`. Protected against cross-site posts by
// an Origin check and a signed, expiring form token.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "api/services.hpp"
#include "core/secrets.hpp"
#include "http/server.hpp"
#include "http/url.hpp"
#include "web/register_limit.hpp"

namespace crewdesk::web {

/// Serves GET and POST /register.
class RegisterPage {
 public:
  RegisterPage(api::Services& services, const Secrets& secrets);

  http::Response handle(const http::Request& req, const http::QueryParams& query,
                        const http::Peer& peer);

  /// How long a form token stays valid.
  static constexpr std::chrono::seconds kTokenLifetime{3600};
  /// Registrations accepted per client address per hour.
  static constexpr std::size_t kRegistrationsPerHour = 10;
  /// Client addresses the limit keeps count of (the oldest are forgotten first).
  static constexpr std::size_t kMaxTrackedAddresses = 10'000;

 private:
  std::string make_token(std::int64_t now) const;
  bool token_valid(std::string_view token, std::int64_t now) const;

  api::Services& services_;
  std::vector<unsigned char> form_key_;
  RegistrationLimit attempts_;
};

}  // namespace crewdesk::web
