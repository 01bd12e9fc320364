// The load-displacement chart of an analysis: the curve (from the engine's monitor while it
// runs, else from the results), its bilinear idealisation and the yield, ultimate and
// target displacement marks, in millimetres against kN.
#pragma once

#include "Charts/MvGraph.h"

class CDorsellDoc;
class Mv_Analysis_Information;

// The six x/y pairs in this order: the curve, the idealised curve, the d_y line, the d_t
// line, the DLS target line and the ULS target line.
struct Mv_LoadDisplacementArrays {
  const Mv_GraphArray* x[6] = {};
  const Mv_GraphArray* y[6] = {};
};

// Configures the chart for the analysis (none: a pushover of unknown direction): the
// titles, the series labels and the data; a pair left out keeps the series' data, and
// without a curve the first series reads the monitor items "LD_DIAGRAM_VALUE_X/Y".
void update_ld_diagram(CDorsellDoc* document, const Mv_Analysis_Information* analysis, CGraph& chart,
                       const Mv_LoadDisplacementArrays* arrays);
