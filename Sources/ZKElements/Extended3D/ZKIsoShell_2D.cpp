// The layered shell with director vectors: construction and archive, the layer points
// through the thickness, material points, the per-thread scratch set-up and the small
// element-type operations; the registration of the ten instances.
#include "ZKElements/ZKIsoShell_2D.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKIsoShell_2D_inline.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKSpaceIntegration/ZKScratchObject.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

using namespace zk_shell2d;

// ---- layers ----

int zk_shell2d::layer_count(const ZKLayeredShellGeometry& g) {
  // Solid layers take the numbers 1 to nS and reinforcement layers follow up to L. The point
  // numbering, the material lookup and the size of the coordinate table all rest on this sum.
  return g.number_of_solid_layers() + g.number_of_rfc_layers();
}

// Steps p to the next material point of in-plane point q. Points run layer by layer inside q, so
// with L = 3 the first q yields P = 1, 2, 3 and the second 4, 5, 6. The caller keeps one
// LayerPoint across its whole loop and raises q by one, since the position is derived from the
// last P.
bool zk_shell2d::next_layer_point(int q, const ZKLayeredShellGeometry& g, double t, LayerPoint& p) {
  const int nS = g.number_of_solid_layers(), L = layer_count(g);
  const int next = p.P + 1;
  // The end of a q leaves p.P as it is, so the next q carries on from there. With L = 3 and P = 3,
  // next = 4 exceeds 1 * 3 and stops q = 1, while q = 2 accepts it as its first layer.
  if (L < 1 || next > q * L) {
    p.layer = p.rfc = p.material = 0;
    return false;
  }
  const int k = p.P % L + 1;
  // The reinforcement counter restarts with the first layer of a new in-plane point; without this
  // the lookups below would run past the tables from the second point on.
  if (k == 1) {
    p.rfc = 0;
    p.zeta = -1.0;
  }
  p.layer = k;
  if (k <= nS) {
    // Solid thicknesses are measured in the natural coordinate, where the section runs from -1 to
    // 1, and zeta is the middle of the layer. Thicknesses 0.5 and 1.5 give zeta = 0.25 - 1 = -0.75
    // and then 0.75 - 1 + 0.5 = 0.25.
    double below = 0.0;
    for (int i = 1; i < k; ++i) below += g.solid_thicknesses(i);
    p.weight = g.solid_thicknesses(k);
    p.zeta = 0.5 * p.weight - 1.0 + below;
    // A material table shorter than the layer list gives 0, which the loops over the material
    // points treat as a layer without material.
    p.material = k <= g.solid_materials.GetSize() ? static_cast<int>(g.solid_materials(k)) : 0;
    p.reinforcement = 0;
  } else {
    const int r = ++p.rfc;
    p.zeta = g.rfc_positions(r);
    p.weight = g.rfc_thicknesses(r);
    p.material = r <= g.rfc_materials.GetSize() ? static_cast<int>(g.rfc_materials(r)) : 0;
    p.reinforcement = 1;
    const bool ignore = r <= g.rfc_options.GetSize() && (g.rfc_options(r) & ZK_LAYER_IGNORE_REF_THICKNESS) != 0;
    // A thickness or reference thickness of practically zero leaves position and weight as given.
    // create_element_state relies on this when it passes t = 0, because it needs just the
    // numbering and the materials.
    if (std::fabs(t) > 1e-10 && std::fabs(g.ref_thickness) > 1e-10 && !ignore) {
      // Cover and area stay those given for the reference thickness.
      const double f = g.ref_thickness / t;
      // The natural coordinate shrinks as the real thickness grows, so area and cover are rescaled
      // to stay constant in length. With reference 0.2 and t = 0.4, f = 0.5: zeta 0.8 becomes 1 -
      // 0.2 * 0.5 = 0.9, and the cover is 0.2 * 0.1 = 0.02 before and 0.1 * 0.2 = 0.02 after.
      p.weight *= f;
      if (p.zeta > 1e-10)
        p.zeta = 1.0 - (1.0 - p.zeta) * f;
      else if (p.zeta < 1e-10)
        p.zeta = -1.0 - (-1.0 - p.zeta) * f;
    }
  }
  p.P = next;
  return true;
}

