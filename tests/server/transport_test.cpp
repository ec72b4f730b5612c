// The transport under hostile clients, over real loopback sockets: connection limits per
// address and in all, slow readers, request framing that a proxy could read another way, and
// the host names the server answers to.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "http/answer_body.hpp"
#include "support/test_server.hpp"

namespace crewdesk::testing {
namespace {

namespace net = boost::asio;
namespace fs = std::filesystem;
using tcp = net::ip::tcp;
using nlohmann::json;

/// A hang guard for waiting on the server's state, never a measure of its speed.
constexpr auto kHangGuard = std::chrono::seconds(60);

/// Polls `done` until it holds; false when the hang guard runs out first.
bool wait_until(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + kHangGuard;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

/// A raw connection to the test server from the loopback address `from`; a small
/// `receive_buffer` makes a client that never reads stall the server's writes early.
struct RawClient {
  RawClient(std::uint16_t port, const char* from, int receive_buffer = 0) : socket(ioc) {
    socket.open(tcp::v4());
    if (receive_buffer > 0)
      ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVBUF, &receive_buffer,
                   sizeof receive_buffer);
    socket.bind(tcp::endpoint(net::ip::make_address(from), 0));
    socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    timeval tv{5, 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  void send(const std::string& bytes) { net::write(socket, net::buffer(bytes)); }
  /// Sends as much of `bytes` as the socket's buffers take without waiting.
  void send_what_fits(const std::string& bytes) {
    socket.non_blocking(true);
    boost::system::error_code ec;
    std::size_t sent = 0;
    while (sent < bytes.size() && !ec)
      sent += socket.write_some(net::buffer(bytes.data() + sent, bytes.size() - sent), ec);
    socket.non_blocking(false);
  }
  /// What arrives until the server closes the connection; `closed` is false when 5 s passed
  /// without either.
  std::string read_all(bool& closed) {
    std::string out;
    char buf[4096];
    for (;;) {
      boost::system::error_code ec;
      const auto n = socket.read_some(net::buffer(buf), ec);
      out.append(buf, n);
      if (ec) {
        closed = ec == net::error::eof || ec == net::error::connection_reset;
        return out;
      }
    }
  }
  bool closed_by_server() {
    bool closed = false;
    read_all(closed);
    return closed;
  }

  net::io_context ioc;
  tcp::socket socket;
};

std::string get_request(const std::string& target, std::uint16_t port, bool close = false) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
         (close ? "Connection: close\r\n\r\n" : "\r\n");
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::size_t resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

TEST(ConnectionLimits, OneAddressHoldsNoMoreThanItsShare) {
  TestServer server([](Settings& s) {
    s.limits.max_connections = 6;
    s.limits.max_connections_per_address = 4;
  });
  const auto connections = [&] { return server.transport().stats().connections; };
  // Ten idle connections from one address: each beyond four replaces that address's oldest.
  std::vector<std::unique_ptr<RawClient>> greedy;
  for (int i = 0; i < 10; ++i) {
    greedy.push_back(std::make_unique<RawClient>(server.port(), "127.0.0.2"));
    ASSERT_TRUE(wait_until([&] {
      return connections() == static_cast<std::size_t>(std::min(i + 1, 4));
    })) << connections();
  }
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(greedy[i]->closed_by_server()) << i;

  // Another address still gets in and is answered, twice over.
  auto first = server.client();
  auto second = server.client();
  EXPECT_EQ(first->get("/crewdesk-api/").status, 200);
  EXPECT_EQ(second->get("/crewdesk-api/").status, 200);
  // The four the greedy address kept still work.
  greedy.back()->send(get_request("/crewdesk-api/", server.port(), true));
  bool closed = false;
  EXPECT_NE(greedy.back()->read_all(closed).find(" 200 OK"), std::string::npos);
}

TEST(ConnectionLimits, UnderPressureTheOldestIdleConnectionMakesRoom) {
  TestServer server([](Settings& s) { s.limits.max_connections = 4; });
  const auto connections = [&] { return server.transport().stats().connections; };
  // One kept alive after an answer, waiting for its next request, then three that never sent
  // one, oldest first.
  std::vector<std::unique_ptr<RawClient>> idle;
  idle.push_back(std::make_unique<RawClient>(server.port(), "127.0.0.2"));
  idle.back()->send(get_request("/crewdesk-api/", server.port()));
  char answer[512];
  EXPECT_GT(idle.back()->socket.read_some(net::buffer(answer)), 0u);
  ASSERT_TRUE(wait_until([&] { return server.transport().stats().writing == 0; }));
  for (std::size_t i = 1; i < 4; ++i) {
    idle.push_back(std::make_unique<RawClient>(server.port(), "127.0.0.2"));
    ASSERT_TRUE(wait_until([&] { return connections() == i + 1; }));
  }

  // The server is full: a newcomer is answered, and the oldest waiting one made room.
  auto newcomer = server.client();
  EXPECT_EQ(newcomer->get("/crewdesk-api/").status, 200);
  EXPECT_TRUE(idle[0]->closed_by_server());
  // The next in age gives way to the next newcomer; the newest is still served.
  auto second = server.client();
  EXPECT_EQ(second->get("/crewdesk-api/").status, 200);
  EXPECT_TRUE(idle[1]->closed_by_server());
  idle[3]->send(get_request("/crewdesk-api/", server.port(), true));
  bool closed = false;
  EXPECT_NE(idle[3]->read_all(closed).find(" 200 OK"), std::string::npos);
}

TEST(SlowReaders, AFileIsStreamedNotHeldWhole) {
  constexpr std::size_t kFileBytes = 4 << 20;
  constexpr int kReaders = 48;
  TestServer server([](Settings& s) {
    fs::create_directories(s.web_dir);
    std::string bytes(kFileBytes, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
    std::ofstream(s.web_dir / "index.html") << "index";
    std::ofstream(s.web_dir / "big.js", std::ios::binary) << bytes;
  });
  const auto before = resident_bytes();
  // Each reader pipelines four requests for the file and never reads an answer.
  std::vector<std::unique_ptr<RawClient>> readers;
  std::string four;
  for (int i = 0; i < 4; ++i) four += get_request("/big.js", server.port());
  for (int i = 0; i < kReaders; ++i) {
    readers.push_back(std::make_unique<RawClient>(server.port(), "127.0.0.2", 4096));
    readers.back()->send(four);
  }
  ASSERT_TRUE(
      wait_until([&] { return server.transport().stats().writing == std::size_t{kReaders}; }));
  const auto stats = server.transport().stats();
  EXPECT_EQ(stats.answer_bytes, 0u);
  EXPECT_LE(stats.file_buffer_bytes, kReaders * http::kFileChunkBytes);
  // Whole answers would hold kReaders × 4 MiB = 192 MiB; a buffer each is 3 MiB.
  const auto grown = resident_bytes() - std::min(before, resident_bytes());
  EXPECT_LT(grown, std::size_t{48} << 20) << "resident memory grew by " << grown;
}

TEST(SlowReaders, AnswersTheyDoNotReadDoNotStopOtherClients) {
  constexpr std::size_t kLimit = std::size_t{8} * 1024;
  TestServer server([](Settings& s) {
    s.limits.answer_bytes_in_flight = kLimit;
    // Without making room, the other client would wait for this.
    s.limits.write_timeout = std::chrono::minutes(10);
  });
  // The registration page is built for each request (some 2 KB each, for 60 bytes asked):
  // asked for many times over, more than the sockets' buffers take, so that each reader's
  // connection ends up holding an answer it does not read.
  std::string pipelined;
  for (int i = 0; i < 10'000; ++i) pipelined += get_request("/register", server.port());
  std::vector<std::unique_ptr<RawClient>> readers;
  for (int i = 0; i < 12; ++i) {
    readers.push_back(std::make_unique<RawClient>(server.port(), "127.0.0.2", 4096));
    readers.back()->send_what_fits(pipelined);
  }
  // Until the buffers are full, answers still drain: wait for every reader to hold an answer
  // that no longer moves or to wait for memory.
  std::size_t last = 0;
  ASSERT_TRUE(wait_until([&] {
    const auto stats = server.transport().stats();
    const bool stalled = stats.writing + stats.waiting_for_memory == readers.size() &&
                         stats.answer_bytes > kLimit && stats.answer_bytes == last;
    last = stats.answer_bytes;
    if (!stalled) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return stalled;
  }));

  auto other =
      std::async(std::launch::async, [&] { return server.client()->get("/crewdesk-api/").status; });
  ASSERT_EQ(other.wait_for(kHangGuard), std::future_status::ready);
  EXPECT_EQ(other.get(), 200);
  EXPECT_TRUE(wait_until([&] { return server.transport().stats().connections < readers.size(); }))
      << "connections whose answers stalled were closed to free their memory";
}

TEST(Framing, TransferEncodingThatCouldHideARequestIsRefused) {
  TestServer server;
  const std::string smuggled = get_request("/crewdesk-api/", server.port());
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
  struct Case {
    const char* fields = nullptr;
    const char* status = nullptr;
    const char* version = "HTTP/1.1";
  };
  const Case cases[] = {
      {"Transfer-Encoding: gzip\r\n", "400"},
      {"Transfer-Encoding: identity\r\n", "400"},
      {"Transfer-Encoding: chunked, gzip\r\n", "400"},
      {"Transfer-Encoding: chunked, chunked\r\n", "400"},
      {"Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", "400"},
      {"Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n", "400"},
      {"Transfer-Encoding: xchunked\r\n", "400"},
      {"Transfer-Encoding: \"chunked\"\r\n", "400"},
      {"Transfer-Encoding: chunked;q=1\r\n", "400"},
      {"Transfer-Encoding: \x0b"
       "chunked\r\n",
       "400"},
      {"Transfer-Encoding : chunked\r\n", "400"},
      {"Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", "400"},
      {"Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", "400"},
      {"Transfer-Encoding: chunked\r\n", "400", "HTTP/1.0"},
      {"Transfer-Encoding: gzip, chunked\r\n", "501"},
  };
  for (const auto& c : cases) {
    bool closed = false;
    std::string request = std::string("POST /crewdesk-api/health ") + c.version + "\r\n";
    request += host;
    request += c.fields;
    request += "\r\n0\r\n\r\n" + smuggled;
    const auto reply = server.client()->raw(request, closed);
    EXPECT_TRUE(reply.starts_with(std::string("HTTP/1.1 ") + c.status)) << c.fields << reply;
    EXPECT_EQ(count_of(reply, "HTTP/1.1 "), 1u) << c.fields << "the hidden request was answered";
    EXPECT_TRUE(closed) << c.fields;
  }
  // A plain chunked body is still read, and the request after it answered.
  bool closed = false;
  const auto good = server.client()->raw(
      "POST /crewdesk-api/ HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
          smuggled.substr(0, smuggled.size() - 2) + "Connection: close\r\n\r\n",
      closed);
  EXPECT_EQ(count_of(good, "HTTP/1.1 "), 2u) << good;
}

TEST(HostCheck, OnlyTheServersOwnAndPublicNamesAreAnswered) {
  TestServer server([](Settings& s) {
    s.public_hosts = {"efb.example.org"};
    s.map.public_url = "https://maps.example.net/crewdesk";
  });
  const auto port = std::to_string(server.port());
  struct Case {
    std::string host;
    int status;
  };
  const std::vector<Case> cases = {
      {"attacker.example:" + port, 421},
      {"attacker.example", 421},
      {"localhost.attacker.example:" + port, 421},
      {"127.0.0.1.attacker.example:" + port, 421},
      {"localhost:1", 421},
      {"127.0.0.1:" + port, 200},
      {"127.0.0.1", 200},
      {"localhost:" + port, 200},
      {"LocalHost:" + port, 200},
      {"[::1]:" + port, 200},
      {"192.168.1.20:" + port, 200},
      {"efb.example.org", 200},
      {"EFB.example.org:443", 200},
      {"maps.example.net", 200},
      {"efb.example.org.attacker.example", 421},
  };
  const Headers browser = {{"Origin", "crewdesk://localhost"}, {"Accept-Language", "en-US"}};
  for (const auto& c : cases) {
    Headers headers = browser;
    headers.emplace_back("Host", c.host);
    for (const char* target : {"/crewdesk-api/", "/register"}) {
      const auto res = server.client()->get(target, headers);
      EXPECT_EQ(res.status, c.status) << c.host << " " << target;
      if (c.status != 421) continue;
      EXPECT_EQ(res.json()["code"], 421) << c.host;
      EXPECT_EQ(res.json()["message"],
                "this server does not answer to the host name the request was sent to");
      EXPECT_EQ(res.header("access-control-allow-origin"), "") << c.host;
    }
  }

  // A rebinding page's form post never reaches the registration.
  auto page = server.client()->get("/register");
  const std::string marker = "name=\"form_token\" value=\"";
  const auto at = page.body.find(marker) + marker.size();
  const auto token = page.body.substr(at, page.body.find('"', at) - at);
  const auto posted = server.client()->request(
      "POST", "/register",
      "username=mallory&password=password123&password_confirm=password123&form_token=" + token,
      {{"Host", "attacker.example:" + port},
       {"Origin", "http://attacker.example:" + port},
       {"Content-Type", "application/x-www-form-urlencoded"}});
  EXPECT_EQ(posted.status, 421);
  EXPECT_TRUE(server.app().services().store.accounts().list().empty());

  // Without a usable Host an HTTP/1.1 request is malformed: 400, and the connection closes.
  for (const std::string fields :
       {"", "Host: \r\n", "Host: 127.0.0.1\r\nHost: 127.0.0.1\r\n", "Host: bad name\r\n"}) {
    bool closed = false;
    const auto reply =
        server.client()->raw("GET /crewdesk-api/ HTTP/1.1\r\n" + fields + "\r\n", closed);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 400")) << fields << reply;
    EXPECT_TRUE(closed) << fields;
  }
}

}  // namespace
}  // namespace crewdesk::testing
