// The crack history of a point carried through a change of configuration F: the total and
// crack strains go with F^-1 (eps' = A eps A^T, A = F^-1), the crack normals of the record
// and the rows of the direction matrix turn with the rotation of F^-1's polar
// decomposition, and strengths, moduli, largest crack strains and status are kept.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKEngineInput.h"
#include "ZKRaised.h"

namespace {

typedef zk_test::NoModelTest FractRankineTransform;
typedef std::array<std::array<double, 3>, 3> M3;

FRS& state_of(ZKMaterPoint& point) { return *dynamic_cast<FRS*>(static_cast<ZKMaterState*>(point.state)); }

M3 rotation_z(double a) { return {{{std::cos(a), -std::sin(a), 0.0}, {std::sin(a), std::cos(a), 0.0}, {0, 0, 1.0}}}; }
M3 transposed(const M3& Q) {
  M3 T{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) T[i][j] = Q[j][i];
  return T;
}

// The engineering strain vector (xx, yy, zz, xy, yz, xz) of A e A^T.
std::vector<double> carried(const M3& A, const RCV& v) {
  const double e[3][3] = {{v(1), v(4) / 2, v(6) / 2}, {v(4) / 2, v(2), v(5) / 2}, {v(6) / 2, v(5) / 2, v(3)}};
  double r[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) r[i][j] += A[i][k] * e[k][l] * A[j][l];
  return {r[0][0], r[1][1], r[2][2], 2 * r[0][1], 2 * r[1][2], 2 * r[0][2]};
}

// A point pulled along (cos 30, sin 30) in the plane until it has cracked.
void crack_at_30_degrees(const FR_Hordijk& m, ZKMaterPoint& point) {
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  for (int k = 0; k < 30; ++k) {
    RCV d(6), sig(6);
    const double e = 1e-5;
    d(1) = e * c * c, d(2) = e * s * s, d(4) = 2 * e * c * s;
    m.calculate_response(d, ZKMaterial::UPDATE_STATE, point, sig);
  }
}

TEST_F(FractRankineTransform, CarriesStrainsAndTurnsCrackNormalsWithTheRotationOfTheInverse) {
  const double a = 0.4;
  struct Case {
    const char* name;
    std::vector<std::vector<double>> F;  // the configuration change, m x m
    M3 A, R;                             // F^-1 padded, and its rotation
  };
  const M3 I = rotation_z(0.0);
  const M3 stretch_inverse = {{{0.5, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const M3 Q = rotation_z(a);
  const Case cases[] = {
      {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, I, I},
      {"rotation", {{Q[0][0], Q[0][1], 0}, {Q[1][0], Q[1][1], 0}, {0, 0, 1}}, transposed(Q), transposed(Q)},
      {"rotation in the plane", {{Q[0][0], Q[0][1]}, {Q[1][0], Q[1][1]}}, transposed(Q), transposed(Q)},
      {"stretch along x", {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}, stretch_inverse, I},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FR_Hordijk m;
    for (auto [name, value] : {std::pair<const char*, double>{"E", 30000.0}, {"MU", 0.0}, {"FT", 3.0}, {"GF", 1e-4}})
      m.set_parameter(name, value);
    m.calculate_elast_stiff();
    m.calculate_elast_compl();
    ZKSimpleMaterPoint point(m, 0.1);
    crack_at_30_degrees(m, point);
    FRS& st = state_of(point);
    ASSERT_EQ(st.crack_attributes().number_of_cracks, 1);
    const FRS before(st);
    FRS& b = const_cast<FRS&>(before);
    const int n = static_cast<int>(c.F.size());
    RMD F(n, n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) F(i, j) = c.F[i - 1][j - 1];
    m.transform_state(F, point);

    const std::vector<double> eps = carried(c.A, b.eps()), ef = carried(c.A, b.fracture_strain());
    for (int i = 1; i <= 6; ++i) {
      EXPECT_NEAR(st.eps()(i), eps[i - 1], 1e-14) << i;
      EXPECT_NEAR(st.fracture_strain()(i), ef[i - 1], 1e-14) << i;
    }
    // The crack normal of the record and each row of the direction matrix: R n.
    ZKCrackAttr& cracks = st.crack_attributes();
    for (int i = 1; i <= 3; ++i) {
      double r = 0.0;
      for (int j = 1; j <= 3; ++j) r += c.R[i - 1][j - 1] * b.crack_attributes().at(1, j);
      EXPECT_NEAR(cracks.at(1, i), r, 1e-12) << i;
      for (int row = 1; row <= 3; ++row) {
        double t = 0.0;
        for (int j = 1; j <= 3; ++j) t += c.R[i - 1][j - 1] * b.transformation()(row, j);
        EXPECT_NEAR(st.transformation()(row, i), t, 1e-12) << row << "," << i;
      }
    }
    // The rest of the crack block and the history stay.
    for (int p = 4; p <= cracks.block(); ++p) EXPECT_EQ(cracks.at(1, p), b.crack_attributes().at(1, p)) << p;
    for (int i = 1; i <= 6; ++i) {
      EXPECT_EQ(st.strength()(i), b.strength()(i));
      EXPECT_EQ(st.moduli()(i), b.moduli()(i));
    }
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(st.status()(i), b.status()(i));
      EXPECT_EQ(st.max_fract_strain()(i), b.max_fract_strain()(i));
    }
  }
}

TEST_F(FractRankineTransform, RefusesAConfigurationLargerThanThreeByThree) {
  FR_Hordijk m;
  ZKSimpleMaterPoint point(m, 0.1);
  RMD F(4, 4);
  for (int i = 1; i <= 4; ++i) F(i, i) = 1.0;
  const zk_test::Raised r = zk_test::raised_by([&] { m.transform_state(F, point); });
  EXPECT_GE(r.number, 0) << "nothing raised";
  // The state is left as it was.
  EXPECT_EQ(state_of(point).transformation()(1, 1), 1.0);
}

// A new point is intact in every direction: strengths ft (shear components too), normal
// cracking moduli ft / 1e-10, shear moduli those times SHEAR_FACTOR, largest crack strains
// 1e-10, the direction matrix the identity, no crack, performance index 0.
TEST_F(FractRankineTransform, ANewPointIsIntactWithTheFirstCrackStrainAndShearFactor) {
  const double ft = 3.0;
  for (const double shear : {20.0, 0.5, 0.0}) {
    SCOPED_TRACE(shear);
    FR_Hordijk m;
    for (auto [name, value] :
         {std::pair<const char*, double>{"E", 30000.0}, {"MU", 0.0}, {"FT", ft}, {"GF", 1e-4}, {"SHEAR_FACTOR", shear}})
      m.set_parameter(name, value);
    m.calculate_elast_stiff();
    m.calculate_elast_compl();
    ZKSimpleMaterPoint point(m, 0.1);
    FRS& st = state_of(point);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(st.status()(i), ZK_FR_INTACT) << i;
      EXPECT_DOUBLE_EQ(st.max_fract_strain()(i), 1e-10) << i;
      EXPECT_DOUBLE_EQ(st.moduli()(i), ft * 1e10) << i;
      EXPECT_DOUBLE_EQ(st.moduli()(i + 3), ft * 1e10 * shear) << i + 3;
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(st.transformation()(i, j), i == j ? 1.0 : 0.0);
    }
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(st.strength()(i), ft) << i;
    EXPECT_EQ(st.crack_attributes().number_of_cracks, 0);
    EXPECT_EQ(st.performance(), 0.0);
  }
}

}  // namespace
