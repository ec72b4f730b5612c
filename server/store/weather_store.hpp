// Imported weather reports in the server's SQLite database.
#pragma once

#include "store/sqlite/sqlite.hpp"
#include "weather/report_store.hpp"

namespace crewdesk::store {

/// The weather report store over the database's connection pool.
class SqliteWeatherReports final : public weather::ReportStore {
 public:
  explicit SqliteWeatherReports(sqlite::Pool& pool) : pool_(pool) {}

  weather::AddResult add(const std::vector<weather::ImportedReport>& reports,
                         weather::EpochSeconds imported_at) override;
  std::vector<weather::ImportedReport> latest(weather::ReportKind kind,
                                              const std::vector<std::string>& stations) override;

 private:
  sqlite::Pool& pool_;
};

}  // namespace crewdesk::store
