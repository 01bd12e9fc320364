// Element loads of the 3D beam: uniform body loads (per unit volume, times the section
// area) and edge loads along the member (per unit length) as nodal forces with the
// fixed-end moments of a uniformly loaded member.
#include <cmath>
#include <cstddef>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElementTransform/ZKElementTransform.h"
#include "ZKElements/ZKBeam_3D.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKIsoElement/ZKFaceElementLoad.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

constexpr double kNegligibleFactor = 1e-10;
typedef ZKElementTransform<3, 3, 6, 6> Transform;

// The element's position in its group.
int element_index_of(ZKElementGroup* group, const ZKElement* element) {
  const int n = group->elements.GetSize();
  if (n < 1) return 0;
  const std::ptrdiff_t guess = element - &group->elements(1) + 1;
  if (guess >= 1 && guess <= n && &group->elements(static_cast<int>(guess)) == element) return static_cast<int>(guess);
  for (int i = 1; i <= n; ++i)
    if (&group->elements(i) == element) return i;
  return 0;
}

// Uniform line load q along the local axes (s1, s2, s3) on a member of length L: half the
// load at each node and the fixed-end moments q L^2 / 12.
void add_uniform_line_load(RCV& F, double q, double L, const double* s) {
  for (int j = 1; j <= 3; ++j) {
    F(j) += q * L / 2.0 * s[j - 1];
    F(j + 6) += q * L / 2.0 * s[j - 1];
  }
  const double m = q * L * L / 12.0;
  F(5) -= m * s[2];
  F(6) += m * s[1];
  F(11) += m * s[2];
  F(12) -= m * s[1];
}

}  // namespace

int ZKBeam_3D::add_body_load_to_element_load(ZKElement* element, double L, double factor, ZKBeamGeometry* geometry,
                                             RCV& local_load, RCV& global_load) {
  if (std::fabs(factor) <= kNegligibleFactor) return 0;
  ZKFEModel* model = FE_Model_Ptr.get();
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  CRuntimeClass* record = ZKElementBodyLoad::GetThisClass();
  RMO* T = nullptr;
  get_object_ptr(ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1),
                 scratch_slots[COORDS_TRANSF], T);
  int added = 0;
  for (int position = 0; position < list.GetSize();) {
    const int found = list.FindKindOfClassF(record, position + 1, 0, position + 1);
    if (found < 1) break;
    position = found;
    auto* load = static_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
    const double q = factor * geometry->area * load->get_spatial_coeff(model, element, nullptr, nullptr, 0);
    double s[3] = {0.0, 0.0, 0.0};
    for (int j = 1; j <= 3 && j <= load->components.GetSize(); ++j) s[j - 1] = load->components(j);
    if (!load->local && T != nullptr) {
      // Global components into the member's axes, so that the fixed-end moments act in
      // the member's bending planes.
      double l[3];
      for (int i = 1; i <= 3; ++i) l[i - 1] = (*T)(i, 1) * s[0] + (*T)(i, 2) * s[1] + (*T)(i, 3) * s[2];
      for (int i = 0; i < 3; ++i) s[i] = l[i];
    }
    add_uniform_line_load(local_load, q, L, s);
    added = 1;
    load->add_element_mnode_body_load_to_rhs_bcs(this, element, local_load, global_load, factor, 0, 0);
  }
  return added;
}

