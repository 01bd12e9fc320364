// The solid shells' results at the nodes: the least-squares projection of any
// integration-point item onto the element nodes (lumped or consistent, on the corners when
// the points are too few for all nodes), and the nine shell resultants integrated through
// the thickness at the in-plane nodes, given to both nodes of each pair.
#include <cmath>

#include "ZKIsoShell_3DSupport.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKIdealisationParams.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKSpaceIntegration/ZKScratchObject.h"

using namespace zk_iso_shell_3d;

namespace {

// Corners of the mid-edge node of decorated-type bit (corners + e).
constexpr int kBrickEdges[8][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7}, {7, 8}, {8, 5}};
// Corner numbers count from 1, and row e belongs to bit 6 + e of the decorated type: bit 8 is row
// 2, the edge between corners 3 and 1. Just the edges of the two triangles are listed, none of
// those through the thickness.
constexpr int kWedgeEdges[6][2] = {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}};

// The value of item j of the source at its current location (integers as reals, other
// kinds 0).
double item_value(ZKDataAttr* source, int j) {
  // The item pointer belongs to the place last set with set_location, so the caller must locate
  // the point first. A null item counts as 0 in the fit.
  const void* value = source->item_ptr(j);
  if (value == nullptr) return 0.0;
  const int type = source->item_type(j);
  if (type == 5) return *static_cast<const double*>(value);
  if (type == 3) return *static_cast<const int*>(value);
  return 0.0;
}

// Counterpart of item_value: a real is stored as it is, an integer goes through zkreal_to_zkint,
// and a null item or another kind leaves the target untouched.
void store_item(ZKDataAttr* target, int j, double x) {
  void* item = target->item_ptr(j);
  if (item == nullptr) return;
  if (target->item_type(j) == 5)
    *static_cast<double*>(item) = x;
  else if (target->item_type(j) == 3)
    *static_cast<int*>(item) = zkreal_to_zkint(x);
}

}  // namespace

