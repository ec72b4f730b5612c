#include "airports/enrichment_file.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "navdata/text.hpp"

namespace crewdesk::airports {
namespace {

using nlohmann::json;

// Longest texts a row may hold: OurAirports' longest names are far shorter; a longer one is a
// broken file, not a name.
constexpr std::size_t kMaxFieldBytes = 256;
constexpr std::size_t kMaxKeywordBytes = 2048;
constexpr std::size_t kMaxCodeBytes = 16;
// The largest file read: OurAirports' whole world (80 000 rows) is about 40 MB as JSON.
constexpr std::uintmax_t kMaxFileBytes = 512ULL << 20;
// Progress is reported after each of these many bytes.
constexpr std::size_t kProgressStep = 1 << 20;

// Why a row is left out.
struct RowProblem {
  std::string reason;
};

bool has_control(std::string_view s) {
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return true;
  }
  return false;
}

bool is_code(std::string_view s, bool dash) {
  for (const char c : s) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (dash && c == '-');
    if (!ok) return false;
  }
  return true;
}

std::string trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// A text field: nullopt when absent, null or blank.
std::optional<std::string> text_field(const json& row, const char* name, std::size_t max_bytes) {
  const auto it = row.find(name);
  if (it == row.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw RowProblem{std::string(name) + " is not text"};
  std::string v = trim(it->get_ref<const std::string&>());
  if (has_control(v)) throw RowProblem{std::string(name) + " holds a control character"};
  if (v.size() > max_bytes)
    throw RowProblem{std::string(name) + " is longer than " + std::to_string(max_bytes) + " bytes"};
  if (v.empty()) return std::nullopt;
  return v;
}

// A code field, upper-cased, that must look like a code when present.
std::optional<std::string> code_field(const json& row, const char* name, std::size_t length,
                                      bool dash) {
  auto v = text_field(row, name, kMaxCodeBytes);
  if (!v) return v;
  *v = navdata::normalize_code(*v);
  if (!is_code(*v, dash) || (length != 0 && v->size() != length)) {
    throw RowProblem{std::string(name) + " \"" + *v + "\" is not a" +
                     (length != 0 ? " " + std::to_string(length) + "-character" : "") + " code"};
  }
  return v;
}

EnrichmentRow read_row(const json& row, std::size_t line) {
  if (!row.is_object()) throw RowProblem{"the row is not an object"};
  EnrichmentRow r;
  r.line = line;
  // The newer OurAirports files carry icao_code; the older ones only gps_code, which is the
  // ICAO code where one exists; ident is OurAirports' own, often a local code.
  for (const char* key : {"icao_code", "gps_code", "ident"}) {
    if (auto v = code_field(row, key, 0, true)) {
      r.icao = std::move(*v);
      break;
    }
  }
  if (r.icao.empty()) throw RowProblem{"the row has no icao_code, gps_code or ident"};
  r.iata = code_field(row, "iata_code", 3, false);
  r.country = code_field(row, "iso_country", 2, false);
  r.region = code_field(row, "iso_region", 0, true);
  r.city = text_field(row, "municipality", kMaxFieldBytes);
  r.keywords = text_field(row, "keywords", kMaxKeywordBytes).value_or("");
  return r;
}

// Reads a JSON list element by element, so that each row has its line and one broken row
// does not hide the others.
class ListScanner {
 public:
  explicit ListScanner(std::string_view text) : text_(text) {}

  std::size_t line() const { return line_; }
  std::size_t pos() const { return pos_; }

  void skip_space() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n') {
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++pos_;
    }
  }
  bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
  void take() { ++pos_; }

  // The text of the element that starts here; stops before the ',' or ']' after it.
  std::string_view element() {
    const std::size_t start = pos_;
    int depth = 0;
    bool in_string = false;
    for (; pos_ < text_.size(); ++pos_) {
      const char c = text_[pos_];
      if (c == '\n') ++line_;
      if (in_string) {
        if (c == '\\') {
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++line_;
          ++pos_;
        } else if (c == '"') {
          in_string = false;
        }
      } else if (c == '"') {
        in_string = true;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (depth == 0) break;
        --depth;
      } else if (c == ',' && depth == 0) {
        break;
      }
    }
    if (pos_ >= text_.size()) throw std::runtime_error("the file ends before its list is closed");
    return text_.substr(start, pos_ - start);
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

}  // namespace

EnrichmentFile parse_enrichment(std::string_view text, const std::string& file,
                                const EnrichmentProgress& progress) {
  EnrichmentFile out;
  ListScanner scan(text);
  scan.skip_space();
  if (!scan.at('[')) throw std::runtime_error(file + ": not a JSON list of airports");
  scan.take();
  std::unordered_map<std::string, std::size_t> first_line;
  std::size_t reported = 0;
  try {
    scan.skip_space();
    while (!scan.at(']')) {
      scan.skip_space();
      const std::size_t line = scan.line();
      const std::string_view element = scan.element();
      const json row = json::parse(element, nullptr, false);
      try {
        if (row.is_discarded()) throw RowProblem{"the row is not valid JSON"};
        EnrichmentRow r = read_row(row, line);
        const auto [it, added] = first_line.emplace(r.icao, line);
        if (!added) {
          throw RowProblem{"a second row for " + r.icao + " (the first is on line " +
                           std::to_string(it->second) + ")"};
        }
        out.rows.push_back(std::move(r));
      } catch (const RowProblem& p) {
        out.report.malformed(file, line, p.reason);
      }
      if (progress && scan.pos() - reported >= kProgressStep) {
        reported = scan.pos();
        progress(reported, text.size());
      }
      if (scan.at(']')) break;
      if (!scan.at(','))
        throw std::runtime_error("line " + std::to_string(scan.line()) + ": a stray bracket");
      scan.take();
    }
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(file + ": " + e.what());
  }
  scan.take();
  scan.skip_space();
  if (scan.pos() != text.size())
    throw std::runtime_error(file + ":" + std::to_string(scan.line()) +
                             ": text after the end of the list");
  if (progress) progress(text.size(), text.size());
  return out;
}

std::string read_data_file(const std::filesystem::path& path, std::uintmax_t max_bytes) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw std::runtime_error(path.string() + ": cannot be read (" + ec.message() + ")");
  if (size > max_bytes)
    throw std::runtime_error(path.string() + ": larger than " + std::to_string(max_bytes >> 20) +
                             " MB");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read");
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw std::runtime_error(path.string() + ": cannot be read");
  return std::move(buffer).str();
}

EnrichmentFile read_enrichment_file(const std::filesystem::path& path,
                                    const EnrichmentProgress& progress) {
  return parse_enrichment(read_data_file(path, kMaxFileBytes), path.string(), progress);
}

}  // namespace crewdesk::airports
