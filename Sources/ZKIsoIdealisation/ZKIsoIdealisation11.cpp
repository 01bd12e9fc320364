// The interface in space (GAP_3D): its frame, midpoints and element variables.
#include "ZKIsoIdealisation/ZKIsoIdealisation11.h"

#include <cstdlib>

#include "ZKElementTransform/ZKElementTransform.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"

// Builds the local frame of an interface element in space from its two faces and uses it to turn
// global nodal values into local ones. Face centroids and side midpoints give the two in-plane
// directions, and a reference vector taken at the element's centre supplies the third row before
// the transform call. The pair midpoints are then projected onto the first two axes. The rotation
// is also put into dof_T, which has to be filled before element variables are extracted.
void ZKIsoIdealisation<GAP_3D>::calculate_elem_local_coords_and_transf_matrices(ZKElement* element, int nodes, RM& X,
                                                                                 RM& T, RM& dof_T) {
  const int n = std::abs(nodes);
  // The shift from face 1 to face 2 in the entry table; zero marks a node count with no table. A
  // shift of 8 means four-cornered faces, any other three-cornered ones.
  const int off = offset(n);
  if (off == 0)
    zk_ideal::raise_assertion(
        __LINE__, "Sources/Include/ZKIsoIdealisation/calculate_elem_local_coords_and_transf_matrices(GAP_3D)", "0");
  ZKFEModel* model = zk_ideal::current_model();
  const int corners = off == 8 ? 4 : 3;
  auto point = [&](int node, double p[3]) {
    for (int c = 0; c < 3; ++c) p[c] = zk_ideal::node_coord(model, element, node, c + 1);
  };
  // Corners of face 1 (A, B, C, D) and of face 2 (E, F, G, H), and the face centroids.
  double a[4][3], e[4][3], c1[3] = {0.0, 0.0, 0.0}, c2[3] = {0.0, 0.0, 0.0};
  for (int k = 0; k < corners; ++k) {
    point(entry(n, k + 1), a[k]);
    point(entry(n, off + k + 1), e[k]);
    for (int c = 0; c < 3; ++c) c1[c] += a[k][c] / corners, c2[c] += e[k][c] / corners;
  }
  T.zero();
  double mid[3];
  for (int c = 0; c < 3; ++c) {
    // For a square face A(1,1), B(-1,1), C(-1,-1), D(1,-1) the centroid is the origin, so each
    // such face adds (1,0) to row 1 and (0,1) to row 2. Corner D enters only through the centroid,
    // which lets triangles share the formula.
    T(1, c + 1) = (c1[c] - 0.5 * (a[1][c] + a[2][c])) + (c2[c] - 0.5 * (e[1][c] + e[2][c]));
    T(2, c + 1) = (0.5 * (a[0][c] + a[1][c]) - c1[c]) + (0.5 * (e[0][c] + e[1][c]) - c2[c]);
    mid[c] = 0.5 * (c1[c] + c2[c]);
  }
  double r[3];
  zk_ideal::user_reference(model, element, mid, r);
  for (int c = 0; c < 3; ++c) T(3, c + 1) = r[c];
  ZKElementTransform<3, 3, 3, 3>::calculate_coords_transf_matrix(T);
  X.zero();
  for (int j = 1; j <= n / 2 && j <= X.columns(); ++j) {
    double p[3], q[3];
    point(face1(n, j), p);
    point(face2(n, j), q);
    // Only the two in-plane coordinates are kept; the position along the normal is not stored.
    for (int i = 1; i <= 2 && i <= X.rows(); ++i) {
      double s = 0.0;
      for (int c = 0; c < 3; ++c) s += T(i, c + 1) * 0.5 * (p[c] + q[c]);
      X(i, j) = s;
    }
  }
  for (int i = 1; i <= 3 && i <= dof_T.rows(); ++i)
    for (int k = 1; k <= 3 && k <= dof_T.columns(); ++k) dof_T(i, k) = T(i, k);
}

int ZKIsoIdealisation<GAP_3D>::calculate_aver_elem_G2L_node_transf_matrix(ZKElement* element, int, RM&, RM& T) {
  zk_ideal::aver_g2l_record(element, g2l_record_position, T.rows(), T.columns()) = T;
  return 1;
}

void ZKIsoIdealisation<GAP_3D>::get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RM& dof_T,
                                                         RCV& node_work, RCV& u, ZKElementType*) {
  u.zero();
  for (int i = 1; i <= element->incidences.GetSize() && 3 * i <= u.rows(); ++i) {
    const int node = static_cast<int>(element->incidences(i));
    gv.get_values_at_node(node, node_work, 1, 1, 0xFFFFFFFFu);
    // Components that node_work lacks count as zero, so the rotation below can read three values
    // in every case.
    double v[3];
    for (int c = 0; c < 3; ++c) v[c] = c < node_work.rows() ? node_work(c + 1) : 0.0;
    for (int k = 1; k <= 3; ++k) {
      double s = v[k - 1];
      if (element->get_local_dofs(i) == 0) s = dof_T(k, 1) * v[0] + dof_T(k, 2) * v[1] + dof_T(k, 3) * v[2];
      u(3 * (i - 1) + k) = s;
    }
  }
}

void ZKIsoIdealisation<GAP_3D>::get_masked_local_elem_variables(ZKGlobalVector&, ZKElement*, unsigned, unsigned, RM&,
                                                                RCV&, RCV&, ZKElementType*) {
  zk_ideal::raise_assertion(__LINE__, "Sources/Include/ZKIsoIdealisation/get_local_elem_variables(GAP_3D)", "0");
}
