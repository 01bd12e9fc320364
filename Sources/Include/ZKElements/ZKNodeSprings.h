// Springs at several nodes (line springs, plane springs): each node k is tied to the
// fixed point at the node plus the spring direction by a virtual bar of the truss, with
// its own material point k. The bars do not couple: the element matrices hold one
// independent node block per node, in global components. The element class supplies the
// bar of a node, the weight of its point and the orientation record through a hooks
// object:
//   void bar(int k, RM& X)                       the bar of node k (X: coordinates x 2)
//   double weight(int k, const RCV& h, double w) the point's weight from w = weight x det J
//   void orientation()                           request 0x4000
// Included by the sources of the spring classes only.
#pragma once

#include <cmath>
#include <type_traits>

#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKSpringGeometry.h"
#include "ZKIsoElement/ZKIsoElementImpl.h"

namespace zk_spring {

// The group's spring geometry, null without one.
inline ZKSpringGeometry* spring_geometry(ZKFEModel* model, const ZKElement* element) {
  const int g = static_cast<int>(element->element_id.group_id);
  if (g < 1 || g > model->element_groups.GetSize()) return nullptr;
  const int id = static_cast<int>(model->element_groups(g).geometry);
  return id >= 1 ? dynamic_cast<ZKSpringGeometry*>(model->get_geometry_ptr(id)) : nullptr;
}

// Component c of the geometry's direction vector (0 beyond its rows or without one).
inline double direction(const ZKSpringGeometry* spring, int c) {
  return spring != nullptr && spring->direction.rows() >= c ? spring->direction(c) : 0.0;
}

// The element vector of a virtual bar at element node k: the node's values of the dofs
// that the element uses at position 1, then zeros for the fixed point.
inline void gather_node(ZKElementType* type, ZKGlobalVector& gv, ZKElement* element, int k, RCV& node_values,
                        RCV& out) {
  out.zero();
  ZKFEModel* model = zk_iso::current_model();
  if (k < 1 || k > element->incidences.GetSize()) return;
  const int node = static_cast<int>(element->incidences(k));
  if (node < 1 || node > model->nodes.GetSize()) return;
  gv.get_values_at_node(node, node_values, 1, 1, 0xFFFFFFFFu);
  const unsigned key = model->nodes(node).active_dofs;
  const unsigned own = ZKElementGroup::element_dofs_key(type, 1, model->nodes(node).local_dofs);
  int m = 0, n = 0;
  for (int l = 1; l <= key_length(key); ++l) {
    if (!is_set_bit(key, l)) continue;
    ++m;
    if (is_set_bit(own, l) && n < out.rows() && m <= node_values.rows()) out(++n) = node_values(m);
  }
}

// Copies integration point k's data to element node k for k = 1..n (zeros where the
// point has none); integers as integers.
inline void copy_points_to_nodes(int group_index, int element_index, int n, ZKDataAttr* ip_data,
                                 ZKDataAttr* node_data) {
  AB_UM<int, int> ip_key, node_key;
  ip_key.SetSize(3, -1);
  node_key.SetSize(3, -1);
  ip_key(1) = node_key(1) = group_index;
  ip_key(2) = node_key(2) = element_index;
  for (int k = 1; k <= n; ++k) {
    ip_key(3) = node_key(3) = k;
    unsigned depth = 0;
    const bool data = ip_data->set_location(ip_key, depth) == 2;
    depth = 0;
    node_data->set_location(node_key, depth);
    for (int j = 1; j <= node_data->number_of_items(); ++j) {
      void* target = node_data->item_ptr(j);
      if (target == nullptr) continue;
      const void* source = data && j <= ip_data->number_of_items() ? ip_data->item_ptr(j) : nullptr;
      if (node_data->item_type(j) == 5)
        *static_cast<double*>(target) = source != nullptr ? *static_cast<const double*>(source) : 0.0;
      else if (node_data->item_type(j) == 3)
        *static_cast<int*>(target) = source != nullptr ? *static_cast<const int*>(source) : 0;
    }
  }
}

// The element volume v set by a spring's smoothing; 312 when it is below 1e-10.
inline void set_smoothed_volume(ZKFEModel* model, ZKElementGroup* group, ZKElement* element, double v) {
  if (!(v >= 1e-10)) throw_zk(ZKFEModelExc, 312, zkreal_to_zkstring(v, 0, 0), element->label(model, group));
  element->set_volume(v);
}

// The element computation of n node springs on the truss instance Truss (see above).
template <class Truss, class Hooks>
void calculate_node_springs(Truss& type, Hooks& hooks, int n, ZKElementGroup* group, ZKElement* element,
                            ZKGlobalVector* gv, unsigned request) {
  using namespace zk_iso;
  if ((request & zk_request::RECOVERY) != 0) return;
  constexpr int d = Truss::Idealisation::dofs;
  constexpr int c = Truss::coords;
  ZKFEModel* model = current_model();
  ZKGroupTmpHeap& heap = thread_heap();
  const ZKElementRequest req(request);
  auto slot = [&](auto* kind, int s) -> auto& {
    using T = std::remove_pointer_t<decltype(kind)>;
    return *zk_scratch_object<T>(heap, type.scratch_slots[s], ZK_ISO_ELEMENT_SCRATCH_NAMES[s]);
  };
  const bool stiffness = req.stiffness, mass = req.mass, forces = req.forces, kinematics = req.kinematics;
  const bool nonlinear = type.linearity != ZK_ELTYPE_LINEAR;
  const unsigned flags = static_cast<unsigned>(model->arc_length.options);
  RMO* K = stiffness ? &group_result<RMO>(heap, 1) : nullptr;
  RMO* M = mass ? &group_result<RMO>(heap, 2) : nullptr;
  RCVO* F = forces ? &group_result<RCVO>(heap, 3) : nullptr;
  if (K != nullptr) K->resize(n * d, n * d).zero();
  if (M != nullptr) M->resize(n * d, n * d).zero();
  if (F != nullptr) F->resize(n * d, 1).zero();

  RMO* ip_coords = nullptr;
  if (req.ip_coords) {
    int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(68);
    int position = hint;
    allocate_resize_object_ptr(element->internal_data_list(), "IP_COORDS", position, c, n, ip_coords, hint);
    hint = position;
    ip_coords->zero();
  }

  ZKMaterial* material = nullptr;
  ZKElementState* state = nullptr;
  ZKMaterPoint* point1 = nullptr;
  if (req.point_work) {
    ZKMaterial* group_material = model->get_material_ptr(static_cast<int>(group->material));
    if (group_material == nullptr) throw_zk(ZKException, 303, "material != NULL");
    material = point_material(model, &type, group, element, 1, group_material);
    if (kinematics || mass) {
      state = element_state(&type, group, element);
      point1 = state->get_mater_point(1);
    }
  }
  if (req.average_transformation) {
    hooks.orientation();
    return;
  }

  typename Truss::Derivatives sd(type);
  RMO& X = slot((RMO*)nullptr, ELEMENT_COORDS);
  RCVO& u = slot((RCVO*)nullptr, ELEM_DISPLS);
  RCVO& nodal = slot((RCVO*)nullptr, NODAL_VECTOR);
  RMO* Kip = stiffness ? &slot((RMO*)nullptr, LOCAL_ELEM_STIFF_AT_IP) : nullptr;
  RMO* Ml = mass ? &slot((RMO*)nullptr, LOCAL_ELEM_MASS) : nullptr;
  RCVO* Fip = forces ? &slot((RCVO*)nullptr, LOCAL_ELEM_FORCES_AT_IP) : nullptr;
  RCVO *eps = nullptr, *deps = nullptr, *tau = nullptr;
  AB_UM<double, double>* dsig = nullptr;
  RMO *ttau = nullptr, *D = nullptr, *B = nullptr, *DB = nullptr, *Bnl = nullptr, *TBnl = nullptr, *Fgrad = nullptr;
  if (kinematics) {
    eps = &slot((RCVO*)nullptr, EPS_VECTOR);
    deps = &slot((RCVO*)nullptr, DEPS_INI_VECTOR);
    dsig = &slot((AB_UM<double, double>*)nullptr, INIT_DSIG_DEPS);
    tau = &slot((RCVO*)nullptr, TAU_VECTOR);
    ttau = &slot((RMO*)nullptr, TTAU_MATRIX);
    D = &slot((RMO*)nullptr, MAT_STIFF);
    B = &slot((RMO*)nullptr, B_L_MATRIX);
    DB = &slot((RMO*)nullptr, MAT_STIFF_B_L);
    Fgrad = &slot((RMO*)nullptr, DEFORMATION_GRADIENT);
    if (nonlinear) {
      Bnl = &slot((RMO*)nullptr, B_NL_MATRIX);
      TBnl = &slot((RMO*)nullptr, MAT_STIFF_B_NL);
    }
  }
  RMO& rcoord = *zk_scratch_object<RMO>(heap, sd.rcoord_index, "RCoord");
  RCVO& weights = *zk_scratch_object<RCVO>(heap, sd.weight_factor_index, "WeightFactor");
  RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
  const ZKMaterial::UpdateFlag update = req.commit ? ZKMaterial::UPDATE_STATE : ZKMaterial::TRIAL_STATE;
  const bool gather = gv != nullptr && gv->get_total_number_of_dofs() > 0;

  for (int k = 1; k <= n; ++k) {
    if (req.point_work) {
      hooks.bar(k, X);
      if (gather)
        gather_node(&type, *gv, element, k, nodal, u);
      else
        u.zero();
    }
    sd.calculate_h(heap, rcoord, 1);
    if (kinematics) {
      deps->zero();
      const bool each_iteration = (flags & 0x2000u) != 0;
      if (!each_iteration || model->current_iteration == 1) {
        thread_local ZKMaterPoint no_point;
        // The share of the step's initial strains that the right-hand side has carried so far.
        const double initial_strain_factor = model->element_load_factor;
        type.add_initial_strains(element->data_list(), element->total_data_list(), h,
                                 material->get_expansion_coeff(point1 != nullptr ? *point1 : no_point),
                                 -initial_strain_factor, 1, *dsig, *deps);
      }
    }
    if (ip_coords != nullptr) {
      for (int j = 1; j <= c; ++j) (*ip_coords)(j, k) = zk_ideal::node_coord(model, element, k, j);
      if (request == zk_request::IP_COORDS) continue;
    }
    if (!req.point_work) continue;
    sd.calculate_deriv_h(heap);
    sd.calculate_space_derivatives(heap, X);
    const double det = sd.det_jacobian;
    check_jacobian(model, &type, group, element, det, jacobian_size_power(Truss::truss, Truss::dim));
    const double dV = hooks.weight(k, h, weights(1) * det);
    RMO& dhdx = *zk_scratch_object<RMO>(heap, sd.dh_dx_index, "dh/dxValue");
    if (kinematics) {
      type.calculate_b(&h, nullptr, dhdx, *B, nonlinear ? Bnl : nullptr, 2, X, &u);
      multiplication(*B, u, *eps);
      if (nonlinear) {
        type.add_nonlinear_strains(dhdx, u, *eps, *Fgrad);
        type.add_b_l1(&h, dhdx, *B, 2, X, u, *Fgrad);
      }
      state->calculate_response(*material, k, *eps, *deps, update, *tau, 1, 0);
      type.calculate_ttau(*tau, *ttau);
      if (req.commit && nonlinear) state->transform_state(k, *material, *Fgrad);
    }
    const int at = d * (k - 1);
    if (forces) {
      transp_multiplication(*B, *tau, *Fip);
      for (int i = 1; i <= d; ++i) (*F)(at + i) = dV * (*Fip)(i);
    }
    if (stiffness) {
      state->predictor_stiff(k, *material, *D, flags & 0xC000u);
      multiplication(*D, *B, *DB);
      transp_multiplication(*B, *DB, *Kip);
      if (nonlinear) {
        multiplication(*ttau, *Bnl, *TBnl);
        add_transp_multiplication(*Bnl, *TBnl, *Kip);
      }
      for (int j = 1; j <= d; ++j)
        for (int i = 1; i <= d; ++i) (*K)(at + i, at + j) = dV * (*Kip)(i, j);
    }
    if (mass) {
      thread_local ZKMaterPoint no_point;
      const double rho = material->get_weight_density(point1 != nullptr ? *point1 : no_point);
      Ml->zero();
      type.calculate_elem_mass(2, h, rho * dV, *Ml);
      for (int j = 1; j <= d; ++j)
        for (int i = 1; i <= d; ++i) (*M)(at + i, at + j) = (*Ml)(i, j);
    }
  }
}

}  // namespace zk_spring
