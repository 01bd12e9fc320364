// Mv_Mesh_Generator: derives the equivalent-frame mesh from the building. It works on
// its own copies of the document's walls (structural and infill), reads and marks the
// document's windows and ceilings in place, and fills the document's mesh lists and its
// own ten node-load lists. The stages: model checks (MvMeshChecks.cpp), members
// (MvMeshMembers.cpp), loads (MvMeshLoads.cpp), links between storeys (MvMeshLinks.cpp).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "Project/MvMesh.h"
#include "Project/MvProjectDocument.h"

class CDorsellDoc;
class Mv_Topology_Ceiling;
class Mv_Topology_Object;
class Mv_Topology_Wall;
class Mv_Topology_Window;
class Mv_Topology_Reinforcement;
class Mv_Material_Masonry_Reinf;
class Mv_Material_Lintel;
typedef AB_UM<int, int> Mv_IntArray;

// The ten node-load lists.
enum {
  MV_LOADS_VERTICAL_PUSHOVER = 0,
  MV_LOADS_MOMENT_Y_PUSHOVER = 1,
  MV_LOADS_MOMENT_X_PUSHOVER = 2,
  MV_LOADS_PATTERN_1 = 3,
  MV_LOADS_PATTERN_2 = 4,
  MV_LOADS_VERTICAL_STATIC = 5,
  MV_LOADS_MOMENT_Y_STATIC = 6,
  MV_LOADS_MOMENT_X_STATIC = 7,
  MV_LOADS_HORIZONTAL_X_STATIC = 8,
  MV_LOADS_HORIZONTAL_Y_STATIC = 9,
  MV_NODE_LOAD_LISTS = 10
};
// Load combinations.
enum { MV_COMBINATION_PUSHOVER = 0, MV_COMBINATION_STATIC = 1 };
// Inter-storey connections.
enum { MV_CONNECTION_DIRECT = 0, MV_CONNECTION_SEMI_DIRECT = 1, MV_CONNECTION_PROPORTIONAL = 2 };

// Margin of every strict tolerance comparison of the derivation (2^-23).
inline constexpr double MV_MESH_EPS = 1.1920928955078125e-07;
// -t + eps < d < t - eps.
inline bool mv_within(double d, double t) { return -t + MV_MESH_EPS < d && d < t - MV_MESH_EPS; }
// How far a depth across the wall (a unit's depth, a lintel's width) may lie from the
// thickness it is built into before the derivation warns of it, in m.
inline constexpr double MV_DEPTH_TOLERANCE = 0.1;
inline bool mv_depth_fits(double depth, double thickness, double tolerance = MV_DEPTH_TOLERANCE) {
  return mv_within(depth - thickness, tolerance);
}

class Mv_Mesh_Generator {
 public:
  explicit Mv_Mesh_Generator(CDorsellDoc& document);
  Mv_Mesh_Generator(const Mv_Mesh_Generator&) = delete;
  Mv_Mesh_Generator& operator=(const Mv_Mesh_Generator&) = delete;
  virtual ~Mv_Mesh_Generator();

  // The project-file section.
  virtual void Serialize(CArchive& ar);

  // ---- driver (MvMeshGenerator.cpp) ----
  int generate_mesh();
  int derive_mesh();
  void clear();
  void reset_counters();
  int report(const CString& text, int style);
  void set_default_step_length();
  // Null lists: the structural walls and the document's windows.
  bool check_window_neighbours(Mv_ObjectList* wall_list = nullptr, Mv_ObjectList* window_list = nullptr);

  // ---- model checks (MvMeshChecks.cpp) ----
  int classify_overlap(const Mv_Topology_Object* a, const Mv_Topology_Object* b) const;
  int check_overlaps();
  bool check_missing_materials();
  bool check_ceiling_dead_loads();
  bool check_depths(double tolerance);
  bool check_material_definitions();
  bool check_wall_ceilings();
  // Why a wall found no ceiling loading area on its top: the ceiling at its level and the
  // distance of its centre from the areas, or that none lies there.
  CString wall_ceiling_reason(const Mv_Topology_Wall* wall) const;
  // After a failed support check: the ceiling whose loading area no wall carries, and why
  // each wall ending at its level carries none.
  void report_ceiling_support_failure();

  // ---- the objects at fault (MvMeshFaults.cpp) ----
  // After a failed opening-neighbour check: each end of a window that no wall of the list
  // takes, and what lies there instead (a wall the window is wider than, a wall on
  // another level, nothing).
  void report_window_ends(const Mv_ObjectList& wall_list);
  // Walls of the document that stand in one place (a copy left where it was made).
  void report_walls_in_one_place();
  // The joined wall corners at a ceiling's level that its loading areas leave outside.
  void report_missed_corners();
  // Each loading area of a ceiling that encloses no area (within 1e-6 of the ceiling's
  // extent squared): its walls would carry none of the ceiling's load. False when one
  // does.
  bool check_loading_area_sizes();
  // Warns of wall ends that touch neither a wall nor an opening while another wall of the
  // storey lies less than a metre away: walls are joined only where they touch.
  void warn_wall_gaps();
  // Reports an error that names the objects at fault; the first one is the derivation's
  // reason, which the status bar shows.
  void report_fault(const CString& text);
  // Why the last mesh command derived no mesh: the first error that names the objects at
  // fault, else its first error that is not a warning; empty when it reported none.
  CString failure_reason() const;
  // Names every window whose lintel is higher than the room left above its opening;
  // false when there is one.
  bool check_lintels_fit();

