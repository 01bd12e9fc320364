// The block graph of a matrix, the orderings selected by their codes (none, Cuthill-McKee
// and its reverse, minimum degree, recursive bisection, METIS nested dissection, COLAMD's
// symmetric form) and the factor structure of an ordering: with fill from the elimination
// tree, or the permuted graph alone.
#include <metis.h>
#include <suitesparse/amd.h>
#include <suitesparse/colamd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "DirectSolver/DSSolver.h"
#include "ZKFEModel/PartitionOrdering.h"

namespace {

// Turns a matrix pattern into a graph, numbers its nodes by the method an integer code selects,
// and derives the rows of the factor from that numbering. An Ordering holds two inverse arrays,
// order from new position to old node and positions from old node to new position, so the
// positions are rebuilt after each change of order. The elimination tree comes from the renumbered
// lower rows and serves both the postorder and the fill pattern. make_ordering runs these steps on
// one graph, while expand_ordering carries a block order over to the scalar graph and computes the
// structure there.
void set_positions(Ordering& o) {
  o.positions.assign(o.order.size(), 0);
  for (size_t k = 0; k < o.order.size(); ++k) o.positions[static_cast<size_t>(o.order[k])] = static_cast<int>(k);
}

// Rows of the permuted graph: for each new position the earlier neighbours.
std::vector<std::vector<int>> lower_rows(const SparseConectivityMtxII& graph, const Ordering& o) {
  const int nb = graph.get_number_of_rows();
  std::vector<std::vector<int>> lower(static_cast<size_t>(nb));
  for (int old = 0; old < nb; ++old) {
    const int i = o.positions[static_cast<size_t>(old)];
    const IntArrayList& row = graph.row(old);
    for (int q = 0; q < row.count(); ++q) {
      const int k = o.positions[static_cast<size_t>(row[q])];
      // Keeping only k < i drops the diagonal and takes each edge once, in the row of its later
      // end.
      if (k < i) lower[static_cast<size_t>(i)].push_back(k);
    }
  }
  for (std::vector<int>& row : lower) {
    std::sort(row.begin(), row.end());
    row.erase(std::unique(row.begin(), row.end()), row.end());
  }
  return lower;
}

// The parent of each new position in the elimination tree (-1 for a root), by path
// compression over the lower rows.
std::vector<int> elimination_tree(const std::vector<std::vector<int>>& lower) {
  // Rows are taken in ascending order, and ancestor holds shortcuts towards the root of the part
  // of the tree built so far. With lower rows {}, {0}, {0}, row 1 makes 1 the parent of 0; row 2
  // starts at 0, follows the shortcut to 1, finds no ancestor there and makes 2 the parent of 1.
  const int nb = static_cast<int>(lower.size());
  std::vector<int> parent(static_cast<size_t>(nb), -1), ancestor(static_cast<size_t>(nb), -1);
  for (int i = 0; i < nb; ++i)
    for (int k : lower[static_cast<size_t>(i)]) {
      int r = k;
      while (ancestor[static_cast<size_t>(r)] != -1 && ancestor[static_cast<size_t>(r)] != i) {
        const int next = ancestor[static_cast<size_t>(r)];
        // Each node passed is pointed straight at i, which shortens later walks; parent is a
        // separate array because these shortcuts are not tree edges.
        ancestor[static_cast<size_t>(r)] = i;
        r = next;
      }
      // The walk can also stop at a node that already leads to i; then there is nothing to link.
      if (ancestor[static_cast<size_t>(r)] == -1) {
        ancestor[static_cast<size_t>(r)] = i;
        parent[static_cast<size_t>(r)] = i;
      }
    }
  return parent;
}

// The factor pattern of each row: the nodes reached from its lower neighbours up the
// elimination tree.
void symbolic_factorization(const SparseConectivityMtxII& graph, Ordering& o) {
  const int nb = graph.get_number_of_rows();
  const std::vector<std::vector<int>> lower = lower_rows(graph, o);
  const std::vector<int> parent = elimination_tree(lower);
  // mark holds the last row that reached a node, so it needs no clearing between rows.
  std::vector<int> mark(static_cast<size_t>(nb), -1);
  o.structure.assign(static_cast<size_t>(nb), {});
  for (int i = 0; i < nb; ++i) {
    std::vector<int>& row = o.structure[static_cast<size_t>(i)];
    // Marking i itself ends each walk at the diagonal, which therefore is not part of the stored
    // row.
    mark[static_cast<size_t>(i)] = i;
    for (int k : lower[static_cast<size_t>(i)])
      for (int r = k; r != -1 && mark[static_cast<size_t>(r)] != i; r = parent[static_cast<size_t>(r)]) {
        // With lower rows {}, {0}, {0} the walk for row 2 takes 0 and then its parent 1, so the
        // row becomes {0, 1}; the entry 1 is fill that the graph does not have.
        row.push_back(r);
        mark[static_cast<size_t>(r)] = i;
      }
    std::sort(row.begin(), row.end());
  }
  o.holds_fill = true;
}

// The order renumbered by a postorder of its elimination tree (children in ascending
// order before their parent): the same fill, and every subtree numbered consecutively, so
// chains of the tree become runs of consecutive block columns that share one structure.
void postorder(const SparseConectivityMtxII& graph, Ordering& o) {
  const int nb = graph.get_number_of_rows();
  const std::vector<int> parent = elimination_tree(lower_rows(graph, o));
  std::vector<int> first_child(static_cast<size_t>(nb), -1), next_sibling(static_cast<size_t>(nb), -1);
  // Each child is put at the front of its parent's list, so going downwards leaves the children in
  // ascending order.
  for (int i = nb - 1; i >= 0; --i) {
    const int p = parent[static_cast<size_t>(i)];
    if (p < 0) continue;
    next_sibling[static_cast<size_t>(i)] = first_child[static_cast<size_t>(p)];
    first_child[static_cast<size_t>(p)] = i;
  }
  std::vector<int> order, stack;
  order.reserve(static_cast<size_t>(nb));
  for (int root = 0; root < nb; ++root) {
    if (parent[static_cast<size_t>(root)] >= 0) continue;
    // Down to the first leaf, then each node after its children.
    stack.push_back(root);
    // An explicit stack instead of recursion: the tree can be a single chain as long as the graph
    // has nodes.
    while (!stack.empty()) {
      const int v = stack.back();
      const int c = first_child[static_cast<size_t>(v)];
      if (c >= 0) {
        // first_child doubles as a cursor. It moves on to the next sibling before the child is
        // visited, and once it is -1 the node itself is put out.
        first_child[static_cast<size_t>(v)] = next_sibling[static_cast<size_t>(c)];
        stack.push_back(c);
        continue;
      }
      stack.pop_back();
      // v is a position in the present order, so it is translated back to the old node. For this
      // reason o.order is replaced only after the loop.
      order.push_back(o.order[static_cast<size_t>(v)]);
    }
  }
  o.order = std::move(order);
  set_positions(o);
}

// The graph in compressed form for the ordering libraries: every edge in both rows,
// rows ascending, no repeats, no self loops (which METIS does not accept).
struct CompressedGraph {
  // starts begins with 0 and gains one value per row, so row r lies in neighbours from starts[r]
  // up to, but not including, starts[r + 1].
  std::vector<int> starts{0}, neighbours;
};

CompressedGraph compressed_graph(const SparseConectivityMtxII& graph) {
  const int nb = graph.get_number_of_rows();
  std::vector<std::vector<int>> rows(static_cast<size_t>(nb));
  for (int r = 0; r < nb; ++r) {
    const IntArrayList& row = graph.row(r);
    for (int q = 0; q < row.count(); ++q) {
      const int v = row[q];
      // Indices outside the graph are dropped here, before they are used to address rows.
      if (v == r || v < 0 || v >= nb) continue;
      rows[static_cast<size_t>(r)].push_back(v);
      // The edge is entered from both ends, so a graph that lists it in one row only still becomes
      // symmetric; repeats are removed below.
      rows[static_cast<size_t>(v)].push_back(r);
    }
  }
  CompressedGraph c;
  for (std::vector<int>& row : rows) {
    std::sort(row.begin(), row.end());
    row.erase(std::unique(row.begin(), row.end()), row.end());
    c.neighbours.insert(c.neighbours.end(), row.begin(), row.end());
    c.starts.push_back(static_cast<int>(c.neighbours.size()));
  }
  return c;
}

std::vector<int> identity_order(int nb) {
  std::vector<int> order(static_cast<size_t>(nb));
  for (int k = 0; k < nb; ++k) order[static_cast<size_t>(k)] = k;
  return order;
}

// Approximate minimum degree; the nodes of `last` move behind all others in the order
// found.
std::vector<int> approximate_minimum_degree_order(const SparseConectivityMtxII& graph, const IntArrayList* last,
                                                 bool aggressive) {
  const int nb = graph.get_number_of_rows();
  CompressedGraph c = compressed_graph(graph);
  std::vector<int> order(static_cast<size_t>(nb), 0);
  if (nb > 0) {
    double control[AMD_CONTROL], info[AMD_INFO];
    amd_defaults(control);
    control[AMD_AGGRESSIVE] = aggressive ? 1 : 0;
    // Negative results of amd_order are errors (invalid input or no memory). A positive one still
    // delivers a valid order, so it is not treated as a failure.
    if (amd_order(nb, c.starts.data(), c.neighbours.empty() ? nullptr : c.neighbours.data(), order.data(), control,
                  info) < 0)
      order = identity_order(nb);
  }
  if (last != nullptr && last->count() > 0) {
    std::vector<char> is_last(static_cast<size_t>(nb), 0);
    for (int q = 0; q < last->count(); ++q)
      if ((*last)[q] >= 0 && (*last)[q] < nb) is_last[static_cast<size_t>((*last)[q])] = 1;
    // The partition is stable, so both groups keep the order found: 3, 1, 4, 2, 0 with last = {1,
    // 2} becomes 3, 4, 0, 1, 2.
    std::stable_partition(order.begin(), order.end(), [&](int v) { return is_last[static_cast<size_t>(v)] == 0; });
  }
  return order;
}

// Multilevel nested dissection. METIS seeds its own generator with a fixed value, so
// the order is the same on every run.
std::vector<int> metis_order(const SparseConectivityMtxII& graph) {
  const int nb = graph.get_number_of_rows();
  if (nb == 0) return {};
  CompressedGraph c = compressed_graph(graph);
  // The int arrays of the compressed graph are handed over as idx_t arrays without conversion, so
  // this needs a METIS built with idx_t equal to int.
  idx_t n = nb, options[METIS_NOPTIONS];
  METIS_SetDefaultOptions(options);
  options[METIS_OPTION_NUMBERING] = 0;
  std::vector<idx_t> perm(static_cast<size_t>(nb)), iperm(static_cast<size_t>(nb));
  // METIS reads an empty neighbour array through its pointer: give it one cell.
  if (c.neighbours.empty()) c.neighbours.push_back(0);
  if (METIS_NodeND(&n, c.starts.data(), c.neighbours.data(), nullptr, options, perm.data(), iperm.data()) != METIS_OK)
    return identity_order(nb);
  // perm gives the old node for each new position, the same direction as Ordering::order; iperm is
  // its inverse and is not needed, as set_positions computes it.
  return std::vector<int>(perm.begin(), perm.end());
}

// COLAMD's symmetric ordering (SYMAMD) of the graph's pattern.
std::vector<int> colamd_order(const SparseConectivityMtxII& graph) {
  const int nb = graph.get_number_of_rows();
  if (nb == 0) return {};
  CompressedGraph c = compressed_graph(graph);
  if (c.neighbours.empty()) c.neighbours.push_back(0);
  // symamd wants n + 1 cells for its permutation; the extra one is cut off again below.
  std::vector<int> perm(static_cast<size_t>(nb) + 1);
  double knobs[COLAMD_KNOBS];
  int stats[COLAMD_STATS];
  colamd_set_defaults(knobs);
  const auto allocate = [](size_t count, size_t size) { return std::calloc(count, size); };
  const auto release = [](void* p) { std::free(p); };
  // symamd reports failure with 0, unlike the other two libraries.
  if (symamd(nb, c.neighbours.data(), c.starts.data(), perm.data(), knobs, stats, allocate, release) == 0)
    return identity_order(nb);
  perm.resize(static_cast<size_t>(nb));
  return perm;
}

}  // namespace

