// Exceptions of the class library and the message box they report through.
#include "ClassLib/CException.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <errno.h>

#include "ModuleRegistry.h"
#include "Platform/MessageBox.h"

// Carries failures as thrown pointers and turns them into text for the user. Failing code calls an
// AfxThrow function, or ThrowOsError or ThrowErrno with a system error number, which is first
// mapped to a cause. A handler catches the pointer, may call ReportError, and ends with Delete,
// which frees heap objects and leaves the static memory exception alone. ReportError asks
// GetErrorMessage for a text, falls back to a string resource and then to a fixed sentence, and
// shows the result through AfxMessageBox. A hook shared by the whole process can take the place of
// that box.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {

AFX_MESSAGE_BOX_HOOK g_pfnMessageBoxHook = nullptr;

// Copies text into the caller's buffer, cut to nMax-1 characters.
BOOL CopyMessage(LPCTSTR lpszText, LPTSTR lpszError, UINT nMaxError) {
  // Without room for even the terminator nothing is written, and FALSE reports that no text was
  // delivered.
  if (lpszError == nullptr || nMaxError == 0) return FALSE;
  size_t n = std::strlen(lpszText);
  // One place is kept for the terminator: with nMaxError 4, "Out of memory." is cut to "Out".
  if (n > nMaxError - 1) n = nMaxError - 1;
  std::memcpy(lpszError, lpszText, n);
  lpszError[n] = '\0';
  return TRUE;
}

// Message with %1 replaced by the file name ("an unnamed file" when there is none).
BOOL FileMessage(LPCTSTR lpszFormat, const CString& strFileName, LPTSTR lpszError, UINT nMaxError) {
  // AfxFormatStrings takes an array of strings, so the address of this single pointer serves as an
  // array of one. With "a.txt", the format "%1 was not found." gives "a.txt was not found."
  LPCTSTR lpszName = strFileName.IsEmpty() ? "an unnamed file" : strFileName.GetString();
  CString strMessage;
  AfxFormatStrings(strMessage, lpszFormat, &lpszName, 1);
  return CopyMessage(strMessage, lpszError, nMaxError);
}

}  // namespace

// ---------------------------------------------------------------------------------

AFX_MESSAGE_BOX_HOOK AfxSetMessageBoxHook(AFX_MESSAGE_BOX_HOOK pfnHook) {
  // The previous hook goes back to the caller, who can restore it later by passing it in again.
  AFX_MESSAGE_BOX_HOOK pfnOld = g_pfnMessageBoxHook;
  g_pfnMessageBoxHook = pfnHook;
  return pfnOld;
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
  if (lpszText == nullptr) lpszText = "";
  // A set hook replaces the platform box entirely, and its return value becomes the user's answer.
  // The unnamed third argument reaches neither of them.
  if (g_pfnMessageBoxHook != nullptr) return g_pfnMessageBoxHook(lpszText, nType);
  return zk::platform::message_box(lpszText, program_invocation_short_name, nType);
}

// ---------------------------------------------------------------------------------

CException::CException() : m_bAutoDelete(TRUE), m_bReadyForDelete(FALSE) {}

CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete), m_bReadyForDelete(FALSE) {}

CException::~CException() = default;

// Ends the life of a caught exception. The object must have come from new unless it was built with
// bAutoDelete FALSE, in which case this call does nothing. After it, the handler must not touch
// the pointer again.
void CException::Delete() {
  if (m_bAutoDelete > 0) {
    m_bReadyForDelete = TRUE;
    delete this;
  }
}

// The base class has no text of its own: it clears the buffer and returns FALSE, which sends
// ReportError on to its fallbacks.
BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext != nullptr) *pnHelpContext = 0;
  if (lpszError != nullptr && nMaxError != 0) *lpszError = '\0';
  return FALSE;
}

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
  // The cast selects the const overload. Without it the call would resolve to this same function
  // and recurse without end.
  return static_cast<const CException*>(this)->GetErrorMessage(lpszError, nMaxError, pnHelpContext);
}

// Tries three sources in order: the exception's own text, the string resource nMessageID if it is
// not 0, and a fixed sentence. The box therefore has something to say even for a plain CException.
// Texts are cut to 511 characters by the local buffer.
int CException::ReportError(UINT nType, UINT nMessageID) {
  char szMessage[512];
  UINT nHelpContext = 0;
  if (GetErrorMessage(szMessage, sizeof(szMessage), &nHelpContext)) return AfxMessageBox(szMessage, nType, nHelpContext);
  if (nMessageID != 0 && ClassLibRegistry::LoadStringFromAnyModule(nMessageID, szMessage, sizeof(szMessage)) > 0)
    return AfxMessageBox(szMessage, nType, nHelpContext);
  return AfxMessageBox("No error message is available.", nType, nHelpContext);
}

// ---------------------------------------------------------------------------------

CSimpleException::CSimpleException() = default;
CSimpleException::CSimpleException(BOOL bAutoDelete) : CException(bAutoDelete) {}
CSimpleException::~CSimpleException() = default;

BOOL CSimpleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext != nullptr) *pnHelpContext = 0;
  // An object without a message behaves like the base class, so the caller sees an empty buffer
  // and FALSE.
  if (m_lpszMessage == nullptr) return CException::GetErrorMessage(lpszError, nMaxError, pnHelpContext);
  return CopyMessage(m_lpszMessage, lpszError, nMaxError);
}

