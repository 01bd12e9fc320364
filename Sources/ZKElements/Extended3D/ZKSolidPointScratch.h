// What the elements that integrate a solid through their volume with six stress
// components (the beam-bricks and the solid shells) share: the set-up of the type, the
// element results of a request and the per-point scratch (strain matrices, material
// matrices and stress vectors, found by the element's hints).
#pragma once

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKIsoElement/ZKIsoElementImpl.h"
#include "ZKIsoElement/ZKPointDriver.h"
#include "ZKRealMatrix/ZKRealMatrix.h"

namespace zk_solid_point {

// A type of the given nodes and shape whose every node carries the three translations (in
// the element's axes too); gamma scales the size of its integration points.
inline void set_up_type(ZKElementType& type, int nodes, int shape, double gamma) {
  type.number_of_nodes = nodes;
  type.element_shape = shape;
  type.gamma_coeff = gamma;
  type.element_flags |= 0x10;
  type.node_dofs.SetSize(nodes, -1);
  type.node_local_dofs.SetSize(nodes, -1);
  for (int k = 1; k <= nodes; ++k) type.node_dofs(k) = type.node_local_dofs(k) = 7u;
}

// The group's element results of the thread that the request asks for (null the others),
// sized for m dofs and zeroed.
struct Results {
  RMO* K = nullptr;
  RMO* M = nullptr;
  RCVO* F = nullptr;
};

inline Results results(ZKGroupTmpHeap& heap, bool stiffness, bool mass, bool forces, int m) {
  Results r;
  if (stiffness) r.K = &zk_iso::group_result<RMO>(heap, 1), r.K->resize(m, m), r.K->zero();
  if (mass) r.M = &zk_iso::group_result<RMO>(heap, 2), r.M->resize(m, m), r.M->zero();
  if (forces) r.F = &zk_iso::group_result<RCVO>(heap, 3), r.F->resize(m, 1), r.F->zero();
  return r;
}

struct Scratch {
  RMO *B = nullptr, *Bnl = nullptr, *G = nullptr, *ttau = nullptr, *D = nullptr, *Dl = nullptr, *Ds = nullptr,
      *DB = nullptr, *TB = nullptr, *Fgrad = nullptr, *Kip = nullptr;
  RCVO *eps = nullptr, *eps_l = nullptr, *deps_l = nullptr, *sig_l = nullptr, *tau = nullptr, *Fip = nullptr;
  AB_UM<double, double>* dsig = nullptr;

