// AB_F_UM<TYPE, ARG_TYPE, MAX_SIZE>: the basic array with its storage inside the object,
// for small arrays of known bound that are made and dropped often (solver parameter
// blocks, stress and strain vectors).
//
// MAX_SIZE slots follow the fields of AB_UM; the array never allocates and never moves its
// elements. Everything but SetSize and FreeExtra is the base's and works on the slots.
// MAX_SIZE is a hard capacity: a size beyond it (from any growing operation, a Copy from a
// longer array or a loaded archive) raises error 303 and leaves the array as it was.
// Slots are never cleared by the array itself.
// Data points into the object: keep these arrays where they are not moved as raw bytes.
#pragma once

#include <cstring>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKUtils/ZKException.h"

template <class TYPE, class ARG_TYPE, int MAX_SIZE>
class AB_F_UM : public AB_UM<TYPE, ARG_TYPE> {
  typedef AB_UM<TYPE, ARG_TYPE> base_array;
  ZK_DECLARE_TEMPLATE_OBJECT(AB_F_UM, base_array)

  // The 5-slot instances have no moving operations: a move copies.
  static constexpr bool movable = MAX_SIZE != 5;

 public:
  AB_F_UM() { this->m_nMaxSize = MAX_SIZE; }
  AB_F_UM(const AB_F_UM& src) : base_array() {
    this->m_nMaxSize = MAX_SIZE;
    this->Copy(src);
  }
  AB_F_UM(int n, const TYPE* src)
  requires movable : base_array() {
    this->m_nMaxSize = MAX_SIZE;
    SetSize(n, -1);
    if (src != nullptr && n > 0) std::memcpy(static_cast<void*>(this->m_pData), src, n * sizeof(TYPE));
  }
  AB_F_UM(AB_F_UM&& src) : base_array() {
    this->m_nMaxSize = MAX_SIZE;
    if constexpr (movable)
      take_slots(src);
    else
      this->Copy(src);
  }
  ~AB_F_UM() override {
    this->m_nSize = 0;
    this->m_pData = nullptr;
    this->m_pData_1 = nullptr;
  }

  AB_F_UM& operator=(const AB_F_UM& src) {
    this->Copy(src);
    return *this;
  }
  AB_F_UM& operator=(AB_F_UM&& src) {
    if constexpr (movable) {
      SetSize(0, -1);
      take_slots(src);
    } else {
      this->Copy(src);
    }
    return *this;
  }

  void SetSize(int nNewSize, int nGrowBy) override;
  void FreeExtra() override {}

 protected:
  TYPE m_slots[MAX_SIZE];

  void take_slots(AB_F_UM& src) {
    this->m_nSize = src.m_nSize;
    this->m_nGrowBy = src.m_nGrowBy;
    if (src.m_pData != nullptr) {
      std::memcpy(static_cast<void*>(m_slots), src.m_pData, src.m_nSize * sizeof(TYPE));
      this->set_block(m_slots, MAX_SIZE);
    } else {
      this->set_block(nullptr, MAX_SIZE);
    }
    src.m_nSize = 0;
    src.m_pData = nullptr;
    src.m_pData_1 = nullptr;
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE, int MAX_SIZE>), (AB_F_UM<TYPE, ARG_TYPE, MAX_SIZE>),
                             AB_F_UM, (AB_UM<TYPE, ARG_TYPE>), 1,
                             "ZKArrayBasicFixedUM<TYPE, ARG_TYPE, MAX_SIZE>::classZKArrayBasicFixedUM")

template <class TYPE, class ARG_TYPE, int MAX_SIZE>
void AB_F_UM<TYPE, ARG_TYPE, MAX_SIZE>::SetSize(int nNewSize, int) {
  this->m_nMaxSize = MAX_SIZE;
  if (nNewSize < 0 || nNewSize > MAX_SIZE)
    throw zk_make_exception<ZKException>(__LINE__, "Sources/Include/MFC/ZKArrayBasicFixedUM", __TIMESTAMP__,
                                         "ZKUtils_MFC", 303, "0 <= nNewSize && nNewSize <= MAX_SIZE");
  if (nNewSize == 0) {
    this->m_pData = nullptr;
    this->m_pData_1 = nullptr;
  } else if (this->m_pData == nullptr) {
    this->m_pData = m_slots;
    this->m_pData_1 = m_slots - 1;
  }
  this->m_nSize = nNewSize;
}
