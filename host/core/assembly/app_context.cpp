/*
 * Checks the build settings and the resource table, then fills an AppContext from them; the first
 * failed check is returned as an error. The build can also run on a separate thread with a larger
 * stack, while the caller waits for its result.
 */
#include "core/assembly/app_context.hpp"

#include <pthread.h>
#include <unistd.h>

#include <climits>
#include <exception>

#include "core/policies/navigation_policy.hpp"
#include "core/update/semver.hpp"

namespace crewdesk::host {
namespace {

// readlink adds no terminating zero, so the string is built from the returned length; a failed
// read gives an empty path.
std::filesystem::path running_executable() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::filesystem::path(std::string(buffer, static_cast<std::size_t>(n)));
}

struct ThreadJob {
  const std::function<Result<AppContext>()>* build = nullptr;
  std::optional<Result<AppContext>> result;
};

// An exception that left a thread's start function would end the whole process, so both handlers
// turn it into a failed result.
void* run_job(void* data) {
  auto* job = static_cast<ThreadJob*>(data);
  try {
    job->result = (*job->build)();
  } catch (const std::exception& e) {
    job->result = Result<AppContext>(fail(std::string("internal error: ") + e.what()));
  } catch (...) {
    job->result = Result<AppContext>(fail("internal error"));
  }
  return nullptr;
}

}  // namespace

Result<AppContext> build_app_context(const BuildConfig& config, const ResourceTable& resources) {
  if (config.product_name.empty()) return fail("the product name is not set");
  if (!SemanticVersion::parse(config.version))
    return fail("the version \"" + std::string(config.version) + "\" is not valid");
  if (config.scheme.empty() || origin_of(config.origin) != config.origin ||
      !config.origin.starts_with(std::string(config.scheme) + "://")) {
    return fail("the app origin \"" + std::string(config.origin) + "\" does not match the scheme");
  }
  if (!config.dev_server) {
    if (resources.entries().empty()) return fail("the built-in resource table is empty");
    for (const ResourceEntry& entry : resources.entries()) {
      // Each key must lead back to its own entry, so a duplicate or unfindable key stops the
      // build.
      if (resources.find(entry.key) != &entry) {
        return fail("the built-in resource table is inconsistent at " + std::string(entry.key));
      }
    }
  }

  AppContext context;
  context.config = config;
  context.permissions = Permissions::defaults();
  // Only the address is kept, so the table must outlive the context.
  context.resources = &resources;
  context.window.label = "main";
  context.window.title = std::string(config.product_name);
  context.bridge_origins.emplace_back(config.origin);
  if (config.dev_server) {
    const std::string dev_origin = origin_of(config.dev_server_url);
    if (dev_origin.empty()) return fail("the development interface URL is not absolute");
    context.window.url = std::string(config.dev_server_url);
    context.bridge_origins.push_back(dev_origin);
  } else {
    context.window.url = std::string(config.origin) + "/";
  }
  context.executable = running_executable();
  return context;
}

std::optional<Result<AppContext>> build_on_large_stack(
    const std::function<Result<AppContext>()>& build) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return std::nullopt;
  ThreadJob job{&build, std::nullopt};
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attr, kContextThreadStackBytes) == 0 &&
                       pthread_create(&thread, &attr, run_job, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) return std::nullopt;
  // The thread writes into job, which lives in this stack frame, so the join must come before the
  // result is read or the function returns.
  pthread_join(thread, nullptr);
  if (!job.result) return Result<AppContext>(fail("the context thread produced no result"));
  return std::move(job.result);
}

}  // namespace crewdesk::host
