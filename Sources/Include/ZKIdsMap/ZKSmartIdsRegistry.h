// The registry of a smart-ids cell: the addresses of the internal ids of the smart ids
// attached to it, ordered by address.
//
// A model holds one registry per node and per element, most with a handful of entries:
// a registry is one small shared header that holds a single address itself and more in
// a sorted array; one that outgrows the array keeps its addresses in a tree, where
// inserting and erasing stay logarithmic however many smart ids share a cell. Copies
// share the header (the object arrays copy and move cells, their smart ids must stay
// registered), which never moves and is freed with the last copy. The handle is one
// pointer, valid when its bytes are moved.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <set>

class SIdRegistry {
 public:
  // Up to this many addresses in the array; beyond, the tree.
  static constexpr int kArrayLimit = 64;

  SIdRegistry() = default;
  SIdRegistry(const SIdRegistry& o) : h(o.h) {
    if (h != nullptr) ++h->uses;
  }
  SIdRegistry& operator=(const SIdRegistry& o) {
    if (o.h != nullptr) ++o.h->uses;
    release();
    h = o.h;
    return *this;
  }
  ~SIdRegistry() { release(); }

  bool empty() const { return size() == 0; }
  int size() const {
    if (h == nullptr) return 0;
    return h->capacity < 0 ? static_cast<int>(h->tree->size()) : h->size;
  }
  bool contains(int* p) const {
    if (h == nullptr) return false;
    if (h->capacity < 0) return h->tree->count(p) != 0;
    int* const* begin = h->items();
    int* const* at = std::lower_bound(begin, begin + h->size, p);
    return at != begin + h->size && *at == p;
  }
  // True when p was added, false when it was registered already.
  bool insert(int* p) {
    if (h == nullptr) h = new header;
    if (h->capacity < 0) return h->tree->insert(p).second;
    int** begin = h->items();
    int** at = std::lower_bound(begin, begin + h->size, p);
    if (at != begin + h->size && *at == p) return false;
    const auto index = at - begin;
    if (h->size == h->capacity) {
      if (h->size >= kArrayLimit) {
        h->to_tree();
        return h->tree->insert(p).second;
      }
      h->grow();
      begin = h->items();
    }
    std::copy_backward(begin + index, begin + h->size, begin + h->size + 1);
    begin[index] = p;
    ++h->size;
    return true;
  }
  // True when p was registered (and is no more).
  bool erase(int* p) {
    if (h == nullptr) return false;
    if (h->capacity < 0) return h->tree->erase(p) != 0;
    int** begin = h->items();
    int** at = std::lower_bound(begin, begin + h->size, p);
    if (at == begin + h->size || *at != p) return false;
    std::copy(at + 1, begin + h->size, at);
    --h->size;
    return true;
  }
  void clear() {
    if (h == nullptr) return;
    if (h->capacity < 0)
      h->tree->clear();
    else
      h->size = 0;
  }
  // f(int*) for every address, in address order.
  template <class F>
  void for_each(F f) const {
    if (h == nullptr) return;
    if (h->capacity < 0) {
      for (int* p : *h->tree) f(p);
      return;
    }
    int* const* begin = h->items();
    for (int i = 0; i < h->size; ++i) f(begin[i]);
  }

 private:
  // capacity 1: the address in one; more: the array many; below 0: the tree.
  struct header {
    int32_t uses = 1, size = 0, capacity = 1;
    union {
      int* one = nullptr;
      int** many;
      std::set<int*>* tree;
    };
    int** items() { return capacity == 1 ? &one : many; }
    void grow() {
      int** a = new int*[static_cast<size_t>(capacity) * 2];
      std::copy(items(), items() + size, a);
      if (capacity > 1) delete[] many;
      many = a;
      capacity *= 2;
    }
    void to_tree() {
      auto* t = new std::set<int*>(items(), items() + size);
      if (capacity > 1) delete[] many;
      tree = t;
      capacity = -1;
      size = 0;
    }
    ~header() {
      if (capacity < 0)
        delete tree;
      else if (capacity > 1)
        delete[] many;
    }
  };
  header* h = nullptr;

  void release() {
    if (h != nullptr && --h->uses == 0) delete h;
    h = nullptr;
  }
};
