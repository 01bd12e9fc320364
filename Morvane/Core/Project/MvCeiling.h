// A ceiling (floor slab) of a storey: drawn in plan as points joined by lines, whose
// closed polygons are the slab's loading areas (the outermost one its outline), with
// single hole points that mark openings. The editing operations keep the point and line
// ids consistent and find and correct conflicting lines; the loading-area builder, the
// area and centroid and the search for supporting walls are in MvCeilingAreas.cpp.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvPlanGeometry.h"
#include "Project/MvTopology.h"

class Mv_Topology_Ceiling : public Mv_Topology_Object {
  ZK_DECLARE_OBJECT(Mv_Topology_Ceiling, Mv_Topology_Object)

 public:
  // Id counters of new sub-objects; 0: recompute from the list at first use. Not stored.
  int32_t next_point_id = 0;
  int32_t next_line_id = 0;
  int32_t next_hole_id = 0;
  int32_t next_area_id = 0;
  int32_t ceiling_load_id = -1;
  int32_t mesh_link_id = -1;
  double height = 0.15;  // m
  double legacy_load = 0.0;  // surface load of files before version 13
  double reserved_2 = 0.0;
  double area = 0.0;  // m^2, loading areas that are not holes
  double level = 0.0;  // m
  int32_t rc_ring_material_id = -1;
  Mv_Point2D centroid;  // not stored
  double conflict_tolerance = 0.01;
  Mv_ObjectList outline;        // Mv_Point3D, z = level
  Mv_ObjectList points;         // Mv_Point2D, ids equal to positions
  Mv_ObjectList lines;          // Mv_Line2D, ends are copies of points
  Mv_ObjectList holes;          // Mv_Point2D, one inside each opening
  Mv_ObjectList loading_areas;  // Mv_CeilingGeometryObject

  Mv_Topology_Ceiling() = default;
  Mv_Topology_Ceiling(double level_, double height_) : height(height_), level(level_) {}
  // Deep copies; the selection mark is kept.
  Mv_Topology_Ceiling(const Mv_Topology_Ceiling& src);
  ~Mv_Topology_Ceiling() override = default;
  Mv_Topology_Ceiling& operator=(const Mv_Topology_Ceiling& src);

  void Serialize(CArchive& ar) override;

  Mv_Point2D* point_at(int i) const { return mv_list_at<Mv_Point2D>(points, i); }
  Mv_Line2D* line_at(int i) const { return mv_list_at<Mv_Line2D>(lines, i); }
  Mv_Point2D* hole_at(int i) const { return mv_list_at<Mv_Point2D>(holes, i); }
  Mv_CeilingGeometryObject* area_at(int i) const { return mv_list_at<Mv_CeilingGeometryObject>(loading_areas, i); }

  // The point that coincides with p within p's tolerance, else a new copy of p.
  Mv_Point2D* find_or_add_point(const Mv_Point2D& p);
  Mv_Point2D* find_or_add_hole_point(const Mv_Point2D& p);
  // Removes the point at the position, and the lines that end at it after asking; false
  // for a position outside the list or when the user says No.
  bool remove_point(int index);
  // One more than the largest line id; 0 without lines.
  int next_line_id_from_list() const;
  // Joins the first pair of points that is not joined yet; none when every line exists.
  Mv_Line2D* insert_next_line();
  // The equal existing line, the new line between the (found or added) end points, or
  // none for a line of no length.
  Mv_Line2D* add_line(const Mv_Line2D& line);
  Mv_Line2D* add_line_between(const Mv_Point2D& p, const Mv_Point2D& q);
  // A stored copy of the area with a new id.
  Mv_CeilingGeometryObject* add_loading_area(const Mv_CeilingGeometryObject& a);
  // Points and lines from the outline when there are no points; the number of points
  // before the call.
  int build_points_from_outline();
  // 1 when b and q cross strictly inside both (out: the crossing), -1 when they are
  // collinear and overlap, else 0.
  int intersect_lines(const Mv_Line2D& b, const Mv_Line2D& q, Mv_Point2D& out) const;
  // Marks points on lines, crossing and overlapping lines and loose points; with
  // correct, splits lines at points on them and at crossings.
  bool resolve_line_conflicts(bool correct);

  // ---- loading areas and supports ----
  // Even-odd test of a plan point against a closed polygon of Mv_Point2D.
  static bool is_point_in_polygon(const Mv_Point2D& p, const Mv_ObjectList& polygon);
  // The top (then rightmost) point with a line not yet used on both sides; none when all are.
  const Mv_Point2D* find_trace_start() const;
  // Traces outline and loading areas from the lines; the number of areas, 0 on failure.
  int build_loading_areas();
  // True when no loading area has a vertex inside an earlier one.
  bool check_loading_areas();
  // Area and centroid of the loading areas that are not holes.
  void compute_area_and_centroid();
  // Gives each wall whose top is at the level and whose centre lies in a loading area
  // that area; a wall whose centre lies in none, but within half its thickness of an
  // area's edge (an outline drawn on the wall's axis or inside its faces), gets that
  // area. False (after the message) at the first area without support.
  bool assign_supporting_walls(const Mv_ObjectList& walls);
  // The plan distance from p to the nearest edge of the polygon.
  static double distance_to_polygon_edge(const Mv_Point2D& p, const Mv_ObjectList& polygon);
  // The loading area (not a hole) that contains p, else the one whose edge lies nearest
  // to p within the margin; none when neither exists.
  const Mv_CeilingGeometryObject* find_loading_area_at(const Mv_Point2D& p, double margin) const;

 private:
  int32_t take_id(int32_t& counter, const Mv_ObjectList& list);
};

// The legacy surface load of a ceiling object (0 for another object).
double mv_ceiling_legacy_load(const Mv_Topology_Object* object);
// Sets loading_area_id of every wall of the list to -1, then assigns the supports of
// every ceiling of the document in order; false at the first ceiling that fails.
bool mv_check_ceiling_supports(const Mv_ObjectList& walls);
