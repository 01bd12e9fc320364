// Skyline factorisation by panels against the column-by-column factorisation: factors,
// solutions and pivot warnings agree to round-off on a table of profiles (uniform band,
// ragged profile with zero columns, short columns, indefinite, singular), symmetric and
// unsymmetric; the factors do not depend on the thread count, bit for bit. The same for
// the factorisation by tiles on band, staircase, arrow and 3D-frame profiles, whose
// solutions also agree with a dense solve, and for the kernels of its tiles at every
// vector width; the factors it keeps for the same matrix again. Several right-hand
// sides solved at once give the bits of their own solves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKUtils/ZKStream.h"
#include "../../Sources/ZKGlobalMatrix/ZKGlobalMatrixModel.h"

extern "C" void openblas_set_num_threads(int);

namespace {

struct Streams {
  std::ostringstream out, err;
  std::ostream* saved_out = ZKZeltoStreams::zkout1_ptr;
  std::ostream* saved_err = ZKZeltoStreams::zkerr_ptr;
  int saved_use = ZKZeltoStreams::use_out2;
  Streams() {
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::zkerr_ptr = &err;
    ZKZeltoStreams::use_out2 = 0;
    ZKZeltoStreams::msgs_count.RemoveAll();
  }
  ~Streams() {
    ZKZeltoStreams::zkout1_ptr = saved_out;
    ZKZeltoStreams::zkerr_ptr = saved_err;
    ZKZeltoStreams::use_out2 = saved_use;
  }
};

// kUncoupled: every ninth equation and the equations 300 .. 339 coupled to none, as
// the dofs a building's elements leave out: rows and columns of zeros through the tiles.
enum Kind { kDominant, kIndefinite, kZeroPivots, kUncoupled };
// Column heights drawn at random, in steps of 40 columns sharing their top, a band with
// the last columns reaching row 1, or the numbering of a 3D frame (6 dofs per node).
// kTallLast: random heights, and `tall` columns among the last ones, every tall_spread-th,
// reaching rows 1 .. tall_top.
enum Shape { kRandom, kStaircase, kArrow, kFrame, kTallLast };

struct PanelCase {
  const char* name;
  int n;
  int max_height;   // column heights drawn from [min_height, max_height]
  int min_height;
  double zero_columns;  // share of columns of height 0
  Kind kind;
  unsigned seed;
  bool unsymmetric = false;  // the lower triangle drawn on its own
  Shape shape = kRandom;
  int tall = 0, tall_top = 1, tall_spread = 1;
};

// Tops of the columns of a frame of nx x ny columns and ns storeys, beams both ways,
// nodes numbered storey by storey (1-based equations, n = 6 nx ny ns).
std::vector<int> frame_tops(int nx, int ny, int ns) {
  const int n = 6 * nx * ny * ns;
  std::vector<int> top(n + 1);
  for (int c = 1; c <= n; ++c) top[c] = c;
  auto node = [&](int i, int j, int s) { return (s * ny + j) * nx + i; };
  auto beam = [&](int p, int q) {
    const int first = 6 * std::min(p, q) + 1;
    for (int m : {p, q})
      for (int k = 1; k <= 6; ++k) top[6 * m + k] = std::min(top[6 * m + k], first);
  };
  for (int s = 0; s < ns; ++s)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        if (i + 1 < nx) beam(node(i, j, s), node(i + 1, j, s));
        if (j + 1 < ny) beam(node(i, j, s), node(i, j + 1, s));
        if (s + 1 < ns) beam(node(i, j, s), node(i, j, s + 1));
      }
  return top;
}

// Equations of the planted pivots (1-based): the indefinite case gives the pivots of
// kNegative[] the unreduced value 1e-4; the singular case gives p, p+1 the block [1 1; 1 1] (d(p+1)
// = 1 - 1 = 0 exactly, 704) and the column p+5 a zero diagonal coupled only to row p+1,
// whose zero pivot leaves it at 0 exactly (704 and 705).
constexpr int kNegative[] = {150, 333, 517, 600};
constexpr int kSingular = 260;  // p

// A random skyline matrix; diagonally dominant unless a pivot is planted.
void make(ZKSkyLineMatrix& K, const PanelCase& pc) {
  std::mt19937 rng(pc.seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0), unit(0.0, 1.0);
  std::uniform_int_distribution<int> hd(pc.min_height, pc.max_height);
  const int n = pc.n;
  std::vector<int> top(n + 1);
  ZKElementEquations el;
  const std::vector<int> frame = pc.shape == kFrame ? frame_tops(6, 5, n / 180) : std::vector<int>();
  for (int c = 1; c <= n; ++c) {
    int h = unit(rng) < pc.zero_columns ? 0 : std::min(c - 1, hd(rng));
    if (pc.shape == kStaircase) h = std::min(c - 1, pc.max_height + (c - 1) % 40);
    if (pc.shape == kArrow) h = c > n - 24 ? c - 1 : std::min(c - 1, pc.max_height);
    if (pc.shape == kFrame) h = c - frame[c];
    if (pc.shape == kTallLast && c > n - pc.tall * pc.tall_spread && (n - c) % pc.tall_spread == 0)
      h = c - std::uniform_int_distribution<int>(1, pc.tall_top)(rng);
    top[c] = c - h;
    if (h > 0) {
      const int e[2] = {top[c], c};
      el.add(e, 2);
    }
  }
  if (pc.kind == kZeroPivots) {  // the planted columns keep a profile reaching far up
    for (int c : {kSingular, kSingular + 1}) top[c] = std::min(top[c], c - 40);
    top[kSingular + 5] = kSingular + 1;
    for (int c : {kSingular, kSingular + 1, kSingular + 5}) {
      const int e[2] = {top[c], c};
      el.add(e, 2);
    }
  }
  K.set_matrix_symmetry(pc.unsymmetric ? 0 : 1);
  K.set_up_profile(n, n, el);
  K.zero();
  int hint = 0;
  std::vector<double> row_sum(n + 1, 0.0);
  for (int c = 2; c <= n; ++c)
    for (int r = c - static_cast<int>(K.column_height(c)); r < c; ++r) {
      const double a = u(rng), b = pc.unsymmetric ? u(rng) : a;
      K(r, c, hint) = a;
      if (pc.unsymmetric) K(c, r, hint) = b;
      row_sum[r] += std::max(std::fabs(a), std::fabs(b));
      row_sum[c] += std::max(std::fabs(a), std::fabs(b));
    }
  for (int c = 1; c <= n; ++c) K(c, c, hint) = 1.0 + row_sum[c];
  if (pc.kind == kIndefinite)
    for (int c : kNegative) K(c, c, hint) = 1e-4;  // d = 1e-4 - sum g^2/d < 0
  if (pc.kind == kUncoupled)
    for (int c = 1; c <= n; ++c) {
      if (c % 9 != 4 && (c < 300 || c >= 340)) continue;
      for (int r = c - static_cast<int>(K.column_height(c)); r < c; ++r) K(r, c, hint) = 0.0;
      for (int j = c + 1; j <= n; ++j)
        if (c >= j - static_cast<int>(K.column_height(j))) K(c, j, hint) = 0.0;
    }
  if (pc.kind == kZeroPivots) {
    const int p = kSingular, q = p + 5;
    for (int c : {p, p + 1, q}) {
      for (int r = c - static_cast<int>(K.column_height(c)); r < c; ++r) K(r, c, hint) = K(c, r, hint) = 0.0;
      for (int j = c + 1; j <= n; ++j)
        if (c >= j - static_cast<int>(K.column_height(j))) K(c, j, hint) = K(j, c, hint) = 0.0;
    }
    K(p, p, hint) = 1.0;
    K(p + 1, p + 1, hint) = 1.0;
    K(p, p + 1, hint) = K(p + 1, p, hint) = 1.0;
    K(q, q, hint) = 0.0;
    K(p + 1, q, hint) = 5.0;
    if (pc.unsymmetric) K(q, p + 1, hint) = 3.0;
  }
}

// Diagonal, the upper profile column by column, then the lower one row by row.
std::vector<double> factors(ZKSkyLineMatrix& K) {
  std::vector<double> f;
  int hint = 0;
  const int n = static_cast<int>(K.get_number_of_dofs());
  for (int c = 1; c <= n; ++c) f.push_back(K.diagonal_entry(c));
  for (int c = 2; c <= n; ++c)
    for (int r = c - static_cast<int>(K.column_height(c)); r < c; ++r) f.push_back(K.value(r, c, hint));
  if (!K.is_symmetric())
    for (int c = 2; c <= n; ++c)
      for (int r = c - static_cast<int>(K.column_height(c)); r < c; ++r) f.push_back(K.value(c, r, hint));
  return f;
}

