/*
 * Hand-computed tables and one step-by-step sequence pin down the single-word bit functions of
 * utility.h. The queries take the word and leave it alone, while the changing functions alter it
 * in place, so their tests run on a local copy of the row's word. Insert and remove are checked
 * twice, by the word they leave and by the bit they return.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ZKUtils/utility.h"

namespace {

// Bits are numbered from 1, so bit(1) is 1 and bit(32) the top bit. k must stay in 1 to 32,
// because a shift by -1 or 32 is undefined.
constexpr unsigned int bit(int k) { return 1u << (k - 1); }

TEST(UtilityBits, QueriesOfOneWord) {
  struct Case {
    const char* name;
    unsigned int word;
    int key_length;
    int set_bits;
  };
  // The key length is the number of the highest set bit, not a count: 0b1101 has bits 1, 3 and 4,
  // giving length 4 but 3 set bits.
  const std::vector<Case> cases = {
      {"empty", 0u, 0, 0},
      {"bit 1", 1u, 1, 1},
      {"bit 2", 2u, 2, 1},
      {"bit 32", bit(32), 32, 1},
      {"all bits", 0xFFFFFFFFu, 32, 32},
      {"bits 1, 3, 4", 0b1101u, 4, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key_length(c.word), c.key_length) << c.name;
    EXPECT_EQ(number_of_set_bits(c.word), c.set_bits) << c.name;
  }
}

TEST(UtilityBits, SetTestAndClearTakeTheNumberModulo32) {
  unsigned int word = 0;
  set_bit(word, 1);
  set_bit(word, 32);
  EXPECT_EQ(word, bit(1) | bit(32));
  EXPECT_EQ(is_set_bit(word, 1), 1);
  EXPECT_EQ(is_set_bit(word, 2), 0);
  EXPECT_EQ(is_set_bit(word, 33), 1);  // 33 is bit 1 again
  unset_bit(word, 33);
  EXPECT_EQ(word, bit(32));
  set_bit(word, 34);  // bit 2
  EXPECT_EQ(word, bit(2) | bit(32));
}

TEST(UtilityBits, InsertAndRemoveShiftTheHigherBits) {
  struct Case {
    const char* name;
    char op;  // 'i' insert, 'r' remove
    unsigned int word;
    int k, value;
    unsigned int after;
    // For an insert this is the old bit 32 that is pushed out, for a remove the bit taken away.
    int result;
  };
  // In 0b1011 bit 1 stays and the upper 101 moves up one place around the new 0, giving 0b10101. A
  // remove closes the gap and fills bit 32 with 0.
  const std::vector<Case> cases = {
      {"insert 1 at bit 1 of {1, 32}: bit 32 falls out", 'i', bit(1) | bit(32), 1, 1, bit(1) | bit(2), 1},
      {"insert 0 at bit 2 of 0b1011", 'i', 0b1011u, 2, 0, 0b10101u, 0},
      {"insert 1 at bit 32", 'i', bit(31), 32, 1, bit(31) | bit(32), 0},
      {"remove bit 2 of 0b1110", 'r', 0b1110u, 2, 0, 0b110u, 1},
      {"remove clear bit 1 of 0b1110", 'r', 0b1110u, 1, 0, 0b111u, 0},
      {"remove bit 1 of {1, 32}: bit 32 becomes 0", 'r', bit(1) | bit(32), 1, 0, bit(31), 1},
      {"remove bit 32", 'r', bit(32) | bit(5), 32, 0, bit(5), 1},
  };
  for (const Case& c : cases) {
    unsigned int word = c.word;
    const int result = c.op == 'i' ? insert_bit(word, c.k, c.value) : remove_bit(word, c.k);
    EXPECT_EQ(word, c.after) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
  }
}

TEST(UtilityBits, SwapBitExchangesTwoBits) {
  struct Case {
    const char* name;
    unsigned int word;
    int k1, k2;
    unsigned int after;
  };
  // Two equal bits must leave the word unchanged, and so must k1 equal to k2.
  const std::vector<Case> cases = {
      {"set and clear", bit(3), 3, 7, bit(7)},
      {"clear and set", bit(7) | bit(1), 3, 7, bit(3) | bit(1)},
      {"both set", bit(3) | bit(7), 3, 7, bit(3) | bit(7)},
      {"both clear", bit(1), 3, 7, bit(1)},
      {"bits 1 and 32", bit(1), 1, 32, bit(32)},
      {"one bit with itself", bit(5), 5, 5, bit(5)},
  };
  for (const Case& c : cases) {
    unsigned int word = c.word;
    swap_bit(word, c.k1, c.k2);
    EXPECT_EQ(word, c.after) << c.name;
  }
}

}  // namespace
