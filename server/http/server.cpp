#include "http/server.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <condition_variable>
#include <functional>
#include <limits>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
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

/// A moment on the steady clock, as a number the registry can compare atomically.
using Ticks = std::chrono::steady_clock::rep;
/// A connection's waiting time while it handles a request: it never counts as waiting.
constexpr Ticks kBusy = std::numeric_limits<Ticks>::max();

Ticks now_ticks() {
  return std::chrono::steady_clock::now().time_since_epoch().count();
}

/// How long an answer may wait to be written while the answers in flight hold more memory
/// than their limit before its connection may be closed to free it: a client that stopped
/// reading must not keep every other connection from reading its next request.
constexpr std::chrono::milliseconds kStalledWriteTime{2000};

/// How long a closing connection goes on reading (and dropping) what the client still sends,
/// so that the answer before the close reaches the client rather than a reset.
constexpr std::chrono::milliseconds kLingerTime{1000};
/// Bytes read at a time while lingering.
constexpr std::size_t kLingerReadBytes = 4096;
/// Descriptors kept beyond two per connection (a socket and a file being sent): the database,
/// the logs, the listener, the worker pool's files.
constexpr rlim_t kSpareDescriptors = 256;

/// The unit of the per-address limit: an IPv4 address (also when it arrives mapped into IPv6),
/// or the /64 network of an IPv6 address, since one host commonly holds a whole /64.
std::string address_key(const net::ip::address& address) {
  if (address.is_v4()) return address.to_string();
  const auto v6 = address.to_v6();
  if (v6.is_v4_mapped()) return net::ip::make_address_v4(net::ip::v4_mapped, v6).to_string();
  auto bytes = v6.to_bytes();
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return net::ip::address_v6(bytes).to_string() + "/64";
}

/// Lets the process hold the descriptors `max_connections` need, as far as its hard limit
/// allows: below it, accepting fails for everyone long before the connection limit is reached.
void raise_descriptor_limit(std::size_t max_connections) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t wanted = 2 * static_cast<rlim_t>(max_connections) + kSpareDescriptors;
  if (limit.rlim_cur >= wanted) return;
  const rlim_t before = limit.rlim_cur;
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
  if (limit.rlim_cur > before) ::setrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < wanted)
    log::warn("open_files_limit", {{"limit", static_cast<std::uint64_t>(limit.rlim_cur)},
                                   {"wanted", static_cast<std::uint64_t>(wanted)},
                                   {"max_connections", max_connections}});
}

/// One connection as the registry sees it; its session sets the state on its own thread.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  explicit Connection(std::string address_key) : address_key_(std::move(address_key)) {}
  virtual ~Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  /// Closes the connection, on its own thread, if it still waits for a request then.
  virtual void close_for_room() = 0;
  /// Closes the connection, on its own thread, if it is still writing the answer it began
  /// writing at `since`.
  virtual void close_stalled(Ticks since) = 0;

  const std::string& address_key() const { return address_key_; }

  /// Since when it waits for a request (accepted, kept alive, dribbling a request that is not
  /// whole yet, lingering at its close); kBusy while it handles one.
  std::atomic<Ticks> waiting_since{now_ticks()};
  /// Since when the answer being written is being written; kBusy while none is.
  std::atomic<Ticks> writing_since{kBusy};
  /// Memory the answer being written holds (counted in AnswerMemory).
  std::atomic<std::size_t> holding{0};
  /// Chosen to be closed for room (never chosen twice).
  std::atomic<bool> evicting{false};
  /// Its place in the registry; the registry's mutex guards it.
  std::list<Connection*>::iterator position;

 private:
  std::string address_key_;
};

/// The open connections, by client address, within the connection limits.
class ConnectionRegistry {
 public:
  ConnectionRegistry(std::size_t max_total, std::size_t max_per_address)
      : max_total_(max_total), max_per_address_(max_per_address) {}

