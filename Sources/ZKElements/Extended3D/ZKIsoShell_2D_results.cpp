// Results of the layered shell: integration-point data carried to the nodes (lumped), the
// force and moment resultants at the nodes (consistent projection of the layer stresses),
// the coordinates of the layer points and the characteristic size at a point.
#include <algorithm>
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElements/ZKIsoShell_2D.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKIsoShell_2D_inline.h"
#include "ZKJacobianCheck.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKSpaceIntegration/ZKScratchObject.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

using namespace zk_shell2d;

namespace {

// Treats both signs alike: 2.5 becomes 3 and -2.5 becomes -3, where floor(x + 0.5) alone would
// give -2. Used when a smoothed value goes into an integer item.
double round_half_away(double x) { return x < 0.0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5); }

}  // namespace

// The per-call set-up of the two smoothing forms: frames, coordinates, thickness and the
// in-plane rule of the calling thread.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
static void prepare_smoothing(ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>& type, ZKFEModel*,
                              ZKElementGroup* group, ZKElement* element, ZKLayeredShellGeometry* g,
                              ZKGroupTmpHeap& heap, Interp& interpolation) {
  // The results stay behind in the thread's slots, where the two callers pick up the thickness and
  // the normals under the same names. The heap passed in must therefore be the calling thread's
  // own.
  constexpr int N = Nodes;
  RMO *V1t = nullptr, *V2t = nullptr;
  const bool from_scratch = type.frames_at_t(element, V1t, V2t);
  type.set_finite_element(group, 0x80u, 0);
  RMO& X = type.template slot<RMO>(heap, ELEMENT_COORDS, 3, N);
  RMO& T = type.template slot<RMO>(heap, COORDS_TRANSF, 3, 3);
  RCVO& thickness = type.template slot<RCVO>(heap, THICK_SIZE, N, 1);
  RMO& VNt = type.template slot<RMO>(heap, VN_T, N, 3);
  type.calculate_elem_local_coords_and_transf_matrices(element, N, X, T, T);
  type.calculate_a_value(g->thickness_eqn.GetString(), X, thickness);
  // The three null pointers leave out the second set of directors, because smoothing needs just
  // the normals that enter the Jacobian.
  type.calculate_v1_v2(from_scratch ? 1 : 0, &interpolation, X, g, type.template slot<RMO>(heap, H_VALUE_AT_NODE, N, 2),
                       type.template slot<RRVO>(heap, R_VALUE_AT_NODE, 1, 2), N, element, nullptr, *V1t, *V2t, VNt,
                       nullptr, nullptr, nullptr);
  // Called for its side effect: calculate_element_smooth reads the count from
  // number_of_integ_points right after this set-up.
  type.get_total_number_of_integ_points(group, element);
}

