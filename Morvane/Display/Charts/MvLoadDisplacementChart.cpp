#include "Charts/MvLoadDisplacementChart.h"

#include <cstdio>

#include "App/LocalizedStrings.h"
#include "Project/MvDorsellDoc.h"

namespace {

QString text_of(int id) { return QString::fromStdString(load_localized_string(static_cast<unsigned>(id))); }

}  // namespace

void update_ld_diagram(CDorsellDoc* doc, const Mv_Analysis_Information* analysis, CGraph& chart,
                       const Mv_LoadDisplacementArrays* arrays) {
  chart.monitor_set = 2;
  chart.legend_shown = 1;
  const bool is_static = analysis != nullptr && analysis->is_static != 0;
  const int direction = analysis != nullptr ? analysis->direction : 0;
  if (is_static) {
    const bool had_more = chart.series.size() > 1;
    if (had_more) chart.series.resize(1);
    if (had_more) {
      chart.y_title = text_of(32870);
      chart.x_title = text_of(32872);
      chart.title = text_of(32874);
    }
    if (chart.series.empty()) chart.add_series(text_of(30718), "", "", 1, 1);
  } else {
    chart.y_title = text_of(32869);
    chart.x_title = text_of(32871);
    chart.title = text_of(32873);
    const double p_d = doc != nullptr ? doc->analysis_parameters.p_d : 1.0;
    char factor[64];
    std::snprintf(factor, sizeof factor, " x %.3f", p_d);
    const QString labels[6] = {text_of(30718), text_of(30719), text_of(30720),
                               text_of(30721), text_of(32879), text_of(32880) + factor};
    while (chart.series.size() < 6) chart.add_series("", "", "", 1, 1);
    for (int i = 0; i < 6; ++i) chart.series[i]->label = labels[i];
    for (int i = 1; i < 6; ++i)
      if (arrays != nullptr && arrays->x[i] != nullptr && arrays->y[i] != nullptr)
        chart.series[i]->bind_arrays(arrays->x[i], arrays->y[i], i == 5 ? 1000.0 * p_d : 1000.0, 1.0);
  }
  // Negative directions (the static analysis' downward one too) turn the displacement
  // positive, the positive ones the force.
  const double x_factor = direction < 0 ? -1000.0 : 1000.0;
  const double y_factor = direction == 1 || direction == 2 ? -1.0 : 1.0;
  CGraphSerie& curve = *chart.series[0];
  if (arrays != nullptr && arrays->x[0] != nullptr && arrays->y[0] != nullptr) {
    curve.bind_arrays(arrays->x[0], arrays->y[0], x_factor, y_factor);
  } else {
    curve.bind_arrays(nullptr, nullptr, x_factor, y_factor);
    curve.x_name = "LD_DIAGRAM_VALUE_X";
    curve.y_name = "LD_DIAGRAM_VALUE_Y";
    curve.x_component = curve.y_component = 1;
  }
}
