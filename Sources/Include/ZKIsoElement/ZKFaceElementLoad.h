// What the element loads of the shells and beams share. A loaded face or edge becomes a
// temporary element of the isoparametric family, made by class name, that integrates the
// load as a body load; its nodal forces are collected for the loaded element's nodes, and
// a failure is reported and counted as the element loop does.
#pragma once

#include <exception>
#include <memory>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKUtils/ZKException.h"

namespace zk_face_load {

// The next boundary load of the element's list after position at, which moves to it; null
// after the last one.
inline ZKElementBoundaryLoad* next_boundary_load(AOp_UM<Op_UM<ZKObject*>>& list, int& at) {
  if (at >= list.GetSize()) return nullptr;
  const int found = list.FindKindOfClassF(ZKElementBoundaryLoad::GetThisClass(), at + 1, 0, at + 1);
  if (found < 1) return nullptr;
  at = found;
  return static_cast<ZKElementBoundaryLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
}

// The first face or edge not yet taken whose corners are all loaded, -1 when none is left.
template <class Part>
int next_loaded_part(const Part* parts, int count, const bool* taken, unsigned mask) {
  for (int f = 0; f < count; ++f) {
    if (taken[f]) continue;
    bool all = true;
    for (int c : parts[f].corners)
      if (c > 0 && ((mask >> (c - 1)) & 1u) == 0) all = false;
    if (all) return f;
  }
  return -1;
}

// The load's node list, null when it has none or an empty one.
inline AB_UM<int, int>* node_list(ZKFEModel* model, ZKElementBoundaryLoad* load) {
  int index = 0;
  auto* ids =
      dynamic_cast<AB_UM<int, int>*>(get_object_ptr(model->constraint_heap, load->nodes_name.GetString(), index, -1, 0));
  return ids != nullptr && ids->GetSize() >= 1 ? ids : nullptr;
}

// The element nodes 1..nodes that the node list holds, as bits.
inline unsigned loaded_nodes(const AB_UM<int, int>& ids, ZKElement* element, int nodes) {
  unsigned mask = 0;
  for (int j = 1; j <= nodes; ++j) {
    const int ref = element->incidences(j).get_ref_id();
    for (int k = 1; k <= ids.GetSize(); ++k)
      if (ids(k) == ref) mask |= 1u << (j - 1);
  }
  return mask;
}

// The element nodes a boundary load acts on, as bits, worked out once and kept in the
// load; 0 when the load names no node list, an empty one or none of the element's nodes.
inline unsigned load_node_mask(ZKFEModel* model, ZKElementBoundaryLoad* load, ZKElement* element) {
  if (load->nodes_name.IsEmpty()) return 0;
  AB_UM<int, int>* ids = node_list(model, load);
  if (ids == nullptr) return 0;
  const int nodes = element->incidences.GetSize();
  if (nodes > 32) throw_zk(ZKException, 303, "number_of_element_nodes<=8*sizeof(ZKInt)");
  if (load->boundary_node_key == 0) load->boundary_node_key = loaded_nodes(*ids, element, nodes);
  return load->boundary_node_key;
}

// The type of the face or edge element of that class name: the one at hand while the name
// stays, else made anew, linear, with the name stored.
inline ZKElementType* part_type(std::unique_ptr<ZKElementType>& type, CString& made, const CString& name) {
  if (type == nullptr || name != made) {
    type.reset(dynamic_cast<ZKElementType*>(
        ZKObject::create_object_of_kind(name.GetString(), ZKElementType::GetThisClass(), 1)));
    if (type == nullptr) throw_zk(ZKAllocExc, 401);
    made = name;
    CString stored = name;
    type->store_eltype_name(stored);
    type->linearity = ZK_ELTYPE_LINEAR;
  }
  return type.get();
}

// The part element's nodes: the loaded element's nodes E[0..n-1], with their local dofs
// when keep_local_dofs, else none.
inline void set_part_nodes(ZKElement& part, const ZKElement* element, const int* E, int n, bool keep_local_dofs) {
  part.element_id = element->element_id;
  part.incidences.SetSize(n, -1);
  part.local_dofs().SetSize(n, -1);
  for (int k = 0; k < n; ++k) {
    part.incidences(k + 1) = element->incidences(E[k]);
    part.local_dofs()(k + 1) =
        keep_local_dofs && E[k] <= element->local_dofs().GetSize() ? element->local_dofs()(E[k]) : 0u;
  }
}

// How many of the element nodes E[0..n-1] are different model nodes.
inline int distinct_nodes(const ZKElement* element, const int* E, int n) {
  int distinct = 0;
  for (int a = 0; a < n; ++a) {
    bool seen = false;
    for (int b = 0; b < a; ++b)
      if (static_cast<int>(element->incidences(E[b])) == static_cast<int>(element->incidences(E[a]))) seen = true;
    if (!seen) ++distinct;
  }
  return distinct;
}

// The part element's body load: the boundary load's values, times the projection
// coefficient that projector gives for projected when the load has a projection.
inline ZKElementBodyLoad* attach_body_load(ZKElement& part, ZKElementBoundaryLoad* load, ZKElementType* projector,
                                           ZKElement* projected) {
  auto* body = new ZKElementBodyLoad;
  static_cast<ZKElementLoad&>(*body) = static_cast<const ZKElementLoad&>(*load);
  body->components = load->components;
  if (load->projection.GetSize() > 0) {
    const double projection = projector->calculate_boundary_load_projection_coeff(projected, load);
    for (int k = 1; k <= body->components.GetSize(); ++k) body->components(k) *= projection;
  }
  Op_UM<ZKObject*>& entry = part.data_list().GetAtGrowF(1);
  entry = static_cast<ZKObject*>(body);
  return body;
}

// A copy of an element group that carries only what a face or edge element reads of its
// group (ids of the group, geometry, material and type definition, name, activity): the
// ids are set without entering the model's id maps and cleared before it goes.
class PrivateGroup {
 public:
  explicit PrivateGroup(const ZKElementGroup& shared) {
    set(group.group_id, shared.group_id.get_data_id_value());
    set(group.geometry, shared.geometry.get_data_id_value());
    set(group.material, shared.material.get_data_id_value());
    set(group.element_type, shared.element_type.get_data_id_value());
    group.name = shared.name;
    group.activity = shared.activity;
    group.construction_time = shared.construction_time;
  }
  ~PrivateGroup() {
    *group.group_id.get_data_id_ptr() = 0;
    *group.geometry.get_data_id_ptr() = 0;
    *group.material.get_data_id_ptr() = 0;
    *group.element_type.get_data_id_ptr() = 0;
  }
  PrivateGroup(const PrivateGroup&) = delete;
  PrivateGroup& operator=(const PrivateGroup&) = delete;
  ZKElementGroup group;

