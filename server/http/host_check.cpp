/*
 * Decides whether a request's Host names this server. HostPolicy::judge picks out the one Host
 * field and passes its value to judge_value, which has split_host check and lower-case it, then
 * compares the name with address literals, localhost and the public names. host_of_url runs the
 * configured address through the same split_host, so both sides of the comparison have the same
 * form. The policy's names are set in the constructor and only read afterwards.
 */
#include "http/host_check.hpp"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <cctype>
#include <optional>

namespace crewdesk::http {
namespace {

namespace ip = boost::asio::ip;

/// The longest name a Host may carry (a DNS name has at most 253 characters).
constexpr std::size_t kMaxHostNameChars = 253;

// Upper case is left out because split_host lowers each character before asking.
bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

// An IPv6 address counts only in brackets, as in "[::1]"; without them the text is tried as IPv4
// alone.
bool is_ip_literal(std::string_view name) {
  boost::system::error_code ec;
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
    (void)ip::make_address_v6(std::string(name.substr(1, name.size() - 2)), ec);
    return !ec;
  }
  (void)ip::make_address_v4(std::string(name), ec);
  return !ec;
}

/// A Host value split into its name (lower case) and port (empty when absent).
struct HostParts {
  std::string name;
  std::string_view port;
};

// "[::1]:8080" gives the name "[::1]", brackets kept, and the port "8080". The port is a view into
// `host`, so that text must outlive the result.
std::optional<HostParts> split_host(std::string_view host) {
  HostParts out;
  std::string_view name = host;
  const bool bracketed = !host.empty() && host.front() == '[';
  if (bracketed) {
    const auto close = host.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    name = host.substr(0, close + 1);
    const auto rest = host.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      out.port = rest.substr(1);
    }
  } else if (const auto colon = host.find(':'); colon != std::string_view::npos) {
    name = host.substr(0, colon);
    out.port = host.substr(colon + 1);
  }
  // Five digits at most keep same_port's sum within 99999, so it cannot overflow. A bare colon, as
  // in "host:", passes with an empty port, the same as none.
  if (name.empty() || name.size() > kMaxHostNameChars || out.port.size() > 5 ||
      !std::all_of(out.port.begin(), out.port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  out.name.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    // Brackets are allowed only as the first and last character; between them only hex digits,
    // colons and dots pass.
    const bool bracket = bracketed && (i == 0 || i + 1 == name.size());
    const bool ok = bracket || (bracketed ? std::isxdigit(static_cast<unsigned char>(lower)) ||
                                                lower == ':' || lower == '.'
                                          : is_name_char(lower));
    if (!ok) return std::nullopt;
    out.name.push_back(lower);
  }
  return out;
}

// Compares the whole number rather than its low 16 bits, so "65616" does not equal port 80.
bool same_port(std::string_view digits, std::uint16_t port) {
  unsigned value = 0;
  for (const char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
  return value == port;
}

}  // namespace

std::string host_of_url(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  auto authority = url.substr(scheme + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // Drops user information, so "user@host" leaves "host".
  if (const auto at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  const auto parts = split_host(authority);
  return parts ? parts->name : std::string();
}

HostPolicy::HostPolicy(std::vector<std::string> public_names, std::string_view public_url)
    : public_names_(std::move(public_names)) {
  if (auto host = host_of_url(public_url); !host.empty()) public_names_.push_back(std::move(host));
}

HostVerdict HostPolicy::judge(const Request& request, std::uint16_t port) const {
  const auto [first, last] = request.equal_range(bhttp::field::host);
  if (first == last || first->value().empty()) {
    // HTTP/1.0 has no Host to require (RFC 9112 §3.2 asks it of HTTP/1.1).
    if (request.version() < 11) return first == last ? HostVerdict::accepted : HostVerdict::missing;
    return HostVerdict::missing;
  }
  // A second Host field is refused even when it repeats the first.
  if (std::next(first) != last) return HostVerdict::malformed;
  return judge_value(first->value(), port);
}

HostVerdict HostPolicy::judge_value(std::string_view host, std::uint16_t port) const {
  const auto parts = split_host(host);
  if (!parts) return HostVerdict::malformed;
  // An address literal cannot be a rebinding page's own name, so a server on a LAN address
  // keeps answering the clients that use that address.
  if (is_ip_literal(parts->name) || parts->name == "localhost")
    return parts->port.empty() || same_port(parts->port, port) ? HostVerdict::accepted
                                                               : HostVerdict::misdirected;
  if (std::find(public_names_.begin(), public_names_.end(), parts->name) != public_names_.end())
    return HostVerdict::accepted;
  return HostVerdict::misdirected;
}

}  // namespace crewdesk::http
