/*
 * Tests the sealing module from its primitives up to the Sealer. AES, SHA-256 and base64 are
 * compared with published vectors, while padding, strict decoding and UTF-8 checks are fed input
 * that must be refused. The Sealer tests use a fixed key and vector, so they can also build faulty
 * ciphertexts with the raw cipher and check which failure text comes back.
 */
#include "crewdesk/sealing/sealing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crewdesk/sealing/aes256.h"
#include "crewdesk/sealing/base64.h"
#include "crewdesk/sealing/sha256.h"
#include "crewdesk/sealing/utf8.h"

namespace crewdesk::sealing {
namespace {

// Reads two digits per byte; an odd last digit is dropped by the loop condition, and a
// non-hexadecimal pair can make std::stoi throw.
std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

std::string to_hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (auto b : bytes) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

// The text must hold at most 32 digits, since the copy is bounded only by its source. Shorter
// input leaves the remaining bytes zero.
Block block_from_hex(std::string_view hex) {
  Block b{};
  auto v = from_hex(hex);
  std::copy(v.begin(), v.end(), b.begin());
  return b;
}

// NIST SP 800-38A, F.2.5 and F.2.6 (CBC-AES256).
constexpr std::string_view kNistKey =
    "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
constexpr std::string_view kNistIv = "000102030405060708090a0b0c0d0e0f";
constexpr std::string_view kNistPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
constexpr std::string_view kNistCipher =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";

Aes256 create_nist_cipher() {
  auto key = from_hex(kNistKey);
  // The fixed-size span needs exactly 32 bytes, which the 64 digits of kNistKey provide. The
  // cipher expands its own round keys, so the local vector may go away.
  return Aes256(std::span<const std::uint8_t, 32>(key.data(), 32));
}

TEST(Aes256Cbc, EncryptsNistVectors) {
  // The raw form is used because the expected text covers four whole blocks and no padding block.
  auto out = cbc_encrypt_raw(create_nist_cipher(), block_from_hex(kNistIv), from_hex(kNistPlain));
  EXPECT_EQ(to_hex(out), kNistCipher);
}

TEST(Aes256Cbc, DecryptsNistVectors) {
  auto out = cbc_decrypt_raw(create_nist_cipher(), block_from_hex(kNistIv), from_hex(kNistCipher));
  EXPECT_EQ(to_hex(out), kNistPlain);
}

TEST(Aes256Cbc, PaddingAlwaysAddsOneToSixteenBytes) {
  auto aes = create_nist_cipher();
  auto iv = block_from_hex(kNistIv);
  // The lengths sit on and around block boundaries, where the amount of padding jumps between 1
  // and 16.
  for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 100u}) {
    std::vector<std::uint8_t> plain(n, 0x41);
    auto cipher = cbc_encrypt(aes, iv, plain);
    // For n = 15 this expects 16 bytes, and for n = 16 it expects 32, because a full block still
    // gains a block of padding.
    EXPECT_EQ(cipher.size(), (n / 16 + 1) * 16) << n;
    auto back = cbc_decrypt(aes, iv, cipher);
    // ASSERT ends the test here, so the dereference below cannot reach an empty optional.
    ASSERT_TRUE(back.has_value()) << n;
    EXPECT_EQ(*back, plain);
  }
}

TEST(Aes256Cbc, RejectsBadPadding) {
  auto aes = create_nist_cipher();
  auto iv = block_from_hex(kNistIv);
  struct Case {
    const char* name;
    std::string last_bytes_hex;  // the tail of a 16-byte block, padded in front with 0x41
  };
  // Each tail breaks a different rule. 0x11 is 17, one above the limit; "0302" claims two bytes
  // but the first is 3; "0404ff04" claims four, with a wrong one in the middle.
  const std::vector<Case> cases = {
      {"zero pad byte", "00"},
      {"pad byte above 16", "11"},
      {"inconsistent pad", "0302"},
      {"pad longer than shown", "0404ff04"},
  };
  for (const auto& c : cases) {
    auto tail = from_hex(c.last_bytes_hex);
    std::vector<std::uint8_t> block(16 - tail.size(), 0x41);
    block.insert(block.end(), tail.begin(), tail.end());
    // Encrypting without padding makes the crafted tail the real end of the plaintext, so
    // cbc_decrypt reads it as padding.
    auto cipher = cbc_encrypt_raw(aes, iv, block);
    EXPECT_FALSE(cbc_decrypt(aes, iv, cipher).has_value()) << c.name;
  }
  // Lengths of zero and 15 are refused before any block is decrypted.
  EXPECT_FALSE(cbc_decrypt(aes, iv, std::vector<std::uint8_t>{}).has_value());
  EXPECT_FALSE(cbc_decrypt(aes, iv, std::vector<std::uint8_t>(15, 1)).has_value());
}

