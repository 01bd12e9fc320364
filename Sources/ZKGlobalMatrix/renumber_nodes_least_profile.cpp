// The profile reduction of the Sloan word: no single pair of Sloan weights is best on
// both frames and grids, and on a well-meshed model the natural order may beat them
// all, so each candidate numbering is measured and the least work kept. The work, not
// the profile: on grids the least profile (Sloan's aim) comes with a wavefront that
// swells and shrinks, whose tall columns cost more than a steady band of the same sum.
#include "ZKGlobalMatrix/ZKRenumberGlobalDofs.h"

namespace {

struct Cost {
  double work = 0;
  long long profile = 0;
  bool operator<(const Cost& o) const { return work < o.work || (work == o.work && profile < o.profile); }
};

Cost cost_of(AB_UM<int, int>& adjacency, AB_UM<int, int>& adjacency_pointers, const AB_UM<int, int>& numbers, int n) {
  Cost c;
  int band = 0;
  node_graph_band_profile(adjacency, adjacency_pointers, numbers, n, band, c.profile);
  c.work = node_graph_work(adjacency, adjacency_pointers, numbers, n);
  return c;
}

}  // namespace

int renumber_nodes_least_profile(ZKRenumberGlobalDofs& work, int n, AB_UM<int, int>& adjacency,
                                 AB_UM<int, int>& adjacency_pointers, AB_UM<int, int>& new_numbers) {
  AB_UM<int, int> candidate;
  Cost best;
  bool any = false;
  auto keep_if_smaller = [&] {
    const Cost c = cost_of(adjacency, adjacency_pointers, candidate, n);
    if (any && !(c < best)) return;
    best = c;
    any = true;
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
