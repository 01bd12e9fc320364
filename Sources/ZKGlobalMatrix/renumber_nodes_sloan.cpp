// Sloan's profile reduction: pseudo-diameter search (Diamtr) with rooted level
// structures, then the priority-queue numbering of each component (weights of the
// distance and of the degree; 1 and 2 unless told otherwise).
#include <algorithm>
#include <vector>

#include "ZKGlobalMatrix/ZKRenumberGlobalDofs.h"
#include "ZKUtils/ZKException.h"

namespace {

// Numbers the nodes of a graph one connected component at a time. renumber_nodes_sloan loops until
// count reaches n: Diamtr picks a start node and a distant end node, then sloan_number_component
// hands out the next numbers. They share node_array, whose meaning changes on the way: 0 for a
// node not yet reached, then the distance from the end node, then one of the three marks below,
// finally the new number. A component must therefore be numbered before Diamtr runs again.
// rooted_level_structure borrows the same array for its visit marks and sets them back to 0.
constexpr int kInactive = 2147483646;
constexpr int kPreactive = 2147483647;
constexpr int kActive = 0;

// The neighbours of i occupy positions ptr(i) to ptr(i + 1) - 1 of adj, so ptr needs n + 1 entries
// for n nodes.
inline int degree(AB_UM<int, int>& ptr, int i) { return ptr(i + 1) - ptr(i); }

// The numbering pass of one component; node_array holds the distances from the end node
// on entry and the new numbers on exit; count is the running number.
void sloan_number_component(int start, const std::vector<int>& component, AB_UM<int, int>& adj,
                            AB_UM<int, int>& ptr, AB_UM<int, int>& status, AB_UM<int, int>& priority, int& count,
                            int w1, int w2) {
  for (int i : component) {
    // The distance has to be read before the next line replaces it with a mark. With weights 1 and
    // 2, a node at distance 3 with 4 neighbours starts at 3 - 2 * 5 = -7.
    priority(i) = w1 * status(i) - w2 * (degree(ptr, i) + 1);
    status(i) = kInactive;
  }
  std::vector<int> queue{start};
  status(start) = kPreactive;
  auto unnumbered = [&](int k) { return status(k) == kInactive || status(k) == kPreactive || status(k) == kActive; };
  while (!queue.empty()) {
    // Linear search for the highest priority; the strict comparison leaves a tie to the earlier
    // queue position. Removal fills the gap with the last entry, so the queue keeps no order of
    // its own.
    size_t best = 0;
    for (size_t q = 1; q < queue.size(); ++q)
      if (priority(queue[q]) > priority(queue[best])) best = q;
    const int i = queue[best];
    queue[best] = queue.back();
    queue.pop_back();
    // An active node already raised its neighbours when it was activated below, so this pass is
    // for a preactive one.
    if (status(i) == kPreactive)
      for (int p = ptr(i); p < ptr(i + 1); ++p) {
        const int j = adj(p);
        if (!unnumbered(j)) continue;
        priority(j) += w2;
        if (status(j) == kInactive) {
          status(j) = kPreactive;
          queue.push_back(j);
        }
      }
    // With its number set, i no longer passes unnumbered, so the pass below skips it when it comes
    // back to i through a neighbour.
    status(i) = ++count;
    for (int p = ptr(i); p < ptr(i + 1); ++p) {
      const int j = adj(p);
      if (status(j) != kPreactive) continue;
      priority(j) += w2;
      status(j) = kActive;
      for (int r = ptr(j); r < ptr(j + 1); ++r) {
        const int k = adj(r);
        if (!unnumbered(k)) continue;
        priority(k) += w2;
        if (status(k) == kInactive) {
          status(k) = kPreactive;
          queue.push_back(k);
        }
      }
    }
  }
}

}  // namespace

void ZKRenumberGlobalDofs::rooted_level_structure(int root, int max_width, AB_UM<int, int>& adj,
                                                  AB_UM<int, int>& ptr, AB_UM<int, int>& node_array,
                                                  AB_UM<int, int>& lev_nodes, AB_UM<int, int>& lev_ptrs, int& depth,
                                                  int& width) {
  // The root must hold 0 on entry. Nodes with a nonzero value count as visited, which keeps the
  // search away from components that are already numbered.
  node_array(root) = 1;
  lev_nodes(1) = root;
  int placed = 1, level_start = 1, level_end = 1;
  width = 1;
  depth = 0;
  for (;;) {
    // For a path 1-2-3 rooted at 1, lev_nodes becomes 1, 2, 3, lev_ptrs becomes 1, 2, 3, 4, depth
    // is 3 and width is 1.
    lev_ptrs(++depth) = level_start;
    for (int q = level_start; q <= level_end; ++q) {
      const int i = lev_nodes(q);
      for (int p = ptr(i); p < ptr(i + 1); ++p)
        if (node_array(adj(p)) == 0) {
          node_array(adj(p)) = 1;
          lev_nodes(++placed) = adj(p);
        }
    }
    const int new_width = placed - level_end;
    if (new_width == 0) {
      lev_ptrs(depth + 1) = placed + 1;
      break;
    }
    width = std::max(width, new_width);
    level_start = level_end + 1;
    level_end = placed;
    // A caller recognises this exit by width >= max_width and must not read the last level's end
    // in that case.
    if (width >= max_width) break;  // cut off: no end pointer
  }
  for (int q = 1; q <= placed; ++q) node_array(lev_nodes(q)) = 0;
}