std::vector<double> solve(ZKSkyLineMatrix& K) {
  const int n = static_cast<int>(K.get_number_of_dofs());
  ZKGlobalVector b;
  b.set_vector(n, n);
  for (int i = 1; i <= n; ++i) b(i) = std::sin(0.37 * i) + 0.5;
  double out = 0;
  K.back_substitute(b, out, 0, 0, 0);
  std::vector<double> x(n);
  for (int i = 1; i <= n; ++i) x[i - 1] = b(i);
  return x;
}

struct Factorised {
  std::vector<double> factors, solution;
  std::string warnings;
};

Factorised run_with(const PanelCase& pc, const std::function<void(ZKSkyLineMatrix&)>& factorise) {
  Streams s;
  ZKSkyLineMatrix K;
  make(K, pc);
  factorise(K);
  Factorised r{factors(K), solve(K), s.err.str()};
  return r;
}

// panel_width 0: column by column. The team gets the threads asked for, however
// loaded the machine.
Factorised run(const PanelCase& pc, int panel_width, int threads) {
  return run_with(pc, [&](ZKSkyLineMatrix& K) {
    if (panel_width == 0)
      K.factorise_by_columns();
    else
      K.factorise_by_panels(panel_width, threads);
  });
}

Factorised run_tiles(const PanelCase& pc, int tile_width, int threads) {
  return run_with(pc, [&](ZKSkyLineMatrix& K) { K.factorise_by_tiles(tile_width, threads); });
}

const std::vector<PanelCase> kCases = {
    {"uniform band", 700, 200, 200, 0.0, kDominant, 1},
    {"ragged profile with zero columns", 900, 320, 0, 0.1, kDominant, 2},
    {"short columns", 500, 30, 5, 0.0, kDominant, 3},
    {"indefinite", 640, 260, 60, 0.02, kIndefinite, 4},
    {"singular", 560, 150, 20, 0.0, kZeroPivots, 5},
    {"unsymmetric ragged profile", 900, 320, 0, 0.1, kDominant, 6, true},
    {"unsymmetric indefinite", 640, 260, 60, 0.02, kIndefinite, 7, true},
    {"unsymmetric singular", 560, 150, 20, 0.0, kZeroPivots, 8, true},
    // Tall enough for the threads to share the products and the sweeps.
    {"wide band", 1400, 420, 380, 0.0, kDominant, 9},
    {"unsymmetric wide band", 1100, 420, 380, 0.0, kDominant, 10, true},
};

class SkylinePanels : public ::testing::TestWithParam<PanelCase> {};

std::vector<double> dense_solution(const PanelCase& pc);

// Differences of the order of round-off only: the factors of these well-scaled
// matrices are below 1e3 in magnitude, so 1e-10 relative leaves room for the
// reordered sums and nothing for a wrong term.
TEST_P(SkylinePanels, AgreeWithColumnByColumnToRoundOff) {
  const PanelCase& pc = GetParam();
  const Factorised ref = run(pc, 0, 1);
  for (int w : {16, 64, 128, 256}) {
    const Factorised got = run(pc, w, 4);
    ASSERT_EQ(got.factors.size(), ref.factors.size());
    double worst = 0;
    for (size_t i = 0; i < ref.factors.size(); ++i)
      worst = std::max(worst, std::fabs(got.factors[i] - ref.factors[i]) / std::max(1.0, std::fabs(ref.factors[i])));
    EXPECT_LT(worst, 1e-10) << pc.name << " width " << w;
    double xmax = 0, dx = 0;
    for (size_t i = 0; i < ref.solution.size(); ++i) {
      xmax = std::max(xmax, std::fabs(ref.solution[i]));
      dx = std::max(dx, std::fabs(got.solution[i] - ref.solution[i]));
    }
    EXPECT_LT(dx, 1e-9 * std::max(1.0, xmax)) << pc.name << " width " << w;
    EXPECT_EQ(got.warnings, ref.warnings) << pc.name << " width " << w;
  }
  if (pc.kind == kDominant) EXPECT_EQ(ref.warnings, "") << pc.name;
}

TEST_P(SkylinePanels, OneAndEightThreadsGiveTheSameBits) {
  const PanelCase& pc = GetParam();
  for (int w : {64, 128, 256}) {
    const Factorised one = run(pc, w, 1), eight = run(pc, w, 8);
    ASSERT_EQ(one.factors.size(), eight.factors.size());
    EXPECT_EQ(std::memcmp(one.factors.data(), eight.factors.data(), one.factors.size() * sizeof(double)), 0)
        << pc.name << " width " << w;
    EXPECT_EQ(std::memcmp(one.solution.data(), eight.solution.data(), one.solution.size() * sizeof(double)), 0)
        << pc.name << " width " << w;
    EXPECT_EQ(one.warnings, eight.warnings);
  }
}

// The sweeps on their own kernels against the sweeps column by column on the same
// factors: equal to round-off (the forward dot products are summed by lanes), and the
// same bits whatever the panel width.
TEST_P(SkylinePanels, SubstitutionByPanelsAgreesAndKeepsItsBits) {
  const PanelCase& pc = GetParam();
  Streams s;
  ZKSkyLineMatrix K;
  make(K, pc);
  K.factorise_by_panels(64);
  const int n = static_cast<int>(K.get_number_of_dofs());
  auto sweep = [&](int width, int first) {
    std::vector<double> x(n, 0.0);
    for (int i = first; i <= n; ++i) x[i - 1] = std::sin(0.37 * i) + 0.5;
    double out = 0;
    K.substitute(x.data() - 1, first, width, out);
    x.push_back(out);
    return x;
  };
  for (int first : {1, 77}) {
    const std::vector<double> ref = sweep(0, first), one = sweep(64, first);
    double xmax = 0;
    for (double v : ref) xmax = std::max(xmax, std::fabs(v));
    double dx = 0;
    for (size_t i = 0; i < ref.size(); ++i) dx = std::max(dx, std::fabs(one[i] - ref[i]));
    EXPECT_LT(dx, 1e-12 * std::max(1.0, xmax)) << pc.name << " first " << first;
    for (int w : {8, 128, 5}) {
      const std::vector<double> other = sweep(w, first);
      EXPECT_EQ(std::memcmp(one.data(), other.data(), one.size() * sizeof(double)), 0)
          << pc.name << " width " << w << " first " << first;
    }
  }
}

// The sweeps on their own kernels, which take several columns at a time, against the
// sweeps column by column on the plain kernels, written out here: forward, each column's
// lanes from its top and their fixed tree; backward, each column's updates from the
// last column to the first. The same bits of x and of out, for one right-hand side and
// for several, with leading zeros ending on and off a multiple of eight rows.
TEST_P(SkylinePanels, SweepsGiveTheBitsOfTheSweepsColumnByColumn) {
  const PanelCase& pc = GetParam();
  Streams s;
  ZKSkyLineMatrix K;
  make(K, pc);
  K.factorise_by_panels(64);
  const int n = static_cast<int>(K.get_number_of_dofs());
  int hint = 0;
  std::vector<std::vector<double>> upper(n + 1), lower(n + 1);
  std::vector<int> top(n + 1);
  for (int c = 1; c <= n; ++c) {
    top[c] = c - static_cast<int>(K.column_height(c));
    for (int r = top[c]; r < c; ++r) upper[c].push_back(K.value(r, c, hint)), lower[c].push_back(K.value(c, r, hint));
  }
  auto by_columns = [&](std::vector<double>& x, int first, double& out) {
    for (int c = first + 1; c <= n; ++c) {
      if (c == top[c]) continue;
      double l[8] = {};
      ASSERT_TRUE(zk_skyline_dot_lanes(1, lower[c].data(), top[c], top[c], c, x.data(), l));
      x[c] -= ((l[0] + l[4]) + (l[2] + l[6])) + ((l[1] + l[5]) + (l[3] + l[7]));
    }
    for (int e = first; e <= n; ++e) {
      const double y = x[e];
      x[e] = y * K.diagonal_entry(e);
      out += x[e] * y;
    }
    for (int c = n; c >= 2; --c)
      if (c > top[c]) ASSERT_TRUE(zk_skyline_update(1, c - top[c], x[c], upper[c].data(), x.data() + top[c]));
  };
  const int firsts[] = {1, 2, 9, 12, 77, n / 2};
  constexpr int kCount = static_cast<int>(std::size(firsts));
  std::vector<double> ref[kCount], got[kCount];
  double out_ref[kCount] = {}, out_got[kCount] = {}, out_one[kCount] = {};
  double* x[kCount];
  for (int k = 0; k < kCount; ++k) {
    ref[k].assign(n + 1, 0.0);
    for (int i = firsts[k]; i <= n; ++i) ref[k][i] = std::sin(0.37 * i + k) + 0.5;
    got[k] = ref[k];
    std::vector<double> one = ref[k];
    K.substitute(one.data(), firsts[k], 64, out_one[k]);
    by_columns(ref[k], firsts[k], out_ref[k]);
    EXPECT_EQ(std::memcmp(one.data(), ref[k].data(), one.size() * sizeof(double)), 0) << pc.name << " first "
                                                                                        << firsts[k];
    EXPECT_EQ(std::memcmp(&out_one[k], &out_ref[k], sizeof(double)), 0) << pc.name << " first " << firsts[k];
    x[k] = got[k].data();
  }
  K.substitute(x, firsts, kCount, 64, out_got);
  for (int k = 0; k < kCount; ++k) {
    EXPECT_EQ(std::memcmp(got[k].data(), ref[k].data(), got[k].size() * sizeof(double)), 0)
        << pc.name << " together, first " << firsts[k];
    EXPECT_EQ(std::memcmp(&out_got[k], &out_ref[k], sizeof(double)), 0) << pc.name << " together, first " << firsts[k];
  }
}

