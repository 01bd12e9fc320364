// AO_UM: growable, serialisable array of objects. Elements are built in place on
// zeroed storage, assigned through their own operator=, destroyed last to first and
// moved between blocks as raw bytes (so an element must not point into itself).
// Indices: C members and operator[] are 0-based, F members and operator() 1-based;
// no member checks an index.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "ClassLib/ClassLib.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"

// Fewest archive bytes one element of type T takes after the first of its class: a
// stored count that cannot fit in the rest of the archive is rejected before any
// allocation. An element class gives its floor beside its definition, by an overload
// of zk_archive_least_bytes taking a pointer to it (classes derived from it share it
// unless they give their own), or by specialising this template.
constexpr unsigned long long zk_archive_least_bytes(const void*) { return 0; }
template <class T>
struct zk_archive_element_bytes {
  static constexpr unsigned long long value = zk_archive_least_bytes(static_cast<const T*>(nullptr));
};
template <>
struct zk_archive_element_bytes<CString> {
  static constexpr unsigned long long value = 1;  // the length prefix
};

// Arrays whose small blocks come from pages of equal slots instead of the heap (the
// arrays of smart ids: an element's incidences, held by the million): a specialisation
// gives the largest such block in bytes and the pool's two calls (take answers null when
// it has no room).
template <class T>
struct zk_array_block_pool {
  static constexpr std::size_t largest = 0;
  static void* take(std::size_t) { return nullptr; }
  static void give_back(void*) {}
};

// Elements that an array builds several at a time (the type's own version of this
// template sets batched and gives construct(p, n): n elements built on zeroed storage
// from p on, none left built when it throws), for records that each take a slot of a
// shared pool.
template <class T>
struct zk_array_construction {
  static constexpr bool batched = false;
};

template <class TYPE, class ARG_TYPE = TYPE&>
class AO_UM : public ZKObject {
  ZK_DECLARE_TEMPLATE_OBJECT(AO_UM, ZKObject)

 public:
  AO_UM() = default;
  AO_UM(const AO_UM& src) : ZKObject() { Copy(src); }
  AO_UM(AO_UM&& src) noexcept : ZKObject() { take_block(src); }
  // n default-constructed elements in a block of room n; element i := values[i].
  AO_UM(int n, const TYPE* values) : ZKObject() {
    AO_UM::SetSize(n, -1);
    if (values != nullptr) assign_from(values, n);
  }
  ~AO_UM() override { release_all(); }

  AO_UM& operator=(const AO_UM& src) {
    Copy(src);
    return *this;
  }
  AO_UM& operator=(AO_UM&& src) {
    if (&src != this) {
      release_all();
      take_block(src);
    }
    return *this;
  }
  using ZKObject::operator=;

  // Storage.
  virtual void SetSize(int nNewSize, int nGrowBy = -1);
  virtual void FreeExtra();
  // Room for n elements without changing the size or the grow-by: a caller that knows
  // how many elements will follow fills them without a reallocation per growth step.
  void reserve(int n);
  void SoftSetSize(int nNewSize) {
    if (nNewSize < m_nSize)
      RemoveAtC(nNewSize, m_nSize - nNewSize);
    else if (nNewSize > m_nSize)
      SetSize(nNewSize, -1);
  }
  void RemoveAll() { SetSize(0, -1); }
  void SoftRemoveAll() { RemoveAtC(0, m_nSize); }
  void SetFill(TYPE value) {
    for (int i = 0; i < m_nSize; ++i) m_pData[i] = value;
  }
  void Serialize(CArchive& ar) override;

  int GetSize() const { return m_nSize; }
  int size() const { return m_nSize; }
  int GetMaxSize() const { return m_nMaxSize; }
  TYPE* GetData() { return m_pData; }
  const TYPE* GetData() const { return m_pData; }

  // Access without growth.
  TYPE& GetAtC(int i) { return m_pData[i]; }
  const TYPE& GetAtC(int i) const { return m_pData[i]; }
  TYPE& GetAtF(int i) { return m_pData[i - 1]; }
  const TYPE& GetAtF(int i) const { return m_pData[i - 1]; }
  TYPE& ElementAtC(int i) { return m_pData[i]; }
  TYPE& ElementAtF(int i) { return m_pData[i - 1]; }
  TYPE& operator[](int i) { return m_pData[i]; }
  const TYPE& operator[](int i) const { return m_pData[i]; }
  TYPE& operator()(int i) { return m_pData[i - 1]; }
  const TYPE& operator()(int i) const { return m_pData[i - 1]; }
  void SetAtC(int i, ARG_TYPE element) { m_pData[i] = element; }
  void SetAtF(int i, ARG_TYPE element) { m_pData[i - 1] = element; }

