/*
 * Serves canned HTTP responses to tests from a background thread. The constructor binds, listens
 * and then starts serve, which takes one connection at a time: it reads the request head, records
 * it, looks up the path and writes the response. The recorded heads are shared with the test
 * thread under a mutex, and an atomic flag, checked between connections, ends the loop.
 * closed_port uses the same binding step to obtain a port that refuses connections.
 */
#include "loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace crewdesk::host::testing {
namespace {

// Bounds how long an idle server takes to notice stopping_, and so how long its destructor waits.
constexpr int kPollIntervalMs = 50;

// Returns a bound socket that is not yet listening, owned by the caller, and stores the port in
// host byte order. A failure to create or bind the socket throws.
int bind_loopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    throw std::runtime_error("bind failed");
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

std::string reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

LoopbackServer::LoopbackServer(std::map<std::string, CannedResponse> routes)
    : routes_(std::move(routes)) {
  listener_ = bind_loopback(port_);
  ::listen(listener_, 16);
  // Started last, since serve uses listener_ at once. The socket already listens, so a test can
  // connect as soon as the constructor returns.
  thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
  // The order matters: the flag ends the loop, join waits for it, and only then may the socket be
  // closed, because serve polls it until it returns.
  stopping_ = true;
  thread_.join();
  ::close(listener_);
}

std::string LoopbackServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Returns a copy taken under the lock, as the server thread may append while the test reads.
std::vector<std::string> LoopbackServer::request_heads() const {
  std::lock_guard lock(mutex_);
  return heads_;
}

void LoopbackServer::serve() {
  while (!stopping_) {
    pollfd pfd{listener_, POLLIN, 0};
    // A timeout or an error goes back to the loop condition, where stopping_ is checked.
    if (::poll(&pfd, 1, kPollIntervalMs) <= 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::string head;
    char buffer[4096];
    // A head may arrive in several pieces, so the search covers everything received so far and
    // finds a blank line split across two reads.
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t first_space = head.find(' ');
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4. A
    // query string stays part of the path and must appear in the route key.
    const std::size_t second_space = head.find(' ', first_space + 1);
    const std::string path = first_space == std::string::npos
                                 ? ""
                                 : head.substr(first_space + 1, second_space - first_space - 1);
    {
      std::lock_guard lock(mutex_);
      // Recorded before the response goes out, so a client that has its answer will find its
      // request in request_heads.
      heads_.push_back(head.substr(0, head.find("\r\n\r\n")));
    }
    const auto it = routes_.find(path);
    const CannedResponse response =
        it == routes_.end() ? CannedResponse{404, "not found", "text/plain"} : it->second;
    std::string out =
        "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
    // A 204 response has no body, so the headers that describe one are left out too.
    if (response.status != 204) {
      out += "Content-Type: " + response.content_type +
             "\r\nContent-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    out += "Connection: close\r\n\r\n";
    if (response.status != 204) out += response.body;
    // send may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
    // hung up into an error return instead of a SIGPIPE that would end the test process.
    for (std::size_t sent = 0; sent < out.size();) {
      const ssize_t n = ::send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::close(client);
  }
}

int closed_port() {
  int port = 0;
  const int fd = bind_loopback(port);
  ::close(fd);  // bound, never listened on, then released: connections are refused
  return port;
}

}  // namespace crewdesk::host::testing
