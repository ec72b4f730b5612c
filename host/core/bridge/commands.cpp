/*
 * Reads typed arguments out of a call's JSON object for command handlers. A missing or null
 * optional argument is a success without a value, while a wrong type or range is an error that
 * names the argument. Handles and time-outs both go through the integer reader, so they share its
 * rules.
 */
#include "core/bridge/commands.hpp"

#include <cmath>
#include <limits>

namespace crewdesk::host {
namespace {

// Beyond 2^53 a double no longer holds every integer.
constexpr double kMaxExactDouble = 9007199254740992.0;

}  // namespace

Result<std::optional<std::int64_t>> optional_int_arg(const nlohmann::json& args, const char* name,
                                                     std::int64_t min, std::int64_t max) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return std::optional<std::int64_t>();
  std::int64_t value;
  // A value that is not a number becomes 0.5, which differs from its truncation 0 and so lands in
  // the error branch. 3.0 passes as 3 and 3.5 fails. The size test comes before the cast, which is
  // undefined for doubles outside the integer's range.
  if (it->is_number_integer()) {
    value = it->get<std::int64_t>();
  } else if (const double d = it->is_number_float() ? it->get<double>() : 0.5;
             std::fabs(d) < kMaxExactDouble && d == std::trunc(d)) {
    value = static_cast<std::int64_t>(d);  // JavaScript numbers may arrive as 3.0
  } else {
    return fail(std::string("argument \"") + name + "\" must be an integer");
  }
  if (value < min || value > max) {
    return fail(std::string("argument \"") + name + "\" must be between " + std::to_string(min) +
                " and " + std::to_string(max));
  }
  return std::optional<std::int64_t>(value);
}

// The minimum of 1 rules out zero, and the upper limit makes the narrowing cast lossless.
Result<std::uint32_t> handle_arg(const nlohmann::json& args, const char* name) {
  auto value = optional_int_arg(args, name, 1, std::numeric_limits<std::uint32_t>::max());
  if (!value) return Error{value.error()};
  if (!value.value())
    return fail(std::string("argument \"") + name + "\" (a resource handle) is missing");
  return static_cast<std::uint32_t>(**value);
}

Result<std::optional<std::string>> optional_string_arg(const nlohmann::json& args,
                                                       const char* name) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return fail(std::string("argument \"") + name + "\" must be a string");
  return std::optional<std::string>(it->get<std::string>());
}

// Missing headers give an empty list. Otherwise the pairs are added in the order given, and the
// first bad one fails the whole argument.
Result<HttpHeaders> headers_arg(const nlohmann::json& args, const char* name) {
  HttpHeaders headers;
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return headers;
  const std::string error =
      std::string("argument \"") + name + "\" must be a list of [name, value] pairs";
  if (!it->is_array()) return fail(error);
  for (const auto& pair : *it) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
      return fail(error);
    headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    if (auto ok = validate_header(headers.back().first, headers.back().second); !ok)
      return Error{ok.error()};
  }
  return headers;
}

// The limit is ten minutes, so 600000 is accepted and 600001 fails; zero is refused too.
Result<std::optional<std::chrono::milliseconds>> timeout_arg(const nlohmann::json& args,
                                                             const char* name) {
  auto value = optional_int_arg(args, name, 1, kMaxRequestTimeout.count());
  if (!value) return Error{value.error()};
  if (!value.value()) return std::optional<std::chrono::milliseconds>();
  return std::optional<std::chrono::milliseconds>(std::chrono::milliseconds(**value));
}

}  // namespace crewdesk::host
