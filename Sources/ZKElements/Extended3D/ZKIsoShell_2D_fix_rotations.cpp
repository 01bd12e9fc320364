// Rotations of a layered shell node tied to solids: the node's rotations alpha (about v1,
// dof 4) and beta (about v2, dof 5) are written as the solid's displacements at points on
// the node's normal, above and below it at y t / 2 for the arms y = i / n.
//
// With G = |v1|^2 |v2|^2 - (v1 . v2)^2, the least-squares solution of
// Delta u = z (beta v1 - alpha v2) over the distance t between the faces is
//   alpha = c_a . Delta u,  c_a = ((v1 . v2) v1 - |v1|^2 v2) / (G t),
//   beta  = c_b . Delta u,  c_b = (|v2|^2 v1 - (v1 . v2) v2) / (G t),
// so that an orthonormal frame gives c_a = -v2 / t and c_b = v1 / t.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ZKElements/ZKIsoShell_2D.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKIsoShell_2D_inline.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKRotationTies.h"
#include "ZKSupport/ZKBeam1DToSolid.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

using namespace zk_shell2d;

using namespace zk_rotation_ties;

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
int ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::fix_rotations(ZKObject* support_object, ZKElementGroup* group,
                                                                     ZKElement* element, int k, unsigned, RCV&, RCV&,
                                                                     RCV&, int, double x, double y, double z, double,
                                                                     int, ZKLhsBC* r4, ZKLhsBC* r5, ZKLhsBC*) {
  ZKFEModel* model = zk_ideal::current_model();
  auto* support = dynamic_cast<ZKEmbeddedToSolid*>(support_object);
  if (support == nullptr || group == nullptr || element == nullptr) throw_zk(ZKException, 303, "0");
  ZKLayeredShellGeometry* g = shell_geometry(model, group, element->label(model, group));
  // The frames of the boundary nodes only: the centre node leaves the decoration.
  Interp interpolation(*this);
  const unsigned decoration = Interp::get_decorated_type() & ~0x100u;
  interpolation.set_decorated_type(decoration);
  const int m = std::min({element->incidences.GetSize(), Nodes, 8, number_of_set_bits(decoration)});
  if (k < 1 || k > m) throw_zk(ZKException, 303, "0");
  RM X(3, m), v1(m, 3), v2(m, 3), vn(m, 3);
  RMO dh;
  dh.SetSize(m, 2);
  RRV point_work;
  calculate_elem_local_coords_and_transf_matrices(element, m, X, X, X);
  RCV thickness(m);
  calculate_a_value(g->thickness_eqn.GetString(), X, thickness);
  calculate_v1_v2(1, &interpolation, X, g, dh, point_work, m, element, nullptr, v1, v2, vn, nullptr, nullptr, nullptr);
  const int V = support->rotation_arms;
  if (V <= 0) return 0;
  const double t = thickness(k);
  double a[3], b[3], nrm[3];
  for (int c = 0; c < 3; ++c) a[c] = v1(k, c + 1), b[c] = v2(k, c + 1), nrm[c] = vn(k, c + 1);
  const double aa = a[0] * a[0] + a[1] * a[1] + a[2] * a[2], bb = b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
  const double ab = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  const double G = aa * bb - ab * ab;
  if (!(std::fabs(G * t) > 0.0)) throw_zk(ZKException, 303, "0");
  double ca[3], cb[3];
  for (int c = 0; c < 3; ++c) {
    ca[c] = (ab * a[c] - aa * b[c]) / (G * t);
    cb[c] = (bb * a[c] - ab * b[c]) / (G * t);
  }
  const int slave = static_cast<int>(element->incidences(k));
  AO_UM<ZKLhsBC, ZKLhsBC&>& table = model->supports;
  ZKLhsBC* given[2] = {r4, r5};
  int position[2];
  for (int r = 0; r < 2; ++r) position[r] = position_of(table, given[r]);
  const double P[3] = {x, y, z};
  const unsigned excluded = support->fix_rotation_flags;
  RCV point(3), xs, ys, zs, coeffs;
  ZKLhsBC scratch;
  bool last_found = false;
  for (int arm = 1; arm <= V; ++arm) {
    const double Y = static_cast<double>(arm) / V;
    std::vector<Term> terms[2];
    int found_points = 0, missing_sign = 0;
    bool ended = false;
    // The top point (+) unless FIX_ROTATION_BM, then the bottom (-) unless FIX_ROTATION_MT.
    for (int sign : {1, -1}) {
      if ((excluded & (sign > 0 ? 1u : 2u)) != 0u) {
        missing_sign = sign;
        continue;
      }
      for (int c = 0; c < 3; ++c) point(c + 1) = P[c] + sign * (0.5 * Y * t) * nrm[c];
      ZKElement* host = nullptr;
      last_found = support->calculate_master_node_coefficients_to_fix_rotations(point, xs, ys, zs, coeffs, host) != 0;
      if (!last_found) {
        ended = true;
        break;
      }
      ++found_points;
      const int count = xs.rows();
      for (int j = 1; j <= 3; ++j) {
        ZKMasterSlaveNodes::add_generated_lhs_bc(support->id, static_cast<int>(support->load_case), slave, 4, j,
                                                 &support->current_masters, count, coeffs, 0.0, &scratch,
                                                 &support->dof_map, 1.0, 1, nullptr);
        for (int e = 1; e <= scratch.number_of_masters(); ++e) {
          const int node = static_cast<int>(scratch.master_nodes(e)), dof = scratch.master_dofs(e);
          const double w = sign * scratch.master_coefficients(e) / Y;
          terms[0].push_back({node, dof, w * ca[j - 1]});
          terms[1].push_back({node, dof, w * cb[j - 1]});
        }
      }
    }
    if (ended || found_points == 0) break;
    if (found_points == 1) {
      // Half the distance: the node itself stands for the other point.
      for (auto& list : terms)
        for (Term& term : list) term.c *= 2.0;
      for (int j = 1; j <= 3; ++j) {
        terms[0].push_back({slave, j, 2.0 * missing_sign * ca[j - 1] / Y});
        terms[1].push_back({slave, j, 2.0 * missing_sign * cb[j - 1] / Y});
      }
    }
    for (int r = 0; r < 2; ++r) {
      if (given[r] != nullptr) write_arm(table, given[r], position[r], arm, slave, 4 + r, terms[r]);
    }
  }
  return last_found ? 1 : 0;
}

ZK_ISO_SHELL_2D_INSTANCES(ZK_ISO_SHELL_2D_INSTANTIATE)
