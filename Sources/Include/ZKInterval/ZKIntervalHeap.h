// Interval products and arrays of them, over plain and over smart-id intervals.
//
// A product (ZKIntervalHeap, ZKSmartIdIntervalHeap) runs through every combination of the
// members of its levels 1..n, the last level varying fastest, like the wheels of a
// counter; current_values holds the current tuple. An array of products
// (ZKArrayIntervalHeap, ZKArraySmartIdIntervalHeap) runs through its products one after
// another; current_interval_id is the 1-based number of the product being iterated (0
// until reset). Positions are 1-based throughout.
#pragma once

#include <algorithm>
#include <cstdint>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKInterval/ZKInterval.h"
#include "ZKInterval/ZKSmartIdInterval.h"

namespace zk_interval_odometer {

// A level is an interval of either kind: reset(), get_next(int&), and `last`, which
// reset() places just before the first member.

template <class LEVELS>
void reset(LEVELS& levels, AB_UM<int, int>& current) {
  const int n = levels.GetSize();
  current.SetSize(n, -1);
  if (n == 0) return;
  for (int i = 1; i < n; ++i) {
    levels(i).reset();
    levels(i).get_next(current(i));
  }
  levels(n).reset();
  current(n) = levels(n).last;  // the first get_next yields the first combination
}

// The tuple must have been set up by reset (or loaded with the levels).
inline void check_tuple(int levels, const AB_UM<int, int>& current) {
  if (current.GetSize() != levels) throw_zk(ZKException, 303, "current_values.GetSize() == GetSize()");
}

// Hands the tuple out; a walk passes the same array at every step, so the values are
// copied in place rather than through a resize.
inline void hand_out(const AB_UM<int, int>& current, AB_UM<int, int>& values) {
  if (&values == &current) return;
  if (values.GetSize() != current.GetSize()) {
    values = current;
    return;
  }
  std::copy_n(current.GetData(), current.GetSize(), values.GetData());
}

// The levels advance the tuple in place: a step usually moves the last level alone.
template <class LEVELS>
int get_next(LEVELS& levels, AB_UM<int, int>& current, AB_UM<int, int>& values) {
  const int n = levels.GetSize();
  if (n == 0) {
    values = current;
    return 0;
  }
  check_tuple(n, current);
  int value = 0;
  int i = n;
  while (i >= 1 && !levels(i).get_next(value)) --i;
  if (i < 1) {
    hand_out(current, values);  // the end leaves the old tuple
    return 0;
  }
  current(i) = value;
  for (int j = i + 1; j <= n; ++j) {
    levels(j).reset();
    levels(j).get_next(current(j));
  }
  hand_out(current, values);
  return 1;
}

// Ends the current run of the levels k..n under the present prefix.
template <class LEVELS>
int skip_level(LEVELS& levels, AB_UM<int, int>& current, unsigned int k) {
  const int n = levels.GetSize();
  if (k > static_cast<unsigned int>(n)) return 1;
  if (k <= 1) return 0;
  check_tuple(n, current);
  int value = 0;
  int i = static_cast<int>(k) - 1;
  while (i >= 1 && !levels(i).get_next(value)) --i;
  if (i < 1) return 0;
  current(i) = value;
  for (int j = i + 1; j <= n; ++j) {
    levels(j).reset();
    if (j == n)
      current(n) = levels(n).last;  // positioned before its first member
    else
      levels(j).get_next(current(j));
  }
  return 1;
}

// A loaded tuple must fit the loaded levels: empty (never reset) or one value per level.
inline void check_loaded_tuple(int levels, const AB_UM<int, int>& current) {
  if (current.GetSize() != 0 && current.GetSize() != levels)
    throw_zk(ZKException, 303, "current_values.GetSize() == GetSize()");
}

// A loaded product number lies between 0 (never reset) and one past the last product.
inline void check_loaded_interval_id(int products, int id) {
  if (id < 0 || id > products + 1) throw_zk(ZKException, 303, "0 <= current_interval_id <= GetSize() + 1");
}

}  // namespace zk_interval_odometer

template <class T>
class ZKSmartIdIntervalHeap;
template <class T>
class ZKArraySmartIdIntervalHeap;

// ---------------------------------------------------------------------------------
// Products.

template <class T>
class ZKIntervalHeap : public AO_UM<ZKInterval<T>, ZKInterval<T>&> {
  typedef AO_UM<ZKInterval<T>, ZKInterval<T>&> base_array;
  ZK_DECLARE_TEMPLATE_OBJECT(ZKIntervalHeap, base_array)

 public:
  AB_UM<int, int> current_values;  // the current tuple, one value per level