int ZKRenumberGlobalDofs::Diamtr(int& cursor, int n, AB_UM<int, int>& adj, AB_UM<int, int>& ptr,
                                 AB_UM<int, int>& node_array, AB_UM<int, int>& lev_nodes, AB_UM<int, int>& lst_level,
                                 int& component_size, int& start) {
  // Bit 2 takes the start node from a sorted list, bit 1 from a scan; with both set the two
  // results are compared. Both prefer the lowest degree and, on a tie, the lowest index.
  if ((start_node_mode & 0x3) == 0) start_node_mode = 2;
  int candidate = 0, scanned = 0;
  if (start_node_mode & 0x2) {
    // A cursor of 0 stands for a new graph, so the list is rebuilt even when an old one would be
    // long enough.
    if (cursor == 0 || static_cast<int>(degree_order.size()) < n) {
      degree_order.clear();
      for (int i = 1; i <= n; ++i) degree_order.emplace_back(degree(ptr, i), i);
      std::sort(degree_order.begin(), degree_order.end());
    }
    ++cursor;
    while (cursor <= n && node_array(degree_order[cursor - 1].second) != 0) ++cursor;
    if (cursor <= n) candidate = degree_order[cursor - 1].second;
  }
  level_pointers.SetSize(n + 1, -1);
  if (start_node_mode & 0x1) {
    for (int i = 1; i <= n; ++i)
      if (node_array(i) == 0 && (scanned == 0 || degree(ptr, i) < degree(ptr, scanned))) scanned = i;
    if ((start_node_mode & 0x2) && scanned != candidate) throw_zk(ZKException, 303, "snode==snode_");
    candidate = scanned;
  }
  if (candidate == 0) return -1;
  start = candidate;
  int start_depth = 0, width = 0;
  rooted_level_structure(start, n + 1, adj, ptr, node_array, lev_nodes, level_pointers, start_depth, width);
  // This reads the end pointer, which exists because the limit n + 1 above is wider than a level
  // can be.
  component_size = level_pointers(start_depth + 1) - 1;
  int end = 0, end_depth = 0, last_built = start;
  for (bool restart = true; restart;) {
    restart = false;
    // The deepest level, sorted by degree; only the first node of each degree is tried.
    int kept = 0;
    // The level is copied into lst_level because the trial searches below overwrite lev_nodes and
    // level_pointers.
    for (int q = level_pointers(start_depth); q < level_pointers(start_depth + 1); ++q) {
      const int i = lev_nodes(q);
      int k = kept++;
      while (k > 0 && degree(ptr, lst_level(k)) > degree(ptr, i)) {
        lst_level(k + 1) = lst_level(k);
        --k;
      }
      lst_level(k + 1) = i;
    }
    int unique = 0;
    for (int k = 1; k <= kept; ++k)
      if (unique == 0 || degree(ptr, lst_level(k)) != degree(ptr, lst_level(unique))) lst_level(++unique) = lst_level(k);
    // The limit exceeds the largest possible width, so the first candidate is accepted, as new
    // start or as end. The final round therefore leaves end set.
    int bound = component_size + 1;
    for (int k = 1; k <= unique; ++k) {
      const int node = lst_level(k);
      int depth = 0;
      rooted_level_structure(node, bound, adj, ptr, node_array, lev_nodes, level_pointers, depth, width);
      last_built = node;
      if (width >= bound) continue;
      // A deeper structure makes node the new start, and its complete levels are what the next
      // round reads. start_depth grows with each restart and cannot pass component_size, so the
      // loop ends.
      if (depth > start_depth) {
        start = node;
        start_depth = depth;
        restart = true;
        break;
      }
      end = node;
      end_depth = depth;
      bound = width;
    }
  }
  // Both the distances below and the caller need lev_nodes to hold the whole component rooted at
  // end, but a later, rejected candidate may have overwritten it.
  if (last_built != end)
    rooted_level_structure(end, component_size + 1, adj, ptr, node_array, lev_nodes, level_pointers, end_depth,
                           width);
  // Distances from the end node over the component (level k holds distance k - 1).
  for (int k = 1; k <= end_depth; ++k)
    for (int q = level_pointers(k); q < level_pointers(k + 1); ++q) node_array(lev_nodes(q)) = k - 1;
  return 0;
}

int renumber_nodes_sloan(ZKRenumberGlobalDofs& work, int n, AB_UM<int, int>& adjacency,
                         AB_UM<int, int>& adjacency_pointers, AB_UM<int, int>& node_array, int distance_weight,
                         int degree_weight) {
  node_array.SetSize(n, -1);
  node_array.Zero();
  work.level_nodes.SetSize(n, -1);
  work.last_level.SetSize(n, -1);
  work.node_values.SetSize(n, -1);
  int cursor = 0, count = 0;
  while (count < n) {
    int size = 0, start = 0;
    if (work.Diamtr(cursor, n, adjacency, adjacency_pointers, node_array, work.level_nodes, work.last_level, size,
                    start) != 0)
      return -1;
    // On success the first size entries of level_nodes are the nodes of this component.
    const std::vector<int> component(work.level_nodes.GetData(), work.level_nodes.GetData() + size);
    sloan_number_component(start, component, adjacency, adjacency_pointers, node_array, work.node_values, count,
                           distance_weight, degree_weight);
  }
  return 0;
}
