/*
 * Turns the text of a weather report file into decoded reports plus a list of problems.
 * read_report_file cuts the text into numbered lines and tries them as CSV first; when no header
 * row with a raw text column turns up, the same lines are read as raw reports. Both paths pass the
 * reports they find to Reader::add, which decodes them and appends to the shared ReportFile.
 * is_taf_continuation decides which raw lines belong together, and parse_utc_time reads the CSV
 * time column. The lines are views into the caller's text, so that text must stay alive during the
 * read.
 */
#include "weather/report_file.hpp"

#include <optional>

#include "weather/decoder.hpp"
#include "weather/groups.hpp"

namespace crewdesk::weather {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (is_blank(s.front()) || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (is_blank(s.back()) || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// Callers check all_digits first, since any other character would silently give a wrong number.
// The groups passed in have two or four digits, so the int cannot overflow.
int digits_value(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// Empty text is not a number here, so a blank group is refused instead of being read as 0.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

// "2024/05/15 11:51", the line before each report in the NOAA station files.
std::optional<EpochSeconds> parse_date_line(std::string_view s) {
  // The length is tested first, which makes the fixed positions below valid to index.
  if (s.size() != 16 || s[4] != '/' || s[7] != '/' || s[10] != ' ' || s[13] != ':')
    return std::nullopt;
  const auto y = s.substr(0, 4), mo = s.substr(5, 2), d = s.substr(8, 2), h = s.substr(11, 2),
             mi = s.substr(14, 2);
  if (!all_digits(y) || !all_digits(mo) || !all_digits(d) || !all_digits(h) || !all_digits(mi))
    return std::nullopt;
  const int month = digits_value(mo), day = digits_value(d), hour = digits_value(h),
            minute = digits_value(mi);
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59)
    return std::nullopt;
  return epoch_from_utc(digits_value(y), month, day, hour, minute);
}

// Splits one CSV line; fields may be quoted with "" for a quote inside.
std::vector<std::string> split_csv(std::string_view line) {
  std::vector<std::string> fields;
  std::string field;
  // Inside quotes a comma is plain text. The line "a,""b""",c gives two fields: a,"b" and c. Lines
  // are split before this runs, so a quoted field cannot span two of them.
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // The doubled quote has to be tested before the closing one, or its first half would end the
      // field.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field.push_back(c);
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.push_back(std::move(field));
      // A moved-from string has an unspecified value, so it is cleared before the next field is
      // collected.
      field.clear();
    } else {
      field.push_back(c);
    }
  }
  // The last field has no comma after it. An empty line therefore gives one empty field, and "a,"
  // gives two.
  fields.push_back(std::move(field));
  return fields;
}

// Returns the index of the leftmost header column that matches any of the names, or -1. The order
// of the names gives no priority, and the comparison is case-sensitive.
int column_of(const std::vector<std::string>& header,
              std::initializer_list<std::string_view> names) {
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string_view h = trim(header[i]);
    for (auto n : names)
      if (h == n) return static_cast<int>(i);
  }
  return -1;
}

// The word must end at a blank or at the end of the text, so "TAFX" does not count as "TAF".
bool starts_with_word(std::string_view s, std::string_view word) {
  return s.starts_with(word) &&
         (s.size() == word.size() || s[word.size()] == ' ' || s[word.size()] == '\t');
}

// "TAF" or "TAF AMD" alone on a line, as NWS bulletins write the header: the report follows on
// the next line.
bool is_taf_header_only(std::string_view raw) {
  raw = trim(raw);
  if (!starts_with_word(raw, "TAF")) return false;
  std::size_t start = 3;
  while (start < raw.size()) {
    while (start < raw.size() && is_blank(raw[start])) ++start;
    std::size_t end = start;
    while (end < raw.size() && !is_blank(raw[end])) ++end;
    const auto word = raw.substr(start, end - start);
    // Any other word means the report has already begun: "TAF COR" and "TAF CCA" are headers only,
    // while "TAF TXKF" is not.
    if (!word.empty() && word != "TAF" && word != "AMD" && word != "COR" && word != "RTD" &&
        !(word.size() == 3 && word.starts_with("CC")))
      return false;
    start = end;
  }
  return true;
}

