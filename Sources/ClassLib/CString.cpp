// Reference-counted, copy-on-write narrow string.
#include "ClassLib/CString.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "ClassLib/CException.h"

namespace {

// Block header; the characters and their terminator follow it.
struct CStringData {
  int nRefs;        // owners; the shared empty block never counts
  int nDataLength;  // characters in use
  int nAllocLength; // room for characters, terminator not counted
  char* data() { return reinterpret_cast<char*>(this + 1); }
};

// One static block stands for the empty strings that own no memory. The terminator must follow the
// header directly, because data() points just past the header.
struct NilBlock {
  CStringData header;
  char terminator[8];
};
NilBlock g_nil = {{1, 0, 0}, {0}};

char* NilData() { return g_nil.header.data(); }

// Only valid for a pointer to the first character of a block, since it steps back over one header.
CStringData* HeaderOf(const char* psz) {
  return reinterpret_cast<CStringData*>(const_cast<char*>(psz)) - 1;
}

// Tests the address, not the length: an allocated block may also hold zero characters, for
// instance after Preallocate on an empty string.
bool IsNil(const char* psz) { return psz == NilData(); }

// A new block with one owner and room for nAlloc characters; length set to nLength.
char* AllocBlock(int nLength, int nAlloc) {
  if (nLength < 0 || nAlloc < nLength) AfxThrowInvalidArgException();
  // Callers that ask for no room get the shared empty block, which they must not write to.
  if (nAlloc == 0) return NilData();
  // Round the room up so that appending one character at a time does not realloc each time.
  long long nRoom = nAlloc < 64 ? ((nAlloc + 15) & ~15) : (nAlloc + (nAlloc >> 1));
  if (nRoom > INT_MAX - 64) nRoom = nAlloc;
  // One byte more than nRoom holds the terminator. A request for 5 characters rounds to 16 and
  // takes 17 bytes after the header; 64 rounds to 96.
  auto* pData = static_cast<CStringData*>(std::malloc(sizeof(CStringData) + (size_t)nRoom + 1));
  if (pData == nullptr) AfxThrowMemoryException();
  pData->nRefs = 1;
  pData->nDataLength = nLength;
  pData->nAllocLength = (int)nRoom;
  pData->data()[nLength] = '\0';
  return pData->data();
}

void AddRef(char* psz) {
  // Relaxed order is enough here because the caller already holds a string that keeps the block
  // alive.
  if (!IsNil(psz)) __atomic_add_fetch(&HeaderOf(psz)->nRefs, 1, __ATOMIC_RELAXED);
}

void Release(char* psz) {
  if (IsNil(psz)) return;
  CStringData* pData = HeaderOf(psz);
  // Acquire-release order makes the other owners' earlier use of the block complete before the
  // last one frees it.
  if (__atomic_sub_fetch(&pData->nRefs, 1, __ATOMIC_ACQ_REL) == 0) std::free(pData);
}

bool IsShared(const char* psz) {
  // The empty block gives false here, so code about to write in place tests IsNil as well.
  return !IsNil(psz) && __atomic_load_n(&HeaderOf(psz)->nRefs, __ATOMIC_ACQUIRE) > 1;
}

int SafeLength(LPCTSTR lpsz) {
  if (lpsz == nullptr) return 0;
  size_t n = std::strlen(lpsz);
  if (n > (size_t)INT_MAX) AfxThrowInvalidArgException();
  return (int)n;
}

// isspace is undefined for negative values other than EOF, so where char is signed the value must
// first become unsigned.
bool IsWhite(char ch) { return std::isspace((unsigned char)ch) != 0; }

}  // namespace

// ---------------------------------------------------------------------------------
// Ownership helpers (private to this file through the member pointer).

