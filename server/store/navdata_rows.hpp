// Reading the navigation data tables of the served data set: shared by the navigation data
// store and the map store, which read the same runway and layout rows.
#pragma once

#include <string>
#include <string_view>

#include "navdata/dataset.hpp"
#include "store/sqlite/sqlite.hpp"

namespace crewdesk::store::navdata_rows {

/// `SELECT columns FROM table WHERE` the row belongs to the served data set `AND where`.
std::string select_current(std::string_view columns, std::string_view table,
                           std::string_view where);

/// The columns `read_runway` reads, in its order.
extern const char* const kRunwayColumns;
/// A runway end row selected with `kRunwayColumns`.
navdata::StoredRunway read_runway(const sqlite::Statement& s);

/// The columns `read_layout` reads, in its order.
extern const char* const kLayoutColumns;
/// An airport layout row selected with `kLayoutColumns`, decompressed; throws when the stored
/// data is damaged.
navdata::StoredLayout read_layout(const sqlite::Statement& s);

}  // namespace crewdesk::store::navdata_rows
