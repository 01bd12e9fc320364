// The direct sparse solver's symmetric connectivity matrix as the orderings read it:
// N rows (0-based), each with the list of the rows connected to it.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// A 0-based list of integers (items, count, capacity).
class IntArrayList {
 public:
  IntArrayList() = default;
  explicit IntArrayList(std::vector<int> values) : items(std::move(values)) {}
  int count() const { return static_cast<int>(items.size()); }
  int capacity() const { return static_cast<int>(items.capacity()); }
  int* data() { return items.data(); }
  const int* data() const { return items.data(); }
  int& operator[](int i) { return items[static_cast<std::size_t>(i)]; }
  int operator[](int i) const { return items[static_cast<std::size_t>(i)]; }
  void add(int value) { items.push_back(value); }

 private:
  std::vector<int> items;
};

class SparseConectivityMtxII {
 public:
  SparseConectivityMtxII() = default;
  explicit SparseConectivityMtxII(int rows) : adjacency(static_cast<std::size_t>(rows)) {}
  virtual ~SparseConectivityMtxII() = default;
  virtual int get_number_of_rows() const { return static_cast<int>(adjacency.size()); }
  IntArrayList& row(int r) { return adjacency[static_cast<std::size_t>(r)]; }
  const IntArrayList& row(int r) const { return adjacency[static_cast<std::size_t>(r)]; }

 private:
  std::vector<IntArrayList> adjacency;
};
