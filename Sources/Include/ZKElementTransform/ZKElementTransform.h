// ZKElementTransform<LC, GC, LD, GD>: stateless routines that build an element's local
// coordinate system. Template arguments: local and global element coordinates per node,
// local and global element degrees of freedom per node. The system matrix T holds the
// local axes as its rows, so that a local vector is T times the global one.
#pragma once

#include <algorithm>
#include <cmath>

#include "ZKFEModel/ZKElement.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKRealMatrix/ZKRealVector.h"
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

  // ---- per-node transforms ----
  // A node carries its dofs in the element's local system when its local-dofs flags are
  // set; its block then has LD rows (columns), otherwise GD. Results are sized by the
  // caller to that mixed layout; work matrices already have their block sizes.

  // Local -> mixed. Work: B (LD x LD), B T (LD x GD), T^T B (GD x LD), T^T B T (GD x GD).
  // Square blocks between global nodes go straight from the source to the result.
  static void matrix_at_node(int number_of_nodes, const ZKElement* element_ptr, RM& result, const RM& source,
                             RM& B, RM& BT, RM& TtB, RM& TtBT, const RM* T) {
    for (int i = 1; i <= number_of_nodes; ++i) {
      const bool li = is_local(element_ptr, i);
      const int ri = mixed_start(element_ptr, i);
      for (int j = 1; j <= number_of_nodes; ++j) {
        const bool lj = is_local(element_ptr, j);
        const int cj = mixed_start(element_ptr, j);
        if constexpr (LD == GD) {
          if (!li && !lj && T != nullptr && T->rows() == LD && T->columns() == LD) {
            transformed_block(&(*T)(1, 1), &source((i - 1) * LD + 1, (j - 1) * LD + 1), source.rows(),
                              &result(ri, cj), result.rows());
            continue;
          }
        }
        extraction(source, (i - 1) * LD + 1, (j - 1) * LD + 1, B);
        if (li && lj) {
          insertion(B, result, ri, cj);
        } else if (li) {
          multiplication(B, *T, BT);
          insertion(BT, result, ri, cj);
        } else if (lj) {
          transp_multiplication(*T, B, TtB);
          insertion(TtB, result, ri, cj);
        } else {
          transp_multiplication(*T, B, TtB);
          multiplication(TtB, *T, TtBT);
          insertion(TtBT, result, ri, cj);
        }
      }
    }
  }

  // C := T^T B T of an LD x LD block (column-major, leading dimensions ldb and ldc), T^T B
  // first: each entry of both products summed over the inner index in increasing order from
  // zero, as the dense products sum it, so that it has their bits.
  static void transformed_block(const double* T, const double* B, int ldb, double* C, int ldc)
    requires(LD == GD)
  {
    double TtB[LD * LD];
    for (int j = 0; j < LD; ++j)
      for (int i = 0; i < LD; ++i) {
        double s = 0.0;
        for (int k = 0; k < LD; ++k) s += T[i * LD + k] * B[j * ldb + k];
        TtB[j * LD + i] = s;
      }
    for (int j = 0; j < LD; ++j)
      for (int i = 0; i < LD; ++i) {
        double s = 0.0;
        for (int k = 0; k < LD; ++k) s += TtB[k * LD + i] * T[j * LD + k];
        C[j * ldc + i] = s;
      }
  }

  // Global -> mixed. Work: T B T^T (LD x LD), T B (LD x GD), B T^T (GD x LD), B (GD x GD).
  static void inverse_matrix_at_node(int number_of_nodes, const ZKElement* element_ptr, RM& result,
                                     const RM& source, RM& TBTt, RM& TB, RM& BTt, RM& B, const RM* T) {
    for (int i = 1; i <= number_of_nodes; ++i) {
      const bool li = is_local(element_ptr, i);
      const int ri = mixed_start(element_ptr, i);
      for (int j = 1; j <= number_of_nodes; ++j) {
        const bool lj = is_local(element_ptr, j);
        const int cj = mixed_start(element_ptr, j);
        extraction(source, (i - 1) * GD + 1, (j - 1) * GD + 1, B);
        if (li && lj) {
          multiplication(*T, B, TB);
          multiplication_transp(TB, *T, TBTt);
          insertion(TBTt, result, ri, cj);
        } else if (li) {
          multiplication(*T, B, TB);
          insertion(TB, result, ri, cj);
        } else if (lj) {
          multiplication_transp(B, *T, BTt);
          insertion(BTt, result, ri, cj);
        } else {
          insertion(B, result, ri, cj);
        }
      }
    }
  }

  // Local -> mixed, or local -> global for every node when all_nodes is non-zero.
  // Work: b (LD), T^T b (GD).
  static void vector_at_node(int number_of_nodes, const ZKElement* element_ptr, RCV& result, const RCV& source,
                             RCV& b, RCV& Ttb, const RM* T, int all_nodes) {
    for (int k = 1; k <= number_of_nodes; ++k) {
      const int at = all_nodes ? (k - 1) * GD + 1 : mixed_start(element_ptr, k);
      extraction(source, (k - 1) * LD + 1, 1, b);
      if (!all_nodes && is_local(element_ptr, k)) {
        insertion(b, result, at, 1);
      } else {
        transp_multiplication(*T, b, Ttb);
        insertion(Ttb, result, at, 1);
      }
    }
  }

  // Global -> mixed, or global -> local for every node when all_nodes is non-zero.
  // Work: T b (LD), b (GD).
  static void inverse_vector_at_node(int number_of_nodes, const ZKElement* element_ptr, RCV& result,
                                     const RCV& source, RCV& Tb, RCV& b, const RM* T, int all_nodes) {
    for (int k = 1; k <= number_of_nodes; ++k) {
      const int at = all_nodes ? (k - 1) * LD + 1 : mixed_start(element_ptr, k);
      extraction(source, (k - 1) * GD + 1, 1, b);
      if (all_nodes || is_local(element_ptr, k)) {
        multiplication(*T, b, Tb);
        insertion(Tb, result, at, 1);
      } else {
        insertion(b, result, at, 1);
      }
    }
  }

  // Shell director form: row k of V1 and V2 holds node k's two rotation axes;
  // F_k = [I3, 0; 0, V1(k,:); 0, V2(k,:)] (5 x 6). Local -> mixed.
  // Work: B (5 x 5), B F (5 x 6), F^T B (6 x 5), F^T B F (6 x 6), Fi and Fj (5 x 6).
  static void matrix_at_node(int number_of_nodes, const ZKElement* element_ptr, RM& result, const RM& source,
                             RM& B, RM& BF, RM& FtB, RM& FtBF, const RM& V1, const RM& V2, RM& Fi, RM& Fj)
    requires(LC == 3 && GC == 3 && LD == 5 && GD == 6)
  {
    for (int i = 1; i <= number_of_nodes; ++i) {
      const bool li = is_local(element_ptr, i);
      const int ri = mixed_start(element_ptr, i);
      if (!li) director_matrix(V1, V2, i, Fi);
      for (int j = 1; j <= number_of_nodes; ++j) {
        const bool lj = is_local(element_ptr, j);
        const int cj = mixed_start(element_ptr, j);
        if (!lj) director_matrix(V1, V2, j, Fj);
        extraction(source, (i - 1) * LD + 1, (j - 1) * LD + 1, B);
        if (li && lj) {
          insertion(B, result, ri, cj);
        } else if (li) {
          multiplication(B, Fj, BF);
          insertion(BF, result, ri, cj);
        } else if (lj) {
          transp_multiplication(Fi, B, FtB);
          insertion(FtB, result, ri, cj);
        } else {
          transp_multiplication(Fi, B, FtB);
          multiplication(FtB, Fj, FtBF);
          insertion(FtBF, result, ri, cj);
        }
      }
    }
  }

  // Shell director form of vector_at_node. Work: b (5), F^T b (6), F (5 x 6).
  static void vector_at_node(int number_of_nodes, const ZKElement* element_ptr, RCV& result, const RCV& source,
                             RCV& b, RCV& Ftb, const RM& V1, const RM& V2, RM& F, int all_nodes)
    requires(LC == 3 && GC == 3 && LD == 5 && GD == 6)
  {
    for (int k = 1; k <= number_of_nodes; ++k) {
      const int at = all_nodes ? (k - 1) * GD + 1 : mixed_start(element_ptr, k);
      extraction(source, (k - 1) * LD + 1, 1, b);
      if (!all_nodes && is_local(element_ptr, k)) {
        insertion(b, result, at, 1);
      } else {
        director_matrix(V1, V2, k, F);
        transp_multiplication(F, b, Ftb);
        insertion(Ftb, result, at, 1);
      }
    }
  }

  // Shell form: the element's nodes are brick nodes, shell node k has the element nodes
  // top(k) and bottom(k) and the G2L matrix G_k (5 x 5 when its displacements are local,
  // else 5 x 6). Each 5 x 5 source block (k, m) becomes G_k^T B G_m; its first three rows
  // (columns) go to the top node, the rest to the bottom node. The result is resized.
  // Work: B (5 x 5), Gk and Gm (5 x 6), G^T B (6 x 5), C (6 x 6); a 5 x 5 G_k is padded
  // with a zero column so that one product size serves every pair.
  static void matrix_at_node(int number_of_brick_nodes, const ZKElement* element_ptr, RM& result, const RM& source,
                             RM& B, RM& Gk, RM& Gm, RM& GtB, RM& C, const AO_RM<RM, RM&>* G2L,
                             const AB_UM<int, int>& top, const AB_UM<int, int>& bottom,
                             const AB_UM<int, int>& signs)
    requires(LC == 3 && GC == 3 && LD == 5 && GD == 6)
  {
    const int shell_nodes = number_of_brick_nodes / 2;
    check_shell_flags(element_ptr, shell_nodes, top, bottom, "Include/ZKElementTransform/matrix_at_node(shell)");
    const int n = shell_result_size(element_ptr, shell_nodes, top, bottom, signs);
    result.resize(n, n);
    result.zero();
    for (int k = 1; k <= shell_nodes; ++k) {
      padded_g2l((*G2L)(k), Gk);
      const int rk = shell_bottom_size(element_ptr, top(k));
      const int tk = shell_start(element_ptr, top(k), signs), bk = shell_start(element_ptr, bottom(k), signs);
      for (int m = 1; m <= shell_nodes; ++m) {
        padded_g2l((*G2L)(m), Gm);
        const int rm = shell_bottom_size(element_ptr, top(m));
        const int tm = shell_start(element_ptr, top(m), signs), bm = shell_start(element_ptr, bottom(m), signs);
        extraction(source, 5 * (k - 1) + 1, 5 * (m - 1) + 1, B);
        transp_multiplication(Gk, B, GtB);
        multiplication(GtB, Gm, C);
        insertion(C, 1, 1, result, tk, tm, 3, 3);
        insertion(C, 1, 4, result, tk, bm, 3, rm);
        insertion(C, 4, 1, result, bk, tm, rk, 3);
        insertion(C, 4, 4, result, bk, bm, rk, rm);
      }
    }
  }

  // Shell form of vector_at_node: G_k^T times each shell node's five values, the first
  // three to the top node, the rest to the bottom node. Work: b (5), G^T b (6), G (5 x 6).
  static void vector_at_node(int number_of_brick_nodes, const ZKElement* element_ptr, RCV& result, const RCV& source,
                             RCV& b, RCV& Gtb, RM& G, const AO_RM<RM, RM&>* G2L, const AB_UM<int, int>& top,
                             const AB_UM<int, int>& bottom, const AB_UM<int, int>& signs)
    requires(LC == 3 && GC == 3 && LD == 5 && GD == 6)
  {
    const int shell_nodes = number_of_brick_nodes / 2;
    check_shell_flags(element_ptr, shell_nodes, top, bottom, "Include/ZKElementTransform/vector_at_node(shell)");
    result.resize(shell_result_size(element_ptr, shell_nodes, top, bottom, signs));
    result.zero();
    for (int k = 1; k <= shell_nodes; ++k) {
      padded_g2l((*G2L)(k), G);
      extraction(source, 5 * (k - 1) + 1, 1, b);
      transp_multiplication(G, b, Gtb);
      insertion(Gtb, 1, 1, result, shell_start(element_ptr, top(k), signs), 1, 3, 1);
      insertion(Gtb, 4, 1, result, shell_start(element_ptr, bottom(k), signs), 1,
                shell_bottom_size(element_ptr, top(k)), 1);
    }
  }

  // Shell node matrices from the node's thickness t and its axes (columns e1, e2, e3, the
  // director e3), with P = axes axes^T. Five local dofs (displacement, rotations a1, a2)
  // against the displacements of the top and bottom brick nodes.
  static void calculate_coords_transf_L2G_and_G2L_matrix(double t, const RM& axes, RM& L2G_local, RM& L2G,
                                                         RM& G2L_local, RM& G2L)
    requires(LC == 3 && GC == 3 && LD == 5 && GD == 6)
  {
    L2G_local.resize(5, 5);
    L2G.resize(6, 5);
    G2L_local.resize(5, 5);
    G2L.resize(5, 6);
    L2G_local.zero();
    L2G.zero();
    G2L_local.zero();
    G2L.zero();
    const double h = 0.5 * t;
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        const double p = axes(i, 1) * axes(j, 1) + axes(i, 2) * axes(j, 2) + axes(i, 3) * axes(j, 3);
        L2G(i, j) = L2G(i + 3, j) = p;
        G2L(i, j) = G2L(i, j + 3) = 0.5 * p;
      }
      const double e1 = axes(i, 1), e2 = axes(i, 2), e3 = axes(i, 3);
      L2G(i, 4) = h * e1;
      L2G(i, 5) = -h * e2;
      L2G(i + 3, 4) = -h * e1;
      L2G(i + 3, 5) = h * e2;
      G2L(4, i) = e1 / t;
      G2L(4, i + 3) = -e1 / t;
      G2L(5, i) = -e2 / t;
      G2L(5, i + 3) = e2 / t;
      L2G_local(1, i) = L2G_local(4, i) = e1;
      L2G_local(2, i) = L2G_local(5, i) = e2;
      L2G_local(3, i) = e3;
      G2L_local(i, 1) = G2L_local(i, 4) = 0.5 * e1;
      G2L_local(i, 2) = G2L_local(i, 5) = 0.5 * e2;
      G2L_local(i, 3) = e3;
    }
    L2G_local(1, 4) = h;
    L2G_local(2, 5) = -h;
    L2G_local(4, 4) = -h;
    L2G_local(5, 5) = h;
    G2L_local(4, 1) = 1.0 / t;
    G2L_local(4, 4) = -1.0 / t;
    G2L_local(5, 2) = -1.0 / t;
    G2L_local(5, 5) = 1.0 / t;
  }

 private:
  static void check_shell_flags(const ZKElement* element_ptr, int shell_nodes, const AB_UM<int, int>& top,
                                const AB_UM<int, int>& bottom, const char* source) {
    for (int k = 1; k <= shell_nodes; ++k)
      if (element_ptr->get_local_dofs(top(k)) != element_ptr->get_local_dofs(bottom(k)))
        throw zk_make_exception<ZKException>(
            __LINE__, source, __TIMESTAMP__, "ZKUtils_MFC", 303,
            "element_ptr->element_local_dofs_cs(brick_top_node_id) == element_ptr->element_local_dofs_cs(brick_bot_node_id)");
  }
  // Places of a bottom node: 2 when the shell node's displacements are local.
  static int shell_bottom_size(const ZKElement* element_ptr, int top_node) {
    return element_ptr->get_local_displs_dofs(top_node) != 0 ? 2 : 3;
  }
  static int shell_contribution(const ZKElement* element_ptr, int brick_node, const AB_UM<int, int>& signs) {
    return signs(brick_node) < 0 && element_ptr->get_local_displs_dofs(brick_node) != 0 ? 2 : 3;
  }
  static int shell_start(const ZKElement* element_ptr, int brick_node, const AB_UM<int, int>& signs) {
    int at = 1;
    for (int j = 1; j < brick_node; ++j) at += shell_contribution(element_ptr, j, signs);
    return at;
  }
  static int shell_result_size(const ZKElement* element_ptr, int shell_nodes, const AB_UM<int, int>& top,
                               const AB_UM<int, int>& bottom, const AB_UM<int, int>& signs) {
    int n = 0;
    for (int k = 1; k <= shell_nodes; ++k) {
      n = std::max(n, shell_start(element_ptr, top(k), signs) + 2);
      n = std::max(n, shell_start(element_ptr, bottom(k), signs) + shell_bottom_size(element_ptr, top(k)) - 1);
    }
    return n;
  }
  // G (5 x 5 or 5 x 6) into the 5 x 6 work matrix, a missing sixth column zero.
  static void padded_g2l(const RM& g, RM& padded) {
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 6; ++j) padded(i, j) = j <= g.columns() ? g(i, j) : 0.0;
  }
  static void director_matrix(const RM& V1, const RM& V2, int node, RM& F) {
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 6; ++j) F(i, j) = i <= 3 && i == j ? 1.0 : 0.0;
    for (int j = 1; j <= 3; ++j) {
      F(4, 3 + j) = V1(node, j);
      F(5, 3 + j) = V2(node, j);
    }
  }
  static bool is_local(const ZKElement* element_ptr, int node) { return element_ptr->get_local_dofs(node) != 0; }
  // First row of node's block in the mixed layout.
  static int mixed_start(const ZKElement* element_ptr, int node) {
    int at = 1;
    for (int k = 1; k < node; ++k) at += is_local(element_ptr, k) ? LD : GD;
    return at;
  }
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
