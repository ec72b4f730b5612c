// The navigation data as the handlers see it: the store, the search indexes, the airport
// lookup for history snapshots, and the JSON records in the service's field names.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "api/api.hpp"
#include "api/services.hpp"
#include "navdata/dataset.hpp"
#include "search/navdata_search.hpp"
#include "store/navdata_store.hpp"

namespace crewdesk::sqlite {
class Pool;
}

namespace crewdesk::api {

/// What the navigation data handlers use.
struct NavdataServices {
  store::NavdataStore& store;
  search::NavdataSearch& search;
  /// The main store's pool, for cheap questions about what else is stored (/info/sources).
  sqlite::Pool& pool;
};

/// Owns the navigation data's store, search indexes and airport lookup over the main store's
/// connection pool; built once at start.
class NavdataComponent {
 public:
  explicit NavdataComponent(sqlite::Pool& pool);
  ~NavdataComponent();
  NavdataServices& services() { return *services_; }
  const AirportLookup& airports() const { return *lookup_; }

 private:
  std::unique_ptr<store::NavdataStore> store_;
  std::unique_ptr<search::NavdataSearch> search_;
  std::unique_ptr<NavdataServices> services_;
  std::unique_ptr<AirportLookup> lookup_;
};

/// The handlers' navigation data; 503 when this server has none.
NavdataServices& navdata_of(const Call& call);

/// An airport record (Part of the airport search result and history snapshots).
nlohmann::json airport_json(const navdata::StoredAirport& a);
/// A runway end record.
nlohmann::json runway_json(const navdata::StoredRunway& r, const std::string& airport_ident);
/// The same runway end record as JSON text.
std::string runway_text(const navdata::StoredRunway& r, const std::string& airport_ident);
/// A frequency record.
nlohmann::json frequency_json(const navdata::StoredFrequency& f, const std::string& airport_ident);
/// The same frequency record as JSON text.
std::string frequency_text(const navdata::StoredFrequency& f, const std::string& airport_ident);
/// A VHF navaid record (the `vors` list).
nlohmann::json vor_json(const navdata::StoredVhf& v);
/// An NDB record.
nlohmann::json ndb_json(const navdata::StoredNdb& n);
/// A localizer record with its glide slope and DME.
nlohmann::json ils_json(const navdata::StoredIls& i);
/// A waypoint record.
nlohmann::json waypoint_json(const navdata::StoredWaypoint& w);
/// One point of an airway.
nlohmann::json airway_point_json(const navdata::StoredAirwayPoint& p);
/// What the served data set is: source, cycle, import time, declination model.
nlohmann::json dataset_json(const navdata::DatasetInfo& d);

/// A path segment naming an airport, navaid or route: trimmed, upper-cased, 1 to 8 letters
/// or digits; otherwise a 400 naming `field`.
std::string require_identifier(std::string_view raw, std::string_view field);
/// A path segment holding a record id: a positive whole number; otherwise a 400.
std::int64_t require_pk_id(std::string_view raw, std::string_view field);

}  // namespace crewdesk::api
