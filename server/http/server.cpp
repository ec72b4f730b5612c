#include "http/server.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/log.hpp"

namespace crewdesk::http {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = net::ip::tcp;

namespace {

/// One I/O thread's own context. A connection stays on one of them for its whole life, and an
/// answer coming back from the worker pool wakes that thread alone: threads sharing one
/// context would wake each other for every answer.
struct IoContext {
  net::io_context context{1};
  // Keeps run() going while the context has no connection.
  net::executor_work_guard<net::io_context::executor_type> guard{context.get_executor()};
};

std::vector<std::unique_ptr<IoContext>> make_io_contexts(unsigned n) {
  std::vector<std::unique_ptr<IoContext>> out;
  for (unsigned i = 0; i < std::max(1u, n); ++i) out.push_back(std::make_unique<IoContext>());
  return out;
}

}  // namespace

struct HttpServer::Impl {
  ServerOptions options;
  Handler handler;
  ErrorResponder errors;
  std::atomic<std::size_t> connections{0};
  std::mutex mutex;
  std::condition_variable stopped_cv;
  bool stop_requested = false;
  bool joined = false;
  std::vector<std::thread> threads;
  // The contexts and everything that holds handlers on them come last, so that the pending
  // sessions they destroy find the members above still alive. The first also runs the
  // acceptor and the signal handler.
  std::vector<std::unique_ptr<IoContext>> io;
  std::atomic<std::size_t> next_io{0};
  std::optional<ssl::context> tls;
  tcp::acceptor acceptor;
  std::optional<net::signal_set> signals;
  net::steady_timer accept_retry;
  // Destroyed before the contexts: work still queued there holds sessions whose streams
  // belong to them.
  net::thread_pool workers;
  net::thread_pool hashing;

  Impl(ServerOptions o, Handler h, ErrorResponder e)
      : options(std::move(o)),
        handler(std::move(h)),
        errors(std::move(e)),
        io(make_io_contexts(options.io_threads)),
        acceptor(net::make_strand(io.front()->context)),
        accept_retry(io.front()->context),
        workers(std::max(1u, options.worker_threads)),
        hashing(std::max(1u, options.hashing_threads)) {}

  /// The pool that runs work placed `where` (not the I/O thread).
  net::thread_pool& pool(RunOn where) {
    return where == RunOn::password_hashing ? hashing : workers;
  }

  /// The context of the next connection, in turn.
  net::io_context& next_context() { return io[next_io++ % io.size()]->context; }
  void request_stop();
  void do_accept();
  void on_accept(beast::error_code ec, tcp::socket socket);
};

namespace {

/// Counts a connection for as long as its session lives.
class ConnectionSlot {
 public:
  explicit ConnectionSlot(std::atomic<std::size_t>& n) : n_(&n) { ++*n_; }
  ~ConnectionSlot() { --*n_; }
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;

 private:
  std::atomic<std::size_t>* n_;
};

bool is_benign(const beast::error_code& ec) {
  return ec == bhttp::error::end_of_stream || ec == net::error::eof ||
         ec == net::error::connection_reset || ec == net::error::operation_aborted ||
         ec == beast::error::timeout || ec == ssl::error::stream_truncated;
}

/// Reads requests and writes answers in turn on one connection. Derived supplies
/// `stream()` and `shutdown()`.
template <class Derived>
class Session {
 public:
  Session(HttpServer::Impl& server, Peer peer)
      : server_(server), slot_(server.connections), peer_(std::move(peer)) {}

 protected:
  Derived& self() { return static_cast<Derived&>(*this); }
  const HttpLimits& limits() const { return server_.options.limits; }

