// Minimum degree with exact degrees on the quotient graph: eliminated nodes become
// elements whose variable lists stand for the fill, indistinguishable variables merge
// into supervariables, and a pass eliminates every node up to the threshold degree in
// index order (jumping to a node whose degree fell below it) instead of keeping a heap.
#include <algorithm>
#include <numeric>

#include "DirectSolver/DSSolver.h"

namespace {

typedef std::vector<int> List;

void insert_sorted(List& list, int v) { list.insert(std::upper_bound(list.begin(), list.end(), v), v); }

// The list must already be sorted, as the binary search relies on it.
void insert_unique(List& list, int v) {
  const auto at = std::lower_bound(list.begin(), list.end(), v);
  if (at == list.end() || *at != v) list.insert(at, v);
}

// Marks by stamp: a value is marked when its entry equals the current stamp, so a new
// stamp clears every mark at once.
struct Marks {
  std::vector<unsigned> stamp_of;
  // Starts above the zero entries of stamp_of, so nothing is marked at first.
  unsigned stamp = 1;
  explicit Marks(int n) : stamp_of(static_cast<size_t>(n), 0u) {}
  void next() { ++stamp; }
  bool marked(int v) const { return stamp_of[static_cast<size_t>(v)] == stamp; }
  void mark(int v) { stamp_of[static_cast<size_t>(v)] = stamp; }
};

// Holds the graph during elimination. An index is a live variable while its members list is
// nonempty; the list becomes empty when the node is eliminated or absorbed by another. An
// eliminated index lives on as an element through element_variables, until a later elimination
// absorbs it. Live variables are chained in index order through previous and next, starting at
// head.
class QuotientGraph {
 public:
  QuotientGraph(const SparseConectivityMtxII& graph, const IntArrayList* last)
      : n(graph.get_number_of_rows()),
        variables(static_cast<size_t>(n)),
        elements(static_cast<size_t>(n)),
        members(static_cast<size_t>(n)),
        element_variables(static_cast<size_t>(n)),
        degree(static_cast<size_t>(n)),
        previous(static_cast<size_t>(n)),
        next(static_cast<size_t>(n)),
        in_last(static_cast<size_t>(n), 0),
        marks1(n),
        marks2(n) {
    for (int v = 0; v < n; ++v) {
      List row(graph.row(v).data(), graph.row(v).data() + graph.row(v).count());
      std::sort(row.begin(), row.end());
      row.erase(std::unique(row.begin(), row.end()), row.end());
      // Self loops and out-of-range indices are dropped, so the list size is the true starting
      // degree. The graph has to be symmetric, since eliminate() finds the neighbours of a node
      // through its own row.
      row.erase(std::remove_if(row.begin(), row.end(), [&](int w) { return w == v || w < 0 || w >= n; }), row.end());
      variables[static_cast<size_t>(v)] = std::move(row);
      members[static_cast<size_t>(v)] = {v};
      degree[static_cast<size_t>(v)] = static_cast<int>(variables[static_cast<size_t>(v)].size());
      previous[static_cast<size_t>(v)] = v - 1;
      next[static_cast<size_t>(v)] = v + 1 < n ? v + 1 : -1;
    }
    // Counts each valid index once, so a list of 3, 3, -1 holds back one node when n is above 3.
    // pass() compares this count with the output size.
    if (last != nullptr)
      for (int q = 0; q < last->count(); ++q)
        if ((*last)[q] >= 0 && (*last)[q] < n && in_last[static_cast<size_t>((*last)[q])] == 0) {
          in_last[static_cast<size_t>((*last)[q])] = 1;
          ++last_count;
        }
    last_active = last_count > 0;
    threshold = n;
    for (int v = 0; v < n; ++v)
      if (in_last[static_cast<size_t>(v)] == 0) threshold = std::min(threshold, degree[static_cast<size_t>(v)]);
    head = n > 0 ? 0 : -1;
    best_degree = n;
  }

  // Usable once, as the result is moved out.
  List run() {
    while (static_cast<int>(output.size()) < n) pass();
    return std::move(output);
  }

 private:
  bool is_last(int v) const { return last_active && in_last[static_cast<size_t>(v)] != 0; }