  /// Counts `c` in. When its address or the server is full, the connection (of that address,
  /// or of any) that has waited longest for a request is closed to make room; when none
  /// waits, `c` is refused (false).
  bool admit(Connection& c) {
    std::shared_ptr<Connection> victim;
    {
      std::lock_guard lock(mutex_);
      auto& list = by_address_[c.address_key()];
      if (list.size() >= max_per_address_ || total_ >= max_total_) {
        victim =
            list.size() >= max_per_address_ ? longest_waiting(list) : longest_waiting_anywhere();
        if (!victim) {
          if (list.empty()) by_address_.erase(c.address_key());
          return false;
        }
        victim->evicting.store(true, std::memory_order_relaxed);
      }
      c.position = list.insert(list.end(), &c);
      ++total_;
    }
    if (victim) victim->close_for_room();
    return true;
  }

  /// Counts an admitted connection out.
  void remove(Connection& c) {
    std::lock_guard lock(mutex_);
    auto it = by_address_.find(c.address_key());
    it->second.erase(c.position);
    if (it->second.empty()) by_address_.erase(it);
    --total_;
  }

  /// Open connections and those writing an answer.
  std::pair<std::size_t, std::size_t> counts() const {
    std::lock_guard lock(mutex_);
    std::size_t writing = 0;
    for (const auto& [key, list] : by_address_)
      for (const auto* c : list)
        writing += c->writing_since.load(std::memory_order_relaxed) != kBusy ? 1 : 0;
    return {total_, writing};
  }

  /// Closes the connections whose answer has been being written since before `before`,
  /// oldest first, until those closed hold at least `excess` bytes.
  void close_stalled_writers(Ticks before, std::size_t excess) {
    std::vector<std::pair<Ticks, std::shared_ptr<Connection>>> stalled;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [key, list] : by_address_)
        for (auto* c : list) {
          const Ticks since = c->writing_since.load(std::memory_order_relaxed);
          if (since >= before || c->holding.load(std::memory_order_relaxed) == 0) continue;
          if (auto alive = c->weak_from_this().lock())
            stalled.emplace_back(since, std::move(alive));
        }
    }
    std::sort(stalled.begin(), stalled.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t freed = 0;
    for (auto& [since, c] : stalled) {
      if (freed >= excess) break;
      freed += c->holding.load(std::memory_order_relaxed);
      c->close_stalled(since);
    }
  }

 private:
  using List = std::list<Connection*>;

  static std::shared_ptr<Connection> longest_waiting(const List& list) {
    std::shared_ptr<Connection> best;
    Ticks best_since = kBusy;
    for (auto* c : list) {
      const Ticks since = c->waiting_since.load(std::memory_order_relaxed);
      if (since >= best_since || c->evicting.load(std::memory_order_relaxed)) continue;
      // Null while its session is being destroyed: it is leaving anyway.
      if (auto alive = c->weak_from_this().lock()) {
        best = std::move(alive);
        best_since = since;
      }
    }
    return best;
  }

  std::shared_ptr<Connection> longest_waiting_anywhere() const {
    std::shared_ptr<Connection> best;
    for (const auto& [key, list] : by_address_) {
      auto candidate = longest_waiting(list);
      if (candidate && (!best || candidate->waiting_since.load(std::memory_order_relaxed) <
                                     best->waiting_since.load(std::memory_order_relaxed)))
        best = std::move(candidate);
    }
    return best;
  }

  const std::size_t max_total_;
  const std::size_t max_per_address_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, List> by_address_;
  std::size_t total_ = 0;
};

/// The bytes that answers being written hold in memory, against their limit. Over the limit,
/// connections wait before reading their next request until the bytes drain.
class AnswerMemory {
 public:
  explicit AnswerMemory(std::size_t limit) : limit_(limit) {}

  void hold(std::size_t n) { held_.fetch_add(n, std::memory_order_relaxed); }
  void release(std::size_t n) {
    const std::size_t before = held_.fetch_sub(n, std::memory_order_acq_rel);
    if (before > limit_ && before - n <= limit_) wake();
  }
  bool over() const { return held_.load(std::memory_order_relaxed) > limit_; }
  std::size_t held() const { return held_.load(std::memory_order_relaxed); }
  std::size_t limit() const { return limit_; }

