// Node renumbering: Sloan and Gibbs-Poole-Stockmeyer orderings on small graphs and on a
// badly numbered grid, the least-profile choice of the Sloan word on grids and frames,
// and the OPTIMIZE flags ONCE and IGNORE_BCS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <sstream>
#include <vector>

#include "ZKGlobalMatrix/ZKGlobalVector.h"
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

// The order a matrix takes from its word and graph: the one a fresh search finds, also
// when an order for the same graph was found before, by this matrix or another one, and
// when the graph or the word changes between set-ups.
TEST(Renumber, RepeatedSetUpsTakeTheOrderOfAFreshSearch) {
  const int nx = 6, ny = 4, n = (nx + 1) * (ny + 1);
  const ZKNodeGraphInput a = grid(nx, ny, scrambled(n, 11));
  ZKNodeGraphInput b = a;
  std::swap(b.elements[3][1], b.elements[3][2]);  // one element's nodes in another order
  ZKNodeGraphInput c = a;
  c.links.push_back({{a.elements[0][0]}, {a.elements.back()[2]}});
  auto fresh = [n](int optimize, const ZKNodeGraphInput& g) {
    AB_UM<int, int> numbers;
    ZKRenumberGlobalDofs work;
    EXPECT_EQ(renumber_nodes_gps(work, optimize, n, g, numbers), 0);
    AB_UM<int, int> order;
    order.SetSize(n, -1);
    for (int i = 1; i <= n; ++i) order(numbers(i)) = i;
    return order;
  };
  struct SetUp {
    int optimize;
    const ZKNodeGraphInput* graph;
  };
  const SetUp set_ups[] = {{ZK_OPTIMIZE_SLOAN, &a},       {ZK_OPTIMIZE_SLOAN, &a}, {ZK_OPTIMIZE_SLOAN, &b},
                           {ZK_OPTIMIZE_SLOAN, &a},       {ZK_OPTIMIZE_SLOAN, &c}, {ZK_OPTIMIZE_GIBBS_POOLE, &c},
                           {ZK_OPTIMIZE_GIBBS_POOLE, &c}, {ZK_OPTIMIZE_SLOAN, &c}};
  ZKSkyLineMatrix K;
  for (size_t k = 0; k < std::size(set_ups); ++k) {
    const SetUp& s = set_ups[k];
    const AB_UM<int, int> expected = fresh(s.optimize, *s.graph);
    for (int m = 0; m < 2; ++m) {
      ZKSkyLineMatrix other;
      ZKSkyLineMatrix& matrix = m == 0 ? K : other;
      int optimize = s.optimize;
      matrix.renumber_nodes(optimize, n, *s.graph);
      EXPECT_EQ(optimize, s.optimize);
      ASSERT_EQ(matrix.get_nodes_order().GetSize(), n);
      for (int j = 1; j <= n; ++j) EXPECT_EQ(matrix.get_nodes_order()(j), expected(j)) << "set-up " << k << " node " << j;
    }
  }
  // The graphs do give different orders, so the set-ups above tell them apart.
  const AB_UM<int, int> oa = fresh(ZK_OPTIMIZE_SLOAN, a), oc = fresh(ZK_OPTIMIZE_SLOAN, c);
  bool differ = false;
  for (int j = 1; j <= n; ++j) differ = differ || oa(j) != oc(j);
  EXPECT_TRUE(differ);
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

TEST(RenumberFlags, OnceLeavesConstraintLinksOutAndIgnoreBcsIsNotRead) {
  // A chain 1..20 plus a constraint tying node 1 to node 20.
  const int n = 20;
  ZKNodeGraphInput g;
  for (int i = 1; i < n; ++i) g.elements.push_back({i, i + 1});
  g.links.push_back({{1}, {20}});
  struct Case {
    int flags;
    bool links_left_out;
  };
  const Case cases[] = {{0, false}, {ZK_OPTIMIZE_IGNORE_BCS, false}, {ZK_OPTIMIZE_ONCE, true}};
  for (const Case& c : cases) {
    const bool ignore = c.links_left_out;
    ZKSkyLineMatrix K;
    int optimize = ZK_OPTIMIZE_GIBBS_POOLE | c.flags;
    K.renumber_nodes(optimize, n, g);
    AB_UM<int, int> numbers;
    numbers.SetSize(n, -1);
    for (int j = 1; j <= n; ++j) numbers(K.get_nodes_order()(j)) = j;
    int band;
    long long profile;
    ZKNodeGraphInput chain = g;
    chain.links.clear();
    measure(chain, n, numbers, band, profile);
    // Left out: the plain chain gets band 1. Taken in: the ring forces band 2.
    EXPECT_EQ(band, ignore ? 1 : 2) << "flags " << c.flags;
  }
}

namespace {

ZKNodeGraphInput natural_grid(int nx, int ny) {
  std::vector<int> p((nx + 1) * (ny + 1));
  std::iota(p.begin(), p.end(), 1);
  return grid(nx, ny, p);
}

// Beams along the grid lines of an nx x ny x nz frame; nodes numbered x fastest.
ZKNodeGraphInput frame(int nx, int ny, int nz) {
  ZKNodeGraphInput g;
  auto id = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        if (i < nx) g.elements.push_back({id(i, j, k), id(i + 1, j, k)});
        if (j < ny) g.elements.push_back({id(i, j, k), id(i, j + 1, k)});
        if (k < nz) g.elements.push_back({id(i, j, k), id(i, j, k + 1)});
      }
  return g;
}

struct GraphCase {
  const char* name;
  ZKNodeGraphInput graph;
  int n;
};

std::vector<GraphCase> profile_cases() {
  return {
      {"grid numbered across its short side", natural_grid(10, 40), 11 * 41},
      {"grid numbered along its long side", natural_grid(40, 10), 41 * 11},
      {"scrambled grid", grid(20, 12, scrambled(21 * 13, 7)), 21 * 13},
      {"plane frame", frame(6, 12, 0), 7 * 13},
      {"space frame", frame(4, 4, 12), 5 * 5 * 13},
      {"tall space frame numbered up first", frame(12, 4, 4), 13 * 5 * 5},
  };
}

AB_UM<int, int> identity_numbers(int n) {
  AB_UM<int, int> id;
  id.SetSize(n, -1);
  for (int i = 1; i <= n; ++i) id(i) = i;
  return id;
}

long long graph_profile(const ZKNodeGraphInput& g, int n, const AB_UM<int, int>& numbers) {
  int band = 0;
  long long profile = 0;
  measure(g, n, numbers, band, profile);
  return profile;
}

// The node values of (graph Laplacian + identity) x = b under the matrix's node order,
// by node; b depends on the node alone.
std::vector<double> solve_by_node(ZKGlobalMatrix& order, int optimize, const ZKNodeGraphInput& g, int n) {
  std::vector<int> eq(n + 1);
  for (int j = 1; j <= n; ++j) eq[order.node_in_numbering_order(optimize, n, j)] = j;
  ZKElementEquations el;
  for (const auto& e : g.elements) {
    std::vector<int> eqs;
    for (int node : e) eqs.push_back(eq[node]);
    el.add(eqs.data(), static_cast<int>(eqs.size()));
  }
  std::ostringstream sink;
  std::ostream* saved = ZKZeltoStreams::zkout1_ptr;
  ZKZeltoStreams::zkout1_ptr = &sink;
  ZKSkyLineMatrix K;
  K.set_up_profile(n, n, el);
  K.zero();
  int hint = 0;
  for (int i = 1; i <= n; ++i) K(i, i, hint) = 1.0;
  for (const auto& e : g.elements)
    for (size_t a = 0; a < e.size(); ++a)
      for (size_t b = a + 1; b < e.size(); ++b) {
        const int r = std::min(eq[e[a]], eq[e[b]]), c = std::max(eq[e[a]], eq[e[b]]);
        K(r, c, hint) -= 1.0;
        K(r, r, hint) += 1.0;
        K(c, c, hint) += 1.0;
      }
  K.factorise_by_columns();
  ZKGlobalVector b;
  b.set_vector(n, n);
  for (int node = 1; node <= n; ++node) b(eq[node]) = std::sin(0.37 * node) + 0.5;
  double out = 0;
  K.back_substitute(b, out, 0, 0, 0);
  ZKZeltoStreams::zkout1_ptr = saved;
  std::vector<double> x(n + 1, 0.0);
  for (int node = 1; node <= n; ++node) x[node] = b(eq[node]);
  return x;
}

// The system of the graph numbered naturally and by the Sloan word: the same values by
// node.
void expect_same_solution(const ZKNodeGraphInput& g, int n, const char* name) {
  ZKSkyLineMatrix natural, renumbered;
  int none = 0, sloan = ZK_OPTIMIZE_SLOAN;
  natural.renumber_nodes(none, n, g);
  renumbered.renumber_nodes(sloan, n, g);
  const std::vector<double> x0 = solve_by_node(natural, none, g, n);
  const std::vector<double> x1 = solve_by_node(renumbered, sloan, g, n);
  double scale = 0, diff = 0;
  for (int i = 1; i <= n; ++i) scale = std::max(scale, std::fabs(x0[i])), diff = std::max(diff, std::fabs(x0[i] - x1[i]));
  EXPECT_GT(scale, 0.0) << name;
  EXPECT_LE(diff, 1e-12 * scale) << name;
}

}  // namespace

