// The macro-node form of the boundary load by its own two-direction assembler: cells of
// at most four macro nodes sampled at sub-points, the point forces packed over the
// element's dofs and added to the global vector once per element.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKStructures/ZKStructuresExc.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

namespace {

// A body load with this load's mask and counts: the corner shape functions and the shares
// of the sub-points are the same for cells of one and two directions.
ZKElementBodyLoad cell_sampler(const ZKElementBoundaryLoad& load) {
  ZKElementBodyLoad sampler;
  sampler.mnode_dofs_mask = load.mnode_dofs_mask;
  sampler.mnode_dim1 = load.mnode_dim1;
  sampler.mnode_dim2 = load.mnode_dim2;
  sampler.mnode_dim3 = 1;
  return sampler;
}

}  // namespace

int ZKElementBoundaryLoad::calculate_subpoint_data_1(int first, int t, int c, double xi, double eta, double zeta,
                                                     double& x, double& y, double& z, double& w,
                                                     const double* corners) const {
  return cell_sampler(*this).calculate_subpoint_data_1(first, t, c, xi, eta, zeta, x, y, z, w, corners);
}

int ZKElementBoundaryLoad::calculate_subpoint_data_2(int first, const AB_UM<double, double>& loads, int t, int c,
                                                     double xi, double eta, double zeta,
                                                     AB_UM<double, double>& values, const double* corners) const {
  return cell_sampler(*this).calculate_subpoint_data_2(first, loads, t, c, xi, eta, zeta, values, corners);
}