std::unique_ptr<SparseConectivityMtxII> make_block_graph(const SparseColumnMtx& m, int bs,
                                                         const std::vector<int>* positions, int nodes) {
  const int n = static_cast<int>(m.n);
  // Rounds up, so 10 equations in blocks of 3 give 4 blocks, the last one partly empty. With a
  // position map the caller fixes the number of block rows.
  const int nb = positions != nullptr ? nodes : (n + bs - 1) / bs;
  // Maps an equation to its block, or to -1 where the map has no position for it; the loop below
  // skips entries of such equations.
  const auto block = [&](int e) {
    if (positions == nullptr) return e / bs;
    const int p = e < static_cast<int>(positions->size()) ? (*positions)[static_cast<size_t>(e)] : -1;
    return p < 0 ? -1 : p / bs;
  };
  std::vector<std::vector<int>> adjacency(static_cast<size_t>(nb));
  for (int j = 0; j < n; ++j)
    for (int p = m.col_ptr[j] - m.col_base; p < m.col_ptr[j + 1] - m.col_base; ++p) {
      const int i = m.row_index[p] - m.row_base;
      if (i < 0 || i >= n) continue;
      const int bi = block(i), bj = block(j);
      if (bi == bj || bi < 0 || bj < 0 || bi >= nb || bj >= nb) continue;
      // Entered from both ends, so a matrix that stores one triangle gives the same graph as one
      // that stores both.
      adjacency[static_cast<size_t>(bi)].push_back(bj);
      adjacency[static_cast<size_t>(bj)].push_back(bi);
    }
  auto graph = std::make_unique<SparseConectivityMtxII>(nb);
  for (int r = 0; r < nb; ++r) {
    std::vector<int>& row = adjacency[static_cast<size_t>(r)];
    std::sort(row.begin(), row.end());
    row.erase(std::unique(row.begin(), row.end()), row.end());
    graph->row(r) = IntArrayList(std::move(row));
  }
  return graph;
}

