// The hoop trusses: construction, archive, scratch set-up, the element computation, element
// loads, smoothing, sizes and integration-point coordinates.
#include "ZKCircumferentialTruss_ASym/ZKCircumferentialTruss_ASym.h"

#include <cfloat>
#include <cmath>

#include "ZKIsoElement/ZKIsoElementImpl.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Cells of the calling thread's integer heap.
constexpr int kLoadCell[2] = {111, 110};      // the first element load: one node, two nodes
// Indexed by band: entry 0 serves the one-node ring and entry 1 the two-node band, so the two
// element types do not overwrite each other's remembered positions.
constexpr int kIpCoordsCell[2] = {113, 112};  // the element's "IP_COORDS"
constexpr int kMaxSizeCell = 114, kSizeCell = 115;

// The thread's "ElementCoords", null without one.
RMO* thread_element_coords(ZKGroupTmpHeap& heap, int cell) {
  // The cell holds the heap position of the last hit on this thread and is passed to the search as
  // its start hint. It is updated after a successful search, so a miss leaves the old hint in
  // place.
  int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(cell);
  const int at = heap.FindNoteF("ElementCoords", 0, 0, hint, 0);
  if (at < 1) return nullptr;
  hint = at;
  return dynamic_cast<RMO*>(static_cast<ZKObject*>(heap.GetAtF(at)));
}

