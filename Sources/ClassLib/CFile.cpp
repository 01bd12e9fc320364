// CFile over a file descriptor, CMemFile over a growing heap block, CStdioFile over stdio.
#include "ClassLib/CFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

// Gives three kinds of storage one file interface: a descriptor, a heap block and a stdio stream.
// Open reports failure by returning FALSE and filling an optional CFileException, while the
// constructors that open a file, and the transfer calls, throw. CFile goes straight to the system,
// CMemFile moves a position through a buffer that GrowFile enlarges, and CStdioFile lets CFile
// open the descriptor and then wraps a stream around it. Ownership is held in a flag,
// m_bCloseOnDelete for descriptors and streams and m_bAutoDelete for memory, which tells the
// destructor whether to release the resource. Close and Abort reset the object so that it can be
// used again.
IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {
// The system transfers at most this much per call.
constexpr size_t kMaxPiece = 0x7FFFF000;

// Callers may pass no error object, and then the details are dropped. The error number comes in as
// an argument because errno may have changed by now.
void FillError(CFileException* pError, int nErrno, LPCTSTR lpszFileName) {
  if (pError == nullptr) return;
  pError->m_cause = CFileException::ErrnoToException(nErrno);
  pError->m_lOsError = nErrno;
  pError->m_strFileName = lpszFileName;
}
// A missing folder on the way is a bad path, as the system reports it.
bool ParentFolderExists(LPCTSTR lpszFileName) {
  CString strPath(lpszFileName);
  // "a/b.txt" checks "a", "/b.txt" checks "/", and a bare "b.txt" lies in the current folder and
  // counts as having a parent.
  int nSlash = strPath.ReverseFind('/');
  if (nSlash < 0) return true;
  CString strFolder = nSlash == 0 ? CString("/") : strPath.Left(nSlash);
  struct stat st;
  return ::stat(strFolder, &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// Wraps a descriptor opened elsewhere. The destructor leaves it open, but an explicit Close or
// Abort still closes it.
CFile::CFile(int hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {
  CFileException e;
  // The details are copied into a new heap exception, since e ends with this constructor. A failed
  // Open leaves no descriptor behind, which matters because the destructor does not run when a
  // constructor throws.
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile() {
  // Errors from this close are lost. Call Close first where a failure must be noticed.
  if (m_hFile != hFileNull && m_bCloseOnDelete) {
    ::close(m_hFile);
    m_hFile = hFileNull;
  }
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  if (lpszFileName == nullptr || *lpszFileName == '\0') {
    FillError(pError, ENOENT, lpszFileName);
    return FALSE;
  }
  // The old file is given up before the new one is tried, so a failed Open leaves the object
  // closed. An empty name returns earlier and leaves the old file open.
  if (m_hFile != hFileNull) Abort();
  int nFlags = O_CLOEXEC;
  // The two lowest bits hold the access mode; a combination that matches none of the three modes
  // is refused.
  switch (nOpenFlags & 3) {
    case modeRead: nFlags |= O_RDONLY; break;
    case modeWrite: nFlags |= O_WRONLY; break;
    case modeReadWrite: nFlags |= O_RDWR; break;
    default: FillError(pError, EINVAL, lpszFileName); return FALSE;
  }
  // modeNoTruncate counts only together with modeCreate: the file is created if missing, and
  // existing contents stay.
  if (nOpenFlags & modeCreate) nFlags |= O_CREAT | ((nOpenFlags & modeNoTruncate) ? 0 : O_TRUNC);
  int fd;
  do fd = ::open(lpszFileName, nFlags, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // Saved first, because the stat call in ParentFolderExists can overwrite errno.
    int nErr = errno;
    FillError(pError, nErr, lpszFileName);
    // The system gives ENOENT both for a missing file and for a missing folder. For "a/b.txt" the
    // cause becomes badPath if "a" does not exist and stays fileNotFound if it does. m_lOsError
    // remains ENOENT in both cases.
    if (pError != nullptr && nErr == ENOENT && !ParentFolderExists(lpszFileName)) pError->m_cause = CFileException::badPath;
    return FALSE;
  }
  // Opening a folder for reading succeeds at the system level, so it has to be detected
  // afterwards.
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    // A folder is no file: refuse it as the system does.
    ::close(fd);
    FillError(pError, EISDIR, lpszFileName);
    return FALSE;
  }
  // The members change only once every check has passed, so the error returns above need not undo
  // anything.
  m_hFile = fd;
  m_bCloseOnDelete = TRUE;
  m_strFileName = lpszFileName;
  return TRUE;
}

ULONGLONG CFile::GetPosition() const {
  off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
  if (pos < 0) CFileException::ThrowOsError(errno, m_strFileName);
  return (ULONGLONG)pos;
}

// ReverseFind gives -1 when there is no slash, and adding 1 then starts at 0 and keeps the whole
// name.
CString CFile::GetFileName() const { return m_strFileName.Mid(m_strFileName.ReverseFind('/') + 1); }

CString CFile::GetFileTitle() const {
  CString strName = GetFileName();
  int nDot = strName.ReverseFind('.');
  // Only the last extension goes: "a.tar.gz" gives "a.tar". A dot in first place is part of the
  // name, so ".profile" stays whole.
  return nDot > 0 ? strName.Left(nDot) : strName;
}

CString CFile::GetFilePath() const { return m_strFileName; }

// Changes only the stored name, which later error messages use; nothing is renamed on disk.
void CFile::SetFilePath(LPCTSTR lpszNewName) { m_strFileName = lpszNewName; }

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  int whence = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : -1;
  if (whence < 0) AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
  off_t pos = ::lseek(m_hFile, (off_t)lOff, whence);
  if (pos < 0) AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
  return (ULONGLONG)pos;
}

void CFile::SeekToBegin() { Seek(0, begin); }

ULONGLONG CFile::SeekToEnd() { return Seek(0, end); }

void CFile::SetLength(ULONGLONG dwNewLen) {
  // Above this limit the cast to the signed off_t would not keep the value.
  if (dwNewLen > (ULONGLONG)LLONG_MAX) AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
  if (::ftruncate(m_hFile, (off_t)dwNewLen) != 0) CFileException::ThrowOsError(errno, m_strFileName);
}

ULONGLONG CFile::GetLength() const {
  struct stat st;
  if (::fstat(m_hFile, &st) != 0) CFileException::ThrowOsError(errno, m_strFileName);
  return (ULONGLONG)st.st_size;
}

// Repeats the system call until nCount bytes have arrived or the file ends, so a result below
// nCount means end of file. A pipe that delivers 3 and then 5 bytes still satisfies a request for
// 8 in one call.
UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  if (lpBuf == nullptr) AfxThrowInvalidArgException();
  if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  auto* p = static_cast<char*>(lpBuf);
  size_t nDone = 0;
  while (nDone < nCount) {
    // A request of 4294967295 bytes goes out as two pieces of 2147479552 and one of 8191, provided
    // each call transfers its piece in full.
    size_t nPiece = std::min<size_t>(nCount - nDone, kMaxPiece);
    ssize_t n = ::read(m_hFile, p + nDone, nPiece);
    if (n < 0) {
      if (errno == EINTR) continue;
      CFileException::ThrowOsError(errno, m_strFileName);
    }
    if (n == 0) break;
    nDone += (size_t)n;
  }
  return (UINT)nDone;
}

// Returns only when all bytes were accepted. When it throws, earlier pieces may already be in the
// file.
void CFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (lpBuf == nullptr) AfxThrowInvalidArgException();
  if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  auto* p = static_cast<const char*>(lpBuf);
  size_t nDone = 0;
  while (nDone < nCount) {
    size_t nPiece = std::min<size_t>(nCount - nDone, kMaxPiece);
    ssize_t n = ::write(m_hFile, p + nDone, nPiece);
    if (n < 0) {
      if (errno == EINTR) continue;
      CFileException::ThrowOsError(errno, m_strFileName);
    }
    // Without this a call that makes no progress would repeat forever.
    if (n == 0) AfxThrowFileException(CFileException::diskFull, ENOSPC, m_strFileName);
    nDone += (size_t)n;
  }
}

void CFile::Flush() {
  if (m_hFile == hFileNull) return;
  // Pipes and terminals cannot be synced; that is no failure.
  if (::fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS) CFileException::ThrowOsError(errno, m_strFileName);
}

// Clears the members before closing, so the object counts as closed even when this throws, and the
// descriptor number, which the system may hand out again, is not closed twice. The name is copied
// first because the exception needs it.
void CFile::Close() {
  int fd = m_hFile;
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  CString strName = m_strFileName;
  m_strFileName.Empty();
  if (fd != hFileNull && ::close(fd) != 0 && errno != EINTR) CFileException::ThrowOsError(errno, strName);
}

// Closes like Close but ignores failures, which makes it fit for error paths.
void CFile::Abort() {
  if (m_hFile != hFileNull) ::close(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName) {
  if (::rename(lpszOldName, lpszNewName) != 0) CFileException::ThrowOsError(errno, lpszOldName);
}

void CFile::Remove(LPCTSTR lpszFileName) {
  if (::unlink(lpszFileName) != 0) CFileException::ThrowOsError(errno, lpszFileName);
}

// ---------------------------------------------------------------------------------

CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(nullptr),
      m_bAutoDelete(TRUE) {}

// Delegating first gives every field a valid value, which the Close inside Attach depends on.
CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : CMemFile(0) {
  Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile() { Close(); }

// The buffer stays the caller's property and must outlive its use here. With nGrowBytes above 0, a
// write past its end moves the contents to a block of our own.
void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
  Close();
  m_lpBuffer = lpBuffer;
  m_nBufferSize = nBufferSize;
  m_nGrowBytes = nGrowBytes;
  // A fixed buffer holds its contents; a growing one starts empty.
  m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
  m_nPosition = 0;
  m_bAutoDelete = FALSE;
}

// Hands the block to the caller, who must release it from now on. Ask for GetLength beforehand, as
// the sizes are reset here. The growth step is kept, so the object can be written to again.
BYTE* CMemFile::Detach() {
  BYTE* lpBuffer = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nFileSize = 0;
  m_nBufferSize = 0;
  m_nPosition = 0;
  m_bAutoDelete = TRUE;
  return lpBuffer;
}

ULONGLONG CMemFile::GetPosition() const { return m_nPosition; }

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom) {
  LONGLONG base = nFrom == begin ? 0 : nFrom == current ? (LONGLONG)m_nPosition : nFrom == end ? (LONGLONG)m_nFileSize : -1;
  // Positions before the start are refused, but a position past the end is allowed: Read returns 0
  // there, and Write fills the gap.
  if (base < 0 || (lOff < 0 && base + lOff < 0)) AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
  m_nPosition = (SIZE_T)(base + lOff);
  return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG dwNewLen) {
  if (dwNewLen > m_nBufferSize) GrowFile((SIZE_T)dwNewLen);
  if (dwNewLen > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, (SIZE_T)dwNewLen - m_nFileSize);
  // Shrinking pulls the position back: cutting 10 bytes to 4 with the position at 7 leaves it at
  // 4. The buffer keeps its size.
  if (dwNewLen < m_nPosition) m_nPosition = (SIZE_T)dwNewLen;
  m_nFileSize = (SIZE_T)dwNewLen;
}

ULONGLONG CMemFile::GetLength() const { return m_nFileSize; }

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0 || m_nPosition >= m_nFileSize) return 0;
  if (lpBuf == nullptr) AfxThrowInvalidArgException();
  // With 10 bytes and the position at 7, a request for 5 copies 3. The test above keeps this
  // subtraction from wrapping.
  SIZE_T nRead = std::min<SIZE_T>(nCount, m_nFileSize - m_nPosition);
  std::memcpy(lpBuf, m_lpBuffer + m_nPosition, nRead);
  m_nPosition += nRead;
  return (UINT)nRead;
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (lpBuf == nullptr) AfxThrowInvalidArgException();
  SIZE_T nEnd = m_nPosition + nCount;
  // Growing comes before any change to contents or position, so a failed allocation leaves the
  // file as it was.
  if (nEnd > m_nBufferSize) GrowFile(nEnd);
  // Bytes between the old end and a position sought beyond it read as zeros.
  if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  std::memmove(m_lpBuffer + m_nPosition, lpBuf, nCount);
  m_nPosition = nEnd;
  // Overwriting in the middle keeps the size. Writing 3 bytes at position 6 of a 4-byte file
  // zeroes bytes 4 and 5 and gives size 9.
  if (nEnd > m_nFileSize) m_nFileSize = nEnd;
}

