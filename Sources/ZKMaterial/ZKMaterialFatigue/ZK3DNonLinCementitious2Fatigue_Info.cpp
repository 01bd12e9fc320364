// The data items of the fatigue concrete: the embedded material's, then a pair per name.
#include "ZKMaterial/ZKMaterialFatigue/ZK3DNonLinCementitious2Fatigue.h"
#include "ZKMaterial/ZKMaterialWithVariableProperties/ZKEmbeddedMaterial.h"

// Presents one continuous item numbering over two sources: the embedded material's items come
// first, then two items per parameter name. With 20 embedded items and 2 names there are 24 items,
// and 21 to 24 go to the pair helpers, which receive the embedded count as their offset.
int ZK3DNonLinCementitious2Fatigue::number_of_items() const {
  return embedded().number_of_items() + 2 * parameter_names.GetSize();
}
CString ZK3DNonLinCementitious2Fatigue::item_label(int item) const {
  const int b = embedded().number_of_items();
  if (item >= 1 && item <= b) return embedded().item_label(item);
  return zk_embedded::pair_label(item, b, parameter_names.GetSize());
}
int ZK3DNonLinCementitious2Fatigue::item_type(int item) const {
  const int b = embedded().number_of_items();
  if (item >= 1 && item <= b) return embedded().item_type(item);
  return zk_embedded::pair_type(item, b, parameter_names.GetSize());
}
CString ZK3DNonLinCementitious2Fatigue::item_units(int item) const {
  const int b = embedded().number_of_items();
  return item >= 1 && item <= b ? embedded().item_units(item) : CString("None");
}
// Items cannot be reached by address here; the call throws for every item number.
void* ZK3DNonLinCementitious2Fatigue::item_ptr(int) const { throw_zk(ZKException, 303, "0"); }
