// Bernstein polynomials: the closed forms and the in-place recursion against the
// binomial formula, the end values and the partition of unity.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Vmesh/zelto_interface.h"

namespace {

double binomial(int n, int k) {
  double c = 1.0;
  for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
  return c;
}

TEST(VmeshBernsteinBasis, MatchesTheBinomialFormulaForEveryDegree) {
  for (int n = 1; n <= 12; ++n)
    for (double t : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0}) {
      std::vector<double> out(n, -7.0);
      vmesh_get_bernstein_basis(n, t, out.data());
      double sum = 0.0;
      for (int i = 0; i < n; ++i) {
        const double expected = binomial(n - 1, i) * std::pow(t, i) * std::pow(1.0 - t, n - 1 - i);
        EXPECT_NEAR(out[i], expected, 1e-14) << "n " << n << " t " << t << " i " << i;
        sum += out[i];
      }
      EXPECT_NEAR(sum, 1.0, 1e-14) << "n " << n << " t " << t;
    }
}

TEST(VmeshBernsteinBasis, EndValuesAndTheQuarticAtTheMiddle) {
  for (int n = 1; n <= 9; ++n) {
    std::vector<double> at0(n), at1(n);
    vmesh_get_bernstein_basis(n, 0.0, at0.data());
    vmesh_get_bernstein_basis(n, 1.0, at1.data());
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(at0[i], i == 0 ? 1.0 : 0.0) << "n " << n;
      EXPECT_EQ(at1[i], i == n - 1 ? 1.0 : 0.0) << "n " << n;
    }
  }
  // Writes exactly n values: the slot behind them stays untouched.
  double out[6] = {0, 0, 0, 0, 0, 99.0};
  vmesh_get_bernstein_basis(5, 0.5, out);
  const double expected[5] = {1.0 / 16, 4.0 / 16, 6.0 / 16, 4.0 / 16, 1.0 / 16};
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(out[i], expected[i]);
  EXPECT_EQ(out[5], 99.0);
}

}  // namespace