// Each node receives the weighted mean of the point values, with the weight h(j) times the point's
// volume. Points with values 10 and 20 and weights 3 and 1 give (30 + 20) / 4 = 12.5. No system of
// equations is solved, so constant data come back unchanged and one point with data is enough.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::calculate_element_smooth(int group_index, int element_index,
                                                                                 ZKDataAttr* ip_data,
                                                                                 ZKDataAttr* node_data) {
  ZKFEModel* model = zk_ideal::current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  ZKLayeredShellGeometry* g = shell_geometry(model, group, element->label(model, group));
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  constexpr int N = Nodes;
  Interp interpolation(*this);
  prepare_smoothing(*this, model, group, element, g, heap, interpolation);
  const int total = ZKElementType::number_of_integ_points;
  AB_UM<int, int> ip_key, node_key;
  ip_key.SetSize(3, -1);
  node_key.SetSize(3, -1);
  // Both keys consist of group, element and a third entry, which is the layer point for ip_data
  // and the node for node_data.
  ip_key(1) = node_key(1) = group_index;
  ip_key(2) = node_key(2) = element_index;
  int first = 0;
  // Looks for the first layer point that has data, status 2, and leaves ip_data placed there so
  // that the number of items can be read. Status 1 moves on to the next point and any other status
  // is an error.
  for (int P = 1; P <= total; ++P) {
    ip_key(3) = P;
    unsigned depth = 0;
    const unsigned status = ip_data->set_location(ip_key, depth);
    if (status == 2) {
      first = P;
      break;
    }
    if (status != 1) throw_zk(ZKException, 303, "0");
  }
  const int items = ip_data->number_of_items();
  if (first == 0 || items < 1) throw_zk(ZKException, 303, "0");
  // Just the diagonal of lhs is used in this form; the full matrix shares its slot with the
  // consistent projection.
  RMO& lhs = slot<RMO>(heap, SMOOTH_LHS, N, N);
  RMO& rhs = slot<RMO>(heap, SMOOTH_RHS, N, items);
  lhs.zero();
  rhs.zero();
  RMO& X = slot<RMO>(heap, ELEMENT_COORDS, 3, N);
  RCVO& thickness = slot<RCVO>(heap, THICK_SIZE, N, 1);
  RMO& VNt = slot<RMO>(heap, VN_T, N, 3);
  RMO& J = slot<RMO>(heap, JACOBIAN, 3, 3);
  RMO& Jinv = slot<RMO>(heap, INVERSE_JACOBIAN, 3, 3);
  (void)X;
  Integ integration(*this);
  RMO& rcoord = *zk_scratch_object<RMO>(heap, integration.rcoord_index, "RCoord");
  RCVO& weights = *zk_scratch_object<RCVO>(heap, integration.weight_factor_index, "WeightFactor");
  double volume = 0.0;
  LayerPoint p;
  for (int q = 1; q <= Integ::number_of_integ_points; ++q) {
    interpolation.calculate_h(heap, rcoord, q);
    interpolation.calculate_deriv_h(heap);
    RCVO& h = *zk_scratch_object<RCVO>(heap, interpolation.h_value_index, "hValue");
    RMO& dh = *zk_scratch_object<RMO>(heap, interpolation.dh_dr_value_index, "dh/drValue");
    const double t = calculate_thickness_at_ip(thickness, h);
    while (next_layer_point(q, *g, t, p)) {
      double det = 0.0;
      calculate_dxdr(N, element, p.zeta, thickness, h, dh, VNt, J, Jinv, det);
      zk_jacobian::check_cube(model, this, group, element, det);
      const double omega = det * weights(q) * p.weight * g->reduction_factor(p.rfc, element, &h);
      // The volume counts every layer point, also those without data, which are skipped just below
      // and leave no trace in the nodal means.
      volume += omega;
      ip_key(3) = p.P;
      unsigned depth = 0;
      if (ip_data->set_location(ip_key, depth) != 2) continue;
      for (int j = 1; j <= N; ++j) {
        const double c = h(j) * omega;
        for (int l = 1; l <= items; ++l) {
          // Kind 5 is read as double and kind 3 as int. A null item counts as zero but keeps its
          // weight, so it pulls the mean down; other kinds leave the right-hand side at zero.
          const void* value = ip_data->item_ptr(l);
          const int kind = ip_data->item_type(l);
          if (kind == 5)
            rhs(j, l) += c * (value != nullptr ? *static_cast<const double*>(value) : 0.0);
          else if (kind == 3)
            rhs(j, l) += c * (value != nullptr ? *static_cast<const int*>(value) : 0);
        }
        lhs(j, j) += c;
      }
    }
  }
  element->set_volume(volume);
  for (int j = 1; j <= N; ++j) {
    node_key(3) = j;
    unsigned depth = 0;
    node_data->set_location(node_key, depth);
    for (int l = 1; l <= items; ++l) {
      void* target = node_data->item_ptr(l);
      if (target == nullptr) continue;
      // A node that collected no weight gets zero instead of a division by zero.
      const double x = lhs(j, j) != 0.0 ? rhs(j, l) / lhs(j, j) : 0.0;
      if (node_data->item_type(l) == 5)
        *static_cast<double*>(target) = x;
      else if (node_data->item_type(l) == 3)
        *static_cast<int*>(target) = static_cast<int>(round_half_away(x));
    }
  }
}

