// Node graph of the elements and constraint links, the ordering driver and the node
// order of a global matrix from the OPTIMIZE word.
#include <algorithm>
#include <mutex>
#include <vector>

#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKUtils/ZKStream.h"

void ZKRenumberGlobalDofs::release_work_data() {
  level_pointers.RemoveAll();
  level_nodes.RemoveAll();
  last_level.RemoveAll();
  node_values.RemoveAll();
  degree_order.clear();
}

int node_graph_bound(const ZKNodeGraphInput& input) {
  long long bound = 0;
  for (const auto& e : input.elements) bound += static_cast<long long>(e.size()) * (static_cast<long long>(e.size()) - 1);
  for (const auto& l : input.links) bound += 2LL * static_cast<long long>(l.slaves.size() * l.masters.size());
  return static_cast<int>(std::min<long long>(bound, 2147483647LL));
}

int build_node_graph(const ZKNodeGraphInput& input, int n, int bound, AB_UM<int, int>& adjacency,
                     AB_UM<int, int>& adjacency_pointers) {
  std::vector<std::vector<int>> lists(n + 1);
  auto link = [&](int a, int b) {
    if (a == b || a < 1 || b < 1 || a > n || b > n) return;
    lists[a].push_back(b);
    lists[b].push_back(a);
  };
  for (const auto& e : input.elements)
    for (size_t i = 0; i < e.size(); ++i)
      for (size_t j = i + 1; j < e.size(); ++j) link(e[i], e[j]);
  for (const auto& l : input.links)
    for (int s : l.slaves)
      for (int m : l.masters) link(s, m);
  long long total = 0;
  for (int i = 1; i <= n; ++i) {
    std::sort(lists[i].begin(), lists[i].end());
    lists[i].erase(std::unique(lists[i].begin(), lists[i].end()), lists[i].end());
    total += static_cast<long long>(lists[i].size());
  }
  if (total > bound) return -1;
  adjacency.SetSize(static_cast<int>(total), -1);
  adjacency_pointers.SetSize(n + 1, -1);
  int p = 1;
  for (int i = 1; i <= n; ++i) {
    adjacency_pointers(i) = p;
    for (int j : lists[i]) adjacency(p++) = j;
  }
  adjacency_pointers(n + 1) = p;
  return 0;
}

int renumber_nodes_gps(ZKRenumberGlobalDofs& work, int optimize, int n, const ZKNodeGraphInput& input,
                       AB_UM<int, int>& new_numbers) {
  if (build_node_graph(input, n, node_graph_bound(input), work.adjacency, work.adjacency_pointers) != 0) return -2;
  if (optimize & ZK_OPTIMIZE_SLOAN) {
    if (renumber_nodes_least_profile(work, n, work.adjacency, work.adjacency_pointers, new_numbers) != 0) return -1;
  } else if (optimize & ZK_OPTIMIZE_GIBBS_POOLE) {
    gps_reduce(work, n, work.adjacency, work.adjacency_pointers, new_numbers);
  }
  return 0;
}

void node_graph_band_profile(const AB_UM<int, int>& adjacency, const AB_UM<int, int>& adjacency_pointers,
                             const AB_UM<int, int>& numbers, int n, int& band, long long& profile) {
  band = 0;
  profile = 0;
  std::vector<int> reach(n + 2, 0);  // largest distance to a lower number, by number
  for (int i = 1; i <= n; ++i)
    for (int p = adjacency_pointers(i); p < adjacency_pointers(i + 1); ++p) {
      const int d = numbers(i) - numbers(adjacency(p));
      if (d > 0) reach[numbers(i)] = std::max(reach[numbers(i)], d);
      band = std::max(band, d);
    }
  for (int k = 1; k <= n; ++k) profile += reach[k];
}

namespace {

bool same_graph(const ZKNodeGraphInput& a, const ZKNodeGraphInput& b) {
  if (a.elements != b.elements || a.links.size() != b.links.size()) return false;
  for (size_t i = 0; i < a.links.size(); ++i)
    if (a.links[i].slaves != b.links[i].slaves || a.links[i].masters != b.links[i].masters) return false;
  return true;
}

// The order is a function of the word, the start rule and the graph alone, and a model's
// graph mostly stays from step to step: the last order found is kept with what it came from.
struct LastOrder {
  std::mutex lock;
  bool valid = false;
  int optimize = 0;
  int start_node_mode = 0;
  int n = 0;
  ZKNodeGraphInput graph;
  AB_UM<int, int> numbers;

  bool take(int o, int mode, int count, const ZKNodeGraphInput& g, AB_UM<int, int>& out) {
    const std::lock_guard<std::mutex> hold(lock);
    if (!valid || o != optimize || mode != start_node_mode || count != n || !same_graph(g, graph)) return false;
    out = numbers;
    return true;
  }
  void keep(int o, int mode, int count, const ZKNodeGraphInput& g, const AB_UM<int, int>& found) {
    const std::lock_guard<std::mutex> hold(lock);
    optimize = o;
    start_node_mode = mode;
    n = count;
    graph = g;
    numbers = found;
    valid = true;
  }
};

LastOrder& last_order() {
  static LastOrder kept;
  return kept;
}

}  // namespace

void ZKGlobalMatrix::renumber_nodes(int& optimize, int n, const ZKNodeGraphInput& input) {
  if (n <= 0) return;
  const bool method = (optimize & (ZK_OPTIMIZE_SLOAN | ZK_OPTIMIZE_GIBBS_POOLE)) != 0;
  if (!method) {
    // Nothing to compute: an order kept from an earlier ONCE run stays, else the natural one.
    if (nodes_order.GetSize() != n) {
      nodes_order.SetSize(n, -1);
      for (int i = 1; i <= n; ++i) nodes_order(i) = i;
    }
    return;
  }
  nodes_order.SetSize(n, -1);
  // An order computed once is reused while the constraints change, so it is taken from
  // the elements alone. The IGNORE_BCS bit is kept with the word but not read here.
  ZKNodeGraphInput elements_only;
  const ZKNodeGraphInput* graph = &input;
  if (optimize & ZK_OPTIMIZE_ONCE) {
    elements_only.elements = input.elements;
    graph = &elements_only;
  }
  AB_UM<int, int> numbers;
  const int mode = start_node_mode;
  int result = 0;
  if (!last_order().take(optimize, mode, n, *graph, numbers)) {
    result = renumber_nodes_gps(*this, optimize, n, *graph, numbers);
    if (result == 0) last_order().keep(optimize, mode, n, *graph, numbers);
  } else if ((optimize & ZK_OPTIMIZE_SLOAN) && (start_node_mode & 0x3) == 0) {
    start_node_mode = 2;  // as the search would have left it
  }
  if (result != 0) {
    zk_issue_message("ZKFEModel", 710);
    for (int i = 1; i <= n; ++i) nodes_order(i) = i;
  } else {
    node_values = numbers;
    for (int i = 1; i <= n; ++i) nodes_order(numbers(i)) = i;
  }
  if (optimize & ZK_OPTIMIZE_ONCE) optimize &= ~ZK_OPTIMIZE_METHODS;
  if (result != 0 || optimize == ZK_OPTIMIZE_ONCE) release_work_data();
}