// Breadth-first numbering, in which list is both the result and the queue: the cells from
// level_begin to level_end are the level whose neighbours are being collected. With edges 0-1, 1-2
// and 1-3 it starts at node 0, one of the nodes of smallest row size, and gives 0, 1, 3, 2.
IntArrayList cuthill_mckee_list(const SparseConectivityMtxII& graph) {
  const int nb = graph.get_number_of_rows();
  std::vector<int> list;
  list.reserve(static_cast<size_t>(nb));
  std::vector<char> visited(static_cast<size_t>(nb), 0);
  size_t level_begin = 0, level_end = 0;
  while (static_cast<int>(list.size()) < nb) {
    // An empty level means that the last component is exhausted while nodes remain.
    if (level_begin == level_end) {
      // A new component starts at its node of smallest row size, the lowest index on ties.
      int start = -1;
      for (int r = 0; r < nb; ++r)
        if (visited[static_cast<size_t>(r)] == 0 && (start < 0 || graph.row(r).count() < graph.row(start).count()))
          start = r;
      if (start < 0) break;
      visited[static_cast<size_t>(start)] = 1;
      level_begin = list.size();
      list.push_back(start);
      level_end = list.size();
    }
    for (size_t q = level_begin; q < level_end; ++q) {
      const IntArrayList& row = graph.row(list[q]);
      // Rows are read from their end, so in a row sorted ascending the higher index is numbered
      // first.
      for (int t = row.count() - 1; t >= 0; --t)
        if (visited[static_cast<size_t>(row[t])] == 0) {
          // Marked when appended, not when expanded, so a node with two neighbours in the level
          // enters the list once.
          visited[static_cast<size_t>(row[t])] = 1;
          list.push_back(row[t]);
        }
    }
    level_begin = level_end;
    level_end = list.size();
  }
  return IntArrayList(std::move(list));
}