// Fits nodal values to the layer stresses by least squares: lhs sums h(j) h(i) and rhs sums h(j)
// times the stress terms, both weighted by volume. The factor t in rhs turns stress into force per
// width. For a constant stress 10 and t = 0.2 over area A, the weights add up to 0.2 A and rhs to
// 0.2 x 10 x 0.2 A = 0.4 A, so the solution is 2 = 10 x 0.2. Returns 1 when nodal values were
// written, otherwise 0 with node_data untouched.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
int ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::calculate_element_intergrate_smooth(int group_index,
                                                                                          int element_index,
                                                                                          ZKDataAttr*,
                                                                                          ZKDataAttr* node_data) {
  ZKFEModel* model = zk_ideal::current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  ZKLayeredShellGeometry* g = shell_geometry(model, group, element->label(model, group));
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  constexpr int N = Nodes;
  Interp interpolation(*this);
  prepare_smoothing(*this, model, group, element, g, heap, interpolation);
  auto* state = dynamic_cast<ZKElementState*>(element->element_state());
  // Without a state there are no stresses to project, and the caller learns this from the 0.
  if (state == nullptr) return 0;
  RMO& lhs = slot<RMO>(heap, SMOOTH_LHS, N, N);
  RMO& rhs = slot<RMO>(heap, SMOOTH_RHS, N, 9);
  lhs.zero();
  rhs.zero();
  RCVO& thickness = slot<RCVO>(heap, THICK_SIZE, N, 1);
  RMO& VNt = slot<RMO>(heap, VN_T, N, 3);
  RMO& J = slot<RMO>(heap, JACOBIAN, 3, 3);
  RMO& Jinv = slot<RMO>(heap, INVERSE_JACOBIAN, 3, 3);
  Integ integration(*this);
  RMO& rcoord = *zk_scratch_object<RMO>(heap, integration.rcoord_index, "RCoord");
  RCVO& weights = *zk_scratch_object<RCVO>(heap, integration.weight_factor_index, "WeightFactor");
  RCV sigma(6);
  double volume = 0.0;
  int answered = 0;
  LayerPoint p;
  for (int q = 1; q <= Integ::number_of_integ_points; ++q) {
    interpolation.calculate_h(heap, rcoord, q);
    interpolation.calculate_deriv_h(heap);
    RCVO& h = *zk_scratch_object<RCVO>(heap, interpolation.h_value_index, "hValue");
    RMO& dh = *zk_scratch_object<RMO>(heap, interpolation.dh_dr_value_index, "dh/drValue");
    const double t = calculate_thickness_at_ip(thickness, h);
    while (next_layer_point(q, *g, t, p)) {
      double det = 0.0;
      calculate_dxdr(N, element, p.zeta, thickness, h, dh, VNt, J, Jinv, det);
      zk_jacobian::check_cube(model, this, group, element, det);
      const double omega = det * weights(q) * p.weight * g->reduction_factor(p.rfc, element, &h);
      volume += omega;
      int id = 0;
      get_mater_ip_prop_id(p.P, group, element, id);
      ZKMaterial* material = id > 0 ? model->get_material_ptr(id) : nullptr;
      // A point without a material or without a stress is missing from both lhs and rhs, so it
      // does not pull the fit towards zero. Its volume has already been counted.
      if (material == nullptr) continue;
      sigma.zero();
      if (state->get_element_sigma(*material, p.P, sigma, static_cast<ZKStressIdealisationParams::IdealParam>(4)) == 0)
        continue;
      ++answered;
      // Through-thickness integrals: the weight omega holds det J, whose thickness part is
      // t / 2 per unit of zeta; R carries one more t for the resultant per unit width.
      const double z = p.zeta * t / 2.0;
      for (int j = 1; j <= N; ++j) {
        const double c = omega * h(j);
        // Unlike the lumped form this fills whole rows, which couples the nodes and makes the
        // solve below necessary.
        for (int i = 1; i <= N; ++i) lhs(j, i) += c * h(i);
        double R[7];
        for (int k = 1; k <= 6; ++k) R[k] = t * sigma(k) * c;
        // The columns do not follow the stress order: stresses 4, 5 and 6 go to columns 5, 6 and
        // 4. Columns 7, 8 and 9 hold the moments of stresses 1, 2 and 4, the last two with
        // reversed sign. Readers of node_data depend on this order and these signs.
        rhs(j, 1) += R[1], rhs(j, 7) += R[1] * z;
        rhs(j, 2) += R[2], rhs(j, 8) -= R[2] * z;
        rhs(j, 3) += R[3];
        rhs(j, 5) += R[4], rhs(j, 9) -= R[4] * z;
        rhs(j, 6) += R[5];
        rhs(j, 4) += R[6];
      }
    }
  }
  // Each answering point adds a matrix of rank one to lhs, so with fewer than N of them the matrix
  // is singular and must not be solved. The stored volume also stays as it was.
  if (answered < N) return 0;
  // The solution replaces rhs, one row per node and one column per resultant, and is copied from
  // there to the nodes.
  solve_symmetric_matrix_eqns(lhs, rhs);
  element->set_volume(volume);
  AB_UM<int, int> node_key;
  node_key.SetSize(3, -1);
  node_key(1) = group_index;
  node_key(2) = element_index;
  for (int j = 1; j <= N; ++j) {
    node_key(3) = j;
    unsigned depth = 0;
    node_data->set_location(node_key, depth);
    for (int l = 1; l <= 9; ++l) {
      void* target = node_data->item_ptr(l);
      // Items that are missing or not of kind 5 are passed over, so a caller may provide fewer
      // than the nine resultants.
      if (target != nullptr && node_data->item_type(l) == 5) *static_cast<double*>(target) = rhs(j, l);
    }
  }
  return 1;
}

