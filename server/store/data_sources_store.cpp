#include "store/data_sources_store.hpp"

#include "store/sqlite/sqlite.hpp"

namespace crewdesk::store {

bool has_imported_weather(sqlite::Pool& pool) {
  auto c = pool.acquire();
  auto s = c->prepare("SELECT EXISTS (SELECT 1 FROM weather_reports)");
  return s.step() && s.int64(0) != 0;
}

}  // namespace crewdesk::store