// The Sloan word keeps the least profile of its candidates: each pair of weights, the
// GPS numbering and the natural order.
TEST(RenumberLeastProfile, NoCandidateBeatsTheChoiceNorDoesTheNaturalOrder) {
  for (const GraphCase& c : profile_cases()) {
    AB_UM<int, int> chosen;
    ZKRenumberGlobalDofs work;
    ASSERT_EQ(renumber_nodes_gps(work, ZK_OPTIMIZE_SLOAN, c.n, c.graph, chosen), 0) << c.name;
    ASSERT_TRUE(is_permutation(chosen, c.n)) << c.name;
    const long long profile = graph_profile(c.graph, c.n, chosen);
    EXPECT_LE(profile, graph_profile(c.graph, c.n, identity_numbers(c.n))) << c.name;
    AB_UM<int, int> adj, ptr, candidate;
    ASSERT_EQ(build_node_graph(c.graph, c.n, node_graph_bound(c.graph), adj, ptr), 0);
    long long best = graph_profile(c.graph, c.n, identity_numbers(c.n));
    for (const ZKSloanWeights& w : kSloanWeights) {
      ZKRenumberGlobalDofs alone;
      ASSERT_EQ(renumber_nodes_sloan(alone, c.n, adj, ptr, candidate, w.distance, w.degree), 0) << c.name;
      ASSERT_TRUE(is_permutation(candidate, c.n)) << c.name;
      best = std::min(best, graph_profile(c.graph, c.n, candidate));
    }
    ZKRenumberGlobalDofs gps;
    ASSERT_EQ(renumber_nodes_gps(gps, ZK_OPTIMIZE_GIBBS_POOLE, c.n, c.graph, candidate), 0) << c.name;
    best = std::min(best, graph_profile(c.graph, c.n, candidate));
    EXPECT_EQ(profile, best) << c.name;
  }
}

