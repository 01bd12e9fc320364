// The generator's repair of twisted elements: every quadrilateral and hexahedron of the
// model, or the elements around the nodes that the master/slave smoothing moved.
#include <set>
#include <utility>

#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKIdsObjectMap.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Runs the twisted-shape repair of ZKDigitalConcrete with the shape number of each element's
// group. Without a node map it walks all groups and takes those whose shape passes the filter.
// With a map it looks up the elements around each listed node, gathers them in a set so that an
// element sharing several nodes is repaired once, and finally empties the map.
int shape_of(ZKFEModel* model, ZKElementGroup& group) {
  ZKElementType* type = group.get_element_type(model);
  return type != nullptr ? type->element_shape : 0;
}

bool repaired_shape(int shape) { return shape == 3 || shape == 4 || shape == 8 || shape == 11; }

}  // namespace

void ZKFEModelGenerate::fix_distorted_element_shape(ZKObject* nodes) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  if (nodes == nullptr) {
    for (int g = 1; g <= model->element_groups.GetSize(); ++g) {
      ZKElementGroup& group = model->element_groups(g);
      const int shape = shape_of(model, group);
      if (!repaired_shape(shape)) continue;
      for (int e = 1; e <= group.elements.GetSize(); ++e)
        ZKDigitalConcrete::fix_distorted_element_shape(&group.elements(e), model, shape);
    }
    return;
  }
  auto* map = dynamic_cast<ZKIdsObjectMap<SId<int, int, ZKNode>>*>(nodes);
  if (map == nullptr) return;
  AO_UM<AB_UM<int, int>, AB_UM<int, int>&>* at_nodes = ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::model_element_nodes_map(model);
  std::set<std::pair<int, int>> elements;
  for (int i = 1; i <= map->GetSize(); ++i) {
    const int n = static_cast<int>(map->get_ref_id(i));
    if (n < 1 || n > at_nodes->GetSize()) continue;
    const AB_UM<int, int>& triples = (*at_nodes)(n);
    // The list is flat, three numbers per entry, of which the first two are group and element:
    // with six numbers, t takes the values 1 and 4.
    for (int t = 1; t + 2 <= triples.GetSize(); t += 3) elements.insert({triples(t), triples(t + 1)});
  }
  for (const auto& [g, e] : elements) {
    ZKElementGroup& group = model->element_groups(g);
    ZKDigitalConcrete::fix_distorted_element_shape(&group.elements(e), model, shape_of(model, group));
  }
  // Emptied only after the repairs, so the next call does not handle the same nodes again.
  map->RemoveAll();
}