 private:
  template <class Id>
  static void set(Id& id, int value) {
    *id.get_data_id_ptr() = value;
  }
};

// The part element's loads on own (the group or a private copy of it), per unit of the
// group's thickness; with reference, the boundary load's reference vector is set for the
// call. started, when given, is set just before the part element computes.
inline void add_part_load(ZKFEModel* model, ZKElementGroup* group, ZKElementGroup* own, ZKElementType* type,
                          ZKElement* element, ZKElement& part, ZKElementBoundaryLoad* reference, double multiplier,
                          int a, int b, bool* started = nullptr) {
  type->set_finite_element(own, 0x200u, 1);
  if (reference != nullptr) reference->calculate_tmp_ref_v1_vector(element, model, type->tmp_ref_v1_vector);
  ZKGeometry* geometry = model->get_geometry_ptr(static_cast<int>(group->geometry));
  const double t = geometry != nullptr ? geometry->get_thickness() : 1.0;
  if (started != nullptr) *started = true;
  type->add_element_load_to_rhs_bcs(1, own, &part, nullptr, multiplier / t, 0, 1, a, b);
  if (reference != nullptr) type->tmp_ref_v1_vector.RemoveAll();
}

// The part element's nodal loads in the calling thread's heap: global, and those in its
// own axes with the turn back (null where the heap has none).
struct PartLoads {
  const RCV* global = nullptr;
  const RCV* local = nullptr;
  const RM* turn = nullptr;