// A badly numbered long grid: the choice must be far below the natural order, and no
// worse than the plain weights 1 and 2.
TEST(RenumberLeastProfile, CutsTheProfileOfALongGridNumberedAlongItsLength) {
  const int nx = 60, ny = 8, n = (nx + 1) * (ny + 1);
  const ZKNodeGraphInput g = natural_grid(nx, ny);
  AB_UM<int, int> chosen, plain, adj, ptr;
  ZKRenumberGlobalDofs work, alone;
  ASSERT_EQ(renumber_nodes_gps(work, ZK_OPTIMIZE_SLOAN, n, g, chosen), 0);
  ASSERT_EQ(build_node_graph(g, n, node_graph_bound(g), adj, ptr), 0);
  ASSERT_EQ(renumber_nodes_sloan(alone, n, adj, ptr, plain), 0);
  const long long natural = graph_profile(g, n, identity_numbers(n));
  EXPECT_LT(graph_profile(g, n, chosen) * 4, natural);
  EXPECT_LE(graph_profile(g, n, chosen), graph_profile(g, n, plain));
}

namespace {

// A row of modules that share nothing but their floors: each module four piers of chains
// of pier nodes, the piers' floor nodes tied round each floor, the modules numbered one
// after another; above the ground each floor a rigid body whose master (numbered after
// all nodes) ties the floor's nodes of every module.
ZKNodeGraphInput row_under_rigid_floors(int modules, int storeys, int pier_nodes, int& n, std::vector<int>& masters) {
  ZKNodeGraphInput g;
  std::vector<std::vector<int>> floors(static_cast<size_t>(storeys) + 1);
  n = 0;
  auto ring = [&](const std::vector<int>& f) {
    for (size_t c = 0; c < f.size(); ++c) g.elements.push_back({f[c], f[(c + 1) % f.size()]});
  };
  for (int m = 0; m < modules; ++m) {
    std::vector<int> below{n + 1, n + 2, n + 3, n + 4};
    n += 4;
    ring(below);
    for (int k = 1; k <= storeys; ++k) {
      std::vector<int> top;
      for (int pier : below) {
        for (int j = 0; j <= pier_nodes; ++j, pier = n) g.elements.push_back({pier, ++n});
        top.push_back(n);
        floors[static_cast<size_t>(k)].push_back(n);
      }
      ring(top);
      below = top;
    }
  }
  masters.clear();
  for (int k = 1; k <= storeys; ++k) {
    ZKNodeGraphInput::Link floor;
    floor.slaves = floors[static_cast<size_t>(k)];
    floor.masters.push_back(++n);
    masters.push_back(n);
    g.links.push_back(floor);
  }
  return g;
}

}  // namespace

