// Small pieces the beams of this library share: vector products of triads, the local
// strain rows of a beam station and the per-thread scratch objects found by hint.
#pragma once

#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKIsoElement/ZKPointDriver.h"
#include "ZKRealMatrix/ZKRealMatrix.h"

namespace zk_beam_frame {

inline void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

inline void normalise(double v[3]) {
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l > 0.0)
    for (int c = 0; c < 3; ++c) v[c] /= l;
}

// The triad of a station: R the axis tangent from the nodes in columns first + 1 ..
// first + n of X (moved by the translations of u, six values per node, when given), T the
// interpolated height director (the n x 3 directors Vt) made normal to it, S = T x R;
// each of unit length.
inline void station_triad(int n, const RM& X, int first, const RM& dhdr, const RCV& h, const RM& Vt, double R[3],
                          double S[3], double T[3], const RCV* u = nullptr) {
  for (int c = 0; c < 3; ++c) R[c] = T[c] = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int c = 0; c < 3; ++c) {
      const double x = X(c + 1, first + i) + (u != nullptr ? (*u)(6 * (i - 1) + c + 1) : 0.0);
      R[c] += dhdr(i, 1) * x, T[c] += h(i) * Vt(i, c + 1);
    }
  cross(T, R, S);
  cross(R, S, T);
  normalise(R), normalise(S), normalise(T);
}

// The strain rows (eps_rr, gamma_rs, gamma_rt) of the global strain vector (engineering
// shear strains) in the triad.
inline void strain_rows(const double R[3], const double S[3], const double T[3], RM& Teps) {
  const double rows[3][6] = {{R[0] * R[0], R[1] * R[1], R[2] * R[2], R[0] * R[1], R[1] * R[2], R[0] * R[2]},
                             {2 * R[0] * S[0], 2 * R[1] * S[1], 2 * R[2] * S[2], R[0] * S[1] + R[1] * S[0],
                              R[1] * S[2] + R[2] * S[1], R[0] * S[2] + R[2] * S[0]},
                             {2 * R[0] * T[0], 2 * R[1] * T[1], 2 * R[2] * T[2], R[0] * T[1] + R[1] * T[0],
                              R[1] * T[2] + R[2] * T[1], R[0] * T[2] + R[2] * T[0]}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 6; ++j) Teps(i + 1, j + 1) = rows[i][j];
}

// The strain rows of a station of the n nodes in the first columns of X; C, when given,
// receives the triad as its rows.
inline void local_strain_rows(int n, const RM& X, const RM& dhdr, const RCV& h, const RM& Vt, RM& Teps,
                              RM* C = nullptr) {
  double R[3], S[3], T[3];
  station_triad(n, X, 0, dhdr, h, Vt, R, S, T);
  if (C != nullptr)
    for (int c = 0; c < 3; ++c) (*C)(1, c + 1) = R[c], (*C)(2, c + 1) = S[c], (*C)(3, c + 1) = T[c];
  strain_rows(R, S, T, Teps);
}

// The triad of a station at the end of the step as the rows of C: the nodes moved by the
// translations of u, the directors Vt_cur those of the end of the step.
inline void moved_station_frame(int n, const RM& X, int first, const RCV& u, const RM& dhdr, const RCV& h,
                                const RM& Vt_cur, RM& C) {
  double R[3], S[3], T[3];
  station_triad(n, X, first, dhdr, h, Vt_cur, R, S, T, &u);
  for (int c = 0; c < 3; ++c) C(1, c + 1) = R[c], C(2, c + 1) = S[c], C(3, c + 1) = T[c];
}

// The size of a beam's integration point that materials ask for, before the type's gamma:
// the larger of the mean section size over the nodes of the thread's last computation
// (its scratch heights and widths, when sections is set) and the distance of the end
// nodes (columns end and end + 1 of its scratch coordinates); at most limit when positive.
template <class Beam>
double point_max_size(Beam& beam, ZKGroupTmpHeap& heap, const char* const* names, bool sections, int end,
                      double limit) {
  double c = 0.0;
  if (sections) {
    RCVO* a = nullptr;
    RCVO* b = nullptr;
    int at = -1;
    get_object_ptr(heap, names[Beam::A_VERT_CS_SIZE], at, a, beam.hints[Beam::A_VERT_CS_SIZE], 0);
    get_object_ptr(heap, names[Beam::B_VERT_CS_SIZE], at, b, beam.hints[Beam::B_VERT_CS_SIZE], 0);
    if (a != nullptr && b != nullptr && a->rows() > 0 && a->rows() == b->rows()) {
      for (int i = 1; i <= a->rows(); ++i) c += ((*a)(i) + (*b)(i)) / 2.0;
      c /= a->rows();
    }
  }
  RMO* X = nullptr;
  int at = -1;
  get_object_ptr(heap, names[Beam::ELEMENT_COORDS], at, X, beam.hints[Beam::ELEMENT_COORDS], 0);
  double d = 0.0;
  if (X != nullptr && X->columns() >= end + 1 && X->rows() >= 3) {
    for (int k = 1; k <= 3; ++k) d += ((*X)(k, end) - (*X)(k, end + 1)) * ((*X)(k, end) - (*X)(k, end + 1));
    d = std::sqrt(d);
  }
  const double size = c > d ? c : d;
  return limit > 0.0 && limit < size ? limit : size;
}

// The deformation gradient F (global) as it acts between two triads given as rows: from
// the one in which a point's stresses were formed to the one in which the next step reads
// them, next F frame^T. A state kept in a triad that turns with the section is turned by
// this, not by F itself, which would turn it a second time.
inline void between_triads(const RM& F, const RM& frame, const RM& next, RM& out) {
  zk_point::between_frames(F, frame, next, out);
}

// The scratch object of a hint, found at the hinted position or by name, created and
// sized when missing. A hint left by another thread only costs the search. Element types
// of other libraries may keep an object of another class under the same name in this
// heap: the beam then keeps its own under the name with its suffix.
template <class T>
T& scratch(ZKGroupTmpHeap& heap, int32_t& hint, const char* name, int rows, int columns, const char* suffix) {
  T* object = nullptr;
  int at = -1;
  get_object_ptr(heap, name, at, object, __atomic_load_n(&hint, __ATOMIC_RELAXED), 0);
  // An object of exactly T (the usual case) needs no cast through the hierarchy.
  const ZKObject* held = object != nullptr ? static_cast<ZKObject*>(heap.GetAtF(at)) : nullptr;
  if (held != nullptr && typeid(*held) != typeid(T) && dynamic_cast<const T*>(held) == nullptr) {
    const CString own = CString(name) + suffix;
    object = nullptr;
    allocate_object_ptr(heap, own.GetString(), at, object, -1);
  }
  if (object == nullptr) allocate_object_ptr(heap, name, at, object, -1);
  if (object->rows() != rows || object->columns() != columns) object->SetSize(rows, columns);
  if (__atomic_load_n(&hint, __ATOMIC_RELAXED) != at) __atomic_store_n(&hint, at, __ATOMIC_RELAXED);
  return *object;
}

}  // namespace zk_beam_frame