// Solves (sum of W h hT) x = sum of W h value over the integration points, where h are the shape
// functions and W the volume weight. Each item is one column of the right side, so a single matrix
// serves them all.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::calculate_element_smooth(int group_index, int element_index,
                                                                                ZKDataAttr* source,
                                                                                ZKDataAttr* target) {
  ZKFEModel* model = zk_iso::current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  constexpr int corners = brick ? 8 : 6;
  constexpr unsigned corner_mask = brick ? 255u : 63u;
  constexpr int edges = brick ? 8 : 6;
  const int(*edge)[2] = brick ? kBrickEdges : kWedgeEdges;
  // 18 is the most the write-back below can address: 8 corners, 8 mid-edge nodes and 2 face
  // centres.
  int g_nodes = number_of_nodes < 18 ? number_of_nodes : 18;
  // Mode 0 solves the full matrix, mode 1 divides by its row sums. The recovery flag counts just
  // for corner-only elements, since quadratic shape functions can have zero or negative integrals
  // at corners, which spoils the division.
  int mode = corners < g_nodes ? 0 : (element->stress_recovery_flag() == 1 ? 1 : 0);
  ZKLayeredShellGeometry& g = checked_geometry(model, group);
  const int layers = g.number_of_solid_layers() + g.number_of_rfc_layers();
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  const unsigned own = Interp::get_decorated_type();
  const int P = Integ::number_of_integ_points;
  const int Q = layers * P;
  Derivatives sd(*this);
  bool corners_only = false;
  // Q points give a matrix of rank Q at most, so too few of them cannot fix all nodes. With 4
  // in-plane points and 3 layers, Q = 12: a 16-node brick is then fitted on its 8 corners. With
  // one layer Q = 4, which an 8-node brick survives by lumping, while one with more nodes raises
  // 303.
  if (Q < g_nodes && own != 0) {
    if (Q < corners) {
      if (g_nodes != corners) throw_zk(ZKException, 303, "0");
      mode = 1;
    } else {
      corners_only = true;
      g_nodes = corners;
      sd.set_decorated_type(corner_mask);
      sd.set_number_of_interp_functions(corners);
    }
  }
  // The node set has to be chosen before this call, which sets up the thread's scratch objects
  // from sd.
  sd.set_ZKSpaceDerivatives(heap);
  // The corner set-up went into the heap the whole thread uses, so the full element's set-up is
  // run again before leaving.
  auto restore = [&]() {
    if (!corners_only) return;
    Derivatives back(*this);
    back.set_ZKSpaceDerivatives(heap);
  };
  AB_UM<int, int> ids;
  ids.SetSize(3, -1);
  ids(1) = group_index, ids(2) = element_index;
  bool any_data = false;
  // Looks for the first point that holds data (status 2), because the number of items is read at
  // that place. Status 1 moves on to the next point; any other status is an error.
  for (int p = 1; p <= Q; ++p) {
    ids(3) = p;
    unsigned depth = 0;
    const unsigned status = source->set_location(ids, depth);
    if (status == 2) {
      any_data = true;
      break;
    }
    if (status != 1) throw_zk(ZKException, 303, "0");
  }
  const int items = any_data ? source->number_of_items() : 0;
  if (!any_data || items < 1) {
    restore();
    throw_zk(ZKException, 303, "0");
  }
  RMO X(3, g_nodes), lhs(g_nodes, g_nodes), rhs(g_nodes, items);
  RCVO h0(9);
  RMO dh0(9, 2);
  lhs.zero();
  rhs.zero();
  RM none;
  this->calculate_elem_local_coords_and_transf_matrices(element, g_nodes, X, none, none);
  RMO& rcoord = *zk_scratch_object<RMO>(heap, sd.rcoord_index, "RCoord");
  RCVO& weights = *zk_scratch_object<RCVO>(heap, sd.weight_factor_index, "WeightFactor");
  const double g_size = model->get_negligible_absolute_size_error(0.0);
  double volume = 0.0;
  int counted = 0, j = 0;
  for (int i = 1; i <= sd.number_of_integ_points; ++i) {
    // First pass without a depth: the in-plane functions give the reference thickness, which the
    // layer's position t and weight w need. The second pass below repeats the evaluation at t.
    sd.calculate_h(heap, rcoord, i, h0, nullptr, nullptr);
    sd.calculate_deriv_h(heap, h0, dh0, nullptr, nullptr);
    const double c = reference_thickness(model, g, element, h0);
    for (int k = 1; k <= layers; ++k) {
      ++j;
      double t = 0.0, w = 0.0;
      g.get_layer_thick_and_pos(c, k, t, w);
      // The rfc layers follow the solid ones and are numbered from 1 again: with 3 solid layers, k
      // = 5 asks for factor 2.
      if (k > g.number_of_solid_layers()) w *= g.reduction_factor(k - g.number_of_solid_layers(), element, &h0);
      sd.calculate_h(heap, rcoord, i, h0, &t, nullptr);
      sd.calculate_deriv_h(heap, h0, dh0, &t, nullptr);
      sd.calculate_space_derivatives(heap, X);
      zk_jacobian::check_cube(model, this, group, element, sd.det_jacobian, g_size);
      const double W = weights(i) * sd.det_jacobian * w;
      // Added before the data test, so a point without results still counts in the element's
      // volume.
      volume += W;
      // Points are numbered layer by layer within each in-plane point, j = (i - 1) * layers + k;
      // the source must use the same numbering.
      ids(3) = j;
      unsigned depth = 0;
      if (source->set_location(ids, depth) != 2) continue;
      ++counted;
      RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
      for (int a = 1; a <= g_nodes; ++a) {
        const double R = W * h(a);
        for (int it = 1; it <= items; ++it) rhs(a, it) += R * item_value(source, it);
        // The shape functions sum to 1, so adding R alone to the diagonal equals summing the whole
        // row of the consistent matrix.
        if (mode == 1)
          lhs(a, a) += R;
        else
          for (int l = 1; l <= g_nodes; ++l) lhs(l, a) += R * h(l);
      }
    }
  }
  if (mode == 0) {
    // The full solve wants at least two thirds as many points with data as nodes: for 8 nodes, 5
    // points give 7.5 and fall back to the nearest point, 6 give 9 and go on.
    if (1.5 * counted < g_nodes) {
      restore();
      calculate_element_smooth_nearest_ip(group_index, element_index, source, target);
      return;
    }
    solve_symmetric_matrix_eqns(lhs, rhs);
  } else {
    // Each node gets a weighted mean: weights 1 and 3 with values 10 and 20 give 70 / 4 = 17.5. A
    // zero diagonal is left undivided.
    for (int a = 1; a <= g_nodes; ++a)
      if (lhs(a, a) != 0.0)
        for (int it = 1; it <= items; ++it) rhs(a, it) /= lhs(a, a);
  }
  restore();
  element->set_volume(volume);
  // From here the third id is a node of the target, no longer a point of the source.
  auto write = [&](int node, auto value_of) {
    ids(3) = node;
    unsigned depth = 0;
    target->set_location(ids, depth);
    for (int it = 1; it <= items; ++it) store_item(target, it, value_of(it));
  };
  for (int a = 1; a <= g_nodes; ++a) write(a, [&](int it) { return rhs(a, it); });
  if (!corners_only) return;
  // The further nodes from the corners: a mid-edge node the mean of its edge's corners,
  // a face centre the mean of its face's corners.
  int next = corners;
  // Nodes present are numbered without gaps in bit order. In a brick with bits 8 and 10 set, node
  // 9 is the mean of corners 1 and 2, node 10 that of corners 3 and 4.
  for (int e = 0; e < edges; ++e) {
    if (((own >> (corners + e)) & 1u) == 0) continue;
    const int a = edge[e][0], b = edge[e][1];
    write(++next, [&](int it) { return 0.5 * (rhs(a, it) + rhs(b, it)); });
  }
  if constexpr (brick) {
    for (int f = 0; f < 2; ++f) {
      if (((own >> (16 + f)) & 1u) == 0) continue;
      const int first = f == 0 ? 1 : 5;
      write(++next, [&](int it) {
        return 0.25 * (rhs(first, it) + rhs(first + 1, it) + rhs(first + 2, it) + rhs(first + 3, it));
      });
    }
  }
}

