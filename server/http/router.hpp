// Maps a method and a decoded path to a registered value, capturing "{name}" segments and a
// trailing "{*name}" that takes the rest of the path.
#pragma once

#include <boost/beast/http/verb.hpp>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace crewdesk::http {

/// Captured "{name}" segments of a matched pattern.
using PathParams = std::map<std::string, std::string, std::less<>>;

/// A routing table from (method, path pattern) to T.
///
/// The most specific pattern that matches the path wins: more literal segments first, then a
/// pattern of fixed length over one ending in "{*rest}", then the longer pattern. When the
/// most specific pattern is registered only for other methods, nothing matches and `allowed`
/// lists them, even if a less specific pattern (a catch-all) would take the method. HEAD is
/// answered by the GET entry of a path unless HEAD has an entry of its own.
template <class T>
class Router {
 public:
  using Verb = boost::beast::http::verb;

  /// The outcome of a lookup.
  struct Match {
    const T* value = nullptr;  // null when nothing matched
    PathParams params;
    /// The segments a trailing "{*name}" took (empty for a pattern without one).
    std::vector<std::string> rest;
    /// Methods of the path when only the method is wrong, HEAD listed after GET.
    std::vector<Verb> allowed;
  };

  /// Registers `pattern` ("/a/{id}/b", "/files/{*path}") for `method`; a duplicate or a
  /// "{*name}" anywhere but at the end is a programmer error.
  void add(Verb method, std::string_view pattern, T value) {
    insert(method, pattern, std::move(value));
  }
  /// Registers `pattern` for every method (a catch-all that answers any request below it).
  void add_any_method(std::string_view pattern, T value) {
    insert(std::nullopt, pattern, std::move(value));
  }

  /// Finds the entry for `method` and the decoded `segments`.
  Match match(Verb method, const std::vector<std::string>& segments) const {
    const Entry* best = nullptr;
    int best_fit = -1;  // exact method 2, any method 1, GET for HEAD 0
    std::optional<Rank> best_path;
    for (const auto& e : entries_) {
      if (!matches(e, segments)) continue;
      if (!best_path || e.rank > *best_path) best_path = e.rank;
      const int fit = !e.method                                        ? 1
                      : *e.method == method                            ? 2
                      : method == Verb::head && *e.method == Verb::get ? 0
                                                                       : -1;
      if (fit < 0) continue;
      if (!best || e.rank > best->rank || (e.rank == best->rank && fit > best_fit)) {
        best = &e;
        best_fit = fit;
      }
    }
    Match out;
    if (best && best->rank == *best_path) {
      out.value = &best->value;
      capture(*best, segments, out);
      return out;
    }
    if (!best_path) return out;
    for (const auto& e : entries_) {
      if (e.rank != *best_path || !e.method || !matches(e, segments)) continue;
      add_allowed(out.allowed, *e.method);
      if (*e.method == Verb::get) add_allowed(out.allowed, Verb::head);
    }
    return out;
  }

 private:
  // (literal segments, fixed length, segments): larger is more specific.
  using Rank = std::tuple<int, bool, std::size_t>;

  struct Entry {
    std::optional<Verb> method;  // none: any method
    std::vector<std::string> segments;
    bool has_rest = false;
    Rank rank;
    T value;
  };

  static bool is_capture(const std::string& s) {
    return s.size() > 2 && s.front() == '{' && s.back() == '}';
  }
  static bool is_rest(const std::string& s) { return is_capture(s) && s[1] == '*'; }

  void insert(std::optional<Verb> method, std::string_view pattern, T value) {
    Entry e{method, split(pattern), false, {}, std::move(value)};
    int literals = 0;
    for (std::size_t i = 0; i < e.segments.size(); ++i) {
      if (is_rest(e.segments[i])) {
        if (i + 1 != e.segments.size())
          throw std::logic_error("\"{*name}\" must end the pattern: " + std::string(pattern));
        e.has_rest = true;
      } else if (!is_capture(e.segments[i])) {
        ++literals;
      }
    }
    const std::size_t fixed = e.segments.size() - (e.has_rest ? 1 : 0);
    e.rank = Rank{literals, !e.has_rest, fixed};
    for (const auto& other : entries_)
      if (other.method == method && other.segments == e.segments)
        throw std::logic_error("route registered twice: " + std::string(pattern));
    entries_.push_back(std::move(e));
  }

  static void add_allowed(std::vector<Verb>& allowed, Verb v) {
    for (auto a : allowed)
      if (a == v) return;
    allowed.push_back(v);
  }

  static std::vector<std::string> split(std::string_view pattern) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < pattern.size()) {
      auto slash = pattern.find('/', start);
      auto seg = pattern.substr(
          start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
      if (!seg.empty()) out.emplace_back(seg);
      if (slash == std::string_view::npos) break;
      start = slash + 1;
    }
    return out;
  }

  static bool matches(const Entry& e, const std::vector<std::string>& segments) {
    const std::size_t fixed = std::get<2>(e.rank);
    if (e.has_rest ? segments.size() < fixed : segments.size() != fixed) return false;
    for (std::size_t i = 0; i < fixed; ++i)
      if (!is_capture(e.segments[i]) && e.segments[i] != segments[i]) return false;
    return true;
  }

  static void capture(const Entry& e, const std::vector<std::string>& segments, Match& out) {
    const std::size_t fixed = std::get<2>(e.rank);
    for (std::size_t i = 0; i < fixed; ++i)
      if (is_capture(e.segments[i]))
        out.params.emplace(e.segments[i].substr(1, e.segments[i].size() - 2), segments[i]);
    if (e.has_rest) out.rest.assign(segments.begin() + fixed, segments.end());
  }

  std::vector<Entry> entries_;
};

}  // namespace crewdesk::http
