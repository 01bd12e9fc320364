// The arm points of the rotation fixing: the solid nodes nearest to the point are
// visited through the support's k-d tree, and the first element around one of them that
// holds the point gives its masters and their coefficients.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKSupport/ZKBeam1DToSolid.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

// Finds a host element for a free point in space instead of a node, and returns the host's nodes,
// their coordinates and their weights. It relies on what assemble_embedded prepared: the resolved
// master ids, the search tree over them and the map from nodes to elements. The search takes the
// nearest usable node, tries the elements around it, strikes the node out and moves on to the
// next. It shares the statistics counters with the slave search and leaves the host's nodes in
// current_masters.
int zk_embedded_master_node_count(int shape, int n);
bool zk_in_solid_groups(ZKArraySmartIdIntervalHeap<int>& groups, int g);

// Returns 1 as soon as an element accepts the point. On 0 the output arguments and current_masters
// may hold values of the last element tried, so the caller must not use them.
int ZKEmbeddedToSolid::calculate_master_node_coefficients_to_fix_rotations(RCV& point, RCV& xs, RCV& ys, RCV& zs,
                                                                           RCV& coeffs, ZKElement*& element) {
  constexpr double kUnset = 1e20;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  const bool current = (flags & USE_CURRENT_COORDS) != 0;
  // Reference coordinates are used only if there is one for each node; otherwise the current ones
  // stand in, which avoids indexing past the end of a shorter set.
  AO<ZKNode>& set = current || model->reference_nodes.GetSize() < model->nodes.GetSize() ? model->nodes
                                                                                         : model->reference_nodes;
  const int N = model->nodes.GetSize();
  const int d = model->get_dimension() == 3 ? 3 : 2;
  const double tau = std::max(std::fabs(distance), model->get_negligible_absolute_size_error(0.0));
  const double L = std::min(search_radius * search_radius,
                            ZKElementGroup::get_max_element_size2(current ? 1 : 0, solid_groups.GetSize() > 0
                                                                                     ? &solid_groups
                                                                                     : nullptr));
  const int M = master_internal_ids != nullptr ? master_internal_ids->GetSize() : 0;
  // Without the state left by an assembly run there is nothing to search, which is reported as "no
  // host" and not as an error.
  if (M == 0 || !search_tree || !point_cloud || elem_nodes_map == nullptr) return 0;
  auto at = [&](int node, int axis) {
    const RCV& c = set(node).coords;
    // Nodes may store fewer than three coordinates; a missing one counts as 0.
    return axis <= c.rows() ? c(axis) : 0.0;
  };
  const double x[3] = {point(1), point(2), point(3)};
  std::vector<char> live(static_cast<size_t>(M) + 1, 1);
  int n = M;
  std::vector<size_t> neighbours;
  std::vector<double> distances;
  size_t k = 0;
  std::unordered_set<long long> tested;
  double accuracy = kUnset;
  const size_t tree_points = point_cloud->kdtree_get_point_count();
  while (n > 0) {
    int b = 0, bp = 0;
    double h = kUnset;
    for (int step = 0; step < M; ++step) {
      ++statistics[MASTERS_TESTED];
      if (k >= neighbours.size()) {
        // With 100 points the queries ask for 20, 60 and then 100 neighbours. k is kept across
        // passes, so nodes already visited at the front of a larger list are not taken again.
        const size_t q = std::min(std::max<size_t>(20, 3 * neighbours.size()), tree_points);
        if (q <= k) {
          ++statistics[KNN_FAILED];
          break;
        }
        neighbours.assign(q, 0);
        distances.assign(q, 0.0);
        neighbours.resize(search_tree->knnSearch(x, q, neighbours.data(), distances.data()));
        if (neighbours.size() <= k) {
          ++statistics[KNN_FAILED];
          break;
        }
      }
      const size_t index = neighbours[k++];
      if (index >= static_cast<size_t>(M)) {
        ++statistics[KNN_FAILED];
        break;
      }
      const int p = static_cast<int>(index) + 1;
      if (live[static_cast<size_t>(p)] == 0) continue;
      const int m = (*master_internal_ids)(p);
      if (m < 1 || m > N) {
        live[static_cast<size_t>(p)] = 0;
        --n;
        ++statistics[MASTERS_NOT_EXISTING];
        continue;
      }
      // There is no slave node here whose dofs could set the requirement, so the master must have
      // all three translations. A node without them is passed over while k has already moved on.
      if ((model->nodes(m).active_dofs & 7u) != 7u) continue;
      double h2 = 0.0;
      for (int a = 1; a <= d; ++a) h2 += std::pow(at(m, a) - x[a - 1], 2);
      if (h2 >= kUnset) break;
      b = m, bp = p, h = h2;
      break;
    }
    // Both sides are squared. The nearest remaining node is already too far, so the search can
    // stop at once; an unset h of 1e20 normally ends here as well.
    if (h > L) {
      ++statistics[BEYOND_LIMIT];
      return 0;
    }
    ++statistics[MASTERS_FOR_INDIRECT];
    if (b == 0) return 0;
    const AB_UM<int, int>& at_b = (*elem_nodes_map)(b);
    for (int t = 1; t + 2 <= at_b.GetSize(); t += 3) {
      const int g = at_b(t), e = at_b(t + 1);
      ++statistics[TESTED_ELEMENTS];
      ZKElementGroup& group = model->element_groups(g);
      // The output is set before the element has passed the tests, so it means something only
      // together with a return value of 1.
      element = &group.elements(e);
      if (!tested.insert((static_cast<long long>(g) << 32) | static_cast<unsigned>(e)).second) continue;
      if (solid_groups.GetSize() > 0 && !zk_in_solid_groups(solid_groups, g)) continue;
      ZKElementType* type = group.get_element_type(model);
      if (type == nullptr) continue;
      // The box may rule out an element only when points outside are rejected. Otherwise the
      // calculation itself decides, with outside_tolerance.
      if (reject_outside == 1) {
        double box[6] = {kUnset, -kUnset, kUnset, -kUnset, kUnset, -kUnset};
        type->find_limits(element, &set, box);
        bool inside = true;
        for (int a = 1; a <= d; ++a)
          if (!(box[2 * a - 2] - tau <= x[a - 1] && x[a - 1] <= box[2 * a - 1] + tau)) inside = false;
        if (!inside) {
          ++statistics[ELEMENTS_OUT_OF_BOX];
          continue;
        }
      }
      int count = zk_embedded_master_node_count(type->element_shape, element->incidences.GetSize());
      // The arrays are resized for each element, as hosts differ in their number of masters. A
      // count of 0 is caught before the calculation below.
      current_masters.SetSize(count, -1);
      xs.SetSize(count, 1);
      ys.SetSize(count, 1);
      zs.SetSize(count, 1);
      coeffs.SetSize(count, 1);
      // Overwrites the masters of the slave's host. By the time rotations are fixed
      // assemble_node_to_solid has finished reading them, and assemble_embedded fills them again
      // for its next host.
      for (int q = 1; q <= count; ++q) {
        const int m = static_cast<int>(element->incidences(q));
        current_masters(q) = m;
        xs(q) = at(m, 1), ys(q) = at(m, 2), zs(q) = at(m, 3);
      }
      if (count > 0 &&
          ZKMasterSlaveNodes::calculate_master_node_coefficients_3D(
              element, &dof_map, static_cast<unsigned>(type->element_shape), xs, ys, zs, count, x[0], x[1], x[2],
              coeffs, reject_outside, outside_tolerance, std::fabs(distance), accuracy, nullptr) == 1) {
        ++statistics[INDIRECTLY_FIXED];
        return 1;
      }
    }
    // No element around this node took the point, so its position is closed; once n reaches 0 no
    // candidate is left and the search fails.
    live[static_cast<size_t>(bp)] = 0;
    --n;
  }
  return 0;
}
