// The equivalent-frame mesh of a building: nodes, two-node frame members, their cross
// sections, nodal loads and rigid links. The project document owns them in its mesh
// lists; they refer to each other by id, except for the two node caches of a member,
// which are only valid while the node list is unchanged (the id check falls back to
// a scan of the list).
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKUtils/ZKObject.h"

typedef AB_UM<int, int> Mv_MeshIntArray;
typedef AB_UM<double, double> Mv_MeshRealArray;

// Common base: id within the kind, name and a reference the derived class gives a meaning.
class Mv_Mesh_Object : public ZKObject {
  ZK_DECLARE_OBJECT(Mv_Mesh_Object, ZKObject)

 public:
  int32_t id = -1;
  int32_t flag = 0;  // transient, not stored
  CString name;
  int32_t reference = -1;  // an element's material id
  int32_t visible = 1;     // not stored

  Mv_Mesh_Object() = default;
  Mv_Mesh_Object(const Mv_Mesh_Object& src) = default;
  ~Mv_Mesh_Object() override = default;
  Mv_Mesh_Object& operator=(const Mv_Mesh_Object& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}
};

// A node of the frame; support fixes all six degrees of freedom.
class Mv_Mesh_Node : public Mv_Mesh_Object {
  ZK_DECLARE_OBJECT(Mv_Mesh_Node, Mv_Mesh_Object)

 public:
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  int32_t support = 0;

  Mv_Mesh_Node() = default;
  Mv_Mesh_Node(double nx, double ny, double nz) : x(nx), y(ny), z(nz) {}
  Mv_Mesh_Node(const Mv_Mesh_Node& src) = default;
  ~Mv_Mesh_Node() override = default;
  Mv_Mesh_Node& operator=(const Mv_Mesh_Node& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}
};

// A member of the equivalent frame between two nodes.
class Mv_Mesh_Element : public Mv_Mesh_Object {
  ZK_DECLARE_OBJECT(Mv_Mesh_Element, Mv_Mesh_Object)

 public:
  int32_t node_i = 0;
  int32_t node_j = 0;
  int32_t geometry_id = -1;
  int32_t source_id = -1;  // the wall or opening it comes from
  int32_t short_beam = 0;  // puts it into the engine's short-beam group
  Mv_Mesh_Node* node_i_cache = nullptr;  // not stored
  Mv_Mesh_Node* node_j_cache = nullptr;

  Mv_Mesh_Element() = default;
  Mv_Mesh_Element(const Mv_Mesh_Element& src) = default;
  ~Mv_Mesh_Element() override = default;
  Mv_Mesh_Element& operator=(const Mv_Mesh_Element& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // The end nodes from the document's node list, null when there is none with the id.
  Mv_Mesh_Node* get_node_i();
  Mv_Mesh_Node* get_node_j();
};

// Kinds of a cross section.
enum { MV_GEOMETRY_VERTICAL = 0, MV_GEOMETRY_HORIZONTAL = 1 };

// Cross section of members, with its reinforcing bars (parallel arrays, one entry per bar).
class Mv_Mesh_Geometry : public Mv_Mesh_Object {
  ZK_DECLARE_OBJECT(Mv_Mesh_Geometry, Mv_Mesh_Object)

 public:
  double width = 0.0;
  double height = 0.0;
  double rotation = 0.0;  // degrees: a vertical member's local z in the horizontal plane
  int32_t material_id = -1;
  int32_t kind = MV_GEOMETRY_VERTICAL;
  Mv_MeshRealArray bar_material_ids;
  Mv_MeshRealArray bar_areas;
  Mv_MeshRealArray bar_z;
  Mv_MeshRealArray bar_y;

  Mv_Mesh_Geometry() = default;
  Mv_Mesh_Geometry(const Mv_Mesh_Geometry& src) = default;
  ~Mv_Mesh_Geometry() override = default;
  Mv_Mesh_Geometry& operator=(const Mv_Mesh_Geometry& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}
};

// A nodal load in one engine degree of freedom (3 vertical force; 4, 5 moments).
class Mv_Mesh_NodeLoad : public Mv_Mesh_Object {
  ZK_DECLARE_OBJECT(Mv_Mesh_NodeLoad, Mv_Mesh_Object)

 public:
  int32_t node_id = -1;
  double value = 0.0;
  int32_t dof = 0;

  Mv_Mesh_NodeLoad() = default;
  Mv_Mesh_NodeLoad(int32_t node, double load, int32_t load_dof) : node_id(node), value(load), dof(load_dof) {}
  Mv_Mesh_NodeLoad(const Mv_Mesh_NodeLoad& src) = default;
  ~Mv_Mesh_NodeLoad() override = default;
  Mv_Mesh_NodeLoad& operator=(const Mv_Mesh_NodeLoad& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}
};

// A rigid body over nodes (the first is the master), or an inverse one whose first node
// is the slave of weighted masters.
class Mv_Mesh_RigidLink : public Mv_Mesh_Object {
  ZK_DECLARE_OBJECT(Mv_Mesh_RigidLink, Mv_Mesh_Object)

 public:
  Mv_MeshIntArray nodes;  // 1-based access
  int32_t tie[6] = {1, 1, 1, 1, 1, 1};  // degrees of freedom 1..6
  int32_t inverse = 0;
  Mv_MeshRealArray master_weights;

  Mv_Mesh_RigidLink() = default;
  Mv_Mesh_RigidLink(const Mv_Mesh_RigidLink& src) = default;
  ~Mv_Mesh_RigidLink() override = default;
  Mv_Mesh_RigidLink& operator=(const Mv_Mesh_RigidLink& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}
};

// Whether segment a-b and segment c-d (plan points) intersect, with the point; parallel
// (|determinant| <= 0.0025) or missed segments give false and (0, 0).
bool segments_intersect(double a1, double a2, double b1, double b2, double c1, double c2, double d1, double d2,
                        double& x, double& y);
