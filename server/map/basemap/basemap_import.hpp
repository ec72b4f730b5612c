// `import basemap`: Natural Earth from the npm packages, converted and stored in one
// transaction. The server itself never converts; it serves what the store holds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace crewdesk::sqlite {
class Pool;
}

namespace crewdesk::basemap {

/// The command an operator runs to give the server a base map.
inline constexpr const char* kImportCommand = "crewdesk-server import basemap [NODE_MODULES]";

/// Converts Natural Earth from `node_modules` into the store of `pool`; `progress` gets one
/// line per step. Answers the number of stored features; throws when the packages are missing
/// or unreadable (the stored base map is then left as it was).
std::size_t import_basemap(sqlite::Pool& pool, const std::filesystem::path& node_modules,
                           const std::function<void(const std::string&)>& progress);

/// True when the store holds a base map from the current revision of the conversion.
bool has_current_basemap(sqlite::Pool& pool);

}  // namespace crewdesk::basemap
