// The degenerated layered shell: boundary loads on its faces and edges, the smoothing of
// integration-point data and of the shell resultants to its nodes, the sizes of its
// integration points and their coordinates.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKAhmadElement/ZKAhmadElement.h"
#include "ZKAhmadElement/ZKAhmadKernels.h"
#include "ZKAhmadElementScratch.h"
#include "ZKCrackBandDirection.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoElement/ZKIsoElementImpl.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"

using namespace zk_ahmad_scratch;

namespace {

// Face A of the element: corners and mid-edge nodes; face B likewise.
constexpr int kFaceCorners[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
constexpr int kFaceMidEdges[2][4] = {{9, 10, 11, 12}, {13, 14, 15, 16}};

// A point's volume weight below the cube of the negligible size: message 311, raised, or
// only reported when the element type ignores it.
void check_volume_weight(double dV, double tiny, unsigned flags, const CString& label) {
  if (!(dV < tiny * tiny * tiny)) return;
  const CString value = zkreal_to_zkstring(dV, 0, 0);
  if ((flags & ZK_IGNORE_NEGATIVE_JACOBIAN) == 0) throw_zk(ZKFEModelExc, 311, value, label);
  ZKFEModelExc* x = new_zk(ZKFEModelExc, 311, value, label);
  x->ReportError();
  x->Delete();
}

// Item l of the data at its current location as a real (integer items converted).
double real_item(ZKDataAttr& data, int l) {
  const void* value = data.item_ptr(l);
  if (value == nullptr) return 0.0;
  const int type = data.item_type(l);
  if (type == 5) return *static_cast<const double*>(value);
  if (type == 3) return *static_cast<const int*>(value);
  return 0.0;
}

// Writes the values at element node `node`: real items as they are, integer items rounded.
void store_items(ZKDataAttr& target, int group, int element, int node, int items,
                 const std::function<double(int)>& value_of) {
  AB_UM<int, int> ids;
  ids.SetSize(3, -1);
  ids(1) = group, ids(2) = element, ids(3) = node;
  unsigned depth = 0;
  if (target.set_location(ids, depth) != ZK_DATA_FOUND) return;
  for (int l = 1; l <= items; ++l) {
    void* item = target.item_ptr(l);
    if (item == nullptr) continue;
    const double x = value_of(l);
    if (target.item_type(l) == 5)
      *static_cast<double*>(item) = x;
    else if (target.item_type(l) == 3)
      *static_cast<int*>(item) = zkreal_to_zkint(x);
  }
}

// The face centres of a nine-node element take the serendipity value at the centre of
// their face: half the mid-edge values less a quarter of the corner values.
void store_face_centres(ZKDataAttr& target, int group, int element, int nodes, int items,
                        const std::function<double(int, int)>& value_at) {
  for (int f = 0; f < 2 && 17 + f <= nodes; ++f)
    store_items(target, group, element, 17 + f, items, [&](int l) {
      double v = 0.0;
      for (int k = 0; k < 4; ++k) v += 0.5 * value_at(kFaceMidEdges[f][k], l) - 0.25 * value_at(kFaceCorners[f][k], l);
      return v;
    });
}

// The in-plane functions of the nodal fits: with the 3 x 3 rule the eight serendipity
// functions of shell nodes 1-8 (shape column k); the four points of the 2 x 2 rule cannot
// fix eight, so there the four bilinear functions of the corner shell nodes 1, 3, 5, 7.
// phi[s] is the function of shell node s (0 for a mid-edge node with the 2 x 2 rule).
void fit_functions(int a, double xi, double eta, const double* shape, double phi[9]) {
  static constexpr double kXi[9] = {0, -1, 0, 1, 1, 1, 0, -1, -1}, kEta[9] = {0, -1, -1, -1, 0, 1, 1, 1, 0};
  for (int s = 1; s <= 8; ++s)
    phi[s] = a >= 3 ? shape[3 * (s - 1)] : s % 2 == 1 ? 0.25 * (1.0 + xi * kXi[s]) * (1.0 + eta * kEta[s]) : 0.0;
}

// The value at shell node s of a field known at the fitted shell nodes: a mid-edge node
// of the 2 x 2 fit takes the mean of its edge's corners.
double shell_node_value(int a, int s, const std::function<double(int)>& fitted) {
  if (a >= 3 || s % 2 == 1) return fitted(s);
  return 0.5 * (fitted(s - 1) + fitted(s == 8 ? 1 : s + 1));
}

// The element frame both smoothing runs start from: the element's coordinates and
// directors, the layer thicknesses at the nodes, the Gauss rule of the in-plane
// integration (a points) and the user reference vector switch of the geometry.
struct ResultFrame {
  RMO& X;
  RMO& R;
  RMO& frames;
  RMO& work;
  RMO& shape;
  RMO& pos;
  RMO& weights;
  double thick[9];
  int use_ref;
};

template <class Element>
ResultFrame result_frame(Element& e, int a, ZKGroupTmpHeap& heap, ZKElement* element, ZKLayeredShellGeometry* g,
                         int n) {
  using Hint = typename Element::Hint;
  RMO* coords =
      existing_scratch<RMO>(heap, e.hints[Element::ELEMENT_COORDS], ZK_AHMAD_SCRATCH_NAMES[Element::ELEMENT_COORDS]);
  if (coords == nullptr) throw_zk(ZKException, 303, "element_coords_ptr!=NULL");
  auto M = [&](Hint h, int r, int cl) -> RMO& {
    return scratch<RMO>(heap, e.hints[h], ZK_AHMAD_SCRATCH_NAMES[h], r, cl);
  };
  ResultFrame f{M(Element::COORD, 9, 8),
                M(Element::REF_COORD, 9, 8),
                M(Element::DICOS, 3, 27),
                M(Element::WORMX, 3, Element::kWork),
                M(Element::IP_SHAPE, 3, 9),
                M(Element::POSGP, 5, 1),
                M(Element::WEIGP, 5, 1),
                {},
                0};
  thread_local RCV thickness;
  if (thickness.rows() != 9) thickness.SetSize(9, 1);
  thread_local AO_RM<RM> local_to_global, global_to_local;
  e.calculate_elem_local_coords_and_transf_matrices(
      element, g, n, f.X, f.R, f.frames, f.work, thickness, M(Element::COORDS_TRANSF_L2G, 3, 3),
      M(Element::DOFS_N2L, 5, 5), M(Element::DOFS_N2G, 6, 5), M(Element::DOFS_L2N, 5, 5), M(Element::DOFS_G2N, 5, 6),
      local_to_global, global_to_local, *coords);
  for (int k = 1; k <= 9; ++k) f.thick[k - 1] = thickness(k);
  set_ahmad_gauss_points(a, &f.pos(1, 1), &f.weights(1, 1));
  int head = 0, tail = 0;
  AB_UM<double, double>* vector = nullptr;
  CString *xe = nullptr, *ye = nullptr, *ze = nullptr;
  f.use_ref = static_cast<int>(g->use_user_ref_v1(head, tail, vector, xe, ye, ze));
  return f;
}

}  // namespace

// ---- boundary loads ----

template <int Ideal, int A, int B, int V>
void ZKAhmadElement<Ideal, A, B, V>::add_element_boundary_load_to_rhs_bcs(ZKElementGroup* group, ZKElement* element,
                                                                          ZKGlobalVector* rhs, double factor, int a,
                                                                          int b) {
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  ZKFEModel* model = current_model();
  ZKGroupTmpHeap& heap = thread_heap();
  std::unique_ptr<ZKElementType> boundary_type;
  CString boundary_name;
  bool applied = false;
  // Element position p is brick node p; only the brick nodes 1-16 exist.
  const unsigned present = get_decorated_type(element);
  auto exists = [present](int brick) { return brick >= 1 && brick <= 32 && ((present >> (brick - 1)) & 1u) != 0; };
  try {
    for (int at = 0; at < list.GetSize();) {
      const int found = list.FindKindOfClassF(ZKElementBoundaryLoad::GetThisClass(), at + 1, 0, at + 1);
      if (found < 1) break;
      at = found;
      auto* load = static_cast<ZKElementBoundaryLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
      if (load->nodes_name.IsEmpty()) continue;
      const int nodes = element->incidences.GetSize();
      if (nodes > 32) throw_zk(ZKException, 303, "number_of_element_nodes<=8*sizeof(ZKInt)");
      unsigned mask = load->boundary_node_key;
      if (mask == 0) {
        int index = 0;
        auto* ids = dynamic_cast<AB_UM<int, int>*>(
            get_object_ptr(model->constraint_heap, load->nodes_name.GetString(), index, -1, 0));
        if (ids == nullptr || ids->GetSize() < 1) continue;
        for (int p = 1; p <= nodes; ++p) {
          const int ref = element->incidences(p).get_ref_id();
          for (int k = 1; k <= ids->GetSize(); ++k)
            if ((*ids)(k) == ref) mask |= 1u << (p - 1);
        }
        load->boundary_node_key = mask;
      }
      if (mask == 0) continue;
      const int kind = load->boundary_type != 0 ? load->boundary_type : 2;
      const zk_iso::BoundaryPart* parts = nullptr;
      const char* base = "";
      const int count = zk_iso::solid_boundary_parts(4, 0u, kind, parts, base);
      bool marks[32] = {};
      for (;;) {
        int part = -1;
        for (int f = 0; f < count && part < 0; ++f) {
          if (marks[f]) continue;
          bool all = true;
          for (int c : parts[f].corners)
            if (c > 0 && ((mask >> (c - 1)) & 1u) == 0) all = false;
          if (all) part = f;
        }
        if (part < 0) break;
        marks[part] = true;
        // The part's existing nodes, by brick number; loaded nodes outside the part.
        int E[9], n = 0;
        unsigned in_part = 0, used = 0;
        bool unloaded = false;
        for (int t = 0; t < 9; ++t) {
          const int node = parts[part].nodes[t];
          if (!exists(node) || node > nodes) continue;
          E[n++] = node;
          used |= 1u << t;
          in_part |= 1u << (node - 1);
          if (((mask >> (node - 1)) & 1u) == 0) unloaded = true;
        }
        if (n == 0 || unloaded) {
          if (load->multiple != 0) continue;
          break;
        }
        if ((mask & ~in_part) != 0 && load->multiple == 0)
          throw_zk(ZKFEModelExc, 342, element->label(model, group), load->label(model, nullptr),
                   std::to_string(mask).c_str());
        if (n == 1 || (kind == 2 && n == 2)) break;
        const CString name = CString(base) + std::to_string(n).c_str() + "_3D";
        if (boundary_type == nullptr || name != boundary_name) {
          boundary_type.reset(dynamic_cast<ZKElementType*>(
              ZKObject::create_object_of_kind(name.GetString(), ZKElementType::GetThisClass(), 1)));
          if (boundary_type == nullptr) throw_zk(ZKAllocExc, 401);
          boundary_name = name;
          CString stored = name;
          boundary_type->store_eltype_name(stored);
          boundary_type->linearity = ZK_ELTYPE_LINEAR;
        }
        // A degenerate element (collapsed corners) may leave too few distinct nodes.
        if (zk_face_load::distinct_nodes(element, E, n) < (kind == 2 ? 3 : 2)) {
          if (load->multiple != 0) continue;
          break;
        }
        ZKElement part_element;
        part_element.element_id = element->element_id;
        part_element.incidences.SetSize(n, -1);
        part_element.local_dofs().SetSize(n, -1);
        for (int k = 0; k < n; ++k) {
          part_element.incidences(k + 1) = element->incidences(E[k]);
          part_element.local_dofs()(k + 1) = E[k] <= element->local_dofs().GetSize() ? element->local_dofs()(E[k]) : 0u;
        }
        // A face element knows its nodes by their table positions (corners 1-4, mid-sides
        // 5-8), an edge element by their count.
        boundary_type->preset_finite_element(kind == 1 ? (1u << n) - 1u : used);
        // Every node of the face element carries the three translations (the larger of 7
        // and this type's mask of the node it stands for).
        for (int k = 1; k <= n && k <= boundary_type->node_dofs.GetSize(); ++k) {
          const unsigned own = E[k - 1] <= node_dofs.GetSize() ? node_dofs(E[k - 1]) : 7u;
          boundary_type->node_dofs(k) = std::max(7u, own);
          if (k <= boundary_type->node_local_dofs.GetSize()) boundary_type->node_local_dofs(k) = std::max(7u, own);
        }
        auto* body = new ZKElementBodyLoad;
        static_cast<ZKElementLoad&>(*body) = static_cast<const ZKElementLoad&>(*load);
        body->components = load->components;
        if (load->projection.GetSize() > 0) {
          const double projection = calculate_boundary_load_projection_coeff(&part_element, load);
          for (int k = 1; k <= body->components.GetSize(); ++k) body->components(k) *= projection;
        }
        Op_UM<ZKObject*>& entry = part_element.data_list().GetAtGrowF(1);
        entry = static_cast<ZKObject*>(body);
        boundary_type->set_finite_element(group, 0x200u, 1);
        load->calculate_tmp_ref_v1_vector(element, model, boundary_type->tmp_ref_v1_vector);
        ZKGeometry* geometry = model->get_geometry_ptr(static_cast<int>(group->geometry));
        const double t = geometry != nullptr ? geometry->get_thickness() : 1.0;
        boundary_type->add_element_load_to_rhs_bcs(1, group, &part_element, nullptr, factor / t, 0, 1, a, b);
        boundary_type->tmp_ref_v1_vector.RemoveAll();
        // The face element's loads (global, and those in its own axes turned back) at this
        // element's nodes of the face, three translations per node.
        RCVO* g_load = nullptr;
        RCVO* l_load = nullptr;
        RMO* turn = nullptr;
        int pos = -1;
        get_object_ptr(heap, "ElementLoad", pos, g_load, -1, 0);
        get_object_ptr(heap, "LocalElemForces", pos, l_load, -1, 0);
        get_object_ptr(heap, "DofsTransf", pos, turn, -1, 0);
        const int local_dofs = l_load != nullptr && n > 0 ? l_load->rows() / n : 0;
        RCVO part_load(3 * nodes);
        part_load.zero();
        for (int k = 0; k < n; ++k)
          for (int j = 1; j <= 3; ++j) {
            double v = g_load != nullptr && 3 * k + j <= g_load->rows() ? (*g_load)(3 * k + j) : 0.0;
            if (body->local != 0 && l_load != nullptr && turn != nullptr)
              for (int i = 1; i <= local_dofs && i <= turn->rows() && j <= turn->columns(); ++i)
                v += (*turn)(i, j) * (*l_load)(local_dofs * k + i);
            part_load(3 * (E[k] - 1) + j) += v;
          }
        const int gi = static_cast<int>(group->group_id), ei = element_index_of(group, element);
        if (rhs != nullptr)
          rhs->add_element_vector(gi, ei, part_load);
        else
          ZKGlobalVector().add_element_vector(model->global_external_loads, gi, ei, part_load);
        applied = true;
        if (load->multiple == 0) break;
      }
    }
  } catch (...) {
    zk_face_load::report_current_exception(this, element->label(model, group));
  }
  if (applied) set_finite_element(group, 0x200u, 1);
}

// ---- smoothing to the nodes ----

// The layer points of the element in the order of their numbers, each with its volume
// (checked, and added up in volume): visit(i, j, ip, zeta, dV) sees the shape functions of
// its in-plane point (i, j) in f.shape.
template <class Visit>
void for_each_layer_point(const ResultFrame& f, ZKLayeredShellGeometry& g, int A, int L, int n, int d, double tiny,
                          unsigned flags, const CString& label, double& volume, Visit&& visit) {
  SteelLayers steel(g);
  const zk_ahmad::AhmadLayers layers = shell_layers(g);
  for (int i = 1; i <= A; ++i)
    for (int j = 1; j <= A; ++j) {
      steel.scale(f.pos(i, 1), f.pos(j, 1), f.thick);
      calculate_ahmad_shape_functions(&f.shape(1, 1), f.pos(i, 1), f.pos(j, 1));
      for (int h = 1; h <= L; ++h) {
        const int ip = ((i - 1) * A + (j - 1)) * L + h;
        double zeta = 0.0, dz = 0.0;
        layers.layer(h, zeta, dz);
        double det_inverse = 0.0, det = 0.0;
        calculate_ahmad_jacobian(nullptr, &f.shape(1, 1), f.thick, 2, n, d, zeta, &f.X(1, 1), &f.R(1, 1), f.use_ref,
                                 &f.frames(1, 1), 9, nullptr, &f.work(1, 1), det_inverse, det, label.GetString());
        const double dV = det * f.weights(i, 1) * f.weights(j, 1) * dz;
        check_volume_weight(dV, tiny, flags, label);
        volume += dV;
        visit(i, j, h, ip, zeta, dV);
      }
    }
}

// Least squares over the sixteen face nodes: face node k of shell node s weighs
// N_s (1 + zeta) / 2 on face A and N_s (1 - zeta) / 2 on face B (over the eight corners
// with the bilinear functions for the 2 x 2 rule).
template <int Ideal, int A, int B, int V>
void ZKAhmadElement<Ideal, A, B, V>::calculate_element_smooth(int group_index, int element_index, ZKDataAttr* source,
                                                              ZKDataAttr* target) {
  if (source == nullptr || target == nullptr) throw_zk(ZKException, 303, "ip_data!=NULL && node_data!=NULL");
  ZKFEModel* model = current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  ZKLayeredShellGeometry* g = shell_geometry(model, group);
  const int total = get_total_number_of_integ_points(group, element);
  AB_UM<int, int> ids;
  ids.SetSize(3, -1);
  ids(1) = group_index, ids(2) = element_index;
  int first = 0;
  for (int p = 1; p <= total && first == 0; ++p) {
    ids(3) = p;
    unsigned depth = 0;
    if (source->set_location(ids, depth) == ZK_DATA_FOUND) first = p;
  }
  const int items = first > 0 ? source->number_of_items() : 0;
  if (first == 0 || items < 1) throw_zk(ZKException, 303, "0");

  const CString label = element->label(model, group);
  ZKGroupTmpHeap& heap = thread_heap();
  const int nodes = element->incidences.GetSize();
  const int n = std::min(nodes / 2, 9), d = kDofs;
  int32_t lhs_hint = -1, rhs_hint = -1;
  RMO& lhs = scratch<RMO>(heap, lhs_hint, "SmoothLHS", 16, 16);
  RMO& rhs = scratch<RMO>(heap, rhs_hint, "SmoothRHS", 16, items);
  lhs.zero();
  rhs.zero();
  // The in-plane fit of a single layer: shell nodes 1-8 (the corners with the 2 x 2 rule).
  RMO plane_lhs(8, 8), plane_rhs(8, items);
  plane_lhs.zero();
  plane_rhs.zero();
  const ResultFrame f = result_frame(*this, A, heap, element, g, n);
  RMO &shape = f.shape, &pos = f.pos;
  const double tiny = model->get_negligible_absolute_size_error(0.0);
  const int L = layer_count(*g);
  std::vector<char> with_data(static_cast<size_t>(L) + 1, 0);
  double volume = 0.0;
  int counted = 0;
  // The face nodes that are unknowns of the fit: all sixteen, or the eight corners with the
  // 2 x 2 rule; an unused row and column keep a unit diagonal.
  auto fitted = [&](int k) {
    const int m = node_pair_signs(k) > 0 ? node_pair_signs(k) : -node_pair_signs(k);
    return A >= 3 || m % 2 == 1;
  };
  const int unknowns = A >= 3 ? 16 : 8;
  for (int k = 1; k <= 16; ++k)
    if (!fitted(k)) lhs(k, k) = 1.0;
  for (int k = 1; k <= 8; ++k)
    if (A < 3 && k % 2 == 0) plane_lhs(k, k) = 1.0;
  {
    double value[64];
    std::vector<double> values(static_cast<size_t>(items));
    for_each_layer_point(f, *g, A, L, n, d, tiny, processing_flags, label, volume,
                         [&](int i, int j, int h, int ip, double zeta, double dV) {
          ids(3) = ip;
          unsigned depth = 0;
          if (source->set_location(ids, depth) != ZK_DATA_FOUND) return;
          ++counted;
          with_data[static_cast<size_t>(h)] = 1;
          for (int l = 1; l <= items; ++l) values[static_cast<size_t>(l - 1)] = real_item(*source, l);
          double phi[9];
          fit_functions(A, pos(i, 1), pos(j, 1), &shape(1, 1), phi);
          for (int k = 1; k <= 16; ++k) {
            const int s = node_pair_signs(k), m = s > 0 ? s : -s;
            value[k] = m >= 1 && m <= 8 ? phi[m] * 0.5 * (s > 0 ? 1.0 + zeta : 1.0 - zeta) : 0.0;
          }
          for (int k = 1; k <= 16; ++k) {
            if (!fitted(k)) continue;
            const double w = value[k] * dV;
            for (int l = 1; l <= items; ++l) rhs(k, l) += w * values[static_cast<size_t>(l - 1)];
            for (int q = 1; q <= 16; ++q)
              if (fitted(q)) lhs(k, q) += w * value[q];
          }
          for (int k = 1; k <= 8; ++k) {
            if (phi[k] == 0.0 && A < 3) continue;
            const double w = phi[k] * dV;
            for (int l = 1; l <= items; ++l) plane_rhs(k, l) += w * values[static_cast<size_t>(l - 1)];
            for (int q = 1; q <= 8; ++q) plane_lhs(k, q) += w * phi[q];
          }
        });
  }
  element->set_volume(volume);
  int layers_with_data = 0;
  for (int h = 1; h <= L; ++h) layers_with_data += with_data[static_cast<size_t>(h)];
  if (layers_with_data == 1 && 1.5 * counted >= unknowns / 2) {
    // All data in one layer: its in-plane fit, the same at both nodes of every pair (the
    // two faces cannot be told apart from one position through the thickness).
    solve_symmetric_matrix_eqns(plane_lhs, plane_rhs);
    auto at_node = [&](int node, int l) {
      const int s = node_pair_signs(node);
      return shell_node_value(A, s > 0 ? s : -s, [&](int m) { return plane_rhs(m, l); });
    };
    for (int k = 1; k <= 16 && k <= nodes; ++k)
      store_items(*target, group_index, element_index, k, items, [&](int l) { return at_node(k, l); });
    store_face_centres(*target, group_index, element_index, nodes, items, at_node);
    return;
  }
  if (layers_with_data == 1 || 1.5 * counted < unknowns) {
    calculate_element_smooth_nearest_ip(group_index, element_index, source, target);
    return;
  }
  solve_symmetric_matrix_eqns(lhs, rhs);
  // A node that is no unknown lies on a face edge: the mean of that edge's two corners.
  auto at_node = [&](int node, int l) {
    if (fitted(node)) return rhs(node, l);
    const int s = node_pair_signs(node), m = s > 0 ? s : -s;
    const int next = m == 8 ? 1 : m + 1;
    auto face_node = [&](int q) { return s > 0 ? first_face_nodes(q) : second_face_nodes(q); };
    return 0.5 * (rhs(face_node(m - 1), l) + rhs(face_node(next), l));
  };
  for (int k = 1; k <= 16 && k <= nodes; ++k)
    store_items(*target, group_index, element_index, k, items, [&](int l) { return at_node(k, l); });
  store_face_centres(*target, group_index, element_index, nodes, items, at_node);
}

// The nine resultants of the layer stresses sigma (xx, yy, zz, xy, yz, xz) through the
// thickness t, z = zeta t / 2: sigma_1 t, sigma_2 t, 0, sigma_6 t, sigma_4 t, sigma_5 t,
// sigma_1 t z, -sigma_2 t z, -sigma_4 t z, fitted to the shell nodes by least squares
// over the element's volume.
template <int Ideal, int A, int B, int V>
int ZKAhmadElement<Ideal, A, B, V>::calculate_element_intergrate_smooth(int group_index, int element_index, ZKDataAttr*,
                                                                        ZKDataAttr* target) {
  if (target == nullptr) throw_zk(ZKException, 303, "node_data!=NULL");
  ZKFEModel* model = current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  ZKLayeredShellGeometry* g = shell_geometry(model, group);
  get_total_number_of_integ_points(group, element);
  const CString label = element->label(model, group);
  ZKGroupTmpHeap& heap = thread_heap();
  const int nodes = element->incidences.GetSize();
  const int n = std::min(nodes / 2, 9), c = std::min(n, 8), d = kDofs;
  if (c < 1) return 0;
  int32_t lhs_hint = -1, rhs_hint = -1;
  RMO& lhs = scratch<RMO>(heap, lhs_hint, "IntegSmoothLHS", c, c);
  RMO& rhs = scratch<RMO>(heap, rhs_hint, "IntegSmoothRHS", c, 9);
  lhs.zero();
  rhs.zero();
  const ResultFrame f = result_frame(*this, A, heap, element, g, n);
  RMO &shape = f.shape, &pos = f.pos;
  const double* thick = f.thick;
  const double tiny = model->get_negligible_absolute_size_error(0.0);
  auto* state = dynamic_cast<ZKElementState*>(element->element_state());
  const int L = layer_count(*g);
  double volume = 0.0;
  int used = 0;
  // The shell nodes that are unknowns of the fit (the corners with the 2 x 2 rule); an
  // unused row and column keep a unit diagonal.
  auto fitted = [&](int l) { return A >= 3 || l % 2 == 1; };
  int unknowns = 0;
  for (int l = 1; l <= c; ++l) {
    if (fitted(l))
      ++unknowns;
    else
      lhs(l, l) = 1.0;
  }
  {
    RCVO sigma(6);
    for_each_layer_point(f, *g, A, L, n, d, tiny, processing_flags, label, volume,
                         [&](int i, int j, int, int ip, double zeta, double dV) {
          double t = 0.0;
          for (int l = 1; l <= c; ++l) t += shape(1, l) * thick[l - 1];
          int m = 0;
          get_mater_ip_prop_id(ip, group, element, m);
          ZKMaterial* material = m >= 1 ? model->get_material_ptr(m) : nullptr;
          if (material == nullptr || state == nullptr) return;
          if (sigma.rows() != 6) sigma.SetSize(6, 1);
          sigma.zero();
          if (state->get_element_sigma(*material, ip, sigma, ZKStressIdealisationParams::THREE_D) == 0) return;
          if (sigma.rows() > 6) throw_zk(ZKException, 303, "0");
          double s[7] = {0, 0, 0, 0, 0, 0, 0};
          for (int k = 1; k <= sigma.rows(); ++k) s[k] = sigma(k);
          const double z = 0.5 * zeta * t;
          const double column[9] = {s[1] * t, s[2] * t,     0.0,           s[6] * t,     s[4] * t,
                                    s[5] * t, s[1] * t * z, -s[2] * t * z, -s[4] * t * z};
          // Every layer point weighs its volume: the resultants are the means of the
          // integrands through the thickness.
          double phi[9];
          fit_functions(A, pos(i, 1), pos(j, 1), &shape(1, 1), phi);
          for (int l = 1; l <= c; ++l) {
            if (!fitted(l)) continue;
            const double w = dV * phi[l];
            for (int q = 1; q <= c; ++q)
              if (fitted(q)) lhs(l, q) += w * phi[q];
            for (int col = 1; col <= 9; ++col) rhs(l, col) += w * column[col - 1];
          }
          ++used;
        });
  }
  if (used < unknowns) return 0;
  solve_symmetric_matrix_eqns(lhs, rhs);
  element->set_volume(volume);
  auto at_shell_node = [&](int m, int col) {
    return shell_node_value(A, m, [&](int q) { return q <= c ? rhs(q, col) : 0.0; });
  };
  for (int k = 1; k <= c; ++k) {
    auto at = [&](int col) { return at_shell_node(k, col); };
    store_items(*target, group_index, element_index, first_face_nodes(k), 9, at);
    store_items(*target, group_index, element_index, second_face_nodes(k), 9, at);
  }
  store_face_centres(*target, group_index, element_index, nodes, 9, [&](int node, int col) {
    const int s = node_pair_signs(node);
    return at_shell_node(s > 0 ? s : -s, col);
  });
  return 1;
}

// ---- integration-point sizes and coordinates ----

// The corners of "ElementCoords" are global coordinates; the direction comes from a layer
// material, in the shell's local axes, and is turned into the global ones with the axes of
// the thread's last shell node (columns e1, e2, e3 of "Ahmad_coords_transf_L2G").
template <int Ideal, int A, int B, int V>
double ZKAhmadElement<Ideal, A, B, V>::integ_point_size_basic(ZKElement*, int, const RCV& direction, double hint) {
  ZKGroupTmpHeap& heap = thread_heap();
  RMO* X = existing_scratch<RMO>(heap, hints[ELEMENT_COORDS], ZK_AHMAD_SCRATCH_NAMES[ELEMENT_COORDS]);
  if (X == nullptr || X->rows() < 3 || X->columns() < 8) throw_zk(ZKException, 303, "element_coords_ptr!=NULL");
  double v[3] = {0.0, 0.0, 0.0};
  for (int k = 1; k <= 3 && k <= direction.rows(); ++k) v[k - 1] = direction(k);
  zk_crack_band::unit(v);
  const RMO* axes = existing_scratch<RMO>(heap, hints[COORDS_TRANSF_L2G], ZK_AHMAD_SCRATCH_NAMES[COORDS_TRANSF_L2G]);
  zk_crack_band::turn(axes, false, v);
  auto x = [&](int node, int k) { return (*X)(k, node); };
  double e[3][3];
  for (int k = 1; k <= 3; ++k) {
    e[0][k - 1] = (x(2, k) - x(1, k) + x(3, k) - x(4, k) + x(6, k) - x(5, k) + x(7, k) - x(8, k)) / 4.0;
    e[1][k - 1] = (x(4, k) - x(1, k) + x(3, k) - x(2, k) + x(8, k) - x(5, k) + x(7, k) - x(6, k)) / 4.0;
    e[2][k - 1] = (x(1, k) - x(5, k) + x(2, k) - x(6, k) + x(3, k) - x(7, k) + x(4, k) - x(8, k)) / 4.0;
  }
  double cosines[3];
  for (int r = 0; r < 3; ++r) {
    zk_crack_band::unit(e[r]);
    cosines[r] = std::fabs(e[r][0] * v[0] + e[r][1] * v[1] + e[r][2] * v[2]);
  }
  std::sort(cosines, cosines + 3, [](double a, double b) { return a > b; });
  const double w = cosines[0] - cosines[1];
  double lo = 0.0, hi = 0.0;
  for (int node = 1; node <= 8; ++node) {
    const double p = x(node, 1) * v[0] + x(node, 2) * v[1] + x(node, 3) * v[2];
    if (node == 1 || p < lo) lo = p;
    if (node == 1 || p > hi) hi = p;
  }
  const double extent = hi - lo;
  const double size = hint > 0.0 && hint <= extent ? hint : extent;
  return size * ((1.0 - w) * gamma_coeff + w * gamma_ref);
}

template <int Ideal, int A, int B, int V>
double ZKAhmadElement<Ideal, A, B, V>::integ_point_max_size(ZKElement*, int, double hint) {
  ZKGroupTmpHeap& heap = thread_heap();
  RMO* X = existing_scratch<RMO>(heap, hints[ELEMENT_COORDS], ZK_AHMAD_SCRATCH_NAMES[ELEMENT_COORDS]);
  if (X == nullptr || X->rows() < 3 || X->columns() < 8) throw_zk(ZKException, 303, "element_coords_ptr!=NULL");
  double D = 0.0;
  for (int a = 1; a <= 8; ++a)
    for (int b = a + 1; b <= 8; ++b) {
      double s = 0.0;
      for (int k = 1; k <= 3; ++k) s += ((*X)(k, a) - (*X)(k, b)) * ((*X)(k, a) - (*X)(k, b));
      D = std::max(D, std::sqrt(s));
    }
  if (hint > 0.0 && hint < D) D = hint;
  return D * std::max(gamma_coeff, gamma_ref);
}

// One column per integration point: the point at (xi, eta, zeta_h) of the face pairs.
template <int Ideal, int A, int B, int V>
void ZKAhmadElement<Ideal, A, B, V>::calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>&,
                                                                  RM& coords, int, ZKElement* element) {
  if (element == nullptr) {
    ZKFEModelExc* x = new_zk(ZKFEModelExc, 712, CString(GetRuntimeClass()->m_lpszClassName), eltype_name);
    x->ReportError();
    x->Delete();
    return;
  }
  ZKFEModel* model = current_model();
  ZKElementGroup* group = group_of(model, element);
  if (group == nullptr) throw_zk(ZKException, 303, "0");
  ZKLayeredShellGeometry* g = shell_geometry(model, group);
  coords.zero();
  double pos[5], w[5], shape[27];
  set_ahmad_gauss_points(A, pos, w);
  const int pairs = std::min(nodal.columns() / 2, 9), used = std::min(pairs, 8);
  const int rows = std::min(coords.rows(), nodal.rows());
  double thick[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (int k = 1; k <= used; ++k) {
    double s = 0.0;
    for (int r = 1; r <= std::min(3, nodal.rows()); ++r) {
      const double dx = nodal(r, first_face_nodes(k)) - nodal(r, second_face_nodes(k));
      s += dx * dx;
    }
    thick[k - 1] = std::sqrt(s);
  }
  const int L = layer_count(*g);
  SteelLayers steel(*g);
  const zk_ahmad::AhmadLayers layers = shell_layers(*g);
  for (int i = 1; i <= A; ++i)
    for (int j = 1; j <= A; ++j) {
      steel.scale(pos[i - 1], pos[j - 1], thick);
      calculate_ahmad_shape_functions(shape, pos[i - 1], pos[j - 1]);
      for (int h = 1; h <= L; ++h) {
        const int ip = ((i - 1) * A + (j - 1)) * L + h;
        if (ip > coords.columns()) continue;
        double zeta = 0.0, dz = 0.0;
        layers.layer(h, zeta, dz);
        for (int r = 1; r <= rows; ++r) {
          double x = 0.0;
          for (int k = 1; k <= used; ++k)
            x += shape[3 * (k - 1)] *
                 ((1.0 - zeta) * nodal(r, second_face_nodes(k)) + (1.0 + zeta) * nodal(r, first_face_nodes(k)));
          coords(r, ip) = 0.5 * x;
        }
      }
    }
}

#define ZK_AHMAD_RESULTS(a, b, v)                                                                                     \
  template void ZKAhmadElement<12, a, b, v>::add_element_boundary_load_to_rhs_bcs(ZKElementGroup*, ZKElement*,        \
                                                                                  ZKGlobalVector*, double, int, int); \
  template void ZKAhmadElement<12, a, b, v>::calculate_element_smooth(int, int, ZKDataAttr*, ZKDataAttr*);            \
  template int ZKAhmadElement<12, a, b, v>::calculate_element_intergrate_smooth(int, int, ZKDataAttr*, ZKDataAttr*);  \
  template double ZKAhmadElement<12, a, b, v>::integ_point_size_basic(ZKElement*, int, const RCV&, double);           \
  template double ZKAhmadElement<12, a, b, v>::integ_point_max_size(ZKElement*, int, double);                         \
  template void ZKAhmadElement<12, a, b, v>::calculate_integ_point_coords(const RM&, AOp_UM<Op_UM<ZKObject*>>&, RM&,  \
                                                                          int, ZKElement*);

ZK_AHMAD_RESULTS(2, 2, 1)
ZK_AHMAD_RESULTS(2, 2, 2)
ZK_AHMAD_RESULTS(2, 2, 3)
ZK_AHMAD_RESULTS(3, 2, 1)
ZK_AHMAD_RESULTS(3, 2, 2)
ZK_AHMAD_RESULTS(3, 2, 3)
ZK_AHMAD_RESULTS(3, 3, 1)
ZK_AHMAD_RESULTS(3, 3, 2)
ZK_AHMAD_RESULTS(3, 3, 3)
