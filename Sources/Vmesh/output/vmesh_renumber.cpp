// Renumbering of the mesh: consecutive node and element numbers, and with node
// renumbering an ordering of the nodes that makes the profile of the node adjacency
// small, component by component, from a pair of pseudo-peripheral nodes.
#include <cmath>
#include <new>
#include <type_traits>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/zelto_glue.h"

// Gives nodes and elements consecutive ids and, on request, reorders the nodes. Held-back nodes
// are settled first because the node walks skip them; the others are then numbered in pool order,
// and order_nodes may replace those ids. For a component it finds two nodes far apart, tries
// several weight pairs between them and ends with the numbering of the best pair. The steps share
// W, and the node fields renum, num_edges and id change meaning from step to step, so their order
// matters.
vmesh_renum_rec vmesh_renum;

namespace {

// These states are held in num_edges while a component is numbered, in place of the degree.
// PREACTIVE and ACTIVE nodes wait in the queue; a node moves through the states in rising order
// but may skip ACTIVE.
enum { INACTIVE = 0, PREACTIVE = 1, ACTIVE = 2, NUMBERED = 3 };

// Work state of one renumbering.
struct work_rec {
  int N = 0;
  int shift = 0;
  // The last node id handed out. It is incremented before use, so starting it at shift makes the
  // first id shift + 1.
  int counter = 0;
  // Nodes finished so far, the isolated ones included; a trial starts its ids after shift +
  // numbered.
  int numbered = 0;
  int component = 0;
  // One more than the largest degree, which keeps the degree part of a priority from going
  // negative.
  int degree_max = 0;
  // Weights of a node's priority: W1 for its degree and the progress of its neighbours, W2 for its
  // distance from the end node.
  long W1 = 1, W2 = 1;
  int element_degree = 1;
  bool diagonals_met = false;
  std::vector<vmesh_node_rec*> levels, queue, candidates;
  std::vector<int> candidate_degrees;
} W;

// A live node that the finite-element model receives.
bool live(const vmesh_node_rec* n) { return n->id != 0 && n->held_back == 0; }

template <class F>
void for_each_node(F f) {
  vmesh_pool_rec* pool = vmesh_mesh.node_pool;
  if (pool == nullptr) return;
  // Pool items count from 1, and an item with id 0 is a dead node. The walk goes by position and
  // not by id, so f may change ids on the way.
  for (int i = 1; i <= pool->count; ++i) {
    auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_item_at(pool, i));
    if (live(n)) f(n);
  }
}

vmesh_node_rec* other_end(const vmesh_edge_rec* e, const vmesh_node_rec* n) {
  // Null when n is at neither end of the edge, which the callers test for.
  return e->node[0] == n ? e->node[1] : e->node[1] == n ? e->node[0] : nullptr;
}

// Neighbours: the other ends of the node's edges in list order, then its diagonal links.
template <class F>
void for_each_neighbour(vmesh_node_rec* n, F f) {
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    vmesh_node_rec* o = other_end(static_cast<vmesh_edge_rec*>(l->item), n);
    if (o != nullptr && o->held_back == 0) f(o, false);
  }
  for (vmesh_list_rec* l = n->diagonals; l != nullptr; l = l->next) {
    auto* o = static_cast<vmesh_node_rec*>(l->item);
    if (o->held_back == 0) f(o, true);
  }
}

// Counts links, not distinct nodes: a node reached by two edges, or by an edge and a diagonal,
// counts twice.
int degree_of(vmesh_node_rec* n) {
  int d = 0;
  for_each_neighbour(n, [&](vmesh_node_rec*, bool) { ++d; });
  return d;
}

void reverse_ids() {
  // Maps shift + 1 to shift + N and back, so a second call restores the ids. With N = 5 and shift
  // = 100 the total is 206, and 101 trades places with 105.
  const int total = W.N + 2 * W.shift + 1;
  for_each_node([&](vmesh_node_rec* n) { n->id = total - n->id; });
}

// ---- profiles ----

double adjacency_profile(bool only_component) {
  double profile = 0.0;
  for_each_node([&](vmesh_node_rec* n) {
    // After number_component renum holds the component number, so this test limits the sum to the
    // nodes just numbered.
    if (only_component && n->renum != W.component) return;
    // Starting from the node's own id makes a term at least 1: id 9 with neighbours 4 and 12 adds
    // 9 - 4 + 1 = 6, and a node without a lower neighbour adds 1.
    int m = n->id;
    for_each_neighbour(n, [&](vmesh_node_rec* o, bool) { m = std::min(m, o->id); });
    profile += n->id - m + 1;
    // Numbering has overwritten num_edges with its states, so the degree is put back here; the
    // priorities of the next trial are computed from it.
    n->num_edges = static_cast<int16_t>(degree_of(n));
    if (!only_component) n->renum = 0;
  });
  return profile;
}