// The quiet lookup: a missing model or group, a number outside the geometry list and a geometry of
// another class all give null, so callers that can do without layers need no exception handling.
ZKLayeredShellGeometry* zk_shell2d::find_shell_geometry(ZKFEModel* model, const ZKElementGroup* group) {
  if (model == nullptr || group == nullptr) return nullptr;
  const int id = static_cast<int>(group->geometry);
  if (id < 1 || id > model->geometries.GetSize()) return nullptr;
  return dynamic_cast<ZKLayeredShellGeometry*>(model->get_geometry_ptr(id));
}

// The strict counterpart of find_shell_geometry: it returns a usable pointer or throws, naming the
// geometry found, if there is one, and the object that asked for it.
ZKLayeredShellGeometry* zk_shell2d::shell_geometry(ZKFEModel* model, const ZKElementGroup* group, const CString& who) {
  ZKLayeredShellGeometry* shell = find_shell_geometry(model, group);
  if (shell != nullptr) return shell;
  const int id = group != nullptr ? static_cast<int>(group->geometry) : 0;
  ZKGeometry* geometry = model != nullptr && id >= 1 ? model->get_geometry_ptr(id) : nullptr;
  throw_zk(ZKFEModelExc, 360, geometry != nullptr ? geometry->label(model) : CString("geometry"), who);
}

// Entry k - 1 is the old position of the node that moves to position k. Corner 1 stays and the
// others run the opposite way round, with the midside nodes following their edges: in the
// quadrilateral the new edge 1-2 is the old edge 1-4, so old node 8 becomes node 5. Applying a
// list twice restores the first order.
const int* zk_shell2d::reversed_order(int shape, int nodes) {
  static constexpr int kTriangle[6] = {1, 3, 2, 6, 5, 4};
  static constexpr int kQuad[9] = {1, 4, 3, 2, 8, 7, 6, 5, 9};
  if (shape == 10 && (nodes == 3 || nodes == 6)) return kTriangle;
  if (shape == 11 && (nodes == 4 || nodes == 8 || nodes == 9)) return kQuad;
  return nullptr;
}

// ---- construction, copy, archive ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::ZKIsoShell_2D() {
  number_of_nodes = Nodes;
  node_dofs.SetSize(Nodes, -1);
  node_local_dofs.SetSize(Nodes, -1);
  for (int k = 1; k <= Nodes; ++k) {
    // The masks have one bit per degree of freedom: 63 sets six in the global system, 31 sets five
    // in the director frame, which has no rotation about the director.
    node_dofs(k) = 63u;
    node_local_dofs(k) = 31u;
  }
  element_flags |= 0x10;
  gamma_coeff = 1.35;
  element_shape = Shape;
  // A hint is the remembered position of a scratch object in the heap, and -1 means that none is
  // known yet.
  for (int32_t& h : hints) h = -1;
  // A default object is usable before ELEMENT TYPE presets it: the first positions.
  preset_finite_element((1u << Nodes) - 1u);
}

// The hints are copied apart from the bases because they need atomic reads; see copy_hints.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::ZKIsoShell_2D(const ZKIsoShell_2D& src)
    : Idealisation(src), Interp(src), Integ(src), ZKElementType(src) {
  copy_hints(src);
}

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>& ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::operator=(
    const ZKIsoShell_2D& src) {
  if (this == &src) return *this;
  Interp::operator=(src);
  Integ::operator=(src);
  Idealisation::operator=(src);
  ZKElementType::operator=(src);
  copy_hints(src);
  return *this;
}

// Other threads may be storing hints into the source while it is copied, hence the atomic loads.
// Relaxed order is enough because a hint is a single number that publishes no other data.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::copy_hints(const ZKIsoShell_2D& src) {
  for (int i = 0; i < SLOT_COUNT; ++i) hints[i] = __atomic_load_n(&src.hints[i], __ATOMIC_RELAXED);
}

