// ZKElementTransform<LC, GC, LD, GD>: stateless routines that build an element's local
// coordinate system. Template arguments: local and global element coordinates per node,
// local and global element degrees of freedom per node. The system matrix T holds the
// local axes as its rows, so that a local vector is T times the global one.
#pragma once

#include <cmath>

#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKUtils/ZKException.h"

template <int LC, int GC, int LD, int GD>
class ZKElementTransform {
 public:
  static constexpr int NUMBER_OF_LOCAL_ELEMENT_COORDS_PER_NODE = LC;
  static constexpr int NUMBER_OF_GLOBAL_ELEMENT_COORDS_PER_NODE = GC;
  static constexpr int NUMBER_OF_LOCAL_ELEMENT_DOFS_PER_NODE = LD;
  static constexpr int NUMBER_OF_GLOBAL_ELEMENT_DOFS_PER_NODE = GD;

  ZKElementTransform() = default;
  ZKElementTransform(const ZKElementTransform&) = default;
  ZKElementTransform& operator=(const ZKElementTransform&) { return *this; }
  ZKElementTransform& operator=(ZKElementTransform&&) { return *this; }

  // 2D: row 1 holds a direction; answers its length. 3D (plane rule): rows 1 and 2 span
  // the element plane, row 3 an optional reference for the local x axis; answers
  // (|a| + |b|) / 2.
  static double calculate_coords_transf_matrix(RM& T) {
    if constexpr (LC == 2 && GC == 2) {
      return plane_2d(T);
    } else if constexpr (LC == 3 && GC == 3 && (LD == 3 || LD == 6) && LD == GD) {
      return plane_3d(T);
    } else {
      throw zk_make_exception<ZKException>(__LINE__, "Include/ZKElementTransform/calculate_coords_transf_matrix",
                                           __TIMESTAMP__, "ZKUtils_MFC", 303, "0");
    }
  }

  // 2D: as calculate_coords_transf_matrix. 3D (line rule): row 1 the member axis e, row 3
  // a reference r; row 2 := r x e, row 3 := e x row 2; answers the sum of the three row
  // lengths before normalising.
  static double calculate_coords_beam_transf_matrix(RM& T)
    requires(LC == GC && (LC == 2 || (LD == GD && (LD == 3 || LD == 6))))
  {
    if constexpr (LC == 2) {
      return plane_2d(T);
    } else {
      double e[3], r[3], y[3], z[3];
      row(T, 1, e);
      row(T, 3, r);
      cross(r, e, y);
      cross(e, y, z);
      set_row(T, 2, y);
      set_row(T, 3, z);
      const double size = norm(e) + norm(y) + norm(z);
      normalise_rows(T);
      return size;
    }
  }

 private:
  static double plane_2d(RM& T) {
    const double dx = T(1, 1), dy = T(1, 2);
    const double L = std::sqrt(dx * dx + dy * dy);
    T(1, 1) = dx / L;
    T(1, 2) = dy / L;
    T(2, 1) = -dy / L;
    T(2, 2) = dx / L;
    return L;
  }

  static double plane_3d(RM& T) {
    constexpr double tiny = 1e-10;
    double a[3], b[3], r[3], n[3], x[3], y[3];
    row(T, 1, a);
    row(T, 2, b);
    row(T, 3, r);
    const double size = (norm(a) + norm(b)) * 0.5;
    bool use_reference = false;
    const double rn = norm(r);
    double u[3] = {0.0, 0.0, 0.0};
    if (rn > tiny) {
      for (int i = 0; i < 3; ++i) u[i] = r[i] / rn;
      use_reference = std::fabs(dot(u, a)) > tiny || std::fabs(dot(u, b)) > tiny;
    }
    cross(a, b, n);
    const double nn = norm(n);
    for (double& c : n) c /= nn;
    if (use_reference) {
      const double nu = dot(n, u);
      for (int i = 0; i < 3; ++i) x[i] = u[i] - nu * n[i];
    } else if (std::fabs(std::fabs(n[0]) - 1.0) > tiny) {  // global X projected on the plane
      x[0] = 1.0 - n[0] * n[0];
      x[1] = -n[0] * n[1];
      x[2] = -n[0] * n[2];
    } else if (std::fabs(std::fabs(n[1]) - 1.0) > tiny) {  // global Y projected
      x[0] = -n[1] * n[0];
      x[1] = 1.0 - n[1] * n[1];
      x[2] = -n[1] * n[2];
    } else if (std::fabs(std::fabs(n[2]) - 1.0) > tiny) {
      x[0] = -n[2] * n[0];
      x[1] = -n[2] * n[1];
      x[2] = 1.0 - n[2] * n[2];
    } else {
      for (int i = 0; i < 3; ++i) x[i] = a[i];
    }
    cross(n, x, y);
    set_row(T, 1, x);
    set_row(T, 2, y);
    set_row(T, 3, n);
    normalise_rows(T);
    return size;
  }

  static void row(const RM& T, int i, double* v) {
    for (int j = 0; j < 3; ++j) v[j] = T(i, j + 1);
  }
  static void set_row(RM& T, int i, const double* v) {
    for (int j = 0; j < 3; ++j) T(i, j + 1) = v[j];
  }
  static double dot(const double* p, const double* q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; }
  static double norm(const double* p) { return std::sqrt(dot(p, p)); }
  static void cross(const double* p, const double* q, double* out) {
    out[0] = p[1] * q[2] - p[2] * q[1];
    out[1] = p[2] * q[0] - p[0] * q[2];
    out[2] = p[0] * q[1] - p[1] * q[0];
  }
  static void normalise_rows(RM& T) {
    for (int i = 1; i <= 3; ++i) {
      double v[3];
      row(T, i, v);
      const double l = norm(v);
      for (double& c : v) c /= l;
      set_row(T, i, v);
    }
  }
};