// The nodes of an element for the quadratic profile: corners and edge mid-nodes.
template <class R, class F>
void element_nodes(const R* r, int corners, const int (*pairs)[2], int count, F lookup, std::vector<vmesh_node_rec*>& out) {
  out.clear();
  for (int i = 0; i < corners; ++i) out.push_back(r->node[i]);
  for (int k = 0; k < count; ++k) {
    // The pair tables hold local node numbers counted from 1, hence the - 1. An edge that is not
    // found or has no mid-node adds nothing.
    const vmesh_edge_rec* e = lookup(r, r->node[pairs[k][0] - 1], r->node[pairs[k][1] - 1]);
    if (vmesh_node_rec* mid = e != nullptr ? vmesh_edge_midnode(e) : nullptr; mid != nullptr) out.push_back(mid);
  }
}

void lower(std::vector<vmesh_node_rec*>& nodes) {
  // shift + N is the largest id in use, so it is a neutral start for the minimum.
  int m = W.shift + W.N;
  for (vmesh_node_rec* n : nodes) m = std::min(m, n->id);
  // A node shared by several elements ends with the smallest id met in any of them, whatever the
  // order of the pools.
  for (vmesh_node_rec* n : nodes) n->renum = std::min(n->renum, m);
}

template <class R>
bool output_element(const R* r) {
  // The branch is chosen at compile time, so a check is compiled just for its own record type.
  // Tetrahedra and pyramids fall through to the last branch and are accepted without a check.
  if constexpr (std::is_same_v<R, vmesh_edge_rec>) return vmesh_check_output_edge(r);
  else if constexpr (std::is_same_v<R, vmesh_face_rec>) return vmesh_check_output_face(r);
  else if constexpr (std::is_same_v<R, vmesh_quad_rec>) return vmesh_check_output_quad(r);
  else if constexpr (std::is_same_v<R, vmesh_wedge_rec>) return vmesh_check_output_wedge(r);
  else if constexpr (std::is_same_v<R, vmesh_hexa_rec>) return vmesh_check_output_hexa(r);
  else return true;
}

template <class R, class F>
void lower_pool(vmesh_pool_rec* pool, F nodes_of) {
  if (pool == nullptr) return;
  std::vector<vmesh_node_rec*> nodes;
  for (int i = 1; i <= pool->count; ++i) {
    auto* r = static_cast<R*>(vmesh_get_pool_item_at(pool, i));
    if (r->id == 0 || !output_element(r)) continue;
    nodes_of(r, nodes);
    lower(nodes);
  }
}

