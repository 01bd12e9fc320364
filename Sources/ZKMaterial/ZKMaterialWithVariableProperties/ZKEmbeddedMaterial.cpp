// Copies, archives and the name items of the concretes that embed a material.
#include "ZKMaterial/ZKMaterialWithVariableProperties/ZKEmbeddedMaterial.h"

#include "ZKUtils/ZKException.h"

namespace zk_embedded {

// Duplicates, archives and labels materials that are held inside another material. Copying goes
// through the source's own copy-constructor pointer, so the clone has the class that function
// creates, while the archive functions each serve both directions. The label and the type of an
// item are derived from the same offset, so their two range checks have to stay in step.
std::unique_ptr<ZKMaterial> copy_of(const ZKMaterial* src) {
  if (src == nullptr) return nullptr;
  std::unique_ptr<ZKMaterial> m(static_cast<ZKMaterial*>(src->get_copy_constructor_ptr()(*src)));
  if (!m) throw_zk(ZKAllocExc, 401);
  return m;
}

void archive_material(CArchive& ar, std::unique_ptr<ZKMaterial>& material) {
  if (ar.IsStoring()) {
    ar << static_cast<const CObject*>(material.get());
    return;
  }
  CObject* object = nullptr;
  ar >> object;
  ZKMaterial* typed = dynamic_cast<ZKMaterial*>(object);
  // Nothing owns an object of another class yet, so it is deleted before the throw; material still
  // holds its old value.
  if (typed == nullptr) {
    delete object;
    throw_zk(ZKException, 303, "embedded material");
  }
  material.reset(typed);
}

void archive_names(CArchive& ar, AO_UM<CString, CString&>& names) {
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(names.GetSize());
    for (int i = 1; i <= names.GetSize(); ++i) ar << names(i);
    return;
  }
  int32_t n = 0;
  ar >> n;
  names.SetSize(n > 0 ? n : 0, -1);
  for (int i = 1; i <= n; ++i) ar >> names(i);
}

CString pair_label(int item, int b, int n) {
  // With b = 3 and n = 2, items 4 to 7 give k = 1 to 4, alternating Parameter and Function; item 8
  // gives Null.
  const int k = item - b;
  if (k < 1 || k > 2 * n) return "Null";
  return k % 2 == 1 ? "Parameter" : "Function";
}

int pair_type(int item, int b, int n) {
  const int k = item - b;
  if (k < 1 || k > 2 * n) return 0;
  return k % 2 == 1 ? 2 : 3;
}

}  // namespace zk_embedded
