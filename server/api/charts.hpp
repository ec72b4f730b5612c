// Assembling the chart service over the application's services (api/charts.cpp).
#pragma once

#include <memory>
#include <vector>

#include "api/services.hpp"
#include "charts/chart_service.hpp"
#include "store/chart_store.hpp"

namespace crewdesk::api {

/// The chart service over the navigation data, the procedure catalogue and `rows`, signing
/// with `signing_key`. `services` must hold the navigation data and outlive the service.
std::unique_ptr<charts::ChartService> make_chart_service(
    const Services& services, store::ChartStore& rows,
    const std::vector<unsigned char>& signing_key);

}  // namespace crewdesk::api
