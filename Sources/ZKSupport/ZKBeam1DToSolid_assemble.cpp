// The records of beams and shells embedded in solids: for every slave node the nearest
// solid nodes are visited through the k-d tree, the elements around them are tried as
// hosts, and the node's translations are tied to the host's nodes; its rotations go to
// its own element type.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <unordered_set>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKMasterSlaveHelpers.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKSupport/ZKBeam1DToSolid.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"
#include "ZKSupport/ZKSimpleListNode.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

using namespace zk_master_slave;

// Turns embedded slave nodes into constraint records and counts how the search went.
// assemble_lhs_bc picks beam or shell mode and hands over to assemble_embedded, which resolves
// both id lists, builds the search tree over the resolved masters and then loops over the slaves;
// the order matters, because the tree reads master_internal_ids. For a candidate host the loop
// fills current_masters and calls assemble_node_to_solid, which reads that member and appends the
// records. An attempt that fixes everything ends the slave's search. The value 1e20 marks a
// distance or limit not found yet.
constexpr double kUnset = 1e20;

// An id list for messages: " id" entries separated by ",", cut after 21 with "...".
CString id_list_text(const std::vector<int>& ids) {
  CString text;
  for (size_t i = 0; i < ids.size(); ++i) {
    text += " " + zkint_to_zkstring(ids[i], 0);
    // The cut comes before the separator is added, so a list of 30 ids ends with the dots right
    // behind its 21st id.
    if (i == 20) {
      text += "...";
      break;
    }
    if (i + 1 < ids.size()) text += ",";
  }
  return text;
}

// The "<list>_internal" array of the model's named objects, sized to the list and filled
// with the internal node ids (0 for an id that names no node, with warning 722).
AB_UM<int, int>* internal_ids(ZKFEModel* model, const CString& name, const AB_UM<int, int>& list,
                              const CString& label) {
  AOp_UM<Op_UM<ZKObject*>>* store = zk_named_selections(model);
  if (store == nullptr) return nullptr;
  const CString note = name + "_internal";
  int index = 0;
  AB_UM<int, int>* ids = nullptr;
  allocate_object_ptr(*store, note.GetString(), index, ids, 0);
  if (ids == nullptr) return nullptr;
  // Entry i here stands for entry i of the list. Ids that resolve to nothing therefore keep their
  // place as 0 instead of being dropped: the callers go back from a position to the listed id for
  // their messages, and the loops over slaves and masters skip values below 1.
  ids->SetSize(list.GetSize(), -1);
  const int N = model->nodes.GetSize();
  for (int i = 1; i <= list.GetSize(); ++i) {
    const int p = model->nodes_smart_ids_map.get_id(list(i), -1, 1);
    if (p >= 1 && p <= N) {
      (*ids)(i) = p;
    } else {
      (*ids)(i) = 0;
      zk_issue_message("ZKFEModel", 722, "node_id", zkint_to_zkstring(list(i), 0), label);
    }
  }
  return ids;
}

}  // namespace

// The number of an element's first nodes that serve as masters, by its shape.
int zk_embedded_master_node_count(int shape, int n) {
  // The result may be smaller than n, and the nodes behind it are then ignored: shape 4 with 27
  // nodes gives 8, with 18 nodes 16, and shape 11 with 9 nodes gives 8. A shape not listed gives
  // 0, which the callers take as "cannot be a host".
  switch (shape) {
    case 1: return n == 3 ? 3 : 2;
    case 4:
    case 8: return n == 20 ? 20 : (n == 16 || n == 18 ? 16 : 8);
    case 5: return n == 10 ? 10 : 4;
    case 6: return n == 15 ? 15 : 6;
    case 9: return n == 12 ? 12 : 6;
    case 10: return n == 6 ? 6 : 3;
    case 11: return n == 4 || n == 6 ? n : (n == 8 || n == 9 ? 8 : 4);
    default: return 0;
  }
}

