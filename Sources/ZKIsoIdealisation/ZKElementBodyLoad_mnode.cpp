// The macro-node form of the body load: cells of 2^t macro nodes sampled at sub-points,
// each sub-point carrying the interpolated intensity times the measure of its share.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKStructures/ZKStructuresExc.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/utility.h"

namespace {

// Corner signs in the fixed corner order of t = 1, 2, 3.
constexpr int kSigns[8][3] = {{1, 1, 1},  {-1, 1, 1},  {-1, -1, 1},  {1, -1, 1},
                              {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};

// Returns the weight of corner i at a local point of a cell with t active directions. The weight
// is 1 at its own corner and 0 at the others, and the 2^t weights add up to 1. For t = 2 at xi =
// eta = 1, corner 0 gives 0.25 * 2 * 2 = 1 and corner 1 gives 0. Coordinates beyond the first t
// are ignored, so the active directions must come first.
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

// Moves the dimensions above 1 to the front and keeps their order, because the shape functions for
// t = 1 use xi alone and those for t = 2 use xi and eta. (1, 1, 5) becomes (1, 5, 1) and then (5,
// 1, 1); (3, 1, 5) becomes (3, 5, 1). A second call changes nothing.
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

// Finds the global position of a local point as the weighted sum of the c corner positions, stored
// as x, y, z triples. In a 2D model z stays 0.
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

// Interpolates the nodal intensities to the sub-point and multiplies them by the size of the
// sub-point's share of the cell. The load list is packed with m values per macro node, one for
// each set bit of mnode_dofs_mask.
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
      // With m = 3, the first value of list entry e = 2 lies at 3 * 1 + 1 = 4. An index past the
      // end of the list adds nothing, so a short load list acts as if it were filled up with
      // zeros.
      const int at = m * (e - 1) + q;
      if (at >= 1 && at <= list.GetSize()) values(q) += N * list(at);
    }
  }
  // A cell of one macro node has no extent to measure, so its values are applied as point loads.
  if (t == 0) return 1;
  // The share's extent along each active direction.
  const int32_t dims[3] = {mnode_dim1, mnode_dim2, mnode_dim3};
  const double at[3] = {xi, eta, zeta};
  double J = 1.0;
  for (int k = 0; k < 3; ++k) {
    if (dims[k] <= 1) continue;
    // Sub-points lie 2 / (dim - 1) apart in local coordinates, so a share reaches half of that to
    // either side. With dim = 3, r is 0.5; clamping to [-1, 1] gives the points at -1, 0 and 1
    // extents of 0.5, 1 and 0.5, which add up to the full 2.
    const double r = 1.0 / (dims[k] - 1);
    double lo[3] = {xi, eta, zeta}, hi[3] = {xi, eta, zeta};
    hi[k] = std::min(at[k] + r, 1.0);
    lo[k] = std::max(at[k] - r, -1.0);
    double a[3], b[3], w = 0.0;
    // Both ends of the share are mapped to global positions, so the factor is a real length on the
    // cell rather than a local one. The lengths of the active directions are multiplied together
    // in J.
    calculate_subpoint_data_1(first, t, c, lo[0], lo[1], lo[2], a[0], a[1], a[2], w, corners);
    calculate_subpoint_data_1(first, t, c, hi[0], hi[1], hi[2], b[0], b[1], b[2], w, corners);
    double d2 = 0.0;
    for (int j = 0; j < (D == 3 ? 3 : 2); ++j) d2 += (b[j] - a[j]) * (b[j] - a[j]);
    J *= std::sqrt(d2);
  }
  for (int q = 1; q <= m; ++q) values(q) *= J;
  return 1;
}

