// CArchive: buffered little-endian I/O over a CFile with the class library's count,
// string and object-tag forms.
#include "ClassLib/CArchive.h"

#include <bit>
#include <climits>
#include <cstring>

// Moves bytes between memory and a CFile through one buffer and builds the file forms of numbers,
// counts, strings, classes and object graphs on top. The archive's direction decides what the
// buffer pointers mean: when loading, the bytes from m_lpBufCur to m_lpBufMax are read ahead and
// still unread; when storing, the bytes before m_lpBufCur are pending and the rest is free room.
// Fast paths for small values must give the same bytes as the general route through Read and
// Write. Classes and objects share one index sequence, which writer and reader must number in the
// same order, because back references in the file are those indices.
static_assert(std::endian::native == std::endian::little, "archives are written in the machine's byte order");

namespace {
// Smaller requested sizes are raised to this.
constexpr UINT kMinBufSize = 128;
// Raw transfers to the file go in pieces no larger than this.
constexpr UINT kMaxPiece = 0x7FFFFFFF;
}  // namespace

// The file must be open in a matching direction and outlive the archive's use of it. A schema of
// (UINT)-1 means that none is waiting for GetObjectSchema.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_nMode(nMode), m_pFile(pFile), m_nObjectSchema((UINT)-1), m_nGrowSize(1024), m_nHashSize(2053),
      m_nMapCount(0), m_pStoreMap(nullptr), m_pLoadArray(nullptr), m_pSchemaMap(nullptr) {
  if (pFile == nullptr) AfxThrowInvalidArgException();
  m_strFileName = pFile->GetFilePath();
  m_nBufSize = nBufSize < (int)kMinBufSize ? kMinBufSize : (UINT)nBufSize;
  // A caller's buffer below the minimum is ignored in favour of an own one: for 64 bytes
  // m_nBufSize is already 128, and using the caller's block would run past its end.
  m_bUserBuf = lpBuf != nullptr && nBufSize >= (int)kMinBufSize;
  if (m_bUserBuf) {
    m_lpBufStart = static_cast<BYTE*>(lpBuf);
  } else {
    m_buffer.resize(m_nBufSize);
    m_lpBufStart = m_buffer.data();
  }
  m_lpBufCur = m_lpBufStart;
  // Loading starts with nothing read ahead, so the first read goes to the file; storing starts
  // with the whole buffer as room.
  m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
}

CArchive::~CArchive() {
  // After Close or Abort m_pFile is null and nothing is flushed again. A CException from the last
  // flush must not leave the destructor, so a caller that needs to know of a failed write calls
  // Close itself.
  if (m_pFile != nullptr && !(m_nMode & bNoFlushOnDelete)) {
    try {
      Close();
    } catch (CException* e) {
      e->Delete();
    }
  }
  // The maps hold plain pointers: deleting them leaves the objects and classes they name alive.
  delete m_pStoreMap;
  delete m_pLoadArray;
  delete m_pSchemaMap;
}

BOOL CArchive::IsBufferEmpty() const {
  return IsLoading() ? m_lpBufCur == m_lpBufMax : m_lpBufCur == m_lpBufStart;
}

// Hands the schema out once: a second call for the same object gets (UINT)-1.
UINT CArchive::GetObjectSchema() {
  UINT nResult = m_nObjectSchema;
  m_nObjectSchema = (UINT)-1;
  return nResult;
}

// ---------------------------------------------------------------------------------
// Raw bytes