  // Walks the live nodes and eliminates those of degree at most o. If an elimination leaves a
  // neighbour below o, say 2 when o is 3, the limit drops to 2 and the walk jumps to that
  // neighbour; the nodes of degree 3 wait for a later pass.
  void pass() {
    int o = std::min(best_degree, threshold);
    best_degree = n;
    int next_pass = n;
    for (int v = head; v != -1;) {
      if (is_last(v)) {
        v = next[static_cast<size_t>(v)];
      } else if (degree[static_cast<size_t>(v)] <= o) {
        eliminate(v);
        if (best_degree < o) {
          o = best_degree;
          v = best_node;
        } else {
          v = next[static_cast<size_t>(v)];
        }
      } else {
        next_pass = std::min(next_pass, degree[static_cast<size_t>(v)]);
        v = next[static_cast<size_t>(v)];
      }
    }
    threshold = next_pass;
    // Once all other nodes are out, the held-back ones are treated like ordinary nodes.
    if (last_active && static_cast<int>(output.size()) == n - last_count) last_active = false;
  }

  void lower_best(int v) {
    // The comparison is strict, so among equal degrees the first node found stays the jump target.
    if (degree[static_cast<size_t>(v)] < best_degree && !is_last(v)) {
      best_degree = degree[static_cast<size_t>(v)];
      best_node = v;
    }
  }

  // Turns p into an element. On the path 0-1-2, eliminating 0 leaves node 1 with variable 2 and
  // element 0, and element 0 with variable 1.
  void eliminate(int p) {
    List& own = members[static_cast<size_t>(p)];
    if (own.empty()) return;  // absorbed into a supervariable: ordered with it
    // The variables of the new element p: its variable neighbours and those of the
    // elements it absorbs, without its own members.
    marks1.next();
    for (int m : own) marks1.mark(m);
    List reach;
    for (int w : variables[static_cast<size_t>(p)])
      if (!marks1.marked(w)) {
        marks1.mark(w);
        // The variable lists are sorted, so reach starts out sorted, as insert_sorted() below
        // requires.
        reach.push_back(w);
      }
    variables[static_cast<size_t>(p)].clear();
    const List absorbed = std::move(elements[static_cast<size_t>(p)]);
    elements[static_cast<size_t>(p)].clear();
    for (int e : absorbed) {
      // Elements share the index range of the variables, so one set of marks can prune both kinds
      // of list below.
      marks1.mark(e);
      for (int w : element_variables[static_cast<size_t>(e)])
        if (!marks1.marked(w)) {
          marks1.mark(w);
          insert_sorted(reach, w);
        }
      element_variables[static_cast<size_t>(e)].clear();
    }
    for (int v : reach) {
      // Absorbed nodes stay in the lists, so that degrees count original nodes, but only their
      // representative is updated.
      if (members[static_cast<size_t>(v)].empty()) continue;
      List& a = variables[static_cast<size_t>(v)];
      // Marked neighbours and marked elements are now reached through p, so keeping them would
      // store the same adjacency twice.
      a.erase(std::remove_if(a.begin(), a.end(), [&](int w) { return marks1.marked(w); }), a.end());
      List& e = elements[static_cast<size_t>(v)];
      e.erase(std::remove_if(e.begin(), e.end(), [&](int w) { return marks1.marked(w); }), e.end());
      insert_unique(e, p);
    }
    // Must be set before the degrees are computed, since p is already among the elements of each
    // live node reached.
    element_variables[static_cast<size_t>(p)] = reach;
    for (int v : reach)
      if (!members[static_cast<size_t>(v)].empty()) {
        degree[static_cast<size_t>(v)] = exact_degree(v);
        lower_best(v);
      }
    detect_supervariables(reach);
    // Every member of p shares its factor pattern; the members go out highest first.
    for (auto m = own.rbegin(); m != own.rend(); ++m) output.push_back(*m);
    // Comes after the merging on purpose: while p is still linked, absorbing its successor moves
    // next[p] on to a live node, and pass() continues from that link.
    unlink(p);
    own.clear();
  }

  // The nodes adjacent to v outside its own members, each counted once.
  int exact_degree(int v) {
    marks2.next();
    for (int m : members[static_cast<size_t>(v)]) marks2.mark(m);
    int count = 0;
    for (int w : variables[static_cast<size_t>(v)])
      if (!marks2.marked(w)) {
        marks2.mark(w);
        ++count;
      }
    for (int e : elements[static_cast<size_t>(v)])
      for (int w : element_variables[static_cast<size_t>(e)])
        if (!marks2.marked(w)) {
          marks2.mark(w);
          ++count;
        }
    return count;
  }

