// The decoded records the interface reads, built from decoded reports.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "weather/report.hpp"
#include "weather/report_kind.hpp"
#include "weather/station.hpp"

namespace crewdesk::weather {

/// What a record carries besides the decoded report.
struct RecordContext {
  ReportSource source = ReportSource::imported;
  bool stale = false;
  const StationInfo* station = nullptr;  ///< name and position, when known
  std::optional<EpochSeconds>
      obs_time;  ///< the stored observation time, overriding the decoded one
};

/// The `visib` value: metres as four digits ("0800", "9999"; CAVOK and 10 km or more as "9999"),
/// statute miles as the report wrote them ("1 1/2SM", "P6SM", "M1/4SM").
std::string visibility_field(const Visibility& v);

/// The cloud summary in `cover`: the most significant layer's amount (OVC, BKN, SCT, FEW, VV),
/// else CAVOK, NSC, NCD, SKC or CLR as stated.
std::string cover_field(const Conditions& c);

/// The observation record (METAR).
nlohmann::json metar_record(const Metar& m, const RecordContext& ctx);

/// The forecast record (TAF).
nlohmann::json taf_record(const Taf& t, const RecordContext& ctx);

}  // namespace crewdesk::weather
