// The model check run before each step: containers against their smart-ids maps,
// objects at the positions their ids name, no empty pointer slots, and the objects'
// own checks. It also gives the model its analysis GUID and recomputes the extents.
#include <algorithm>

#include "Platform/Guid.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"

namespace {

// Runs in stages, and a stage that finds a fault throws, so later stages can count on what the
// earlier ones established. Container sizes are compared with their id maps first, then come the
// nodes, the element types, the pointer-held objects, the per-node global vectors, the element
// groups and last the generator's hook. Positions count from 1, and a checked object's id must
// equal its position. Nodes and groups gather their misplaced ids into one message, while the
// other loops throw at the first.
void check_mapping(int size, SIdM<int, int>& map, const char* what) {
  if (size != map.GetSize()) throw_zk(ZKFEModelExc, 310, what);
}

// Names a slot by its position where there is no object to read an id from: slot 3 reads
// "(internal) 3".
CString internal_id_text(int i) { return CString("(internal) ") + zkint_to_zkstring(i, 0); }

// Owning-pointer containers: no empty slot, every object at its own position.
template <class X, class CHECK>
void check_held_objects(ZKFEModel& model, AO<Op<X*>>& heap, SIdM<int, int>& map, const char* what,
                        const char* null_text, CHECK own_check) {
  for (int j = 1; j <= heap.GetSize(); ++j) {
    X* object = heap(j);
    // Has to precede the id test, which dereferences the object.
    if (object == nullptr) throw_zk(ZKFEModelExc, 301, what, internal_id_text(j), model.label() + null_text);
    const int id = static_cast<int>(zk_own_smart_id(*object));
    if (id != j) throw_zk(ZKFEModelExc, 301, what, mapped_zkint_to_zkstring(id, map, 0), object->label(&model));
    own_check(*object);
  }
}

}  // namespace

void ZKFEModel::check() {
  FE_Model_Ptr.set(this);
  // A GUID with any non-zero byte is kept, so repeated checks do not change it.
  if (std::all_of(analysis_guid.begin(), analysis_guid.end(), [](unsigned char b) { return b == 0; }))
    analysis_guid = zk::platform::create_guid();

  check_mapping(element_groups.GetSize(), element_groups_smart_ids_map, "element groups");
  check_mapping(nodes.GetSize(), nodes_smart_ids_map, "global nodes");
  check_mapping(element_types.GetSize(), element_types_smart_ids_map, "element types");
  check_mapping(geometries.GetSize(), geometries_smart_ids_map, "element geometries");
  check_mapping(load_cases.GetSize(), load_cases_smart_ids_map, "load cases");
  check_mapping(steps.GetSize(), steps_smart_ids_map, "load steps");
  check_mapping(materials.GetSize(), materials_smart_ids_map, "materials");
  check_mapping(functions.GetSize(), functions_smart_ids_map, "functions");

  // Extents of the present node coordinates: reset first, so that moved or removed
  // nodes of earlier passes do not widen them.
  max_extent = 0.0;
  // Reversed limits let the first coordinate replace both ends. An axis that no node sets keeps a
  // difference of -2e20, which loses to a real one: x from 0 to 4 without any y gives max(4,
  // -2e20) = 4.
  min_x = min_y = min_z = 1e20;
  max_x = max_y = max_z = -1e20;
  CString bad_nodes;
  for (int i = 1; i <= nodes.GetSize(); ++i) {
    const int id = static_cast<int>(nodes(i).node_id);
    // A misplaced node is left out of the extents, but the loop goes on so that the exception
    // after it can list them all.
    if (id != i) {
      bad_nodes += " " + mapped_zkint_to_zkstring(id, nodes_smart_ids_map, 0);
      continue;
    }
    const RCV& c = nodes(i).coords;
    if (c.rows() >= 1) min_x = std::min(min_x, c(1)), max_x = std::max(max_x, c(1));
    if (c.rows() >= 2) min_y = std::min(min_y, c(2)), max_y = std::max(max_y, c(2));
    if (c.rows() >= 3 && dimension == 3) min_z = std::min(min_z, c(3)), max_z = std::max(max_z, c(3));
  }
  if (!bad_nodes.IsEmpty()) throw_zk(ZKFEModelExc, 301, "node_id(s)", bad_nodes, " ");
  max_extent = std::max(max_x - min_x, max_y - min_y);
  if (dimension == 3) max_extent = std::max(max_extent, max_z - min_z);

  for (int i = 1; i <= element_types.GetSize(); ++i) {
    ZKElementTypeDef& def = element_types(i);
    if (def.element_type() == nullptr)
      throw_zk(ZKFEModelExc, 301, "element_type_id", internal_id_text(i), label() + "::element_type_ptr==NULL");
    const int id = static_cast<int>(def.id);
    if (id != i)
      throw_zk(ZKFEModelExc, 301, "element_type_id", mapped_zkint_to_zkstring(id, element_types_smart_ids_map, 0),
               def.label(this));
  }
  check_held_objects(*this, geometries, geometries_smart_ids_map, "geometry_id", "::geometry_ptr==NULL",
                     [this](ZKGeometry& g) { g.check(this); });
  check_held_objects(*this, materials, materials_smart_ids_map, "material_id", "::material_ptr==NULL",
                     [this](ZKMaterial& m) { m.check(this); });
  // Functions get only the slot and id tests; their own check is empty.
  check_held_objects(*this, functions, functions_smart_ids_map, "function_id", "::function_ptr==NULL",
                     [](ZKFunction&) {});

  if (nodes.GetSize() != global_forces.GetSize()) throw_zk(ZKFEModelExc, 310, "model global forces");
  if (nodes.GetSize() != global_external_loads.GetSize()) throw_zk(ZKFEModelExc, 310, "model global external loads");

  CString bad_groups;
  for (int k = 1; k <= element_groups.GetSize(); ++k) {
    const int id = static_cast<int>(element_groups(k).group_id);
    // A group checks itself only when its id fits, even after a misplaced one: with ids 1, 3, 3
    // the first and third are checked, then the exception names the second.
    if (id == k)
      element_groups(k).check(this);
    else
      bad_groups += " " + mapped_zkint_to_zkstring(id, element_groups_smart_ids_map, 0);
  }
  if (!bad_groups.IsEmpty()) throw_zk(ZKFEModelExc, 301, "group_id(s)", bad_groups, " ");

  ZKObject* g = get_generator_ptr(1);
  // The hook is optional and needs a generator object as well; it runs last, on a model that
  // passed everything above.
  if (g != nullptr && zk_fe_model_generator_hooks().check != nullptr) zk_fe_model_generator_hooks().check(g, this);
}