// The sweeps on their own kernels after factorisations on 1, 3 and 8 threads: the same
// bits, and the solution of the column by column factors and sweeps, and of a dense
// Gaussian elimination, to 1e-12 of the largest entry of x.
TEST_P(SkylinePanels, SolutionAgreesWithTheColumnSolveAndADenseSolve) {
  const PanelCase& pc = GetParam();
  const Factorised ref = run(pc, 0, 1);
  const std::vector<double> dense = pc.kind == kZeroPivots ? std::vector<double>() : dense_solution(pc);
  std::vector<double> first;
  for (int threads : {1, 3, 8}) {
    Streams s;
    ZKSkyLineMatrix K;
    make(K, pc);
    K.factorise_by_panels(64, threads);
    const int n = static_cast<int>(K.get_number_of_dofs());
    std::vector<double> x(n);
    for (int i = 1; i <= n; ++i) x[i - 1] = std::sin(0.37 * i) + 0.5;
    double out = 0;
    K.substitute(x.data() - 1, 1, 64, out);
    if (first.empty()) {
      first = x;
      for (const std::vector<double>* other : {&ref.solution, &dense}) {
        if (other->empty()) continue;
        double xmax = 0, dx = 0;
        for (int i = 0; i < n; ++i) {
          xmax = std::max(xmax, std::fabs((*other)[i]));
          dx = std::max(dx, std::fabs(x[i] - (*other)[i]));
        }
        EXPECT_GT(xmax, 1e-3) << pc.name;
        EXPECT_LT(dx, 1e-12 * xmax) << pc.name << (other == &dense ? ", dense" : ", columns");
      }
    } else {
      EXPECT_EQ(std::memcmp(first.data(), x.data(), x.size() * sizeof(double)), 0) << pc.name << ", " << threads;
    }
  }
}

// Several right-hand sides in one pass over the factors against each solved on its
// own: the same bits of x and of out, and the same warnings (a zero right-hand side
// warns where asked and is left as it came), on the library's sweeps and on the
// sweeps' own kernels, with the matrix scaled to a unit diagonal and without.
TEST_P(SkylinePanels, SeveralRightHandSidesGiveTheBitsOfTheirOwnSolves) {
  const PanelCase& pc = GetParam();
  constexpr int kCount = 4;
  const int firsts[kCount] = {1, 77, 0, pc.n / 2};  // 0: all zero
  const int warn_zero[kCount] = {1, 0, 1, 1};
  for (int unify : {0, 1}) {
    ZKSkyLineMatrix K;
    {
      Streams quiet;
      make(K, pc);
      K.set_matrix_unify(unify);
      K.triangulize();
    }
    const int n = static_cast<int>(K.get_number_of_dofs());
    auto fill = [&](ZKGlobalVector (&b)[kCount]) {
      for (int k = 0; k < kCount; ++k) {
        b[k].set_vector(n, n);
        for (int i = 1; i <= n; ++i) b[k](i) = firsts[k] > 0 && i >= firsts[k] ? std::sin(0.37 * i + k) + 0.5 : 0.0;
      }
    };
    ZKGlobalVector alone[kCount], together[kCount];
    double out_alone[kCount] = {}, out_together[kCount] = {};
    fill(alone);
    fill(together);
    Streams one_by_one;
    for (int k = 0; k < kCount; ++k) K.back_substitute(alone[k], out_alone[k], 0, 0, warn_zero[k]);
    const std::string warnings_alone = one_by_one.err.str();
    Streams at_once;
    ZKGlobalVector* const b[kCount] = {&together[0], &together[1], &together[2], &together[3]};
    K.back_substitute_several(b, out_together, warn_zero, kCount, 0, 0);
    EXPECT_EQ(at_once.err.str(), warnings_alone) << pc.name;
    EXPECT_NE(warnings_alone, "") << pc.name;  // the zero right-hand side
    for (int k = 0; k < kCount; ++k) {
      EXPECT_EQ(std::memcmp(alone[k].data(), together[k].data(), n * sizeof(double)), 0) << pc.name << " rhs " << k;
      EXPECT_EQ(std::memcmp(&out_alone[k], &out_together[k], sizeof(double)), 0) << pc.name << " rhs " << k;
    }
    EXPECT_NE(out_alone[0], 0.0) << pc.name;
  }
  // The sweeps themselves, by the library (width 0) and on their own kernels.
  Streams s;
  ZKSkyLineMatrix K;
  make(K, pc);
  K.factorise_by_panels(64);
  const int n = static_cast<int>(K.get_number_of_dofs());
  const int first[3] = {1, 77, n / 2};
  for (int width : {0, 64}) {
    std::vector<double> alone[3], together[3];
    double out_alone[3] = {}, out_together[3] = {};
    for (int k = 0; k < 3; ++k) {
      alone[k].assign(n, 0.0);
      for (int i = first[k]; i <= n; ++i) alone[k][i - 1] = std::cos(0.21 * i + k);
      together[k] = alone[k];
      K.substitute(alone[k].data() - 1, first[k], width, out_alone[k]);
    }
    double* const x[3] = {together[0].data() - 1, together[1].data() - 1, together[2].data() - 1};
    K.substitute(x, first, 3, width, out_together);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(std::memcmp(alone[k].data(), together[k].data(), n * sizeof(double)), 0)
          << pc.name << " width " << width << " rhs " << k;
      EXPECT_EQ(std::memcmp(&out_alone[k], &out_together[k], sizeof(double)), 0) << pc.name << " width " << width;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, SkylinePanels, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PanelCase>& info) {
                           std::string s = info.param.name;
                           std::replace(s.begin(), s.end(), ' ', '_');
                           return s;
                         });

// ---- factorisation by tiles ----

// The solution of the test's right-hand side by Gaussian elimination with partial
// pivoting on the dense matrix.
std::vector<double> dense_solution(const PanelCase& pc) {
  Streams s;
  ZKSkyLineMatrix K;
  make(K, pc);
  const int n = static_cast<int>(K.get_number_of_dofs());
  std::vector<double> A(static_cast<size_t>(n) * n, 0.0), x(n);
  int hint = 0;
  for (int c = 1; c <= n; ++c) {
    A[static_cast<size_t>(c - 1) * n + c - 1] = K.value(c, c, hint);
    for (int r = c - static_cast<int>(K.column_height(c)); r < c; ++r) {
      A[static_cast<size_t>(r - 1) * n + c - 1] = K.value(r, c, hint);
      A[static_cast<size_t>(c - 1) * n + r - 1] = K.value(c, r, hint);
    }
  }
  for (int i = 0; i < n; ++i) x[i] = std::sin(0.37 * (i + 1)) + 0.5;
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(A[static_cast<size_t>(i) * n + k]) > std::fabs(A[static_cast<size_t>(p) * n + k])) p = i;
    if (p != k) {
      std::swap_ranges(A.begin() + static_cast<std::ptrdiff_t>(k) * n, A.begin() + static_cast<std::ptrdiff_t>(k + 1) * n,
                       A.begin() + static_cast<std::ptrdiff_t>(p) * n);
      std::swap(x[k], x[p]);
    }
    const double* ak = &A[static_cast<size_t>(k) * n];
    for (int i = k + 1; i < n; ++i) {
      double* ai = &A[static_cast<size_t>(i) * n];
      const double f = ai[k] / ak[k];
      if (f == 0.0) continue;
      for (int j = k; j < n; ++j) ai[j] -= f * ak[j];
      x[i] -= f * x[k];
    }
  }
  for (int k = n - 1; k >= 0; --k) {
    double v = x[k];
    for (int j = k + 1; j < n; ++j) v -= A[static_cast<size_t>(k) * n + j] * x[j];
    x[k] = v / A[static_cast<size_t>(k) * n + k];
  }
  return x;
}

