// Rotation coupling of an embedded nonlinear 1D beam node: its three rotations are
// written as the solid's relative displacements at points placed around the node in its
// section (top and bottom along V_t, right and left along V_s).
//
// With v_r = v_s x v_t, Delta_t = u(top) - u(bottom) over the distance Z h and
// Delta_s = u(right) - u(left) over Z b, the rotation about v_s is v_r . Delta_t / (Z h),
// about v_t it is -v_r . Delta_s / (Z b), and about the axis the mean of
// -v_s . Delta_t / (Z h) and v_t . Delta_s / (Z b):
//   theta_i = sum_j A_ij Delta_t,j + B_ij Delta_s,j,
//   A_ij = (s_i r_j - r_i s_j / 2) / (Z h),  B_ij = (r_i t_j / 2 - t_i r_j) / (Z b).
#include <algorithm>
#include <cmath>
#include <vector>

#include "ZKElements/ZKBeamNL_1D.h"
#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKRotationTies.h"
#include "ZKSupport/ZKBeam1DToSolid.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

using namespace zk_rotation_ties;

int ZKBeamNL_1D::fix_rotations(ZKObject* support_object, ZKElementGroup* group, ZKElement* element, int local_node,
                               unsigned, RCV&, RCV&, RCV&, int, double x, double y, double z, double,
                               int translations_free, ZKLhsBC* r4, ZKLhsBC* r5, ZKLhsBC* r6) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  auto* support = dynamic_cast<ZKEmbeddedToSolid*>(support_object);
  if (support == nullptr || group == nullptr || element == nullptr) throw_zk(ZKException, 303, "0");
  const int V = support->rotation_arms;
  ZKBeam1DGeometry* g = beam_geometry(model, group, element->label(model, group));
  const int m = std::min({element->incidences.GetSize(), static_cast<int>(nodes_n), 3});
  if (local_node < 1 || local_node > m) throw_zk(ZKException, 303, "0");
  RMO X(3, m), Vt(m, 3), Vs(m, 3), dh_work;
  RCVO a(m), b(m);
  RRV point_work;
  RM none;
  calculate_elem_local_coords_and_transf_matrices(element, m, X, none, none);
  calculate_vs_vt(1, nullptr, X, g, dh_work, point_work, m, element, nullptr, Vt, Vs, nullptr, nullptr, a, b);
  if (V <= 0) return 0;
  const double h = a(local_node), w = b(local_node);
  double t[3], s[3], r[3];
  for (int c = 0; c < 3; ++c) t[c] = Vt(local_node, c + 1), s[c] = Vs(local_node, c + 1);
  r[0] = s[1] * t[2] - s[2] * t[1];
  r[1] = s[2] * t[0] - s[0] * t[2];
  r[2] = s[0] * t[1] - s[1] * t[0];
  const int slave = static_cast<int>(element->incidences(local_node));

  AO_UM<ZKLhsBC, ZKLhsBC&>& table = model->supports;
  ZKLhsBC* given[3] = {r4, r5, r6};
  int position[3];
  for (int k = 0; k < 3; ++k) position[k] = position_of(table, given[k]);
  // The node's own translation j: its dof, or the terms of its generated record.
  std::vector<Term> own[3];
  int first_rotation = table.GetSize() + 1;
  for (int k = 0; k < 3; ++k)
    if (position[k] > 0) first_rotation = std::min(first_rotation, position[k]);
  for (int j = 1; j <= 3; ++j) {
    const bool free = translations_free != 0 || (support->skip_dofs_mask & (1u << (j - 1))) != 0u;
    bool found = false;
    for (int q = first_rotation - 1; q >= 1 && !free && !found; --q) {
      const ZKLhsBC& rec = table(q);
      if (rec.number_of_slaves() != 1 || static_cast<int>(rec.slave_nodes(1)) != slave || rec.slave_dofs(1) != j)
        continue;
      for (int e = 1; e <= rec.number_of_masters(); ++e)
        own[j - 1].push_back({static_cast<int>(rec.master_nodes(e)), rec.master_dofs(e), rec.master_coefficients(e)});
      found = true;
    }
    if (!found) own[j - 1].push_back({slave, j, 1.0});
  }

  const double P[3] = {x, y, z};
  RCV point(3), xs, ys, zs, coeffs;
  ZKLhsBC scratch;
  const unsigned excluded = support->fix_rotation_flags;
  for (int arm = 1; arm <= V; ++arm) {
    const double Z = static_cast<double>(arm) / V;
    double A[3][3], B[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        A[i][j] = (s[i] * r[j] - r[i] * s[j] / 2.0) / (Z * h);
        B[i][j] = (r[i] * t[j] / 2.0 - t[i] * r[j]) / (Z * w);
      }
    std::vector<Term> terms[3];
    struct Pair {
      const double* direction;
      double size;
      double (*M)[3];
      unsigned exclude_plus, exclude_minus;
    };
    const Pair pairs[2] = {{t, h, A, 1u, 2u}, {s, w, B, 4u, 8u}};
    for (const Pair& pair : pairs) {
      std::vector<Term> pair_terms[3];
      int missing_sign = 0;
      int missing = 0;
      for (int sign : {1, -1}) {
        const bool out = (excluded & (sign > 0 ? pair.exclude_plus : pair.exclude_minus)) != 0u;
        bool found = false;
        if (!out) {
          for (int c = 0; c < 3; ++c) point(c + 1) = P[c] + sign * (Z * pair.size / 2.0) * pair.direction[c];
          ZKElement* host = nullptr;
          found = support->calculate_master_node_coefficients_to_fix_rotations(point, xs, ys, zs, coeffs, host) != 0;
        }
        if (!found) {
          ++missing;
          missing_sign = sign;
          continue;
        }
        const int count = xs.rows();
        for (int j = 1; j <= 3; ++j) {
          ZKMasterSlaveNodes::add_generated_lhs_bc(support->id, static_cast<int>(support->load_case), slave, 4, j,
                                                   &support->current_masters, count, coeffs, 0.0, &scratch,
                                                   &support->dof_map, 1.0, 1, nullptr);
          for (int e = 1; e <= scratch.number_of_masters(); ++e)
            for (int k = 0; k < 3; ++k)
              pair_terms[k].push_back({static_cast<int>(scratch.master_nodes(e)), scratch.master_dofs(e),
                                       sign * pair.M[k][j - 1] * scratch.master_coefficients(e)});
        }
      }
      if (missing == 2) return 0;
      if (missing == 1) {
        // Half the distance: the node itself stands for the missing point.
        for (auto& list : pair_terms)
          for (Term& term : list) term.c *= 2.0;
        for (int j = 1; j <= 3; ++j)
          for (const Term& u : own[j - 1])
            for (int k = 0; k < 3; ++k)
              pair_terms[k].push_back({u.node, u.dof, 2.0 * missing_sign * pair.M[k][j - 1] * u.c});
      }
      for (int k = 0; k < 3; ++k) terms[k].insert(terms[k].end(), pair_terms[k].begin(), pair_terms[k].end());
    }
    for (int k = 0; k < 3; ++k) {
      if (given[k] != nullptr) write_arm(table, given[k], position[k], arm, slave, 4 + k, terms[k]);
    }
  }
  return 1;
}
