// The Q10 request driver: the scratch set-up of a group, the element computation by
// request bits, the gather of nodal values and the integration-point coordinates.
#include <algorithm>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKIdealisationParams.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKQ10Element_local.h"

using namespace zk_q10;

// Creates the state on first use through create_element_state, so callers need not prepare it; the
// cast rejects a state of an unrelated class.
ZKElementState& ZKQ104_2D::element_state(ZKElementGroup* group, ZKElement* element) {
  if (element->element_state() == nullptr) create_element_state(group, element, 0);
  auto* state = dynamic_cast<ZKElementState*>(element->element_state());
  if (state == nullptr) throw_zk(ZKException, 303, "element_state != NULL");
  return *state;
}

// Prepares the calling thread's scratch objects for a request and has to run before scratch() is
// used. When the registration returns 0, nothing is set up again.
void ZKQ104_2D::set_finite_element(ZKElementGroup* group, unsigned request, int reset) {
  ZKGroupTmpHeap& heap = thread_heap();
  if (register_fe_group_and_request(group, request, heap, reset) == 0) return;
  // The group's results keep the first place of the heap.
  ZKElementGroup::set_ZKElementGroup();
  auto make = [&](int h, int rows, int columns) {
    // The handles belong to the type object while the heap belongs to the thread, so a remembered
    // position is a mere guess that goes along with the object's name. Relaxed atomics suffice for
    // a guess, and storing just a changed value avoids needless writes to shared memory.
    int32_t& remembered = handles[h];
    int position = __atomic_load_n(&remembered, __ATOMIC_RELAXED);
    if (h == INIT_DSIG_DEPS) {
      AB_UM<double, double>* array = nullptr;
      allocate_resize_object_ptr(heap, ZK_Q10_SCRATCH_NAMES[h], position, rows, 1, array, position);
    } else if (columns == 1) {
      RCVO* vector = nullptr;
      allocate_resize_object_ptr(heap, ZK_Q10_SCRATCH_NAMES[h], position, rows, 1, vector, position);
    } else {
      RMO* matrix = nullptr;
      allocate_resize_object_ptr(heap, ZK_Q10_SCRATCH_NAMES[h], position, rows, columns, matrix, position);
    }
    if (__atomic_load_n(&remembered, __ATOMIC_RELAXED) != position)
      __atomic_store_n(&remembered, position, __ATOMIC_RELAXED);
  };
  make(ELEMENT_COORDS, 2, 4);
  // The whole request is compared, not a bit: combined with any other bit, it goes on to the
  // larger set-up.
  if (request == zk_request::IP_COORDS || request == zk_request::SMOOTHING ||
      request == zk_request::AVERAGE_TRANSFORMATION)
    return;
  const ZKElementRequest req(request);
  make(ELEM_DISPLS, 8, 1);
  make(NODAL_VECTOR, 2, 1);
  if (req.any(zk_request::kKinematics | zk_request::ELEMENT_LOADS)) {
    make(MAT_STIFF, 3, 3);
    make(Q10_A, 4, 1);
    make(Q10_B, 4, 1);
    // The size is that of the tables from triangle_tables: three corners by three corners plus the
    // internal node.
    for (int h : {U1, V1, U2, V2}) make(h, 3, 4);
  }
  // The sizes 8, 2 and 10 are the corner freedoms, the internal ones and both together.
  if (req.kinematics) {
    for (int h : {AA, HH, CC}) make(h, 4, 4);
    make(K_EE, 8, 8);
    make(K_II, 2, 2);
    for (int h : {K_UU, K_VV, K_UV}) make(h, 4, 4);
    make(K, 10, 10);
  }
  if (req.any(zk_request::INTERNAL_FORCES | zk_request::END_OF_STEP | zk_request::ELEMENT_LOADS)) {
    make(EPS_VECTOR, 3, 1);
    make(DEPS_INI_VECTOR, 3, 1);
    // The length follows the material's idealisation, not the three plane components; without a
    // group or a material one entry remains.
    int n = 1;
    ZKMaterial* material = group != nullptr ? current_model()->get_material_ptr(static_cast<int>(group->material))
                                            : nullptr;
    if (material != nullptr) {
      const int type = material->get_material_ideal_type();
      n = std::max(ZKStressIdealisationParams::number_of_generic_3D_relevant_items(type),
                   ZKStrainIdealisationParams::number_of_generic_3D_relevant_items(type));
      if (n < 1) n = 1;
    }
    make(INIT_DSIG_DEPS, n, 1);
    make(TAU_VECTOR, 3, 1);
    for (int h : {EPS1_X, EPS1_Y, GAMA1_XY, EPS2_X, EPS2_Y, GAMA2_XY, SIG_X, SIG_Y, TAU_XY, MID_POINT_EPS})
      make(h, 3, 1);
  }
}

