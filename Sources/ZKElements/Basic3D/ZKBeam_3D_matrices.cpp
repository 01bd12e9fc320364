// The 3D beam's closed-form local matrices: elastic stiffness of the four beam theories
// (Timoshenko on a Winkler-Pasternak foundation, Mindlin, Kirchhoff, Timoshenko with CSF),
// geometric stiffness from the axial force, consistent mass with rotary inertia.
// Local dofs: node 1 has 1-6, node 2 has 7-12, each u, v, w, θx, θy, θz; the x-y plane
// is 2, 6, 8, 12 and the x-z plane 3, 5, 9, 11.
#include <cmath>

#include "ZKElements/ZKBeam_3D.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKUtils/ZKException.h"

namespace {

// Turns section and material values into 12 by 12 element matrices, mostly by computing six
// coefficients for each bending plane and spreading them over the plane's four dofs through a
// fixed sign table; the Mindlin case writes its entries directly. Axial and torsion terms touch
// other dofs and are assigned on their own. Linear stiffness and mass clear their matrix first,
// while geometric stiffness normally adds to the matrix it is given, so it has to follow the
// linear one.
constexpr double kTiny = 1e-10;

// The x-y plane coefficients b1..b6 into K (table of the Timoshenko formulation).
void place_xy(RM& K, const double* b, double scale = 1.0) {
  // The table supplies the signs: b[1] goes negated into K(2, 8), b[3] as it is into K(2, 12) but
  // negated into K(6, 8). Values are added, so K must be cleared, or hold what they belong on top
  // of, before the call.
  const int r[4] = {2, 6, 8, 12};
  const double t[4][4] = {{b[0], b[2], -b[1], b[3]},
                          {b[2], b[4], -b[3], b[5]},
                          {-b[1], -b[3], b[0], -b[2]},
                          {b[3], b[5], -b[2], b[4]}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) K(r[i], r[j]) += scale * t[i][j];
}

// The x-z plane coefficients a1..a6 into K.
void place_xz(RM& K, const double* a, double scale = 1.0) {
  // The terms coupling deflection and rotation have the opposite sign to the x-y plane, since a
  // positive θy turns the member's axis towards negative z but a positive θz turns it towards
  // positive y: K(3, 5) is -a[2] where K(2, 6) is b[2].
  const int r[4] = {3, 5, 9, 11};
  const double t[4][4] = {{a[0], -a[2], -a[1], -a[3]},
                          {-a[2], a[4], a[3], a[5]},
                          {-a[1], a[3], a[0], a[2]},
                          {-a[3], a[5], a[2], a[4]}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) K(r[i], r[j]) += scale * t[i][j];
}

// κ is a divisor in β, so a section without one counts with its full area in shear.
double effective_kappa(double kappa) { return std::fabs(kappa) <= kTiny ? 1.0 : kappa; }

}  // namespace

// β weighs bending against shear stiffness. With E I = 1, L = 1, κ G A = 12 and neither foundation
// nor axial force, β = 0.5 and a = 0.5, which gives e1 = e2 = 6, e3 = e4 = 3, e5 = 2.5 and e6 =
// 0.5. At β = 0 they would be 12, 6, 4 and 2.
void ZKBeam_3D::calculate_linear_stiff_yz_constants(double L, double E, double G, double I, double A, double kappa,
                                                    double N, double k, double p, double& e1, double& e2,
                                                    double& e3, double& e4, double& e5, double& e6,
                                                    unsigned request) {
  if ((request & ELEMENT_STABILITY) != 0 && linearity != ZK_ELTYPE_LINEAR)
    throw_zk(ZKException, 303, "!(request & ELEMENT_STABILITY && nonlin_geometry)");
  e1 = e2 = e3 = e4 = e5 = e6 = 0.0;
  // Leaves before β is formed, which would be 0 / 0 with E and G both zero.
  if (std::fabs(E) <= kTiny) return;
  const double kp = effective_kappa(kappa);
  const double beta = 6.0 * E * I / (kp * G * A * L * L);
  const double a = E * I / (1.0 + 2.0 * beta);
  const double m = 1.0 / ((1.0 + 2.0 * beta) * (1.0 + 2.0 * beta));
  // W carries the Winkler term; R carries the axial force and the Pasternak term, which act alike.
  // Under a rigid shift the W parts of e1 and e2 add up to (1 + 2β)² / 2, which m cancels, so each
  // node takes k L / 2 whatever β is; at β = 0 this is 13/35 + 9/70 = 1/2.
  const double W = k * L * L * L * L * m;
  const double R = (N + p) * L * L * m;
  const double s = beta * beta + beta;
  e5 = ((2.0 * beta + 4.0) * a + (s / 30.0 + 1.0 / 105.0) * W + (s / 3.0 + 2.0 / 15.0) * R) / L;
  e6 = (2.0 * (1.0 - beta) * a - (s / 30.0 + 1.0 / 140.0) * W - (s / 3.0 + 1.0 / 30.0) * R) / L;
  e3 = (6.0 * a + (11.0 * beta / 60.0 + beta * beta / 6.0 + 11.0 / 210.0) * W + R / 10.0) / (L * L);
  e4 = (6.0 * a - (3.0 * beta / 20.0 + beta * beta / 6.0 + 13.0 / 420.0) * W + R / 10.0) / (L * L);
  e1 = (12.0 * a + (4.0 * beta * beta / 3.0 + 7.0 * beta / 5.0 + 13.0 / 35.0) * W + (4.0 * s + 6.0 / 5.0) * R) /
       (L * L * L);
  e2 = (12.0 * a - (2.0 * beta * beta / 3.0 + 3.0 * beta / 5.0 + 9.0 / 70.0) * W + (4.0 * s + 6.0 / 5.0) * R) /
       (L * L * L);
}