// Gives the position of each layer point for the node coordinates in nodal, which need not be the
// element's present ones. Column P of points belongs to layer point P, the numbering that states
// and materials use too.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::calculate_integ_point_coords(const RM& nodal,
                                                                                     AOp_UM<Op_UM<ZKObject*>>& heap,
                                                                                     RM& points, int setup,
                                                                                     ZKElement* element) {
  ZKFEModel* model = zk_ideal::current_model();
  // A missing element is reported and not thrown, and points is left unchanged.
  if (element == nullptr) {
    ZKFEModelExc* x = new_zk(ZKFEModelExc, 712, GetRuntimeClass()->m_lpszClassName, eltype_name);
    x->ReportError();
    x->Delete();
    return;
  }
  const int gi = static_cast<int>(element->element_id.group_id);
  ZKElementGroup* group = gi >= 1 && gi <= model->element_groups.GetSize() ? &model->element_groups(gi) : nullptr;
  ZKLayeredShellGeometry* g = shell_geometry(model, group, element->label(model, group));
  get_total_number_of_integ_points(group, element);
  constexpr int N = Nodes;
  Interp interpolation(*this);
  Integ integration(*this);
  // With setup zero the caller must already have placed the integration and interpolation data in
  // heap, because RCoord and the shape functions are taken from there.
  if (setup != 0) {
    integration.set_ZKSpaceIntegration(heap);
    interpolation.set_ZKSpaceInterpolation(heap);
  }
  const int L = layer_count(*g), n = Integ::number_of_integ_points;
  // Four in-plane points and three layers give 12 columns.
  if (points.rows() != 3 || points.columns() != n * L) points.resize(3, n * L);
  points.zero();
  RM X(3, N), v1(N, 3), v2(N, 3), vn(N, 3);
  RMO dh;
  dh.SetSize(N, 2);
  RRV r;
  for (int j = 1; j <= N && j <= nodal.columns(); ++j)
    for (int c = 1; c <= 3 && c <= nodal.rows(); ++c) X(c, j) = nodal(c, j);
  RCV thickness(N);
  calculate_a_value(g->thickness_eqn.GetString(), X, thickness);
  RMO *V1t = nullptr, *V2t = nullptr;
  // Even this query creates the director matrices in the element when there are none; a later call
  // of frames_at_t then finds them and returns false.
  const bool from_scratch = frames_at_t(element, V1t, V2t);
  calculate_v1_v2(from_scratch ? 1 : 0, &interpolation, X, g, dh, r, N, element, nullptr, *V1t, *V2t, vn, nullptr,
                  nullptr, nullptr);
  RMO& rcoord = *zk_scratch_object<RMO>(heap, integration.rcoord_index, "RCoord");
  LayerPoint p;
  for (int q = 1; q <= n; ++q) {
    interpolation.calculate_h(heap, rcoord, q);
    RCVO& h = *zk_scratch_object<RCVO>(heap, interpolation.h_value_index, "hValue");
    // x0 is the point on the midsurface and d the interpolated thickness times normal. Multiplying
    // at each node before interpolating lets thickness and normal both vary over the element.
    double x0[3] = {0, 0, 0}, d[3] = {0, 0, 0}, t = 0.0;
    for (int i = 1; i <= N; ++i) {
      t += h(i) * thickness(i);
      for (int c = 0; c < 3; ++c) x0[c] += h(i) * X(c + 1, i), d[c] += h(i) * thickness(i) * vn(i, c + 1);
    }
    // zeta runs from -1 at the bottom face over 0 on the midsurface to 1 at the top. With d = (0,
    // 0, 0.2), zeta = 0.5 puts the point 0.05 above x0.
    while (next_layer_point(q, *g, t, p))
      for (int c = 0; c < 3; ++c) points(c + 1, p.P) = x0[c] + 0.5 * p.zeta * d[c];
  }
}

