/*
 * Turns key and signature text into fixed-size structs and checks a message against them with
 * libsodium. The text is split into lines, the base64 line is decoded into a blob, and the blob's
 * exact size is checked before bytes are copied out of it. Parsing says nothing about
 * authenticity; that is settled in verify_minisign, which compares the key ids, then checks one
 * signature over the message and a second one over the trusted comment.
 */
#include "core/update/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace crewdesk::host {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// A key blob is two algorithm letters, the key id and the key: 2 + 8 + 32 = 42 bytes. A signature
// blob ends in 64 signature bytes instead, 74 in all.
constexpr std::size_t kPublicKeyBlobBytes = 2 + kMinisignKeyIdBytes + 32;
constexpr std::size_t kSignatureBlobBytes = 2 + kMinisignKeyIdBytes + 64;

bool sodium_ready() {
  // sodium_init returns 1 when the library is already set up, so only a negative result is a
  // failure. The static runs it once, even if several threads arrive together.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The views point into `text`, which must outlive them. "a\r\nb\n\n" gives "a" and "b": a trailing
// CR and empty lines at the end are dropped, but inner empty lines stay and count.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

Result<std::string> base64_decode(std::string_view text) {
  if (!sodium_ready()) return fail("the cryptography library could not be initialised");
  // Four characters decode to three bytes, and the extra 3 makes up for the division rounding
  // down. 8 characters reserve 9 bytes, of which at most 6 are used; len holds the real size.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first character it cannot use and may still
  // report success. Comparing that pointer with the end of the text is what rejects trailing
  // characters such as a newline.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return fail("not valid base64");
  }
  out.resize(len);
  return out;
}

std::string base64_encode(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// The bytes 01 02 03 04 05 06 07 08 print as "0807060504030201".
std::string key_id_hex(const MinisignKeyId& id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // minisign shows the id as a little-endian 64-bit number.
  for (std::size_t i = id.size(); i-- > 0;) {
    out += kHex[id[i] >> 4];
    out += kHex[id[i] & 0xF];
  }
  return out;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text) {
  std::string_view key_line;
  for (std::string_view line : lines_of(file_text)) {
    // Later lines overwrite earlier ones, so the last line that is neither empty nor an untrusted
    // comment is taken as the key. A bare key line without a comment works too.
    if (!line.empty() && !line.starts_with(kUntrustedPrefix)) key_line = line;
  }
  if (key_line.empty()) return fail("the update public key has no key line");
  auto blob = base64_decode(key_line);
  if (!blob || blob->size() != kPublicKeyBlobBytes)
    return fail("the update public key is not a minisign public key");
  if (blob->compare(0, 2, "Ed") != 0)
    return fail("the update public key uses an unsupported algorithm");
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), blob->data() + 2, kMinisignKeyIdBytes);
  std::memcpy(key.key.data(), blob->data() + 2 + kMinisignKeyIdBytes, key.key.size());
  return key;
}

Result<MinisignPublicKey> decode_update_public_key(std::string_view base64_file_text) {
  if (base64_file_text.empty()) return fail("no update public key is configured");
  auto text = base64_decode(base64_file_text);
  if (!text) return fail("the configured update public key is not valid base64");
  return parse_minisign_public_key(*text);
}

Result<MinisignSignature> parse_minisign_signature(std::string_view file_text) {
  const auto lines = lines_of(file_text);
  // The four lines are the untrusted comment, the signature blob, the trusted comment and the
  // global signature, in that order.
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) ||
      !lines[2].starts_with(kTrustedPrefix)) {
    return fail("the update signature is not a minisign signature file");
  }
  auto blob = base64_decode(lines[1]);
  if (!blob || blob->size() != kSignatureBlobBytes)
    return fail("the update signature line is malformed");
  MinisignSignature sig;
  // The comparison is case-sensitive: "ED" means the hash was signed, "Ed" the message itself.
  if (blob->compare(0, 2, "ED") == 0)
    sig.prehashed = true;
  else if (blob->compare(0, 2, "Ed") != 0)
    return fail("the update signature uses an unsupported algorithm");
  std::memcpy(sig.key_id.data(), blob->data() + 2, kMinisignKeyIdBytes);
  std::memcpy(sig.signature.data(), blob->data() + 2 + kMinisignKeyIdBytes, sig.signature.size());
  // The prefix is cut off because the global signature covers only the text after it.
  sig.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  auto global = base64_decode(lines[3]);
  if (!global || global->size() != sig.global_signature.size()) {
    return fail("the update signature's trusted comment signature is malformed");
  }
  std::memcpy(sig.global_signature.data(), global->data(), sig.global_signature.size());
  return sig;
}

Result<MinisignSignature> decode_update_signature(std::string_view text_or_base64) {
  // The prefix contains spaces and a colon, which are not base64 characters, so the two forms
  // cannot be confused.
  if (text_or_base64.starts_with(kUntrustedPrefix)) return parse_minisign_signature(text_or_base64);
  auto text = base64_decode(text_or_base64);
  if (!text)
    return fail("the update signature is neither a minisign signature file nor base64 of one");
  return parse_minisign_signature(*text);
}

Status verify_minisign(const MinisignPublicKey& key, const MinisignSignature& sig,
                       std::string_view message) {
  if (!sodium_ready()) return fail("the cryptography library could not be initialised");
  // This tells a different key apart from an altered package. A matching id proves nothing by
  // itself; the signature checks below decide.
  if (sig.key_id != key.key_id) {
    return fail("the update was signed with key " + key_id_hex(sig.key_id) +
                ", not with the trusted update key " + key_id_hex(key.key_id));
  }
  int verified;
  if (sig.prehashed) {
    // The digest length is an input to BLAKE2b, so a shorter buffer would give an entirely
    // different hash, not a prefix, and valid signatures would fail.
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       nullptr, 0);
    verified =
        crypto_sign_verify_detached(sig.signature.data(), digest, sizeof digest, key.key.data());
  } else {
    verified = crypto_sign_verify_detached(sig.signature.data(),
                                           reinterpret_cast<const unsigned char*>(message.data()),
                                           message.size(), key.key.data());
  }
  if (verified != 0) return fail("the update signature does not match the downloaded package");

  // The second signature covers the 64 signature bytes followed by the comment. This ties the two
  // together, so a comment copied from another signature file fails here.
  std::string signed_comment(reinterpret_cast<const char*>(sig.signature.data()),
                             sig.signature.size());
  signed_comment += sig.trusted_comment;
  if (crypto_sign_verify_detached(sig.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                  signed_comment.size(), key.key.data()) != 0) {
    return fail("the update signature's trusted comment does not match its signature");
  }
  return {};
}

}  // namespace crewdesk::host