  // ---- members (MvMeshMembers.cpp) ----
  void build_members();
  bool add_pier(Mv_Topology_Wall* wall, double t);
  Mv_Topology_Ceiling* find_ceiling_at(double z, double t) const;
  Mv_Mesh_Node* find_node(double x, double y, double z, double tolerance) const;
  bool add_opening_members(Mv_Topology_Window* window, double t);
  Mv_Mesh_RigidLink* link_to_pier(Mv_Topology_Wall* wall, Mv_Mesh_Node* node, double z);
  bool add_ceiling_diaphragm(Mv_Topology_Ceiling* ceiling, double t);
  bool add_ring_beams_between(Mv_Topology_Ceiling* ceiling, Mv_Mesh_Geometry* geometry, Mv_Topology_Wall* w1,
                              Mv_Topology_Wall* w2, double zm, double t);
  bool add_ring_beam_to_window(Mv_Topology_Ceiling* ceiling, Mv_Mesh_Geometry* geometry, Mv_Topology_Wall* wall,
                               Mv_Topology_Window* window, double zm, double t);
  bool add_ring_member(Mv_Mesh_Node* p, Mv_Mesh_Node* q, Mv_Mesh_Geometry* geometry, Mv_Topology_Ceiling* ceiling,
                       double t);
  bool resolve_overlap(Mv_Mesh_Node* p, Mv_Mesh_Node* q, Mv_Mesh_Element* member, double t);
  void sort_master_nodes();
  void fill_section_reinforcement(Mv_Mesh_Geometry* geometry);
  // The name of a member's section (mv_member_name), the storey by the structural walls.
  CString member_name(const char* part, const char* kind, const Mv_Topology_Object* object, double z0) const;

  // ---- loads (MvMeshLoads.cpp) ----
  bool add_wall_loads(int combination, double t);
  double get_tributary_share(const Mv_Topology_Wall* wall, const Mv_Topology_Ceiling* ceiling) const;
  void build_lateral_pattern(int pattern);
  // The height range [lower, upper) of each master node's storey mass, in master-node order.
  std::vector<std::pair<double, double>> storey_zones() const;
  // Puts each master node (the point where the storey's lateral load acts) at the centre
  // of the storey's masses; a master node that a member or another link shares gets a
  // node of its own there.
  void place_master_nodes_at_mass_centres();
  bool add_window_self_weight(int combination, double t);

  // ---- links between storeys (MvMeshLinks.cpp) ----
  void link_walls_to_supports();
  void link_wall_to_support(Mv_Topology_Wall* wall);
  bool link_wall_to_lower_walls(Mv_Topology_Wall* wall, Mv_Topology_Ceiling* ceiling, Mv_Mesh_Node* node);
  bool link_wall_to_lintels(Mv_Topology_Wall* wall, Mv_Topology_Ceiling* ceiling, Mv_Mesh_Node* node);
  bool link_wall_to_ceiling_beams(Mv_Topology_Wall* wall, Mv_Topology_Ceiling* ceiling, Mv_Mesh_Node* node);
  bool link_wall_through_loading_area(Mv_Topology_Wall* wall, Mv_Topology_Ceiling* ceiling, Mv_Mesh_Node* node);
  int get_top_master_node() const;

  // ---- confined masonry (MvMeshConfined.cpp) ----
  bool convert_confined_masonry();
  // The chain's base (its first entry, owned by the chain), or none.
  Mv_Topology_Wall* find_confined_chain(Mv_ObjectList& chain, double rotation_tolerance);
  Mv_Topology_Wall* make_composite_wall(const Mv_ObjectList& chain, const Mv_Topology_Wall* base) const;
  void map_bar_position(double u, double v, double section_length, double section_thickness,
                        const Mv_Topology_Wall* member, const Mv_Topology_Wall* composite,
                        const Mv_Material_Masonry_Reinf* material, double& cu, double& cv) const;
  Mv_Topology_Reinforcement* make_composite_bar(int reinforcement_id, int shared, double u, double v);
  int count_outside_masonry_ends(const Mv_ObjectList& chain, const Mv_Topology_Wall* member) const;
  double composite_weight_density(const Mv_IntArray& wall_ids) const;

