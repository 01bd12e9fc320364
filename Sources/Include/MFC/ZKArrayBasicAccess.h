// The element access both basic arrays of plain values offer, AB_UM over int positions
// and LAB_UM over unsigned 64-bit positions: sizes, reading and writing, growing access,
// the C (0-based) and F (1-based) forms, removal and plain-pointer iteration. ARRAY is
// the array class; every size change goes through its (virtual) SetSize, and its own
// InsertAt and Append do the insertions.
#pragma once

#include <cstring>

namespace zk_array_detail {

template <class ARRAY, class TYPE, class ARG_TYPE, class INDEX>
class basic_array_access {
 public:
  // ---- size and storage ----
  void SoftSetSize(INDEX nNewSize) {
    if (nNewSize < m_nSize)
      RemoveAt(nNewSize, m_nSize - nNewSize);
    else if (nNewSize > m_nSize)
      self().SetSize(nNewSize, -1);
  }
  void SetSizeAndZero(INDEX nNewSize, int nGrowBy) { SetSizeAndFill(nNewSize, 0, nGrowBy); }
  void SetSizeAndFill(INDEX nNewSize, unsigned char fill, int nGrowBy) {
    const INDEX old = m_nSize;
    self().SetSize(nNewSize, nGrowBy);
    if (nNewSize > old) std::memset(static_cast<void*>(m_pData + old), fill, (nNewSize - old) * sizeof(TYPE));
  }
  void RemoveAll() { self().SetSize(0, -1); }
  void SoftRemoveAll() { RemoveAt(0, m_nSize); }
  void Zero() {
    if (m_nSize > 0) std::memset(static_cast<void*>(m_pData), 0, m_nSize * sizeof(TYPE));
  }

  INDEX GetSize() const { return m_nSize; }
  INDEX size() const { return m_nSize; }
  INDEX GetMaxSize() const { return m_nMaxSize; }
  const TYPE* GetData() const { return m_pData; }
  TYPE* GetData() { return m_pData; }

  // ---- reading and writing ----
  const TYPE& GetAt(INDEX i) const { return m_pData[i]; }
  TYPE& GetAt(INDEX i) { return m_pData[i]; }
  const TYPE& GetAtC(INDEX i) const { return m_pData[i]; }
  TYPE& GetAtC(INDEX i) { return m_pData[i]; }
  const TYPE& GetAtF(INDEX i) const { return m_pData_1[i]; }
  TYPE& GetAtF(INDEX i) { return m_pData_1[i]; }
  TYPE& ElementAt(INDEX i) { return m_pData[i]; }
  TYPE& ElementAtC(INDEX i) { return m_pData[i]; }
  TYPE& ElementAtF(INDEX i) { return m_pData_1[i]; }
  const TYPE& operator[](INDEX i) const { return m_pData[i]; }
  TYPE& operator[](INDEX i) { return m_pData[i]; }
  const TYPE& operator()(INDEX i) const { return m_pData_1[i]; }
  TYPE& operator()(INDEX i) { return m_pData_1[i]; }

  void SetAt(INDEX i, ARG_TYPE e) { m_pData[i] = e; }
  void SetAtC(INDEX i, ARG_TYPE e) { m_pData[i] = e; }
  void SetAtF(INDEX i, ARG_TYPE e) { m_pData_1[i] = e; }

  // ---- growing access ----
  // The element is taken by value before the growth, so an element of this array may be passed.
  void SetAtGrow(INDEX i, ARG_TYPE e) {
    if (i >= m_nSize) self().SetSize(i + 1, -1);
    m_pData[i] = e;
  }
  void SetAtGrowC(INDEX i, ARG_TYPE e) { SetAtGrow(i, e); }
  void SetAtGrowF(INDEX i, ARG_TYPE e) { SetAtGrow(i - 1, e); }
  TYPE& GetAtGrowC(INDEX i) {
    if (m_nSize <= i) self().SetSize(i + 1, -1);
    return m_pData[i];
  }
  TYPE& GetAtGrowF(INDEX i) {
    if (m_nSize < i) self().SetSize(i, -1);
    return m_pData_1[i];
  }
  TYPE& GetAtGrowAndZeroC(INDEX i) {
    if (m_nSize <= i) SetSizeAndZero(i + 1, -1);
    return m_pData[i];
  }
  TYPE& GetAtGrowAndZeroF(INDEX i) {
    if (m_nSize < i) SetSizeAndZero(i, -1);
    return m_pData_1[i];
  }
  TYPE& GetAtAdd() {
    self().SetSize(m_nSize + 1, -1);
    return m_pData_1[m_nSize];
  }
  INDEX Add(ARG_TYPE e) {
    const INDEX n = m_nSize;
    SetAtGrow(n, e);
    return n;
  }
  INDEX AddC(ARG_TYPE e) { return Add(e); }
  INDEX AddF(ARG_TYPE e) { return Add(e) + 1; }

  // ---- insertion and removal ----
  void InsertAtC(INDEX i, ARG_TYPE e, INDEX nCount = 1) { self().InsertAt(i, e, nCount); }
  void InsertAtF(INDEX i, ARG_TYPE e, INDEX nCount = 1) { self().InsertAt(i - 1, e, nCount); }
  void InsertAtC(INDEX i, const ARRAY* src) { self().InsertAt(i, src); }
  void InsertAtF(INDEX i, const ARRAY* src) { self().InsertAt(i - 1, src); }
  void RemoveAt(INDEX i, INDEX nCount = 1) {
    const INDEX m = m_nSize - i - nCount;
    if (m != 0) std::memmove(static_cast<void*>(m_pData + i), m_pData + i + nCount, m * sizeof(TYPE));
    m_nSize -= nCount;
  }
  void RemoveAtC(INDEX i, INDEX nCount = 1) { RemoveAt(i, nCount); }
  void RemoveAtF(INDEX i, INDEX nCount = 1) { RemoveAt(i - 1, nCount); }

  // ---- whole-array operations ----
  INDEX AppendC(const ARRAY& src) { return self().Append(src); }
  INDEX AppendF(const ARRAY& src) { return self().Append(src) + 1; }

  INDEX GetUpperBound() const { return m_nSize - 1; }
  INDEX GetUpperBoundC() const { return m_nSize - 1; }
  INDEX GetUpperBoundF() const { return m_nSize; }

  // ---- iteration: plain element pointers ----
  TYPE* begin() { return m_pData; }
  const TYPE* begin() const { return m_pData; }
  TYPE* end() { return m_pData + m_nSize; }
  const TYPE* end() const { return m_pData + m_nSize; }
  TYPE* rbegin() { return m_pData_1 + m_nSize; }
  const TYPE* rbegin() const { return m_pData_1 + m_nSize; }
  TYPE* rend() { return m_pData_1; }
  const TYPE* rend() const { return m_pData_1; }
  const TYPE* cbegin() const { return m_pData; }
  const TYPE* cend() const { return m_pData + m_nSize; }
  const TYPE* crbegin() const { return m_pData_1 + m_nSize; }
  const TYPE* crend() const { return m_pData_1; }

 protected:
  TYPE* m_pData = nullptr;    // element 0; null without a block
  TYPE* m_pData_1 = nullptr;  // m_pData - 1: 1-based element i is m_pData_1[i]
  INDEX m_nSize = 0;
  INDEX m_nMaxSize = 0;

 private:
  ARRAY& self() { return static_cast<ARRAY&>(*this); }
};

}  // namespace zk_array_detail