UINT CArchive::Read(void* lpBuf, UINT nMax) {
  // The end of the file gives a short count here, not an exception; EnsureRead is the strict form.
  if (nMax == 0) return 0;
  if (lpBuf == nullptr) AfxThrowInvalidArgException();
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
  if (m_pFile == nullptr) AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
  auto* p = static_cast<BYTE*>(lpBuf);
  UINT nLeft = nMax;
  // Buffered bytes go first to keep the order. With a 4096-byte buffer holding 100 bytes, a
  // request for 10000 copies the 100, then reads the remaining 9900 straight into the caller's
  // memory; once fewer than 4096 are left, the buffer is refilled instead. A short file read just
  // leads to another round.
  while (nLeft > 0) {
    UINT nAvail = (UINT)(m_lpBufMax - m_lpBufCur);
    if (nAvail == 0) {
      if (nLeft >= m_nBufSize) {
        // Large reads bypass the buffer.
        UINT n = m_pFile->Read(p, nLeft < kMaxPiece ? nLeft : kMaxPiece);
        if (n == 0) break;
        p += n;
        nLeft -= n;
        continue;
      }
      UINT n = m_pFile->Read(m_lpBufStart, m_nBufSize);
      if (n == 0) break;
      // The pointers move after a successful read, so at the end of the file the buffer still
      // counts as empty.
      m_lpBufCur = m_lpBufStart;
      m_lpBufMax = m_lpBufStart + n;
      nAvail = n;
    }
    UINT nTake = nAvail < nLeft ? nAvail : nLeft;
    std::memcpy(p, m_lpBufCur, nTake);
    m_lpBufCur += nTake;
    p += nTake;
    nLeft -= nTake;
  }
  return nMax - nLeft;
}

// On a short read the bytes that did arrive are already consumed and copied to lpBuf when the
// exception is thrown.
void CArchive::EnsureRead(void* lpBuf, UINT nCount) {
  if (Read(lpBuf, nCount) != nCount) AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
  if (nMax == 0) return;
  if (lpBuf == nullptr) AfxThrowInvalidArgException();
  if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
  if (m_pFile == nullptr) AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
  auto* p = static_cast<const BYTE*>(lpBuf);
  UINT nRoom = (UINT)(m_lpBufMax - m_lpBufCur);
  if (nMax <= nRoom) {
    std::memcpy(m_lpBufCur, p, nMax);
    m_lpBufCur += nMax;
    return;
  }
  // Pending bytes must reach the file before the new ones. With 4000 of 4096 bytes used, a write
  // of 200 sends the 4000 out and starts the emptied buffer with the 200; a block of 4096 or more
  // goes directly to the file.
  Flush();
  if (nMax >= m_nBufSize) {
    for (UINT nLeft = nMax; nLeft > 0;) {
      UINT nPiece = nLeft < kMaxPiece ? nLeft : kMaxPiece;
      m_pFile->Write(p, nPiece);
      p += nPiece;
      nLeft -= nPiece;
    }
    return;
  }
  std::memcpy(m_lpBufCur, p, nMax);
  m_lpBufCur += nMax;
}

namespace {

// The numbers of an archive are 1 to 8 bytes: copied by width, not through the library's
// general copy, which costs more than the number.
inline void copy_small(void* to, const void* from, UINT n) {
  // The constant sizes let the compiler turn each copy into a plain load and store.
  switch (n) {
    case 8: std::memcpy(to, from, 8); return;
    case 4: std::memcpy(to, from, 4); return;
    case 2: std::memcpy(to, from, 2); return;
    case 1: std::memcpy(to, from, 1); return;
    default: std::memcpy(to, from, n);
  }
}

}  // namespace

// The test of m_pFile matters after Close: the buffer still has room then, and bytes put there
// would never reach a file. Whatever fails the test goes to Write, which raises the matching
// exception or flushes.
void CArchive::WriteRaw(const void* p, UINT n) {
  if (IsStoring() && (UINT)(m_lpBufMax - m_lpBufCur) >= n && m_pFile != nullptr) {
    copy_small(m_lpBufCur, p, n);
    m_lpBufCur += n;
  } else {
    Write(p, n);
  }
}

// A value split across two buffer fills takes the slower route, where Read joins the tail of the
// old fill with the head of the next.
void CArchive::ReadRaw(void* p, UINT n) {
  if (IsLoading() && (UINT)(m_lpBufMax - m_lpBufCur) >= n && m_pFile != nullptr) {
    copy_small(p, m_lpBufCur, n);
    m_lpBufCur += n;
  } else {
    EnsureRead(p, n);
  }
}