// Serves the bits of the request in a fixed order: point coordinates, nodal values, forces,
// recovery, stiffness, mass and at last the reset of the internal displacements. Forces, stiffness
// and mass are left in the group's result objects of this thread, sized for the 8 corner freedoms.
void ZKQ104_2D::calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* vector,
                                  unsigned request) {
  if ((request & zk_request::AVERAGE_TRANSFORMATION) != 0) return;
  ZKFEModel* model = current_model();
  ZKGroupTmpHeap& heap = thread_heap();
  const ZKElementRequest req(request);
  RMO& coords = scratch<RMO>(ELEMENT_COORDS);
  if (req.ip_coords) {
    int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(241);
    int position = hint;
    RMO* ip = nullptr;
    allocate_resize_object_ptr(element->internal_data_list(), "IP_COORDS", position, 2, number_of_integ_points, ip,
                               hint);
    hint = position;
    ip->zero();
    get_elem_node_coords(element, 4, coords);
    calculate_elem_ip_coords(element, coords, 2, *ip);
    if (request == zk_request::IP_COORDS) return;
  } else {
    get_elem_node_coords(element, 4, coords);
  }
  if (!req.any(zk_request::kPointWork | zk_request::RECOVERY)) return;
  RCVO& u = scratch<RCVO>(ELEM_DISPLS);
  RCVO& nodal = scratch<RCVO>(NODAL_VECTOR);
  // The gather is skipped without a vector or with an empty one, and the element then counts as
  // undisplaced.
  u.zero();
  if (vector != nullptr && vector->get_total_number_of_dofs() > 0) {
    // The qualified call bypasses the variant's own gather, so a pure recovery sees the plain
    // values of the vector without the change of coordinates.
    if (request == zk_request::RECOVERY)
      ZKQ104_2D::get_elem_variables(*vector, element, nodal, u);
    else
      get_elem_variables(*vector, element, nodal, u);
  }
  const double h = group_thickness(model, group);
  ZKMaterial& material = point_material(group, element, 1);
  if (req.stress) {
    RCVO& F = group_result<RCVO>(heap, 3);
    F.resize(8, 1);
    calculate_elem_forces(group, element, u, h, coords, F, request);
  }
  if (req.recovery) calculate_elem_internal_variables(element, u);
  if (req.stiffness) {
    RMO& S = group_result<RMO>(heap, 1);
    S.resize(8, 8);
    S.zero();
    calculate_elem_stiff(group, element, material, element_state(group, element), coords, h, S);
  }
  // The Q10 element has no mass.
  if (req.mass) {
    RMO& M = group_result<RMO>(heap, 2);
    M.resize(8, 8);
    M.zero();
  }
  // The reset comes after the forces, recovery and stiffness of this call; with solution method 0
  // the internal displacements are kept.
  if (req.any(zk_request::END_OF_STEP | zk_request::COMMIT_FORCES) && model->solution_method != 0)
    zero_elem_internal_displacement(element);
}

