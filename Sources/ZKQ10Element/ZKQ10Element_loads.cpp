// Element loads of the Q10 types (initial strains and stresses, body loads, boundary
// loads on edges and the whole face), the smoothing of integration-point results to the
// nodes and the integration-point coordinates for output.
#include <cmath>
#include <memory>
#include <string>

#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKElements/ZKIsoElements_2D.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoElement/ZKFaceElementLoad.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKQ10Element_local.h"
#include "ZKUtils/ZKConvert.h"

using namespace zk_q10;

namespace {

// Gives the 1-based place of an element in its group by comparing addresses, so a copy of the
// element yields 0. The group is scanned anew for each assembled vector.
int element_index(ZKElementGroup* group, const ZKElement* element) {
  const int n = group->elements.GetSize();
  for (int i = 1; i <= n; ++i)
    if (&group->elements(i) == element) return i;
  return 0;
}

void add_to_rhs(ZKFEModel* model, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs, RCV& v) {
  zk_face_load::assemble(model, rhs, static_cast<int>(group->group_id), element_index(group, element), v);
}

}  // namespace

// calculate_elem_forces1 and the body loads fill one vector of 8 corner forces, which is assembled
// once, and not at all when keep is set. Boundary loads are assembled separately and come last,
// because their edge elements replace the thread's scratch objects that the earlier steps use.
void ZKQ104_2D::add_element_load_to_rhs_bcs(int keep, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                            double factor, int initial_strains, int loads, int, int) {
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  if (list.GetSize() < 1) return;
  int& load_hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(242);
  // An element without a load of any kind leaves here, before the cost of a scratch set-up.
  const int first = list.FindKindOfClassF(ZKElementLoad::GetThisClass(), 1, 0, load_hint > 0 ? load_hint : 1);
  if (first < 1) return;
  load_hint = first;
  ZKFEModel* model = current_model();
  // Loads may be assembled before any element computation of the group on this thread.
  set_finite_element(group, 0x200u, 0);
  RMO& coords = scratch<RMO>(ELEMENT_COORDS);
  get_elem_node_coords(element, 4, coords);
  const double t = group_thickness(model, group);
  thread_local RCV load(8);
  // The vector outlives the call, so what the previous element left in it must be cleared.
  load.zero();
  int found = 0;
  calculate_elem_forces1(group, element, t, coords, initial_strains, loads, factor, load, found);
  bool contributed = found != 0;
  if (loads != 0 && add_elem_body_load(group, element, factor, load) != 0) contributed = true;
  if (keep == 0 && contributed) add_to_rhs(model, group, element, rhs, load);
  if (loads != 0) add_element_boundary_load_to_rhs_bcs(group, element, rhs, factor, 0, 1);
}

int ZKQ104_2D::add_elem_body_load(ZKElementGroup* group, ZKElement* element, double factor, RCV& load) {
  if (!(std::fabs(factor) > 1e-10)) return 0;
  ZKFEModel* model = current_model();
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  int added = 0;
  for (int position = 0; position < list.GetSize();) {
    // The search resumes one past the last hit, so several body loads on one element add up.
    const int found = list.FindClassF(ZKElementBodyLoad::GetThisClass(), position + 1, 0, position + 1);
    if (found < 1) break;
    position = found;
    auto* body = static_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
    const double spatial = body->get_spatial_coeff(model, element, nullptr, nullptr, 0);
    RMO& coords = scratch<RMO>(ELEMENT_COORDS);
    get_elem_node_coords(element, 4, coords);
    const double V = checked_volume(element, group, coords, group_thickness(model, group));
    // With V = 2, factor = 1, a spatial coefficient of 1 and a component of 10, q is 0.5 and each
    // corner gets 5, which sums to the full force of 20.
    const double q = V * 0.25 * factor;
    const int components = std::min(2, body->components.GetSize());
    // A quarter of the body force at each corner; the internal point receives nothing.
    for (int k = 1; k <= components; ++k)
      for (int n = 1; n <= 4; ++n) load(2 * (n - 1) + k) += q * body->components(k) * spatial;
    added = 1;
    // The macro-node form: point forces at the load's sub-points in this element.
    body->add_element_mnode_body_load_to_rhs_bcs(this, element, load, load, factor, 0, 0);
  }
  return added;
}