// Takes the stresses straight from the element state, not from the source argument, and fits the
// resultants with the in-plane functions, one unknown per node pair. Returns 0 with the target
// unwritten when too few points contribute, otherwise 1.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
int ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::calculate_element_intergrate_smooth(int group_index,
                                                                                          int element_index,
                                                                                          ZKDataAttr*,
                                                                                          ZKDataAttr* target) {
  ZKFEModel* model = zk_iso::current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  ZKLayeredShellGeometry& g = checked_geometry(model, group);
  const int layers = g.number_of_solid_layers() + g.number_of_rfc_layers();
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  Derivatives sd(*this);
  sd.set_ZKSpaceDerivatives(heap);
  const int N = number_of_nodes, pairs = N / 2;
  const unsigned t_mask = Interp::get_decorated_type();
  RMO X(3, N), lhs(pairs, pairs), rhs(pairs, 9);
  RCVO h0(9);
  RMO dh0(9, 2);
  RCVO sigma(6);
  lhs.zero();
  rhs.zero();
  RM none;
  this->calculate_elem_local_coords_and_transf_matrices(element, N, X, none, none);
  RMO& rcoord = *zk_scratch_object<RMO>(heap, sd.rcoord_index, "RCoord");
  RCVO& weights = *zk_scratch_object<RCVO>(heap, sd.weight_factor_index, "WeightFactor");
  ZKElementState* state = dynamic_cast<ZKElementState*>(element->element_state());
  const double g_size = model->get_negligible_absolute_size_error(0.0);
  double volume = 0.0;
  int contributed = 0, j = 0;
  for (int i = 1; i <= sd.number_of_integ_points; ++i) {
    sd.calculate_h(heap, rcoord, i, h0, nullptr, nullptr);
    sd.calculate_deriv_h(heap, h0, dh0, nullptr, nullptr);
    // Interpolated vector from bottom to top node; its length is the actual thickness at this
    // in-plane point. Pairs whose bottom node is beyond N are left out.
    double v[3] = {0.0, 0.0, 0.0};
    for (int b = 1; b <= pairs && b <= 9; ++b) {
      int top = 0, bottom = 0;
      node_pair(Shape, t_mask, b, top, bottom);
      if (bottom > N) continue;
      for (int c = 1; c <= 3; ++c) v[c - 1] += h0(b) * (X(c, top) - X(c, bottom));
    }
    const double thickness = zk_ideal::norm3(v);
    const double c = reference_thickness(model, g, element, h0);
    for (int k = 1; k <= layers; ++k) {
      ++j;
      double t = 0.0, w = 0.0;
      g.get_layer_thick_and_pos(c, k, t, w);
      if (k > g.number_of_solid_layers()) w *= g.reduction_factor(k - g.number_of_solid_layers(), element, &h0);
      sd.calculate_h(heap, rcoord, i, h0, &t, nullptr);
      sd.calculate_deriv_h(heap, h0, dh0, &t, nullptr);
      sd.calculate_space_derivatives(heap, X);
      zk_jacobian::check_cube(model, this, group, element, sd.det_jacobian, g_size);
      const double W = weights(i) * sd.det_jacobian * w;
      volume += W;
      int id = 0;
      get_mater_ip_prop_id(j, group, element, id);
      ZKMaterial* material = id > 0 ? model->get_material_ptr(id) : nullptr;
      // A point without material or state adds to the volume but not to the fit; with no state at
      // all, the method ends up returning 0.
      if (material == nullptr || state == nullptr) continue;
      sigma.zero();
      if (state->get_element_sigma(*material, j, sigma, ZKStressIdealisationParams::THREE_D) == 0) continue;
      ++contributed;
      // t is the natural coordinate, so t = 0.5 in a thickness of 0.2 lies 0.05 from the middle.
      const double z = t * thickness / 2.0;
      for (int a = 1; a <= pairs && a <= 9; ++a) {
        // The left side carries R and the right side thickness * R, so the solution is thickness
        // times the mean stress: a constant 50 over 0.2 gives 10.
        const double R = W * h0(a), hR = thickness * R;
        rhs(a, 1) += hR * sigma(1);
        rhs(a, 2) += hR * sigma(2);
        rhs(a, 3) += hR * sigma(3);
        // The shear components change places here: items 4, 5 and 6 take stresses 6, 4 and 5.
        rhs(a, 4) += hR * sigma(6);
        rhs(a, 5) += hR * sigma(4);
        rhs(a, 6) += hR * sigma(5);
        rhs(a, 7) += hR * sigma(1) * z;
        // Moments are stress times z; items 8 and 9 are subtracted, so their sign is opposite to
        // that of item 7.
        rhs(a, 8) -= hR * sigma(2) * z;
        rhs(a, 9) -= hR * sigma(4) * z;
        for (int l = 1; l <= pairs && l <= 9; ++l) lhs(l, a) += R * h0(l);
      }
    }
  }
  // Fewer contributing points than unknowns would leave the matrix singular.
  if (contributed < pairs) return 0;
  solve_symmetric_matrix_eqns(lhs, rhs);
  element->set_volume(volume);
  AB_UM<int, int> ids;
  ids.SetSize(3, -1);
  ids(1) = group_index, ids(2) = element_index;
  for (int a = 1; a <= pairs; ++a) {
    int top = 0, bottom = 0;
    node_pair(Shape, t_mask, a, top, bottom);
    // The resultants belong to the pair, so both of its nodes receive the same nine values.
    for (int node : {top, bottom}) {
      if (node > N) continue;
      ids(3) = node;
      unsigned depth = 0;
      target->set_location(ids, depth);
      for (int it = 1; it <= 9; ++it) store_item(target, it, rhs(a, it));
    }
  }
  return 1;
}

// The bodies live in this source, so each instance used elsewhere has to be instantiated here or
// the link fails.
#define ZK_ISO_SHELL_3D_RESULTS(K, M, N, S)                                                                         \
  template void ZKIsoShell_3D<ZKSpaceInterpolation<K>, ZKSpaceIntegration<M>, BRICK, N, S>::calculate_element_smooth( \
      int, int, ZKDataAttr*, ZKDataAttr*);                                                                           \
  template int                                                                                                        \
  ZKIsoShell_3D<ZKSpaceInterpolation<K>, ZKSpaceIntegration<M>, BRICK, N, S>::calculate_element_intergrate_smooth(   \
      int, int, ZKDataAttr*, ZKDataAttr*);
ZK_ISO_SHELL_3D_INSTANCES(ZK_ISO_SHELL_3D_RESULTS)
#undef ZK_ISO_SHELL_3D_RESULTS