// The base parts and then the hints are written and read in one fixed order. That order and the
// sequence of the slot numbers below ARCHIVED_COUNT are the archive format, so changing either
// needs a new schema number.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::Serialize(CArchive& ar) {
  ZKElementType::Serialize(ar);
  Idealisation::Serialize(ar);
  Interp::Serialize(ar);
  Integ::Serialize(ar);
  // Storing uses the current schema, 3; loading replaces it by the number found in the archive,
  // which has to be at least 1.
  int version = 3;
  if (!ar.IsStoring()) {
    const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
    if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
    version = archive_version_id;
  }
  for (int s = 0; s < ARCHIVED_COUNT; ++s) {
    // Schema 1 kept neither the mass at a point nor the displacement interpolation;
    // schemas 1 and 2 not the node transformations.
    const bool absent = (version < 2 && (s == LOCAL_ELEM_MASS_AT_IP || s == U_MATRIX)) ||
                        (version < 3 && s >= DOFS_TRANSF_I);
    if (ar.IsStoring()) {
      ar << hints[s];
    } else if (absent) {
      // Nothing is read for a slot the old schema did not have; reading here would consume the
      // value of the following slot and shift the rest of the archive.
      hints[s] = -1;
    } else {
      ar >> hints[s];
    }
  }
}

// ---- element-type operations ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
int ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::get_total_number_of_integ_points(const ZKElementGroup* group,
                                                                                       const ZKElement* element) {
  // Without an element the stored count is returned untouched. With one, the count is renewed as
  // layers times in-plane points, for example 10 solid and 2 reinforcement layers over 4 points
  // give 48. A group without layered geometry keeps the stored value.
  if (element == nullptr) return ZKElementType::number_of_integ_points;
  ZKLayeredShellGeometry* g = find_shell_geometry(FE_Model_Ptr.get(), group);
  if (g != nullptr) ZKElementType::number_of_integ_points = layer_count(*g) * Integ::number_of_integ_points;
  return ZKElementType::number_of_integ_points;
}

// The interpolation chooses the integration orders from the decoration, one bit per node present,
// and the integration turns them into points. The stored total is then the in-plane count alone;
// get_total_number_of_integ_points multiplies in the layers later.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::preset_finite_element(unsigned decoration) {
  int32_t orders[4] = {0, 0, 0, 0};
  Interp::preset_finite_element(decoration, orders);
  // The triangles integrate one order higher: 1 point becomes 3, any other 7.
  if constexpr (Shape == 10 || Shape == 2) orders[0] = orders[0] == 1 ? 3 : 7;
  int counts[4] = {orders[0], orders[1], orders[2], orders[3]};
  ZKElementType::number_of_integ_points = Integ::preset_ZKSpaceIntegration(counts);
  Interp::preset_ZKSpaceInterpolation(decoration);
  // The number of functions is the number of nodes present, so decoration 0x1F, four corners and
  // one more node, gives 5.
  Interp::set_number_of_interp_functions(number_of_set_bits(decoration));
}

