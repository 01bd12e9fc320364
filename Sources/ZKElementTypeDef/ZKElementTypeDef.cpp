// Element type definition: copying, archiving, echo and label.
#include "ZKFEModel/ZKElementTypeDef.h"

#include "MFC/ZKModuleStateData.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKStream.h"

// Implements copying, archiving, echo and labelling for a definition that joins an id, a user name
// and an element type object. The type object is reached through element_type_ptr, which may be
// null, so the echo tests it before use.
ZK_IMPLEMENT_OBJECT(ZKElementTypeDef, ZKObject, 1)

ZKElementTypeDef::ZKElementTypeDef(const ZKElementTypeDef& src)
    : ZKObject(src), id(src.id), name(src.name), element_type_ptr(src.element_type_ptr) {}

ZKElementTypeDef& ZKElementTypeDef::operator=(const ZKElementTypeDef& src) {
  if (this != &src) {
    ZKObject::operator=(src);
    id = src.id;
    name = src.name;
    element_type_ptr = src.element_type_ptr;  // same class: assigned; else replaced by a copy
  }
  return *this;
}

// Id, name and type are read back in the order in which they were stored; a change on one side
// needs the same change on the other.
void ZKElementTypeDef::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  id.Serialize(ar);
  if (ar.IsStoring())
    ar << name;
  else
    ar >> name;
  element_type_ptr.Serialize(ar);
}

void ZKElementTypeDef::delete_contents() {
  id.data_not_available();
  name.Empty();
}

void ZKElementTypeDef::write() const {
  const int index = static_cast<int>(id);
  // A definition without a valid id is not echoed at all.
  if (index < 1) return;
  std::ostream& out = *ZKZeltoStreams::zkout_ptr();
  out << "\nELEMENT TYPE";
  out << "  ID " << "\n *data_id_ptr: " << index;
  if (!name.IsEmpty()) out << "  NAME " << name.GetString();
  if (element_type_ptr != nullptr) out << "  TYPE " << element_type_ptr->eltype_name.GetString();
}

CString ZKElementTypeDef::label(ZKFEModel* model) const {
  CString text;
  // Without the text resource the label is empty. The id shown is the mapped user number, or the
  // text for 0 when no map or id exists.
  if (ZKObject::load_ResourceString(318, text, "ZKFEModel") < 1) return CString();
  CString user_id = zkint_to_zkstring(0, 0);
  SIdM<int, int>* map = SId<int, int, ZKElementTypeDef>::smart_ids_map_of(model);
  if (map != nullptr && static_cast<int>(id) > 0) user_id = mapped_zkint_to_zkstring(static_cast<int>(id), *map, 0);
  const char* args[] = {user_id.GetString(), name.GetString()};
  CString out;
  MyAfxFormatStrings(out, text.GetString(), args, 2);
  return out;
}
