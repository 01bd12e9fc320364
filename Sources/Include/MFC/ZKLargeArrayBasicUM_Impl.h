// LAB_UM<TYPE, ARG_TYPE>: the basic array of plain values for element counts beyond the
// range of a 32-bit index (the skyline matrix keeps its values in it).
//
// Everything works as in AB_UM, but every size, index, count and position is an unsigned
// 64-bit integer and the archive carries the full 64-bit count. There is no SetFill.
// Elements are moved, copied and archived as raw bytes; no member checks an index.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKUtils/ZKArchiveBytes.h"
#include "ZKUtils/ZKComplex.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKUtils/utility.h"

namespace zk_large_array_detail {

// Element relations: those of the basic array; complex numbers equal within the engine's
// tolerances and ordered by squared magnitude.
template <class T>
inline bool elem_equal(const T& a, const T& b) {
  return zk_array_detail::elem_equal(a, b);
}
template <class T>
inline bool elem_less(const T& a, const T& b) {
  return zk_array_detail::elem_less(a, b);
}
template <class T>
inline bool elem_greater(const T& a, const T& b) {
  return zk_array_detail::elem_greater(a, b);
}

inline bool elem_equal(const ZKComplex& a, const ZKComplex& b) {
  return is_equal(a.re, b.re, ZK_TINY_VALUE, ZK_RELATIVE_FLOOR) &&
         is_equal(a.im, b.im, ZK_TINY_VALUE, ZK_RELATIVE_FLOOR);
}
inline bool elem_less(const ZKComplex& a, const ZKComplex& b) {
  return !elem_equal(a, b) && a.im * a.im + a.re * a.re < b.im * b.im + b.re * b.re;
}
inline bool elem_greater(const ZKComplex& a, const ZKComplex& b) {
  return !elem_equal(a, b) && a.im * a.im + a.re * a.re > b.im * b.im + b.re * b.re;
}

template <class T>
void write_elements(CArchive& ar, const T* data, uint64_t n) {
  if constexpr (zk_array_detail::archive_image<T>::raw) {
    zk_array_detail::write_bytes(ar, data, n * sizeof(T));
  } else {
    typedef typename zk_array_detail::archive_image<T>::stored_type S;
    S piece[512];
    for (uint64_t i = 0; i < n;) {
      uint64_t k = 0;
      for (; k < 512 && i < n; ++k, ++i) piece[k] = static_cast<S>(data[i]);
      zk_array_detail::write_bytes(ar, piece, k * sizeof(S));
    }
  }
}

template <class T>
void read_elements(CArchive& ar, T* data, uint64_t n) {
  if constexpr (zk_array_detail::archive_image<T>::raw) {
    zk_array_detail::read_bytes(ar, data, n * sizeof(T));
  } else {
    typedef typename zk_array_detail::archive_image<T>::stored_type S;
    S piece[512];
    for (uint64_t i = 0; i < n;) {
      const uint64_t k = (n - i) < 512 ? (n - i) : 512;
      zk_array_detail::read_bytes(ar, piece, k * sizeof(S));
      for (uint64_t j = 0; j < k; ++j, ++i) data[i] = static_cast<T>(piece[j]);
    }
  }
}

}  // namespace zk_large_array_detail