  ZKIntervalHeap() = default;
  // Copies take the levels and start without a tuple.
  ZKIntervalHeap(const ZKIntervalHeap& src) : base_array(src) {}
  ~ZKIntervalHeap() override = default;
  // The levels only.
  ZKIntervalHeap& operator=(const ZKIntervalHeap& src) {
    base_array::operator=(src);
    return *this;
  }
  // The slot after those of the object array: level by level from smart-id intervals.
  virtual ZKIntervalHeap& operator=(const ZKSmartIdIntervalHeap<T>& src);

  void reset() { zk_interval_odometer::reset(*this, current_values); }
  int get_next(AB_UM<int, int>& values) { return zk_interval_odometer::get_next(*this, current_values, values); }
  int skip_level(unsigned int k) { return zk_interval_odometer::skip_level(*this, current_values, k); }

  void Serialize(CArchive& ar) override {
    base_array::Serialize(ar);
    current_values.Serialize(ar);
    if (ar.IsLoading()) zk_interval_odometer::check_loaded_tuple(this->GetSize(), current_values);
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class T>), (ZKIntervalHeap<T>), ZKIntervalHeap,
                             (AO_UM<ZKInterval<T>, ZKInterval<T>&>), 1, "ZKIntervalHeap<TYPE>::classZKIntervalHeap")

template <class T>
class ZKSmartIdIntervalHeap : public AO_UM<ZKSmartIdInterval<T>, ZKSmartIdInterval<T>&> {
  typedef AO_UM<ZKSmartIdInterval<T>, ZKSmartIdInterval<T>&> base_array;
  ZK_DECLARE_TEMPLATE_OBJECT(ZKSmartIdIntervalHeap, base_array)

 public:
  AB_UM<int, int> current_values;

  ZKSmartIdIntervalHeap() = default;
  ZKSmartIdIntervalHeap(const ZKSmartIdIntervalHeap& src) : base_array(src) {}
  ~ZKSmartIdIntervalHeap() override = default;
  ZKSmartIdIntervalHeap& operator=(const ZKSmartIdIntervalHeap& src) {
    base_array::operator=(src);
    return *this;
  }

  void reset() { zk_interval_odometer::reset(*this, current_values); }
  int get_next(AB_UM<int, int>& values) { return zk_interval_odometer::get_next(*this, current_values, values); }
  int skip_level(unsigned int k) { return zk_interval_odometer::skip_level(*this, current_values, k); }

  void Serialize(CArchive& ar) override {
    base_array::Serialize(ar);
    current_values.Serialize(ar);
    if (ar.IsLoading()) zk_interval_odometer::check_loaded_tuple(this->GetSize(), current_values);
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class T>), (ZKSmartIdIntervalHeap<T>), ZKSmartIdIntervalHeap,
                             (AO_UM<ZKSmartIdInterval<T>, ZKSmartIdInterval<T>&>), 1,
                             "ZKSmartIdIntervalHeap<TYPE>::classZKSmartIdIntervalHeap")

template <class T>
ZKIntervalHeap<T>& ZKIntervalHeap<T>::operator=(const ZKSmartIdIntervalHeap<T>& src) {
  this->SetSize(src.GetSize(), -1);
  for (int i = 1; i <= src.GetSize(); ++i) (*this)(i) = src(i);
  return *this;
}

// ---------------------------------------------------------------------------------
// Arrays of products.

namespace zk_interval_odometer {

template <class PRODUCTS>
void reset_array(PRODUCTS& products, int& current_id) {
  current_id = 1;
  for (int i = 1; i <= products.GetSize(); ++i) products(i).reset();
}

template <class PRODUCTS>
int get_next_array(PRODUCTS& products, int& current_id, AB_UM<int, int>& values) {
  if (current_id < 1) throw_zk(ZKException, 303, "current_interval_id > 0");  // reset comes first
  while (current_id <= products.GetSize()) {
    if (products(current_id).get_next(values)) return 1;
    ++current_id;  // the next product was prepared by reset
  }
  return 0;
}

template <class PRODUCTS>
int skip_level_array(PRODUCTS& products, int& current_id, unsigned int k) {
  if (current_id < 1) throw_zk(ZKException, 303, "current_interval_id > 0");
  if (current_id > products.GetSize()) return 0;
  const int r = products(current_id).skip_level(k);
  if (r == 0 && current_id < products.GetSize()) {
    ++current_id;
    return 1;
  }
  return r;
}

}  // namespace zk_interval_odometer

