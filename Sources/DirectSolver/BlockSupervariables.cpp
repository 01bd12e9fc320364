// The supervariables of the blocks: the positions of one block whose scalar adjacency is
// the same (the position itself included) form one class, and the classes store exactly
// the scalar pattern; whole blocks store the pattern of every block pair. Where the dofs
// of a node do not couple, the blocks hold mostly zeros and their fill is that of every
// field together. The blocks of finite-element models couple the dofs of their nodes
// (and, where a block holds equations of two nodes, their structures differ): they stay.
#include <algorithm>

#include "DirectSolver/DSSolver.h"

namespace {

// The row of position p with p itself, ascending.
void closed_row(const SparseConectivityMtxII& graph, int p, std::vector<int>& out) {
  const IntArrayList& row = graph.row(p);
  out.assign(row.data(), row.data() + row.count());
  out.insert(std::upper_bound(out.begin(), out.end(), p), p);
}

// The entries whole blocks store: each block's equations times those of itself and of
// its neighbours.
long whole_block_entries(const SparseConectivityMtxII& block_graph, const std::vector<long>& equations) {
  long entries = 0;
  for (int b = 0; b < block_graph.get_number_of_rows(); ++b) {
    long adjacent = equations[static_cast<size_t>(b)];
    const IntArrayList& row = block_graph.row(b);
    for (int q = 0; q < row.count(); ++q) adjacent += equations[static_cast<size_t>(row[q])];
    entries += equations[static_cast<size_t>(b)] * adjacent;
  }
  return entries;
}

}  // namespace

BlockSplit split_blocks(const SparseConectivityMtxII& scalar_graph, const SparseConectivityMtxII& block_graph, int bs,
                        const std::vector<char>& filled) {
  const int n = scalar_graph.get_number_of_rows(), nb = block_graph.get_number_of_rows();
  BlockSplit split;
  split.class_of.assign(static_cast<size_t>(n), -1);
  const auto has_equation = [&](int p) {
    return p < n && p < static_cast<int>(filled.size()) && filled[static_cast<size_t>(p)] != 0;
  };
  std::vector<long> equations(static_cast<size_t>(nb), 0);
  std::vector<std::vector<int>> rows(static_cast<size_t>(bs));
  std::vector<int> first;  // the first position of each class of the block
  for (int b = 0; b < nb; ++b) {
    first.clear();
    for (int d = 0; d < bs; ++d) {
      const int p = b * bs + d;
      if (!has_equation(p)) continue;
      ++equations[static_cast<size_t>(b)];
      split.scalar_entries += scalar_graph.row(p).count() + 1;
      const IntArrayList& row = scalar_graph.row(p);
      for (int q = 0; q < row.count(); ++q) split.coupled_within = split.coupled_within || row[q] / bs == b;
      closed_row(scalar_graph, p, rows[static_cast<size_t>(d)]);
      int c = 0;
      while (c < static_cast<int>(first.size()) &&
             rows[static_cast<size_t>(first[static_cast<size_t>(c)] - b * bs)] != rows[static_cast<size_t>(d)])
        ++c;
      if (c == static_cast<int>(first.size())) first.push_back(p);
      split.class_of[static_cast<size_t>(p)] = split.classes + c;
    }
    split.classes += static_cast<int>(first.size());
  }
  split.block_entries = whole_block_entries(block_graph, equations);
  return split;
}

bool split_may_pay(const SparseColumnMtx& m, const SparseConectivityMtxII& block_graph, int bs,
                   const std::vector<int>* positions) {
  const int n = static_cast<int>(m.n), nb = block_graph.get_number_of_rows();
  const auto position = [&](int e) {
    if (positions == nullptr) return e;
    return e < static_cast<int>(positions->size()) ? (*positions)[static_cast<size_t>(e)] : -1;
  };
  std::vector<long> equations(static_cast<size_t>(nb), 0);
  long least = 0;  // the filled positions and the entries of each column once
  for (int e = 0; e < n; ++e) {
    const int p = position(e);
    if (p < 0 || p / bs >= nb) continue;
    ++equations[static_cast<size_t>(p / bs)];
    ++least;
  }
  std::vector<int> seen(static_cast<size_t>(n), -1);
  for (int j = 0; j < n; ++j) {
    if (position(j) < 0) continue;
    for (int q = m.col_ptr[j] - m.col_base; q < m.col_ptr[j + 1] - m.col_base; ++q) {
      const int i = m.row_index[q] - m.row_base;
      if (i < 0 || i >= n || i == j || seen[static_cast<size_t>(i)] == j || position(i) < 0) continue;
      if (position(i) / bs == position(j) / bs) return false;
      seen[static_cast<size_t>(i)] = j;
      ++least;
    }
  }
  return 2 * least <= whole_block_entries(block_graph, equations);
}
