/*
 * Builds answers from bytes already in memory. The cached kind picks the plain or gzipped form
 * from the request, then compares If-None-Match with that form's own tag and sends either a bare
 * 304 or the shared bytes. The JSON kind takes over its text and sets no tag.
 */
#include "http/cached_bytes.hpp"

#include "http/cors.hpp"
#include "http/gzip.hpp"

namespace crewdesk::http {

namespace {

// "abc" -> "abc-gz": another representation needs another strong ETag.
std::string gzip_etag(const std::string& etag) {
  if (etag.size() >= 2 && etag.back() == '"') return etag.substr(0, etag.size() - 1) + "-gz\"";
  return etag + "-gz";
}

}  // namespace

Response cached_bytes_response(const Request& req, const std::shared_ptr<const std::string>& bytes,
                               const std::string& etag, const char* content_type,
                               const char* cache_control,
                               const std::shared_ptr<const std::string>& gzipped) {
  const bool packed = gzipped && accepts_gzip(req[bhttp::field::accept_encoding]);
  const std::string tag = packed ? gzip_etag(etag) : etag;
  // Shared by the 304 and the 200, so both carry the same tag and caching rules.
  auto headers = [&](Response& res) {
    res.set(bhttp::field::etag, tag);
    res.set(bhttp::field::cache_control, cache_control);
    // Set even when the plain form is sent: an intermediate cache must know that the answer
    // depends on the header.
    if (gzipped) add_vary(res, "Accept-Encoding");
  };
  // A client that holds the plain form but now accepts gzip has the other tag and gets the full
  // answer.
  if (req[bhttp::field::if_none_match] == tag) {
    Response res{bhttp::status::not_modified, req.version()};
    headers(res);
    return res;
  }
  Response res{bhttp::status::ok, req.version()};
  res.set(bhttp::field::content_type, content_type);
  if (packed) res.set(bhttp::field::content_encoding, "gzip");
  headers(res);
  // Sent from the cache's own copy: a client that reads slowly holds no copy of its own.
  res.body().share(packed ? gzipped : bytes);
  return res;
}

Response json_document_response(const Request& req, std::string body, const char* cache_control) {
  Response res{bhttp::status::ok, req.version()};
  res.set(bhttp::field::content_type, "application/json");
  res.set(bhttp::field::cache_control, cache_control);
  res.body() = std::move(body);
  return res;
}

}  // namespace crewdesk::http
