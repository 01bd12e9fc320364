// The members of ZKExternalCableT<>: set-up, the element computation with slips, the
// segment force and the slip solutions of the cable and the bars. Included by the one
// source file of each library that defines the cable classes.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElements/ZKCableBondResults.h"
#include "ZKElements/ZKExternalCable.h"
#include "ZKExternalCable/ZKExternalCableLoads.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKExternalCableGeometry.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKTimeTempHumid.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoElement/ZKIsoElementImpl.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKStructures/ZKStructuresExc.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"
#include "ZKUtils/zkimsl.h"

namespace zk_cable {

constexpr double kTiny = 2.2250738585072014e-303;
constexpr double kEps = 2.220446049250313e-13;

// The slips of the segment being computed on this thread (none outside a computation).
struct SegmentSlips {
  bool active = false;
  double s1 = 0.0, s2 = 0.0;
};
inline SegmentSlips& segment_slips() {
  thread_local SegmentSlips slips;
  return slips;
}

// Sets the thread's segment slips for one scope.
class SlipScope {
 public:
  SlipScope(double s1, double s2) : saved(segment_slips()) { segment_slips() = SegmentSlips{true, s1, s2}; }
  ~SlipScope() { segment_slips() = saved; }
  SlipScope(const SlipScope&) = delete;
  SlipScope& operator=(const SlipScope&) = delete;

 private:
  SegmentSlips saved;
};

inline const ZKFunction* function_of(ZKFEModel* model, const SId<int, int, ZKFunction>& f) {
  const int i = static_cast<int>(f);
  if (i < 1 || i > model->functions.GetSize()) return nullptr;
  return static_cast<ZKFunction*>(model->functions(i));
}

// Cable node k of the group's chain: node 1 of element 1, then node 2 of element k - 1.
inline void cable_node(ZKFEModel* model, ZKElementGroup* group, int k, double p[3]) {
  ZKElement& element = group->elements(k == 1 ? 1 : k - 1);
  for (int j = 1; j <= 3; ++j) p[j - 1] = j <= model->dimension ? zk_ideal::node_coord(model, &element, k == 1 ? 1 : 2, j) : 0.0;
}

inline double distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A named object of the group, created when missing; the hint is kept up to date.
template <class T>
T* group_object(ZKElementGroup* group, const char* name, int32_t& hint, bool& created) {
  int index = 0;
  T* object = nullptr;
  created = allocate_object_ptr(group->data_list, name, index, object, hint > 0 ? hint : 0) != 0;
  hint = index;
  return object;
}

template <class T>
T* thread_object(ZKGroupTmpHeap& heap, const char* name, int32_t& hint, int rows) {
  int index = 0;
  T* object = nullptr;
  allocate_resize_object_ptr(heap, name, index, rows, 1, object, hint > 0 ? hint : 0);
  if (__atomic_load_n(&hint, __ATOMIC_RELAXED) != index) __atomic_store_n(&hint, index, __ATOMIC_RELAXED);
  return object;
}

// Puts the geometry's values back on every exit of a slip computation.
class GeometryRestore {
 public:
  explicit GeometryRestore(ZKExternalCableGeometry* g) : g(g), radius(g->radius) {}
  ~GeometryRestore() {
    g->radius = radius;
    if (released) {
      g->deviator_friction = coefficient;
      g->slip_unload_coeff = unload;
      g->constant_friction = constant;
      g->bond_cohesion = cohesion;
      g->wobble_coeff = wobble;
    }
  }
  GeometryRestore(const GeometryRestore&) = delete;
  GeometryRestore& operator=(const GeometryRestore&) = delete;
  // A released cable has neither bond nor friction during the computation.
  void release() {
    released = true;
    coefficient = g->deviator_friction;
    unload = g->slip_unload_coeff;
    constant = g->constant_friction;
    cohesion = g->bond_cohesion;
    wobble = g->wobble_coeff;
    g->deviator_friction = g->slip_unload_coeff = g->constant_friction = g->bond_cohesion = g->wobble_coeff = 0.0;
  }

 private:
  ZKExternalCableGeometry* g;
  double radius;
  bool released = false;
  double coefficient = 0.0, unload = 0.0, constant = 0.0, cohesion = 0.0, wobble = 0.0;
};

// Warning 706 for the group; the step's current iteration does not count as converged.
inline void report_unconverged_slips(ZKFEModel* model, int pass, double err, const CString& in_group);

// "iteration %5i, error %10.2g" of warning 706.
inline CString iteration_text(int pass, double err) {
  char text[64];
  std::snprintf(text, sizeof text, "iteration %5i, error %10.2g", pass, err);
  return CString(text);
}

inline void report_unconverged_slips(ZKFEModel* model, int pass, double err, const CString& in_group) {
  zk_issue_message("ZKStructures", 706, iteration_text(pass, err), in_group);
  if (auto* structures = dynamic_cast<ZKStructures*>(model))
    __atomic_store_n(&structures->slips_not_converged, 1, __ATOMIC_RELAXED);
}

// The prestress record of the group and the load of its last element (null without one).
struct Prestress {
  ZKExternalCablePrestress* record = nullptr;
  ZKExternalCablePrestress* load = nullptr;
  double sigma = 0.0;  // committed total + increment
  bool was_pending = false;
};

inline Prestress take_prestress(ZKElementGroup* group, double factor) {
  Prestress p;
  const int n = group->elements.GetSize();
  AOp_UM<Op_UM<ZKObject*>>& loads = group->elements(n).data_list();
  const int found = loads.GetSize() > 0 ? loads.FindKindOfClassF(ZKExternalCablePrestress::GetThisClass(), 1, 0, 0) : 0;
  if (found >= 1) p.load = static_cast<ZKExternalCablePrestress*>(static_cast<ZKObject*>(loads(found)));
  int32_t hint = 0;
  bool created = false;
  p.record = group_object<ZKExternalCablePrestress>(group, "ExternalCablePrestress", hint, created);
  ZKExternalCablePrestress& r = *p.record;
  p.was_pending = r.commit != 0;
  if (p.was_pending) {
    r.total_prestress += r.prestress;
    r.prestress = 0.0;
  }
  if (p.load != nullptr) r.prestress = factor * p.load->prestress;
  p.sigma = r.total_prestress + r.prestress;
  return p;
}

}  // namespace zk_cable

