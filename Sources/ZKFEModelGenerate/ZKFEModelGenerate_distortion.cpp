// Distortion fixing: the twisted-shape repair on the quadrilateral and hexahedral
// elements of the model, or on those that hold a node of a given node map.
#include <set>
#include <utility>

#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKIdsObjectMap.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// The space-interpolation kind of the group's element type when the repair handles it
// (quadrilateral 3, hexahedron 4, shell brick 8, pyramid 11), else 0.
int repaired_kind(ZKFEModel& model, ZKElementGroup& group) {
  ZKElementType* type = group.get_element_type(&model);
  const int kind = type != nullptr ? static_cast<int>(type->get_elem_space_interpolation_type()) : 0;
  return kind == 3 || kind == 4 || kind == 8 || kind == 11 ? kind : 0;
}

}  // namespace

void ZKFEModelGenerate::fix_distorted_element_shape(ZKObject* node_map) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  if (node_map == nullptr) {
    for (int g = 1; g <= model->element_groups.GetSize(); ++g) {
      ZKElementGroup& group = model->element_groups(g);
      const int kind = repaired_kind(*model, group);
      if (kind == 0) continue;
      for (int e = 1; e <= group.elements.GetSize(); ++e)
        if (static_cast<int>(group.elements(e).element_id) >= 1)
          ZKDigitalConcrete::fix_distorted_element_shape(&group.elements(e), model, kind);
    }
    return;
  }
  typedef SId<int, int, ZKNode> NodeId;
  auto* map = dynamic_cast<ZKIdsObjectMapUM<NodeId, NodeId&>*>(node_map);
  if (map == nullptr) return;
  std::set<int> nodes;
  for (int i = 1; i <= map->GetSize(); ++i) nodes.insert((*map)(i).get_ref_id());
  // Each element that holds one of the nodes, once, in group and element order.
  std::set<std::pair<int, int>> elements;
  for (int g = 1; g <= model->element_groups.GetSize(); ++g) {
    ZKElementGroup& group = model->element_groups(g);
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      ZKElement& el = group.elements(e);
      if (static_cast<int>(el.element_id) < 1) continue;
      for (int n = 1; n <= el.incidences.GetSize(); ++n)
        if (nodes.count(el.incidences(n).get_ref_id())) {
          elements.insert({g, e});
          break;
        }
    }
  }
  for (const auto& [g, e] : elements) {
    ZKElementGroup& group = model->element_groups(g);
    ZKElementType* type = group.get_element_type(model);
    const int kind = type != nullptr ? static_cast<int>(type->get_elem_space_interpolation_type()) : 0;
    ZKDigitalConcrete::fix_distorted_element_shape(&group.elements(e), model, kind);
  }
  map->RemoveAll();
}