// Makes at least the given number of bytes available in one contiguous stretch. The need must not
// exceed m_nBufSize, and a single file read has to supply what is missing; otherwise endOfFile is
// thrown.
void CArchive::FillBuffer(UINT nAdditionalBytesNeeded) {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
  UINT nUnused = (UINT)(m_lpBufMax - m_lpBufCur);
  if (nUnused >= nAdditionalBytesNeeded) return;
  // Source and target can overlap, which rules out memcpy.
  std::memmove(m_lpBufStart, m_lpBufCur, nUnused);
  m_lpBufCur = m_lpBufStart;
  m_lpBufMax = m_lpBufStart + nUnused;
  UINT nRead = m_pFile->Read(m_lpBufMax, m_nBufSize - nUnused);
  m_lpBufMax += nRead;
  if ((UINT)(m_lpBufMax - m_lpBufCur) < nAdditionalBytesNeeded)
    AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

void CArchive::Flush() {
  if (m_pFile == nullptr) return;
  if (IsLoading()) {
    // Give back what was read ahead so that the file stands where the archive does.
    if (m_lpBufMax != m_lpBufCur) m_pFile->Seek(-(LONGLONG)(m_lpBufMax - m_lpBufCur), CFile::current);
    // Both pointers at the start mark the read-ahead as used up, so the next read fetches from the
    // restored file position.
    m_lpBufCur = m_lpBufMax = m_lpBufStart;
  } else {
    if (m_lpBufCur != m_lpBufStart) {
      UINT n = (UINT)(m_lpBufCur - m_lpBufStart);
      // Reset before the write, so that if it throws, a later Flush, such as the destructor's,
      // does not send the same bytes again.
      m_lpBufCur = m_lpBufStart;
      m_pFile->Write(m_lpBufStart, n);
    }
  }
}

void CArchive::Close() {
  // The flush needs m_pFile still set. Afterwards non-empty reads and writes throw; the CFile
  // itself is not closed here.
  Flush();
  m_pFile = nullptr;
}

void CArchive::Abort() {
  // Pending output is dropped and read-ahead is not given back, so a loading file stays wherever
  // the last buffer fill left it.
  m_pFile = nullptr;
  m_lpBufCur = m_lpBufStart;
  m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
}

// ---------------------------------------------------------------------------------
// Text lines

void CArchive::WriteString(LPCTSTR lpsz) {
  // Writes the bare characters, with neither length nor terminator; for ReadString to find the
  // end, the text must carry its own line break.
  if (lpsz == nullptr) AfxThrowInvalidArgException();
  size_t n = std::strlen(lpsz);
  if (n > UINT_MAX) AfxThrowInvalidArgException();
  Write(lpsz, (UINT)n);
}

namespace {
// Reads one character; false at the end of the file.
bool ReadChar(CArchive& ar, char& ch) { return ar.Read(&ch, 1) == 1; }
}  // namespace

// Needs nMax + 1 bytes at lpsz, because the terminator follows up to nMax characters. The line
// break is dropped, a longer line continues in the next call, and an empty line gives "" whereas
// the end of the file gives null.
LPTSTR CArchive::ReadString(LPTSTR lpsz, UINT nMax) {
  if (lpsz == nullptr) return nullptr;
  UINT nRead = 0;
  char ch;
  bool bAny = false;
  while (nRead < nMax && ReadChar(*this, ch)) {
    bAny = true;
    if (ch == '\n') break;
    if (ch == '\r') {
      // "\r\n" ends the line; a lone "\r" too, and the next character stays unread.
      if (ReadChar(*this, ch) && ch != '\n') --m_lpBufCur;
      break;
    }
    lpsz[nRead++] = ch;
  }
  if (!bAny) return nullptr;
  lpsz[nRead] = '\0';
  return lpsz;
}

BOOL CArchive::ReadString(CString& rString) {
  rString.Empty();
  char ch;
  bool bAny = false;
  CString strLine;
  // Characters are gathered here to avoid growing the string one by one: a line of 600 makes
  // appends of 256, 256 and 88.
  char szChunk[256];
  int nChunk = 0;
  while (ReadChar(*this, ch)) {
    bAny = true;
    if (ch == '\n') break;
    if (ch == '\r') {
      // Stepping back is valid because a one-byte read is served from the buffer, which holds at
      // least 128 bytes, so m_lpBufCur stands past its start. At the end of the file nothing was
      // read and nothing is given back.
      if (ReadChar(*this, ch) && ch != '\n') --m_lpBufCur;
      break;
    }
    szChunk[nChunk++] = ch;
    if (nChunk == (int)sizeof(szChunk)) {
      strLine.Append(szChunk, nChunk);
      nChunk = 0;
    }
  }
  strLine.Append(szChunk, nChunk);
  rString = std::move(strLine);
  // TRUE with an empty string is an empty line; FALSE means that no character was left.
  return bAny;
}

// ---------------------------------------------------------------------------------
// Counts

DWORD_PTR CArchive::ReadCount() {
  // The largest value of each width announces the next wider one, so a count takes 2, 6 or 14
  // bytes.
  WORD wCount;
  *this >> wCount;
  if (wCount != 0xFFFF) return wCount;
  DWORD dwCount;
  *this >> dwCount;
  if (dwCount != 0xFFFFFFFF) return dwCount;
  ULONGLONG qwCount;
  *this >> qwCount;
  return (DWORD_PTR)qwCount;
}

void CArchive::WriteCount(DWORD_PTR dwCount) {
  // 65534 is stored as one WORD; 65535 would read as the escape, so it becomes 0xFFFF followed by
  // a DWORD of 65535.
  if (dwCount < 0xFFFF) {
    const WORD w = (WORD)dwCount;
    // Every array writes its count: copied here when it fits the buffer.
    if (IsStoring() && (UINT)(m_lpBufMax - m_lpBufCur) >= sizeof(w) && m_pFile != nullptr) {
      std::memcpy(m_lpBufCur, &w, sizeof(w));
      m_lpBufCur += sizeof(w);
      return;
    }
    *this << w;
    return;
  }
  *this << (WORD)0xFFFF;
  // 0xFFFFFFFF itself also needs the 64-bit form, as it is the second escape.
  if (dwCount < 0xFFFFFFFF) {
    *this << (DWORD)dwCount;
    return;
  }
  *this << (DWORD)0xFFFFFFFF;
  *this << (ULONGLONG)dwCount;
}

// ---------------------------------------------------------------------------------
// Values

// A value that fits the buffer is copied here, without the call to the raw copy: an
// archive holds millions of them.
#define ZK_ARCHIVE_VALUE(type)                                                       \
  CArchive& CArchive::operator<<(type value) {                                       \
    if (IsStoring() && (UINT)(m_lpBufMax - m_lpBufCur) >= sizeof(value) && m_pFile != nullptr) { \
      std::memcpy(m_lpBufCur, &value, sizeof(value));                                \
      m_lpBufCur += sizeof(value);                                                   \
      return *this;                                                                  \
    }                                                                                \
    WriteRaw(&value, sizeof(value));                                                 \
    return *this;                                                                    \
  }                                                                                  \
  CArchive& CArchive::operator>>(type& value) {                                      \
    if (!IsLoading())                                                                \
      AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);         \
    if ((UINT)(m_lpBufMax - m_lpBufCur) >= sizeof(value) && m_pFile != nullptr) {    \
      std::memcpy(&value, m_lpBufCur, sizeof(value));                                \
      m_lpBufCur += sizeof(value);                                                   \
      return *this;                                                                  \
    }                                                                                \
    ReadRaw(&value, sizeof(value));                                                  \
    return *this;                                                                    \
  }