// Measures the element along a direction given in element axes, using coordinates, axes and
// thickness that an earlier computation left in this thread's scratch. That computation must have
// been for the same element, since nothing here refills the slots; without coordinates the call
// throws.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
double ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::integ_point_size_basic(ZKElement* element, int,
                                                                                 const RCV& direction,
                                                                                 double limit) {
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  int at = -1;
  RMO* X = nullptr;
  get_object_ptr(heap, kScratchNames[ELEMENT_COORDS], at, X, hints[ELEMENT_COORDS], 0);
  if (X == nullptr) throw_zk(ZKException, 303, "element_coords_ptr!=NULL");
  RMO* T = nullptr;
  get_object_ptr(heap, kScratchNames[COORDS_TRANSF], at, T, hints[COORDS_TRANSF], 0);
  // A missing thickness is tolerated: the mean below stays zero and the shell is measured as a
  // bare surface.
  RCVO* thickness = nullptr;
  get_object_ptr(heap, kScratchNames[THICK_SIZE], at, thickness, hints[THICK_SIZE], 0);
  if (direction.rows() < X->rows()) return 1.0;
  constexpr double tiny = 2.220446049250313e-13;
  double d[3] = {direction(1), direction(2), direction.rows() >= 3 ? direction(3) : 0.0};
  double l = zk_ideal::norm3(d);
  if (l > tiny)
    for (double& v : d) v /= l;
  // The share of the direction along the third element axis has to be taken now, because d is
  // turned into global axes next. It later decides how much of the thickness counts.
  const double c = d[2];
  if (T != nullptr) {
    double gd[3];
    for (int r = 0; r < 3; ++r) gd[r] = (*T)(r + 1, 1) * d[0] + (*T)(r + 1, 2) * d[1] + (*T)(r + 1, 3) * d[2];
    l = zk_ideal::norm3(gd);
    for (int r = 0; r < 3; ++r) d[r] = l > tiny ? gd[r] / l : gd[r];
  }
  ZKFEModel* model = FE_Model_Ptr.get();
  const int gi = static_cast<int>(element->element_id.group_id);
  ZKElementGroup* group =
      model != nullptr && gi >= 1 && gi <= model->element_groups.GetSize() ? &model->element_groups(gi) : nullptr;
  const int n = std::min(X->columns(), Nodes);
  double tm = 0.0;
  if (find_shell_geometry(model, group) != nullptr && thickness != nullptr && n > 0) {
    for (int i = 1; i <= n && i <= thickness->rows(); ++i) tm += (*thickness)(i);
    tm /= n;
  }
  double u = gamma_ref;
  if constexpr (Shape == 11 || Shape == 3) {
    double a1[3], a2[3];
    // a1 runs from the middle of side 1-4 to the middle of side 2-3, and a2 from side 1-2 to side
    // 3-4. r1 and r2 are the absolute cosines between them and the direction.
    for (int r = 0; r < 3; ++r) {
      a1[r] = 0.5 * (((*X)(r + 1, 2) + (*X)(r + 1, 3)) - ((*X)(r + 1, 1) + (*X)(r + 1, 4)));
      a2[r] = 0.5 * (((*X)(r + 1, 3) + (*X)(r + 1, 4)) - ((*X)(r + 1, 1) + (*X)(r + 1, 2)));
    }
    const double p1 = std::fabs(d[0] * a1[0] + d[1] * a1[1] + d[2] * a1[2]);
    const double p2 = std::fabs(d[0] * a2[0] + d[1] * a2[1] + d[2] * a2[2]);
    const double n1 = zk_ideal::norm3(a1), n2 = zk_ideal::norm3(a2);
    const double r1 = n1 > 0.0 ? p1 / n1 : 0.0, r2 = n2 > 0.0 ? p2 / n2 : 0.0;
    // The factor grows from gamma_ref along one of the midlines of a rectangle to gamma_ref times
    // gamma_coeff halfway between them. With gamma_ref = 1 and gamma_coeff = 1.5, a ratio of 0.5
    // gives 1.25. A direction normal to the surface has p1 and p2 near zero, so neither branch
    // divides and gamma_ref remains.
    if (r1 > r2 && p1 > tiny)
      u = gamma_ref * (1.0 + (gamma_coeff - 1.0) * r2 / r1);
    else if (r2 >= r1 && p2 > tiny)
      u = gamma_ref * (1.0 + (gamma_coeff - 1.0) * r1 / r2);
  }
  double lo = 0.0, hi = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double x = d[0] * (*X)(1, i) + d[1] * (*X)(2, i) + d[2] * (*X)(3, i);
    // Each node stands for two points, half the mean thickness below and above it. Along the
    // normal of a flat shell the extent is the thickness; within its plane c is 0 and just the
    // node positions count.
    const double a = x - 0.5 * tm * c, b = x + 0.5 * tm * c;
    // The first node sets both bounds, since starting from 0 would stretch the extent to the
    // origin.
    if (i == 1) lo = std::min(a, b), hi = std::max(a, b);
    lo = std::min({lo, a, b});
    hi = std::max({hi, a, b});
  }
  const double extent = hi - lo;
  // A limit of zero or less means no limit. The factor is applied after the cut, so extent 4,
  // limit 3 and u = 1.5 give 4.5.
  return (limit > 0.0 && limit <= extent ? limit : extent) * u;
}