template <class TYPE, class ARG_TYPE>
class LAB_UM : public ZKObject,
              public zk_array_detail::basic_array_access<LAB_UM<TYPE, ARG_TYPE>, TYPE, ARG_TYPE, uint64_t> {
  ZK_DECLARE_TEMPLATE_OBJECT(LAB_UM, ZKObject)
  typedef zk_array_detail::basic_array_access<LAB_UM<TYPE, ARG_TYPE>, TYPE, ARG_TYPE, uint64_t> access;

 public:
  typedef TYPE value_type;

  // ---- construction, copy, move ----
  LAB_UM() = default;
  LAB_UM(uint64_t n, const TYPE* src) {
    LAB_UM::SetSize(n, -1);
    if (src != nullptr && n > 0) std::memcpy(static_cast<void*>(m_pData), src, n * sizeof(TYPE));
  }
  LAB_UM(const LAB_UM& src) : ZKObject() { LAB_UM::Copy(src); }
  LAB_UM(LAB_UM&& src) noexcept : ZKObject() { take_block(src); }
  ~LAB_UM() override { release_block(); }

  LAB_UM& operator=(const LAB_UM& src) {
    Copy(src);
    return *this;
  }
  LAB_UM& operator=(LAB_UM&& src) {
    SetSize(0, -1);
    take_block(src);
    return *this;
  }

  // ---- size and storage (the rest of the access: ZKArrayBasicAccess.h) ----
  virtual void SetSize(uint64_t nNewSize, int nGrowBy);
  virtual void FreeExtra();

  // ---- insertion and whole-array operations ----
  void InsertAt(uint64_t i, ARG_TYPE e, uint64_t nCount = 1);
  void InsertAt(uint64_t i, const LAB_UM* src);
  uint64_t Append(const LAB_UM& src);
  void Copy(const LAB_UM& src);

  // ---- comparison ----
  // Over this array's elements, lexicographic after a full inequality pass; an empty
  // array equals every array. A shorter other array decides nothing it does not hold:
  // this array is then unequal to it and greater when its common part is undecided.
  bool operator==(const LAB_UM& other) const;
  bool operator!=(const LAB_UM& other) const { return !(*this == other); }
  bool operator<(const LAB_UM& other) const { return order(other) < 0; }
  bool operator>(const LAB_UM& other) const { return order(other) > 0; }

  // Schema numbers, the 64-bit count in the archive's count form, then the elements' images.
  void Serialize(CArchive& ar) override;

 protected:
  using access::m_pData;
  using access::m_pData_1;
  using access::m_nSize;
  using access::m_nMaxSize;
  int64_t m_nGrowBy = 0;  // 0: automatic step

  static TYPE* allocate_block(uint64_t n) {
    if (n > SIZE_MAX / sizeof(TYPE)) return nullptr;
    return static_cast<TYPE*>(::operator new[](static_cast<std::size_t>(n) * sizeof(TYPE), std::nothrow));
  }
  static void free_block(TYPE* p) { ::operator delete[](static_cast<void*>(p)); }
  void set_block(TYPE* p, uint64_t nMax) {
    m_pData = p;
    m_pData_1 = p != nullptr ? p - 1 : nullptr;
    m_nMaxSize = nMax;
  }
  void release_block() {
    if (m_pData != nullptr) free_block(m_pData);
    set_block(nullptr, 0);
    m_nSize = 0;
  }
  void take_block(LAB_UM& src) {
    m_pData = src.m_pData;
    m_pData_1 = src.m_pData_1;
    m_nSize = src.m_nSize;
    m_nMaxSize = src.m_nMaxSize;
    m_nGrowBy = 0;
    src.m_pData = nullptr;
    src.m_pData_1 = nullptr;
    src.m_nSize = 0;
    src.m_nMaxSize = 0;
  }
  // A negative grow-by other than the keep value acts as the automatic step.
  uint64_t grow_by() const { return m_nGrowBy > 0 ? static_cast<uint64_t>(m_nGrowBy) : 0; }
  int order(const LAB_UM& other) const;
  [[noreturn]] static void raise_alloc(int line) {
    throw zk_make_exception<ZKAllocExc>(line, "Sources/Include/MFC/ZKLargeArrayBasicUM_Impl", __TIMESTAMP__,
                                        "ZKUtils_MFC", 401);
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE>), (LAB_UM<TYPE, ARG_TYPE>), LAB_UM, ZKObject, 1,
                             "ZKLargeArrayBasicUM<TYPE, ARG_TYPE>::classZKLargeArrayBasicUM")

template <class TYPE, class ARG_TYPE>
void LAB_UM<TYPE, ARG_TYPE>::SetSize(uint64_t nNewSize, int nGrowBy) {
  if (nGrowBy != -1) m_nGrowBy = nGrowBy;
  if (nNewSize == 0) {
    release_block();
    return;
  }
  if (m_pData == nullptr) {
    const uint64_t capacity = grow_by() > nNewSize ? grow_by() : nNewSize;
    TYPE* p = allocate_block(capacity);
    if (p == nullptr) raise_alloc(63);
    set_block(p, capacity);
  } else if (nNewSize > m_nMaxSize) {
    uint64_t step = grow_by();
    if (step == 0) {
      step = m_nSize / 8;
      if (step < 4) step = 4;
      if (step > 1024) step = 1024;
    }
    uint64_t capacity = m_nMaxSize + step;
    if (capacity < nNewSize || capacity < m_nMaxSize) capacity = nNewSize;
    TYPE* p = allocate_block(capacity);
    if (p == nullptr) raise_alloc(108);
    std::memcpy(static_cast<void*>(p), m_pData, m_nSize * sizeof(TYPE));
    free_block(m_pData);
    set_block(p, capacity);
  }
  m_nSize = nNewSize;
}