void CMemFile::Flush() {}

void CMemFile::Close() {
  // Only a block of our own is freed; an attached buffer is merely forgotten.
  if (m_lpBuffer != nullptr && m_bAutoDelete) Free(m_lpBuffer);
  m_lpBuffer = nullptr;
  m_nBufferSize = 0;
  m_nFileSize = 0;
  m_nPosition = 0;
  m_bAutoDelete = TRUE;
  m_strFileName.Empty();
}

void CMemFile::Abort() { Close(); }

// Alloc, Realloc and Free must stay a matching set, since Close passes to Free whatever the other
// two returned.
BYTE* CMemFile::Alloc(SIZE_T nBytes) { return static_cast<BYTE*>(std::malloc(nBytes)); }

BYTE* CMemFile::Realloc(BYTE* lpMem, SIZE_T nBytes) { return static_cast<BYTE*>(std::realloc(lpMem, nBytes)); }

void CMemFile::Free(BYTE* lpMem) { std::free(lpMem); }

void CMemFile::GrowFile(SIZE_T dwNewLen) {
  if (dwNewLen <= m_nBufferSize) return;
  // A growth step of 0 marks a buffer of fixed size, so running past it is reported as a lack of
  // memory.
  if (m_nGrowBytes == 0) AfxThrowMemoryException();
  SIZE_T nNewBufferSize = m_nBufferSize;
  while (nNewBufferSize < dwNewLen) {
    // Grows by the fixed step or by half the size, whichever is larger, which keeps repeated small
    // writes from copying each time. With a step of 1024, a need for 3000 goes 1024, 2048, 3072;
    // the next growth adds 1536 and gives 4608.
    SIZE_T nStep = std::max<SIZE_T>(m_nGrowBytes, nNewBufferSize / 2);
    if (nNewBufferSize > (SIZE_MAX >> 1)) AfxThrowMemoryException();
    nNewBufferSize += nStep;
  }
  BYTE* lpNew;
  if (m_lpBuffer == nullptr) {
    lpNew = Alloc(nNewBufferSize);
  } else if (m_bAutoDelete) {
    lpNew = Realloc(m_lpBuffer, nNewBufferSize);
  } else {
    // The caller's buffer is not ours to realloc: move to a block of our own.
    lpNew = Alloc(nNewBufferSize);
    if (lpNew != nullptr) std::memcpy(lpNew, m_lpBuffer, m_nFileSize);
  }
  // The fields are still untouched here, and a failed realloc keeps the old block valid, so the
  // contents survive the exception.
  if (lpNew == nullptr) AfxThrowMemoryException();
  m_lpBuffer = lpNew;
  m_nBufferSize = nNewBufferSize;
  m_bAutoDelete = TRUE;
}

