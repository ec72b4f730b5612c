#include <regex>

#include "navdata/text.hpp"
#include "navdata/xplane_parsers.hpp"

namespace crewdesk::navdata {
namespace {

constexpr size_t kHeaderTextLimit = 300;

}  // namespace

FileHeader parse_header_line(const std::string& file, std::string_view line) {
  FileHeader h;
  h.file = file;
  line = trim(line);
  h.text = to_valid_utf8(line.substr(0, kHeaderTextLimit));
  const auto t = tokenize<1>(line);
  if (auto v = to_long(t[0])) h.version = static_cast<int>(*v);
  static const std::regex cycle_re(R"(data cycle\s+(\d{4}(?:\.\d{1,2})?))", std::regex::icase);
  static const std::regex build_re(R"(build\s+(\d+))", std::regex::icase);
  const std::string s(line.substr(0, 1000));
  std::smatch m;
  if (std::regex_search(s, m, cycle_re)) {
    h.cycle_text = m[1].str();
    h.cycle = parse_airac_cycle(h.cycle_text);
  }
  if (std::regex_search(s, m, build_re)) h.build = m[1].str();
  return h;
}

bool check_version(const LineReader& reader, const FileHeader& header, std::string_view kind,
                   bool supported, std::string_view supported_text, std::string& error) {
  if (supported) return true;
  error = reader.path() + ": " + std::string(kind) + " version " + std::to_string(header.version) +
          " is not supported (" + std::string(supported_text) + " are)";
  return false;
}

std::optional<FileHeader> read_header(LineReader& reader, std::string& error) {
  std::string_view line;
  while (reader.next(line)) {
    const std::string_view t = trim(line);
    if (t.empty() || t == "I" || t == "A") continue;
    if (const std::string control = control_character_problem(t); !control.empty()) {
      error = reader.path() + ":" + std::to_string(reader.line_number()) +
              ": the version line has a " + control;
      return std::nullopt;
    }
    const auto tokens = tokenize<1>(t);
    if (!to_long(tokens[0])) {
      error = reader.path() + ":" + std::to_string(reader.line_number()) +
              ": expected the version line (\"1100 Version - data cycle ...\")";
      return std::nullopt;
    }
    return parse_header_line(reader.path(), t);
  }
  error =
      reader.error().empty() ? reader.path() + ": the file has no version line" : reader.error();
  return std::nullopt;
}

}  // namespace crewdesk::navdata
