// The stored count of an array of the model's cells is checked against the bytes left in
// the archive, with the fewest bytes each kind of cell takes, before the array is sized:
// a damaged count is refused at once instead of allocating gigabytes first.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ModelFixture.h"
#include "ZKArchiveCellFloor.h"
#include "ZKFEModel/ZKDataAttrRecord.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementSurfaceData.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKFEModel/ZKTimeTempHumid.h"
#include "ZKIdsMap/ZKSmartIdsCell.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKRhsBC/ZKRhsBC.h"
#include "ZKSupport/ZKMasterSlaveDeps.h"

namespace {

using zk_test::archived_cell;
using zk_test::ArchivedCell;

// Runs one list of archived cell kinds through three checks: that the least cells of a kind meet
// its floor, that a stored count beyond what the remaining bytes can hold is refused, and that a
// huge count is refused as well. Each test builds the list anew and hands its entries to the
// shared helpers, with the cell's name in the trace. The fixture keeps a model published in
// FE_Model_Ptr while they run.
class ArchiveCellFloor : public FEModelTest {
 protected:
  void SetUp() override {
    model = model_with_switches({});
    FE_Model_Ptr.set(model.get());
  }
  // The model is destroyed while FE_Model_Ptr still points at it, and the pointer is cleared
  // before the base class's teardown, which therefore does not meet a dangling pointer.
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(nullptr);
    FEModelTest::TearDown();
  }
  std::unique_ptr<ZKFEModel> model;
};

// The template argument fixes the cell type; from there on the tests handle the entries alike as
// ArchivedCell. A further kind of cell has to be listed here to be covered by the three tests.
std::vector<ArchivedCell> model_cells() {
  return {archived_cell<AO<SId<int, int, ZKNode>>>("smart id"),
          archived_cell<AO_UM<SIdC<int, int>, SIdC<int, int>&>>("smart-ids cell"),
          archived_cell<AO_UM<AB_UM<int, int>, AB_UM<int, int>&>>("array of integers"),
          archived_cell<AO_UM<AO_UM<CString, CString&>, AO_UM<CString, CString&>&>>("array of texts"),
          archived_cell<AO<ZKNode>>("node"),
          archived_cell<AO<ZKLhsBC>>("left-hand-side condition"),
          archived_cell<AO<ZKRhsBC>>("right-hand-side condition"),
          archived_cell<AO<ZKLoadCase>>("load case"),
          archived_cell<AO<ZKElementTypeDef>>("element type"),
          archived_cell<AO<ZKElementSurfaceData>>("element face"),
          archived_cell<AO<ZKOutlineSurfaceData>>("outline"),
          archived_cell<AO<ZKDataAttrRecord>>("data record"),
          archived_cell<AO<ZKElement>>("element"),
          archived_cell<AO<ZKElementGroup>>("element group"),
          archived_cell<AO_UM<ZKMasterSlaveDeps, ZKMasterSlaveDeps&>>("master-slave dependency"),
          archived_cell<AO_UM<ZKTimeTempHumid, ZKTimeTempHumid&>>("climate point")};
}

TEST_F(ArchiveCellFloor, EveryCellHasAFloorThatItsLeastCellsMeet) {
  for (const ArchivedCell& c : model_cells()) {
    SCOPED_TRACE(c.name);
    zk_test::expect_floor_met(c);
  }
}

TEST_F(ArchiveCellFloor, ACountBeyondTheBytesLeftIsRefused) {
  for (const ArchivedCell& c : model_cells()) {
    SCOPED_TRACE(c.name);
    zk_test::expect_count_beyond_refused(c);
  }
}

TEST_F(ArchiveCellFloor, AHugeCountIsRefusedBeforeAnythingIsAllocated) {
  for (const ArchivedCell& c : model_cells()) {
    SCOPED_TRACE(c.name);
    zk_test::expect_huge_count_refused(c);
  }
}

}  // namespace
