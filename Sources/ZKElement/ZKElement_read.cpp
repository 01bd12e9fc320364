// The element readers: one incidence line and one integration-point material line.
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

void ZKElement::read(int group, SId<int, int, ZKElement>& id, AO<SId<int, int, ZKNode>>& nodes) {
  zk_current_fe_model();  // ZKAllocExc 401 without a model
  ZKIStream& in = zkinp;
  int ref_id = 0;
  if ((in >> ref_id).fail()) {
    id.attach_id(0, group);
    return;
  }
  SId<int, int, ZKElementGroup> group_id;
  group_id.attach_id(group);
  id.set_ref_id(ref_id, group_id, last_read_internal_id + 1);
  const int v = static_cast<int>(id);
  last_read_internal_id = v < 0 ? -v : v;
  for (int i = 1; i <= nodes.GetSize(); ++i) {
    int node = 0;
    if ((in >> node).fail()) return;  // the rest of the list stays as it was
    nodes(i).set_ref_id(node, -1);
  }
}

void ZKElement::read_mater_ids(int group, int number_of_points, int& element, AO<SId<int, int, ZKMaterial>>& ids) {
  zk_current_fe_model();
  ZKIStream& in = zkinp;
  int ref_id = 0;
  element = 0;
  if ((in >> ref_id).fail()) return;
  SId<int, int, ZKElement> finder;
  finder.group_id.attach_id(group);
  element = finder.get_id(ref_id, -1);
  for (int p = 1; p <= number_of_points; ++p) {
    int m = 0;
    if ((in >> m).fail() || m == 0) return;
    if (m > 0) {
      ids.GetAtGrowF(p).set_ref_id(m, -1);
      continue;
    }
    // -m: the same material for this and every following point
    for (int q = p; q <= number_of_points; ++q) ids.GetAtGrowF(q).set_ref_id(-m, -1);
    return;
  }
}