void ZKBeam_3D::calculate_linear_stiff_x_constants(double L, double E, double A, double G, double It, double kx,
                                                   double& c1, double& c2, double& c3, double& c4) {
  c1 = c2 = c3 = c4 = 0.0;
  if (std::fabs(E) <= kTiny) return;
  // Half the axial foundation goes on each diagonal term and none on the coupling, so a rigid
  // shift u meets kx L u in all.
  c1 = E * A / L + kx * L / 2.0;
  c2 = -E * A / L;
  c3 = G * It / L;
  c4 = -G * It / L;
}

void ZKBeam_3D::calculate_linear_stiffness(double L, double G, double E, ZKBeamGeometry* geometry, double,
                                           RM& K, unsigned request, double k1, double k2, double k3) {
  K.zero();
  const double A = k1 * geometry->area, Iy = k2 * geometry->inertia_y, Iz = k3 * geometry->inertia_z;
  const double It = geometry->torsion_moment;
  const double ky = geometry->shear_coeff_y, kz = geometry->shear_coeff_z;
  const bool reduced = geometry->reduce_stiffness != 0;
  const double Eb = reduced ? geometry->reduce_coeff * E : E;
  const double Gb = reduced ? geometry->reduce_coeff * G : G;
  const double EA = E * A, By = Eb * Iy, Bz = Eb * Iz, GJ = Gb * (Iy + Iz);

  auto axial_and_torsion = [&](double ea, double gj) {
    K(1, 1) = K(7, 7) = ea / L;
    K(1, 7) = K(7, 1) = -ea / L;
    K(4, 4) = K(10, 10) = gj / L;
    K(4, 10) = K(10, 4) = -gj / L;
  };

  switch (geometry->beam_theory) {
    case ZKBeamGeometry::MINDLIN: {
      // Shear stiffness of each plane with the coefficient that pairs with its inertia
      // (κz with Iz in the x-y plane, κy with Iy in the x-z plane), so that K is symmetric.
      const double Sxy = kz * Gb * A, Sxz = ky * Gb * A;
      axial_and_torsion(EA, GJ);
      K(2, 2) = K(8, 8) = Sxy / L;
      K(2, 8) = K(8, 2) = -Sxy / L;
      K(2, 6) = K(6, 2) = K(2, 12) = K(12, 2) = Sxy / 2.0;
      K(6, 8) = K(8, 6) = K(8, 12) = K(12, 8) = -Sxy / 2.0;
      // Shear follows the mean of the end rotations: equal and opposite ones leave K(6, 6) - K(6,
      // 12) = 2 Bz / L, with no shear part. For Bz = 1, L = 1 and Sxy = 12 the plane's entries are
      // 12, 6, 4 and 2 in magnitude, the same as Kirchhoff's.
      K(6, 6) = K(12, 12) = Bz / L + Sxy * L / 4.0;
      K(6, 12) = K(12, 6) = Sxy * L / 4.0 - Bz / L;
      K(3, 3) = K(9, 9) = Sxz / L;
      K(3, 9) = K(9, 3) = -Sxz / L;
      K(3, 5) = K(5, 3) = K(3, 11) = K(11, 3) = -Sxz / 2.0;
      K(5, 9) = K(9, 5) = K(9, 11) = K(11, 9) = Sxz / 2.0;
      K(5, 5) = K(11, 11) = By / L + Sxz * L / 4.0;
      K(5, 11) = K(11, 5) = Sxz * L / 4.0 - By / L;
      return;
    }
    case ZKBeamGeometry::KIRCHHOFF: {
      axial_and_torsion(EA, GJ);
      const double b[6] = {12 * Bz / (L * L * L), 12 * Bz / (L * L * L), 6 * Bz / (L * L), 6 * Bz / (L * L),
                           4 * Bz / L,            2 * Bz / L};
      const double a[6] = {12 * By / (L * L * L), 12 * By / (L * L * L), 6 * By / (L * L), 6 * By / (L * L),
                           4 * By / L,            2 * By / L};
      place_xy(K, b);
      place_xz(K, a);
      return;
    }
    case ZKBeamGeometry::TIMOSHENKO_CSF: {
      axial_and_torsion(EA, GJ);
      // One shear stiffness from the mean of κy and κz serves both planes, which then differ only
      // in B.
      const double S = (ky + kz) / 2.0 * Gb * A;
      auto plane = [&](double B, double* c) {
        const double Dd = 12.0 * B - S * L * L;
        const double D2 = Dd * Dd;
        const double q = 12.0 * B + S * L * L;
        c[0] = 12.0 * S * B * q / (L * D2);
        c[1] = c[0];
        c[2] = 6.0 * S * B * q / D2;
        c[3] = c[2];
        c[4] = 4.0 * B * (3.0 * S * L * L * B + S * S * L * L * L * L + 36.0 * B * B) / (L * D2);
        c[5] = -2.0 * B * (72.0 * B * B - S * S * L * L * L * L - 30.0 * S * L * L * B) / (L * D2);
      };
      double b[6], a[6];
      plane(Bz, b);
      plane(By, a);
      place_xy(K, b);
      place_xz(K, a);
      return;
    }
    default: {
      double a[6], b[6], c[4];
      const RCV& w = geometry->winkler_coeffs;
      const RCV& p = geometry->pasternak_coeffs;
      // Foundation vectors may be short or empty: an entry they lack counts as no foundation in
      // that direction.
      const double kx = w.rows() >= 1 ? w(1) : 0.0, kyw = w.rows() >= 2 ? w(2) : 0.0, kzw = w.rows() >= 3 ? w(3) : 0.0;
      const double py = p.rows() >= 2 ? p(2) : 0.0, pz = p.rows() >= 3 ? p(3) : 0.0;
      // N is passed as 0 because calculate_geometric_stiffness adds the axial force; giving it
      // here too would count it twice.
      calculate_linear_stiff_yz_constants(L, Eb, Gb, Iy, A, ky, 0.0, kyw, py, a[0], a[1], a[2], a[3], a[4], a[5],
                                          request);
      calculate_linear_stiff_yz_constants(L, Eb, Gb, Iz, A, kz, 0.0, kzw, pz, b[0], b[1], b[2], b[3], b[4], b[5],
                                          request);
      calculate_linear_stiff_x_constants(L, E, A, G, It, kx, c[0], c[1], c[2], c[3]);
      place_xy(K, b);
      place_xz(K, a);
      K(1, 1) = K(7, 7) = c[0];
      K(1, 7) = K(7, 1) = c[1];
      K(4, 4) = K(10, 10) = c[2];
      K(4, 10) = K(10, 4) = c[3];
      return;
    }
  }
}

