// The forms a route text's tokens take on their own, before any navigation data is asked:
// coordinates, speed and level groups, procedure names with their runway or transition.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crewdesk::dispatch {

/// A position in degrees, north and east positive.
struct Position {
  double lat = 0;
  double lon = 0;
};

/// The route text cut at white space, upper-cased (ASCII letters only).
std::vector<std::string> route_tokens(std::string_view text);

/// A position written in one of the coordinate forms of flight plans: degrees (46N078W),
/// degrees and minutes (4620N07805W), with seconds (462030N0780515W), decimal minutes
/// (N4620.5W07805.0), and the five-character codes of the navigation databases (5020N for
/// 50N 020W, 50N20 for 50N 120W); nullopt for any other text or a value out of range.
std::optional<Position> parse_coordinate(std::string_view token);

/// A cruise speed and level group (N0450F350, M078F370, K0830S1130, N0120VFR).
struct SpeedLevel {
  std::string speed;  ///< "N0450": knots; "K0830": km/h; "M078": Mach in hundredths
  std::string level;  ///< "F350": flight level; "A045": altitude in hundreds of feet;
                      ///< "S1130", "M0610": tens of metres; "VFR"
};

/// The group when `token` is one, else nullopt.
std::optional<SpeedLevel> parse_speed_level(std::string_view token);

/// A procedure token: the name and what follows a dot, a runway ("RW05", "05L") or a
/// transition ("XENRA").
struct ProcedureToken {
  std::string name;
  std::string runway;      ///< "RW05L" when the token names a runway, else empty
  std::string transition;  ///< the transition's identifier when it names one, else empty
};

/// Splits NAME, NAME.RWnn, NAME.nn or NAME.TRANSITION; nullopt when `token` is not of that
/// shape (empty parts, more than one dot, characters other than letters and digits, but for
/// the one hyphen of a generated procedure's name).
std::optional<ProcedureToken> split_procedure_token(std::string_view token);

/// Whether `token` is made only of letters and digits (1 to `max_chars` of them): the shape of
/// a fix, navaid, airway or airport identifier.
bool is_identifier(std::string_view token, std::size_t max_chars);

}  // namespace crewdesk::dispatch
