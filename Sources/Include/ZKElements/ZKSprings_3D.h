// The springs of 3D models, all computed as the 3D truss from a node to the fixed point
// at the node plus the direction of the group's spring geometry (the virtual end point
// does not move); the group's material gives the spring law, the geometry's area the
// section.
//   ZKSpring_3D       one node; the direction is taken in global components.
//   ZKLineSpring_3D   a spring at each node of a two-node line, each weighted with half
//                     the line's length; a LOCAL direction is read in the line's frame.
//   ZKPlaneSpring_3D  a spring at each node of a plane triangle or quadrilateral, each
//                     with its share of the patch area; a LOCAL direction is read in the
//                     patch frame (axis 3 the normal). Its shape classes fix the node
//                     count: ZKPlaneSpringTriangle3_3D, ZKPlaneSpringQuad4_3D,
//                     ZKPlaneSpringTriangle6_3D, ZKPlaneSpringQuad8_3D.
// The node blocks of the springs of one element do not couple.
#pragma once

#include <cstdint>

#include "ZKElements/ZKIsoElements_3D.h"

class ZKSpring_3D : public ZKIsoTruss2_3D {
  ZK_DECLARE_OBJECT(ZKSpring_3D, ZKIsoTruss2_3D)

 public:
  ZKSpring_3D();
  ZKSpring_3D(const ZKSpring_3D& src) = default;
  ~ZKSpring_3D() override = default;
  ZKSpring_3D& operator=(const ZKSpring_3D& src) = default;

  // ---- idealisation part ----
  // Node 1 and node 1 plus the direction (global components); no transformations.
  void calculate_elem_local_coords_and_transf_matrices(ZKElement* element, int nodes, RM& X, RM& T,
                                                       RM& dof_T) override;
  // Node 1's values, then zeros for the fixed point.
  virtual void get_spring_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RM& T, RCV& node_values,
                                               RCV& out);

  // ---- element-type part ----
  int is_spring() override { return 1; }
  // Always nodes 1 and 2 of the line: the node and the fixed point.
  void preset_finite_element(unsigned) override { ZKIsoTruss2_3D::preset_finite_element(3u); }
  void calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>& heap, RM& points, int flag,
                                    ZKElement* element) override;
  // One node: its point's values, and the volume of the bar's point.
  void calculate_element_smooth(int group, int element, ZKDataAttr* ip_data, ZKDataAttr* node_data) override;
};

class ZKLineSpring_3D : public ZKSpring_3D {
  ZK_DECLARE_OBJECT(ZKLineSpring_3D, ZKSpring_3D)

 public:
  ZKLineSpring_3D();
  ZKLineSpring_3D(const ZKLineSpring_3D& src) = default;
  ~ZKLineSpring_3D() override = default;
  ZKLineSpring_3D& operator=(const ZKLineSpring_3D& src) = default;

  // Element node k's values, then zeros for the fixed point.
  virtual void get_local_elem_variables(int node, ZKGlobalVector& gv, ZKElement* element, RM& T, RCV& node_values,
                                        RCV& out);
  using ZKSpring_3D::get_local_elem_variables;

  int get_total_number_of_integ_points(const ZKElementGroup*, const ZKElement*) override { return 2; }
  void preset_finite_element(unsigned) override;
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                         unsigned request) override;
  void calculate_element_smooth(int group, int element, ZKDataAttr* ip_data, ZKDataAttr* node_data) override;

  // The virtual bar of node k: the node and the node plus the direction, a LOCAL one
  // read along the rows of the line's frame T.
  void calculate_elem_local_coords_and_transf_matrices(int node, const RM& T, ZKElement* element, RM& X);
  using ZKSpring_3D::calculate_elem_local_coords_and_transf_matrices;
  // The line's frame (3 x 3, one axis a row): axis 1 the reference (or the global axis
  // along which the line is smallest), axis 3 along reference x line, axis 2 = 3 x 1.
  void line_frame(ZKElement* element, RM& T);
};

class ZKPlaneSpring_3D : public ZKSpring_3D {
  ZK_DECLARE_OBJECT(ZKPlaneSpring_3D, ZKSpring_3D)

 public:
  int32_t local_coords_slot = -1;  // "PlaneSpringElementLocalCoords"
  int32_t transf_slot = -1;        // "PlaneSpringCoordsTransf"

  ZKPlaneSpring_3D() : ZKPlaneSpring_3D(3) {}
  explicit ZKPlaneSpring_3D(int nodes);
  ZKPlaneSpring_3D(const ZKPlaneSpring_3D& src) = default;
  ~ZKPlaneSpring_3D() override = default;
  ZKPlaneSpring_3D& operator=(const ZKPlaneSpring_3D& src) = default;

  void Serialize(CArchive& ar) override;
  virtual void get_local_elem_variables(int node, ZKGlobalVector& gv, ZKElement* element, RM& T, RCV& node_values,
                                        RCV& out);
  using ZKSpring_3D::get_local_elem_variables;

  int get_total_number_of_integ_points(const ZKElementGroup*, const ZKElement*) override { return number_of_nodes; }
  void preset_finite_element(unsigned) override;
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                         unsigned request) override;
  void calculate_element_smooth(int group, int element, ZKDataAttr* ip_data, ZKDataAttr* node_data) override;

  // The virtual bar of node k, a LOCAL direction read along the rows of the patch frame T.
  void calculate_elem_local_coords_and_transf_matrices(int node, const RM& T, ZKElement* element, RM& X);
  using ZKSpring_3D::calculate_elem_local_coords_and_transf_matrices;
  // The tributary share of node k of the patch area a under the geometry's scheme.
  static double tributary_factor(int scheme, int nodes, int k, double a);
  // The patch's triangle fan from node 1 over its outline (node numbers, 0 ends).
  static const int* triangle_fan(int nodes, int& count);
};

#define ZK_PLANE_SPRING_SHAPE(class_name, nodes)                      \
  class class_name : public ZKPlaneSpring_3D {                        \
    ZK_DECLARE_OBJECT(class_name, ZKPlaneSpring_3D)                   \
                                                                      \
   public:                                                            \
    class_name() : ZKPlaneSpring_3D(nodes) {}                         \
    class_name(const class_name& src) = default;                      \
    ~class_name() override = default;                                 \
    class_name& operator=(const class_name& src) = default;           \
  };

ZK_PLANE_SPRING_SHAPE(ZKPlaneSpringTriangle3_3D, 3)
ZK_PLANE_SPRING_SHAPE(ZKPlaneSpringQuad4_3D, 4)
ZK_PLANE_SPRING_SHAPE(ZKPlaneSpringTriangle6_3D, 6)
ZK_PLANE_SPRING_SHAPE(ZKPlaneSpringQuad8_3D, 8)
#undef ZK_PLANE_SPRING_SHAPE
