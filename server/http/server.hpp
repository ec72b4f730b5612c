// The HTTP/1.1 listener and its sessions (plain or TLS): keep-alive, time-outs, header and
// body limits, message framing, connection limits (in all and per client address, making room
// by closing the connections that wait longest for a request), a bound on the answer bytes in
// flight, and the threads: sessions read and write on the I/O threads and hand each request's
// work to where it is to run (inline or the worker pool), resuming on their strand with the
// answer. It knows nothing of the service behind the handler.
#pragma once

#include <boost/beast/http.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/settings.hpp"
#include "http/answer_body.hpp"

namespace crewdesk::http {

namespace bhttp = boost::beast::http;

/// A request with its whole body in memory (bounded by the body limit).
using Request = bhttp::request<bhttp::string_body>;
/// A response: its body is text, shared bytes or a file streamed from disk (see Payload).
using Response = bhttp::response<AnswerBody>;

/// Facts about the connection a request came on.
struct Peer {
  std::string address;
  bool tls = false;
  /// The server's port the connection came to.
  std::uint16_t port = 0;
};

/// Where the work for one request runs. A dedicated pool is one more value here, one more
/// thread count in ServerOptions and one more pool in server.cpp.
enum class RunOn {
  io_thread,  ///< at once on the connection's I/O thread: only answers from memory, never blocking
  workers,    ///< the worker pool: anything that may block (storage, files, tile building)
  /// The small pool of password hashing (sign-in, registration), so that a queue of sign-ins
  /// never delays other routes and no worker waits for a hashing slot.
  password_hashing,
};

/// The work that answers one request, and where it runs.
struct Work {
  RunOn run_on = RunOn::workers;
  /// Computes the answer; must not throw (a throw is answered with 500).
  std::function<Response()> answer;
};

/// Takes one request on its connection's I/O thread and says how it is answered. Must not
/// block: whatever may block belongs in `Work::answer` on the worker pool.
using Handler = std::function<Work(Request&& request, const Peer& peer)>;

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
  /// Threads that read and write the connections.
  unsigned io_threads = 1;
  /// Threads of the worker pool.
  unsigned worker_threads = 1;
  /// Threads of the password hashing pool.
  unsigned hashing_threads = 1;
};

/// What the transport holds at one moment.
struct TransportStats {
  /// Open connections.
  std::size_t connections = 0;
  /// Connections writing an answer.
  std::size_t writing = 0;
  /// Bytes of the text of the answers being written (bounded by
  /// `limits.answer_bytes_in_flight`; shared cache entries and files are not counted).
  std::size_t answer_bytes = 0;
  /// Bytes of the buffers that the files being sent are read into.
  std::size_t file_buffer_bytes = 0;
  /// Connections that wait for those bytes to fall under the limit before reading on.
  std::size_t waiting_for_memory = 0;
};

/// A listener running on its own I/O threads, with its worker pool.
class HttpServer {
 public:
  /// Binds at once (throws std::system_error with a clear message when it cannot).
  HttpServer(ServerOptions options, Handler handler, ErrorResponder errors);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  /// The bound port (useful when listening on port 0).
  std::uint16_t port() const;
  /// Starts accepting, the I/O threads and the pools; returns at once.
  void start();
  /// Stops accepting, closes connections, lets running work finish and joins every thread.
  /// Idempotent.
  void stop();
  /// Blocks until stop() has run (from another thread or a signal handler's strand).
  void wait();
  /// Stops when SIGINT or SIGTERM arrives (for the serve command).
  void stop_on_signals();
  /// What the connections hold now (for the tests and for looking at a running server).
  TransportStats stats() const;

  /// The listener's state (defined in server.cpp; public only so its sessions can name it).
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace crewdesk::http