// The size of the type is its size in the file, so changing the type of a stored member changes
// the format. Reading checks the direction first because the free room of a storing archive would
// otherwise pass for read-ahead bytes.
ZK_ARCHIVE_VALUE(BYTE)
ZK_ARCHIVE_VALUE(char)
ZK_ARCHIVE_VALUE(signed char)
ZK_ARCHIVE_VALUE(short)
ZK_ARCHIVE_VALUE(WORD)
ZK_ARCHIVE_VALUE(int)
ZK_ARCHIVE_VALUE(unsigned int)
ZK_ARCHIVE_VALUE(long)
ZK_ARCHIVE_VALUE(unsigned long)
ZK_ARCHIVE_VALUE(long long)
ZK_ARCHIVE_VALUE(unsigned long long)
ZK_ARCHIVE_VALUE(float)
ZK_ARCHIVE_VALUE(double)
#undef ZK_ARCHIVE_VALUE

static_assert(sizeof(short) == 2 && sizeof(int) == 4 && sizeof(long) == 8 && sizeof(float) == 4 && sizeof(double) == 8);

// bool is one byte, 0 or 1.
CArchive& CArchive::operator<<(bool b) { return *this << (BYTE)(b ? 1 : 0); }

CArchive& CArchive::operator>>(bool& b) {
  // Read through a BYTE so that any non-zero byte becomes a proper true.
  BYTE by;
  *this >> by;
  b = by != 0;
  return *this;
}

