// Gibbs-Poole-Stockmeyer bandwidth reduction (after ACM algorithm 508): pseudo-diameter
// by level structures from both ends, combination of the two level structures piece by
// piece, and the level-by-level numbering of every component.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "ZKGlobalMatrix/ZKRenumberGlobalDofs.h"
#include "ZKUtils/ZKException.h"

namespace {

struct Graph {
  AB_UM<int, int>& adj;
  AB_UM<int, int>& ptr;
  int degree(int i) const { return ptr(i + 1) - ptr(i); }
};

// Breadth-first level structure from root: level (1-based) of every reached node in
// levels, the reached nodes in order; stops (returns false) when a level reaches bound.
bool level_structure(const Graph& g, int root, int bound, std::vector<int>& levels, std::vector<int>& order,
                     int& depth, int& width) {
  for (int i : order) levels[i] = 0;
  order.assign(1, root);
  levels[root] = 1;
  depth = 1;
  width = 1;
  for (size_t begin = 0; begin < order.size();) {
    const size_t end = order.size();
    for (size_t q = begin; q < end; ++q)
      for (int p = g.ptr(order[q]); p < g.ptr(order[q] + 1); ++p)
        if (levels[g.adj(p)] == 0) {
          levels[g.adj(p)] = depth + 1;
          order.push_back(g.adj(p));
        }
    if (order.size() == end) break;
    ++depth;
    width = std::max(width, static_cast<int>(order.size() - end));
    if (width >= bound) return false;
    begin = end;
  }
  return true;
}

// Stable exchange sort by ascending degree.
void sort_by_degree(const Graph& g, std::vector<int>& v, size_t from) {
  for (size_t i = from + 1; i < v.size(); ++i)
    for (size_t k = i; k > from && g.degree(v[k - 1]) > g.degree(v[k]); --k) std::swap(v[k - 1], v[k]);
}

// Pseudo-diameter: s1 (in/out), s2 (out), the structures L1 and L2 (levels by node),
// the depth, and the structure preferred on ties (1 or 2). Returns the width from s1.
int reduce_GibbsPoole(const Graph& g, int n, int& s1, int& s2, std::vector<int>& L1, std::vector<int>& L2,
                      int& depth1, int& choice) {
  std::vector<int> levels(n + 1, 0), order, cand_levels(n + 1, 0), cand_order;
  int w1 = -2147483647, best = n;
  for (bool restart = true; restart;) {
    restart = false;
    level_structure(g, s1, INT_MAX, levels, order, depth1, w1);
    L1 = levels;
    std::vector<int> candidates;
    for (int i : order)
      if (levels[i] == depth1) candidates.push_back(i);
    sort_by_degree(g, candidates, 0);
    best = n;
    s2 = 0;
    for (int c : candidates) {
      int d = 0, w = 0;
      if (!level_structure(g, c, best, cand_levels, cand_order, d, w)) continue;
      if (d > depth1) {
        s1 = c;
        restart = true;
        break;
      }
      if (w < best) {
        best = w;
        s2 = c;
        L2 = cand_levels;
      }
    }
  }
  if (s2 == 0) throw_zk(ZKException, 303, "ndxn != -ZKINT_MAX");
  choice = best <= w1 ? 2 : 1;
  return w1;
}

// Number one component in its combined levels, from the start node outwards.
void number_component(const Graph& g, int start, const std::vector<int>& nodes, const std::vector<int>& level,
                      int depth, std::vector<int>& sequence) {
  std::vector<std::vector<int>> by_level(depth + 2);
  for (int i : nodes) by_level[level[i]].push_back(i);
  std::vector<char> listed(level.size(), 0);
  std::vector<int> current{start}, next;
  listed[start] = 1;
  int lev = level[start];
  const int step = 1;
  while (!current.empty()) {
    for (size_t q = 0; q < current.size(); ++q) {
      const int i = current[q];
      sequence.push_back(i);
      const size_t same_from = current.size(), next_from = next.size();
      for (int p = g.ptr(i); p < g.ptr(i + 1); ++p) {
        const int j = g.adj(p);
        if (listed[j] || level[j] == 0) continue;
        if (level[j] == lev) {
          listed[j] = 1;
          current.push_back(j);
        } else if (level[j] == lev + step) {
          listed[j] = 1;
          next.push_back(j);
        }
      }
      sort_by_degree(g, current, same_from);
      sort_by_degree(g, next, next_from);
      if (q + 1 == current.size()) {
        // The level may still hold unlisted nodes: the one of least degree goes on.
        int pick = 0;
        for (int k : by_level[lev])
          if (!listed[k] && (pick == 0 || g.degree(k) < g.degree(pick))) pick = k;
        if (pick != 0) {
          listed[pick] = 1;
          current.push_back(pick);
        }
      }
    }
    lev += step;
    if (lev < 1 || lev > depth) break;
    if (next.empty())
      for (int k : by_level[lev])
        if (!listed[k] && (next.empty() || g.degree(k) < g.degree(next[0]))) next.assign(1, k);
    for (int k : next) listed[k] = 1;
    current.swap(next);
    next.clear();
  }
}

}  // namespace

