#include "navdata/parse_report.hpp"

namespace crewdesk::navdata {

void ParseReport::malformed(const std::string& file, size_t line, std::string reason) {
  ++malformed_count_;
  if (malformed_.size() < kKeptIssues) malformed_.push_back({file, line, std::move(reason)});
}

void ParseReport::skipped(const std::string& file, size_t line, const std::string& kind) {
  ++skipped_count_;
  ++skipped_by_kind_[kind];
  if (skipped_.size() < kKeptIssues) skipped_.push_back({file, line, kind});
}

}  // namespace crewdesk::navdata
