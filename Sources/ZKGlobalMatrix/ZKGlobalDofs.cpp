// Global numbers of node dofs, element dofs maps and the scatter of element matrices,
// with slave rows and columns distributed over the masters of their constraints.
#include "ZKGlobalMatrix/ZKGlobalDofs.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "ZKGlobalMatrix/ZKElementDofsMapCache.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKLhsBCView.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/utility.h"

namespace {

constexpr double TINY = 2.2250738585072014e-303;

// One term of a distribution: the equation and its factor.
struct Term {
  int eq;
  double factor;
};

// The equations a number feeds, appended to t: itself when it is an equation, the masters
// of its record when it is a slave's number (above n).
void append_terms(int number, int record_id, int n, ZKDofNumbers& nodes, const ZKLhsBCView& constraints,
                  std::vector<Term>& t) {
  if (number <= n) {
    t.push_back({number, 1.0});
    return;
  }
  if (constraints.has(record_id))
    for (int i = 1; i <= constraints.number_of_masters(record_id); ++i) {
      const ZKLhsBCMaster m = constraints.master(record_id, i);
      const int M = nodes.global_number_or_0(m.node, m.dof);
      if (M > 0 && M <= n) t.push_back({M, m.coeff});
    }
}

std::vector<Term> terms(int number, int record_id, int n, ZKDofNumbers& nodes, const ZKLhsBCView& constraints) {
  std::vector<Term> t;
  append_terms(number, record_id, n, nodes, constraints, t);
  return t;
}

thread_local bool assembling_in_turn = false;

// Concurrent scatters of different elements meet at shared cells; a scatter outside a
// parallel region, or in the element loop's turn, adds plainly. Asked once per scatter:
// neither changes within one.
bool adds_atomically() { return !assembling_in_turn && omp_in_parallel(); }

// The positions of an element's map that have a number, in order: body(p, k, E) with p
// the position, k its place among the element's own entries (1-based, positions marked
// negative are not the element's) and E its number (positions without one are passed
// over, still counted).
template <class Body>
inline void for_each_numbered_position(const int* dofs_map, int positions, Body&& body) {
  int k = 0;
  for (int p = 0; p < positions; ++p) {
    const int E = dofs_map[p];
    if (E < 0) continue;
    ++k;
    if (E != 0) body(p, k, E);
  }
}

void add_to(double& cell, double value, bool atomically) {
  if (atomically) {
#pragma omp atomic
    cell += value;
  } else {
    cell += value;
  }
}

}  // namespace

int get_global_dof(ZKDofNumbers& nodes, const ZKLhsBCView& constraints, int node, int local_dof, int quiet) {
  if (node < 1 || node > nodes.number_of_nodes() || local_dof < 1 || local_dof > nodes.number_of_dofs(node))
    return 0;
  const int g = nodes.global_number(node, local_dof);
  if (g > 0) return g;
  if (g < 0 && constraints.has(-g)) {
    const int s = constraints.slave_number(-g, node, local_dof);
    if (s > 0) return s;
  }
  if (quiet != 0) return 0;
  throw zk_make_exception<ZKException>(__LINE__, "Sources/ZKGlobalMatrix/get_global_dof", __TIMESTAMP__,
                                       ZKException::zk_module, 303, "global_dof_id>0");
}

void find_node_and_local_dof(ZKDofNumbers& nodes, size_t global_dof, int& node, int& local_dof) {
  const int wanted = static_cast<int>(global_dof);
  for (int i = 1; i <= nodes.number_of_nodes(); ++i) {
    const uint32_t key = nodes.active_dofs(i) & 0xffffffu;
    const int last = std::min(key_length(key), nodes.number_of_dofs(i));
    for (int b = 1; b <= last; ++b)
      if (((key >> (b - 1)) & 1u) != 0 && nodes.global_number(i, b) == wanted) {
        node = i;
        local_dof = b;
        return;
      }
  }
  node = local_dof = 0;
}

