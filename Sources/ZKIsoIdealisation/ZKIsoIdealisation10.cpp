// The plane interface (GAP_2D): its frame, midpoints and element variables.
#include "ZKIsoIdealisation/ZKIsoIdealisation10.h"

#include <cmath>
#include <cstdlib>

#include "ZKElementTransform/ZKElementTransform.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"

// Builds the local frame of a plane interface element and uses it to turn global nodal values into
// local ones. The first axis follows the summed directions of the two faces; the midpoints of the
// node pairs are then projected onto the frame and tested for flatness. The same 2x2 rotation goes
// into dof_T, which the extraction of element variables reads, so the frame has to be built before
// that step.
void ZKIsoIdealisation<GAP_2D>::calculate_elem_local_coords_and_transf_matrices(ZKElement* element, int nodes, RM& X,
                                                                                 RM& T, RM& dof_T) {
  ZKFEModel* model = zk_ideal::current_model();
  // The sign of nodes plays no part here: 6 and -6 both give three pairs.
  const int pairs = std::abs(nodes) / 2;
  double P[5][2];
  for (int k = 1; k <= 4; ++k)
    for (int c = 0; c < 2; ++c) P[k][c] = zk_ideal::node_coord(model, element, k, c + 1);
  // The two faces' directions, each from its second corner to its first.
  T.zero();
  T(1, 1) = (P[1][0] - P[2][0]) + (P[4][0] - P[3][0]);
  T(1, 2) = (P[1][1] - P[2][1]) + (P[4][1] - P[3][1]);
  const double L = ZKElementTransform<2, 2, 2, 2>::calculate_coords_transf_matrix(T);
  X.zero();
  const double C[2] = {(P[1][0] + P[2][0] + P[3][0] + P[4][0]) / 4.0, (P[1][1] + P[2][1] + P[3][1] + P[4][1]) / 4.0};
  // Row 2 of T is zero until the transform call above, so the centre can be projected only after
  // it.
  const double normal_of_centre = T(2, 1) * C[0] + T(2, 2) * C[1];
  for (int j = 1; j <= pairs && j <= X.columns(); ++j) {
    double M[2];
    for (int c = 0; c < 2; ++c)
      M[c] = (zk_ideal::node_coord(model, element, face1(j), c + 1) +
              zk_ideal::node_coord(model, element, face2(j), c + 1)) /
             2.0;
    X(1, j) = T(1, 1) * M[0] + T(1, 2) * M[1];
    X(2, j) = T(2, 1) * M[0] + T(2, 2) * M[1];
    // The negated less-than also catches a NaN coordinate and L = 0. With L = 2, a midpoint must
    // lie less than 0.002 from the centre's normal coordinate.
    if (!(std::fabs(X(2, j) - normal_of_centre) < L / 1000.0))
      zk_ideal::raise_assertion(__LINE__,
                                "Sources/Include/ZKIsoIdealisation/calculate_elem_local_coords_and_transf_matrices(GAP_2D)",
                                "fabs(elem_centre_x-elem_centre_y)<(element_size/1000)");
  }
  for (int i = 1; i <= 2 && i <= dof_T.rows(); ++i)
    for (int k = 1; k <= 2 && k <= dof_T.columns(); ++k) dof_T(i, k) = T(i, k);
}

int ZKIsoIdealisation<GAP_2D>::calculate_aver_elem_G2L_node_transf_matrix(ZKElement* element, int, RM&, RM& T) {
  zk_ideal::aver_g2l_record(element, g2l_record_position, T.rows(), T.columns()) = T;
  return 1;
}

// Writes two entries for each node, so incidence 3 fills u(5) and u(6), and stops at the first
// node for which u has no room.
void ZKIsoIdealisation<GAP_2D>::get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RM& dof_T,
                                                         RCV& node_work, RCV& u, ZKElementType*) {
  u.zero();
  for (int i = 1; i <= element->incidences.GetSize() && 2 * i <= u.rows(); ++i) {
    const int node = static_cast<int>(element->incidences(i));
    gv.get_values_at_node(node, node_work, 1, 1, 0xFFFFFFFFu);
    const double v[2] = {node_work.rows() >= 1 ? node_work(1) : 0.0, node_work.rows() >= 2 ? node_work(2) : 0.0};
    // Values at a node with local dofs count as local already and go in unrotated; rotating them
    // would apply the frame twice.
    if (element->get_local_dofs(i) != 0) {
      u(2 * i - 1) = v[0], u(2 * i) = v[1];
    } else {
      u(2 * i - 1) = dof_T(1, 1) * v[0] + dof_T(1, 2) * v[1];
      u(2 * i) = dof_T(2, 1) * v[0] + dof_T(2, 2) * v[1];
    }
  }
}

void ZKIsoIdealisation<GAP_2D>::get_masked_local_elem_variables(ZKGlobalVector&, ZKElement*, unsigned, unsigned, RM&,
                                                                RCV&, RCV&, ZKElementType*) {
  zk_ideal::raise_assertion(__LINE__, "Sources/Include/ZKIsoIdealisation/get_local_elem_variables(GAP_2D)", "0");
}
