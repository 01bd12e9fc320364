// Node renumbering: Sloan and Gibbs-Poole-Stockmeyer orderings on small graphs and on a
// badly numbered grid, and the OPTIMIZE flags ONCE and IGNORE_BCS.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <sstream>
#include <vector>

#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKUtils/ZKStream.h"

namespace {

// A grid of nx x ny four-node elements; node ids scrambled by perm (id of grid point k).
ZKNodeGraphInput grid(int nx, int ny, const std::vector<int>& perm) {
  ZKNodeGraphInput g;
  auto id = [&](int i, int j) { return perm[j * (nx + 1) + i]; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) g.elements.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)});
  return g;
}

std::vector<int> scrambled(int n, unsigned seed) {
  std::vector<int> p(n);
  std::iota(p.begin(), p.end(), 1);
  std::shuffle(p.begin(), p.end(), std::mt19937(seed));
  return p;
}

// Band and profile of the graph under new numbers.
void measure(const ZKNodeGraphInput& in, int n, const AB_UM<int, int>& numbers, int& band, long long& profile) {
  AB_UM<int, int> adj, ptr;
  ASSERT_EQ(build_node_graph(in, n, node_graph_bound(in), adj, ptr), 0);
  node_graph_band_profile(adj, ptr, numbers, n, band, profile);
}

bool is_permutation(const AB_UM<int, int>& numbers, int n) {
  std::vector<int> v(numbers.GetData(), numbers.GetData() + numbers.GetSize());
  std::sort(v.begin(), v.end());
  for (int i = 0; i < n; ++i)
    if (v.size() != size_t(n) || v[i] != i + 1) return false;
  return true;
}

// Skyline profile of one dof per node, equations numbered in the matrix's node order.
unsigned long long skyline_profile(ZKGlobalMatrix& order, int optimize, const ZKNodeGraphInput& in, int n) {
  std::vector<int> eq(n + 1);
  for (int j = 1; j <= n; ++j) eq[order.node_in_numbering_order(optimize, n, j)] = j;
  ZKElementEquations el;
  for (const auto& e : in.elements) {
    std::vector<int> eqs;
    for (int node : e) eqs.push_back(eq[node]);
    el.add(eqs.data(), static_cast<int>(eqs.size()));
  }
  std::ostringstream sink;
  std::ostream* saved = ZKZeltoStreams::zkout1_ptr;
  ZKZeltoStreams::zkout1_ptr = &sink;
  ZKSkyLineMatrix K;
  K.set_up_profile(n, n, el);
  ZKZeltoStreams::zkout1_ptr = saved;
  return K.get_profile_size();
}

}  // namespace

struct MethodCase {
  const char* name;
  int optimize;
};
const MethodCase kMethods[] = {{"Sloan", ZK_OPTIMIZE_SLOAN}, {"Gibbs-Poole", ZK_OPTIMIZE_GIBBS_POOLE}};

TEST(Renumber, ChainKeepsBandOne) {
  ZKNodeGraphInput chain;
  chain.elements = {{1, 2}, {2, 3}, {3, 4}};
  for (const MethodCase& m : kMethods) {
    ZKRenumberGlobalDofs work;
    AB_UM<int, int> numbers;
    ASSERT_EQ(renumber_nodes_gps(work, m.optimize, 4, chain, numbers), 0) << m.name;
    int band;
    long long profile;
    measure(chain, 4, numbers, band, profile);
    EXPECT_EQ(band, 1) << m.name;
    EXPECT_TRUE(is_permutation(numbers, 4)) << m.name;
  }
}

TEST(Renumber, GpsNumbersIsolatedNodesFromTheEnd) {
  ZKNodeGraphInput none;
  ZKRenumberGlobalDofs work;
  AB_UM<int, int> numbers;
  ASSERT_EQ(renumber_nodes_gps(work, ZK_OPTIMIZE_GIBBS_POOLE, 3, none, numbers), 0);
  // isolated nodes take n, n-1, ... : here all three, in increasing node order n-2.. n
  EXPECT_EQ(numbers(1), 1);
  EXPECT_EQ(numbers(2), 2);
  EXPECT_EQ(numbers(3), 3);
  ZKRenumberGlobalDofs sloan;
  ASSERT_EQ(renumber_nodes_gps(sloan, ZK_OPTIMIZE_SLOAN, 3, none, numbers), 0);
  EXPECT_TRUE(is_permutation(numbers, 3));
}