  /// Keeps `resume` until the bytes are under the limit; false (and `resume` dropped) when
  /// they already are.
  bool wait(std::function<void()> resume) {
    std::lock_guard lock(mutex_);
    if (!over()) return false;
    waiters_.push_back(std::move(resume));
    return true;
  }
  std::size_t waiting() const {
    std::lock_guard lock(mutex_);
    return waiters_.size();
  }
  /// Forgets the waiting connections (at the server's end, while their contexts still exist).
  void drop_waiters() {
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(waiters_);
  }

 private:
  void wake() {
    std::vector<std::function<void()>> woken;
    {
      std::lock_guard lock(mutex_);
      woken.swap(waiters_);
    }
    for (auto& resume : woken) resume();
  }

  const std::size_t limit_;
  std::atomic<std::size_t> held_{0};
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> waiters_;
};

}  // namespace

struct HttpServer::Impl {
  ServerOptions options;
  Handler handler;
  ErrorResponder errors;
  ConnectionRegistry registry;
  AnswerMemory memory;
  // Bytes of the buffers that files being sent are read into (at most kFileChunkBytes each).
  std::atomic<std::size_t> file_buffers{0};
  std::uint16_t port = 0;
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
        registry(options.limits.max_connections, options.limits.max_connections_per_address),
        memory(options.limits.answer_bytes_in_flight),
        io(make_io_contexts(options.io_threads)),
        acceptor(net::make_strand(io.front()->context)),
        accept_retry(io.front()->context),
        workers(std::max(1u, options.worker_threads)),
        hashing(std::max(1u, options.hashing_threads)) {}
  // The sessions waiting for memory go while their contexts are still there.
  ~Impl() { memory.drop_waiters(); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  /// The pool that runs work placed `where` (not the I/O thread).
  net::thread_pool& pool(RunOn where) {
    return where == RunOn::password_hashing ? hashing : workers;
  }

  /// The context of the next connection, in turn.
  net::io_context& next_context() { return io[next_io++ % io.size()]->context; }
  /// Over the memory limit, closes the connections whose answers have waited longest to be
  /// written (past kStalledWriteTime), as many as it takes to come under it.
  void free_stalled_answers() {
    const std::size_t held = memory.held();
    if (held <= memory.limit()) return;
    const auto stalled =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(kStalledWriteTime);
    registry.close_stalled_writers(now_ticks() - stalled.count(), held - memory.limit());
  }
  void request_stop();
  void do_accept();
  void on_accept(beast::error_code ec, tcp::socket socket);
};

namespace {

bool is_benign(const beast::error_code& ec) {
  return ec == bhttp::error::end_of_stream || ec == net::error::eof ||
         ec == net::error::connection_reset || ec == net::error::operation_aborted ||
         ec == beast::error::timeout || ec == ssl::error::stream_truncated;
}

/// tchar of RFC 9110 §5.6.2: the letters of a token such as a transfer coding's name.
bool is_token(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

/// Why the body of a request could be delimited in more than one way, which a proxy in front
/// of the server might read differently (request smuggling); nullopt when it cannot.
struct FramingProblem {
  bhttp::status status;
  std::string_view message;
};

std::optional<FramingProblem> framing_problem(const Request& req) {
  const auto [first, last] = req.equal_range(bhttp::field::transfer_encoding);
  if (first == last) return std::nullopt;
  // RFC 9112 §6.1 and §6.3: Transfer-Encoding from an HTTP/1.0 client, or beside a
  // Content-Length, is faulty framing; a final coding other than chunked leaves the length
  // unknown.
  if (req.version() < 11)
    return FramingProblem{bhttp::status::bad_request, "Transfer-Encoding in an HTTP/1.0 request"};
  if (req.find(bhttp::field::content_length) != req.end())
    return FramingProblem{bhttp::status::bad_request,
                          "a request with both Transfer-Encoding and Content-Length"};
  std::size_t codings = 0;
  bool chunked_last = false, chunked_before = false;
  for (auto it = first; it != last; ++it) {
    std::string_view rest = it->value();
    for (;;) {
      const auto comma = rest.find(',');
      auto item = rest.substr(0, comma);
      while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
      while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
      // Empty list elements are allowed and mean nothing (RFC 9110 §5.6.1).
      if (!item.empty()) {
        if (!is_token(item))
          return FramingProblem{bhttp::status::bad_request, "malformed Transfer-Encoding"};
        chunked_before = chunked_before || chunked_last;
        chunked_last = beast::iequals(item, "chunked");
        ++codings;
      }
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  if (codings == 0 || !chunked_last || chunked_before)
    return FramingProblem{bhttp::status::bad_request,
                          "Transfer-Encoding must end in chunked, applied once"};
  if (codings > 1)
    return FramingProblem{bhttp::status::not_implemented,
                          "no transfer coding other than chunked is supported"};
  return std::nullopt;
}

/// An answer on its way out, with the memory it holds counted until it is written or dropped.
struct Outgoing {
  Outgoing(Response r, AnswerMemory& m, std::atomic<std::size_t>& buffers)
      : message(std::move(r)), memory(&m), file_buffers(&buffers) {
    held = message.body().text_bytes();
    buffer = message.body().buffer_bytes();
    memory->hold(held);
    if (buffer != 0) file_buffers->fetch_add(buffer, std::memory_order_relaxed);
  }
  ~Outgoing() { release(); }
  Outgoing(const Outgoing&) = delete;
  Outgoing& operator=(const Outgoing&) = delete;
  void release() {
    if (memory == nullptr) return;
    memory->release(held);
    if (buffer != 0) file_buffers->fetch_sub(buffer, std::memory_order_relaxed);
    memory = nullptr;
  }

  Response message;
  AnswerMemory* memory;
  std::atomic<std::size_t>* file_buffers;
  std::size_t held = 0;
  std::size_t buffer = 0;
};

/// Reads requests and writes answers in turn on one connection. Derived supplies `stream()`,
/// `shutdown()` and `close_now()`.
template <class Derived>
class Session : public Connection {
 public:
  Session(HttpServer::Impl& server, Peer peer, std::string address_key)
      : Connection(std::move(address_key)), server_(server), peer_(std::move(peer)) {}
  ~Session() override {
    if (admitted_) server_.registry.remove(*this);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  /// Counts the connection in; false when the limits leave no room for it.
  bool admit() {
    admitted_ = server_.registry.admit(*this);
    return admitted_;
  }

  void close_for_room() override {
    net::post(self().stream().get_executor(), [self = shared()] {
      if (self->waiting_since.load(std::memory_order_relaxed) == kBusy) {
        // It took up a request meanwhile: it may be chosen again once it waits.
        self->evicting.store(false, std::memory_order_relaxed);
        return;
      }
      self->self().close_now();
    });
  }

  void close_stalled(Ticks since) override {
    net::post(self().stream().get_executor(), [self = shared(), since] {
      if (self->writing_since.load(std::memory_order_relaxed) == since) self->self().close_now();
    });
  }

 protected:
  Derived& self() { return static_cast<Derived&>(*this); }
  std::shared_ptr<Derived> shared() {
    return std::static_pointer_cast<Derived>(this->shared_from_this());
  }
  const HttpLimits& limits() const { return server_.options.limits; }

  /// Reads the next request unless the answers in flight hold too much memory; then it reads
  /// once they have drained, and meanwhile frees the memory that clients which stopped reading
  /// hold (see kStalledWriteTime).
  void read_next() {
    if (server_.memory.over()) {
      server_.free_stalled_answers();
      if (wait_for_memory()) return;
    }
    do_read();
  }

  bool wait_for_memory() {
    waiting_for_memory_ = true;
    // The memory's list of waiters must not keep a connection that closed meanwhile alive.
    const bool waits = server_.memory.wait([weak = std::weak_ptr<Derived>(shared())] {
      if (auto self = weak.lock())
        net::post(self->self().stream().get_executor(), [self] { self->resume_reading(); });
    });
    if (!waits) {
      waiting_for_memory_ = false;
      return false;
    }
    // Answers that stall only later are freed when this looks again.
    if (!retry_) retry_.emplace(self().stream().get_executor());
    retry_->expires_after(kStalledWriteTime);
    retry_->async_wait([self = shared()](beast::error_code ec) {
      if (!ec) self->resume_reading();
    });
    return true;
  }

  // Called by the memory's wake-up and by the retry timer, whichever comes first.
  void resume_reading() {
    if (!waiting_for_memory_) return;
    waiting_for_memory_ = false;
    retry_->cancel();
    read_next();
  }

  void do_read() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits().header_bytes));
    parser_->body_limit(limits().body_bytes);
    // The first request of a connection must arrive within the read time-out; later ones
    // may take the idle time-out to start.
    beast::get_lowest_layer(self().stream())
        .expires_after(served_ == 0 ? limits().read_timeout : limits().idle_timeout);
    bhttp::async_read_header(self().stream(), buffer_, *parser_,
                             beast::bind_front_handler(&Session::on_header, shared()));
  }

  void on_header(beast::error_code ec, std::size_t) {
    if (ec) return fail_read(ec);
    auto& req = parser_->get();
    if (const auto problem = framing_problem(req))
      return send_error(problem->status, problem->message, &req);
    if (auto len = parser_->content_length(); len && *len > limits().body_bytes)
      return send_error(bhttp::status::payload_too_large, "request body too large", &req);
    beast::get_lowest_layer(self().stream()).expires_after(limits().read_timeout);
    if (beast::iequals(req[bhttp::field::expect], "100-continue")) {
      auto cont = std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_,
                                                                       req.version());
      bhttp::async_write(self().stream(), *cont,
                         [self = shared(), cont](beast::error_code wec, std::size_t) {
                           if (wec) return self->self().shutdown();
                           self->read_body();
                         });
      return;
    }
    read_body();
  }

  void read_body() {
    bhttp::async_read(self().stream(), buffer_, *parser_,
                      beast::bind_front_handler(&Session::on_read, shared()));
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
    // A whole request: from here until its answer is written, the connection is not idle.
    waiting_since.store(kBusy, std::memory_order_relaxed);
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
    // of their requests on a pipelined connection, and a connection holds one answer at most.
    auto& pool = server_.pool(work.run_on);
    net::post(pool, [self = shared(), work = std::move(work)] {
      net::post(self->self().stream().get_executor(),
                [self, res = self->answer_of(work)]() mutable { self->on_answer(std::move(res)); });
    });
  }

  Response answer_of(const Work& work) {
    try {
      auto res = work.answer();
      read_small_file_whole(res);
      return res;
    } catch (const std::exception& e) {
      log::error("handler_failed", {{"what", e.what()}});
      return server_.errors(bhttp::status::internal_server_error, "internal error", nullptr, peer_);
    }
  }

  // See kWholeFileBytes. Run where the answer was computed (the worker, for files); workers
  // deciding at once may pass the bound by a file each at most.
  void read_small_file_whole(Response& res) const {
    const auto* file = res.body().file();
    if (file == nullptr || head_ || file->size() > kWholeFileBytes) return;
    if (server_.memory.held() + file->size() > server_.memory.limit()) return;
    res.body().read_whole();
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
    auto out = std::make_shared<Outgoing>(std::move(res), server_.memory, server_.file_buffers);
    holding.store(out->held, std::memory_order_relaxed);
    writing_since.store(now_ticks(), std::memory_order_relaxed);
    beast::get_lowest_layer(self().stream()).expires_after(limits().write_timeout);
    bhttp::async_write(self().stream(), out->message,
                       [self = shared(), out](beast::error_code ec, std::size_t) {
                         // Waiting from now on, before it stops counting as writing.
                         self->waiting_since.store(now_ticks(), std::memory_order_relaxed);
                         self->holding.store(0, std::memory_order_relaxed);
                         self->writing_since.store(kBusy, std::memory_order_relaxed);
                         out->release();
                         if (ec || !out->message.keep_alive()) return self->self().shutdown();
                         self->read_next();
                       });
  }

  HttpServer::Impl& server_;
  Peer peer_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::size_t served_ = 0;
  bool admitted_ = false;
  bool waiting_for_memory_ = false;
  std::optional<net::steady_timer> retry_;
  // Of the request being answered.
  bool head_ = false;
  bool keep_alive_ = false;
  unsigned version_ = 11;
};

class PlainSession : public Session<PlainSession> {
 public:
  PlainSession(HttpServer::Impl& server, tcp::socket&& socket, Peer peer, std::string key)
      : Session(server, std::move(peer), std::move(key)), stream_(std::move(socket)) {}

