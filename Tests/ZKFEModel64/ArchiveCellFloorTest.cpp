// The stored count of an array of the model's cells is checked against the bytes left in
// the archive, with the fewest bytes each kind of cell takes, before the array is sized:
// a damaged count is refused at once instead of allocating gigabytes first.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ModelFixture.h"
#include "ZKAddressSpace.h"
#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKDataAttrRecord.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementSurfaceData.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKIdsMap/ZKSmartIdsCell.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKRhsBC/ZKRhsBC.h"

namespace {

using zk_test::Bytes;

// How reading an archive ended: the cells read, or the refusal of the stored count.
struct Outcome {
  int cells = -1;               // -1: the reading raised
  bool count_refused = false;   // 303 on the count against the bytes left
  std::string raised;
};

// One kind of cell: its arrays stored with n default cells, and read back.
struct Cell {
  const char* name;
  unsigned long long floor;  // the fewest bytes the cell takes, as its class gives it
  std::function<Bytes(int)> store;
  std::function<Outcome(const Bytes&)> read;
};

template <class Array>
Cell cell_of(const char* name) {
  using T = std::remove_reference_t<decltype(std::declval<Array&>()[0])>;
  return {name, zk_archive_element_bytes<T>::value,
          [](int n) {
            Array cells;
            cells.SetSize(n, -1);
            return zk_test::store(cells);
          },
          [](const Bytes& bytes) {
            Outcome o;
            try {
              Array cells;
              zk_test::load(bytes, cells);
              o.cells = cells.GetSize();
            } catch (ZKException* e) {
              o.raised = e->get_full_exception_msg().GetString();
              o.count_refused = e->get_exception_id() == 303 &&
                                o.raised.find("archive_count * element_size <= archive_bytes_left") != std::string::npos;
              e->Delete();
            } catch (CException* e) {
              o.raised = "a class-library exception";
              e->Delete();
            }
            return o;
          }};
}

// The archive of n cells with its count replaced by the long form of count.
Bytes with_count(const Cell& c, int n, unsigned count) {
  const std::size_t levels = c.store(0).size() - 2;  // the array's class levels, then the count 0
  const Bytes stored = c.store(n);
  return zk_test::cat({Bytes(stored.begin(), stored.begin() + levels), zk_test::u16(0xFFFF), zk_test::u32(count),
                       Bytes(stored.begin() + levels + 2, stored.end())});
}

class ArchiveCellFloor : public FEModelTest {
 protected:
  void SetUp() override {
    model = model_with_switches({});
    FE_Model_Ptr.set(model.get());
  }
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(nullptr);
    FEModelTest::TearDown();
  }
  std::unique_ptr<ZKFEModel> model;
};

std::vector<Cell> make_cells() {
  return {cell_of<AO<SId<int, int, ZKNode>>>("smart id"),
          cell_of<AO_UM<SIdC<int, int>, SIdC<int, int>&>>("smart-ids cell"),
          cell_of<AO_UM<AB_UM<int, int>, AB_UM<int, int>&>>("array of integers"),
          cell_of<AO_UM<AO_UM<CString, CString&>, AO_UM<CString, CString&>&>>("array of texts"),
          cell_of<AO<ZKNode>>("node"),
          cell_of<AO<ZKLhsBC>>("left-hand-side condition"),
          cell_of<AO<ZKRhsBC>>("right-hand-side condition"),
          cell_of<AO<ZKLoadCase>>("load case"),
          cell_of<AO<ZKElementTypeDef>>("element type"),
          cell_of<AO<ZKElementSurfaceData>>("element face"),
          cell_of<AO<ZKOutlineSurfaceData>>("outline"),
          cell_of<AO<ZKDataAttrRecord>>("data record"),
          cell_of<AO<ZKElement>>("element"),
          cell_of<AO<ZKElementGroup>>("element group")};
}

// Every kind has a floor, and the floor is no more than its least cell takes: default
// cells, the least each kind stores, read back whole from an archive that ends after them.
TEST_F(ArchiveCellFloor, EveryCellHasAFloorThatItsLeastCellsMeet) {
  for (const Cell& c : make_cells()) {
    SCOPED_TRACE(c.name);
    EXPECT_GT(c.floor, 0u);
    for (int n : {1, 3, 40}) {
      const Outcome o = c.read(c.store(n));
      EXPECT_EQ(o.cells, n) << o.raised;
    }
  }
}

// A count one above what the bytes left can hold is refused by the count check itself;
// the count that fits is read up to the cells' own end.
TEST_F(ArchiveCellFloor, ACountBeyondTheBytesLeftIsRefused) {
  for (const Cell& c : make_cells()) {
    SCOPED_TRACE(c.name);
    const int n = 3;
    const Bytes stored = with_count(c, n, n);
    const std::size_t left = stored.size() - (c.store(0).size() - 2) - 6;
    const unsigned beyond = static_cast<unsigned>(left / c.floor) + 1;
    EXPECT_EQ(c.read(stored).cells, n);
    const Outcome o = c.read(with_count(c, n, beyond));
    EXPECT_TRUE(o.count_refused) << beyond << " cells in " << left << " bytes: " << o.raised;
  }
}

// A fuzzed count near INT_MAX in an archive of a few hundred bytes is refused within a
// small address space: nothing is allocated for it first.
TEST_F(ArchiveCellFloor, AHugeCountIsRefusedBeforeAnythingIsAllocated) {
  for (const Cell& c : make_cells()) {
    SCOPED_TRACE(c.name);
    for (unsigned count : {0x10000000u, 0x7FFFFFF0u}) {
      const Bytes bytes = with_count(c, 2, count);
      const auto refused = [&] { return c.read(bytes).count_refused; };
      if (!zk_test::kAddressSpaceCanBeLimited) {
        EXPECT_TRUE(refused());
        continue;
      }
      EXPECT_EXIT(zk_test::exit_with_address_space(256ULL << 20, [&] { return refused() ? 0 : 1; }),
                  ::testing::ExitedWithCode(0), "")
          << count;
    }
  }
}

}  // namespace
