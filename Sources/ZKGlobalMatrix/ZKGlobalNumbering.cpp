// The shared global equation numbering on plain records: tidy and split the records,
// eliminate them when asked, number the slaves from the top, substitute masters that are
// slaves themselves, order the nodes and number the free dofs.
#include "ZKGlobalMatrix/ZKGlobalNumbering.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

namespace {

CString text(int v) { return zkint_to_zkstring(v, 0); }

struct Numbering {
  ZKLhsBCList& records;
  ZKDofNumbers& nodes;
  ZKNumberingSettings& settings;
  int A = 0;  // active dofs
  std::vector<char> support_origin;  // by origin: a model record without masters (a support)

  // A support that the elimination wrote over other dofs: when all of them are fixed,
  // its slave is a fixed dof of its own and carries its reaction itself.
  bool eliminated_support(const ZKLhsBCRecord& r) const {
    return r.origin >= 1 && static_cast<size_t>(r.origin) < support_origin.size() && support_origin[r.origin] != 0;
  }
  void note_supports() {
    for (const ZKLhsBCRecord& r : records) {
      if (r.origin < 1) continue;
      if (support_origin.size() <= static_cast<size_t>(r.origin)) support_origin.resize(r.origin + 1, 0);
      support_origin[r.origin] = r.masters.empty() ? 1 : 0;
    }
  }

  int user_node(int node) const {
    return settings.elimination.user_node_id != nullptr ? settings.elimination.user_node_id(node) : node;
  }
  int load_case(const ZKLhsBCRecord& r) const {
    return settings.load_case_id ? settings.load_case_id(r.load_case) : r.load_case;
  }
  int entry(int node, int dof) { return nodes.global_number_or_0(node, dof); }
  void set_entry(int node, int dof, int value) {
    if (node >= 1 && node <= nodes.number_of_nodes() && dof >= 1 && dof <= nodes.number_of_dofs(node))
      nodes.global_number(node, dof) = value;
  }
  ZKLhsBCRecord& record(int r) { return records[static_cast<size_t>(r) - 1]; }
  int size() const { return static_cast<int>(records.size()); }

  // N3: without elimination the fixing records go to the end; negligible masters go.
  void tidy() {
    const double Lm = settings.elimination.min_master_coeff;
    const bool move = settings.elimination.solve_word == 0;
    size_t remaining = records.size();
    for (size_t i = 0; i < remaining;) {
      if (records[i].masters.empty() && move) {
        std::rotate(records.begin() + static_cast<long>(i), records.begin() + static_cast<long>(i) + 1,
                    records.end());
        --remaining;
        continue;
      }
      auto& m = records[i].masters;
      m.erase(std::remove_if(m.begin(), m.end(), [Lm](const ZKLhsBCMaster& x) { return std::fabs(x.coeff) < Lm; }),
              m.end());
      ++i;
    }
  }

  // N4: one record per slave; records without slaves go.
  void split() {
    ZKLhsBCList out;
    out.reserve(records.size());
    for (const ZKLhsBCRecord& r : records) {
      if (r.slaves.size() == 1) {
        out.push_back(r);
        continue;
      }
      for (const ZKLhsBCSlave& s : r.slaves) {
        ZKLhsBCRecord one = r;
        one.slaves.assign(1, s);
        out.push_back(std::move(one));
      }
    }
    records.swap(out);
  }

  // N8: 1 marks an active dof that has no number yet.
  void mark_active_dofs() {
    A = 0;
    for (int i = 1; i <= nodes.number_of_nodes(); ++i) {
      const uint32_t key = nodes.active_dofs(i);
      for (int k = 1; k <= nodes.number_of_dofs(i); ++k) {
        const int on = is_set_bit(key, k) ? 1 : 0;
        nodes.global_number(i, k) = on;
        A += on;
      }
    }
  }

