// ZKLoad: class record, copying and archive.
#include "ZKLoad/ZKLoad.h"

#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKException.h"

// Copies a load with its base part and moves it to and from an archive, where reading follows the
// order of writing and fills in what older archives lack. The member scratch is copied but not
// archived.
ZK_IMPLEMENT_OBJECT(ZKLoad, ZKData, 4)

ZKLoad::ZKLoad(const ZKLoad& src)
    : ZKData(src),
      id(src.id),
      load_case(src.load_case),
      increment_function(src.increment_function),
      total_function(src.total_function),
      flags(src.flags),
      type(src.type),
      scratch(src.scratch) {}

ZKLoad& ZKLoad::operator=(const ZKLoad& src) {
  if (&src == this) return *this;
  ZKData::operator=(src);
  id = src.id;
  load_case = src.load_case;
  increment_function = src.increment_function;
  total_function = src.total_function;
  flags = src.flags;
  type = src.type;
  scratch = src.scratch;
  return *this;
}

void ZKLoad::Serialize(CArchive& ar) {
  ZKData::Serialize(ar);
  if (ar.IsStoring()) {
    ar << id;
    increment_function.Serialize(ar);
    total_function.Serialize(ar);
    ar << flags;
    load_case.Serialize(ar);
    ar << type;
    return;
  }
  // Each member is read from the version that introduced it: type from 2, flags from 3,
  // total_function from 4. A version 2 archive thus yields id, increment function, load case and
  // type, with flags and the total function's id set to 0.
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> id;
  increment_function.Serialize(ar);
  if (archive_version_id > 3)
    total_function.Serialize(ar);
  else
    total_function.attach_id(0);
  flags = 0;
  if (archive_version_id > 2) ar >> flags;
  load_case.Serialize(ar);
  type = 0;
  if (archive_version_id > 1) ar >> type;
}