namespace {
// Gives *ppsz a private block with room for at least nMinAlloc characters, keeping
// the first nKeep characters.
void PrepareWrite(char*& psz, int nMinAlloc, int nKeep) {
  if (nMinAlloc < 0) AfxThrowInvalidArgException();
  int nOldLength = HeaderOf(psz)->nDataLength;
  if (nKeep > nOldLength) nKeep = nOldLength;
  // The block is reused only when it has one owner and enough room. The length is left for the
  // caller to set.
  if (!IsNil(psz) && !IsShared(psz) && HeaderOf(psz)->nAllocLength >= nMinAlloc) return;
  if (IsNil(psz) && nMinAlloc == 0) return;
  int nAlloc = nMinAlloc > nKeep ? nMinAlloc : nKeep;
  char* pNew = AllocBlock(nKeep, nAlloc);
  if (!IsNil(pNew)) std::memcpy(pNew, psz, (size_t)nKeep);
  // Released last because it is the source of the copy; if AllocBlock throws, psz still holds its
  // old block.
  Release(psz);
  psz = pNew;
}

void SetLengthOf(char* psz, int nLength) {
  // The empty block is common to many strings, so its length and terminator stay untouched.
  if (IsNil(psz)) return;
  HeaderOf(psz)->nDataLength = nLength;
  psz[nLength] = '\0';
}
}  // namespace

CString::CString() noexcept : m_pszData(NilData()) {}

// Copies share the block; the text is duplicated when one of the owners is changed.
CString::CString(const CString& stringSrc) noexcept : m_pszData(stringSrc.m_pszData) { AddRef(m_pszData); }

// The source goes back to the empty block, so its destructor does not release the block taken
// over.
CString::CString(CString&& stringSrc) noexcept : m_pszData(stringSrc.m_pszData) { stringSrc.m_pszData = NilData(); }

CString::CString(LPCTSTR lpsz) : m_pszData(NilData()) { SetString(lpsz); }

CString::CString(const unsigned char* lpsz) : m_pszData(NilData()) { SetString(reinterpret_cast<LPCTSTR>(lpsz)); }

CString::CString(LPCTSTR lpch, int nLength) : m_pszData(NilData()) { SetString(lpch, nLength); }

CString::CString(char ch, int nRepeat) : m_pszData(NilData()) {
  if (nRepeat < 0) nRepeat = 0;
  if (nRepeat == 0) return;
  m_pszData = AllocBlock(nRepeat, nRepeat);
  std::memset(m_pszData, ch, (size_t)nRepeat);
}

CString::~CString() { Release(m_pszData); }

CString& CString::operator=(const CString& stringSrc) noexcept {
  char* pOld = m_pszData;
  m_pszData = stringSrc.m_pszData;
  // The new block gains its reference before the old one is released; in the other order,
  // self-assignment could free the text.
  AddRef(m_pszData);
  Release(pOld);
  return *this;
}

CString& CString::operator=(CString&& stringSrc) noexcept {
  // Moving a string onto itself would otherwise release the text and leave it empty.
  if (this != &stringSrc) {
    Release(m_pszData);
    m_pszData = stringSrc.m_pszData;
    stringSrc.m_pszData = NilData();
  }
  return *this;
}

CString& CString::operator=(LPCTSTR lpsz) {
  SetString(lpsz);
  return *this;
}

CString& CString::operator=(const unsigned char* lpsz) {
  SetString(reinterpret_cast<LPCTSTR>(lpsz));
  return *this;
}

CString& CString::operator=(char ch) {
  SetString(&ch, 1);
  return *this;
}

CString& CString::operator+=(const CString& string) {
  Append(string);
  return *this;
}

CString& CString::operator+=(LPCTSTR lpsz) {
  Append(lpsz);
  return *this;
}

CString& CString::operator+=(char ch) {
  AppendChar(ch);
  return *this;
}

int CString::GetLength() const noexcept { return HeaderOf(m_pszData)->nDataLength; }

int CString::GetAllocLength() const noexcept { return HeaderOf(m_pszData)->nAllocLength; }

BOOL CString::IsEmpty() const noexcept { return GetLength() == 0; }

void CString::Empty() {
  Release(m_pszData);
  m_pszData = NilData();
}

char CString::GetAt(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetLength()) AfxThrowInvalidArgException();
  return m_pszData[nIndex];
}

