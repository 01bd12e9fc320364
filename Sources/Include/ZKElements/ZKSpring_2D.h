// ZKSpring_2D: the one-node spring of 2D models. It ties its node to a fixed point at
// the node plus the direction of the group's spring geometry and computes as the truss
// from the node to that point, whose displacements are zero; the group's material gives
// the spring law. ZKSpring_ASym is the same element for axisymmetric models.
#pragma once

#include "ZKElements/ZKIsoElements_2D.h"

class ZKSpring_2D : public ZKIsoTruss2_2D {
  ZK_DECLARE_OBJECT(ZKSpring_2D, ZKIsoTruss2_2D)

 public:
  ZKSpring_2D();
  ZKSpring_2D(const ZKSpring_2D& src) = default;
  ~ZKSpring_2D() override = default;
  ZKSpring_2D& operator=(const ZKSpring_2D& src) = default;

  int is_spring() override { return 1; }
  // Always nodes 1 and 2 of the line: the node and the fixed point.
  void preset_finite_element(unsigned) override { ZKIsoTruss2_2D::preset_finite_element(3u); }
  void calculate_elem_local_coords_and_transf_matrices(ZKElement* element, int nodes, RM& X, RM& T,
                                                       RM& dof_T) override;
  void get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RM& T, RCV& node_values, RCV& out,
                                ZKElementType* type) override;
  void calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>& heap, RM& points, int flag,
                                    ZKElement* element) override;
};

class ZKSpring_ASym : public ZKSpring_2D {
  ZK_DECLARE_OBJECT(ZKSpring_ASym, ZKSpring_2D)

 public:
  ZKSpring_ASym() = default;
  ZKSpring_ASym(const ZKSpring_ASym& src) = default;
  ~ZKSpring_ASym() override = default;
  ZKSpring_ASym& operator=(const ZKSpring_ASym& src) = default;
};
