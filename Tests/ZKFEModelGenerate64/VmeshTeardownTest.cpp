// What the mesher holds after its runs: a complete run and a run ended by the Return
// statement free the mesh and the curve interval records and keep the model,
// VMESH_DESTROY_MODEL frees the model too; the mesher's own count of its pools shows
// every block given back, and the memory line of a run stays the peak of that run alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Vmesh/vmesh_held_pools.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshGenerateFixture.h"
#include "VmeshRunEndProbe.h"

namespace {

// The box [0, 2] x [0, 1] x [0, 1.5] mapped into 4 x 2 x 3 hexahedra of group 4, its
// boundary entities not output.
const char* const kMappedBox =
    "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 2 0 0\nVERTEX 3 XYZ 2 1 0\nVERTEX 4 XYZ 0 1 0\n"
    "VERTEX 5 XYZ 0 0 1.5\nVERTEX 6 XYZ 2 0 1.5\nVERTEX 7 XYZ 2 1 1.5\nVERTEX 8 XYZ 0 1 1.5\n"
    "CURVE 1 VERTEX 1 2 COUNT 4\nCURVE 2 VERTEX 2 3 COUNT 2\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
    "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7\nCURVE 7 VERTEX 8 7\nCURVE 8 VERTEX 5 8\n"
    "CURVE 9 VERTEX 1 5 COUNT 3\nCURVE 10 VERTEX 2 6\nCURVE 11 VERTEX 3 7\nCURVE 12 VERTEX 4 8\n"
    "SURFACE 1 CURVE 1 4 3 2 MAP YES\nSURFACE 2 CURVE 5 8 7 6 MAP YES\nSURFACE 3 CURVE 1 9 5 10 MAP YES\n"
    "SURFACE 4 CURVE 3 12 7 11 MAP YES\nSURFACE 5 CURVE 4 9 8 12 MAP YES\nSURFACE 6 CURVE 2 10 6 11 MAP YES\n"
    "REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 HEXA MAP YES ELEMGROUP 4 4 4 4\n"
    "OUTPUT NO VERTEX 1 2 3 4 5 6 7 8 CURVE 1 2 3 4 5 6 7 8 9 10 11 12 SURFACE 1 2 3 4 5 6\n";

class VmeshTeardownTest : public zk_test::VmeshGenerateTest {
 protected:
  // Engine input on the model as it stands (no fresh model); the error it raised.
  zk_test::Raised more(const std::string& text) {
    io.err.str("");
    io.msg.str("");
    return zk_test::vmesh_raised([&] {
      io.set(text);
      model->process_zelto_format();
    });
  }
  static bool same(const vmesh_held_pools_rec& a, const vmesh_held_pools_rec& b) {
    return a.pools == b.pools && a.blocks == b.blocks;
  }
  // The kilobytes of the run's "Memory consumed" line, -1 without it.
  long memory_kb() const {
    const std::string s = io.msg.str(), label = "Memory consumed";
    const size_t at = s.find(label);
    if (at == std::string::npos) return -1;
    return std::stol(s.substr(at + label.size()));
  }
  // The curve ids of every interval record; a curve of a record that does not refer
  // back to it counts as -id.
  static std::set<std::set<int>> interval_records() {
    std::set<std::set<int>> out;
    for (vmesh_list_rec* n = vmesh_requests.intervals; n != nullptr; n = n->next) {
      auto* record = static_cast<vmesh_interval_rec*>(n->item);
      std::set<int> ids;
      for (vmesh_list_rec* m = record->curves; m != nullptr; m = m->next) {
        const auto* c = static_cast<vmesh_curve_rec*>(m->item);
        ids.insert(c->interval == record ? c->id : -c->id);
      }
      out.insert(ids);
    }
    return out;
  }
  // Curves (of 1 to 12) and regions (of 1) that still refer to an interval record.
  static int interval_references() {
    int n = 0;
    for (int id = 1; id <= 12; ++id) n += vmesh_get_curve_by_id(id)->interval != nullptr ? 1 : 0;
    for (vmesh_interval_rec* i : vmesh_get_region_by_id(1)->hexa_intervals) n += i != nullptr ? 1 : 0;
    return n;
  }
};

// The box's parallel edges tied by the hexa mapping.
const std::set<std::set<int>> kBoxRecords = {{1, 3, 5, 7}, {2, 4, 6, 8}, {9, 10, 11, 12}};

TEST_F(VmeshTeardownTest, RunsGiveTheirMeshBackAndTheDestructionTheModel) {
  fresh_model();
  vmesh_free_model();
  const vmesh_held_pools_rec before = vmesh_get_held_pools();

  ASSERT_EQ(generate(kMappedBox).number, -1) << shown();
  EXPECT_EQ(elements(4).size(), 24u) << shown();
  const long first_kb = memory_kb();
  EXPECT_GT(first_kb, 0) << shown();
  EXPECT_TRUE(same(vmesh_get_held_pools(), before))
      << vmesh_get_held_pools().pools << " pools, " << vmesh_get_held_pools().blocks << " blocks held after the run";
  EXPECT_EQ(vmesh_run.mesh_absent, 1);
  EXPECT_EQ(vmesh_run.fresh, 0) << "the model stays for the next run";
  EXPECT_EQ(vmesh_mesh.node_pool, nullptr);

  // A run that ends before meshing keeps the model and holds no mesh either.
  ASSERT_EQ(more("VMESH_GENERATE \"\"\nRETURN\nvmesh_end\n").number, -1) << shown();
  EXPECT_NE(shown().find("Program interrupted"), std::string::npos) << shown();
  EXPECT_TRUE(same(vmesh_get_held_pools(), before));
  EXPECT_EQ(vmesh_run.fresh, 0);

  ASSERT_EQ(more("VMESH_DESTROY_MODEL\n").number, -1) << shown();
  EXPECT_TRUE(same(vmesh_get_held_pools(), before));
  EXPECT_EQ(vmesh_run.fresh, 1);

  // The same box meshed again from nothing reports the same peak: nothing of the first
  // run is counted in or out of it.
  ASSERT_EQ(generate(kMappedBox).number, -1) << shown();
  EXPECT_EQ(memory_kb(), first_kb) << shown();
  EXPECT_TRUE(same(vmesh_get_held_pools(), before));
}

// The node and coordinate pools of a real run hold their items in the blocks of their
// listings: the chain has one block per pool block, in order, each with the pool's block
// area taken whole, and the run's memory counted is at least those blocks.
TEST_F(VmeshTeardownTest, PoolBlocksOfARunAreTheBlocksOfTheirListings) {
  fresh_model();
  int checked = 0;
  double counted = 0.0, listed = 0.0;
  zk_test::VmeshRunEndProbe probe([&] {
    counted = vmesh_run.memory_current;
    for (const vmesh_pool_rec* pool : {vmesh_mesh.node_pool, vmesh_mesh.coord_pool}) {
      ASSERT_NE(pool, nullptr);
      ASSERT_GT(pool->count, 0);
      ASSERT_NE(pool->listing, nullptr);
      EXPECT_EQ(pool->listing->next_block, nullptr) << "the pool holds its chain's last block";
      std::size_t k = 0;
      for (const vmesh_listing_rec* b = vmesh_rewind_listing(pool->listing); b != nullptr; b = b->next_block, ++k) {
        ASSERT_LT(k, pool->blocks.size());
        EXPECT_EQ(b->first_item, pool->blocks[k]) << k;
        EXPECT_EQ(b->next_free, nullptr) << k;
        EXPECT_EQ(b->items_per_block, pool->per_block) << k;
        EXPECT_EQ(static_cast<std::size_t>(b->item_size), pool->item_size) << k;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b->first_item) % 64, 0u) << k;
        listed += 56.0 + static_cast<double>(b->owned_bytes);
      }
      EXPECT_EQ(k, pool->blocks.size());
      // The listing's walk by position meets the pool's items where the pool's index has them.
      for (const int at : {1, pool->count / 2, pool->count}) {
        vmesh_listing_rec* first = vmesh_rewind_listing(pool->listing);
        EXPECT_EQ(vmesh_get_listing_item_at(&first, at), vmesh_get_pool_item_at(pool, at)) << at;
      }
      ++checked;
    }
  });
  ASSERT_EQ(generate(kMappedBox).number, -1) << shown();
  ASSERT_EQ(probe.runs(), 1) << shown();
  EXPECT_EQ(checked, 2);
  EXPECT_GT(listed, 0.0);
  EXPECT_GE(counted, listed);
}

