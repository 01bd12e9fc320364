// The gap (interface) elements' members, shared by the plane and the spatial gaps of every
// library that instantiates them: set-up, element computation with the initial gap and the
// reset pairs, element loads, smoothing onto both faces and integration-point coordinates.
// A gap family names what sets it apart in a description S of one node count:
//   S::nodes, S::shape                 the element type's nodes and element shape;
//   S::dofs                            dofs per node, the size of the interface frame;
//   S::face1(k), S::face2(k)           the nodes of pair k on face 1 and on face 2;
//   S::thickness(model, group)         the measure across the mid-line or mid-surface;
//   S::plane                           the smoothing refuses a model in space;
//   S::ring (optional, true)           the gap of an axisymmetric model: every point
//                                      weighs its ring 2 pi r (r of the mid-line point)
//                                      instead of the thickness, and the initial gap is
//                                      the pairs' distance whichever face lies outside.
// A library defines the members of its instances with ZK_ISO_GAP_DEFINE.
#pragma once

#include <cstdlib>
#include <string>

#include "MFC/ZKTemplateInstances.h"
#include "ZKElementLoad/ZKElementInitialLoads.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKIsoElement/ZKIsoElementImpl.h"
#include "ZKMaterial/ZKIdealisationParams.h"
#include "ZKMaterial/ZKMaterial.h"

