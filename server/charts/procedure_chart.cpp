#include "charts/procedure_chart.hpp"

#include <stdexcept>

namespace crewdesk::charts {

Georeference procedure_chart_georeference(const ProcedureChartInput& /*input*/,
                                          double /*page_width*/, double /*page_height*/) {
  throw std::runtime_error("procedure charts cannot be drawn yet");
}

std::string render_procedure_chart_pdf(const ProcedureChartInput& /*input*/) {
  throw std::runtime_error("procedure charts cannot be drawn yet");
}

std::string render_procedure_chart_png(const ProcedureChartInput& /*input*/, int /*width*/,
                                       int /*height*/) {
  throw std::runtime_error("procedure charts cannot be drawn yet");
}

}  // namespace crewdesk::charts
