// Linearization of element incidences: elements with more nodes than their group's
// element type are cut to the type's corner nodes, and the cut-off (midside) nodes are
// left, tied to the middle of their edges through a load case of supports, or erased.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKSupport/ZKComplexNode.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

typedef std::vector<std::pair<int, int>> ParentTable;  // cut-off position i (from c+1): corners

// The parents of the cut-off positions by interpolation kind, corner count and node count;
// null when the element is left alone.
const ParentTable* parents_of(unsigned kind, int c, int n) {
  static const ParentTable line = {{1, 2}};
  // The entry order is the order of the midside nodes in the incidences: position 4 lies between
  // corners 1 and 2, position 5 between 2 and 3, position 6 between 3 and 1. The tables are
  // static, so the returned pointers stay valid.
  static const ParentTable triangle = {{1, 2}, {2, 3}, {3, 1}};
  static const ParentTable quad6 = {{1, 2}, {3, 4}};
  static const ParentTable quad8 = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
  static const ParentTable hexa = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                   {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
  static const ParentTable tetra = {{1, 2}, {2, 3}, {3, 1}, {2, 4}, {3, 4}, {1, 4}};
  static const ParentTable wedge = {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}, {1, 4}, {2, 5}, {3, 6}};
  // An element with no more nodes than its type has nothing to cut off.
  if (n <= c) return nullptr;
  switch (kind) {
    case 1: case 7: return c == 2 && n == 3 ? &line : nullptr;
    case 2: return c == 3 && n >= 6 ? &triangle : nullptr;
    case 3: return c == 4 ? (n == 6 ? &quad6 : n >= 8 ? &quad8 : nullptr) : nullptr;
    // The table may be longer than the element's tail: with 16 nodes only the first eight edges
    // are used, and the four edges between the two faces apply from position 17 on.
    case 4: return c == 8 && n >= 16 ? &hexa : nullptr;
    case 5: case 12: return c == 4 && n >= 10 ? &tetra : nullptr;
    case 6: return c == 6 && n >= 12 ? &wedge : nullptr;
    default: return nullptr;
  }
}

}  // namespace

