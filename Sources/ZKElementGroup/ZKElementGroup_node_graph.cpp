// Node graph of the equation renumbering: every pair of nodes of an active element and
// every pair (node of the first list, node of the second) of a constraint record are
// neighbours.
#include <vector>

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKGlobalMatrix/ZKRenumberGlobalDofs.h"

namespace {

// Calls f(nodes) with the internal node indices of every active element (mode 0).
template <class F>
void for_active_elements(AO<ZKElementGroup>& groups, double time, F f) {
  // One vector is reused for all elements, so f must copy the nodes if it needs them after it
  // returns.
  std::vector<int> nodes;
  for (int g = 1; g <= groups.GetSize(); ++g) {
    ZKElementGroup& group = groups(g);
    if (!group.is_active_elem_group(time, 0)) continue;
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      ZKElement& element = group.elements(e);
      if (!element.is_active_element(time, group.construction_time, 0)) continue;
      nodes.clear();
      for (int i = 1; i <= element.incidences.GetSize(); ++i) nodes.push_back(static_cast<int>(element.incidences(i)));
      f(nodes);
    }
  }
}

// A null list gives no nodes, so a link with one missing side adds no pairs.
std::vector<int> node_indices(const AO<SId<int, int, ZKNode>>* list) {
  std::vector<int> nodes;
  if (list != nullptr)
    for (int i = 1; i <= list->GetSize(); ++i) nodes.push_back(static_cast<int>((*list)(i)));
  return nodes;
}

// Neighbour lists with a fixed room per node (its degree), filled without duplicates.
class NodeLists {
 public:
  // Works directly in the caller's two arrays, which must outlive this object. The order is fixed:
  // count for all pairs, then place, then enter, then compact. Node indices run from 1 to n.
  NodeLists(int n, AB_UM<int, int>& adjacency, AB_UM<int, int>& starts) : n_(n), a_(adjacency), s_(starts) {
    degree_.assign(n + 2, 0);
    filled_.assign(n + 2, 0);
  }
  // The degree is an upper bound, since a neighbour shared by several elements is counted once for
  // each of them.
  void count(int i, int k) {
    if (valid(i)) degree_[i] += k;
  }
  // Places the lists; false when the adjacency array cannot hold them.
  bool place() {
    s_.SetSize(n_ + 1, -1);
    int p = 1;
    for (int i = 1; i <= n_; ++i) {
      // Each list starts where the room of the one before ends, and the extra entry n + 1 closes
      // the last. Degrees 2, 1, 3 give starts 1, 3, 4, 7 and need 6 places.
      s_(i) = p;
      p += degree_[i];
    }
    s_(n_ + 1) = p;
    if (p - 1 > a_.GetSize()) return false;
    for (int k = 1; k <= a_.GetSize(); ++k) a_(k) = 0;
    return true;
  }
  // Enters j as a neighbour of i unless it is there; false when i's list is full.
  bool enter(int i, int j) {
    // Nodes outside 1 to n are passed over as a success, so they do not make the build fail.
    if (!valid(i) || !valid(j) || i == j) return true;  // a node is not its own neighbour
    const int start = s_(i);
    for (int k = 0; k < filled_[i]; ++k)
      if (a_(start + k) == j) return true;
    // Tested after the search, so a neighbour already in a full list is still accepted.
    if (filled_[i] == degree_[i]) return false;
    a_(start + filled_[i]++) = j;
    return true;
  }
  // Removes the empty places and updates the starts.
  void compact() {
    int p = 1;
    for (int i = 1; i <= n_; ++i) {
      // The old start is read before it is overwritten. A list never holds more than its room, so
      // p never passes start and moving the entries forward in place loses none. Starts 1 and 4
      // with 2 and 1 entries become 1 and 3, closed by 4.
      const int start = s_(i);
      s_(i) = p;
      for (int k = 0; k < filled_[i]; ++k) a_(p++) = a_(start + k);
    }
    s_(n_ + 1) = p;
    a_.SetSize(p - 1, -1);
  }

 private:
  bool valid(int i) const { return i >= 1 && i <= n_; }
  int n_;
  AB_UM<int, int>& a_;
  AB_UM<int, int>& s_;
  std::vector<int> degree_, filled_;
};

}  // namespace

