// A loopback HTTP upstream for tests: answers every connection with one fixed response, keeps
// the last request line, and can hold its answers until released. Header-only, so that test
// programs that do not link the server's test support can use it too.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace crewdesk::testing {

class StubUpstream {
 public:
  /// Whether answers wait for `release()`.
  enum class Answers { at_once, held };

  explicit StubUpstream(std::string response, Answers answers = Answers::at_once)
      : response_(std::move(response)), released_(answers == Answers::at_once) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd_, 4) != 0) {
      const int error = errno;
      ::close(fd_);
      throw std::system_error(error, std::generic_category(), "stub upstream on loopback");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~StubUpstream() {
    release();
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  StubUpstream(const StubUpstream&) = delete;
  StubUpstream& operator=(const StubUpstream&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string last_request_line() {
    std::lock_guard lock(mutex_);
    return request_line_;
  }
  /// Requests received so far.
  int requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  /// Answers written so far.
  int answered() {
    std::lock_guard lock(mutex_);
    return answered_;
  }
  /// Waits until a request has arrived (a hang guard bounds the wait).
  bool wait_for_request() {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(60), [&] { return requests_ > 0; });
  }
  /// Lets held answers go, and every later one at once.
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }

 private:
  void serve() {
    for (;;) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string request;
      char buf[2048];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const auto n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      std::unique_lock lock(mutex_);
      request_line_ = request.substr(0, request.find("\r\n"));
      ++requests_;
      cv_.notify_all();
      cv_.wait(lock, [&] { return released_; });
      ++answered_;
      lock.unlock();
      // A client that left early makes this fail; the test sees it in its own result.
      (void)::write(c, response_.data(), response_.size());
      ::close(c);
    }
  }

  std::string response_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::string request_line_;
  int requests_ = 0;
  int answered_ = 0;
  bool released_;
};

}  // namespace crewdesk::testing