// ---------------------------------------------------------------------------------

CStdioFile::CStdioFile() : m_pStream(nullptr) {}

// The descriptor is kept beside the stream so that inherited members work on the same file. The
// destructor leaves a stream passed in this way open.
CStdioFile::CStdioFile(FILE* pOpenStream) : CFile(pOpenStream ? ::fileno(pOpenStream) : hFileNull), m_pStream(pOpenStream) {}

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_pStream(nullptr) {
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CStdioFile::~CStdioFile() {
  // fclose also closes the descriptor. Clearing m_hFile afterwards keeps the CFile destructor,
  // which runs next, from closing it again.
  if (m_pStream != nullptr && m_bCloseOnDelete) ::fclose(m_pStream);
  m_pStream = nullptr;
  m_hFile = hFileNull;
}

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  if (m_pStream != nullptr) Abort();
  // Stream mode as the class library picks it: "a" for writing into a kept file.
  char szMode[4] = {0};
  int nMode = 0;
  if (nOpenFlags & modeCreate)
    szMode[nMode++] = (nOpenFlags & modeNoTruncate) ? 'a' : 'w';
  else if (nOpenFlags & modeWrite)
    szMode[nMode++] = 'a';
  else
    szMode[nMode++] = 'r';
  if ((szMode[0] == 'r' && (nOpenFlags & modeReadWrite)) || (szMode[0] != 'r' && !(nOpenFlags & modeWrite)))
    szMode[nMode++] = '+';
  // CFile::Open does the real opening, including truncation and the folder check; fdopen does not
  // truncate, even for "w".
  if (!CFile::Open(lpszFileName, nOpenFlags & ~(UINT)(typeText | typeBinary), pError)) return FALSE;
  m_pStream = ::fdopen(m_hFile, szMode);
  if (m_pStream == nullptr) {
    // Saved before Abort, whose close call may change errno. The CFile version is called because
    // no stream exists yet.
    int nErr = errno;
    CFile::Abort();
    FillError(pError, nErr, lpszFileName);
    return FALSE;
  }
  m_strFileName = lpszFileName;
  return TRUE;
}