  // Access with growth. The element passed must not live in this array.
  void SetAtGrowC(int i, ARG_TYPE element) {
    if (i >= m_nSize) SetSize(i + 1, -1);
    m_pData[i] = element;
  }
  void SetAtGrowF(int i, ARG_TYPE element) { SetAtGrowC(i - 1, element); }
  TYPE& GetAtGrowC(int i) {
    if (m_nSize <= i) SetSize(i + 1, -1);
    return m_pData[i];
  }
  TYPE& GetAtGrowF(int i) {
    if (m_nSize < i) SetSize(i, -1);
    return m_pData[i - 1];
  }
  TYPE& GetAtAdd() {
    SetSize(m_nSize + 1, -1);
    return m_pData[m_nSize - 1];
  }
  int AddC(ARG_TYPE element) {
    const int n = m_nSize;
    SetAtGrowC(n, element);
    return n;
  }
  int AddF(ARG_TYPE element) { return AddC(element) + 1; }

  // Insertion and removal.
  void InsertAtC(int i, ARG_TYPE element, int nCount = 1) { insert_at(i, &element, nCount); }
  void InsertAtF(int i, ARG_TYPE element, int nCount = 1) { insert_at(i - 1, &element, nCount); }
  void InsertDefaultAtC(int i, int nCount = 1) { insert_at(i, nullptr, nCount); }
  void InsertDefaultAtF(int i, int nCount = 1) { insert_at(i - 1, nullptr, nCount); }
  void InsertAtC(int i, AO_UM* pNewArray);
  void InsertAtF(int i, AO_UM* pNewArray) { InsertAtC(i - 1, pNewArray); }
  void RemoveAtC(int i, int nCount = 1);
  void RemoveAtF(int i, int nCount = 1) { RemoveAtC(i - 1, nCount); }

  // Whole arrays (the source is another array).
  int AppendC(const AO_UM& src) {
    const int n = m_nSize;
    // Counted before the growth: the source may be this array.
    const int c = src.m_nSize;
    SetSize(n + c, -1);
    assign_directed(m_pData + n, src.m_pData, c);
    return n;
  }
  int AppendF(const AO_UM& src) { return AppendC(src) + 1; }
  void Copy(const AO_UM& src) {
    SetSize(src.m_nSize, -1);
    assign_directed(m_pData, src.m_pData, src.m_nSize);
  }

  int GetUpperBoundC() const { return m_nSize - 1; }
  int GetUpperBoundF() const { return m_nSize; }

  // Iteration: plain element pointers.
  TYPE* begin() { return m_pData; }
  TYPE* end() { return m_pData + m_nSize; }
  const TYPE* begin() const { return m_pData; }
  const TYPE* end() const { return m_pData + m_nSize; }
  TYPE* rbegin() { return m_pData + m_nSize - 1; }
  TYPE* rend() { return m_pData - 1; }
  const TYPE* rbegin() const { return m_pData + m_nSize - 1; }
  const TYPE* rend() const { return m_pData - 1; }
  const TYPE* cbegin() const { return m_pData; }
  const TYPE* cend() const { return m_pData + m_nSize; }
  const TYPE* crbegin() const { return m_pData + m_nSize - 1; }
  const TYPE* crend() const { return m_pData - 1; }

 protected:
  // Element 0, null without a block; 1-based element i is m_pData[i - 1] (no second
  // pointer: arrays of objects are members of objects held by the million).
  TYPE* m_pData = nullptr;
  int m_nSize = 0;
  int m_nMaxSize = 0;
  int m_nGrowBy = 0;

