// The records of master/slave ties: a slave tied dof by dof to its masters with the
// coefficients of its position among them, and a slave list tied to a master list
// through a k-nearest-neighbour search over the masters and the elements at them.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nanoflann.hpp>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKIdsObjectMap.h"
#include "ZKMasterSlaveHelpers.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"
#include "ZKSupport/ZKSimpleListNode.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// The master nodes of a list tie as a point cloud with its k-d tree.
struct ZKMasterNodeSearch {
  struct Cloud {
    int dim = 3;
    std::vector<double> points;
    size_t kdtree_get_point_count() const { return points.size() / static_cast<size_t>(dim); }
    double kdtree_get_pt(size_t i, size_t k) const { return points[i * static_cast<size_t>(dim) + k]; }
    template <class BBOX>
    bool kdtree_get_bbox(BBOX&) const {
      // False makes nanoflann work out the bounding box from the points itself.
      return false;
    }
  };
  // The -1 leaves the dimension to run time, as the cloud holds two or three coordinates per
  // point. The metric gives squared distances.
  typedef nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Cloud>, Cloud, -1, size_t> Tree;

  Cloud cloud;
  std::unique_ptr<Tree> tree;

  // To be called after dim and points are filled. The tree keeps a reference to cloud, so the
  // points must not change and the object must not move while the tree is in use.
  void build() {
    tree = std::make_unique<Tree>(cloud.dim, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(20));
    tree->buildIndex();
  }
  size_t size() const { return cloud.kdtree_get_point_count(); }
};

namespace {

using namespace zk_master_slave;

constexpr double kUnset = 1e20;

enum Counter {
  MASTERS_TESTED,
  DIRECTLY_FIXED,
  INDIRECTLY_FIXED,
  MASTERS_LACKING_DOF,
  KNN_FAILED,
  MASTERS_NOT_EXISTING,
  SLAVES_NONEXISTENT,
  MASTERS_FOR_INDIRECT,
  BEYOND_LIMIT,
  TESTED_ELEMENTS,
  ELEMENTS_WITH_SLAVE,
  ELEMENTS_OUT_OF_BOX,
  ELEMENTS_EARLIER
};

// The number of an element's first nodes that serve as masters, by its shape.
int master_node_count(int shape, int n, int dimension) {
  // Zero means that the list tie passes over elements of this shape. An unlisted node count falls
  // back to the smallest count of the shape; shape 5 with 11 nodes, for example, gives 4.
  switch (shape) {
    case 1: return n == 3 ? 3 : 2;
    case 2: return dimension == 3 ? 0 : (n == 6 ? 6 : 3);
    case 10: return n == 6 ? 6 : 3;
    case 3: return dimension == 3 ? 0 : (n == 8 || n == 9 ? n : 4);
    case 11: return n == 8 || n == 9 ? n : 4;
    case 4:
    case 8: return n == 20 ? 20 : (n == 16 || n == 18 ? 16 : 8);
    case 5: return n == 10 ? 10 : 4;
    case 6: return n == 15 ? 15 : 6;
    case 9: return n == 12 ? 12 : 6;
    default: return 0;
  }
}

// from is the number of records that stay in front: from 5 and count 2 remove the records with the
// 1-based numbers 6 and 7.
void remove_records(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int from, int count) {
  if (count > 0) records.RemoveAtC(from, count);
}

}  // namespace

// A nonzero slave_node selects the single tie, otherwise the two lists are used. Stamping starts
// at n0 + 1, the first record added by this call.
int ZKMasterSlaveNodes::assemble_lhs_bc(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int quiet) {
  const int n0 = records.GetSize();
  unsigned failed = 0;
  const int result = static_cast<int>(slave_node) != 0
                         ? assemble_lhs_bc_slave_by_masters(nullptr, failed, records, n0, quiet)
                         : assemble_lhs_bc_slaves_list_by_masters_list(records, quiet);
  stamp_records(records, n0 + 1);
  return result;
}

