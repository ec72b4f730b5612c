// HTTPS: with a certificate and key configured, the listener speaks TLS only.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cstdio>

#include "support/test_server.hpp"

namespace crewdesk::testing {
namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace bhttp = beast::http;

/// Writes a fresh self-signed certificate for 127.0.0.1 and its key as PEM files.
void create_self_signed(const fs::path& cert_file, const fs::path& key_file) {
  // Googletest's fatal assertions contain a plain return, so a helper that uses them must return
  // void.
  EVP_PKEY* key = EVP_EC_gen("P-256");
  ASSERT_NE(key, nullptr);
  X509* cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // The certificate is valid from 60 seconds ago to 3600 seconds ahead, so a handshake in the same
  // second never finds it not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  // This points into the certificate, which keeps ownership: entries added to it change the
  // subject directly, and it must not be freed here.
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer equal to subject makes the certificate self-signed. It has to be set before signing,
  // because the signature covers it.
  X509_set_issuer_name(cert, name);
  ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
  FILE* c = std::fopen(cert_file.c_str(), "wb");
  PEM_write_X509(c, cert);
  std::fclose(c);
  FILE* k = std::fopen(key_file.c_str(), "wb");
  // Without a cipher the key is written unencrypted, so loading it takes no passphrase.
  PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(k);
  X509_free(cert);
  EVP_PKEY_free(key);
}

TEST(Tls, ServesHttpsWithTheConfiguredCertificate) {
  TempDir certs;
  auto cert = certs.path() / "cert.pem", key = certs.path() / "key.pem";
  // The files are written before the server starts with their paths, and their directory, declared
  // first, outlives the server.
  create_self_signed(cert, key);
  TestServer server([&](Settings& s) {
    s.tls_certificate = cert;
    s.tls_private_key = key;
  });

  net::io_context ioc;
  ssl::context ctx(ssl::context::tls_client);
  // The self-signed certificate is its own trust anchor. With peer verification on, the handshake
  // throws, failing the test, unless the server presents a certificate that verifies against it.
  ctx.load_verify_file(cert.string());
  ctx.set_verify_mode(ssl::verify_peer);
  beast::ssl_stream<beast::tcp_stream> stream(ioc, ctx);
  beast::get_lowest_layer(stream).connect(
      net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), server.port()));
  stream.handshake(ssl::stream_base::client);
  bhttp::request<bhttp::empty_body> req{bhttp::verb::get, "/crewdesk-api/health", 11};
  req.set(bhttp::field::host, "127.0.0.1");
  bhttp::write(stream, req);
  beast::flat_buffer buffer;
  bhttp::response<bhttp::string_body> res;
  bhttp::read(stream, buffer, res);
  EXPECT_EQ(res.result_int(), 200);
  EXPECT_NE(res.body().find("\"status\":\"ok\""), std::string::npos);

  // Plain HTTP on the same port gets no answer.
  auto plain = server.client()->raw("GET /crewdesk-api/health HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(plain.find("200 OK"), std::string::npos);
}

}  // namespace
}  // namespace crewdesk::testing
