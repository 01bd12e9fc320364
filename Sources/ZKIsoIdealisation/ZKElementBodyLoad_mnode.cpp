// The macro-node form of the body load: cells of 2^t macro nodes sampled at sub-points,
// each sub-point carrying the interpolated intensity times the measure of its share.
#include <cmath>
#include <string>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKStructures/ZKStructuresExc.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/utility.h"

namespace {

// Corner signs in the fixed corner order of t = 1, 2, 3.
constexpr int kSigns[8][3] = {{1, 1, 1},  {-1, 1, 1},  {-1, -1, 1},  {1, -1, 1},
                              {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};

double shape(int t, int i, double xi, double eta, double zeta) {
  switch (t) {
    case 0: return 1.0;
    case 1: return 0.5 * (1.0 + kSigns[i][0] * xi);
    case 2: return 0.25 * (1.0 + kSigns[i][0] * xi) * (1.0 + kSigns[i][1] * eta);
    default: return 0.125 * (1.0 + kSigns[i][0] * xi) * (1.0 + kSigns[i][1] * eta) * (1.0 + kSigns[i][2] * zeta);
  }
}

int dimension() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model->get_dimension();
}

}  // namespace

void ZKElementBodyLoad::reorder_dims(int32_t& d1, int32_t& d2, int32_t& d3) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    if (d1 <= 1 && d1 < d2) {
      std::swap(d1, d2);
      swapped = true;
    }
    if (d2 <= 1 && d2 < d3) {
      std::swap(d2, d3);
      swapped = true;
    }
  }
}

int ZKElementBodyLoad::calculate_subpoint_data_1(int, int t, int c, double xi, double eta, double zeta, double& x,
                                                 double& y, double& z, double& w, const double* corners) const {
  const int D = dimension();
  x = y = z = 0.0;
  w = 0.0;
  for (int i = 0; i < c; ++i) {
    const double N = shape(t, i, xi, eta, zeta);
    x += N * corners[3 * i];
    y += N * corners[3 * i + 1];
    if (D == 3) z += N * corners[3 * i + 2];
    w = N;
  }
  return 1;
}

int ZKElementBodyLoad::calculate_subpoint_data_2(int first, const AB_UM<double, double>& loads, int t, int c,
                                                 double xi, double eta, double zeta, AB_UM<double, double>& values,
                                                 const double* corners) const {
  const int D = dimension();
  const int m = number_of_set_bits(mnode_dofs_mask);
  values.SetSize(m, -1);
  for (int q = 1; q <= m; ++q) values(q) = 0.0;
  auto& list = const_cast<AB_UM<double, double>&>(loads);
  for (int i = 0; i < c; ++i) {
    const int e = first + i;
    const double N = shape(t, i, xi, eta, zeta);
    for (int q = 1; q <= m; ++q) {
      const int at = m * (e - 1) + q;
      if (at >= 1 && at <= list.GetSize()) values(q) += N * list(at);
    }
  }
  if (t == 0) return 1;
  // The share's extent along each active direction.
  const int32_t dims[3] = {mnode_dim1, mnode_dim2, mnode_dim3};
  const double at[3] = {xi, eta, zeta};
  double J = 1.0;
  for (int k = 0; k < 3; ++k) {
    if (dims[k] <= 1) continue;
    const double r = 1.0 / (dims[k] - 1);
    double lo[3] = {xi, eta, zeta}, hi[3] = {xi, eta, zeta};
    hi[k] = std::min(at[k] + r, 1.0);
    lo[k] = std::max(at[k] - r, -1.0);
    double a[3], b[3], w = 0.0;
    calculate_subpoint_data_1(first, t, c, lo[0], lo[1], lo[2], a[0], a[1], a[2], w, corners);
    calculate_subpoint_data_1(first, t, c, hi[0], hi[1], hi[2], b[0], b[1], b[2], w, corners);
    double d2 = 0.0;
    for (int j = 0; j < (D == 3 ? 3 : 2); ++j) d2 += (b[j] - a[j]) * (b[j] - a[j]);
    J *= std::sqrt(d2);
  }
  for (int q = 1; q <= m; ++q) values(q) *= J;
  return 1;
}

int ZKElementBodyLoad::add_element_mnode_body_load_to_rhs_bcs(ZKElementType*, ZKElement*, RCV&, RCV&, double, int,
                                                              int) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  // The plain form: nothing here (the element integrates the value vector).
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
  reorder_dims(mnode_dim1, mnode_dim2, mnode_dim3);
  const int t = (mnode_dim1 > 1) + (mnode_dim2 > 1) + (mnode_dim3 > 1);
  const int c = 1 << t;
  // An incomplete last cell would read entries beyond the id list.
  if (ids->GetSize() % c != 0) throw_zk(ZKFEModelExc, 356, label(model, nullptr));
  // The generator's macro nodes carry no coordinates in this engine (no MACRO_JOINT), so
  // no corner can be placed: the load's macro nodes are inadequate.
  model->get_generator_ptr(0);
  throw_zk(ZKFEModelExc, 356, label(model, nullptr));
}
