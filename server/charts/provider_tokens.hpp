// The chart provider's access tokens that operators store for the server: a small JSON file in
// the data directory, readable by the server's user alone, with at most one token in effect.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace crewdesk::charts {

/// One stored token.
struct ProviderToken {
  std::int64_t pk_id = 0;
  std::string access_token;
  std::string refresh_token;
  std::string created_time;  ///< "YYYY-MM-DDTHH:MM:SSZ"
  std::string expire_time;   ///< "YYYY-MM-DDTHH:MM:SSZ"
  bool is_effective = false;
  std::string note;
};

/// What an operator gives for a new token (checked by the caller).
struct NewProviderToken {
  std::string access_token;
  std::string refresh_token;
  std::string expire_time;
  std::string note;
};

/// The tokens file could not be read or written; `error_number` is the system's errno (0 for a
/// file whose content is not a tokens document).
class ProviderTokenFileError : public std::runtime_error {
 public:
  ProviderTokenFileError(const std::string& message, int error_number)
      : std::runtime_error(message), error_number_(error_number) {}
  int error_number() const { return error_number_; }

 private:
  int error_number_;
};

/// The name of the tokens file inside the data directory.
inline constexpr const char* kProviderTokensFile = "chart-provider-tokens.json";

/// The stored tokens. The file is read on every call, so that several server processes over
/// one data directory agree; each change is a whole new file (mode 0600) renamed over the old
/// one under a lock file, so that a reader never sees half of it and no change is lost.
class ProviderTokens {
 public:
  /// Over `file`; `now_s` gives the creation times (seconds since 1970).
  ProviderTokens(std::filesystem::path file, std::function<std::int64_t()> now_s);

  /// Every token, oldest first.
  std::vector<ProviderToken> list() const;
  /// One token; nullopt when there is none with `pk_id`.
  std::optional<ProviderToken> find(std::int64_t pk_id) const;
  /// The token in effect; nullopt when none is.
  std::optional<ProviderToken> effective() const;
  /// Stores a new token, making it the one in effect when `make_effective`.
  ProviderToken add(const NewProviderToken& token, bool make_effective);
  /// Makes the token the one in effect; false when there is none with `pk_id`.
  bool activate(std::int64_t pk_id);
  /// Removes the token; false when there is none with `pk_id`.
  bool remove(std::int64_t pk_id);

  /// The file.
  const std::filesystem::path& file() const { return file_; }

 private:
  struct Document;
  Document read() const;
  void write(const Document& doc) const;
  // Runs `change` on the current document under the lock file and writes the result when it
  // answers true.
  bool modify(const std::function<bool(Document&)>& change);

  std::filesystem::path file_;
  std::function<std::int64_t()> now_s_;
  mutable std::mutex mutex_;
};

/// `text` with only its first `head` and last `tail` characters (bytes) kept around "…"; just
/// "…" when that would show as much of it as it hides.
std::string mask_secret(const std::string& text, std::size_t head, std::size_t tail);

}  // namespace crewdesk::charts