bool looks_like_taf(std::string_view raw) {
  raw = trim(raw);
  if (starts_with_word(raw, "TAF")) return true;
  // Without the TAF prefix: station, issue time, then a ddhh/ddhh validity.
  std::size_t start = 0;
  // Only the third word decides. "TNCM 151130Z 1512/1612" is a TAF; "METAR TNCM 151200Z" is not,
  // because its third word has seven characters and ends in a letter. With fewer than three words
  // the last one comes out empty and fails both shapes.
  for (int token = 0; token < 3; ++token) {
    while (start < raw.size() && is_blank(raw[start])) ++start;
    std::size_t end = start;
    while (end < raw.size() && !is_blank(raw[end])) ++end;
    if (token == 2) {
      // ddhh/ddhh, or the ddhhhh of TAFs written before November 2008.
      const auto t = raw.substr(start, end - start);
      return (t.size() == 9 && t[4] == '/' && all_digits(t.substr(0, 4)) &&
              all_digits(t.substr(5))) ||
             (t.size() == 6 && all_digits(t));
    }
    start = end;
  }
  return false;
}

// Collects results into a ReportFile it only refers to, which must outlive it. Each add() that
// returns has appended exactly one entry, either a report or a problem.
class Reader {
 public:
  Reader(EpochSeconds now, ReportFile& out) : now_(now), out_(out) {}

  // Decodes a report to find its station and time, and keeps it or says why not.
  void add(std::size_t line, std::string_view raw, ReportKind kind, std::string station,
           std::optional<EpochSeconds> time, EpochSeconds reference) {
    if (trim(raw).empty()) {
      problem(line, "empty report");
      return;
    }
    std::string normalized;
    std::optional<EpochSeconds> decoded_time;
    std::string decoded_station;
    if (kind == ReportKind::metar) {
      Metar m = decode_metar(raw, reference);
      normalized = std::move(m.raw);
      decoded_station = std::move(m.station);
      decoded_time = m.obs_time;
      // A NIL report is turned away before the station and time checks, so it is listed as NIL
      // even when those are missing too.
      if (m.nil) {
        problem(line, "NIL report (no observation)");
        return;
      }
    } else {
      Taf t = decode_taf(raw, reference);
      normalized = std::move(t.raw);
      decoded_station = std::move(t.station);
      decoded_time = t.issue_time;
    }
    // A station or time given by the caller wins over the decoded one. The CSV path passes its
    // column values, while the raw path passes neither and relies on the decoder.
    if (station.empty()) station = std::move(decoded_station);
    // Station codes are stored in upper case, so "tncm" and "TNCM" become the same station.
    for (auto& c : station)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!time) time = decoded_time;
    if (station.empty()) {
      problem(line, "no station code");
      return;
    }
    if (!time) {
      problem(line, kind == ReportKind::metar ? "no observation time (ddhhmmZ)"
                                              : "no issue time (ddhhmmZ)");
      return;
    }
    // A time exactly at the tolerance is still kept. This also catches times from a CSV column,
    // which did not come from the decoder.
    if (*time > now_ + kFutureTolerance) {
      problem(line, "time " + iso_utc(*time) + " is in the future");
      return;
    }
    out_.reports.push_back(ImportedReport{std::move(station), kind, *time, std::move(normalized)});
  }

  void problem(std::size_t line, std::string message) {
    out_.problems.push_back({line, std::move(message)});
  }

 private:
  EpochSeconds now_;
  ReportFile& out_;
};

// One line of the file. The text is a view, valid only as long as the file content it was cut
// from.
struct Line {
  std::size_t number;
  std::string_view text;  // without the line break
};

