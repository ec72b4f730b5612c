// A canned-response HTTP server on 127.0.0.1 for the update and service tests.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace crewdesk::host::testing {

/// A canned HTTP response.
struct CannedResponse {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
};

/// A one-thread HTTP/1.1 server on 127.0.0.1 with a port chosen by the system; it answers
/// GET requests by path from canned responses (404 otherwise) and closes each connection.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::map<std::string, CannedResponse> routes);
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer();

  /// "http://127.0.0.1:<port>" followed by `path`.
  std::string url(const std::string& path) const;
  /// The raw head (request line and headers) of every request so far.
  std::vector<std::string> request_heads() const;

 private:
  void serve();

  int listener_ = -1;
  int port_ = 0;
  std::map<std::string, CannedResponse> routes_;
  mutable std::mutex mutex_;
  std::vector<std::string> heads_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

/// A loopback port with nothing listening on it.
int closed_port();

}  // namespace crewdesk::host::testing
