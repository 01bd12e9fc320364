// What every element family does at one integration point once its kinematics are known:
// the material's answer through the element state, the point's part of the internal
// forces, of the tangent stiffness (with the geometric term of nonlinear types) and the
// material data the mass and the initial strains need. The families (isoparametric
// solids, plane elements and trusses, gaps, beam-bricks, layered and solid shells) keep
// their own point sets, strain matrices and frames and hand them over in a Point.
#pragma once

#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"

namespace zk_point {

// The scratch of one point. B the linear strain matrix, tau the stresses in the element's
// strain components, D their material matrix; Bnl (with the stress matrix ttau and the
// product TB) only for nonlinear types. With a point frame G (local strains G eps), the
// material answers in the frame (eps_l, deps_l, sig_l, Dl) and D = G^T Dl G through Ds.
struct Point {
  RM* B = nullptr;
  RM* Bnl = nullptr;
  RM* ttau = nullptr;
  RM* TB = nullptr;
  RCV* tau = nullptr;
  RM* D = nullptr;
  RM* DB = nullptr;
  RM* Kip = nullptr;
  RCV* Fip = nullptr;
  RM* G = nullptr;
  RM* Dl = nullptr;
  RM* Ds = nullptr;
  RCV* eps_l = nullptr;
  RCV* sig_l = nullptr;
};

// The linear part of the strain vector (xx, yy, zz, xy, yz, xz with engineering shears)
// of the displacement gradient G (g_mi = du_m/dx_i in row order).
inline void linear_strains(const RCV& G, RCV& eps) {
  auto g = [&](int m, int i) { return G(3 * (m - 1) + i); };
  eps(1) = g(1, 1), eps(2) = g(2, 2), eps(3) = g(3, 3);
  eps(4) = g(1, 2) + g(2, 1), eps(5) = g(2, 3) + g(3, 2), eps(6) = g(1, 3) + g(3, 1);
}

// The material data of point ip (a point not made yet reads the material's defaults).
inline ZKMaterPoint& mater_point(ZKElementState* state, int ip) {
  thread_local ZKMaterPoint no_point;
  ZKMaterPoint* point = state != nullptr ? state->get_mater_point(ip) : nullptr;
  return point != nullptr ? *point : no_point;
}

inline double weight_density(ZKElementState* state, ZKMaterial& material, int ip) {
  return material.get_weight_density(mater_point(state, ip));
}

inline double expansion_coeff(ZKElementState* state, ZKMaterial& material, int ip) {
  return material.get_expansion_coeff(mater_point(state, ip));
}

// The stresses of the strains eps (and the initial strains deps, in the frame when the
// point has one): tau in the element's components. adjust(sig) sees the stresses as the
// material gave them, before they leave the frame (the shear reductions).
template <class Adjust>
void respond(ZKElementState& state, ZKMaterial& material, int ip, const Point& p, RCV& eps, RCV& deps,
             ZKMaterial::UpdateFlag update, Adjust&& adjust) {
  if (p.G == nullptr) {
    state.calculate_response(material, ip, eps, deps, update, *p.tau, 1, 0);
    adjust(*p.tau);
    return;
  }
  multiplication(*p.G, eps, *p.eps_l);
  state.calculate_response(material, ip, *p.eps_l, deps, update, *p.sig_l, 1, 0);
  adjust(*p.sig_l);
  transp_multiplication(*p.G, *p.sig_l, *p.tau);
}

inline void respond(ZKElementState& state, ZKMaterial& material, int ip, const Point& p, RCV& eps, RCV& deps,
                    ZKMaterial::UpdateFlag update) {
  respond(state, material, ip, p, eps, deps, update, [](RCV&) {});
}

// F += w B^T tau.
inline void add_forces(const Point& p, double w, RCV& F) {
  transp_multiplication(*p.B, *p.tau, *p.Fip);
  for (int i = 1; i <= F.rows(); ++i) F(i) += w * (*p.Fip)(i);
}

// K += w (B^T D B + Bnl^T ttau Bnl) of the material matrix the point holds (in D, or in
// Dl when it has a frame).
inline void add_stiffness(const Point& p, double w, RM& K) {
  if (p.G != nullptr) {
    multiplication(*p.Dl, *p.G, *p.Ds);
    transp_multiplication(*p.G, *p.Ds, *p.D);
  }
  multiplication(*p.D, *p.B, *p.DB);
  transp_multiplication(*p.B, *p.DB, *p.Kip);
  if (p.Bnl != nullptr) {
    multiplication(*p.ttau, *p.Bnl, *p.TB);
    add_transp_multiplication(*p.Bnl, *p.TB, *p.Kip);
  }
  for (int c = 1; c <= K.columns(); ++c)
    for (int i = 1; i <= K.rows(); ++i) K(i, c) += w * (*p.Kip)(i, c);
}

// The material's tangent of the point of the model's stiffness kind (its solution flags
// masked with 0xC000) into the point's stiffness; adjust(D) sees it before it is used.
template <class Adjust>
void add_material_stiffness(ZKElementState& state, ZKMaterial& material, int ip, unsigned kind, const Point& p,
                            double w, RM& K, Adjust&& adjust) {
  RM& D = p.G != nullptr ? *p.Dl : *p.D;
  state.predictor_stiff(ip, material, D, kind);
  adjust(D);
  add_stiffness(p, w, K);
}

inline void add_material_stiffness(ZKElementState& state, ZKMaterial& material, int ip, unsigned kind,
                                   const Point& p, double w, RM& K) {
  add_material_stiffness(state, material, ip, kind, p, w, K, [](RM&) {});
}

// The deformation gradient F (global) as it acts between two frames given as rows: from
// the one in which a point's stresses were formed to the one in which the next step reads
// them, next F frame^T. A state kept in a frame that turns with the element is turned by
// this, not by F itself, which would turn it a second time.
inline void between_frames(const RM& F, const RM& frame, const RM& next, RM& out) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      double v = 0.0;
      for (int k = 1; k <= 3; ++k)
        for (int l = 1; l <= 3; ++l) v += next(i, k) * F(k, l) * frame(j, l);
      out(i, j) = v;
    }
}

// A committed nonlinear point turns its kept state with the step: by F itself when its
// stresses are kept in global components, by F between the frames (rows) of the start
// and of the end of the step when they are kept in a frame that turns with the element.
inline void turn_state(ZKElementState& state, ZKMaterial& material, int ip, const RM& F, const RM* frame = nullptr,
                       const RM* next = nullptr) {
  if (frame == nullptr || next == nullptr) {
    state.transform_state(ip, material, F);
    return;
  }
  thread_local RMO turned(3, 3);
  between_frames(F, *frame, *next, turned);
  state.transform_state(ip, material, turned);
}

}  // namespace zk_point
