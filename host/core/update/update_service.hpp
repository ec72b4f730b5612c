// Software update: manifest check, package download with progress, verified install.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/common/result.hpp"
#include "core/update/http_client.hpp"

namespace crewdesk::host {

/// The platform key of this build in the update manifest's "platforms" object.
inline constexpr std::string_view kUpdatePlatform = "linux-x86_64";
/// Time-out of a manifest request unless the interface gives one.
inline constexpr std::chrono::milliseconds kDefaultCheckTimeout{30'000};
/// Upper bound of a manifest's size.
inline constexpr std::size_t kMaxManifestBytes = 1u << 20;
/// Upper bound of an update package's size.
inline constexpr std::size_t kMaxPackageBytes = 512u << 20;
/// Progress is reported in steps of at least this many bytes (and once more at the end).
inline constexpr std::size_t kProgressStepBytes = 64u << 10;

/// Where updates come from and what they are checked against.
struct UpdateSettings {
  std::vector<std::string> endpoints;
  std::string public_key_base64;  ///< base64 of a minisign public-key file
  std::string current_version;
  std::string platform{kUpdatePlatform};
};

/// Options of one check, as the interface passes them.
struct UpdateCheckOptions {
  HttpHeaders headers;
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;
  std::optional<std::string> target;  ///< overrides the platform key
};

/// A newer version found by a check.
// NOLINTNEXTLINE(bugprone-exception-escape): json's noexcept move throws only on a dead path
struct UpdateRelease {
  std::string current_version;
  std::string version;
  std::optional<std::string> date;
  std::optional<std::string> body;
  nlohmann::json raw_json;
  std::string url;
  std::string signature;
};

/// Receives download progress messages ({"event": "Started" | "Progress" | "Finished", ...}).
using ProgressSink = std::function<void(const nlohmann::json& message)>;

/// Interprets a manifest: nullopt when it offers nothing newer than `settings.current_version`.
Result<std::optional<UpdateRelease>> select_update(const std::string& manifest_text,
                                                   const UpdateSettings& settings,
                                                   const std::string& platform);

/// Checking, downloading and installing updates; each call blocks, so run it off the main thread.
class UpdateService {
 public:
  UpdateService(UpdateSettings settings, std::filesystem::path installed_executable);

  /// Fetches the manifest and returns the newer release, or nullopt.
  Result<std::optional<UpdateRelease>> check(const UpdateCheckOptions& options,
                                             const std::stop_token& stop = {}) const;

  /// Downloads the release's package, reporting progress in order.
  Result<std::string> download(const UpdateRelease& release, const HttpHeaders& headers,
                               const ProgressSink& progress, std::stop_token stop = {}) const;

  /// Verifies the package's signature and replaces the installed executable with it.
  Status install(const UpdateRelease& release, std::string_view package) const;

  const UpdateSettings& settings() const noexcept { return settings_; }

 private:
  UpdateSettings settings_;
  std::filesystem::path installed_executable_;
};

}  // namespace crewdesk::host
