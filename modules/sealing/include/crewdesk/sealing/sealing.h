// The credential sealing module: encryptData / decryptData over AES-256-CBC with PKCS#7,
// a fixed vector and base64, with the key material given at run time.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "crewdesk/sealing/aes256.h"

namespace crewdesk::sealing {

/// The failure texts of decrypt_data.
inline constexpr std::string_view kInvalidBase64 = "invalid base64";
inline constexpr std::string_view kDecryptFailed = "decrypt failed";
inline constexpr std::string_view kInvalidUtf8 = "invalid utf-8 after decrypt";

/// Key material that does not decode to 32 (key) or 16 (vector) bytes: a fatal error of
/// the module.
class SealingKeyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The outcome of decrypt_data: the text, or one of the failure texts above.
struct Opened {
  bool ok = false;
  std::string text;   // when ok
  std::string error;  // when not ok
};

/// Seals and opens texts with one key and vector.
class Sealer {
 public:
  /// Decodes the base64 key (44 characters, 32 bytes) and vector (24 characters, 16 bytes);
  /// throws SealingKeyError otherwise.
  Sealer(std::string_view key_b64, std::string_view iv_b64);

  /// base64(AES-256-CBC(PKCS#7(utf8 text))); the same input always gives the same output.
  std::string encrypt_data(std::string_view text) const;
  /// Reverses encrypt_data: base64, decryption, padding removal, UTF-8 check.
  Opened decrypt_data(std::string_view sealed) const;

 private:
  std::unique_ptr<Aes256> aes_;
  Block iv_{};
};

}  // namespace crewdesk::sealing
