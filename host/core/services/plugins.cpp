// The native services offered to the interface: their commands and argument checks.
#include "core/services/plugins.hpp"

#include <memory>

#include "core/bridge/embedded_scripts.hpp"
#include "core/policies/opener_policy.hpp"
#include "core/update/update_service.hpp"

namespace crewdesk::host {
namespace {

// The range passed for the exit code, so that the 64-bit argument keeps its value in the later
// cast to int.
constexpr std::int64_t kMinExitCode = INT32_MIN;
constexpr std::int64_t kMaxExitCode = INT32_MAX;

// The reply of commands that succeed with nothing to report, and of an update check that finds no
// release.
Result<CommandOutput> null_result() {
  return CommandOutput(nlohmann::json(nullptr));
}

// Resolves the "rid" argument to an update release. An unknown handle and a handle of another kind
// get the same error, because get returns nullptr for both. The returned pointer shares ownership,
// so the release outlives a "resources.close" that arrives while the command is still using it.
Result<std::shared_ptr<const UpdateRelease>> release_arg(HandleTable& handles,
                                                         const nlohmann::json& args) {
  auto rid = handle_arg(args, "rid");
  if (!rid) return Error{rid.error()};
  auto release = handles.get<UpdateRelease>(*rid);
  if (!release) return fail("resource handle " + std::to_string(*rid) + " is not an update");
  return release;
}

}  // namespace

// Builds the JSON the interface receives for a found update. A missing date or body is written as
// an explicit null, so the set of keys stays the same for each release.
nlohmann::json update_description(std::uint32_t rid, const UpdateRelease& release) {
  return {{"rid", rid},
          {"currentVersion", release.current_version},
          {"version", release.version},
          {"date", release.date ? nlohmann::json(*release.date) : nlohmann::json(nullptr)},
          {"body", release.body ? nlohmann::json(*release.body) : nlohmann::json(nullptr)},
          {"rawJson", release.raw_json}};
}

Plugin process_plugin() {
  return {"process", [](PluginHost& host) -> Status {
            // The handlers keep this bare pointer after setup returns, so the platform must
            // outlive the registered commands.
            DesktopPlatform* platform = &host.platform();
            host.commands().add(
                "process.exit", [platform](CommandContext& call) -> Result<CommandOutput> {
                  auto code = optional_int_arg(call.args, "code", kMinExitCode, kMaxExitCode);
                  if (!code) return Error{code.error()};
                  // Without a code the process exits with 0.
                  platform->exit(static_cast<int>(code->value_or(0)));
                  // The platform call ends the event loop, so the command yields NoReply rather
                  // than a null result.
                  return CommandOutput(NoReply{});
                });
            host.commands().add("process.restart",
                                [platform](CommandContext&) -> Result<CommandOutput> {
                                  platform->restart();
                                  return CommandOutput(NoReply{});
                                });
            return {};
          }};
}

// Registers the update commands around one shared service. "update.check" stores a release and
// returns its rid; "update.download" takes that rid and stores the package under a second one;
// "update.install" needs both, as "rid" and "bytesRid". "update.downloadAndInstall" needs only the
// release. None of these commands releases a handle, so the interface has to call
// "resources.close" for each one it was given.
Plugin update_plugin() {
  return {"updater", [](PluginHost& host) -> Status {
            const AppContext& context = host.context();
            UpdateSettings settings;
            settings.endpoints.emplace_back(context.config.update_endpoint);
            settings.public_key_base64 = std::string(context.config.update_public_key);
            settings.current_version = std::string(context.config.version);
            // The handlers capture this pointer by value, which keeps the service alive after
            // setup returns.
            auto service =
                std::make_shared<const UpdateService>(std::move(settings), context.executable);
            HandleTable* handles = &host.handles();

            host.commands().add(
                "update.check", [service, handles](CommandContext& call) -> Result<CommandOutput> {
                  UpdateCheckOptions options;
                  // The four arguments are read before the service is called, so a malformed one
                  // ends the command without starting a check.
                  auto headers = headers_arg(call.args, "headers");
                  if (!headers) return Error{headers.error()};
                  auto timeout = timeout_arg(call.args, "timeoutMs");
                  if (!timeout) return Error{timeout.error()};
                  auto proxy = optional_string_arg(call.args, "proxy");
                  if (!proxy) return Error{proxy.error()};
                  auto target = optional_string_arg(call.args, "target");
                  if (!target) return Error{target.error()};
                  options.headers = std::move(headers).value();
                  options.timeout = *timeout;
                  options.proxy = *proxy;
                  options.target = *target;
                  auto release = service->check(options, call.stop);
                  if (!release) return Error{release.error()};
                  // A successful check may hold no release; the interface then gets null and no
                  // handle is taken.
                  if (!release.value()) return null_result();
                  // The table and this handler share one object, so the description below can
                  // still read it if another thread closes the new handle first.
                  auto shared = std::make_shared<const UpdateRelease>(std::move(*release.value()));
                  const std::uint32_t rid = handles->add(shared);
                  return CommandOutput(update_description(rid, *shared));
                });

            // The download step common to "update.download" and "update.downloadAndInstall",
            // copied into both handlers. The headers come from the current call; those given to
            // "update.check" are not remembered.
            auto download = [service](CommandContext& call,
                                      const UpdateRelease& release) -> Result<std::string> {
              auto headers = headers_arg(call.args, "headers");
              if (!headers) return Error{headers.error()};
              return service->download(release, *headers, call.send_to_channel, call.stop);
            };

            host.commands().add("update.download",
                                [handles, download](CommandContext& call) -> Result<CommandOutput> {
                                  auto release = release_arg(*handles, call.args);
                                  if (!release) return Error{release.error()};
                                  // The local release pointer keeps the release alive for the
                                  // whole download, even if its handle is closed meanwhile.
                                  auto bytes = download(call, **release);
                                  if (!bytes) return Error{bytes.error()};
                                  // The bytes are moved into the table and stay in the host; the
                                  // interface gets only their handle.
                                  const std::uint32_t rid =
                                      handles->add(std::make_shared<const DownloadedPackage>(
                                          DownloadedPackage{std::move(bytes).value()}));
                                  return CommandOutput(nlohmann::json{{"rid", rid}});
                                });

            host.commands().add("update.install",
                                [service, handles](CommandContext& call) -> Result<CommandOutput> {
                                  auto release = release_arg(*handles, call.args);
                                  if (!release) return Error{release.error()};
                                  auto bytes_rid = handle_arg(call.args, "bytesRid");
                                  if (!bytes_rid) return Error{bytes_rid.error()};
                                  // The lookup is by type, so swapped handles are caught: if 1 is
                                  // a release and 2 a package, a bytesRid of 1 fails as not a
                                  // downloaded update.
                                  auto package = handles->get<DownloadedPackage>(*bytes_rid);
                                  if (!package)
                                    return fail("resource handle " + std::to_string(*bytes_rid) +
                                                " is not a downloaded update");
                                  // Both handles remain in the table whether or not this succeeds,
                                  // so a failed install can be tried again without a new download.
                                  if (auto ok = service->install(**release, package->bytes); !ok)
                                    return Error{ok.error()};
                                  return null_result();
                                });

            host.commands().add(
                "update.downloadAndInstall",
                [service, handles, download](CommandContext& call) -> Result<CommandOutput> {
                  auto release = release_arg(*handles, call.args);
                  if (!release) return Error{release.error()};
                  // The package stays in this local result and gets no handle. It is gone when the
                  // handler returns, so a retry after a failed install downloads it again.
                  auto bytes = download(call, **release);
                  if (!bytes) return Error{bytes.error()};
                  if (auto ok = service->install(**release, *bytes); !ok) return Error{ok.error()};
                  return null_result();
                });
            return {};
          }};
}

// Registers the commands that open links and reveal files. The options are captured by value
// because the setup function may run after this call has returned.
Plugin opener_plugin(OpenerOptions options) {
  return {"opener", [options](PluginHost& host) -> Status {
            DesktopPlatform* platform = &host.platform();
            host.commands().add("opener.openUrl",
                                [platform](CommandContext& call) -> Result<CommandOutput> {
                                  auto url = optional_string_arg(call.args, "url");
                                  if (!url) return Error{url.error()};
                                  // The outer result reports a malformed argument and the inner
                                  // optional an absent one, so both are tested before the double
                                  // dereference below.
                                  if (!url.value()) return fail("argument \"url\" is missing");
                                  // The platform expects a URL that is already checked, and it is
                                  // given this encoded form rather than the text the interface
                                  // sent.
                                  auto opened = openable_url(**url);
                                  if (!opened) return Error{opened.error()};
                                  auto with = optional_string_arg(call.args, "with");
                                  if (!with) return Error{with.error()};
                                  // The program name is optional and is checked only when present;
                                  // without one the platform uses the default handler.
                                  if (*with) {
                                    if (auto ok = check_program_name(**with); !ok)
                                      return Error{ok.error()};
                                  }
                                  if (auto ok = platform->open_url(*opened, *with); !ok)
                                    return Error{ok.error()};
                                  return null_result();
                                });
            host.commands().add(
                "opener.revealItemInDir",
                [platform](CommandContext& call) -> Result<CommandOutput> {
                  auto path = optional_string_arg(call.args, "path");
                  if (!path) return Error{path.error()};
                  // The presence test comes first so that an absent path is not dereferenced. A
                  // relative path is refused, as its meaning would depend on the host's working
                  // directory.
                  if (!path.value() || !std::filesystem::path(**path).is_absolute()) {
                    return fail("argument \"path\" must be an absolute path");
                  }
                  // With an error_code the test does not throw on a file-system error. It follows
                  // symbolic links, so a link whose target is gone counts as not existing.
                  std::error_code ec;
                  if (!std::filesystem::exists(**path, ec))
                    return fail("\"" + **path + "\" does not exist");
                  if (auto ok = platform->reveal_item(**path); !ok) return Error{ok.error()};
                  return null_result();
                });
            // The option affects only the page script; both commands are registered either way.
            if (options.intercept_links)
              host.add_page_script(std::string(scripts::kLinkInterceptScript));
            return {};
          }};
}

// Registers the command that lets the interface give back handles, whether they hold a release or
// a downloaded package.
Plugin resources_plugin() {
  return {"resources", [](PluginHost& host) -> Status {
            HandleTable* handles = &host.handles();
            host.commands().add(
                "resources.close", [handles](CommandContext& call) -> Result<CommandOutput> {
                  auto rid = handle_arg(call.args, "rid");
                  if (!rid) return Error{rid.error()};
                  // Closing the same handle twice gives an error the second time. The resource
                  // itself is freed once no running command still shares it.
                  if (!handles->close(*rid))
                    return fail("resource handle " + std::to_string(*rid) + " does not exist");
                  return null_result();
                });
            return {};
          }};
}

}  // namespace crewdesk::host
