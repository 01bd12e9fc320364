// Construction, copying and archiving of the variable-property concrete.
#include <atomic>
#include <new>

#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlastic2Materials.h"
#include "ZKMaterial/ZKMaterialWithVariableProperties/ZK3DNonLinCementitious2Variable.h"

ZK_IMPLEMENT_OBJECT(ZK3DNonLinCementitious2Variable, ZKMaterial, 2)

namespace {

std::atomic<uint64_t> next_serial{1};

std::unique_ptr<ZKMaterial> new_reference_material(int tag) {
  std::unique_ptr<ZKMaterial> m(new (std::nothrow) FP_NonLinCementitious2(tag));
  if (!m) throw_zk(ZKAllocExc, 401);
  return m;
}

std::unique_ptr<ZKMaterial> copy_of(const ZKMaterial* src) {
  if (src == nullptr) return nullptr;
  std::unique_ptr<ZKMaterial> m(static_cast<ZKMaterial*>(src->get_copy_constructor_ptr()(*src)));
  if (!m) throw_zk(ZKAllocExc, 401);
  return m;
}

void store_names(CArchive& ar, AO_UM<CString, CString&>& names) {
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

}  // namespace

ZK3DNonLinCementitious2Variable::ZK3DNonLinCementitious2Variable(int tag)
    : ZKMaterial(6, tag), embedded_material(new_reference_material(tag)), serial_(next_serial++) {
  properties |= 0x1000;
}

ZK3DNonLinCementitious2Variable::ZK3DNonLinCementitious2Variable(const ZK3DNonLinCementitious2Variable& src)
    : ZKMaterial(src),
      embedded_material(copy_of(src.embedded_material.get())),
      parameter_names(src.parameter_names),
      use_abs_time(src.use_abs_time),
      function_ids(src.function_ids),
      serial_(next_serial++) {}

ZK3DNonLinCementitious2Variable::~ZK3DNonLinCementitious2Variable() = default;

ZK3DNonLinCementitious2Variable& ZK3DNonLinCementitious2Variable::operator=(
    const ZK3DNonLinCementitious2Variable& src) {
  if (this == &src) return *this;
  ZKMaterial::operator=(src);
  embedded_material = copy_of(src.embedded_material.get());
  parameter_names = src.parameter_names;
  use_abs_time = src.use_abs_time;
  function_ids = src.function_ids;
  changed();
  return *this;
}

void ZK3DNonLinCementitious2Variable::Serialize(CArchive& ar) {
  ZKMaterial::Serialize(ar);
  if (ar.IsStoring()) {
    ar << use_abs_time;
    ar << static_cast<const CObject*>(embedded_material.get());
    store_names(ar, parameter_names);
    function_ids.Serialize(ar);
    return;
  }
  const int v = ZKObject::get_archive_version_id(GetThisClass());
  if (v < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  use_abs_time = 0;
  if (v >= 2) ar >> use_abs_time;
  CObject* object = nullptr;
  ar >> object;
  ZKMaterial* material = dynamic_cast<ZKMaterial*>(object);
  if (material == nullptr) {
    delete object;
    throw_zk(ZKException, 303, "embedded material");
  }
  embedded_material.reset(material);
  store_names(ar, parameter_names);
  function_ids.Serialize(ar);
  // Every name has its function.
  if (function_ids.GetSize() != parameter_names.GetSize()) throw_zk(ZKException, 303, "parameter functions");
  changed();
}
