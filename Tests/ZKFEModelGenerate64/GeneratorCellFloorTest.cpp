// The generator's archived cells, macro nodes and selections, give the fewest bytes they
// take: a stored count of them beyond the bytes left is refused before the array is sized.
#include <gtest/gtest.h>

#include <vector>

#include "GeneratorTestFixture.h"
#include "ZKArchiveCellFloor.h"
#include "ZKFEModelGenerate/ZKMacroNode.h"
#include "ZKSelection/ZKSelection.h"

namespace {

using zk_test::archived_cell;
using zk_test::ArchivedCell;

using GeneratorCellFloor = GeneratorTest;

std::vector<ArchivedCell> generator_cells() {
  return {archived_cell<AO_UM<ZKMacroNodeSmartId, ZKMacroNodeSmartId&>>("macro-node smart id"),
          archived_cell<AO_UM<ZKMacroNode, ZKMacroNode&>>("macro node"),
          archived_cell<AO_UM<ZKSelection, ZKSelection&>>("selection")};
}

TEST_F(GeneratorCellFloor, CountsAreCheckedWithEachCellsFloor) {
  (void)model->get_generator_ptr(1);
  for (const ArchivedCell& c : generator_cells()) {
    SCOPED_TRACE(c.name);
    zk_test::expect_floor_met(c);
    zk_test::expect_count_beyond_refused(c);
    zk_test::expect_huge_count_refused(c);
  }
}

}  // namespace