// The message is a string literal, which lives as long as the program, so there is nothing to free
// with the exception.
CMemoryException::CMemoryException() { m_lpszMessage = "Out of memory."; }
CMemoryException::CMemoryException(BOOL bAutoDelete) : CSimpleException(bAutoDelete) { m_lpszMessage = "Out of memory."; }
CMemoryException::~CMemoryException() = default;

CNotSupportedException::CNotSupportedException() { m_lpszMessage = "An unsupported operation was attempted."; }
CNotSupportedException::CNotSupportedException(BOOL bAutoDelete) : CSimpleException(bAutoDelete) {
  m_lpszMessage = "An unsupported operation was attempted.";
}
CNotSupportedException::~CNotSupportedException() = default;

CInvalidArgException::CInvalidArgException() { m_lpszMessage = "Encountered an improper argument."; }
CInvalidArgException::CInvalidArgException(BOOL bAutoDelete) : CSimpleException(bAutoDelete) {
  m_lpszMessage = "Encountered an improper argument.";
}
CInvalidArgException::~CInvalidArgException() = default;

// ---------------------------------------------------------------------------------

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName) {}

CFileException::~CFileException() = default;

// Uses the cause as an index into the table, so the order of the texts must follow the numbering
// of the cause constants. A new cause needs its text at the matching place.
BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  static const char* const s_texts[] = {
      "No error occurred.",
      "An unknown error occurred while accessing %1.",
      "%1 was not found.",
      "%1 contains an invalid path.",
      "%1 could not be opened because there are too many open files.",
      "Access to %1 was denied.",
      "An incorrect file handle was associated with %1.",
      "%1 could not be removed because it is the current directory.",
      "%1 could not be created because the directory is full.",
      "Seek failed on %1.",
      "A hardware I/O error was reported while accessing %1.",
      "A sharing violation occurred while accessing %1.",
      "A locking violation occurred while accessing %1.",
      "Disk full while accessing %1.",
      "An attempt was made to access %1 past its end.",
  };
  if (pnHelpContext != nullptr) *pnHelpContext = 0;
  // Fifteen texts allow the causes 0 to 14. A value such as -1 or 15 falls back to the generic
  // text instead of reading outside the table.
  int nCause = m_cause >= 0 && m_cause < (int)_countof(s_texts) ? m_cause : genericException;
  return FileMessage(s_texts[nCause], m_strFileName, lpszError, nMaxError);
}

// Folds many system errors into few causes, so the mapping cannot be reversed: EACCES and EEXIST
// both give accessDenied. Callers keep the original number in m_lOsError for that reason.
// CFile::Open refines the ENOENT result further when the folder itself is missing.
int CFileException::ErrnoToException(int nErrno) {
  switch (nErrno) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: case EXDEV: return badPath;
    case EMFILE: case ENFILE: return tooManyOpenFiles;
    case EACCES: case EPERM: case EROFS: case EISDIR: case EEXIST: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return removeCurrentDir;
    case ENOSPC: case EDQUOT: case EFBIG: return diskFull;
    case ESPIPE: case EINVAL: case EOVERFLOW: return badSeek;
    case EIO: return hardIO;
    case ETXTBSY: return sharingViolation;
    case EDEADLK: case ENOLCK: return lockViolation;
    default: return genericException;
  }
}

int CFileException::OsErrorToException(LONG lOsError) { return ErrnoToException((int)lOsError); }

// Returns normally when the error is 0, so only a nonzero value ends the caller's work. Pass errno
// at once, before another library call can change it.
void CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName) {
  if (lOsError != 0) AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName) {
  if (nErrno != 0) AfxThrowFileException(ErrnoToException(nErrno), nErrno, lpszFileName);
}

// ---------------------------------------------------------------------------------

CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName) {}

CArchiveException::~CArchiveException() = default;

BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  static const char* const s_texts[] = {
      "No error occurred.",
      "An unknown error occurred while accessing %1.",
      "An attempt was made to write to %1, which is being read.",
      "An attempt was made to access %1 past its end.",
      "An attempt was made to read from %1, which is being written.",
      "%1 has a bad format.",
      "%1 contained an unexpected object.",
      "%1 contains an incorrect schema.",
  };
  // Cleared before the text is built, so the caller gets 0 even if the copy returns FALSE.
  if (pnHelpContext != nullptr) *pnHelpContext = 0;
  // Eight texts allow the causes 0 to 7; with 8, the generic text is used.
  int nCause = m_cause >= 0 && m_cause < (int)_countof(s_texts) ? m_cause : genericException;
  return FileMessage(s_texts[nCause], m_strFileName, lpszError, nMaxError);
}

// ---------------------------------------------------------------------------------

void AfxThrowMemoryException() {
  // Static: throwing must not need memory.
  static CMemoryException s_memoryException(FALSE);
  // Every throw hands out the address of the same object. Because it was built with FALSE, a
  // handler can call Delete on it just as on the heap exceptions below, without a special case.
  throw &s_memoryException;
}

void AfxThrowNotSupportedException() { throw new CNotSupportedException; }

void AfxThrowInvalidArgException() { throw new CInvalidArgException; }

// Control never comes back from here, and callers rely on that: they put no return after the call.
// The handler that catches the pointer takes over the object and releases it with Delete.
void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName) {
  throw new CArchiveException(cause, lpszArchiveName);
}
