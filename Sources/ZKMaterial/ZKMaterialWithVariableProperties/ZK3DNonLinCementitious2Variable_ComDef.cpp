// Construction, copying and archiving of the variable-property concrete.
#include <atomic>
#include <new>

#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlastic2Materials.h"
#include "ZKMaterial/ZKMaterialWithVariableProperties/ZK3DNonLinCementitious2Variable.h"
#include "ZKMaterial/ZKMaterialWithVariableProperties/ZKEmbeddedMaterial.h"

ZK_IMPLEMENT_OBJECT(ZK3DNonLinCementitious2Variable, ZKMaterial, 2)

namespace {

// Serials start at 1 and grow with each object constructed in the process. They key the per-thread
// copies in applied().
std::atomic<uint64_t> next_serial{1};

// Allocates the default embedded concrete; a failed allocation becomes ZKAllocExc, so the result
// is never null.
std::unique_ptr<ZKMaterial> new_reference_material(int tag) {
  std::unique_ptr<ZKMaterial> m(new (std::nothrow) FP_NonLinCementitious2(tag));
  if (!m) throw_zk(ZKAllocExc, 401);
  return m;
}

}  // namespace

using zk_embedded::copy_of;

ZK3DNonLinCementitious2Variable::ZK3DNonLinCementitious2Variable(int tag)
    : ZKMaterial(6, tag), embedded_material(new_reference_material(tag)), serial_(next_serial++) {
  properties |= 0x1000;
}

// The embedded material is cloned, not shared. The copy draws its own serial, as with the source's
// serial both objects would use the same per-thread entry.
ZK3DNonLinCementitious2Variable::ZK3DNonLinCementitious2Variable(const ZK3DNonLinCementitious2Variable& src)
    : ZKMaterial(src),
      embedded_material(copy_of(src.embedded_material.get())),
      parameter_names(src.parameter_names),
      use_abs_time(src.use_abs_time),
      function_ids(src.function_ids),
      serial_(next_serial++) {}

ZK3DNonLinCementitious2Variable::~ZK3DNonLinCementitious2Variable() = default;

// The target keeps its serial, so changed() is needed to make the threads drop copies taken from
// the former contents. Self-assignment returns early and leaves those copies valid.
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
    // The loading branch must read in exactly this order.
    ar << use_abs_time;
    zk_embedded::archive_material(ar, embedded_material);
    zk_embedded::archive_names(ar, parameter_names);
    function_ids.Serialize(ar);
    return;
  }
  const int v = ZKObject::get_archive_version_id(GetThisClass());
  if (v < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  // Version 1 archives don't hold the flag, so they load with 0, the relative time.
  use_abs_time = 0;
  if (v >= 2) ar >> use_abs_time;
  zk_embedded::archive_material(ar, embedded_material);
  zk_embedded::archive_names(ar, parameter_names);
  function_ids.Serialize(ar);
  // Every name has its function.
  if (function_ids.GetSize() != parameter_names.GetSize()) throw_zk(ZKException, 303, "parameter functions");
  changed();
}
