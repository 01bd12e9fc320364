// The plane-stress concrete's tangent and secant matrices: isotropic before cracking,
// orthotropic in the crack or principal axes turned into x-y afterwards.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "ZKMaterial/ZKElastIsotropic/ZKTarno/ZKTARNOMaterial.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKException.h"

namespace {

// Builds the 3 x 3 stiffness of a point either as a tangent, by running evaluate again at the
// committed strain, or as a secant, straight from the stored moduli. Both use dmat before cracking
// and dmatcr after it. The tangent works on a copy of the history and the secant on a copy of
// redg, so asking for a matrix does not advance the material.
typedef ZKTarnoAttr H;

ZKTARNOMaterialState& concrete_state(ZKMaterPoint& point) {
  auto* state = dynamic_cast<ZKTARNOMaterialState*>(static_cast<ZKMaterState*>(point.state));
  if (state == nullptr) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0");
  return *state;
}

}  // namespace

void ZKTARNOMaterial::dmat(double e, double nu, RM& D) const {
  D.resize(3, 3);
  D.zero();
  D(1, 1) = D(2, 2) = e / (1.0 - nu * nu);
  D(1, 2) = D(2, 1) = nu * e / (1.0 - nu * nu);
  D(3, 3) = e / (2.0 + 2.0 * nu);
}

// kind 1 takes the shear modulus g as given; kind 2 uses (e1 + e2) / 4, capped by g for fixed
// cracks. Two equal moduli e give e / 2, the shear modulus for zero Poisson's ratio.
void ZKTARNOMaterial::dmatcr(double e1, double e2, double nu, RM& D, double c2, double s2, double cs, double g,
                             int fixed, int kind) const {
  double a = g;
  if (kind == 2) {
    a = (e1 + e2) / 4.0;
    if (fixed != 0) a = std::min(g, a);
  } else if (kind != 1) {
    std::cerr << " Error in DmatCr (TARNO model) /n/n";
    throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0");
  }
  D.resize(3, 3);
  D.zero();
  const double emax = std::max(e1, e2), emin = std::min(e1, e2);
  if (emax < 1e-12) return;
  const double q = 1.0 - nu * nu * emin / emax;
  // These vectors turn x-y strain into the strain along direction 1, along direction 2 and the
  // shear between them. Using them on both sides keeps D symmetric.
  const double n[3] = {c2, s2, cs}, t[3] = {s2, c2, -cs}, m[3] = {-2.0 * cs, 2.0 * cs, c2 - s2};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      D(i + 1, j + 1) = (e1 / q) * n[i] * n[j] + (e2 / q) * t[i] * t[j] + (nu * emin / q) * (n[i] * t[j] + t[i] * n[j]) +
                        a * m[i] * m[j];
}

void ZKTARNOMaterial::tangent_stiff(ZKMaterPoint& point, RM& D) {
  ZKTARNOMaterialState& state = concrete_state(point);
  Evaluation v;
  for (int i = 1; i <= ZKTarnoAttr::kSize; ++i) v.h[i] = state.history()(i);
  band_sizes(point, v.h[H::ANGLE], v.L1, v.L2);
  for (int i = 0; i < 3; ++i) v.eps[i] = state.eps()(i + 1);
  evaluate(v);
  if (v.h[H::NCR] == 0.0) {
    dmat(v.et2, PC(2), D);
    return;
  }
  const double E = PC(1);
  double G = v.gt;
  if (v.principal_path) {
    G = (v.h[H::Y1] + v.h[H::Y2]) / 4.0;
    // This modulus keeps the principal axes of stress and strain together as they rotate. Nearly
    // equal strains would divide by zero, hence the average above.
    if (std::fabs(v.e1 - v.e2) >= 1e-6) G = std::max((v.s1 - v.s2_) / (2.0 * (v.e1 - v.e2)), 0.01 * E);
  }
  dmatcr(v.et1, v.et2, PC(2), D, v.c2, v.s2, v.cs, G, PC(19) == 0.0 ? 1 : 0, 2);
}

void ZKTARNOMaterial::secant_stiff(ZKMaterPoint& point, RM& D) {
  ZKTarnoAttr& h = concrete_state(point).history();
  if (h(H::NCR) <= 0.0) {
    dmat(h(H::Y2), PC(2), D);
    return;
  }
  const double theta = h(H::ANGLE), co = std::cos(theta), si = std::sin(theta);
  const double c2 = co * co, s2 = si * si, cs = co * si;
  const double eps[3] = {h(H::EPS), h(H::EPS + 1), h(H::EPS + 2)};
  double local[3];
  tran(1, c2, s2, cs, eps, local);
  // shearn lowers redg, so it gets a local copy.
  double tau = 0.0, gs = 0.0, gt = 0.0, redg = h(H::REDG);
  shearn(local[0], local[2], PC(4), residual_modulus(), tau, gs, gt, redg);
  dmatcr(h(H::Y1), h(H::Y2), PC(2), D, c2, s2, cs, gs, 1, 1);
}