void set_up_element_dofs_mapping(ZKDofNumbers& nodes, const ZKLhsBCView& constraints,
                                 const std::vector<int>& element_nodes, const std::vector<uint32_t>& keys,
                                 ZKElementDofsMap& map) {
  map.dofs_map.clear();
  map.slave_map.clear();
  map.element_dof.clear();
  map.number_of_element_dofs = 0;
  for (size_t i = 0; i < element_nodes.size() && i < keys.size(); ++i) {
    const int node = element_nodes[i];
    const uint32_t key = keys[i] & 0xffffffu;
    const int dofs = node >= 1 && node <= nodes.number_of_nodes() ? nodes.number_of_dofs(node) : 0;
    for (int j = 1; j <= key_length(key); ++j) {
      int g_map = -1, slave = 0, h = 0;
      // A dof beyond the node's count is no element dof: the element does not fit the node.
      if (((key >> (j - 1)) & 1u) != 0 && j <= dofs) {
        h = ++map.number_of_element_dofs;
        const int g = nodes.global_number(node, j);
        if (g > 0) {
          g_map = g;
        } else if (g < 0) {
          slave = -g;
          g_map = constraints.has(slave) ? constraints.slave_number(slave, node, j) : -1;
          if (g_map <= 0)
            throw zk_make_exception<ZKException>(__LINE__, "Sources/ZKGlobalMatrix/set_element_dofs_mapping",
                                                 __TIMESTAMP__, ZKException::zk_module, 303,
                                                 "dofs_map(element_dof_id)>=0");
        } else {
          g_map = 0;
        }
      }
      map.dofs_map.push_back(g_map);
      map.slave_map.push_back(slave);
      map.element_dof.push_back(h);
    }
  }
}

void add_element_matrix(ZKGlobalMatrix& matrix, ZKDofNumbers& nodes, const ZKLhsBCView& constraints,
                        const int* dofs_map, const int* slave_map, int positions, const RM& K, ZKGlobalVector& u,
                        ZKGlobalVector* f) {
  const int n = matrix.get_number_of_dofs();
  const bool upper_only = matrix.is_symmetric() != 0;
  // The equations of every numbered position, found once: position p feeds
  // spread[first[p] .. first[p + 1]). Kept per thread so that no element allocates.
  struct Spread {
    std::vector<Term> terms;
    std::vector<size_t> first;
  };
  thread_local Spread kept;
  Spread& mine = kept;
  std::vector<Term>& spread = mine.terms;
  std::vector<size_t>& first = mine.first;
  spread.clear();
  first.assign(static_cast<size_t>(positions) + 1, 0);
  for (int p = 0; p < positions; ++p) {
    first[static_cast<size_t>(p)] = spread.size();
    if (dofs_map[p] > 0) append_terms(dofs_map[p], slave_map[p], n, nodes, constraints, spread);
  }
  first[static_cast<size_t>(positions)] = spread.size();
  const bool atomically = adds_atomically();
  int hint = 0;
  // A skyline's cells are found in line; the pending factors are dropped once, before
  // the first cell, as its operator() drops them at every cell.
  ZKSkyLineMatrix* skyline = typeid(matrix) == typeid(ZKSkyLineMatrix) ? static_cast<ZKSkyLineMatrix*>(&matrix) : nullptr;
  bool dropped = false;
  auto cell = [&](int i, int j) -> double& {
    if (skyline == nullptr) return matrix(i, j, hint);
    if (!dropped) skyline->begin_scatter(), dropped = true;
    return skyline->scatter_cell(i, j);
  };
  // A symmetric skyline's columns of a position are found once for all its rows.
  constexpr size_t kMostColumnTerms = 8;
  struct ColumnTerm {
    ZKSkyLineMatrix::ScatterColumn cells;
    int eq;
    double factor;
  };
  ColumnTerm column_terms[kMostColumnTerms];
  for_each_numbered_position(dofs_map, positions, [&](int pc, int c, int C) {
    const Term* columns = spread.data() + first[static_cast<size_t>(pc)];
    const Term* columns_end = spread.data() + first[static_cast<size_t>(pc) + 1];
    const size_t column_count = static_cast<size_t>(columns_end - columns);
    const bool by_columns = skyline != nullptr && upper_only && column_count <= kMostColumnTerms;
    if (by_columns)
      for (size_t t = 0; t < column_count; ++t)
        column_terms[t] = {skyline->scatter_column(columns[t].eq), columns[t].eq, columns[t].factor};
    const bool known_slave = C > n && C <= u.get_total_number_of_dofs() && std::fabs(u(C)) > TINY;
    // The element's column c into the rows of every position, add_row(i, vr) adding row
    // i of the position's columns with the element's entry times the row's factor vr.
    const double* const Kc = &K(1, c);  // the element's column c, its rows in a row
    auto scatter_rows = [&](auto&& add_row) {
      for_each_numbered_position(dofs_map, positions, [&](int pr, int r, int R) {
        const double v = Kc[r - 1];
        if (R <= n) {
          // An equation feeds itself alone.
          add_row(R, v);
        } else {
          const Term* rows_end = spread.data() + first[static_cast<size_t>(pr) + 1];
          for (const Term* row = spread.data() + first[static_cast<size_t>(pr)]; row != rows_end; ++row)
            add_row(row->eq, v * row->factor);
        }
        if (known_slave && f != nullptr) add_to((*f)(R), -(u(C) * v), atomically);
      });
    };
    if (by_columns) {
      scatter_rows([&](int i, double vr) {
        for (const ColumnTerm* col = column_terms; col != column_terms + column_count; ++col) {
          if (i > col->eq) continue;
          if (!dropped) skyline->begin_scatter(), dropped = true;
          add_to(skyline->scatter_cell(col->cells, i, col->eq), vr * col->factor, atomically);
        }
      });
    } else {
      scatter_rows([&](int i, double vr) {
        for (const Term* col = columns; col != columns_end; ++col)
          if (!upper_only || i <= col->eq) add_to(cell(i, col->eq), vr * col->factor, atomically);
      });
    }
  });
}

