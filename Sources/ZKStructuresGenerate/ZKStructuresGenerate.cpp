// The structural generator: construction, copies, id binding, check and archive.
#include "ZKStructuresGenerate/ZKStructuresGenerate.h"

#include <cstdlib>

#include "ZKDiscreteReinforcementME/ZKDiscreteReinforcementME.h"
#include "ZKUtils/ZKException.h"

// Adds reinforcement records and their id map to the model generator. Copying and assignment run
// the base class first and then copy_structural. Loading an archive of an older generation turns
// each record into a bar in macro_elements and then empties the record list, so the rest of the
// program deals with macro-elements.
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

// Tells the smart ids how to reach the list, the map and the extra data of this class, before the
// base class does its own binding.
void ZKStructuresGenerate::set_ids_mapping() {
  SIdSG<int, int, ZKDiscreteReinforcementME>::setup(
      &ZKStructuresGenerate::get_discrete_reinforcements_ptr,
      &ZKStructuresGenerate::get_discrete_reinforcements_smart_ids_map_ptr,
      &ZKStructuresGenerate::discrete_reinforcements_smart_id_extra_data_setup_ptr);
  ZKFEModelGenerate::set_ids_mapping();
}

void ZKStructuresGenerate::check() { ZKFEModelGenerate::check(); }

void ZKStructuresGenerate::Serialize(CArchive& ar) {
  // The base part comes first: the conversion below fills macro_elements and draws ids from its
  // map, so both must already be loaded.
  ZKFEModelGenerate::Serialize(ar);
  // The records are not written, so storing ends with the base part.
  if (ar.IsStoring()) return;
  const int generator_schema = get_archive_version_id(ZKFEModelGenerate::GetThisClass());
  if (generator_schema >= 3) return;
  // An older generation keeps its discrete reinforcement records here.
  discrete_reinforcements.Serialize(ar);
  discrete_reinforcements_smart_ids_map.Serialize(ar);
  // The records live on as bar macro-elements under their user ids.
  for (int i = 1; i <= discrete_reinforcements.GetSize(); ++i) {
    ZKDiscreteReinforcement& record = discrete_reinforcements(i);
    // The user id comes from the map if it has an entry for this position, else from the record
    // itself, else a new one is generated. With 2 map entries, record 3 starts with ref = 0 and so
    // falls through to its own id.
    int ref = i <= discrete_reinforcements_smart_ids_map.GetSize() ? discrete_reinforcements_smart_ids_map.get_ref_id(i)
                                                                    : 0;
    if (ref < 1) ref = record.id.get_ref_id();
    if (ref < 1) ref = macro_elements_smart_ids_map.generate_next_ref_id(0, 1);
    ZKMacroElementSmartId local;
    local.set_ref_id(ref, i);
    // The size of the local id is the cell in macro_elements, whatever its sign; the list grows
    // when the cell lies beyond its end.
    const int p = std::abs(static_cast<int>(local));
    auto* bar = new ZKDiscreteReinforcementME;
    if (p > macro_elements.GetSize()) macro_elements.SetSize(p, -1);
    // An element already in the cell gives up its id before it is replaced, so that the local id
    // keeps the cell.
    if (ZKMacroElement* old = macro_elements(p)) old->id.attach_id(0);
    macro_elements(p) = bar;
    record.move_to_ZKDiscreteReinforcementME(bar);
    // Set last, since the move leaves the id of the bar untouched.
    bar->id = local;
  }
  // Records go before the map, because their own ids still refer to it.
  discrete_reinforcements.RemoveAll();
  discrete_reinforcements_smart_ids_map.RemoveAll();
}