constexpr int kFacePairs[3][2] = {{1, 2}, {2, 3}, {3, 1}};
constexpr int kQuadPairs[4][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
// For an interface quad the mid-nodes come from edges 1-2 and 3-4, not from the two edges that
// join them.
constexpr int kInterfaceQuadPairs[2][2] = {{1, 2}, {3, 4}};
constexpr int kTetraPairs[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
constexpr int kPyramPairs[8][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {2, 5}, {3, 5}, {4, 5}};
// The six triangle edges come first and the three vertical ones last, so that a count of 6 leaves
// the vertical ones out.
constexpr int kWedgePairs[9][2] = {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}, {1, 4}, {2, 5}, {3, 6}};
// Laid out like the wedge table, the two rings of four before the four verticals, so that a count
// of 8 stops at the rings. Keep this order when editing.
constexpr int kHexaPairs[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                   {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};

double quadratic_profile() {
  // renum serves here as the smallest id among the elements around a node. Starting it at the
  // node's own id gives a term of 1 to a node that no output element uses.
  for_each_node([](vmesh_node_rec* n) { n->renum = n->id; });
  const vmesh_mesh_rec& m = vmesh_mesh;
  lower_pool<vmesh_edge_rec>(m.edge_pool, [](vmesh_edge_rec* e, std::vector<vmesh_node_rec*>& out) {
    out.assign({e->node[0], e->node[1]});
    if (vmesh_node_rec* mid = vmesh_edge_midnode(e); e->type != VMESH_INTERFACE && mid != nullptr) out.push_back(mid);
  });
  lower_pool<vmesh_face_rec>(m.face_pool, [](vmesh_face_rec* f, std::vector<vmesh_node_rec*>& out) {
    element_nodes(f, 3, kFacePairs, 3, vmesh_get_face_edge, out);
  });
  lower_pool<vmesh_quad_rec>(m.quad_pool, [](vmesh_quad_rec* q, std::vector<vmesh_node_rec*>& out) {
    if (q->type == VMESH_INTERFACE) element_nodes(q, 4, kInterfaceQuadPairs, 2, vmesh_get_quad_edge, out);
    else element_nodes(q, 4, kQuadPairs, 4, vmesh_get_quad_edge, out);
  });
  lower_pool<vmesh_tetra_rec>(m.tetra_pool, [](vmesh_tetra_rec* t, std::vector<vmesh_node_rec*>& out) {
    element_nodes(t, 4, kTetraPairs, 6, vmesh_get_tetra_edge, out);
  });
  lower_pool<vmesh_pyram_rec>(m.pyram_pool, [](vmesh_pyram_rec* p, std::vector<vmesh_node_rec*>& out) {
    element_nodes(p, 5, kPyramPairs, 8, vmesh_get_pyram_edge, out);
  });
  lower_pool<vmesh_wedge_rec>(m.wedge_pool, [](vmesh_wedge_rec* w, std::vector<vmesh_node_rec*>& out) {
    // The vertical edges of an interface wedge carry no mid-nodes.
    const int count = w->type == VMESH_INTERFACE ? 6 : 9;
    element_nodes(w, 6, kWedgePairs, count, vmesh_get_wedge_edge, out);
  });
  lower_pool<vmesh_hexa_rec>(m.hexa_pool, [](vmesh_hexa_rec* h, std::vector<vmesh_node_rec*>& out) {
    const int count = h->type == VMESH_INTERFACE ? 8 : 12;
    element_nodes(h, 8, kHexaPairs, count, vmesh_get_hexa_edge, out);
  });
  double profile = 0.0;
  for_each_node([&](vmesh_node_rec* n) {
    // A triangle with ids 3, 8 and 10 lowers renum to 3 at its corners, so node 10 adds 10 - 3 + 1
    // = 8 unless another element reaches lower.
    profile += n->id - n->renum + 1;
    n->renum = 0;
    // Nodes without parameters get degree 0; the search for start nodes passes over them, and
    // their numbers come from the edges they sit on.
    n->num_edges = static_cast<int16_t>(n->param != nullptr ? degree_of(n) : 0);
  });
  return profile;
}

double component_profile(bool reverse) {
  // The flip is its own inverse, so the second call brings back the ids that number_component
  // gave.
  if (reverse) reverse_ids();
  const double p = adjacency_profile(true);
  if (reverse) reverse_ids();
  return p;
}

// ---- level structures ----

struct structure_rec {
  int depth = 0, width = 0;
  // False when the build stopped at the width limit; last is then empty, and depth and width do
  // not describe the full structure.
  bool complete = false;
  std::vector<vmesh_node_rec*> last;
};

// Levels from the root, held in renum as -1, -2, ...; every mark is undone at the end.
structure_rec build_level_structure(vmesh_node_rec* root, int width_limit) {
  structure_rec s;
  std::vector<vmesh_node_rec*>& all = W.levels;
  all.clear();
  all.push_back(root);
  root->renum = -1;
  size_t begin = 0, end = 1;
  int level = 1;
  s.width = 1;
  s.complete = true;
  while (begin < end) {
    for (size_t i = begin; i < end && s.complete; ++i)
      for_each_neighbour(all[i], [&](vmesh_node_rec* o, bool diagonal) {
        // A negative renum means the node already has a level, so it is placed once, in the level
        // nearest the root.
        if (!s.complete || o->renum < 0) return;
        if (diagonal) W.diagonals_met = true;
        o->renum = -(level + 1);
        all.push_back(o);
        // Stops as soon as the level being filled reaches the limit, since the structure can no
        // longer be narrower than the one that set it. A limit of 0 turns the test off.
        if (width_limit > 0 && static_cast<int>(all.size() - end) >= width_limit) s.complete = false;
      });
    if (!s.complete) {
      s.depth = level + 1;
      s.width = width_limit;
      break;
    }
    const int width = static_cast<int>(end - begin);
    s.width = std::max(s.width, width);
    s.depth = level;
    // Nothing was added, so the range from begin to end is the last level. On a chain A-B-C rooted
    // at A the levels are {A}, {B}, {C}: depth 3, width 1 and last {C}.
    if (all.size() == end) {
      s.last.assign(all.begin() + static_cast<long>(begin), all.begin() + static_cast<long>(end));
      break;
    }
    begin = end;
    end = all.size();
    ++level;
  }
  // Stopped builds pass here too: a leftover negative mark would make the next build skip that
  // node.
  for (vmesh_node_rec* n : all) n->renum = 0;
  return s;
}

// Shell sort by ascending degree with the gaps 2^f - 1, halved.
void sort_nodes_by_degree(int n, int* degree, vmesh_node_rec** nodes) {
  if (n <= 1) return;
  // The factor is 1 / ln 2, so f is the whole part of log2(n + 0.5); the added half keeps exact
  // powers of two from rounding down. For n = 10, f is 3 and the gaps are 7, 3, 1.
  const int f = static_cast<int>(std::log(n + 0.5) * 1.4426950408889634);
  for (int gap = (1 << f) - 1; gap > 0; gap /= 2)
    for (int i = 0; i < n - gap; ++i) {
      if (degree[i] <= degree[i + gap]) continue;
      const int d = degree[i + gap];
      vmesh_node_rec* node = nodes[i + gap];
      int j = i;
      // Larger degrees move up by gap until the place for d is found. Nodes move together with
      // their degrees, so the two arrays stay paired.
      for (; j >= 0 && degree[j] > d; j -= gap) {
        degree[j + gap] = degree[j];
        nodes[j + gap] = nodes[j];
      }
      degree[j + gap] = d;
      nodes[j + gap] = node;
    }
}

// ---- ordering of a component ----

void set_node_priorities(vmesh_node_rec* end) {
  std::vector<vmesh_node_rec*>& all = W.levels;
  all.clear();
  // Marks: negated ids while the levels are built.
  all.push_back(end);
  // Visited nodes are marked by the sign of id, because renum is being filled with priorities.
  // This relies on ids being positive on entry.
  end->id = -end->id;
  std::vector<int> level_of{1};
  for (size_t i = 0; i < all.size(); ++i) {
    vmesh_node_rec* n = all[i];
    const long l = level_of[i];
    // num_edges must still be the degree here; the state that replaces it is written after the
    // priority has been computed.
    const long degree = n->num_edges;
    // Levels count from the end node, so distant nodes and nodes of low degree get high priority.
    // With W1 = 2, W2 = 1, degree_max = 7, level 5 and degree 4 the value is 5 + 2 * (7 - 4 - 1) =
    // 9.
    n->renum = static_cast<int32_t>(W.W2 != 0 ? W.W2 * l + W.W1 * (W.degree_max - degree - 1)
                                              : W.W1 * (W.degree_max - degree));
    n->num_edges = INACTIVE;
    for_each_neighbour(n, [&](vmesh_node_rec* o, bool) {
      if (o->id < 0) return;
      o->id = -o->id;
      all.push_back(o);
      level_of.push_back(static_cast<int>(l + 1));
    });
  }
  for (vmesh_node_rec* n : all) n->id = -n->id;
}

void raise(vmesh_node_rec* n) {
  if (n->num_edges == NUMBERED) return;  // its renum is its component now
  // A node next to this one was numbered or activated, so numbering this one now brings fewer new
  // nodes into the front; its priority grows by W1.
  n->renum += static_cast<int32_t>(W.W1);
  if (n->num_edges == INACTIVE) {
    n->num_edges = PREACTIVE;
    // A node is pushed when it leaves INACTIVE and at no other time, so it cannot be queued or
    // numbered twice.
    W.queue.push_back(n);
  }
}

void activate(vmesh_node_rec* n) {
  // The node is in the queue already, being PREACTIVE, and is not pushed again; its INACTIVE
  // neighbours enter through raise.
  n->renum += static_cast<int32_t>(W.W1);
  n->num_edges = ACTIVE;
  for_each_neighbour(n, [](vmesh_node_rec* o, bool) {
    if (o->num_edges != NUMBERED) raise(o);
  });
}

void number(vmesh_node_rec* n) {
  // node_order is null when native order is asked for or its allocation failed; the ids then carry
  // the ordering alone.
  if (vmesh_renum.node_order != nullptr) vmesh_renum.node_order[vmesh_renum.order_size++] = n;
  n->id = ++W.counter;
  // From here on renum is a component number and no longer a priority, so W1 must not be added to
  // it.
  n->renum = W.component;
}

// Repeatedly takes the waiting node of highest priority and lets its surroundings into the queue.
// set_node_priorities must have run just before, as it also resets the states. Returns the number
// of nodes numbered, mid-nodes included.
int number_component(vmesh_node_rec* start, bool with_mids) {
  int count = 0;
  W.queue.clear();
  W.queue.push_back(start);
  start->num_edges = PREACTIVE;
  while (!W.queue.empty()) {
    size_t best = 0;
    // Priorities change while nodes wait, so the queue is kept unsorted and scanned for the
    // largest renum. On a tie the earlier position wins.
    for (size_t i = 1; i < W.queue.size(); ++i)
      if (W.queue[i]->renum > W.queue[best]->renum) best = i;
    vmesh_node_rec* p = W.queue[best];
    W.queue[best] = W.queue.back();
    W.queue.pop_back();
    // An ACTIVE node raised its neighbours when it was activated. Either way no neighbour of p is
    // INACTIVE after this line, so the loops below need not deal with that state.
    if (p->num_edges == PREACTIVE) for_each_neighbour(p, [](vmesh_node_rec* o, bool) { raise(o); });
    p->num_edges = NUMBERED;
    number(p);
    ++count;
    for (vmesh_record_list_rec* l = p->edges; l != nullptr; l = l->next) {
      auto* e = static_cast<vmesh_edge_rec*>(l->item);
      vmesh_node_rec* o = other_end(e, p);
      if (o == nullptr || o->held_back != 0) continue;
      if (o->num_edges == NUMBERED) {
        // The mid-node follows the later-numbered end of its edge.
        vmesh_node_rec* mid = with_mids && e->type != VMESH_INTERFACE ? vmesh_edge_midnode(e) : nullptr;
        // An edge gets here from its second end, since the first end found the other one
        // unnumbered, so its mid-node is numbered once. If a has 7 and b then gets 9, the mid-node
        // of the first such edge of b gets 10.
        if (mid != nullptr && mid->held_back == 0) {
          number(mid);
          ++count;
        }
      } else if (o->num_edges == PREACTIVE) {
        activate(o);
      }
    }
    for (vmesh_list_rec* l = p->diagonals; l != nullptr; l = l->next) {
      auto* o = static_cast<vmesh_node_rec*>(l->item);
      if (o->held_back == 0 && o->num_edges == PREACTIVE) activate(o);
    }
  }
  return count;
}

// Finds a start whose level structure is deep and an end in the last level of that structure whose
// own structure is narrow. num_edges must hold degrees on entry, and no renum may be negative.
void get_peripheral_nodes(vmesh_node_rec* root, vmesh_node_rec** start, vmesh_node_rec** end) {
  vmesh_node_rec* S = root;
  structure_rec current = build_level_structure(S, 0);
  vmesh_node_rec* E = current.last.empty() ? S : current.last.front();
  for (;;) {
    const int c = static_cast<int>(current.last.size());
    W.candidates.assign(current.last.begin(), current.last.end());
    W.candidate_degrees.resize(static_cast<size_t>(c));
    for (int i = 0; i < c; ++i) W.candidate_degrees[static_cast<size_t>(i)] = W.candidates[static_cast<size_t>(i)]->num_edges;
    sort_nodes_by_degree(c, W.candidate_degrees.data(), W.candidates.data());
    // Tries about half of the last level, lowest degrees first, up to 50, but small levels more
    // fully. A level of 6 gives 4, raised to 6; 40 gives 21; 200 gives 101, cut to 50.
    int m = std::min((c + 2) / 2, 50);
    if (m < 10) m = std::min(10, c);
    // More nodes than a level can hold, so the first candidate is built to the end and sets the
    // real limit.
    int width_limit = 10 * W.N;
    bool deeper = false;
    for (int i = 0; i < m; ++i) {
      vmesh_node_rec* q = W.candidates[static_cast<size_t>(i)];
      structure_rec s = build_level_structure(q, width_limit);
      if (!s.complete) continue;
      // A deeper structure makes its root the new start and the search begins again. Depth grows
      // with every restart and cannot pass the node count, so the loop ends.
      if (s.depth > current.depth) {
        S = q;
        current = std::move(s);
        deeper = true;
        break;
      }
      // A completed build kept its levels below width_limit, so this candidate is narrower than
      // the one that set the limit and needs no further comparison.
      E = q;
      width_limit = s.width;
    }
    if (!deeper) break;
  }
  *start = S;
  *end = E;
}

double trial(vmesh_node_rec* S, vmesh_node_rec* E, long w1, long w2, bool reverse) {
  W.W1 = w1, W.W2 = w2;
  // Trials of a component start from the same counter and order position, so each overwrites what
  // the one before it wrote.
  W.counter = W.shift + W.numbered;
  vmesh_renum.order_size = W.numbered;
  set_node_priorities(E);
  number_component(S, false);
  return component_profile(reverse);
}

void order_component(vmesh_node_rec* q, bool fast, bool reverse) {
  ++W.component;
  vmesh_node_rec *S = nullptr, *E = nullptr;
  get_peripheral_nodes(q, &S, &E);
  // N nodes add at most N each and the lowest one adds 1, so for N above 1 the first trial is
  // below this value and becomes the best.
  double best = static_cast<double>(W.N) * W.N;
  long best1 = 1, best2 = 1;
  bool last_best = false;
  const auto run = [&](long w1, long w2) {
    const double P = trial(S, E, w1, w2, reverse);
    // Tells whether the numbers now in the nodes are those of the best weights, which can save the
    // final run.
    last_best = P < best;
    if (last_best) best = P, best1 = w1, best2 = w2;
    return P;
  };
  constexpr long pairs[5][2] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 0}};
  if (fast) {
    run(3, 1);
    zelto_report_task_progress(2, 3 * 16.666666666666664);
    run(1, 0);
    zelto_report_task_progress(2, 5 * 16.666666666666664);
  } else {
    double u = 0.0;
    for (int k = 0; k < 5; ++k) {
      u = run(pairs[k][0], pairs[k][1]);
      zelto_report_task_progress(2, (k + 1) * 16.666666666666664);
    }
    // Goes on raising W1, with W2 at 1, while the profile falls from one trial to the next. The
    // step doubles on the way, giving L = 5, 6, 8, 10, 14, 18. Profiles are whole numbers, so a
    // drop of less than a half means no drop.
    long L = 4, s = 1, k = 0;
    for (;;) {
      L += s;
      const double P = run(L, 1);
      if (P >= u - 0.5) break;
      ++k, u = P;
      if (k / s == 2) s *= 2;
    }
  }
  int count = 0;
  // Trials number no mid-nodes, so a trial can stand as the result just for degree 1, and then if
  // it was the last and the best. Otherwise the best weights run once more from the same counter.
  if (W.element_degree == 1 && last_best) {
    for_each_node([&](vmesh_node_rec* n) { count += n->renum == W.component ? 1 : 0; });
  } else {
    W.W1 = best1, W.W2 = best2;
    W.counter = W.shift + W.numbered;
    vmesh_renum.order_size = W.numbered;
    set_node_priorities(E);
    count = number_component(S, W.element_degree != 1);
  }
  W.numbered += count;
}