// The symmetric profile of n columns of the given height, every 128th reaching row 1.
void spiked_profile(ZKSkyLineMatrix& K, int n, int height) {
  ZKElementEquations el;
  for (int c = 2; c <= n; ++c) {
    const int e[2] = {c % 128 == 0 ? 1 : std::max(1, c - height), c};
    el.add(e, 2);
  }
  K.set_matrix_symmetry(1);
  K.set_up_profile(n, n, el);
}

const std::vector<PanelCase> kTileCases = {
    {"band", 1200, 100, 100, 0.0, kDominant, 11},
    {"ragged profile with zero columns", 900, 320, 0, 0.1, kDominant, 2},
    {"staircase", 1000, 60, 60, 0.0, kDominant, 12, false, kStaircase},
    {"arrow", 1000, 40, 40, 0.0, kDominant, 13, false, kArrow},
    {"3D frame", 1440, 0, 0, 0.0, kDominant, 14, false, kFrame},
    {"indefinite", 640, 260, 60, 0.02, kIndefinite, 4},
    {"singular", 560, 150, 20, 0.0, kZeroPivots, 5},
    {"less than a tile", 20, 12, 4, 0.0, kDominant, 15},
    {"tall band", 1600, 640, 560, 0.0, kDominant, 16},
    {"band with uncoupled equations", 1200, 100, 100, 0.0, kUncoupled, 17},
    {"3D frame with uncoupled equations", 1440, 0, 0, 0.0, kUncoupled, 18, false, kFrame},
};

class SkylineTiles : public ::testing::TestWithParam<PanelCase> {};

// Against the column by column factorisation to round-off (as the panels above), with
// the same pivot warnings; the same bits with 1, 2, 3 and 8 threads. Widths that divide
// the equations or leave a padded last block, narrower and wider than the profile, and
// one that is no multiple of the vector width (tiles copied partly by vectors).
TEST_P(SkylineTiles, AgreeWithColumnsAndKeepTheirBitsForAnyThreads) {
  const PanelCase& pc = GetParam();
  const Factorised ref = run(pc, 0, 1);
  for (int w : {8, 20, 32, 48}) {
    const Factorised one = run_tiles(pc, w, 1);
    ASSERT_EQ(one.factors.size(), ref.factors.size());
    double worst = 0, xmax = 0, dx = 0;
    for (size_t i = 0; i < ref.factors.size(); ++i)
      worst = std::max(worst, std::fabs(one.factors[i] - ref.factors[i]) / std::max(1.0, std::fabs(ref.factors[i])));
    for (size_t i = 0; i < ref.solution.size(); ++i) {
      xmax = std::max(xmax, std::fabs(ref.solution[i]));
      dx = std::max(dx, std::fabs(one.solution[i] - ref.solution[i]));
    }
    EXPECT_LT(worst, 1e-10) << pc.name << " width " << w;
    EXPECT_LT(dx, 1e-9 * std::max(1.0, xmax)) << pc.name << " width " << w;
    EXPECT_EQ(one.warnings, ref.warnings) << pc.name << " width " << w;
    for (int threads : {2, 3, 8}) {
      const Factorised more = run_tiles(pc, w, threads);
      EXPECT_EQ(std::memcmp(one.factors.data(), more.factors.data(), one.factors.size() * sizeof(double)), 0)
          << pc.name << " width " << w << ", " << threads << " threads";
      EXPECT_EQ(std::memcmp(one.solution.data(), more.solution.data(), one.solution.size() * sizeof(double)), 0)
          << pc.name << " width " << w << ", " << threads << " threads";
      EXPECT_EQ(more.warnings, one.warnings);
    }
  }
}

// The solution of the tiled factors against Gaussian elimination on the dense matrix:
// these matrices are diagonally dominant (or nearly, for the indefinite one), so the
// two agree to a few hundred round-offs of the largest entry of x.
TEST_P(SkylineTiles, SolutionAgreesWithADenseSolve) {
  const PanelCase& pc = GetParam();
  if (pc.kind == kZeroPivots) GTEST_SKIP() << "singular";
  const std::vector<double> dense = dense_solution(pc);
  const Factorised got = run_tiles(pc, 32, 4);
  double xmax = 0, dx = 0;
  for (size_t i = 0; i < dense.size(); ++i) {
    xmax = std::max(xmax, std::fabs(dense[i]));
    dx = std::max(dx, std::fabs(got.solution[i] - dense[i]));
  }
  EXPECT_GT(xmax, 1e-3) << pc.name;
  EXPECT_LT(dx, 1e-10 * std::max(1.0, xmax)) << pc.name;
}

INSTANTIATE_TEST_SUITE_P(Profiles, SkylineTiles, ::testing::ValuesIn(kTileCases),
                         [](const ::testing::TestParamInfo<PanelCase>& info) {
                           std::string s = info.param.name;
                           std::replace(s.begin(), s.end(), ' ', '_');
                           return s;
                         });