TEST_F(VmeshTeardownTest, IntervalRecordsGoWithEveryRunAndTheNextRunBuildsItsOwn) {
  fresh_model();
  vmesh_free_model();
  std::vector<std::set<std::set<int>>> built;
  std::vector<int> references;
  {
    zk_test::VmeshRunEndProbe probe([&] {
      built.push_back(interval_records());
      references.push_back(interval_references());
    });
    ASSERT_EQ(generate(kMappedBox).number, -1) << shown();
    EXPECT_EQ(vmesh_requests.intervals, nullptr);
    EXPECT_EQ(interval_references(), 0);
    // A second run on the kept model settles its requests again from nothing.
    ASSERT_EQ(more("VMESH_GENERATE \"\"\nvmesh_end\n").number, -1) << shown();
    EXPECT_NE(shown().find("Program continued"), std::string::npos) << shown();
    EXPECT_EQ(probe.runs(), 2);
  }
  EXPECT_EQ(built, (std::vector<std::set<std::set<int>>>{kBoxRecords, kBoxRecords}));
  // Every edge and every hexa direction holds a record while the run stands.
  EXPECT_EQ(references, (std::vector<int>{12 + 3, 12 + 3}));
  EXPECT_EQ(vmesh_requests.intervals, nullptr);
  EXPECT_EQ(interval_references(), 0) << "nothing may point into the freed records";
  EXPECT_EQ(vmesh_run.fresh, 0);

  // A run ended by the Return statement builds none and leaves none.
  ASSERT_EQ(more("VMESH_GENERATE \"\"\nRETURN\nvmesh_end\n").number, -1) << shown();
  EXPECT_EQ(vmesh_requests.intervals, nullptr);
  EXPECT_EQ(interval_references(), 0);
}

}  // namespace
