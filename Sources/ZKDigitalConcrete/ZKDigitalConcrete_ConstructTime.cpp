// Construction times of printed elements: the path time of every track segment from the
// velocity (or an imported time list) and the turn delays, then per element the earliest
// time at which a segment of some layer passes over it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKDigitalConcrete/ZKEnhancedIsoMacroElement3.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

using Point = ZKDigitalConcrete::Point;
// Stands for an element that no segment passes. Tests compare with 9.9e19 instead of asking for
// equality.
constexpr double NO_TIME = 1e20;

CString number(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", x);
  return CString(text);
}

template <class List>
List* named_list(ZKFEModel* model, const CString& name) {
  AOp_UM<Op_UM<ZKObject*>>* heap = zk_named_selections(model);
  if (heap == nullptr || name.IsEmpty()) return nullptr;
  int index = 0;
  // A list of another kind under the name is not this one.
  return dynamic_cast<List*>(get_object_ptr(*heap, name.GetString(), index, -1, 0));
}

Point sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double length(const Point& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// What the kernel reads of one call, the same for every element.
struct Walk {
  std::vector<int> track;          // resolved positions, signed; 0 a break
  // The time from the start of the layer to the end of the segment: positive when printed,
  // negative for a move without printing, and -1e20 for a break.
  std::vector<double> times;       // per segment (1-based, index 0 unused)
  std::vector<Point> points;       // coordinates per resolved position (index 0 unused)
  const AB_UM<double, double>* time_list = nullptr;
  double upper = 0.0, epsilon = 0.0;
  int dimension = 3;
};

// The last positive value of the time list before segment d, and the first from d on.
void list_times(const AB_UM<double, double>& list, int d, double& t0, double& t1) {
  // Entries that are not positive are bridged. For the list 5, 0, 9 segment 1 runs from 0 to 5,
  // while segments 2 and 3 both get t0 = 5 and t1 = 9. Where no positive entry is found, t0 falls
  // back to the first entry (to 0 for segment 1) and t1 to the last.
  const int n = list.GetSize();
  t0 = d > 1 ? list(1) : 0.0;
  for (int i = d - 1; i >= 1; --i)
    if (list(i) > 0.0) {
      t0 = list(i);
      break;
    }
  t1 = n > 0 ? list(n) : 0.0;
  for (int i = d; i <= n; ++i)
    if (list(i) > 0.0) {
      t1 = list(i);
      break;
    }
}

bool within(double low, double x, double high) {
  // The tolerance grows with the size of the bound and is at least 2.22e-13, so a value on the
  // limit still counts after rounding, also when the limit is zero.
  const double tl = 2.22e-13 * std::max(1.0, std::fabs(low)), th = 2.22e-13 * std::max(1.0, std::fabs(high));
  return x >= low - tl && x <= high + th;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
long nearest(double x) { return std::lround(x); }

// Tests the element's centre against the printed segments and keeps the smallest time, so an
// element passed several times gets its first pass. m is the time at the end of the segment
// before, which is where the current one begins. Returns NO_TIME when no segment passes.
double element_time(const ZKDigitalConcrete& dc, const Walk& walk, const Point& centre) {
  double best = NO_TIME, m = 0.0;
  const double p = dc.track_print_time;
  const int segments = static_cast<int>(walk.track.size()) - 1;
  const Point& dir = dc.direction;
  for (int d = 1; d <= segments; ++d) {
    const double segment_time = walk.times[d];
    // Moves and breaks have negative times and so cannot print an element; the small margin keeps
    // a printed segment that ends at time zero.
    if (segment_time > -9.9e-11) {
      const int f = walk.track[d - 1], g = walk.track[d];
      const Point& p1 = walk.points[std::abs(f)];
      const Point& p2 = walk.points[std::abs(g)];
      const Point s = sub(p2, p1);
      const double l = length(s);
      double along = 0.0;
      long k = 0;
      bool hit = false;
      if (walk.dimension == 3) {
        // The sideways direction, normal to both the print direction and the segment. A segment of
        // no length or one along the print direction has none and is passed over.
        Point n{dir[1] * s[2] - dir[2] * s[1], dir[2] * s[0] - dir[0] * s[2], dir[0] * s[1] - dir[1] * s[0]};
        const double ln = length(n);
        if (ln >= walk.epsilon && ln > 0.0) {
          for (double& x : n) x /= ln;
          Point q = centre;
          // Shifts the centre before the distances are measured. For node tracks it goes half a
          // layer down and half a width sideways, to the side given by the sign of the segment's
          // end point; for macro node tracks it goes half a layer up.
          const bool fe = dc.use_track_nodes_type == ZKDigitalConcrete::USE_TRACK_NODES_IDS;
          const double side = g > 0 ? -0.5 * dc.width : 0.5 * dc.width;
          for (int i = 0; i < 3; ++i)
            q[i] += fe ? -0.5 * dc.thickness * dir[i] + side * n[i] : 0.5 * dc.thickness * dir[i];
          double distance = 0.0, side_distance = 0.0, h = 0.0;
          int above = 0;
          if (ZKDigitalConcrete::calculate_distances(p1, p2, q, dir, distance, side_distance, h, along, above, dc,
                                                     walk.epsilon) != 0 &&
              side_distance < 0.5 * std::fabs(dc.width) && within(dc.min_rel_height, h, walk.upper)) {
            // The layer index: a height of 0.41 with no offset and a thickness of 0.2 gives 2.05,
            // so layer 2.
            k = nearest((h - dc.track_offset) / std::fabs(dc.thickness));
            // With USE_TRACK_MACRO_NODES_IDS_FULL an index above 0 is no hit, so a segment does
            // not time the layers stacked on it. The test uses the index before its sign is
            // changed below.
            hit = !(dc.use_track_nodes_type == ZKDigitalConcrete::USE_TRACK_MACRO_NODES_IDS_FULL && k > 0);
            if (above == 0) k = -k;
          }
        }
      } else {
        Point q = centre;
        // In 2D there is no width to test; the distance from the segment alone gives the layer.
        for (int i = 0; i < 3; ++i) q[i] -= 0.5 * dc.thickness * dir[i];
        double distance = 0.0;
        int left = 0;
        if (ZKDigitalConcrete::calculate_distances(p1, p2, q, distance, along, left, walk.epsilon) != 0) {
          k = nearest((distance - dc.track_offset) / std::fabs(dc.thickness));
          hit = !(dc.use_track_nodes_type == ZKDigitalConcrete::USE_TRACK_MACRO_NODES_IDS_FULL && k > 0);
          if (left == 0) k = -k;
        }
      }
      if (hit) {
        // The turn delay is part of the segment's end time, so it does not show here but in m from
        // the next segment on.
        double t = m + along / dc.velocity;
        if (walk.time_list != nullptr) {
          double t0 = 0.0, t1 = 0.0;
          list_times(*walk.time_list, d, t0, t1);
          // With a time list the velocity plays no part: the time is interpolated by the share of
          // the segment already covered, and a segment of no length takes t0.
          t = t0 + (t1 - t0) * (l > 0.0 ? along / l : 0.0);
        }
        // Odd layers run backwards, so the time within the layer is mirrored. With p = 100, k = 3
        // and t = 30 it becomes 70, and with a pause of 20 and start 0 the element gets 3 * 120 +
        // 70 = 430. Comparing with 0 also catches negative odd layers, whose remainder is -1.
        if (dc.allow_reverse_printing != 0 && k % 2 != 0) t = p - t;
        best = std::min(best, dc.start_time + (p + dc.time_between_layers) * static_cast<double>(k) + t);
      }
    }
    // Moves take time too, so their negative value counts by its size; a break leaves m as it was.
    if (segment_time > -9.9e19) m = std::fabs(segment_time);
  }
  return best;
}

// The first printed-track macro element of the generator with the track's name.
const ZKEnhancedIsoMacroElement3* track_macro_element(ZKFEModel* model, const CString& track_name) {
  auto* generator = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(1));
  if (generator == nullptr) return nullptr;
  // The cast passes over macro elements of other classes and null entries.
  for (int i = 1; i <= generator->macro_elements.GetSize(); ++i)
    if (const auto* me = dynamic_cast<const ZKEnhancedIsoMacroElement3*>(static_cast<ZKMacroElement*>(generator->macro_elements(i))))
      if (me->name == track_name) return me;
  return nullptr;
}

Point element_centre(ZKFEModel* model, const ZKElement& element) {
  // Averages the nodes that can be found; the others do not count in the divisor. An element with
  // none of them gets the origin, and nodes with two coordinates leave the third at zero.
  Point c{0.0, 0.0, 0.0};
  int count = 0;
  for (int i = 1; i <= element.incidences.GetSize(); ++i) {
    const int at = model->nodes_smart_ids_map.get_id(element.incidences(i).get_ref_id(), -1, 1);
    if (at < 1 || at > model->nodes.GetSize()) continue;
    const RCV& x = model->nodes(at).coords;
    for (int k = 1; k <= std::min(3, x.rows()); ++k) c[k - 1] += x(k);
    ++count;
  }
  if (count > 0)
    for (double& x : c) x /= count;
  return c;
}

}  // namespace

