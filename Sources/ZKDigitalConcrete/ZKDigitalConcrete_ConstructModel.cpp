// The printed-track model: every run of the track list becomes one enhanced macro element
// whose edges join the corners of the filament's cross-section at the track points; the
// width follows the bisector of the neighbouring segments (a miter at corners) and runs
// whose ends meet are closed loops.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKFEModelGenerate/ZKMacroNode.h"
#include "ZKIsoMacroElement/ZKEnhancedIsoMacroElement2.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

namespace {

using Point = ZKDigitalConcrete::Point;

// Looked for after each finished run. NEXT, or neither word, makes the run's element the template
// that the next run copies; NEXT_RESET lets the next run start from a fresh element.
const char* const kNextWords[] = {"NEXT", "NEXT_RESET"};

template <class List>
List* find_list(ZKFEModel* model, const CString& name) {
  AOp_UM<Op_UM<ZKObject*>>* heap = zk_named_selections(model);
  int index = 0;
  // A missing heap and an object of another class under the name both give null, which the caller
  // treats as an absent list.
  return heap != nullptr ? dynamic_cast<List*>(get_object_ptr(*heap, name.GetString(), index, -1, 0)) : nullptr;
}

// A model with two coordinates leaves the third at zero, so the vector arithmetic works in both
// dimensions. The position is not checked here; callers first rule out the 0 that node_of returns
// for a failed lookup.
Point coords_of(ZKFEModelGenerate& g, int at) {
  Point x{0.0, 0.0, 0.0};
  const RCV& c = g.macro_nodes(at).coords;
  for (int i = 0; i < 3 && i < c.rows(); ++i) x[static_cast<size_t>(i)] = c(i + 1);
  return x;
}

// A negative id is a point of a segment the ordering reversed (as the G-code export
// reads it); 0 is a break.
int node_of(ZKFEModelGenerate& g, int id) {
  if (id == 0) return 0;
  // An unknown id and a position outside the macro node list both give 0, the same result as for a
  // break.
  const int at = g.macro_nodes_smart_ids_map.get_id(std::abs(id), -1, 1);
  return at >= 1 && at <= g.macro_nodes.GetSize() ? at : 0;
}

// The argument order decides the side: direction (0, 0, 1) crossed with a travel of (1, 0, 0)
// gives (0, 1, 0), the left of the travel seen from above.
Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double length(const Point& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
Point scaled(const Point& a, double f) { return {a[0] * f, a[1] * f, a[2] * f}; }
// A vector of no length stays zero.
Point unit(const Point& a) {
  const double l = length(a);
  return l > 0.0 ? scaled(a, 1.0 / l) : Point{0.0, 0.0, 0.0};
}

// A list entry's value when the list has it and it is not negligible, else the default.
double point_value(const AB_UM<double, double>* list, int i, double fallback) {
  // Entry i belongs to position i of the track list, breaks counted too. A list shorter than the
  // track uses the default for the remaining points.
  if (list == nullptr || list->GetSize() < i) return fallback;
  const double v = (*list)(i);
  return std::fabs(v) > 1e-10 ? v : fallback;
}

// A new macro node with the generator's next free id at the coordinates; its position.
int new_macro_node(ZKFEModelGenerate& g, const Point& x, int dimension) {
  // The position is derived from the node's own id, so the reference number must be set before the
  // node is stored. In a 2D model the third coordinate is dropped.
  const int ref = g.macro_nodes_smart_ids_map.generate_next_ref_id(0, 1);
  ZKMacroNode node;
  node.id.attach_id(0);
  node.id.set_ref_id(ref, -1);
  node.coords.resize(dimension);
  for (int i = 1; i <= dimension; ++i) node.coords(i) = x[static_cast<size_t>(i - 1)];
  const int at = std::abs(static_cast<int>(node.id));
  g.macro_nodes(at) = node;
  g.macro_nodes(at).id.data_available();
  return at;
}

// Replaces the nodes that an element copied from the template brings along, and turns positions
// back into reference ids. node_flags gets one zero per node, which keeps the two lists equally
// long.
void set_principal_nodes(ZKMacroElement& me, ZKFEModelGenerate& g, const std::vector<int>& positions) {
  me.principal_nodes.RemoveAll();
  me.node_flags.RemoveAll();
  for (int at : positions) {
    ZKMacroNodeSmartId id;
    id.set_ref_id(g.macro_nodes_smart_ids_map.get_ref_id(at), -1);
    me.principal_nodes.AddF(id);
    me.node_flags.AddF(0u);
  }
}

void set_counts(AB_UM<int, int>& list, int count, int value) {
  list.SetSize(count, -1);
  for (int i = 1; i <= count; ++i) list(i) = value;
}

// Each node-property name ends in "_$SME_ID_" and the counter.
void number_node_properties(ZKMacroElement& me, int counter) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "_$SME_ID_%d", counter);
  for (int i = 1; i <= me.node_prop_names.GetSize(); ++i) {
    CString& name = me.node_prop_names(i);
    // The old suffix is cut first, because a name copied from the template already carries the
    // previous number: LEFT_$SME_ID_3 with counter 4 becomes LEFT_$SME_ID_4, not a name with two
    // suffixes.
    const int at = name.Find("_$SME_ID_");
    if (at >= 0) name = name.Left(at);
    name += suffix;
  }
}

