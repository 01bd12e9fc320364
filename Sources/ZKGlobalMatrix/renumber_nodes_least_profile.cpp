// The profile reduction of the Sloan word: no single pair of Sloan weights is best on
// both frames and grids, and on a well-meshed model the natural order may beat them
// all, so each candidate numbering is measured and the least profile kept.
//
// A node that couples with far more nodes than the others do (the master of a floor's
// rigid body ties every node of the floor) brings all its neighbours within two levels
// of each other: the level structures then run across the building's shortest
// direction and their width grows with its plan. The orders of the graph without such
// hubs, the hubs numbered last or each right behind the last of its neighbours, are
// candidates as well: the hubs' own columns are tall, but the others keep the profile of
// a level structure along the building.
#include <algorithm>
#include <vector>

#include "ZKGlobalMatrix/ZKRenumberGlobalDofs.h"

namespace {

long long profile_of(AB_UM<int, int>& adjacency, AB_UM<int, int>& adjacency_pointers, const AB_UM<int, int>& numbers,
                     int n) {
  int band = 0;
  long long profile = 0;
  node_graph_band_profile(adjacency, adjacency_pointers, numbers, n, band, profile);
  return profile;
}

// A hub has at least kHubDegree neighbours and kHubRatio times the average degree.
constexpr int kHubDegree = 16;
constexpr int kHubRatio = 4;

std::vector<bool> hub_nodes(AB_UM<int, int>& adjacency_pointers, int n, int& hubs) {
  std::vector<bool> hub(static_cast<size_t>(n) + 1, false);
  hubs = 0;
  const long long entries = adjacency_pointers(n + 1) - adjacency_pointers(1);
  for (int i = 1; i <= n; ++i) {
    const long long degree = adjacency_pointers(i + 1) - adjacency_pointers(i);
    if (degree >= kHubDegree && degree * n >= kHubRatio * entries) {
      hub[static_cast<size_t>(i)] = true;
      ++hubs;
    }
  }
  return hub;
}

// The graph without the hubs' edges (the hubs stay, each a component of its own).
void graph_without(const std::vector<bool>& hub, AB_UM<int, int>& adjacency, AB_UM<int, int>& adjacency_pointers,
                   int n, AB_UM<int, int>& kept, AB_UM<int, int>& kept_pointers) {
  std::vector<int> lists;
  kept_pointers.SetSize(n + 1, -1);
  for (int i = 1; i <= n; ++i) {
    kept_pointers(i) = static_cast<int>(lists.size()) + 1;
    if (hub[static_cast<size_t>(i)]) continue;
    for (int p = adjacency_pointers(i); p < adjacency_pointers(i + 1); ++p)
      if (!hub[static_cast<size_t>(adjacency(p))]) lists.push_back(adjacency(p));
  }
  kept_pointers(n + 1) = static_cast<int>(lists.size()) + 1;
  kept.SetSize(static_cast<int>(lists.size()), -1);
  for (size_t k = 0; k < lists.size(); ++k) kept(static_cast<int>(k) + 1) = lists[k];
}

// The numbering of the graph without the hubs with the hubs moved behind all other
// nodes, both in the order they had.
void hubs_last(const std::vector<bool>& hub, int hubs, int n, AB_UM<int, int>& numbers) {
  std::vector<int> by_number(static_cast<size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i) by_number[static_cast<size_t>(numbers(i))] = i;
  int others = 0, last = n - hubs;
  for (int k = 1; k <= n; ++k) {
    const int i = by_number[static_cast<size_t>(k)];
    numbers(i) = hub[static_cast<size_t>(i)] ? ++last : ++others;
  }
}

// The hubs of a hubs-last numbering moved up, each right behind the last of its other
// neighbours: its own column then ends there, at the cost of one more row in the columns
// that reach over it.
void hubs_behind_neighbours(const std::vector<bool>& hub, int hubs, int n, AB_UM<int, int>& adjacency,
                            AB_UM<int, int>& adjacency_pointers, AB_UM<int, int>& numbers) {
  const int others = n - hubs;
  std::vector<int> by_number(static_cast<size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i) by_number[static_cast<size_t>(numbers(i))] = i;
  // The hubs in their order, each with the number it goes behind.
  std::vector<std::pair<int, int>> behind;
  for (int k = others + 1; k <= n; ++k) {
    const int h = by_number[static_cast<size_t>(k)];
    int last = 0;
    for (int p = adjacency_pointers(h); p < adjacency_pointers(h + 1); ++p)
      if (!hub[static_cast<size_t>(adjacency(p))]) last = std::max(last, numbers(adjacency(p)));
    behind.push_back({last > 0 ? last : others, h});
  }
  std::stable_sort(behind.begin(), behind.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  int next = 0;
  size_t h = 0;
  for (int k = 1; k <= others; ++k) {
    numbers(by_number[static_cast<size_t>(k)]) = ++next;
    for (; h < behind.size() && behind[h].first == k; ++h) numbers(behind[h].second) = ++next;
  }
}

}  // namespace

int renumber_nodes_least_profile(ZKRenumberGlobalDofs& work, int n, AB_UM<int, int>& adjacency,
                                 AB_UM<int, int>& adjacency_pointers, AB_UM<int, int>& new_numbers) {
  AB_UM<int, int> candidate;
  long long best = -1;
  auto keep_if_smaller = [&] {
    const long long p = profile_of(adjacency, adjacency_pointers, candidate, n);
    if (best >= 0 && p >= best) return;
    best = p;
    new_numbers = candidate;
  };
  // The candidates of one graph: the Sloan numberings and the GPS one; after each the
  // candidate is shaped by then.
  auto number = [&](AB_UM<int, int>& adj, AB_UM<int, int>& ptr, auto then) {
    for (const ZKSloanWeights& w : kSloanWeights) {
      if (renumber_nodes_sloan(work, n, adj, ptr, candidate, w.distance, w.degree) != 0) return -1;
      then();
      keep_if_smaller();
    }
    gps_reduce(work, n, adj, ptr, candidate);
    then();
    keep_if_smaller();
    return 0;
  };
  if (number(adjacency, adjacency_pointers, [] {}) != 0) return -1;
  candidate.SetSize(n, -1);
  for (int i = 1; i <= n; ++i) candidate(i) = i;
  keep_if_smaller();
  int hubs = 0;
  const std::vector<bool> hub = hub_nodes(adjacency_pointers, n, hubs);
  if (hubs == 0 || hubs == n) return 0;
  AB_UM<int, int> kept, kept_pointers;
  graph_without(hub, adjacency, adjacency_pointers, n, kept, kept_pointers);
  return number(kept, kept_pointers, [&] {
    hubs_last(hub, hubs, n, candidate);
    keep_if_smaller();
    hubs_behind_neighbours(hub, hubs, n, adjacency, adjacency_pointers, candidate);
  });
}