// Turns round the node order of elements whose geometry asks for reversed depth, which swaps the
// bottom and top of the layer stack. With id = 0 the groups are matched by the element type object
// they use, otherwise by its number.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
int ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::prepare_calculation(ZKFEModel* model, int id) {
  for (int gi = 1; gi <= model->element_groups.GetSize(); ++gi) {
    ZKElementGroup& group = model->element_groups(gi);
    const bool mine = id == 0 ? group.get_element_type(model) == this : static_cast<int>(group.element_type) == id;
    if (!mine) continue;
    // The strict lookup runs before the reversal flag is tested, so a group without layered
    // geometry stops the preparation here even if it needs no reversal.
    ZKLayeredShellGeometry* g = shell_geometry(model, &group, group.label(model));
    if (g->reverse_depth == 0) continue;
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      ZKElement& element = group.elements(e);
      // The element's own store marks it reversed, so a second preparation changes nothing.
      int at = -1;
      RMO* mark = nullptr;
      if (get_object_ptr(element.internal_data_list(), "DEPTH_REVERSED", at, mark, -1, 0) != nullptr) continue;
      const int n = element.incidences.GetSize();
      const int* p = reversed_order(Shape, n);
      if (p != nullptr) {
        // The old order is copied first because the lists swap places: position 2 of a
        // quadrilateral takes old node 4, and position 4 would then read the new value instead of
        // old node 2.
        AO<SId<int, int, ZKNode>> old_nodes;
        old_nodes.SetSize(n, -1);
        for (int k = 1; k <= n; ++k) old_nodes(k) = element.incidences(k);
        for (int k = 1; k <= n; ++k) element.incidences(k) = old_nodes(p[k - 1]);
      }
      // The presence of this object is the mark; its contents are not used. It has to be set after
      // the reversal, since reversing again would restore the old order.
      allocate_object_ptr(element.internal_data_list(), "DEPTH_REVERSED", at, mark, -1);
    }
  }
  return 0;
}