 private:
  static bool pooled(int n) {
    const std::size_t bytes = sizeof(TYPE) * std::size_t(n);
    return bytes != 0 && bytes <= zk_array_block_pool<TYPE>::largest;
  }
  static TYPE* allocate_block(int n);
  // p was allocated for room n.
  static void free_block(TYPE* p, int n) {
    if (p == nullptr) return;
    if (pooled(n))
      zk_array_block_pool<TYPE>::give_back(p);
    else
      ::operator delete[](static_cast<void*>(p));
  }
  static void relocate(TYPE* to, const TYPE* from, int n) {
    if (n > 0) std::memmove(static_cast<void*>(to), static_cast<const void*>(from), sizeof(TYPE) * std::size_t(n));
  }
  // Zero-fills and default-constructs [from, to) of the block in index order; when a
  // constructor throws, the ones already built are destroyed again.
  void construct_range(int from, int to);
  void destroy_range(int from, int to) {
    for (int i = to - 1; i >= from; --i) m_pData[i].~TYPE();
  }
  void set_block(TYPE* p, int nMax) {
    m_pData = p;
    m_nMaxSize = nMax;
  }
  void release_all() {
    if (m_pData != nullptr) {
      destroy_range(0, m_nSize);
      free_block(m_pData, m_nMaxSize);
    }
    set_block(nullptr, 0);
    m_nSize = 0;
  }
  void take_block(AO_UM& src) {
    m_pData = src.m_pData;
    m_nSize = src.m_nSize;
    m_nMaxSize = src.m_nMaxSize;
    m_nGrowBy = 0;
    src.m_pData = nullptr;
    src.m_nSize = src.m_nMaxSize = 0;
  }
  void assign_from(const TYPE* values, int n) { assign_directed(m_pData, values, n); }
  // Assigns n elements: upward when the target lies below the source, downward when
  // above, not at all when both are the same slots.
  static void assign_directed(TYPE* to, const TYPE* from, int n) {
    if (n <= 0 || to == from) return;
    if (to < from) {
      for (int i = 0; i < n; ++i) to[i] = from[i];
    } else {
      for (int i = n - 1; i >= 0; --i) to[i] = from[i];
    }
  }
  void insert_at(int i, const TYPE* element, int nCount);
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE>), (AO_UM<TYPE, ARG_TYPE>), AO_UM, ZKObject,
                             1, "ZKArrayObjectUM<TYPE, ARG_TYPE>::classZKArrayObjectUM")

// An array takes at least its two-byte count.
template <class TYPE, class ARG_TYPE>
constexpr unsigned long long zk_archive_least_bytes(const AO_UM<TYPE, ARG_TYPE>*) {
  return 2;
}

template <class TYPE, class ARG_TYPE>
TYPE* AO_UM<TYPE, ARG_TYPE>::allocate_block(int n) {
  void* p = pooled(n) ? zk_array_block_pool<TYPE>::take(sizeof(TYPE) * std::size_t(n))
                      : ::operator new[](sizeof(TYPE) * std::size_t(n), std::nothrow);
  if (p == nullptr) throw_zk(ZKAllocExc, 401);
  return static_cast<TYPE*>(p);
}

template <class TYPE, class ARG_TYPE>
void AO_UM<TYPE, ARG_TYPE>::construct_range(int from, int to) {
  if constexpr (zk_array_construction<TYPE>::batched) {
    if (to > from) {
      std::memset(static_cast<void*>(m_pData + from), 0, sizeof(TYPE) * std::size_t(to - from));
      zk_array_construction<TYPE>::construct(m_pData + from, to - from);
    }
    return;
  }
  int i = from;
  try {
    for (; i < to; ++i) {
      std::memset(static_cast<void*>(m_pData + i), 0, sizeof(TYPE));
      ::new (static_cast<void*>(m_pData + i)) TYPE;
    }
  } catch (...) {
    destroy_range(from, i);
    throw;
  }
}