// The corner nodes of one run, one list per corner (A to D).
struct RunCorners {
  // Lists a and d lie on the positive side of the width offset, b and c on the negative; a and b
  // are the top, c and d the bottom. Quad runs fill a and d without a side offset, line runs fill
  // just a, so the size of a is the number of points in any shape.
  std::vector<int> a, b, c, d;
  void clear() { a.clear(), b.clear(), c.clear(), d.clear(); }
};

}  // namespace

// Finds the missing neighbour at the end of a run that is a loop. In the track 5 6 7 8 0, with 8
// lying on 5, point 5 gets 7 as previous and point 8 gets 6 as next, so both ends see the same
// neighbours and their cross-sections match. Coordinates are compared with 0.2 of the thickness as
// tolerance. Returns 1 if a loop was found, else 0 with both neighbours unchanged.
int ZKDigitalConcrete::try_close_gcode_segment(int use_type, double thickness, int position, const Point& point,
                                               const AB_UM<int, int>& track, ZKFEModelGenerate& generator,
                                               int& previous, int& next) {
  if (use_type != USE_TRACK_MACRO_NODES_IDS && use_type != USE_TRACK_MACRO_NODES_IDS_FULL) return 0;
  const double t = 0.2 * thickness;
  const int n = track.GetSize();
  const auto same = [&](int at) {
    if (at == 0) return false;
    const Point x = coords_of(generator, at);
    for (int i = 0; i < 3; ++i)
      if (!is_equal(x[static_cast<size_t>(i)], point[static_cast<size_t>(i)], t, 0.0)) return false;
    return true;
  };
  int result = 0;
  if (previous == 0) {
    int last = position;
    while (last < n && track(last + 1) != 0) ++last;
    // The far end must be another position than this one; a run of a single point would otherwise
    // close on itself.
    if (last > position && same(node_of(generator, track(last)))) {
      previous = last > 1 ? node_of(generator, track(last - 1)) : 0;
      result = 1;
    }
  }
  if (next == 0) {
    int first = position;
    while (first > 1 && track(first - 1) != 0) --first;
    if (first < position && same(node_of(generator, track(first)))) {
      next = first < n ? node_of(generator, track(first + 1)) : 0;
      result = 1;
    }
  }
  return result;
}