// Reserves the scratch objects for a request in the calling thread's own heap, so that
// calculate_element finds them there with the sizes it asks for. The blocks below follow the
// request, so a plain mass or coordinate request does not pay for the material matrices.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::set_finite_element(ZKElementGroup* group, unsigned request,
                                                                           int reset) {
  // Containers are numbered from 1 and OpenMP threads from 0.
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  // A zero return means there is nothing left to set up for this group and request, and the
  // positions already held stay in use.
  if (register_fe_group_and_request(group, request, heap, reset) == 0) return;
  ZKElementGroup::set_ZKElementGroup();
  {
    // Each thread sets up its own heap on copies; only the positions found are kept.
    Interp interpolation(*this);
    Integ integration(*this);
    integration.set_ZKSpaceIntegration(heap);
    interpolation.set_ZKSpaceInterpolation(heap);
    // The value is compared before it is stored, so threads that find the same position do not
    // keep writing to a shared cache line.
    auto keep = [](int32_t& shared, int32_t found) {
      if (__atomic_load_n(&shared, __ATOMIC_RELAXED) != found) __atomic_store_n(&shared, found, __ATOMIC_RELAXED);
    };
    keep(this->rcoord_index, integration.rcoord_index);
    keep(this->weight_factor_index, integration.weight_factor_index);
    keep(this->h_value_index, interpolation.h_value_index);
    keep(this->dh_dr_value_index, interpolation.dh_dr_value_index);
  }
  const int N = Nodes, e = element_dofs;
  const ZKElementRequest req(request);
  // kind_of picks the class stored in the slot, and the later slot calls have to name the same
  // class. A vector ignores the column count and a row ignores the row count.
  auto M = [&](int s, int r, int c) {
    switch (kind_of(s)) {
      case VECTOR: slot<RCVO>(heap, s, r, 1); break;
      case ROW: slot<RRVO>(heap, s, 1, c); break;
      case ARRAY: slot<AB_UM<double, double>>(heap, s, r, 1); break;
      default: slot<RMO>(heap, s, r, c); break;
    }
  };
  M(COORDS_TRANSF, 3, 3);
  M(ELEMENT_COORDS, 3, N);
  M(NODAL_VECTOR, 6, 1);
  M(ELEM_DISPLS, e, 1);
  M(THICK_SIZE, N, 1);
  M(R_VALUE_AT_NODE, 1, 2);
  M(H_VALUE_AT_NODE, N, 2);
  if (req.stiffness) {
    M(LOCAL_ELEM_STIFF_AT_IP, e, e);
    M(LOCAL_ELEM_STIFF, e, e);
  }
  // The 5 by 5, 6 by 5, 5 by 6 and 6 by 6 blocks serve the change from element to node dofs, where
  // two coupled nodes may each have five or six of them.
  if (req.any(zk_request::STIFFNESS | zk_request::MASS | zk_request::LOCAL_MATRICES)) {
    M(SUB_LL, 5, 5);
    M(SUB_GL, 6, 5);
    M(SUB_LG, 5, 6);
    M(SUB_GG, 6, 6);
    M(DOFS_TRANSF_I, 5, 6);
    M(DOFS_TRANSF_J, 5, 6);
  }
  if (req.mass) {
    M(U_MATRIX, 3, e);
    M(LOCAL_ELEM_MASS, e, e);
    M(LOCAL_ELEM_MASS_AT_IP, e, e);
  }
  if (req.any(zk_request::INTERNAL_FORCES | zk_request::ELEMENT_LOADS)) {
    M(LOCAL_ELEM_FORCES_AT_IP, e, 1);
    M(LOCAL_ELEM_FORCES, e, 1);
    M(SUB_VECTOR_L, 5, 1);
    M(SUB_VECTOR_G, 6, 1);
    // The transformation is reserved again here because a request for forces alone skips the
    // stiffness and mass block above.
    M(DOFS_TRANSF_I, 5, 6);
  }
  if (req.any(zk_request::kKinematics | zk_request::IP_COORDS | zk_request::SMOOTHING | zk_request::ELEMENT_LOADS |
              zk_request::AVERAGE_TRANSFORMATION)) {
    M(V1_TDT, N, 3);
    M(V2_TDT, N, 3);
    M(VN_T, N, 3);
    M(VN_TDT, N, 3);
    M(JACOBIAN, 3, 3);
    M(INVERSE_JACOBIAN, 3, 3);
    M(DU_DX, 9, e);
    M(DU_TDT_DX, 9, 1);
    M(G2L_STRESS, 5, 6);
    M(G2L_STRAIN, 5, 6);
  }
  if (req.any(zk_request::kKinematics | zk_request::ELEMENT_LOADS)) {
    // The initial strain work array has as many rows as the larger of the material's stress and
    // strain item counts; 6 is used without a material or when the count is below 1.
    // calculate_element derives the same number.
    int k = 6;
    ZKFEModel* model = FE_Model_Ptr.get();
    ZKMaterial* material =
        model != nullptr && group != nullptr ? model->get_material_ptr(static_cast<int>(group->material)) : nullptr;
    if (material != nullptr) {
      const int type = material->get_material_ideal_type();
      k = std::max(ZKStressIdealisationParams::number_of_generic_3D_relevant_items(type),
                   ZKStrainIdealisationParams::number_of_generic_3D_relevant_items(type));
      if (k < 1) k = 6;
    }
    const bool nonlinear = linearity != ZK_ELTYPE_LINEAR;
    M(EPS, 6, 1);
    M(DEPS_INI, 6, 1);
    M(INIT_DSIG_DEPS, k, 1);
    M(TAU, 6, 1);
    M(TTAU, 9, 9);
    M(B_L, 6, e);
    if (nonlinear) M(B_NL, 9, e);
    M(MAT_STIFF, 6, 6);
    M(MAT_STIFF_LOCAL, 5, 5);
    M(MAT_STIFF_SEMI_LOCAL, 5, 6);
    M(DEFORMATION_GRADIENT, 3, 3);
    M(MAT_STIFF_B_L, 6, e);
    if (nonlinear) M(MAT_STIFF_B_NL, 6, e);
    M(TAU_LOCAL, 5, 1);
    M(EPS_LOCAL, 5, 1);
    M(DEPS_LOCAL_INI, 5, 1);
  }
  if (req.loads) {
    M(LOCAL_ELEM_LOAD, e, 1);
    M(ELEMENT_LOAD, global_dofs, 1);
  }
}

