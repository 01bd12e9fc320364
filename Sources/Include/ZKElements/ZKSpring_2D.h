// ZKSpring_2D: the one-node spring of 2D models. It ties its node to a fixed point at
// the node plus the direction of the group's spring geometry and computes as the truss
// from the node to that point, whose displacements are zero; the group's material gives
// the spring law. ZKSpring_ASym is the same element for axisymmetric models.
//
// ZKLineSpring_2D: springs along a two-node line, one at each node with its own point,
// each weighted with half the line's current length; a LOCAL direction turns with the
// line. ZKLineSpring_ASym weights them with the circumference 2 pi r at the line's
// middle instead of the thickness.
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
  // One node: its point's values, and the volume of the bar's point.
  void calculate_element_smooth(int group, int element, ZKDataAttr* ip_data, ZKDataAttr* node_data) override;
};

class ZKSpring_ASym : public ZKSpring_2D {
  ZK_DECLARE_OBJECT(ZKSpring_ASym, ZKSpring_2D)

 public:
  ZKSpring_ASym() = default;
  ZKSpring_ASym(const ZKSpring_ASym& src) = default;
  ~ZKSpring_ASym() override = default;
  ZKSpring_ASym& operator=(const ZKSpring_ASym& src) = default;
};

class ZKLineSpring_2D : public ZKSpring_2D {
  ZK_DECLARE_OBJECT(ZKLineSpring_2D, ZKSpring_2D)

 public:
  ZKLineSpring_2D();
  ZKLineSpring_2D(const ZKLineSpring_2D& src) = default;
  ~ZKLineSpring_2D() override = default;
  ZKLineSpring_2D& operator=(const ZKLineSpring_2D& src) = default;

  // One point per node.
  int get_total_number_of_integ_points(const ZKElementGroup*, const ZKElement*) override { return 2; }
  void preset_finite_element(unsigned) override;
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                         unsigned request) override;
  void calculate_element_smooth(int group, int element, ZKDataAttr* ip_data, ZKDataAttr* node_data) override;

  // The virtual bar of element node k: the node and the node plus the direction, turned
  // by the line's angle for a LOCAL direction.
  void calculate_elem_local_coords_and_transf_matrices(int node, double angle, ZKElement* element, RM& X);
  // Element node k's values, then zeros for the fixed point.
  virtual void get_local_elem_variables(int node, ZKGlobalVector& gv, ZKElement* element, RM& T, RCV& node_values,
                                        RCV& out);
  using ZKSpring_2D::calculate_elem_local_coords_and_transf_matrices;
  using ZKSpring_2D::get_local_elem_variables;

 protected:
  // The computation of both classes; axisymmetric weights with 2 pi r.
  void calculate_line_springs(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                              unsigned request, bool axisymmetric);
};

class ZKLineSpring_ASym : public ZKLineSpring_2D {
  ZK_DECLARE_OBJECT(ZKLineSpring_ASym, ZKLineSpring_2D)

 public:
  ZKLineSpring_ASym() = default;
  ZKLineSpring_ASym(const ZKLineSpring_ASym& src) = default;
  ~ZKLineSpring_ASym() override = default;
  ZKLineSpring_ASym& operator=(const ZKLineSpring_ASym& src) = default;

  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                         unsigned request) override;
};