// ---- construction, archive ----

template <class Truss, int Dim>
ZKExternalCableT<Truss, Dim>::ZKExternalCableT() {
  this->element_flags |= 0x20;
}

template <class Truss, int Dim>
void ZKExternalCableT<Truss, Dim>::serialize_positions(CArchive& ar, int schema) {
  if (ar.IsStoring()) {
    ar << diagonal_position << data_position << lengths_position << angles_position << superdiagonal_position
       << subdiagonal_position << slips_position << spare_position_1 << spare_position_2;
    return;
  }
  if (schema <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> diagonal_position >> data_position;
  lengths_position = angles_position = -1;
  if (schema >= 2) ar >> lengths_position >> angles_position;
  ar >> superdiagonal_position >> subdiagonal_position >> slips_position >> spare_position_1 >> spare_position_2;
}

// ---- set-up ----

template <class Truss, int Dim>
void ZKExternalCableT<Truss, Dim>::set_up_cable(ZKElementGroup* group, unsigned request, int, int rows, bool bars) {
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  if ((request & zk_request::kKinematics) != 0 && group != nullptr) {
    const int m = std::max(rows, 1);
    zk_cable::thread_object<RCVO>(heap, "ExternalCableDiagonal", diagonal_position, m);
    zk_cable::thread_object<RCVO>(heap, "ExternalCableSuperDiagonal", superdiagonal_position, m);
    zk_cable::thread_object<RCVO>(heap, "ExternalCableSubDiagonal", subdiagonal_position, m);
    zk_cable::thread_object<RCVO>(heap, "ExternalCableSlips", slips_position, m);
  }
  ZKOpenMPExecOnce& once = bars ? ZKStructures::bond_allocs_onces : ZKStructures::external_cable_allocs_onces;
  once.set_lock();
  try {
    if (once.done == 0) {
      ZKFEModel* model = zk_iso::current_model();
      ZKOutputRegister& out = model->output_register;
      auto add = [&](const char* name, const char* location, ZKDataAttr* (*make)()) {
        if (out.find_data_attr(name, location, -1, 0) >= 1) return;
        int id = -1;
        out.register_data(make(), id, nullptr, nullptr, 1);
      };
      if (bars) {
        add("BOND_SLIP", "ELEMENT_NODES", [] { return static_cast<ZKDataAttr*>(new ZKData_BAR_WITH_BOND_SLIPS()); });
        add("BOND_STRESS", "ELEMENT_IPS", [] { return static_cast<ZKDataAttr*>(new ZKData_COHESION_AT_IPS()); });
        add("BOND_STRESS", "ELEMENT_NODES",
            [] { return static_cast<ZKDataAttr*>(new ZKData_COHESION_AT_ELEMENT_NODES()); });
        add("BOND_STRESS", "NODES", [] { return static_cast<ZKDataAttr*>(new ZKData_COHESION_AT_GLOBAL_NODES()); });
      } else {
        add("EXTERNAL_CABLE_SLIPS", "ELEMENT_NODES",
            [] { return static_cast<ZKDataAttr*>(new ZKData_EXTERNAL_CABLE_SLIPS()); });
      }
      add("CABLE_FORCE", "ELEMENT_IPS", [] { return static_cast<ZKDataAttr*>(new ZKData_CABLE_FORCE()); });
      once.done = 1;
    }
  } catch (...) {
    once.unset_lock();
    throw;
  }
  once.unset_lock();
}

template <class Truss, int Dim>
void ZKExternalCableT<Truss, Dim>::set_finite_element(ZKElementGroup* group, unsigned request, int reset) {
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  if (this->register_fe_group_and_request(group, request, heap, reset) == 0) return;
  Truss::set_finite_element(group, request, 1);
  const int n = group != nullptr ? group->elements.GetSize() : 0;
  set_up_cable(group, request, reset, n - 1, false);
}

// ---- the element computation ----

template <class Truss, int Dim>
void ZKExternalCableT<Truss, Dim>::get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RM& T,
                                                            RCV& node_work, RCV& u, ZKElementType* type) {
  Truss::get_local_elem_variables(gv, element, T, node_work, u, type);
  const zk_cable::SegmentSlips& slips = zk_cable::segment_slips();
  if (!slips.active) return;
  ZKFEModel* model = zk_iso::current_model();
  constexpr int d = Truss::Idealisation::dofs;
  double e[3] = {0.0, 0.0, 0.0}, length = 0.0;
  for (int j = 1; j <= d; ++j) {
    e[j - 1] = zk_ideal::node_coord(model, element, 2, j) - zk_ideal::node_coord(model, element, 1, j);
    length += e[j - 1] * e[j - 1];
  }
  length = std::sqrt(length);
  if (!(length > 0.0) || u.rows() < 2 * d) return;
  // A slip along the axis acts on the segment as an axial displacement of its end.
  for (int j = 1; j <= d; ++j) {
    u(j) += slips.s1 * e[j - 1] / length;
    u(d + j) += slips.s2 * e[j - 1] / length;
  }
}