// ---------------------------------------------------------------------------------
// Strings

void AfxWriteStringLength(CArchive& ar, ULONGLONG nLength, BOOL bUnicode) {
  if (bUnicode) {
    ar << (BYTE)0xFF;
    ar << (WORD)0xFFFE;
  }
  // Length 254 is the byte FE, 255 becomes FF FF 00, and 65534 becomes FF FF FF FE FF 00 00. The
  // WORD form stops below 0xFFFE because that value marks a wide string.
  if (nLength < 0xFF) {
    ar << (BYTE)nLength;
  } else if (nLength < 0xFFFE) {
    ar << (BYTE)0xFF;
    ar << (WORD)nLength;
  } else if (nLength < 0xFFFFFFFF) {
    ar << (BYTE)0xFF;
    ar << (WORD)0xFFFF;
    ar << (DWORD)nLength;
  } else {
    ar << (BYTE)0xFF;
    ar << (WORD)0xFFFF;
    ar << (DWORD)0xFFFFFFFF;
    ar << (ULONGLONG)nLength;
  }
}

// Returns the length in characters, not bytes; nCharSize tells how many bytes each takes.
ULONGLONG AfxReadStringLength(CArchive& ar, int& nCharSize) {
  nCharSize = 1;
  BYTE bLength;
  ar >> bLength;
  if (bLength < 0xFF) return bLength;
  WORD wLength;
  ar >> wLength;
  if (wLength == 0xFFFE) {
    // Marker of a wide string; the length follows.
    nCharSize = 2;
    ar >> bLength;
    if (bLength < 0xFF) return bLength;
    ar >> wLength;
  }
  // Narrow and wide strings meet here: after the wide marker, wLength has been replaced by the
  // real length word.
  if (wLength < 0xFFFF) return wLength;
  DWORD dwLength;
  ar >> dwLength;
  if (dwLength < 0xFFFFFFFF) return dwLength;
  ULONGLONG qwLength;
  ar >> qwLength;
  return qwLength;
}

