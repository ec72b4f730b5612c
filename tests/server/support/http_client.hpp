// A small blocking HTTP/1.1 client for the integration tests (loopback only).
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace crewdesk::testing {

/// Header name/value pairs to send.
using Headers = std::vector<std::pair<std::string, std::string>>;

/// A received answer.
struct HttpResult {
  int status = 0;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;

  /// The body parsed as JSON (discarded value when it is not JSON).
  nlohmann::json json() const;
  /// A header value, empty when absent.
  std::string header(const std::string& lower_name) const;
};

/// One keep-alive connection to 127.0.0.1:port, opened on first use.
class HttpClient {
 public:
  explicit HttpClient(std::uint16_t port);
  /// A connection from the loopback address `source` (127.0.0.2, ...), so that the server sees
  /// another client address.
  HttpClient(std::uint16_t port, std::string source);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  HttpResult request(const std::string& method, const std::string& target,
                     const std::string& body = "", const Headers& headers = {});
  HttpResult get(const std::string& target, const Headers& headers = {});
  HttpResult post(const std::string& target, const nlohmann::json& body,
                  const Headers& headers = {});
  /// Sends raw bytes on a new connection and returns whatever arrives until the server
  /// closes it (or 5 s pass).
  std::string raw(const std::string& bytes);
  /// Like raw(); `closed` tells whether the server closed the connection (rather than the
  /// client giving up after 5 s).
  std::string raw(const std::string& bytes, bool& closed);

 private:
  struct Impl;
  std::uint16_t port_;
  std::string source_;
  Impl* impl_ = nullptr;
};

/// The bytes of a gzip member; empty (and a test failure) when it is not one.
std::string gunzip(const std::string& packed);

}  // namespace crewdesk::testing
