// Fields of the project file's records: one call stores or loads a value by the
// archive's direction, and the version and schema numbers that gate later fields.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "ClassLib/ClassLib.h"
#include "Project/MvProjectDocument.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"

template <class T>
void serialize_value(CArchive& ar, T& value) {
  if (ar.IsStoring())
    ar << value;
  else
    ar >> value;
}

template <class T, class... More>
void serialize_value(CArchive& ar, T& value, More&... more) {
  serialize_value(ar, value);
  serialize_value(ar, more...);
}

// The project-file version that gates a record: the newest when writing.
inline int32_t mv_gate_version(const CArchive& ar) {
  return ar.IsStoring() ? MV_PROJECT_FILE_VERSION : Mv_ProjectDocument::project_file_version();
}

// The schema number of a class in the archive being read; a class without one is a
// broken file, one above the class's own comes from a newer program, whose file saved
// back by this one would lose what it does not know. `what` names the number.
inline int mv_read_schema(const CRuntimeClass* record, const char* what = nullptr) {
  const int schema = ZKObject::get_archive_version_id(record);
  if (schema < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  if (schema > static_cast<int>(record->m_wSchema))
    throw std::runtime_error("the project was written by a newer version of the program (" +
                             (what != nullptr ? std::string(what) : std::string(record->m_lpszClassName) + " schema") +
                             " " + std::to_string(schema) + "; this version reads up to " +
                             std::to_string(record->m_wSchema) + ")");
  return schema;
}

// The schema number of a class: its own when writing, the archive's when reading.
inline int mv_class_schema(const CArchive& ar, const CRuntimeClass* record) {
  return ar.IsStoring() ? static_cast<int>(record->m_wSchema) : mv_read_schema(record);
}
