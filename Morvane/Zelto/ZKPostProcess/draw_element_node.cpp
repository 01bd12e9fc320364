// Model points as coloured vertices: the colour of a value on the colour scale, the
// vertex of an element node or of the midpoint of two, and the marks of visible nodes.
#include <GL/gl.h>

#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKInterval/ZKSmartIdInterval.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/utility.h"

namespace {

// The ends count as inside within the absolute tolerance a and relative tolerance r, so a value a
// rounding error past a limit still belongs to the interval.
bool within(double v, double lo, double hi, double a, double r) {
  return is_equal(v, lo, a, r) || is_equal(v, hi, a, r) || (v > lo && v < hi);
}

// A node passes a clip mode on one coordinate (mode 1 inside, 2 outside).
bool passes_clip(int mode, double x, double lo, double hi) {
  if (mode == 1) return !(x < lo || x > hi);
  if (mode == 2) return !(lo < x && x < hi);
  return true;
}

}  // namespace

// Chooses one colour by falling through cases: outline grey wins over any value, then come a flat
// scale, a value inside the scale, and one above or below it. What matches none stays neutral
// grey.
void ZKPostProcess::set_value_colour(const double* value, int immediate) {
  // The neutral grey unless the value finds its colour.
  const double grey = std::abs(background) == 1 ? 0.85 : 0.35;
  double rgb[3] = {grey, grey, grey};
  if (data_attr_id != 0 && outline_grey == 0 && value != nullptr) {
    const int n = scale_count;
    const AB_UM<double, double>& s = scale_values;
    // The absolute tolerance is a fraction of one colour step: a scale from 0 to 100 with 11
    // entries, one subdivision and value_tolerance 1e-6 gives 1e-5.
    const double a = std::fabs((s(n) - s(1)) / ((n - 1) * iso_subdivisions) * value_tolerance);
    const double r = std::max(value_tolerance, 1e-10);
    const double v = *value;
    auto mean_of = [&](int i, int k) {
      rgb[0] = 0.5 * (scale_red(i) + scale_red(k));
      rgb[1] = 0.5 * (scale_green(i) + scale_green(k));
      rgb[2] = 0.5 * (scale_blue(i) + scale_blue(k));
    };
    // A scale whose ends coincide gives every value the mean of the first and last colours.
    // Testing this first keeps such a scale out of the interpolation.
    if (is_equal(s(n), s(1), a, r)) {
      mean_of(1, n);
    } else if (within(v, s(1), s(n), a, r)) {
      // The first interval that holds the value wins, so a value on a shared limit is taken from
      // the lower interval.
      for (int i = 2; i <= n; ++i) {
        if (!within(v, s(i - 1), s(i), a, r)) continue;
        // Two equal neighbouring entries would make the division below one by zero, so their
        // colours are averaged.
        if (is_equal(s(i), s(i - 1), a, r)) {
          mean_of(i - 1, i);
        } else {
          // Between 10 and 20 a value of 12.5 gives t = 0.25: a quarter of the upper colour and
          // three quarters of the lower.
          const double t = (v - s(i - 1)) / (s(i) - s(i - 1));
          rgb[0] = t * scale_red(i) + (1 - t) * scale_red(i - 1);
          rgb[1] = t * scale_green(i) + (1 - t) * scale_green(i - 1);
          rgb[2] = t * scale_blue(i) + (1 - t) * scale_blue(i - 1);
        }
        break;
      }
    } else if (v > s(n)) {
      for (int c = 0; c < 3; ++c) rgb[c] = above_scale_colour[c];
    } else if (v < s(1)) {
      for (int c = 0; c < 3; ++c) rgb[c] = below_scale_colour[c];
    }
  } else if (outline_grey != 0) {
    rgb[0] = rgb[1] = rgb[2] = std::abs(background) == 1 ? 0.65 : 0.45;
  }
  const float c[4] = {static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]),
                      transparency};
  // 1 sets GL's current colour at once; otherwise the colour goes to vertex_save, where the
  // vertices of this file are also sent.
  if (immediate == 1)
    glColor4fv(c);
  else
    vertex_save.set_colour(c[0], c[1], c[2], c[3]);
}