// Returns the generator's map of macro node ids. Both hooks are required although one is called
// here, since zk_macro_cell_corners needs the coordinate hook for the same cells. Raises an
// exception instead of returning without a map.
SIdM<int, int>& zk_macro_nodes_map(ZKFEModel* model) {
  ZKObject* generator = model->get_generator_ptr(0);
  const ZKFEModelGeneratorHooks& hooks = zk_fe_model_generator_hooks();
  SIdM<int, int>* map =
      generator != nullptr && hooks.macro_smart_ids_map != nullptr && hooks.macro_node_coords != nullptr
          ? hooks.macro_smart_ids_map(generator, 0)
          : nullptr;
  if (map == nullptr) throw_zk(ZKFEModelExc, 323);
  return *map;
}

// Writes the coordinates of count macro nodes, starting at list entry first, into corners, three
// per node. Returns 0 as soon as one of them can't be resolved; corners is then filled in part and
// must not be used.
int zk_macro_cell_corners(ZKFEModel* model, SIdM<int, int>& map, AB_UM<int, int>& ids, AB_UM<int, int>& internal,
                          int first, int count, double* corners) {
  const auto hook = zk_fe_model_generator_hooks().macro_node_coords;
  ZKObject* generator = model->get_generator_ptr(0);
  if (generator == nullptr || hook == nullptr) return 0;
  const int macro_nodes = map.GetSize();
  for (int i = 0; i < count; ++i) {
    const int e = first + i;
    if (e < 1 || e > macro_nodes) return 0;
    const int p = map.get_id(ids(e), internal(e), 1);
    if (p < 1 || p > macro_nodes) return 0;
    // The position found is stored and passed to the next look-up of the same entry. Since this
    // runs again for each element that visits the cells, the repeated searches profit from it.
    internal(e) = p;
    if (hook(generator, p, &corners[3 * i]) == 0) return 0;
  }
  return 1;
}