// The floors' masters couple with every module and pull the level structures across the
// row: the Sloan word numbers the row without them and each master right behind the last
// of its nodes (or behind the other masters there), and its profile is well below that of
// the Sloan and GPS numberings of the whole graph; the system's solution does not change
// with it.
TEST(RenumberLeastProfile, MastersOfRigidFloorsOfALongRowFollowTheirNodes) {
  int n = 0;
  std::vector<int> masters;
  const ZKNodeGraphInput g = row_under_rigid_floors(12, 6, 3, n, masters);
  AB_UM<int, int> chosen, adj, ptr, candidate;
  ZKRenumberGlobalDofs work;
  ASSERT_EQ(renumber_nodes_gps(work, ZK_OPTIMIZE_SLOAN, n, g, chosen), 0);
  ASSERT_TRUE(is_permutation(chosen, n));
  ASSERT_EQ(build_node_graph(g, n, node_graph_bound(g), adj, ptr), 0);
  std::vector<bool> is_master(static_cast<size_t>(n) + 1, false);
  for (int m : masters) is_master[static_cast<size_t>(m)] = true;
  for (int m : masters) {
    int last = 0;
    for (int p = ptr(m); p < ptr(m + 1); ++p) last = std::max(last, chosen(adj(p)));
    EXPECT_LT(last, chosen(m)) << "master " << m;
    for (int i = 1; i <= n; ++i)
      if (chosen(i) > last && chosen(i) < chosen(m)) EXPECT_TRUE(is_master[static_cast<size_t>(i)]) << "node " << i;
  }
  long long whole = std::numeric_limits<long long>::max();
  for (const ZKSloanWeights& w : kSloanWeights) {
    ZKRenumberGlobalDofs alone;
    ASSERT_EQ(renumber_nodes_sloan(alone, n, adj, ptr, candidate, w.distance, w.degree), 0);
    whole = std::min(whole, graph_profile(g, n, candidate));
  }
  ZKRenumberGlobalDofs gps;
  ASSERT_EQ(renumber_nodes_gps(gps, ZK_OPTIMIZE_GIBBS_POOLE, n, g, candidate), 0);
  whole = std::min(whole, graph_profile(g, n, candidate));
  EXPECT_LT(graph_profile(g, n, chosen) * 2, whole);

  ZKNodeGraphInput tied = g;  // the floors as elements, so that the solution sees them
  for (const auto& floor : g.links)
    for (int s : floor.slaves) tied.elements.push_back({s, floor.masters.front()});
  expect_same_solution(tied, n, "row under rigid floors");
}

// The same system numbered naturally and by the Sloan word: the same values by node.
TEST(RenumberLeastProfile, SolutionDoesNotDependOnTheOrder) {
  for (const GraphCase& c : profile_cases()) {
    expect_same_solution(c.graph, c.n, c.name);
  }
}