template <class TYPE, class ARG_TYPE>
void AO_UM<TYPE, ARG_TYPE>::SetSize(int nNewSize, int nGrowBy) {
  if (nGrowBy != -1) m_nGrowBy = nGrowBy;
  if (nNewSize <= 0) {
    release_all();
    return;
  }
  if (m_pData == nullptr) {
    const int nMax = m_nGrowBy > nNewSize ? m_nGrowBy : nNewSize;
    set_block(allocate_block(nMax), nMax);
    try {
      construct_range(0, nNewSize);
    } catch (...) {
      free_block(m_pData, m_nMaxSize);
      set_block(nullptr, 0);
      throw;
    }
  } else if (nNewSize > m_nMaxSize) {
    int step = m_nGrowBy;
    if (step == 0) {
      step = m_nSize / 8;
      step = step < 4 ? 4 : (step > 1024 ? 1024 : step);
    }
    const int nMax = nNewSize > m_nMaxSize + step ? nNewSize : m_nMaxSize + step;
    TYPE* p = allocate_block(nMax);
    relocate(p, m_pData, m_nSize);
    free_block(m_pData, m_nMaxSize);
    set_block(p, nMax);
    construct_range(m_nSize, nNewSize);
  } else if (nNewSize > m_nSize) {
    construct_range(m_nSize, nNewSize);
  } else {
    destroy_range(nNewSize, m_nSize);
  }
  m_nSize = nNewSize;
}

template <class TYPE, class ARG_TYPE>
void AO_UM<TYPE, ARG_TYPE>::reserve(int n) {
  if (n <= m_nMaxSize) return;
  TYPE* p = allocate_block(n);
  relocate(p, m_pData, m_nSize);
  free_block(m_pData, m_nMaxSize);
  set_block(p, n);
}

template <class TYPE, class ARG_TYPE>
void AO_UM<TYPE, ARG_TYPE>::FreeExtra() {
  if (m_nSize == m_nMaxSize) return;
  TYPE* p = nullptr;
  if (m_nSize > 0) {
    p = allocate_block(m_nSize);
    relocate(p, m_pData, m_nSize);
  }
  free_block(m_pData, m_nMaxSize);
  set_block(p, m_nSize);
}

template <class TYPE, class ARG_TYPE>
void AO_UM<TYPE, ARG_TYPE>::insert_at(int i, const TYPE* element, int nCount) {
  const int old = m_nSize;
  if (i < old) {
    SetSize(old + nCount, -1);
    if (nCount > 0) {
      void* buffer = ::operator new[](sizeof(TYPE) * std::size_t(nCount), std::nothrow);
      if (buffer == nullptr) throw_zk(ZKAllocExc, 401);
      TYPE* tmp = static_cast<TYPE*>(buffer);
      relocate(tmp, m_pData + old, nCount);
      relocate(m_pData + i + nCount, m_pData + i, old - i);
      relocate(m_pData + i, tmp, nCount);
      ::operator delete[](buffer);
    }
  } else {
    SetSize(i + nCount, -1);
  }
  if (element != nullptr)
    for (int k = 0; k < nCount; ++k) m_pData[i + k] = *element;
}

template <class TYPE, class ARG_TYPE>
void AO_UM<TYPE, ARG_TYPE>::InsertAtC(int i, AO_UM* pNewArray) {
  if (pNewArray == nullptr || pNewArray->GetSize() <= 0) return;
  if (pNewArray == this) {
    // The insertion moves this array's own elements: insert a copy.
    AO_UM copy;
    copy.Copy(*this);
    InsertAtC(i, &copy);
    return;
  }
  InsertAtC(i, pNewArray->GetAtC(0), pNewArray->GetSize());
  for (int k = 0; k < pNewArray->GetSize(); ++k) m_pData[i + k] = pNewArray->GetAtC(k);
}

template <class TYPE, class ARG_TYPE>
void AO_UM<TYPE, ARG_TYPE>::RemoveAtC(int i, int nCount) {
  if (nCount <= 0) return;
  destroy_range(i, i + nCount);
  relocate(m_pData + i, m_pData + i + nCount, m_nSize - i - nCount);
  m_nSize -= nCount;
}

template <class TYPE, class ARG_TYPE>
void AO_UM<TYPE, ARG_TYPE>::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount(DWORD_PTR(m_nSize));
    for (int i = 0; i < m_nSize; ++i) {
      if constexpr (std::is_same_v<TYPE, CString>)
        ar << m_pData[i];
      else
        m_pData[i].Serialize(ar);
    }
  } else {
    const int n = zk_read_archive_count(ar, zk_archive_element_bytes<TYPE>::value, __FILE__, __LINE__);
    SetSize(n, -1);
    for (int i = 0; i < n; ++i) {
      if constexpr (std::is_same_v<TYPE, CString>)
        ar >> m_pData[i];
      else
        m_pData[i].Serialize(ar);
    }
  }
}
