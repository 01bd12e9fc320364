// The class library's narrow string: one pointer to a reference-counted, copy-on-write
// block. Containers move elements as raw bytes, so the object holds nothing but that
// pointer and stays valid when memcpy'd to new storage (the old storage is then dropped
// without running the destructor).
#pragma once

#include <cstdarg>

#include "ClassLib/Types.h"

class CString {
 public:
  CString() noexcept;
  CString(const CString& stringSrc) noexcept;
  CString(CString&& stringSrc) noexcept;
  CString(LPCTSTR lpsz);
  CString(const unsigned char* lpsz);
  CString(LPCTSTR lpch, int nLength);
  CString(char ch, int nRepeat = 1);
  ~CString();

  CString& operator=(const CString& stringSrc) noexcept;
  CString& operator=(CString&& stringSrc) noexcept;
  CString& operator=(LPCTSTR lpsz);
  CString& operator=(const unsigned char* lpsz);
  CString& operator=(char ch);

  CString& operator+=(const CString& string);
  CString& operator+=(LPCTSTR lpsz);
  CString& operator+=(char ch);

  // Length and contents.
  int GetLength() const noexcept;
  int GetAllocLength() const noexcept;
  BOOL IsEmpty() const noexcept;
  void Empty();
  char GetAt(int nIndex) const;
  void SetAt(int nIndex, char ch);
  char operator[](int nIndex) const;
  operator LPCTSTR() const noexcept { return m_pszData; }
  LPCTSTR GetString() const noexcept { return m_pszData; }
  void SetString(LPCTSTR lpsz);
  void SetString(LPCTSTR lpch, int nLength);
  void Append(LPCTSTR lpsz);
  void Append(LPCTSTR lpch, int nLength);
  void Append(const CString& str);
  void AppendChar(char ch);
  void Truncate(int nNewLength);

  // printf-style formatting.
  void Format(LPCTSTR lpszFormat, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(LPCTSTR lpszFormat, va_list args) __attribute__((format(printf, 2, 0)));
  void AppendFormat(LPCTSTR lpszFormat, ...) __attribute__((format(printf, 2, 3)));
  void AppendFormatV(LPCTSTR lpszFormat, va_list args) __attribute__((format(printf, 2, 0)));

  // Searching; results are 0-based indexes or -1.
  int Find(char ch, int nStart = 0) const;
  int Find(LPCTSTR lpszSub, int nStart = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(LPCTSTR lpszCharSet) const;

  // Extraction.
  CString Mid(int nFirst) const;
  CString Mid(int nFirst, int nCount) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(LPCTSTR lpszCharSet) const;
  CString SpanExcluding(LPCTSTR lpszCharSet) const;
  CString Tokenize(LPCTSTR pszTokens, int& iStart) const;

  // Changes in place.
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  CString& Trim();
  CString& Trim(char chTarget);
  CString& Trim(LPCTSTR pszTargets);
  CString& TrimLeft();
  CString& TrimLeft(char chTarget);
  CString& TrimLeft(LPCTSTR pszTargets);
  CString& TrimRight();
  CString& TrimRight(char chTarget);
  CString& TrimRight(LPCTSTR pszTargets);
  int Replace(char chOld, char chNew);
  int Replace(LPCTSTR lpszOld, LPCTSTR lpszNew);
  int Remove(char chRemove);
  int Insert(int nIndex, char ch);
  int Insert(int nIndex, LPCTSTR pstr);
  int Delete(int nIndex, int nCount = 1);

  // Comparison: <0, 0, >0.
  int Compare(LPCTSTR lpsz) const;
  int CompareNoCase(LPCTSTR lpsz) const;
  int Collate(LPCTSTR lpsz) const;
  int CollateNoCase(LPCTSTR lpsz) const;

  // Direct buffer access: GetBuffer gives a private, writable buffer of at least
  // nMinBufLength characters plus a terminator; ReleaseBuffer(-1) takes the length
  // from the terminator.
  LPTSTR GetBuffer();
  LPTSTR GetBuffer(int nMinBufLength);
  LPTSTR GetBufferSetLength(int nNewLength);
  void ReleaseBuffer(int nNewLength = -1);
  void ReleaseBufferSetLength(int nNewLength);
  void Preallocate(int nLength);
  void FreeExtra();
  LPTSTR LockBuffer();
  void UnlockBuffer();

  // Text with that number from the calling module's string table (see CWinApp.h).
  __attribute__((visibility("hidden"))) inline BOOL LoadString(UINT nID);

 private:
  LPTSTR m_pszData;  // characters of the block; the block header precedes them
};

typedef CString CStringA;

CString operator+(const CString& string1, const CString& string2);
CString operator+(const CString& string, LPCTSTR lpsz);
CString operator+(LPCTSTR lpsz, const CString& string);
CString operator+(const CString& string, char ch);
CString operator+(char ch, const CString& string);

inline bool operator==(const CString& s1, const CString& s2) { return s1.GetLength() == s2.GetLength() && s1.Compare(s2) == 0; }
inline bool operator==(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) == 0; }
inline bool operator==(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) == 0; }
inline bool operator!=(const CString& s1, const CString& s2) { return !(s1 == s2); }
inline bool operator!=(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) != 0; }
inline bool operator!=(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) != 0; }
inline bool operator<(const CString& s1, const CString& s2) { return s1.Compare(s2) < 0; }
inline bool operator<(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) < 0; }
inline bool operator<(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) > 0; }
inline bool operator>(const CString& s1, const CString& s2) { return s1.Compare(s2) > 0; }
inline bool operator>(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) > 0; }
inline bool operator>(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) < 0; }
inline bool operator<=(const CString& s1, const CString& s2) { return s1.Compare(s2) <= 0; }
inline bool operator<=(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) <= 0; }
inline bool operator<=(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) >= 0; }
inline bool operator>=(const CString& s1, const CString& s2) { return s1.Compare(s2) >= 0; }
inline bool operator>=(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) >= 0; }
inline bool operator>=(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) <= 0; }

// Loads string-table text nID of the calling module into lpszBuf (at most nMaxBuf-1
// characters and a terminator); returns the number of characters, 0 when absent.
__attribute__((visibility("hidden"))) inline int AfxLoadString(UINT nID, LPTSTR lpszBuf, UINT nMaxBuf = 256);

// Replaces %1..%9 (and %A.. for 10 and up) in lpszFormat by the given texts; a
// placeholder without a text becomes '?'.
void AfxFormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString);
__attribute__((visibility("hidden"))) inline void AfxFormatStrings(CString& rString, UINT nIDS, LPCTSTR const* rglpsz, int nString);
__attribute__((visibility("hidden"))) inline void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1);
__attribute__((visibility("hidden"))) inline void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2);

// Definitions of the module-bound inline functions live with the module state.
#include "ClassLib/ModuleState.h"