void CStdioFile::WriteString(LPCTSTR lpsz) {
  if (lpsz == nullptr) AfxThrowInvalidArgException();
  // Any write failure is given the cause diskFull; the system's own number in m_lOsError tells
  // more.
  if (std::fputs(lpsz, m_pStream) == EOF) AfxThrowFileException(CFileException::diskFull, errno, m_strFileName);
}

// Reads at most nMax - 1 characters and keeps the newline, so a longer line arrives over several
// calls. "ab\r\n" is returned as "ab\n", and nullptr means end of file.
LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax) {
  if (lpsz == nullptr || nMax == 0) AfxThrowInvalidArgException();
  if (nMax > INT_MAX) nMax = INT_MAX;
  LPTSTR lpszResult = std::fgets(lpsz, (int)nMax, m_pStream);
  if (lpszResult == nullptr) {
    if (!std::feof(m_pStream)) {
      std::clearerr(m_pStream);
      AfxThrowFileException(CFileException::genericException, errno, m_strFileName);
    }
    return nullptr;
  }
  size_t n = std::strlen(lpsz);
  if (n >= 2 && lpsz[n - 2] == '\r' && lpsz[n - 1] == '\n') {
    lpsz[n - 2] = '\n';
    lpsz[n - 1] = '\0';
  }
  return lpszResult;
}