template <class Truss, int Dim>
void ZKExternalCableT<Truss, Dim>::calculate_element(ZKElementGroup* group, ZKElement* element,
                                                     ZKGlobalVector* displacements, unsigned request) {
  const bool any_kinematics = (request & zk_request::kKinematics) != 0;
  const bool nonlinear = this->linearity != ZK_ELTYPE_LINEAR;
  const bool wants = ((request & (zk_request::INTERNAL_FORCES | zk_request::END_OF_STEP)) != 0 ||
                      ((request & (zk_request::STIFFNESS | zk_request::LOCAL_MATRICES)) != 0 && nonlinear)) &&
                     request != zk_request::AVERAGE_TRANSFORMATION;
  if (!any_kinematics || !wants || (request & zk_request::RECOVERY) != 0) {
    Truss::calculate_element(group, element, displacements, request);
    return;
  }
  ZKFEModel* model = zk_iso::current_model();
  ZKGeometry* geometry = zk_iso::group_geometry(model, group);
  auto* G = dynamic_cast<ZKExternalCableGeometry*>(geometry);
  if (G == nullptr) throw_zk(ZKException, 303, "ZKExternalCableGeometry != NULL");
  RMO* data = nullptr;
  ZKOpenMPExecOnce& guard = group->once_guard;
  guard.set_lock();
  try {
    if (guard.done != 0) {
      bool created = false;
      data = zk_cable::group_object<RMO>(group, ZK_EXTERNAL_CABLE_DATA, data_position, created);
    } else {
      ZKMaterial* material = model->get_material_ptr(static_cast<int>(group->material));
      if (material == nullptr) throw_zk(ZKException, 303, "material != NULL");
      const int commit = (request & (zk_request::END_OF_STEP | zk_request::COMMIT_FORCES)) != 0 ? 1 : 0;
      calculate_slips(group, displacements, G, material, model, data, commit, ZK_CABLE_ELEMENT_LOAD_FACTOR);
      guard.done = 1;
    }
  } catch (...) {
    guard.unset_lock();
    throw;
  }
  guard.unset_lock();
  const int k = zk_iso::element_index(group, element);
  double s1 = 0.0, s2 = 0.0;
  if (data != nullptr && k >= 1 && k + 1 <= data->rows()) {
    s1 = (*data)(k, 1);
    s2 = (*data)(k + 1, 1);
  }
  zk_cable::SlipScope scope(s1, s2);
  Truss::calculate_element(group, element, displacements, request);
}

template <class Truss, int Dim>
double ZKExternalCableT<Truss, Dim>::calculate_cable_force(ZKElement* element, ZKElementGroup* group,
                                                           ZKGlobalVector* displacements, ZKMaterial* material,
                                                           ZKFEModel* model, double s1, double s2) {
  using namespace zk_iso;
  zk_cable::SlipScope scope(s1, s2);
  ZKGroupTmpHeap& heap = thread_heap();
  typename Truss::Derivatives sd(*this);
  ZKGeometry* geometry = group_geometry(model, group);
  const bool nonlinear = this->linearity != ZK_ELTYPE_LINEAR;
  auto slot = [&]<class T>(int s) -> T& {
    return *zk_scratch_object<T>(heap, this->scratch_slots[s], ZK_ISO_ELEMENT_SCRATCH_NAMES[s]);
  };
  RMO& X = slot.template operator()<RMO>(ELEMENT_COORDS);
  RMO& T = slot.template operator()<RMO>(COORDS_TRANSF);
  RMO& DT = slot.template operator()<RMO>(DOFS_TRANSF);
  RCVO& nodal = slot.template operator()<RCVO>(NODAL_VECTOR);
  RCVO& u = slot.template operator()<RCVO>(ELEM_DISPLS);
  RCVO& eps = slot.template operator()<RCVO>(EPS_VECTOR);
  RCVO& deps = slot.template operator()<RCVO>(DEPS_INI_VECTOR);
  RCVO& tau = slot.template operator()<RCVO>(TAU_VECTOR);
  RMO& B = slot.template operator()<RMO>(B_L_MATRIX);
  RMO& Fgrad = slot.template operator()<RMO>(DEFORMATION_GRADIENT);
  auto& dsig = slot.template operator()<AB_UM<double, double>>(INIT_DSIG_DEPS);
  RMO* Bnl = nonlinear ? &slot.template operator()<RMO>(B_NL_MATRIX) : nullptr;
  this->calculate_elem_local_coords_and_transf_matrices(element, 2, X, T, DT);
  if (displacements != nullptr && displacements->get_total_number_of_dofs() > 0)
    this->get_local_elem_variables(*displacements, element, DT, nodal, u, this);
  else {
    u.zero();
    // No displacements yet: the slips alone.
    const int d = Truss::Idealisation::dofs;
    double e[3] = {0.0, 0.0, 0.0}, length = 0.0;
    for (int j = 1; j <= d; ++j) {
      e[j - 1] = X(j, 2) - X(j, 1);
      length += e[j - 1] * e[j - 1];
    }
    length = std::sqrt(length);
    if (length > 0.0 && u.rows() >= 2 * d)
      for (int j = 1; j <= d; ++j) {
        u(j) = s1 * e[j - 1] / length;
        u(d + j) = s2 * e[j - 1] / length;
      }
  }
  ZKElementState* state = element_state(this, group, element);
  RMO& rcoord = *zk_scratch_object<RMO>(heap, sd.rcoord_index, "RCoord");
  RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
  const unsigned flags = static_cast<unsigned>(model->arc_length.options);
  const double A = geometry != nullptr ? geometry->get_thickness() : 1.0;
  double force = 0.0;
  for (int i = 1; i <= sd.number_of_integ_points; ++i) {
    ZKMaterial* m = point_material(model, this, group, element, i, material);
    sd.calculate_h(heap, rcoord, i);
    deps.zero();
    const bool each_iteration = (flags & 0x2000u) != 0;
    if (!each_iteration || model->current_iteration == 1) {
      thread_local ZKMaterPoint no_point;
      ZKMaterPoint* point = state->get_mater_point(i);
      // The share of the step's initial strains that the right-hand side has carried so far.
      const double initial_strain_factor = model->element_load_factor;
      Truss::Idealisation::add_initial_strains(element->data_list(), element->total_data_list(), h,
                                               m->get_expansion_coeff(point != nullptr ? *point : no_point),
                                               -initial_strain_factor, i, dsig, deps);
    }
    sd.calculate_deriv_h(heap);
    sd.calculate_space_derivatives(heap, X);
    check_jacobian(model, this, group, element, sd.det_jacobian, jacobian_size_power(true, Dim));
    RMO& dhdx = *zk_scratch_object<RMO>(heap, sd.dh_dx_index, "dh/dxValue");
    Truss::Idealisation::calculate_b(&h, nullptr, dhdx, B, Bnl, 2, X, &u);
    multiplication(B, u, eps);
    if (nonlinear) Truss::Idealisation::add_nonlinear_strains(dhdx, u, eps, Fgrad);
    state->calculate_response(*m, i, eps, deps, ZKMaterial::TRIAL_STATE, tau, 1, 0);
    const double r = geometry != nullptr ? geometry->reduction_factor(element, &h) : 1.0;
    force += A * tau(1) * r;
  }
  return force;
}