// Writes one record per tied dof of the slave. A dof that cannot be tied sets its bit in
// failed_dofs and the loop goes on, so the result can be 0 although records were added. start is
// the record count before an earlier attempt for the same slave, whose records compete with the
// new ones at the end.
int ZKMasterSlaveNodes::assemble_lhs_bc_slave_by_masters(ZKElement* master_element, unsigned& failed_dofs,
                                                         AO_UM<ZKLhsBC, ZKLhsBC&>& records, int start, int quiet) {
  ZKFEModel* model = FE_Model_Ptr.get();
  const int dimension = model->get_dimension();
  AO<ZKNode>& set = coordinate_set(model, flags);
  for (int i = master_nodes.GetSize(); i >= 1; --i)
    if (static_cast<int>(master_nodes(i)) < 1) master_nodes.RemoveAtC(i - 1, 1);
  const int n = master_nodes.GetSize();
  const int s = static_cast<int>(slave_node);
  const uint32_t A = model->nodes(s).active_dofs;
  const uint32_t Lc = model->nodes(s).get_local_dofs();
  const int D = highest_bit(A);
  ZKLhsBC record;
  RCV x(std::max(n, 1)), y(std::max(n, 1)), z(std::max(n, 1)), c(std::max(n, 1));
  // Second coefficients are wanted where several outside candidates will be compared: in 3D, with
  // outside positions accepted and no stop at the first element.
  const bool with_second = dimension > 2 && reject_outside_element == 0 && accept_outside_1st_element == 0;
  RCV c2(with_second ? std::max(n, 1) : 0);
  unsigned failed = 0;
  double accuracy = kUnset;
  uint32_t previous = 0;
  bool have_previous = false;
  int h = cached_master_nodes.GetSize();
  NodeIds eligible;
  NodeIds used;
  int used_count = 0;
  const int e = records.GetSize();
  for (int j = 1; j <= D; ++j) {
    if ((skip_dofs_mask & bit(j)) != 0u || (A & bit(j)) == 0u) continue;
    const uint32_t w = Lc & bit(j);
    eligible.RemoveAll();
    uint32_t selection = 0;
    int k = 0;
    for (int q = 1; q <= n; ++q) {
      const int m = static_cast<int>(master_nodes(q));
      const ZKNode& node = model->nodes(m);
      // A master qualifies if the dof is active there and is local on both nodes or on neither. If
      // it is local on both, allow_ldofs_mask must permit it too.
      if ((node.active_dofs & bit(j)) == 0u || (node.get_local_dofs() & bit(j)) != w || m == s) continue;
      if (w != 0u && (allow_ldofs_mask & bit(j)) == 0u) continue;
      ++k;
      x(k) = coordinate(set, m, 1), y(k) = coordinate(set, m, 2), z(k) = coordinate(set, m, 3);
      eligible.SetAtGrowF(k, master_nodes(q));
      selection |= 1u << ((q - 1) & 31);
    }
    const NodeIds* masters = &eligible;
    const RCV* coeffs = &c;
    // All masters qualify and a solution for the full list is cached, so the geometry is not
    // solved again. The cache is filled by the first such dof below or comes from an earlier call,
    // which is why the list assembly clears it after each attempt.
    if (k == n && h != 0) {
      masters = &cached_master_nodes;
      coeffs = &cached_coeffs;
      k = h;
    } else if (have_previous && selection == previous && h != 0) {
      masters = &used;
      k = used_count;
    } else {
      int kk = k;
      int found = 0;
      if (k > 0) {
        if (dimension <= 2)
          found = calculate_master_node_coefficients_2D(shape, x, y, k, coordinate(set, s, 1), coordinate(set, s, 2),
                                                        c, reject_outside_element, outside_tolerance,
                                                        std::fabs(distance), accuracy);
        else
          found = calculate_master_node_coefficients_3D(master_element, &dofs_map, shape, x, y, z, kk,
                                                        coordinate(set, s, 1), coordinate(set, s, 2),
                                                        coordinate(set, s, 3), c, reject_outside_element,
                                                        outside_tolerance, std::fabs(distance), accuracy,
                                                        with_second ? &c2 : nullptr);
      }
      // Also reached with k = 0: a dof without a qualifying master counts as failed.
      if (found == 0) {
        failed |= bit(j);
        if (quiet == 0) {
          CString ids;
          for (int q = 1; q <= k; ++q) ids += zkint_to_zkstring(eligible(q).get_ref_id(), 0) + " ";
          zk_issue_message("ZKFEModel", 804, ids, zkint_to_zkstring(slave_node.get_ref_id(), 0),
                           zkint_to_zkstring(j, 0), label(model, nullptr), zkreal_to_zkstring(accuracy, 0, 0));
        }
        continue;
      }
      k = kk;
      // The cache stands for the whole master list with one coefficient each, so it is filled
      // neither for a partial selection nor when dofs_map spreads the coefficients over several
      // dofs.
      if (h == 0 && k == n && dofs_map.GetSize() == 0) {
        cached_master_nodes = master_nodes;
        cached_coeffs = c;
        cached_coeffs2 = c2;
        h = k;
      }
      used = eligible;
      used_count = k;
    }
    while (bit_count(selection) > k) selection &= ~(1u << (highest_bit(selection) - 1));
    add_generated_lhs_bc(id, static_cast<int>(load_case), s, j, j, const_cast<NodeIds*>(masters), k,
                         *const_cast<RCV*>(coeffs), 0.0, &record, &dofs_map, 1.0, 1, with_second ? &c2 : nullptr);
    records.SetAtGrowF(records.GetSize() + 1, record);
    previous = selection;
    have_previous = true;
  }
  // Of two attempts for one slave the one with more records stays.
  const int old_count = e - start, new_count = records.GetSize() - e;
  // Records start + 1 to e are the old attempt, those after e the new one. With start 4, e 6 and 9
  // records in all, the new attempt has 3 against 2, and records 5 and 6 go. A draw keeps the old
  // one.
  if (new_count > old_count)
    remove_records(records, start, old_count);
  else
    remove_records(records, e, new_count);
  failed_dofs = failed;
  return failed == 0 ? 1 : 0;
}

