/*
 * Performs one blocking GET per call on a fresh libcurl handle. http_get turns the request into
 * curl options, then curl_easy_perform calls on_write for body data and on_progress for
 * cancellation, both sharing a Transfer on http_get's stack. The callbacks can only abort through
 * their return value, so the reason stays in the Transfer or the stop token, and http_get reads
 * those before curl's own error code.
 */
#include "core/update/http_client.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace crewdesk::host {
namespace {

constexpr long kMaxRedirects = 5;
constexpr std::chrono::seconds kConnectTimeout{20};
// A download that moves less than this many bytes per second for kStallTime is abandoned.
constexpr long kStallBytesPerSecond = 512;
constexpr std::chrono::seconds kStallTime{60};

struct CurlEasyDeleter {
  void operator()(CURL* c) const noexcept { curl_easy_cleanup(c); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlListDeleter {
  void operator()(curl_slist* l) const noexcept { curl_slist_free_all(l); }
};
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

void ensure_curl_global() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  const HttpRequest* request = nullptr;
  const HttpBodySink* sink = nullptr;
  CURL* curl = nullptr;
  HttpResponse response;
  bool started = false;
  bool too_large = false;
};

// A non-zero return makes curl abort, so a stop request takes effect at curl's next progress
// report, even when no data arrives.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->request->stop.stop_requested() ? 1 : 0;
}

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // A limit of 0 means none. With a limit of 100 and 90 bytes held, a chunk of 10 still fits,
  // while one of 11 is refused before it is stored; returning 0 instead of n makes curl end the
  // transfer.
  if (t.request->max_body_bytes && t.response.body.size() + n > t.request->max_body_bytes) {
    t.too_large = true;
    return 0;
  }
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  // Only a successful body is the sink's business; an error page is kept for the caller.
  if (!t.sink || status < 200 || status > 299) {
    t.response.body.append(data, n);
    return n;
  }
  // The length is known only once the headers are in, so on_start fires here, ahead of the first
  // chunk. Curl reports an unannounced length as -1, which becomes nullopt.
  if (!t.started) {
    t.started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (t.sink->on_start)
      t.sink->on_start(length >= 0 ? std::optional<std::size_t>(length) : std::nullopt);
  }
  t.response.body.append(data, n);
  if (t.sink->on_chunk) t.sink->on_chunk(std::string_view(data, n));
  return n;
}

bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // Setting bit 0x20 maps upper-case ASCII letters to lower case: 'Q' (0x51) becomes 'q' (0x71).
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

Status validate_header(const std::string& name, const std::string& value) {
  if (name.empty()) return fail("request header name is empty");
  for (unsigned char c : name) {
    if (!is_token_char(c)) return fail("request header name \"" + name + "\" is not valid");
  }
  for (unsigned char c : value) {
    // A CR or LF would end the header line and let the value add further headers; a NUL would cut
    // the line short at c_str().
    if (c == '\r' || c == '\n' || c == '\0')
      return fail("request header \"" + name + "\" has a line break in its value");
  }
  return {};
}

Result<HttpResponse> http_get(const HttpRequest& request, const HttpBodySink* sink) {
  ensure_curl_global();
  CurlEasy curl(curl_easy_init());
  if (!curl) return fail("the HTTP client could not be created");

  CurlList headers;
  for (const auto& [name, value] : request.headers) {
    if (auto ok = validate_header(name, value); !ok) return Error{ok.error()};
    std::string line = name;
    // Curl takes "Name:" without a value as an order to drop that header; "Name;" is its form for
    // sending one with an empty value.
    line.append(value.empty() ? ";" : ": ").append(value);
    curl_slist* next = curl_slist_append(headers.get(), line.c_str());
    if (!next) return fail("out of memory building request headers");
    // Appending returns the list's head, which is new only for the first header.
    if (next != headers.get()) headers.reset(next);
  }

  Transfer t{&request, sink, curl.get(), {}};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::chrono::milliseconds(kConnectTimeout).count()));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(kStallTime.count()));
  if (request.timeout.count() > 0)
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  if (request.proxy) curl_easy_setopt(c, CURLOPT_PROXY, request.proxy->c_str());
  curl_easy_setopt(c, CURLOPT_USERAGENT, "CrewDesk-host");
  // Curl keeps only the pointer, so the list has to outlive the transfer.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  // Progress callbacks are off by default; without this line on_progress would not run and a stop
  // request could not interrupt the transfer.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

  const CURLcode rc = curl_easy_perform(c);
  // Curl reports a cancelled or oversized transfer only as a generic abort, so both are tested
  // before rc. A stop request that arrives just as the transfer ends discards even a complete
  // response.
  if (request.stop.stop_requested())
    return fail("the request to " + request.url + " was cancelled");
  if (t.too_large) return fail("the response from " + request.url + " is larger than allowed");
  if (rc != CURLE_OK)
    return fail("request to " + request.url + " failed: " + curl_easy_strerror(rc));
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &t.response.status);
  // An empty 2xx body never reaches on_write, so the sink gets its start call here.
  if (sink && !t.started && sink->on_start && t.response.status >= 200 &&
      t.response.status <= 299) {
    curl_off_t length = -1;
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    sink->on_start(length >= 0 ? std::optional<std::size_t>(length) : std::nullopt);
  }
  return std::move(t.response);
}

}  // namespace crewdesk::host
