// The application-wide services that handlers of every family use, assembled once at start
// (app/app.cpp).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.hpp"
#include "core/settings.hpp"
#include "store/store.hpp"

namespace crewdesk::sealing {
class Sealer;
}
namespace crewdesk::weather {
class WeatherService;
}
namespace crewdesk::api {
struct NavdataServices;
}
namespace crewdesk::map {
class MapServices;
}
namespace crewdesk::atc {
class SectorCatalogue;
}
namespace crewdesk::store {
class ProcedureStore;
}
namespace crewdesk::dispatch {
class AirwayGraphSource;
}
namespace crewdesk::http {
class StaticDirectory;
}
namespace crewdesk::charts {
class ChartService;
class ChartCache;
class FetchTasks;
class ProviderTokens;
}  // namespace crewdesk::charts
namespace crewdesk::web {
class RegisterPage;
}
namespace crewdesk::auth {
class TokenIssuer;
class PasswordHasher;
class PasswordQueue;
class SignInGate;
}  // namespace crewdesk::auth

namespace crewdesk::api {

/// Airport records for the user data group's history snapshots; implemented by the
/// navigation data. An airport is found by its record id or its ICAO code.
class AirportLookup {
 public:
  virtual ~AirportLookup() = default;
  /// The airport record (the fields of the airport search result), or nullopt.
  virtual std::optional<nlohmann::json> airport_by_id(std::string_view id) const = 0;
};

/// Chart records for pinboard entries; implemented by the charts area when it exists.
class ChartLookup {
 public:
  virtual ~ChartLookup() = default;
  /// The chart record for `chart_id`, or nullopt.
  virtual std::optional<nlohmann::json> chart_by_id(std::string_view chart_id) const = 0;
};

/// What handlers may use. Lookups are optional: null when that data is not available.
struct Services {
  const Settings& settings;
  /// The per-install key that every non-open operation requires in x-beta-api-key.
  std::string client_access_key;
  const Clock& clock;
  store::Store& store;
  const sealing::Sealer& sealer;
  const auth::TokenIssuer& tokens;
  auth::PasswordHasher& passwords;
  /// Sign-in attempts in flight, held against the failure limits.
  auth::SignInGate& sign_ins;
  /// Requests given to the password hashing pool, bounded.
  auth::PasswordQueue& password_queue;
  const AirportLookup* airports = nullptr;
  const ChartLookup* charts = nullptr;
  /// Observations and forecasts (api/weather.cpp); null when not assembled.
  weather::WeatherService* weather = nullptr;
  /// Airports, navaids and search (api/navdata_records.hpp); null when not assembled.
  NavdataServices* navdata = nullptr;
  /// Tiles, glyphs, elevation and the style (map/map_services.hpp); null when not assembled.
  map::MapServices* map = nullptr;
  /// The ATC sector outlines of the navigation-data service; null when not assembled.
  atc::SectorCatalogue* sectors = nullptr;
  /// Imported instrument procedures (store/procedure_store.hpp); null when not assembled.
  store::ProcedureStore* procedures = nullptr;
  /// The airway network of the served navigation data, for route planning; null when not
  /// assembled.
  dispatch::AirwayGraphSource* airway_graph = nullptr;
  /// Chart lists, files, addresses and the chart cache (charts/chart_service.hpp); null when
  /// not assembled.
  charts::ChartService* chart_service = nullptr;
  /// The same service as the chart cache's administration sees it (charts/chart_cache.hpp).
  charts::ChartCache* chart_cache = nullptr;
  /// The fetch tasks over the chart cache (api/chart_cache.cpp); null when charts are not
  /// assembled.
  charts::FetchTasks* fetch_tasks = nullptr;
  /// The chart provider's tokens that operators store; null when not assembled.
  charts::ProviderTokens* provider_tokens = nullptr;
  /// The registration page; null when this server does not offer it.
  web::RegisterPage* register_page = nullptr;
  /// The interface's web build and the update files; null when not assembled.
  const http::StaticDirectory* web_build = nullptr;
  const http::StaticDirectory* updates = nullptr;
};

}  // namespace crewdesk::api
