// Which names a request may address the server by (its Host header), so that a web page that
// points a name of its own at this machine (DNS rebinding) cannot use the server from the
// user's browser: the page's requests carry the page's name, which the server does not answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "http/server.hpp"

namespace crewdesk::http {

/// What a request's Host header says about it.
enum class HostVerdict {
  accepted,
  missing,      ///< an HTTP/1.1 request without a Host (or with an empty one)
  malformed,    ///< more than one Host, or one that is not a host and port
  misdirected,  ///< a name or port this server does not answer
};

/// The names the server answers to: any IP address literal and `localhost` (on the server's
/// port, or without a port), and the public names (on any port, as a reverse proxy in front of
/// the server has a port of its own).
class HostPolicy {
 public:
  /// `public_names` are host names (lower case, no port); `public_url` adds the host of that
  /// address when it is not empty.
  HostPolicy(std::vector<std::string> public_names, std::string_view public_url);

  /// The verdict on `request`, which came to the server's `port`.
  HostVerdict judge(const Request& request, std::uint16_t port) const;
  /// The verdict on one Host value.
  HostVerdict judge_value(std::string_view host, std::uint16_t port) const;

 private:
  std::vector<std::string> public_names_;
};

/// The host of an http:// or https:// address in lower case ("[::1]" for IPv6), or empty.
std::string host_of_url(std::string_view url);

}  // namespace crewdesk::http