void add_element_matrix(ZKGlobalMatrix& matrix, ZKDofNumbers& nodes, const ZKLhsBCView& constraints,
                        const ZKElementDofsMap& map, const RM& K, ZKGlobalVector& u, ZKGlobalVector* f) {
  add_element_matrix(matrix, nodes, constraints, map.dofs_map.data(), map.slave_map.data(),
                     static_cast<int>(map.dofs_map.size()), K, u, f);
}

void add_element_cell(ZKGlobalMatrix& matrix, ZKDofNumbers& nodes, const ZKLhsBCView& constraints, int node1,
                      int local_dof1, int node2, int local_dof2, double value, int& hint) {
  if (std::fabs(value) <= TINY) return;
  const int R = nodes.global_number_or_0(node1, local_dof1), C = nodes.global_number_or_0(node2, local_dof2);
  if (R == 0 || C == 0) return;
  const int n = matrix.get_number_of_dofs();
  // A slave reads as minus its record: distribute over the record's masters.
  auto expand = [&](int g) {
    return g > 0 ? std::vector<Term>{{g, 1.0}} : terms(n + 1, -g, n, nodes, constraints);
  };
  const bool upper_only = matrix.is_symmetric() != 0;
  for (const Term& row : expand(R))
    for (const Term& col : expand(C))
      if (!upper_only || row.eq <= col.eq) matrix(row.eq, col.eq, hint) += value * row.factor * col.factor;
}

void add_element_vector(ZKGlobalVector& g, const int* dofs_map, int positions, const RCV& v) {
  const bool atomically = adds_atomically();
  for_each_numbered_position(dofs_map, positions, [&](int, int h, int G) { add_to(g(G), v(h), atomically); });
}

void add_element_vector(ZKGlobalVector& g, const ZKElementDofsMap& map, const RCV& v) {
  add_element_vector(g, map.dofs_map.data(), static_cast<int>(map.dofs_map.size()), v);
}

void get_values_at_node(ZKGlobalVector& g, ZKDofNumbers& nodes, const ZKLhsBCView& constraints, int node, RCV& out,
                        int packed, int resize, unsigned mask) {
  zk_node_values(nodes.active_dofs(node), mask, packed, resize, out,
                 [&](int i) { return g(get_global_dof(nodes, constraints, node, i, 0)); });
}

// ---- the same on plain record lists ----

int get_global_dof(ZKDofNumbers& nodes, const ZKLhsBCList& constraints, int node, int local_dof, int quiet) {
  return get_global_dof(nodes, ZKLhsBCListView(constraints), node, local_dof, quiet);
}
void set_up_element_dofs_mapping(ZKDofNumbers& nodes, const ZKLhsBCList& constraints,
                                 const std::vector<int>& element_nodes, const std::vector<uint32_t>& keys,
                                 ZKElementDofsMap& map) {
  set_up_element_dofs_mapping(nodes, ZKLhsBCListView(constraints), element_nodes, keys, map);
}
void add_element_matrix(ZKGlobalMatrix& matrix, ZKDofNumbers& nodes, const ZKLhsBCList& constraints,
                        const ZKElementDofsMap& map, const RM& K, ZKGlobalVector& u, ZKGlobalVector* f) {
  add_element_matrix(matrix, nodes, ZKLhsBCListView(constraints), map, K, u, f);
}
void add_element_cell(ZKGlobalMatrix& matrix, ZKDofNumbers& nodes, const ZKLhsBCList& constraints, int node1,
                      int local_dof1, int node2, int local_dof2, double value, int& hint) {
  add_element_cell(matrix, nodes, ZKLhsBCListView(constraints), node1, local_dof1, node2, local_dof2, value, hint);
}
void get_values_at_node(ZKGlobalVector& g, ZKDofNumbers& nodes, const ZKLhsBCList& constraints, int node, RCV& out,
                        int packed, int resize, unsigned mask) {
  get_values_at_node(g, nodes, ZKLhsBCListView(constraints), node, out, packed, resize, mask);
}

ZKAssemblyTurnScope::ZKAssemblyTurnScope() : outer_(assembling_in_turn) { assembling_in_turn = true; }

ZKAssemblyTurnScope::~ZKAssemblyTurnScope() { assembling_in_turn = outer_; }

bool ZKAssemblyTurnScope::held() { return assembling_in_turn; }
