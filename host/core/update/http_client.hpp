// Blocking HTTP(S) GET with size limits, cancellation and a streamed body, over libcurl.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/common/result.hpp"

namespace crewdesk::host {

/// Request headers as name/value pairs.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// Options of one GET request.
struct HttpRequest {
  std::string url;
  HttpHeaders headers;
  /// Whole-request limit; zero means none (downloads rely on the stall limit instead).
  std::chrono::milliseconds timeout{0};
  std::optional<std::string> proxy;
  std::size_t max_body_bytes = 0;
  /// Requesting a stop abandons the transfer.
  std::stop_token stop;
};

/// Receives a response body as it arrives: first the announced length (if any), then chunks.
struct HttpBodySink {
  std::function<void(std::optional<std::size_t> content_length)> on_start;
  std::function<void(std::string_view chunk)> on_chunk;
};

/// A completed response.
struct HttpResponse {
  long status = 0;
  std::string body;
};

/// Checks a header name (an HTTP token) and value (no line breaks).
Status validate_header(const std::string& name, const std::string& value);

/// Performs a GET over http or https (redirects followed, other schemes refused).
/// The body is kept in the response unless `sink` takes it.
Result<HttpResponse> http_get(const HttpRequest& request, const HttpBodySink* sink = nullptr);

}  // namespace crewdesk::host
