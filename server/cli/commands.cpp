#include "cli/cli.hpp"

namespace crewdesk::cli {

const std::vector<Registrar>& commands() {
  static const std::vector<Registrar> list = {
      register_serve_command,
      register_user_command,
      register_import_command,
      register_import_weather_command,
      register_import_map_commands,
      register_import_airports_command,
      register_import_procedures_command,
      register_import_charts_command,
  };
  return list;
}

}  // namespace crewdesk::cli