// Chooses among several element solutions for one slave and returns 0 if there are none. A
// candidate covers the records after from up to and including to. Unless the first is to be
// accepted as it is, the one with the smallest summed gap between the positions given by its two
// coefficient sets is kept.
int ZKMasterSlaveNodes::find_best_solution(AB_UM<TmpSolutionData, TmpSolutionData>& candidates,
                                           AO<ZKNode>& coordinates, AO_UM<ZKLhsBC, ZKLhsBC&>& records) {
  const int count = candidates.GetSize();
  if (count == 0) return 0;
  int best = 1;
  if (accept_outside_1st_element == 0) {
    double smallest = kUnset;
    bool complete = true;
    for (int i = 1; i <= count && complete; ++i) {
      double err = 0.0;
      for (int r = candidates(i).from + 1; r <= candidates(i).to && complete; ++r) {
        const ZKLhsBC& bc = records(r);
        // Without a full second set the gaps cannot be compared, and the first candidate is taken.
        if (bc.second_coefficients.GetSize() < bc.number_of_masters()) {
          complete = false;
          break;
        }
        double clamped = 0.0, interpolated = 0.0;
        for (int k = 1; k <= bc.number_of_masters(); ++k) {
          const int dof = bc.master_dofs(k);
          // Dofs 1 to 3 double as coordinate axes; others have no position to compare.
          if (dof < 1 || dof > 3) continue;
          const double xk = coordinate(coordinates, static_cast<int>(bc.master_nodes(k)), dof);
          // With masters at 10 and 20, coefficients 1.2 and -0.2 give 8 and second ones of 1 and 0
          // give 10, so this record adds 2 to err.
          clamped += bc.second_coefficients(k) * xk;
          interpolated += bc.master_coefficients(k) * xk;
        }
        err += std::fabs(clamped - interpolated);
      }
      if (complete && err < smallest) smallest = err, best = i;
    }
    if (!complete) best = 1;
  }
  const TmpSolutionData first = candidates(1), chosen = candidates(best), last = candidates(count);
  // The tail goes first, as removing the front would shift chosen.to. With candidates 11 to 13, 14
  // to 16 and 17 to 19 and the second chosen, 17 to 19 and then 11 to 13 go, and the chosen
  // records end up as 11 to 13.
  if (chosen.to < last.to) remove_records(records, chosen.to, records.GetSize() - chosen.to);
  if (first.from < chosen.from) remove_records(records, first.from, chosen.from - first.from);
  if (smooth != 0) {
    ZKFEModel* model = FE_Model_Ptr.get();
    for (int r = first.from + 1; r <= records.GetSize(); ++r) {
      const ZKLhsBC& bc = records(r);
      if (bc.second_coefficients.GetSize() < bc.number_of_masters() || bc.number_of_slaves() < 1) continue;
      const int dof = bc.slave_dofs(1);
      if (dof < 1 || dof > 3) continue;
      // The way from the position of the first coefficients to that of the second, +2 for the
      // numbers used above. It is applied to the current and the reference nodes alike, as far as
      // the slave exists there.
      double move = 0.0;
      for (int k = 1; k <= bc.number_of_masters(); ++k) {
        const int m = static_cast<int>(bc.master_nodes(k));
        const int d = bc.master_dofs(k);
        if (d < 1 || d > 3) continue;
        const double xk = coordinate(coordinates, m, d);
        move += (bc.second_coefficients(k) - bc.master_coefficients(k)) * xk;
      }
      const int slave = static_cast<int>(bc.slave_nodes(1));
      for (AO<ZKNode>* nodes : {&model->nodes, &model->reference_nodes})
        if (slave <= nodes->GetSize() && dof <= (*nodes)(slave).coords.rows()) (*nodes)(slave).coords(dof) += move;
    }
    // The moved slaves, for the repair of the elements around them.
    typedef ZKIdsObjectMap<SId<int, int, ZKNode>> SmoothNodes;
    SmoothNodes* moved = nullptr;
    int at = 0;
    allocate_object_ptr(model->global_data_heap, "MASTER_SLAVE_SMOOTH_NODES", at, moved, -1);
    for (int r = first.from + 1; r <= records.GetSize(); ++r) {
      const ZKLhsBC& bc = records(r);
      if (bc.number_of_slaves() < 1) continue;
      SId<int, int, ZKNode> node;
      node.attach_id(static_cast<int>(bc.slave_nodes(1)));
      moved->allocate_id(node);
    }
  }
  return 1;
}

