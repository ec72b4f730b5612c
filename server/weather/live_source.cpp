/*
 * Asks an HTTP service for raw reports through libcurl and returns them as parsed reports of one
 * kind. fetch cuts the station list into batches, get runs one transfer per batch, and on_data
 * gathers the answer up to a size cap. A failed transfer sets skip_until_, and until that time
 * later calls return nullopt without touching the network.
 */
#include "weather/live_source.hpp"

#include <curl/curl.h>

#include <iostream>
#include <memory>
#include <mutex>

namespace crewdesk::weather {
namespace {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// libcurl's global set-up has to come before the handles are made; the once_flag lets several
// sources, even on different threads, share a single call.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Body {
  std::string text;
  bool too_large = false;
};

// libcurl calls this for each chunk of the body. Returning a count other than the one offered
// makes curl_easy_perform fail with a write error.
std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t n = size * count;
  // Tested before appending, so the text never grows past the cap; an answer of exactly
  // kMaxAnswerBytes still passes.
  if (body->text.size() + n > HttpLiveSource::kMaxAnswerBytes) {
    body->too_large = true;
    return 0;  // aborts the transfer
  }
  body->text.append(data, n);
  return n;
}

}  // namespace

HttpLiveSource::HttpLiveSource(std::string base_url, std::chrono::milliseconds connect_timeout,
                               std::chrono::milliseconds timeout, std::chrono::seconds retry_after)
    : base_url_(std::move(base_url)),
      connect_timeout_(connect_timeout),
      timeout_(timeout),
      retry_after_(retry_after) {
  init_curl_once();
}

std::optional<std::string> HttpLiveSource::get(const std::string& url) {
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return std::nullopt;
  Body body;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  // With redirects off, a 3xx answer reaches the status test below and counts as a failure.
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its time-outs, which is unsafe in a program with several
  // threads.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(connect_timeout_.count()));
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "CrewDesk/1.7.2");
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
  const CURLcode rc = curl_easy_perform(curl.get());
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  if (rc != CURLE_OK || status < 200 || status >= 300) {
    std::cerr << "[weather] live source failed: "
              << (body.too_large   ? std::string("answer too large")
                  : rc != CURLE_OK ? std::string(curl_easy_strerror(rc))
                                   : "HTTP " + std::to_string(status))
              << "\n";
    return std::nullopt;
  }
  return std::move(body.text);
}

std::optional<std::vector<ImportedReport>> HttpLiveSource::fetch(
    ReportKind kind, const std::vector<std::string>& stations, EpochSeconds now) {
  // Nothing to ask for is a success, even while the source is resting.
  if (stations.empty()) return std::vector<ImportedReport>{};
  // With a failure at 1000 and a rest of 60 seconds, a call at 1059 is refused and one at 1060
  // asks again. Both report kinds share this rest.
  if (now < skip_until_.load()) return std::nullopt;
  std::vector<ImportedReport> out;
  // 250 stations make three requests, of 100, 100 and 50.
  for (std::size_t start = 0; start < stations.size(); start += kStationsPerRequest) {
    // Station codes are validated upper-case letters and digits, so they need no escaping.
    std::string ids;
    for (std::size_t i = start; i < stations.size() && i < start + kStationsPerRequest; ++i) {
      if (!ids.empty()) ids += ',';
      ids += stations[i];
    }
    const std::string url =
        base_url_ + "/api/data/" + std::string(kind_name(kind)) + "?ids=" + ids + "&format=raw";
    auto text = get(url);
    // One failed batch gives up the whole call, including reports already gathered from earlier
    // batches.
    if (!text) {
      skip_until_ = now + retry_after_.count();
      return std::nullopt;
    }
    // The answer's lines become reports exactly as an imported file's do (is_taf_continuation).
    ReportFile file = read_report_file(*text, now);
    for (auto& r : file.reports)
      if (r.kind == kind) out.push_back(std::move(r));
  }
  return out;
}

}  // namespace crewdesk::weather
