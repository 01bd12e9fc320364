// The class library's dynamic array template CArray<TYPE, ARG_TYPE>: 0-based, elements
// constructed and destroyed with the array, grown on demand. Only the operations the
// engine uses.
#pragma once

#include <cstddef>
#include <vector>

#include "ClassLib/Types.h"

// Wraps a std::vector behind signed indexes; growing or removing can move elements, so references
// and GetData pointers taken earlier must be fetched again afterwards.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
 public:
  CArray() = default;
  CArray(const CArray&) = delete;
  CArray& operator=(const CArray&) = delete;
  virtual ~CArray() = default;

  INT_PTR GetSize() const { return static_cast<INT_PTR>(items.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  BOOL IsEmpty() const { return items.empty() ? TRUE : FALSE; }
  // -1 for an empty array, so a loop up to and including this bound runs zero times.
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  // A negative size empties the array, added elements are value-initialized (numbers become 0),
  // and the second argument is ignored.
  void SetSize(INT_PTR size, INT_PTR = -1) { items.resize(size < 0 ? 0 : static_cast<size_t>(size)); }
  void RemoveAll() {
    // clear() alone keeps the capacity; the shrink request after it asks for the memory back.
    items.clear();
    items.shrink_to_fit();
  }
  void FreeExtra() { items.shrink_to_fit(); }
  TYPE& ElementAt(INT_PTR i) { return items[static_cast<size_t>(i)]; }
  const TYPE& GetAt(INT_PTR i) const { return items[static_cast<size_t>(i)]; }
  void SetAt(INT_PTR i, ARG_TYPE v) { items[static_cast<size_t>(i)] = v; }
  TYPE& operator[](INT_PTR i) { return ElementAt(i); }
  const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
  TYPE* GetData() { return items.empty() ? nullptr : items.data(); }
  INT_PTR Add(ARG_TYPE v) {
    items.push_back(v);
    return GetSize() - 1;
  }
  // Later elements move down: RemoveAt(1, 2) on five elements leaves three, with old index 3 now
  // at 1. The range i to i + count must lie within the array.
  void RemoveAt(INT_PTR i, INT_PTR count = 1) {
    items.erase(items.begin() + i, items.begin() + i + count);
  }

 private:
  std::vector<TYPE> items;
};