// Ties each slave of the list to a near master: directly if one lies within tau and has the same
// dofs, else, for a negative distance, through an element at it. slave_node and master_nodes of
// this object serve as working storage, so their contents are overwritten.
int ZKMasterSlaveNodes::assemble_lhs_bc_slaves_list_by_masters_list(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int quiet) {
  for (int32_t& counter : statistics) counter = 0;
  ZKFEModel* model = FE_Model_Ptr.get();
  AO<ZKNode>& set = coordinate_set(model, flags);
  const int N = model->nodes.GetSize();
  const int dimension = model->get_dimension();
  const auto started = std::chrono::steady_clock::now();
  AB_UM<int, int>* master_list = zk_list_node::find_list(model, master_list_name);
  AB_UM<int, int>* slave_list = zk_list_node::find_list(model, slave_list_name);
  if (master_list == nullptr || slave_list == nullptr) return 0;
  const int M = master_list->GetSize(), S = slave_list->GetSize();
  std::set<int> allowed_groups;
  if (AB_UM<int, int>* groups = zk_list_node::find_list(model, search_master_groups_id_list))
    for (int i = 1; i <= groups->GetSize(); ++i) {
      const int g = model->element_groups_smart_ids_map.get_id((*groups)(i), -1, 1);
      if (g > 0) allowed_groups.insert(g);
    }
  if (suppress_report_statistics == 0) {
    write_statistics_title(statistics_stream(), "Master to Slave", slave_list_name, S, master_list_name, M);
    statistics_stream().flush();
  }
  // Internal indices of the masters (unknown ones dropped, with warning 722) and slaves.
  std::vector<int> masters, slaves(static_cast<size_t>(S), 0);
  for (int i = 1; i <= M; ++i) {
    const int p = model->nodes_smart_ids_map.get_id((*master_list)(i), -1, 1);
    if (p >= 1 && p <= N) {
      masters.push_back(p);
    } else {
      zk_issue_message("ZKFEModel", 722, "node_id", zkint_to_zkstring((*master_list)(i), 0), label(model, nullptr));
    }
  }
  // Unknown masters are left out, but an unknown slave keeps its place as 0, so position j still
  // matches slave_list in the failure text.
  for (int i = 1; i <= S; ++i) {
    const int p = model->nodes_smart_ids_map.get_id((*slave_list)(i), -1, 1);
    if (p >= 1 && p <= N)
      slaves[static_cast<size_t>(i - 1)] = p;
    else
      zk_issue_message("ZKFEModel", 722, "node_id", zkint_to_zkstring((*slave_list)(i), 0), label(model, nullptr));
  }
  const int K = static_cast<int>(masters.size());
  const int cdim = dimension == 3 ? 3 : 2;
  kd_tree = std::make_shared<ZKMasterNodeSearch>();
  kd_tree->cloud.dim = cdim;
  for (int m : masters)
    for (int a = 1; a <= cdim; ++a) kd_tree->cloud.points.push_back(coordinate(set, m, a));
  if (K > 0) kd_tree->build();

  const double L = std::min(search_radius * search_radius, ZKElementGroup::get_max_element_size2(
                                                               (flags & USE_CURRENT_COORDS) != 0 ? 1 : 0, nullptr));
  // The sign of distance is a switch and its size the tolerance: -0.1 searches elements too, with
  // tau 0.1 unless the model's negligible size is larger.
  const bool element_search = distance < 0.0;
  const double tau = std::max(std::fabs(distance), model->get_negligible_absolute_size_error(0.0));
  const double tau2 = tau * tau;
  // The elements at each node, kept in the output register between assemblies.
  AO_UM<AB_UM<int, int>, AB_UM<int, int>&>* at_nodes =
      element_search ? ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::model_element_nodes_map(model) : nullptr;
  const bool same_list = master_list_name == slave_list_name;
  const uint32_t allow = allow_ldofs_mask;
  auto constrainable = [&](int node) {
    return model->nodes(node).master_slave_active_dofs(skip_dofs_mask, allow);
  };
  int result = 1;
  int last_success = 1;
  int failed_count = 0;
  CString failure_text;
  unsigned failed_dofs = 0;
  const double time = model->current_time;
  for (int j = 1; j <= S; ++j) {
    const int w = slaves[static_cast<size_t>(j - 1)];
    const uint32_t T = w >= 1 && w <= N ? constrainable(w) : 0u;
    // Skipped before last_success is touched, so such slaves do not make the result fail.
    if (w < 1 || w > N || T == 0u) {
      ++statistics[SLAVES_NONEXISTENT];
      continue;
    }
    result = result && last_success;
    int success = 0;
    std::set<std::pair<int, int>> tried;
    const int n0 = records.GetSize();
    // Starts as all dofs to be tied, so a slave for which no attempt is made reports all of them
    // as failed.
    unsigned f = T;
    // With one list for both sides, masters are taken only from the positions after the slave's
    // own, so two nodes are not tied to each other in both directions.
    const int p0 = same_list ? std::min(j + 1, K + 1) : 1;
    std::vector<char> enabled(static_cast<size_t>(K) + 1, 1);
    int candidates_left = K - p0 + 1;
    double query[3] = {coordinate(set, w, 1), coordinate(set, w, 2), coordinate(set, w, 3)};
    std::vector<size_t> neighbours;
    std::vector<double> distances;
    size_t rank = 0;
    while (candidates_left > 0 && success == 0) {
      int b = 0, bp = 0;
      double h = kUnset;
      int steps = 0;
      bool give_up = false;
      // Looks for the next nearest master that has all dofs of the slave. rank is kept between
      // passes, so the walk goes outward instead of starting again at the nearest neighbour.
      for (;;) {
        ++statistics[MASTERS_TESTED];
        ++rank;
        if (rank > neighbours.size()) {
          // The neighbour list grows by asking again for more: 20, 60, 180 and so on up to the
          // number of masters. Results come sorted by distance, so rank keeps its meaning after a
          // larger query.
          const size_t q = std::min(std::max<size_t>(20, 3 * neighbours.size()), kd_tree->size());
          if (rank > q) {
            ++statistics[KNN_FAILED];
            break;
          }
          neighbours.assign(q, 0);
          distances.assign(q, 0.0);
          const size_t got = kd_tree->tree->knnSearch(query, q, neighbours.data(), distances.data());
          neighbours.resize(got);
          if (rank > got) {
            ++statistics[KNN_FAILED];
            break;
          }
        }
        const int p = static_cast<int>(neighbours[rank - 1]) + 1;  // list position
        if (p >= p0 && enabled[static_cast<size_t>(p)] != 0) {
          const int m = masters[static_cast<size_t>(p - 1)];
          const uint32_t V = constrainable(m);
          if (m < 1 || m > N || m == w) {
            enabled[static_cast<size_t>(p)] = 0;
            --candidates_left;
            ++statistics[MASTERS_NOT_EXISTING];
          } else if ((T & ~V) != 0u) {
            // The slave has a dof that the master lacks: T = 0111 and V = 0011 in binary leave
            // 0100.
            ++statistics[MASTERS_LACKING_DOF];
          } else {
            double delta = 0.0;
            for (int a = 1; a <= cdim; ++a) delta += std::pow(coordinate(set, m, a) - coordinate(set, w, a), 2);
            if (delta < kUnset) b = m, h = delta, bp = p;
            // A direct tie needs the same dof mask and a distance within tau. Otherwise b, h and
            // bp carry the master over to the element search.
            if (h > tau2 || V != T) break;
            slave_node.attach_id(w);
            master_nodes.RemoveAll();
            master_nodes.SetSize(1, -1);
            master_nodes(1).attach_id(m);
            const int tied = assemble_lhs_bc_slave_by_masters(nullptr, f, records, n0, 1);
            // The cached coefficients belong to this slave and master; left in place they would be
            // reused for the next attempt.
            cached_master_nodes.RemoveAll();
            if (tied != 0) {
              ++statistics[DIRECTLY_FIXED];
              success = 1;
              break;
            }
            enabled[static_cast<size_t>(p)] = 0;
            --candidates_left;
            b = 0;
            break;
          }
        }
        if (++steps >= K - p0 + 1) break;
      }
      if (success != 0) break;
      if (h > L) {
        // Neighbours come by increasing distance, so the ones after this are out of reach as well.
        ++statistics[BEYOND_LIMIT];
        give_up = true;
      } else {
        ++statistics[MASTERS_FOR_INDIRECT];
        if (b >= 1 && b <= N && element_search) {
          AB_UM<TmpSolutionData, TmpSolutionData> solutions;
          const int triples = at_nodes != nullptr && b <= at_nodes->GetSize() ? (*at_nodes)(b).GetSize() : 0;
          for (int t = 1; t + 2 <= triples; t += 3) {
            const int g = (*at_nodes)(b)(t), el = (*at_nodes)(b)(t + 1);
            TmpSolutionData sol;
            sol.from = sol.to = records.GetSize();
            ++statistics[TESTED_ELEMENTS];
            ZKElementGroup& group = model->element_groups(g);
            if (group.is_active_elem_group(time, 0) == 0) continue;
            if (static_cast<int>(search_master_group_id) != 0 && static_cast<int>(search_master_group_id) != g) continue;
            if (!allowed_groups.empty() && allowed_groups.count(g) == 0) continue;
            ZKElement& element = group.elements(el);
            if (element.is_active_element(time, group.construction_time, 0) == 0) continue;
            slave_node.attach_id(w);
            // Neighbouring masters can share elements; this lets an element be tried once per
            // slave.
            if (!tried.insert({g, el}).second) {
              ++statistics[ELEMENTS_EARLIER];
              continue;
            }
            bool has_slave = false;
            for (int q = 1; q <= element.incidences.GetSize(); ++q)
              if (static_cast<int>(element.incidences(q)) == w) has_slave = true;
            if (has_slave) {
              ++statistics[ELEMENTS_WITH_SLAVE];
              continue;
            }
            ZKElementType* element_type = group.get_element_type(model);
            double box[6] = {kUnset, -kUnset, kUnset, -kUnset, kUnset, -kUnset};
            if (element_type != nullptr) element_type->find_limits(&element, &set, box);
            // With a box from 1 to 4, a slave at 5 fails with margin 0.5 and passes with 1. When
            // outside positions are accepted, their tolerance widens the box too.
            const double margin = reject_outside_element == 1 ? tau : tau + outside_tolerance;
            bool around = true;
            for (int a = 1; a <= cdim; ++a)
              if (!(box[2 * a - 2] - margin <= query[a - 1] && query[a - 1] <= box[2 * a - 1] + margin)) around = false;
            if (!around) {
              ++statistics[ELEMENTS_OUT_OF_BOX];
              continue;
            }
            const int sigma = element_type != nullptr ? element_type->element_shape : 0;
            const int count = master_node_count(sigma, element.incidences.GetSize(), dimension);
            if (count == 0) continue;
            master_nodes.RemoveAll();
            for (int q = 1; q <= count; ++q) master_nodes.SetAtGrowF(q, element.incidences(q));
            const unsigned kept_shape = shape;
            // A nonzero shape of the tie has priority; otherwise the element's own is put in for
            // this call and taken back after it.
            if (shape == 0) shape = static_cast<unsigned>(sigma);
            // If outside positions are rejected, attempts compete from n0 on and the one with more
            // records stays. Otherwise they are kept side by side for find_best_solution.
            const int start = reject_outside_element == 1 ? n0 : records.GetSize();
            const int tied = assemble_lhs_bc_slave_by_masters(&element, f, records, start, 1);
            shape = kept_shape;
            cached_master_nodes.RemoveAll();
            if (tied == 0) continue;
            // The first tie is final if outside positions are rejected or the shape is not 3, 4, 8
            // or 11; for those four, the remaining elements at this master are tried too.
            if (reject_outside_element == 1 || (sigma != 3 && sigma != 4 && sigma != 8 && sigma != 11)) {
              ++statistics[INDIRECTLY_FIXED];
              success = 1;
              break;
            }
            sol.to = records.GetSize();
            solutions.SetAtGrowF(solutions.GetSize() + 1, sol);
          }
          if (success == 0 && find_best_solution(solutions, set, records) == 1) {
            ++statistics[INDIRECTLY_FIXED];
            success = 1;
          }
          // The elements at this master are used up, so it is taken out and the next neighbour
          // gets its turn.
          if (success == 0 && bp >= p0 && enabled[static_cast<size_t>(bp)] != 0) {
            enabled[static_cast<size_t>(bp)] = 0;
            --candidates_left;
          }
        } else if (h > tau2) {
          // Without an element search a master beyond tau is of no use, and the ones after it are
          // no nearer.
          give_up = true;
        }
      }
      if (give_up) break;
    }
    last_success = success;
    if (success == 0) {
      if (quiet == 0) {
        ++failed_count;
        if (!failure_text.IsEmpty()) failure_text += ", ";
        failure_text += zkint_to_zkstring((*slave_list)(j), 0);
        failed_dofs |= f;
      }
    }
  }
  result = result && last_success;
  SId<int, int, ZKNode> empty;
  // The attempts left an id here. It must be empty again, or the next assemble_lhs_bc would take
  // this for a single tie.
  slave_node = empty;
  if (suppress_report_statistics == 0)
    write_statistics<Counter>(statistics_stream(), statistics, statistics[DIRECTLY_FIXED], failed_count,
                              "\nmaster nodes tested - total: %i", L, started);
  statistics_stream().flush();
  if (result == 0) {
    const double share = S > 0 ? failed_count * 100.0 / S : 0.0;
    zk_issue_message("ZKFEModel", 807, master_list_name, slave_list_name, zkreal_to_zkstring(share, 0, 0),
                     label(model, nullptr));
    CString dofs;
    for (int d = 1; d <= 32; ++d)
      if ((failed_dofs & bit(d)) != 0u) {
        if (!dofs.IsEmpty()) dofs += ",";
        dofs += zkint_to_zkstring(d, 0);
      }
    zk_issue_message("ZKFEModel", 720, master_list_name, slave_list_name, dofs, failure_text, label(model, nullptr));
  }
  return result;
}