CArchive& operator<<(CArchive& ar, const CString& str) {
  const UINT n = (UINT)str.GetLength();
  // A short string that fits the buffer: its length byte and characters copied at once,
  // the bytes the length and the characters give written one after the other.
  if (n < 0xFF && ar.IsStoring() && ar.m_pFile != nullptr && (UINT)(ar.m_lpBufMax - ar.m_lpBufCur) > n) {
    *ar.m_lpBufCur = (BYTE)n;
    // Room greater than n covers the length byte and the n characters.
    std::memcpy(ar.m_lpBufCur + 1, str.GetString(), n);
    ar.m_lpBufCur += n + 1;
    return ar;
  }
  AfxWriteStringLength(ar, (ULONGLONG)n, FALSE);
  ar.Write(str.GetString(), n);
  return ar;
}

CArchive& operator>>(CArchive& ar, CString& str) {
  // A short string whole in the buffer is read from there, into the string's own block
  // when it has the room: archives read many short names and labels.
  if (ar.IsLoading() && ar.m_pFile != nullptr && ar.m_lpBufCur < ar.m_lpBufMax) {
    // Only a look at the length byte: if it is 0xFF or the string is not wholly buffered, nothing
    // is consumed and the general route starts at the same byte.
    const UINT n = *ar.m_lpBufCur;
    if (n < 0xFF && (UINT)(ar.m_lpBufMax - ar.m_lpBufCur) > n) {
      if (n == 0) {
        str.Empty();
      } else if ((UINT)str.GetLength() == n && std::memcmp(str.GetString(), ar.m_lpBufCur + 1, n) == 0) {
        // Read back into the same text (a snapshot read in place): a block it shares stays
        // shared, where a write would have to copy it first.
      } else {
        std::memcpy(str.GetBuffer((int)n), ar.m_lpBufCur + 1, n);
        str.ReleaseBuffer((int)n);
      }
      // Skips the length byte and the text, also when the string was left as it was.
      ar.m_lpBufCur += n + 1;
      return ar;
    }
  }
  int nCharSize = 1;
  ULONGLONG nLength = AfxReadStringLength(ar, nCharSize);
  // CString lengths are of type int.
  if (nLength > (ULONGLONG)INT_MAX) AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
  // Read in pieces so that a damaged length meets the end of the file, not a huge allocation.
  CString strResult;
  char szChunk[4096];
  for (ULONGLONG nLeft = nLength; nLeft > 0;) {
    // At most 2048 characters a round in either width, so that both chunks can hold them: 5000
    // come as 2048, 2048 and 904.
    UINT nTake = (UINT)(nLeft < sizeof(szChunk) / 2 ? nLeft : sizeof(szChunk) / 2);
    if (nCharSize == 1) {
      ar.EnsureRead(szChunk, nTake);
    } else {
      // Wide characters become narrow ones; those without a narrow form become '?'.
      WORD wChunk[sizeof(szChunk) / 2];
      ar.EnsureRead(wChunk, nTake * 2);
      for (UINT i = 0; i < nTake; ++i) szChunk[i] = wChunk[i] < 0x100 ? (char)wChunk[i] : '?';
    }
    strResult.Append(szChunk, (int)nTake);
    nLeft -= nTake;
  }
  // Assigned at the end, so an exception during this general route leaves str unchanged.
  str = std::move(strResult);
  return ar;
}

// ---------------------------------------------------------------------------------
// Objects and classes

void CArchive::CheckCount() {
  // Called before an index is handed out, so the count cannot pass nMaxMapCount.
  if (m_nMapCount >= nMaxMapCount) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
}

// With null it just creates the map or array. With an object it assigns the next index without
// writing or reading anything, so that later references to it resolve; the loading side must make
// the matching call at the same point. Index 0 stands for null, hence the count starts at 1.
void CArchive::MapObject(const CObject* pOb) {
  if (IsStoring()) {
    if (m_pStoreMap == nullptr) {
      m_pStoreMap = new std::unordered_map<const void*, DWORD>(m_nHashSize);
      m_nMapCount = 1;
    }
    if (pOb != nullptr) {
      CheckCount();
      (*m_pStoreMap)[pOb] = m_nMapCount++;
    }
  } else {
    if (m_pLoadArray == nullptr) {
      m_pLoadArray = new std::vector<void*>;
      m_pLoadArray->reserve(m_nGrowSize);
      m_pLoadArray->push_back(nullptr);  // index 0: the null object
      // m_loadIsClass runs parallel to m_pLoadArray and tells whether the untyped pointer is a
      // class or an object. A push to one needs a push to the other and a step of m_nMapCount.
      m_loadIsClass.assign(1, 0);
      m_nMapCount = 1;
    }
    if (pOb != nullptr) {
      CheckCount();
      m_pLoadArray->push_back(const_cast<CObject*>(pOb));
      m_loadIsClass.push_back(0);
      m_nMapCount++;
    }
  }
}

