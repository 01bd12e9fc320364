// The block graph of a matrix, its approximate-minimum-degree ordering (AMD) and the
// factor structure of that ordering from the elimination tree.
#include <suitesparse/amd.h>

#include <algorithm>

#include "DirectSolver/DSSolver.h"

std::unique_ptr<Ordering> make_block_ordering(const SparseColumnMtx& m, int bs, MathTracer& tracer) {
  const int n = static_cast<int>(m.n);
  const int nb = (n + bs - 1) / bs;
  auto ordering = std::make_unique<Ordering>();
  // The block graph without its diagonal, both triangles.
  std::vector<std::vector<int>> adjacency(static_cast<size_t>(nb));
  for (int j = 0; j < n; ++j)
    for (int p = m.col_ptr[j] - m.col_base; p < m.col_ptr[j + 1] - m.col_base; ++p) {
      const int i = m.row_index[p] - m.row_base;
      const int bi = i / bs, bj = j / bs;
      if (bi == bj || i < 0 || i >= n) continue;
      adjacency[static_cast<size_t>(bi)].push_back(bj);
      adjacency[static_cast<size_t>(bj)].push_back(bi);
    }
  std::vector<int> Ap(1, 0), Ai;
  for (std::vector<int>& row : adjacency) {
    std::sort(row.begin(), row.end());
    row.erase(std::unique(row.begin(), row.end()), row.end());
    Ai.insert(Ai.end(), row.begin(), row.end());
    Ap.push_back(static_cast<int>(Ai.size()));
  }
  tracer.print_line("Approximate minimum degree ordering");
  tracer.print_text("Symbolic QG factorization   : ");
  ordering->order.assign(static_cast<size_t>(nb), 0);
  if (nb > 0) {
    double control[AMD_CONTROL], info[AMD_INFO];
    amd_defaults(control);
    if (amd_order(nb, Ap.data(), Ai.empty() ? nullptr : Ai.data(), ordering->order.data(), control, info) < 0)
      for (int k = 0; k < nb; ++k) ordering->order[static_cast<size_t>(k)] = k;
  }
  ordering->positions.assign(static_cast<size_t>(nb), 0);
  for (int k = 0; k < nb; ++k) ordering->positions[static_cast<size_t>(ordering->order[static_cast<size_t>(k)])] = k;

  // Elimination tree of the permuted graph, then each block row's pattern: the nodes
  // reached from its lower neighbours up the tree.
  std::vector<int> parent(static_cast<size_t>(nb), -1), ancestor(static_cast<size_t>(nb), -1),
      mark(static_cast<size_t>(nb), -1);
  std::vector<std::vector<int>> lower(static_cast<size_t>(nb));
  for (int old = 0; old < nb; ++old) {
    const int i = ordering->positions[static_cast<size_t>(old)];
    for (int nbh : adjacency[static_cast<size_t>(old)]) {
      const int k = ordering->positions[static_cast<size_t>(nbh)];
      if (k < i) lower[static_cast<size_t>(i)].push_back(k);
    }
  }
  for (int i = 0; i < nb; ++i)
    for (int k : lower[static_cast<size_t>(i)]) {
      int r = k;
      while (ancestor[static_cast<size_t>(r)] != -1 && ancestor[static_cast<size_t>(r)] != i) {
        const int next = ancestor[static_cast<size_t>(r)];
        ancestor[static_cast<size_t>(r)] = i;
        r = next;
      }
      if (ancestor[static_cast<size_t>(r)] == -1) {
        ancestor[static_cast<size_t>(r)] = i;
        parent[static_cast<size_t>(r)] = i;
      }
    }
  ordering->structure.assign(static_cast<size_t>(nb), {});
  for (int i = 0; i < nb; ++i) {
    std::vector<int>& row = ordering->structure[static_cast<size_t>(i)];
    mark[static_cast<size_t>(i)] = i;
    for (int k : lower[static_cast<size_t>(i)])
      for (int r = k; r != -1 && mark[static_cast<size_t>(r)] != i; r = parent[static_cast<size_t>(r)]) {
        row.push_back(r);
        mark[static_cast<size_t>(r)] = i;
      }
    std::sort(row.begin(), row.end());
  }
  return ordering;
}

