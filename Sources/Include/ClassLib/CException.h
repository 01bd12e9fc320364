// Exceptions of the class library. They are thrown by pointer and released with Delete():
//   try { ... } catch (CException* e) { e->ReportError(); e->Delete(); }
#pragma once

#include "ClassLib/CObject.h"
#include "ClassLib/CString.h"
#include "ClassLib/Types.h"

// Message-box types and answers (Windows values).
#define MB_OK 0x00000000U
#define MB_OKCANCEL 0x00000001U
#define MB_ABORTRETRYIGNORE 0x00000002U
#define MB_YESNOCANCEL 0x00000003U
#define MB_YESNO 0x00000004U
#define MB_RETRYCANCEL 0x00000005U
#define MB_TYPEMASK 0x0000000FU
#define MB_ICONHAND 0x00000010U
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020U
#define MB_ICONEXCLAMATION 0x00000030U
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040U
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0U
#define MB_DEFBUTTON1 0x00000000U
#define MB_DEFBUTTON2 0x00000100U
#define MB_DEFBUTTON3 0x00000200U
#define MB_DEFMASK 0x00000F00U
#define MB_APPLMODAL 0x00000000U
#define MB_SYSTEMMODAL 0x00001000U
#define MB_TASKMODAL 0x00002000U
#define MB_SETFOREGROUND 0x00010000U
#define MB_TOPMOST 0x00040000U

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Message boxes. A host may install a hook that shows a real box and returns the
// answer; without one the text goes through the platform's headless box (stderr, the
// batch answer).
typedef int (*AFX_MESSAGE_BOX_HOOK)(LPCTSTR lpszText, UINT nType);
// Returns the hook installed before (nullptr: none).
AFX_MESSAGE_BOX_HOOK AfxSetMessageBoxHook(AFX_MESSAGE_BOX_HOOK pfnHook);
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text with that number from the calling module's string table.
__attribute__((visibility("hidden"))) inline int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK,
                                                               UINT nIDHelp = (UINT)-1) {
  CString str;
  str.LoadString(nIDPrompt);
  return AfxMessageBox(str, nType, nIDHelp == (UINT)-1 ? nIDPrompt : nIDHelp);
}

class CException : public CObject {
  DECLARE_DYNAMIC(CException)

 public:
  CException();
  explicit CException(BOOL bAutoDelete);
  ~CException() override;

  // Frees a heap exception (auto-delete); does nothing for static ones.
  void Delete();

  virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const;
  virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr);
  // Shows the error message in a box (headless: stderr) and returns the answer.
  virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0);

  BOOL m_bAutoDelete;
  BOOL m_bReadyForDelete;
};

class CSimpleException : public CException {
  DECLARE_DYNAMIC(CSimpleException)

 public:
  CSimpleException();
  explicit CSimpleException(BOOL bAutoDelete);
  ~CSimpleException() override;
  using CException::GetErrorMessage;
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

 protected:
  LPCTSTR m_lpszMessage = nullptr;  // fixed message text of the class
};

class CMemoryException : public CSimpleException {
  DECLARE_DYNAMIC(CMemoryException)

 public:
  CMemoryException();
  explicit CMemoryException(BOOL bAutoDelete);
  ~CMemoryException() override;
};

class CNotSupportedException : public CSimpleException {
  DECLARE_DYNAMIC(CNotSupportedException)

 public:
  CNotSupportedException();
  explicit CNotSupportedException(BOOL bAutoDelete);
  ~CNotSupportedException() override;
};

class CInvalidArgException : public CSimpleException {
  DECLARE_DYNAMIC(CInvalidArgException)

 public:
  CInvalidArgException();
  explicit CInvalidArgException(BOOL bAutoDelete);
  ~CInvalidArgException() override;
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)

 public:
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };

  // lOsError: the system's error number (errno here), -1 when none.
  explicit CFileException(int cause = CFileException::none, LONG lOsError = -1, LPCTSTR lpszArchiveName = nullptr);
  ~CFileException() override;

  using CException::GetErrorMessage;
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

  // Throw a CFileException* for a non-zero error number (0: nothing is thrown).
  static void ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = nullptr);
  static void ThrowErrno(int nErrno, LPCTSTR lpszFileName = nullptr);
  static int OsErrorToException(LONG lOsError);
  static int ErrnoToException(int nErrno);

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)

 public:
  enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };

  explicit CArchiveException(int cause = CArchiveException::none, LPCTSTR lpszArchiveName = nullptr);
  ~CArchiveException() override;

  using CException::GetErrorMessage;
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

  int m_cause;
  CString m_strFileName;
};

// All throw a pointer; the memory exception is a static object (nothing is allocated).
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName = nullptr);