// Evaluates the thickness equation at the coordinates of one node. The result is 1 on success;
// with no model, element or layered geometry, or a node outside the incidences, it is 0 and both
// outputs are zero.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
int ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::calculate_thickness_at_enode(int node, ZKElement* element,
                                                                                   double& thickness,
                                                                                   double& width) {
  thickness = width = 0.0;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || element == nullptr) return 0;
  const int gi = static_cast<int>(element->element_id.group_id);
  ZKElementGroup* group = gi >= 1 && gi <= model->element_groups.GetSize() ? &model->element_groups(gi) : nullptr;
  ZKLayeredShellGeometry* g = find_shell_geometry(model, group);
  if (g == nullptr || node < 1 || node > element->incidences.GetSize()) return 0;
  RM X(3, 1);
  for (int c = 1; c <= 3; ++c) X(c, 1) = zk_ideal::node_coord(model, element, node, c);
  RCV t(1);
  calculate_a_value(g->thickness_eqn.GetString(), X, t);
  thickness = t(1);
  width = 1.0;
  return 1;
}

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::create_element_state(const ZKElementGroup* group,
                                                                             ZKElement* element, int flag) {
  ZKFEModel* model = zk_ideal::current_model();
  // An existing state is kept, so calling this again does not discard the object that holds the
  // points.
  if (element->element_state() == nullptr) {
    ZKElementState* state = new (std::nothrow) ZKElementState;
    if (state == nullptr) throw_zk(ZKAllocExc, 401);
    element->set_element_state(state);
  }
  auto* state = dynamic_cast<ZKElementState*>(element->element_state());
  if (state == nullptr) throw_zk(ZKException, 303, "element_state != NULL");
  ZKLayeredShellGeometry* g = shell_geometry(model, group, element->label(model, group));
  auto* grp = const_cast<ZKElementGroup*>(group);
  LayerPoint p;
  for (int q = 1; q <= Integ::number_of_integ_points; ++q)
    while (next_layer_point(q, *g, 0.0, p)) {
      int own = 0;
      // A material given for the single point wins over the material of its layer. Points that end
      // up without a valid material get no state, and calculate_element skips them by the same
      // test.
      const int id = ZKElementType::get_mater_ip_prop_id(p.P, grp, element, own) != 0 ? own : p.material;
      if (id <= 0) continue;
      ZKMaterial* material = model->get_material_ptr(id);
      if (material == nullptr) continue;
      // The interval holds one point because neighbouring layers may have different materials.
      ZKInterval<int> points;
      points.from = points.to = p.P;
      points.by = 1;
      state->create_mater_points(points, group, element, *material, flag);
    }
  get_total_number_of_integ_points(group, element);
}

// Returns 1 when the point has a material of its own, and 0 when the number comes from the layer;
// material_id is filled in both cases, so callers may ignore the return value.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
int ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::get_mater_ip_prop_id(int ip, ZKElementGroup* group,
                                                                           ZKElement* element, int& material_id) {
  int own = 0;
  if (ZKElementType::get_mater_ip_prop_id(ip, group, element, own) != 0) {
    material_id = own;
    return 1;
  }
  material_id = own;
  ZKLayeredShellGeometry* g = find_shell_geometry(FE_Model_Ptr.get(), group);
  if (g == nullptr) return 0;
  const int L = layer_count(*g), nS = g->number_of_solid_layers();
  if (L < 1 || ip < 1) return 0;
  // Point numbers repeat the layer list for each in-plane point. With 3 solid and 2 reinforcement
  // layers, point 9 gives k = 8 % 5 = 3, which is past the solids and so the first reinforcement
  // layer.
  const int k = (ip - 1) % L;
  if (k < nS)
    material_id = k + 1 <= g->solid_materials.GetSize() ? static_cast<int>(g->solid_materials(k + 1)) : 0;
  else
    material_id = k - nS + 1 <= g->rfc_materials.GetSize() ? static_cast<int>(g->rfc_materials(k - nS + 1)) : 0;
  return 0;
}