void CString::SetAt(int nIndex, char ch) {
  if (nIndex < 0 || nIndex >= GetLength()) AfxThrowInvalidArgException();
  // Gives this string its own block first, so that others sharing the text do not see the change.
  PrepareWrite(m_pszData, GetLength(), GetLength());
  m_pszData[nIndex] = ch;
}

char CString::operator[](int nIndex) const { return GetAt(nIndex); }

void CString::SetString(LPCTSTR lpsz) { SetString(lpsz, SafeLength(lpsz)); }

void CString::SetString(LPCTSTR lpch, int nLength) {
  if (nLength < 0) AfxThrowInvalidArgException();
  if (nLength == 0 || lpch == nullptr) {
    Empty();
    return;
  }
  // The source may lie inside our own block: copy before releasing it.
  char* pNew = AllocBlock(nLength, nLength);
  std::memcpy(pNew, lpch, (size_t)nLength);
  Release(m_pszData);
  m_pszData = pNew;
}

void CString::Append(LPCTSTR lpch, int nLength) {
  if (nLength < 0) AfxThrowInvalidArgException();
  if (nLength == 0 || lpch == nullptr) return;
  int nOld = GetLength();
  // Written as a subtraction because nOld + nLength could overflow int before it was compared.
  if (nLength > INT_MAX - nOld) AfxThrowMemoryException();
  int nNew = nOld + nLength;
  // Growing 14 characters by 5 in a block with room for 16 takes the other branch: 19 characters
  // get a new block with room for 32.
  if (!IsNil(m_pszData) && !IsShared(m_pszData) && HeaderOf(m_pszData)->nAllocLength >= nNew) {
    std::memmove(m_pszData + nOld, lpch, (size_t)nLength);
  } else {
    char* pNew = AllocBlock(nNew, nNew);
    std::memcpy(pNew, m_pszData, (size_t)nOld);
    std::memcpy(pNew + nOld, lpch, (size_t)nLength);
    // The old block goes last, because lpch may point into it.
    Release(m_pszData);
    m_pszData = pNew;
  }
  SetLengthOf(m_pszData, nNew);
}

void CString::Append(LPCTSTR lpsz) { Append(lpsz, SafeLength(lpsz)); }

void CString::Append(const CString& str) {
  // When str is *this, the second reference makes the block count as shared, so Append copies into
  // a new block instead of writing over its source.
  CString keep(str);  // str may be *this
  Append(keep.m_pszData, keep.GetLength());
}

void CString::AppendChar(char ch) { Append(&ch, 1); }

void CString::Truncate(int nNewLength) {
  if (nNewLength < 0 || nNewLength > GetLength()) AfxThrowInvalidArgException();
  if (nNewLength == GetLength()) return;
  if (nNewLength == 0) {
    Empty();
    return;
  }
  // A shared block is replaced by a private one holding just the kept characters; a sole owner
  // keeps its room.
  PrepareWrite(m_pszData, nNewLength, nNewLength);
  SetLengthOf(m_pszData, nNewLength);
}

// ---------------------------------------------------------------------------------
// Formatting

void CString::FormatV(LPCTSTR lpszFormat, va_list args) {
  Empty();
  AppendFormatV(lpszFormat, args);
}

void CString::Format(LPCTSTR lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  FormatV(lpszFormat, args);
  va_end(args);
}

void CString::AppendFormatV(LPCTSTR lpszFormat, va_list args) {
  if (lpszFormat == nullptr) AfxThrowInvalidArgException();
  va_list argsCopy;
  va_copy(argsCopy, args);
  // The first pass only measures. It consumes its argument list, hence the copy; args stays fresh
  // for the second pass. Adding "%d" with 1234 to "ab" measures 4 and prepares room for 6.
  int nAdd = std::vsnprintf(nullptr, 0, lpszFormat, argsCopy);
  va_end(argsCopy);
  if (nAdd < 0) AfxThrowInvalidArgException();
  if (nAdd == 0) return;
  int nOld = GetLength();
  if (nAdd > INT_MAX - nOld) AfxThrowMemoryException();
  PrepareWrite(m_pszData, nOld + nAdd, nOld);
  std::vsnprintf(m_pszData + nOld, (size_t)nAdd + 1, lpszFormat, args);
  SetLengthOf(m_pszData, nOld + nAdd);
}

