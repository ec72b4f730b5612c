/*
 * Finds, downloads and installs a release. check asks the endpoints in order and hands the first
 * 2xx body to select_update, which returns a release only if it is newer than the running version.
 * download fetches the package into memory without judging its content, and install verifies the
 * signature before the installed file is replaced. These methods store nothing in the service, so
 * the caller carries the release and the package from one step to the next.
 */
#include "core/update/update_service.hpp"

#include "core/update/installer.hpp"
#include "core/update/minisign.hpp"
#include "core/update/semver.hpp"

namespace crewdesk::host {
namespace {

// The literal is split because a hex escape takes in every hex digit that follows it, and the E
// would be read as one.
constexpr std::string_view kElfMagic =
    "\x7f"
    "ELF";

// A missing field and one of another type, null included, both give nullopt. A required field is
// then reported by the caller, and an optional one counts as absent.
std::optional<std::string> string_field(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool valid_platform_key(const std::string& key) {
  // "linux-x86_64" passes; "Linux", an empty key or one of 65 characters does not.
  if (key.empty() || key.size() > 64) return false;
  for (char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  }
  return true;
}

}  // namespace

Result<std::optional<UpdateRelease>> select_update(const std::string& manifest_text,
                                                   const UpdateSettings& settings,
                                                   const std::string& platform) {
  // The false argument turns parse exceptions off; a syntax error gives a discarded value, which
  // the next line tests.
  nlohmann::json manifest = nlohmann::json::parse(manifest_text, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object())
    return fail("the update manifest is not a JSON object");

  const auto version_text = string_field(manifest, "version");
  const auto version = version_text ? SemanticVersion::parse(*version_text) : std::nullopt;
  if (!version) return fail("the update manifest has no valid \"version\"");
  const auto current = SemanticVersion::parse(settings.current_version);
  if (!current)
    return fail("the running version \"" + settings.current_version +
                "\" is not a semantic version");
  // Nothing newer is a success without a release, not an error: 1.8.0-beta.1 is not offered to a
  // running 1.8.0. As this comes first, a missing platform entry is an error only when the version
  // is newer.
  if (compare(*version, *current) <= 0) return std::optional<UpdateRelease>();

  const auto platforms = manifest.find("platforms");
  // contains has to come before operator[], which would otherwise insert a null entry into the
  // manifest for an unknown platform.
  if (platforms == manifest.end() || !platforms->is_object() || !platforms->contains(platform) ||
      !(*platforms)[platform].is_object()) {
    return fail("the update manifest has no entry for platform " + platform);
  }
  const nlohmann::json& entry = (*platforms)[platform];
  const auto url = string_field(entry, "url");
  if (!url || url->empty())
    return fail("the update manifest has no download URL for platform " + platform);
  const auto signature = string_field(entry, "signature");
  if (!signature || signature->empty())
    return fail("the update manifest has no signature for platform " + platform);

  UpdateRelease release;
  release.current_version = settings.current_version;
  release.version = *version_text;
  release.date = string_field(manifest, "pub_date");
  release.body = string_field(manifest, "notes");
  // `entry` refers into the manifest, so nothing may be read through it after this move; url and
  // signature were copied out above.
  release.raw_json = std::move(manifest);
  release.url = *url;
  release.signature = *signature;
  return std::optional<UpdateRelease>(std::move(release));
}

UpdateService::UpdateService(UpdateSettings settings, std::filesystem::path installed_executable)
    : settings_(std::move(settings)), installed_executable_(std::move(installed_executable)) {}

Result<std::optional<UpdateRelease>> UpdateService::check(const UpdateCheckOptions& options,
                                                          const std::stop_token& stop) const {
  const std::string platform = options.target.value_or(settings_.platform);
  if (!valid_platform_key(platform))
    return fail("update target \"" + platform + "\" is not a valid platform name");
  if (settings_.endpoints.empty()) return fail("no update endpoint is configured");

  // Holds the latest endpoint's failure, which is returned when none of them answers with a 2xx
  // status.
  Error last{"no update endpoint is configured"};
  for (const std::string& endpoint : settings_.endpoints) {
    HttpRequest request{
        endpoint,      options.headers,   options.timeout.value_or(kDefaultCheckTimeout),
        options.proxy, kMaxManifestBytes, stop};
    auto response = http_get(request);
    if (!response) {
      last = Error{"the update endpoint could not be reached: " + response.error()};
      continue;
    }
    if (response->status == 204) {
      last = Error{"update endpoint returned 204 No Content"};
      continue;
    }
    if (response->status < 200 || response->status > 299) {
      last = Error{"update endpoint did not respond with a successful status code"};
      continue;
    }
    // The first 2xx answer is final: if its manifest is malformed, that error is returned and
    // later endpoints are not asked.
    return select_update(response->body, settings_, platform);
  }
  return last;
}

Result<std::string> UpdateService::download(const UpdateRelease& release,
                                            const HttpHeaders& headers,
                                            const ProgressSink& progress,
                                            std::stop_token stop) const {
  // Bytes received since the last Progress event. If the step were 100, chunks of 60, 60 and 30
  // would give one event of 120 and leave 30 for the end. The callbacks may hold references to
  // locals because http_get blocks until the transfer is over.
  std::size_t pending = 0;
  HttpBodySink sink;
  sink.on_start = [&](std::optional<std::size_t> length) {
    nlohmann::json started{{"event", "Started"}};
    if (length) started["contentLength"] = *length;
    if (progress) progress(started);
  };
  sink.on_chunk = [&](std::string_view chunk) {
    pending += chunk.size();
    if (pending >= kProgressStepBytes) {
      if (progress) progress({{"event", "Progress"}, {"chunkLength", pending}});
      pending = 0;
    }
  };
  // Zero means no overall time limit, as a large package may take long; a stalled transfer is
  // still ended by the low-speed limit in http_get.
  HttpRequest request{release.url,  headers,          std::chrono::milliseconds(0),
                      std::nullopt, kMaxPackageBytes, std::move(stop)};
  auto response = http_get(request, &sink);
  if (!response) return fail("the update could not be downloaded: " + response.error());
  // http_get reports an HTTP error status as a completed request, so without this check an error
  // page would be returned as the package.
  if (response->status < 200 || response->status > 299) {
    return fail("the update download failed with HTTP status " + std::to_string(response->status));
  }
  if (progress) {
    // Sends the remainder below one step, so that the reported chunk lengths add up to the body
    // size. A failed download gets neither this nor Finished.
    if (pending > 0) progress({{"event", "Progress"}, {"chunkLength", pending}});
    progress({{"event", "Finished"}});
  }
  return std::move(response).value().body;
}

Status UpdateService::install(const UpdateRelease& release, std::string_view package) const {
  auto key = decode_update_public_key(settings_.public_key_base64);
  if (!key) return Error{key.error()};
  auto signature = decode_update_signature(release.signature);
  if (!signature) return Error{signature.error()};
  // The order matters: the package's bytes are verified before they are inspected or written, and
  // the same view is passed on to replace_executable.
  if (auto verified = verify_minisign(*key, *signature, package); !verified) return verified;
  // A valid signature does not show what kind of file was signed; a signed archive, for example,
  // stops here and does not replace the program.
  if (!package.starts_with(kElfMagic)) return fail("the update package is not a Linux executable");
  return replace_executable(installed_executable_, package);
}

}  // namespace crewdesk::host
