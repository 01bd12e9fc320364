// The table through which the geometries read the model and the elements, filled from
// their classes when the library starts.
#include "ZKFEModel/ZKGeometryModelAccess.h"

#include <cstdlib>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModel.h"

ZKGeometryModelAccess& zk_geometry_model_access() {
  static ZKGeometryModelAccess table;
  return table;
}

namespace {

struct FillFromModel {
  FillFromModel() {
    ZKGeometryModelAccess& a = zk_geometry_model_access();
    a.dimension = [](ZKFEModel* m) { return m->get_dimension(); };
    a.length_unit = [](ZKFEModel* m) { return m->units[ZK_UNITS_LENGTH].name; };
    a.force_unit = [](ZKFEModel* m) { return m->units[ZK_UNITS_FORCE].name; };
    a.length_from_metres = [](ZKFEModel* m, double x) { return m->convert_length_from_units(x, 0, 0); };
    // The element loads keep their per-element data among the element's named objects.
    a.element_objects = [](ZKElement* e) { return &e->data_list; };
    a.node_coords = [](ZKFEModel* m, int node) -> const RCV* {
      return node >= 1 && node <= m->nodes.GetSize() ? &m->nodes(node).coords : nullptr;
    };
    a.element_node_count = [](ZKElement* e) { return e->incidences.GetSize(); };
    a.element_node = [](ZKElement* e, int k) { return std::abs(static_cast<int>(e->incidences(k))); };
    a.current_step = [](ZKFEModel* m) { return static_cast<int>(m->current_step_id); };
  }
} fill_from_model;

}  // namespace