void CString::AppendFormat(LPCTSTR lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  AppendFormatV(lpszFormat, args);
  va_end(args);
}

// ---------------------------------------------------------------------------------
// Searching and extraction

int CString::Find(char ch, int nStart) const {
  int nLength = GetLength();
  if (nStart < 0) nStart = 0;
  if (nStart >= nLength) return -1;
  const void* p = std::memchr(m_pszData + nStart, ch, (size_t)(nLength - nStart));
  return p == nullptr ? -1 : (int)(static_cast<const char*>(p) - m_pszData);
}

int CString::Find(LPCTSTR lpszSub, int nStart) const {
  if (lpszSub == nullptr) return -1;
  int nLength = GetLength();
  if (nStart < 0) nStart = 0;
  // A start equal to the length is allowed, unlike in the character search, so an empty lpszSub is
  // found at the end.
  if (nStart > nLength) return -1;
  const char* p = std::strstr(m_pszData + nStart, lpszSub);
  return p == nullptr ? -1 : (int)(p - m_pszData);
}

int CString::ReverseFind(char ch) const {
  for (int i = GetLength() - 1; i >= 0; --i)
    if (m_pszData[i] == ch) return i;
  return -1;
}

int CString::FindOneOf(LPCTSTR lpszCharSet) const {
  if (lpszCharSet == nullptr) return -1;
  size_t n = std::strcspn(m_pszData, lpszCharSet);
  return m_pszData[n] == '\0' ? -1 : (int)n;
}

// A start beyond the end makes the count negative, which the other overload turns into an empty
// result.
CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength() - nFirst); }

CString CString::Mid(int nFirst, int nCount) const {
  int nLength = GetLength();
  if (nFirst < 0) nFirst = 0;
  if (nCount < 0) nCount = 0;
  if (nFirst > nLength) nFirst = nLength;
  // Mid(4, 10) on "abcdef" is cut to 2 characters and gives "ef".
  if (nCount > nLength - nFirst) nCount = nLength - nFirst;
  // The whole string is returned by sharing the block rather than copying the characters.
  if (nFirst == 0 && nCount == nLength) return *this;
  return CString(m_pszData + nFirst, nCount);
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }

CString CString::Right(int nCount) const {
  int nLength = GetLength();
  if (nCount < 0) nCount = 0;
  if (nCount > nLength) nCount = nLength;
  return Mid(nLength - nCount, nCount);
}

CString CString::SpanIncluding(LPCTSTR lpszCharSet) const {
  return Left(lpszCharSet == nullptr ? 0 : (int)std::strspn(m_pszData, lpszCharSet));
}

CString CString::SpanExcluding(LPCTSTR lpszCharSet) const {
  return Left(lpszCharSet == nullptr ? GetLength() : (int)std::strcspn(m_pszData, lpszCharSet));
}

CString CString::Tokenize(LPCTSTR pszTokens, int& iStart) const {
  if (iStart < 0) AfxThrowInvalidArgException();
  int nLength = GetLength();
  if (pszTokens == nullptr || *pszTokens == '\0') {
    if (iStart < nLength) return CString(m_pszData + iStart);
  } else if (iStart < nLength) {
    const char* pszPlace = m_pszData + iStart;
    int nIncluding = (int)std::strspn(pszPlace, pszTokens);
    if (iStart + nIncluding < nLength) {
      pszPlace += nIncluding;
      int nExcluding = (int)std::strcspn(pszPlace, pszTokens);
      int iFrom = iStart + nIncluding;
      // Steps past the token and one delimiter. With "a,,b" and ",", the first call returns "a"
      // and sets iStart to 2; the second skips the other comma, returns "b" and sets 5, beyond the
      // end, so the third ends the search.
      iStart = iFrom + nExcluding + 1;
      return Mid(iFrom, nExcluding);
    }
  }
  // Signals the end. The caller must stop on -1, since passing it back in throws.
  iStart = -1;
  return CString();
}

