// Cheap questions about what data the store holds, for the list of data sources in use.
#pragma once

namespace crewdesk::sqlite {
class Pool;
}

namespace crewdesk::store {

/// True when imported weather report files are stored.
bool has_imported_weather(sqlite::Pool& pool);

}  // namespace crewdesk::store