// The first live node with parameters, not yet numbered, of smallest nonzero degree.
vmesh_node_rec* find_next_start_node() {
  vmesh_node_rec* best = nullptr;
  for_each_node([&](vmesh_node_rec* n) {
    // Components count from 1, so renum 0 means not numbered. Isolated nodes also carry 0 although
    // they are done, and their zero degree keeps them out.
    if (n->param == nullptr || n->renum != 0 || n->num_edges == 0) return;
    if (best == nullptr || n->num_edges < best->num_edges) best = n;
  });
  return best;
}

void number_in_pool_order() {
  int counter = W.shift;
  for_each_node([&](vmesh_node_rec* n) { n->id = ++counter; });
}

bool any_mixed_elements() {
  const vmesh_mesh_rec& m = vmesh_mesh;
  return m.quads.last_id + m.pyrams.last_id + m.wedges.last_id + m.hexas.last_id > 0;
}

void order_nodes() {
  const int spec = vmesh_get_output_spec();
  zelto_report_task_start(2, "Vmesh mesh renumbering");
  if ((spec & VMESH_OUT_NATIVE_ORDER) == 0) {
    vmesh_renum.node_order = new (std::nothrow) vmesh_node_rec*[static_cast<size_t>(std::max(W.N, 1))];
    if (vmesh_renum.node_order == nullptr && vmesh_settings.o.names[1][0] != '\0') {
      VMESH_WARNING(8028, nullptr);
      ++vmesh_run.warning_count;
    }
  }
  vmesh_renum.order_size = 0;
  // Besides the old profile this call fills num_edges with the degrees and clears renum; the loop
  // below and the first component need both.
  const double P0 = vmesh_get_mesh_profile(0);
  vmesh_renum.profile_old = P0;
  // Isolated nodes first, then the components from the node of smallest degree.
  W.counter = W.shift;
  W.numbered = 0;
  vmesh_node_rec* start = nullptr;
  int largest = 0;
  for_each_node([&](vmesh_node_rec* n) {
    if (n->param == nullptr) return;
    n->renum = 0;
    const int d = n->num_edges;
    largest = std::max(largest, d);
    if (d == 0) {
      number(n);
      // number stored whatever component value W still held; clearing it keeps an isolated node
      // from being counted with a component later.
      n->renum = 0;
      ++W.numbered;
    } else if (start == nullptr || d < start->num_edges) {
      start = n;
    }
  });
  W.degree_max = largest + 1;
  double P1 = P0;
  if (start != nullptr) {
    const bool reverse = W.element_degree == 2;
    vmesh_renum.reverse = reverse ? 1 : 0;
    const bool fast = (vmesh_settings.o.renumbering & 4) != 0;
    W.component = 0;
    vmesh_node_rec* q = start;
    for (;;) {
      order_component(q, fast, reverse);
      if (W.numbered >= W.N) break;
      q = find_next_start_node();
      if (q == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_renumber_mesh", nullptr);
    }
    P1 = vmesh_get_mesh_profile(reverse ? 1 : 0);
    // A worse result is dropped: the ids go back to pool order, and node_order, which lists the
    // dropped ordering, is freed. An equal profile keeps the new ordering.
    if (P1 > P0) {
      number_in_pool_order();
      P1 = P0;
      vmesh_free_node_order();
      vmesh_renum.reverse = 0;
    }
  }
  vmesh_renum.profile_new = P1;
  // Diagonal links were part of the degree until now; here num_edges becomes the plain number of
  // edges.
  if (vmesh_settings.o.quad_hexa != 0 && any_mixed_elements())
    for_each_node([](vmesh_node_rec* n) { n->num_edges = static_cast<int16_t>(vmesh_count_list_items(n->edges)); });
  for_each_node([](vmesh_node_rec* n) { n->renum = 0; });
  vmesh_output_timing(stdout, "Renumbering completed");
  W.levels.clear(), W.queue.clear(), W.candidates.clear();
  zelto_report_task_end(2);
}

// Consecutive element ids, kind by kind, the live counts of the output kinds (FE) and
// of every live element (total).
template <class R>
void number_elements(vmesh_pool_rec* pool, int* counter, int32_t* count, uint32_t* total,
                     bool (*wanted)(const R*)) {
  *total = 0;
  if (pool == nullptr) return;
  for (int i = 1; i <= pool->count; ++i) {
    auto* r = static_cast<R*>(vmesh_get_pool_item_at(pool, i));
    if (r->id == 0) continue;
    ++*total;
    // The total is raised before this test, so it also covers elements left out of the model. A
    // null wanted accepts every live element.
    if (wanted != nullptr && !wanted(r)) continue;
    // The kinds share one counter, so ids run on from kind to kind: with shift 0, 10 edges and
    // then 20 faces give the faces 11 to 30.
    r->id = ++*counter;
    ++*count;
  }
}

// ---- the nodes the model receives ----

void keep(vmesh_node_rec* n) {
  // Accepts null and dead nodes, so callers can pass optional nodes without a test.
  if (n != nullptr && n->id != 0) n->held_back = 0;
}

// The mid-nodes of every edge between the two nodes: an element takes one of them.
void keep_mids_between(vmesh_node_rec* a, vmesh_node_rec* b) {
  for (vmesh_edge_rec* e = vmesh_find_edge(a, b); e != nullptr; e = vmesh_find_next_edge(a, b, e))
    keep(vmesh_edge_midnode(e));
}

template <class R>
void keep_element_nodes(vmesh_pool_rec* pool, int corners, const int (*pairs)[2], int count) {
  if (pool == nullptr) return;
  for (int i = 1; i <= pool->count; ++i) {
    auto* r = static_cast<R*>(vmesh_get_pool_item_at(pool, i));
    if (r->id == 0 || !output_element(r)) continue;
    for (int k = 0; k < corners; ++k) keep(r->node[k]);
    if (W.element_degree != 1)
      for (int k = 0; k < count; ++k) keep_mids_between(r->node[pairs[k][0] - 1], r->node[pairs[k][1] - 1]);
    // These requires tests are settled at compile time: for a record type without the member the
    // statement is dropped.
    if constexpr (requires { r->midnode; }) keep(r->midnode);
    if constexpr (requires { r->bubble; }) {
      keep(r->bubble);
      for (vmesh_node_rec* f : r->face_node) keep(f);
    }
    if constexpr (std::is_same_v<R, vmesh_tetra_rec>) {
      keep(vmesh_tetra_bubble(r));
      for (int k = 0; k < 4; ++k) keep(vmesh_tetra_face_node(r, k));
    }
  }
}

// The nodes of entities whose node output is off stay out of the model, unless an output
// element uses them: an element never names a node the model lacks.
void hold_back_nodes() {
  const vmesh_mesh_rec& m = vmesh_mesh;
  vmesh_pool_rec* pool = m.node_pool;
  if (pool == nullptr) return;
  for (int i = 1; i <= pool->count; ++i) {
    auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_item_at(pool, i));
    // A first mark for every node. The passes below clear it where a node is still needed, so this
    // loop has to finish before they start.
    n->held_back = n->id != 0 && !vmesh_check_output_node(n) ? 1 : 0;
  }
  // A curve fixed on another lists the nodes of its share of that curve's mesh.
  for (vmesh_list_rec* l = vmesh_model.registry.lists[VMESH_REG_CURVE]; l != nullptr; l = l->next) {
    const auto* c = static_cast<const vmesh_curve_rec*>(l->item);
    if (c != nullptr && c->id != 0 && c->slave != 1 && vmesh_outputs_nodes(c))
      for (vmesh_node_rec* n : vmesh_get_curve_mesh_nodes(c)) keep(n);
  }
  for (int i = 1; m.edge_pool != nullptr && i <= m.edge_pool->count; ++i) {
    auto* e = static_cast<vmesh_edge_rec*>(vmesh_get_pool_item_at(m.edge_pool, i));
    if (e->id == 0 || !vmesh_check_output_edge(e)) continue;
    keep(e->node[0]), keep(e->node[1]), keep(vmesh_edge_midnode(e));
  }
  keep_element_nodes<vmesh_face_rec>(m.face_pool, 3, kFacePairs, 3);
  keep_element_nodes<vmesh_quad_rec>(m.quad_pool, 4, kQuadPairs, 4);
  keep_element_nodes<vmesh_tetra_rec>(m.tetra_pool, 4, kTetraPairs, 6);
  keep_element_nodes<vmesh_pyram_rec>(m.pyram_pool, 5, kPyramPairs, 8);
  keep_element_nodes<vmesh_wedge_rec>(m.wedge_pool, 6, kWedgePairs, 9);
  keep_element_nodes<vmesh_hexa_rec>(m.hexa_pool, 8, kHexaPairs, 12);
}