// triangulize takes tiles for large band-like symmetric profiles only, with the bits of
// the tiles at any thread count.
TEST(SkylineTileChoice, BandLikeSymmetricProfilesOnly) {
  Streams s;
  const PanelCase band{"band", 6000, 170, 150, 0.0, kDominant, 21};
  ZKSkyLineMatrix K, small, narrow, tall, spikes;
  make(K, band);
  EXPECT_EQ(K.factorisation_tile_width(), 32);
  make(small, {"few equations", 1000, 100, 100, 0.0, kDominant, 11});
  EXPECT_EQ(small.factorisation_tile_width(), 0) << "few equations";
  ZKSkyLineMatrix building;
  make(building, kTileCases[0]);
  EXPECT_EQ(building.factorisation_tile_width(), 32) << "the 1,200 equations of a building of 200 nodes";
  make(narrow, {"narrow", 6000, 20, 20, 0.0, kDominant, 22});
  EXPECT_EQ(narrow.factorisation_tile_width(), 0) << "columns";
  make(tall, {"tall", 6000, 1500, 1400, 0.0, kDominant, 23});
  EXPECT_EQ(tall.factorisation_tile_width(), 0) << "panels";
  ZKSkyLineMatrix high;
  make(high, {"high band", 6000, 640, 600, 0.0, kDominant, 23});
  EXPECT_EQ(high.factorisation_tile_width(), 32) << "some twenty tiles high";
  // One column in 128 reaching row 1, the others 120 high: tiles dense far above them.
  spiked_profile(spikes, 6000, 120);
  EXPECT_EQ(spikes.factorisation_tile_width(), 0);
  ZKSkyLineMatrix unsymmetric;
  make(unsymmetric, {"unsymmetric band", 6000, 170, 150, 0.0, kDominant, 21, true});
  EXPECT_EQ(unsymmetric.factorisation_tile_width(), 0);
  K.triangulize();
  const std::vector<double> f = factors(K);
  const Factorised tiles = run_tiles(band, 32, 2);
  ASSERT_EQ(f.size(), tiles.factors.size());
  EXPECT_EQ(std::memcmp(f.data(), tiles.factors.data(), f.size() * sizeof(double)), 0);
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// triangulize keeps the factors of a matrix it factorised by tiles. The same matrix
// assembled again gets the same bits and the same pivot warnings; a matrix with one
// entry changed, or the factors themselves, are factorised as they stand, as a fresh
// matrix of the same values would be.
TEST(SkylineKeptFactors, OnlyTheSameMatrixTakesThemBack) {
  const PanelCase cases[] = {{"indefinite band", 1200, 100, 100, 0.0, kIndefinite, 24},
                             {"singular band", 1200, 100, 100, 0.0, kZeroPivots, 25}};
  for (const PanelCase& pc : cases) {
    ZKSkyLineMatrix A;
    make(A, pc);
    ASSERT_EQ(A.factorisation_tile_width(), 32) << pc.name;
    auto fresh = [](const ZKSkyLineMatrix& from) {
      Streams s;
      ZKSkyLineMatrix F(from);
      F.triangulize();
      return Factorised{factors(F), {}, s.err.str()};
    };
    const Factorised expected = fresh(A);
    ASSERT_FALSE(expected.warnings.empty()) << pc.name;
    ZKSkyLineMatrix K(A);
    for (int assembly = 1; assembly <= 3; ++assembly) {
      Streams s;
      K = A;
      K.triangulize();
      EXPECT_TRUE(same_bits(factors(K), expected.factors)) << pc.name << ", assembly " << assembly;
      EXPECT_EQ(s.err.str(), expected.warnings) << pc.name << ", assembly " << assembly;
    }
    const Factorised twice = fresh(K);
    K.triangulize();
    EXPECT_TRUE(same_bits(factors(K), twice.factors)) << pc.name << ": the factors factorised again";
    for (const auto& [r, c] : {std::pair{1, 1}, std::pair{600, 650}, std::pair{1150, 1200}}) {
      ZKSkyLineMatrix B(A);
      int hint = 0;
      B(r, c, hint) *= 0.5;
      const Factorised changed = fresh(B);
      K = A;
      K.triangulize();
      K = B;
      K.triangulize();
      EXPECT_TRUE(same_bits(factors(K), changed.factors)) << pc.name << ", entry " << r << ", " << c;
      EXPECT_FALSE(same_bits(changed.factors, expected.factors)) << pc.name << ", entry " << r << ", " << c;
    }
  }
}

// The factors stay in the matrix's profile until it is cleared or replaced: factors
// changed in place before that (an entry written, a matrix added) are not the ones kept,
// and the matrix assembled again afterwards gets the bits of a fresh factorisation.
TEST(SkylineKeptFactors, FactorsChangedInPlaceAreNotTakenBack) {
  const PanelCase pc = {"indefinite band", 1200, 100, 100, 0.0, kIndefinite, 24};
  ZKSkyLineMatrix A;
  make(A, pc);
  ASSERT_EQ(A.factorisation_tile_width(), 32);
  Streams s;
  ZKSkyLineMatrix F(A);
  F.triangulize();
  const std::vector<double> expected = factors(F);
  const std::vector<std::function<void(ZKSkyLineMatrix&)>> changes = {
      [](ZKSkyLineMatrix& K) {
        int hint = 0;
        K(600, 650, hint) *= 0.5;
      },
      [](ZKSkyLineMatrix& K) { K(77, 1) *= 0.5; },
      [&](ZKSkyLineMatrix& K) { K.add_matrix(A, 1e-3, 0); },
  };
  for (size_t c = 0; c < changes.size(); ++c) {
    ZKSkyLineMatrix K(A);
    K.triangulize();
    changes[c](K);
    K = A;
    K.triangulize();
    EXPECT_TRUE(same_bits(factors(K), expected)) << "change " << c;
    K.zero();  // the factors taken back are the ones kept, and stay so
    K = A;
    K.triangulize();
    EXPECT_TRUE(same_bits(factors(K), expected)) << "change " << c << ", again";
  }
}

// The first solution with kept factors comes back for the same right-hand sides once
// the factors are taken back; every solution has the bits of the same solve on a copy
// of the matrix (which keeps nothing): after the same factors and loads, other loads,
// another count of them, a changed matrix, and factors changed in place.
TEST(SkylineKeptFactors, OnlyTheSameFactorsAndLoadsTakeTheFirstSolutionBack) {
  const PanelCase pc = {"indefinite band", 1200, 100, 100, 0.0, kIndefinite, 24};
  ZKSkyLineMatrix A;
  make(A, pc);
  ASSERT_EQ(A.factorisation_tile_width(), 32);
  const int n = static_cast<int>(A.get_number_of_dofs());
  Streams s;
  using Loads = std::vector<std::vector<double>>;
  auto load = [&](double shift) {
    std::vector<double> b(n);
    for (int i = 1; i <= n; ++i) b[i - 1] = i < 40 ? 0.0 : std::sin(0.37 * i + shift) + 0.5;
    return b;
  };
  // x of each load, then the out of each.
  auto solve = [&](ZKSkyLineMatrix& K, const Loads& loads) {
    std::vector<ZKGlobalVector> b(loads.size());
    std::vector<ZKGlobalVector*> p;
    for (size_t k = 0; k < loads.size(); ++k) {
      b[k].set_vector(n, n);
      for (int i = 1; i <= n; ++i) b[k](i) = loads[k][i - 1];
      p.push_back(&b[k]);
    }
    std::vector<double> out(loads.size(), -1.0), x;
    const std::vector<int> warn(loads.size(), 1);
    K.back_substitute_several(p.data(), out.data(), warn.data(), static_cast<int>(p.size()), 0, 0);
    for (size_t k = 0; k < loads.size(); ++k)
      for (int i = 1; i <= n; ++i) x.push_back(b[k](i));
    x.insert(x.end(), out.begin(), out.end());
    return x;
  };
  auto on_a_copy = [&](const ZKSkyLineMatrix& K, const Loads& loads) {
    ZKSkyLineMatrix C(K);
    return solve(C, loads);
  };
  ZKSkyLineMatrix F(A);
  F.triangulize();
  const Loads first = {load(0.0), load(1.0)}, other = {load(0.0), load(2.0)}, one = {load(0.0)};
  ZKSkyLineMatrix K(A);
  K.triangulize();
  const std::vector<double> kept = solve(K, first);
  EXPECT_TRUE(same_bits(kept, on_a_copy(F, first)));
  for (const Loads* loads : {&first, &other, &one, &first}) {
    K = A;
    K.triangulize();  // taken back
    EXPECT_TRUE(same_bits(solve(K, *loads), on_a_copy(F, *loads))) << loads->size() << " loads";
  }
  ZKSkyLineMatrix B(A);
  int hint = 0;
  B(600, 650, hint) *= 0.5;
  ZKSkyLineMatrix G(B);
  G.triangulize();
  K = B;
  K.triangulize();
  const std::vector<double> changed = solve(K, first);
  EXPECT_TRUE(same_bits(changed, on_a_copy(G, first)));
  EXPECT_FALSE(same_bits(changed, kept));
  const std::vector<std::function<void(ZKSkyLineMatrix&)>> in_place = {
      [](ZKSkyLineMatrix& M) {
        int h = 0;
        M(600, 650, h) *= 0.5;
      },
      [](ZKSkyLineMatrix& M) { M.diagonal_entry(700) *= 0.5; },
      [&](ZKSkyLineMatrix& M) { M.add_matrix(A, 1e-3, 0); },
  };
  K = A;
  K.triangulize();
  EXPECT_TRUE(same_bits(solve(K, first), on_a_copy(F, first))) << "factorised again";
  for (size_t c = 0; c < in_place.size(); ++c) {
    K = A;
    K.triangulize();  // taken back, with the first solution
    in_place[c](K);
    const std::vector<double> got = solve(K, first);
    EXPECT_TRUE(same_bits(got, on_a_copy(K, first))) << "change " << c;
    EXPECT_FALSE(same_bits(got, kept)) << "change " << c;
  }
  K = A;
  K.triangulize();
  EXPECT_TRUE(same_bits(solve(K, first), kept)) << "after the changes";
}

// A factorisation that keeps its matrix writes its factors into the array of the matrix
// kept before: ragged tops and a padded last block leave no entry of that
// array behind, and the matrix it keeps is the one it had. Three different matrices in
// turn on one profile, each against the factorisation by tiles in place of a fresh copy.
TEST(SkylineKeptFactors, FactorsTakeNothingFromTheArrayKeptBefore) {
  const PanelCase cases[] = {{"3D frame", 1440, 0, 0, 0.0, kDominant, 14, false, kFrame},
                             {"band, padded last block", 1210, 100, 100, 0.0, kDominant, 31},
                             {"indefinite band", 1200, 100, 100, 0.0, kIndefinite, 24}};
  for (const PanelCase& pc : cases) {
    Streams s;
    ZKSkyLineMatrix K;
    make(K, pc);
    ASSERT_EQ(K.factorisation_tile_width(), 32) << pc.name;
    for (int turn = 0; turn < 3; ++turn) {
      ZKSkyLineMatrix A(K);
      int hint = 0;
      const int n = static_cast<int>(A.get_number_of_dofs());
      for (int c = 2; c <= n; ++c)
        for (int r = c - static_cast<int>(A.column_height(c)); r < c; ++r) A(r, c, hint) *= 1.0 + 0.25 * turn;
      ZKSkyLineMatrix fresh(A);
      fresh.factorise_by_tiles(32, 1);
      const std::vector<double> expected = factors(fresh);
      K = A;
      K.triangulize();
      EXPECT_TRUE(same_bits(factors(K), expected)) << pc.name << ", matrix " << turn;
      K = A;
      K.triangulize();  // the factors kept, taken back for the same matrix
      EXPECT_TRUE(same_bits(factors(K), expected)) << pc.name << ", matrix " << turn << " again";
    }
  }
}

// The tile kernels of every vector width this processor has against the plain one, bit
// for bit, and the plain one against sums in long double; shapes that fill the vector
// blocks and shapes that leave rows and columns over. Entries outside the result stay.
// A stiffness matrix is mostly zeros within its profile: each assembly after zero()
// goes into the array of a matrix factorised before, of which only the lines holding
// nonzeros are cleared, whether zero() hands the factors over or the profile set up
// again before it did. Every entry reads +0 after zero(), and each matrix (some twice
// in a row, its factors then taken back) gets the factors and solution of a fresh
// factorisation, bit for bit. Some entries are written as -0.
TEST(SkylineKeptFactors, AssembliesAfterZeroFindEveryEntryCleared) {
  const PanelCase cases[] = {{"3D frame", 1440, 0, 0, 0.0, kDominant, 14, false, kFrame},
                             {"band, padded last block", 1210, 100, 100, 0.0, kDominant, 31}};
  for (const PanelCase& pc : cases) {
    Streams s;
    ZKSkyLineMatrix T;
    make(T, pc);
    ZKSkyLineMatrix K(T);
    ASSERT_EQ(K.factorisation_tile_width(), 32) << pc.name;
    const int n = static_cast<int>(K.get_number_of_dofs());
    ZKElementEquations same_profile;
    for (int c = 1; c <= n; ++c) {
      const int e[2] = {c - static_cast<int>(K.column_height(c)), c};
      same_profile.add(e, 2);
    }
    // Matrix m: about one entry in ten of T's, scaled by m, a few written as -0.
    auto assemble = [&](ZKSkyLineMatrix& M, int m) {
      int hint = 0;
      for (int c = 1; c <= n; ++c) {
        M(c, c, hint) = T.value(c, c, hint);
        for (int r = c - static_cast<int>(M.column_height(c)); r < c; ++r) {
          const unsigned pick = (static_cast<unsigned>(r) * 2654435761u) ^ (static_cast<unsigned>(c) * 40503u + m);
          if (pick % 10 == 0) M(r, c, hint) = T.value(r, c, hint) * (1.0 + 0.25 * m);
          if (pick % 97 == 1) M(r, c, hint) = -0.0;
        }
      }
    };
    auto all_zero_bits = [&](ZKSkyLineMatrix& M) {
      int hint = 0;
      for (int c = 1; c <= n; ++c)
        for (int r = c - static_cast<int>(M.column_height(c)); r <= c; ++r) {
          const double v = M.value(r, c, hint);
          uint64_t bits;
          std::memcpy(&bits, &v, sizeof(bits));
          if (bits != 0) return false;
        }
      return true;
    };
    int turn = 0;
    for (int m : {0, 1, 1, 2, 0, 0, 3, 2}) {
      if (++turn % 2 == 0) K.set_up_profile(n, n, same_profile);
      K.zero();
      ASSERT_TRUE(all_zero_bits(K)) << pc.name << ", before matrix " << m;
      assemble(K, m);
      ZKSkyLineMatrix fresh(K);
      fresh.triangulize();
      K.triangulize();
      EXPECT_TRUE(same_bits(factors(K), factors(fresh))) << pc.name << ", matrix " << m;
      EXPECT_TRUE(same_bits(solve(K), solve(fresh))) << pc.name << ", matrix " << m;
    }
  }
}

TEST(SkylineTileKernels, EveryVectorWidthGivesThePlainBits) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> draw(-1.0, 1.0);
  constexpr double kSentinel = 12345.5;
  for (auto [m, n, k] : {std::tuple{32, 32, 32}, std::tuple{48, 48, 17}, std::tuple{40, 40, 40}, std::tuple{8, 8, 5},
                         std::tuple{13, 7, 3}, std::tuple{23, 11, 1}, std::tuple{3, 2, 9}}) {
    const size_t lda = m + 3, ldb = n + 2, ldc = m + 1;
    std::vector<double> At(lda * k), B(ldb * k), C(ldc * (n + 1), kSentinel);
    for (double& x : At) x = draw(rng);
    for (double& x : B) x = draw(rng);
    for (int q = 0; q < n; ++q)
      for (int p = 0; p < m; ++p) C[p + q * ldc] = draw(rng);
    std::vector<double> plain = C;
    ASSERT_TRUE(zk_skyline_tile_product(1, m, n, k, At.data(), lda, B.data(), ldb, plain.data(), ldc));
    for (int q = 0; q <= n; ++q)
      for (int p = 0; p < static_cast<int>(ldc); ++p) {
        if (p >= m || q >= n) {
          EXPECT_EQ(plain[p + q * ldc], kSentinel);
          continue;
        }
        long double sum = C[p + q * ldc];
        for (int r = 0; r < k; ++r) sum -= static_cast<long double>(At[p + r * lda]) * B[q + r * ldb];
        EXPECT_NEAR(plain[p + q * ldc], static_cast<double>(sum), 4e-16 * (k + 1)) << m << "x" << n << "x" << k;
      }
    for (int width : {4, 8}) {
      std::vector<double> got = C;
      if (!zk_skyline_tile_product(width, m, n, k, At.data(), lda, B.data(), ldb, got.data(), ldc)) continue;
      EXPECT_EQ(std::memcmp(got.data(), plain.data(), got.size() * sizeof(double)), 0)
          << "width " << width << ", " << m << "x" << n << "x" << k;
    }
  }
  // Row 9 of 12 rows of 37 entries less the rows 2 .. 8 above it, some of zero weight,
  // from entry 0, 5, 8, 14, 21 or 30 on: a whole block of 32 and rests of one to four
  // vectors, whole or not.
  const int n = 37, i = 9, r0 = 2;
  const size_t ld = n + 3;
  std::vector<double> G(ld * 12), u(i);
  for (double& x : G) x = draw(rng);
  for (double& x : u) x = draw(rng);
  u[4] = u[6] = 0.0;
  for (int j0 : {0, 5, 8, 14, 21, 30}) {
    std::vector<double> plain = G;
    ASSERT_TRUE(zk_skyline_eliminate_row(1, j0, i, r0, n, u.data(), plain.data(), ld));
    for (size_t e = 0; e < G.size(); ++e) {
      const int row = static_cast<int>(e / ld), j = static_cast<int>(e % ld);
      if (row != i || j < j0 || j >= n) {
        EXPECT_EQ(plain[e], G[e]) << "entry " << e << " from " << j0;
        continue;
      }
      long double v = G[e];
      for (int r = r0; r < i; ++r) v -= static_cast<long double>(u[r]) * G[j + r * ld];
      EXPECT_NEAR(plain[e], static_cast<double>(v), 4e-15) << "entry " << j << " from " << j0;
    }
    for (int width : {4, 8}) {
      std::vector<double> got = G;
      if (!zk_skyline_eliminate_row(width, j0, i, r0, n, u.data(), got.data(), ld)) continue;
      EXPECT_EQ(std::memcmp(got.data(), plain.data(), got.size() * sizeof(double)), 0)
          << "width " << width << " from " << j0;
    }
  }
  EXPECT_FALSE(zk_skyline_tile_product(2, 1, 1, 1, nullptr, 1, nullptr, 1, nullptr, 1)) << "no such width";
}