// Collects one line of any length in pieces of up to 511 characters and drops its ending. The
// result tells an empty line, TRUE with an empty string, from the end of the file, FALSE.
BOOL CStdioFile::ReadString(CString& rString) {
  rString.Empty();
  char szBuf[512];
  BOOL bAny = FALSE;
  while (std::fgets(szBuf, sizeof(szBuf), m_pStream) != nullptr) {
    bAny = TRUE;
    size_t n = std::strlen(szBuf);
    bool bEnd = n > 0 && szBuf[n - 1] == '\n';
    rString.Append(szBuf, (int)n);
    if (bEnd) break;
  }
  if (!bAny && std::ferror(m_pStream)) {
    std::clearerr(m_pStream);
    AfxThrowFileException(CFileException::genericException, errno, m_strFileName);
  }
  // Stripped only after the loop, because "\r" may end one piece and "\n" begin the next.
  int nLen = rString.GetLength();
  if (nLen > 0 && rString[nLen - 1] == '\n') --nLen;
  if (nLen > 0 && rString[nLen - 1] == '\r') --nLen;
  if (nLen != rString.GetLength()) rString.Truncate(nLen);
  return bAny;
}

ULONGLONG CStdioFile::GetPosition() const {
  // Asks the stream, not the descriptor, which may already be ahead because stdio reads in blocks.
  off_t pos = ::ftello(m_pStream);
  if (pos < 0) CFileException::ThrowOsError(errno, m_strFileName);
  return (ULONGLONG)pos;
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom) {
  int whence = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : -1;
  if (whence < 0 || ::fseeko(m_pStream, (off_t)lOff, whence) != 0)
    AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
  return GetPosition();
}

// Measures by moving to the end and back, so data still in the stream's buffer is counted. The
// stream must be seekable.
ULONGLONG CStdioFile::GetLength() const {
  off_t pos = ::ftello(m_pStream);
  if (pos < 0 || ::fseeko(m_pStream, 0, SEEK_END) != 0) CFileException::ThrowOsError(errno, m_strFileName);
  off_t len = ::ftello(m_pStream);
  ::fseeko(m_pStream, pos, SEEK_SET);
  return (ULONGLONG)len;
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  if (lpBuf == nullptr) AfxThrowInvalidArgException();
  size_t n = std::fread(lpBuf, 1, nCount, m_pStream);
  // fread returns a short count both at end of file and on error; only the error flag tells them
  // apart.
  if (n < nCount && std::ferror(m_pStream)) {
    std::clearerr(m_pStream);
    AfxThrowFileException(CFileException::genericException, errno, m_strFileName);
  }
  return (UINT)n;
}

// Data may stay in the stream's buffer, so a full disk can show up as late as Flush or Close.
void CStdioFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (lpBuf == nullptr) AfxThrowInvalidArgException();
  if (std::fwrite(lpBuf, 1, nCount, m_pStream) != nCount)
    AfxThrowFileException(CFileException::diskFull, errno, m_strFileName);
}

// Passes buffered data to the system but, unlike CFile::Flush, does not wait for the device.
void CStdioFile::Flush() {
  if (m_pStream != nullptr && std::fflush(m_pStream) != 0)
    AfxThrowFileException(CFileException::diskFull, errno, m_strFileName);
}

// Closes even a stream that was passed in from outside, unlike Abort. The members are cleared
// first, since fclose ends the stream even when it reports a failure.
void CStdioFile::Close() {
  FILE* pStream = m_pStream;
  m_pStream = nullptr;
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  CString strName = m_strFileName;
  m_strFileName.Empty();
  if (pStream != nullptr && std::fclose(pStream) != 0)
    AfxThrowFileException(CFileException::diskFull, errno, strName);
}

void CStdioFile::Abort() {
  // A stream that was passed in stays open and is only let go.
  if (m_pStream != nullptr && m_bCloseOnDelete) std::fclose(m_pStream);
  m_pStream = nullptr;
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}