// ---------------------------------------------------------------------------------
// Changes in place

CString& CString::MakeUpper() {
  PrepareWrite(m_pszData, GetLength(), GetLength());
  for (int i = 0; i < GetLength(); ++i) m_pszData[i] = (char)std::toupper((unsigned char)m_pszData[i]);
  return *this;
}

CString& CString::MakeLower() {
  PrepareWrite(m_pszData, GetLength(), GetLength());
  for (int i = 0; i < GetLength(); ++i) m_pszData[i] = (char)std::tolower((unsigned char)m_pszData[i]);
  return *this;
}

CString& CString::MakeReverse() {
  PrepareWrite(m_pszData, GetLength(), GetLength());
  for (int i = 0, j = GetLength() - 1; i < j; ++i, --j) {
    char c = m_pszData[i];
    m_pszData[i] = m_pszData[j];
    m_pszData[j] = c;
  }
  return *this;
}

namespace {
template <class Pred>
void TrimImpl(CString& s, bool bLeft, bool bRight, Pred isTarget) {
  LPCTSTR p = s.GetString();
  int nLength = s.GetLength();
  int nFirst = 0, nEnd = nLength;
  if (bLeft)
    while (nFirst < nEnd && isTarget(p[nFirst])) ++nFirst;
  // The scan stops at nFirst, so a string made up entirely of targets ends with both indexes equal
  // and becomes empty.
  if (bRight)
    while (nEnd > nFirst && isTarget(p[nEnd - 1])) --nEnd;
  if (nFirst != 0 || nEnd != nLength) s = s.Mid(nFirst, nEnd - nFirst);
}
auto InSet(LPCTSTR set) {
  // strchr also finds the set's terminator, so a '\0' character must be excluded by hand. A null
  // set trims nothing.
  return [set](char ch) { return set != nullptr && ch != '\0' && std::strchr(set, ch) != nullptr; };
}
auto IsChar(char target) {
  return [target](char ch) { return ch == target; };
}
}  // namespace

CString& CString::Trim() { TrimImpl(*this, true, true, IsWhite); return *this; }
CString& CString::Trim(char chTarget) { TrimImpl(*this, true, true, IsChar(chTarget)); return *this; }
CString& CString::Trim(LPCTSTR pszTargets) { TrimImpl(*this, true, true, InSet(pszTargets)); return *this; }
CString& CString::TrimLeft() { TrimImpl(*this, true, false, IsWhite); return *this; }
CString& CString::TrimLeft(char chTarget) { TrimImpl(*this, true, false, IsChar(chTarget)); return *this; }
CString& CString::TrimLeft(LPCTSTR pszTargets) { TrimImpl(*this, true, false, InSet(pszTargets)); return *this; }
CString& CString::TrimRight() { TrimImpl(*this, false, true, IsWhite); return *this; }
CString& CString::TrimRight(char chTarget) { TrimImpl(*this, false, true, IsChar(chTarget)); return *this; }
CString& CString::TrimRight(LPCTSTR pszTargets) { TrimImpl(*this, false, true, InSet(pszTargets)); return *this; }

int CString::Replace(char chOld, char chNew) {
  int nCount = 0;
  for (int i = 0; i < GetLength(); ++i)
    if (m_pszData[i] == chOld) ++nCount;
  // Returns before PrepareWrite, so a string with nothing to change keeps sharing its block.
  if (nCount == 0 || chOld == chNew) return chOld == chNew ? nCount : 0;
  PrepareWrite(m_pszData, GetLength(), GetLength());
  for (int i = 0; i < GetLength(); ++i)
    if (m_pszData[i] == chOld) m_pszData[i] = chNew;
  return nCount;
}

