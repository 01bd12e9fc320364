// DELETE: objects of the model removed by their input ids. An object that another one
// still refers to is only emptied (its id and the references stay valid) unless the
// command says ENFORCED; MATERIAL_POINTS drops the material-point states of elements.
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKStep/ZKStep.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

constexpr const char* kEntities[] = {"JOINT", "ELEMENT", "LOAD",     "GEOMETRY",       "MATERIAL",
                                     "STEP",  "FUNCTION", "ENFORCED", "MATERIAL_POINTS"};
enum { D_JOINT = 0, D_ELEMENT, D_LOAD, D_GEOMETRY, D_MATERIAL, D_STEP, D_FUNCTION, D_ENFORCED, D_MATERIAL_POINTS };
constexpr const char* kIdWord[] = {"ID"};
constexpr const char* kJointWords[] = {"ID", "LIST"};
constexpr const char* kElementWords[] = {"TYPE", "GROUP", "LIST"};
constexpr const char* kElementWord[] = {"ELEMENT"};
constexpr const char* kGroupWord[] = {"GROUP"};
constexpr const char* kCaseWord[] = {"CASE"};

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// [ID] n.
int read_id() {
  zkinp.read_keyword(1, kIdWord);
  int id = 0;
  zkinp >> id;
  if (zkinp.fail()) syntax_error();
  return id;
}

[[noreturn]] void missing(const char* entity, int id) {
  const CString text = zkint_to_zkstring(id, 0);
  throw_zk_in(zkinp, ZKInpFExc, 512, entity, text);
}

// The position of input id `id` in a map, 512 when it is not there.
int position(SIdM<int, int>& map, int size, int id, const char* entity) {
  const int p = map.get_id(id, -1, 1);
  if (p < 1 || p > size) missing(entity, id);
  return p;
}

// Removed when nothing refers to it (or enforced), else emptied in place.
template <class X>
void dispose(AO<X>& container, int p, bool enforced) {
  X& object = container(p);
  if (enforced || zk_own_smart_id(object).is_referenced() == 0)
    container.RemoveAtC(p - 1, 1);
  else
    object.delete_contents();
}

template <class X>
void dispose(AO<Op<X*>>& container, int p, bool enforced) {
  X* object = container(p);
  if (object == nullptr || enforced || zk_own_smart_id(*object).is_referenced() == 0)
    container.RemoveAtC(p - 1, 1);
  else
    object->delete_contents();
}

// Whether a smart id other than the object's own and the model's own bookkeeping copies
// (`own_copies`, each counted when it is registered in the cell) refers to the cell.
int foreign_references(SIdM<int, int>& map, int p, std::initializer_list<const int*> own_copies) {
  if (p < 1 || p > map.GetSize()) return 0;
  SIdC<int, int>& cell = map(p);
  int n = cell.number_of_id_ptrs() - 1;
  for (const int* copy : own_copies)
    if (copy != nullptr && cell.get_id_ptr(const_cast<int*>(copy), -1) > 0) --n;
  return n;
}

// A node's copy among the reference nodes names its cell too; it is no reference.
void dispose_node(ZKFEModel& model, int p, bool enforced) {
  const int* copy =
      p <= model.reference_nodes.GetSize() ? model.reference_nodes(p).node_id.get_data_id_ptr() : nullptr;
  if (enforced || foreign_references(model.nodes_smart_ids_map, p, {copy}) <= 0)
    model.nodes.RemoveAtC(p - 1, 1);
  else
    model.nodes(p).delete_contents();
}

// A group is named by its own elements and their states and by the reader's current
// group; none of them keeps it. Its elements go in either case.
void dispose_group(ZKFEModel& model, int g, bool enforced) {
  ZKElementGroup& group = model.element_groups(g);
  group.elements.RemoveAll();
  if (enforced || foreign_references(model.element_groups_smart_ids_map, g,
                                     {model.current_element_group.get_data_id_ptr()}) <= 0)
    model.element_groups.RemoveAtC(g - 1, 1);
  else
    group.delete_contents();
}

// LIST "name": the model's named id list of that name; 501 without a quoted name or
// when the model has no such list.
AB_UM<int, int>& read_list(ZKFEModel* model) {
  CString name;
  if (zkinp.read_quotation(name) < 0 || name.IsEmpty()) syntax_error();
  AOp_UM<Op_UM<ZKObject*>>* named = zk_named_selections(model);
  int index = -1;
  ZKObject* found = named != nullptr ? get_object_ptr(*named, name.GetString(), index, -1, 0) : nullptr;
  auto* ids = dynamic_cast<AB_UM<int, int>*>(found);
  if (ids == nullptr) syntax_error();
  return *ids;
}

void drop_state(ZKElement& element) { element.set_element_state(nullptr); }

}  // namespace