// These are the R terms of calculate_linear_stiff_yz_constants with N alone, so a change to one
// set belongs in the other too. With β = 0, N = 1 and L = 1, g1 = 1.2, g3 = 0.1, g5 = 2/15 and g6
// = -1/30: a positive N stiffens the member.
void ZKBeam_3D::calculate_nonlinear_stiff_yz_constants(double L, double E, double G, double I, double A,
                                                       double kappa, double N, double, double, double& g1,
                                                       double& g2, double& g3, double& g4, double& g5, double& g6,
                                                       unsigned request) {
  g1 = g2 = g3 = g4 = g5 = g6 = 0.0;
  if ((request & ELEMENT_STABILITY) != 0 && linearity != ZK_ELTYPE_LINEAR)
    throw_zk(ZKException, 303, "!(request & ELEMENT_STABILITY && nonlin_geometry)");
  if (std::fabs(E) <= kTiny) return;
  const double kp = effective_kappa(kappa);
  const double beta = 6.0 * E * I / (kp * G * A * L * L);
  const double s = beta * beta + beta;
  const double Np = N * L * L / ((1.0 + 2.0 * beta) * (1.0 + 2.0 * beta));
  g5 = (beta * beta / 3.0 + beta / 3.0 + 2.0 / 15.0) * Np / L;
  g6 = -(beta * beta / 3.0 + beta / 3.0 + 1.0 / 30.0) * Np / L;
  g3 = g4 = Np / (10.0 * L * L);
  g1 = g2 = (4.0 * s + 6.0 / 5.0) * Np / (L * L * L);
}