int CString::Replace(LPCTSTR lpszOld, LPCTSTR lpszNew) {
  int nOldLen = SafeLength(lpszOld);
  // An empty search text would match at each position without moving nPos, and the loop would not
  // end.
  if (nOldLen == 0) return 0;
  int nNewLen = SafeLength(lpszNew);
  int nLength = GetLength();
  // Built apart from the original, so lpszOld and lpszNew may point into this string's own text.
  CString result;
  int nCount = 0, nPos = 0;
  for (;;) {
    int nHit = Find(lpszOld, nPos);
    if (nHit < 0) break;
    result.Append(m_pszData + nPos, nHit - nPos);
    result.Append(lpszNew, nNewLen);
    // The search resumes after the match in the old text, so inserted text is not searched again:
    // "a" to "aa" in "aaa" gives six characters and returns 3.
    nPos = nHit + nOldLen;
    ++nCount;
  }
  if (nCount == 0) return 0;
  result.Append(m_pszData + nPos, nLength - nPos);
  *this = std::move(result);
  return nCount;
}

int CString::Remove(char chRemove) {
  int nLength = GetLength();
  int nCount = 0;
  for (int i = 0; i < nLength; ++i)
    if (m_pszData[i] == chRemove) ++nCount;
  if (nCount == 0) return 0;
  PrepareWrite(m_pszData, nLength, nLength);
  int j = 0;
  // j never passes i, so the kept characters can move down in the same block: removing 'a' from
  // "banana" leaves "bnn" and returns 3.
  for (int i = 0; i < nLength; ++i)
    if (m_pszData[i] != chRemove) m_pszData[j++] = m_pszData[i];
  SetLengthOf(m_pszData, j);
  if (j == 0) Empty();
  return nCount;
}

int CString::Insert(int nIndex, char ch) {
  char sz[2] = {ch, '\0'};
  return ch == '\0' ? GetLength() : Insert(nIndex, sz);
}

int CString::Insert(int nIndex, LPCTSTR pstr) {
  int nLength = GetLength();
  if (nIndex < 0) nIndex = 0;
  if (nIndex > nLength) nIndex = nLength;
  int nInsert = SafeLength(pstr);
  if (nInsert == 0) return nLength;
  CString result(m_pszData, nIndex);
  result.Append(pstr, nInsert);
  result.Append(m_pszData + nIndex, nLength - nIndex);
  *this = std::move(result);
  return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
  int nLength = GetLength();
  if (nIndex < 0) nIndex = 0;
  if (nCount <= 0 || nIndex >= nLength) return nLength;
  if (nCount > nLength - nIndex) nCount = nLength - nIndex;
  CString result(m_pszData, nIndex);
  result.Append(m_pszData + nIndex + nCount, nLength - nIndex - nCount);
  *this = std::move(result);
  return GetLength();
}

// ---------------------------------------------------------------------------------
// Comparison

int CString::Compare(LPCTSTR lpsz) const { return std::strcmp(m_pszData, lpsz == nullptr ? "" : lpsz); }

int CString::CompareNoCase(LPCTSTR lpsz) const { return strcasecmp(m_pszData, lpsz == nullptr ? "" : lpsz); }

int CString::Collate(LPCTSTR lpsz) const { return std::strcoll(m_pszData, lpsz == nullptr ? "" : lpsz); }

int CString::CollateNoCase(LPCTSTR lpsz) const { return CompareNoCase(lpsz); }

// ---------------------------------------------------------------------------------
// Buffer access

LPTSTR CString::GetBuffer() { return GetBuffer(0); }

LPTSTR CString::GetBuffer(int nMinBufLength) {
  if (nMinBufLength < 0) AfxThrowInvalidArgException();
  int nLength = GetLength();
  // The length stays as it was until the caller reports a new one through ReleaseBuffer. An empty
  // string asked for no room can yield the shared empty block, where nothing may be written.
  PrepareWrite(m_pszData, nMinBufLength > nLength ? nMinBufLength : nLength, nLength);
  return m_pszData;
}

LPTSTR CString::GetBufferSetLength(int nNewLength) {
  if (nNewLength < 0) AfxThrowInvalidArgException();
  GetBuffer(nNewLength);
  if (nNewLength == 0) {
    Empty();
  } else {
    // The length is set before the caller has written the text, so added characters hold undefined
    // values until filled.
    SetLengthOf(m_pszData, nNewLength);
  }
  return m_pszData;
}

