// AB_UM<TYPE, ARG_TYPE>: serialisable, growable array of plain values.
//
// Elements are moved, copied and archived as raw bytes; no constructor, assignment or
// destructor of TYPE ever runs, and pointer elements are never followed or freed.
// Index conventions: plain and C members 0-based, F members 1-based; operator[] 0-based,
// operator() 1-based. No member checks an index or a count.
// Every size change goes through the virtual SetSize, so arrays with their own storage
// (the in-object-slot array) replace SetSize and FreeExtra alone.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicAccess.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"

namespace zk_array_detail {

// Element relations: values by their own operators, addresses as unsigned numbers.
template <class T>
inline bool elem_equal(const T& a, const T& b) {
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<std::uintptr_t>(a) == reinterpret_cast<std::uintptr_t>(b);
  else
    return a == b;
}
template <class T>
inline bool elem_less(const T& a, const T& b) {
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
  else
    return a < b;
}
template <class T>
inline bool elem_greater(const T& a, const T& b) {
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<std::uintptr_t>(a) > reinterpret_cast<std::uintptr_t>(b);
  else
    return a > b;
}

// Archive image of one element: its memory image, except long double, which files
// hold as an 8-byte double (the width it has on the platform that wrote them).
template <class T>
struct archive_image {
  static constexpr bool raw = true;
  static constexpr unsigned long long bytes = sizeof(T);
};
template <>
struct archive_image<long double> {
  static constexpr bool raw = false;
  typedef double stored_type;
  static constexpr unsigned long long bytes = sizeof(double);
};

// The archive moves at most this many bytes per call.
inline constexpr unsigned long long max_archive_chunk = 2147483647ULL;

inline void write_bytes(CArchive& ar, const void* p, unsigned long long n) {
  const char* c = static_cast<const char*>(p);
  while (n > 0) {
    const unsigned long long chunk = n < max_archive_chunk ? n : max_archive_chunk;
    ar.Write(c, static_cast<UINT>(chunk));
    c += chunk;
    n -= chunk;
  }
}
inline void read_bytes(CArchive& ar, void* p, unsigned long long n) {
  char* c = static_cast<char*>(p);
  while (n > 0) {
    const unsigned long long chunk = n < max_archive_chunk ? n : max_archive_chunk;
    ar.EnsureRead(c, static_cast<UINT>(chunk));
    c += chunk;
    n -= chunk;
  }
}

template <class T>
void write_elements(CArchive& ar, const T* data, int n) {
  if constexpr (archive_image<T>::raw) {
    write_bytes(ar, data, static_cast<unsigned long long>(n) * sizeof(T));
  } else {
    typedef typename archive_image<T>::stored_type S;
    S chunk[512];
    for (int i = 0; i < n;) {
      int k = 0;
      for (; k < 512 && i < n; ++k, ++i) chunk[k] = static_cast<S>(data[i]);
      write_bytes(ar, chunk, k * sizeof(S));
    }
  }
}
template <class T>
void read_elements(CArchive& ar, T* data, int n) {
  if constexpr (archive_image<T>::raw) {
    read_bytes(ar, data, static_cast<unsigned long long>(n) * sizeof(T));
  } else {
    typedef typename archive_image<T>::stored_type S;
    S chunk[512];
    for (int i = 0; i < n;) {
      const int k = (n - i) < 512 ? (n - i) : 512;
      read_bytes(ar, chunk, k * sizeof(S));
      for (int j = 0; j < k; ++j, ++i) data[i] = static_cast<T>(chunk[j]);
    }
  }
}

}  // namespace zk_array_detail

