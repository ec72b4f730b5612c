// Minisign public keys and signatures: parsing, base64 and Ed25519 verification.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/common/result.hpp"

namespace crewdesk::host {

/// Size of a minisign key id in bytes.
inline constexpr std::size_t kMinisignKeyIdBytes = 8;

/// Eight bytes naming the key pair a signature belongs to.
using MinisignKeyId = std::array<unsigned char, kMinisignKeyIdBytes>;

/// An Ed25519 public key as a minisign public-key file carries it.
struct MinisignPublicKey {
  MinisignKeyId key_id{};
  std::array<unsigned char, 32> key{};
};

/// A parsed minisign signature file.
struct MinisignSignature {
  bool prehashed = false;  ///< "ED": the signature covers the BLAKE2b-512 hash of the data
  MinisignKeyId key_id{};
  std::array<unsigned char, 64> signature{};
  std::string trusted_comment;
  std::array<unsigned char, 64> global_signature{};  ///< covers signature + trusted comment
};

/// Decodes standard base64 (with padding); anything else is a failure.
Result<std::string> base64_decode(std::string_view text);

/// Encodes bytes as standard base64 with padding.
std::string base64_encode(std::string_view bytes);

/// The key id as minisign prints it (16 upper-case hex digits).
std::string key_id_hex(const MinisignKeyId& id);

/// Parses the text of a minisign public-key file (or just its base64 key line).
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text);

/// Decodes a configured update key: base64 of the public-key file text.
Result<MinisignPublicKey> decode_update_public_key(std::string_view base64_file_text);

/// Parses the text of a minisign signature file (.minisig).
Result<MinisignSignature> parse_minisign_signature(std::string_view file_text);

/// Accepts a signature file's text as it stands or base64-encoded.
Result<MinisignSignature> decode_update_signature(std::string_view text_or_base64);

/// Verifies `message` and the trusted comment against `key`.
Status verify_minisign(const MinisignPublicKey& key, const MinisignSignature& sig,
                       std::string_view message);

}  // namespace crewdesk::host
