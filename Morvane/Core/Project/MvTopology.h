// The building's topology objects: walls and columns, window and door openings and
// single reinforcement bars of reinforced sections, all with one base class that holds
// a name, an id, a material, the ids of the mesh objects generated from the object and
// the ids of its end neighbours. The plan geometry of walls and openings (rectangle,
// contacts, neighbours, corners, eccentricity signs, extents) is in MvTopologyPlan.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "Project/MvPlanGeometry.h"
#include "Project/MvProjectDocument.h"
#include "ZKUtils/ZKObject.h"

class Mv_Material_Reinforcement;

typedef AB_UM<int, int> Mv_IntArray;
// A 1-based table of real rows.
typedef AO_UM<AB_UM<double, double>, AB_UM<double, double>&> Mv_RealRows;

// Contact codes of get_rectangles_contact.
enum { MV_CONTACT_NONE = 0, MV_CONTACT_END = 1, MV_CONTACT_RIGHT = 2, MV_CONTACT_START = 3, MV_CONTACT_LEFT = 4 };

class Mv_Topology_Object : public ZKObject {
  ZK_DECLARE_OBJECT(Mv_Topology_Object, ZKObject)

 public:
  CString name;
  int32_t selected = 0;             // editor mark, not stored
  int32_t id = 0;
  int32_t end_neighbour_id = -1;    // towards which rotation points; not stored
  int32_t start_neighbour_id = -1;  // not stored
  int32_t material_id = -1;
  Mv_IntArray mesh_ids;  // stored from version 18
  int32_t shown = 1;     // not stored

  Mv_Topology_Object() = default;
  // Copies every field but the selection mark, which starts at 0.
  Mv_Topology_Object(const Mv_Topology_Object& src);
  ~Mv_Topology_Object() override = default;
  Mv_Topology_Object& operator=(const Mv_Topology_Object& src);

  void Serialize(CArchive& ar) override;

  virtual bool is_valid() const { return true; }
  virtual bool is_opening() const { return false; }
  virtual double get_length() const { return 0.0; }
  virtual double get_height() const { return 0.0; }
  virtual double get_thickness() const { return 0.0; }
  virtual double get_rotation() const { return 0.0; }

  // Sets both neighbour ids from the objects of the list that touch this object's end
  // and start (collinear ones preferred); true when both were found. A null list
  // changes nothing and gives false.
  bool find_end_neighbours(const Mv_ObjectList* list, double tolerance);
  // The same over the objects of a list cast once (mv_topology_objects): a mesh derivation
  // looks for the neighbours of every wall and window among all the walls.
  bool find_end_neighbours(const std::vector<const Mv_Topology_Object*>& objects, double tolerance);
};

// The entries of the list as topology objects, null for those of another class.
std::vector<const Mv_Topology_Object*> mv_topology_objects(const Mv_ObjectList& list);

// A wall or column: a plan rectangle extruded vertically.
class Mv_Topology_Wall : public Mv_Topology_Object {
  ZK_DECLARE_OBJECT(Mv_Topology_Wall, Mv_Topology_Object)

 public:
  double length = 1.0;
  double height = 2.0;
  double thickness = 0.0;
  double xg = 0.0;
  double yg = 0.0;
  double z0 = 0.0;
  double rotation = 0.0;  // degrees, counter-clockwise from +x
  double in_plane_eccentricity = 0.0;
  double out_of_plane_eccentricity = 0.0;
  int32_t loading_area_id = -1;  // not stored
  Mv_IntArray mesh_part_ids;     // mesh generator's working list, not stored
  int32_t link_flag_1 = 0;       // mesh generator's working flags, not stored
  int32_t link_flag_2 = 0;
  // Composite walls.
  int32_t end_column_id = -1;
  int32_t panel_wall_id = -1;
  int32_t start_column_id = -1;
  Mv_IntArray part_wall_ids;
  Mv_IntArray composite_wall_ids;

  Mv_Topology_Wall() = default;
  // A wall between two mesh node positions (either may be null: the defaults stay).
  Mv_Topology_Wall(const Mv_Point3D* node_1, const Mv_Point3D* node_2);
  Mv_Topology_Wall(const Mv_Topology_Wall& src) = default;
  ~Mv_Topology_Wall() override = default;
  Mv_Topology_Wall& operator=(const Mv_Topology_Wall& src);

  void Serialize(CArchive& ar) override;

  bool is_valid() const override;
  bool is_opening() const override { return false; }
  double get_length() const override { return length; }
  double get_height() const override { return height; }
  double get_thickness() const override { return thickness; }
  double get_rotation() const override { return rotation; }

  // The crossing of the two walls' axes; false (out unchanged) for a missing other or
  // directions closer than angle_tolerance degrees, false (out at the origin) for
  // nearly parallel axes.
  bool get_corner_with(const Mv_Topology_Wall* other, Mv_Point2D& out, double angle_tolerance) const;
  // find_end_neighbours over the list, falling back to the neighbours of the columns of
  // a composite wall in the document; true when both neighbours are known.
  bool find_connected_walls(const Mv_ObjectList* list, double tolerance);
  bool find_connected_walls(const std::vector<const Mv_Topology_Object*>& objects, double tolerance);
  // The same over the document's wall list.
  bool find_connected_walls(double tolerance);
  // Signs of the two eccentricities that place the load at the loading area's centroid
  // (false for a missing one).
  bool orient_eccentricities(const Mv_Point2D* area_centroid);
  double get_max_x() const;
  double get_min_x() const;
  double get_max_y() const;
  double get_min_y() const;
};

