// The profile reduction of the Sloan word: no single pair of Sloan weights is best on
// both frames and grids, and on a well-meshed model the natural order may beat them
// all, so each candidate numbering is measured and the least profile kept.
#include "ZKGlobalMatrix/ZKRenumberGlobalDofs.h"

namespace {

long long profile_of(AB_UM<int, int>& adjacency, AB_UM<int, int>& adjacency_pointers, const AB_UM<int, int>& numbers,
                     int n) {
  int band = 0;
  long long profile = 0;
  node_graph_band_profile(adjacency, adjacency_pointers, numbers, n, band, profile);
  return profile;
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
  for (const ZKSloanWeights& w : kSloanWeights) {
    if (renumber_nodes_sloan(work, n, adjacency, adjacency_pointers, candidate, w.distance, w.degree) != 0) return -1;
    keep_if_smaller();
  }
  gps_reduce(work, n, adjacency, adjacency_pointers, candidate);
  keep_if_smaller();
  candidate.SetSize(n, -1);
  for (int i = 1; i <= n; ++i) candidate(i) = i;
  keep_if_smaller();
  return 0;
}