void ZKBeam_3D::calculate_geometric_stiffness(double L, double G, double E, ZKBeamGeometry* geometry, double N,
                                              RM& K, unsigned request, double k1, double k2, double k3) {
  if (geometry->beam_theory != ZKBeamGeometry::TIMOSHENKO) return;
  // A stability request wants the geometric part alone; otherwise it goes on top of the elastic
  // stiffness already in K.
  if ((request & ELEMENT_STABILITY) != 0) K.zero();
  const bool reduced = geometry->reduce_stiffness != 0;
  // Reduced as in the elastic stiffness, so that β agrees between the two, provided the caller
  // passes the same k1, k2 and k3.
  const double Eb = reduced ? geometry->reduce_coeff * E : E;
  const double Gb = reduced ? geometry->reduce_coeff * G : G;
  const double A = k1 * geometry->area;
  double ga[6], gb[6];
  calculate_nonlinear_stiff_yz_constants(L, Eb, Gb, k2 * geometry->inertia_y, A, geometry->shear_coeff_y, N, 0.0,
                                         0.0, ga[0], ga[1], ga[2], ga[3], ga[4], ga[5], request);
  calculate_nonlinear_stiff_yz_constants(L, Eb, Gb, k3 * geometry->inertia_z, A, geometry->shear_coeff_z, N, 0.0,
                                         0.0, gb[0], gb[1], gb[2], gb[3], gb[4], gb[5], request);
  place_xy(K, gb);
  place_xz(K, ga);
}

void ZKBeam_3D::calculate_mass_yz_constants(double L, double E, double G, double I, double A, double kappa,
                                            double rho, double& d1, double& d2, double& d3, double& d4, double& d5,
                                            double& d6) {
  d1 = d2 = d3 = d4 = d5 = d6 = 0.0;
  if (std::fabs(E) <= kTiny) return;
  const double kp = effective_kappa(kappa);
  const double beta = 6.0 * E * I / (kp * G * A * L * L);
  const double s = beta * beta + beta;
  const double q = (1.0 + 2.0 * beta) * (1.0 + 2.0 * beta);
  // T is the inertia of translation and R that of the section's rotation. Under a rigid shift the
  // R parts of d1 and d2 cancel and the T parts leave ρ A L / 2 at each node, the sign table
  // having negated d2.
  const double T = rho * A * L * L * L * L / q;
  const double R = rho * I * L * L / q;
  d5 = ((1.0 / 105.0 + s / 30.0) * T + (2.0 / 15.0 + 4.0 * beta / 3.0 + 4.0 * beta * beta / 3.0) * R) / L;
  d6 = (-(1.0 / 140.0 + s / 30.0) * T + (2.0 * beta * beta / 3.0 - beta / 3.0 - 1.0 / 30.0) * R) / L;
  d3 = ((11.0 * beta / 60.0 + beta * beta / 6.0 + 11.0 / 210.0) * T - (beta - 1.0 / 10.0) * R) / (L * L);
  d4 = (-(3.0 * beta / 20.0 + beta * beta / 6.0 + 13.0 / 420.0) * T - (beta - 1.0 / 10.0) * R) / (L * L);
  d1 = ((7.0 * beta / 5.0 + 4.0 * beta * beta / 3.0 + 13.0 / 35.0) * T + (6.0 / 5.0) * R) / (L * L * L);
  d2 = (-(3.0 * beta / 5.0 + 2.0 * beta * beta / 3.0 + 9.0 / 70.0) * T + (6.0 / 5.0) * R) / (L * L * L);
}

void ZKBeam_3D::calculate_mass_x_constants(double L, double A, double rho, double polar, double& m1, double& m2,
                                           double& m3, double& m4) {
  // Linear shape functions give thirds on the diagonal and sixths beside it; 2 (1/3 + 1/6) = 1
  // keeps the whole mass.
  m1 = rho * A * L / 3.0;
  m2 = rho * A * L / 6.0;
  m3 = rho * polar * L / 3.0;
  m4 = rho * polar * L / 6.0;
}

void ZKBeam_3D::calculate_mass_matrix(double L, double G, double E, double rho, ZKBeamGeometry* geometry, RM& M) {
  M.zero();
  // A member without stiffness gets no mass at all, axial and torsional terms included.
  if (std::fabs(E) <= kTiny) return;
  const double A = geometry->area;
  double ma[6], mb[6], mx[4];
  calculate_mass_yz_constants(L, E, G, geometry->inertia_y, A, geometry->shear_coeff_y, rho, ma[0], ma[1], ma[2],
                              ma[3], ma[4], ma[5]);
  calculate_mass_yz_constants(L, E, G, geometry->inertia_z, A, geometry->shear_coeff_z, rho, mb[0], mb[1], mb[2],
                              mb[3], mb[4], mb[5]);
  place_xy(M, mb);
  place_xz(M, ma);
  calculate_mass_x_constants(L, A, rho, geometry->polar_moment, mx[0], mx[1], mx[2], mx[3]);
  M(1, 1) = M(7, 7) = mx[0];
  M(1, 7) = M(7, 1) = mx[1];
  M(4, 4) = M(10, 10) = mx[2];
  M(4, 10) = M(10, 4) = mx[3];
}