// Takes effect if set before the map exists; the second parameter is ignored.
void CArchive::SetStoreParams(UINT nHashSize, UINT) { m_nHashSize = nHashSize; }

void CArchive::SetLoadParams(UINT nGrowBy) { m_nGrowSize = nGrowBy; }

void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
  if (pClassRef == nullptr) AfxThrowInvalidArgException();
  if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
  // Schema 0xFFFF marks a class that cannot be serialized.
  if (pClassRef->m_wSchema == 0xFFFF) AfxThrowNotSupportedException();
  MapObject(nullptr);
  auto it = m_pStoreMap->find(pClassRef);
  if (it != m_pStoreMap->end()) {
    // A class seen before: its index with the class bit.
    DWORD nClassIndex = it->second;
    // wBigObjectTag is the escape to the 32-bit form, so a short index must stay below it.
    if (nClassIndex < wBigObjectTag) {
      *this << (WORD)(wClassTag | nClassIndex);
    } else {
      *this << wBigObjectTag;
      *this << (DWORD)(dwBigClassTag | nClassIndex);
    }
    return;
  }
  *this << wNewClassTag;
  pClassRef->Store(*this);
  CheckCount();
  (*m_pStoreMap)[pClassRef] = m_nMapCount++;
}

void CArchive::WriteObject(const CObject* pOb) {
  MapObject(nullptr);
  if (pOb == nullptr) {
    *this << wNullTag;
    return;
  }
  // First object of a class: the class gets index 1, the object 2. If that object stores no
  // others, a second one of the same class is written as wClassTag | 1 and gets 3, and writing the
  // first again stores just 2.
  auto it = m_pStoreMap->find(pOb);
  if (it != m_pStoreMap->end()) {
    DWORD nObIndex = it->second;
    if (nObIndex < wBigObjectTag) {
      *this << (WORD)nObIndex;
    } else {
      *this << wBigObjectTag;
      *this << nObIndex;
    }
    return;
  }
  WriteClass(pOb->GetRuntimeClass());
  // The index is assigned after the class and before Serialize, so an object that refers back to
  // itself finds its index instead of being written endlessly.
  CheckCount();
  (*m_pStoreMap)[pOb] = m_nMapCount++;
  const_cast<CObject*>(pOb)->Serialize(*this);
}

