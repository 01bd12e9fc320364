// Temporary octrees: a size field of its own for one entity while the run's octree is
// kept aside, and the run's octree put back afterwards or by the error clean-up.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Swaps the octree held in vmesh_octree and vmesh_mesh for a temporary one and back. The build
// copies the root, sizes, box and pool pointers into the single static record saved, puts the
// temporary pools in the current places and creates a new root there. The restore reverses this
// and empties the temporary pools for reuse within the same run. The flag tmp_in_force tells which
// octree is in place, so builds and restores must alternate.
struct saved_octree_rec {
  vmesh_octant_rec* root = nullptr;
  int16_t max_depth = 0;
  int32_t counter = 0;
  double size = 0.0;
  double min_size = 0.0;
  vmesh_pool_rec* pools[4] = {};
  double box[6] = {};
};
saved_octree_rec saved;

// This table, tmp_pools, kItemSizes and saved.pools share one index order; index 3 is the links,
// which vmesh_saved_octant_links counts on.
vmesh_pool_rec** current_pools[4] = {&vmesh_octree.points, &vmesh_octree.octants, &vmesh_octree.corners,
                                     &vmesh_octree.links};
vmesh_pool_rec** tmp_pools[4] = {&vmesh_octree.tmp_points, &vmesh_octree.tmp_octants, &vmesh_octree.tmp_corners,
                                 &vmesh_octree.tmp_links};
const std::size_t kItemSizes[4] = {3 * sizeof(double), sizeof(vmesh_octant_rec), sizeof(vmesh_octree_corner_rec),
                                   sizeof(vmesh_octant_link_rec)};

// Items become free again; the blocks stay for the next temporary octree.
void empty_pool(vmesh_pool_rec* pool) {
  for (char* block : pool->blocks) std::memset(block, 0, pool->item_size * static_cast<std::size_t>(pool->per_block));
  pool->count = 0;
}

// The clean-up can run with no temporary octree in force, where the restore would itself raise an
// error, hence the test.
void restore_after_error() {
  if (vmesh_octree.tmp_in_force != 0) vmesh_restore_octree();
}

}  // namespace

double vmesh_build_tmp_octree(const double box[6]) {
  vmesh_octree_rec& t = vmesh_octree;
  // One save area: a second build before the restore would lose the run's octree.
  if (t.tmp_in_force != 0 || vmesh_mesh.root_octant == nullptr)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_build_tmp_octree", nullptr);
  double R = vmesh_settings.o.root_size;
  // The cube's edge must cover the longest box side: root size 10 and sides 4, 12, 6 give R = 12.
  for (int j = 0; j < 3; ++j) R = std::max(R, box[j + 3] - box[j]);
  // The negated test also catches a NaN root size.
  if (!(R > 0.0)) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_build_tmp_octree", nullptr);
  static bool registered = false;
  if (!registered) {
    vmesh_register_clean_up(restore_after_error);
    registered = true;
  }
  bool create = false;
  // Pools made in another run are replaced; those of this run were emptied by the last restore.
  if (t.tmp_run != vmesh_run.run_counter || t.tmp_points == nullptr) {
    t.tmp_run = vmesh_run.run_counter;
    create = true;
  }
  saved.root = vmesh_mesh.root_octant;
  saved.size = vmesh_mesh.root_size;
  saved.max_depth = t.max_depth;
  saved.counter = t.counter;
  saved.min_size = t.min_size;
  std::copy(t.box, t.box + 6, saved.box);
  for (int k = 0; k < 4; ++k) saved.pools[k] = *current_pools[k];
  t.tmp_in_force = 1;
  vmesh_mesh.root_octant = nullptr;
  t.counter = 0;
  if (create) {
    // Caps a block at 100 items: 40 stays 40, while 5000 or an unset size gives 100.
    const int listing = vmesh_settings.o.listing_size;
    for (int k = 0; k < 4; ++k) {
      vmesh_destroy_pool(*tmp_pools[k]);
      *tmp_pools[k] = vmesh_create_pool(std::min(listing > 0 ? listing : 1000, 100), kItemSizes[k]);
    }
  }
  for (int k = 0; k < 4; ++k) *current_pools[k] = *tmp_pools[k];
  double origin[3];
  // Centres the cube on the box: sides from 0 to 4 with R = 12 start at -4.
  for (int j = 0; j < 3; ++j) origin[j] = 0.5 * (box[j] + box[j + 3]) - 0.5 * R;
  vmesh_create_octree_root(origin, R);
  t.max_depth = static_cast<int16_t>(vmesh_get_octree_depth_limit(R));
  // R halved max_depth times: 12 at depth 3 gives 1.5.
  t.min_size = R * std::pow(2.0, -t.max_depth);
  return t.min_size;
}

vmesh_pool_rec* vmesh_saved_octant_links() { return vmesh_octree.tmp_in_force != 0 ? saved.pools[3] : nullptr; }

void vmesh_restore_octree() {
  vmesh_octree_rec& t = vmesh_octree;
  if (t.tmp_in_force == 0) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_restore_octree", nullptr);
  t.tmp_in_force = 0;
  // Must come before the loop below, which zeroes the links.
  vmesh_free_octant_node_lists(vmesh_octree.links);
  if (t.front_joined_in_tmp != 0) t.front_nodes_stale = 1;
  t.front_joined_in_tmp = 0;
  for (int k = 0; k < 4; ++k) {
    *tmp_pools[k] = *current_pools[k];
    empty_pool(*tmp_pools[k]);
    *current_pools[k] = saved.pools[k];
  }
  vmesh_mesh.root_octant = saved.root;
  vmesh_mesh.root_size = saved.size;
  vmesh_forget_octant_neighbourhoods();
  t.max_depth = saved.max_depth;
  t.counter = saved.counter;
  t.min_size = saved.min_size;
  std::copy(saved.box, saved.box + 6, t.box);
  saved = saved_octree_rec{};
}

void vmesh_update_node_octree_size(vmesh_list_rec* item) {
  const auto* node = static_cast<const vmesh_node_rec*>(item->item);
  if (node == nullptr || node->id == 0 || node->octant == nullptr) return;
  double value = node->size;
  // Corners can only raise the value: size 2 with a largest corner value of 4 imposes 3.4.
  for (int i = 0; i < 8; ++i) value = std::max(value, static_cast<double>(vmesh_get_octant_corner(node->octant, i)->value));
  vmesh_impose_point_size_on_octree(node->point, 0.85 * value, 0.5, 0, 1);
}
