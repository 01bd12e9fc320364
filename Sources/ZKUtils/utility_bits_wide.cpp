// Bit sets in arrays of 32-bit words: bit k lies in word (k-1)/32 at (k-1)%32+1.
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKUtils/utility.h"

namespace {

using word_array = AB_UM<unsigned int, unsigned int>;

// Maps a bit number to a word and a position, then lets the single-word functions do the work.
// Insertion and removal start in the word of bit k and pass one bit at a time between neighbouring
// words up to the end of the array. The index is not checked, so k must lie between 1 and 32 times
// the array size.
unsigned int& word_of(word_array& bits, int k) { return bits.GetData()[(k - 1) / 32]; }
// Bit 32 is position 32 of word 0, bit 33 position 1 of word 1.
int position_of(int k) { return (k - 1) % 32 + 1; }

}  // namespace

int is_set_bit_wide(word_array& bits, int k) { return is_set_bit(word_of(bits, k), position_of(k)); }

void set_bit_wide(word_array& bits, int k) { set_bit(word_of(bits, k), position_of(k)); }

void unset_bit_wide(word_array& bits, int k) { unset_bit(word_of(bits, k), position_of(k)); }

void swap_bit_wide(word_array& bits, int k1, int k2) {
  const int b1 = is_set_bit_wide(bits, k1);
  const int b2 = is_set_bit_wide(bits, k2);
  if (b1 == b2) return;
  if (b2) set_bit_wide(bits, k1); else unset_bit_wide(bits, k1);
  if (b1) set_bit_wide(bits, k2); else unset_bit_wide(bits, k2);
}

int number_of_set_bits_wide(word_array& bits) {
  int count = 0;
  for (int i = 0; i < bits.GetSize(); ++i) count += number_of_set_bits(bits.GetData()[i]);
  return count;
}

int key_length_wide(word_array& bits) {
  int sum = 0;
  for (int i = 0; i < bits.GetSize(); ++i) sum += key_length(bits.GetData()[i]);
  return sum;
}

int insert_bit_wide(word_array& bits, int k, int value) {
  unsigned int* words = bits.GetData();
  int carry = insert_bit(words[(k - 1) / 32], position_of(k), value);
  // The bit pushed out of each word enters the next at position 1; the last one is returned.
  for (int i = (k - 1) / 32 + 1; i < bits.GetSize(); ++i) carry = insert_bit(words[i], 1, carry);
  return carry;
}

int remove_bit_wide(word_array& bits, int k) {
  unsigned int* words = bits.GetData();
  const int removed = remove_bit(words[(k - 1) / 32], position_of(k));
  for (int i = (k - 1) / 32 + 1; i < bits.GetSize(); ++i)
    if (remove_bit(words[i], 1)) set_bit(words[i - 1], 32);
  return removed;
}