// Numbers start at 1 and count every line, blank ones included, so problems point at the line an
// editor shows.
std::vector<Line> split_lines(std::string_view content) {
  std::vector<Line> lines;
  std::size_t number = 1;
  std::size_t start = 0;
  while (start <= content.size()) {
    const auto nl = content.find('\n', start);
    const auto end = nl == std::string_view::npos ? content.size() : nl;
    std::string_view text = content.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    lines.push_back({number++, text});
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

// Returns false when the first 16 lines hold no usable header. Nothing has been added to `out` by
// then, so the caller can safely read the same lines in the raw form.
bool read_csv(const std::vector<Line>& lines, EpochSeconds now, ReportFile& out) {
  // The header may follow a few status lines ("No errors", "4567 results").
  std::size_t header_at = lines.size();
  std::vector<std::string> header;
  int raw_col = -1, station_col = -1, time_col = -1;
  for (std::size_t i = 0; i < lines.size() && i < 16; ++i) {
    std::string_view text = lines[i].text;
    // A UTF-8 byte order mark would stick to the first column name and keep it from matching, as
    // trim does not remove it.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.find(',') == std::string_view::npos) continue;
    auto fields = split_csv(text);
    raw_col = column_of(fields, {"raw_text", "rawOb", "rawTAF", "raw"});
    if (raw_col < 0) continue;
    station_col = column_of(fields, {"station_id", "icaoId", "station"});
    time_col =
        column_of(fields, {"observation_time", "obsTime", "issue_time", "issueTime", "reportTime"});
    header = std::move(fields);
    header_at = i;
    break;
  }
  if (header_at == lines.size()) return false;
  // One TAF-only column in the header makes every row a TAF. Without one, each row is judged by
  // its own text.
  const bool taf_columns =
      column_of(header, {"issue_time", "valid_time_from", "rawTAF", "issueTime"}) >= 0;
  Reader reader(now, out);
  for (std::size_t i = header_at + 1; i < lines.size(); ++i) {
    const auto& line = lines[i];
    if (trim(line.text).empty()) continue;
    if (line.text.size() > kMaxReportLineLength) {
      reader.problem(line.number,
                     "line longer than " + std::to_string(kMaxReportLineLength) + " characters");
      continue;
    }
    const auto fields = split_csv(line.text);
    // A short row is a problem only when it lacks the raw text. A missing station or time cell is
    // left for add() to fill from the decoded report.
    if (static_cast<int>(fields.size()) <= raw_col) {
      reader.problem(line.number, "no raw_text column in this row");
      continue;
    }
    const std::string_view raw = trim(fields[static_cast<std::size_t>(raw_col)]);
    std::string station;
    if (station_col >= 0 && static_cast<int>(fields.size()) > station_col)
      station = std::string(trim(fields[static_cast<std::size_t>(station_col)]));
    std::optional<EpochSeconds> time;
    if (time_col >= 0 && static_cast<int>(fields.size()) > time_col) {
      const std::string_view t = trim(fields[static_cast<std::size_t>(time_col)]);
      // An empty time cell falls back to the report's own time, but one that cannot be read
      // rejects the row instead of guessing.
      if (!t.empty()) {
        time = parse_utc_time(t);
        if (!time) {
          // The quoted value is cut to 40 characters to keep the message short.
          reader.problem(line.number, "unreadable time \"" + std::string(t.substr(0, 40)) + "\"");
          continue;
        }
      }
    }
    const ReportKind kind =
        taf_columns || looks_like_taf(raw) ? ReportKind::taf : ReportKind::metar;
    // With a time column the report's own day/hour resolves against it, so the decoded text
    // and the stored time agree.
    reader.add(line.number, raw, kind, std::move(station), time, time ? *time : now);
  }
  return true;
}

void read_raw_lines(const std::vector<Line>& lines, EpochSeconds now, ReportFile& out) {
  Reader reader(now, out);
  std::string current;
  std::size_t current_line = 0;
  ReportKind current_kind = ReportKind::metar;
  std::optional<EpochSeconds> date;
  std::optional<EpochSeconds> current_date;

  // Hands over the report collected so far, if there is one. It must run before `current`, its
  // line number, kind or date are replaced, and once more after the last line.
  auto flush = [&] {
    if (current.empty()) return;
    const EpochSeconds reference = current_date.value_or(now);
    reader.add(current_line, current, current_kind, {}, std::nullopt, reference);
    current.clear();
  };

  for (const auto& line : lines) {
    const std::string_view text = trim(line.text);
    // Blank and '#' lines do not end a report, so a continuation after them still joins it.
    if (text.empty() || text.front() == '#') continue;
    if (line.text.size() > kMaxReportLineLength) {
      reader.problem(line.number,
                     "line longer than " + std::to_string(kMaxReportLineLength) + " characters");
      continue;
    }
    // A date line closes the report above it, which keeps the date it started with.
    if (auto d = parse_date_line(text)) {
      flush();
      date = d;
      continue;
    }
    // The untrimmed line is needed here, since trimming removes the indent. It cannot be empty,
    // because `text` was not.
    const bool indented = is_blank(line.text.front());
    // An indented line continues any report; an unindented one continues only a TAF. After "TAF
    // AMD" alone, the line "TNCM 151130Z 1512/1612" is joined although it has the shape of a new
    // report.
    if (!current.empty() &&
        (indented || (current_kind == ReportKind::taf &&
                      (is_taf_continuation(text) || is_taf_header_only(current))))) {
      current.push_back(' ');
      current += text;
      continue;
    }
    flush();
    current = std::string(text);
    // Problems of a report spread over several lines are listed under its first line.
    current_line = line.number;
    current_kind = looks_like_taf(text) ? ReportKind::taf : ReportKind::metar;
    // A date line belongs to the one report that follows it.
    current_date = date;
    date.reset();
  }
  flush();
}

}  // namespace

// Only the first word counts, compared in upper case: "fm151800 09010kt" is judged by "FM151800".
bool is_taf_continuation(std::string_view line) {
  line = trim(line);
  std::size_t end = 0;
  while (end < line.size() && !is_blank(line[end])) ++end;
  std::string upper(line.substr(0, end));
  for (auto& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The decoder ends a report at '='; a first group such as "FM151800=" is still read as it.
  if (const auto eq = upper.find('='); eq != std::string::npos) upper.resize(eq);
  return groups::continues_taf(upper);
}

std::optional<EpochSeconds> parse_utc_time(std::string_view text) {
  text = trim(text);
  // At most 13 digits are taken, which fits easily in 64 bits.
  if (all_digits(text) && text.size() <= 13) {
    std::int64_t v = 0;
    for (char c : text) v = v * 10 + (c - '0');
    // Large values are taken as milliseconds: 1715773860000 becomes 1715773860.
    return v > 100'000'000'000 ? v / 1000 : v;
  }
  // YYYY-MM-DD[T ]HH:MM[:SS[.fff]][Z]
  if (text.size() < 16 || text[4] != '-' || text[7] != '-' ||
      (text[10] != 'T' && text[10] != ' ') || text[13] != ':')
    return std::nullopt;
  const auto y = text.substr(0, 4), mo = text.substr(5, 2), d = text.substr(8, 2),
             h = text.substr(11, 2), mi = text.substr(14, 2);
  if (!all_digits(y) || !all_digits(mo) || !all_digits(d) || !all_digits(h) || !all_digits(mi))
    return std::nullopt;
  int second = 0;
  std::string_view rest = text.substr(16);
  if (rest.starts_with(":")) {
    if (rest.size() < 3 || !all_digits(rest.substr(1, 2))) return std::nullopt;
    second = digits_value(rest.substr(1, 2));
    rest.remove_prefix(3);
    if (rest.starts_with(".")) {
      rest.remove_prefix(1);
      while (!rest.empty() && is_digit(rest.front())) rest.remove_prefix(1);
    }
  }
  // Only UTC is accepted. A time without a zone is read as UTC, and other offsets are refused, not
  // converted.
  if (!rest.empty() && rest != "Z" && rest != "+00:00") return std::nullopt;
  const int month = digits_value(mo), day = digits_value(d), hour = digits_value(h),
            minute = digits_value(mi);
  // Second 60 is allowed for leap seconds and lands on the first second of the next minute.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    return std::nullopt;
  return epoch_from_utc(digits_value(y), month, day, hour, minute, second);
}

ReportFile read_report_file(std::string_view content, EpochSeconds now) {
  ReportFile out;
  const auto lines = split_lines(content);
  if (!read_csv(lines, now, out)) read_raw_lines(lines, now, out);
  return out;
}

}  // namespace crewdesk::weather