  void detect_supervariables(const List& reach) {
    // The key below is taken modulo n - 1, which would be zero for n = 1.
    if (n < 2) return;
    std::vector<std::pair<long, int>> keyed;
    for (int i : reach) {
      // Nodes still held back are not merged, so each of them keeps its own place in the order.
      if (members[static_cast<size_t>(i)].empty() || is_last(i)) continue;
      const List& e = elements[static_cast<size_t>(i)];
      const List& a = variables[static_cast<size_t>(i)];
      const long sum = std::accumulate(e.begin(), e.end(), 0L) + std::accumulate(a.begin(), a.end(), 0L);
      // Nodes with equal lists get equal keys, so only one bucket has to be compared pairwise.
      // Different lists can collide, as sums 2 and 5 do for n = 4, hence the full check in
      // indistinguishable().
      keyed.emplace_back(sum % (n - 1), i);
    }
    // Entries of one bucket keep the order in which they were put in.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (size_t b = 0; b < keyed.size();) {
      size_t end = b;
      while (end < keyed.size() && keyed[end].first == keyed[b].first) ++end;
      for (size_t k = b; k < end; ++k) {
        const int i = keyed[k].second;
        if (members[static_cast<size_t>(i)].empty()) continue;
        for (size_t l = k + 1; l < end; ++l) {
          const int j = keyed[l].second;
          if (!members[static_cast<size_t>(j)].empty() && indistinguishable(i, j)) absorb(i, j);
        }
      }
      b = end;
    }
  }

  bool indistinguishable(int i, int j) {
    const List& ai = variables[static_cast<size_t>(i)];
    const List& aj = variables[static_cast<size_t>(j)];
    const List& ei = elements[static_cast<size_t>(i)];
    const List& ej = elements[static_cast<size_t>(j)];
    // The lists hold no duplicates, so equal sizes plus containment one way prove the sets equal.
    if (ai.size() != aj.size() || ei.size() != ej.size()) return false;
    marks2.next();
    marks2.mark(i);
    marks2.mark(j);
    for (int w : ai) marks2.mark(w);
    for (int w : aj)
      if (!marks2.marked(w)) return false;
    marks2.next();
    for (int e : ei) marks2.mark(e);
    for (int e : ej)
      if (!marks2.marked(e)) return false;
    return true;
  }

  // Merges j into i. The members of j stop counting as outside neighbours of i: in the cycle
  // 0-1-2-3, eliminating 0 leaves nodes 1 and 3 with degree 2, and after 1 absorbs 3 its degree is
  // 1.
  void absorb(int i, int j) {
    List& into = members[static_cast<size_t>(i)];
    for (int m : members[static_cast<size_t>(j)]) insert_sorted(into, m);
    degree[static_cast<size_t>(i)] -= static_cast<int>(members[static_cast<size_t>(j)].size());
    lower_best(i);
    unlink(j);
    members[static_cast<size_t>(j)].clear();
    elements[static_cast<size_t>(j)].clear();
  }

  // The node leaves the list of uneliminated nodes; its own successor link stays, so a
  // walk standing on it goes on.
  void unlink(int v) {
    const int p = previous[static_cast<size_t>(v)], q = next[static_cast<size_t>(v)];
    if (p != -1) next[static_cast<size_t>(p)] = q;
    if (q != -1) previous[static_cast<size_t>(q)] = p;
    if (head == v) head = q;
  }

  const int n;
  // variables holds the direct neighbours not yet covered by an element, and elements the
  // eliminated nodes adjacent to a variable. Both are indexed by node, and so are members and
  // element_variables.
  std::vector<List> variables, elements, members, element_variables;
  std::vector<int> degree, previous, next;
  std::vector<char> in_last;
  Marks marks1, marks2;
  int last_count = 0;
  bool last_active = false;
  int threshold = 0, best_degree = 0, best_node = -1, head = -1;
  List output;
};

}  // namespace

// Entry k of the result is the node eliminated at step k. A null last holds nothing back. For the
// path 0-1-2 with last holding 0, the result is 2, 1, 0.
std::vector<int> minimum_degree_ordering(const SparseConectivityMtxII& graph, const IntArrayList* last) {
  return QuotientGraph(graph, last).run();
}