TEST(Sha256, MatchesFips180Vectors) {
  struct Case {
    std::string input;
    std::string digest;
  };
  // The 56-character message leaves too little room in its 64-byte block for the end marker and
  // the 8-byte length, so it needs a second block. The million-character one is exactly 15625
  // blocks and needs a further block for padding alone.
  const std::vector<Case> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
       "opqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) EXPECT_EQ(sha256_hex(c.input), c.digest) << c.input.substr(0, 20);
}

TEST(Sha256, IncrementalUpdatesMatchOneShot) {
  std::string text(1000, 'x');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  // Steps around the 64-byte block size make pieces fall short of, match and cross block borders.
  // For 7, 63, 64 and 65 the final piece is shorter, as substr cuts it at the end of the text.
  for (std::size_t step : {1u, 7u, 63u, 64u, 65u}) {
    Sha256 h;
    for (std::size_t i = 0; i < text.size(); i += step)
      h.update(std::string_view(text).substr(i, step));
    auto d = h.finish();
    EXPECT_EQ(to_hex(std::vector<std::uint8_t>(d.begin(), d.end())), sha256_hex(text)) << step;
  }
}

TEST(Base64, EncodesAndDecodesRfc4648Vectors) {
  // The inputs go through all three remainders modulo 3, so no, one and two padding characters
  // occur.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
    EXPECT_EQ(base64_encode(bytes), encoded);
    auto back = base64_decode(encoded);
    ASSERT_TRUE(back.has_value()) << encoded;
    EXPECT_EQ(*back, bytes);
  }
}

TEST(Base64, StrictDecodingRejectsNonCanonicalText) {
  // Covers wrong lengths, "=" before its place or in an earlier group, the URL alphabet, and
  // unused bits that are not zero. In "Zh==" the second digit is 33 where "Zg==" has 32, which
  // leaves a stray bit behind the single byte.
  for (std::string_view bad : {"Zg=", "Zg", "Z===", "====", "Zh==", "Zm9=", "Zm9v\n", " Zm9v",
                               "Zm=v", "Zg==Zg==", "-_8=", "Zm9v====", "Zm9vYg=\x01"})
    EXPECT_FALSE(base64_decode(bad).has_value()) << bad;
}

TEST(Utf8, AcceptsWellFormedAndRejectsMalformed) {
  // The last text is U+10FFFF, the highest code point accepted.
  for (std::string_view good :
       {"", "abc", "\xC3\xA9", "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"})
    EXPECT_TRUE(is_valid_utf8(good)) << good;
  // In order: two overlong forms of "/", a surrogate, a value just above U+10FFFF, a cut-off
  // sequence, a lone continuation byte, a byte that can start nothing, and a cut-off sequence
  // after valid text.
  for (std::string_view bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                               "\xE4\xB8", "\x80", "\xFF", "a\xC3"})
    EXPECT_FALSE(is_valid_utf8(bad));
}

// A fixed, made-up key for the tests: bytes 0..31 and 100..115.
Sealer create_test_sealer() {
  std::vector<std::uint8_t> key(32), iv(16);
  for (int i = 0; i < 32; ++i) key[i] = static_cast<std::uint8_t>(i);
  for (int i = 0; i < 16; ++i) iv[i] = static_cast<std::uint8_t>(100 + i);
  return Sealer(base64_encode(key), base64_encode(iv));
}

