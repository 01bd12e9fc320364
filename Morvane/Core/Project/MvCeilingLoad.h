// A loading area of a ceiling (a closed polygon of the ceiling's points, with its signed
// area and centroid) and the surface loads of one ceiling with the combination factors
// of the pushover and of the static analysis. Loads in kN/m^2.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "Project/MvPlanGeometry.h"
#include "Project/MvProjectDocument.h"
#include "ZKUtils/ZKObject.h"

class Mv_CeilingGeometryObject : public ZKObject {
  ZK_DECLARE_OBJECT(Mv_CeilingGeometryObject, ZKObject)

 public:
  double area = 0.0;  // signed: positive for clockwise vertices (x right, y up)
  int32_t is_hole = 0;
  Mv_Point3D centroid{0.0, 0.0, 0.0, 0.01};
  Mv_ObjectList vertices;  // Mv_Point2D, in boundary order
  int32_t id = 0;

  Mv_CeilingGeometryObject() = default;
  Mv_CeilingGeometryObject(const Mv_CeilingGeometryObject& src);
  ~Mv_CeilingGeometryObject() override = default;
  Mv_CeilingGeometryObject& operator=(const Mv_CeilingGeometryObject& src);

  void Serialize(CArchive& ar) override;

  // Recomputes area and centroid from the vertices and returns the area; no vertices
  // leave both unchanged.
  double compute_area_and_centroid();
  // Appends a copy of the point.
  void add_vertex(const Mv_Point2D& p);
  int vertex_count() const { return vertices.GetSize(); }
  const Mv_Point2D* vertex(int i) const { return mv_list_at<Mv_Point2D>(vertices, i); }
};

class Mv_CeilingLoad : public ZKObject {
  ZK_DECLARE_OBJECT(Mv_CeilingLoad, ZKObject)

 public:
  int32_t id = -1;
  int32_t selected = 0;  // grid mark, not stored
  CString name = "Loading";
  int32_t ceiling_id = -1;
  double spare_1 = 0.0;
  double dead_load = 0.0;
  double permanent_load = 0.0;
  double live_load = 0.0;
  double snow_load = 0.0;
  double gamma_gp = 0.0;
  double phi_l = 0.0;
  double psi_2l = 0.0;
  double phi_s = 0.0;
  double psi_2s = 0.0;
  double gamma_gs = 0.0;
  double psi_0s = 0.0;
  double gamma_ql = 0.0;
  double gamma_qs = 0.0;
  double spare_2 = 0.0;

  // The loads and factors of the document's building standard.
  Mv_CeilingLoad();
  // Copies every field but the grid mark, which starts at 0.
  Mv_CeilingLoad(const Mv_CeilingLoad& src);
  ~Mv_CeilingLoad() override = default;
  Mv_CeilingLoad& operator=(const Mv_CeilingLoad& src);

  void Serialize(CArchive& ar) override;

  // The nine factors from the building standard; unless quiet every change goes to the
  // change log under the ceiling's name. Always true.
  bool set_default_factors(int quiet);
  // The surface load of the pushover analyses and of the static analysis [kN/m^2].
  double get_pushover_load() const;
  double get_static_load() const;
};