// ---- slips ----

template <class Truss, int Dim>
void ZKExternalCableT<Truss, Dim>::calculate_slips(ZKElementGroup* group, ZKGlobalVector* gv,
                                                   ZKExternalCableGeometry* G, ZKMaterial* material, ZKFEModel* model,
                                                   RMO*& data, int commit, double factor) {
  cable_slips(group, gv, G, material, model, data, commit, factor);
}

template <class Truss, int Dim>
void ZKExternalCableT<Truss, Dim>::cable_slips(ZKElementGroup* group, ZKGlobalVector* gv, ZKExternalCableGeometry* G,
                                               ZKMaterial* material, ZKFEModel* model, RMO*& data, int commit,
                                               double factor) {
  using namespace zk_cable;
  const int n = group->elements.GetSize();
  if (n < 1) return;
  GeometryRestore restore(G);
  bool created = false;
  RCVO* lengths = group_object<RCVO>(group, "ExternalCableLengths", lengths_position, created);
  RCVO* angles = group_object<RCVO>(group, "ExternalCableAngles", angles_position, created);
  G->calculate_cable_geometry(group, *angles, *lengths);
  const CString in_group = CString(" in ") + group->label(model);
  data = group_object<RMO>(group, ZK_EXTERNAL_CABLE_DATA, data_position, created);
  if (created || data->rows() != n + 1 || data->columns() < 2) {
    data->SetSize(n + 1, 2);
    if (created) data->zero();
  }
  RMO& C = *data;

  Prestress p = take_prestress(group, factor);
  ZKExternalCablePrestress& record = *p.record;
  const double sigma_p = p.sigma;
  if (p.was_pending) {
    for (int r = 1; r <= n + 1; ++r) C(r, 1) = 0.0;
    record.commit = 0;
  }
  // Bit 2: jacked at the start node, bit 1: at the end node.
  int mask = (G->fixed_start != 0 ? 1 : 0) | (G->fixed_end != 0 ? 2 : 0);
  const bool loaded = p.load != nullptr;
  if (loaded) {
    const int mode = p.load->ends == 1 ? 1 : p.load->ends == 2 ? 2 : 0;
    if (mode != 0 && mode != mask) {
      if constexpr (Dim == 3) zk_issue_message("ZKFEModel", 723, group->label(model), G->label(model));
      mask = mode;
    }
  } else if constexpr (Dim != 3) {
    zk_issue_message("ZKFEModel", 723, group->label(model), G->label(model));
  }
  if (mask == 0) mask = 1;

  const double A = G->get_area();
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  auto segment = [&](int k, double& r, double& E, double& L) {
    ZKElement& element = group->elements(k);
    r = this->integ_point_reduction_factor(&element, G, heap, 1);
    ZKMaterial* m = zk_iso::point_material(model, this, group, &element, 1, material);
    ZKElementState* state = zk_iso::element_state(this, group, &element);
    thread_local ZKMaterPoint no_point;
    ZKMaterPoint* point = state->get_mater_point(1);
    E = m->get_young_modulus(point != nullptr ? *point : no_point);
    L = (*lengths)(k);
    return calculate_cable_force(&element, group, gv, m, model, C(k, 1), C(k + 1, 1));
  };
  const double damping = G->damping;

  if (n == 1) {
    double r = 1.0, E = 1.0, L = 1.0;
    const double N = segment(1, r, E, L);
    const double sigma = N / (r * A);
    double d1 = 0.0, d2 = 0.0;
    if (!loaded) {
      record.prestress = sigma - record.total_prestress;
    } else {
      const double d = (sigma_p - sigma) / E * L;
      if ((mask & 3) == 3) {
        d1 = -d / 2.0;
        d2 = d / 2.0;
      } else if ((mask & 2) != 0) {
        d1 = -d;
      } else {
        d2 = d;
      }
    }
    for (int c = 1; c <= 2; ++c) {
      C(1, c) += damping * d1;
      C(2, c) += damping * d2;
    }
  } else {
    const int m = n - 1;
    RCVO& diag = *thread_object<RCVO>(heap, "ExternalCableDiagonal", diagonal_position, m);
    RCVO& sup = *thread_object<RCVO>(heap, "ExternalCableSuperDiagonal", superdiagonal_position, m);
    RCVO& sub = *thread_object<RCVO>(heap, "ExternalCableSubDiagonal", subdiagonal_position, m);
    RCVO& rhs = *thread_object<RCVO>(heap, "ExternalCableSlips", slips_position, m);
    const int limit = model->iterations;
    const double tolerance = model->displacement_error_rel;
    // The 3D cable tests the plain ratio, the others scale it by PRECISION.
    const double scale = Dim == 3 ? 1.0 : G->precision;
    const ZKFunction* slip_f = function_of(model, G->slip_function);
    const ZKFunction* location_f = function_of(model, G->location_function);
    double err = 1e20, errmax = 1e-10;
    int pass = 1;
    bool converged = false;
    double first[3];
    cable_node(model, group, 1, first);
    for (; pass <= limit; ++pass) {
      if ((err / errmax) * scale <= tolerance) {
        converged = true;
        break;
      }
      double r = 1.0, E = 1.0, L = 1.0;
      double N_prev = segment(1, r, E, L);
      double A_prev = r * A, K_prev = E * A_prev / L;
      double u = 0.0, U = 0.0;
      if (loaded && (mask & 2) != 0) {
        u = (N_prev / A_prev - sigma_p) / E * L;
        N_prev = A_prev * sigma_p;
      }
      for (int i = 2; i <= n; ++i) {
        double N = segment(i, r, E, L);
        const double Ai = r * A, K = E * Ai / L;
        if (i == n && loaded && (mask & 1) != 0) {
          U = (sigma_p - N / Ai) / E * L;
          N = Ai * sigma_p;
        }
        const double alpha = (*angles)(i);
        double psi = G->deviator_friction > -1e-10 ? std::exp(-G->deviator_friction * alpha * G->perimeter)
                                                   : -G->deviator_friction;
        double c = G->constant_friction > -1e-10 ? G->constant_friction * G->radius * alpha * G->perimeter
                                                 : -G->constant_friction;
        if (slip_f != nullptr) {
          const double g = (*slip_f)(std::fabs(C(i - 1, 2)));
          psi *= g;
          c *= g;
        }
        if (location_f != nullptr) {
          double q[3];
          cable_node(model, group, i + 1, q);
          const double g = (*location_f)(distance(first, q));
          psi *= g;
          c *= g;
        }
        const int row = i - 1;  // 1-based row of node i
        if (std::fabs(N - N_prev) <= std::max(N_prev, N) * (1.0 - psi) + c) {
          diag(row) = K + K_prev;
          sub(row) = sup(row) = rhs(row) = 0.0;
        } else {
          double a = 1.0, b = psi, cc = c;
          if (!(N_prev <= N)) {
            a = psi;
            b = 1.0;
            cc = -c;
          }
          diag(row) = a * K_prev + b * K;
          sub(row) = row == 1 ? 0.0 : -a * K_prev;
          sup(row) = row == m ? 0.0 : -b * K;
          rhs(row) = b * N - a * N_prev - cc;
        }
        N_prev = N;
        K_prev = K;
      }
      const int32_t order = m;
      MY_DLSLTR(&order, &sub(1), &diag(1), &sup(1), &rhs(1));
      double sum = U * U + u * u;
      for (int k = 1; k <= m; ++k) sum += rhs(k) * rhs(k);
      err = std::sqrt(sum);
      errmax = std::max(errmax, err);
      for (int c = 1; c <= 2; ++c) {
        for (int k = 1; k <= m; ++k) C(k + 1, c) += damping * rhs(k);
        C(n + 1, c) += damping * U;
        C(1, c) += damping * u;
      }
    }
    if (!converged) report_unconverged_slips(model, pass, err, in_group);
  }
  if (commit != 0) record.commit = 1;
}

