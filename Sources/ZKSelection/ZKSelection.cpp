// A selection definition: its name and list reference.
#include "ZKSelection/ZKSelection.h"

#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

ZK_IMPLEMENT_OBJECT(ZKSelection, ZKObject, 1)

ZKSelection& ZKSelection::operator=(const ZKSelection& src) {
  ZKObject::operator=(src);
  name = src.name;
  list_ref = src.list_ref;
  return *this;
}

void ZKSelection::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring())
    ar << name << list_ref;
  else
    ar >> name >> list_ref;
}

void ZKSelection::read() { throw_zk_in(zkinp, ZKInpFExc, 506, "SELECTION GENERATE"); }

void ZKSelection::generate_list(ZKFEModel*, ZKFEModelGenerate*) {}
