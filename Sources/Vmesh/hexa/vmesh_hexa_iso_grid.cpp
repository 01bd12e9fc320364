// The iso grid of a region: its normalised coordinates, the coarse cell levels that make
// the marking of large spheres cheap, its class arrays and their release after an error.
#include <cmath>
#include <cstdlib>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_hexa.h"
#include "Vmesh/vmesh_octree.h"

// Shared state of every function here. The level table is chosen first, the class arrays are then
// allocated from it, and release runs the other way round; level 0 borrows the array that cells
// owns.
vmesh_iso_region_grid_rec vmesh_iso_region_grid;

namespace {

// The product is formed in size_t, so large grids do not overflow int32_t. calloc starts each cell
// at class 0, and an empty grid still asks for one element, so a null result means failure.
int16_t* allocate_cells(const int32_t N[3]) {
  const std::size_t n = static_cast<std::size_t>(N[0]) * N[1] * N[2];
  auto* p = static_cast<int16_t*>(std::calloc(n == 0 ? 1 : n, sizeof(int16_t)));
  if (p == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_discretize_region_hexa_iso", nullptr);
  return p;
}

}  // namespace

void vmesh_get_iso_grid_coords(const double P[3], double xi[3]) {
  const vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  for (int i = 0; i < 3; ++i) {
    double s = 0;
    for (int x = 0; x < 3; ++x) s += (P[x] - g.O[x]) * g.inverse[i][x];
    xi[i] = s;
  }
}

// Inverse of vmesh_get_iso_grid_coords as long as the rows of inverse and scaled are dual to each
// other; change them together.
void vmesh_get_iso_grid_point(const double xi[3], double P[3]) {
  const vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  for (int x = 0; x < 3; ++x) P[x] = g.O[x] + xi[0] * g.scaled[0][x] + xi[1] * g.scaled[1][x] + xi[2] * g.scaled[2][x];
}

// Picks factors 2, 3 and 4 whose product comes close to u without passing it. Each unit of
// shortfall costs 5 and each level 1: u = 10 takes 3 * 3 = 9 at cost 7 rather than 2 * 4 = 8 at
// cost 12, giving cumulative factors 3 and 9.
void vmesh_set_iso_cell_levels(double u) {
  vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  g.levels = 1;
  g.level[0] = vmesh_iso_cell_level{};
  g.level[0].size = g.h;
  if (u < 2) return;
  const double lu = std::log(u);
  // The multipliers are 1/ln 2, 1/ln 3 and 1/ln 4, so each entry is the largest power of that
  // factor that fits in u.
  const int most[3] = {static_cast<int>(lu * 1.4426950408889634), static_cast<int>(lu * 0.9102392266268373),
                       static_cast<int>(lu * 0.7213475204444817)};
  constexpr int factor[3] = {2, 3, 4};
  int best[3] = {0, 0, 0};
  double best_cost = u * 5;  // the all-zero triple
  // Lexicographic walk, c2 slowest: a product above u skips the rest of the counts of the
  // overflowing factor.
  double w2 = 1;
  for (int c2 = 0; c2 <= most[0]; ++c2, w2 *= 2) {
    if (w2 > u) break;
    double w3 = w2;
    for (int c3 = 0; c3 <= most[1]; ++c3, w3 *= 3) {
      if (w3 > u) break;
      double w = w3;
      for (int c4 = 0; c4 <= most[2]; ++c4, w *= 4) {
        if (w > u) break;
        const double cost = (u - w) * 5 + c2 + c3 + c4;
        if (cost < best_cost) best_cost = cost, best[0] = c2, best[1] = c3, best[2] = c4;
      }
    }
  }
  g.levels = 1 + best[0] + best[1] + best[2];
  // The table has a fixed size. Factors are laid down in the order 2, 3, 4, so a cut drops the
  // last ones.
  if (g.levels > VMESH_ISO_MAX_LEVELS) g.levels = VMESH_ISO_MAX_LEVELS;
  int l = 1;
  for (int f = 0; f < 3; ++f)
    for (int k = 0; k < best[f] && l < g.levels; ++k, ++l) {
      vmesh_iso_cell_level& v = g.level[l];
      v = vmesh_iso_cell_level{};
      v.factor = factor[f];
      v.cumulative = g.level[l - 1].cumulative * factor[f];
      v.size = v.cumulative * g.h;
    }
}

void vmesh_allocate_iso_cells() {
  vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  g.cells = allocate_cells(g.N);
  g.level[0].cells = g.cells;
  for (int i = 0; i < 3; ++i) g.level[0].N[i] = g.N[i];
  for (int l = 1; l < g.levels; ++l) {
    vmesh_iso_cell_level& v = g.level[l];
    // Rounds up, so a partial coarse cell covers the rest: 10 fine cells at cumulative 4 give 9 /
    // 4 + 1 = 3.
    for (int i = 0; i < 3; ++i) v.N[i] = (g.N[i] - 1) / v.cumulative + 1;
    v.cells = allocate_cells(v.N);
  }
}

void vmesh_release_iso_cell_levels() {
  vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  // Starts at 1 because level 0 shares its array with cells, which is freed elsewhere.
  for (int l = 1; l < g.levels; ++l) {
    std::free(g.level[l].cells);
    g.level[l].cells = nullptr;
  }
  g.levels = 1;
}

void vmesh_clean_up_region_iso() {
  vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  // Must precede any change to levels, which bounds the loop over the coarse arrays. Pointers are
  // nulled after freeing, so a repeated call frees nothing twice.
  vmesh_release_iso_cell_levels();
  std::free(g.cells);
  g.cells = nullptr;
  g.level[0].cells = nullptr;
  g.boundary_vertices = vmesh_destroy_list(g.boundary_vertices);
  g.boundary_curves = vmesh_destroy_list(g.boundary_curves);
  for (vmesh_hexa_rec**& p : g.planes) {
    std::free(p);
    p = nullptr;
  }
  if (vmesh_octree.tmp_in_force != 0) vmesh_restore_octree();
}
