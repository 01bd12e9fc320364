// Construction, copying and archiving of the fatigue concrete.
#include <new>

#include "ZKMaterial/ZKMaterialFatigue/ZK3DNonLinCementitious2Fatigue.h"
#include "ZKMaterial/ZKMaterialWithVariableProperties/ZKEmbeddedMaterial.h"

// Manages the lifetime of a concrete that owns a second, embedded material and adds its fatigue
// settings to it. Construction creates the embedded material, copying and assignment pass it
// through copy_of, and embedded() is the checked way to reach it. Archiving writes the base data,
// the embedded material, the parameter names and then the settings, and reading follows that
// order, with the archive version deciding which settings are present.
ZK_IMPLEMENT_OBJECT(ZK3DNonLinCementitious2Fatigue, ZKMaterial, 3)

using zk_embedded::copy_of;

ZK3DNonLinCementitious2Fatigue::ZK3DNonLinCementitious2Fatigue(int tag) : elastic(tag) {
  // The non-throwing new returns null when memory runs out, which the next line turns into the
  // library's own exception.
  embedded_material.reset(new (std::nothrow) FP_NonLinCementitious2(0));
  if (!embedded_material) throw_zk(ZKAllocExc, 401);
}

ZK3DNonLinCementitious2Fatigue::ZK3DNonLinCementitious2Fatigue(const ZK3DNonLinCementitious2Fatigue& src)
    : elastic(src),
      embedded_material(copy_of(src.embedded_material.get())),
      beta_fatigue(src.beta_fatigue),
      ksi_fatigue(src.ksi_fatigue),
      dnvgl_check(src.dnvgl_check),
      dnvgl_c1(src.dnvgl_c1),
      dnvgl_c1_calculate(src.dnvgl_c1_calculate),
      dnvgl_c5(src.dnvgl_c5),
      parameter_names(src.parameter_names) {}

ZK3DNonLinCementitious2Fatigue::~ZK3DNonLinCementitious2Fatigue() = default;

ZK3DNonLinCementitious2Fatigue& ZK3DNonLinCementitious2Fatigue::operator=(const ZK3DNonLinCementitious2Fatigue& src) {
  if (this == &src) return *this;
  elastic::operator=(src);
  // The embedded material goes through copy_of because the pointer owns its object and cannot be
  // shared between two materials.
  embedded_material = copy_of(src.embedded_material.get());
  beta_fatigue = src.beta_fatigue;
  ksi_fatigue = src.ksi_fatigue;
  dnvgl_check = src.dnvgl_check;
  dnvgl_c1 = src.dnvgl_c1;
  dnvgl_c1_calculate = src.dnvgl_c1_calculate;
  dnvgl_c5 = src.dnvgl_c5;
  parameter_names = src.parameter_names;
  return *this;
}

// The method is const yet hands out a modifiable material, since constness does not pass through
// the pointer. It throws while no material is held, for example after delete_contents.
ZKMaterial& ZK3DNonLinCementitious2Fatigue::embedded() const {
  if (!embedded_material) throw_zk(ZKException, 303, "embedded material");
  return *embedded_material;
}

// Schema 3 adds the DNV GL settings, which older archives lose to their defaults.
void ZK3DNonLinCementitious2Fatigue::Serialize(CArchive& ar) {
  ZKMaterial::Serialize(ar);
  if (ar.IsStoring()) {
    zk_embedded::archive_material(ar, embedded_material);
    zk_embedded::archive_names(ar, parameter_names);
    ar << beta_fatigue << ksi_fatigue;
    ar << dnvgl_check << dnvgl_c1 << dnvgl_c1_calculate << dnvgl_c5;
    return;
  }
  const int v = ZKObject::get_archive_version_id(GetThisClass());
  if (v < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  zk_embedded::archive_material(ar, embedded_material);
  zk_embedded::archive_names(ar, parameter_names);
  ar >> beta_fatigue;
  // The default is set before the version test, so a version 1 archive does not keep the value the
  // object had before reading.
  ksi_fatigue = zk_fatigue::kKsiDefault;
  if (v >= 2) ar >> ksi_fatigue;
  dnvgl_check = 0, dnvgl_c1 = 12.0, dnvgl_c1_calculate = 0, dnvgl_c5 = 1.0;
  if (v >= 3) ar >> dnvgl_check >> dnvgl_c1 >> dnvgl_c1_calculate >> dnvgl_c5;
}
