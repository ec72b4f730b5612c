// The versioned schema. Migrations run at start, each in its own transaction, in order.
#pragma once

#include <string_view>
#include <vector>

namespace crewdesk::store {

/// One schema step. SQL is a fixed script; versions are strictly increasing.
struct Migration {
  int version;
  std::string_view name;
  const char* sql;
};

/// Every migration, oldest first. A new table is one more entry at the end.
const std::vector<Migration>& migrations();

}  // namespace crewdesk::store
