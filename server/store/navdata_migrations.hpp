// The navigation data's schema steps, appended to the migration list after the core's.
#pragma once

#include <vector>

#include "store/migrations.hpp"

namespace crewdesk::store {

/// The navigation data tables: data sets, stable airport ids, airports with runways,
/// helipads, frequencies and layout, navaids, waypoints and airway points.
const std::vector<Migration>& navdata_migrations();

/// The airport facts that fill the X-Plane records' gaps (IATA code, city, country, region,
/// keywords) and their description.
extern const char* const kAirportEnrichmentSql;

}  // namespace crewdesk::store