void ZKDigitalConcrete::get_constr_time_range(ZKFEModel* model, double& min_time, double& max_time) {
  // Without a timed element these start values come back unchanged, and ADD_MAX_CONSTR_TIME
  // recognises the -1e20.
  min_time = 1e20;
  max_time = -1e20;
  for (int g = 1; g <= model->element_groups.GetSize(); ++g) {
    ZKElementGroup& group = model->element_groups(g);
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      const double t = group.elements(e).construction_time();
      if (t >= 9.9e19) continue;
      // Element times are stored relative to their group, so the group's time is added to make
      // them comparable across groups.
      min_time = std::min(min_time, t + group.construction_time);
      max_time = std::max(max_time, t + group.construction_time);
    }
  }
}

// Checks the input, closes the path, times its segments, writes the export if one is asked for,
// and then times the elements. A print time left by an earlier call makes this one return 0 at
// once, so settings changed since then take effect only with recalculate. Returns 1 when it has
// gone through the elements.
int ZKDigitalConcrete::update_elem_construct_time(int verbose, int recalculate, int append, ZKFEModel* model) {
  if (recalculate != 0)
    track_print_time = 0.0;
  else if (track_print_time > 1e-10)
    return 0;
  if (name.IsEmpty()) return 0;
  auto* track_list = named_list<AB_UM<int, int>>(model, name);
  if (track_list == nullptr) throw_zk(ZKFEModelGenerateExc, 318, "REF_TRACK_NODES_IDS_PTR", "NULL", name);
  const auto* time_list = named_list<AB_UM<double, double>>(model, name + "_time");
  const auto* thick_list = named_list<AB_UM<double, double>>(model, name + "_thick");
  const auto* width_list = named_list<AB_UM<double, double>>(model, name + "_width");
  if (thick_list != nullptr && width_list != nullptr && use_track_nodes_type != USE_TRACK_MACRO_NODES_IDS_FULL)
    throw_zk(ZKFEModelGenerateExc, 321);
  // A track described by a printed-track macro element has its layer thickness there.
  if (!(std::fabs(thickness) > 1e-10))
    if (const ZKEnhancedIsoMacroElement3* described = track_macro_element(model, name))
      thickness = described->thickness;
  const int dimension = model->get_dimension();
  // The negated form also refuses a NaN velocity, for which the comparisons are false. With a time
  // list the velocity is not checked.
  if (time_list == nullptr && !(std::fabs(velocity) > 1e-10 && velocity >= 0.0))
    throw_zk(ZKFEModelGenerateExc, 318, "VELOCITY", number(velocity), name);
  if (thick_list == nullptr && !(std::fabs(thickness) > 1e-10))
    throw_zk(ZKFEModelGenerateExc, 318, "LAYER THICKNESS", number(thickness), name);
  if (dimension == 3 && width_list == nullptr && !(std::fabs(width) > 1e-10))
    throw_zk(ZKFEModelGenerateExc, 318, "LAYER WIDTH", number(width), name);
  if (length(direction) < 1e-10) throw_zk(ZKFEModelGenerateExc, 318, "DIRECTION (size)", "0.", name);
  if (!gcode_export_file.IsEmpty()) check_gcode_layer_range();
  // Must come before the closing test, which reads the first and last entries.
  if (track_list->GetSize() == 0) return 0;

  const ZKFunction* turn_delay = deviation_delay(model);
  // Saved after the thickness may have come from the macro element, so that value stays with the
  // track while the scaling below does not.
  const double saved_velocity = velocity, saved_thickness = thickness, saved_pause = time_between_layers;
  if (simplify_vert > 0.0) {
    // With simplify_vert 4, a velocity of 100, a thickness of 0.04 and a pause of 20 become 400,
    // 0.01 and 5 for the rest of this call.
    velocity *= simplify_vert;
    thickness /= simplify_vert;
    time_between_layers /= simplify_vert;
  }
  // Puts the three values back on an early return or an exception as well. It has to live until
  // the end of the method, because element_time reads the scaled values from the object.
  struct Restore {
    ZKDigitalConcrete& dc;
    double v, t, p;
    ~Restore() {
      dc.velocity = v;
      dc.thickness = t;
      dc.time_between_layers = p;
    }
  } restore{*this, saved_velocity, saved_thickness, saved_pause};

  // The ids in the track list belong either to the model's nodes or to the generator's macro
  // nodes; the map and the count must be switched together.
  SIdM<int, int>* ids = &model->nodes_smart_ids_map;
  int point_count = model->nodes.GetSize();
  if (use_track_nodes_type != USE_TRACK_NODES_IDS) {
    auto* generator = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(1));
    if (generator == nullptr) throw_zk(ZKFEModelGenerateExc, 303, "generator");
    ids = &generator->macro_nodes_smart_ids_map;
    point_count = generator->macro_nodes.GetSize();
  }

  // A track printed forwards only must come back to its start before the next layer.
  const int first = (*track_list)(1), last = (*track_list)(track_list->GetSize());
  if (allow_reverse_printing == 0 && use_track_nodes_type != USE_TRACK_MACRO_NODES_IDS_FULL) {
    // Node tracks are closed when the first and last id agree apart from the sign. Macro node
    // tracks are closed when the two points differ by at most 0.6 of the scaled thickness on each
    // axis, so separate nodes at the seam still count as one place.
    bool closed = std::abs(first) == std::abs(last);
    if (use_track_nodes_type != USE_TRACK_NODES_IDS) {
      const int a = ids->get_id(std::abs(first), -1, 1), b = ids->get_id(std::abs(last), -1, 1);
      const Point pa = get_track_point_coords(a, model), pb = get_track_point_coords(b, model);
      closed = true;
      for (int c = 0; c < 3; ++c)
        if (std::fabs(pa[c] - pb[c]) > 0.6 * thickness) closed = false;
    }
    if (!closed) {
      const int n = track_list->GetSize();
      // The list 1 2 3 becomes 1 2 3 0 1, whose last segment is timed as a move back to the start.
      // This changes the model's own list, but a later call finds equal ends and adds nothing.
      track_list->SetSize(n + 2, -1);
      (*track_list)(n + 1) = 0;
      (*track_list)(n + 2) = first;
    }
  }

  Walk walk;
  walk.dimension = dimension;
  walk.time_list = time_list;
  walk.points.assign(static_cast<size_t>(point_count) + 1, Point{0.0, 0.0, 0.0});
  for (int i = 1; i <= point_count; ++i) walk.points[i] = get_track_point_coords(i, model);
  std::vector<int> user_ids;
  for (int i = 1; i <= track_list->GetSize(); ++i) {
    const int id = (*track_list)(i);
    if (id == 0) {
      walk.track.push_back(0);
      user_ids.push_back(0);
      continue;
    }
    const int at = ids->get_id(std::abs(id), -1, 1);
    // An unknown id is dropped from the track and from user_ids alike, which keeps the two in
    // step; the path then runs from the point before it to the point after it.
    if (at < 1 || at > point_count) continue;
    walk.track.push_back(id > 0 ? at : -at);
    user_ids.push_back(id);
  }
  const int n = static_cast<int>(walk.track.size()), segments = n - 1;
  // An imported time list gives the time at the end of every segment.
  if (time_list != nullptr && time_list->GetSize() < segments)
    throw_zk(ZKFEModelGenerateExc, 318, name + "_time", number(time_list->GetSize()), name);
  // Reports only where the engine has an output stream.
  std::ostream* report = verbose != 0 ? ZKZeltoStreams::zkout1_ptr : nullptr;
  if (report != nullptr) *report << "\nSegment properties";

  // An empty walk has -1 segments, which the maximum turns into a valid size.
  walk.times.assign(static_cast<size_t>(std::max(segments, 0)) + 1, 0.0);
  std::deque<GCodeItem> items;
  double p = 0.0;
  // The point before the latest break, from which the next move starts.
  int remembered = 0, remembered_user = 0;
  const bool macro = use_track_nodes_type != USE_TRACK_NODES_IDS;
  for (int e = 1; e <= segments; ++e) {
    int f = walk.track[e - 1], uf = user_ids[e - 1];
    const int g = walk.track[e], ug = user_ids[e];
    int k = 0, uk = 0;
    // Finds the next point that differs from g, past breaks and repeats and wrapping around the
    // end of the list. It fixes the turn at g for the delay; at the last point this is the turn
    // into the beginning of the path.
    for (int j = 1; j < n && g != 0; ++j) {
      const int at = (e + j) % n;  // positions e + 2, e + 3, ... wrapping (0-based: e + 1 ...)
      if (walk.track[at] != 0 && std::abs(walk.track[at]) != std::abs(g)) {
        k = walk.track[at];
        uk = user_ids[at];
        break;
      }
    }
    double l = 0.0, delay = 0.0, segment_time = 0.0;
    if (g == 0) {
      // A break itself takes no time; the travel across it is charged to the segment that follows.
      walk.times[e] = -1e20;
      remembered = f;
      remembered_user = uf;
      continue;
    }
    if (f != 0) {
      // A repeated point adds neither length nor delay and gets the time reached so far.
      if (std::abs(f) != std::abs(g)) {
        if (time_list != nullptr) {
          p = (*time_list)(e);
        } else {
          l = length(sub(walk.points[std::abs(g)], walk.points[std::abs(f)]));
          if (k != 0)
            delay = calculate_deviation_time_delay(walk.points[std::abs(f)], walk.points[std::abs(g)],
                                                   walk.points[std::abs(k)], turn_delay);
          // A length of 2 at velocity 0.5 with a delay of 1 adds 5.
          p += l / velocity + delay;
        }
      }
      segment_time = p;
    } else {
      if (remembered == 0) {
        walk.times[e] = -1e20;  // nothing to move from: neither printed nor timed
        continue;
      }
      f = remembered;
      uf = remembered_user;
      if (time_list != nullptr) {
        p = (*time_list)(e);
      } else if (std::abs(remembered) != std::abs(g)) {
        l = length(sub(walk.points[std::abs(g)], walk.points[std::abs(f)]));
        if (k != 0)
          delay = calculate_deviation_time_delay(walk.points[std::abs(f)], walk.points[std::abs(g)],
                                                 walk.points[std::abs(k)], turn_delay);
        p += l / velocity + delay;
      }
      remembered = 0;
      // The sign marks a move. In 1 2 3 0 1, with 3 reached at 10 and 4 needed for the way back,
      // the last segment gets -14 and the layer lasts 14.
      segment_time = -p;
    }
    walk.times[e] = segment_time;
    if (report != nullptr)
      *report << "\nSegment: " << e << (macro ? ", mnodes: " : ", nodes: ") << uf << ", " << ug << ", (" << uk
             << ")" << ", length wall: " << l << ", diversion: " << delay * velocity
             << (segment_time <= -9.9e-11 ? ", MOVING" : ", PRINTING") << ", sum at node1: " << p * velocity;
    if (!gcode_export_file.IsEmpty())
      items.push_back({f, g, l, model->convert_to_units(p, 0, ZK_UNITS_TIME, 1), segment_time > -9.9e-11 ? 1 : 0});
  }
  if (report != nullptr)
    *report << "\n\nThe printing path has length: " << p * velocity << " " << model->units[ZK_UNITS_LENGTH].name.GetString()
           << ", i.e. 1 layer is printed in " << p << " " << model->units[ZK_UNITS_TIME].name.GetString() << ".\n";
  if (!gcode_export_file.IsEmpty()) export_gcode_track_points(items, append, model);
  // Must be set before the element loop, where element_time uses it as the duration of one layer.
  // It is also what makes the next call without recalculate return early.
  track_print_time = p;

  std::vector<int> groups;
  if (!group_name.IsEmpty()) {
    const auto* list = named_list<AB_UM<int, int>>(model, group_name);
    // With a missing or empty group list the path is timed and exported, but no element is
    // changed.
    if (list == nullptr || list->GetSize() == 0) return 0;
    for (int i = 1; i <= list->GetSize(); ++i) {
      const int at = model->element_groups_smart_ids_map.get_id((*list)(i), -1, 1);
      if (at >= 1 && at <= model->element_groups.GetSize()) groups.push_back(at);
    }
  } else {
    for (int g = 1; g <= model->element_groups.GetSize(); ++g) groups.push_back(g);
  }

  // The greatest height above the track that still counts in 3D, at least one layer even when
  // max_rel_height is smaller.
  walk.upper = std::max(max_rel_height, thickness);
  walk.epsilon = model->get_negligible_absolute_size_error(model->negligible_size_rel);
  const int threads = std::max(1, static_cast<int>(model->num_threads));
  for (int g : groups) {
    ZKElementGroup& group = model->element_groups(g);
    const int count = group.elements.GetSize();
    // The node lookups stay on this thread; the kernel only reads the walk.
    std::vector<Point> centres(static_cast<size_t>(count) + 1);
    for (int e = 1; e <= count; ++e) centres[e] = element_centre(model, group.elements(e));
    const double origin = group.construction_time;
#pragma omp parallel for num_threads(threads) schedule(static) if (threads > 1)
    // Each iteration writes its own element and computes from centres and a walk filled
    // beforehand, so the result does not depend on the order of the iterations.
    for (int e = 1; e <= count; ++e) {
      const double t = segments > 0 ? element_time(*this, walk, centres[e]) : NO_TIME;
      // Stored relative to the group: a time of 430 in a group with time 400 is kept as 30. An
      // element that no segment passes is set to NO_TIME, which replaces any time it had before.
      group.elements(e).set_construction_time(t < 9.9e19 ? t - origin : NO_TIME);
    }
  }
  return 1;
}
