// Element access, editing and iteration of the basic array (0-based, C and F forms).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"

namespace {

typedef AB_UM<int, int> IntArray;

IntArray make(std::initializer_list<int> values) {
  IntArray a;
  for (int v : values) a.Add(v);
  return a;
}

// Copies n elements straight out of the block, so n must not exceed the size. An array without a
// block gives an empty vector, as null plus 0 is a valid empty range.
std::vector<int> first(const IntArray& a, int n) { return std::vector<int>(a.GetData(), a.GetData() + n); }
std::vector<int> all(const IntArray& a) { return first(a, a.GetSize()); }

}  // namespace

TEST(ArrayBasicAccess, AddOnAnEmptyArray) {
  IntArray a;
  // Add returns the 0-based index of the new element and AddF the 1-based position, so the same
  // first element is reported as 0 and as 1.
  EXPECT_EQ(a.Add(4), 0);
  IntArray b;
  EXPECT_EQ(b.AddF(4), 1);
  for (IntArray* x : {&a, &b}) {
    ASSERT_EQ(x->GetSize(), 1);
    EXPECT_EQ(x->GetAtC(0), 4);
    EXPECT_EQ(x->GetAtF(1), 4);
  }
  // With one element present AddC returns index 1. The array then holds two, so AddF returns
  // position 3.
  EXPECT_EQ(a.AddC(5), 1);
  EXPECT_EQ(a.AddF(6), 3);
}

TEST(ArrayBasicAccess, AddOfAnOwnElementIntoAFullBlock) {
  IntArray a;
  // The first block is exactly the 4 elements asked for, so the Add below has no spare room and
  // must reallocate.
  a.SetSize(4, -1);
  for (int i = 0; i < 4; ++i) a[i] = 10 + i;
  ASSERT_EQ(a.GetMaxSize(), 4);
  a.Add(a[0]);  // the block moves; the value was taken before
  EXPECT_EQ(a[4], 10);
}

TEST(ArrayBasicAccess, UpperBoundsAndBothSubscripts) {
  const IntArray empty;
  EXPECT_EQ(empty.GetUpperBound(), -1);
  EXPECT_EQ(empty.GetUpperBoundC(), -1);
  // The 1-based upper bound equals the size, so an empty array gives 0 here and -1 in the 0-based
  // forms.
  EXPECT_EQ(empty.GetUpperBoundF(), 0);
  IntArray a = make({1, 2, 3});
  EXPECT_EQ(a.GetUpperBound(), 2);
  EXPECT_EQ(a.GetUpperBoundF(), 3);
  // Addresses are compared rather than values, which proves that the 1-based access reaches the
  // same storage, one position lower.
  EXPECT_EQ(&a(1), &a[0]);
  EXPECT_EQ(&a.GetAtF(3), &a[2]);
  EXPECT_EQ(&a.ElementAtF(2), &a.ElementAtC(1));
  a.SetAtF(1, 8);
  a.SetAtC(1, 9);
  a.SetAt(2, 7);
  EXPECT_EQ(all(a), (std::vector<int>{8, 9, 7}));
}

TEST(ArrayBasicAccess, GrowingAccess) {
  IntArray a;
  // Position 5 is index 4, so the array grows to 5 elements and not to 6.
  a.SetAtGrowF(5, 9);
  EXPECT_EQ(a.GetSize(), 5);
  EXPECT_EQ(a(5), 9);

  IntArray z;
  // Index 3 needs four elements, and each one added by the growth is zeroed.
  z.GetAtGrowAndZeroC(3);
  EXPECT_EQ(all(z), (std::vector<int>{0, 0, 0, 0}));
  IntArray f;
  // Growth to position 2 zeroes both elements, then the returned reference writes 6 into the last
  // one.
  f.GetAtGrowAndZeroF(2) = 6;
  EXPECT_EQ(all(f), (std::vector<int>{0, 6}));

  IntArray ten;
  // The fill value is a byte: four bytes of 01 make the int 0x01010101, which is 16843009.
  ten.SetSizeAndFill(10, 1, -1);
  EXPECT_EQ(ten.GetAtGrowAndZeroC(3), 16843009);  // no growth, nothing zeroed
  EXPECT_EQ(ten.GetSize(), 10);

  // GetAtGrowC grows only when i >= size, GetAtGrowF only when i > size.
  IntArray g = make({1, 2});
  g.GetAtGrowC(1);
  EXPECT_EQ(g.GetSize(), 2);
  g.GetAtGrowC(2);
  EXPECT_EQ(g.GetSize(), 3);
  g.GetAtGrowF(3);
  EXPECT_EQ(g.GetSize(), 3);
  g.GetAtGrowF(4);
  EXPECT_EQ(g.GetSize(), 4);

  IntArray h = make({1, 2});
  // The reference points into the block, so it holds only until a later growth moves the elements.
  int& added = h.GetAtAdd();
  EXPECT_EQ(h.GetSize(), 3);
  EXPECT_EQ(&added, &h[2]);
}

TEST(ArrayBasicAccess, InsertAtCases) {
  struct Case {
    const char* name;
    int position;
    int count;
    int size_after;
    std::vector<std::pair<int, int>> expected;  // (0-based index, value) that must hold
  } cases[] = {
      {"inside", 1, 2, 5, {{0, 1}, {1, 7}, {2, 7}, {3, 2}, {4, 3}}},
      {"past the end", 5, 2, 7, {{0, 1}, {1, 2}, {2, 3}, {5, 7}, {6, 7}}},
      {"at the end appends", 3, 1, 4, {{0, 1}, {1, 2}, {2, 3}, {3, 7}}},
      {"count 0 inside", 1, 0, 3, {{0, 1}, {1, 2}, {2, 3}}},
      {"count 0 past the end grows", 5, 0, 5, {{0, 1}, {1, 2}, {2, 3}}},
  };
  for (const Case& c : cases) {
    IntArray a = make({1, 2, 3});
    a.InsertAt(c.position, 7, c.count);
    ASSERT_EQ(a.GetSize(), c.size_after) << c.name;
    for (auto [i, v] : c.expected) EXPECT_EQ(a[i], v) << c.name << " index " << i;
  }

  // The arguments are position, value and count: one 0 goes in front of the first element.
  IntArray f = make({1, 2, 3});
  f.InsertAtF(1, 0, 1);
  EXPECT_EQ(all(f), (std::vector<int>{0, 1, 2, 3}));
}