  // ---- data ----
  CDorsellDoc& doc;
  Mv_ObjectList structural_walls;  // Mv_Topology_Wall copies
  Mv_ObjectList infill_walls;
  Mv_MeshIntArray master_nodes;
  int32_t next_object_id = 1;
  int32_t next_geometry_id = 1;
  double lowest_wall_base = 0.0;
  int32_t in_progress = 0;
  int32_t result = 0;
  int32_t node_count = 0;
  int32_t member_count = 0;
  int32_t link_count = 0;
  int32_t message_count = 0;
  int32_t error_count = 0;
  int32_t error_or_warning_count = 0;
  int32_t information_count = 0;
  // The error messages (style bit 16) of the last mesh command, one a line.
  CString reported_errors;
  // The first error of the last mesh command that names the objects at fault.
  CString fault;
  // The first error (style 16 without the warning bit 32) of the last mesh command.
  CString first_error;
  // Options and step settings.
  int32_t inter_storey_connection = MV_CONNECTION_DIRECT;
  double minimum_relative_overlapping = 0.8;
  double le_lf = 0.2;
  double link_modulus = 1000000.0;
  int32_t rigid_short_beams = 0;
  int32_t ceiling_without_bending_stiffness = 1;
  int32_t change_pm_rc_to_rm = 1;
  int32_t change_rigid_link_to_element = 1;
  int32_t xy_smart_reinforcement = 1;
  int32_t vertical_load_steps = 1;
  double maximum_relative_step_length = 5.0;
  double minimum_relative_step_length = 0.1;
  double default_step_length = 1.0;
  double step_length = 1.0;  // the default unless the solver settings' step-length flag is set

  // The document's mesh lists.
  Mv_ObjectList& nodes();
  Mv_ObjectList& members();
  Mv_ObjectList& links();
  Mv_ObjectList& geometries();
  Mv_ObjectList& loads(int list);

 protected:
  // New mesh objects with the next id, appended to their lists.
  Mv_Mesh_Node* new_node(double x, double y, double z);
  Mv_Mesh_Element* new_member(int node_i, int node_j, const Mv_Mesh_Geometry* geometry, int source_id,
                              int reference);
  Mv_Mesh_RigidLink* new_link(int master, int slave);
  Mv_Mesh_Geometry* new_geometry(double width, double height, double rotation, int material_id, int kind);
  Mv_Mesh_Node* node_by_id(int id) const;
  Mv_Mesh_Element* member_by_id(int id) const;
  Mv_Mesh_Geometry* geometry_by_id(int id) const;
  Mv_Topology_Wall* structural_wall(int id) const;
  // Adds to a node's vertical load of a list (creating it).
  void add_vertical_load(int list, int node_id, double amount);
  // Ceiling helpers: level (first outline point) and thickness.
  static double ceiling_level(const Mv_Topology_Ceiling* ceiling);
  static double ceiling_thickness(const Mv_Topology_Ceiling* ceiling);
  // A string of the interface language, the mesh texts' English one when the language lacks it.
  CString text(int id) const;
  // The self-weight factor of a combination.
  double self_weight_factor(int combination) const;
  // Deep copies of the document walls, by material.
  void copy_walls();

 private:
  // The nodes by id while a mesh is derived, when only the derivation changes the lists
  // (it appends nodes, or empties the list): it asks for many ids that are no node's (those
  // of a ceiling's members and links), and the document's look-up walks its whole list
  // for each. The look-ups by coordinates walk the nodes in list order from a copy of
  // the list's nodes, with no cast of each object.
  struct NodeIndex {
    bool active = false;
    int indexed = 0;  // the list's first entries, in by_id and in_order
    std::unordered_map<int, Mv_Mesh_Node*> by_id;
    std::vector<Mv_Mesh_Node*> in_order;
  };
  mutable NodeIndex node_index;
  // The index brought up to the list (anew after the list was emptied).
  void index_nodes() const;
  struct NodeIndexing;  // the index's scope: one derivation
};

// The mesh texts of the string ids in English (United Kingdom), "???" for another id.
CString mv_mesh_string(int id);
// A wall of the list on the window's storey that the window lies on, or that lies in the
// window: an opening goes between two walls that end at its sides. Null when none does.
const Mv_Topology_Wall* mv_wall_under_window(const Mv_ObjectList& walls, const Mv_Topology_Window& window);
// The lintel of the document's list that the window names, null when it names none or
// none of the list has its id.
const Mv_Material_Lintel* mv_lintel_of(const CDorsellDoc& doc, const Mv_Topology_Window& window);
// The height the window leaves above its opening: height less parapet and opening.
double mv_room_above_opening(const Mv_Topology_Window& window);
// The lintel is no higher than the room above the window's opening (lengths are entered
// to the millimetre).
bool mv_lintel_fits_above_opening(const Mv_Material_Lintel& lintel, const Mv_Topology_Window& window);
// Plan points: a wall's or window's axis at +L/2 (first) and -L/2.
void mv_axis_ends(const Mv_Topology_Object* object, double& x1, double& y1, double& x2, double& y2);

// Plan-overlap geometry of the links between storeys; quadrilaterals as four plan corners.
typedef double Mv_PlanQuad[4][2];
double quadrilateral_overlap_area(const Mv_PlanQuad& a, const Mv_PlanQuad& b, double eps);
double footprint_overlap_area(const Mv_Topology_Object* a, const Mv_Topology_Object* b, double eps);
bool point_in_quadrilateral(double px, double py, const double (*corners)[2], int n);
// A new member from E's node_i to P (id -1); E then starts at P.
Mv_Mesh_Element* split_element(Mv_Mesh_Element* e, const Mv_Mesh_Node* p);