template <class Truss, int Dim>
void ZKExternalCableT<Truss, Dim>::bar_slips(ZKElementGroup* group, ZKGlobalVector* gv, ZKExternalCableGeometry* G,
                                             ZKMaterial* material, ZKFEModel* model, RMO*& data, int commit,
                                             double factor, ZKCableSlipLaw law) {
  using namespace zk_cable;
  const int n = group->elements.GetSize();
  if (n < 1) return;
  const bool memory = law == ZK_BAR_MEMORY_BOND, advanced = law == ZK_BAR_ADVANCED_BOND;
  // Lasting defaults: the bond is CONSTANT when BOND_COHESION was not given; the memory
  // bond unloads with COEFFICIENT (or COEFFICIENT / CONSTANT) when SLIP_UNLOAD_COEFF was not.
  if (is_equal(G->bond_cohesion, ZK_CABLE_BOND_COHESION_NOT_GIVEN, kTiny, kEps)) {
    G->bond_cohesion = G->constant_friction;
    G->constant_friction = 0.0;
  }
  if (memory && is_equal(G->slip_unload_coeff, ZK_CABLE_SLIP_UNLOAD_NOT_GIVEN, kTiny, kEps)) {
    G->slip_unload_coeff = std::fabs(G->constant_friction) > kTiny ? G->deviator_friction / G->constant_friction
                                                                   : G->deviator_friction;
    G->deviator_friction = 0.0;
  }
  GeometryRestore restore(G);
  if (G->release_cable != 0) restore.release();
  auto* structures = dynamic_cast<ZKStructures*>(model);
  if (structures == nullptr) throw_zk(ZKException, 303, "ZKStructures != NULL");
  const double base_temperature = structures->base_temperature;

  bool created = false;
  RCVO* lengths = group_object<RCVO>(group, "ExternalCableLengths", lengths_position, created);
  RCVO* angles = group_object<RCVO>(group, "ExternalCableAngles", angles_position, created);
  const double L_tot = G->calculate_cable_geometry(group, *angles, *lengths);
  const CString in_group = CString(" in ") + group->label(model);
  const int columns = memory ? 4 : 2;
  data = group_object<RMO>(group, ZK_EXTERNAL_CABLE_DATA, data_position, created);
  if (created || data->rows() != n + 1 || data->columns() < columns) {
    data->SetSize(n + 1, columns);
    if (created) data->zero();
  }
  RMO& C = *data;
  const int N_nodes = n + 1;
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  RCVO& diag = *thread_object<RCVO>(heap, "ExternalCableDiagonal", diagonal_position, N_nodes);
  RCVO& sup = *thread_object<RCVO>(heap, "ExternalCableSuperDiagonal", superdiagonal_position, N_nodes);
  RCVO& sub = *thread_object<RCVO>(heap, "ExternalCableSubDiagonal", subdiagonal_position, N_nodes);
  RCVO& rhs = *thread_object<RCVO>(heap, "ExternalCableSlips", slips_position, N_nodes);

  Prestress p = take_prestress(group, factor);
  ZKExternalCablePrestress& record = *p.record;
  const double sigma_p = p.sigma;
  int F = (G->fixed_start != 0 ? 1 : 0) | (G->fixed_end != 0 ? 2 : 0);
  int J = record.ends & 3;
  if (p.load != nullptr) {
    int M = p.load->ends & 3;
    if (M == 0) {
      M = F;
      p.load->ends = F;
    }
    if (J == 0) {
      J = M;
      record.ends = p.load->ends;
    }
    if (M != J) throw_zk(ZKFEModelExc, 358, group->label(model));
  } else if (std::fabs(record.total_prestress + record.prestress) > 0.001) {
    F |= 3;
  }
  if (p.was_pending) {
    for (int r = 1; r <= N_nodes; ++r) C(r, 1) = 0.0;
    record.commit = 0;
  }

  const double A = G->get_area();
  const double P = G->perimeter;
  const ZKFunction* slip_f = function_of(model, G->slip_function);
  const ZKFunction* location_f = function_of(model, G->location_function);
  const ZKFunction* temperature_f = function_of(model, G->temperature_function);
  const ZKFunction* corrosion_f = function_of(model, G->corrosion_function);
  const ZKFunction* aging_f = function_of(model, G->aging_function);
  const ZKFunction* loss_f = function_of(model, G->prestress_loss_function);
  const double U_unload = G->slip_unload_coeff;
  std::vector<double> position(N_nodes + 1, 0.0);  // s_i along the bar
  for (int i = 2; i <= N_nodes; ++i) position[i] = position[i - 1] + (*lengths)(i - 1);
  std::vector<double> temperature(N_nodes + 1, base_temperature);
  if (temperature_f != nullptr)
    for (int i = 1; i <= n; ++i) {
      double h0 = 0.0, t0 = 0.0, h1 = 0.0, t1 = 0.0;
      ZKTimeTempHumid::mean_humid_temp_at_element(&group->elements(i), h0, t0, h1, t1);
      temperature[i] = 0.5 * (t0 + t1);
    }
  double first[3];
  cable_node(model, group, 1, first);
  auto f = [](const ZKFunction* fn, double x) { return fn != nullptr ? (*fn)(x) : 1.0; };

  const int limit = model->iterations;
  const double tolerance = model->displacement_error_rel;
  const double damping = G->damping;
  double err = 1e20, errmax = 1e-10;
  int pass = 1;
  bool converged = false;
  for (; pass <= limit; ++pass) {
    if ((err / errmax) * G->precision <= tolerance) {
      converged = true;
      break;
    }
    const double P_jack = A * sigma_p;
    double r1 = this->integ_point_reduction_factor(&group->elements(1), G, heap, 1);
    double N_prev = 0.0, r_prev = 1.0;
    if ((J & 2) != 0) {
      N_prev = r1 * P_jack;
      r_prev = r1;
    }
    bool all_slide = true;
    double K_prev = 0.0, L_prev = 0.0, m_prev = 0.0, W_prev = 0.0, T_prev = base_temperature;
    double K_last = 0.0, L_last = 0.0, r_last = 1.0;
    for (int i = 1; i <= N_nodes; ++i) {
      double r = 1.0, N = 0.0, K = K_last, L = L_last, m = 0.0, W = 0.0;
      double x[3];
      cable_node(model, group, i, x);
      if (i <= n) {
        ZKElement& element = group->elements(i);
        r = this->integ_point_reduction_factor(&element, G, heap, 1);
        ZKMaterial* mat = zk_iso::point_material(model, this, group, &element, 1, material);
        ZKElementState* state = zk_iso::element_state(this, group, &element);
        thread_local ZKMaterPoint no_point;
        ZKMaterPoint* point = state->get_mater_point(1);
        const double E = mat->get_young_modulus(point != nullptr ? *point : no_point);
        N = calculate_cable_force(&element, group, gv, mat, model, C(i, 1), C(i + 1, 1));
        const double EA = advanced ? r * A * E : r * E * r * A;
        L = (*lengths)(i);
        K = EA / L;
        m = G->bond_cohesion > 0.0 ? L * G->bond_cohesion * P * 0.5 : -G->bond_cohesion;
        if (G->wobble_coeff > 0.0) {
          const double k = P * G->wobble_coeff, Pi = std::max(0.0, r * A * sigma_p), s = position[i];
          if ((J & 2) != 0) W += Pi * (std::exp(-k * s) - std::exp(-k * (s + L / 2.0)));
          if ((J & 1) != 0) W += Pi * (std::exp(k * (s + L / 2.0 - L_tot)) - std::exp(k * (s - L_tot)));
        }
        K_last = K;
        L_last = L;
        r_last = r;
      } else {
        if ((J & 1) != 0) {
          r = r_last;
          N = r_last * P_jack;
        }
      }
      // Bond factor and slope.
      const double S = C(i, 2);
      double g = 1.0, o = 0.0;
      if (slip_f != nullptr) {
        g = (*slip_f)(std::fabs(S));
        o = std::max(0.0, slip_f->df_dx(std::fabs(S)));
      }
      const double D = N - N_prev;
      if (memory) {
        const double s_max = C(i, 3), s_min = C(i, 4), range = s_max - s_min;
        const double F_s = f(slip_f, std::fabs(S)), F_max = f(slip_f, std::fabs(s_max)),
                     F_min = f(slip_f, std::fabs(s_min));
        const double G_u = std::min(F_s, U_unload), band = 0.2 * range;
        auto at = [&](double value) { return is_equal(S, value, kTiny, 0.001 * range); };
        if (std::fabs(range) < kTiny) {
          g = F_s;
        } else if (at(s_max - band) || at(s_max) || (S > s_max - band && S < s_max)) {
          if (D > 0.0) {
            const double xs[3] = {s_max - band, s_max - band / 2.0, s_max};
            const double ys[3] = {G_u, (G_u + F_max) / 2.0, F_max};
            g = interpolate_lagrange(S, 3, xs, ys);
          } else {
            g = G_u;
          }
        } else if (at(s_min) || at(s_min + band) || (S > s_min && S < s_min + band)) {
          if (D < 0.0) {
            const double xs[3] = {s_min, s_min + band / 2.0, s_min + band};
            const double ys[3] = {F_min, (F_min + G_u) / 2.0, G_u};
            g = interpolate_lagrange(S, 3, xs, ys);
          } else {
            g = G_u;
          }
        } else if (S > s_min + band && S < s_max - band) {
          g = G_u;
        } else {
          g = F_s;
        }
      }
      const double b = advanced ? G->bond_cohesion : 1.0;  // the cohesion record's value
      const double Rm = b * g * m, Lm = b * g * m_prev;
      const double JR = memory ? o * m : o * Rm, JL = memory ? o * m_prev : o * Lm;
      double R = Rm + W, Lft = Lm + W_prev;
      double phi = 1.0;
      if (location_f != nullptr) {
        phi = (*location_f)(distance(first, x));
        R *= phi;
        Lft *= phi;
      }
      double u_loss = 0.0;
      if (loss_f != nullptr) {
        const double Li = i <= n ? L : L_last;
        const double q = std::fabs((*loss_f)(position[i] + Li / 2.0) - (*loss_f)(position[i] - L_prev / 2.0)) *
                         sigma_p * A;
        u_loss = std::min(q, std::fabs(D));
        if (D >= 0.0 || std::fabs(D) <= kTiny) u_loss = -u_loss;
      }
      const double T_i = i <= n ? temperature[i] : base_temperature;
      if (temperature_f != nullptr) {
        const double t = (*temperature_f)((T_i + T_prev) / 2.0);
        R *= t;
        Lft *= t;
      }
      if (corrosion_f != nullptr) {
        const double t = (*corrosion_f)(1.0 - (r + r_prev) / 2.0);
        R *= t;
        Lft *= t;
      }
      if (aging_f != nullptr) {
        // The last node takes the age of the last segment.
        ZKElement& element = group->elements(std::min(i, n));
        const double t = (*aging_f)(model->current_time - group->construction_time - element.construction_time());
        R *= t;
        Lft *= t;
      }
      R = std::max(R, 1e-10);
      Lft = std::max(Lft, 1e-10);
      const double alpha = (*angles)(i);
      const double psi = G->deviator_friction > -1e-10 ? std::exp(-G->deviator_friction * alpha * phi * P)
                                                       : -(G->deviator_friction * phi);
      const double c = G->constant_friction > -1e-10 ? phi * G->radius * G->constant_friction * alpha * P
                                                     : -(phi * G->constant_friction);
      const double Np = memory ? N : std::max(N, 0.0), Np_prev = memory ? N_prev : std::max(N_prev, 0.0);
      const double cap = N < N_prev ? (1.0 - psi) * Np_prev + Lft + R + c : (1.0 - psi) * Np + Lft + R + c;
      const double res = D + u_loss;
      if (std::fabs(res) <= cap) {
        diag(i) = i == 1 ? K : i == N_nodes ? K_last : K_prev + K;
        sub(i) = sup(i) = rhs(i) = 0.0;
        all_slide = false;
      } else {
        const double sgn = memory ? (std::fabs(D) > kTiny && D < 0.0 ? -1.0 : 1.0)
                                  : (std::fabs(Np - Np_prev) > kTiny && Np < Np_prev ? -1.0 : 1.0);
        if (i == 1) {
          const double e1 = R + (N >= N_prev ? (1.0 - psi) * Np + c : 0.0);
          diag(i) = K + JR;
          sub(i) = 0.0;
          sup(i) = -K;
          rhs(i) = res - sgn * std::fabs(e1);
        } else if (i == N_nodes) {
          const double e2 = Lft + (N < N_prev ? (1.0 - psi) * Np_prev + c : 0.0);
          diag(i) = K_last + JL;
          sub(i) = -K_last;
          sup(i) = 0.0;
          rhs(i) = res - sgn * std::fabs(e2);
        } else {
          diag(i) = JR + JL + K_prev + K;
          sub(i) = -K_prev;
          sup(i) = -K;
          rhs(i) = res - sgn * std::fabs(cap);
        }
      }
      N_prev = N;
      if (i <= n) {
        K_prev = K;
        L_prev = L;
      }
      m_prev = m;
      W_prev = W;
      T_prev = T_i;
      r_prev = r;
    }
    // End conditions, then the rows that remain.
    int from = 1, to = N_nodes;
    const int held = F != 0 ? F : (all_slide ? 1 : 0);
    if ((held & 1) != 0) {
      rhs(1) = 0.0;
      from = 2;
    }
    if ((held & 2) != 0) {
      rhs(N_nodes) = 0.0;
      to = N_nodes - 1;
    }
    const int32_t order = to - from + 1;
    if (order >= 1) MY_DLSLTR(&order, &sub(from), &diag(from), &sup(from), &rhs(from));
    double sum = 0.0;
    for (int i = 1; i <= N_nodes; ++i) {
      const double increment = i >= from && i <= to ? rhs(i) : 0.0;
      sum += increment * increment;
      C(i, 1) += damping * increment;
      C(i, 2) += damping * increment;
      if (memory) {
        C(i, 3) = std::max(C(i, 3), C(i, 2));
        C(i, 4) = std::min(C(i, 4), C(i, 2));
      }
    }
    err = std::sqrt(sum);
    errmax = std::max(errmax, err);
  }
  if (!converged) report_unconverged_slips(model, pass, err, in_group);
  if (commit != 0) record.commit = 1;
}