// Returns the class of a new object, or null with the object's index in pObTag when the tag refers
// to an object already known or to null.
CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag) {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
  if (pClassRefRequested != nullptr && pClassRefRequested->m_wSchema == 0xFFFF) AfxThrowNotSupportedException();
  MapObject(nullptr);

  WORD wTag;
  *this >> wTag;
  DWORD obTag;
  // A short tag is widened to the 32-bit layout by moving its class bit to the top: wClassTag | 5
  // becomes dwBigClassTag | 5, and one test serves both forms.
  if (wTag == wBigObjectTag)
    *this >> obTag;
  else
    obTag = ((DWORD)(wTag & wClassTag) << 16) | (DWORD)(wTag & ~wClassTag);

  if (!(obTag & dwBigClassTag)) {
    // An object tag where a class was expected.
    if (pObTag == nullptr) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    *pObTag = obTag;
    return nullptr;
  }

  CRuntimeClass* pClassRef;
  UINT nSchema;
  if (wTag == wNewClassTag) {
    pClassRef = CRuntimeClass::Load(*this, &nSchema);
    if (pClassRef == nullptr) AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    // A class without VERSIONABLE_SCHEMA must match the stored schema exactly. For a versionable
    // one the differing number is remembered, since later references carry just the class index.
    if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema) {
      if (!(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
        AfxThrowArchiveException(CArchiveException::badSchema, m_strFileName);
      if (m_pSchemaMap == nullptr) m_pSchemaMap = new std::unordered_map<const CRuntimeClass*, UINT>;
      (*m_pSchemaMap)[pClassRef] = nSchema;
    }
    CheckCount();
    m_pLoadArray->push_back(pClassRef);
    m_loadIsClass.push_back(1);
    m_nMapCount++;
  } else {
    DWORD nClassIndex = obTag & ~dwBigClassTag;
    // The index must name a class read earlier, not an object.
    if (nClassIndex == 0 || nClassIndex >= m_pLoadArray->size() || !m_loadIsClass[nClassIndex])
      AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    pClassRef = static_cast<CRuntimeClass*>((*m_pLoadArray)[nClassIndex]);
    // The current schema holds unless the map has the differing one found when the class was first
    // read.
    nSchema = pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA;
    if (m_pSchemaMap != nullptr) {
      auto it = m_pSchemaMap->find(pClassRef);
      if (it != m_pSchemaMap->end()) nSchema = it->second;
    }
  }

  if (pClassRefRequested != nullptr && !pClassRef->IsDerivedFrom(pClassRefRequested))
    AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);

  // Without pSchema the number waits in m_nObjectSchema for GetObjectSchema; ReadObject passes its
  // own variable so the enclosing object's schema is not overwritten.
  if (pSchema != nullptr)
    *pSchema = nSchema;
  else
    m_nObjectSchema = nSchema;
  if (pObTag != nullptr) *pObTag = obTag;
  return pClassRef;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
  UINT nSchema = 0;
  DWORD obTag = 0;
  CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
  CObject* pOb;
  if (pClassRef == nullptr) {
    // An object read before (or the null object).
    if (obTag >= m_pLoadArray->size() || m_loadIsClass[obTag]) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    // Entry 0 is null, so the null tag ends here too. The object may still be in the middle of its
    // own Serialize when the reference lies inside it.
    pOb = static_cast<CObject*>((*m_pLoadArray)[obTag]);
    if (pOb != nullptr && pClassRefRequested != nullptr && !pOb->IsKindOf(pClassRefRequested))
      AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    return pOb;
  }
  pOb = pClassRef->CreateObject();
  if (pOb == nullptr) AfxThrowMemoryException();
  CheckCount();
  // Entered before Serialize, as in WriteObject; any other order would shift the indices of all
  // objects nested in this one.
  m_pLoadArray->push_back(pOb);
  m_loadIsClass.push_back(0);
  m_nMapCount++;
  // Serialize may read further objects through this method, so the outer object's schema is put
  // back afterwards.
  UINT nSchemaSave = m_nObjectSchema;
  m_nObjectSchema = nSchema;
  pOb->Serialize(*this);
  m_nObjectSchema = nSchemaSave;
  return pOb;
}

// When loading, the class is checked against pClassRef and its schema is left for GetObjectSchema.
void CArchive::SerializeClass(const CRuntimeClass* pClassRef) {
  if (IsStoring())
    WriteClass(pClassRef);
  else
    ReadClass(pClassRef);
}

CArchive& operator<<(CArchive& ar, const CObject* pOb) {
  ar.WriteObject(pOb);
  return ar;
}

CArchive& operator>>(CArchive& ar, CObject*& pOb) {
  // Null accepts any class, so checking the type of the result is up to the caller.
  pOb = ar.ReadObject(nullptr);
  return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& pOb) {
  pOb = ar.ReadObject(nullptr);
  return ar;
}
