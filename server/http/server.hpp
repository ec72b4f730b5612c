// The HTTP/1.1 listener and its sessions (plain or TLS): keep-alive, time-outs, header and
// body limits, a connection limit. It knows nothing of the service behind the handler.
#pragma once

#include <boost/beast/http.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/settings.hpp"

namespace crewdesk::http {

namespace bhttp = boost::beast::http;

/// A request with its whole body in memory (bounded by the body limit).
using Request = bhttp::request<bhttp::string_body>;
/// A response with its whole body in memory.
using Response = bhttp::response<bhttp::string_body>;

/// Facts about the connection a request came on.
struct Peer {
  std::string address;
  bool tls = false;
};

/// Answers one request; may block (storage, password hashing). Must not throw, but a
/// throw is caught and answered with 500.
using Handler = std::function<Response(Request& request, const Peer& peer)>;

/// Builds the answer for a failure found by the transport itself (413, 431, 400, 500),
/// so that those answers carry the same body format and headers as the service's own.
/// `request` is the request's header when it was read whole, else null.
using ErrorResponder = std::function<Response(bhttp::status status, std::string_view message,
                                              const Request* request, const Peer& peer)>;

/// Where and how to listen.
struct ServerOptions {
  ListenAddress listen;
  HttpLimits limits;
  std::filesystem::path tls_certificate;  // both empty = plain HTTP
  std::filesystem::path tls_private_key;
  unsigned threads = 1;
};

/// A listener running on its own pool of threads.
class HttpServer {
 public:
  /// Binds at once (throws std::system_error with a clear message when it cannot).
  HttpServer(ServerOptions options, Handler handler, ErrorResponder errors);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  /// The bound port (useful when listening on port 0).
  std::uint16_t port() const;
  /// Starts accepting and the worker threads; returns at once.
  void start();
  /// Stops accepting, closes connections and joins the threads. Idempotent.
  void stop();
  /// Blocks until stop() has run (from another thread or a signal handler's strand).
  void wait();
  /// Stops when SIGINT or SIGTERM arrives (for the serve command).
  void stop_on_signals();

  /// The listener's state (defined in server.cpp; public only so its sessions can name it).
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace crewdesk::http
