/*
 * Sends HTTP requests over a kept connection and hands back status, headers and body as plain
 * values. get() and post() go through request(), which connects when needed, writes, reads one
 * response and notes whether the connection can serve the next call. raw() stays apart from that
 * state: it opens its own socket, so malformed bytes do not disturb the kept connection. gunzip()
 * unpacks bodies that the caller knows to be compressed, as request() does not decode them.
 */
#include "support/http_client.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <zlib.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace crewdesk::testing {
namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = net::ip::tcp;

namespace {

void set_timeouts(tcp::socket& s) {
  timeval tv{5, 0};
  setsockopt(s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(s.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace

// Keeps the Boost types out of the header. The io_context is declared before the socket because
// the socket is built on it and has to be destroyed first.
struct HttpClient::Impl {
  net::io_context ioc;
  tcp::socket socket{ioc};
  beast::flat_buffer buffer;
  bool connected = false;
};

nlohmann::json HttpResult::json() const {
  return nlohmann::json::parse(body, nullptr, false);
}

std::string HttpResult::header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  return it == headers.end() ? std::string() : it->second;
}

HttpClient::HttpClient(std::uint16_t port) : port_(port), impl_(new Impl) {}

HttpClient::HttpClient(std::uint16_t port, std::string source)
    : port_(port), source_(std::move(source)), impl_(new Impl) {}
HttpClient::~HttpClient() {
  delete impl_;
}

HttpResult HttpClient::request(const std::string& method, const std::string& target,
                               const std::string& body, const Headers& headers) {
  // An error while writing or reading on the first pass, on a fresh connection too, leads to a new
  // socket and the same request again; on the second pass it is thrown. Errors from connecting are
  // thrown at once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!impl_->connected) {
      impl_->socket = tcp::socket(impl_->ioc);
      if (!source_.empty()) {
        // bind needs an open socket, while connect would open one itself. Port 0 lets the system
        // choose the source port.
        impl_->socket.open(tcp::v4());
        impl_->socket.bind(tcp::endpoint(net::ip::make_address(source_), 0));
      }
      impl_->socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_));
      set_timeouts(impl_->socket);
      // Bytes left over from the old connection would otherwise be read as the start of the next
      // response.
      impl_->buffer.clear();
      impl_->connected = true;
    }
    bhttp::request<bhttp::string_body> req{bhttp::string_to_verb(method), target, 11};
    req.set(bhttp::field::host, "127.0.0.1:" + std::to_string(port_));
    // set replaces, so a caller can override Host, and a name given twice keeps its last value.
    for (const auto& [n, v] : headers) req.set(n, v);
    // A POST gets a content type even with an empty body; the caller's own content type is kept.
    if (!body.empty() || method == "POST") {
      req.body() = body;
      if (req.find(bhttp::field::content_type) == req.end())
        req.set(bhttp::field::content_type, "application/json");
    }
    // Derives Content-Length from the body, so it has to follow the last change to it.
    req.prepare_payload();
    beast::error_code ec;
    bhttp::write(impl_->socket, req, ec);
    bhttp::response_parser<bhttp::string_body> parser;
    // 64 MiB, or 67,108,864 bytes; a longer body ends the read with an error.
    parser.body_limit(std::uint64_t{64} * 1024 * 1024);
    parser.skip(method == "HEAD");  // an answer to HEAD has no body, whatever its length says
    if (!ec) bhttp::read(impl_->socket, impl_->buffer, parser, ec);
    if (ec) {
      // The server may have closed an idle keep-alive connection: reconnect once.
      impl_->connected = false;
      if (attempt == 0) continue;
      throw beast::system_error(ec);
    }
    auto res = parser.release();
    HttpResult out;
    out.status = static_cast<int>(res.result_int());
    for (const auto& f : res) {
      std::string name(f.name_string());
      // tolower is undefined for negative values, which a plain char may hold, hence the cast to
      // unsigned char.
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out.headers[name] = std::string(f.value());
    }
    out.body = res.body();
    // The server will close this connection, so the next request opens a new one instead of
    // failing on it first.
    if (!res.keep_alive()) impl_->connected = false;
    return out;
  }
  return {};
}

HttpResult HttpClient::get(const std::string& target, const Headers& headers) {
  return request("GET", target, "", headers);
}

HttpResult HttpClient::post(const std::string& target, const nlohmann::json& body,
                            const Headers& headers) {
  return request("POST", target, body.dump(), headers);
}

std::string HttpClient::raw(const std::string& bytes) {
  bool closed = false;
  return raw(bytes, closed);
}

std::string HttpClient::raw(const std::string& bytes, bool& closed) {
  net::io_context ioc;
  tcp::socket s(ioc);
  s.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_));
  set_timeouts(s);
  net::write(s, net::buffer(bytes));
  std::string out;
  char buf[4096];
  for (;;) {
    beast::error_code ec;
    auto n = s.read_some(net::buffer(buf), ec);
    // Appended before the error is looked at, so bytes that came before the end are kept.
    out.append(buf, n);
    if (ec) {
      // A reset counts as closed by the server as well; other errors end the reading but leave
      // `closed` false.
      closed = ec == net::error::eof || ec == net::error::connection_reset;
      break;
    }
  }
  return out;
}

std::string gunzip(const std::string& packed) {
  z_stream z{};
  // 15 is the largest window, and the added 16 makes zlib expect a gzip header and trailer.
  if (inflateInit2(&z, 15 + 16) != Z_OK) {
    ADD_FAILURE() << "inflateInit2 failed";
    return {};
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  std::string out;
  char buf[16384];
  int rc = Z_OK;
  // Each pass offers an empty buffer and keeps the part that was filled: 20,000 unpacked bytes
  // come as 16,384 and then 3,616. Input that is cut short, or empty, ends the loop with an error
  // code because inflate can make no progress.
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) {
    ADD_FAILURE() << "not a whole gzip member (zlib " << rc << ")";
    return {};
  }
  return out;
}

}  // namespace crewdesk::testing