// Counts held-back nodes as well, unlike for_each_node, for the total reported beside the model's
// own count.
uint32_t count_live_nodes() {
  uint32_t n = 0;
  vmesh_pool_rec* pool = vmesh_mesh.node_pool;
  for (int i = 1; pool != nullptr && i <= pool->count; ++i)
    n += static_cast<vmesh_node_rec*>(vmesh_get_pool_item_at(pool, i))->id != 0 ? 1 : 0;
  return n;
}

}  // namespace

double vmesh_get_mesh_profile(int reverse) {
  // This flip is not undone: after a call with reverse set, the mesh keeps the reversed ids.
  if (reverse != 0) reverse_ids();
  return W.element_degree == 2 ? quadratic_profile() : adjacency_profile(false);
}

void vmesh_get_peripheral_nodes(vmesh_node_rec* root, vmesh_node_rec** start, vmesh_node_rec** end) {
  get_peripheral_nodes(root, start, end);
}

void vmesh_free_node_order() {
  delete[] vmesh_renum.node_order;
  vmesh_renum.node_order = nullptr;
  vmesh_renum.order_size = 0;
}

void vmesh_clean_up_renumbering() {
  W.levels.clear(), W.queue.clear(), W.candidates.clear(), W.candidate_degrees.clear();
  vmesh_free_node_order();
  zelto_report_task_end(2);
}

