// The per-point scratch of the elements that integrate a solid through their volume
// with six stress components (the beam-bricks and the solid shells): strain matrices,
// material matrices and stress vectors, found by the element's hints.
#pragma once

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKRealMatrix/ZKRealMatrix.h"

namespace zk_solid_point {

struct Scratch {
  RMO *B = nullptr, *Bnl = nullptr, *G = nullptr, *ttau = nullptr, *D = nullptr, *Dl = nullptr, *Ds = nullptr,
      *DB = nullptr, *TB = nullptr, *Fgrad = nullptr, *Kip = nullptr;
  RCVO *eps = nullptr, *eps_l = nullptr, *deps_l = nullptr, *sig_l = nullptr, *tau = nullptr, *Fip = nullptr;
  AB_UM<double, double>* dsig = nullptr;
};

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