// Calls visit for the sub-points that lie in this element and have not been claimed before, then
// marks them in a bit map on the step heap. A sub-point on the border of two elements is therefore
// loaded once, by the element that comes first. Returns 1 if this call visited at least one
// sub-point, else 0.
int ZKElementBodyLoad::visit_mnode_subpoints(ZKElementType* type, ZKElement* element, const char* map_prefix,
                                              const ZKLoad& owner, const SubpointVisit& visit) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  if (mnode_ids.IsEmpty() || mnode_loads.IsEmpty()) return 0;
  AOp_UM<Op_UM<ZKObject*>>& named = *zk_named_selections(model);
  int at = -1;
  ZKObject* ids_object = get_object_ptr(named, mnode_ids.GetString(), at, ids_position, 0);
  // The remembered position is replaced on success alone, so a failed look-up doesn't spoil the
  // start of the next one.
  if (ids_object != nullptr) ids_position = at;
  ZKObject* loads_object = get_object_ptr(named, mnode_loads.GetString(), at, loads_position, 0);
  if (loads_object != nullptr) loads_position = at;
  auto* ids = dynamic_cast<AB_UM<int, int>*>(ids_object);
  auto* loads = dynamic_cast<AB_UM<double, double>*>(loads_object);
  // Ids are integers and loads are doubles, so two lists of one class mean that a name points to
  // the wrong kind of list. That is raised as an error, while a missing or empty list merely ends
  // the call with 0.
  if (ids_object != nullptr && loads_object != nullptr && ids_object->IsKindOf(loads_object->GetRuntimeClass()))
    throw_zk(ZKStructuresExc, 313, mnode_ids, mnode_loads);
  if (ids == nullptr || loads == nullptr || ids->GetSize() < 1 || loads->GetSize() < 1) return 0;
  // Must come before t and the loops below are set up, as they tie xi to the first dimension, eta
  // to the second and zeta to the third.
  reorder_dims(mnode_dim1, mnode_dim2, mnode_dim3);
  // Dimensions (4, 3, 1) give t = 2 and cells of c = 4 macro nodes.
  const int t = (mnode_dim1 > 1) + (mnode_dim2 > 1) + (mnode_dim3 > 1);
  const int c = 1 << t;
  const int N = ids->GetSize();
  // An incomplete last cell would read entries beyond the id list.
  if (N % c != 0) throw_zk(ZKFEModelExc, 356, owner.label(model, nullptr));
  SIdM<int, int>& mnode_map = zk_macro_nodes_map(model);
  const double negligible = model->get_negligible_absolute_size_error(0.0);
  // The given distance counts by its absolute value and never falls below the model's negligible
  // size, so rounding can't push a border point out of its element.
  const double tol = std::fabs(mnode_max_distance) > negligible ? std::fabs(mnode_max_distance) : negligible;

  AB_UM<int, int>* internal = nullptr;
  const std::string internal_name = std::string(mnode_ids.GetString()) + "_internal";
  // A new internal list starts as a copy of the ids; zk_macro_cell_corners then replaces its
  // entries with the positions found.
  if (allocate_object_ptr(named, internal_name.c_str(), at, internal, internal_position) != 0) *internal = *ids;
  internal_position = at;
  if (internal->GetSize() < N) internal->SetSize(N, -1);

  const int cells = N / c;
  const int D = model->get_dimension();
  const int D1 = mnode_dim1, D2 = mnode_dim2, D3 = mnode_dim3;
  // The product is formed in 64 bits, as it may exceed an int. A dimension below 1 gives 0 points,
  // and the loops below then visit none.
  const long long points = D1 >= 1 && D2 >= 1 && D3 >= 1 ? static_cast<long long>(cells) * D1 * D2 * D3 : 0;
  AB_UM<unsigned int, unsigned int>* map = nullptr;
  const std::string map_name = std::string(map_prefix) + mnode_ids.GetString() + "_" + mnode_loads.GetString() +
                               "_" + std::to_string(mnode_dofs_mask);
  if (allocate_object_ptr(model->step_heap, map_name.c_str(), at, map, map_position) != 0) {
    // One bit per sub-point, plus a last word that holds the number of points. 40 points need 39 /
    // 32 + 2 = 3 words: two for bits and one for the count.
    const int words = static_cast<int>((points - 1) / 32 + 2);
    map->SetSize(words, -1);
    for (int w = 1; w <= words; ++w) (*map)(w) = 0u;
  }
  map_position = at;
  (*map)(map->GetSize()) = static_cast<unsigned int>(points);

  const int nn = element->incidences.GetSize();
  if (nn < 1) return 0;
  RCV X(nn), Y(nn), Z(nn), coeffs(nn);
  // The box around the element's reference coordinates rejects most distant sub-points cheaply,
  // before the costlier search for node coefficients.
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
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
  }
  const unsigned interpolation = type != nullptr ? type->get_elem_space_interpolation_type() : 0u;
  std::vector<double> corners(3 * static_cast<size_t>(c));
  AB_UM<double, double> values;
  int result = 0;
  int n = 0;
  for (int K = 1; K <= N; K += c) {
    if (zk_macro_cell_corners(model, mnode_map, *ids, *internal, K, c, corners.data()) == 0)
      throw_zk(ZKFEModelExc, 356, owner.label(model, nullptr));
    for (int i1 = 1; i1 <= D1; ++i1)
      for (int i2 = 1; i2 <= D2; ++i2)
        for (int i3 = 1; i3 <= D3; ++i3) {
          // Counted before any test can skip the point, so a sub-point has the same number, and
          // the same bit, whichever element asks. With dimensions (3, 2, 1) a cell holds 6 points,
          // and the second cell starts at 7.
          ++n;
          // A map made for fewer sub-points (another load of the same names) has no bit here.
          if (n > 32 * (map->GetSize() - 1) || is_set_bit_wide(*map, n) != 0) continue;
          // Spreads the points evenly from -1 to 1, both ends included: D1 = 5 puts i1 = 2 at
          // -0.5. The test on D1 also avoids a division by zero.
          const double xi = D1 > 1 ? -1.0 + (i1 - 1) * 2.0 / (D1 - 1) : 0.0;
          const double eta = D2 > 1 ? -1.0 + (i2 - 1) * 2.0 / (D2 - 1) : 0.0;
          const double zeta = D3 > 1 ? -1.0 + (i3 - 1) * 2.0 / (D3 - 1) : 0.0;
          double x = 0, y = 0, z = 0, w = 0;
          calculate_subpoint_data_1(K, t, c, xi, eta, zeta, x, y, z, w, corners.data());
          if (x < lo[0] - tol || x > hi[0] + tol || y < lo[1] - tol || y > hi[1] + tol) continue;
          if (D == 3 && (z < lo[2] - tol || z > hi[2] + tol)) continue;
          double accuracy = 1e20;
          int count = nn;
          const int inside =
              D == 3 ? ZKMasterSlaveNodes::calculate_master_node_coefficients_3D(
                           nullptr, nullptr, interpolation, X, Y, Z, count, x, y, z, coeffs, 1, 0.0, tol, accuracy,
                           nullptr)
                     : ZKMasterSlaveNodes::calculate_master_node_coefficients_2D(interpolation, X, Y, nn, x, y, coeffs,
                                                                                1, 0.0, tol, accuracy);
          // The point's bit stays clear here, so a later element can still claim it.
          if (inside == 0) continue;
          calculate_subpoint_data_2(K, *loads, t, c, xi, eta, zeta, values, corners.data());
          visit(coeffs, values, x, y, z);
          result = 1;
          // Marked after the visit, so that a point counts as used once its load has been added.
          set_bit_wide(*map, n);
        }
  }
  return result;
}

