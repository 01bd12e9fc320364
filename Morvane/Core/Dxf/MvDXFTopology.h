// The walls, windows and ceiling converted from the entities of chosen layers of a DXF
// drawing. A wall or window is a closed outline drawn as a polyline, or the plan
// rectangle marked by its two crossing diagonals (a lone diagonal counts as that of an
// axis-parallel rectangle); the ceiling collects the lines, polyline edges and points of
// its layer. Then the drawing unit is guessed, and the objects are scaled, moved and
// given heights and materials before the import copies them into the project.
#pragma once

#include <cstdint>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "Dxf/MvDXFEntities.h"
#include "Project/MvPlanGeometry.h"
#include "Project/MvProjectDocument.h"

class CDorsellDoc;
class Mv_Topology_Ceiling;

class Mv_DXF_Topology {
 public:
  Mv_DXF_Topology() = default;
  Mv_DXF_Topology(const Mv_DXF_Topology&) = delete;
  Mv_DXF_Topology& operator=(const Mv_DXF_Topology&) = delete;
  ~Mv_DXF_Topology() = default;

  Mv_ObjectList walls;     // Mv_Topology_Wall
  Mv_ObjectList windows;   // Mv_Topology_Window
  Mv_ObjectList ceilings;  // Mv_Topology_Ceiling, at most one
  int32_t wall_id_counter = 0;
  int32_t window_id_counter = 0;
  int32_t ceiling_id = 1;
  double rounding_step = 0.01;
  double move_x = 0.0, move_y = 0.0;
  double in_plane_eccentricity = 0.0, out_of_plane_eccentricity = 0.0;

  // The entities are copied: the used flags the conversion sets stay on the copies.
  void add_walls_from_layer(const Mv_ObjectList& entities, int layer);
  void add_windows_from_layer(const Mv_ObjectList& entities, int layer);
  void add_ceilings_from_layer(const Mv_ObjectList& entities, int layer);

  // "m", "cm" or "mm" by the mean wall thickness.
  CString guess_length_unit() const;
  void scale_walls(double factor);
  void scale_windows(double factor);
  void scale_ceilings(double factor);

  void set_walls_height(double value);
  void set_windows_height(double value);
  void set_windows_parapet_height(double value);
  void set_windows_opening_height(double value);
  void set_windows_lintel(int32_t material_id);
  void set_ceilings_height(double value);
  void set_ceilings_level(double value);
  void translate(double dx, double dy, double dz);
  // The move that brings the centre of the plan to the origin.
  void get_walls_extent();

  // The crossing of the plan lines P1-P2 and P3-P4 when it lies within P1-P2 (false:
  // parallel or outside).
  static bool intersect_lines(const Mv_Point3D& p1, const Mv_Point3D& p2, const Mv_Point3D& p3,
                              const Mv_Point3D& p4, Mv_Point3D& out);
  static double distance(const Mv_Point3D& a, const Mv_Point3D& b);

  bool wall_from_polyline(Mv_DXF_Entity_PolyLine& polyline);
  bool wall_from_lines(Mv_DXF_Entity_Line& a, Mv_DXF_Entity_Line& b);
  bool window_from_polyline(Mv_DXF_Entity_PolyLine& polyline);
  bool window_from_lines(Mv_DXF_Entity_Line& a, Mv_DXF_Entity_Line& b);
  void add_ceiling_polyline(const Mv_DXF_Entity_PolyLine& polyline);
  void add_ceiling_line(Mv_DXF_Entity_Line& line);

 private:
  // The first imported ceiling, made when there is none.
  Mv_Topology_Ceiling& imported_ceiling();
  void add_from_layer(const Mv_ObjectList& entities, int layer, bool wall);
  bool object_from_lines(Mv_DXF_Entity_Line& a, Mv_DXF_Entity_Line& b, bool wall);
  bool object_from_polyline(Mv_DXF_Entity_PolyLine& polyline, bool wall);
  bool add_object(bool wall, double xg, double yg, double length, double thickness, double dx, double dy);
  double round_to_step(double x) const;
};

class Mv_DXF_Reader;

// The defaults of the import dialog that newly converted objects take; a double of -1.0
// and an id of -1 are not set.
struct Mv_DXF_ImportDefaults {
  double floor_base = -1.0;      // Z0
  double floor_height = -1.0;    // H
  double parapet_height = -1.0;
  double window_height = -1.0;
  double ceiling_height = -1.0;
  int32_t walls_material_id = -1;
  int32_t parapet_material_id = -1;
  int32_t lintel_id = -1;
  CString unit = "m";  // the drawing's unit: "mm", "cm" or "m"
};

enum Mv_DXF_Kind { MV_DXF_WALLS = 0, MV_DXF_WINDOWS = 1, MV_DXF_CEILINGS = 2 };

// The factor that turns a length in the unit into metres' divisor (100 for "cm", 1000
// for "mm", 1 otherwise).
double mv_dxf_unit_factor(const CString& unit);
// The layer chosen for a kind: its list is emptied and converted afresh from the
// reader's entities of that layer, scaled from the drawing unit (guessed from the walls)
// and given the defaults that are set. False when the drawing has no such layer. The
// positions of ceilings whose loading areas could not be traced go to failed_ceilings.
bool mv_dxf_convert_layer(Mv_DXF_Topology& topology, const Mv_DXF_Reader& reader, int kind, const CString& layer,
                          Mv_DXF_ImportDefaults& defaults, std::vector<int>* failed_ceilings = nullptr);

// What the import of the converted objects into the project takes from the dialog.
struct Mv_DXF_ImportSettings {
  double floor_base = 0.0;        // Z0
  double floor_height = 2.7;      // H
  double ceiling_height = 0.2;    // hc, the ceilings' thickness
  int floors = 1;
};

enum Mv_DXF_ImportResult {
  MV_DXF_IMPORTED = 1,      // the dialog ends with OK
  MV_DXF_KEEP_OPEN = 0,     // a question was answered No, or a value was refused
  MV_DXF_CANCELLED = -1     // the document refused the change
};

// The dialog's OK: asks what the state calls for, moves the converted objects by the
// topology's move and copies them into the project storey by storey. A rounding step of
// 0 or below is refused with its message before anything changes.
Mv_DXF_ImportResult mv_import_dxf_topology(CDorsellDoc& doc, Mv_DXF_Topology& topology,
                                           Mv_DXF_ImportSettings settings);
// The dimension x rounded to the step R (x' = floor(x / (10 R) 10 + 0.5) / 10 (10 R));
// x itself for a step of 0 or below.
double mv_round_to_dxf_step(double x, double step);