// g lies in one of the intervals (tried from the last to the first).
bool zk_in_solid_groups(ZKArraySmartIdIntervalHeap<int>& groups, int g) {
  for (int p = groups.GetSize(); p >= 1; --p) {
    ZKSmartIdIntervalHeap<int>& product = groups(p);
    for (int k = product.GetSize(); k >= 1; --k) {
      const ZKSmartIdInterval<int>& interval = product(k);
      const int first = ZKSmartIdInterval<int>::bound_value(interval.from);
      const int last = ZKSmartIdInterval<int>::bound_value(interval.to);
      // A step of 0 counts as 1. With from 2, to 10 and step 3 the groups 2, 5 and 8 pass, while
      // 10 fails because 8 % 3 is 2.
      const int by = interval.by != 0 ? interval.by : 1;
      if (first <= g && g <= last && (g - first) % by == 0) return true;
    }
  }
  return false;
}

// Needs master_internal_ids to be set, since the cloud takes its points from that array and their
// coordinates from the node set chosen by flags. It must run again whenever one of them changes.
void ZKEmbeddedToSolid::build_search_tree() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  // The index keeps a reference to the cloud it was made for, so the old index goes before the
  // cloud under it is replaced.
  search_tree.reset();
  point_cloud = std::make_shared<ZKKDtreePointCloud<double>>();
  point_cloud->ids = master_internal_ids;
  point_cloud->nodes = &coordinate_set(model, flags);
  point_cloud->dimension = model->get_dimension() == 3 ? 3 : 2;
  // The 20 is the largest number of points in a leaf of the tree; it affects speed, not which
  // neighbours are found.
  search_tree = std::make_shared<ZKKDtreeIndex>(point_cloud->dimension, *point_cloud,
                                                nanoflann::KDTreeSingleIndexAdaptorParams(20));
  if (point_cloud->kdtree_get_point_count() > 0) search_tree->buildIndex();
}

int ZKEmbeddedToSolid::assemble_lhs_bc(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int quiet) {
  // The count before the run separates the caller's records from the new ones, so that
  // stamp_records starts at the first record added here. It is called whatever the result, because
  // a run that returns 0 may still have added records.
  const int n0 = records.GetSize();
  const bool shell = dynamic_cast<ZKShell2DToSolid*>(this) != nullptr;
  const int result = assemble_embedded(records, quiet, shell);
  stamp_records(records, n0 + 1);
  return result;
}

