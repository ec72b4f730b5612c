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

bool is_cjk(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) ||  // Hangul Jamo
         (c >= 0x3040 && c <= 0x30FF) ||  // Hiragana, Katakana
         (c >= 0x3130 && c <= 0x318F) ||  // Hangul compatibility Jamo
         (c >= 0x31F0 && c <= 0x31FF) ||  // Katakana phonetic extensions
         (c >= 0x3400 && c <= 0x4DBF) ||  // CJK extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||  // CJK unified ideographs
         (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
         (c >= 0xF900 && c <= 0xFAFF) ||  // CJK compatibility ideographs
         (c >= 0xFF66 && c <= 0xFF9F) ||  // half-width Katakana
         (c >= 0x20000 && c <= 0x3FFFF);  // CJK extensions B on
}

}  // namespace

bool has_cjk(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (n > 1 && i + n <= text.size()) {
      char32_t c = b & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
      for (size_t k = 1; k < n; ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      if (is_cjk(c)) return true;
    }
    i += n;
  }
  return false;
}

std::vector<std::string> keyword_keys(std::string_view keywords) {
  std::vector<std::string> out;
  while (!keywords.empty()) {
    const size_t comma = keywords.find(',');
    std::string word = normalize(keywords.substr(0, comma));
    if (!word.empty()) out.push_back(std::move(word));
    if (comma == std::string_view::npos) break;
    keywords.remove_prefix(comma + 1);
  }
  return out;
}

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
    if (!id.empty() && id == q) return rank(AirportTier::exact, 0);
  }
  for (std::string_view c : codes) {
    if (!c.empty() && c == q) return rank(AirportTier::exact, 1);
  }
  size_t best = std::string_view::npos;
  for (std::string_view id : idents) {
    if (id.starts_with(q)) best = std::min(best, id.size());
  }
  if (best != std::string_view::npos) return rank(AirportTier::prefix_ident, best);
  for (std::string_view id : idents) {
    if (const size_t p = id.find(q); p != std::string_view::npos) best = std::min(best, p);
  }
  if (best != std::string_view::npos) return rank(AirportTier::substring_ident, best);
  for (std::string_view c : codes) {
    if (c.starts_with(q)) return rank(AirportTier::code, 1);
  }
  for (std::string_view c : codes) {
    if (const size_t p = c.find(q); p != std::string_view::npos)
      return rank(AirportTier::code, 2 + p);
  }
  if (const size_t p = k.name.find(q); p != std::string_view::npos)
    return rank(AirportTier::name, p);
  if (const size_t p = k.city.find(q); p != std::string_view::npos)
    return rank(AirportTier::city, p);
  for (const std::string& word : k.keywords) {
    if (const size_t p = word.find(q); p != std::string_view::npos) best = std::min(best, p);
  }
  if (best != std::string_view::npos) return rank(AirportTier::keyword, best);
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