// A window or door: a vertical strip of wall with a parapet, the opening and a lintel zone.
class Mv_Topology_Window : public Mv_Topology_Object {
  ZK_DECLARE_OBJECT(Mv_Topology_Window, Mv_Topology_Object)

 public:
  double length = 1.0;
  double height = 2.0;
  double thickness = 0.0;
  double xg = 0.0;
  double yg = 0.0;
  double z0 = 0.0;
  double rotation = 0.0;
  double parapet_height = 0.0;
  double opening_height = 0.0;
  int32_t lintel_material_id = -1;

  Mv_Topology_Window() = default;
  Mv_Topology_Window(const Mv_Topology_Window& src) = default;
  ~Mv_Topology_Window() override = default;
  Mv_Topology_Window& operator=(const Mv_Topology_Window& src);

  void Serialize(CArchive& ar) override;

  bool is_valid() const override;
  bool is_opening() const override { return true; }
  double get_length() const override { return length; }
  double get_height() const override { return height; }
  double get_thickness() const override { return thickness; }
  double get_rotation() const override { return rotation; }
};

// One bar of a reinforced cross-section.
class Mv_Topology_Reinforcement : public Mv_Topology_Object {
  ZK_DECLARE_OBJECT(Mv_Topology_Reinforcement, Mv_Topology_Object)

 public:
  double u = 0.0;  // along the section's first axis, from its corner
  double v = 0.0;  // along its second axis
  Mv_Material_Reinforcement* material = nullptr;  // not owned, not stored

  Mv_Topology_Reinforcement() = default;
  // With a material object the bar keeps it (material_id is its id); without one the
  // material is looked up by material_id in the document.
  Mv_Topology_Reinforcement(double bar_u, double bar_v, int32_t bar_material_id,
                            Mv_Material_Reinforcement* bar_material);
  Mv_Topology_Reinforcement(const Mv_Topology_Reinforcement& src) = default;
  ~Mv_Topology_Reinforcement() override = default;
  Mv_Topology_Reinforcement& operator=(const Mv_Topology_Reinforcement& src);

  void Serialize(CArchive& ar) override;
};

// The bars of a reinforced section, addressed by their 0-based position. It keeps the
// owning list's class record: its record in a project file is the list's own, with the
// list's schema numbers and no level of its own.
class Mv_Reinforcements_Heap : public Mv_ObjectList {
 public:
  Mv_Reinforcements_Heap() = default;
  Mv_Reinforcements_Heap(const Mv_Reinforcements_Heap& src) : Mv_ObjectList(src) {}
  ~Mv_Reinforcements_Heap() override = default;
  Mv_Reinforcements_Heap& operator=(const Mv_Reinforcements_Heap& src) {
    Mv_ObjectList::operator=(src);
    return *this;
  }

  Mv_Topology_Reinforcement* bar(int i) const { return mv_list_at<Mv_Topology_Reinforcement>(*this, i); }
  // One row of bars from (cover, cover), along u or along v.
  void place_bars_evenly(double length, double cover, bool along_u);
  // The bars around a width x height section with the cover to the bar centres: bottom
  // row, top row, left column, right column.
  void place_bars_around_section(double width, double height, double cover);
  // True when every bar has a material and lies inside the section; with report the
  // first problem found is shown.
  bool validate_positions(double width, double height, bool report) const;
};

// ---- plan geometry of walls and windows ----
// The plan rectangle P1..P4 (end left, end right, start right, start left) at z0 with
// tolerance 0.01; all corners at the origin for another object.
Mv_Quad3D get_plan_rectangle(const Mv_Topology_Object* object);
// The side midpoints M1 (end), M2 (right), M3 (start), M4 (left), z 0.
Mv_Quad3D get_side_midpoints(const Mv_Topology_Object* object);
// Whether one of the points t left, right, above and below p lies inside the rectangle.
bool touches_rectangle(const Mv_Point2D& p, const Mv_Quad3D& rectangle, double tolerance);
// Which side of a touches b: MV_CONTACT_END .. MV_CONTACT_LEFT, 0 for none.
int get_rectangles_contact(const Mv_Topology_Object* a, const Mv_Topology_Object* b, double tolerance);
// The plan rectangle, also written into rows 1 to 4 (P2, P3, P4, P1), columns 1 to 3.
Mv_Quad3D store_plan_rectangle(const Mv_Topology_Object* object, Mv_RealRows& table);
// Centre and base level of a wall or window; false for another object.
bool mv_get_plan_placement(const Mv_Topology_Object* object, double& xg, double& yg, double& z0);

// ---- names of the frame's members ----
// The storey (1 the lowest) whose walls of the list stand at base level z: one more than
// the distinct wall base levels below it.
int mv_storey_at(const Mv_ObjectList& walls, double z);
// The name the engine gives in every message about a member:
// "pier of wall 12 (Outer S), storey 2".
CString mv_member_name(const char* part, const char* kind, const Mv_Topology_Object* object, int storey);
