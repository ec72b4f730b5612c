#include "map/basemap/basemap_import.hpp"

#include "map/basemap/natural_earth.hpp"
#include "store/map_store.hpp"

namespace crewdesk::basemap {

std::size_t import_basemap(sqlite::Pool& pool, const std::filesystem::path& node_modules,
                           const std::function<void(const std::string&)>& progress) {
  auto converted = convert_natural_earth(find_natural_earth(node_modules), progress);
  store::MapStore(pool).replace_basemap(converted.info, converted.rows);
  return converted.rows.size();
}

bool has_current_basemap(sqlite::Pool& pool) {
  const auto stored = store::MapStore(pool).basemap_info();
  return stored && is_current_conversion(*stored);
}

}  // namespace crewdesk::basemap