// The in-line dot product and update of the factorisation and the sweeps column by
// column against the library's own calls, bit for bit: every remainder of a block of
// sixteen, several blocks, long columns, values of mixed signs and magnitudes, and a zero
// factor, which leaves the entries (a negative zero too) as they are.
TEST(SkylineLibraryKernels, InLineFormsGiveTheLibrarysBits) {
  std::mt19937 rng(53);
  std::uniform_real_distribution<double> draw(-1.0, 1.0);
  std::vector<double> a(5000), b(5000);
  for (double& v : a) v = draw(rng) * std::exp2(static_cast<int>(40.0 * draw(rng)));
  for (double& v : b) v = draw(rng);
  std::vector<unsigned long long> lengths;
  for (unsigned long long n = 0; n <= 70; ++n) lengths.push_back(n);
  for (unsigned long long n : {127ull, 128ull, 129ull, 791ull, 4097ull}) lengths.push_back(n);
  for (unsigned long long n : lengths)
    for (int offset : {0, 3}) {
      const double* x = a.data() + offset;
      const double* y = b.data() + 2 * offset;
      const double got = zk_skyline_library_dot(n, x, y), library = ZKGlobalMatrix::ddot(n, x, 1, y, 1);
      EXPECT_EQ(std::memcmp(&got, &library, sizeof got), 0) << "dot of " << n << " from " << offset;
      for (double alpha : {-0.731, 3.5e-9}) {
        std::vector<double> in_line(b.begin(), b.begin() + n + 1), by_library = in_line;
        zk_skyline_library_axpy(n, alpha, x, in_line.data());
        ZKGlobalMatrix::daxpy(n, alpha, x, 1, by_library.data(), 1);
        EXPECT_EQ(std::memcmp(in_line.data(), by_library.data(), in_line.size() * sizeof(double)), 0)
            << "update of " << n << " by " << alpha;
      }
    }
  std::vector<double> y = {-0.0, 1.0, -2.5};
  zk_skyline_library_axpy(y.size(), 0.0, a.data(), y.data());
  EXPECT_TRUE(std::signbit(y[0]) && y[0] == 0.0 && y[1] == 1.0 && y[2] == -2.5);
  // Where they run in line the library's threads need not be held; the bits hold either way.
  std::printf("in line on this processor: %s\n", zk_skyline_library_in_line() ? "yes" : "no");
}