  // The point as the shared driver takes it: the material answers in the frame G.
  zk_point::Point point() const {
    return zk_point::Point{.B = B, .Bnl = Bnl, .ttau = ttau, .TB = TB, .tau = tau, .D = D, .DB = DB, .Kip = Kip,
                           .Fip = Fip, .G = G, .Dl = Dl, .Ds = Ds, .eps_l = eps_l, .sig_l = sig_l};
  }
};

// The derivative objects the thread's set-up found (sd), kept in the type for every
// thread; with rule also the in-plane rule's coordinates and weights.
template <class Type, class Derivatives>
void keep_derivative_indices(Type& type, const Derivatives& sd, bool rule) {
  auto keep = [](int32_t& shared, int32_t found) {
    if (__atomic_load_n(&shared, __ATOMIC_RELAXED) != found) __atomic_store_n(&shared, found, __ATOMIC_RELAXED);
  };
  if (rule) {
    keep(type.rcoord_index, sd.rcoord_index);
    keep(type.weight_factor_index, sd.weight_factor_index);
  }
  keep(type.h_value_index, sd.h_value_index);
  keep(type.dh_dr_value_index, sd.dh_dr_value_index);
  keep(type.jacobian_matrix_index, sd.jacobian_matrix_index);
  keep(type.inverse_jacobian_matrix_index, sd.inverse_jacobian_matrix_index);
  keep(type.dh_dx_index, sd.dh_dx_index);
}

// The scratch objects a request needs for m element dofs, made or sized in the thread's
// heap before the element computations: matrix(hint, rows, columns) and vector(hint, rows)
// make Element's named objects, the six-entry initial-load array (of the same class as
// the other elements' one) is made under its name and hint.
template <class Element, class Heap, class Matrix, class Vector>
void make(Heap& heap, int32_t* hints, const char* const* names, const ZKElementRequest& req, bool nonlinear, int m,
          Matrix&& matrix, Vector&& vector) {
  if (req.stiffness) matrix(Element::LOCAL_ELEM_STIFF_AT_IP, m, m);
  if (req.any(zk_request::INTERNAL_FORCES | zk_request::ELEMENT_LOADS)) {
    vector(Element::LOCAL_ELEM_FORCES_AT_IP, m);
    vector(Element::LOCAL_ELEM_FORCES, m);
  }
  if (req.any(zk_request::kKinematics | zk_request::ELEMENT_LOADS)) {
    vector(Element::EPS_VECTOR, 6);
    vector(Element::DEPS_INI_VECTOR, 6);
    {
      AB_UM<double, double>* array = nullptr;
      int at = -1;
      allocate_resize_object_ptr(heap, names[Element::INIT_DSIG_DEPS], at, 6, -1, array,
                                 __atomic_load_n(&hints[Element::INIT_DSIG_DEPS], __ATOMIC_RELAXED));
      __atomic_store_n(&hints[Element::INIT_DSIG_DEPS], at, __ATOMIC_RELAXED);
    }
    vector(Element::TAU_VECTOR, 6);
    matrix(Element::TTAU_MATRIX, 9, 9);
    matrix(Element::MAT_STIFF, 6, 6);
    matrix(Element::MAT_STIFF_LOCAL, 6, 6);
    matrix(Element::MAT_STIFF_SEMI_LOCAL, 6, 6);
    matrix(Element::B_L_MATRIX, 6, m);
    matrix(Element::MAT_STIFF_B_L, 6, m);
    if (nonlinear) {
      matrix(Element::B_NL_MATRIX, 9, m);
      matrix(Element::MAT_STIFF_B_NL, 9, m);
    }
    matrix(Element::DEFORMATION_GRADIENT, 3, 3);
    vector(Element::EPS_LOCAL_VECTOR, 6);
    vector(Element::DEPS_LOCAL_INI_VECTOR, 6);
    vector(Element::TAU_LOCAL_VECTOR, 6);
    matrix(Element::GLOBAL_TO_LOCAL_STRAIN_M, 6, 6);
  }
  if (req.loads) {
    vector(Element::LOCAL_ELEM_LOAD, m);
    vector(Element::ELEMENT_LOAD, m);
  }
}

// matrix(hint, rows, columns) and vector(hint, rows) find or make Element's named objects;
// the initial-load array is looked up under its name with its hint.
template <class Element, class Heap, class Matrix, class Vector>
Scratch find(Heap& heap, int32_t* hints, const char* const* names, bool kinematics, bool nonlinear, bool forces,
             bool stiffness, int m, Matrix&& matrix, Vector&& vector) {
  Scratch s;
  if (kinematics) {
    s.B = &matrix(Element::B_L_MATRIX, 6, m);
    if (nonlinear) {
      s.Bnl = &matrix(Element::B_NL_MATRIX, 9, m);
      s.TB = &matrix(Element::MAT_STIFF_B_NL, 9, m);
    }
    s.G = &matrix(Element::GLOBAL_TO_LOCAL_STRAIN_M, 6, 6);
    s.ttau = &matrix(Element::TTAU_MATRIX, 9, 9);
    s.D = &matrix(Element::MAT_STIFF, 6, 6);
    s.Dl = &matrix(Element::MAT_STIFF_LOCAL, 6, 6);
    s.Ds = &matrix(Element::MAT_STIFF_SEMI_LOCAL, 6, 6);
    s.DB = &matrix(Element::MAT_STIFF_B_L, 6, m);
    s.Fgrad = &matrix(Element::DEFORMATION_GRADIENT, 3, 3);
    s.eps = &vector(Element::EPS_VECTOR, 6);
    s.eps_l = &vector(Element::EPS_LOCAL_VECTOR, 6);
    s.deps_l = &vector(Element::DEPS_LOCAL_INI_VECTOR, 6);
    s.sig_l = &vector(Element::TAU_LOCAL_VECTOR, 6);
    s.tau = &vector(Element::TAU_VECTOR, 6);
    int at = -1;
    const char* name = names[Element::INIT_DSIG_DEPS];
    get_object_ptr(heap, name, at, s.dsig, hints[Element::INIT_DSIG_DEPS], 0);
    if (s.dsig == nullptr) allocate_resize_object_ptr(heap, name, at, 6, -1, s.dsig, -1);
  }
  if (forces) s.Fip = &vector(Element::LOCAL_ELEM_FORCES_AT_IP, m);
  if (stiffness) s.Kip = &matrix(Element::LOCAL_ELEM_STIFF_AT_IP, m, m);
  return s;
}

}  // namespace zk_solid_point