void CString::ReleaseBuffer(int nNewLength) {
  if (IsNil(m_pszData)) return;
  int nAlloc = HeaderOf(m_pszData)->nAllocLength;
  if (nNewLength < 0) {
    // A negative length means "find the terminator". The search covers the room plus the
    // terminator byte, and falls back to the full room.
    const void* pEnd = std::memchr(m_pszData, '\0', (size_t)nAlloc + 1);
    nNewLength = pEnd == nullptr ? nAlloc : (int)(static_cast<const char*>(pEnd) - m_pszData);
  }
  if (nNewLength > nAlloc) AfxThrowInvalidArgException();
  if (nNewLength == 0) {
    Empty();
    return;
  }
  SetLengthOf(m_pszData, nNewLength);
}

void CString::ReleaseBufferSetLength(int nNewLength) {
  // ReleaseBuffer would take a negative length as a request to search, so it is refused here.
  if (nNewLength < 0) AfxThrowInvalidArgException();
  ReleaseBuffer(nNewLength);
}

void CString::Preallocate(int nLength) { GetBuffer(nLength); }

void CString::FreeExtra() {
  if (IsNil(m_pszData) || IsShared(m_pszData)) return;
  if (HeaderOf(m_pszData)->nAllocLength > GetLength()) {
    // The copy is rounded up again by AllocBlock: 20 characters in a block for 96 come down to 32.
    CString copy(m_pszData, GetLength());
    *this = std::move(copy);
  }
}

LPTSTR CString::LockBuffer() { return GetBuffer(0); }

void CString::UnlockBuffer() {}

// ---------------------------------------------------------------------------------
// Concatenation

CString operator+(const CString& string1, const CString& string2) {
  CString s(string1);
  s.Append(string2);
  return s;
}

CString operator+(const CString& string, LPCTSTR lpsz) {
  CString s(string);
  s.Append(lpsz);
  return s;
}

CString operator+(LPCTSTR lpsz, const CString& string) {
  CString s(lpsz);
  s.Append(string);
  return s;
}

CString operator+(const CString& string, char ch) {
  CString s(string);
  s.AppendChar(ch);
  return s;
}

CString operator+(char ch, const CString& string) {
  CString s(ch, 1);
  s.Append(string);
  return s;
}

// ---------------------------------------------------------------------------------

void AfxFormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString) {
  // Built apart and moved in at the end, so rString may itself supply the format or an insert. A
  // null format gives an empty string.
  CString result;
  if (lpszFormat != nullptr) {
    for (LPCTSTR p = lpszFormat; *p != '\0';) {
      char c = p[1];
      bool bDigit = c >= '0' && c <= '9';
      bool bLetter = c >= 'A' && c <= 'Z';
      if (p[0] == '%' && (bDigit || bLetter)) {
        // %1 gives index 0, %9 gives 8 and %A gives 9; %0 gives -1, which fails the range test
        // below.
        int i = bLetter ? 9 + (c - 'A') : c - '1';
        p += 2;
        // Texts of ten or more inserts number them on, %10 onwards: two digits are one
        // index when that many texts are given, so that fewer keep reading "%10" as %1, 0.
        if (bDigit && c != '0' && *p >= '0' && *p <= '9' && (c - '0') * 10 + (*p - '0') <= nString) {
          // With 12 texts "%12" selects index 11; with 5 texts it stays index 0 and the 2 is
          // copied as text.
          i = (c - '0') * 10 + (*p - '0') - 1;
          ++p;
        }
        // %0 and indexes without a text become '?'.
        if (i < 0 || i >= nString || rglpsz == nullptr)
          result.AppendChar('?');
        else if (rglpsz[i] != nullptr)
          result.Append(rglpsz[i]);
      } else {
        // A '%' not followed by a digit or capital letter is copied as it stands, so "%%1" gives
        // '%' and then the first text.
        result.AppendChar(*p++);
      }
    }
  }
  rString = std::move(result);
}