TEST(Sealer, RoundTripsTextsOfEveryPaddingLength) {
  auto sealer = create_test_sealer();
  // The ASCII texts of 0, 1, 15, 16 and 17 bytes surround the block boundary; the others hold
  // multi-byte characters.
  for (std::string text : {"", "a", "123456789012345", "1234567890123456", "12345678901234567",
                           "密码 with spaces ", "\xF0\x9F\x9B\xA9 A320"}) {
    auto sealed = sealer.encrypt_data(text);
    // Padded size first, then base64 size: 16 bytes of text become 32 bytes of ciphertext and 44
    // characters.
    EXPECT_EQ(sealed.size(), ((text.size() / 16 + 1) * 16 + 2) / 3 * 4) << text;
    // Equal output follows from the vector being fixed for the lifetime of the Sealer.
    EXPECT_EQ(sealer.encrypt_data(text), sealed) << "deterministic";
    auto opened = sealer.decrypt_data(sealed);
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(opened.text, text);
  }
  EXPECT_EQ(sealer.encrypt_data("").size(), 24u);
}

TEST(Sealer, ReportsEachFailureWithItsText) {
  auto sealer = create_test_sealer();
  std::vector<std::uint8_t> key(32), iv(16);
  for (int i = 0; i < 32; ++i) key[i] = static_cast<std::uint8_t>(i);
  for (int i = 0; i < 16; ++i) iv[i] = static_cast<std::uint8_t>(100 + i);
  // Must use the same key and vector as create_test_sealer; otherwise the crafted blocks would
  // decrypt to unrelated bytes and the expected errors would not be reliable.
  Aes256 aes(std::span<const std::uint8_t, 32>(key.data(), 32));
  Block ivb{};
  std::copy(iv.begin(), iv.end(), ivb.begin());
  std::vector<std::uint8_t> zero_pad(16, 0x41);
  zero_pad[15] = 0;
  // 0xff cannot start a UTF-8 sequence, so this plaintext passes decryption and padding and fails
  // only at the last check.
  std::vector<std::uint8_t> not_utf8 = {0xff, 0xfe};

  struct Case {
    const char* name;
    std::string sealed;
    std::string_view error;
  };
  // The cases follow the order of the checks in decrypt_data. The line break makes 25 characters,
  // which is not a multiple of 4, and 15 decoded bytes are not a whole block.
  const std::vector<Case> cases = {
      {"not base64", "not base64!", kInvalidBase64},
      {"base64 with a line break", sealer.encrypt_data("x") + "\n", kInvalidBase64},
      {"empty", "", kDecryptFailed},
      {"partial block", base64_encode(std::vector<std::uint8_t>(15, 7)), kDecryptFailed},
      {"bad padding", base64_encode(cbc_encrypt_raw(aes, ivb, zero_pad)), kDecryptFailed},
      {"not utf-8", base64_encode(cbc_encrypt(aes, ivb, not_utf8)), kInvalidUtf8},
  };
  for (const auto& c : cases) {
    auto opened = sealer.decrypt_data(c.sealed);
    EXPECT_FALSE(opened.ok) << c.name;
    EXPECT_EQ(opened.error, c.error) << c.name;
  }
}

TEST(Sealer, RefusesKeyMaterialOfTheWrongLength) {
  auto b64 = [](std::size_t n) { return base64_encode(std::vector<std::uint8_t>(n, 9)); };
  // 31 and 33 bytes encode to 44 characters just like 32, so these cases depend on the decoded
  // size being checked.
  EXPECT_THROW(Sealer(b64(31), b64(16)), SealingKeyError);
  EXPECT_THROW(Sealer(b64(33), b64(16)), SealingKeyError);
  EXPECT_THROW(Sealer(b64(32), b64(15)), SealingKeyError);
  // This text also has 44 characters, so its length passes and the first space is what gets it
  // refused.
  EXPECT_THROW(Sealer("not base64 at all, not at all, not at all!!!", b64(16)), SealingKeyError);
  EXPECT_NO_THROW(Sealer(b64(32), b64(16)));
}

}  // namespace
}  // namespace crewdesk::sealing
