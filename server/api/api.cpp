#include "api/api.hpp"

#include "api/messages.hpp"
#include "core/strict_json.hpp"

namespace crewdesk::api {
namespace {

/// Deepest nesting accepted in a JSON body; the parser recurses, so unbounded nesting
/// could exhaust the stack.
constexpr int kMaxJsonDepth = 32;
/// Longest member name quoted back in a refusal.
constexpr std::size_t kQuotedNameChars = 64;

bool nesting_within(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"')
      in_string = true;
    else if (c == '{' || c == '[') {
      if (++depth > max_depth) return false;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return true;
}

}  // namespace

ApiError invalid_field(std::string_view field, std::string_view problem) {
  return ApiError(400, std::string(field) + " " + std::string(problem),
                  json{{"field", std::string(field)}});
}

ApiError not_found(const std::string& message) {
  return ApiError(404, message);
}

ApiError unauthorized(const std::string& message) {
  ApiError e(401, message);
  e.headers.emplace_back("WWW-Authenticate", "Bearer");
  return e;
}

std::optional<std::string_view> bearer_token(std::string_view authorization) {
  constexpr std::string_view kBearer = "Bearer ";
  if (authorization.size() <= kBearer.size() ||
      !boost::beast::iequals(authorization.substr(0, kBearer.size()), kBearer))
    return std::nullopt;
  return authorization.substr(kBearer.size());
}

ApiRequest::ApiRequest(const http::Request& raw, const http::Peer& peer, std::string path,
                       http::PathParams params, std::vector<std::string> rest,
                       http::QueryParams query, std::string request_id)
    : raw_(raw),
      peer_(peer),
      path_(std::move(path)),
      params_(std::move(params)),
      rest_(std::move(rest)),
      query_(std::move(query)),
      request_id_(std::move(request_id)) {}

std::string_view ApiRequest::param(std::string_view name) const {
  auto it = params_.find(name);
  return it == params_.end() ? std::string_view() : std::string_view(it->second);
}

std::optional<std::string_view> ApiRequest::query(std::string_view name) const {
  return http::first_value(query_, name);
}

Lang ApiRequest::language() const {
  return answer_language(header("accept-language"));
}

std::string_view ApiRequest::header(std::string_view name) const {
  auto it = raw_.find(boost::beast::string_view(name.data(), name.size()));
  if (it == raw_.end()) return {};
  auto v = it->value();
  return std::string_view(v.data(), v.size());
}

const json& ApiRequest::body() const {
  if (body_) return *body_;
  const auto& text = raw_.body();
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    body_ = json::object();
    return *body_;
  }
  if (!nesting_within(text, kMaxJsonDepth))
    throw ApiError(400, "request body is nested too deeply");
  auto parsed = parse_strict_json(text);
  if (parsed.duplicate_member) {
    auto name = parsed.duplicate_member->substr(0, kQuotedNameChars);
    throw ApiError(400, "request body has a duplicate member " + json(name).dump(),
                   json{{"field", name}});
  }
  if (!parsed.ok()) throw ApiError(400, "request body is not valid JSON");
  if (!parsed.value.is_object()) throw ApiError(400, "request body must be a JSON object");
  body_ = std::move(parsed.value);
  return *body_;
}

}  // namespace crewdesk::api
