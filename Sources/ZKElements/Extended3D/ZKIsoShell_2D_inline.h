// The small members every source file of the layered shell uses: the scratch lookup, the
// director frames at t in the element's store and the frame of a layer point.
#pragma once

#include <type_traits>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElements/ZKIsoShell_2D.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKUtils/ZKException.h"

// ---- scratch ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
template <class T>
T& ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::slot(ZKObjectHeap& heap, int s, int rows, int columns) {
  // The remembered position is a hint and not an owner: the type object may serve several threads,
  // each with its own heap, so one entry is read and written from many sides. Relaxed atomics are
  // enough because no other data depends on the value, and the position actually used comes back
  // in at.
  int32_t& remembered = hints[s];
  const int hint = __atomic_load_n(&remembered, __ATOMIC_RELAXED);
  int at = -1;
  T* object = nullptr;
  allocate_object_ptr(heap, zk_shell2d::kScratchNames[s], at, object, hint);
  if constexpr (std::is_same_v<T, AB_UM<double, double>>) {
    // An object that already has the wanted size is handed out with whatever its last user left in
    // it, so callers that accumulate, such as the load vectors and the smoothing matrices, must
    // zero it first.
    if (object->GetSize() != rows) object->SetSize(rows, -1);
  } else {
    if (object->rows() != rows || object->columns() != columns) object->SetSize(rows, columns);
  }
  if (hint != at) __atomic_store_n(&remembered, at, __ATOMIC_RELAXED);
  return *object;
}

// Finds or creates the two director matrices kept in the element and returns true when both are
// new. Callers pass that answer on to calculate_v1_v2 as its first argument, so this has to run
// before it. The matrices are made as a pair: finding one without the other is an error.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
inline bool ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::frames_at_t(ZKElement* element, RMO*& v1, RMO*& v2) {
  auto find = [element](const char* name, RMO*& m) {
    int at = -1;
    get_object_ptr(element->internal_data_list(), name, at, m, -1, 0);
    const bool created = m == nullptr;
    if (created) allocate_object_ptr(element->internal_data_list(), name, at, m, -1);
    if (m->rows() != Nodes || m->columns() != 3) {
      m->SetSize(Nodes, 3);
      m->zero();
    }
    return created;
  };
  const bool new_v1 = find("V1_T_Vector", v1);
  const bool new_v2 = find("V2_T_Vector", v2);
  if (new_v2 && !new_v1) throw_zk(ZKException, 303, "calc_v1_v2_a_b_from_scratch");
  if (new_v1 && !new_v2) throw_zk(ZKException, 303, "!calc_v1_v2_a_b_from_scratch");
  return new_v1 && new_v2;
}

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
inline void ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::layer_frame(const RCV& h, const RM& v1, const RM& v2, RM& T,
                                                                    RM& G) {
  double a1[3] = {0, 0, 0}, a2[3] = {0, 0, 0}, a3[3];
  for (int i = 1; i <= h.rows() && i <= v1.rows(); ++i)
    for (int c = 0; c < 3; ++c) a1[c] += h(i) * v1(i, c + 1), a2[c] += h(i) * v2(i, c + 1);
  // The cross product may use unnormalised vectors because each axis is scaled to unit length
  // below.
  zk_ideal::cross3(a1, a2, a3);
  double* axes[3] = {a1, a2, a3};
  for (double* a : axes) {
    const double l = zk_ideal::norm3(a);
    // A vanishing axis stays as it is instead of being divided by zero.
    if (l > zk_ideal::kZeroLength)
      for (int c = 0; c < 3; ++c) a[c] /= l;
  }
  // The axes are the columns of T, so T times a vector in layer axes gives its global components.
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) T(r, c) = axes[c - 1][r - 1];
  // Engineering strains xx, yy, zz, xy, yz, xz into e11, e22, g12, g13, g23.
  const double* l1 = a1;
  const double* l2 = a2;
  const double* l3 = a3;
  auto row = [&G](int r, const double* p, const double* q, double f) {
    G(r, 1) = f * p[0] * q[0];
    G(r, 2) = f * p[1] * q[1];
    G(r, 3) = f * p[2] * q[2];
    G(r, 4) = p[0] * q[1] + p[1] * q[0];
    G(r, 5) = p[1] * q[2] + p[2] * q[1];
    G(r, 6) = p[0] * q[2] + p[2] * q[0];
  };
  // With l1 = (0.7071, 0.7071, 0), entries 1 and 2 are 0.5 and entry 4 starts as 1.0; halved
  // below, it gives e11 = 0.5 xx + 0.5 yy + 0.5 xy.
  row(1, l1, l1, 1.0);
  row(2, l2, l2, 1.0);
  // The normal rows carry half the symmetric products of a direction with itself.
  for (int c = 4; c <= 6; ++c) G(1, c) *= 0.5, G(2, c) *= 0.5;
  row(3, l1, l2, 2.0);
  row(4, l1, l3, 2.0);
  row(5, l2, l3, 2.0);
}