void gps_reduce(ZKRenumberGlobalDofs&, int n, AB_UM<int, int>& adjacency, AB_UM<int, int>& adjacency_pointers,
                AB_UM<int, int>& new_numbers) {
  const Graph g{adjacency, adjacency_pointers};
  new_numbers.SetSize(n, -1);
  new_numbers.Zero();
  int first = 1, last = n;
  // Isolated nodes take the highest numbers, in increasing node order.
  int isolated = 0;
  for (int i = 1; i <= n; ++i)
    if (g.degree(i) == 0) ++isolated;
  for (int i = 1, k = n - isolated + 1; i <= n; ++i)
    if (g.degree(i) == 0) new_numbers(i) = k++;
  last = n - isolated;
  std::vector<int> L1, L2;
  while (first <= last) {
    int start = 0;
    for (int i = 1; i <= n; ++i)
      if (new_numbers(i) == 0 && (start == 0 || g.degree(i) < g.degree(start))) start = i;
    int end = 0, depth = 0, choice = 1;
    reduce_GibbsPoole(g, n, start, end, L1, L2, depth, choice);
    int d1 = 1;
    if (g.degree(end) < g.degree(start)) {
      d1 = -1;
      std::swap(start, end);
      std::swap(L1, L2);
      choice = 3 - choice;
    }
    // Combination of the structure from the start with the reversed one from the end.
    std::vector<int> nodes, level(n + 1, 0), counts(depth + 2, 0);
    for (int i = 1; i <= n; ++i)
      if (L1[i] != 0) {
        nodes.push_back(i);
        L2[i] = depth - L2[i] + 1;
        if (L1[i] == L2[i]) ++counts[level[i] = L1[i]];
      }
    std::vector<std::vector<int>> pieces;
    std::vector<char> seen(n + 1, 0);
    for (int i : nodes) {
      if (level[i] != 0 || seen[i]) continue;
      std::vector<int> piece{i};
      seen[i] = 1;
      for (size_t q = 0; q < piece.size(); ++q)
        for (int p = g.ptr(piece[q]); p < g.ptr(piece[q] + 1); ++p) {
          const int j = g.adj(p);
          if (level[j] == 0 && L1[j] != 0 && !seen[j]) {
            seen[j] = 1;
            piece.push_back(j);
          }
        }
      pieces.push_back(piece);
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const std::vector<int>& a, const std::vector<int>& b) { return a.size() > b.size(); });
    int d2 = 1;
    for (size_t k = 0; k < pieces.size(); ++k) {
      std::vector<int> add1(depth + 2, 0), add2(depth + 2, 0);
      for (int i : pieces[k]) {
        ++add1[L1[i]];
        ++add2[L2[i]];
      }
      int max1 = 0, max2 = 0;
      for (int l = 1; l <= depth; ++l) {
        if (add1[l]) max1 = std::max(max1, counts[l] + add1[l]);
        if (add2[l]) max2 = std::max(max2, counts[l] + add2[l]);
      }
      const bool take_first = max1 < max2 || (max1 == max2 && choice == 1);
      for (int i : pieces[k]) ++counts[level[i] = take_first ? L1[i] : L2[i]];
      if (k == 0) d2 = take_first ? -1 : 1;
    }
    if (pieces.empty()) d2 = choice == 1 ? -1 : 1;
    std::vector<int> sequence;
    number_component(g, start, nodes, level, depth, sequence);
    // Nodes the level walk could not reach (none for a connected structure) go last.
    std::vector<char> placed(n + 1, 0);
    for (int i : sequence) placed[i] = 1;
    for (int i : nodes)
      if (!placed[i]) sequence.push_back(i);
    if (d1 * d2 > 0)
      for (int i : sequence) new_numbers(i) = first++;
    else
      for (int i : sequence) new_numbers(i) = last--;
  }
  int band = 0;
  long long profile = 0;
  node_graph_band_profile(adjacency, adjacency_pointers, new_numbers, n, band, profile);
  if (band > 9999998)
    for (int i = 1; i <= n; ++i) new_numbers(i) = i;
}
