// Archive services of the object root: checked element counts and the reader that
// tells which model class a model archive holds.
#include <climits>
#include <cstring>

#include "ClassLib/ClassLib.h"
#include "ZKUtils/ZKArchiveBytes.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"

namespace {

// The archive's read buffer is not public; its bounds are reached through members of
// the archive class itself.
struct ArchiveBufferAccess : CArchive {
  static unsigned long long buffered(const CArchive& ar) {
    BYTE* CArchive::*cur = &ArchiveBufferAccess::m_lpBufCur;
    BYTE* CArchive::*max = &ArchiveBufferAccess::m_lpBufMax;
    BYTE* p = ar.*cur;
    BYTE* q = ar.*max;
    return (p != nullptr && q != nullptr && q > p) ? static_cast<unsigned long long>(q - p) : 0ULL;
  }
};

}  // namespace

unsigned long long zk_archive_bytes_left(CArchive& ar) {
  unsigned long long left = ArchiveBufferAccess::buffered(ar);
  if (const CFile* file = ar.GetFile()) {
    const ULONGLONG length = file->GetLength();
    const ULONGLONG position = file->GetPosition();
    if (length > position) left += length - position;
  }
  return left;
}

bool zk_archive_holds(CArchive& ar, unsigned long long bytes) {
  return bytes <= ArchiveBufferAccess::buffered(ar) || bytes <= zk_archive_bytes_left(ar);
}

int zk_read_archive_count(CArchive& ar, unsigned long long element_bytes, const char* source, int line) {
  const unsigned long long count = ar.ReadCount();
  if (count > static_cast<unsigned long long>(INT_MAX))
    throw zk_make_exception<ZKException>(line, source, __TIMESTAMP__, "ZKUtils_MFC", 303,
                                         "archive_count <= INT_MAX");
  if (element_bytes > 0 && !zk_archive_holds(ar, count * element_bytes))
    throw zk_make_exception<ZKException>(line, source, __TIMESTAMP__, "ZKUtils_MFC", 303,
                                         "archive_count * element_size <= archive_bytes_left");
  return static_cast<int>(count);
}

// Header "ZELTO ARCHIVE VERSION", the version text, from version 2.1.2 on (and for any
// longer version text) 16 bytes of the analysis identifier and the model's class name.
CString get_archive_module_type(LPCTSTR file_name) {
  CString result;
  if (file_name == nullptr || file_name[0] == '\0') return result;
  CFile file(file_name, CFile::modeRead | CFile::shareDenyWrite);
  CArchive ar(&file, CArchive::load, 4096);
  CString header, version;
  ar >> header >> version;
  if (std::strcmp(header, "ZELTO ARCHIVE VERSION") != 0) return result;
  if (version.GetLength() <= 5 && std::strcmp(version, "2.1.2") < 0) return result;
  BYTE analysis_id[16];
  ar.EnsureRead(analysis_id, sizeof(analysis_id));
  ar >> result;
  return result;
}
