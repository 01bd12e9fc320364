// Bit sets in one unsigned 32-bit word; bits are numbered from 1.
#include "ZKUtils/utility.h"

namespace {

// Bit k (taken modulo 32, as the processor takes a shift count).
unsigned int bit_of(int k) { return 1u << (static_cast<unsigned int>(k - 1) & 31u); }

// Bits below bit k; position k is taken modulo 32 like bit_of.
unsigned int bits_below(int k) { return bit_of(k) - 1u; }

}  // namespace

int is_set_bit(unsigned int word, int k) { return (word & bit_of(k)) ? 1 : 0; }

void set_bit(unsigned int& word, int k) { word |= bit_of(k); }

void unset_bit(unsigned int& word, int k) { word &= ~bit_of(k); }

void swap_bit(unsigned int& word, int k1, int k2) {
  if (is_set_bit(word, k1) == is_set_bit(word, k2)) return;
  word ^= bit_of(k1) | bit_of(k2);
}

int insert_bit(unsigned int& word, int k, int value) {
  const int out = is_set_bit(word, 32);
  const unsigned int low = word & bits_below(k);
  word = low | ((word & ~low) << 1) | (value ? bit_of(k) : 0u);
  return out;
}

int remove_bit(unsigned int& word, int k) {
  const int removed = is_set_bit(word, k);
  const unsigned int low = word & bits_below(k);
  const unsigned int high = word & ~low & ~bit_of(k);
  word = low | (high >> 1);
  return removed;
}