  void run() {
    net::post(stream_.get_executor(),
              beast::bind_front_handler(&PlainSession::read_next, shared()));
  }
  beast::tcp_stream& stream() { return stream_; }
  void shutdown() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    if (ec) return;
    stream_.expires_after(kLingerTime);
    linger();
  }
  void close_now() { stream_.close(); }

 private:
  friend class Session<PlainSession>;

  // Drops what the client still sends until it closes or the linger time ends.
  void linger() {
    stream_.async_read_some(buffer_.prepare(kLingerReadBytes),
                            [self = shared()](beast::error_code ec, std::size_t) {
                              if (!ec) self->linger();
                            });
  }

  beast::tcp_stream stream_;
};

class TlsSession : public Session<TlsSession> {
 public:
  TlsSession(HttpServer::Impl& server, tcp::socket&& socket, ssl::context& ctx, Peer peer,
             std::string key)
      : Session(server, std::move(peer), std::move(key)), stream_(std::move(socket), ctx) {}

  void run() {
    net::post(stream_.get_executor(), [self = shared()] {
      beast::get_lowest_layer(self->stream_).expires_after(self->limits().tls_handshake_timeout);
      self->stream_.async_handshake(ssl::stream_base::server, [self](beast::error_code ec) {
        if (ec) return;  // nothing to answer on a failed handshake
        self->read_next();
      });
    });
  }
  beast::ssl_stream<beast::tcp_stream>& stream() { return stream_; }
  void shutdown() {
    beast::get_lowest_layer(stream_).expires_after(limits().write_timeout);
    stream_.async_shutdown([self = shared()](beast::error_code) {});
  }
  void close_now() { beast::get_lowest_layer(stream_).close(); }

