// Smoothing across a hidden surface between an iso region and another: the iso region's
// nodes are frozen for the passes and given back their own ids afterwards, while a node
// deleted before (id 0, as the front or the tetrahedron fixing leave them in the listing)
// stays deleted.
#include <gtest/gtest.h>

#include "Vmesh/vmesh_smooth.h"
#include "Vmesh/vmesh_surface.h"
#include "VmeshMeshFixture.h"

namespace {

class VmeshSmoothHidden : public vmesh_test::MeshTest {
 protected:
  static vmesh_pool_rec* listing(std::initializer_list<vmesh_node_rec*> nodes) {
    vmesh_pool_rec* pool = vmesh_create_pool(4, sizeof(void*));
    for (vmesh_node_rec* n : nodes) *static_cast<vmesh_node_rec**>(vmesh_get_pool_item(pool)) = n;
    return pool;
  }
};

TEST_F(VmeshSmoothHidden, FrozenIsoNodesGetTheirIdsBackAndDeletedOnesStayDeleted) {
  vmesh_region_rec* iso = region(0);
  vmesh_region_rec* other = region(1);
  iso->iso = 1;
  // The iso region's listing: its first node deleted, then two live ones, then another
  // deleted one between them and the end.
  vmesh_node_rec* gone_first = node(0.1, 0.1, 0.1);
  vmesh_node_rec* a = node(0.2, 0.2, 0.2);
  vmesh_node_rec* gone = node(0.3, 0.3, 0.3);
  vmesh_node_rec* b = node(0.4, 0.4, 0.4);
  gone_first->id = 0, gone->id = 0;
  const int32_t id_a = a->id, id_b = b->id;
  iso->node_listing() = listing({gone_first, a, gone, b});
  vmesh_surface_rec sheet{};
  sheet.node_listing = listing({node(0.5, 0.5, 0.5, VMESH_SURFACE, &sheet)});
  vmesh_smooth_hidden_surface(&sheet, iso, other);
  EXPECT_EQ(gone_first->id, 0);
  EXPECT_EQ(gone->id, 0);
  EXPECT_EQ(a->id, id_a);
  EXPECT_EQ(b->id, id_b);
  EXPECT_EQ(a->type, VMESH_REGION);
  EXPECT_EQ(b->type, VMESH_REGION);
  vmesh_destroy_pool(iso->node_listing());
  iso->node_listing() = nullptr;
  vmesh_destroy_pool(sheet.node_listing);
  sheet.node_listing = nullptr;
}

}  // namespace
