// Signed chart file addresses: the address itself is the authority to download one file of one
// chart until it expires, so a viewer fetches it without the client key or a session. HMAC-SHA256
// over the chart id, the format and the expiry with a per-install key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crewdesk::charts {

/// The path prefix of signed addresses (below the server's root, like the tiles).
inline constexpr std::string_view kChartFilePath = "/charts/file/";

/// What a signed address names.
struct SignedFile {
  std::string chart_id;
  std::string format;        ///< "png" or "pdf"
  std::int64_t expires = 0;  ///< seconds since 1970
};

/// Signs and checks addresses with one key.
class AddressSigner {
 public:
  /// `key` is the per-install secret (32 bytes); it is copied and never shown.
  explicit AddressSigner(const std::vector<unsigned char>& key);
  ~AddressSigner();
  AddressSigner(const AddressSigner&) = delete;
  AddressSigner& operator=(const AddressSigner&) = delete;

  /// The path and query of the address: "/charts/file/<id>.<format>?expires=..&sig=..".
  std::string sign(const SignedFile& file) const;
  /// Checks the file name ("<id>.<format>") and the two query values of an address against
  /// the signature (in constant time) and the clock: the file it names, or nullopt when it is
  /// malformed, tampered with, signed for another file or expired at `now_s`.
  std::optional<SignedFile> verify(std::string_view file_name, std::string_view expires,
                                   std::string_view signature, std::int64_t now_s) const;

 private:
  std::vector<unsigned char> key_;
};

}  // namespace crewdesk::charts
