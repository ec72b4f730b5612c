// Per-install secrets: the client access key, the sealing key and vector, the token
// signing key, the chart address signing key. Read from (and on first start generated into) a
// mode-0600 JSON file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace crewdesk {

/// The per-install secrets. Never logged, printed or sent.
struct Secrets {
  std::string client_access_key;
  std::string sealing_key_b64;
  std::string sealing_iv_b64;
  std::vector<unsigned char> token_signing_key;
  /// Signs the temporary chart file addresses.
  std::vector<unsigned char> chart_signing_key;
};

/// A secrets file that cannot be read, parsed or written.
class SecretsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What load_or_create_secrets did, for one log line that names no value.
struct SecretsLoad {
  Secrets secrets;
  bool created = false;    // the file did not exist
  bool completed = false;  // missing or malformed members were generated
  bool tightened = false;  // the file's mode was wider than 0600 and was narrowed
};

/// Reads the secrets file, adding any missing or malformed member in the same formats as
/// scripts/gen-local-config.mjs, and writes it back atomically with mode 0600 when needed.
/// Other members of the file (such as the update keys) are kept as they are.
SecretsLoad load_or_create_secrets(const std::filesystem::path& file);

}  // namespace crewdesk