int ZKBeam_3D::add_boundary_load_to_element_load(ZKElement* element, double L, double factor, RCV& local_load,
                                                 RCV& global_load) {
  (void)global_load;
  if (std::fabs(factor) <= kNegligibleFactor) return 0;
  ZKFEModel* model = FE_Model_Ptr.get();
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  CRuntimeClass* record = ZKElementBoundaryLoad::GetThisClass();
  RMO* T = nullptr;
  get_object_ptr(ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1),
                 scratch_slots[COORDS_TRANSF], T);
  int added = 0;
  for (int position = 0; position < list.GetSize();) {
    const int found = list.FindClassF(record, position + 1, 0, position + 1);
    if (found < 1) break;
    position = found;
    auto* load = static_cast<ZKElementBoundaryLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
    // The member is the loaded edge when both its nodes lie on the load's boundary; the
    // first load that does not load it ends the member's boundary loads.
    if ((zk_face_load::load_node_mask(model, load, element) & 3u) != 3u) break;
    const double q = factor * load->get_spatial_coeff(model, element, nullptr, nullptr, 0);
    double s[3] = {0.0, 0.0, 0.0};
    for (int j = 1; j <= 3 && j <= load->components.GetSize(); ++j) s[j - 1] = load->components(j);
    if (!load->local && T != nullptr) {
      double l[3];
      for (int i = 1; i <= 3; ++i) l[i - 1] = (*T)(i, 1) * s[0] + (*T)(i, 2) * s[1] + (*T)(i, 3) * s[2];
      for (int i = 0; i < 3; ++i) s[i] = l[i];
    }
    add_uniform_line_load(local_load, q, L, s);
    added = 1;
  }
  return added;
}

void ZKBeam_3D::add_element_load_to_rhs_bcs(int compute_only, ZKElementGroup* group, ZKElement* element,
                                            ZKGlobalVector* rhs, double factor, int, int loads, int, int) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  thread_local int hint = -1;
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  const int found = list.FindKindOfClassF(ZKElementLoad::GetThisClass(), 0, 0, hint);
  if (found < 1) return;
  hint = found;

  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  auto matrix = [&](Slot s, int rows, int columns) -> RMO& {
    RMO* m = nullptr;
    int at = -1;
    get_object_ptr(heap, ZK_BEAM_3D_SCRATCH_NAMES[s], at, m, scratch_slots[s], 0);
    if (m == nullptr) allocate_object_ptr(heap, ZK_BEAM_3D_SCRATCH_NAMES[s], at, m, -1);
    if (m->rows() != rows || m->columns() != columns) m->SetSize(rows, columns);
    scratch_slots[s] = at;
    return *m;
  };
  auto vector = [&](Slot s) -> RCVO& {
    RCVO* v = nullptr;
    int at = -1;
    get_object_ptr(heap, ZK_BEAM_3D_SCRATCH_NAMES[s], at, v, scratch_slots[s], 0);
    if (v == nullptr) allocate_object_ptr(heap, ZK_BEAM_3D_SCRATCH_NAMES[s], at, v, -1);
    if (v->rows() != 12) v->SetSize(12, 1);
    scratch_slots[s] = at;
    return *v;
  };
  RMO& T = matrix(COORDS_TRANSF, 3, 3);
  RMO& D = matrix(DOFS_TRANSF, 6, 6);
  RMO& coords = matrix(ELEMENT_COORDS, 3, 2);
  RCVO& local = vector(LOCAL_ELEM_FORCES);
  RCVO& global = vector(ELEMENT_LOAD);
  local.zero();
  global.zero();
  ZKBeamGeometry* geometry = beam_geometry(model, group, element);
  const double L = calculate_elem_local_coords_and_transf_matrices(model, group, element, geometry, T, D, coords);
  // Loads may come before the first element computation: the area must be there.
  ZKMaterial* material = model->get_material_ptr(static_cast<int>(group->material));
  thread_local ZKMaterPoint no_point;
  if (material != nullptr) complete_section_constants(model, geometry, material->get_young_modulus(no_point));

  int added = 0;
  if (loads != 0) {
    added |= add_body_load_to_element_load(element, L, factor, geometry, local, global);
    if (std::fabs(factor) > 1e-10) added |= add_boundary_load_to_element_load(element, L, factor, local, global);
  }
  if (compute_only != 0 || added == 0) return;
  // The local part in global components, then the sum at the element's dofs.
  RCV b(6), Tb(6), total(12);
  Transform::vector_at_node(2, element, total, local, b, Tb, &D, 0);
  for (int i = 1; i <= 12; ++i) total(i) += global(i);
  if (rhs != nullptr)
    rhs->add_element_vector(static_cast<int>(group->group_id), element_index_of(group, element), total);
  else
    ZKGlobalVector().add_element_vector(model->global_external_loads, static_cast<int>(group->group_id),
                                        element_index_of(group, element), total);
}