// The size without a direction: the larger of the mean thickness and the greatest distance between
// two nodes. A 4 by 3 rectangle 0.2 thick gives its diagonal, 5. It depends on the same scratch of
// the calling thread as integ_point_size_basic.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
double ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::integ_point_max_size(ZKElement* element, int,
                                                                               double limit) {
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  int at = -1;
  RMO* X = nullptr;
  get_object_ptr(heap, kScratchNames[ELEMENT_COORDS], at, X, hints[ELEMENT_COORDS], 0);
  if (X == nullptr) throw_zk(ZKException, 303, "element_coords_ptr!=NULL");
  RCVO* thickness = nullptr;
  get_object_ptr(heap, kScratchNames[THICK_SIZE], at, thickness, hints[THICK_SIZE], 0);
  ZKFEModel* model = FE_Model_Ptr.get();
  const int gi = static_cast<int>(element->element_id.group_id);
  ZKElementGroup* group =
      model != nullptr && gi >= 1 && gi <= model->element_groups.GetSize() ? &model->element_groups(gi) : nullptr;
  const int n = std::min(X->columns(), Nodes);
  double tm = 0.0, largest = 0.0;
  if (find_shell_geometry(model, group) != nullptr && thickness != nullptr && n > 0) {
    for (int i = 1; i <= n && i <= thickness->rows(); ++i) tm += (*thickness)(i);
    tm /= n;
  }
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      double s = 0.0;
      for (int c = 1; c <= 3; ++c) s += ((*X)(c, i) - (*X)(c, j)) * ((*X)(c, i) - (*X)(c, j));
      largest = std::max(largest, std::sqrt(s));
    }
  const double c = std::max(tm, largest);
  // Here too the limit cuts the length before the larger of the two factors is applied, so the
  // result can exceed it.
  return std::max(gamma_coeff, gamma_ref) * (limit > 0.0 ? std::min(c, limit) : c);
}

ZK_ISO_SHELL_2D_INSTANCES(ZK_ISO_SHELL_2D_INSTANTIATE)