template <class T>
class ZKArrayIntervalHeap : public AO_UM<ZKIntervalHeap<T>, ZKIntervalHeap<T>&> {
  typedef AO_UM<ZKIntervalHeap<T>, ZKIntervalHeap<T>&> base_array;
  ZK_DECLARE_TEMPLATE_OBJECT(ZKArrayIntervalHeap, base_array)

 public:
  int32_t current_interval_id = 0;

  ZKArrayIntervalHeap() = default;
  ZKArrayIntervalHeap(const ZKArrayIntervalHeap& src) : base_array(src), current_interval_id(src.current_interval_id) {}
  ~ZKArrayIntervalHeap() override = default;
  ZKArrayIntervalHeap& operator=(const ZKArrayIntervalHeap& src) {
    base_array::operator=(src);
    current_interval_id = src.current_interval_id;
    return *this;
  }
  // The slot after those of the object array: product by product; the number stays.
  virtual ZKArrayIntervalHeap& operator=(const ZKArraySmartIdIntervalHeap<T>& src);

  void reset() { zk_interval_odometer::reset_array(*this, current_interval_id); }
  int get_next(AB_UM<int, int>& values) {
    return zk_interval_odometer::get_next_array(*this, current_interval_id, values);
  }
  int skip_level(unsigned int k) { return zk_interval_odometer::skip_level_array(*this, current_interval_id, k); }
  int get_current_interval_id() const { return current_interval_id; }

  void Serialize(CArchive& ar) override {
    base_array::Serialize(ar);
    if (ar.IsStoring()) {
      ar << current_interval_id;
    } else {
      ar >> current_interval_id;
      zk_interval_odometer::check_loaded_interval_id(this->GetSize(), current_interval_id);
    }
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class T>), (ZKArrayIntervalHeap<T>), ZKArrayIntervalHeap,
                             (AO_UM<ZKIntervalHeap<T>, ZKIntervalHeap<T>&>), 1,
                             "ZKArrayIntervalHeap<TYPE>::classZKArrayIntervalHeap")

template <class T>
class ZKArraySmartIdIntervalHeap : public AO_UM<ZKSmartIdIntervalHeap<T>, ZKSmartIdIntervalHeap<T>&> {
  typedef AO_UM<ZKSmartIdIntervalHeap<T>, ZKSmartIdIntervalHeap<T>&> base_array;
  ZK_DECLARE_TEMPLATE_OBJECT(ZKArraySmartIdIntervalHeap, base_array)

 public:
  int32_t current_interval_id = 0;

  ZKArraySmartIdIntervalHeap() = default;
  ZKArraySmartIdIntervalHeap(const ZKArraySmartIdIntervalHeap& src)
      : base_array(src), current_interval_id(src.current_interval_id) {}
  ~ZKArraySmartIdIntervalHeap() override = default;
  ZKArraySmartIdIntervalHeap& operator=(const ZKArraySmartIdIntervalHeap& src) {
    base_array::operator=(src);
    current_interval_id = src.current_interval_id;
    return *this;
  }

  void reset() { zk_interval_odometer::reset_array(*this, current_interval_id); }
  int get_next(AB_UM<int, int>& values) {
    return zk_interval_odometer::get_next_array(*this, current_interval_id, values);
  }
  int skip_level(unsigned int k) { return zk_interval_odometer::skip_level_array(*this, current_interval_id, k); }
  int get_current_interval_id() const { return current_interval_id; }

  void Serialize(CArchive& ar) override {
    base_array::Serialize(ar);
    if (ar.IsStoring()) {
      ar << current_interval_id;
    } else {
      ar >> current_interval_id;
      zk_interval_odometer::check_loaded_interval_id(this->GetSize(), current_interval_id);
    }
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class T>), (ZKArraySmartIdIntervalHeap<T>), ZKArraySmartIdIntervalHeap,
                             (AO_UM<ZKSmartIdIntervalHeap<T>, ZKSmartIdIntervalHeap<T>&>), 1,
                             "ZKArraySmartIdIntervalHeap<TYPE>::classZKArraySmartIdIntervalHeap")

template <class T>
ZKArrayIntervalHeap<T>& ZKArrayIntervalHeap<T>::operator=(const ZKArraySmartIdIntervalHeap<T>& src) {
  this->SetSize(src.GetSize(), -1);
  for (int i = 1; i <= src.GetSize(); ++i) (*this)(i) = src(i);
  return *this;
}

// The instances live in the utility library.
extern template class ZKIntervalHeap<int>;
extern template class ZKSmartIdIntervalHeap<int>;
extern template class ZKArrayIntervalHeap<int>;
extern template class ZKArraySmartIdIntervalHeap<int>;
