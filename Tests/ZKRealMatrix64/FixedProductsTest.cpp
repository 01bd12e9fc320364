// The fixed-size products against the general ones, bit for bit, over random matrices
// with exact zeros, negative zeros and entries of very different magnitudes.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ZKRealMatrix/ZKRealMatrixA_B.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"

namespace {

RM random_matrix(int rows, int columns, std::mt19937& gen) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> kind(0, 9), exponent(-30, 30);
  RM m(rows, columns);
  for (double& v : m) {
    const int k = kind(gen);
    v = k == 0 ? 0.0 : k == 1 ? -0.0 : std::ldexp(unit(gen), exponent(gen));
  }
  return m;
}

std::vector<uint64_t> bits(const RM& m) {
  std::vector<uint64_t> b;
  for (double v : m) b.push_back(std::bit_cast<uint64_t>(v));
  return b;
}

// c = a b and c = aT b of R x K times K x C, fixed against general, for several seeds;
// the result starts full of other values, which neither form may keep.
template <int R, int K, int C>
void check_shape() {
  for (unsigned seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE(std::to_string(R) + "x" + std::to_string(K) + "x" + std::to_string(C) + " seed " +
                 std::to_string(seed));
    std::mt19937 gen(seed * 7919u + R * 100u + K * 10u + C);
    const RM a = random_matrix(R, K, gen), at = random_matrix(K, R, gen), b = random_matrix(K, C, gen);
    RM fixed = random_matrix(R, C, gen), general(fixed);
    fixed_multiplication<R, K, C>(a, b, fixed);
    multiplication(a, b, general);
    EXPECT_EQ(bits(fixed), bits(general)) << "a b";
    RM fixed_t = random_matrix(R, C, gen), general_t(fixed_t);
    fixed_transp_multiplication<R, K, C>(at, b, fixed_t);
    transp_multiplication(at, b, general_t);
    EXPECT_EQ(bits(fixed_t), bits(general_t)) << "aT b";
  }
}

TEST(FixedProducts, BitEqualToTheGeneralProducts) {
  // The shapes of the beam points (two- and three-node elements) and the remainders of the
  // general routines' row blocks.
  check_shape<3, 3, 6>();
  check_shape<6, 3, 6>();
  check_shape<6, 6, 12>();
  check_shape<12, 6, 12>();
  check_shape<6, 6, 18>();
  check_shape<18, 6, 18>();
  check_shape<6, 12, 1>();
  check_shape<6, 18, 1>();
  check_shape<3, 6, 1>();
  check_shape<6, 3, 1>();
  check_shape<12, 6, 1>();
  check_shape<18, 6, 1>();
  check_shape<9, 9, 5>();
  check_shape<1, 1, 1>();
  // The wide lanes' remainders: rows past the last four (two, one) and, for aT b, values
  // of k past the last block of four, even and odd.
  check_shape<4, 4, 4>();
  check_shape<5, 3, 2>();
  check_shape<7, 5, 3>();
  check_shape<8, 5, 2>();
  check_shape<10, 7, 3>();
  check_shape<2, 6, 3>();
}

// to += f from of N entries, the wide form against the plain loop, where the processor
// has the wide form.
template <int N>
void check_scaled_sum() {
  if (!zk_fixed_kernels::avx_sums_available()) return;
  for (unsigned seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE(std::to_string(N) + " seed " + std::to_string(seed));
    std::mt19937 gen(seed * 104729u + N);
    const RM from = random_matrix(N, 1, gen), factor = random_matrix(1, 1, gen);
    RM wide = random_matrix(N, 1, gen), plain(wide);
    zk_fixed_kernels::avx_add_scaled<N>(factor(1, 1), from.get_data(), wide.get_data());
    for (int i = 1; i <= N; ++i) plain(i, 1) += factor(1, 1) * from(i, 1);
    EXPECT_EQ(bits(wide), bits(plain));
  }
}

TEST(FixedProducts, ScaledSumsBitEqualToThePlainLoop) {
  check_scaled_sum<4>();
  check_scaled_sum<7>();
  check_scaled_sum<12>();
  check_scaled_sum<18>();
  check_scaled_sum<144>();
  check_scaled_sum<324>();
}

TEST(FixedProducts, KnownProduct) {
  // [1 2 3; 4 5 6] [7 8; 9 10; 11 12] = [58 64; 139 154], and its transposed form.
  RM a(2, 3), b(3, 2), at(3, 2), c(2, 2), ct(2, 2);
  const double rows_a[2][3] = {{1, 2, 3}, {4, 5, 6}}, rows_b[3][2] = {{7, 8}, {9, 10}, {11, 12}};
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= 3; ++k) a(i, k) = at(k, i) = rows_a[i - 1][k - 1];
  for (int k = 1; k <= 3; ++k)
    for (int j = 1; j <= 2; ++j) b(k, j) = rows_b[k - 1][j - 1];
  fixed_multiplication<2, 3, 2>(a, b, c);
  fixed_transp_multiplication<2, 3, 2>(at, b, ct);
  const double expected[2][2] = {{58, 64}, {139, 154}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      EXPECT_EQ(c(i, j), expected[i - 1][j - 1]);
      EXPECT_EQ(ct(i, j), expected[i - 1][j - 1]);
    }
}

}  // namespace
