// The order of the ceilings: the mesh, the storey list and the loading-area supports
// take the ceilings from the lowest up.
#include "Project/MvCeiling.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"

namespace {

// Exchanges the objects held at two positions of an owning list.
void swap_entries(Mv_ObjectList& list, int i, int j) {
  ZKObject* a = list[i].detach();
  ZKObject* b = list[j].detach();
  list[i] = b;
  list[j] = a;
}

}  // namespace

bool CDorsellDoc::sort_ceilings_by_level() {
  bool moved = false;
  bool exchanged = ceilings.GetSize() > 1;
  while (exchanged) {
    exchanged = false;
    for (int i = 0; i + 1 < ceilings.GetSize(); ++i) {
      Mv_Topology_Ceiling* a = mv_list_at<Mv_Topology_Ceiling>(ceilings, i);
      Mv_Topology_Ceiling* b = mv_list_at<Mv_Topology_Ceiling>(ceilings, i + 1);
      if (a == nullptr || b == nullptr || !(a->level > b->level)) continue;
      // The ids stay with the positions; the loads follow their ceilings' new ids.
      std::swap(a->id, b->id);
      swap_entries(ceilings, i, i + 1);
      if (i + 1 < ceiling_loads.GetSize()) {
        swap_entries(ceiling_loads, i, i + 1);
        if (auto* load = mv_list_at<Mv_CeilingLoad>(ceiling_loads, i)) load->ceiling_id = b->id;
        if (auto* load = mv_list_at<Mv_CeilingLoad>(ceiling_loads, i + 1)) load->ceiling_id = a->id;
      }
      exchanged = moved = true;
    }
  }
  return moved;
}

void CDorsellDoc::rewrite_rc_ring_references(int old_id, int new_id) {
  for (int i = 0; i < ceilings.GetSize(); ++i)
    if (auto* c = mv_list_at<Mv_Topology_Ceiling>(ceilings, i); c != nullptr && c->rc_ring_material_id == old_id)
      c->rc_ring_material_id = new_id;
}
