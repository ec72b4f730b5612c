#include "search/text_rank.hpp"

#include <algorithm>

#include "navdata/text.hpp"

namespace crewdesk::search {
namespace {

// Position of the first word of `text` that starts with `q`, or npos.
size_t word_start(std::string_view text, std::string_view q) {
  size_t pos = text.find(q);
  while (pos != std::string_view::npos) {
    if (pos == 0) return 0;
    const char before = text[pos - 1];
    if (before == ' ' || before == '-' || before == '/' || before == '(' || before == '.')
      return pos;
    pos = text.find(q, pos + 1);
  }
  return std::string_view::npos;
}

}  // namespace

std::string normalize(std::string_view s) {
  return navdata::normalize_code(s);
}

std::optional<Rank> rank_airport(const AirportKeys& k, std::string_view q) {
  if (q.empty()) return std::nullopt;
  auto rank = [](AirportTier t, size_t sub) {
    return Rank{static_cast<int>(t), static_cast<int>(sub)};
  };
  const std::string_view idents[] = {k.ident, k.icao_code};
  const std::string_view codes[] = {k.iata, k.code3};
  for (std::string_view id : idents) {
    if (!id.empty() && id == q) return rank(AirportTier::exact_ident, 0);
  }
  for (std::string_view c : codes) {
    if (!c.empty() && c == q) return rank(AirportTier::exact_code, 0);
  }
  size_t best = std::string_view::npos;
  for (std::string_view id : idents) {
    if (id.starts_with(q)) best = std::min(best, id.size());
  }
  if (best != std::string_view::npos) return rank(AirportTier::prefix_ident, best);
  for (std::string_view c : codes) {
    if (c.starts_with(q)) best = std::min(best, c.size());
  }
  if (best != std::string_view::npos) return rank(AirportTier::prefix_code, best);
  for (std::string_view id : idents) {
    if (const size_t p = id.find(q); p != std::string_view::npos) best = std::min(best, p);
  }
  if (best != std::string_view::npos) return rank(AirportTier::substring_ident, best);
  if (k.name.starts_with(q)) return rank(AirportTier::name_prefix, 0);
  if (const size_t p = word_start(k.name, q); p != std::string_view::npos)
    return rank(AirportTier::name_word, p);
  if (const size_t p = k.name.find(q); p != std::string_view::npos)
    return rank(AirportTier::name_substring, p);
  if (const size_t p = k.city.find(q); p != std::string_view::npos)
    return rank(AirportTier::city, p);
  return std::nullopt;
}

std::optional<Rank> rank_point(std::string_view ident, std::string_view name, std::string_view q) {
  if (q.empty()) return std::nullopt;
  auto rank = [](PointTier t, size_t sub) {
    return Rank{static_cast<int>(t), static_cast<int>(sub)};
  };
  if (ident == q) return rank(PointTier::exact_ident, 0);
  if (ident.starts_with(q)) return rank(PointTier::prefix_ident, ident.size());
  if (name.starts_with(q)) return rank(PointTier::name_prefix, 0);
  if (const size_t p = word_start(name, q); p != std::string_view::npos)
    return rank(PointTier::name_word, p);
  if (const size_t p = name.find(q); p != std::string_view::npos)
    return rank(PointTier::name_substring, p);
  return std::nullopt;
}

}  // namespace crewdesk::search
