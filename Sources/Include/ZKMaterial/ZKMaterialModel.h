// The element groups, elements and element types of a model as the materials, material
// points and element states read them (internal indices; null where there is none).
#pragma once

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"

namespace zk_material_model {

inline ZKElementGroup* group(ZKFEModel* model, int g) {
  return model != nullptr && g >= 1 && g <= model->element_groups.GetSize() ? &model->element_groups(g) : nullptr;
}

inline ZKElement* element(ZKFEModel* model, int g, int e) {
  ZKElementGroup* p = group(model, g);
  return p != nullptr && e >= 1 && e <= p->elements.GetSize() ? &p->elements(e) : nullptr;
}

inline ZKElementType* element_type(ZKFEModel* model, int g) {
  ZKElementGroup* p = group(model, g);
  return p != nullptr ? p->get_element_type(model) : nullptr;
}

// get_element_ideal_type of the group's element type; 0 without one.
inline int element_ideal_type(ZKFEModel* model, int g) {
  ZKElementType* type = element_type(model, g);
  return type != nullptr ? type->get_element_ideal_type() : 0;
}

// The idealisation a point of group g answers in: its element type's; a brick's (5) for a
// point in no group, which needs no model.
inline int point_ideal_type(ZKFEModel* model, int g) { return g < 1 ? 5 : element_ideal_type(model, g); }

}  // namespace zk_material_model
