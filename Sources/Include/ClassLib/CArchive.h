// Binary archive of the class library over a CFile: little-endian values in Windows
// widths, its count and string forms, and its object/class tag protocol.
// Errors throw CArchiveException* (a read past the end: endOfFile).
#pragma once

#include <type_traits>
#include <unordered_map>
#include <vector>

#include "ClassLib/CException.h"
#include "ClassLib/CFile.h"
#include "ClassLib/CObject.h"
#include "ClassLib/CString.h"
#include "ClassLib/Types.h"

// Object and class tags of WriteObject/WriteClass.
#define wNullTag ((WORD)0)
#define wNewClassTag ((WORD)0xFFFF)
#define wClassTag ((WORD)0x8000)
#define dwBigClassTag ((DWORD)0x80000000)
#define wBigObjectTag ((WORD)0x7FFF)
#define nMaxMapCount ((DWORD)0x3FFFFFFE)

class CArchive {
 public:
  enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

  CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
  // Flushes and detaches unless Close or Abort ran (errors of that flush are dropped).
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  BOOL IsByteSwapping() const { return FALSE; }
  // No bytes left in the read buffer.
  BOOL IsBufferEmpty() const;
  CFile* GetFile() const { return m_pFile; }

  // Schema of the object being loaded (ReadObject sets it); reading resets it to -1.
  UINT GetObjectSchema();
  void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

  // Raw bytes. Read returns the number of bytes read (short at the end of the file);
  // EnsureRead throws endOfFile when fewer are there.
  UINT Read(void* lpBuf, UINT nMax);
  void EnsureRead(void* lpBuf, UINT nCount);
  void Write(const void* lpBuf, UINT nMax);
  void Flush();
  void Close();
  // Detaches from the file without flushing or throwing.
  void Abort();

  // Text lines. WriteString writes the characters only (no terminator, no newline).
  void WriteString(LPCTSTR lpsz);
  // One line without its end ("\n", "\r\n" or "\r"): at most nMax characters and a
  // terminator (lpsz holds nMax+1); null when nothing is left.
  LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
  // One line without "\n"/"\r\n"; FALSE when nothing is left.
  BOOL ReadString(CString& rString);

  // Count form: below 0xFFFF one WORD; else 0xFFFF and a DWORD below 0xFFFFFFFF;
  // else 0xFFFF, 0xFFFFFFFF and a 64-bit count.
  DWORD_PTR ReadCount();
  void WriteCount(DWORD_PTR dwCount);

  // Objects with class tags.
  CObject* ReadObject(const CRuntimeClass* pClass);
  void WriteObject(const CObject* pOb);
  void MapObject(const CObject* pOb);
  void WriteClass(const CRuntimeClass* pClassRef);
  CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                           DWORD* pObTag = nullptr);
  void SerializeClass(const CRuntimeClass* pClassRef);
  void SetStoreParams(UINT nHashSize = 2053, UINT nBlockSize = 128);
  void SetLoadParams(UINT nGrowBy = 1024);

  // Values, little-endian, Windows widths.
  CArchive& operator<<(BYTE by);
  CArchive& operator<<(char ch);
  CArchive& operator<<(signed char ch);
  CArchive& operator<<(bool b);
  CArchive& operator<<(short w);
  CArchive& operator<<(WORD w);
  CArchive& operator<<(int i);
  CArchive& operator<<(unsigned int u);
  CArchive& operator<<(long l);               // 8 bytes (int64_t)
  CArchive& operator<<(unsigned long u);      // 8 bytes (uint64_t, size_t)
  CArchive& operator<<(long long ll);
  CArchive& operator<<(unsigned long long ull);
  CArchive& operator<<(float f);
  CArchive& operator<<(double d);
  // A pointer other than to an object would silently become a bool.
  template <class T>
    requires(!std::is_base_of_v<CObject, std::remove_cv_t<T>>)
  CArchive& operator<<(T* p) = delete;

  CArchive& operator>>(BYTE& by);
  CArchive& operator>>(char& ch);
  CArchive& operator>>(signed char& ch);
  CArchive& operator>>(bool& b);
  CArchive& operator>>(short& w);
  CArchive& operator>>(WORD& w);
  CArchive& operator>>(int& i);
  CArchive& operator>>(unsigned int& u);
  CArchive& operator>>(long& l);
  CArchive& operator>>(unsigned long& u);
  CArchive& operator>>(long long& ll);
  CArchive& operator>>(unsigned long long& ull);
  CArchive& operator>>(float& f);
  CArchive& operator>>(double& d);

  friend CArchive& operator<<(CArchive& ar, const CObject* pOb);
  friend CArchive& operator>>(CArchive& ar, CObject*& pOb);
  friend CArchive& operator>>(CArchive& ar, const CObject*& pOb);

  // String form: length prefix (BYTE < 0xFF; else 0xFF + WORD < 0xFFFE; else 0xFF,
  // 0xFFFF + DWORD < 0xFFFFFFFF; else 0xFF, 0xFFFF, 0xFFFFFFFF + 64-bit), then the
  // characters without terminator. Narrow strings carry no marker; a wide string
  // (0xFF, 0xFFFE marker, then the length) is read and narrowed.
  friend CArchive& operator<<(CArchive& ar, const CString& str);
  friend CArchive& operator>>(CArchive& ar, CString& str);

  CString m_strFileName;
  void* m_pDocument = nullptr;

 protected:
  void FillBuffer(UINT nAdditionalBytesNeeded);
  void CheckCount();
  void WriteRaw(const void* p, UINT n);
  void ReadRaw(void* p, UINT n);

  UINT m_nMode;
  CFile* m_pFile;
  std::vector<BYTE> m_buffer;
  BYTE* m_lpBufStart;
  BYTE* m_lpBufCur;
  BYTE* m_lpBufMax;
  UINT m_nBufSize;
  BOOL m_bUserBuf;
  UINT m_nObjectSchema;
  UINT m_nGrowSize;
  UINT m_nHashSize;
  DWORD m_nMapCount;
  std::unordered_map<const void*, DWORD>* m_pStoreMap;   // objects and classes written
  std::vector<void*>* m_pLoadArray;                      // objects and classes read, by index
  std::vector<BYTE> m_loadIsClass;                       // 1 where m_pLoadArray holds a class
  std::unordered_map<const CRuntimeClass*, UINT>* m_pSchemaMap;  // stored schema of versionable classes
};

// Length prefix of the string form (nCharSize: 1 narrow, 2 wide).
void AfxWriteStringLength(CArchive& ar, ULONGLONG nLength, BOOL bUnicode);
ULONGLONG AfxReadStringLength(CArchive& ar, int& nCharSize);