int ZKFEModelGenerate::linearize_element_incidences(int policy) {
  if (policy == 0) return 0;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  // Stays empty under policy 1, which only cuts the incidences. The ordering by position matters
  // too: the erasing loop walks it backwards.
  std::map<int, std::vector<int>> parents;  // cut-off node position -> parent positions
  for (int g = 1; g <= model->element_groups.GetSize(); ++g) {
    ZKElementGroup& group = model->element_groups(g);
    ZKElementType* type = group.get_element_type(model);
    if (type == nullptr || type->get_number_of_artificial_nodes() != 0) continue;
    // The node count of the group's type is the length that the incidences are cut to.
    const int c = type->get_total_number_of_nodes();
    const unsigned kind = type->get_elem_space_interpolation_type();
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      ZKElement& element = group.elements(e);
      const int n = element.incidences.GetSize();
      const ParentTable* table = parents_of(kind, c, n);
      if (table == nullptr) continue;
      // The parents have to be collected before SetSize below, which drops the positions they are
      // read from.
      if (policy >= 2) {
        // Face and centre nodes beyond the table have no parents: they are only cut off.
        for (int i = c + 1; i <= n && i - c <= static_cast<int>(table->size()); ++i) {
          // Incidences are used by magnitude throughout, as node positions; their sign plays no
          // part here.
          const int node = std::abs(static_cast<int>(element.incidences(i)));
          const auto& [a, b] = (*table)[static_cast<size_t>(i - c - 1)];
          // A midside node shared by several elements collects the parents from each of them, so
          // the list holds repetitions: two elements on the edge 5-9 may leave 5, 9, 9, 5.
          std::vector<int>& list = parents[node];
          list.push_back(std::abs(static_cast<int>(element.incidences(a))));
          list.push_back(std::abs(static_cast<int>(element.incidences(b))));
        }
      }
      element.incidences.SetSize(c, -1);
      if (ZKZeltoStreams::zkmsg_ptr != nullptr)
        zkmsg << "\n" << zk_issue_message("ZKFEModel", 731, element.label(model, &group)) << std::flush;
    }
  }
  // A result of 1 means that cut-off nodes with parents were found; merely having cut elements
  // still gives 0.
  if (parents.empty()) return 0;
  if (policy == 3) {
    // Gathered only after all elements are cut. A node that is still a corner, or belongs to an
    // element left alone, appears here and must not be erased.
    std::set<int> used;
    for (int g = 1; g <= model->element_groups.GetSize(); ++g) {
      ZKElementGroup& group = model->element_groups(g);
      for (int e = 1; e <= group.elements.GetSize(); ++e) {
        ZKElement& element = group.elements(e);
        for (int i = 1; i <= element.incidences.GetSize(); ++i)
          used.insert(std::abs(static_cast<int>(element.incidences(i))));
      }
    }
    // From the highest position down, because removing a node moves the later ones forward. Taking
    // 12 before 30 would leave 30 pointing at the wrong node.
    for (auto it = parents.rbegin(); it != parents.rend(); ++it) {
      const int k = it->first;
      if (used.count(k) != 0 || k < 1 || k > model->nodes.GetSize()) continue;
      model->nodes.RemoveAtC(k - 1, 1);
      // Kept in step with the node array by position, but it may be shorter, hence its own size
      // check.
      if (k <= model->reference_nodes.GetSize()) model->reference_nodes.RemoveAtC(k - 1, 1);
    }
    return 1;
  }
  if (policy != 2) return 1;
  // The load case is created once and its id kept in the member. Later runs find it again.
  if (static_cast<int>(linearization_load_case) == 0) {
    const int next = linearization_load_case.generate_next_ref_id();
    linearization_load_case.set_ref_id(next, -1);
    const int p = std::abs(static_cast<int>(linearization_load_case));
    if (p >= 1 && p <= model->load_cases.GetSize()) {
      model->load_cases(p).load_case_id = linearization_load_case;
      model->load_cases(p).load_case_id.data_available();
      model->load_cases(p).name = "Linearized elements - fix midpoints and center points)";
    }
  }
  const int lc = std::abs(static_cast<int>(linearization_load_case));
  if (lc < 1 || lc > model->load_cases.GetSize()) return 1;
  ZKLoadCase& load_case = model->load_cases(lc);
  // Emptied before refilling, so that a repeated run doesn't add a second set of supports for the
  // same nodes.
  load_case.delete_contents();
  AOp_UM<Op_UM<ZKObject*>>* heap = zk_named_selections(model);
  typedef AB_UM<ZKMasterSlavePair<int, unsigned>, ZKMasterSlavePair<int, unsigned>> ForcedDofs;
  ForcedDofs* forced = nullptr;
  if (heap != nullptr) {
    int index = 0;
    forced = dynamic_cast<ForcedDofs*>(get_object_ptr(*heap, "EXTERNAL_FORCED_ALLOC_NODAL_DOFS", index, -1, 0));
    // An index below 1 means that no array of this name was found, and a new one is allocated
    // under it. Without a heap forced stays null and only the supports are written.
    if (index < 1) allocate_object_ptr(*heap, "EXTERNAL_FORCED_ALLOC_NODAL_DOFS", index, forced, -1);
  }
  const int dims = std::max(1, std::min(3, model->get_dimension()));
  for (auto& [node, list] : parents) {
    if (list.empty() || node < 1 || node > model->nodes.GetSize()) continue;
    unsigned mask = 0;
    for (int d = 1; d <= dims; ++d) {
      // Distinct parents with the sums of their shares 1/m, m the list's length now; the
      // repetitions then leave the list, so the next direction shares among fewer.
      std::vector<std::pair<int, double>> masters;
      // For the list 5, 9, 9, 5 the share is 0.25, and adding up the repetitions gives each end
      // node 0.5, the middle of the edge.
      const double share = 1.0 / static_cast<double>(list.size());
      for (int p : list) {
        bool found = false;
        for (auto& [q, w] : masters)
          if (q == p) w += share, found = true;
        if (!found) masters.emplace_back(p, share);
      }
      list.clear();
      for (const auto& master : masters) list.push_back(master.first);
      // A single master with full weight is no edge to interpolate on, so no support is made and
      // the direction stays out of the mask.
      if (masters.size() == 1 && std::fabs(masters[0].second - 1.0) <= 0.001) continue;
      auto* support = new ZKComplexNodeSupport();
      ZKLhsBC& bc = support->constraint;
      bc.load_case = lc;
      bc.slave_nodes.SetSize(1, -1);
      bc.slave_nodes(1).attach_id(node);
      bc.slave_dofs.SetSize(1, -1);
      // One constraint for each direction: direction d of the cut-off node follows the same
      // direction of its parents with the coefficients as weights.
      bc.slave_dofs(1) = d;
      const int m = static_cast<int>(masters.size());
      bc.master_nodes.SetSize(m, -1);
      bc.master_dofs.SetSize(m, -1);
      bc.master_coefficients.SetSize(m, -1);
      for (int i = 1; i <= m; ++i) {
        bc.master_nodes(i).attach_id(masters[static_cast<size_t>(i - 1)].first);
        bc.master_dofs(i) = d;
        bc.master_coefficients(i) = masters[static_cast<size_t>(i - 1)].second;
      }
      // The load case takes the support over here. Its id is copied into the constraint only
      // afterwards, so that the constraint carries the id the support has inside the load case.
      load_case.append_support(support);
      bc.id = support->id;
      // Direction 1 sets 1, direction 2 sets 2 and direction 3 sets 4; a node tied in all three
      // has the mask 7.
      mask |= 1u << (d - 1);
    }
    if (mask != 0 && forced != nullptr) {
      // Entered under the node's reference id, whereas the map and the constraints work with
      // positions.
      forced->Add(ZKMasterSlavePair<int, unsigned>{model->nodes(node).node_id.get_ref_id(), mask});
    }
  }
  return 1;
}
