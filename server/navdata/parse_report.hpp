// What a parser could not read: counted, with the first few lines kept for the log.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace crewdesk::navdata {

/// One line that was not read.
struct ParseIssue {
  std::string file;
  size_t line = 0;
  std::string reason;
};

/// The malformed and the skipped lines of one import.
class ParseReport {
 public:
  /// How many issues of each kind are kept in full.
  static constexpr size_t kKeptIssues = 20;

  /// A line that breaks the format; the rest of the file is still read.
  void malformed(const std::string& file, size_t line, std::string reason);
  /// A well-formed line of a kind this importer does not store (a note, not an error);
  /// `kind` names the kind of line and is counted.
  void skipped(const std::string& file, size_t line, const std::string& kind);

  size_t malformed_count() const { return malformed_count_; }
  size_t skipped_count() const { return skipped_count_; }
  const std::vector<ParseIssue>& first_malformed() const { return malformed_; }
  const std::vector<ParseIssue>& first_skipped() const { return skipped_; }
  /// Skipped lines counted by kind.
  const std::map<std::string, size_t>& skipped_by_kind() const { return skipped_by_kind_; }

 private:
  size_t malformed_count_ = 0;
  size_t skipped_count_ = 0;
  std::vector<ParseIssue> malformed_;
  std::vector<ParseIssue> skipped_;
  std::map<std::string, size_t> skipped_by_kind_;
};

}  // namespace crewdesk::navdata
