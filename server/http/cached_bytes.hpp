// Answers of bytes that clients cache: a strong ETag with conditional GET (If-None-Match gets
// 304), a Cache-Control, and a gzipped variant under its own ETag for clients that take it.
#pragma once

#include <memory>
#include <string>

#include "http/server.hpp"

namespace crewdesk::http {

/// The answer for `bytes` (of `content_type`, tagged `etag`) to `request`; `gzipped`, when
/// given, is sent instead to a client whose Accept-Encoding takes gzip, under the ETag
/// `"…-gz"` and with `Vary: Accept-Encoding`.
Response cached_bytes_response(const Request& request,
                               const std::shared_ptr<const std::string>& bytes,
                               const std::string& etag, const char* content_type,
                               const char* cache_control,
                               const std::shared_ptr<const std::string>& gzipped = nullptr);

/// A JSON document (not an envelope) with `cache_control`.
Response json_document_response(const Request& request, std::string body,
                                const char* cache_control);

}  // namespace crewdesk::http
