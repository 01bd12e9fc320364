// Derivatives in space per integration point of a 20-node brick: the unrolled kernels
// (all nodes present) against the general products (one node missing, 19 functions in
// a 20-node instance), and the shape functions alone.
#include <benchmark/benchmark.h>

#include "ZKSpaceInterpolation/ZKSpaceDerivatives.h"

namespace {

using Brick = ZKSpaceDerivatives<ZKSpaceInterpolation<4>, ZKSpaceIntegration<4>, 3, 20>;

// Row i belongs to bit i of the node mask: the eight corners first, then the twelve mid-edge
// nodes, each with one zero coordinate.
const int lc[20][3] = {{1, 1, 1},   {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1},
                       {1, -1, -1}, {0, 1, 1},   {-1, 0, 1},  {0, -1, 1}, {1, 0, 1},  {0, 1, -1},  {-1, 0, -1},
                       {0, -1, -1}, {1, 0, -1},  {1, 1, 0},   {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};

struct Setup {
  ZKObjectHeap heap;
  Brick brick;
  RM x;
  explicit Setup(unsigned mask) : x(3, 20) {
    int32_t orders[3] = {0, 0, 0};
    brick.preset_finite_element(mask, orders);
    int counts[3] = {orders[0], orders[1], orders[2]};
    brick.preset_ZKSpaceIntegration(counts);
    brick.preset_ZKSpaceInterpolation(mask);
    brick.set_ZKSpaceDerivatives(heap);
    // Present nodes are packed into the leading 1-based columns, so a cleared bit moves every
    // later node down by one.
    int col = 0;
    for (int i = 0; i < 20; ++i) {
      if (!((mask >> i) & 1u)) continue;
      ++col;
      // A slightly skewed linear map keeps the Jacobian from being diagonal: node 1 at (-1, 1, 1)
      // lands on (-0.45, 0.55, 0.45).
      for (int k = 0; k < 3; ++k) x(k + 1, col) = 0.5 * lc[i][k] + 0.05 * lc[i][(k + 1) % 3];
    }
  }
  RM& rcoord() { return *static_cast<RMO*>(static_cast<ZKObject*>(heap.GetAtF(brick.rcoord_index))); }
};

void run(benchmark::State& state, unsigned mask, bool derivatives_in_space) {
  Setup s(mask);
  RM& rc = s.rcoord();
  const int points = s.brick.number_of_integ_points;
  for (auto _ : state) {
    for (int ip = 1; ip <= points; ++ip) {
      // Only this call takes the point number; the two after it work from what it leaves behind,
      // so the order matters.
      s.brick.calculate_h(s.heap, rc, ip);
      s.brick.calculate_deriv_h(s.heap);
      if (derivatives_in_space) s.brick.calculate_space_derivatives(s.heap, s.x);
    }
    benchmark::DoNotOptimize(s.brick.det_jacobian);
  }
  // Counting points rather than sweeps gives a rate per integration point, comparable between the
  // three runs.
  state.SetItemsProcessed(state.iterations() * points);
}

void BM_Brick20Unrolled(benchmark::State& state) { run(state, 0xfffff, true); }
// Clearing bit 19 leaves 0x7ffff, which drops the last mid-edge node (1, -1, 0).
void BM_Brick19General(benchmark::State& state) { run(state, 0xfffff & ~(1u << 19), true); }
void BM_Brick20ShapeFunctionsOnly(benchmark::State& state) { run(state, 0xfffff, false); }

}  // namespace

BENCHMARK(BM_Brick20Unrolled);
BENCHMARK(BM_Brick19General);
BENCHMARK(BM_Brick20ShapeFunctionsOnly);
BENCHMARK_MAIN();