// Gives the sideways vector from the track point to the filament's edge. A point with one
// neighbour uses the normal of that segment; a point with two uses the normal of their bisector,
// lengthened so that the filament keeps its width along both segments.
int ZKDigitalConcrete::generate_dwidth_vector(int use_type, const Point& direction, double layer_width,
                                              const Point& point, int previous, int next,
                                              ZKFEModelGenerate& generator, Point& offset) {
  if (use_type != USE_TRACK_MACRO_NODES_IDS && use_type != USE_TRACK_MACRO_NODES_IDS_FULL) {
    offset = {0.0, 0.0, 0.0};
    return 0;
  }
  const double h = 0.5 * layer_width;
  const auto minus = [](const Point& a, const Point& b) { return Point{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
  if (previous == 0 && next == 0) return 1;  // keeps the offset of the point before
  if (previous == 0 || next == 0) {
    const Point t = next != 0 ? minus(coords_of(generator, next), point) : minus(point, coords_of(generator, previous));
    offset = scaled(unit(cross(direction, t)), h);
    return 1;
  }
  // Both directions are brought to length one before they are added, as otherwise the longer
  // segment would pull the bisector towards itself.
  Point in = minus(point, coords_of(generator, previous)), out = minus(coords_of(generator, next), point);
  if (length(in) > 1e-10) in = unit(in);
  if (length(out) > 1e-10) out = unit(out);
  const Point b = unit(Point{in[0] + out[0], in[1] + out[1], in[2] + out[2]});
  // The cosine of half the turning angle; h / c is the miter length. A right-angle turn with width
  // 0.04 has h = 0.02 and c of about 0.707, so the offset is about 0.028 long and still measures
  // 0.02 across each segment. Near zero the division is avoided and h is used.
  const double c = b[0] * in[0] + b[1] * in[1] + b[2] * in[2];
  offset = scaled(unit(cross(direction, b)), std::fabs(c) > 1e-10 ? h / c : h);
  return 1;
}

// Walks the track and makes new corner nodes for each point; a break or the end of the list hands
// the collected corners to end_run, which turns them into one element. Returns 0 without building
// for a plain node track or when no list has the track's name, otherwise 1, even if the list holds
// no points.
int ZKDigitalConcrete::construct_gcode_model(const Point& direction, int use_type, const CString& track_name,
                                             double thickness, double layer_width, double min_rel_height,
                                             double max_rel_height, int shape, int sub_melement_counter) {
  if (use_type != USE_TRACK_MACRO_NODES_IDS && use_type != USE_TRACK_MACRO_NODES_IDS_FULL) return 0;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  auto* generator = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(1));
  if (generator == nullptr) throw_zk(ZKFEModelGenerateExc, 303, "generator");
  ZKFEModelGenerate& g = *generator;
  const int dimension = model->get_dimension() == 3 ? 3 : 2;
  const auto* thick_list = find_list<AB_UM<double, double>>(model, track_name + "_thick");
  const auto* width_list = find_list<AB_UM<double, double>>(model, track_name + "_width");
  const auto* track = find_list<AB_UM<int, int>>(model, track_name);
  if (track == nullptr) return 0;
  // Shapes 4 and 8 build four chains of corner nodes, 3 and 11 build two, and 1 builds a single
  // line.
  if (shape != 1 && shape != 3 && shape != 11 && shape != 4 && shape != 8) throw_zk(ZKException, 303, "0");
  const bool hexa = shape == 4 || shape == 8, quad = shape == 3 || shape == 11;
  const double dl = length(direction);
  const Point d = dl > 0.0 ? scaled(direction, 1.0 / dl) : Point{0.0, 0.0, 0.0};

  RunCorners corners;
  // Lives across points and runs, because a point without neighbours takes over the offset
  // computed last; before the first one it is zero.
  Point offset{0.0, 0.0, 0.0};
  ZKEnhancedIsoMacroElement2* templ = nullptr;  // the element the next run copies
  const int n = track->GetSize();
  // With no corners collected, as after two breaks in a row, nothing happens and no NEXT word is
  // read.
  const auto end_run = [&]() {
    if (corners.a.empty()) return;
    const int points = static_cast<int>(corners.a.size());
    ZKMacroElementSmartId local;
    local.set_ref_id(g.macro_elements_smart_ids_map.generate_next_ref_id(0, 1), -1);
    const int p = std::abs(static_cast<int>(local));
    auto* me = templ != nullptr ? new ZKEnhancedIsoMacroElement2(*templ) : new ZKEnhancedIsoMacroElement2;
    if (ZKMacroElement* old = g.macro_elements(p)) old->id.attach_id(0);
    g.macro_elements(p) = me;
    me->id = local;
    if (shape != 0 && me->shape == 0) me->shape = shape;
    // The chains follow one another and the end corners are then listed once more: 10 points give
    // 4 * 10 + 8 = 48 nodes for a hexa, 2 * 10 + 4 = 24 for a quad and 10 for a line.
    std::vector<int> principal = corners.a;
    if (hexa) {
      for (const auto* c : {&corners.b, &corners.c, &corners.d}) principal.insert(principal.end(), c->begin(), c->end());
      const int l = points - 1;
      for (int v : {corners.b[l], corners.a[l], corners.b[0], corners.a[0], corners.c[0], corners.d[0], corners.c[l],
                    corners.d[l]})
        principal.push_back(v);
      set_counts(me->r_edge_points, 4, points);
      set_counts(me->s_edge_points, 4, 2);
    } else if (quad) {
      principal.insert(principal.end(), corners.d.begin(), corners.d.end());
      const int l = points - 1;
      for (int v : {corners.d[l], corners.a[l], corners.d[0], corners.a[0]}) principal.push_back(v);
      set_counts(me->r_edge_points, 2, points);
      set_counts(me->s_edge_points, 2, 2);
    } else {
      set_counts(me->r_edge_points, 1, points);
      me->s_edge_points.RemoveAll();
    }
    set_principal_nodes(*me, g, principal);
    corners.clear();
    // A copied template still holds the lists of the run before. Left in place, they would make
    // the size test after read() skip the generation for this run.
    me->generated_nodes.RemoveAll();
    me->generated_elements.RemoveAll();
    me->read();
    if (me->generated_elements.GetSize() == 0) me->generate_elements(model);
    for (int i = 1; i <= me->generated_elements.GetSize(); ++i) {
      SId<int, int, ZKElement>& e = me->generated_elements(i);
      const int group = std::abs(static_cast<int>(e.group_id)), at = static_cast<int>(e);
      if (group >= 1 && group <= model->element_groups.GetSize() && at >= 1 &&
          at <= model->element_groups(group).elements.GetSize())
        fix_distorted_element_shape(&model->element_groups(group).elements(at), model, me->shape);
    }
    // Raised before use, so a counter of 0 numbers the first element 1; a negative one leaves the
    // names alone. The parameter is a copy, so another call counts again from the value it is
    // given.
    if (sub_melement_counter >= 0) number_node_properties(*me, ++sub_melement_counter);
    g.register_macro_data_attrs();
    const int word = zkinp.read_keyword(2, kNextWords);
    templ = word == 1 ? nullptr : me;
  };

  for (int i = 1; i <= n; ++i) {
    if ((*track)(i) == 0) {
      end_run();
      continue;
    }
    const int at = node_of(g, (*track)(i));
    // An id without a macro node is left out but does not end the run.
    if (at == 0) continue;
    int previous = i >= 2 ? node_of(g, (*track)(i - 1)) : 0, next = i < n ? node_of(g, (*track)(i + 1)) : 0;
    const double W = point_value(width_list, i, layer_width), L = point_value(thick_list, i, thickness);
    if (thick_list != nullptr && thick_list->GetSize() > 0 && std::fabs(min_rel_height) > 1e-10)
      throw_zk(ZKFEModelGenerateExc, 323);
    const Point X = coords_of(g, at);
    // This must come before the offset: without the neighbour across the seam, the ends of a loop
    // would be treated as open ends and get no miter.
    try_close_gcode_segment(use_type, L, i, X, *track, g, previous, next);
    generate_dwidth_vector(use_type, direction, W, X, previous, next, g, offset);
    // Heights relative to the track point along the print direction. With L = 0.2, max_rel_height
    // 0.25 and min_rel_height 0 the section reaches from 0.05 above the point to 0.2 below it.
    const double top = std::max(L, max_rel_height) - L, bottom = min_rel_height - L;
    const auto corner = [&](double side, double up) {
      Point c;
      for (size_t k = 0; k < 3; ++k) c[k] = X[k] + side * offset[k] + up * d[k];
      return new_macro_node(g, c, dimension);
    };
    if (hexa) {
      corners.a.push_back(corner(1.0, top));
      corners.b.push_back(corner(-1.0, top));
      corners.c.push_back(corner(-1.0, bottom));
      corners.d.push_back(corner(1.0, bottom));
    } else if (quad) {
      corners.a.push_back(corner(0.0, top));
      corners.d.push_back(corner(0.0, bottom));
    } else {
      corners.a.push_back(corner(0.0, top));
    }
  }
  // The list need not end with a break, so the last run is finished here; after a trailing 0 the
  // call finds no corners and does nothing.
  end_run();
  return 1;
}
