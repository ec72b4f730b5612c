// Server settings: built-in defaults, overridden by a JSON settings file, overridden by
// command-line flags. Every member is documented in server/README.md with its default.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "map/map_settings.hpp"
#include "weather/settings.hpp"

namespace crewdesk {

/// A host and port to listen on.
struct ListenAddress {
  std::string host = "127.0.0.1";
  std::uint16_t port = 6590;

  /// Parses "HOST:PORT", "[V6]:PORT"; nullopt when malformed.
  static std::optional<ListenAddress> parse(std::string_view text);
  /// True for 127.0.0.0/8, ::1 and "localhost".
  bool is_loopback() const;
  /// "HOST:PORT" with IPv6 hosts in brackets.
  std::string to_string() const;
};

/// Transport limits: every size and time-out of a connection.
struct HttpLimits {
  std::size_t header_bytes = std::size_t{16} * 1024;
  std::size_t body_bytes = std::size_t{1024} * 1024;
  std::chrono::milliseconds read_timeout{15'000};
  std::chrono::milliseconds idle_timeout{30'000};
  std::chrono::milliseconds write_timeout{30'000};
  std::chrono::milliseconds tls_handshake_timeout{10'000};
  std::size_t max_connections = 2048;
  /// Connections one client address (an IPv6 /64) may hold at once.
  std::size_t max_connections_per_address = 512;
  std::size_t max_requests_per_connection = 10'000;
  /// Memory the text of the answers being written may hold at once; above it, connections
  /// read no new request until it drains, and answers stalled in writing are cut.
  std::size_t answer_bytes_in_flight = std::size_t{128} * 1024 * 1024;
};

/// Password hashing cost (Argon2id through libsodium).
struct PasswordCost {
  /// The largest `max_concurrent` a settings file may ask for.
  static constexpr std::size_t kMaxConcurrentLimit = 1024;
  /// The largest `max_queued` a settings file may ask for.
  static constexpr std::size_t kMaxQueuedLimit = 100'000;

  unsigned long long opslimit = 3;
  std::size_t memlimit_kib = std::size_t{64} * 1024;
  /// Most hashes computed at once: the threads of the hashing pool, which bound memory under
  /// a burst of sign-ins.
  std::size_t max_concurrent = 4;
  /// Sign-ins and registrations waiting for the hashing pool; more are answered 503.
  std::size_t max_queued = 64;
};

/// Sign-in, token and rate-limit settings.
struct AuthSettings {
  std::chrono::seconds access_token_ttl{3600};
  std::chrono::seconds refresh_token_ttl{30 * 24 * 3600};
  /// How long a just-rotated refresh token may be presented again (two windows refreshing
  /// at once, a retry whose answer was lost) before that counts as theft; 0: never.
  std::chrono::seconds refresh_repeat_grace{30};
  /// How far the sealed record's time may differ from the server's clock.
  std::chrono::seconds clock_skew{300};
  std::chrono::seconds failure_window{900};
  /// Failed sign-ins within the window for one account from one address (stops guessing).
  unsigned max_failures_per_account_address = 5;
  /// For one account from every address: a backstop far above the pair's limit, so that
  /// nobody can lock another person out with a few wrong passwords.
  unsigned max_failures_per_account = 100;
  /// From one address for every account (stops trying one password on many names).
  unsigned max_failures_per_address = 20;
  PasswordCost password;
};

/// Whether the local registration page is offered.
enum class RegisterMode { loopback_only, enabled, disabled };

/// Instrument procedures.
struct ProcedureSettings {
  /// Offers sample procedures, labelled as generated, for airports no import covers.
  bool generate_samples = true;
};

/// Charts drawn or imported by the server and the addresses their files are served at.
struct ChartSettings {
  /// Lifetime of a signed chart file address.
  std::chrono::seconds url_ttl{600};
  /// Bytes the chart files kept on disk may take; the least recently used go first.
  std::uint64_t cache_bytes = std::uint64_t{512} << 20;
  /// Threads that run fetch tasks (of their own, beside the worker pool).
  unsigned fetch_workers = 2;
  /// The chart provider's service; empty: none (charts are drawn from the server's data).
  std::string provider_base_url;
};

/// Everything the server reads at start.
struct Settings {
  ListenAddress listen;
  /// Allows a plain-HTTP listener on a non-loopback address.
  bool allow_insecure_public_listen = false;
  std::filesystem::path tls_certificate;
  std::filesystem::path tls_private_key;
  std::filesystem::path data_dir;
  /// Serves the database without writing to it (on read-only storage, on purpose): writes
  /// answer 503, and a data directory that cannot be written does not stop the start.
  bool read_only = false;
  /// Per-install secrets; empty = the default chain (see default_secrets_file).
  std::filesystem::path secrets_file;
  std::filesystem::path web_dir;
  std::filesystem::path update_dir;
  std::vector<std::string> cors_origins = {"crewdesk://localhost", "http://127.0.0.1:3515",
                                           "http://localhost:3515"};
  /// Host names (lower case, without a port) clients may reach the server by besides its own
  /// addresses, such as the name of a reverse proxy in front of it.
  std::vector<std::string> public_hosts;
  /// Threads of the worker pool, which runs the handlers (storage, password hashing, files,
  /// tiles); 0 = one per core. The key keeps the name it had when these threads also did the
  /// network I/O.
  unsigned threads = 0;
  /// Threads that read and write the connections; 0 = one per core.
  unsigned io_threads = 0;
  HttpLimits limits;
  AuthSettings auth;
  RegisterMode register_mode = RegisterMode::loopback_only;
  /// Offers /crewdesk-api/bench/ceiling, the fixed answer the benchmarks compare with.
  bool bench_ceiling = false;
  bool log_requests = true;
  /// Report sources, staleness and cache of the weather group.
  weather::WeatherSettings weather;
  /// Tiles, glyphs, elevation and imagery of the map.
  map::MapSettings map;
  /// Instrument procedures.
  ProcedureSettings procedures;
  /// Chart files and their addresses.
  ChartSettings charts;

  /// True when TLS certificate and key are both set.
  bool tls_enabled() const { return !tls_certificate.empty() && !tls_private_key.empty(); }
};

/// The API's base path.
inline constexpr std::string_view kApiBasePath = "/crewdesk-api";

/// A settings problem, with the offending key in the message.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Applies the members of a settings document onto `settings`; unknown keys are errors.
void apply_settings_json(Settings& settings, const nlohmann::json& doc);

/// Reads a settings file (JSON) onto the defaults.
Settings load_settings_file(const std::filesystem::path& file);

/// `$XDG_DATA_HOME/crewdesk`, else `~/.local/share/crewdesk`.
std::filesystem::path default_data_dir();

/// The repository's config/local.json when the server runs from the repository, else
/// `<data_dir>/secrets.json`.
std::filesystem::path default_secrets_file(const std::filesystem::path& data_dir);

/// The repository's build/web when it exists, else empty (no web serving).
std::filesystem::path default_web_dir();

/// Fills the empty paths with their defaults and checks combinations that cannot work.
void finalize_settings(Settings& settings);

}  // namespace crewdesk