std::unique_ptr<Ordering> make_order(SparseConectivityMtxII& graph, int code, const IntArrayList* last,
                                     MathTracer& tracer) {
  static const char* const lines[] = {" ordering            : None",
                                      " ordering            : Reverse Cuthill-McKee",
                                      " ordering            : Cuthill-McKee",
                                      " ordering            : MinimumDegree",
                                      " ordering            : ApproxMinimumDegree",
                                      " ordering            : ApproxMinimumDegreeIncomplete",
                                      " ordering            : RecursiveBiSection",
                                      " ordering            : Metis (multilevel nested dissection)",
                                      " ordering            : ColAMD (column approximate minimum degree)",
                                      " ordering            : ApproxMinimumDegree (aggressive absorbtion)"};
  // This check must precede the print, since code also indexes the table of ten lines.
  if (code < 0 || code > 9) {
    tracer.print_line("!!!! Incorrect ordering selected !!!!");
    return nullptr;
  }
  tracer.print_line(lines[code]);
  tracer.print_text(code == 7 || code == 8 ? "Graph ordering optimization : " : "Symbolic QG factorization   : ");
  const int nb = graph.get_number_of_rows();
  const std::clock_t start = std::clock();
  auto o = std::make_unique<Ordering>();
  switch (code) {
    case 0:
      o->order = identity_order(nb);
      break;
    case 1:
    case 2: {
      IntArrayList list = cuthill_mckee_list(graph);
      o->order.assign(list.data(), list.data() + list.count());
      // Code 1 is the same list read backwards.
      if (code == 1) std::reverse(o->order.begin(), o->order.end());
      break;
    }
    case 6: {
      IntArrayList list(identity_order(nb));
      PartitionOrdering partition;
      partition.init(graph);
      partition.order_list(list);
      o->order.assign(list.data(), list.data() + list.count());
      break;
    }
    case 3:
      o->order = minimum_degree_ordering(graph, last);
      break;
    case 7:
      o->order = metis_order(graph);
      break;
    case 8:
      o->order = colamd_order(graph);
      break;
    default:
      // Codes 4, 5 and 9 arrive here, and only 9 turns aggressive absorption on. Code 5 has the
      // same order as 4; its difference lies in the structure that make_ordering builds.
      o->order = approximate_minimum_degree_order(graph, last, code == 9);
      break;
  }
  set_positions(*o);
  // Reads the positions just set and sets them again for its new order.
  if (code == 7 || code == 8) postorder(graph, *o);
  if ((code >= 1 && code <= 3) || (code >= 6 && code <= 8)) {
    tracer.print_text(tracer.elapsed_since_text(start));
    if (code != 3) tracer.print_text("...");
  }
  return o;
}

