// The file families: the update folder and the interface's web build, both through
// http::StaticDirectory, which never serves anything outside its folder. Files are streamed
// from disk, never read whole into memory.
#include <system_error>

#include "http/answer_body.hpp"
#include "http/static_files.hpp"
#include "web/routes.hpp"

namespace crewdesk::web {
namespace {

namespace bhttp = boost::beast::http;
using api::ApiResponse;
using api::Call;
using api::Verb;

constexpr std::string_view kAssetsFolder = "assets";
constexpr const char* kHashedAssetCache = "public, max-age=31536000, immutable";
constexpr const char* kRevalidate = "no-cache";
constexpr http::RouteOptions kFileRoute{.access = http::Access::open};

ApiResponse file_answer(const Call& call, const http::StaticFile& file, bool immutable) {
  std::error_code ec;
  auto opened = http::OpenFile::open(file.path, ec);
  if (!opened) throw api::not_found("not found");
  http::Response res{bhttp::status::ok, call.request.raw().version()};
  res.set(bhttp::field::content_type, file.content_type);
  res.set(bhttp::field::cache_control, immutable ? kHashedAssetCache : kRevalidate);
  res.set("X-Content-Type-Options", "nosniff");
  res.body().stream(std::move(opened));
  return api::document(std::move(res));
}

ApiResponse update_file(Call& call) {
  const auto* updates = call.services.updates;
  const auto& rest = call.request.rest();
  auto file = updates == nullptr || rest.empty() ? std::nullopt : updates->resolve(rest);
  if (!file) throw api::not_found("no update available");
  return file_answer(call, *file, false);
}

ApiResponse web_build_file(Call& call) {
  const auto* web = call.services.web_build;
  const auto& segments = call.request.rest();
  auto file = web == nullptr ? std::nullopt : web->resolve(segments);
  if (!file)
    throw api::not_found(web != nullptr && web->available()
                             ? "not found"
                             : "the interface's web build is not available");
  // Vite names the files under assets/ by their content's hash.
  const bool hashed = !segments.empty() && segments[0] == kAssetsFolder;
  return file_answer(call, *file, hashed);
}

}  // namespace

void register_update_routes(api::Routes& routes) {
  routes.add(Verb::get, "/efb/crewdesk-update/{*file}", kFileRoute, update_file);
}

void register_web_build_routes(api::Routes& routes) {
  routes.add(Verb::get, "/{*path}", kFileRoute, web_build_file);
}

}  // namespace crewdesk::web