  // N9: the slaves, from the last record to the first, take the numbers A, A - 1, ...
  void number_slaves() {
    int s = 0;
    for (int r = size(); r >= 1; --r) {
      ZKLhsBCRecord& bc = record(r);
      if (bc.slaves.empty()) continue;
      const ZKLhsBCSlave slave = bc.slaves[0];
      const int e = entry(slave.node, slave.dof);
      if (e > 0) {
        set_entry(slave.node, slave.dof, -r);
        bc.slaves[0].global_dof = A - s++;
      } else if (e < 0) {
        const int owner = -e;
        if (rearrange_lhs_bc(bc, records, nodes, owner, 1) != 0) {
          ZKLhsBCRecord& now = record(r);
          set_entry(now.slaves[0].node, now.slaves[0].dof, -r);
          now.slaves[0].global_dof = A - s++;
        } else {
          const ZKLhsBCRecord& held = record(owner);
          zk_issue_message("ZKFEModel", 802, text(user_node(slave.node)), text(slave.dof), text(load_case(held)),
                           text(held.id), text(owner), text(load_case(bc)), text(bc.id), text(r));
          bc.slaves[0].global_dof = 0;
        }
      } else {
        zk_issue_message("ZKFEModel", 719, text(slave.dof), text(slave.node), text(load_case(bc)), text(bc.id),
                         text(r));
        bc.slaves[0].global_dof = 0;
      }
    }
  }

  void master_message(int number, const ZKLhsBCRecord& bc, const ZKLhsBCMaster& m, int r) {
    zk_issue_message("ZKFEModel", number, text(m.dof), text(user_node(m.node)), text(load_case(bc)), text(bc.id),
                     text(r));
  }

  // The 714 case: the record gives its slave back; the slave numbers below its own move
  // up so that the slaves keep the top numbers.
  void free_slave(ZKLhsBCRecord& bc) {
    set_entry(bc.slaves[0].node, bc.slaves[0].dof, 1);
    const int s0 = bc.slaves[0].global_dof;
    bc.slaves[0].global_dof = 0;
    for (ZKLhsBCRecord& other : records)
      for (ZKLhsBCSlave& s : other.slaves)
        if (s.global_dof != 0 && s.global_dof < s0) ++s.global_dof;
  }

  // N11 for one record: masters that are slaves are replaced by their own masters.
  void substitute_masters(int r) {
    const double Lm = settings.elimination.min_master_coeff;
    ZKLhsBCRecord& bc = record(r);
    const ZKLhsBCSlave slave = bc.slaves[0];
    std::vector<char> dropped(bc.masters.size(), 0);
    // Fixed masters of an eliminated support are noted only when it keeps other masters.
    const bool support = eliminated_support(bc);
    std::vector<std::pair<ZKLhsBCRecord, int>> pending;
    auto note_pending = [&] {
      if (settings.add_fixed_dependence)
        for (const auto& [copy, term] : pending) settings.add_fixed_dependence(copy, term);
    };
    // A chain has at most one link per record; more substitutions mean a cycle.
    size_t substitutions = 0;
    const size_t limit = 4 * records.size() + 4;
    for (size_t t = 0; t < bc.masters.size(); ++t) {
      const ZKLhsBCMaster m = bc.masters[t];
      const int e = entry(m.node, m.dof);
      if (e > 0) continue;
      if (e == 0) {
        master_message(803, bc, m, r);
        dropped[t] = 1;
        continue;
      }
      if ((m.node == slave.node && m.dof == slave.dof) || -e == r || -e > size()) {
        master_message(806, bc, m, r);
        dropped[t] = 1;
        continue;
      }
      const ZKLhsBCRecord W = record(-e);
      bc.rhs += m.coeff * W.rhs;
      if (W.masters.empty()) {
        if (support)
          pending.emplace_back(bc, static_cast<int>(t) + 1);
        else if (settings.add_fixed_dependence)
          settings.add_fixed_dependence(bc, static_cast<int>(t) + 1);
        dropped[t] = 1;
        continue;
      }
      if (t == 0 && bc.masters.size() == 1 && W.masters.size() == 1 && W.masters[0].node == slave.node &&
          W.masters[0].dof == slave.dof) {
        master_message(714, bc, m, r);
        free_slave(bc);
        note_pending();
        return;
      }
      if (++substitutions > limit) {
        master_message(809, bc, m, r);
        dropped[t] = 1;
        continue;
      }
      for (const ZKLhsBCMaster& y : W.masters) {
        size_t j = 0;
        while (j < bc.masters.size() &&
               (dropped[j] != 0 || bc.masters[j].node != y.node || bc.masters[j].dof != y.dof))
          ++j;
        const double c = m.coeff * y.coeff;
        if (j < bc.masters.size()) {
          if (j == t) master_message(809, bc, m, r);
          bc.masters[j].coeff += c;
        } else if (std::fabs(c) >= Lm) {
          bc.masters.push_back(ZKLhsBCMaster{y.node, y.dof, c});
          dropped.push_back(0);
        }
      }
      dropped[t] = 1;
    }
    for (size_t t = bc.masters.size(); t-- > 0;)
      if (dropped[t] != 0) bc.masters.erase(bc.masters.begin() + static_cast<long>(t));
    if (!bc.masters.empty()) note_pending();
  }

