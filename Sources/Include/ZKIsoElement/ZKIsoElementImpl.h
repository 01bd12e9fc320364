// The members of ZKIsoElement<>: construction, archive, scratch set-up, the element
// computation, element loads, smoothing and integration-point coordinates. Included by
// the one source file of a library that instantiates and names its instances.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKElementTransform/ZKElementTransform.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoElement/ZKFaceElementLoad.h"
#include "ZKIsoElement/ZKIsoElement.h"
#include "ZKIsoElement/ZKPointDriver.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKSpaceIntegration/ZKScratchObject.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

namespace zk_iso {

// Throws instead of returning null, so the callers in this code use the result without a check of
// their own.
inline ZKFEModel* current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model;
}

// The containers are counted from 1 here: thread 0 works in container 1, thread 3 in container 4.
// Scratch fetched through this heap therefore belongs to the calling thread, and the element code
// can fill it without locks.
inline ZKGroupTmpHeap& thread_heap() {
  return ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
}

// The group's element result of the calling thread: 1 stiffness, 2 mass, 3 forces.
template <class T>
T& group_result(ZKGroupTmpHeap& heap, int which) {
  // The index table turns the result number into a heap position, so the result is reached without
  // a search by name. The returned reference is to the object in the heap itself: assigning to it
  // delivers the result. A missing table and a missing object both end in exception 401.
  AB_UM<int, int>* indices = ZKElementGroup::get_group_tmp_heap_indices(heap);
  if (indices == nullptr) throw_zk(ZKAllocExc, 401);
  T* object = nullptr;
  get_object_ptr(heap, (*indices)(which), object);
  if (object == nullptr) throw_zk(ZKAllocExc, 401);
  return *object;
}

// The group's geometry, null without one.
inline ZKGeometry* group_geometry(ZKFEModel* model, ZKElementGroup* group) {
  // An id below 1 stands for no geometry. The callers then go on with a thickness of 1 and a
  // reduction factor of 1, or with no thickness at all in the ring bar sizes, so null is a normal
  // answer here.
  const int id = static_cast<int>(group->geometry);
  return id >= 1 ? model->get_geometry_ptr(id) : nullptr;
}

// The material point's material: its own by the element type, else the group's.
inline ZKMaterial* point_material(ZKFEModel* model, ZKElementType* type, ZKElementGroup* group, ZKElement* element,
                                  int ip, ZKMaterial* group_material) {
  // The element type reports by a nonzero result that it has set an id for this point. An id that
  // leads to no material is not an error: the point then falls back to the group's material, which
  // may itself be null if the caller passed null.
  int id = 0;
  if (type->get_mater_ip_prop_id(ip, group, element, id) != 0) {
    ZKMaterial* own = model->get_material_ptr(id);
    if (own != nullptr) return own;
  }
  return group_material;
}

// The state is made on first use and then stays with the element, so later calls find it. The cast
// comes after the creation, so one test covers both a state that was not made and one of a foreign
// class; either ends in exception 303.
inline ZKElementState* element_state(ZKElementType* type, ZKElementGroup* group, ZKElement* element) {
  if (element->element_state() == nullptr) type->create_element_state(group, element, 0);
  auto* state = dynamic_cast<ZKElementState*>(element->element_state());
  if (state == nullptr) throw_zk(ZKException, 303, "element_state != NULL");
  return state;
}

// The power of the negligible size below which a Jacobian is refused: the space trusses,
// and the springs, cables and bars built on them, take its cube, the other elements of
// the template its square.
constexpr int jacobian_size_power(bool truss, int dim) { return truss && dim == 3 ? 3 : 2; }

// Jacobian check at one point: message or ZKFEModelExc 311 below eps to that power.
inline void check_jacobian(ZKFEModel* model, ZKElementType* type, ZKElementGroup* group, ZKElement* element,
                           double det, int power = 2) {
  // The limit follows the model's negligible length. With a length of 1e-4 the square gives 1e-8
  // and the cube 1e-12, so a determinant of 1e-9 is refused with power 2 and accepted with power
  // 3. For a positive length, zero and negative determinants are refused under both powers.
  const double eps = model->get_negligible_absolute_size_error(0.0);
  if (!(det < (power == 3 ? eps * eps * eps : eps * eps))) return;
  const CString value = zkreal_to_zkstring(det, 0, 0);
  const CString label = element->label(model, group);
  // With this flag the message is reported and the computation goes on with the determinant as it
  // is. The exception object is not thrown on this path, so it has to be deleted here; without the
  // flag the same message is thrown and ends the element's computation.
  if ((type->processing_flags & ZK_IGNORE_NEGATIVE_JACOBIAN) != 0) {
    ZKFEModelExc* e = new_zk(ZKFEModelExc, 311, value, label);
    e->ReportError();
    e->Delete();
    return;
  }
  throw_zk(ZKFEModelExc, 311, value, label);
}

// The element's position in its group, 0 when it is not there.
inline int element_index(ZKElementGroup* group, const ZKElement* element) {
  const int n = group->elements.GetSize();
  if (n < 1) return 0;
  // The distance from the first element gives the number at once: an element two places after the
  // first gets 3. The guess counts only if it lies in range and the address at that place is the
  // same, otherwise the search below compares the addresses one by one.
  const long guess = element - &group->elements(1) + 1;
  if (guess >= 1 && guess <= n && &group->elements(static_cast<int>(guess)) == element) return static_cast<int>(guess);
  for (int i = 1; i <= n; ++i)
    if (&group->elements(i) == element) return i;
  return 0;
}

// The group that holds the element (by its id's group), null when there is none.
inline ZKElementGroup* element_group(ZKFEModel* model, const ZKElement* element) {
  // A null element gives group number 0, which fails the range test just as a number beyond the
  // model's groups does. Callers must be ready for null.
  const int g = element != nullptr ? static_cast<int>(element->element_id.group_id) : 0;
  return g >= 1 && g <= model->element_groups.GetSize() ? &model->element_groups(g) : nullptr;
}

}  // namespace zk_iso

// ---- construction, copy, archive ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::ZKIsoElement() {
  number_of_nodes = Nodes;
  element_shape = Shape;
  // A class that adds a recovery computation of its own clears it.
  recovers_nothing = true;
  // The quadrilateral and the hexahedron take this coefficient; the other shapes keep the value
  // their base class gave them.
  if (Shape == 3 || Shape == 4) gamma_coeff = 1.5;
  node_dofs.SetSize(Nodes, -1);
  node_local_dofs.SetSize(Nodes, -1);
  // The 2.5D plane's nodes carry the three translations its two element dofs come from.
  constexpr unsigned global_key = Ideal == PLANE_2_5D ? 7u : Idealisation::default_key;
  // The two keys differ for the 2.5D plane, so its global and local vectors have different
  // lengths. dofs_per_node reads both keys back from node 1, and check_loaded_type compares loaded
  // keys with the ones set here.
  for (int k = 1; k <= Nodes; ++k) {
    node_dofs(k) = global_key;
    node_local_dofs(k) = Idealisation::default_key;
  }
  // A combination of idealisation, shape and node count that has no category gives a negative
  // number and is refused at construction, before it could be added into the flags.
  const int bit = zk_iso::category_bit(Ideal, Shape, Nodes);
  if (bit < 0) throw_zk(ZKException, 303, "0");
  element_flags += bit;
  // A position of -1 means that nothing is remembered yet. The scratch object is then looked up by
  // its name, and the position found during set-up replaces the -1.
  for (int32_t& s : scratch_slots) s = -1;
  // A default object is usable before ELEMENT TYPE presets it: all nodes present.
  preset_finite_element(Nodes >= 32 ? 0xFFFFFFFFu : (1u << Nodes) - 1u);
}

// Besides the three bases only the remembered scratch positions are copied. They are hints that
// are checked by name when used, so a copy may start from them even when it works in another
// thread's heap.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::ZKIsoElement(const ZKIsoElement& src)
    : Idealisation(src), ZKElementType(src), Derivatives(src) {
  copy_slots(src);
}

// The bases are assigned one after the other and the scratch positions last. A new data member of
// this class would have to be added here and in the copy constructor, or in copy_slots, which both
// of them call.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>& ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::operator=(
    const ZKIsoElement& src) {
  if (this == &src) return *this;
  Derivatives::operator=(src);
  Idealisation::operator=(src);
  ZKElementType::operator=(src);
  copy_slots(src);
  return *this;
}

template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
void ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::copy_slots(const ZKIsoElement& src) {
  for (int i = 0; i < zk_iso::SLOT_COUNT; ++i) scratch_slots[i] = src.scratch_slots[i];
}