// Returns 1 when no slave with active dofs was left untied, otherwise 0. A failing slave does not
// stop a beam run: the loop goes on, so one call can report all failures together.
int ZKEmbeddedToSolid::assemble_embedded(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int quiet, bool shell) {
  std::fill(std::begin(statistics), std::end(statistics), 0u);
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  AO<ZKNode>& set = coordinate_set(model, flags);
  const int N = model->nodes.GetSize();
  const int d = model->get_dimension() == 3 ? 3 : 2;
  const auto started = std::chrono::steady_clock::now();
  const CString text = label(model, nullptr);
  AB_UM<int, int>* master_list = zk_list_node::find_list(model, master_list_name);
  AB_UM<int, int>* slave_list = zk_list_node::find_list(model, slave_list_name);
  if (master_list == nullptr || slave_list == nullptr) return 0;  // the lists went after the check
  const int M = master_list->GetSize(), S = slave_list->GetSize();
  // Groups that cannot be resolved are left out. An empty vector means no restriction by this
  // list; the single search_master_group and solid_groups are separate conditions, and a host has
  // to meet all that are set.
  std::vector<int> allowed_groups;
  if (AB_UM<int, int>* groups = zk_list_node::find_list(model, search_master_groups_list))
    for (int i = 1; i <= groups->GetSize(); ++i) {
      const int g = model->element_groups_smart_ids_map.get_id((*groups)(i), -1, 1);
      if (g > 0) allowed_groups.push_back(g);
    }
  std::ostream& out = statistics_stream();
  if (suppress_statistics == 0)
    write_statistics_title(out, shell ? "Shell2D-Solid" : "Beam1D-Solid", slave_list_name, S, master_list_name, M);
  // The member must be assigned before build_search_tree, and it stays in use afterwards, when the
  // rotation fixing searches the same tree for its own points.
  master_internal_ids = internal_ids(model, master_list_name, *master_list, text);
  AB_UM<int, int>* slaves = internal_ids(model, slave_list_name, *slave_list, text);
  if (master_internal_ids == nullptr || slaves == nullptr) return 0;
  build_search_tree();
  const size_t tree_points = point_cloud->kdtree_get_point_count();
  const int current = (flags & USE_CURRENT_COORDS) != 0 ? 1 : 0;
  // A squared length, because it is compared with squared distances. With a search radius of 3 and
  // a largest squared element size of 4, L is min(9, 4) = 4, so a master node 2.5 away (6.25) is
  // already too far.
  const double L = std::min(search_radius * search_radius,
                            ZKElementGroup::get_max_element_size2(current, solid_groups.GetSize() > 0 ? &solid_groups
                                                                                                    : nullptr));
  // The box tests need some slack even when distance is 0, or a node lying exactly on an element
  // face could be lost to rounding.
  const double tau = std::max(std::fabs(distance), model->get_negligible_absolute_size_error(0.0));
  elem_nodes_map = ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::model_element_nodes_map(model);
  const bool same_list = master_list_name == slave_list_name;
  const int beam_g = static_cast<int>(beam_group);
  const int search_g = static_cast<int>(search_master_group);

  int result = 1;
  int failed = 0;
  CString failure_text;
  std::vector<int> wrong_type;
  for (int j = 1; j <= S; ++j) {
    const int s = (*slaves)(j);
    // A slave that does not exist or has no active dofs is only counted; it does not turn the
    // result to 0.
    if (s < 1 || s > N || model->nodes(s).active_dofs == 0u) {
      ++statistics[SLAVES_NONEXISTENT];
      continue;
    }
    // Neighbouring nodes share elements, so the hosts already tried for this slave are remembered
    // and not tried a second time from another node.
    std::unordered_set<long long> tested;
    // The slave's own beam or shell element.
    ZKElementGroup* own_group = nullptr;
    ZKElement* own_element = nullptr;
    ZKElementType* own_type = nullptr;
    int local_node = 0;
    const AB_UM<int, int>& at_s = (*elem_nodes_map)(s);
    // The map holds three numbers per element around the node: group, element and the node's local
    // position in it. The first element of the right kind is taken, so a node between two beams
    // uses the one listed first; beam_g 0 admits any group.
    for (int t = 1; t + 2 <= at_s.GetSize(); t += 3) {
      const int g = at_s(t);
      if (beam_g != 0 && g != beam_g) continue;
      ZKElementGroup& group = model->element_groups(g);
      ZKElementType* type_g = group.get_element_type(model);
      if (type_g == nullptr) continue;
      const bool fits = shell ? (type_g->element_shape == 10 || type_g->element_shape == 11)
                              : type_g->get_element_ideal_type() == ZK_BEAM_NL_1D;
      if (!fits) continue;
      own_group = &group;
      own_element = &group.elements(at_s(t + 1));
      own_type = type_g;
      local_node = at_s(t + 2);
      break;
    }
    if (own_element == nullptr) {
      if (shell) return 0;  // a shell list ends at its first node outside the shells
      wrong_type.push_back((*slave_list)(j));
      result = 0;
      continue;
    }
    const double x[3] = {coordinate(set, s, 1), coordinate(set, s, 2), d == 3 ? coordinate(set, s, 3) : 0.0};
    // Marks where this slave's records begin. assemble_node_to_solid needs it to tell records of
    // earlier attempts for the same slave from those of older slaves.
    const int first_record = records.GetSize();
    // When both sides use one list, slave j visits only the entries behind it: for j = 3 the
    // candidates start at position 4, so the node does not meet itself.
    const int p0 = same_list ? j + 1 : 1;
    std::vector<char> live(static_cast<size_t>(M) + 2, 1);
    // n counts the candidates not yet used up. A pass of the loop below either ties the slave,
    // stops, or strikes out at least one candidate, so the search ends.
    int n = std::max(0, M - p0 + 1);
    // These three live outside the loop on purpose: k keeps its place in the neighbour list, so a
    // later pass goes on with the next farther node instead of starting over.
    std::vector<size_t> neighbours;
    std::vector<double> distances;
    size_t k = 0;
    const uint32_t slave_translations = model->nodes(s).active_dofs & 7u;
    bool tied = false;
    while (!tied && n > 0) {
      int b = 0, bp = 0;
      double h = kUnset;
      for (int step = 0; step < M - p0 + 1; ++step) {
        ++statistics[MASTERS_TESTED];
        if (k >= neighbours.size()) {
          // The list grows threefold when it runs out, up to the size of the tree: with 50 points
          // it asks for 20, then 50, and then gives up because 50 are already visited. The larger
          // query returns the nearer nodes again in front, so k still points at the first new one.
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
        // The tree counts points from 0 and the lists from 1. The position, not the node id, is
        // what p0 and live refer to.
        const int p = static_cast<int>(index) + 1;
        if (p < p0 || live[static_cast<size_t>(p)] == 0) continue;
        const int m = (*master_internal_ids)(p);
        if (m < 1 || m > N) {
          live[static_cast<size_t>(p)] = 0;
          --n;
          ++statistics[MASTERS_NOT_EXISTING];
          continue;
        }
        // The master must have all translations the slave has: a slave with bits 7 is not tied to
        // a node with bits 3, whose third translation is missing. Such a node is passed over, but
        // its entry stays in live.
        if ((slave_translations & ~model->nodes(m).active_dofs) != 0u) continue;
        double h2 = 0.0;
        for (int a = 1; a <= d; ++a) h2 += std::pow(coordinate(set, m, a) - x[a - 1], 2);
        if (h2 >= kUnset) break;
        b = m, bp = p, h = h2;
        break;
      }
      // A pass that found no node leaves h at 1e20 and normally ends here too. As neighbours
      // arrive by growing distance, a farther node could not be within L either; the test of b
      // below covers a limit too large to catch the unset value.
      if (h > L) {
        ++statistics[BEYOND_LIMIT];
        break;
      }
      ++statistics[MASTERS_FOR_INDIRECT];
      if (b < 1 || b > N) break;
      const bool coincident = b == s;
      const AB_UM<int, int>& at_b = (*elem_nodes_map)(b);
      for (int t = 1; t + 2 <= at_b.GetSize() && !tied; t += 3) {
        const int g = at_b(t), e = at_b(t + 1);
        ++statistics[TESTED_ELEMENTS];
        // Cached masters belong to one host, so they must not survive into the next element.
        cached_masters.RemoveAll();
        if (search_g != 0 && g != search_g) continue;
        if (!allowed_groups.empty() && std::find(allowed_groups.begin(), allowed_groups.end(), g) == allowed_groups.end())
          continue;
        ZKElementGroup& group = model->element_groups(g);
        ZKElement& element = group.elements(e);
        // Group and element share one number, the group in the upper 32 bits: group 2, element 5
        // gives 2 * 4294967296 + 5 = 8589934597. The key is stored before the later tests, so an
        // element rejected by them is not looked at again for this slave.
        const long long key = (static_cast<long long>(g) << 32) | static_cast<unsigned>(e);
        if (!tested.insert(key).second) {
          ++statistics[ELEMENTS_EARLIER];
          continue;
        }
        // A node shared with the solid lies in every element around it.
        if (!coincident) {
          // Taking such an element as host would put the slave among its own masters.
          bool has_slave = false;
          for (int q = 1; q <= element.incidences.GetSize(); ++q)
            if (static_cast<int>(element.incidences(q)) == s) has_slave = true;
          if (has_slave) {
            ++statistics[ELEMENTS_WITH_SLAVE];
            continue;
          }
        }
        if (solid_groups.GetSize() > 0 && !zk_in_solid_groups(solid_groups, g)) continue;
        ZKElementType* host_type = group.get_element_type(model);
        if (host_type == nullptr) continue;
        // The limits start inverted, lowest at +1e20 and highest at -1e20, so that any real
        // coordinate replaces them. They are stored as low and high per axis, which gives the
        // indices 2a - 2 and 2a - 1 below.
        double box[6] = {kUnset, -kUnset, kUnset, -kUnset, kUnset, -kUnset};
        host_type->find_limits(&element, &set, box);
        // The box is a cheap filter before the costly coefficient calculation and must not be
        // stricter than it. For an edge from 0 to 2, tau 0.01 and outside_tolerance 0.5, x = 2.3
        // passes unless reject_outside is 1.
        const double tol = reject_outside == 1 ? tau : tau + outside_tolerance;
        bool around = true;
        for (int a = 1; a <= d; ++a)
          if (!(box[2 * a - 2] - tol <= x[a - 1] && x[a - 1] <= box[2 * a - 1] + tol)) around = false;
        if (!around) {
          ++statistics[ELEMENTS_OUT_OF_BOX];
          continue;
        }
        const int count = zk_embedded_master_node_count(host_type->element_shape, element.incidences.GetSize());
        if (count == 0) continue;
        current_masters.SetSize(count, -1);
        for (int q = 1; q <= count; ++q) current_masters(q) = static_cast<int>(element.incidences(q));
        // Quiet is 1 here whatever the caller asked for: one host that does not fit is normal
        // while others remain, and a failed slave is reported after the loop. A failed attempt may
        // leave partial records behind, which the next attempt competes with.
        if (assemble_node_to_solid(&element, s, local_node, own_group, own_element, own_type,
                                   static_cast<unsigned>(host_type->element_shape), coincident ? 1 : 0, records,
                                   first_record, 1, shell) != 0) {
          ++statistics[INDIRECTLY_FIXED];
          tied = true;
        }
        cached_masters.RemoveAll();
      }
      if (!tied) {
        // All elements around this node have been tried, so it is struck out and the next pass
        // takes the next nearest one.
        live[static_cast<size_t>(bp)] = 0;
        --n;
      }
    }
    if (!tied) {
      // A slave without a host makes the whole result 0 even when quiet is set; quiet only keeps
      // it out of the count and the list of failed ids.
      result = 0;
      if (quiet == 0) {
        ++failed;
        if (!failure_text.IsEmpty()) failure_text += ", ";
        failure_text += zkint_to_zkstring((*slave_list)(j), 0);
      }
    }
  }
  if (suppress_statistics == 0)
    write_statistics<Counter>(out, statistics, 0, failed, "\nmaster nodes tested-total: %i", L, started);
  out.flush();
  if (result == 0) {
    const double share = S > 0 ? failed * 100.0 / S : 0.0;
    zk_issue_message("ZKFEModel", 807, master_list_name, slave_list_name, zkreal_to_zkstring(share, 0, 0), text);
    zk_issue_message("ZKFEModel", 720, master_list_name, slave_list_name, "1,2,3,4,5", failure_text, text);
    if (!wrong_type.empty())
      zk_issue_message("ZKFEModel", 732, master_list_name, slave_list_name, id_list_text(wrong_type), text);
  }
  return result;
}

// Expects the host's nodes in current_masters and an empty cached_masters. Returns 1 only if the
// translations were tied, or need no tie because the node is shared, and the rotations were fixed
// as well.
int ZKEmbeddedToSolid::assemble_node_to_solid(ZKElement* master_element, int slave, int local_node,
                                              ZKElementGroup* group, ZKElement* element, ZKElementType* element_type,
                                              unsigned shape, int coincident, AO_UM<ZKLhsBC, ZKLhsBC&>& records,
                                              int first_record, int quiet, bool shell) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  AO<ZKNode>& set = coordinate_set(model, flags);
  const ZKNode& node = model->nodes(slave);
  // highest_bit counts from 1, so a beam node must reach dof 6 and a shell node dof 3 before it is
  // worth going on.
  if (highest_bit(node.active_dofs) < (shell ? 3 : 6)) return 0;
  // Records behind this count belong to the present attempt; the clean-up and the comparison at
  // the end rely on it.
  const int at_entry = records.GetSize();
  const double sx = coordinate(set, slave, 1), sy = coordinate(set, slave, 2), sz = coordinate(set, slave, 3);
  const int n = current_masters.GetSize();
  const int lc = static_cast<int>(load_case);
  ZKLhsBC record;
  RCV xs(std::max(n, 1)), ys(std::max(n, 1)), zs(std::max(n, 1)), coeffs(std::max(n, 1));
  AB_UM<int, int> used;
  int t = 0;
  uint32_t previous = 0;
  bool have_previous = false;
  bool translations_ok = true;
  bool dof3_record = false;
  std::vector<int> marked;
  for (int i = 1; i <= 3; ++i) {
    if ((node.active_dofs & bit(i)) == 0u) throw_zk(ZKException, 303, "0");
    const uint32_t w = node.get_local_dofs() & bit(i);
    uint32_t mask = 0;
    AB_UM<int, int> masters;
    t = 0;
    for (int q = 1; q <= n; ++q) {
      const int m = current_masters(q);
      if (m < 1 || m > model->nodes.GetSize() || (model->nodes(m).active_dofs & bit(i)) == 0u)
        throw_zk(ZKException, 303, "0");
      // Slave and master must agree on whether this dof is a local one; masters that differ are
      // left out. The mask notes which nodes remain, so it may differ from one direction to the
      // next.
      if ((model->nodes(m).get_local_dofs() & bit(i)) != w) continue;
      ++t;
      xs(t) = coordinate(set, m, 1), ys(t) = coordinate(set, m, 2), zs(t) = coordinate(set, m, 3);
      masters.SetAtGrowF(t, m);
      mask |= 1u << ((q - 1) & 31);
    }
    // The break comes only after the masters were collected for the first direction, because
    // fix_rotations still needs xs, ys, zs and t for a shared node.
    if (coincident != 0) break;  // the node is shared with the solid: its translations stay
    // The weights depend on the positions, not on the direction, so equal masters need no second
    // calculation: with 8 masters agreeing on all three dofs the mask is 255 each time and only
    // the first direction calculates.
    if (have_previous && mask == previous && cached_masters.GetSize() > 0) {
      masters = cached_masters;
      t = masters.GetSize();
    } else {
      double accuracy = kUnset;
      // Goes in as the number of masters offered and is read back as the number to use, which may
      // be smaller.
      int kept = t;
      const int found = t > 0 ? ZKMasterSlaveNodes::calculate_master_node_coefficients_3D(
                                    master_element, &dof_map, shape, xs, ys, zs, kept, sx, sy, sz, coeffs,
                                    reject_outside, outside_tolerance, std::fabs(distance), accuracy, nullptr)
                              : 0;
      if (found == 0) {
        if (quiet == 0) {
          CString ids;
          for (int q = 1; q <= t; ++q)
            ids += zkint_to_zkstring(model->nodes(masters(q)).node_id.get_ref_id(), 0) + " ";
          zk_issue_message("ZKFEModel", 804, ids, zkint_to_zkstring(node.node_id.get_ref_id(), 0),
                           zkint_to_zkstring(i, 0), label(model, nullptr), zkreal_to_zkstring(accuracy, 0, 0));
        }
        // The other directions are still tried, so a partly tied node can keep its records, but
        // the attempt no longer counts as a success.
        translations_ok = false;
        continue;
      }
      // Lists and mask are cut to the masters in use. If 8 of 20 remain, the stored mask has 8
      // bits, differs from the next direction's 20 and makes that direction calculate anew.
      t = kept;
      masters.SetSize(t, -1);
      if (dof_map.GetSize() == 0) {
        cached_masters = masters;
        cached_coefficients = coeffs;
      } else {
        cached_masters.RemoveAll();
      }
    }
    while (bit_count(mask) > t) mask &= ~(1u << (highest_bit(mask) - 1));
    ZKMasterSlaveNodes::add_generated_lhs_bc(id, lc, slave, i, i, &masters, t, coeffs, 0.0, &record, &dof_map, 1.0,
                                             1, nullptr);
    records.SetAtGrowF(records.GetSize() + 1, record);
    // A skipped dof gets its record all the same and is only marked, so the success of the attempt
    // does not depend on the skip mask. Removing it now would also shift the positions that
    // follow.
    if ((skip_dofs_mask & bit(i)) != 0u) marked.push_back(records.GetSize());
    if (i == 3) dof3_record = true;
    previous = mask;
    have_previous = true;
  }
  // Rotations, once the translations are settled.
  bool rotations_ok = true;
  if (coincident != 0 || dof3_record) {
    // Shell nodes get records for dofs 4 and 5 only, so r6 stays null for them.
    const int last_rotation = shell ? 5 : 6;
    int position[3] = {0, 0, 0};
    for (int r = 4; r <= last_rotation; ++r) {
      if ((skip_dofs_mask & bit(r)) != 0u) continue;
      // The record names its slave dof but has no masters yet; fix_rotations receives it by
      // pointer to complete it.
      ZKLhsBC empty;
      empty.add_slave(slave, r);
      empty.id = id;
      empty.load_case = lc;
      records.SetAtGrowF(records.GetSize() + 1, empty);
      position[r - 4] = records.GetSize();
    }
    if (position[0] != 0 || position[1] != 0 || position[2] != 0) {
      // Pointers are taken only after all rotation records were appended, since a growing array
      // may move its entries. A null pointer stands for a skipped rotation.
      ZKLhsBC* r4 = position[0] != 0 ? &records(position[0]) : nullptr;
      ZKLhsBC* r5 = position[1] != 0 ? &records(position[1]) : nullptr;
      ZKLhsBC* r6 = position[2] != 0 ? &records(position[2]) : nullptr;
      rotations_ok = element_type->fix_rotations(this, group, element, local_node, shape, xs, ys, zs, t, sx, sy, sz,
                                                 std::fabs(distance), coincident, r4, r5, r6) != 0;
      if (!rotations_ok) {
        // A rotation left without terms would be held at zero: such records go.
        for (int r = records.GetSize(); r > at_entry; --r)
          if (records(r).number_of_masters() == 0 && records(r).number_of_slaves() == 1 &&
              records(r).slave_dofs(1) >= 4 && static_cast<int>(records(r).slave_nodes(1)) == slave)
            records.RemoveAtC(r - 1, 1);
      }
    }
  }
  // Going backwards keeps the remaining marked positions valid. They are also untouched by the
  // removal above, which only takes rotation records lying behind them.
  for (auto it = marked.rbegin(); it != marked.rend(); ++it) records.RemoveAtC(*it - 1, 1);
  // Of two attempts for one slave the one with more records stays.
  const int old_count = at_entry - first_record, new_count = records.GetSize() - at_entry;
  if (new_count > old_count) {
    if (old_count > 0) records.RemoveAtC(first_record, old_count);
  } else if (new_count > 0) {
    records.RemoveAtC(at_entry, new_count);
  }
  return (translations_ok || coincident != 0) && rotations_ok ? 1 : 0;
}
