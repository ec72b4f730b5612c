// The catalogue's procedure legs handed to the trajectory module the way the interface hands
// them over, so that what the server draws (checks, charts) is what the map draws.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crewdesk/trajectory/types.h"

namespace crewdesk::procedures {

/// A catalogue leg's text field; nullopt when it is absent or not a text.
std::optional<std::string> leg_text(const nlohmann::json& leg, const char* name);
/// A catalogue leg's number field; nullopt when it is absent or not a number.
std::optional<double> leg_number(const nlohmann::json& leg, const char* name);
/// `text` upper-cased with every blank removed, as leg codes and kinds are compared.
std::string normalised_code(std::string_view text);

/// One catalogue leg (snake-case fields; absent or null fields stay absent) as a module record.
trajectory::ArincRecord trajectory_record(const nlohmann::json& leg);

/// Every leg of a catalogue leg list, in order; a list that is not an array gives none.
std::vector<trajectory::ArincRecord> trajectory_records(const nlohmann::json& legs);

/// The module options for a procedure of `kind` ("SID", "STAR" or "APP") flown with the
/// transition `transition` (blank: the common route) from the catalogue's runway entry.
trajectory::ProcedureBuildOptions trajectory_options(std::string_view kind,
                                                     const nlohmann::json& runway_entry,
                                                     std::string_view transition);

}  // namespace crewdesk::procedures
