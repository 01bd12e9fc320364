// ZKFixedSize<AB_UM<T, A>, N>: an AB_UM with in-object storage for at most N values, for
// short vectors built per call (the boundary-load projection's reference vectors) without
// a heap block. Size 0 drops the data; sizes 1..N use the in-object slots; FreeExtra does
// nothing.
//
// The data point into the object itself, so the object is not trivially relocatable:
// keep it out of containers that move their elements as bytes, and never move from it
// into a plain AB_UM (its moves and assignments copy).
#pragma once

#include <cstring>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"

template <class ARRAY, int N>
class ZKFixedSize;

template <class TYPE, class ARG_TYPE, int N>
class ZKFixedSize<AB_UM<TYPE, ARG_TYPE>, N> : public AB_UM<TYPE, ARG_TYPE> {
  typedef AB_UM<TYPE, ARG_TYPE> base_array;

 public:
  ZKFixedSize() = default;
  ZKFixedSize(const base_array& src) : base_array() { this->Copy(src); }
  ZKFixedSize(const ZKFixedSize& src) : base_array() { this->Copy(src); }
  // src must be an AB_UM of this element type (a failed down-cast raises std::bad_cast).
  explicit ZKFixedSize(const ZKObject& src) : base_array() { this->Copy(dynamic_cast<const base_array&>(src)); }
  ZKFixedSize(int n, const TYPE* values) : base_array() {
    SetSize(n, -1);
    if (values != nullptr && n > 0) std::memcpy(static_cast<void*>(this->m_pData), values, n * sizeof(TYPE));
  }
  ~ZKFixedSize() override { drop(); }  // before the base frees "its" block

  ZKFixedSize& operator=(const ZKFixedSize& src) {
    this->Copy(src);
    return *this;
  }
  ZKFixedSize& operator=(const base_array& src) {
    this->Copy(src);
    return *this;
  }
  ZKFixedSize& operator=(base_array&& src) {
    this->Copy(src);
    return *this;
  }

  void SetSize(int nNewSize, int) override {
    if (nNewSize <= 0) {
      drop();
      return;
    }
    if (nNewSize > N) throw_zk(ZKException, 303, "nNewSize <= N");
    if (this->m_pData != slots) adopt_slots();
    this->m_nSize = nNewSize;
  }
  void FreeExtra() override {}

 private:
  // Moves data a base-class move left in a heap block into the slots.
  void adopt_slots() {
    TYPE* block = this->m_pData;
    const int kept = this->m_nSize < N ? this->m_nSize : N;
    if (block != nullptr && kept > 0) std::memcpy(static_cast<void*>(slots), block, kept * sizeof(TYPE));
    if (block != nullptr) base_array::free_block(block);
    this->set_block(slots, N);
  }
  void drop() {
    if (this->m_pData != nullptr && this->m_pData != slots) base_array::free_block(this->m_pData);
    this->set_block(nullptr, 0);
    this->m_nSize = 0;
  }
  TYPE slots[N] = {};
};

// The projection vectors of the boundary loads.
typedef ZKFixedSize<AB_UM<double, double>, 3> ZKFixedSizeRealVector3;