// Spreads the sub-point loads over the element's nodes with the coefficients that
// visit_mnode_subpoints hands to the lambda. The member local decides whether the local or the
// global vector receives them.
int ZKElementBodyLoad::add_element_mnode_body_load_to_rhs_bcs(ZKElementType* type, ZKElement* element,
                                                              RCV& local_vector, RCV& global_vector, double factor,
                                                              int, int) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  // The plain form: nothing here (the element integrates the value vector).
  if (mnode_ids.IsEmpty() || mnode_loads.IsEmpty()) return 0;
  // The lists are checked before an element without nodes applies nothing.
  const int nn = element->incidences.GetSize();
  const int D = model->get_dimension();
  // Assumes equally long blocks of rows per node: 24 rows and 8 nodes give blocks of 3. The test
  // on nn prevents a division by zero.
  const int bL = nn > 0 ? local_vector.rows() / nn : 0, bG = nn > 0 ? global_vector.rows() / nn : 0;
  RCV& target = local != 0 ? local_vector : global_vector;
  const int block = local != 0 ? bL : bG;
  auto add = [&](const RCV& coeffs, const AB_UM<double, double>& values, double x, double y, double z) {
    // The load can vary linearly in space; s is that function at the sub-point's global position.
    double s = constant + coeff_x * x + coeff_y * y;
    if (D == 3) s += coeff_z * z;
    for (int j = 1; j <= nn && j <= coeffs.rows(); ++j) {
      const unsigned key = type != nullptr ? ZKElementGroup::element_dofs_key(
                                                 type, j, j <= element->local_dofs().GetSize() ? element->local_dofs()(j) : 0u)
                                           : mnode_dofs_mask;
      int l = 1;
      for (int k = 1; k <= key_length(key); ++k) {
        if (is_set_bit(key, k) == 0 || is_set_bit(mnode_dofs_mask, k) == 0) continue;
        // Rows follow the bit position and are not packed: with blocks of 3, variable 1 of node 2
        // goes to row 4.
        const int entry = (j - 1) * block + k;
        if (l <= values.GetSize() && k <= block && entry <= target.rows())
          target(entry) += coeffs(j) * mnode_coeff * factor * s * values(l);
        ++l;
      }
    }
  };
  return visit_mnode_subpoints(type, element, "ElemBodyLoadMNodeDofsMap_", *this, add);
}