  void do_read() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits().header_bytes));
    parser_->body_limit(limits().body_bytes);
    // The first request of a connection must arrive within the read time-out; later ones
    // may take the idle time-out to start.
    beast::get_lowest_layer(self().stream())
        .expires_after(served_ == 0 ? limits().read_timeout : limits().idle_timeout);
    bhttp::async_read_header(
        self().stream(), buffer_, *parser_,
        beast::bind_front_handler(&Session::on_header, self().shared_from_this()));
  }

  void on_header(beast::error_code ec, std::size_t) {
    if (ec) return fail_read(ec);
    auto& req = parser_->get();
    if (auto len = parser_->content_length(); len && *len > limits().body_bytes)
      return send_error(bhttp::status::payload_too_large, "request body too large", &req);
    beast::get_lowest_layer(self().stream()).expires_after(limits().read_timeout);
    if (beast::iequals(req[bhttp::field::expect], "100-continue")) {
      auto cont = std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_,
                                                                       req.version());
      bhttp::async_write(
          self().stream(), *cont,
          [self = self().shared_from_this(), cont](beast::error_code wec, std::size_t) {
            if (wec) return self->self().shutdown();
            self->read_body();
          });
      return;
    }
    read_body();
  }

  void read_body() {
    bhttp::async_read(self().stream(), buffer_, *parser_,
                      beast::bind_front_handler(&Session::on_read, self().shared_from_this()));
  }

  void fail_read(beast::error_code ec) {
    if (ec == bhttp::error::body_limit)
      // Beast reports the limit once every field has been read, so the header is whole.
      return send_error(bhttp::status::payload_too_large, "request body too large",
                        &parser_->get());
    if (ec == bhttp::error::header_limit)
      return send_error(bhttp::status::request_header_fields_too_large, "request header too large");
    bool parse_error = &ec.category() == &beast::error_code(bhttp::error::bad_target).category();
    if (is_benign(ec) || !parse_error || ec == bhttp::error::partial_message)
      return self().shutdown();
    send_error(bhttp::status::bad_request, "malformed HTTP request");
  }

  void on_read(beast::error_code ec, std::size_t) {
    if (ec) return fail_read(ec);
    ++served_;
    Request req = parser_->release();
    head_ = req.method() == bhttp::verb::head;
    keep_alive_ = req.keep_alive() && served_ < limits().max_requests_per_connection;
    version_ = req.version();
    Work work;
    try {
      work = server_.handler(std::move(req), peer_);
    } catch (const std::exception& e) {
      log::error("handler_failed", {{"what", e.what()}});
      return on_answer(
          server_.errors(bhttp::status::internal_server_error, "internal error", nullptr, peer_));
    }
    if (work.run_on == RunOn::io_thread) return on_answer(answer_of(work));
    // The next request is read only after this answer is written, so answers keep the order
    // of their requests on a pipelined connection.
    auto& pool = server_.pool(work.run_on);
    net::post(pool, [self = self().shared_from_this(), work = std::move(work)] {
      net::post(self->self().stream().get_executor(),
                [self, res = self->answer_of(work)]() mutable { self->on_answer(std::move(res)); });
    });
  }

  Response answer_of(const Work& work) {
    try {
      return work.answer();
    } catch (const std::exception& e) {
      log::error("handler_failed", {{"what", e.what()}});
      return server_.errors(bhttp::status::internal_server_error, "internal error", nullptr, peer_);
    }
  }

  void on_answer(Response res) {
    res.version(version_);
    res.keep_alive(keep_alive_ && res.keep_alive());
    res.prepare_payload();
    if (head_) {
      auto length = res.body().size();
      res.body().clear();
      res.set(bhttp::field::content_length, std::to_string(length));
    }
    write(std::move(res));
  }

  void send_error(bhttp::status status, std::string_view message, const Request* req = nullptr) {
    Response res = server_.errors(status, message, req, peer_);
    res.version(11);
    res.keep_alive(false);
    res.prepare_payload();
    write(std::move(res));
  }

  void write(Response res) {
    auto msg = std::make_shared<Response>(std::move(res));
    beast::get_lowest_layer(self().stream()).expires_after(limits().write_timeout);
    bhttp::async_write(self().stream(), *msg,
                       [self = self().shared_from_this(), msg](beast::error_code ec, std::size_t) {
                         if (ec || !msg->keep_alive()) return self->self().shutdown();
                         self->do_read();
                       });
  }

  HttpServer::Impl& server_;
  ConnectionSlot slot_;
  Peer peer_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::size_t served_ = 0;
  // Of the request being answered.
  bool head_ = false;
  bool keep_alive_ = false;
  unsigned version_ = 11;
};

class PlainSession : public Session<PlainSession>,
                     public std::enable_shared_from_this<PlainSession> {
 public:
  PlainSession(HttpServer::Impl& server, tcp::socket&& socket, Peer peer)
      : Session(server, std::move(peer)), stream_(std::move(socket)) {}

  void run() {
    net::post(stream_.get_executor(),
              beast::bind_front_handler(&PlainSession::do_read, shared_from_this()));
  }
  beast::tcp_stream& stream() { return stream_; }
  void shutdown() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
  }

 private:
  friend class Session<PlainSession>;
  beast::tcp_stream stream_;
};

class TlsSession : public Session<TlsSession>, public std::enable_shared_from_this<TlsSession> {
 public:
  TlsSession(HttpServer::Impl& server, tcp::socket&& socket, ssl::context& ctx, Peer peer)
      : Session(server, std::move(peer)), stream_(std::move(socket), ctx) {}