// ---- bars ----

namespace zk_cable {

// The two cohesion positions the advanced and the memory bond archive after the cable.
inline void serialize_cohesion_positions(CArchive& ar, int32_t& in_position, int32_t& out_position) {
  if (ar.IsStoring())
    ar << in_position << out_position;
  else
    ar >> in_position >> out_position;
}

}  // namespace zk_cable

template <class Cable>
void ZKBarWithBondT<Cable>::set_finite_element(ZKElementGroup* group, unsigned request, int reset) {
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  if (this->register_fe_group_and_request(group, request, heap, reset) == 0) return;
  Cable::truss_type::set_finite_element(group, request, 1);
  const int n = group != nullptr ? group->elements.GetSize() : 0;
  this->set_up_cable(group, request, reset, n + 1, true);
}

template <class Cable>
void ZKBarWithBondT<Cable>::calculate_slips(ZKElementGroup* group, ZKGlobalVector* gv,
                                            ZKExternalCableGeometry* geometry, ZKMaterial* material,
                                            ZKFEModel* model, RMO*& data, int commit, double factor) {
  this->bar_slips(group, gv, geometry, material, model, data, commit, factor, ZK_BAR_BOND);
}

template <class Bond>
void ZKBarWithMemoryBondT<Bond>::Serialize(CArchive& ar) {
  Bond::Serialize(ar);
  zk_cable::serialize_cohesion_positions(ar, cohesion_in_position, cohesion_out_position);
}

