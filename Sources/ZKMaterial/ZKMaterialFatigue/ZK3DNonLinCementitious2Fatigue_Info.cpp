// The data items of the fatigue concrete: the embedded material's, then a pair per name.
#include "ZKMaterial/ZKMaterialFatigue/ZK3DNonLinCementitious2Fatigue.h"

int ZK3DNonLinCementitious2Fatigue::number_of_items() const {
  return embedded().number_of_items() + 2 * parameter_names.GetSize();
}
CString ZK3DNonLinCementitious2Fatigue::item_label(int item) const {
  const int b = embedded().number_of_items();
  if (item >= 1 && item <= b) return embedded().item_label(item);
  const int k = item - b;
  if (k < 1 || k > 2 * parameter_names.GetSize()) return "Null";
  return k % 2 == 1 ? "Parameter" : "Function";
}
int ZK3DNonLinCementitious2Fatigue::item_type(int item) const {
  const int b = embedded().number_of_items();
  if (item >= 1 && item <= b) return embedded().item_type(item);
  const int k = item - b;
  if (k < 1 || k > 2 * parameter_names.GetSize()) return 0;
  return k % 2 == 1 ? 2 : 3;
}
CString ZK3DNonLinCementitious2Fatigue::item_units(int item) const {
  const int b = embedded().number_of_items();
  return item >= 1 && item <= b ? embedded().item_units(item) : CString("None");
}
void* ZK3DNonLinCementitious2Fatigue::item_ptr(int) const { throw_zk(ZKException, 303, "0"); }