  void substitute_all_masters() {
    if (settings.clear_fixed_dependences) settings.clear_fixed_dependences();
    // Eliminated supports first, so that the ties on their slaves see them fixed.
    for (int pass = 0; pass < 2; ++pass)
      for (int r = size(); r >= 1; --r) {
        const ZKLhsBCRecord& bc = record(r);
        if (bc.masters.empty() || bc.slaves.empty() || bc.slaves[0].global_dof == 0) continue;
        if (eliminated_support(bc) != (pass == 0)) continue;
        substitute_masters(r);
      }
  }

  // N12: the node order; N13: the equation numbers in that order.
  int number_equations(const std::vector<ZKNumberingElement>& elements, ZKGlobalMatrix& matrix) {
    const int n = nodes.number_of_nodes();
    int& optimize = settings.optimize;
    if ((optimize & ZK_OPTIMIZE_METHODS) != 0) {
      ZKNodeGraphInput graph;
      graph.elements.reserve(elements.size());
      for (const ZKNumberingElement& e : elements) graph.elements.push_back(e.nodes);
      for (const ZKLhsBCRecord& r : records) {
        ZKNodeGraphInput::Link link;
        for (const ZKLhsBCSlave& s : r.slaves) link.slaves.push_back(s.node);
        for (const ZKLhsBCMaster& m : r.masters) link.masters.push_back(m.node);
        graph.links.push_back(std::move(link));
      }
      matrix.renumber_nodes(optimize, n, graph);
    } else if (optimize == 0 || matrix.get_nodes_order().GetSize() != n) {
      matrix.get_nodes_order().RemoveAll();
    }
    int neq = 0;
    for (int j = 1; j <= n; ++j) {
      const int node = matrix.node_in_numbering_order(optimize, n, j);
      for (int k = 1; k <= nodes.number_of_dofs(node); ++k)
        if (nodes.global_number(node, k) > 0) nodes.global_number(node, k) = ++neq;
    }
    return neq;
  }
};

}  // namespace

ZKNumberingResult number_global_dofs(ZKLhsBCList& records, ZKDofNumbers& nodes,
                                     const std::vector<ZKNumberingElement>& elements, ZKGlobalMatrix& matrix,
                                     ZKNumberingSettings& settings) {
  Numbering numbering{records, nodes, settings, 0, {}};
  if (!records.empty()) numbering.tidy();
  numbering.split();
  if (settings.after_split) settings.after_split(records);
  if (settings.elimination.solve_word != 0) {
    numbering.note_supports();
    solve_lhs_bcs(records, settings.elimination);
  }
  numbering.mark_active_dofs();
  numbering.number_slaves();
  numbering.substitute_all_masters();
  ZKNumberingResult result;
  result.number_of_dofs = numbering.number_equations(elements, matrix);
  result.total_number_of_dofs = numbering.A;
  return result;
}

void collect_element_equations(ZKDofNumbers& nodes, const ZKLhsBCList& records,
                               const std::vector<ZKNumberingElement>& elements, ZKElementEquations& equations) {
  std::vector<int> eqs;
  for (const ZKNumberingElement& element : elements) {
    eqs.clear();
    for (size_t j = 0; j < element.nodes.size() && j < element.keys.size(); ++j) {
      const int node = element.nodes[j];
      for (int k = 1; k <= key_length(element.keys[j] & 0xffffffu); ++k) {
        const int e = nodes.global_number_or_0(node, k);
        if (e > 0) {
          eqs.push_back(e);
        } else if (e < 0 && static_cast<size_t>(-e) <= records.size()) {
          for (const ZKLhsBCMaster& m : records[static_cast<size_t>(-e) - 1].masters) {
            const int M = nodes.global_number_or_0(m.node, m.dof);
            if (M > 0) eqs.push_back(M);
          }
        }
      }
    }
    equations.add(eqs.data(), static_cast<int>(eqs.size()));
  }
}