// The sweeps' kernels of every vector width against the plain one, bit for bit, and the
// plain one against sums in long double. The lanes of a dot product split at a multiple
// of eight rows carry on with the same bits; entries outside an update stay.
TEST(SkylineSweepKernels, EveryVectorWidthGivesThePlainBits) {
  std::mt19937 rng(41);
  std::uniform_real_distribution<double> draw(-1.0, 1.0);
  std::vector<double> col(200), x(220);
  for (double& v : col) v = draw(rng);
  for (double& v : x) v = draw(rng);
  // top, r0, r1 (1-based rows of x): whole groups, ragged ends, one group, one row.
  for (auto [top, r0, r1] : {std::tuple{17, 17, 81}, std::tuple{14, 14, 150}, std::tuple{14, 30, 147},
                             std::tuple{3, 5, 7}, std::tuple{9, 9, 10}, std::tuple{1, 1, 200}}) {
    std::vector<double> plain(8, 0.25);
    ASSERT_TRUE(zk_skyline_dot_lanes(1, col.data(), top, r0, r1, x.data(), plain.data()));
    for (int l = 0; l < 8; ++l) {
      long double sum = 0.25;
      for (int r = r0; r < r1; ++r)
        if ((r - 1) % 8 == l) sum += static_cast<long double>(col[r - top]) * x[r];
      EXPECT_NEAR(plain[l], static_cast<double>(sum), 1e-14) << top << " " << r0 << " " << r1 << " lane " << l;
    }
    for (int width : {4, 8}) {
      std::vector<double> got(8, 0.25);
      if (!zk_skyline_dot_lanes(width, col.data(), top, r0, r1, x.data(), got.data())) continue;
      EXPECT_EQ(std::memcmp(got.data(), plain.data(), 8 * sizeof(double)), 0)
          << "width " << width << ", rows " << r0 << " .. " << r1;
      // The same rows in two calls, split at row 8k+1.
      const int split = std::min(r1, 8 * ((r0 + 7) / 8) + 1 + 16);
      std::vector<double> parts(8, 0.25);
      zk_skyline_dot_lanes(width, col.data(), top, r0, split, x.data(), parts.data());
      if (split < r1) zk_skyline_dot_lanes(width, col.data(), top, split, r1, x.data(), parts.data());
      EXPECT_EQ(std::memcmp(parts.data(), plain.data(), 8 * sizeof(double)), 0)
          << "width " << width << ", rows " << r0 << " .. " << r1 << " split at " << split;
    }
  }
  constexpr double kSentinel = 12345.5;
  for (int n : {0, 1, 3, 4, 7, 8, 15, 16, 17, 37}) {
    std::vector<double> y(n + 2, kSentinel);
    for (int i = 1; i <= n; ++i) y[i] = x[i];
    std::vector<double> plain = y;
    const double a = -0.625;
    ASSERT_TRUE(zk_skyline_update(1, n, a, col.data(), plain.data() + 1));
    EXPECT_EQ(plain[0], kSentinel);
    EXPECT_EQ(plain[n + 1], kSentinel);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(plain[i], std::fma(-a, col[i - 1], y[i])) << n << " entry " << i;
    for (int width : {4, 8}) {
      std::vector<double> got = y;
      if (!zk_skyline_update(width, n, a, col.data(), got.data() + 1)) continue;
      EXPECT_EQ(std::memcmp(got.data(), plain.data(), got.size() * sizeof(double)), 0) << "width " << width << ", " << n;
    }
  }
  EXPECT_FALSE(zk_skyline_update(2, 1, 1.0, nullptr, nullptr)) << "no such width";
}

// The planted pivots give their warnings whichever way the matrix is factorised; the
// zero pivots symmetric or not (the signs of the unsymmetric reductions are not known
// beforehand: they agree with the column by column ones, tested above).
TEST(SkylinePanelWarnings, PlantedPivotsWarnInBothFactorisations) {
  for (auto [w, singular] : {std::tuple{0, 4}, std::tuple{64, 4}, std::tuple{0, 7}, std::tuple{64, 7}}) {
    const Factorised neg = run(kCases[3], w, 2);
    // The first planted pivot: every earlier pivot is positive, so d = 1e-4 - sum g^2/d
    // is negative; all of them grow far beyond 100 times their 1e-4.
    EXPECT_NE(neg.warnings.find("Sign of diagonal changed when reducing equation: " + std::to_string(kNegative[0]) + ","),
              std::string::npos)
        << "width " << w << "\n" << neg.warnings;
    for (int c : kNegative)
      EXPECT_NE(neg.warnings.find("more than 100 times) during reduction of equation: " + std::to_string(c) + ","),
                std::string::npos)
          << "width " << w << " equation " << c << "\n"
          << neg.warnings;
    const Factorised sing = run(kCases[singular], w, 2);
    const std::string p1 = std::to_string(kSingular + 1), q = std::to_string(kSingular + 5);
    EXPECT_NE(sing.warnings.find("Reduced diagonal is zero for equation: " + p1 + ","), std::string::npos) << sing.warnings;
    EXPECT_NE(sing.warnings.find("Reduced diagonal is zero for equation: " + q + ","), std::string::npos) << sing.warnings;
    EXPECT_NE(sing.warnings.find("Rank failure for zero unreduced diagonal in equation: " + q + ","), std::string::npos)
        << sing.warnings;
    // Zero pivots stay un-inverted: entry 0 of the diagonal.
    EXPECT_EQ(sing.factors[kSingular], 0.0);
    EXPECT_EQ(sing.factors[kSingular + 4], 0.0);
  }
}

// triangulize takes panels for large profiles and columns otherwise, with the same
// result.
TEST(SkylinePanelChoice, WidthFollowsTheProfile) {
  Streams s;
  ZKSkyLineMatrix big, small, narrow;
  make(big, kCases[0]);
  make(small, {"small", 200, 100, 100, 0.0, kDominant, 9});
  make(narrow, {"narrow", 2000, 10, 10, 0.0, kDominant, 9});
  EXPECT_EQ(big.factorisation_panel_width(), 128);
  // Columns of 600 and more: wider panels, 8 chunks of 32 columns.
  ZKSkyLineMatrix tall;
  make(tall, {"tall", 2400, 640, 600, 0.0, kDominant, 9});
  EXPECT_EQ(tall.factorisation_panel_width(), 256);
  EXPECT_EQ(small.factorisation_panel_width(), 0);
  EXPECT_EQ(narrow.factorisation_panel_width(), 0);
  // One column in 128 reaching row 1, the others 30 high: panels would be dense.
  ZKSkyLineMatrix spikes;
  spiked_profile(spikes, 3000, 30);
  EXPECT_EQ(spikes.factorisation_panel_width(), 0);
  big.set_matrix_symmetry(0);
  EXPECT_EQ(big.factorisation_panel_width(), 128) << "unsymmetric alike";
  ZKSkyLineMatrix K;
  make(K, kCases[1]);
  K.triangulize();
  const std::vector<double> f = factors(K);
  const Factorised ref = run(kCases[1], 0, 1);
  ASSERT_EQ(f.size(), ref.factors.size());
  for (size_t i = 0; i < f.size(); ++i) ASSERT_NEAR(f[i], ref.factors[i], 1e-10 * std::max(1.0, std::fabs(f[i]))) << i;
}