std::unique_ptr<Ordering> make_ordering(SparseConectivityMtxII& graph, int code, const IntArrayList* last,
                                        MathTracer& tracer) {
  std::unique_ptr<Ordering> o = make_order(graph, code, last, tracer);
  // Only an unknown code leads here; make_order has already printed the message.
  if (o == nullptr) return nullptr;
  if (code == 5) {
    // Incomplete: the pattern of the graph itself, no fill.
    o->structure = lower_rows(graph, *o);
  } else {
    // Every code but 5 gets the pattern with fill, computed from the final order, after a possible
    // postorder.
    symbolic_factorization(graph, *o);
  }
  return o;
}

std::unique_ptr<Ordering> expand_ordering(const SparseConectivityMtxII& scalar_graph, const Ordering& blocks, int bs,
                                          int code) {
  const int n = scalar_graph.get_number_of_rows();
  auto o = std::make_unique<Ordering>();
  o->order.reserve(static_cast<size_t>(n));
  // Each block becomes bs consecutive scalar positions, and those beyond the graph are left out.
  // With bs = 3, n = 7 and block order 2, 0, 1 the result is 6, 0, 1, 2, 3, 4, 5.
  for (int block : blocks.order)
    for (int d = 0; d < bs; ++d)
      if (block * bs + d < n) o->order.push_back(block * bs + d);
  set_positions(*o);
  if (code == 5) {
    o->structure = lower_rows(scalar_graph, *o);
    return o;
  }
  // The fields that do not couple fall apart into subtrees of their own.
  postorder(scalar_graph, *o);
  // Must follow the postorder, because the structure is expressed in new positions.
  symbolic_factorization(scalar_graph, *o);
  return o;
}

std::unique_ptr<Ordering> make_block_ordering(const SparseColumnMtx& m, int bs, MathTracer& tracer) {
  const std::unique_ptr<SparseConectivityMtxII> graph = make_block_graph(m, bs);
  return make_ordering(*graph, 4, nullptr, tracer);
}