// The bases and then the scratch positions pass through the archive in one fixed sequence, the
// same for storing and loading. Since an archive is a plain stream, a changed order in one
// direction would shift whatever follows. The positions go through kArchiveOrder, which separates
// their order in the file from the numbering of the slots.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
void ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::Serialize(CArchive& ar) {
  ZKElementType::Serialize(ar);
  Derivatives::Serialize(ar);
  Idealisation::Serialize(ar);
  if (ar.IsStoring()) {
    for (int k : zk_iso::kArchiveOrder) ar << scratch_slots[k];
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  // The index i counts places in the archive, while k is the slot stored there. A version 1
  // archive therefore ends after the places 0 to 25; the slots of the later places are set to -1
  // without reading, which keeps the stream aligned for the object that follows.
  for (int i = 0; i < zk_iso::SLOT_COUNT; ++i) {
    const int k = zk_iso::kArchiveOrder[i];
    // Version 1 kept no deformation gradient and element loads.
    if (i >= 26 && archive_version_id < 2) {
      scratch_slots[k] = -1;
      continue;
    }
    ar >> scratch_slots[k];
  }
  // The check compares keys and point counts that the three bases have just read, so it can run
  // only after the whole object is loaded. Storing does not pass here.
  check_loaded_type();
}

// The element's variables are counted from its nodes' dof keys: a loaded key may name no
// dof that the class's own keys do not, or the element would gather more variables than
// its vectors hold.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
void ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::check_loaded_type() const {
  // A fresh object of the same runtime class serves as the yardstick: its constructor has set the
  // keys and the full integration rule the class works with. The pointer owns it and deletes it on
  // every way out, including the exceptions below. A class that cannot be created ends in 401.
  const std::unique_ptr<CObject> made(GetRuntimeClass()->CreateObject());
  const auto* own = dynamic_cast<const ZKElementType*>(made.get());
  if (own == nullptr) throw_zk(ZKAllocExc, 401);
  // A key passes when it has no bit outside the allowed one. With 7 allowed, 3 passes because 3 &
  // ~7 is 0, while 8 fails because 8 & ~7 is 8. Fewer dofs than the class has are accepted, but
  // the number of nodes must agree exactly.
  const auto within = [](const AB_UM<unsigned, unsigned>& keys, const AB_UM<unsigned, unsigned>& allowed) {
    if (keys.GetSize() != allowed.GetSize()) return false;
    for (int k = 1; k <= keys.GetSize(); ++k)
      if ((keys.GetAtF(k) & ~allowed.GetAtF(k)) != 0u) return false;
    return true;
  };
  if (!within(node_dofs, own->node_dofs) || !within(node_local_dofs, own->node_local_dofs))
    throw_zk(ZKException, 303, "node_dofs");
  // The integration points: as many as the rule's counts per direction give, and no more
  // than the class's own full set (the element state holds a material point for each).
  const auto* own_element = dynamic_cast<const ZKIsoElement*>(made.get());
  const AB_UM<int, int>& counts = Integ::integ_points_per_direction;
  const int points = Integ::number_of_integ_points;
  // The null test stands first because the terms after it, and the loop below, read the fresh
  // object. The limit of three directions keeps the loop within the four places of the array
  // given.
  bool sound = own_element != nullptr && ZKElementType::number_of_integ_points == points && points >= 1 &&
               points <= own_element->Integ::number_of_integ_points && counts.GetSize() <= 3 &&
               counts.GetSize() == own_element->Integ::integ_points_per_direction.GetSize();
  bool per_direction = counts.GetSize() >= 1;
  int given[4] = {0, 0, 0, 0};
  // The loop stops at the first count that is negative or above the class's own. A zero count is
  // accepted but means that the counts do not describe the rule direction by direction, so the
  // recomputation below is left out for it.
  for (int k = 1; sound && k <= counts.GetSize(); ++k) {
    given[k - 1] = counts.GetAtF(k);
    sound = given[k - 1] >= 0 && given[k - 1] <= own_element->Integ::integ_points_per_direction.GetAtF(k);
    if (given[k - 1] == 0) per_direction = false;
  }
  if (sound && per_direction) {
    // The rule is set up again from the loaded counts on a copy, because the presetting changes
    // the object it is called on and this method is const. The number of points it returns must
    // equal the stored one.
    Integ rule(*this);
    sound = rule.preset_ZKSpaceIntegration(given) == points;
  }
  if (!sound) throw_zk(ZKException, 303, "number_of_integ_points");
}

// ---- set-up ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
void ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::preset_finite_element(unsigned decorated_type) {
  // The interpolation turns the node mask into integration orders, and the integration turns these
  // into its points and returns their total, so the calls cannot change places. The number of
  // functions is the number of bits: mask 255 gives eight, and 239, with node 5 absent, gives
  // seven.
  int32_t orders[4] = {0, 0, 0, 0};
  Interp::preset_finite_element(decorated_type, orders);
  int counts[4] = {orders[0], orders[1], orders[2], orders[3]};
  ZKElementType::number_of_integ_points = Integ::preset_ZKSpaceIntegration(counts);
  Interp::preset_ZKSpaceInterpolation(decorated_type);
  Interp::set_number_of_interp_functions(number_of_set_bits(decorated_type));
}

// The object of a slot: at its remembered position when it is there under its name,
// else found by name. The position is a hint shared by every thread's heap.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
template <class T>
T& ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::slot(ZKObjectHeap& heap, int s) {
  // The position is read without any ordering against other threads. That is enough because it is
  // just a starting point: the lookup also gets the slot's name, so a position left by another
  // thread's heap is not taken on trust. Nothing is written back here; the set-up does that.
  int32_t& remembered = scratch_slots[s];
  const int hint = __atomic_load_n(&remembered, __ATOMIC_RELAXED);
  T* object = zk_scratch_object<T>(heap, hint, ZK_ISO_ELEMENT_SCRATCH_NAMES[s]);
  return *object;
}

// Returns the dofs per node in the element's axes (l) and in the nodes' axes (g). They are equal
// unless the heap's fourth count is positive and differs from nodes times dofs; then the key
// lengths decide. Node 1 stands for the others, since the constructor gives all nodes the same
// pair of keys.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
void ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::dofs_per_node(ZKObjectHeap& heap, int& l, int& g) {
  l = g = Idealisation::dofs;
  if (is_spring() != 0) return;
  AB_UM<int, int>* counts = ZKElementGroup::get_number_of_element_dofs_heap(heap);
  if (counts == nullptr || counts->GetSize() < 4 || (*counts)(4) <= 0 || (*counts)(4) == Nodes * Idealisation::dofs)
    return;
  l = key_length(node_local_dofs(1));
  g = key_length(node_dofs(1));
}

// Makes and sizes the scratch objects in the calling thread's heap that the given request needs.
// calculate_element and the load methods fetch these objects by slot and do not size them, so a
// slot used there for a request must be made here for the same request.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
void ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::set_finite_element(ZKElementGroup* group, unsigned request,
                                                                          int reset) {
  using namespace zk_iso;
  // A zero from the registration ends the call before any scratch object is made or resized here.
  ZKGroupTmpHeap& heap = thread_heap();
  if (register_fe_group_and_request(group, request, heap, reset) == 0) return;
  // The group's results keep the first place of the heap.
  ZKElementGroup::set_ZKElementGroup();
  {
    // Every thread sets up its own heap: the set-up runs on a copy, and only the
    // positions found (hints, checked by name when used) are kept in the shared object.
    Derivatives sd(*this);
    sd.set_ZKSpaceDerivatives(heap);
    // A store takes place only when the position found differs. Threads that agree on the
    // positions, the usual case after the first set-up, then just read the shared object instead
    // of writing to it in turn.
    auto keep = [](int32_t& shared, int32_t found) {
      if (__atomic_load_n(&shared, __ATOMIC_RELAXED) != found) __atomic_store_n(&shared, found, __ATOMIC_RELAXED);
    };
    keep(this->rcoord_index, sd.rcoord_index);
    keep(this->weight_factor_index, sd.weight_factor_index);
    keep(this->h_value_index, sd.h_value_index);
    keep(this->dh_dr_value_index, sd.dh_dr_value_index);
    keep(this->jacobian_matrix_index, sd.jacobian_matrix_index);
    keep(this->inverse_jacobian_matrix_index, sd.inverse_jacobian_matrix_index);
    keep(this->dh_dx_index, sd.dh_dx_index);
    keep(this->number_of_interp_functions, sd.number_of_interp_functions);
  }
  // Integration-point coordinates need the shape functions and the node coordinates of the model,
  // nothing else. calculate_element keeps to the same rule for this request and leaves the
  // pointers to the remaining slots null.
  if (request == zk_request::IP_COORDS) return;

  int l = 0, g = 0;
  dofs_per_node(heap, l, g);
  // Sizes of the element's vectors: e in its own dofs, d in the nodes' dofs. Four nodes with two
  // local and three global dofs each give e = 8 and d = 12. Using one for the other would matter
  // just where the two counts differ.
  const int e = Nodes * l, d = Nodes * g, N = Nodes;
  int h = 1;
  if (group != nullptr) {
    ZKFEModel* model = current_model();
    ZKMaterial* material = model->get_material_ptr(static_cast<int>(group->material));
    if (material != nullptr) {
      // The array for initial strains and stresses must hold the larger of the material's stress
      // and strain item counts. Without a group, a material or items the size is 1, so the array
      // is not made empty.
      const int type = material->get_material_ideal_type();
      h = std::max(ZKStressIdealisationParams::number_of_generic_3D_relevant_items(type),
                   ZKStrainIdealisationParams::number_of_generic_3D_relevant_items(type));
      if (h < 1) h = 1;
    }
  }
  const bool nonlinear = linearity != ZK_ELTYPE_LINEAR;
  // Makes or resizes the object of one slot and remembers its position. The number of columns
  // counts for matrices alone; vectors and the array get one column whatever is passed.
  auto make = [&](int s, int rows, int columns) {
    int32_t& remembered = scratch_slots[s];
    int position = __atomic_load_n(&remembered, __ATOMIC_RELAXED);
    // The slot fixes the class of the object: an array of doubles for this one, a vector for the
    // vector slots, a matrix for the rest. The template argument given to slot() must be the same
    // class.
    if (s == INIT_DSIG_DEPS) {
      AB_UM<double, double>* array = nullptr;
      allocate_resize_object_ptr(heap, ZK_ISO_ELEMENT_SCRATCH_NAMES[s], position, rows, 1, array, position);
    } else if (is_vector_slot(s)) {
      RCVO* vector = nullptr;
      allocate_resize_object_ptr(heap, ZK_ISO_ELEMENT_SCRATCH_NAMES[s], position, rows, 1, vector, position);
    } else {
      RMO* matrix = nullptr;
      allocate_resize_object_ptr(heap, ZK_ISO_ELEMENT_SCRATCH_NAMES[s], position, rows, columns, matrix, position);
    }
    if (__atomic_load_n(&remembered, __ATOMIC_RELAXED) != position)
      __atomic_store_n(&remembered, position, __ATOMIC_RELAXED);
  };
  const ZKElementRequest req(request);
  // Smoothing and the average transformation work on the coordinates and transformation matrices,
  // so for them the set-up ends after the five objects made next.
  const bool only_always = request == zk_request::SMOOTHING || request == zk_request::AVERAGE_TRANSFORMATION;

  make(NODAL_VECTOR, g, 1);
  make(ELEM_DISPLS, e, 1);
  make(ELEMENT_COORDS, coords, N);
  make(COORDS_TRANSF, frame, frame);
  make(DOFS_TRANSF, l, g);
  if (only_always) return;
  if (req.stiffness) {
    make(LOCAL_ELEM_STIFF_AT_IP, e, e);
    make(LOCAL_ELEM_STIFF, e, e);
  }
  if (req.mass) make(LOCAL_ELEM_MASS, e, e);
  // Element loads share these vectors with the internal forces: the load method collects its
  // forces in the element's axes in the same LOCAL_ELEM_FORCES. The two sub-vectors hold one
  // node's block while it is turned between the axes.
  if (req.any(zk_request::INTERNAL_FORCES | zk_request::ELEMENT_LOADS)) {
    make(LOCAL_ELEM_FORCES_AT_IP, e, 1);
    make(LOCAL_ELEM_FORCES, e, 1);
    make(SUB_VECTOR_L, l, 1);
    make(SUB_VECTOR_G, g, 1);
  }
  if (req.any(zk_request::STIFFNESS | zk_request::MASS | zk_request::LOCAL_MATRICES)) {
    make(SUB_MATRIX_LL, l, l);
    make(SUB_MATRIX_GL, g, l);
    make(SUB_MATRIX_LG, l, g);
    make(SUB_MATRIX_GG, g, g);
  }
  // Element loads are included because initial strains and temperatures become nodal forces
  // through the stress, D and B. The two B_NL matrices are left out for a linear element, and
  // calculate_element asks for them under the same condition.
  if (req.any(zk_request::kKinematics | zk_request::ELEMENT_LOADS)) {
    make(EPS_VECTOR, S, 1);
    make(DEPS_INI_VECTOR, S, 1);
    make(INIT_DSIG_DEPS, h, 1);
    make(TAU_VECTOR, S, 1);
    make(TTAU_MATRIX, gradients, gradients);
    make(MAT_STIFF, S, S);
    make(B_L_MATRIX, S, e);
    make(MAT_STIFF_B_L, S, e);
    make(DEFORMATION_GRADIENT, stretch, stretch);
    if (nonlinear) {
      make(B_NL_MATRIX, gradients, e);
      make(MAT_STIFF_B_NL, gradients, e);
    }
  }
  // The local load vector has the length of the element's own dofs, the other one the length of
  // the nodes' dofs, since that is the vector assembled into the global loads.
  if (req.loads) {
    make(LOCAL_ELEM_LOAD, e, 1);
    make(ELEMENT_LOAD, d, 1);
  }
}

// Evaluates the shape functions at one integration point and lets the geometry derive the factor
// from them. The vector is fetched after calculate_h has filled it. A point number of 0 or below
// means the first point, and without a geometry the factor is 1.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
double ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::integ_point_reduction_factor(ZKElement* element,
                                                                                      ZKGeometry* geometry,
                                                                                      ZKObjectHeap& heap, int ip) {
  // The shape functions keep the current point in the object: each call works on its own copy.
  Derivatives sd(*this);
  RMO* rcoord = zk_scratch_object<RMO>(heap, sd.rcoord_index, "RCoord");
  sd.calculate_h(heap, *rcoord, ip <= 0 ? 1 : ip);
  RCVO* h = zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
  return geometry != nullptr ? geometry->reduction_factor(element, h) : 1.0;
}

// ---- the element computation ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
void ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::calculate_element(ZKElementGroup* group, ZKElement* element,
                                                                         ZKGlobalVector* displacements,
                                                                         unsigned request) {
  using namespace zk_iso;
  // A recovery request is left to other code even when further bits are set with it. The average
  // transformation below also excludes the rest: its branch returns for every element, whether or
  // not it computed something.
  if ((request & zk_request::RECOVERY) != 0) return;
  if ((request & zk_request::AVERAGE_TRANSFORMATION) != 0) {
    // A truss keeps its average orientation as element data; the others compute nothing.
    if constexpr (truss) {
      ZKGroupTmpHeap& heap = thread_heap();
      RMO& X = slot<RMO>(heap, ELEMENT_COORDS);
      RMO& T = slot<RMO>(heap, COORDS_TRANSF);
      // The coordinates and the element's axes are computed first, because the average node
      // transformation is built from X and T.
      this->calculate_elem_local_coords_and_transf_matrices(element, Nodes, X, T, slot<RMO>(heap, DOFS_TRANSF));
      this->calculate_aver_elem_G2L_node_transf_matrix(element, Nodes, X, T);
    }
    return;
  }
  ZKFEModel* model = current_model();
  const unsigned flags = static_cast<unsigned>(model->arc_length.options);
  ZKGeometry* geometry = group_geometry(model, group);
  ZKGroupTmpHeap& heap = thread_heap();
  const ZKElementRequest req(request);
  // The shape functions keep the current point in the object: each call works on its own copy.
  Derivatives sd(*this);
  const bool nonlinear = linearity != ZK_ELTYPE_LINEAR;
  const bool stiffness = req.stiffness, mass = req.mass, forces = req.forces;
  const bool kinematics = req.kinematics;
  // A nonlinear element needs strains and stresses for every kinematic request, as its stiffness
  // contains the stress matrix and its B depends on the displacements. A linear element computes
  // them only when the request asks for stresses.
  const bool response = req.stress || nonlinear;

  // Request 64 alone sets up the derivative part only.
  const bool integrate = request != zk_request::IP_COORDS;
  RMO* Xp = integrate ? &slot<RMO>(heap, ELEMENT_COORDS) : nullptr;
  RCVO* up = nullptr;
  // Null marks a result that was not requested. These pointers are handed on to the point
  // functions, and the tests in the loop below use the same flags, so a pointer is followed only
  // where its slot was made.
  RMO* K = stiffness ? &slot<RMO>(heap, LOCAL_ELEM_STIFF) : nullptr;
  RMO* Kip = stiffness ? &slot<RMO>(heap, LOCAL_ELEM_STIFF_AT_IP) : nullptr;
  RMO* M = mass ? &slot<RMO>(heap, LOCAL_ELEM_MASS) : nullptr;
  RCVO* F = forces ? &slot<RCVO>(heap, LOCAL_ELEM_FORCES) : nullptr;
  RCVO* Fip = forces ? &slot<RCVO>(heap, LOCAL_ELEM_FORCES_AT_IP) : nullptr;
  // The scratch still holds the sums of the element computed before on this thread, and the
  // integration loop adds to them, so they have to start from zero.
  if (K != nullptr) K->zero();
  if (M != nullptr) M->zero();
  if (F != nullptr) F->zero();
  RCVO *eps = nullptr, *deps = nullptr, *tau = nullptr;
  AB_UM<double, double>* dsig = nullptr;
  RMO *ttau = nullptr, *D = nullptr, *B = nullptr, *DB = nullptr, *Bnl = nullptr, *TBnl = nullptr, *Fgrad = nullptr;
  if (kinematics) {
    eps = &slot<RCVO>(heap, EPS_VECTOR);
    deps = &slot<RCVO>(heap, DEPS_INI_VECTOR);
    dsig = &slot<AB_UM<double, double>>(heap, INIT_DSIG_DEPS);
    tau = &slot<RCVO>(heap, TAU_VECTOR);
    ttau = &slot<RMO>(heap, TTAU_MATRIX);
    D = &slot<RMO>(heap, MAT_STIFF);
    B = &slot<RMO>(heap, B_L_MATRIX);
    DB = &slot<RMO>(heap, MAT_STIFF_B_L);
    Fgrad = &slot<RMO>(heap, DEFORMATION_GRADIENT);
    if (nonlinear) {
      Bnl = &slot<RMO>(heap, B_NL_MATRIX);
      TBnl = &slot<RMO>(heap, MAT_STIFF_B_NL);
    }
  }

  RMO* ip_coords = nullptr;
  if (req.ip_coords) {
    // The coordinates are kept in the element's own internal data, not in the thread's heap, so
    // they remain after the next element has been computed. The cell of the thread's integer heap
    // remembers where the object was found, as the lists of neighbouring elements are often alike.
    // One column belongs to one integration point.
    int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(68);
    int position = hint;
    allocate_resize_object_ptr(element->internal_data_list(), "IP_COORDS", position, frame,
                               sd.number_of_integ_points, ip_coords, hint);
    hint = position;
    ip_coords->zero();
  }

  ZKMaterial* group_material = nullptr;
  ZKElementState* state = nullptr;
  if (req.point_work) {
    group_material = model->get_material_ptr(static_cast<int>(group->material));
    // The group's material is required even if every point has its own, because it is the fallback
    // of point_material in the loop.
    if (group_material == nullptr) throw_zk(ZKException, 303, "material != NULL");
    RMO& T = slot<RMO>(heap, COORDS_TRANSF);
    RMO& DT = slot<RMO>(heap, DOFS_TRANSF);
    RCVO& nodal = slot<RCVO>(heap, NODAL_VECTOR);
    RCVO& u = slot<RCVO>(heap, ELEM_DISPLS);
    RMO& X = *Xp;
    up = &u;
    // This must come before the two steps below: the extra thickness moves the coordinates X
    // computed here, and the displacements are turned into the element's axes with DT.
    this->calculate_elem_local_coords_and_transf_matrices(element, Nodes, X, T, DT);
    const double extra = geometry != nullptr ? geometry->get_extra_thickness() : 0.0;
    if (extra > 1e-10 && Shape == 3) {
      // Sides 1-2 and 3-4 move apart by the extra thickness each.
      const double dx = X(1, 2) - X(1, 1), dy = X(2, 2) - X(2, 1);
      const double length = std::sqrt(dx * dx + dy * dy);
      if (length > 0.0) {
        const double n[2] = {extra * dy / length, -extra * dx / length};
        const unsigned present = Interp::get_decorated_type();
        // Nodes beyond the element's count or absent from its mask are passed over, so the same
        // node lists serve elements with and without mid-side nodes.
        auto move = [&](int k, double sign) {
          if (k > Nodes || ((present >> (k - 1)) & 1u) == 0) return;
          X(1, k) += sign * n[0];
          X(2, k) += sign * n[1];
        };
        for (int k : {1, 2, 5}) move(k, 1.0);
        for (int k : {3, 4, 7}) move(k, -1.0);
      }
    } else if (extra > 1e-10 && dim == 3 && (Shape == 4 || Shape == 6)) {
      // The faces 1-2-3(-4) and the opposite one move apart by half the extra thickness each.
      double a[3], b[3], c[3];
      // The edges 1-2 and 1-3 span the first face and their cross product is its normal. With
      // nodes (0,0,0), (1,0,0) and (1,1,0) it is (0,0,1); an extra thickness of 0.2 moves this
      // face by +0.1 in the third direction and the opposite one by -0.1.
      for (int k = 0; k < 3; ++k) a[k] = X(k + 1, 2) - X(k + 1, 1), b[k] = X(k + 1, 3) - X(k + 1, 1);
      zk_ideal::cross3(a, b, c);
      const double length = zk_ideal::norm3(c);
      if (length > 0.0) {
        const unsigned present = Interp::get_decorated_type();
        auto move = [&](int k, double sign) {
          if (k > Nodes || ((present >> (k - 1)) & 1u) == 0) return;
          for (int i = 0; i < 3; ++i) X(i + 1, k) += sign * 0.5 * extra * c[i] / length;
        };
        // A corner k of the first face has its partner at k + half. The mid-edge nodes follow the
        // same pattern: for the hexahedron 9 to 12 go with the first face and 13 to 16 with the
        // opposite one, for the wedge 7 to 9 and 10 to 12. The nodes between the two faces stay in
        // place.
        const int half = Shape == 4 ? 4 : 3;
        for (int k = 1; k <= half; ++k) move(k, 1.0), move(k + half, -1.0);
        for (int k = 2 * half + 1; k <= 2 * half + half; ++k) move(k, 1.0), move(k + half, -1.0);
      }
    }
    // Without displacements the vector has to be cleared, because it may hold those of the element
    // computed before.
    if (displacements != nullptr && displacements->get_total_number_of_dofs() > 0)
      this->get_local_elem_variables(*displacements, element, DT, nodal, u, this);
    else
      u.zero();
    if (kinematics || req.deliver_mass) state = element_state(this, group, element);
  }

  RMO& rcoord = *zk_scratch_object<RMO>(heap, sd.rcoord_index, "RCoord");
  RCVO& weights = *zk_scratch_object<RCVO>(heap, sd.weight_factor_index, "WeightFactor");
  RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
  const double t = geometry != nullptr ? geometry->get_thickness() : 1.0;
  // Only a committing request lets the material write its state for good; other requests work on
  // the trial state, so a repeated iteration starts from the same point again.
  const ZKMaterial::UpdateFlag update = req.commit ? ZKMaterial::UPDATE_STATE : ZKMaterial::TRIAL_STATE;
  const zk_point::Point pt{.B = B, .Bnl = Bnl, .ttau = ttau, .TB = TBnl, .tau = tau, .D = D, .DB = DB, .Kip = Kip,
                           .Fip = Fip};
  double V = 0.0;
  const int points = sd.number_of_integ_points;
  for (int i = 1; i <= points; ++i) {
    ZKMaterial* material = group_material;
    if (req.point_work) material = point_material(model, this, group, element, i, group_material);
    sd.calculate_h(heap, rcoord, i);
    // The strains are cleared at each point since the contributions are added. With option 0x2000
    // set, the initial strains enter in iteration 1 alone; without it they enter in each
    // iteration.
    if (kinematics && response) {
      deps->zero();
      const bool each_iteration = (flags & 0x2000u) != 0;
      if (!each_iteration || model->current_iteration == 1) {
        const double initial_strain_factor = model->element_load_factor;
        Idealisation::add_initial_strains(element->data_list(), element->total_data_list(), h,
                                          zk_point::expansion_coeff(state, *material, i), -initial_strain_factor, i,
                                          *dsig, *deps);
      }
    }
    if (req.ip_coords) {
      // The coordinate is the sum of shape function times node coordinate: a two-node bar with its
      // ends at 0 and 4 gives 2 where both functions are 0.5. The nodes come from the model and
      // not from X, so the result is in the model's axes and free of the extra thickness.
      for (int j = 1; j <= frame; ++j) {
        double s = 0.0;
        for (int k = 1; k <= Nodes && k <= h.rows(); ++k) {
          // Positions beyond the element's nodes (the spring's virtual end) repeat them.
          const int node = k <= number_of_nodes || number_of_nodes < 1 ? k : k - number_of_nodes;
          s += h(k) * zk_ideal::node_coord(model, element, node, j);
        }
        (*ip_coords)(j, i) = s;
      }
      // For this request alone Xp is null and the derivatives are not needed, so the point has to
      // end before the next statement follows the pointer.
      if (request == zk_request::IP_COORDS) continue;
    }
    RMO& X = *Xp;
    // The derivatives belong to the point selected by calculate_h, and those in space are formed
    // from the natural ones together with X. The determinant can be read only after that, and
    // dh/dx is fetched further down for the same reason.
    sd.calculate_deriv_h(heap);
    sd.calculate_space_derivatives(heap, X);
    const double det = sd.det_jacobian;
    check_jacobian(model, this, group, element, det, jacobian_size_power(truss, dim));
    const double r = geometry != nullptr ? geometry->reduction_factor(element, &h) : 1.0;
    // The measure that every integral of this point is multiplied by. A weight of 1, a determinant
    // of 0.25, a reduction factor of 0.5 and 2 from across_plane give 0.25. The sum over the
    // points becomes the element's volume.
    const double m = weights(i) * det * (r * across_plane(h, X, t));
    RMO& dhdx = *zk_scratch_object<RMO>(heap, sd.dh_dx_index, "dh/dxValue");
    if (kinematics) {
      RCVO& u = *up;
      Idealisation::calculate_b(&h, nullptr, dhdx, *B, nonlinear ? Bnl : nullptr, Nodes, X, &u);
      if (response) {
        // The strains are taken with the linear B before add_b_l1 works on it. In the opposite
        // order the displacement terms would already be in B and would count again when the
        // nonlinear strains are added. Fgrad is passed first to the strain call and then to
        // add_b_l1, so these two keep their order as well.
        multiplication(*B, u, *eps);
        if (nonlinear) {
          // The trusses take the derivatives along the bar, the others B.
          Idealisation::add_nonlinear_strains(truss ? static_cast<RM&>(dhdx) : static_cast<RM&>(*B), u, *eps, *Fgrad);
          Idealisation::add_b_l1(&h, dhdx, *B, Nodes, X, u, *Fgrad);
        }
        // The response turns the strains into stresses, and the stress matrix for the nonlinear
        // stiffness is then built from tau. The state is turned by the deformation gradient only
        // on a commit, so that trial iterations do not turn it repeatedly.
        zk_point::respond(*state, *material, i, pt, *eps, *deps, update);
        Idealisation::calculate_ttau(*tau, *ttau);
        if (req.commit && nonlinear) zk_point::turn_state(*state, *material, i, *Fgrad);
      } else {
        // The point functions below get this matrix through pt even when no stresses were
        // computed. Clearing it keeps the stresses of an earlier point or element out of the
        // stiffness.
        ttau->zero();
      }
    }
    // Forces and stiffness use tau, ttau and B through pt, so they follow the response of the same
    // point.
    if (forces) zk_point::add_forces(pt, m, *F);
    if (stiffness) zk_point::add_material_stiffness(*state, *material, i, flags & 0xC000u, pt, m, *K);
    if (mass) Idealisation::calculate_elem_mass(Nodes, h, zk_point::weight_density(state, *material, i) * m, *M);
    V += m;
  }
  element->set_volume(V);

  if constexpr (truss) {
    // Nodes with dofs in the element's axes receive their blocks turned into those axes.
    bool local = false;
    // One node with local dofs is enough to take the turned path. If there is none, the bar's
    // results are already in global axes and are simply copied at the end of the method.
    for (int k = 1; k <= Nodes; ++k) local = local || element->get_local_dofs(k) != 0;
    if (local) {
      typedef ZKElementTransform<dim, dim, Idealisation::dofs, Idealisation::dofs> Transform;
      RMO& DT = slot<RMO>(heap, DOFS_TRANSF);
      if (req.any(zk_request::STIFFNESS | zk_request::MASS)) {
        RMO& LL = slot<RMO>(heap, SUB_MATRIX_LL);
        RMO& GL = slot<RMO>(heap, SUB_MATRIX_GL);
        RMO& LG = slot<RMO>(heap, SUB_MATRIX_LG);
        RMO& GG = slot<RMO>(heap, SUB_MATRIX_GG);
        if (req.deliver_stiffness) {
          RMO& target = group_result<RMO>(heap, 1);
          // The target starts as a full copy, so that the blocks of nodes without local dofs stand
          // as they are while the others are replaced by turned ones. The mass and the forces are
          // treated in the same way.
          target = static_cast<const RM&>(*K);
          Transform::inverse_matrix_at_node(Nodes, element, target, *K, LL, GL, LG, GG, &DT);
        }
        if (req.deliver_mass) {
          RMO& target = group_result<RMO>(heap, 2);
          target = static_cast<const RM&>(*M);
          Transform::inverse_matrix_at_node(Nodes, element, target, *M, LL, GL, LG, GG, &DT);
        }
      }
      if (req.forces) {
        RCVO& target = group_result<RCVO>(heap, 3);
        target = static_cast<const RM&>(*F);
        Transform::inverse_vector_at_node(Nodes, element, target, *F, slot<RCVO>(heap, SUB_VECTOR_L),
                                          slot<RCVO>(heap, SUB_VECTOR_G), &DT, 0);
      }
      // The turned results are complete here; going on would overwrite them with the plain copies
      // at the end.
      return;
    }
  }
  if constexpr (in_space) {
    // Results in the element's frame into the nodes' dofs (mixed: a node whose dofs are
    // the element's keeps its block).
    typedef ZKElementTransform<3, 3, Idealisation::dofs, 3> Transform;
    RMO& DT = slot<RMO>(heap, DOFS_TRANSF);
    int mixed = 0;
    // The size depends on how many nodes keep the element's dofs. Four nodes, one of them local,
    // and two element dofs give 3 * 3 + 2 = 11. The target is resized for each element because the
    // next one may have another mix of nodes.
    for (int k = 1; k <= Nodes; ++k) mixed += element->get_local_dofs(k) != 0 ? Idealisation::dofs : 3;
    auto turn_matrix = [&](int which, RMO& source) {
      RMO& target = group_result<RMO>(heap, which);
      target.resize(mixed, mixed);
      target.zero();
      Transform::matrix_at_node(Nodes, element, target, source, slot<RMO>(heap, SUB_MATRIX_LL),
                                slot<RMO>(heap, SUB_MATRIX_LG), slot<RMO>(heap, SUB_MATRIX_GL),
                                slot<RMO>(heap, SUB_MATRIX_GG), &DT);
    };
    if (req.deliver_stiffness) turn_matrix(1, *K);
    if (req.deliver_mass) turn_matrix(2, *M);
    if (req.forces) {
      RCVO& target = group_result<RCVO>(heap, 3);
      target.resize(mixed, 1);
      target.zero();
      Transform::vector_at_node(Nodes, element, target, *F, slot<RCVO>(heap, SUB_VECTOR_L),
                                slot<RCVO>(heap, SUB_VECTOR_G), &DT, 0);
    }
    return;
  }
  // Reached by plane and solid elements, and by trusses without local nodes. Their results need no
  // turning, so the sums go into the group's results unchanged.
  if (req.deliver_stiffness) group_result<RMO>(heap, 1) = static_cast<const RM&>(*K);
  if (req.deliver_mass) group_result<RMO>(heap, 2) = static_cast<const RM&>(*M);
  if (req.forces) group_result<RCVO>(heap, 3) = static_cast<const RM&>(*F);
}

// ---- element loads ----

namespace zk_iso {

// Whether the element's data hold an element load, looked for from the thread's hint on.
inline bool has_element_load(AOp_UM<Op_UM<ZKObject*>>& list) {
  // The search starts at the place where the last load was found on this thread, or at 1 if the
  // cell holds no positive number. The cell changes only on success, so elements without a load do
  // not disturb it.
  if (list.GetSize() < 1) return false;
  int& load_hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(67);
  const int first = list.FindKindOfClassF(ZKElementLoad::GetThisClass(), 1, 0, load_hint > 0 ? load_hint : 1);
  if (first < 1) return false;
  load_hint = first;
  return true;
}

}  // namespace zk_iso

// Collects the element's loads in two vectors, Fl in the element's axes and load in global ones,
// then brings them together in the nodes' dofs and assembles them. The flags loads and
// initial_strains choose the contributions, and a nonzero keep_local leaves both vectors in the
// heap for the caller.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
void ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::add_element_load_to_rhs_bcs(
    int keep_local, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs, double factor,
    int initial_strains, int loads, int a, int b) {
  using namespace zk_iso;
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  // An element without a load costs no more than this search. A boundary load is an element load
  // as well, so it passes the test and reaches the boundary method called at the end.
  if (!has_element_load(list)) return;

  ZKFEModel* model = current_model();
  ZKGroupTmpHeap& heap = thread_heap();
  // Loads may be assembled before any element computation of the group on this thread.
  set_finite_element(group, 0x200u, 0);
  // The shape functions keep the current point in the object: each call works on its own copy.
  Derivatives sd(*this);
  RCVO& Fl = slot<RCVO>(heap, LOCAL_ELEM_FORCES);
  RCVO& Fip = slot<RCVO>(heap, LOCAL_ELEM_FORCES_AT_IP);
  RCVO& load = slot<RCVO>(heap, ELEMENT_LOAD);
  RMO& X = slot<RMO>(heap, ELEMENT_COORDS);
  RMO& T = slot<RMO>(heap, COORDS_TRANSF);
  RMO& DT = slot<RMO>(heap, DOFS_TRANSF);
  RCVO& tau = slot<RCVO>(heap, TAU_VECTOR);
  RMO& B = slot<RMO>(heap, B_L_MATRIX);
  RCVO& eps = slot<RCVO>(heap, EPS_VECTOR);
  RMO& D = slot<RMO>(heap, MAT_STIFF);
  AB_UM<double, double>& dsig = slot<AB_UM<double, double>>(heap, INIT_DSIG_DEPS);
  Fl.zero();
  load.zero();
  ZKMaterial* group_material = model->get_material_ptr(static_cast<int>(group->material));
  // Both matrices start as identities, so whatever the following call does not set describes
  // unturned axes rather than those of an earlier element.
  T.zero();
  DT.zero();
  for (int i = 1; i <= T.rows() && i <= T.columns(); ++i) T(i, i) = 1.0;
  for (int i = 1; i <= DT.rows() && i <= DT.columns(); ++i) DT(i, i) = 1.0;
  this->calculate_elem_local_coords_and_transf_matrices(element, -Nodes, X, T, DT);

  ZKGeometry* geometry = group_geometry(model, group);
  const double t = geometry != nullptr ? geometry->get_thickness() : 1.0;
  RMO& rcoord = *zk_scratch_object<RMO>(heap, sd.rcoord_index, "RCoord");
  RCVO& weights = *zk_scratch_object<RCVO>(heap, sd.weight_factor_index, "WeightFactor");
  RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
  // Becomes true when a contribution reports that it added something. Without one, the zero vector
  // is not assembled.
  bool loaded = false;
  for (int k = 1; k <= sd.number_of_integ_points; ++k) {
    tau.zero();
    if (group_material != nullptr) point_material(model, this, group, element, k, group_material);
    sd.calculate_h(heap, rcoord, k);
    sd.calculate_deriv_h(heap);
    sd.calculate_space_derivatives(heap, X);
    const double det = sd.det_jacobian;
    check_jacobian(model, this, group, element, det, jacobian_size_power(truss, dim));
    const double E = weights(k) * det * across_plane(h, X, t);
    bool point_marked = false;
    if (loads != 0) {
      int local_flag = 0;
      if (Idealisation::add_elem_body_load(element, Nodes, h, E, list, factor, load, Fl, local_flag, this) != 0)
        loaded = true;
    }
    // Initial strains and temperatures act as the stress D eps0 they would release, D the
    // stiffness the step predicts with; a cable's prestress is taken off the axial stress.
    if (initial_strains != 0 && group_material != nullptr) {
      ZKMaterial* material = point_material(model, this, group, element, k, group_material);
      // A point without stored state is represented by an empty one, so the calls below have a
      // valid reference. It is local to the thread because its contents could otherwise be changed
      // by several threads at once.
      ZKMaterPoint* own = element_state(this, group, element)->get_mater_point(k);
      thread_local ZKMaterPoint no_point;
      ZKMaterPoint& point = own != nullptr ? *own : no_point;
      if (Idealisation::add_stresses_from_initial_strains_and_temperature_load(
              *material, point, element->data_list(), element->total_data_list(), h,
              material->get_expansion_coeff(point), D, eps, factor, k, dsig, tau) != 0)
        point_marked = true;
    }
    if (loads != 0 && Idealisation::add_initial_stresses(list, -factor, k, dsig, tau) != 0) point_marked = true;
    // B is computed just for points that received a stress. The nodal forces are its transpose
    // times tau times the measure E: an entry of 0.5 in B, a stress of 10 and E = 0.2 give 1.
    if (point_marked) {
      RMO& dhdx = *zk_scratch_object<RMO>(heap, sd.dh_dx_index, "dh/dxValue");
      Idealisation::calculate_b(&h, nullptr, dhdx, B, nullptr, Nodes, X, nullptr);
      transp_multiplication(B, tau, Fip);
      Fip.multiply_by(E);
      // The truss's B works on global displacements: its forces are global.
      RCVO& target = truss ? load : Fl;
      for (int i = 1; i <= Fip.rows() && i <= target.rows(); ++i) target(i) += Fip(i);
      loaded = true;
    }
  }
  // The macro-node form of the body loads: point forces at the sub-points in this element.
  if (loads != 0) {
    CRuntimeClass* body_record = ZKElementBodyLoad::GetThisClass();
    // The search goes on right after the last load found: one found at place 3 lets the next
    // search begin at 4. The loop ends when nothing more is found or the end of the list is
    // reached. The search by runtime class is what permits the static cast.
    for (int position = 0; position < list.GetSize();) {
      const int found = list.FindKindOfClassF(body_record, position + 1, 0, position + 1);
      if (found < 1) break;
      position = found;
      auto* body = static_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
      if (body->add_element_mnode_body_load_to_rhs_bcs(this, element, Fl, load, factor, a, b) != 0) loaded = true;
    }
  }
  // With keep_local set, the loads stay unassembled in the two scratch vectors. The boundary
  // method relies on this: it runs a boundary element and then reads its results from the heap by
  // name.
  if (keep_local == 0) {
    if constexpr (truss || in_space) {
      // The loads in the element's axes (the bar's, the membrane's frame) and the global
      // ones into each node's dofs: a node whose dofs are the element's keeps its block in
      // them, as the stiffness does.
      thread_local RMO Tl;
      Tl.resize(DT.columns(), DT.rows());
      for (int k = 1; k <= DT.columns(); ++k)
        for (int j = 1; j <= DT.rows(); ++j) Tl(k, j) = DT(j, k);
      if (model->get_dimension() < 3)
        ZKElementLoad::transform_and_assemble_element_load_2D(group, element, &Tl, 1, 1, &Fl, &load, 1);
      else
        ZKElementLoad::transform_and_assemble_element_load_3D(group, element, &Tl, 1, 1, &Fl, &load, 1);
    } else {
      // Plane and solid elements work in global axes at every node.
      for (int i = 1; i <= Fl.rows() && i <= load.rows(); ++i) load(i) += Fl(i);
    }
    if (loaded) {
      // Without a vector from the caller the loads go to the model's external loads.
      const int g = static_cast<int>(group->group_id), e = element_index(group, element);
      if (rhs != nullptr)
        rhs->add_element_vector(g, e, load);
      else
        ZKGlobalVector().add_element_vector(model->global_external_loads, g, e, load);
    }
  }
  // The boundary loads come last, because their boundary elements set up the same thread's heap
  // for themselves. By now this element's own loads have been assembled or left to the caller.
  if (loads != 0) add_element_boundary_load_to_rhs_bcs(group, element, rhs, factor, 0, 1);
}

// Boundary loads: each loaded edge or face becomes a body load of a boundary element of
// one dimension less, created by class name, whose nodal loads go to this element's
// nodes on that edge or face.
namespace zk_iso {

// One edge or face of an element. The order of its nodes gives the boundary element its direction
// and puts each mid-edge node in its proper place, so entries must not be sorted.
struct BoundaryPart {
  // Unused places are 0: an edge has two corners, a triangular face three. face_base tells the two
  // kinds of face apart by the fourth place.
  int corners[4];
  int nodes[9];  // element node numbers in the boundary element's order, 0 ends
};

// Faces and edges of the solids: hexahedron 4, tetrahedron 5 (two mid-edge orders by
// interpolation 5 or 12), wedge 6, pyramid 12.
inline int solid_boundary_parts(int shape, unsigned interpolation, int kind, const BoundaryPart*& parts,
                                const char*& base) {
  static constexpr BoundaryPart kBrickFaces[] = {
      {{1, 2, 3, 4}, {1, 2, 3, 4, 9, 10, 11, 12, 21}},   {{5, 6, 7, 8}, {5, 8, 7, 6, 16, 15, 14, 13, 22}},
      {{1, 4, 5, 8}, {1, 4, 8, 5, 12, 20, 16, 17, 26}},  {{2, 3, 6, 7}, {2, 6, 7, 3, 18, 14, 19, 10, 24}},
      {{1, 2, 5, 6}, {1, 5, 6, 2, 17, 13, 18, 9, 23}},   {{3, 4, 7, 8}, {4, 3, 7, 8, 11, 19, 15, 20, 25}}};
  static constexpr BoundaryPart kTetraFaces[] = {{{1, 2, 3, 0}, {1, 3, 2, 7, 6, 5, 0}},
                                                 {{1, 2, 4, 0}, {1, 2, 4, 5, 8, 10, 0}},
                                                 {{1, 3, 4, 0}, {1, 4, 3, 10, 9, 7, 0}},
                                                 {{2, 3, 4, 0}, {2, 3, 4, 6, 9, 8, 0}}};
  static constexpr BoundaryPart kTetra12Faces[] = {{{1, 2, 3, 0}, {1, 3, 2, 7, 6, 5, 0}},
                                                   {{1, 2, 4, 0}, {1, 2, 4, 5, 9, 8, 0}},
                                                   {{1, 3, 4, 0}, {3, 1, 4, 7, 8, 10, 0}},
                                                   {{2, 3, 4, 0}, {2, 3, 4, 6, 10, 9, 0}}};
  static constexpr BoundaryPart kWedgeFaces[] = {{{1, 2, 3, 0}, {1, 2, 3, 7, 8, 9, 0}},
                                                 {{4, 5, 6, 0}, {4, 6, 5, 12, 11, 10, 0}},
                                                 {{1, 2, 4, 5}, {1, 4, 5, 2, 13, 10, 14, 7, 0}},
                                                 {{2, 3, 5, 6}, {6, 3, 2, 5, 15, 8, 14, 11, 0}},
                                                 {{1, 3, 4, 6}, {4, 1, 3, 6, 13, 9, 15, 12, 0}}};
  static constexpr BoundaryPart kPyramidFaces[] = {{{1, 2, 3, 4}, {1, 4, 3, 2, 9, 8, 7, 6, 0}},
                                                   {{1, 2, 5, 0}, {1, 2, 5, 6, 11, 10, 0}},
                                                   {{2, 3, 5, 0}, {2, 3, 5, 7, 12, 11, 0}},
                                                   {{3, 4, 5, 0}, {3, 4, 5, 8, 13, 12, 0}},
                                                   {{1, 4, 5, 0}, {4, 1, 5, 9, 10, 13, 0}}};
#define ZK_EDGE(a, b, m) {{a, b, 0, 0}, {a, b, m, 0}}
  static constexpr BoundaryPart kBrickEdges[] = {ZK_EDGE(1, 2, 9),  ZK_EDGE(2, 3, 10), ZK_EDGE(3, 4, 11),
                                                 ZK_EDGE(4, 1, 12), ZK_EDGE(5, 6, 13), ZK_EDGE(6, 7, 14),
                                                 ZK_EDGE(7, 8, 15), ZK_EDGE(8, 5, 16), ZK_EDGE(1, 5, 17),
                                                 ZK_EDGE(2, 6, 18), ZK_EDGE(3, 7, 19), ZK_EDGE(4, 8, 20)};
  static constexpr BoundaryPart kTetraEdges[] = {ZK_EDGE(1, 2, 5), ZK_EDGE(2, 3, 6), ZK_EDGE(3, 1, 7),
                                                 ZK_EDGE(1, 4, 8), ZK_EDGE(2, 4, 9), ZK_EDGE(3, 4, 10)};
  static constexpr BoundaryPart kWedgeEdges[] = {ZK_EDGE(1, 2, 7),  ZK_EDGE(2, 3, 8),  ZK_EDGE(3, 1, 9),
                                                 ZK_EDGE(4, 5, 10), ZK_EDGE(5, 6, 11), ZK_EDGE(6, 4, 12),
                                                 ZK_EDGE(1, 4, 13), ZK_EDGE(2, 5, 14), ZK_EDGE(3, 6, 15)};
  static constexpr BoundaryPart kPyramidEdges[] = {ZK_EDGE(1, 2, 6),  ZK_EDGE(2, 3, 7),  ZK_EDGE(3, 4, 8),
                                                   ZK_EDGE(4, 1, 9),  ZK_EDGE(1, 5, 10), ZK_EDGE(2, 5, 11),
                                                   ZK_EDGE(3, 5, 12), ZK_EDGE(4, 5, 13)};
#undef ZK_EDGE
  // Kind 1 asks for edges, which are loaded through truss elements. In the returns below, the
  // comma expression sets parts first and then returns its last value, the number of entries in
  // the table; that number must be changed together with the table.
  if (kind == 1) {
    base = "ZKIsoTruss";
    if (shape == 4) return parts = kBrickEdges, 12;
    if (shape == 5) return parts = kTetraEdges, 6;
    if (shape == 6) return parts = kWedgeEdges, 9;
    if (shape == 12) return parts = kPyramidEdges, 8;
    return 0;
  }
  // The base name of a face goes with its corner count.
  if (shape == 4) return base = "ZKIsoQuad", parts = kBrickFaces, 6;
  if (shape == 5) {
    // The two interpolations number the mid-edge nodes differently, so the face on corners 1, 2
    // and 4 has the nodes 5, 8, 10 in one table and 5, 9, 8 in the other. With an unknown
    // interpolation the loads could land on wrong nodes, hence the exception.
    if (interpolation != 5 && interpolation != 12) throw_zk(ZKException, 303, "0");
    return base = "ZKIsoTriangle", parts = interpolation == 12 ? kTetra12Faces : kTetraFaces, 4;
  }
  // Wedge and pyramid have faces with three and with four corners. The base name is therefore not
  // set here; the caller takes it from face_base once the face is known.
  if (shape == 6) return parts = kWedgeFaces, 5;
  if (shape == 12) return parts = kPyramidFaces, 5;
  return 0;
}

// The base of a face of several bases: by its corner count.
inline const char* face_base(const BoundaryPart& part) { return part.corners[3] > 0 ? "ZKIsoQuad" : "ZKIsoTriangle"; }

// Faces and edges of the plane shapes (line 1, triangle 2, quadrilateral 3).
inline int boundary_parts(int shape, int kind, const BoundaryPart*& parts, const char*& base) {
  static constexpr BoundaryPart kLineEdges[] = {{{1, 2, 0, 0}, {1, 2, 3, 0}}};
  static constexpr BoundaryPart kTriangleEdges[] = {
      {{1, 2, 0, 0}, {1, 2, 4, 0}}, {{2, 3, 0, 0}, {2, 3, 5, 0}}, {{3, 1, 0, 0}, {3, 1, 6, 0}}};
  static constexpr BoundaryPart kQuadEdges[] = {{{1, 2, 0, 0}, {1, 2, 5, 0}},
                                               {{2, 3, 0, 0}, {2, 3, 6, 0}},
                                               {{3, 4, 0, 0}, {3, 4, 7, 0}},
                                               {{4, 1, 0, 0}, {4, 1, 8, 0}}};
  static constexpr BoundaryPart kTriangleFace[] = {{{1, 2, 3, 0}, {1, 2, 3, 4, 5, 6, 0}}};
  static constexpr BoundaryPart kQuadFace[] = {{{1, 2, 3, 4}, {1, 2, 3, 4, 5, 6, 7, 8, 9}}};
  // An edge load picks one of the shape's edges, while for a face load the whole plane element is
  // the single part. Shapes 10 and 11 use the tables of the triangle and the quadrilateral. A line
  // has one edge and no face, so it returns 0 for a face load.
  if (kind == 1) {
    base = "ZKIsoTruss";
    if (shape == 1) return parts = kLineEdges, 1;
    if (shape == 2 || shape == 10) return parts = kTriangleEdges, 3;
    if (shape == 3 || shape == 11) return parts = kQuadEdges, 4;
    return 0;
  }
  if (shape == 2 || shape == 10) return base = "ZKIsoTriangle", parts = kTriangleFace, 1;
  if (shape == 3 || shape == 11) return base = "ZKIsoQuad", parts = kQuadFace, 1;
  return 0;
}

}  // namespace zk_iso

// Goes through the element's boundary loads and handles two forms of each: one given by
// macro-nodes and one given by a named set of nodes. The second finds the loaded edges or faces,
// runs a boundary element on each in this thread's heap and adds its forces at this element's
// nodes.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
void ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::add_element_boundary_load_to_rhs_bcs(
    ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs, double factor, int a, int b) {
  using namespace zk_iso;
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  ZKFEModel* model = current_model();
  ZKGroupTmpHeap& heap = thread_heap();
  std::unique_ptr<ZKElementType> boundary_type;
  CString boundary_name;
  bool applied = false;
  try {
    for (int position = 0; ZKElementBoundaryLoad* load = zk_face_load::next_boundary_load(list, position);) {
      // The values are passed to a temporary body load, which can already distribute such point
      // forces. A load may have both forms, so the code goes on to the named nodes afterwards.
      if (!load->mnode_ids.IsEmpty() && !load->mnode_loads.IsEmpty()) {
        // The macro-node form goes through a body load of the same macro-node fields.
        ZKElementBodyLoad body;
        static_cast<ZKElementLoad&>(body) = static_cast<const ZKElementLoad&>(*load);
        body.mnode_ids = load->mnode_ids;
        body.mnode_loads = load->mnode_loads;
        body.mnode_dofs_mask = load->mnode_dofs_mask;
        body.mnode_max_distance = load->mnode_max_distance;
        body.mnode_coeff = load->mnode_coeff;
        body.mnode_dim1 = load->mnode_dim1;
        body.mnode_dim2 = load->mnode_dim2;
        body.mnode_dim3 = 1;
        // In the nodes' global dofs (three per node for plane elements in space).
        RCV mnode_load(Nodes * (in_space ? 3 : Idealisation::dofs));
        mnode_load.zero();
        // The same vector is given for local and global forces, so that both kinds of contribution
        // end up in the one vector that is assembled.
        if (body.add_element_mnode_body_load_to_rhs_bcs(this, element, mnode_load, mnode_load, factor, a, b) != 0) {
          const int gi = static_cast<int>(group->group_id), ei = element_index(group, element);
          if (rhs != nullptr)
            rhs->add_element_vector(gi, ei, mnode_load);
          else
            ZKGlobalVector().add_element_vector(model->global_external_loads, gi, ei, mnode_load);
          applied = true;
        }
      }
      if (load->nodes_name.IsEmpty()) continue;
      const int nodes = element->incidences.GetSize();
      // The loaded nodes are kept as bits of a 32-bit mask, which sets this limit.
      if (nodes > 32) throw_zk(ZKException, 303, "number_of_element_nodes<=8*sizeof(ZKInt)");
      unsigned mask = load->boundary_node_key;
      // The mask is found once by comparing the element's nodes with the named set and is then
      // kept in the load. Loaded nodes 1, 2 and 6 give 1 + 2 + 32 = 35. A mask of zero means that
      // no node of this element is in the set, and the load is passed over.
      if (mask == 0) {
        int index = 0;
        auto* ids = dynamic_cast<AB_UM<int, int>*>(
            get_object_ptr(model->constraint_heap, load->nodes_name.GetString(), index, -1, 0));
        if (ids == nullptr || ids->GetSize() < 1) continue;
        for (int j = 1; j <= nodes; ++j) {
          const int ref = element->incidences(j).get_ref_id();
          for (int k = 1; k <= ids->GetSize(); ++k)
            if ((*ids)(k) == ref) mask |= 1u << (j - 1);
        }
        load->boundary_node_key = mask;
      }
      if (mask == 0) continue;
      // A load that does not name its kind acts on faces in a three-dimensional model and on edges
      // otherwise.
      const int kind = load->boundary_type != 0 ? load->boundary_type : (model->get_dimension() == 3 ? 2 : 1);
      const BoundaryPart* parts = nullptr;
      const char* base = "";
      const int count = Interp::natural_dimension == 3 ? solid_boundary_parts(Shape, Interp::interpolation_type, kind, parts, base)
                                 : boundary_parts(Shape, kind, parts, base);
      const unsigned present = Interp::get_decorated_type();
      // Marks the parts already tried. Without it a load over several parts would be given the
      // same part again and the loop would not end.
      bool marks[32] = {};
      for (;;) {
        const int part = zk_face_load::next_loaded_part(parts, count, marks, mask);
        if (part < 0) break;
        marks[part] = true;
        // P: the part's nodes present in the element; O: loaded nodes outside P.
        int P[9], n = 0;
        unsigned in_part = 0;
        bool unloaded = false;
        // Zeros at the end of the list, nodes the class does not have and nodes absent from the
        // element are left out. The first hexahedron face thus gives four nodes for an element
        // with 8 nodes and eight for one with 20.
        for (int k : parts[part].nodes) {
          if (k <= 0 || k > Nodes) continue;
          if (((present >> (k - 1)) & 1u) == 0) continue;
          P[n++] = k;
          in_part |= 1u << (k - 1);
          if (((mask >> (k - 1)) & 1u) == 0) unloaded = true;
        }
        if (n == 0 || unloaded) {
          // Nothing on this part; a load over several parts goes on with the next one.
          if (load->multiple != 0) continue;
          break;
        }
        // A load meant for one part must not have loaded nodes elsewhere; the exception names the
        // element, the load and the mask. A load over several parts may, as the next rounds deal
        // with the other nodes.
        if ((mask & ~in_part) != 0 && load->multiple == 0)
          throw_zk(ZKFEModelExc, 342, element->label(model, group), load->label(model, nullptr),
                   std::to_string(mask).c_str());
        if (n == 1 || (kind == 2 && n == 2)) break;
        const int dimension = model->get_dimension();
        if (dimension == 1) return;
        if (dimension < 2 || dimension > 4) throw_zk(ZKException, 303, "0");
        if (kind != 1 && (Shape == 6 || Shape == 12)) base = face_base(parts[part]);
        // The class name is put together from base, node count and dimension: a face with four
        // corners and eight nodes in a three-dimensional model gives ZKIsoQuad8_3D.
        const CString name = CString(base) + std::to_string(n).c_str() + (dimension == 3 ? "_3D" : "_2D");
        zk_face_load::part_type(boundary_type, boundary_name, name);
        // The boundary element: the part's nodes of this element, with a body load of the
        // boundary load's values.
        // A degenerate element (collapsed corners) may leave too few distinct nodes.
        if (zk_face_load::distinct_nodes(element, P, n) < (kind == 2 ? 3 : 2)) {
          if (load->multiple != 0) continue;
          break;
        }
        ZKElement part_element;
        part_element.element_id = element->element_id;
        part_element.incidences.SetSize(n, -1);
        part_element.local_dofs().SetSize(n, -1);
        double radius = 0.0;
        for (int k = 0; k < n; ++k) {
          part_element.incidences(k + 1) = element->incidences(P[k]);
          part_element.local_dofs()(k + 1) = P[k] <= element->local_dofs().GetSize() ? element->local_dofs()(P[k]) : 0u;
          // Adds up to the mean first coordinate of the part's nodes, the radius in an
          // axisymmetric model. Nodes at 1 and 3 give 2, and the ring then has the circumference 2
          // * pi * 2, about 12.57.
          radius += zk_ideal::node_coord(model, element, P[k], 1) / n;
        }
        boundary_type->preset_finite_element(n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u);
        ZKElementBodyLoad* body =
            zk_face_load::attach_body_load(part_element, load, boundary_type.get(), &part_element);
        // From here on the thread's heap is set up for the boundary element and no longer for this
        // one.
        boundary_type->set_finite_element(group, 0x200u, 1);
        load->calculate_tmp_ref_v1_vector(element, model, boundary_type->tmp_ref_v1_vector);
        ZKGeometry* geometry = group_geometry(model, group);
        const double t = geometry != nullptr ? geometry->get_thickness() : 1.0;
        // An axisymmetric model (its dimension 2, space type 4) loads the ring of the edge.
        const double c = (model->get_space_type() == 4 ? 6.283185307179586 * radius : 1.0) * factor / t;
        // The first argument, keep_local, keeps the forces in the heap, so the null vector is not
        // used for assembling them. They are fetched below by name, with -1 as position, because
        // the positions remembered in this object are those of its own scratch.
        boundary_type->add_element_load_to_rhs_bcs(1, group, &part_element, nullptr, c, 0, 1, a, b);
        // The boundary type outlives this part and may serve the next one, so the reference
        // vectors made for this element have to go.
        boundary_type->tmp_ref_v1_vector.RemoveAll();
        // The boundary element's nodal loads (global, and those in its axes turned back)
        // at this element's nodes of the part.
        const zk_face_load::PartLoads forces = {zk_scratch_object<RCVO>(heap, -1, "ElementLoad"),
                                                zk_scratch_object<RCVO>(heap, -1, "LocalElemForces"),
                                                zk_scratch_object<RMO>(heap, -1, "DofsTransf")};
        constexpr int g = Idealisation::dofs;
        RCV part_load(Nodes * g);
        part_load.zero();
        // The forces of the part's k-th node go to the place of element node P[k]. With three dofs
        // per node, node 5 fills places 13 to 15.
        for (int k = 0; k < n; ++k)
          for (int j = 1; j <= g; ++j) part_load(g * (P[k] - 1) + j) += forces.at(k, j, body->local != 0, g);
        // The heap is set back to this element once the boundary forces have been read; doing it
        // earlier could resize or overwrite the vectors they are read from.
        set_finite_element(group, 0x200u, 1);
        const int gi = static_cast<int>(group->group_id), ei = element_index(group, element);
        if (rhs != nullptr)
          rhs->add_element_vector(gi, ei, part_load);
        else
          ZKGlobalVector().add_element_vector(model->global_external_loads, gi, ei, part_load);
        applied = true;
        if (load->multiple == 0) break;
      }
    }
  } catch (...) {
    zk_face_load::report_current_exception(this, element->label(model, group));
  }
  // Sets the heap up for this element again after the loop. It stands behind the try block because
  // an exception may have left the heap as the boundary element needed it.
  if (applied) set_finite_element(group, 0x200u, 1);
}

// ---- smoothing and integration-point coordinates ----

namespace zk_iso {

// A matrix of the smoothing in the thread's heap, its position remembered in a cell of
// the thread's integer heap.
inline RMD& smoothing_matrix(ZKGroupTmpHeap& heap, int cell, const char* name, int rows, int columns) {
  int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(cell);
  int position = hint;
  RMD* m = nullptr;
  allocate_resize_object_ptr(heap, name, position, rows, columns, m, hint);
  hint = position;
  return *m;
}

// The number of items the element's integration points hold (key: group, element, point),
// 303 with "0" when no point of the first `points` has data or there are no items.
inline int smoothed_items(ZKDataAttr* ip_data, AB_UM<int, int>& key, int points) {
  // Status 2 marks a point with data and status 1 one without; anything else is an error. The loop
  // stops at the first point with data because the item count is read at that location. The third
  // key is left changed, so callers set it before their next use.
  int first = 0;
  for (int p = 1; p <= points; ++p) {
    key(3) = p;
    unsigned depth = 0;
    const unsigned status = ip_data->set_location(key, depth);
    if (status == 2) {
      first = p;
      break;
    }
    if (status != 1) throw_zk(ZKException, 303, "0");
  }
  const int items = ip_data->number_of_items();
  if (first == 0 || items < 1) throw_zk(ZKException, 303, "0");
  return items;
}

// The smoothed values value_of(1..items) into the node's data (key: group, element, node).
template <class Values>
void store_node_values(ZKDataAttr* node_data, AB_UM<int, int>& key, int node, int items, Values value_of) {
  // Only items of type 5 (double) and type 3 (int) are written, the latter converted from the real
  // value. Items without storage are passed over.
  key(3) = node;
  unsigned depth = 0;
  node_data->set_location(key, depth);
  for (int j = 1; j <= items; ++j) {
    void* target = node_data->item_ptr(j);
    if (target == nullptr) continue;
    const double x = value_of(j);
    if (node_data->item_type(j) == 5)
      *static_cast<double*>(target) = x;
    else if (node_data->item_type(j) == 3)
      *static_cast<int*>(target) = zkreal_to_zkint(x);
  }
}

}  // namespace zk_iso

// Finds node values whose interpolation fits the integration-point values best. Mode 0 solves the
// full system of sums of K h h, mode 1 keeps a diagonal and so takes weighted means, and a further
// mode stores the plain sums. Where the points are too few for the nodes, the method works with
// fewer nodes or another method.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
void ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::calculate_element_smooth(int group_index, int element_index,
                                                                                ZKDataAttr* ip_data,
                                                                                ZKDataAttr* node_data) {
  using namespace zk_iso;
  ZKFEModel* model = current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  ZKGeometry* geometry = group_geometry(model, group);
  ZKGroupTmpHeap& heap = thread_heap();
  const unsigned D0 = Interp::get_decorated_type();
  // The shape functions keep the current point in the object: each call works on its own copy.
  Derivatives sd(*this);

  // Corner mask and the edge corners of the further nodes.
  static constexpr int kEdges3[][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
  static constexpr int kEdges2[][2] = {{1, 2}, {2, 3}, {3, 1}};
  // C keeps the corner nodes of the shape. The edge table belongs to the nodes after the corners,
  // in the order of their numbers, and serves when their values are means of two corners.
  unsigned C = D0;
  const int(*edges)[2] = nullptr;
  int edge_count = 0;
  static constexpr int kEdgesTetra[][2] = {{1, 2}, {2, 3}, {3, 1}, {2, 4}, {3, 4}, {1, 4}};
  static constexpr int kEdgesWedge[][2] = {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}, {1, 4}, {2, 5}, {3, 6}};
  static constexpr int kEdgesBrick[][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                           {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
  if constexpr (Shape == 5) {
    C = 15u, edges = kEdgesTetra, edge_count = 6;
  } else if constexpr (Shape == 6) {
    C = 63u, edges = kEdgesWedge, edge_count = 9;
  } else if constexpr (Shape == 4) {
    C = 255u, edges = kEdgesBrick, edge_count = 12;
  } else if constexpr (Shape == 3 || Shape == 11) {
    C = 15u, edges = kEdges3, edge_count = 4;
  } else if constexpr (Shape == 2 || Shape == 10) {
    C = 7u, edges = kEdges2, edge_count = 3;
  } else if constexpr (Shape == 1) {
    // The longitudinal truss's middle node takes the mean of the ends.
    static constexpr int kEdges1[][2] = {{1, 2}};
    C = 3u;
    if constexpr (Ideal == TRUSS_ASYM) edges = kEdges1, edge_count = 1;
  }
  int n = std::min(number_of_nodes, Nodes);
  const int d = number_of_set_bits(C);
  const int q = sd.number_of_integ_points;
  int mode = d < n ? 0 : element->stress_recovery_flag();
  bool corners_only = false;
  // Fewer points than nodes leave the full system undetermined. An 8-node quadrilateral with 4
  // points is therefore solved for its 4 corners, while a 4-node one with a single point takes
  // weighted means. Fewer points than corners are refused for an element that has further nodes.
  if (q >= n || D0 == 0) {
    sd.set_ZKSpaceDerivatives(heap);
  } else if (q < d) {
    if (n != d) throw_zk(ZKException, 303, "0");
    mode = 1;
  } else {
    corners_only = true;
    sd.set_decorated_type(C);
    sd.set_ZKSpaceDerivatives(heap);
    n = d;
  }
  if (number_of_nodes < 2) mode = 1;

  // Scratch of this call.
  auto matrix = [&](int s, int rows, int columns) -> RMO& {
    // Sized anew for this call, since n may be the number of corners instead of that of all nodes.
    int32_t& remembered = scratch_slots[s];
    int position = __atomic_load_n(&remembered, __ATOMIC_RELAXED);
    RMO* m = nullptr;
    allocate_resize_object_ptr(heap, ZK_ISO_ELEMENT_SCRATCH_NAMES[s], position, rows, columns, m, position);
    if (__atomic_load_n(&remembered, __ATOMIC_RELAXED) != position)
      __atomic_store_n(&remembered, position, __ATOMIC_RELAXED);
    return *m;
  };
  RMO& X = matrix(ELEMENT_COORDS, coords, n);
  RMO& T = matrix(COORDS_TRANSF, frame, frame);
  RMO& DT = matrix(DOFS_TRANSF, Idealisation::dofs, in_space ? 3 : Idealisation::dofs);
  RMD& lhs = smoothing_matrix(heap, 70, "SmoothLHS", n, n);
  ZKElementType::number_of_integ_points = get_total_number_of_integ_points(group, element);

  AB_UM<int, int> ip_key, node_key;
  ip_key.SetSize(3, -1);
  node_key.SetSize(3, -1);
  ip_key(1) = node_key(1) = group_index;
  ip_key(2) = node_key(2) = element_index;
  const int items = smoothed_items(ip_data, ip_key, ZKElementType::number_of_integ_points);
  RMD& rhs = smoothing_matrix(heap, 71, "SmoothRHS", n, items);
  lhs.zero();
  rhs.zero();
  this->calculate_elem_local_coords_and_transf_matrices(element, n, X, T, DT);

  RMO& rcoord = *zk_scratch_object<RMO>(heap, sd.rcoord_index, "RCoord");
  RCVO& weights = *zk_scratch_object<RCVO>(heap, sd.weight_factor_index, "WeightFactor");
  RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
  const double t = geometry != nullptr ? geometry->get_thickness() : 1.0;
  double V = 0.0;
  int counted = 0;
  for (int i = 1; i <= q; ++i) {
    sd.calculate_h(heap, rcoord, i);
    sd.calculate_deriv_h(heap);
    sd.calculate_space_derivatives(heap, X);
    const double det = sd.det_jacobian;
    check_jacobian(model, this, group, element, det, jacobian_size_power(truss, dim));
    const double r = geometry != nullptr ? geometry->reduction_factor(element, &h) : 1.0;
    const double K = weights(i) * det * (r * across_plane(h, X, t));
    // The volume counts every point, while points without data add nothing to the two sides of the
    // system and are not counted.
    V += K;
    ip_key(3) = i;
    unsigned depth = 0;
    if (ip_data->set_location(ip_key, depth) != 2) continue;
    ++counted;
    for (int a = 1; a <= n; ++a) {
      // With K = 2 and a shape function of 0.25, a value of 10 adds 5 to the right side. Integer
      // items are smoothed as real numbers, and a missing value counts as 0.
      const double M = K * h(a);
      for (int j = 1; j <= items; ++j) {
        const void* value = ip_data->item_ptr(j);
        const int type = ip_data->item_type(j);
        if (type == 5)
          rhs(a, j) += M * (value != nullptr ? *static_cast<const double*>(value) : 0.0);
        else if (type == 3)
          rhs(a, j) += M * (value != nullptr ? *static_cast<const int*>(value) : 0);
      }
      if (mode == 1)
        lhs(a, a) += M;
      else if (mode == 0)
        for (int b = 1; b <= n; ++b) lhs(b, a) += M * h(b);
    }
  }
  element->set_volume(V);

  // The copy sd works in the shared heap of the thread, which now holds shape functions for the
  // corners alone. This brings back the full node set that later computations of the group expect.
  auto restore = [&]() {
    if (corners_only) {
      sd.set_decorated_type(D0);
      sd.set_ZKSpaceDerivatives(heap);
    }
  };
  if (mode == 0) {
    // Decides whether enough points had data. For 4 nodes, 2 points give 3 and the nearest-point
    // method takes over, while 3 points give 4.5 and the system is solved. The heap is restored
    // before that method is called, as it is on the other ways out.
    if (counted * 1.5 < n) {
      restore();
      calculate_element_smooth_nearest_ip(group_index, element_index, ip_data, node_data);
      return;
    }
    // The solution replaces the right side, so from here on rhs(a, j) is item j at node a, just as
    // after the division in the other branch.
    solve_symmetric_matrix_eqns(lhs, rhs);
  } else {
    for (int a = 1; a <= n; ++a) {
      // The quotient is a mean weighted by M: values 10 and 20 with weights 1 and 3 give 70 / 4 =
      // 17.5.
      const double diagonal = lhs(a, a);
      // Without a diagonal (NO_CHANGE) the node keeps the point sums as they are.
      if (diagonal != 0.0)
        for (int j = 1; j <= items; ++j) rhs(a, j) /= diagonal;
    }
  }
  auto store = [&](int node, auto value_of) { store_node_values(node_data, node_key, node, items, value_of); };
  for (int a = 1; a <= n; ++a) store(a, [&](int j) { return rhs(a, j); });
  if (corners_only && D0 != C) {
    restore();
    int highest_corner = 0;
    for (int k = 1; k <= 32; ++k)
      if ((C >> (k - 1)) & 1u) highest_corner = k;
    // Two counts run side by side: k is the node's number in the shape and picks its edge, next is
    // its place among the present nodes and picks where to store. In a quadrilateral without node
    // 5, node 6 has k = 6 and edge 2-3 but is stored at place 5.
    int next = d;
    for (int k = highest_corner + 1; k <= 32; ++k) {
      if (((D0 >> (k - 1)) & 1u) == 0) continue;
      ++next;
      const int e = k - highest_corner - 1;
      if (edges == nullptr || e >= edge_count) continue;
      const int c1 = edges[e][0], c2 = edges[e][1];
      store(next, [&](int j) { return (rhs(c1, j) + rhs(c2, j)) * 0.5; });
    }
  } else {
    restore();
  }
}

// Fetches the coordinates that an earlier computation left in the thread's heap, so they must be
// those of the element in question; nothing is computed here. The thickness t is set only if the
// group has a geometry, which leaves the caller's starting value in force otherwise.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
RMO* ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::ring_bar_coords(ZKElement* element, double& t) {
  ZKFEModel* model = zk_iso::current_model();
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  const int at = heap.FindNoteF("ElementCoords", 0, 0, scratch_slots[zk_iso::ELEMENT_COORDS], 0);
  RMO* X = at >= 1 ? dynamic_cast<RMO*>(static_cast<ZKObject*>(heap.GetAtF(at))) : nullptr;
  if (X == nullptr) throw_zk(ZKException, 303, "element_coords_ptr!=NULL");
  ZKElementGroup* group = zk_iso::element_group(model, element);
  ZKGeometry* geometry = group != nullptr ? zk_iso::group_geometry(model, group) : nullptr;
  if (geometry != nullptr) t = geometry->get_thickness();
  return X;
}

// The extent of the element along a direction: the nodes are projected on it, each widened by half
// the thickness times the third component. Nodes (1,0) and (3,0) give 2 along (1,0,0), and with t
// = 0.1 they give 0.1 along (0,0,1). A limit above zero caps the size before gamma_ref is applied.
// A direction with too few components returns 1.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
double ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::ring_bar_size(ZKElement* element, const RCV& direction,
                                                                       double max_size) {
  double t = 1.0;
  RMO* X = ring_bar_coords(element, t);
  const int rows = X->rows(), g = direction.rows();
  if (g < rows) return 1.0;
  const double d3 = g > rows && g >= 3 ? direction(3) : 0.0;
  double lo = DBL_MAX, hi = -DBL_MAX;
  for (int k = 1; k <= X->columns(); ++k) {
    double p = 0.0;
    for (int c = 1; c <= rows; ++c) p += (*X)(c, k) * direction(c);
    for (double q : {p - 0.5 * t * d3, p + 0.5 * t * d3}) lo = std::min(lo, q), hi = std::max(hi, q);
  }
  double s = hi - lo;
  if (max_size > 0.0) s = std::min(s, max_size);
  return s * gamma_ref;
}

// Takes the larger of two lengths. Radii 4 and 6 with t = 0.2 give the root of 5 * 0.2, which is
// 1; if the nodes are 2 apart, the result is 2 before the cap and gamma_ref. Without a geometry t
// stays 0 and the node distance alone decides.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
double ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::ring_bar_max_size(ZKElement* element, double max_size) {
  double t = 0.0;
  RMO* X = ring_bar_coords(element, t);
  // The square root of the ring section's mean radius times t, or the longest distance
  // between two nodes.
  const double s1 = X->columns() >= 2 ? std::sqrt(std::fabs(0.5 * ((*X)(1, 1) + (*X)(1, 2)) * t)) : 0.0;
  double s2 = 0.0;
  for (int i = 1; i <= X->columns(); ++i)
    for (int j = i + 1; j <= X->columns(); ++j) {
      double d = 0.0;
      for (int c = 1; c <= X->rows(); ++c) d += ((*X)(c, j) - (*X)(c, i)) * ((*X)(c, j) - (*X)(c, i));
      s2 = std::max(s2, std::sqrt(d));
    }
  double size = std::max(s1, s2);
  if (max_size > 0.0) size = std::min(size, max_size);
  return size * gamma_ref;
}

// Interpolates given node coordinates to the integration points, one column per point: nodes at 0
// and 10 with functions 0.25 and 0.75 give 7.5. With flag 0 the heap must already hold the
// integration points and shape functions; otherwise they are set up first. Rows beyond the
// element's dimension stay zero.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>
void ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>::calculate_integ_point_coords(const RM& nodal,
                                                                                    AOp_UM<Op_UM<ZKObject*>>& heap,
                                                                                    RM& points, int flag, ZKElement*) {
  // The shape functions keep the current point in the object: each call works on its own copy.
  Derivatives sd(*this);
  const int q = ZKElementType::get_total_number_of_integ_points(nullptr, nullptr);
  const int r = nodal.rows();
  if (flag != 0) {
    sd.set_ZKSpaceIntegration(heap);
    sd.set_ZKSpaceInterpolation(heap);
  }
  RMO& rcoord = *zk_scratch_object<RMO>(heap, sd.rcoord_index, "RCoord");
  RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
  points.zero();
  for (int i = 1; i <= q; ++i) {
    sd.calculate_h(heap, rcoord, i);
    for (int j = 1; j <= std::min(r, dim); ++j) {
      double s = 0.0;
      for (int k = 1; k <= nodal.columns() && k <= h.rows(); ++k) s += nodal(j, k) * h(k);
      points(j, i) = s;
    }
  }
}

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class Interp, class Integ, int Ideal, int Nodes, int Shape, int Ring>),
                             (ZKIsoElement<Interp, Integ, Ideal, Nodes, Shape, Ring>), ZKIsoElement, ZKElementType,
                             (Ideal == GAP_2D || Ideal == GAP_3D ? 3 : 2), "ZKIsoElement<>::classZKIsoElement")
