// The entities of a DXF drawing that the floor-plan import uses: layers, points, lines
// and polylines, each with the number of its layer, a used flag that the conversion sets
// and a serial number that tells entities apart (a layer's is the number by which the
// entities refer to it).
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "Project/MvPlanGeometry.h"
#include "Project/MvProjectDocument.h"
#include "ZKUtils/ZKObject.h"

class Mv_DXF_Entity_Object : public ZKObject {
  ZK_DECLARE_OBJECT(Mv_DXF_Entity_Object, ZKObject)

 public:
  int32_t layer = -1;  // -1: no known layer
  int32_t used = 0;
  int32_t serial = 0;

  Mv_DXF_Entity_Object() = default;
  Mv_DXF_Entity_Object(const Mv_DXF_Entity_Object& src) = default;
  ~Mv_DXF_Entity_Object() override = default;
  Mv_DXF_Entity_Object& operator=(const Mv_DXF_Entity_Object& src);

  void Serialize(CArchive& ar) override;
};

class Mv_DXF_Entity_Layer : public Mv_DXF_Entity_Object {
  ZK_DECLARE_OBJECT(Mv_DXF_Entity_Layer, Mv_DXF_Entity_Object)

 public:
  CString name;

  Mv_DXF_Entity_Layer() = default;
  Mv_DXF_Entity_Layer(const Mv_DXF_Entity_Layer& src) = default;
  ~Mv_DXF_Entity_Layer() override = default;
  Mv_DXF_Entity_Layer& operator=(const Mv_DXF_Entity_Layer& src);

  void Serialize(CArchive& ar) override;
};

class Mv_DXF_Entity_Point : public Mv_DXF_Entity_Object {
  ZK_DECLARE_OBJECT(Mv_DXF_Entity_Point, Mv_DXF_Entity_Object)

 public:
  Mv_Point3D position{0.0, 0.0, 0.0, 0.01};

  Mv_DXF_Entity_Point() = default;
  Mv_DXF_Entity_Point(const Mv_DXF_Entity_Point& src) = default;
  ~Mv_DXF_Entity_Point() override = default;
  Mv_DXF_Entity_Point& operator=(const Mv_DXF_Entity_Point& src);

  void Serialize(CArchive& ar) override;
};

class Mv_DXF_Entity_Line : public Mv_DXF_Entity_Object {
  ZK_DECLARE_OBJECT(Mv_DXF_Entity_Line, Mv_DXF_Entity_Object)

 public:
  Mv_Point3D start{0.0, 0.0, 0.0, 0.01};
  Mv_Point3D end{0.0, 0.0, 0.0, 0.01};

  Mv_DXF_Entity_Line() = default;
  Mv_DXF_Entity_Line(const Mv_DXF_Entity_Line& src) = default;
  ~Mv_DXF_Entity_Line() override = default;
  Mv_DXF_Entity_Line& operator=(const Mv_DXF_Entity_Line& src);

  void Serialize(CArchive& ar) override;
};

// A POLYLINE or LWPOLYLINE: its vertices in file order (Mv_Point3D).
class Mv_DXF_Entity_PolyLine : public Mv_DXF_Entity_Object {
  ZK_DECLARE_OBJECT(Mv_DXF_Entity_PolyLine, Mv_DXF_Entity_Object)

 public:
  Mv_ObjectList vertices;

  Mv_DXF_Entity_PolyLine() = default;
  Mv_DXF_Entity_PolyLine(const Mv_DXF_Entity_PolyLine& src) = default;
  ~Mv_DXF_Entity_PolyLine() override = default;
  Mv_DXF_Entity_PolyLine& operator=(const Mv_DXF_Entity_PolyLine& src);

  void Serialize(CArchive& ar) override;

  Mv_Point3D* vertex(int i) const { return mv_list_at<Mv_Point3D>(vertices, i); }
};
