// ZKRenumberGlobalDofs: work data of the node renumbering (second base of every global
// matrix) and the orderings that use them: Sloan's profile reduction and the
// Gibbs-Poole-Stockmeyer bandwidth reduction (ACM algorithm 508).
//
// The orderings work on a node graph in compressed rows, 1-based: node i's neighbours
// are adjacency(adjacency_pointers(i)) .. adjacency(adjacency_pointers(i + 1) - 1).
// The data are transient: never copied with a matrix nor archived.
#pragma once

#include <cstdint>
#include <vector>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include <utility>

// OPTIMIZE word bits.
inline constexpr int ZK_OPTIMIZE_SLOAN = 0x1;
inline constexpr int ZK_OPTIMIZE_GIBBS_POOLE = 0x2;
inline constexpr int ZK_OPTIMIZE_METHODS = 0xf;
inline constexpr int ZK_OPTIMIZE_ONCE = 0x10;
inline constexpr int ZK_OPTIMIZE_IGNORE_BCS = 0x20;

// Node lists of the graph, in plain form: one list per active element (its nodes) and
// one (slaves, masters) pair of lists per constraint record. Nodes are 1-based.
struct ZKNodeGraphInput {
  std::vector<std::vector<int>> elements;
  struct Link {
    std::vector<int> slaves;
    std::vector<int> masters;
  };
  std::vector<Link> links;
};

class ZKRenumberGlobalDofs {
 public:
  int32_t start_node_mode = 2;  // 0x1 least-degree scan, 0x2 degree-order cursor, 0x3 both, checked
  AB_UM<int, int> level_pointers;
  AB_UM<int, int> level_nodes;
  AB_UM<int, int> last_level;
  AB_UM<int, int> node_values;
  AB_UM<int, int> adjacency;
  AB_UM<int, int> adjacency_pointers;
  // Work arrays of the Gibbs-Poole-Stockmeyer steps.
  AB_UM<int, int> gps_work[7];
  // (degree, node) of all nodes, ascending.
  std::vector<std::pair<int, int>> degree_order;

  ZKRenumberGlobalDofs() = default;
  // Work data are never copied: a copy starts empty.
  ZKRenumberGlobalDofs(const ZKRenumberGlobalDofs&) {}
  ZKRenumberGlobalDofs& operator=(const ZKRenumberGlobalDofs&) { return *this; }

  void release_work_data();

  // Pseudo-diameter of the component of the next start node (Sloan); fills node_array
  // with the distance from the end node of every node of the component. 0, or -1 when
  // no unnumbered node is left.
  int Diamtr(int& cursor, int n, AB_UM<int, int>& adj, AB_UM<int, int>& adj_ptr, AB_UM<int, int>& node_array,
             AB_UM<int, int>& lev_nodes, AB_UM<int, int>& lst_level, int& component_size, int& start);
  // Rooted level structure of root among the nodes whose node_array value is 0.
  void rooted_level_structure(int root, int max_width, AB_UM<int, int>& adj, AB_UM<int, int>& adj_ptr,
                              AB_UM<int, int>& node_array, AB_UM<int, int>& lev_nodes,
                              AB_UM<int, int>& lev_ptrs, int& depth, int& width);
};

// Builds the node graph from plain node lists: neighbours once per list; -1 when the
// lists exceed the bound, else 0.
int build_node_graph(const ZKNodeGraphInput& input, int n, int bound, AB_UM<int, int>& adjacency,
                     AB_UM<int, int>& adjacency_pointers);
// Upper bound of the neighbour list: c(c-1) per element of c nodes, 2 s m per link.
int node_graph_bound(const ZKNodeGraphInput& input);

// The ordering driver on plain data: builds the graph, runs Sloan (bit 0x1) or GPS
// (bit 0x2) and fills new_numbers(i) with node i's new number. 0 on success (also when
// no method bit is set and nothing is computed), -1 Sloan failed, -2 graph failed.
int renumber_nodes_gps(ZKRenumberGlobalDofs& work, int optimize, int n, const ZKNodeGraphInput& input,
                       AB_UM<int, int>& new_numbers);
// Sloan numbering of all components with the weights of the distance from the end node
// and of the degree; node_array gets the new numbers. 0 or -1.
int renumber_nodes_sloan(ZKRenumberGlobalDofs& work, int n, AB_UM<int, int>& adjacency,
                         AB_UM<int, int>& adjacency_pointers, AB_UM<int, int>& node_array, int distance_weight = 1,
                         int degree_weight = 2);
// The profile reduction of the Sloan word: Sloan's numbering with each pair of weights
// of kSloanWeights, the GPS numbering and the natural order; the one of least profile
// (the first of equal ones) in new_numbers. 0 or -1.
struct ZKSloanWeights {
  int distance, degree;
};
inline constexpr ZKSloanWeights kSloanWeights[] = {{1, 2}, {2, 1}, {1, 4}, {1, 8}};
int renumber_nodes_least_profile(ZKRenumberGlobalDofs& work, int n, AB_UM<int, int>& adjacency,
                                 AB_UM<int, int>& adjacency_pointers, AB_UM<int, int>& new_numbers);
// GPS numbering of all components (a permutation of 1..n in new_numbers).
void gps_reduce(ZKRenumberGlobalDofs& work, int n, AB_UM<int, int>& adjacency, AB_UM<int, int>& adjacency_pointers,
                AB_UM<int, int>& new_numbers);

// Bandwidth and profile of a numbering over a graph (profile = sum over nodes of the
// largest distance to a lower-numbered neighbour).
void node_graph_band_profile(const AB_UM<int, int>& adjacency, const AB_UM<int, int>& adjacency_pointers,
                             const AB_UM<int, int>& numbers, int n, int& band, long long& profile);
