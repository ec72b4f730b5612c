// Maps a method and a decoded path to a registered value, capturing "{name}" segments.
#pragma once

#include <boost/beast/http/verb.hpp>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace crewdesk::http {

/// Captured "{name}" segments of a matched pattern.
using PathParams = std::map<std::string, std::string, std::less<>>;

/// A routing table from (method, path pattern) to T. Literal segments win over captures.
template <class T>
class Router {
 public:
  /// The outcome of a lookup.
  struct Match {
    const T* value = nullptr;  // null when nothing matched
    PathParams params;
    std::vector<boost::beast::http::verb>
        allowed;  // methods of the path, when only the method is wrong
  };

  /// Registers `pattern` ("/a/{id}/b") for `method`; a duplicate is a programmer error.
  void add(boost::beast::http::verb method, std::string_view pattern, T value) {
    Entry e{method, split(pattern), std::move(value), 0};
    for (const auto& s : e.segments) e.literals += s.front() != '{';
    for (const auto& other : entries_)
      if (other.method == method && other.segments == e.segments)
        throw std::logic_error("route registered twice: " + std::string(pattern));
    entries_.push_back(std::move(e));
  }

  /// Finds the most specific entry for `method` and the decoded `segments`.
  Match match(boost::beast::http::verb method, const std::vector<std::string>& segments) const {
    Match best;
    int best_literals = -1;
    for (const auto& e : entries_) {
      PathParams params;
      if (!matches(e, segments, params)) continue;
      if (e.method != method) {
        best.allowed.push_back(e.method);
        continue;
      }
      if (e.literals > best_literals) {
        best_literals = e.literals;
        best.value = &e.value;
        best.params = std::move(params);
      }
    }
    if (best.value) best.allowed.clear();
    return best;
  }

 private:
  struct Entry {
    boost::beast::http::verb method;
    std::vector<std::string> segments;
    T value;
    int literals;
  };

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

  static bool matches(const Entry& e, const std::vector<std::string>& segments,
                      PathParams& params) {
    if (e.segments.size() != segments.size()) return false;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const auto& p = e.segments[i];
      if (p.size() > 2 && p.front() == '{' && p.back() == '}')
        params.emplace(p.substr(1, p.size() - 2), segments[i]);
      else if (p != segments[i])
        return false;
    }
    return true;
  }

  std::vector<Entry> entries_;
};

}  // namespace crewdesk::http