template <class TYPE, class ARG_TYPE>
void LAB_UM<TYPE, ARG_TYPE>::FreeExtra() {
  if (m_nSize == m_nMaxSize) return;
  TYPE* p = nullptr;
  if (m_nSize > 0) {
    p = allocate_block(m_nSize);
    if (p == nullptr) raise_alloc(168);
    std::memcpy(static_cast<void*>(p), m_pData, m_nSize * sizeof(TYPE));
  }
  if (m_pData != nullptr) free_block(m_pData);
  set_block(p, m_nSize);
}

template <class TYPE, class ARG_TYPE>
void LAB_UM<TYPE, ARG_TYPE>::InsertAt(uint64_t i, ARG_TYPE e, uint64_t nCount) {
  const uint64_t old = m_nSize;
  if (i < old) {
    SetSize(old + nCount, -1);
    std::memmove(static_cast<void*>(m_pData + i + nCount), m_pData + i, (old - i) * sizeof(TYPE));
  } else {
    SetSize(i + nCount, -1);
  }
  for (uint64_t k = 0; k < nCount; ++k) m_pData[i + k] = e;
}

template <class TYPE, class ARG_TYPE>
void LAB_UM<TYPE, ARG_TYPE>::InsertAt(uint64_t i, const LAB_UM* src) {
  const uint64_t n = src->m_nSize;
  if (n == 0) return;
  if (src == this) {
    // The insertion moves this array's own elements: insert a copy.
    LAB_UM copy;
    copy.Copy(*this);
    InsertAt(i, &copy);
    return;
  }
  InsertAt(i, src->m_pData[0], n);
  for (uint64_t k = 0; k < n; ++k) m_pData[i + k] = src->m_pData[k];
}

template <class TYPE, class ARG_TYPE>
uint64_t LAB_UM<TYPE, ARG_TYPE>::Append(const LAB_UM& src) {
  const uint64_t n = m_nSize;
  const uint64_t c = src.m_nSize;
  SetSize(n + c, -1);
  if (c == 0) return n;
  if (m_pData == nullptr || src.m_pData == nullptr) AfxThrowInvalidArgException();
  std::memcpy(static_cast<void*>(m_pData + n), src.m_pData, c * sizeof(TYPE));
  return n;
}

template <class TYPE, class ARG_TYPE>
void LAB_UM<TYPE, ARG_TYPE>::Copy(const LAB_UM& src) {
  SetSize(src.m_nSize, -1);
  const uint64_t c = src.m_nSize;
  if (c == 0 || m_pData == src.m_pData) return;
  if (m_pData == nullptr || src.m_pData == nullptr) AfxThrowInvalidArgException();
  std::memcpy(static_cast<void*>(m_pData), src.m_pData, c * sizeof(TYPE));
}

template <class TYPE, class ARG_TYPE>
bool LAB_UM<TYPE, ARG_TYPE>::operator==(const LAB_UM& other) const {
  if (m_nSize != other.m_nSize) return false;
  for (uint64_t i = 1; i <= m_nSize; ++i)
    if (!zk_large_array_detail::elem_equal(m_pData_1[i], other.m_pData_1[i])) return false;
  return true;
}

template <class TYPE, class ARG_TYPE>
int LAB_UM<TYPE, ARG_TYPE>::order(const LAB_UM& other) const {
  if (*this == other) return 0;
  const uint64_t n = m_nSize < other.m_nSize ? m_nSize : other.m_nSize;
  for (uint64_t i = 1; i <= n; ++i) {
    if (zk_large_array_detail::elem_less(m_pData_1[i], other.m_pData_1[i])) return -1;
    if (zk_large_array_detail::elem_greater(m_pData_1[i], other.m_pData_1[i])) return 1;
  }
  if (m_nSize == other.m_nSize) return 0;
  return m_nSize < other.m_nSize ? -1 : 1;
}

template <class TYPE, class ARG_TYPE>
void LAB_UM<TYPE, ARG_TYPE>::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  constexpr uint64_t bytes = zk_array_detail::archive_image<TYPE>::bytes;
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD_PTR>(m_nSize));
    zk_large_array_detail::write_elements(ar, m_pData, m_nSize);
  } else {
    // A count that the rest of the archive cannot hold is refused before any storage is made.
    const uint64_t n = ar.ReadCount();
    if (n > UINT64_MAX / bytes || !zk_archive_holds(ar, n * bytes))
      throw zk_make_exception<ZKException>(__LINE__, "Sources/Include/MFC/ZKLargeArrayBasicUM_Impl", __TIMESTAMP__,
                                           "ZKUtils_MFC", 303, "archive_count * element_size <= archive_bytes_left");
    SetSize(n, -1);
    zk_large_array_detail::read_elements(ar, m_pData, n);
  }
}