// Gives the adjacency size that is enough for build_node_graph with the same input, as it adds up
// the same pairs before duplicates are removed. A four-node element takes 4 * 3 = 12 places, and a
// link of one node to three takes 2 * 1 * 3 = 6.
int node_graph_capacity(AO<ZKElementGroup>& groups, const std::vector<ZKNodeGraphLink>& links, double time) {
  long long room = 0;
  for_active_elements(groups, time, [&](const std::vector<int>& nodes) {
    const long long k = static_cast<long long>(nodes.size());
    room += k * (k - 1);
  });
  for (const ZKNodeGraphLink& link : links) {
    const long long a = link.first != nullptr ? link.first->GetSize() : 0;
    const long long b = link.second != nullptr ? link.second->GetSize() : 0;
    room += 2 * a * b;
  }
  // The sum is kept in 64 bits and cut to the largest int instead of wrapping.
  return room > 2147483647LL ? 2147483647 : static_cast<int>(room);
}

int build_node_graph(int n, AO<ZKElementGroup>& groups, const std::vector<ZKNodeGraphLink>& links, double time,
                     AB_UM<int, int>& adjacency, AB_UM<int, int>& starts) {
  if (n < 0) n = 0;
  NodeLists lists(n, adjacency, starts);
  // The first pass only counts; the second must visit the same elements at the same time value, or
  // the reserved room would not fit.
  for_active_elements(groups, time, [&](const std::vector<int>& nodes) {
    for (int i : nodes) lists.count(i, static_cast<int>(nodes.size()) - 1);
  });
  for (const ZKNodeGraphLink& link : links) {
    const std::vector<int> first = node_indices(link.first), second = node_indices(link.second);
    for (int i : first)
      for (int j : second) {
        lists.count(i, 1);
        lists.count(j, 1);
      }
  }
  // Here starts is already filled but adjacency is untouched, and the caller gets -1.
  if (!lists.place()) return -1;
  bool room = true;
  // The old value of room is tested last, so a failed pair does not keep the later ones from being
  // entered.
  for_active_elements(groups, time, [&](const std::vector<int>& nodes) {
    for (size_t i = 0; i < nodes.size(); ++i)
      for (size_t j = i + 1; j < nodes.size(); ++j) room = lists.enter(nodes[i], nodes[j]) && lists.enter(nodes[j], nodes[i]) && room;
  });
  for (const ZKNodeGraphLink& link : links) {
    const std::vector<int> first = node_indices(link.first), second = node_indices(link.second);
    for (int i : first)
      for (int j : second) room = lists.enter(i, j) && lists.enter(j, i) && room;
  }
  if (!room) return -1;
  lists.compact();
  return 0;
}

// Copies the graph's source data as plain indices, leaving the result independent of the groups
// and link lists.
void build_node_graph_input(AO<ZKElementGroup>& groups, const std::vector<ZKNodeGraphLink>& links, double time,
                            ZKNodeGraphInput& input) {
  input.elements.clear();
  input.links.clear();
  for_active_elements(groups, time, [&](const std::vector<int>& nodes) { input.elements.push_back(nodes); });
  for (const ZKNodeGraphLink& link : links) {
    ZKNodeGraphInput::Link plain;
    plain.slaves = node_indices(link.first);
    plain.masters = node_indices(link.second);
    input.links.push_back(plain);
  }
}

// The links point into the records, so they hold only while the records stay in place.
std::vector<ZKNodeGraphLink> node_graph_links(AO<ZKLhsBC>& records) {
  std::vector<ZKNodeGraphLink> links;
  for (int r = 1; r <= records.GetSize(); ++r) {
    ZKNodeGraphLink link;
    link.first = &records(r).slave_nodes;
    link.second = &records(r).master_nodes;
    links.push_back(link);
  }
  return links;
}

// Activity is judged at the model's current time, or at 0 when there is no model.
int build_node_graph(int n, AO<ZKElementGroup>& groups, AO<ZKLhsBC>& records, AB_UM<int, int>& adjacency,
                     AB_UM<int, int>& starts) {
  ZKFEModel* model = FE_Model_Ptr.get();
  const double time = model != nullptr ? model->current_time : 0.0;
  return build_node_graph(n, groups, node_graph_links(records), time, adjacency, starts);
}