// j is the node's number within the element, and 0 asks for the midpoint of local nodes a and b,
// which are otherwise unused.
void ZKPostProcess::draw_element_node(int j, ZKFEModel* model, ZKGlobalVector* displacements, int group,
                                      int element, int a, int b) {
  if (j == 0) {
    draw_element_node1(a, b, model, displacements, group, element);
    return;
  }
  // An element with fewer nodes adds no vertex at all.
  if (zk_model_access::number_of_element_nodes(model, group, element) < j) return;
  const int g = element_node(model, group, element, j);
  // Bit 1 marks the model node as visible; draw_node_points sets the same bit for nodes chosen
  // without an element.
  if (g >= 1 && g <= node_flags.GetSize()) node_flags(g) |= 1u;
  double v = 0.0;
  bool has_value = false;
  if (data_attr_id != 0 && data_item != 0) {
    // The key has to name this node before read_location_value is called.
    set_node_location_key(group, element, j, g);
    has_value = read_location_value(v) != 0;
  }
  set_value_colour(has_value ? &v : nullptr, 0);
  double p[3];
  node_position(model, displacements, g, p);
  vertex_save.set_vertex(p[0], p[1], p[2]);
}

// Averages the ends in value and in position: values 10 and 20 give 15. If either value is missing
// the midpoint gets no value, rather than the colour of one end.
void ZKPostProcess::draw_element_node1(int a, int b, ZKFEModel* model, ZKGlobalVector* displacements, int group,
                                       int element) {
  const int ga = element_node(model, group, element, a), gb = element_node(model, group, element, b);
  double mean = 0.0;
  bool has_value = false;
  if (data_attr_id != 0 && data_item != 0) {
    double va = 0.0, vb = 0.0;
    set_node_location_key(group, element, a, ga);
    const int found_a = read_location_value(va);
    set_node_location_key(group, element, b, gb);
    const int found_b = read_location_value(vb);
    if (found_a != 0 && found_b != 0) {
      mean = 0.5 * (va + vb);
      has_value = true;
    }
  }
  set_value_colour(has_value ? &mean : nullptr, 0);
  double pa[3], pb[3];
  node_position(model, displacements, ga, pa);
  node_position(model, displacements, gb, pb);
  vertex_save.set_vertex(0.5 * (pa[0] + pb[0]), 0.5 * (pa[1] + pb[1]), 0.5 * (pa[2] + pb[2]));
}

void ZKPostProcess::draw_node_points(ZKFEModel* model) {
  if ((draw_flags & 1) == 0) return;
  const int nodes = model->reference_nodes.GetSize();
  // The array only grows here, and a size that already suffices is left alone.
  if (node_flags.GetSize() < nodes) node_flags.SetSize(nodes, -1);
  const bool clipping = clip_x_mode > 0 || clip_y_mode > 0 || clip_z_mode > 0 || clip_value_mode > 0;
  for (int i = 1; i <= nodes; ++i) {
    // An empty selection means that all nodes are wanted.
    if (node_selection.GetSize() > 0 && !node_selected(i)) continue;
    if (clipping) {
      // Clipping tests the reference coordinates, so displacements do not change which nodes are
      // marked. Coordinates a node lacks, and z in a two-dimensional plot, count as 0.
      const RCV& x = model->reference_nodes(i).coords;
      const double z = is_3d != 0 && x.rows() >= 3 ? x(3) : 0.0;
      if (!passes_clip(clip_x_mode, x.rows() >= 1 ? x(1) : 0.0, clip_x_min, clip_x_max) ||
          !passes_clip(clip_y_mode, x.rows() >= 2 ? x(2) : 0.0, clip_y_min, clip_y_max) ||
          !passes_clip(clip_z_mode, z, clip_z_min, clip_z_max))
        continue;
    }
    // Or-ing keeps the node's other flag bits.
    node_flags(i) |= 1u;
  }
}
