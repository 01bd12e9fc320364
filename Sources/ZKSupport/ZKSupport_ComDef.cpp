// ZKSupport: class record, copying and archive.
#include "ZKSupport/ZKSupport.h"

#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKException.h"

// Copies and archives the state that supports share. Storing writes the current layout, while
// loading picks fields by the version found in the archive and gives defaults to the rest.
// ZKSimpleNodeSupport calls these methods before it handles its own fields.
ZK_IMPLEMENT_OBJECT(ZKSupport, ZKObject, 5)

ZKSupport::ZKSupport(const ZKSupport& src)
    : ZKObject(src),
      id(src.id),
      load_case(src.load_case),
      increment_function(src.increment_function),
      total_function(src.total_function),
      flags(src.flags),
      type(src.type),
      reaction_output(src.reaction_output) {}

ZKSupport& ZKSupport::operator=(const ZKSupport& src) {
  if (&src == this) return *this;
  id = src.id;
  load_case = src.load_case;
  increment_function = src.increment_function;
  total_function = src.total_function;
  flags = src.flags;
  type = src.type;
  reaction_output = src.reaction_output;
  return *this;
}

void ZKSupport::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << id;
    increment_function.Serialize(ar);
    total_function.Serialize(ar);
    ar << flags << type << reaction_output;
    load_case.Serialize(ar);
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> id;
  increment_function.Serialize(ar);
  if (archive_version_id > 3)
    total_function.Serialize(ar);
  else
    total_function.attach_id(0);
  // Defaults come first because older archives skip some of the reads below. Version 3 supplies
  // flags and type, so reaction_output stays 0 and total_function has been given id 0.
  flags = 0;
  type = 0;
  reaction_output = 0;
  if (archive_version_id > 1) ar >> flags;
  if (archive_version_id > 2) ar >> type;
  if (archive_version_id > 4) ar >> reaction_output;
  // Last in the layout for each version, as when storing; moving it would misread existing
  // archives.
  load_case.Serialize(ar);
}