// Widens a box that the caller has already initialised; the box is laid out as minimum and maximum
// of x, then of y, then of z. Incidences outside the node list are passed over.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::find_limits(ZKElement* element, void* nodes, void* limits) {
  if (element == nullptr || nodes == nullptr || limits == nullptr) return;
  const AO<ZKNode>& points = *static_cast<const AO<ZKNode>*>(nodes);
  double* box = static_cast<double*>(limits);
  ZKFEModel* model = FE_Model_Ptr.get();
  const int gi = static_cast<int>(element->element_id.group_id);
  ZKElementGroup* group =
      model != nullptr && gi >= 1 && gi <= model->element_groups.GetSize() ? &model->element_groups(gi) : nullptr;
  ZKLayeredShellGeometry* g = find_shell_geometry(model, group);
  for (int i = 1; i <= element->incidences.GetSize(); ++i) {
    const int k = static_cast<int>(element->incidences(i));
    if (k < 1 || k > points.GetSize()) continue;
    const RCV& x = points(k).coords;
    double t = 0.0;
    if (g != nullptr && x.rows() >= 3) {
      RM X(3, 1);
      for (int c = 1; c <= 3; ++c) X(c, 1) = x(c);
      RCV value(1);
      calculate_a_value(g->thickness_eqn.GetString(), X, value);
      t = value(1);
    }
    // The half thickness widens the box along every axis, not along the normal.
    for (int j = 1; j <= x.rows() && j <= 3; ++j) {
      box[2 * j - 2] = std::min(box[2 * j - 2], x(j) - 0.5 * t);
      box[2 * j - 1] = std::max(box[2 * j - 1], x(j) + 0.5 * t);
    }
  }
}

// Maps the k-th node present in the flat element to its bottom and top nodes in a solid element.
// Corners of the bottom come first, then those of the top, the bottom midsides, the top midsides
// and finally the centre pair.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::node_indices_for_3D(int shape, unsigned decoration, int k,
                                                                            int& bottom, int& top) const {
  auto count = [decoration](int from, int to) {
    int c = 0;
    for (int i = from; i <= to; ++i)
      if (((decoration >> (i - 1)) & 1u) != 0) ++c;
    return c;
  };
  if (shape == 11) {
    // c counts the midside nodes present, which fixes where the later blocks begin. For a full
    // quadrilateral c = 4: k = 5 gives 9 and 13, and the centre k = 9 gives 17 and 18. For a full
    // triangle c = 3, and k = 4 gives 7 and 10.
    const int c = count(5, 8);
    if (k <= 4)
      bottom = k, top = k + 4;
    else if (k > c + 4)
      bottom = 2 * c + 9, top = 2 * c + 10;
    else
      bottom = k + 4, top = k + 4 + c;
  } else if (shape == 10) {
    const int c = count(4, 6);
    if (k <= 3)
      bottom = k, top = k + 3;
    else if (k > c + 3)
      bottom = 2 * c + 7, top = 2 * c + 8;
    else
      bottom = k + 3, top = k + 3 + c;
  } else {
    throw_zk(ZKException, 303, "0");
  }
}

// The schema number 3 given here has to stay equal to the version that Serialize assumes when
// storing.
ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class Interp, class Integ, int Ideal, int Nodes, int Shape>),
                             (ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>), ZKIsoShell_2D, ZKElementType, 3,
                             "ZKIsoShell_2D< INST_PARAMS_LIST_ZKIsoShell_2D  >::classZKIsoShell_2D")

ZK_ISO_SHELL_2D_INSTANCES(ZK_ISO_SHELL_2D_INSTANTIATE)

IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellQuad4_3D", ZKIsoShellQuad4_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellQuad5_3D", ZKIsoShellQuad5_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellQuad6_3D", ZKIsoShellQuad6_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellQuad7_3D", ZKIsoShellQuad7_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellQuad8_3D", ZKIsoShellQuad8_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellQuad9_3D", ZKIsoShellQuad9_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellTriangle3_3D", ZKIsoShellTriangle3_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellTriangle4_3D", ZKIsoShellTriangle4_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellTriangle5_3D", ZKIsoShellTriangle5_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellTriangle6_3D", ZKIsoShellTriangle6_3D)