  // Component d of node k (from 0) with g dofs a node; turned adds the local loads.
  double at(int k, int d, bool turned, int g = 3) const {
    double v = global != nullptr && g * k + d <= global->rows() ? (*global)(g * k + d) : 0.0;
    if (turned && local != nullptr && turn != nullptr)
      for (int i = 1; i <= g && i <= turn->rows() && d <= turn->columns(); ++i)
        v += g * k + i <= local->rows() ? (*turn)(i, d) * (*local)(g * k + i) : 0.0;
    return v;
  }
};

inline PartLoads find_part_loads(ZKGroupTmpHeap& heap) {
  RCVO* global = nullptr;
  RCVO* local = nullptr;
  RMO* turn = nullptr;
  int pos = -1;
  get_object_ptr(heap, "ElementLoad", pos, global, -1, 0);
  get_object_ptr(heap, "LocalElemForces", pos, local, -1, 0);
  get_object_ptr(heap, "DofsTransf", pos, turn, -1, 0);
  return {global, local, turn};
}

// The element vector into the step's right-hand side, or into the model's nodal loads.
inline void assemble(ZKFEModel* model, ZKGlobalVector* rhs, int group_index, int element_index, RCV& v) {
  if (rhs != nullptr)
    rhs->add_element_vector(group_index, element_index, v);
  else
    ZKGlobalVector().add_element_vector(model->global_external_loads, group_index, element_index, v);
}

// The macro-node form of the element's body loads into local or global, each as its load
// says; marks the vector that received any.
inline void add_mnode_body_loads(ZKElementType* type, ZKElement* element, RCV& local, RCV& global, double multiplier,
                                 int a, int b, bool& marked_local, bool& marked_global) {
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  for (int position = 0; position < list.GetSize();) {
    const int found = list.FindKindOfClassF(ZKElementBodyLoad::GetThisClass(), position + 1, 0, position + 1);
    if (found < 1) break;
    position = found;
    auto* body = static_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
    if (body->add_element_mnode_body_load_to_rhs_bcs(type, element, local, global, multiplier, a, b) != 0)
      (body->local != 0 ? marked_local : marked_global) = true;
  }
}

// Counted unless the type ignores element exceptions: the model's load assembly turns the
// count into its error.
inline void count_exception(const ZKElementType* type) {
  if ((type->processing_flags & ZK_IGNORE_ELEMENT_TYPE_EXCEPTION) == 0) {
#pragma omp atomic
    ++ZKException::number_of_mthread_exceptions;
  }
}

// The number of distinct nodes among the element's nodes at positions P[0..n-1].
inline int distinct_nodes(ZKElement* element, const int* P, int n) {
  int count = 0;
  for (int k = 0; k < n; ++k) {
    const int id = element->incidences(P[k]).get_ref_id();
    bool seen = false;
    for (int j = 0; j < k && !seen; ++j) seen = element->incidences(P[j]).get_ref_id() == id;
    if (!seen) ++count;
  }
  return count;
}

// A boundary load's failure: reported with the element, deleted and counted.
inline void report_exception(const ZKElementType* type, ZKException* x, const CString& label) {
  const CString text = CString("\nwhile computing add_element_boundary_load_to_rhs_bcs for : ") + label;
#pragma omp critical(zk_element_error_messages)
  x->ReportError(text.GetString(), MB_OK, 0);
  x->Delete();
  count_exception(type);
}

// A failure that is no exception at all.
inline void report_unhandled_exception(const ZKElementType* type, const CString& label) {
  const CString text = CString("Unhandled exception while computing add_element_boundary_load_to_rhs_bcs for : ") + label;
#pragma omp critical(zk_element_error_messages)
  ZKException::ReportError(text.GetString());
  count_exception(type);
}

// The exception being handled, called from a catch (...) block: the engine's, the class
// library's and standard exceptions report their own text with the element; anything else
// is unhandled. Nothing leaves the element loop, which runs in parallel.
inline void report_current_exception(const ZKElementType* type, const CString& label) {
  const CString text = CString("\nwhile computing add_element_boundary_load_to_rhs_bcs for : ") + label;
  try {
    throw;
  } catch (ZKException* x) {
    report_exception(type, x, label);
  } catch (CException* x) {
#pragma omp critical(zk_element_error_messages)
    ZKException::ReportError(x, text.GetString());
    x->Delete();
    count_exception(type);
  } catch (const std::exception& x) {
#pragma omp critical(zk_element_error_messages)
    ZKException::ReportError(x, text.GetString());
    count_exception(type);
  } catch (...) {
    report_unhandled_exception(type, label);
  }
}

}  // namespace zk_face_load