// The element's coordinate matrix is set up with one row, the radii. The axial coordinates
// therefore come in separately as y1 and y2.
double chord(const RM& X, double y1, double y2) {
  const double dx = X(1, 2) - X(1, 1), dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// ---- construction, copy, archive ----

template <int N>
ZKCircumferentialTrussType<N>::ZKCircumferentialTrussType() {
  number_of_nodes = Nodes;
  number_of_integ_points = 1;
  element_shape = 1;
  element_flags += 2;
  node_dofs.SetSize(Nodes, -1);
  node_local_dofs.SetSize(Nodes, -1);
  // Bits 0 and 1 give each node two dofs, radial and axial. In the element vectors node k has
  // entries 2k-1 and 2k, which is why the hoop terms below use entries 1 and 3 and leave 2 and 4
  // alone.
  for (int k = 1; k <= Nodes; ++k) node_dofs(k) = node_local_dofs(k) = 3u;
  // -1 means that no heap position is remembered yet; the object is then looked up by its scratch
  // name.
  for (int32_t& s : scratch_slots) s = -1;
}

// The archived slots carry over from the source. The others start at -1, so the copy finds its
// scratch by name instead of relying on positions the source remembered.
template <int N>
ZKCircumferentialTrussType<N>::ZKCircumferentialTrussType(const ZKCircumferentialTrussType& src)
    : ZKElementType(src), Idealisation(src) {
  for (int32_t& s : scratch_slots) s = -1;
  for (int s : zk_hoop::kArchived) scratch_slots[s] = src.scratch_slots[s];
}

// Slots outside kArchived keep this object's own remembered positions, unlike in the copy
// constructor, where they are reset.
template <int N>
ZKCircumferentialTrussType<N>& ZKCircumferentialTrussType<N>::operator=(const ZKCircumferentialTrussType& src) {
  if (this == &src) return *this;
  Idealisation::operator=(src);
  ZKElementType::operator=(src);
  for (int s : zk_hoop::kArchived) scratch_slots[s] = src.scratch_slots[s];
  return *this;
}

// One loop serves both directions, so the slots are read back in the order they were written.
// Changing kArchived or its order changes the archive layout.
template <int N>
void ZKCircumferentialTrussType<N>::Serialize(CArchive& ar) {
  ZKElementType::Serialize(ar);
  Idealisation::Serialize(ar);
  for (int s : zk_hoop::kArchived) {
    if (ar.IsStoring())
      ar << scratch_slots[s];
    else
      ar >> scratch_slots[s];
  }
}

// ---- scratch ----

template <int N>
template <class T>
T& ZKCircumferentialTrussType<N>::slot(ZKObjectHeap& heap, int s) {
  // The element type is shared between threads while each thread has its own heap, so the
  // remembered position is a hint and the name goes with it. The result is dereferenced at once:
  // make() must have created the slot on this thread first, and T must be the type make() chose
  // for it.
  int32_t& remembered = scratch_slots[s];
  return *zk_scratch_object<T>(heap, __atomic_load_n(&remembered, __ATOMIC_RELAXED), zk_hoop::kScratchNames[s]);
}

// Creates or resizes one named scratch object in the given heap. The slot number decides its kind:
// a plain array for INIT_DSIG_DEPS, a vector for the listed vector slots, a matrix for the rest. A
// new vector slot has to be added to that list, or slot<RCVO> would ask for a type that was not
// made.
template <int N>
void ZKCircumferentialTrussType<N>::make(ZKObjectHeap& heap, int s, int rows, int columns) {
  using namespace zk_hoop;
  int32_t& remembered = scratch_slots[s];
  // The allocation works on a local copy, so the shared member is not handed out by reference
  // while other threads may read it.
  int position = __atomic_load_n(&remembered, __ATOMIC_RELAXED);
  if (s == INIT_DSIG_DEPS) {
    AB_UM<double, double>* array = nullptr;
    allocate_resize_object_ptr(heap, kScratchNames[s], position, rows, 1, array, position);
  } else if (s == NODAL_VECTOR || s == ELEM_DISPLS || s == EPS_VECTOR || s == DEPS_INI_VECTOR || s == TAU_VECTOR ||
             s == LOCAL_ELEM_LOAD || s == ELEMENT_LOAD) {
    RCVO* vector = nullptr;
    allocate_resize_object_ptr(heap, kScratchNames[s], position, rows, 1, vector, position);
  } else {
    RMO* matrix = nullptr;
    allocate_resize_object_ptr(heap, kScratchNames[s], position, rows, columns, matrix, position);
  }
  // Stored back when it differs, so that threads which agree on the position do not keep writing
  // to the same shared memory. Relaxed order is enough, as no other data is published through this
  // number.
  if (__atomic_load_n(&remembered, __ATOMIC_RELAXED) != position) __atomic_store_n(&remembered, position, __ATOMIC_RELAXED);
}

// Registers the group and request on this thread and makes the scratch that request needs. It has
// to run before slot() is used, since calculate_element and the load routines take their objects
// from here.
template <int N>
void ZKCircumferentialTrussType<N>::set_finite_element(ZKElementGroup* group, unsigned request, int reset) {
  using namespace zk_hoop;
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  // An equality, not a bit test: a request for integration-point coordinates alone needs no
  // scratch, while one that combines them with other work goes on.
  if (register_fe_group_and_request(group, request, heap, reset) == 0 || request == zk_request::IP_COORDS) return;
  ZKElementGroup::set_ZKElementGroup();
  ZKElementGroup::get_number_of_element_dofs_heap(heap);
  // One row, one column per node: the matrix holds radii, X(1, k) for node k.
  make(heap, ELEMENT_COORDS, 1, Nodes);
  if (request == zk_request::SMOOTHING) return;
  make(heap, NODAL_VECTOR, 2, 1);
  make(heap, ELEM_DISPLS, element_dofs, 1);
  if ((request & 0x21Bu) != 0) {
    int n = 1;
    if (group != nullptr) {
      ZKMaterial* material = zk_iso::current_model()->get_material_ptr(static_cast<int>(group->material));
      if (material != nullptr) {
        const int type = material->get_material_ideal_type();
        // The initial stress and strain array must hold whichever of the two idealisations has
        // more items. Counts of 1 and 3 give n = 3; counts of 0 and 0 are raised to 1, which is
        // also the size used without a group or material.
        n = std::max(ZKStressIdealisationParams::number_of_generic_3D_relevant_items(type),
                     ZKStrainIdealisationParams::number_of_generic_3D_relevant_items(type));
        if (n < 1) n = 1;
      }
    }
    make(heap, EPS_VECTOR, 1, 1);
    make(heap, DEPS_INI_VECTOR, 1, 1);
    make(heap, INIT_DSIG_DEPS, n, 1);
    make(heap, TAU_VECTOR, 1, 1);
    make(heap, TTAU_MATRIX, 1, 1);
    make(heap, B_L_MATRIX, 1, element_dofs);
    // calculate_element asks for this slot under the same linearity condition; the two tests have
    // to stay in step.
    if (linearity != ZK_ELTYPE_LINEAR) make(heap, B_NL_MATRIX, 1, element_dofs);
    make(heap, MAT_STIFF, 1, 1);
    make(heap, DEFORMATION_GRADIENT, 1, 1);
  }
  if ((request & zk_request::ELEMENT_LOADS) != 0) {
    make(heap, LOCAL_ELEM_LOAD, element_dofs, 1);
    make(heap, ELEMENT_LOAD, element_dofs, 1);
  }
}

// ---- the ring ----

template <int N>
double ZKCircumferentialTrussType<N>::ring_volume(ZKFEModel* model, ZKElementGroup* group, ZKElement* element,
                                                  const RM& X, int where) const {
  // The value of where selects the caller's variant: 0 for the element computation, 1 for element
  // loads, 2 for smoothing. X must already hold this element's radii, because some variants read
  // them from there.
  ZKGeometry* geometry = zk_iso::group_geometry(model, group);
  if (where == 1) {
    // Element loads: without reduction factor, a unit section without geometry.
    const double A = geometry != nullptr ? geometry->get_thickness() : 1.0;
    if constexpr (band) {
      const double L = geometry != nullptr ? chord(X, zk_ideal::node_coord(model, element, 1, 2),
                                                   zk_ideal::node_coord(model, element, 2, 2))
                                           : 1.0;
      // Mean circumference times thickness times chord. Radii 2 and 4 at equal height with
      // thickness 0.5 give L = 2 and 0.5 * 2 pi * 6 * 0.5 * 2 = 6 pi, about 18.85.
      return 0.5 * kTwoPi * (X(1, 1) + X(1, 2)) * A * L;
    } else {
      return kTwoPi * X(1, 1) * A;
    }
  }
  // Without geometry the section is 0 here, not 1 as for loads, so the volume is 0 and
  // check_ring_volume refuses the element.
  const double A = geometry != nullptr ? geometry->get_thickness() : 0.0;
  const double c = geometry != nullptr ? geometry->reduction_factor(element, nullptr) : 1.0;
  if constexpr (band) {
    const double x1 = zk_ideal::node_coord(model, element, 1, 1), x2 = zk_ideal::node_coord(model, element, 2, 1);
    const double y1 = zk_ideal::node_coord(model, element, 1, 2), y2 = zk_ideal::node_coord(model, element, 2, 2);
    const double L = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    if (where == 2) return kTwoPi * X(1, 1) * (L * A * c);
    return kTwoPi * 0.5 * (x1 + x2) * A * L * c;
  } else {
    return kTwoPi * X(1, 1) * (c * A);
  }
}

namespace {

// A ring without volume (on the axis, or of no section) has no hoop strain u / r: it is
// refused with the element's label before anything divides by its radius.
void check_ring_volume(ZKFEModel* model, ZKElementGroup* group, ZKElement* element, double V) {
  // The negated comparison also catches a NaN volume, which V < 1e-10 would let through. Negative
  // volumes are refused as well.
  if (!(V >= 1e-10)) throw_zk(ZKFEModelExc, 312, zkreal_to_zkstring(V, 0, 0), element->label(model, group));
}

}  // namespace

// ---- the element computation ----

template <int N>
void ZKCircumferentialTrussType<N>::calculate_element(ZKElementGroup* group, ZKElement* element,
                                                      ZKGlobalVector* displacements, unsigned request) {
  using namespace zk_hoop;
  if ((request & zk_request::RECOVERY) != 0) return;
  ZKFEModel* model = zk_iso::current_model();
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  const ZKElementRequest req(request);
  const bool nonlinear = linearity != ZK_ELTYPE_LINEAR;

  if (req.ip_coords) {
    int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(kIpCoordsCell[band]);
    int position = hint;
    RMO* ip = nullptr;
    allocate_resize_object_ptr(element->internal_data_list(), "IP_COORDS", position, 2, 1, ip, hint);
    hint = position;
    ip->zero();
    for (int c = 1; c <= 2; ++c) {
      // The point lies at the mean of the nodes: radii 2 and 4 give 3. For the one-node ring it is
      // the node itself.
      double s = 0.0;
      for (int k = 1; k <= Nodes; ++k) s += zk_ideal::node_coord(model, element, k, c) / Nodes;
      (*ip)(c, 1) = s;
    }
    // This return has to come before the first slot() call, because set_finite_element makes no
    // scratch for a request of coordinates alone.
    if (req.only_ip_coords) return;
  }
  if (!req.point_work) return;

  RMO& X = slot<RMO>(heap, ELEMENT_COORDS);
  RCVO& nodal = slot<RCVO>(heap, NODAL_VECTOR);
  RCVO& u = slot<RCVO>(heap, ELEM_DISPLS);
  // Each result is fetched when requested and is null otherwise; the null tests further down stand
  // for the request flags. The matrices and the vector belong to the thread's heap and still hold
  // the previous element's values, hence the zeroing.
  RMO* K = req.stiffness ? &zk_iso::group_result<RMO>(heap, 1) : nullptr;
  RMO* M = req.mass ? &zk_iso::group_result<RMO>(heap, 2) : nullptr;
  RCVO* f = req.forces ? &zk_iso::group_result<RCVO>(heap, 3) : nullptr;
  if (K != nullptr) K->resize(element_dofs, element_dofs), K->zero();
  if (M != nullptr) M->resize(element_dofs, element_dofs), M->zero();
  if (f != nullptr) f->resize(element_dofs, 1), f->zero();

  ZKMaterial* group_material = model->get_material_ptr(static_cast<int>(group->material));
  if (group_material == nullptr) throw_zk(ZKException, 303, "material != NULL");
  ZKMaterial* material = zk_iso::point_material(model, this, group, element, 1, group_material);
  ZKElementState* state = zk_iso::element_state(this, group, element);
  ZKMaterPoint* point = state->get_mater_point(1);
  // Stands in where the state has no material point, so that the expansion coefficient and the
  // density can still be asked for. One per thread, as elements may be computed in parallel.
  thread_local ZKMaterPoint no_point;
  // The ring has no frame: the transformations are not used.
  this->calculate_elem_local_coords_and_transf_matrices(element, Nodes, X, X, X);
  // Without displacements u has to be cleared explicitly: it is reused scratch and would otherwise
  // keep the values of an earlier element.
  if (displacements != nullptr && displacements->get_total_number_of_dofs() > 0)
    this->get_local_elem_variables(*displacements, element, X, nodal, u, this);
  else
    u.zero();
  // Must follow the coordinate set-up, since the one-node ring takes its radius from X, and
  // precede calculate_b, so that a ring on the axis is refused first.
  const double V = ring_volume(model, group, element, X, 0);
  check_ring_volume(model, group, element, V);

  double B1 = 0.0, B3 = 0.0, G1 = 0.0, G3 = 0.0, sigma = 0.0;
  if (req.kinematics) {
    RCVO& eps = slot<RCVO>(heap, EPS_VECTOR);
    RCVO& deps = slot<RCVO>(heap, DEPS_INI_VECTOR);
    AB_UM<double, double>& dsig = slot<AB_UM<double, double>>(heap, INIT_DSIG_DEPS);
    RCVO& tau = slot<RCVO>(heap, TAU_VECTOR);
    RMO& ttau = slot<RMO>(heap, TTAU_MATRIX);
    RMO& B = slot<RMO>(heap, B_L_MATRIX);
    RMO* Bnl = nonlinear ? &slot<RMO>(heap, B_NL_MATRIX) : nullptr;
    RMO& F = slot<RMO>(heap, DEFORMATION_GRADIENT);
    // A linear element asked for stiffness alone needs no stresses, so the strain and material
    // response steps are skipped. A nonlinear one needs them in any case, as its stiffness depends
    // on the stress and on the updated B.
    const bool response = req.stress || nonlinear;
    if (response) {
      deps.zero();
      const bool each_iteration = (static_cast<unsigned>(model->arc_length.options) & 0x2000u) != 0;
      // With the option bit set, initial strains are added in iteration 1 and deps stays zero in
      // later iterations. Without it they are added on each pass that computes the response.
      if (!each_iteration || model->current_iteration == 1) {
        RCV h(1);
        h(1) = 1.0;
        this->add_initial_strains(element->data_list(), element->total_data_list(), h,
                                  material->get_expansion_coeff(point != nullptr ? *point : no_point),
                                  -model->element_load_factor, 1, dsig, deps);
      }
    }
    this->calculate_b(nullptr, nullptr, X, B, Bnl, Nodes, X, &u);
    if (response) {
      eps.zero();
      // The linear hoop strain comes first, taken with B before add_b_l1 is given the same matrix.
      // The nonlinear part is then added to it. Moving add_b_l1 ahead of the strains would change
      // what eps is built from.
      eps(1) = B(1, 1) * u(1);
      if constexpr (band) eps(1) += B(1, 3) * u(3);
      if (nonlinear) {
        this->add_nonlinear_strains(B, u, eps, F);
        this->add_b_l1(nullptr, X, B, Nodes, X, u, F);
      }
      // Trial evaluations leave the commit to a later call: iterations may be repeated or
      // discarded, and the state is to be updated once the step is accepted.
      const ZKMaterial::UpdateFlag update = req.commit ? ZKMaterial::UPDATE_STATE : ZKMaterial::TRIAL_STATE;
      state->calculate_response(*material, 1, eps, deps, update, tau, 1, 0);
      this->calculate_ttau(tau, ttau);
      sigma = tau(1);
      if (req.commit && nonlinear) state->transform_state(1, *material, F);
    } else {
      // The stiffness below reads ttau even when no response was computed. Clearing it makes the
      // initial-stress term vanish instead of using a value left by another element.
      ttau.zero();
    }
    // Read after the nonlinear update, so forces and stiffness use the same B that belongs to the
    // current displacements.
    B1 = B(1, 1);
    if constexpr (band) B3 = B(1, 3);
    if (Bnl != nullptr) {
      G1 = (*Bnl)(1, 1);
      if constexpr (band) G3 = (*Bnl)(1, 3);
    }
    // Internal force B^T sigma V. A hoop stress acts on the radial dofs, so the axial entries 2
    // and 4 remain zero.
    if (f != nullptr) {
      (*f)(1) += B1 * sigma * V;
      if constexpr (band) (*f)(3) += B3 * sigma * V;
    }
    if (K != nullptr) {
      RMO& D = slot<RMO>(heap, MAT_STIFF);
      state->predictor_stiff(1, *material, D, static_cast<unsigned>(model->arc_length.options) & 0xC000u);
      const double s = ttau(1, 1);
      // Lumped over the band's two nodes: no coupling between them.
      const double w = band ? 2.0 * V : V;
      (*K)(1, 1) += w * (B1 * B1 * D(1, 1) + G1 * G1 * s);
      // The factor 2 makes up for the dropped coupling. With B1 = B3 = 0.25, D = 100 and V = 1,
      // the full matrix has 6.25 in each of the four radial places, so its row sum is 12.5; the
      // lumped diagonal is 2 * 6.25 = 12.5. A uniform radial displacement thus meets the same
      // resistance.
      if constexpr (band) (*K)(3, 3) += w * (B3 * B3 * D(1, 1) + G3 * G3 * s);
    }
  }
  // Outside the kinematics branch, so a request for mass alone needs neither B nor stresses. V is
  // the one used for forces and stiffness and includes the reduction factor.
  if (M != nullptr) {
    RCV h(1);
    this->calculate_elem_mass(Nodes, h, material->get_weight_density(point != nullptr ? *point : no_point) * V, *M);
  }
}

// ---- element loads ----

template <int N>
void ZKCircumferentialTrussType<N>::add_element_load_to_rhs_bcs(int keep_local, ZKElementGroup* group,
                                                                ZKElement* element, ZKGlobalVector* rhs, double factor,
                                                                int initial_strains, int loads, int a, int b) {
  using namespace zk_hoop;
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  if (list.GetSize() < 1) return;
  {
    int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(kLoadCell[band]);
    // The remembered position may come from another element's list, so it is used when it lies
    // within this one and replaced by 1 otherwise: a hint of 5 in a list of 3 starts at 1.
    const int found =
        list.FindKindOfClassF(ZKElementLoad::GetThisClass(), 1, 0, hint >= 1 && hint <= list.GetSize() ? hint : 1);
    if (found < 1) return;
    hint = found;
  }
  ZKFEModel* model = zk_iso::current_model();
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  // Loads may be assembled before any element computation of the group on this thread.
  set_finite_element(group, zk_request::ELEMENT_LOADS, 0);
  RMO& X = slot<RMO>(heap, ELEMENT_COORDS);
  RCVO& eps = slot<RCVO>(heap, EPS_VECTOR);
  AB_UM<double, double>& dsig = slot<AB_UM<double, double>>(heap, INIT_DSIG_DEPS);
  RCVO& tau = slot<RCVO>(heap, TAU_VECTOR);
  RMO& B = slot<RMO>(heap, B_L_MATRIX);
  RMO& D = slot<RMO>(heap, MAT_STIFF);
  RCVO& load = slot<RCVO>(heap, ELEMENT_LOAD);
  // Both are reused scratch and are added to below. Values of an earlier element would otherwise
  // enter this load.
  load.zero();
  tau.zero();
  ZKMaterial* group_material = model->get_material_ptr(static_cast<int>(group->material));
  // A group without material is accepted here, unlike in calculate_element: body loads and initial
  // stresses go on, and the part from initial strains is left out.
  ZKMaterial* material =
      group_material != nullptr ? zk_iso::point_material(model, this, group, element, 1, group_material) : nullptr;
  this->calculate_elem_local_coords_and_transf_matrices(element, Nodes, X, X, X);
  const double V = ring_volume(model, group, element, X, 1);
  RCV h(1);
  h(1) = 1.0;
  bool loaded = false;
  if (loads != 0) {
    // loaded records whether anything was added, so that an element whose loads contribute nothing
    // is not assembled.
    int local_flag = 0;
    if (this->add_elem_body_load(element, Nodes, h, V, list, factor, load, load, local_flag, this) != 0) loaded = true;
  }
  bool stressed = false;
  if (initial_strains != 0 && material != nullptr) {
    ZKMaterPoint* own = zk_iso::element_state(this, group, element)->get_mater_point(1);
    thread_local ZKMaterPoint no_point;
    ZKMaterPoint& point = own != nullptr ? *own : no_point;
    // D has to be filled first, because the next call turns initial and temperature strains into
    // stresses with it.
    material->elast_stiff(point, D);
    stressed = this->add_stresses_from_initial_strains_and_temperature_load(
                   *material, point, list, element->total_data_list(), h, material->get_expansion_coeff(point), D, eps,
                   factor, 1, dsig, tau) != 0;
  }
  // The factor is negated because an initial stress is an internal force; moved to the right-hand
  // side it changes sign.
  if (loads != 0 && this->add_initial_stresses(list, -factor, 1, dsig, tau) != 0) stressed = true;
  // B is computed when there is a stress to integrate. The loads refer to the linear B, so no
  // nonlinear matrix and no displacements are passed.
  if (stressed) {
    this->calculate_b(nullptr, nullptr, X, B, nullptr, Nodes, X, nullptr);
    load(1) += B(1, 1) * tau(1) * V;
    if constexpr (band) load(3) += B(1, 3) * tau(1) * V;
    loaded = true;
  }
  if (loads != 0) {
    CRuntimeClass* body_record = ZKElementBodyLoad::GetThisClass();
    // The search resumes one past the last hit, so each body load is visited once. Records at 2
    // and 5 in a list of 6 lead to searches from 1, 3 and 6, the last of which finds nothing and
    // ends the loop.
    for (int position = 0; position < list.GetSize();) {
      const int found = list.FindKindOfClassF(body_record, position + 1, 0, position + 1);
      if (found < 1) break;
      position = found;
      auto* body = static_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
      if (body->add_element_mnode_body_load_to_rhs_bcs(this, element, load, load, factor, a, b) != 0) loaded = true;
    }
  }
  // With keep_local set, the sum stays in the scratch vector and is not added to the right-hand
  // side here.
  if (keep_local == 0 && loaded)
    zk_face_load::assemble(model, rhs, static_cast<int>(group->group_id), zk_iso::element_index(group, element), load);
  // Placed after the assembly because the truss that integrates the boundary load works on this
  // thread's scratch and would overwrite the vector summed above. The one-node ring has no chord
  // to load and skips the call.
  if (loads != 0 && band) add_element_boundary_load_to_rhs_bcs(group, element, rhs, factor, 0, 1);
}

// ---- smoothing ----

template <int N>
void ZKCircumferentialTrussType<N>::calculate_element_smooth(int group_index, int element_index, ZKDataAttr* ip_data,
                                                             ZKDataAttr* node_data) {
  ZKFEModel* model = zk_iso::current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  AB_UM<int, int> source, target;
  source.SetSize(3, -1);
  target.SetSize(3, -1);
  source(1) = target(1) = group_index;
  source(2) = target(2) = element_index;
  // The source is the element's single integration point, number 1; the third index of the target
  // is the node.
  source(3) = 1;
  unsigned depth = 0;
  ip_data->set_location(source, depth);
  const int items = ip_data->number_of_items();
  // Made here so that smoothing does not depend on an earlier set-up of the coordinates on this
  // thread.
  make(heap, zk_hoop::ELEMENT_COORDS, 1, Nodes);
  RMO& X = slot<RMO>(heap, zk_hoop::ELEMENT_COORDS);
  this->calculate_elem_local_coords_and_transf_matrices(element, Nodes, X, X, X);
  // With one point there is nothing to extrapolate, so its value is copied to each node: a stress
  // of 120 gives 120 at both nodes of the band.
  for (int k = 1; k <= Nodes; ++k) {
    target(3) = k;
    node_data->set_location(target, depth);
    for (int j = 1; j <= items; ++j) {
      const void* from = ip_data->item_ptr(j);
      void* to = node_data->item_ptr(j);
      if (from == nullptr || to == nullptr) continue;
      // The item type tells how the untyped pointers are to be read: 5 as double, 3 as 32-bit
      // integer. Items of other types are left unchanged at the node.
      if (ip_data->item_type(j) == 5)
        *static_cast<double*>(to) = *static_cast<const double*>(from);
      else if (ip_data->item_type(j) == 3)
        *static_cast<int32_t*>(to) = *static_cast<const int32_t*>(from);
    }
  }
  const double V = ring_volume(model, group, element, X, 2);
  // Stored before the check, so an element refused for its volume still carries the value that was
  // computed.
  element->set_volume(V);
  check_ring_volume(model, group, element, V);
}

// ---- sizes ----

template <int N>
double ZKCircumferentialTrussType<N>::integ_point_max_size(ZKElement* element, int ip, double max_size) {
  if constexpr (!band) return ZKElementType::integ_point_max_size(element, ip, max_size);
  ZKFEModel* model = zk_iso::current_model();
  ZKElementGroup* group = zk_iso::element_group(model, element);
  ZKGeometry* geometry = group != nullptr ? zk_iso::group_geometry(model, group) : nullptr;
  const double h = geometry != nullptr ? geometry->get_thickness() : 0.0;
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  RMO* X = thread_element_coords(heap, kMaxSizeCell);
  // Collects the largest squared distance between two columns of X; the root is taken afterwards.
  // Without stored coordinates it stays 0 and the thickness alone decides.
  double e = 0.0;
  if (X != nullptr)
    for (int i = 1; i <= X->columns(); ++i)
      for (int j = i + 1; j <= X->columns(); ++j) {
        double s = 0.0;
        for (int r = 1; r <= X->rows(); ++r) s += ((*X)(r, j) - (*X)(r, i)) * ((*X)(r, j) - (*X)(r, i));
        e = std::max(e, s);
      }
  double d = h > std::sqrt(e) ? h : std::sqrt(e);
  // A max_size of zero or less means no limit. gamma_ref is applied after the cap, so the result
  // can exceed max_size: a cap of 1 with gamma_ref 2 returns 2.
  if (max_size > 0.0) d = std::min(d, max_size);
  return d * gamma_ref;
}

// Size of the band seen along a direction: the nodes, widened by the thickness where the direction
// has more components than X has rows, are projected on it, and the spread of the projections is
// returned, capped and scaled by gamma_ref.
template <int N>
double ZKCircumferentialTrussType<N>::integ_point_size_basic(ZKElement* element, int ip, const RCV& direction,
                                                             double max_size) {
  if constexpr (!band) return ZKElementType::integ_point_size_basic(element, ip, direction, max_size);
  ZKFEModel* model = zk_iso::current_model();
  ZKElementGroup* group = zk_iso::element_group(model, element);
  ZKGeometry* geometry = group != nullptr ? zk_iso::group_geometry(model, group) : nullptr;
  const double h = geometry != nullptr ? geometry->get_thickness() : 1.0;
  RMO* X = thread_element_coords(zk_iso::thread_heap(), kSizeCell);
  // The coordinates must have been set up on this thread beforehand. integ_point_max_size can fall
  // back on the thickness, but a projection needs the nodes.
  if (X == nullptr) throw_zk(ZKException, 303, "element_coords_ptr!=NULL");
  const int rows = X->rows(), g = direction.rows();
  // A direction with fewer components than the coordinates cannot be projected; the result is then
  // 1, without cap or gamma_ref.
  if (g < rows) return 1.0;
  // The thickness term takes the third component; a shorter direction has none.
  const double d3 = g >= 3 ? direction(3) : 0.0;
  double lo = DBL_MAX, hi = -DBL_MAX;
  for (int i = 1; i <= X->columns(); ++i) {
    double p = 0.0;
    for (int c = 1; c <= std::min(g, rows); ++c) p += (*X)(c, i) * direction(c);
    if (g == rows) {
      lo = std::min(lo, p), hi = std::max(hi, p);
    } else {
      // Each node counts with both faces, half a thickness to either side. Radii 2 and 5,
      // direction (0.6, 0, 0.8) and h = 0.5 give projections 1.2 and 3.0, widened by 0.2 to the
      // range 1.0 to 3.2, so s = 2.2.
      for (double q : {p - 0.5 * h * d3, p + 0.5 * h * d3}) lo = std::min(lo, q), hi = std::max(hi, q);
    }
  }
  double s = hi - lo;
  if (max_size > 0.0 && max_size <= s) s = max_size;
  return s * gamma_ref;
}

// ---- integration-point coordinates ----

template <int N>
void ZKCircumferentialTrussType<N>::calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>&,
                                                                 RM& points, int, ZKElement*) {
  // The one point takes the first node's values.
  for (int r = 1; r <= 2 && r <= nodal.rows() && r <= points.rows(); ++r)
    if (nodal.columns() >= 1 && points.columns() >= 1) points(r, 1) = nodal(r, 1);
}

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int N>), (ZKCircumferentialTrussType<N>), ZKCircumferentialTrussType,
                             ZKElementType, 1, "ZKCircumferentialTrussType<>::classZKCircumferentialTrussType")

template class ZKCircumferentialTrussType<CIRCUMFERENTIAL_TRUSS_ASYM>;
// The member templates are defined in this source file, so both element types are instantiated
// here for other units to link against. The boundary load routine is defined in its own source
// file and instantiated there.
template class ZKCircumferentialTrussType<CIRCUMFERENTIAL_TRUSS2_ASYM>;

IMPLEMENT_TEMPLATE_CLASS_NAME("ZKCircumferentialTruss_ASym", ZKCircumferentialTruss_ASym)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKCircumferentialTruss2_ASym", ZKCircumferentialTruss2_ASym)
