// The material matrix of a beam point, D = Teps' Dloc Teps: the points of one station
// share the D of a bit-equal Dloc, and any change of Dloc, a new station or a caller that
// does not share forms it again, equal bit for bit to the general products.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "../../Sources/ZKElements/Extended3D/ZKBeamPointDriver.h"
#include "ZKElements/ZKBeamNL_1D.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"

namespace {

constexpr double kMark = 12345.0;  // left in D to see whether it was formed again

class BeamPointMaterialMatrix : public ::testing::Test {
 protected:
  RMO matrices[ZKBeamNL_1D::HINT_COUNT];
  RCVO vectors[ZKBeamNL_1D::HINT_COUNT];

  zk_beam_point::Scratch scratch() {
    auto matrix = [this](int h, int r, int c) -> RMO& {
      if (matrices[h].rows() != r || matrices[h].columns() != c) matrices[h].SetSize(r, c);
      return matrices[h];
    };
    auto vector = [this](int h, int r) -> RCVO& {
      if (vectors[h].rows() != r) vectors[h].SetSize(r, 1);
      return vectors[h];
    };
    ZKElementRequest req(zk_request::STIFFNESS);
    return zk_beam_point::point_scratch<ZKBeamNL_1D>(req, false, 12, matrix, vector);
  }
};

// The triad rows of a turned station and an elastic Dloc with unequal entries.
void fill(zk_beam_point::Scratch& x) {
  const double R[3] = {0.6, 0.8, 0.0}, S[3] = {-0.8 * 0.6, 0.6 * 0.6, 0.8}, T[3] = {0.8 * 0.8, -0.6 * 0.8, 0.6};
  zk_beam_frame::strain_rows(R, S, T, x.Teps);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) x.Dloc(i, j) = i == j ? 30000.0 / (i + 0.3) : 1000.0 / (i + j + 0.7);
}

// Teps' (Dloc Teps) by the general products.
RMD fresh_D(const zk_beam_point::Scratch& x) {
  RMD semi(3, 6), D(6, 6);
  multiplication(x.Dloc, x.Teps, semi);
  transp_multiplication(x.Teps, semi, D);
  return D;
}

bool same_bits(const RM& a, const RM& b) {
  return a.rows() == b.rows() && a.columns() == b.columns() &&
         std::memcmp(a.get_data(), b.get_data(), sizeof(double) * a.rows() * a.columns()) == 0;
}

TEST_F(BeamPointMaterialMatrix, SharedWhileDlocIsBitEqualFormedAgainOtherwise) {
  struct Case {
    std::string change;
    std::function<void(zk_beam_point::Scratch&)> apply;
    bool formed_again;
  };
  std::vector<Case> cases = {
      {"nothing: the next point of the station", [](zk_beam_point::Scratch&) {}, false},
      {"a new station", [](zk_beam_point::Scratch& x) { x.station_D = false; }, true},
      {"a caller that does not share", [](zk_beam_point::Scratch& x) { x.share_D = false; }, true},
      {"an off-diagonal zero made negative zero",
       [](zk_beam_point::Scratch& x) {
         x.Dloc(1, 2) = 0.0;
         x.station_D = false;
         zk_beam_point::point_material_matrix(x);  // the D of the plain zero
         x.D(1, 1) = kMark;
         x.Dloc(1, 2) = -0.0;
       },
       true},
  };
  // Each entry of Dloc changed by one unit in the last place.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      cases.push_back({"Dloc(" + std::to_string(i) + ", " + std::to_string(j) + ")",
                       [i, j](zk_beam_point::Scratch& x) { x.Dloc(i, j) = std::nextafter(x.Dloc(i, j), 1e300); },
                       true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    zk_beam_point::Scratch x = scratch();
    x.share_D = true;
    fill(x);
    zk_beam_point::point_material_matrix(x);
    ASSERT_TRUE(same_bits(x.D, fresh_D(x)));
    x.D(1, 1) = kMark;
    c.apply(x);
    zk_beam_point::point_material_matrix(x);
    if (c.formed_again) {
      EXPECT_TRUE(same_bits(x.D, fresh_D(x)));
    } else {
      EXPECT_EQ(x.D(1, 1), kMark) << "the station's D taken as it stands";
    }
  }
}

// The point's strain into the local triad and its stress back, summed in line for Teps
// 3 x 6, are the general products bit for bit (signed zeros and subnormal terms
// included); other sizes take the general products.
TEST(BeamPointRotation, InLineSumsAreTheGeneralProducts) {
  const double R[3] = {0.6, 0.8, 0.0}, S[3] = {-0.8 * 0.6, 0.6 * 0.6, 0.8}, T[3] = {0.8 * 0.8, -0.6 * 0.8, 0.6};
  RMD Teps(3, 6);
  zk_beam_frame::strain_rows(R, S, T, Teps);
  const double strains[][6] = {{1e-3, -2e-4, 3.3e-5, 7e-6, -1.1e-4, 2e-3},
                               {-0.0, 0.0, -0.0, 0.0, -0.0, -0.0},
                               {4.9e-324, -1e-310, 1e300, -1e300, 1.0, 1e-16}};
  for (const auto& e : strains) {
    RMD eps(6, 1), local(3, 1), expected_local(3, 1);
    for (int k = 0; k < 6; ++k) eps(k + 1, 1) = e[k];
    zk_beam_point::rotate_to_local(Teps, eps, local);
    multiplication(Teps, eps, expected_local);
    EXPECT_TRUE(same_bits(local, expected_local));
    RMD tau(6, 1), expected_tau(6, 1);
    zk_beam_point::rotate_to_global(Teps, local, tau);
    transp_multiplication(Teps, local, expected_tau);
    EXPECT_TRUE(same_bits(tau, expected_tau));
  }
  // A 2 x 3 rotation of a plane section: the general products, whatever their sizes.
  RMD Tp(2, 3), e(3, 1), l(2, 1), expected_l(2, 1), t(3, 1), expected_t(3, 1);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) Tp(i, j) = 0.1 * i - 0.3 * j;
  for (int j = 1; j <= 3; ++j) e(j, 1) = 1e-3 * j;
  zk_beam_point::rotate_to_local(Tp, e, l);
  multiplication(Tp, e, expected_l);
  EXPECT_TRUE(same_bits(l, expected_l));
  zk_beam_point::rotate_to_global(Tp, l, t);
  transp_multiplication(Tp, l, expected_t);
  EXPECT_TRUE(same_bits(t, expected_t));
}

}  // namespace
