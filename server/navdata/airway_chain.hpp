// Turns airway segments (pairs of fixes, each shared by several airways) into each airway's
// ordered points with courses, distances and altitude limits.
#pragma once

#include <vector>

#include "navdata/dataset.hpp"
#include "navdata/xplane_records.hpp"

namespace crewdesk::navdata {

/// Orders the segments of every airway into point sequences. Segments without a position on
/// both ends are left out; a segment listed twice (once each way) counts once. An airway whose
/// segments do not join up becomes several parts; seqno keeps counting across them.
std::vector<StoredAirwayPoint> chain_airways(const std::vector<AirwaySegment>& segments);

}  // namespace crewdesk::navdata