  void run() {
    net::post(stream_.get_executor(), [self = shared_from_this()] {
      beast::get_lowest_layer(self->stream_).expires_after(self->limits().tls_handshake_timeout);
      self->stream_.async_handshake(ssl::stream_base::server, [self](beast::error_code ec) {
        if (ec) return;  // nothing to answer on a failed handshake
        self->do_read();
      });
    });
  }
  beast::ssl_stream<beast::tcp_stream>& stream() { return stream_; }
  void shutdown() {
    beast::get_lowest_layer(stream_).expires_after(limits().write_timeout);
    stream_.async_shutdown([self = shared_from_this()](beast::error_code) {});
  }

 private:
  friend class Session<TlsSession>;
  beast::ssl_stream<beast::tcp_stream> stream_;
};

}  // namespace

void HttpServer::Impl::do_accept() {
  acceptor.async_accept(net::make_strand(next_context()),
                        beast::bind_front_handler(&Impl::on_accept, this));
}

void HttpServer::Impl::on_accept(beast::error_code ec, tcp::socket socket) {
  if (ec == net::error::operation_aborted) return;
  if (ec) {
    // Typically out of file descriptors: back off briefly instead of spinning.
    log::warn("accept_failed", {{"error", ec.message()}});
    accept_retry.expires_after(std::chrono::milliseconds(50));
    accept_retry.async_wait([this](beast::error_code wec) {
      if (!wec) do_accept();
    });
    return;
  }
  if (connections.load() >= options.limits.max_connections) {
    beast::error_code ignored;
    socket.close(ignored);
    return do_accept();
  }
  beast::error_code pec;
  auto remote = socket.remote_endpoint(pec);
  Peer peer{pec ? std::string() : remote.address().to_string(), tls.has_value()};
  if (tls)
    std::make_shared<TlsSession>(*this, std::move(socket), *tls, std::move(peer))->run();
  else
    std::make_shared<PlainSession>(*this, std::move(socket), std::move(peer))->run();
  do_accept();
}

void HttpServer::Impl::request_stop() {
  {
    std::lock_guard lock(mutex);
    if (stop_requested) return;
    stop_requested = true;
  }
  net::post(acceptor.get_executor(), [this] {
    beast::error_code ec;
    acceptor.close(ec);
  });
  for (auto& c : io) {
    c->guard.reset();
    c->context.stop();
  }
  stopped_cv.notify_all();
}

HttpServer::HttpServer(ServerOptions options, Handler handler, ErrorResponder errors)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(handler), std::move(errors))) {
  auto& o = impl_->options;
  if (!o.tls_certificate.empty()) {
    auto& ctx = impl_->tls.emplace(ssl::context::tls_server);
    ctx.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                    ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                    ssl::context::single_dh_use);
    beast::error_code ec;
    ctx.use_certificate_chain_file(o.tls_certificate.string(), ec);
    if (ec)
      throw std::system_error(ec, "cannot load the TLS certificate " + o.tls_certificate.string());
    ctx.use_private_key_file(o.tls_private_key.string(), ssl::context::pem, ec);
    if (ec)
      throw std::system_error(ec, "cannot load the TLS private key " + o.tls_private_key.string());
  }
  beast::error_code ec;
  auto address =
      net::ip::make_address(o.listen.host == "localhost" ? "127.0.0.1" : o.listen.host, ec);
  if (ec) throw std::system_error(ec, "not an IP address: " + o.listen.host);
  tcp::endpoint endpoint(address, o.listen.port);
  auto& a = impl_->acceptor;
  a.open(endpoint.protocol(), ec);
  if (!ec) a.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(endpoint, ec);
  if (!ec) a.listen(net::socket_base::max_listen_connections, ec);
  if (ec) throw std::system_error(ec, "cannot listen on " + o.listen.to_string());
}

HttpServer::~HttpServer() {
  stop();
}

std::uint16_t HttpServer::port() const {
  return impl_->acceptor.local_endpoint().port();
}

void HttpServer::start() {
  impl_->do_accept();
  for (auto& c : impl_->io)
    impl_->threads.emplace_back([context = &c->context] { context->run(); });
}

void HttpServer::stop() {
  impl_->request_stop();
  wait();
}

void HttpServer::wait() {
  std::unique_lock lock(impl_->mutex);
  impl_->stopped_cv.wait(lock, [&] { return impl_->stop_requested; });
  if (impl_->joined) return;
  impl_->joined = true;
  lock.unlock();
  for (auto& t : impl_->threads)
    if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
  // Work already running finishes (its answer goes nowhere); queued work is dropped.
  for (auto* pool : {&impl_->workers, &impl_->hashing}) {
    pool->stop();
    pool->join();
  }
}

void HttpServer::stop_on_signals() {
  auto& s = impl_->signals.emplace(impl_->io.front()->context, SIGINT, SIGTERM);
  s.async_wait([this](beast::error_code ec, int) {
    if (!ec) impl_->request_stop();
  });
}

}  // namespace crewdesk::http
