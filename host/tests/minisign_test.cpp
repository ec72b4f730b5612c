/*
 * Checks the parsing and verification of minisign keys and signatures. Most tests create fresh
 * keys and files with the fixtures, damage one part and pass the texts through verify, which
 * parses both before checking the message. Others call the parsers and the base64 decoders
 * directly, and the last one uses files written by the minisign program, so the fixtures are not
 * the only evidence for the format.
 */
#include "core/update/minisign.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "minisign_fixtures.hpp"

namespace crewdesk::host {
namespace {

using testing::create_key_pair;
using testing::public_key_file;
using testing::sign;

// Split in two because a hex escape takes every hex digit after it: written as one literal, the E
// of ELF would become part of the escape.
const std::string kPackage =
    "\x7f"
    "ELF fixture package bytes";

// Stops at the first failing step and passes on its error, so a test can tell a parse error from a
// mismatch by the text.
Status verify(const std::string& key_file, const std::string& signature_file,
              const std::string& message) {
  auto key = parse_minisign_public_key(key_file);
  if (!key) return Error{key.error()};
  auto sig = parse_minisign_signature(signature_file);
  if (!sig) return Error{sig.error()};
  return verify_minisign(*key, *sig, message);
}

// Changes the lowest bit of one decoded byte on a line counted from 0 and encodes it again, so the
// text stays valid base64. The line must decode and offset must lie within the decoded bytes.
std::string flip_line_byte(const std::string& text, int line, std::size_t offset) {
  std::istringstream in(text);
  std::string out, l;
  for (int i = 0; std::getline(in, l); ++i) {
    if (i == line) {
      auto decoded = base64_decode(l).value();
      decoded[offset] ^= 0x01;
      l = base64_encode(decoded);
    }
    out += l + "\n";
  }
  return out;
}

TEST(Minisign, AcceptsGoodSignaturesOfBothAlgorithms) {
  const auto pair = create_key_pair();
  for (bool prehashed : {true, false}) {
    SCOPED_TRACE(prehashed ? "prehashed ED" : "legacy Ed");
    const auto ok = verify(public_key_file(pair), sign(pair, kPackage, prehashed), kPackage);
    EXPECT_TRUE(ok.ok()) << ok.error();
  }
}

TEST(Minisign, RejectsWhatDoesNotMatch) {
  const auto pair = create_key_pair();
  const auto other = create_key_pair();
  auto impostor = create_key_pair();
  // The matching id gets past the key id comparison, so the refusal has to come from the signature
  // itself.
  impostor.key_id = pair.key_id;  // same id, different key
  const std::string good = sign(pair, kPackage);
  std::string tampered_comment = good;
  // Both texts have 13 characters, so only the content of the trusted comment changes. The package
  // signature still fits and the global one does not.
  tampered_comment.replace(tampered_comment.find("file:crewdesk"), 13, "file:crewdusk");

  struct Case {
    const char* name;
    std::string key_file;
    std::string signature;
    std::string message;
    const char* error;
  };
  const Case cases[] = {
      {"flipped package byte", public_key_file(pair), good,
       std::string(kPackage).replace(5, 1, "X"), "does not match"},
      {"flipped signature byte", public_key_file(pair), flip_line_byte(good, 1, 20), kPackage,
       "does not match"},
      {"other key id", public_key_file(other), good, kPackage, "signed with key"},
      {"other key, same id", public_key_file(impostor), good, kPackage, "does not match"},
      {"tampered trusted comment", public_key_file(pair), tampered_comment, kPackage,
       "trusted comment"},
      {"flipped global signature", public_key_file(pair), flip_line_byte(good, 3, 0), kPackage,
       "trusted comment"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = verify(c.key_file, c.signature, c.message);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find(c.error), std::string::npos) << result.error();
  }
}

TEST(Minisign, RejectsMalformedFiles) {
  const auto pair = create_key_pair();
  const std::string good = sign(pair, kPackage);
  for (const std::string& text :
       {std::string(""), std::string("untrusted comment: x\nnot base64!\n"),
        good.substr(0, good.rfind("trusted comment")), std::string("RWQ=\n"),
        flip_line_byte(good, 1, 0) /* algorithm "DD" */}) {
    EXPECT_FALSE(parse_minisign_signature(text).ok()) << text;
  }
  EXPECT_FALSE(parse_minisign_public_key("untrusted comment: only a comment\n").ok());
  // Valid base64, but it decodes to 12 bytes where a public key needs 42.
  EXPECT_FALSE(parse_minisign_public_key(base64_encode("Ed-too-short")).ok());
}

TEST(Minisign, DecodesConfiguredKeysAndSignaturesInBase64) {
  const auto pair = create_key_pair();
  // The whole key file is encoded once more, so the key inside it is in base64 twice.
  const std::string configured = base64_encode(public_key_file(pair));
  auto key = decode_update_public_key(configured);
  ASSERT_TRUE(key.ok()) << key.error();
  EXPECT_EQ(key->key_id, pair.key_id);
  EXPECT_FALSE(decode_update_public_key("").ok());

  const std::string signature = sign(pair, kPackage);
  // The signature is accepted both as plain file text and with the whole file in base64.
  for (const std::string& form : {signature, base64_encode(signature)}) {
    auto sig = decode_update_signature(form);
    ASSERT_TRUE(sig.ok()) << sig.error();
    EXPECT_TRUE(verify_minisign(*key, *sig, kPackage).ok());
  }
}

// A signature made by the real minisign tool must verify too.
TEST(Minisign, VerifiesTheMinisignToolsSignature) {
  if (std::system("command -v minisign >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "minisign is not installed";
  namespace fs = std::filesystem;
  // The process id keeps test runs that happen at the same time out of each other's directory.
  const fs::path dir =
      fs::temp_directory_path() / ("crewdesk-minisign-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path package = dir / "package";
  // The temporary stream closes at the end of this statement, so the package is fully written
  // before the tool reads it.
  std::ofstream(package, std::ios::binary) << kPackage;
  const std::string d = dir.string();
  // With -W the secret key gets no password, so nothing waits for input. The && chain makes a
  // failure of any step show in the exit status.
  const std::string cmd = "cd '" + d +
                          "' && minisign -G -W -p key.pub -s key.sec >/dev/null 2>&1 && " +
                          "minisign -S -s key.sec -m package -t 'crewdesk test' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  };
  const auto result = verify(read(dir / "key.pub"), read(dir / "package.minisig"), kPackage);
  EXPECT_TRUE(result.ok()) << result.error();
  // One extra byte must break the match, which shows that the success above depends on the
  // content.
  EXPECT_FALSE(verify(read(dir / "key.pub"), read(dir / "package.minisig"), kPackage + "x").ok());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace crewdesk::host