// Values at a node come packed, one per active freedom: k is the number of the freedom and q its
// place among the active ones. With freedoms 2 and 3 active, k = 2 reads node_values(1). A freedom
// that the element does not use still advances q.
void ZKQ104_2D::get_elem_variables(ZKGlobalVector& gv, ZKElement* element, RCV& node_values, RCV& out) {
  ZKFEModel* model = current_model();
  int n = 0;
  for (int j = 1; j <= number_of_nodes && j <= element->incidences.GetSize(); ++j) {
    const int node = static_cast<int>(element->incidences(j));
    if (node < 1 || node > model->nodes.GetSize()) continue;
    gv.get_values_at_node(node, node_values, 1, 1, 0xFFFFFFFFu);
    const unsigned key = model->nodes(node).active_dofs;
    const unsigned own = ZKElementGroup::element_dofs_key(this, j, key);
    int q = 0;
    for (int k = 1; k <= key_length(key); ++k) {
      if (!is_set_bit(key, k)) continue;
      ++q;
      if (is_set_bit(own, k) && n < out.rows()) out(++n) = q <= node_values.rows() ? node_values(q) : 0.0;
    }
  }
}

void ZKQ10Tarno4_2D::get_elem_variables(ZKGlobalVector& gv, ZKElement* element, RCV& node_values, RCV& out) {
  ZKFEModel* model = current_model();
  if (model->solution_method == 0) {
    ZKQ104_2D::get_elem_variables(gv, element, node_values, out);
    return;
  }
  // Nonlinear analyses add the node's change of coordinates since the reference.
  int n = 0;
  for (int j = 1; j <= number_of_nodes && j <= element->incidences.GetSize(); ++j) {
    const int node = static_cast<int>(element->incidences(j));
    if (node < 1 || node > model->nodes.GetSize()) continue;
    gv.get_values_at_node(node, node_values, 1, 1, 0xFFFFFFFFu);
    const unsigned key = model->nodes(node).active_dofs;
    const unsigned own = ZKElementGroup::element_dofs_key(this, j, key);
    int q = 0;
    for (int k = 1; k <= key_length(key); ++k) {
      if (!is_set_bit(key, k)) continue;
      ++q;
      if (!is_set_bit(own, k) || n >= out.rows()) continue;
      const double value = q <= node_values.rows() ? node_values(q) : 0.0;
      const int id = element->incidences(j).get_ref_id();
      // A coordinate that went from 1.0 to 1.2, with a vector value of 0.05, gives 0.25. Freedoms
      // past 2 have no plane coordinate to compare and keep the plain value, as does a node
      // without a reference.
      const bool moved = node <= model->reference_nodes.GetSize() && k <= 2;
      out(++n) = value + (moved ? model->get_node_coords(id, k) - model->get_node_ref_coords(id, k) : 0.0);
    }
  }
}

void ZKQ104_2D::calculate_elem_ip_coords(ZKElement* element, const RM& coords, int count, RM& ip) {
  const int diagonal = element != nullptr ? get_diagonal_flag(&element_data(element)) : 1;
  int nodes[4], dofs[8];
  // Point 3 * (t - 1) + 2 + k lies at corner k of triangle t, counted from 0: t = 2 and k = 1 give
  // point 6, which is at node 1 on the first diagonal. The ends of the diagonal carry two points
  // each, one per triangle.
  for (int t = 1; t <= 2; ++t) {
    get_triangle_indices(diagonal, t, nodes, dofs);
    for (int k = 0; k < 3; ++k)
      for (int c = 1; c <= count; ++c) ip(c, 3 * (t - 1) + 2 + k) = coords(c, nodes[k]);
  }
  for (int c = 1; c <= count; ++c)
    ip(c, 1) = (coords(c, 1) + coords(c, 2) + coords(c, 3) + coords(c, 4)) / 4.0;
}

// The single point lies at the mean of the four corners, whatever the diagonal; further columns of
// ip are not touched, so the caller has to clear them.
void ZKQ10Tarno4_2D::calculate_elem_ip_coords(ZKElement*, const RM& coords, int count, RM& ip) {
  for (int c = 1; c <= count; ++c)
    ip(c, 1) = (coords(c, 1) + coords(c, 2) + coords(c, 3) + coords(c, 4)) / 4.0;
}
