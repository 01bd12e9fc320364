// Node coordinate updates during an analysis: the current coordinates follow a
// displacement increment, the node pairs of moving interfaces are reset, and the loads
// of the elements' lists can be removed.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKLoad/ZKLoad.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/zkimsl.h"

namespace {

// The length must equal the number of characters in the prefix, because the method number is read
// from the text directly behind it.
constexpr const char* kResetPrefix = "INTERFACE_RESET_DISPLS_PAIRS";
constexpr int kResetPrefixLength = 28;
constexpr double kTiny = 2.2250738585072014e-303;

typedef ZKIdsMapUM<ZKMasterSlavePair<int, void*>, ZKMasterSlavePair<int, void*>> ZKResetPairsMap;

// Written as a negated comparison so that NaN also counts as tiny and takes the degenerate branch
// instead of spreading through a division.
bool tiny(double x) { return !(std::fabs(x) > kTiny); }

// f reset from e by method m; o and q the further nodes of the list (q: 3D only).
void reset_follower(ZKFEModel& model, int m, int e, int f, int o, int q) {
  // Method 1 puts f on e, method 2 on the foot of a perpendicular, and method 3 on the normal
  // through e at the distance the two nodes have in the reference state. All work from current
  // coordinates, so the nodes must have been moved already. The reference entry of f is rewritten
  // at the end.
  ZKNode& E = model.nodes(e);
  ZKNode& F = model.nodes(f);
  const RCV& Er = model.reference_nodes(e).coords;
  RCV& Fr = model.reference_nodes(f).coords;
  const int dims = E.coords.rows();
  double x[3] = {0, 0, 0};
  // Starting from the present position of f means that a projection that does not return 1 leaves
  // f where it is.
  for (int j = 1; j <= dims; ++j) x[j - 1] = F.coords(j);
  if (m < 1 || m > 3) throw_zk(ZKException, 303, "0");
  auto at = [&](int node, int j) { return model.nodes(node).coords(j); };
  if (m == 1) {
    for (int j = 1; j <= dims; ++j) x[j - 1] = E.coords(j);
  } else if (dims == 2) {
    if (m == 2) {
      double fx = 0.0, fy = 0.0;
      if (normal_from_node_to_line_2D(at(f, 1), at(f, 2), at(o, 1), at(o, 2), at(e, 1), at(e, 2), fx, fy) == 1) {
        x[0] = fx;
        x[1] = fy;
      }
    } else {
      // Normal to the line from e to o, not scaled to unit length; nn is its squared length.
      const double n[2] = {at(o, 2) - at(e, 2), at(e, 1) - at(o, 1)};
      const double nn = n[0] * n[0] + n[1] * n[1];
      // With e and o at the same place there is no normal direction, and f falls onto e.
      if (tiny(nn)) {
        for (int j = 1; j <= 2; ++j) x[j - 1] = E.coords(j);
      } else {
        const double d[2] = {Fr(1) - Er(1), Fr(2) - Er(2)};
        // Dividing by nn under the root makes s * n as long as the reference distance. For e
        // (0,0), o (2,0) and d (0,0.5): n = (0,-2), nn = 4, s = 0.25; p = -1 turns s to -0.25, and
        // f lands at (0,0.5).
        double s = std::sqrt((d[0] * d[0] + d[1] * d[1]) / nn);
        // Only the larger component of d decides the sign, which keeps f on the side of e that it
        // has in the reference state.
        const double p = std::fabs(d[0]) >= std::fabs(d[1]) ? d[0] * n[0] : d[1] * n[1];
        if (!tiny(p) && p < 0.0) s = -s;
        for (int j = 0; j < 2; ++j) x[j] = E.coords(j + 1) + s * n[j];
      }
    }
  } else {
    const double pe[3] = {at(e, 1), at(e, 2), at(e, 3)}, pf[3] = {at(f, 1), at(f, 2), at(f, 3)},
                 po[3] = {at(o, 1), at(o, 2), at(o, 3)}, pq[3] = {at(q, 1), at(q, 2), at(q, 3)};
    if (m == 2) {
      double foot[3];
      if (normal_from_node_to_plane_3D(pf, po, pq, pe, foot) == 1)
        for (int j = 0; j < 3; ++j) x[j] = foot[j];
    } else {
      double a = 0.0, b = 0.0, c = 0.0, dd = 0.0;
      // The plane runs through e, o and q; its coefficients a, b, c serve as the normal, again not
      // of unit length.
      calculate_plane_equation_3D(pe[0], pe[1], pe[2], po[0], po[1], po[2], pq[0], pq[1], pq[2], a, b, c, dd);
      const double n[3] = {a, b, c};
      const double nn = a * a + b * b + c * c;
      if (tiny(nn)) {
        for (int j = 0; j < 3; ++j) x[j] = pe[j];
      } else {
        const double d[3] = {Fr(1) - Er(1), Fr(2) - Er(2), Fr(3) - Er(3)};
        double s = std::sqrt((d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / nn);
        double p = 0.0;
        if (std::fabs(d[0]) >= std::fabs(d[1]) && std::fabs(d[0]) >= std::fabs(d[2]))
          p = d[0] * a;
        else if (std::fabs(d[1]) >= std::fabs(d[2]))
          p = d[1] * b;
        else
          p = d[2] * c;
        if (!tiny(p) && p < 0.0) s = -s;
        for (int j = 0; j < 3; ++j) x[j] = pe[j] + s * n[j];
      }
    }
  }
  // f keeps the displacement of e.
  for (int j = 1; j <= dims; ++j) {
    F.coords(j) = x[j - 1];
    // The reference moves so that f shows the same displacement as e: with e gone from 1.0 to 1.2
    // and f placed at 2.2, the reference of f becomes 2.0.
    Fr(j) = x[j - 1] - (E.coords(j) - Er(j));
  }
}

}  // namespace

// All nodes move before the interfaces are reset, because the reset reads the current positions of
// several nodes at once.
void ZKFEModel::update_nodes_coordinates(ZKGlobalVector& increment) {
  const int total = increment.get_total_number_of_dofs();
  for (int i = 1; i <= nodes.GetSize(); ++i) {
    ZKNode& node = nodes(i);
    for (int j = 1; j <= node.coords.rows(); ++j) {
      // A direction without an equation in the increment, numbered below 1 or beyond total, keeps
      // its coordinate.
      const int b = ZKGlobalMatrix::get_global_dof(i, j, 1);
      if (b > 0 && b <= total) node.coords(j) += increment(b);
    }
  }
  update_nodes_coordinates_for_moving_interfaces();
  // The increment is used up here; left as it was, a second call would add it again.
  increment.zero();
}

void ZKFEModel::update_nodes_coordinates_for_moving_interfaces() {
  std::set<int> handled;
  ZKThreadContainer<ZKGroupTmpHeap>& heaps = ZKElementGroup::get_threads_group_tmp_heap();
  for (int t = 1; t <= heaps.GetSize(); ++t) {
    ZKGroupTmpHeap& heap = heaps.get_container(t);
    for (int k = 1; k <= heap.GetSize(); ++k) {
      const CString& name = heap(k).data_note();
      if (std::strncmp(name.GetString(), kResetPrefix, kResetPrefixLength) != 0) continue;
      auto* pairs = dynamic_cast<ZKResetPairsMap*>(static_cast<ZKObject*>(heap(k)));
      if (pairs == nullptr) continue;
      // A note ending in "2" or "-2" gives method 2. Without digits the result is 0, which
      // reset_follower refuses with an exception.
      const int m = std::abs(std::atoi(name.GetString() + kResetPrefixLength));
      for (int p = 1; p <= pairs->GetSize(); ++p) {
        const int e = (*pairs)(p).master_val;
        auto* list = static_cast<AB_UM<int, int>*>((*pairs)(p).slave_val);
        // Several threads' heaps may list the same node e; the first pair with a non-empty list
        // wins. The insertion stands last in the condition so that a pair without followers does
        // not claim e.
        if (list == nullptr || list->GetSize() < 1 || !handled.insert(e).second) continue;
        // Until register_nodes_coordinates has filled the reference nodes, each pair is skipped
        // here.
        if (e < 1 || e > nodes.GetSize() || e > reference_nodes.GetSize()) continue;
        const int dims = nodes(e).coords.rows();
        if (dims != 2 && dims != 3) continue;
        const int f = (*list)(1);
        // A short list repeats its last node: {7} gives f = o = q = 7.
        const int o = list->GetSize() >= 2 ? (*list)(2) : f;
        const int q = list->GetSize() >= 3 ? (*list)(3) : o;
        reset_follower(*this, m, e, f, o, q);
      }
    }
  }
}

// Takes the present coordinates as the reference state. Doing so again discards the reference
// entries that reset_follower has adjusted since.
void ZKFEModel::register_nodes_coordinates() { reference_nodes = nodes; }

// The two switches are independent: the first removes loads whose flags are non-zero, the second
// those with zero flags, both together remove all loads and neither removes none. Objects that are
// not loads stay in the lists.
void ZKFEModel::remove_bcs(int32_t flagged, int32_t unflagged) {
  auto sweep = [&](ZKOnDemand<AOp_UM<Op_UM<ZKObject*>>>& held) {
    if (!held.holds_items()) return;
    AOp_UM<Op_UM<ZKObject*>>& list = held;
    // Going backwards keeps the positions still to be visited valid after a removal.
    for (int i = list.GetSize(); i >= 1; --i) {
      auto* load = dynamic_cast<ZKLoad*>(static_cast<ZKObject*>(list(i)));
      if (load == nullptr) continue;
      if ((flagged != 0 && load->flags != 0) || (unflagged != 0 && load->flags == 0)) list.RemoveAtF(i, 1);
    }
  };
  for (int g = 1; g <= element_groups.GetSize(); ++g)
    for (int e = 1; e <= element_groups(g).elements.GetSize(); ++e) {
      sweep(element_groups(g).elements(e).data_list());
      sweep(element_groups(g).elements(e).internal_data_list());
    }
}
