/*
 * The same bit operations are checked on an array of 32-bit words, whose bits are numbered on from
 * one word to the next: bit k lies in word (k - 1) / 32. The tables therefore favour places where
 * a bit crosses from one word to the other. Each row builds a fresh array, changes it in place and
 * compares all its words with the expected ones.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKUtils/utility.h"

namespace {

using Words = AB_UM<unsigned int, unsigned int>;

// This is a mask within one word, so a wide number is reduced first: bit 40 is bit(8) of word 1,
// since 40 - 32 = 8.
constexpr unsigned int bit(int k) { return 1u << (k - 1); }

Words words(std::vector<unsigned int> w) { return Words(static_cast<int>(w.size()), w.data()); }

// Copying into a vector lets one comparison cover the number of words as well as their values.
std::vector<unsigned int> contents(const Words& a) {
  return std::vector<unsigned int>(a.GetData(), a.GetData() + a.GetSize());
}

TEST(UtilityBitsWide, BitsAreFoundInTheirWord) {
  Words a = words({0u, 0u});
  set_bit_wide(a, 33);  // word 1, bit 1
  set_bit_wide(a, 32);  // word 0, bit 32
  EXPECT_EQ(contents(a), (std::vector<unsigned int>{bit(32), bit(1)}));
  EXPECT_EQ(is_set_bit_wide(a, 33), 1);
  EXPECT_EQ(is_set_bit_wide(a, 34), 0);
  EXPECT_EQ(number_of_set_bits_wide(a), 2);
  // The words are now {0, bit(1)}. The length expected next is 1 and not 33, because an empty
  // lower word adds 0 instead of its full 32.
  unset_bit_wide(a, 32);
  // Only bit 33: the sum of the words' key lengths, 0 + 1.
  EXPECT_EQ(key_length_wide(a), 1);
  EXPECT_EQ(a.GetSize(), 2);
}

TEST(UtilityBitsWide, SwapExchangesBitsAcrossWords) {
  struct Case {
    const char* name;
    std::vector<unsigned int> before;
    int k1, k2;
    std::vector<unsigned int> after;
  };
  const std::vector<Case> cases = {
      {"bit 1 to bit 40", {bit(1), 0u}, 1, 40, {0u, bit(8)}},
      {"bit 40 to bit 1", {0u, bit(8)}, 1, 40, {bit(1), 0u}},
      {"both set", {bit(1), bit(8)}, 1, 40, {bit(1), bit(8)}},
      {"within one word", {bit(2), 0u}, 2, 31, {bit(31), 0u}},
  };
  for (const Case& c : cases) {
    Words a = words(c.before);
    swap_bit_wide(a, c.k1, c.k2);
    EXPECT_EQ(contents(a), c.after) << c.name;
  }
}

TEST(UtilityBitsWide, InsertAndRemoveCarryAcrossWords) {
  struct Case {
    const char* name;
    char op;  // 'i' insert, 'r' remove
    std::vector<unsigned int> before;
    int k, value;
    std::vector<unsigned int> after;
    // With two words, an insert returns the old bit 64 and a remove returns the bit taken out at
    // k.
    int result;
  };
  // An insert at k leaves the bits below k alone, so one at 33 does not touch word 0. Removing
  // clear bit 5 still shifts: bit 34 becomes bit 33, which is bit(1) of word 1.
  const std::vector<Case> cases = {
      // The old bit 32 moves into bit 1 of the second word; the old bit 64 falls out.
      {"insert 0 at bit 32", 'i', {bit(32), bit(32)}, 32, 0, {0u, bit(1)}, 1},
      {"insert 1 at bit 1", 'i', {bit(32) | bit(1), 0u}, 1, 1, {bit(1) | bit(2), bit(1)}, 0},
      {"insert into the second word only", 'i', {bit(32), bit(1)}, 33, 1, {bit(32), bit(1) | bit(2)}, 0},
      // Bit 3 moves to bit 2; bit 33 becomes bit 32, bit 35 becomes bit 34.
      {"remove bit 2", 'r', {0b110u, bit(1) | bit(3)}, 2, 0, {bit(2) | bit(32), bit(2)}, 1},
      {"remove a clear bit", 'r', {0u, bit(2)}, 5, 0, {0u, bit(1)}, 0},
  };
  for (const Case& c : cases) {
    Words a = words(c.before);
    const int result = c.op == 'i' ? insert_bit_wide(a, c.k, c.value) : remove_bit_wide(a, c.k);
    EXPECT_EQ(contents(a), c.after) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
  }
}

}  // namespace
