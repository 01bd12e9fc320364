// Arrays of one kind of archived cell, stored with n default cells and read back, for the
// tests of the stored count's check against the bytes left in the archive.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKAddressSpace.h"
#include "ZKArchiveBytes.h"
#include "ZKUtils/ZKException.h"

namespace zk_test {

// How reading an archive ended: the cells read, or the refusal of the stored count.
struct CellsRead {
  int cells = -1;              // -1: the reading raised
  bool count_refused = false;  // 303 on the count against the bytes left
  std::string raised;
};

// One kind of cell: its arrays stored with n default cells, and read back.
struct ArchivedCell {
  const char* name;
  unsigned long long floor;  // the fewest bytes the cell takes, as its class gives it
  std::function<Bytes(int)> store;
  std::function<CellsRead(const Bytes&)> read;
};

template <class Array>
ArchivedCell archived_cell(const char* name) {
  using T = std::remove_reference_t<decltype(std::declval<Array&>()[0])>;
  return {name, zk_archive_element_bytes<T>::value,
          [](int n) {
            Array cells;
            cells.SetSize(n, -1);
            return store(cells);
          },
          [](const Bytes& bytes) {
            CellsRead r;
            try {
              Array cells;
              load(bytes, cells);
              r.cells = cells.GetSize();
            } catch (ZKException* e) {
              r.raised = e->get_full_exception_msg().GetString();
              r.count_refused = e->get_exception_id() == 303 &&
                                r.raised.find("archive_count * element_size <= archive_bytes_left") != std::string::npos;
              e->Delete();
            } catch (CException* e) {
              r.raised = "a class-library exception";
              e->Delete();
            }
            return r;
          }};
}

// The archive of n cells with its count replaced by the long form of count.
inline Bytes with_count(const ArchivedCell& c, int n, unsigned count) {
  const std::size_t levels = c.store(0).size() - 2;  // the array's class levels, then the count 0
  const Bytes stored = c.store(n);
  return cat({Bytes(stored.begin(), stored.begin() + levels), u16(0xFFFF), u32(count),
              Bytes(stored.begin() + levels + 2, stored.end())});
}

// The bytes after the count of an archive made by with_count.
inline std::size_t bytes_after_count(const ArchivedCell& c, const Bytes& stored) {
  return stored.size() - (c.store(0).size() - 2) - 6;
}

// The floor is above 0 and no more than the kind's least cells take: a default cell after
// the first takes no fewer bytes, and default cells, the least each kind stores, are read
// back whole from an archive that ends after them.
inline void expect_floor_met(const ArchivedCell& c) {
  EXPECT_GT(c.floor, 0u);
  EXPECT_LE(c.floor, c.store(41).size() - c.store(40).size());
  for (int n : {1, 3, 40}) {
    const CellsRead r = c.read(c.store(n));
    EXPECT_EQ(r.cells, n) << r.raised;
  }
}

// A count one above what the bytes left can hold is refused by the count check itself;
// the count that fits is read up to the cells' own end.
inline void expect_count_beyond_refused(const ArchivedCell& c) {
  ASSERT_GT(c.floor, 0u) << "no count is checked against the bytes left";
  const int n = 3;
  const Bytes stored = with_count(c, n, n);
  const std::size_t left = bytes_after_count(c, stored);
  const unsigned beyond = static_cast<unsigned>(left / c.floor) + 1;
  EXPECT_EQ(c.read(stored).cells, n);
  const CellsRead r = c.read(with_count(c, n, beyond));
  EXPECT_TRUE(r.count_refused) << beyond << " cells in " << left << " bytes: " << r.raised;
}

// A fuzzed count near INT_MAX in an archive of a few hundred bytes is refused within a
// small address space: nothing is allocated for it first.
inline void expect_huge_count_refused(const ArchivedCell& c) {
  for (unsigned count : {0x10000000u, 0x7FFFFFF0u}) {
    const Bytes bytes = with_count(c, 2, count);
    const auto refused = [&] { return c.read(bytes).count_refused; };
    if (!kAddressSpaceCanBeLimited) {
      EXPECT_TRUE(refused());
      continue;
    }
    EXPECT_EXIT(exit_with_address_space(256ULL << 20, [&] { return refused() ? 0 : 1; }), ::testing::ExitedWithCode(0),
                "")
        << count;
  }
}

}  // namespace zk_test