TEST(ArrayBasicAccess, InsertAnArray) {
  IntArray a = make({1, 2, 3});
  const IntArray src = make({8, 9});
  // The elements of the source go in before index 1 in their own order, and the old tail 2, 3
  // moves up by two.
  a.InsertAt(1, &src);
  EXPECT_EQ(all(a), (std::vector<int>{1, 8, 9, 2, 3}));
  const IntArray empty;
  a.InsertAtF(1, &empty);
  EXPECT_EQ(all(a), (std::vector<int>{1, 8, 9, 2, 3}));
}

// An array appended to or inserted into itself takes its own elements as they were, also when
// the block has to grow (the default step of 4 leaves no room beyond the first four).
TEST(ArrayBasicAccess, AnArrayAppendedToOrInsertedIntoItself) {
  struct Case {
    int position;  // -1: append
    std::vector<int> expected;
  };
  const Case cases[] = {
      {-1, {1, 2, 3, 4, 5, 1, 2, 3, 4, 5}},
      {0, {1, 2, 3, 4, 5, 1, 2, 3, 4, 5}},
      {2, {1, 2, 1, 2, 3, 4, 5, 3, 4, 5}},
      {5, {1, 2, 3, 4, 5, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    IntArray a = make({1, 2, 3, 4, 5});
    // Trimming the block to five elements forces a reallocation in every case, while the source is
    // the very array being moved. At position 2 the old five go between 2 and 3, giving 1 2, then
    // 1 2 3 4 5, then 3 4 5.
    a.FreeExtra();
    if (c.position < 0)
      EXPECT_EQ(a.Append(a), 5);
    else
      a.InsertAt(c.position, &a);
    EXPECT_EQ(all(a), c.expected) << "position " << c.position;
  }
}

TEST(ArrayBasicAccess, RemoveAtKeepsTheBlock) {
  IntArray a = make({1, 2, 3, 4, 5});
  const int max = a.GetMaxSize();
  a.RemoveAt(1, 2);
  EXPECT_EQ(all(a), (std::vector<int>{1, 4, 5}));
  EXPECT_EQ(a.GetMaxSize(), max);
  a.RemoveAtF(1, 1);
  EXPECT_EQ(all(a), (std::vector<int>{4, 5}));
  const int* block = a.GetData();
  // Removing every element sets the size to 0 but keeps the block for reuse.
  a.RemoveAt(0, a.GetSize());
  EXPECT_EQ(a.GetSize(), 0);
  EXPECT_EQ(a.GetData(), block);
}

TEST(ArrayBasicAccess, AppendAndCopy) {
  IntArray a = make({1, 2, 3});
  const IntArray empty;
  // Append returns where the first appended element goes. With nothing to append that is still the
  // old size, 3.
  EXPECT_EQ(a.AppendC(empty), 3);
  EXPECT_EQ(all(a), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a.AppendF(make({8, 9})), 4);
  EXPECT_EQ(all(a), (std::vector<int>{1, 2, 3, 8, 9}));

  IntArray e1, e2;
  e1.SetSize(4, -1);
  e1.SoftRemoveAll();
  e1.Append(e2);  // a growth to size 0 releases the storage
  EXPECT_EQ(e1.GetData(), nullptr);

  IntArray target = make({5, 6, 7});
  const int* block = target.GetData();
  // The sizes match, so the copy reuses the block. Copying an array onto itself must leave it
  // intact, while assigning an empty array releases the storage.
  target.Copy(make({1, 2, 3}));
  EXPECT_EQ(all(target), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(target.GetData(), block);
  target.Copy(target);
  EXPECT_EQ(all(target), (std::vector<int>{1, 2, 3}));
  target = empty;
  EXPECT_EQ(target.GetData(), nullptr);
  EXPECT_EQ(target.GetMaxSize(), 0);
}

TEST(ArrayBasicAccess, Iteration) {
  IntArray a = make({1, 2, 3});
  std::vector<int> forward, backward;
  for (int v : a) forward.push_back(v);
  // The reverse iterators are plain pointers, so the loop steps down with --p. Stepping up would
  // leave the array.
  for (const int* p = a.crbegin(); p != a.crend(); --p) backward.push_back(*p);
  EXPECT_EQ(forward, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(backward, (std::vector<int>{3, 2, 1}));

  const IntArray none;
  EXPECT_EQ(none.begin(), none.end());
  EXPECT_EQ(none.rbegin(), none.rend());
  // A size of 0 with the block still kept must give an empty reverse range too, not just an array
  // that never had a block.
  IntArray emptied = make({1});
  emptied.SoftRemoveAll();
  EXPECT_EQ(emptied.rbegin(), emptied.rend());
}

TEST(ArrayBasicAccess, SetFillAndZero) {
  IntArray a = make({1, 2, 3});
  // SetFill writes the value into each element, unlike SetSizeAndFill, which repeats one byte.
  a.SetFill(4);
  EXPECT_EQ(all(a), (std::vector<int>{4, 4, 4}));
  a.Zero();
  EXPECT_EQ(all(a), (std::vector<int>{0, 0, 0}));
}