TEST(Renumber, ReducesTheProfileOfABadlyNumberedGrid) {
  const int nx = 20, ny = 12, n = (nx + 1) * (ny + 1);
  const ZKNodeGraphInput g = grid(nx, ny, scrambled(n, 99));
  AB_UM<int, int> identity;
  identity.SetSize(n, -1);
  for (int i = 1; i <= n; ++i) identity(i) = i;
  int band0;
  long long profile0;
  measure(g, n, identity, band0, profile0);
  for (const MethodCase& m : kMethods) {
    ZKSkyLineMatrix K;
    int optimize = m.optimize;
    const unsigned long long before = skyline_profile(K, 0, g, n);
    K.renumber_nodes(optimize, n, g);
    const unsigned long long after = skyline_profile(K, optimize, g, n);
    EXPECT_LT(after * 5, before) << m.name << " " << before << " -> " << after;
    AB_UM<int, int> numbers;
    ZKRenumberGlobalDofs work;
    ASSERT_EQ(renumber_nodes_gps(work, m.optimize, n, g, numbers), 0);
    ASSERT_TRUE(is_permutation(numbers, n)) << m.name;
    int band;
    long long profile;
    measure(g, n, numbers, band, profile);
    // A well-numbered 20 x 12 grid has a band of about 13-14 (the short side plus 2).
    EXPECT_LE(band, 2 * (ny + 2)) << m.name;
    EXPECT_LT(band * 5, band0) << m.name;
  }
}

TEST(RenumberFlags, OnceComputesAtTheFirstSetUpOnly) {
  const int n = 30;
  const ZKNodeGraphInput g = grid(4, 5, scrambled(n, 3));
  ZKSkyLineMatrix K;
  int optimize = ZK_OPTIMIZE_GIBBS_POOLE | ZK_OPTIMIZE_ONCE;
  K.renumber_nodes(optimize, n, g);
  EXPECT_EQ(optimize, ZK_OPTIMIZE_ONCE);
  const AB_UM<int, int> first = K.get_nodes_order();
  ASSERT_EQ(first.GetSize(), n);
  EXPECT_NE(K.node_in_numbering_order(optimize, n, 1), 1 + 0 * first(1));
  // The next set-up computes nothing and keeps the order.
  K.renumber_nodes(optimize, n, ZKNodeGraphInput());
  for (int j = 1; j <= n; ++j) EXPECT_EQ(K.get_nodes_order()(j), first(j));
  EXPECT_EQ(K.node_in_numbering_order(optimize, n, 7), first(7));
}

TEST(RenumberFlags, WordWithoutMethodKeepsNaturalOrder) {
  const int n = 12;
  ZKSkyLineMatrix K;
  int optimize = ZK_OPTIMIZE_IGNORE_BCS;
  K.renumber_nodes(optimize, n, grid(2, 3, scrambled(n, 5)));
  // Every node gets its place: none is left out of the numbering.
  for (int j = 1; j <= n; ++j) EXPECT_EQ(K.node_in_numbering_order(optimize, n, j), j);
  ZKSkyLineMatrix empty;  // no permutation stored at all
  for (int j = 1; j <= n; ++j) EXPECT_EQ(empty.node_in_numbering_order(ZK_OPTIMIZE_ONCE, n, j), j);
}

TEST(RenumberFlags, IgnoreBcsLeavesConstraintLinksOut) {
  // A chain 1..20 plus a constraint tying node 1 to node 20.
  const int n = 20;
  ZKNodeGraphInput g;
  for (int i = 1; i < n; ++i) g.elements.push_back({i, i + 1});
  g.links.push_back({{1}, {20}});
  for (int ignore = 0; ignore <= 1; ++ignore) {
    ZKSkyLineMatrix K;
    int optimize = ZK_OPTIMIZE_GIBBS_POOLE | (ignore ? ZK_OPTIMIZE_IGNORE_BCS : 0);
    K.renumber_nodes(optimize, n, g);
    AB_UM<int, int> numbers;
    numbers.SetSize(n, -1);
    for (int j = 1; j <= n; ++j) numbers(K.get_nodes_order()(j)) = j;
    int band;
    long long profile;
    ZKNodeGraphInput chain = g;
    chain.links.clear();
    measure(chain, n, numbers, band, profile);
    // Ignored: the plain chain gets band 1. Taken in: the ring forces band 2.
    EXPECT_EQ(band, ignore ? 1 : 2) << ignore;
  }
}