 private:
  friend class Session<TlsSession>;
  beast::ssl_stream<beast::tcp_stream> stream_;
};

/// Starts a session when the connection limits leave room for it, else drops the connection.
template <class S, class... Args>
void start_session(Args&&... args) {
  auto session = std::make_shared<S>(std::forward<Args>(args)...);
  if (session->admit()) session->run();
}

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
  beast::error_code pec;
  const auto remote = socket.remote_endpoint(pec);
  if (pec) {
    // The client has gone already.
    socket.close(pec);
    return do_accept();
  }
  Peer peer{remote.address().to_string(), tls.has_value(), port};
  auto key = address_key(remote.address());
  if (tls)
    start_session<TlsSession>(*this, std::move(socket), *tls, std::move(peer), std::move(key));
  else
    start_session<PlainSession>(*this, std::move(socket), std::move(peer), std::move(key));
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
  impl_->port = a.local_endpoint().port();
  raise_descriptor_limit(o.limits.max_connections);
}

HttpServer::~HttpServer() {
  stop();
}

std::uint16_t HttpServer::port() const {
  return impl_->port;
}

TransportStats HttpServer::stats() const {
  const auto [connections, writing] = impl_->registry.counts();
  return TransportStats{connections, writing, impl_->memory.held(),
                        impl_->file_buffers.load(std::memory_order_relaxed),
                        impl_->memory.waiting()};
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
