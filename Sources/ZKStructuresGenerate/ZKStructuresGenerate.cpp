// The structural generator: construction, copies, id binding, check and archive.
#include "ZKStructuresGenerate/ZKStructuresGenerate.h"

#include "ZKUtils/ZKException.h"

ZK_IMPLEMENT_OBJECT(ZKStructuresGenerate, ZKFEModelGenerate, 1)

ZKStructuresGenerate::ZKStructuresGenerate() = default;

ZKStructuresGenerate::ZKStructuresGenerate(const ZKStructuresGenerate& src) : ZKFEModelGenerate(src) {
  copy_structural(src);
}

ZKStructuresGenerate::~ZKStructuresGenerate() {
  // The records' own ids leave the map while it still exists.
  discrete_reinforcements.RemoveAll();
}

ZKStructuresGenerate& ZKStructuresGenerate::operator=(const ZKStructuresGenerate& src) {
  if (&src == this) return *this;
  ZKFEModelGenerate::operator=(src);
  copy_structural(src);
  return *this;
}

void ZKStructuresGenerate::copy_structural(const ZKStructuresGenerate& src) {
  discrete_reinforcements = src.discrete_reinforcements;
  discrete_reinforcements_smart_ids_map = src.discrete_reinforcements_smart_ids_map;
}

void ZKStructuresGenerate::set_ids_mapping() {
  SIdSG<int, int, ZKDiscreteReinforcementME>::setup(
      &ZKStructuresGenerate::get_discrete_reinforcements_ptr,
      &ZKStructuresGenerate::get_discrete_reinforcements_smart_ids_map_ptr,
      &ZKStructuresGenerate::discrete_reinforcements_smart_id_extra_data_setup_ptr);
  ZKFEModelGenerate::set_ids_mapping();
}

void ZKStructuresGenerate::check() { ZKFEModelGenerate::check(); }

void ZKStructuresGenerate::Serialize(CArchive& ar) {
  ZKFEModelGenerate::Serialize(ar);
  if (ar.IsStoring()) return;
  const int generator_schema = get_archive_version_id(ZKFEModelGenerate::GetThisClass());
  if (generator_schema >= 3) return;
  // An older generation keeps its discrete reinforcement records here.
  discrete_reinforcements.Serialize(ar);
  discrete_reinforcements_smart_ids_map.Serialize(ar);
  if (discrete_reinforcements.GetSize() == 0) return;
  // The records live on only as bar macro-elements; without that class they would be
  // dropped unseen by the next store, so the archive is refused instead.
  discrete_reinforcements.RemoveAll();
  discrete_reinforcements_smart_ids_map.RemoveAll();
  throw_zk(ZKException, 506, "ZKDiscreteReinforcementME");
}