int ZKElementBoundaryLoad::add_element_mnode_boundary_load_to_rhs_bcs(ZKElementType* type, ZKElement* element,
                                                                      ZKGlobalVector* global, double factor, int,
                                                                      int) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  if (mnode_ids.IsEmpty() || mnode_loads.IsEmpty()) return 0;
  AOp_UM<Op_UM<ZKObject*>>& named = *zk_named_selections(model);
  int at = -1;
  ZKObject* ids_object = get_object_ptr(named, mnode_ids.GetString(), at, ids_position, 0);
  if (ids_object != nullptr) ids_position = at;
  ZKObject* loads_object = get_object_ptr(named, mnode_loads.GetString(), at, loads_position, 0);
  if (loads_object != nullptr) loads_position = at;
  auto* ids = dynamic_cast<AB_UM<int, int>*>(ids_object);
  auto* loads = dynamic_cast<AB_UM<double, double>*>(loads_object);
  if (ids_object != nullptr && loads_object != nullptr && ids_object->IsKindOf(loads_object->GetRuntimeClass()))
    throw_zk(ZKStructuresExc, 313, mnode_ids, mnode_loads);
  if (ids == nullptr || loads == nullptr || ids->GetSize() < 1 || loads->GetSize() < 1) return 0;
  if (mnode_dim1 <= 1 && mnode_dim1 < mnode_dim2) std::swap(mnode_dim1, mnode_dim2);
  const int t = (mnode_dim1 > 1) + (mnode_dim2 > 1);
  const int c = 1 << t;
  const int N = ids->GetSize();
  // An incomplete last cell would read entries beyond the id list.
  if (N % c != 0) throw_zk(ZKFEModelExc, 356, label(model, nullptr));
  SIdM<int, int>& mnode_map = zk_macro_nodes_map(model);
  const double negligible = model->get_negligible_absolute_size_error(0.0);
  const double tol = std::fabs(mnode_max_distance) > negligible ? std::fabs(mnode_max_distance) : negligible;

  AB_UM<int, int>* internal = nullptr;
  const std::string internal_name = std::string(mnode_ids.GetString()) + "_internal";
  if (allocate_object_ptr(named, internal_name.c_str(), at, internal, internal_position) != 0) *internal = *ids;
  internal_position = at;
  if (internal->GetSize() < N) internal->SetSize(N, -1);

  const int cells = N / c;
  const int D = model->get_dimension();
  const int D1 = mnode_dim1, D2 = mnode_dim2;
  const long long points = D1 >= 1 && D2 >= 1 ? static_cast<long long>(cells) * D1 * D2 : 0;
  AB_UM<unsigned int, unsigned int>* map = nullptr;
  const std::string map_name = std::string("ElemBoundaryLoadMNodeDofsMap_") + mnode_ids.GetString() + "_" +
                               mnode_loads.GetString() + "_" + std::to_string(mnode_dofs_mask);
  if (allocate_object_ptr(model->step_heap, map_name.c_str(), at, map, -1) != 0) {
    const int words = static_cast<int>((points - 1) / 32 + 2);
    map->SetSize(words, -1);
    for (int w = 1; w <= words; ++w) (*map)(w) = 0u;
  }
  map_position = at;
  (*map)(map->GetSize()) = static_cast<unsigned int>(points);

  const int nn = element->incidences.GetSize();
  if (nn < 1) return 0;
  RCV X(nn), Y(nn), Z(nn), coeffs(nn);
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  std::vector<unsigned> keys(static_cast<size_t>(nn) + 1, 0u);
  int dofs = 0;
  for (int j = 1; j <= nn; ++j) {
    const int node = element->incidences(j).get_ref_id();
    X(j) = model->get_node_ref_coords(node, 1);
    Y(j) = model->get_node_ref_coords(node, 2);
    Z(j) = D == 3 ? model->get_node_ref_coords(node, 3) : 0.0;
    const double p[3] = {X(j), Y(j), Z(j)};
    for (int k = 0; k < 3; ++k) {
      lo[k] = j == 1 ? p[k] : std::min(lo[k], p[k]);
      hi[k] = j == 1 ? p[k] : std::max(hi[k], p[k]);
    }
    keys[j] = type != nullptr ? ZKElementGroup::element_dofs_key(
                                    type, j, j <= element->local_dofs.GetSize() ? element->local_dofs(j) : 0u)
                              : mnode_dofs_mask;
    dofs += number_of_set_bits(keys[j]);
  }
  // The calling thread's work vector over the element's dofs.
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  RCVO* work = nullptr;
  int position = -1;
  allocate_resize_object_ptr(heap, "ElementLoad", position, std::max(dofs, 1), 1, work, -1);
  work->zero();

  const unsigned interpolation = type != nullptr ? type->get_elem_space_interpolation_type() : 0u;
  std::vector<double> corners(3 * static_cast<size_t>(c));
  const ZKElementBodyLoad sampler = cell_sampler(*this);
  AB_UM<double, double> values;
  int result = 0;
  int n = 0;
  for (int K = 1; K <= N; K += c) {
    if (zk_macro_cell_corners(model, mnode_map, *ids, *internal, K, c, corners.data()) == 0)
      throw_zk(ZKFEModelExc, 356, label(model, nullptr));
    for (int i1 = 1; i1 <= D1; ++i1)
      for (int i2 = 1; i2 <= D2; ++i2) {
        ++n;
        if (n > 32 * (map->GetSize() - 1) || is_set_bit_wide(*map, n) != 0) continue;
        const double xi = D1 > 1 ? -1.0 + (i1 - 1) * 2.0 / (D1 - 1) : 0.0;
        const double eta = D2 > 1 ? -1.0 + (i2 - 1) * 2.0 / (D2 - 1) : 0.0;
        double x = 0, y = 0, z = 0, w = 0;
        sampler.calculate_subpoint_data_1(K, t, c, xi, eta, 0.0, x, y, z, w, corners.data());
        if (x < lo[0] - tol || x > hi[0] + tol || y < lo[1] - tol || y > hi[1] + tol) continue;
        if (D == 3 && (z < lo[2] - tol || z > hi[2] + tol)) continue;
        double accuracy = 1e20;
        int count = nn;
        const int inside =
            D == 3 ? ZKMasterSlaveNodes::calculate_master_node_coefficients_3D(nullptr, nullptr, interpolation, X, Y, Z,
                                                                              count, x, y, z, coeffs, 1, 0.0, tol,
                                                                              accuracy, nullptr)
                   : ZKMasterSlaveNodes::calculate_master_node_coefficients_2D(interpolation, X, Y, nn, x, y, coeffs, 1,
                                                                              0.0, tol, accuracy);
        if (inside == 0) continue;
        sampler.calculate_subpoint_data_2(K, *loads, t, c, xi, eta, 0.0, values, corners.data());
        // Over the element's dofs node after node; values by the set bits of the mask.
        int r = 0;
        for (int j = 1; j <= nn; ++j) {
          int l = 1;
          for (int k = 1; k <= key_length(keys[j]); ++k) {
            if (is_set_bit(keys[j], k) == 0) continue;
            ++r;
            if (is_set_bit(mnode_dofs_mask, k) == 0) continue;
            if (j <= coeffs.rows() && l <= values.GetSize() && r <= work->rows())
              (*work)(r) += coeffs(j) * mnode_coeff * factor * values(l);
            ++l;
          }
        }
        result = 1;
        set_bit_wide(*map, n);
      }
  }
  if (result == 0) return 0;
  // The element's group and element positions.
  for (int g = 1; g <= model->element_groups.GetSize(); ++g) {
    ZKElementGroup& group = model->element_groups(g);
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      if (&group.elements(e) != element) continue;
      if (global != nullptr)
        global->add_element_vector(g, e, *work);
      else
        ZKGlobalVector().add_element_vector(model->global_external_loads, g, e, *work);
      return 1;
    }
  }
  return 1;
}
