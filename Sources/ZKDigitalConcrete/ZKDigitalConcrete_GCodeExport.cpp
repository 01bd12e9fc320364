// G-code export of a print track: the single-layer path repeated for every layer between
// the relative heights, shifted along the build direction.
#include <cmath>
#include <cstdio>
#include <fstream>

#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"

namespace {

using Point = ZKDigitalConcrete::Point;

// Writes a print track as a G-code program: the layer range is checked, the file opened, and the
// header, the layers and the closing commands follow. Each layer walks the same items, forward or
// backward, and turns each into a print or travel line, preceded by a travel when the nozzle is
// elsewhere. The nozzle state, the last end point and the elapsed time carry over from item to
// item and from layer to layer, so lines depend on those written before them.
CString number(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", x);
  return CString(text);
}

// Heights beyond these are the "no limit" defaults: no layer loop can run over them.
constexpr double MAX_FINITE_HEIGHT = 1e19;

}  // namespace

void ZKDigitalConcrete::check_gcode_layer_range() const {
  const ZKDigitalConcrete& track = *this;
  // The negated comparisons here and below also refuse NaN, which a plain "too large" test would
  // let through.
  if (!(std::fabs(track.min_rel_height) < MAX_FINITE_HEIGHT))
    throw_zk(ZKFEModelGenerateExc, 318, "MIN_REL_HEIGHT", number(track.min_rel_height), track.name);
  if (!(std::fabs(track.max_rel_height) < MAX_FINITE_HEIGHT))
    throw_zk(ZKFEModelGenerateExc, 318, "MAX_REL_HEIGHT", number(track.max_rel_height), track.name);
  // The layer loop advances by the thickness, so a zero or negative one would never reach the
  // upper height.
  if (!(track.thickness > 1e-10))
    throw_zk(ZKFEModelGenerateExc, 318, "LAYER THICKNESS", number(track.thickness), track.name);
}

void ZKDigitalConcrete::export_gcode_track_points(const std::deque<GCodeItem>& items, int append,
                                                  ZKFEModel* model) const {
  // Checked before the file is opened, because opening it in truncating mode already empties an
  // existing program.
  check_gcode_layer_range();
  std::ofstream out(gcode_export_file.GetString(), append != 0 ? std::ios::app : std::ios::trunc);
  if (!out) throw_zk(ZKFEModelExc, 341, gcode_export_file.GetString());
  const double w = model->convert_to_units(1.0, 1, ZK_UNITS_LENGTH, 1);  // model length in mm
  const double b = model->convert_to_units(1.0, 2, ZK_UNITS_TIME, 1);    // model time in minutes
  const int dimension = model->get_dimension();
  char text[256];
  out << "\n%001 (Start CncProgram)" << "\nLHoming (call home function)";
  // The speed is in mm per minute: for a model in metres and seconds, w is 1000 and b is 1/60, so
  // a velocity of 0.1 is written as 6000.
  std::snprintf(text, sizeof text, "\nG90 (Use absolute coordinates) G21 (units mm) F%f (speed)", w / b * velocity);
  out << text;

  const double ld = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                              direction[2] * direction[2]);
  const Point d{direction[0] / ld, direction[1] / ld, direction[2] / ld};
  bool moving = false;  // the nozzle starts in printing state
  int last_end = 0;
  double last_time = 0.0, time_offset = 0.0;
  const int n = static_cast<int>(items.size());
  int layer = 1;
  // c is the top of a layer: heights 0 to 0.03 with thickness 0.01 give layers at 0.01, 0.02 and
  // 0.03. The small tolerance keeps the last one when the repeated additions round upwards.
  for (double c = min_rel_height + thickness; c <= max_rel_height + 1e-10; c += thickness, ++layer) {
    const bool backward = allow_reverse_printing != 0 && layer % 2 == 0;
    std::snprintf(text, sizeof text, "\n\n(Layer %d with relative height %f, %s direction)", layer, w * c,
                  backward ? "backward" : "forward");
    out << text;
    for (int k = 0; k < n; ++k) {
      const GCodeItem& item = items[backward ? n - 1 - k : k];
      const double t = time_offset + item.time;
      Point s = get_track_point_coords(std::abs(item.start_id), model);
      Point e = get_track_point_coords(std::abs(item.end_id), model);
      if (dimension == 3) {
        const Point q{e[0] - s[0], e[1] - s[1], e[2] - s[2]};
        // The cross product of build direction and segment points sideways: with direction z and a
        // segment along x it points to +y. It is scaled to half the width, and an end_id below 1
        // flips it to the other side.
        Point side{direction[1] * q[2] - direction[2] * q[1], direction[2] * q[0] - direction[0] * q[2],
                   direction[0] * q[1] - direction[1] * q[0]};
        const double ls = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
        if (ls > 1e-10) {
          const double f = (item.end_id < 1 ? -0.5 : 0.5) * width / ls;
          for (double& x : side) x *= f;
        } else {
          // A segment parallel to the build direction has no sideways direction, and dividing by
          // ls would fail.
          side = {0.0, 0.0, 0.0};
        }
        if (use_track_nodes_type == USE_TRACK_NODES_IDS)
          for (int i = 0; i < 3; ++i) {
            s[i] += side[i] + c * d[i];
            e[i] += side[i] + c * d[i];
          }
      } else if (dimension == 2) {
        for (int i = 0; i < 3; ++i) {
          s[i] += c * d[i];
          e[i] += c * d[i];
        }
      } else {
        continue;
      }
      // In two dimensions the second model coordinate is the height, so it is written as Z and Y
      // stays 0.
      const char* move = dimension == 3 ? "%s\nG00 X%f Y%f Z%f ( T:%f shift %d )" : "%s\nG00 X%f Y0. Z%f ( T:%f shift %d )";
      const char* print = dimension == 3 ? "%s\nG01 X%f Y%f Z%f ( T:%f print %d )" : "%s\nG01 X%f Y0. Z%f ( T:%f print %d )";
      auto line = [&](const char* f, const char* prefix, const Point& p, double time, int id) {
        if (dimension == 3)
          std::snprintf(text, sizeof text, f, prefix, w * p[0], w * p[1], w * p[2], time, id);
        else
          std::snprintf(text, sizeof text, f, prefix, w * p[0], w * p[1], time, id);
        out << text;
      };
      // Ids start unequal to 0, so the first item also gets its approach move. The move carries
      // the previous time, as no time is counted for it.
      if (item.start_id != last_end) {
        line(move, moving ? "" : "\nM41", s, last_time, item.start_id);
        moving = true;
      }
      if (item.printing != 0) {
        line(print, moving ? "\nM40" : "", e, t, item.end_id);
        moving = false;
      } else {
        line(move, moving ? "" : "\nM41", e, t, item.end_id);
        moving = true;
      }
      last_end = item.end_id;
      last_time = t;
    }
    std::snprintf(text, sizeof text, "\nG91\nM41\nG00 Z%f G90 (shift the next layer)", w * thickness);
    out << text;
    if (use_track_nodes_type == USE_TRACK_MACRO_NODES_IDS_FULL) break;
    // Item times count from the start of a layer: if the last is 30, the third layer starts at 60.
    if (n > 0) time_offset += items.back().time;
  }
  out << "\nM41\nG00 X0. Y0. (move horizontally above the origin)" << "\n\nM30 (Stop CncProgram)";
}
