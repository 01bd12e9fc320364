// The one-node spring: its virtual second end and the displacements it gathers.
#include "ZKElements/ZKSpring_2D.h"

#include "ZKElements/ZKNodeSprings.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKSpringGeometry.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

// Treats a spring at a single node as a truss whose second end is the node moved by the geometry's
// direction vector. That end is fixed and belongs to no model node, so displacements are gathered
// from the real node alone. Smoothing copies the one point's results to the node and sets the
// volume from the same direction vector.
ZK_IMPLEMENT_OBJECT(ZKSpring_2D, ZKIsoTruss2_2D, 1)
ZK_IMPLEMENT_OBJECT(ZKSpring_ASym, ZKSpring_2D, 1)

ZKSpring_2D::ZKSpring_2D() { number_of_nodes = 1; }

void ZKSpring_2D::calculate_elem_local_coords_and_transf_matrices(ZKElement* element, int, RM& X, RM&, RM&) {
  ZKFEModel* model = zk_ideal::current_model();
  const int g = static_cast<int>(element->element_id.group_id);
  ZKGeometry* geometry = nullptr;
  if (g >= 1 && g <= model->element_groups.GetSize()) {
    // An id below 1 means no geometry. The spring then has direction 0 and both ends coincide.
    const int id = static_cast<int>(model->element_groups(g).geometry);
    geometry = id >= 1 ? model->get_geometry_ptr(id) : nullptr;
  }
  const auto* spring = dynamic_cast<const ZKSpringGeometry*>(geometry);
  for (int c = 1; c <= 2; ++c) {
    const double x = zk_ideal::node_coord(model, element, 1, c);
    const double v = spring != nullptr && spring->direction.rows() >= c ? spring->direction(c) : 0.0;
    X(c, 1) = x;
    // The smoothing of a one-node element holds one column only.
    if (X.columns() >= 2) X(c, 2) = x + v;
  }
}

void ZKSpring_2D::get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RM&, RCV& node_values, RCV& out,
                                           ZKElementType*) {
  // Clearing comes before the node check, so an invalid node leaves zeros instead of old values.
  out.zero();
  ZKFEModel* model = zk_ideal::current_model();
  const int node = static_cast<int>(element->incidences(1));
  if (node < 1 || node > model->nodes.GetSize()) return;
  gv.get_values_at_node(node, node_values, 1, 1, 0xFFFFFFFFu);
  const unsigned key = model->nodes(node).active_dofs;
  const unsigned own = ZKElementGroup::element_dofs_key(this, 1, model->nodes(node).local_dofs);
  int k = 0, n = 0;
  // node_values is packed by the node's active freedoms, so k counts those while n counts the ones
  // this element uses. With active bits 1, 2, 3 and own bits 1 and 3, values 1 and 3 land in
  // out(1) and out(2).
  for (int l = 1; l <= key_length(key); ++l) {
    if (!is_set_bit(key, l)) continue;
    ++k;
    if (is_set_bit(own, l) && n < out.rows() && k <= node_values.rows()) out(++n) = node_values(k);
  }
  // The fixed point's entries stay 0.
}

void ZKSpring_2D::calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>&, RM& points, int,
                                               ZKElement*) {
  // The integration point lies on the node itself, so nothing is interpolated.
  points = nodal;
}

void ZKSpring_2D::calculate_element_smooth(int group_index, int element_index, ZKDataAttr* ip_data,
                                           ZKDataAttr* node_data) {
  ZKFEModel* model = zk_iso::current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  zk_spring::copy_points_to_nodes(group_index, element_index, 1, ip_data, node_data);
  // The bar's one point: weight 2 x det J = |v|, times the section.
  ZKSpringGeometry* spring = zk_spring::spring_geometry(model, element);
  const double vx = zk_spring::direction(spring, 1), vy = zk_spring::direction(spring, 2);
  RCV h(2);
  // The section is evaluated midway between the two ends.
  h(1) = h(2) = 0.5;
  const double r = spring != nullptr ? spring->reduction_factor(element, &h) : 1.0;
  const double t = spring != nullptr ? spring->get_thickness() : 1.0;
  // Direction (3, 4) has length 5; with reduction 1 and thickness 0.5 the volume is 2.5.
  element->set_volume(std::sqrt(vx * vx + vy * vy) * r * t);
}