// The tall last columns of a profile (a building's rigid-floor masters) go by rows over
// the rows above them: factors and warnings are those of every column on its own, bit for
// bit, whatever the heights of the rows (under, at and past one block of sixteen terms),
// rows of no height, tall columns whose tops lie inside the rows' reach (their shorter
// sums on their own), a count of them that leaves lanes over, short columns between the
// tall ones (as a building numbers its last storey's nodes), negative pivots and a zero
// diagonal in a tall column; on one thread and shared by three or eight (more threads
// than groups of four columns).
TEST(SkylineTallColumns, ByRowsGiveTheBitsOfEveryColumnOnItsOwn) {
  struct TallCase {
    PanelCase pc;
    int zero_tall_diagonal;  // from the end, 0: none
  };
  const TallCase cases[] = {
      {{"short rows", 1500, 40, 0, 0.05, kDominant, 21, false, kTallLast, 40, 300}, 0},
      {{"rows past one block", 1600, 90, 14, 0.0, kDominant, 22, false, kTallLast, 42, 1}, 0},
      {{"lanes over, tops deep inside", 1400, 60, 0, 0.1, kDominant, 23, false, kTallLast, 9, 700}, 0},
      {{"negative pivots, zero tall diagonal", 1500, 30, 5, 0.0, kIndefinite, 24, false, kTallLast, 24, 50}, 7},
      {{"short columns between", 1800, 70, 10, 0.02, kDominant, 25, false, kTallLast, 42, 120, 9}, 0},
  };
  for (const TallCase& t : cases) {
    auto factorise = [&](bool by_rows, int threads) {
      return run_with(t.pc, [&](ZKSkyLineMatrix& K) {
        if (t.zero_tall_diagonal > 0) {
          int hint = 0;
          K(t.pc.n + 1 - t.zero_tall_diagonal, t.pc.n + 1 - t.zero_tall_diagonal, hint) = 0.0;
        }
        if (by_rows && zk_skyline_library_in_line())
          EXPECT_EQ(zk_skyline_tall_columns(K).size(), static_cast<size_t>(t.pc.tall)) << t.pc.name;
        K.factorise_by_columns(by_rows, threads);
      });
    };
    const Factorised each = factorise(false, 1);
    if (t.pc.kind == kIndefinite) EXPECT_NE(each.warnings, "") << t.pc.name;
    for (const int threads : {1, 3, 8}) {
      const Factorised rows = factorise(true, threads);
      ASSERT_EQ(each.factors.size(), rows.factors.size()) << t.pc.name;
      EXPECT_EQ(std::memcmp(each.factors.data(), rows.factors.data(), each.factors.size() * sizeof(double)), 0)
          << t.pc.name << ", " << threads << " threads";
      EXPECT_EQ(rows.warnings, each.warnings) << t.pc.name << ", " << threads << " threads";
    }
  }
}

// A profile of short columns with a few reaching row 1 goes column by column, where
// the dot products of two tall columns run past 10000 terms: long enough for the
// mathematics library to split them among its threads. Factors and solution keep
// their bits whatever its thread count.
TEST(SkylineLongColumns, BitsDoNotDependOnTheLibraryThreads) {
  const int n = 14000;
  auto factorised = [&](int blas_threads) {
    Streams s;
    ZKSkyLineMatrix K;
    ZKElementEquations el;
    for (int c = 2; c <= n; ++c) {
      const int e[2] = {c % 2000 == 0 ? 1 : std::max(1, c - 20), c};
      el.add(e, 2);
    }
    K.set_matrix_symmetry(1);
    K.set_up_profile(n, n, el);
    K.zero();
    int hint = 0;
    for (int c = 1; c <= n; ++c) {
      K(c, c, hint) = 4.0;
      for (int r = c - static_cast<int>(K.column_height(c)); r < c; ++r) K(r, c, hint) = 1e-4 * std::sin(r + 0.1 * c);
    }
    EXPECT_EQ(K.factorisation_panel_width(), 0);
    openblas_set_num_threads(blas_threads);
    K.triangulize();
    Factorised f{factors(K), solve(K), s.err.str()};
    openblas_set_num_threads(1);
    return f;
  };
  const Factorised one = factorised(1), eight = factorised(8);
  ASSERT_EQ(one.factors.size(), eight.factors.size());
  EXPECT_EQ(std::memcmp(one.factors.data(), eight.factors.data(), one.factors.size() * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(one.solution.data(), eight.solution.data(), one.solution.size() * sizeof(double)), 0);
}

// A building's tall last columns (its rigid-floor masters) couple to a few rows: below
// them their factors stay zeros, which the sweeps pass over. Here the band is two blocks
// that no entry couples, and the tall columns reach into the first only: their rows in the
// second are zeros in the factor. The solution has the bits of the sweeps that read every
// entry, and solves the system; an entry written into the factor afterwards is read again.
TEST(SkylineTallColumns, SweepsPassOverTheirBlocksOfZerosKeepingTheBits) {
  const int block = 200, second = 2600, tall = 12, n = block + second + tall;
  auto build = [&](ZKSkyLineMatrix& K) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ZKElementEquations el;
    for (int c = 2; c <= block + second; ++c) {
      const int e[2] = {c == block + 1 ? c : std::max(c <= block ? 1 : block + 1, c - 20), c};
      el.add(e, 2);
    }
    for (int c = block + second + 1; c <= n; ++c) {
      const int e[2] = {1, c};
      el.add(e, 2);
    }
    K.set_matrix_symmetry(1);
    K.set_up_profile(n, n, el);
    K.zero();
    int hint = 0;
    std::vector<double> row_sum(n + 1, 0.0);
    auto put = [&](int r, int c) {
      const double a = u(rng);
      K(r, c, hint) = a;
      row_sum[r] += std::fabs(a);
      row_sum[c] += std::fabs(a);
    };
    for (int c = 2; c <= block + second; ++c)
      for (int r = c - static_cast<int>(K.column_height(c)); r < c; ++r) put(r, c);
    for (int c = block + second + 1; c <= n; ++c) {
      for (int r = 1; r <= block; r += 7) put(r, c);
      for (int r = block + second + 1; r < c; ++r) put(r, c);
    }
    for (int c = 1; c <= n; ++c) K(c, c, hint) = 1.0 + row_sum[c];
  };
  Streams s;
  ZKSkyLineMatrix A, K, all;
  build(A);
  build(K);
  build(all);
  ASSERT_EQ(K.factorisation_tile_width(), 0);
  ASSERT_EQ(K.factorisation_panel_width(), 0);
  K.triangulize();
  all.factorise_by_columns();  // no blocks of zeros found: every entry read
  EXPECT_EQ(all.zero_block_columns(), 0);
  if (zk_skyline_library_in_line()) EXPECT_EQ(K.zero_block_columns(), tall);
  const std::vector<double> fk = factors(K), fa = factors(all);
  ASSERT_EQ(std::memcmp(fk.data(), fa.data(), fk.size() * sizeof(double)), 0);
  const std::vector<double> x = solve(K), x_all = solve(all);
  EXPECT_EQ(std::memcmp(x.data(), x_all.data(), x.size() * sizeof(double)), 0);
  // A x = b, b as solve() makes it.
  int hint = 0;
  double worst = 0.0;
  for (int i = 1; i <= n; ++i) {
    double r = -(std::sin(0.37 * i) + 0.5);
    for (int j = 1; j <= n; ++j) {
      const int lo = std::min(i, j), hi = std::max(i, j);
      if (hi - lo > static_cast<int>(A.column_height(hi))) continue;
      r += A.value(lo, hi, hint) * x[static_cast<size_t>(j) - 1];
    }
    worst = std::max(worst, std::fabs(r));
  }
  EXPECT_LT(worst, 1e-12);
  // A factor entry written in a block of zeros of the last column is read by the sweeps.
  const int last = n, row = block + second / 2;
  K(row, last, hint) = 0.25;
  all(row, last, hint) = 0.25;
  EXPECT_EQ(K.zero_block_columns(), 0);
  const std::vector<double> y = solve(K), y_all = solve(all);
  EXPECT_EQ(std::memcmp(y.data(), y_all.data(), y.size() * sizeof(double)), 0);
  EXPECT_NE(std::memcmp(y.data(), x.data(), y.size() * sizeof(double)), 0);
}

}  // namespace