void ZKFEModel::read_delete() {
  bool enforced = false;
  for (int k; (k = zkinp.read_keyword(9, kEntities)) >= 0;) {
    switch (k) {
      case D_JOINT: {
        if (zkinp.read_keyword(2, kJointWords) == 1) {
          // Listed nodes that exist, from the highest position down, so that a removal
          // does not move a position still to come.
          AB_UM<int, int>& ids = read_list(this);
          std::vector<int> found;
          for (int i = 1; i <= ids.GetSize(); ++i) {
            const int p = nodes_smart_ids_map.get_id(ids(i), -1, 1);
            if (p >= 1 && p <= nodes.GetSize()) found.push_back(p);
          }
          std::sort(found.begin(), found.end());
          found.erase(std::unique(found.begin(), found.end()), found.end());
          for (auto p = found.rbegin(); p != found.rend(); ++p) dispose_node(*this, *p, enforced);
          break;
        }
        int id = 0;
        zkinp >> id;
        if (zkinp.fail()) syntax_error();
        dispose_node(*this, position(nodes_smart_ids_map, nodes.GetSize(), id, "JOINT"), enforced);
        break;
      }
      case D_ELEMENT: {
        const int w = zkinp.read_keyword(3, kElementWords);
        if (w == 0) {
          const int id = read_id();
          const int p = position(element_types_smart_ids_map, element_types.GetSize(), id, "ELEMENT TYPE");
          // A type found by its id always has its own id set: without ENFORCED it is emptied.
          if (enforced)
            element_types.RemoveAtC(p - 1, 1);
          else
            element_types(p).delete_contents();
        } else if (w == 1) {
          const int id = read_id();
          const int g = position(element_groups_smart_ids_map, element_groups.GetSize(), id, "ELEMENT GROUP");
          if (zkinp.read_keyword(1, kElementWord) == 0) {
            const int e_id = read_id();
            ZKElementGroup& group = element_groups(g);
            dispose(group.elements, position(group.elements_map, group.elements.GetSize(), e_id, "ELEMENT"),
                    enforced);
          } else {
            dispose_group(*this, g, enforced);
          }
        } else if (w == 2) {
          // Pairs (group id, element id) in the list's order; pairs naming nothing are passed over.
          AB_UM<int, int>& ids = read_list(this);
          for (int i = 1; i + 1 <= ids.GetSize(); i += 2) {
            const int g = element_groups_smart_ids_map.get_id(ids(i), -1, 1);
            if (g < 1 || g > element_groups.GetSize()) continue;
            ZKElementGroup& group = element_groups(g);
            const int e = group.elements_map.get_id(ids(i + 1), -1, 1);
            if (e < 1 || e > group.elements.GetSize()) continue;
            dispose(group.elements, e, enforced);
          }
        }
        break;
      }
      case D_LOAD: {
        zkinp.read_keyword(1, kCaseWord);
        const int id = read_id();
        dispose(load_cases, position(load_cases_smart_ids_map, load_cases.GetSize(), id, "LOAD CASE"), enforced);
        break;
      }
      case D_GEOMETRY: {
        const int id = read_id();
        dispose(geometries, position(geometries_smart_ids_map, geometries.GetSize(), id, "GEOMETRY"), enforced);
        break;
      }
      case D_MATERIAL: {
        const int id = read_id();
        dispose(materials, position(materials_smart_ids_map, materials.GetSize(), id, "MATERIAL"), enforced);
        break;
      }
      case D_STEP: {
        const int id = read_id();
        const int p = position(steps_smart_ids_map, steps.GetSize(), id, "LOAD STEP");
        // A step executed already, or executing now, stays.
        if (p <= current_step_id) {
          ZKStep* step = steps(p);
          const CString label = step != nullptr ? step->label(this) : zkint_to_zkstring(id, 0);
          throw_zk_in(zkinp, ZKInpFExc, 512, "LOAD STEP", label);
        }
        dispose(steps, p, enforced);
        break;
      }
      case D_FUNCTION: {
        const int id = read_id();
        dispose(functions, position(functions_smart_ids_map, functions.GetSize(), id, "FUNCTION"), enforced);
        break;
      }
      case D_ENFORCED: enforced = true; break;
      default: {
        if (zkinp.read_keyword(1, kGroupWord) != 0) {
          for (int g = 1; g <= element_groups.GetSize(); ++g)
            for (int e = 1; e <= element_groups(g).elements.GetSize(); ++e) drop_state(element_groups(g).elements(e));
          break;
        }
        const int id = read_id();
        const int g = position(element_groups_smart_ids_map, element_groups.GetSize(), id, "ELEMENT GROUP");
        ZKElementGroup& group = element_groups(g);
        if (zkinp.read_keyword(1, kElementWord) == 0) {
          const int e_id = read_id();
          drop_state(group.elements(position(group.elements_map, group.elements.GetSize(), e_id, "ELEMENT")));
        } else {
          for (int e = 1; e <= group.elements.GetSize(); ++e) drop_state(group.elements(e));
        }
        break;
      }
    }
  }
}