namespace zk_gap {

using namespace zk_iso;

// The element type's node count and its pairs.
template <class S>
struct Counts {
  // For the six-node plane gap this gives 3 pairs, line_mask 7, all_mask 63, dof_key 3 and e = 12.
  // The eight-node gap in space gives 4, 15, 255, 7 and 24. The masks hold one bit per pair or
  // node, so the shifts need counts below the width of an unsigned.
  static constexpr int pairs = S::nodes / 2;
  static constexpr unsigned line_mask = (1u << pairs) - 1u;
  static constexpr unsigned all_mask = (1u << S::nodes) - 1u;
  static constexpr unsigned dof_key = (1u << S::dofs) - 1u;  // the translations of a node
  static constexpr int e = S::dofs * S::nodes;               // element dofs
};

// Lets a description leave out S::ring altogether: the requires test looks for the member first
// and a description without it, such as SpatialGap, counts as not a ring.
template <class S>
constexpr bool is_ring() {
  if constexpr (requires { S::ring; })
    return S::ring;
  else
    return false;
}

// The measure across the mid-line at the point of shape values h: the thickness t, or
// for a ring gap 2 pi r = pi sum_k h_k (r of pair k's two nodes).
template <class S>
double point_measure(ZKFEModel* model, ZKElement* element, const RCV& h, double t) {
  // The choice is made at compile time, so a gap that is not a ring does not look up node
  // coordinates here. Coordinate 1 of a node is taken as its radius.
  if constexpr (is_ring<S>()) {
    double s = 0.0;
    for (int k = 1; k <= S::nodes / 2 && k <= h.rows(); ++k)
      s += h(k) * (zk_ideal::node_coord(model, element, S::face1(k), 1) +
                   zk_ideal::node_coord(model, element, S::face2(k), 1));
    // The sum adds the radii of both nodes of a pair, which is twice the mid-line radius, hence pi
    // and not 2 pi. Radii 10 and 12 at a point where h is 1 give 22 pi = 2 pi times 11.
    return 3.141592653589793 * s;
  } else {
    (void)model, (void)element, (void)h;
    return t;
  }
}

// Row c of the frame T times the vector d.
template <int D>
double frame_row_times(const RM& T, int c, const double (&d)[D]) {
  // T is D x D, so the third column may be read only when D is 3.
  if constexpr (D == 2)
    return T(c, 1) * d[0] + T(c, 2) * d[1];
  else
    return T(c, 1) * d[0] + T(c, 2) * d[1] + T(c, 3) * d[2];
}

// A copy of the shape part under the mask of the pairs (the element type keeps its own).
template <class G>
typename G::Derivatives line_derivatives(G& type, int nodes) {
  // The copy takes over the heap indices that the type holds at this moment, so it must be made
  // after set_up has stored them, unless the caller builds the tables on the copy itself.
  // Narrowing the mask and the function count here leaves the element type's own values as they
  // are.
  typename G::Derivatives sd(type);
  sd.set_decorated_type((1u << (nodes / 2)) - 1u);
  sd.set_number_of_interp_functions(nodes / 2);
  return sd;
}

// T has to be the class that make() gave the slot: RCVO for one column, RMO for more, and the
// AB_UM array for INIT_DSIG_DEPS. The slot must also have been made for the current request, since
// set_up makes different slots for different requests.
template <class T, class G>
T& slot(G& type, ZKObjectHeap& heap, int s) {
  return *zk_scratch_object<T>(heap, type.scratch_slots[s], ZK_ISO_ELEMENT_SCRATCH_NAMES[s]);
}

// Makes or resizes the scratch object of slot s in the given heap and remembers its position in
// the element type. The number of columns decides the class: exactly 1 gives a vector, anything
// else a matrix. INIT_DSIG_DEPS is the exception, with an array class of its own and no use of the
// column count.
template <class G>
void make(G& type, ZKObjectHeap& heap, int s, int rows, int columns) {
  int32_t& remembered = type.scratch_slots[s];
  // The element type is shared while the heap belongs to the calling thread, so the remembered
  // position is read atomically. It goes into the allocation as a starting value and comes back as
  // the position in this heap.
  int position = __atomic_load_n(&remembered, __ATOMIC_RELAXED);
  if (s == INIT_DSIG_DEPS) {
    AB_UM<double, double>* array = nullptr;
    allocate_resize_object_ptr(heap, ZK_ISO_ELEMENT_SCRATCH_NAMES[s], position, rows, 1, array, position);
  } else if (columns == 1) {
    RCVO* vector = nullptr;
    allocate_resize_object_ptr(heap, ZK_ISO_ELEMENT_SCRATCH_NAMES[s], position, rows, 1, vector, position);
  } else {
    RMO* matrix = nullptr;
    allocate_resize_object_ptr(heap, ZK_ISO_ELEMENT_SCRATCH_NAMES[s], position, rows, columns, matrix, position);
  }
  // Written only when the position differs, so repeated set-ups that find the object at the same
  // place leave the shared slot untouched.
  if (__atomic_load_n(&remembered, __ATOMIC_RELAXED) != position) __atomic_store_n(&remembered, position, __ATOMIC_RELAXED);
}

template <class S, class G>
void construct(G& type) {
  // Sets both dof masks of each node to the translations, forgets all scratch positions and ends
  // by fixing the rule and the interpolation through the gap's own preset_finite_element.
  constexpr int Nodes = S::nodes;
  type.number_of_nodes = Nodes;
  type.element_shape = S::shape;
  type.node_dofs.SetSize(Nodes, -1);
  type.node_local_dofs.SetSize(Nodes, -1);
  for (int k = 1; k <= Nodes; ++k) type.node_dofs(k) = type.node_local_dofs(k) = Counts<S>::dof_key;
  // -1 stands for a slot without a remembered position; serialize uses the same value for slots
  // that an old record lacks.
  for (int32_t& s : type.scratch_slots) s = -1;
  // The gap's preset_finite_element takes its masks from Counts<S>, so the value passed here does
  // not change the result.
  type.preset_finite_element(Counts<S>::all_mask);
}

template <class G>
void serialize(G& type, CArchive& ar) {
  // The three base parts and then the slots form the record. Reading follows the same sequence as
  // writing, so a change to one branch has to be made in the other, and the order of kArchiveOrder
  // is part of the format.
  type.ZKElementType::Serialize(ar);
  type.G::Derivatives::Serialize(ar);
  type.G::Idealisation::Serialize(ar);
  if (ar.IsStoring()) {
    for (int k : kArchiveOrder) ar << type.scratch_slots[k];
    return;
  }
  // The schema number decides how many slots follow, so it is needed before the first slot is
  // read. Zero or less is refused with an exception.
  const int archive_version_id = ZKObject::get_archive_version_id(G::GetThisClass());
  if (archive_version_id <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  for (int i = 0; i < SLOT_COUNT; ++i) {
    const int k = kArchiveOrder[i];
    // Records before schema 3 end after 26 positions.
    if (i >= 26 && archive_version_id < 3) {
      // Nothing is read from the archive here, which keeps the stream in step with the shorter
      // record.
      type.scratch_slots[k] = -1;
      continue;
    }
    ar >> type.scratch_slots[k];
  }
}

template <class S, class G>
void preset(G& type) {
  // The line or face of the pairs fixes the rule; the element type keeps all its nodes.
  int32_t orders[4] = {0, 0, 0, 0};
  // Given the mask of the pairs, not of all nodes, this call fills in the integration orders for
  // the line or face. They are then copied to int for the integration preset, which returns the
  // number of points.
  type.G::Derivatives::preset_finite_element(Counts<S>::line_mask, orders);
  int counts[4] = {orders[0], orders[1], orders[2], orders[3]};
  type.ZKElementType::number_of_integ_points = type.G::Derivatives::preset_ZKSpaceIntegration(counts);
  // The interpolation is preset with all nodes, so the type goes on describing the whole element.
  // The function count is set to the pairs afterwards: the six-node plane gap ends with mask 63
  // and 3 functions.
  type.G::Derivatives::preset_ZKSpaceInterpolation(Counts<S>::all_mask);
  type.G::Derivatives::set_number_of_interp_functions(Counts<S>::pairs);
}

// Prepares the calling thread's heap for one kind of request: first the integration and shape
// tables, built on a copy with the mask of the pairs, then the scratch slots that the request will
// use. calculate() and element_loads() fetch these slots without making them, so a slot newly used
// there has to be added here under the matching request.
template <class S, class G>
void set_up(G& type, ZKElementGroup* group, unsigned request, int reset) {
  constexpr int Nodes = S::nodes, D = S::dofs;
  ZKGroupTmpHeap& heap = thread_heap();
  // A return of 0 from the registration ends the set-up at once, and neither tables nor slots are
  // touched.
  if (type.register_fe_group_and_request(group, request, heap, reset) == 0) return;
  ZKElementGroup::set_ZKElementGroup();
  {
    // The tables are made through the copy, which dies at the end of this block. Its indices are
    // therefore carried back into the type, where later copies from line_derivatives() pick them
    // up.
    typename G::Derivatives sd = line_derivatives(type, Nodes);
    sd.set_ZKSpaceDerivatives(heap);
    // The type is shared by threads, so an index is stored atomically, and only when it has
    // changed.
    auto keep = [](int32_t& shared, int32_t found) {
      if (__atomic_load_n(&shared, __ATOMIC_RELAXED) != found) __atomic_store_n(&shared, found, __ATOMIC_RELAXED);
    };
    keep(type.rcoord_index, sd.rcoord_index);
    keep(type.weight_factor_index, sd.weight_factor_index);
    keep(type.h_value_index, sd.h_value_index);
    keep(type.dh_dr_value_index, sd.dh_dr_value_index);
    keep(type.jacobian_matrix_index, sd.jacobian_matrix_index);
    keep(type.inverse_jacobian_matrix_index, sd.inverse_jacobian_matrix_index);
    keep(type.dh_dx_index, sd.dh_dx_index);
  }
  // For integration point coordinates alone the shape tables are enough. calculate() matches this
  // by leaving its pointers to the coordinate and transformation slots null for exactly this
  // request.
  if (request == zk_request::IP_COORDS) return;
  constexpr int e = Counts<S>::e, P = Counts<S>::pairs;
  const ZKElementRequest req(request);
  make(type, heap, COORDS_TRANSF, D, D);
  make(type, heap, DOFS_TRANSF, D, D);
  // One column per pair, not per node: the local coordinates describe the mid-line or mid-surface.
  // The six-node plane gap has 2 x 3.
  make(type, heap, ELEMENT_COORDS, 2, P);
  // Smoothing works on values given at the points and needs no displacements.
  if (request != zk_request::SMOOTHING) {
    make(type, heap, NODAL_VECTOR, D, 1);
    make(type, heap, ELEM_DISPLS, e, 1);
  }
  if (req.stiffness) {
    make(type, heap, LOCAL_ELEM_STIFF_AT_IP, e, e);
    make(type, heap, LOCAL_ELEM_STIFF, e, e);
  }
  if (req.mass) make(type, heap, LOCAL_ELEM_MASS, e, e);
  // Element loads share LOCAL_ELEM_FORCES with the internal forces: element_loads() collects its
  // loads in the interface axes there.
  if (req.any(zk_request::INTERNAL_FORCES | zk_request::ELEMENT_LOADS)) {
    make(type, heap, LOCAL_ELEM_FORCES_AT_IP, e, 1);
    make(type, heap, LOCAL_ELEM_FORCES, e, 1);
    make(type, heap, SUB_VECTOR_L, D, 1);
    make(type, heap, SUB_VECTOR_G, D, 1);
  }
  if (req.any(zk_request::STIFFNESS | zk_request::MASS | zk_request::LOCAL_MATRICES)) {
    make(type, heap, SUB_MATRIX_LL, D, D);
    make(type, heap, SUB_MATRIX_GL, D, D);
    make(type, heap, SUB_MATRIX_LG, D, D);
    make(type, heap, SUB_MATRIX_GG, D, D);
  }
  // The strain has D components, one per interface axis, and B maps all e element displacements to
  // them: 2 x 12 for the six-node plane gap.
  if (req.any(zk_request::kKinematics | zk_request::ELEMENT_LOADS)) {
    make(type, heap, EPS_VECTOR, D, 1);
    make(type, heap, DEPS_INI_VECTOR, D, 1);
    make(type, heap, TAU_VECTOR, D, 1);
    make(type, heap, INIT_DSIG_DEPS, 0, 1);
    make(type, heap, B_L_MATRIX, D, e);
    make(type, heap, MAT_STIFF_B_L, D, e);
    make(type, heap, MAT_STIFF, D, D);
  }
  if (req.loads) {
    make(type, heap, LOCAL_ELEM_LOAD, e, 1);
    make(type, heap, ELEMENT_LOAD, e, 1);
  }
}

// The initial gap: in the step its load names, each pair's separation in the reference
// geometry, in the interface frame, split between the pair's two nodes.
template <class S>
void add_initial_gap(ZKFEModel* model, ZKElement* element, const RM& T, RCV& u) {
  // Works on u in the interface axes, after the element's displacements have been put there, and
  // adds to it. An element without a load of this kind, or one whose load names another step,
  // leaves u unchanged.
  constexpr int D = S::dofs;
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  if (list.GetSize() < 1) return;
  // The position found for the previous element on this thread is tried as the start of the
  // search. Lists differ in length from element to element, so a hint outside 1..size is replaced
  // by 1.
  int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(69);
  const int found =
      list.FindKindOfClassF(ZKElementInitialGapLoad::GetThisClass(), 1, 0, hint >= 1 && hint <= list.GetSize() ? hint : 1);
  if (found < 1) return;
  hint = found;
  auto* load = static_cast<ZKElementInitialGapLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
  if (load->init_step_id.get_ref_id() != model->current_step_id) return;
  auto reference = [&](int k, int c) {
    const int node = static_cast<int>(element->incidences(k));
    // The reference list is used only if it reaches this node number; otherwise the model's nodes
    // supply the coordinates. A node number out of range or a missing coordinate counts as 0.
    const AO<ZKNode>& nodes = model->reference_nodes.GetSize() >= node ? model->reference_nodes : model->nodes;
    if (node < 1 || node > nodes.GetSize()) return 0.0;
    const RCV& x = nodes(node).coords;
    return c <= x.rows() ? x(c) : 0.0;
  };
  for (int k = 1; k <= S::nodes / 2; ++k) {
    const int m = S::face1(k), p = S::face2(k);
    const int node = static_cast<int>(element->incidences(m));
    // Only the face 1 node's active dofs are consulted, and they decide for the whole pair. With
    // no active translation the pair is skipped; with some, the inactive directions stay 0 in d.
    const unsigned mask = node >= 1 && node <= model->nodes.GetSize() ? model->nodes(node).active_dofs : 0u;
    if ((mask & Counts<S>::dof_key) == 0) continue;
    double d[D] = {};
    for (int c = 1; c <= D; ++c)
      if (is_set_bit(mask, c)) {
        d[c - 1] = reference(m, c) - reference(p, c);
        // The distance is taken per global component and before the turn into the interface frame,
        // so swapping the two faces gives the same d.
        if constexpr (is_ring<S>()) d[c - 1] = std::fabs(d[c - 1]);
      }
    // d is turned into the frame and halved. A separation of 0.2 along an axis adds 0.1 to the
    // face 1 node and takes 0.1 from the face 2 node, so their relative displacement grows by the
    // full 0.2. With D = 2, component 2 of node 3 is entry 6 of u.
    for (int c = 1; c <= D; ++c) {
      const double dl = frame_row_times<D>(T, c, d);
      u(D * (m - 1) + c) += dl / 2.0;
      u(D * (p - 1) + c) -= dl / 2.0;
    }
  }
}

// The reset pairs of a committing pass: the key node and the nodes to move onto it.
template <class S>
void register_reset_pairs(ZKMaterial* material, ZKElement* element, ZKGroupTmpHeap& heap) {
  // Fills a table that collects the pairs of many elements on this thread. Materials without a gap
  // idealisation, or without the parameter, leave it alone.
  if (material == nullptr) return;
  const int ideal = material->get_material_ideal_type();
  if (ideal != ZKIdealisationTypes::GAP_2D && ideal != ZKIdealisationTypes::GAP_3D) return;
  double value = 0.0;
  if (material->get_parameter("RESET_DISPLS", value) == 0) return;
  // The cast drops the fraction, so 0.5 becomes 0 and registers nothing. Valid modes are -3 to -1
  // and 1 to 3; the sign chooses the key face and the size chooses which nodes follow.
  const int n = static_cast<int>(value);
  if (n == 0 || n < -3 || n > 3) return;
  // The sign is always part of the name, so each mode has its own table: 2 gives
  // "INTERFACE_RESET_DISPLS_PAIRS+2" and -2 gives "INTERFACE_RESET_DISPLS_PAIRS-2".
  const std::string name = std::string("INTERFACE_RESET_DISPLS_PAIRS") + (n > 0 ? "+" : "-") + std::to_string(std::abs(n));
  ZKIntZKVoidPtrPairIdsMapWithDTor* table = nullptr;
  int index = 0;
  int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(72);
  // The table of this thread's heap, made on first use.
  for (int i = 1; i <= heap.GetSize() && table == nullptr; ++i)
    if (heap(i).data_note() == name.c_str()) table = dynamic_cast<ZKIntZKVoidPtrPairIdsMapWithDTor*>(static_cast<ZKObject*>(heap(i)));
  if (table == nullptr) {
    allocate_object_ptr(heap, name.c_str(), index, table, hint);
    hint = index;
  }
  if (table == nullptr) throw_zk(ZKAllocExc, 401);
  auto node_of = [&](int k) { return static_cast<int>(element->incidences(k)); };
  for (int k = 1; k <= S::nodes / 2; ++k) {
    // The other pair: pairs 1 and 2 each other's, every further pair takes pair 1.
    const int other = k == 1 ? 2 : 1;
    ZKMasterSlavePair<int, void*> key;
    // For n > 0 the face 1 node is the key and the face 2 node follows it; for n < 0 they change
    // places. A node shared by neighbouring elements is one key, and the element that registers it
    // first determines its followers.
    key.master_val = n > 0 ? node_of(S::face1(k)) : node_of(S::face2(k));
    key.slave_val = nullptr;
    const int at = table->allocate_id(key);
    if (at <= 0) continue;  // the key had its list already
    auto* follower = new AB_UM<int, int>;
    const int a = std::abs(n);
    // Entry 1 is the key's own partner and modes 2 and 3 add a node of the other pair. For pair 1,
    // n = 2 lists the face 2 nodes of pairs 1 and 2, while n = 3 lists the face 2 node of pair 1
    // and the face 1 node of pair 2.
    follower->SetSize(a == 1 ? 1 : 2, -1);
    (*follower)(1) = n > 0 ? node_of(S::face2(k)) : node_of(S::face1(k));
    if (a == 2) (*follower)(2) = n > 0 ? node_of(S::face2(other)) : node_of(S::face1(other));
    if (a == 3) (*follower)(2) = n > 0 ? node_of(S::face1(other)) : node_of(S::face2(other));
    (*table)(at).slave_val = follower;
  }
}

// Computes one element for the parts named in the request. Displacements are brought into the
// interface axes, the points give strain, stress and the weighted sums, and the sums are turned
// into global components at the end. set_up() must have run on this thread for the same request,
// because the slots are fetched and not made here.
template <class S, class G>
void calculate(G& type, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* gv, unsigned request) {
  if ((request & zk_request::RECOVERY) != 0) return;
  constexpr int Nodes = S::nodes, D = S::dofs;
  constexpr int e = Counts<S>::e, P = Counts<S>::pairs;
  ZKFEModel* model = current_model();
  const unsigned flags = static_cast<unsigned>(model->arc_length.options);
  ZKGroupTmpHeap& heap = thread_heap();
  const ZKElementRequest req(request);
  typename G::Derivatives sd = line_derivatives(type, Nodes);
  // An exact comparison: a request that asks for the coordinates along with other work takes the
  // full path and fills them on the way.
  const bool only_points = request == zk_request::IP_COORDS;
  RMO* X = only_points ? nullptr : &slot<RMO>(type, heap, ELEMENT_COORDS);
  RMO* T = only_points ? nullptr : &slot<RMO>(type, heap, COORDS_TRANSF);
  RMO* DT = only_points ? nullptr : &slot<RMO>(type, heap, DOFS_TRANSF);
  RCVO* u = nullptr;
  ZKMaterial* group_material = nullptr;
  if (req.any(zk_request::kPointWork | zk_request::AVERAGE_TRANSFORMATION)) {
    group_material = model->get_material_ptr(static_cast<int>(group->material));
    // The group's material is demanded only when points are to be evaluated; the average
    // transformation does without it.
    if (group_material == nullptr && req.point_work) throw_zk(ZKException, 303, "material != NULL");
    type.calculate_elem_local_coords_and_transf_matrices(element, Nodes, *X, *T, *DT);
    // The average transformation needs just the local coordinates and the frame, so it ends here,
    // before displacements are read.
    if (req.average_transformation) {
      type.calculate_aver_elem_G2L_node_transf_matrix(element, Nodes, *X, *T);
      return;
    }
    u = &slot<RCVO>(type, heap, ELEM_DISPLS);
    if (gv != nullptr && gv->get_total_number_of_dofs() > 0)
      type.get_local_elem_variables(*gv, element, *DT, slot<RCVO>(type, heap, NODAL_VECTOR), *u, &type);
    else
      u->zero();
    // Has to come after u is filled or zeroed, since either would otherwise wipe out the gap. It
    // also applies when there is no displacement vector.
    add_initial_gap<S>(model, element, *T, *u);
  }
  const bool stiffness = req.stiffness, forces = req.forces, kinematics = req.kinematics, response = req.stress;
  RCVO *eps = nullptr, *deps = nullptr, *tau = nullptr, *F = nullptr, *Fip = nullptr;
  RMO *B = nullptr, *Dm = nullptr, *DB = nullptr, *K = nullptr, *Kip = nullptr;
  if (kinematics) {
    eps = &slot<RCVO>(type, heap, EPS_VECTOR);
    deps = &slot<RCVO>(type, heap, DEPS_INI_VECTOR);
    tau = &slot<RCVO>(type, heap, TAU_VECTOR);
    B = &slot<RMO>(type, heap, B_L_MATRIX);
    // Initial strains are cleared whenever a stress response follows, and for element types that
    // are not linear. The stresses are cleared in every case with kinematics, so forces without a
    // response start from zero.
    if (response || type.linearity != ZK_ELTYPE_LINEAR) deps->zero();
    tau->zero();
  }
  if (forces) {
    F = &slot<RCVO>(type, heap, LOCAL_ELEM_FORCES);
    Fip = &slot<RCVO>(type, heap, LOCAL_ELEM_FORCES_AT_IP);
    F->zero();
  }
  if (stiffness) {
    K = &slot<RMO>(type, heap, LOCAL_ELEM_STIFF);
    Kip = &slot<RMO>(type, heap, LOCAL_ELEM_STIFF_AT_IP);
    Dm = &slot<RMO>(type, heap, MAT_STIFF);
    DB = &slot<RMO>(type, heap, MAT_STIFF_B_L);
    K->zero();
  }
  // Only the ring gap carries mass: rho times the ring area of each point.
  const bool mass = is_ring<S>() && req.mass;
  RMO* Mass = mass ? &slot<RMO>(type, heap, LOCAL_ELEM_MASS) : nullptr;
  if (mass) Mass->zero();
  ZKElementState* state = kinematics || mass ? element_state(&type, group, element) : nullptr;
  RMO* ip_coords = nullptr;
  if (req.ip_coords) {
    // The coordinates are kept in the element's own data, not in the thread's scratch heap. The
    // point loop adds into them, so they are zeroed first.
    int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(68);
    int position = hint;
    allocate_resize_object_ptr(element->internal_data_list(), "IP_COORDS", position, D, sd.number_of_integ_points,
                               ip_coords, hint);
    hint = position;
    ip_coords->zero();
  }
  RMO& rcoord = *zk_scratch_object<RMO>(heap, sd.rcoord_index, "RCoord");
  RCVO& weights = *zk_scratch_object<RCVO>(heap, sd.weight_factor_index, "WeightFactor");
  RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
  const double t = S::thickness(model, group);
  const ZKMaterial::UpdateFlag update = req.commit ? ZKMaterial::UPDATE_STATE : ZKMaterial::TRIAL_STATE;
  // Starts as the group's material and is replaced point by point below. After the loop it is the
  // last point's material, and that one decides about the reset pairs.
  ZKMaterial* material = group_material;
  // Bundles pointers to the scratch objects for the point routines. Pointers for parts that were
  // not requested stay null, so each routine below is called only under the flag that set its
  // pointers.
  const zk_point::Point pt{.B = B, .tau = tau, .D = Dm, .DB = DB, .Kip = Kip, .Fip = Fip};
  for (int j = 1; j <= sd.number_of_integ_points; ++j) {
    if (req.point_work) material = point_material(model, &type, group, element, j, group_material);
    // Writes the functions of point j into the shared vector h, which everything below for this
    // point reads.
    sd.calculate_h(heap, rcoord, j);
    if (ip_coords != nullptr) {
      // Each pair contributes the average of its two nodes, so the point lies on the mid-line or
      // mid-surface. Faces at y = 0 and y = 0.2 put it at y = 0.1.
      for (int k = 1; k <= P && k <= h.rows(); ++k)
        for (int c = 1; c <= D; ++c)
          (*ip_coords)(c, j) += h(k) *
                                (zk_ideal::node_coord(model, element, S::face1(k), c) +
                                 zk_ideal::node_coord(model, element, S::face2(k), c)) /
                                2.0;
      if (only_points) continue;
    }
    if (X == nullptr) continue;
    sd.calculate_deriv_h(heap);
    // Sets det_jacobian from the pair coordinates in X, so the determinant is read only after this
    // call.
    sd.calculate_space_derivatives(heap, *X);
    const double det = sd.det_jacobian;
    check_jacobian(model, &type, group, element, det);
    // The measure here is the thickness, 1 in space or the ring's circumference. With t = 2, a
    // weight of 2 and a determinant of 5, a plane gap's point weighs 20.
    const double w = point_measure<S>(model, element, h, t) * weights(j) * det;
    if (kinematics) {
      RMO& dhdx = *zk_scratch_object<RMO>(heap, sd.dh_dx_index, "dh/dxValue");
      // Receives one function per pair but the full node count, because B has columns for the
      // nodes of both faces.
      type.calculate_b(&h, nullptr, dhdx, *B, nullptr, Nodes, *X, u);
      if (response) {
        // The response must come before the sums below: it works on the stresses in pt that
        // add_forces then weighs. The update flag separates a trial pass from the committing one.
        multiplication(*B, *u, *eps);
        zk_point::respond(*state, *material, j, pt, *eps, *deps, update);
      }
    }
    if (forces) zk_point::add_forces(pt, w, *F);
    if (stiffness) zk_point::add_material_stiffness(*state, *material, j, flags & 0xC000u, pt, w, *K);
    // w already includes the ring's circumference, so density times w is the mass that belongs to
    // this point.
    if (mass) type.calculate_elem_mass(Nodes, h, zk_point::weight_density(state, *material, j) * w, *Mass);
  }
  if (only_points) return;
  // The interface axes into global components, node by node.
  typedef ZKElementTransform<D, D, D, D> Transform;
  // Up to here K, the mass and F are in the interface axes. The results are sized to e, zeroed and
  // then filled through DT: place 1 holds the stiffness, 2 the mass and 3 the forces.
  if (req.any(zk_request::STIFFNESS | zk_request::MASS)) {
    RMO& LL = slot<RMO>(type, heap, SUB_MATRIX_LL);
    RMO& GL = slot<RMO>(type, heap, SUB_MATRIX_GL);
    RMO& LG = slot<RMO>(type, heap, SUB_MATRIX_LG);
    RMO& GG = slot<RMO>(type, heap, SUB_MATRIX_GG);
    if (req.deliver_stiffness) {
      RMO& target = group_result<RMO>(heap, 1);
      target.resize(e, e);
      target.zero();
      Transform::matrix_at_node(Nodes, element, target, *K, LL, GL, LG, GG, DT);
    }
    if (req.deliver_mass) {
      // The plane and solid gaps have no mass.
      RMO& target = group_result<RMO>(heap, 2);
      // A requested mass is delivered for the other gaps too, as an e x e matrix of zeros, so the
      // result has the element's size in either case.
      target.resize(e, e);
      target.zero();
      if (mass) Transform::matrix_at_node(Nodes, element, target, *Mass, LL, GL, LG, GG, DT);
    }
  }
  if (forces) {
    RCVO& target = group_result<RCVO>(heap, 3);
    target.resize(e, 1);
    target.zero();
    Transform::vector_at_node(Nodes, element, target, *F, slot<RCVO>(type, heap, SUB_VECTOR_L),
                              slot<RCVO>(type, heap, SUB_VECTOR_G), DT, 0);
  }
  // Runs once per element and after all its points have been committed.
  if (req.commit) register_reset_pairs<S>(material, element, heap);
}

template <class S, class G>
void element_loads(G& type, int keep_local, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                   double factor, int loads, int a, int b) {
  // Integrates body loads over the mid-line or mid-surface, turns those in the interface axes into
  // global ones and adds the sum to the right-hand side. Elements without a load leave before any
  // set-up is done.
  constexpr int Nodes = S::nodes, D = S::dofs;
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  if (!has_element_load(list)) return;
  ZKFEModel* model = current_model();
  ZKGroupTmpHeap& heap = thread_heap();
  // Makes the slots fetched below; it therefore has to come before the copy of the shape part,
  // which takes the table indices from the type.
  type.set_finite_element(group, 0x200u, 0);
  typename G::Derivatives sd = line_derivatives(type, Nodes);
  // Two sums run side by side: Fl for loads in the interface axes and load for those in global
  // components. Both are passed to add_elem_body_load.
  RCVO& Fl = slot<RCVO>(type, heap, LOCAL_ELEM_FORCES);
  RCVO& load = slot<RCVO>(type, heap, ELEMENT_LOAD);
  RMO& X = slot<RMO>(type, heap, ELEMENT_COORDS);
  RMO& T = slot<RMO>(type, heap, COORDS_TRANSF);
  RMO& DT = slot<RMO>(type, heap, DOFS_TRANSF);
  Fl.zero();
  load.zero();
  type.calculate_elem_local_coords_and_transf_matrices(element, Nodes, X, T, DT);
  const double t = S::thickness(model, group);
  RMO& rcoord = *zk_scratch_object<RMO>(heap, sd.rcoord_index, "RCoord");
  RCVO& weights = *zk_scratch_object<RCVO>(heap, sd.weight_factor_index, "WeightFactor");
  RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
  bool loaded = false;
  for (int k = 1; k <= sd.number_of_integ_points; ++k) {
    sd.calculate_h(heap, rcoord, k);
    sd.calculate_deriv_h(heap);
    sd.calculate_space_derivatives(heap, X);
    check_jacobian(model, &type, group, element, sd.det_jacobian);
    const double E = weights(k) * sd.det_jacobian * t;
    int in_local = 0;
    // A return other than 0 marks the element as loaded. Without such a return at any point the
    // vector is not added to the right-hand side.
    if (loads != 0 && type.add_elem_body_load(element, Nodes, h, E, list, factor, load, Fl, in_local, nullptr) != 0)
      loaded = true;
  }
  (void)a, (void)b;
  // With keep_local other than 0, neither the turn into global components nor the addition takes
  // place and the sums stay in their scratch slots.
  if (keep_local == 0) {
    // Loads in the interface axes into global components.
    for (int k = 0; k < Nodes; ++k)
      for (int j = 1; j <= D; ++j) {
        // The sum runs over the rows of DT, which applies its transpose and takes interface
        // components back to global ones. k counts from 0 here, so with D = 2 the second node has
        // entries 3 and 4.
        double s = 0.0;
        for (int i = 1; i <= D; ++i) s += DT(i, j) * Fl(D * k + i);
        load(D * k + j) += s;
      }
    if (loaded) {
      const int g = static_cast<int>(group->group_id), ei = element_index(group, element);
      // Without a vector from the caller the load goes to the model's global external loads.
      if (rhs != nullptr)
        rhs->add_element_vector(g, ei, load);
      else
        ZKGlobalVector().add_element_vector(model->global_external_loads, g, ei, load);
    }
  }
  // Boundary loads are handled apart from the body loads and do not depend on keep_local or
  // loaded.
  if (loads != 0) type.add_element_boundary_load_to_rhs_bcs(group, element, rhs, factor, 0, 1);
}

// Least squares over the line or the mid-surface (VARIATIONAL, or lumped for LINEAR), each
// line node's values written to both nodes of its pair.
template <class S, class G>
void smooth(G& type, int group_index, int element_index, ZKDataAttr* ip_data, ZKDataAttr* node_data) {
  constexpr int Nodes = S::nodes, D = S::dofs;
  constexpr int P = Counts<S>::pairs;
  ZKFEModel* model = current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  ZKGroupTmpHeap& heap = thread_heap();
  typename G::Derivatives sd = line_derivatives(type, Nodes);
  // Smoothing does not go through set_up(), so it builds the shape tables and, through the matrix
  // helper below, its own slots.
  sd.set_ZKSpaceDerivatives(heap);
  auto matrix = [&](int s, int rows, int columns) -> RMO& {
    make(type, heap, s, rows, columns);
    return slot<RMO>(type, heap, s);
  };
  RMO& X = matrix(ELEMENT_COORDS, 2, P);
  RMO& T = matrix(COORDS_TRANSF, D, D);
  RMO& DT = matrix(DOFS_TRANSF, D, D);
  // The system has one row per pair, not per node, and one right-hand side for each smoothed item.
  RMD& lhs = smoothing_matrix(heap, 70, "SmoothLHS", P, P);
  type.calculate_elem_local_coords_and_transf_matrices(element, Nodes, X, T, DT);
  AB_UM<int, int> key;
  key.SetSize(3, -1);
  key(1) = group_index;
  key(2) = element_index;
  // The key names group, element and point. The point is still -1 here, and each loop over the
  // points sets it before asking for a location.
  const int items = smoothed_items(ip_data, key, sd.number_of_integ_points);
  RMD& rhs = smoothing_matrix(heap, 71, "SmoothRHS", P, items);
  lhs.zero();
  rhs.zero();
  RMO& rcoord = *zk_scratch_object<RMO>(heap, sd.rcoord_index, "RCoord");
  RCVO& weights = *zk_scratch_object<RCVO>(heap, sd.weight_factor_index, "WeightFactor");
  RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
  const double t = S::thickness(model, group);
  int mode = element->stress_recovery_flag();
  // Fewer points with data than line nodes leave the fitted system singular (the
  // four-node plane gap has one point for two line nodes, the six-node gap two for
  // three): their values are spread by the lumped rows instead.
  int counted = 0;
  // This pass only counts; the number has to be known before the mode is settled, and the mode
  // decides how the matrix is filled below.
  for (int i = 1; i <= sd.number_of_integ_points; ++i) {
    key(3) = i;
    unsigned depth = 0;
    if (ip_data->set_location(key, depth) == 2) ++counted;
  }
  // One point with two line nodes gives the matrix Gw h h^T of rank 1, which has no inverse. Only
  // mode 0 is changed; a mode already set on the element is kept.
  if (mode == 0 && counted < P) mode = 1;
  double V = 0.0;
  for (int i = 1; i <= sd.number_of_integ_points; ++i) {
    sd.calculate_h(heap, rcoord, i);
    sd.calculate_deriv_h(heap);
    sd.calculate_space_derivatives(heap, X);
    check_jacobian(model, &type, group, element, sd.det_jacobian);
    const double Gw = point_measure<S>(model, element, h, t) * weights(i) * sd.det_jacobian;
    // Added before the test for data, so the element's volume covers points that have no values as
    // well.
    V += Gw;
    key(3) = i;
    unsigned depth = 0;
    if (ip_data->set_location(key, depth) != 2) continue;
    for (int k = 1; k <= P; ++k) {
      for (int l = 1; l <= items; ++l) {
        const void* value = ip_data->item_ptr(l);
        const int kind = ip_data->item_type(l);
        if (value == nullptr) continue;
        // Kind 5 is read as double and kind 3 as int. Items of other kinds, and null ones, add
        // nothing and keep the column at 0.
        if (kind == 5)
          rhs(k, l) += *static_cast<const double*>(value) * Gw * h(k);
        else if (kind == 3)
          rhs(k, l) += *static_cast<const int*>(value) * Gw * h(k);
      }
      // The lumped row is h(k) alone, the row sum of h(k) h(m) for functions that add up to 1. One
      // point with h = 0.5 and 0.5 and the value 8 gives 4 Gw / (0.5 Gw) = 8 at both line nodes.
      if (mode == 1)
        lhs(k, k) += Gw * h(k);
      else if (mode == 0)
        for (int m = 1; m <= P; ++m) lhs(k, m) += Gw * h(k) * h(m);
    }
  }
  if (mode == 0) {
    solve_symmetric_matrix_eqns(lhs, rhs);
  } else if (mode == 1) {
    // A line node that received no weight has a zero diagonal. It is passed over, which avoids
    // dividing by zero and leaves its values at 0.
    for (int k = 1; k <= P; ++k)
      if (lhs(k, k) != 0.0)
        for (int l = 1; l <= items; ++l) rhs(k, l) /= lhs(k, k);
  }
  element->set_volume(V);
  if (S::plane && model->get_dimension() == 3) throw_zk(ZKException, 303, "0");
  for (int k = 1; k <= P; ++k)
    for (int node : {S::face1(k), S::face2(k)})
      store_node_values(node_data, key, node, items, [&](int l) { return rhs(k, l); });
}

template <class S, class G>
void integ_point_coords(G& type, const RM& nodal, AOp_UM<Op_UM<ZKObject*>>& heap, RM& points, int flag) {
  // Finds the points from nodal coordinates supplied by the caller, one column per element node,
  // and does not read the model's nodes.
  typename G::Derivatives sd = line_derivatives(type, S::nodes);
  // A flag other than 0 builds the integration and interpolation tables in the given heap. With 0
  // they must already be there, at the indices that the type remembers.
  if (flag != 0) {
    sd.set_ZKSpaceIntegration(heap);
    sd.set_ZKSpaceInterpolation(heap);
  }
  RMO& rcoord = *zk_scratch_object<RMO>(heap, sd.rcoord_index, "RCoord");
  RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
  points.zero();
  // points sets the limits: surplus integration points and components are left out, and surplus
  // columns keep the zeros written above.
  for (int i = 1; i <= sd.number_of_integ_points && i <= points.columns(); ++i) {
    sd.calculate_h(heap, rcoord, i);
    for (int k = 1; k <= S::nodes / 2 && k <= h.rows(); ++k)
      for (int c = 1; c <= S::dofs && c <= points.rows() && c <= nodal.rows(); ++c)
        points(c, i) += h(k) * (nodal(c, S::face1(k)) + nodal(c, S::face2(k))) / 2.0;
  }
}

}  // namespace zk_gap

// The members of the gap G described by the rest of the arguments (S above).
#define ZK_ISO_GAP_DEFINE(G, ...)                                                                                      \
  template <>                                                                                                          \
  G::ZKIsoElement() {                                                                                                  \
    zk_gap::construct<__VA_ARGS__>(*this);                                                                             \
  }                                                                                                                    \
  template <>                                                                                                          \
  void G::Serialize(CArchive& ar) {                                                                                    \
    zk_gap::serialize(*this, ar);                                                                                      \
  }                                                                                                                    \
  template <>                                                                                                          \
  void G::preset_finite_element(unsigned) {                                                                            \
    zk_gap::preset<__VA_ARGS__>(*this);                                                                                \
  }                                                                                                                    \
  template <>                                                                                                          \
  void G::set_finite_element(ZKElementGroup* group, unsigned request, int reset) {                                     \
    zk_gap::set_up<__VA_ARGS__>(*this, group, request, reset);                                                         \
  }                                                                                                                    \
  template <>                                                                                                          \
  void G::calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,                  \
                            unsigned request) {                                                                        \
    zk_gap::calculate<__VA_ARGS__>(*this, group, element, displacements, request);                                     \
  }                                                                                                                    \
  template <>                                                                                                          \
  void G::add_element_load_to_rhs_bcs(int keep_local, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,  \
                                      double factor, int, int loads, int a, int b) {                                   \
    zk_gap::element_loads<__VA_ARGS__>(*this, keep_local, group, element, rhs, factor, loads, a, b);                   \
  }                                                                                                                    \
  template <>                                                                                                          \
  void G::calculate_element_smooth(int group, int element, ZKDataAttr* ip_data, ZKDataAttr* node_data) {               \
    zk_gap::smooth<__VA_ARGS__>(*this, group, element, ip_data, node_data);                                            \
  }                                                                                                                    \
  template <>                                                                                                          \
  void G::calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>& heap, RM& points, int flag,          \
                                       ZKElement*) {                                                                   \
    zk_gap::integ_point_coords<__VA_ARGS__>(*this, nodal, heap, points, flag);                                         \
  }                                                                                                                    \
  template <>                                                                                                          \
  unsigned G::get_elem_space_interpolation_type() {                                                                    \
    return ZKElementType::get_elem_space_interpolation_type();                                                         \
  }
