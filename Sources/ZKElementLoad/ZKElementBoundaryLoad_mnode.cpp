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

// A body load with this load's macro-node lists, mask, counts and search hints: the
// cells, the corner shape functions and the shares of the sub-points are the same for
// cells of one and two directions.
ZKElementBodyLoad cell_sampler(const ZKElementBoundaryLoad& load) {
  ZKElementBodyLoad sampler;
  sampler.mnode_ids = load.mnode_ids;
  sampler.mnode_loads = load.mnode_loads;
  sampler.mnode_dofs_mask = load.mnode_dofs_mask;
  sampler.mnode_max_distance = load.mnode_max_distance;
  sampler.mnode_dim1 = load.mnode_dim1;
  sampler.mnode_dim2 = load.mnode_dim2;
  sampler.mnode_dim3 = 1;
  sampler.ids_position = load.ids_position;
  sampler.loads_position = load.loads_position;
  sampler.internal_position = load.internal_position;
  sampler.map_position = load.map_position;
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
  const int nn = element->incidences.GetSize();
  std::vector<unsigned> keys(static_cast<size_t>(nn) + 1, 0u);
  int dofs = 0;
  for (int j = 1; j <= nn; ++j) {
    keys[j] = type != nullptr ? ZKElementGroup::element_dofs_key(
                                    type, j, j <= element->local_dofs().GetSize() ? element->local_dofs()(j) : 0u)
                              : mnode_dofs_mask;
    dofs += number_of_set_bits(keys[j]);
  }
  // The calling thread's work vector over the element's dofs.
  RCVO* work = nullptr;
  auto add = [&](const RCV& coeffs, const AB_UM<double, double>& values, double, double, double) {
    if (work == nullptr) {
      ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
      int position = -1;
      allocate_resize_object_ptr(heap, "ElementLoad", position, std::max(dofs, 1), 1, work, -1);
      work->zero();
    }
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
  };
  ZKElementBodyLoad sampler = cell_sampler(*this);
  const int result = sampler.visit_mnode_subpoints(type, element, "ElemBoundaryLoadMNodeDofsMap_", *this, add);
  mnode_dim1 = sampler.mnode_dim1;
  mnode_dim2 = sampler.mnode_dim2;
  ids_position = sampler.ids_position;
  loads_position = sampler.loads_position;
  internal_position = sampler.internal_position;
  map_position = sampler.map_position;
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
