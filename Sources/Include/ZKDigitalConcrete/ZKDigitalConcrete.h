// ZKDigitalConcrete: the repair of twisted element shapes that the generator uses. A
// quadrilateral face (corners 1-4, and 5-8 of a hexahedron) is proper when it is convex
// in plan and, but for a quadrilateral in a 3D model, turns counter-clockwise in plan
// (for a hexahedron whose first face lies below its second: clockwise). Corner pairs
// are swapped until the faces are proper; a repair that fails restores the node order.
#pragma once

#include <array>
#include <deque>

#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"

class ZKElement;
class ZKFunction;
class ZKFEModel;
class ZKNode;

class ZKDigitalConcrete {
 public:
  enum FixDestortionResult { FIX_DESTORTION_FAILED = 0, FIX_DESTORTION_NOT_NEEDED = 1, FIX_DESTORTION_DONE = 2 };
  static constexpr double MAX_T_ERROR = 1e-8;

  typedef AO<SId<int, int, ZKNode>> NodeList;
  typedef std::array<double, 3> Point;

  enum UseTrackNodesType { USE_TRACK_NODES_IDS = 0, USE_TRACK_MACRO_NODES_IDS = 1, USE_TRACK_MACRO_NODES_IDS_FULL = 2 };

  // One segment of a printed layer path: track positions (signed as in the resolved
  // track), its length, the time at its end in seconds from the layer start, and
  // whether the nozzle prints along it.
  struct GCodeItem {
    int start_id = 0, end_id = 0;
    double length = 0.0, time = 0.0;
    int printing = 0;
  };

  // ---- settings, by their input words ----
  int32_t use_track_nodes_type = USE_TRACK_NODES_IDS;
  CString name;               // the track name
  CString gcode_export_file;  // EXPORT_TRACK_GCODE
  double velocity = 0.0, thickness = 0.0, width = 0.0;
  double min_rel_height = -1e20, max_rel_height = 1e20;
  int32_t allow_reverse_printing = 0;
  Point direction{0.0, 0.0, 1.0};
  CString group_name;  // GROUP: a list of element-group ids; empty: every group
  double start_time = 0.0, time_between_layers = 0.0, track_offset = 0.0;
  double simplify_vert = -1.0;
  const ZKFunction* deviation_delay_function = nullptr;
  double track_print_time = 0.0;  // one pass along the track; positive once computed

  // Gives every element of the groups the earliest time a printed segment of any layer
  // passes over it (relative to its group's time origin; 1e20 when none does). 1 when the
  // times were computed, 0 when there was nothing to do.
  int update_elem_construct_time(int verbose, int recalculate, int append, ZKFEModel* model);
  // The earliest and latest construction time over the model's elements (1e20 and -1e20
  // when no element has one).
  static void get_constr_time_range(ZKFEModel* model, double& min_time, double& max_time);

  // 1 when the faces of the element (shape code 3, 11: quadrilateral; 4, 8: hexahedron)
  // are proper, as they were or after swaps; 0 otherwise (node order unchanged).
  static int fix_distorted_element_shape(ZKElement* element, ZKFEModel* model, int shape);
  // The face of corners 1-4 (up) or 5-8 (bot) with the pair (i, j) to swap; the backup
  // holds the node list as it was before the first swap of the repair (empty before).
  static FixDestortionResult fix_distorted_element_shape_up_ij(int i, int j, ZKElement* element, ZKFEModel* model,
                                                               int shape, int flag, NodeList& backup);
  static FixDestortionResult fix_distorted_element_shape_bot_ij(int i, int j, ZKElement* element, ZKFEModel* model,
                                                                int shape, int flag, NodeList& backup);

  // The time delay of the turn A-B-C: the function's value at the deviation angle in
  // radians (0 without a function or when a leg has no length).
  static double calculate_deviation_time_delay(const Point& a, const Point& b, const Point& c,
                                               const ZKFunction* delay);
  // The turns of the segment A-B followed by C-D (one turn when B and C coincide).
  static double calculate_deviation_time_delay(const Point& a, const Point& b, const Point& c, const Point& d,
                                               const ZKFunction* delay);
  // 2D: 1 when the foot of Q lies on P1-P2 (within the tolerance), with the distance, the
  // length along the segment and the side (1 left of it or on it).
  static int calculate_distances(const Point& p1, const Point& p2, const Point& q, double& distance, double& along,
                                 int& side, double tolerance);
  // 3D: 1 when the foot of Q on the line P1-P2 lies in the segment's box widened by half
  // the smaller of WIDTH and THICKNESS, with the distances across and along the build
  // direction, the length along the segment and whether Q lies above the foot.
  static int calculate_distances(const Point& p1, const Point& p2, const Point& q, const Point& build_direction,
                                 double& distance, double& side_distance, double& height, double& along, int& above,
                                 const ZKDigitalConcrete& track, double tolerance);

  // Writes the layer path of the items for every layer between the relative heights as
  // a G-code program (appending to the file when append is non-zero). Track points are
  // positions in the model's node table or, for macro-node tracks, in the generator's.
  void export_gcode_track_points(const std::deque<GCodeItem>& items, int append, ZKFEModel* model) const;
  // Error 318 unless the layers between the relative heights are finitely many: both
  // heights finite (the defaults are "no limit") and a positive THICKNESS.
  void check_gcode_layer_range() const;
  // Coordinates of the track point at the (1-based) position; zeros when out of range.
  Point get_track_point_coords(int position, ZKFEModel* model) const;
};