template <class Bond>
void ZKBarWithMemoryBondT<Bond>::calculate_slips(ZKElementGroup* group, ZKGlobalVector* gv,
                                                 ZKExternalCableGeometry* geometry, ZKMaterial* material,
                                                 ZKFEModel* model, RMO*& data, int commit, double factor) {
  this->bar_slips(group, gv, geometry, material, model, data, commit, factor, ZK_BAR_MEMORY_BOND);
}

template <class Bond>
void ZKBarWithAdvancedBondT<Bond>::Serialize(CArchive& ar) {
  Bond::Serialize(ar);
  zk_cable::serialize_cohesion_positions(ar, cohesion_in_position, cohesion_out_position);
}

template <class Bond>
void ZKBarWithAdvancedBondT<Bond>::set_finite_element(ZKElementGroup* group, unsigned request, int reset) {
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  if (this->register_fe_group_and_request(group, request, heap, reset) == 0) return;
  Bond::set_finite_element(group, request, 1);
  if ((request & zk_request::kKinematics) == 0) return;
  zk_cable::thread_object<RCVO>(heap, "CohesionDataIn", cohesion_in_position, 5);
  zk_cable::thread_object<RCVO>(heap, "CohesionDataOut", cohesion_out_position, 1);
}

template <class Bond>
void ZKBarWithAdvancedBondT<Bond>::calculate_slips(ZKElementGroup* group, ZKGlobalVector* gv,
                                                   ZKExternalCableGeometry* geometry, ZKMaterial* material,
                                                   ZKFEModel* model, RMO*& data, int commit, double factor) {
  zk_check_advanced_bond(group, geometry, model);
  this->bar_slips(group, gv, geometry, material, model, data, commit, factor, ZK_BAR_ADVANCED_BOND);
}