template <class TYPE, class ARG_TYPE>
class AB_UM : public ZKObject,
              public zk_array_detail::basic_array_access<AB_UM<TYPE, ARG_TYPE>, TYPE, ARG_TYPE, int> {
  ZK_DECLARE_TEMPLATE_OBJECT(AB_UM, ZKObject)
  typedef zk_array_detail::basic_array_access<AB_UM<TYPE, ARG_TYPE>, TYPE, ARG_TYPE, int> access;

 public:
  typedef TYPE value_type;

  // ---- construction, copy, move ----
  AB_UM() = default;
  AB_UM(int n, const TYPE* src) {
    AB_UM::SetSize(n, -1);
    if (src != nullptr && n > 0) std::memcpy(static_cast<void*>(m_pData), src, n * sizeof(TYPE));
  }
  AB_UM(const AB_UM& src) : ZKObject() { AB_UM::Copy(src); }
  AB_UM(AB_UM&& src) noexcept : ZKObject() { take_block(src); }
  ~AB_UM() override { release_block(); }

  AB_UM& operator=(const AB_UM& src) {
    Copy(src);
    return *this;
  }
  AB_UM& operator=(AB_UM&& src) {
    SetSize(0, -1);
    take_block(src);
    return *this;
  }

  // ---- size and storage (the rest of the access: ZKArrayBasicAccess.h) ----
  virtual void SetSize(int nNewSize, int nGrowBy);
  virtual void FreeExtra();
  void SetFill(ARG_TYPE value) {
    for (int i = 0; i < m_nSize; ++i) m_pData[i] = value;
  }

  // ---- insertion and whole-array operations ----
  void InsertAt(int i, ARG_TYPE e, int nCount = 1);
  void InsertAt(int i, const AB_UM* src);
  int Append(const AB_UM& src);
  void Copy(const AB_UM& src);

  // ---- comparison ----
  // Arrays of different sizes are unequal; ordering is lexicographic, a proper prefix
  // being the smaller. Elements that are unequal but unordered (points) decide nothing.
  bool operator==(const AB_UM& other) const;
  bool operator!=(const AB_UM& other) const { return !(*this == other); }
  bool operator<(const AB_UM& other) const { return order(other) < 0; }
  bool operator>(const AB_UM& other) const { return order(other) > 0; }

  // Schema numbers, the count in the archive's count form, then the elements' images.
  void Serialize(CArchive& ar) override;

 protected:
  using access::m_pData;
  using access::m_pData_1;
  using access::m_nSize;
  using access::m_nMaxSize;
  int m_nGrowBy = 0;  // 0: automatic step

  static TYPE* allocate_block(int n) {
    return static_cast<TYPE*>(::operator new[](static_cast<std::size_t>(n) * sizeof(TYPE), std::nothrow));
  }
  static void free_block(TYPE* p) { ::operator delete[](static_cast<void*>(p)); }
  void set_block(TYPE* p, int nMax) {
    m_pData = p;
    m_pData_1 = p != nullptr ? p - 1 : nullptr;
    m_nMaxSize = nMax;
  }
  void release_block() {
    if (m_pData != nullptr) free_block(m_pData);
    set_block(nullptr, 0);
    m_nSize = 0;
  }
  void take_block(AB_UM& src) {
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
  // -1 less, 1 greater, 0 equal or undecided (unequal elements that are not ordered).
  int order(const AB_UM& other) const;
  // Raises the container's allocation error as from this header's line.
  [[noreturn]] static void raise_alloc(int line) {
    throw zk_make_exception<ZKAllocExc>(line, "Sources/Include/MFC/ZKArrayBasicUM_Impl", __TIMESTAMP__,
                                        "ZKUtils_MFC", 401);
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE>), (AB_UM<TYPE, ARG_TYPE>), AB_UM, ZKObject, 1,
                             "ZKArrayBasicUM<TYPE, ARG_TYPE>::classZKArrayBasicUM")

// An array takes at least its two-byte count.
template <class TYPE, class ARG_TYPE>
constexpr unsigned long long zk_archive_least_bytes(const AB_UM<TYPE, ARG_TYPE>*) {
  return 2;
}

template <class TYPE, class ARG_TYPE>
void AB_UM<TYPE, ARG_TYPE>::SetSize(int nNewSize, int nGrowBy) {
  if (nGrowBy != -1) m_nGrowBy = nGrowBy;
  if (nNewSize == 0) {
    release_block();
    return;
  }
  if (m_pData == nullptr) {
    const int capacity = m_nGrowBy > nNewSize ? m_nGrowBy : nNewSize;
    TYPE* p = allocate_block(capacity);
    if (p == nullptr) raise_alloc(61);
    set_block(p, capacity);
  } else if (nNewSize > m_nMaxSize) {
    int step = m_nGrowBy;
    if (step == 0) {
      step = m_nSize / 8;
      if (step < 4) step = 4;
      if (step > 1024) step = 1024;
    }
    long long capacity = static_cast<long long>(m_nMaxSize) + step;
    if (capacity < nNewSize) capacity = nNewSize;
    if (capacity > INT_MAX) capacity = INT_MAX;
    TYPE* p = allocate_block(static_cast<int>(capacity));
    if (p == nullptr) raise_alloc(106);
    std::memcpy(static_cast<void*>(p), m_pData, m_nSize * sizeof(TYPE));
    free_block(m_pData);
    set_block(p, static_cast<int>(capacity));
  }
  m_nSize = nNewSize;
}

template <class TYPE, class ARG_TYPE>
void AB_UM<TYPE, ARG_TYPE>::FreeExtra() {
  if (m_nSize == m_nMaxSize) return;
  TYPE* p = nullptr;
  if (m_nSize > 0) {
    p = allocate_block(m_nSize);
    if (p == nullptr) raise_alloc(166);
    std::memcpy(static_cast<void*>(p), m_pData, m_nSize * sizeof(TYPE));
  }
  if (m_pData != nullptr) free_block(m_pData);
  set_block(p, m_nSize);
}

template <class TYPE, class ARG_TYPE>
void AB_UM<TYPE, ARG_TYPE>::InsertAt(int i, ARG_TYPE e, int nCount) {
  const int old = m_nSize;
  if (i < old) {
    SetSize(old + nCount, -1);
    std::memmove(static_cast<void*>(m_pData + i + nCount), m_pData + i, (old - i) * sizeof(TYPE));
  } else {
    SetSize(i + nCount, -1);
  }
  for (int k = 0; k < nCount; ++k) m_pData[i + k] = e;
}

template <class TYPE, class ARG_TYPE>
void AB_UM<TYPE, ARG_TYPE>::InsertAt(int i, const AB_UM* src) {
  const int n = src->m_nSize;
  if (n <= 0) return;
  if (src == this) {
    // The insertion moves this array's own elements: insert a copy.
    AB_UM copy;
    copy.Copy(*this);
    InsertAt(i, &copy);
    return;
  }
  InsertAt(i, src->m_pData[0], n);
  for (int k = 0; k < n; ++k) m_pData[i + k] = src->m_pData[k];
}

template <class TYPE, class ARG_TYPE>
int AB_UM<TYPE, ARG_TYPE>::Append(const AB_UM& src) {
  const int n = m_nSize;
  // Counted before the growth: the source may be this array.
  const int c = src.m_nSize;
  SetSize(n + c, -1);
  if (c == 0) return n;
  if (m_pData == nullptr || src.m_pData == nullptr) AfxThrowInvalidArgException();
  std::memcpy(static_cast<void*>(m_pData + n), src.m_pData, c * sizeof(TYPE));
  return n;
}

template <class TYPE, class ARG_TYPE>
void AB_UM<TYPE, ARG_TYPE>::Copy(const AB_UM& src) {
  SetSize(src.m_nSize, -1);
  const int c = src.m_nSize;
  if (c == 0 || m_pData == src.m_pData) return;
  if (m_pData == nullptr || src.m_pData == nullptr) AfxThrowInvalidArgException();
  std::memcpy(static_cast<void*>(m_pData), src.m_pData, c * sizeof(TYPE));
}

template <class TYPE, class ARG_TYPE>
bool AB_UM<TYPE, ARG_TYPE>::operator==(const AB_UM& other) const {
  if (m_nSize != other.m_nSize) return false;
  for (int i = 1; i <= m_nSize; ++i)
    if (!zk_array_detail::elem_equal(m_pData_1[i], other.m_pData_1[i])) return false;
  return true;
}

template <class TYPE, class ARG_TYPE>
int AB_UM<TYPE, ARG_TYPE>::order(const AB_UM& other) const {
  if (*this == other) return 0;
  const int n = m_nSize < other.m_nSize ? m_nSize : other.m_nSize;
  for (int i = 1; i <= n; ++i) {
    if (zk_array_detail::elem_less(m_pData_1[i], other.m_pData_1[i])) return -1;
    if (zk_array_detail::elem_greater(m_pData_1[i], other.m_pData_1[i])) return 1;
  }
  if (m_nSize == other.m_nSize) return 0;
  return m_nSize < other.m_nSize ? -1 : 1;
}

template <class TYPE, class ARG_TYPE>
void AB_UM<TYPE, ARG_TYPE>::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD_PTR>(m_nSize));
    zk_array_detail::write_elements(ar, m_pData, m_nSize);
  } else {
    const int n = zk_read_archive_count(ar, zk_array_detail::archive_image<TYPE>::bytes,
                                        "Sources/Include/MFC/ZKArrayBasicUM_Impl", __LINE__);
    SetSize(n, -1);
    // A derived array with storage of its own must really hold n elements now.
    if (m_nSize != n || m_nMaxSize < n)
      throw zk_make_exception<ZKException>(__LINE__, "Sources/Include/MFC/ZKArrayBasicUM_Impl", __TIMESTAMP__,
                                           "ZKUtils_MFC", 303, "m_nSize == archive_count");
    zk_array_detail::read_elements(ar, m_pData, n);
  }
}
