// Base slots that read an element's records: the element state with its material
// points, the integration-point materials and the element's bounding box.
#include <new>

#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

// Finds the material number of integration points, creates an element's material points from those
// numbers, and widens a bounding box by an element's nodes. create_element_state gives the element
// a state object if it has none, then asks get_mater_ip_prop_id for the material of each point and
// groups equal neighbours. The services object is one function-local static, built on the first
// call and shared by all callers.
ZKElementTypeServices& zk_element_type_services() {
  static ZKElementTypeServices services;
  return services;
}

// Returns 1 when the element has a positive material number of its own at position ip (counted
// from 1). Otherwise it returns 0 and hands back the group's material, or 0 when there is no
// group.
int ZKElementType::get_mater_ip_prop_id(int ip, ZKElementGroup* group, ZKElement* element, int& material_id) {
  if (element != nullptr && ip >= 1 && ip <= element->material_ids().GetSize()) {
    const int own = static_cast<int>(element->material_ids()(ip));
    if (own > 0) {
      material_id = own;
      return 1;
    }
  }
  material_id = group != nullptr ? static_cast<int>(group->material) : 0;
  return 0;
}

// Each run of consecutive points with one material gets its points in one call.
void ZKElementType::create_element_state(const ZKElementGroup* group, ZKElement* element, int flag) {
  if (group == nullptr || element == nullptr) throw_zk(ZKException, 303, "group != NULL && element != NULL");
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  if (element->element_state() == nullptr) {
    ZKElementState* state = new (std::nothrow) ZKElementState;
    if (state == nullptr) throw_zk(ZKAllocExc, 401);
    element->set_element_state(state);
  }
  // A state left from an earlier call is kept and extended, but one of an unrelated class is
  // refused here.
  ZKElementState* state = dynamic_cast<ZKElementState*>(element->element_state());
  if (state == nullptr) throw_zk(ZKException, 303, "element_state is ZKElementState");

  ZKElementGroup* g = const_cast<ZKElementGroup*>(group);
  const int n = get_total_number_of_integ_points(group, element);
  int first = 1;
  int run_material = 0;
  // The extra pass at n + 1 closes the last run. Materials 2, 2, 3 give the runs [1, 2] and [3,
  // 3]; a run with material 0 creates no points.
  for (int ip = 1; ip <= n + 1; ++ip) {
    int m = 0;
    if (ip <= n) get_mater_ip_prop_id(ip, g, element, m);
    if (ip <= n && ip > first && m == run_material) continue;
    // The run [first, ip - 1] ends here.
    if (ip > first && run_material > 0) {
      ZKMaterial* material = model->get_material_ptr(run_material);  // the thread's copy in the element loop
      if (material == nullptr) throw_zk(ZKException, 303, "material != NULL");
      ZKInterval<int> points;
      points.from = first;
      points.to = ip - 1;
      points.by = 1;
      state->create_mater_points(points, group, element, *material, flag);
    }
    first = ip;
    run_material = m;
  }
}

// limits holds a minimum and a maximum per coordinate, so the second coordinate uses box[2] and
// box[3]. The values are compared and widened, not set, so the caller must fill in starting
// limits.
void ZKElementType::find_limits(ZKElement* element, void* nodes, void* limits) {
  if (element == nullptr || nodes == nullptr || limits == nullptr) return;
  const AO<ZKNode>& points = *static_cast<const AO<ZKNode>*>(nodes);
  double* box = static_cast<double*>(limits);
  for (int i = 1; i <= element->incidences.GetSize(); ++i) {
    const int k = static_cast<int>(element->incidences(i));
    if (k < 1 || k > points.GetSize()) continue;  // an unset node reference widens nothing
    const RCV& x = points(k).coords;
    for (int j = 1; j <= x.size() && j <= 3; ++j) {
      if (x(j) < box[2 * j - 2]) box[2 * j - 2] = x(j);
      if (x(j) > box[2 * j - 1]) box[2 * j - 1] = x(j);
    }
  }
}
