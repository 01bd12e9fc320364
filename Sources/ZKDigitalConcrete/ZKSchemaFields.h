// The fields of a class whose archive gained them schema by schema: stored always, loaded
// only from archives whose schema has them (the others keep their values).
#pragma once

#include "ClassLib/ClassLib.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"

class ZKSchemaFields {
 public:
  // The schema stored for the class (its own when storing); 303 when it is not positive.
  ZKSchemaFields(CArchive& ar, CRuntimeClass* record, int own_schema)
      : ar(ar), storing(ar.IsStoring() != 0),
        version(storing ? own_schema : ZKObject::get_archive_version_id(record)) {
    if (version < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  }
  int schema() const { return version; }
  bool has(int from) const { return storing || version >= from; }
  template <class T>
  void operator()(T& x, int from = 1) {
    if (!has(from)) return;
    if (storing)
      ar << x;
    else
      ar >> x;
  }

 private:
  CArchive& ar;
  bool storing;
  int version;
};