void vmesh_renumber_mesh() {
  vmesh_register_clean_up(&vmesh_clean_up_renumbering);
  // Must come before the record is reset, or the pointer to the old array would be lost and its
  // memory leaked.
  vmesh_free_node_order();
  vmesh_renum = vmesh_renum_rec{};
  const vmesh_options_rec& o = vmesh_settings.o;
  W.shift = o.shifts[0];
  W.element_degree = o.degree;
  vmesh_assign_fixed_curve_bars();
  // Decides which nodes take part, so it precedes the numbering; held-back nodes keep the id they
  // had.
  hold_back_nodes();
  const uint32_t all_nodes = count_live_nodes();
  W.counter = W.shift;
  // These ids are final when renumbering is off; when it is on they are the baseline its profile
  // has to match or beat.
  for_each_node([](vmesh_node_rec* n) { n->id = ++W.counter; });
  W.N = W.counter - W.shift;
  if (o.renumbering != 0) order_nodes();
  int counter = o.shifts[1];
  // Index k means the same kind in counts, total_counts and fe_counts: 0 for nodes, 1 for edges, 2
  // for faces and so on up to 7 for hexahedra.
  int32_t* c = vmesh_renum.counts;
  const vmesh_mesh_rec& m = vmesh_mesh;
  number_elements<vmesh_edge_rec>(m.edge_pool, &counter, &c[1], &vmesh_run.total_counts[1], vmesh_check_output_edge);
  number_elements<vmesh_face_rec>(m.face_pool, &counter, &c[2], &vmesh_run.total_counts[2], vmesh_check_output_face);
  number_elements<vmesh_quad_rec>(m.quad_pool, &counter, &c[3], &vmesh_run.total_counts[3], vmesh_check_output_quad);
  number_elements<vmesh_tetra_rec>(m.tetra_pool, &counter, &c[4], &vmesh_run.total_counts[4], nullptr);
  number_elements<vmesh_pyram_rec>(m.pyram_pool, &counter, &c[5], &vmesh_run.total_counts[5], nullptr);
  number_elements<vmesh_wedge_rec>(m.wedge_pool, &counter, &c[6], &vmesh_run.total_counts[6], nullptr);
  number_elements<vmesh_hexa_rec>(m.hexa_pool, &counter, &c[7], &vmesh_run.total_counts[7], nullptr);
  c[0] = W.N;
  vmesh_run.total_counts[0] = all_nodes;
  // The totals also hold the inner faces that volume meshes counted without records.
  vmesh_run.total_counts[2] += static_cast<uint32_t>(m.unmade_faces);
  vmesh_run.total_counts[3] += static_cast<uint32_t>(m.unmade_quads);
  vmesh_run.renumbered = 1;
  vmesh_run.profile_old = vmesh_renum.profile_old;
  vmesh_run.profile_new = vmesh_renum.profile_new;
  for (int k = 0; k < 8; ++k) vmesh_run.fe_counts[k] = static_cast<uint32_t>(c[k]);
}
