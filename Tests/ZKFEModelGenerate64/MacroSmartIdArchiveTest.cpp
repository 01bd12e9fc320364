// A macro smart id read from a generator's archive: the map of cells grows to the stored id
// only when the cells still to come can be in the rest of the archive.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstddef>

#include "GeneratorTestFixture.h"
#include "ZKAddressSpace.h"
#include "ZKArchiveBytes.h"
#include "ZKFEModelGenerate/ZKMacroSmartIds.h"
#include "ZKRaised.h"

namespace {

using MacroSmartIdArchiveTest = GeneratorTest;

// A macro-node smart id as the archive holds it (class levels, then the 32-bit id), and
// `cells` cells' worth of bytes after it.
zk_test::Bytes stored_id(int32_t id, int cells) {
  zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
    ZKMacroNodeSmartId unbound;
    unbound.ZKObject::Serialize(ar);
    ar << id;
  });
  bytes.insert(bytes.end(), 4 * static_cast<std::size_t>(cells), 0);
  return bytes;
}

// The error number of reading the id under the generator of the current model (-1 none)
// and the cells its map has then.
struct Read {
  int number;
  int cells;
};
Read read_id(ZKFEModelGenerate& generator, const zk_test::Bytes& bytes) {
  ZKMacroNodeSmartId id;
  const zk_test::Raised r =
      zk_test::raised_by([&] { zk_test::load_bytes(bytes, [&](CArchive& ar) { id.Serialize(ar); }); });
  const int cells = generator.macro_nodes_smart_ids_map.GetSize();
  id.attach_id(0);
  return {r.number, cells};
}

TEST_F(MacroSmartIdArchiveTest, AnIdBeyondTheCellsLeftIsRefusedBeforeTheMapGrows) {
  struct Case {
    int32_t id;
    int cells_after;
    int number;
    int cells;
  };
  const Case cases[] = {{3, 3, -1, 3},           {-3, 3, -1, 3}, {4, 3, 303, 0}, {0x10000000, 8, 303, 0},
                        {0x7FFFFFF0, 8, 303, 0}, {INT32_MIN, 8, 303, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    fresh_model();
    (void)model->get_generator_ptr(1);
    const Read r = read_id(generator(), stored_id(c.id, c.cells_after));
    EXPECT_EQ(r.number, c.number);
    EXPECT_EQ(r.cells, c.cells);
  }
}

// The id of a 28-byte archive must not make the restore take gigabytes first.
TEST_F(MacroSmartIdArchiveTest, AHugeIdIsRefusedWithinAFewMegabytes) {
  if (!zk_test::kAddressSpaceCanBeLimited) GTEST_SKIP() << "no address-space limit under the sanitizers";
  const zk_test::Bytes bytes = stored_id(0x10000000, 0);
  (void)model->get_generator_ptr(1);
  EXPECT_EXIT(zk_test::exit_with_address_space(256ULL << 20, [&] { return read_id(generator(), bytes).number == 303 ? 0 : 1; }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