// Turns boundary loads into corner forces piece by piece. W marks the loaded corners as bits, and
// each pass of the inner loop takes one edge, or the whole face, that these bits cover and
// assembles its 8 forces. Exceptions are reported and not passed on: a failing load ends the
// boundary loads of this element, while pieces already assembled stay in the right-hand side.
void ZKQ104_2D::add_element_boundary_load_to_rhs_bcs(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs,
                                                     double factor, int a, int b) {
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  ZKFEModel* model = current_model();
  ZKGroupTmpHeap& heap = thread_heap();
  static constexpr int kEdges[4][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
  bool applied = false;
  try {
    for (int position = 0; ZKElementBoundaryLoad* load = zk_face_load::next_boundary_load(list, position);) {
      if (load->nodes_name.IsEmpty()) continue;
      if (element->incidences.GetSize() > 32) throw_zk(ZKException, 303, "number_of_element_nodes<=8*sizeof(ZKInt)");
      unsigned W = load->boundary_node_key;
      // The key is worked out from the named node list and stored on the load, so later calls skip
      // the search, and a changed list counts only once the key is 0 again. A load that touches no
      // corner keeps the key 0 and is searched again at each call.
      if (W == 0) {
        AB_UM<int, int>* ids = zk_face_load::node_list(model, load);
        if (ids == nullptr) continue;
        W = zk_face_load::loaded_nodes(*ids, element, std::min(element->incidences.GetSize(), 4));
        load->boundary_node_key = W;
      }
      if (W == 0) continue;
      const bool surface = load->boundary_type == 2;
      bool done[4] = {false, false, false, false};
      bool face_done = false;
      for (;;) {
        int piece[4] = {0, 0, 0, 0}, n = 0;
        unsigned P = 0;
        if (surface) {
          if ((W & 15u) == 15u && !face_done) {
            for (int k = 0; k < 4; ++k) piece[k] = k + 1;
            n = 4, P = 15u, face_done = true;
          }
        } else {
          for (int e = 0; e < 4 && n == 0; ++e) {
            // Edge 4-1 has the mask 8 + 1 = 9. W = 7 covers edges 1-2 (mask 3) and 2-3 (mask 6)
            // but not the other two.
            const unsigned m = (1u << (kEdges[e][0] - 1)) | (1u << (kEdges[e][1] - 1));
            if (done[e] || (W & m) != m) continue;
            piece[0] = kEdges[e][0], piece[1] = kEdges[e][1], n = 2, P = m, done[e] = true;
          }
        }
        // Without multiple, the loaded corners must form exactly one piece. W = 7 has node 3 left
        // over after edge 1-2 and throws; so does a single loaded corner, where no piece is found
        // and P stays 0. With multiple set, leftover corners are passed over and the loop ends
        // when no piece is left.
        if ((W & ~P) != 0 && load->multiple == 0)
          throw_zk(ZKFEModelExc, 342, element->label(model, group), load->label(model, nullptr),
                   std::to_string(W).c_str());
        if (n < 2) break;
        const double t = group_thickness(model, group);
        RCV part(8);
        part.zero();
        if (surface) {
          // The whole face: the load per unit area as a body load of the element.
          RMO& coords = scratch<RMO>(ELEMENT_COORDS);
          get_elem_node_coords(element, 4, coords);
          // Thickness 1 makes the volume equal to the area of the face, which suits a load per
          // unit area.
          const double V = checked_volume(element, group, coords, 1.0);
          for (int k = 1; k <= 2 && k <= load->components.GetSize(); ++k)
            for (int j = 1; j <= 4; ++j) part(2 * (j - 1) + k) += 0.25 * V * factor * load->components(k);
        } else {
          // The edge: a two-node truss with the boundary load's values as its body load.
          std::unique_ptr<ZKElementType> edge(dynamic_cast<ZKElementType*>(
              ZKObject::create_object_of_kind("ZKIsoTruss2_2D", ZKElementType::GetThisClass(), 1)));
          if (edge == nullptr) throw_zk(ZKAllocExc, 401);
          CString name = "ZKIsoTruss2_2D";
          edge->store_eltype_name(name);
          edge->linearity = ZK_ELTYPE_LINEAR;
          ZKElement piece_element;
          zk_face_load::set_part_nodes(piece_element, element, piece, 2, false);
          if (static_cast<int>(piece_element.incidences(1)) == static_cast<int>(piece_element.incidences(2))) break;
          edge->preset_finite_element(3u);
          ZKElementBodyLoad* body = zk_face_load::attach_body_load(piece_element, load, this, &piece_element);
          edge->set_finite_element(group, 0x200u, 1);
          // With keep = 1 and no global vector, the edge's forces are not assembled but picked up
          // by name from the thread's heap below.
          edge->add_element_load_to_rhs_bcs(1, group, &piece_element, nullptr, factor / t, 0, 1, a, b);
          // The edge's global loads, and those in its axes turned back.
          const zk_face_load::PartLoads forces = {zk_scratch_object<RCVO>(heap, -1, "ElementLoad"),
                                                  zk_scratch_object<RCVO>(heap, -1, "LocalElemForces"),
                                                  zk_scratch_object<RMO>(heap, -1, "DofsTransf")};
          // The row index moves end k of the edge to its corner: on edge 4-1 the second component
          // of the first end lands in row 2 * (4 - 1) + 2 = 8.
          for (int k = 0; k < 2; ++k)
            for (int j = 1; j <= 2; ++j) part(2 * (piece[k] - 1) + j) += forces.at(k, j, body->local != 0, 2);
          applied = true;
        }
        add_to_rhs(model, group, element, rhs, part);
        if (load->multiple == 0) break;
      }
    }
  } catch (...) {
    zk_face_load::report_current_exception(this, element->label(model, group));
  }
  // The model's load assembly turns the count of reported exceptions into 357 or 345.
  // The edge's set-up replaced the scratch of this thread: set up the Q10 objects again.
  if (applied) set_finite_element(group, 0x200u, 1);
}

// ---- smoothing ----

namespace {

// Target node values: a copy of one point or the mean of two.
void smooth_node(ZKDataAttr* ip_data, ZKDataAttr* node_data, int group, int element, int node, int p1, int p2) {
  // Writes the items of one node from one or two integration points. The first source overwrites
  // the target and the second adds to it, so old node values need no clearing. A point without
  // stored data counts as zero but keeps its share.
  AB_UM<int, int> key;
  key.SetSize(3, -1);
  key(1) = group, key(2) = element, key(3) = node;
  unsigned depth = 0;
  node_data->set_location(key, depth);
  const int items = node_data->number_of_items();
  const int sources = p2 > 0 ? 2 : 1;
  for (int s = 0; s < sources; ++s) {
    key(3) = s == 0 ? p1 : p2;
    depth = 0;
    const bool there = ip_data->set_location(key, depth) == 2;
    const double share = sources == 2 ? 0.5 : 1.0;
    for (int j = 1; j <= items; ++j) {
      key(3) = node;
      void* target = node_data->item_ptr(j);
      const void* source = there ? ip_data->item_ptr(j) : nullptr;
      if (target == nullptr) continue;
      const int type = node_data->item_type(j);
      double v = 0.0;
      if (source != nullptr && type == 5) v = *static_cast<const double*>(source);
      if (source != nullptr && type == 3) v = *static_cast<const int*>(source);
      if (type == 5) {
        double& x = *static_cast<double*>(target);
        x = s == 0 ? share * v : x + share * v;
      } else if (type == 3) {
        // Integers are averaged in single precision in the target's storage.
        float& x = *static_cast<float*>(target);
        // The mean of 3 and 4 builds up as 1.5 and then 3.5, halves that an integer would lose at
        // each step. Until round_integer_items runs, the storage holds a float and must not be
        // read as an integer.
        x = s == 0 ? static_cast<float>(share * v) : x + static_cast<float>(share * v);
      }
    }
  }
}

// Turns the floats that smooth_node left in integer items into integers, in place. It has to run
// exactly once, after the nodes are smoothed: a second run would take the finished integers for
// floats.
void round_integer_items(ZKDataAttr* node_data, int group, int element) {
  AB_UM<int, int> key;
  key.SetSize(3, -1);
  key(1) = group, key(2) = element;
  for (int node = 1; node <= 4; ++node) {
    key(3) = node;
    unsigned depth = 0;
    node_data->set_location(key, depth);
    for (int j = 1; j <= node_data->number_of_items(); ++j) {
      void* target = node_data->item_ptr(j);
      if (target == nullptr || node_data->item_type(j) != 3) continue;
      const float x = *static_cast<float*>(target);
      *static_cast<int*>(target) = zkreal_to_zkint(static_cast<double>(x));
    }
  }
}

}  // namespace

void ZKQ104_2D::calculate_element_smooth(int group_index, int element_index, ZKDataAttr* ip_data,
                                         ZKDataAttr* node_data) {
  ZKFEModel* model = current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  ZKQ10_Data& data = element_data(element);
  // The source points depend on the diagonal, so an element whose diagonal was never settled
  // cannot be smoothed.
  if (data.diagonal_flag == 0) throw_zk(ZKException, 303, "0");
  const bool first_diagonal = data.diagonal_flag == 1;
  // Nodes 1 to 4 from the points at them: (p1, p2) a mean, (p1, 0) a copy.
  static constexpr int kSources[2][4][2] = {{{2, 6}, {7, 0}, {3, 5}, {4, 0}}, {{7, 0}, {3, 5}, {4, 0}, {2, 6}}};
  // The rows mirror get_triangle_indices and have to change with it. On the first diagonal, points
  // 2, 3, 4 lie at nodes 1, 3, 4 and points 5, 6, 7 at nodes 3, 1, 2, so node 1 is the mean of
  // points 2 and 6 and node 2 a copy of point 7.
  const int row = first_diagonal ? 0 : 1;
  for (int node = 1; node <= 4; ++node)
    smooth_node(ip_data, node_data, group_index, element_index, node, kSources[row][node - 1][0],
                kSources[row][node - 1][1]);
  round_integer_items(node_data, group_index, element_index);
  RM coords(2, 4);
  get_elem_node_coords(element, 4, coords);
  // The returned volume is not needed; the call stores it on the element and throws for a bad
  // shape.
  checked_volume(element, group, coords, group_thickness(model, group));
}

void ZKQ10Tarno4_2D::calculate_element_smooth(int group_index, int element_index, ZKDataAttr* ip_data,
                                              ZKDataAttr* node_data) {
  ZKFEModel* model = current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  AB_UM<int, int> key;
  key.SetSize(3, -1);
  key(1) = group_index, key(2) = element_index, key(3) = 1;
  unsigned depth = 0;
  // All four nodes copy point 1, so its absence is an error here, whereas smooth_node alone would
  // write zeros.
  if (ip_data->set_location(key, depth) != 2 || ip_data->number_of_items() < 1) throw_zk(ZKException, 303, "0");
  for (int node = 1; node <= 4; ++node) smooth_node(ip_data, node_data, group_index, element_index, node, 1, 0);
  round_integer_items(node_data, group_index, element_index);
  RM coords(2, 4);
  get_elem_node_coords(element, 4, coords);
  checked_volume(element, group, coords, group_thickness(model, group));
}

void ZKQ104_2D::calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>&, RM& points, int,
                                             ZKElement*) {
  points.zero();
  calculate_elem_ip_coords(nullptr, nodal, std::min(2, nodal.rows()), points);
}

void ZKQ10Tarno4_2D::calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>&, RM& points, int,
                                                  ZKElement*) {
  // This variant fills just the first column, so clearing the matrix gives any further points
  // defined values.
  points.zero();
  calculate_elem_ip_coords(nullptr, nodal, std::min(2, nodal.rows()), points);
}
