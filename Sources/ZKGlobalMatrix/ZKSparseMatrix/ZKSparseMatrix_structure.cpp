// The sparse matrix's structure: the shared equation numbering, the per-equation
// collections of the selected map kinds, the structure hash that keeps the arrays of
// an unchanged structure, the compressed columns built from the collections and the
// structure statistics.
#include <algorithm>
#include <cstring>
#include <ostream>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKGlobalMatrix/ZKGlobalNumbering.h"
#include "ZKGlobalMatrix/ZKLhsBCView.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKGlobalMatrix/ZKSparseMatrix.h"
#include "ZKGlobalMatrixModel.h"
#include "ZKRhsBC/ZKRhsBC.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Turns the element equation lists into one row collection per column, and these into ia and ja,
// numbered from 1 with the diagonal at the head of each column. set_up_global_dofs_mapping numbers
// the equations, leaves the lists in a thread-local buffer and reaches build_structure through
// calculate_sparse_matrix_maping, so filling and building have to happen on the same thread.
// Several map kinds may be selected together; each fills its own collection. A nonzero hash from
// an earlier set-up decides whether ia and ja can stay as they are.
constexpr int kSetKinds = 1 | 2 | 4 | 8 | 16;

// The element equation lists of the current model (their own equations and the
// masters of their slaves), filled by the numbering.
std::vector<std::vector<int>>& pending_equations() {
  thread_local std::vector<std::vector<int>> lists;
  return lists;
}

}  // namespace

void ZKSparseMatrix::set_up_global_dofs_mapping() {
  ZKFEModel* model = zk_current_fe_model();
  std::vector<ZKNumberingElement> elements;
  const ZKNumberingResult numbered = number_model_dofs(*model, elements);
  number_of_dofs = numbered.number_of_dofs;
  map_kinds = model->sparse_map_indexing;
  {
    // The block releases the flat equation arrays and the node numbering before the structure is
    // built; only the copied lists live on.
    ZKElementEquations equations;
    ZKNodeArrayDofNumbers nodes(model->nodes);
    const ZKLhsBCList records = zk_plain_lhs_bcs(model->supports);
    collect_element_equations(nodes, records, elements, equations);
    std::vector<std::vector<int>>& lists = pending_equations();
    lists.assign(equations.count(), {});
    // Consecutive starts bound one element: starts 0, 8, 14 give the second element the equations
    // at 8 to 13.
    for (size_t e = 0; e < equations.count(); ++e)
      lists[e].assign(equations.equations.begin() + static_cast<long>(equations.starts[e]),
                      equations.equations.begin() + static_cast<long>(equations.starts[e + 1]));
  }
  thread_columns.resize(static_cast<size_t>(std::max(1, model->num_threads)));
  structure_hash = calculate_sparse_matrix_maping(structure_hash);
  pending_equations().clear();
  // With kind 32 the columns exist only after the conversion, which prints the statistics itself.
  if ((map_kinds & 32) == 0) print_statistics(0);
  total_number_of_dofs = numbered.total_number_of_dofs;
  // One value for each entry of ja. With kind 32 alone ja is empty here and the conversion sizes
  // both.
  a.SetSize(ja.GetSize(), -1);
  // The loads take the numbers of their dofs.
  for (int r = 1; r <= model->rhs_bcs.GetSize(); ++r) {
    ZKRhsBC& load = model->rhs_bcs(r);
    load.equation_numbers.SetSize(load.number_of_nodes(), -1);
    for (int i = 1; i <= load.number_of_nodes(); ++i)
      load.equation_numbers(i) = get_global_dof(static_cast<int>(load.nodes(i)), load.dofs(i), 0);
  }
}

unsigned ZKSparseMatrix::calculate_sparse_matrix_maping(unsigned previous_hash) {
  return build_structure(number_of_dofs, pending_equations(), previous_hash);
}

// Fills the selected collections, compares their hash with previous and rebuilds ia and ja if
// needed. A previous hash of 0 skips the comparison, forces the build and is returned as 0.
unsigned ZKSparseMatrix::build_structure(int n, const std::vector<std::vector<int>>& element_equations,
                                         unsigned previous) {
  number_of_dofs = n;
  const size_t N = static_cast<size_t>(std::max(n, 0));
  if ((map_kinds & 1) != 0) interval_maps.assign(N, {});
  if ((map_kinds & 2) != 0) element_interval_maps.assign(N, {});
  if ((map_kinds & 8) != 0) {
    position_maps.resize(N);
    for (auto& m : position_maps) m.clear();
  }
  if ((map_kinds & 4) != 0) {
    hash_sets.resize(N);
    for (auto& m : hash_sets) m.clear();
  }
  if ((map_kinds & 16) != 0) {
    ordered_sets.resize(N);
    for (auto& m : ordered_sets) m.clear();
  }
  if ((map_kinds & 32) != 0 && thread_columns.empty()) thread_columns.resize(1);
  // Without a collection kind there is nothing to build from, so the arrays are emptied and the
  // hash is passed through.
  if ((map_kinds & kSetKinds) == 0) {
    a.RemoveAll();
    ja.RemoveAll();
    ia.RemoveAll();
    return previous;
  }
  // Every equation of an element meets every other one (one triangle when symmetric);
  // with kind 2 the numbers of one equation are gathered and merged at once.
  for (const std::vector<int>& eqs : element_equations)
    for (const int row : eqs) {
      // Numbers outside 1 to n have no column, and row - 1 would index outside the collections.
      if (row <= 0 || row > n) continue;
      if ((map_kinds & 2) != 0) element_dofs_buffer.SetSize(0, -1);
      // For equations 2 and 5 with symmetry 1, column 2 gets 2 and 5 but column 5 only 5;
      // otherwise both columns get both.
      for (const int d : eqs)
        if (d > 0 && d <= n && (symmetry != 1 || d >= row)) allocate_dof_id_into_sparse_map(row, d, 0);
      if ((map_kinds & 2) != 0) copy_src_sparse_map_at_global_dof_jd_into_new_sparse_map(row);
    }
  // Every column holds its diagonal, also without an element.
  for (int j = 1; j <= n; ++j) {
    if ((map_kinds & 2) != 0) {
      element_dofs_buffer.SetSize(0, -1);
      allocate_dof_id_into_sparse_map(j, j, 0);
      copy_src_sparse_map_at_global_dof_jd_into_new_sparse_map(j);
    } else {
      allocate_dof_id_into_sparse_map(j, j, 0);
    }
  }
  unsigned h = previous;
  if (previous != 0) {
    const unsigned now = hash_sparse_map();
    // An equal hash is not enough: ia may have been emptied or sized for another n, and then the
    // arrays are built again.
    if (now == previous && ia.GetSize() == n + 1) {
      // The maps were cleared and refilled with position 0 above, so the positions have to be
      // restored from the kept arrays.
      if ((map_kinds & 8) != 0)
        for (int j = 1; j <= n; ++j) {
          auto& m = position_maps[static_cast<size_t>(j) - 1];
          const int c = static_cast<int>(m.size());
          for (int p = ia(j); p < ia(j) + c; ++p) m[ja(p)] = p;
        }
      return previous;
    }
    h = now;
  }
  ia.SetSize(n + 1, -1);
  // Calls column_rows twice for each column, first to count and then to fill. The callbacks for
  // kinds 8 and 4 return one shared buffer that the next call overwrites, hence the copy into
  // rows. Rows have to ascend before the diagonal is moved: 5, 1, 2 in column 2 become 1, 2, 5 and
  // are stored as 2, 1, 5.
  auto build_from_sorted = [&](auto&& column_rows, bool sorted) {
    size_t nnz = 0;
    for (int j = 1; j <= n; ++j) nnz += column_rows(j).size();
    ja.SetSize(static_cast<int>(nnz), -1);
    int p = 1;
    std::vector<int> rows;
    for (int j = 1; j <= n; ++j) {
      const auto& source = column_rows(j);
      rows.assign(source.begin(), source.end());
      if (!sorted) std::sort(rows.begin(), rows.end());
      ia(j) = p;
      for (const int r : rows) ja(p++) = r;
      put_diag_first_in_index2data(j, static_cast<int>(rows.size()));
    }
    ia(n + 1) = static_cast<int>(nnz) + 1;
  };
  if ((map_kinds & 3) != 0) {
    // With both interval kinds selected, the lists of kind 2 are used.
    const std::vector<ZKSparseIntervalList>& lists = (map_kinds & 2) != 0 ? element_interval_maps : interval_maps;
    size_t nnz = 0;
    for (const ZKSparseIntervalList& l : lists)
      for (const auto& iv : l) nnz += static_cast<size_t>(iv.second - iv.first + 1);
    ja.SetSize(static_cast<int>(nnz), -1);
    int p = 1;
    for (int j = 1; j <= n; ++j) {
      ia(j) = p;
      // The diagonal goes first and is skipped in the intervals. Column 4 with interval 3 to 6
      // stores 4, 3, 5, 6, which matches the 4 entries counted, because every column's intervals
      // contain its diagonal.
      ja(p++) = j;
      for (const auto& iv : lists[static_cast<size_t>(j) - 1])
        for (int r = iv.first; r <= iv.second; ++r)
          if (r != j) ja(p++) = r;
    }
    ia(n + 1) = static_cast<int>(nnz) + 1;
  }
  if ((map_kinds & 8) != 0) {
    std::vector<int> keys;
    build_from_sorted(
        [&](int j) -> std::vector<int>& {
          keys.clear();
          for (const auto& kv : position_maps[static_cast<size_t>(j) - 1]) keys.push_back(kv.first);
          return keys;
        },
        false);
    // Has to follow the build, since moving the diagonal shifts positions. If column 2 starts at 4
    // with rows 2, 1, 5, its map becomes 2 to 4, 1 to 5 and 5 to 6.
    for (int j = 1; j <= n; ++j)
      for (int p = ia(j); p < ia(j + 1); ++p) position_maps[static_cast<size_t>(j) - 1][ja(p)] = p;
  }
  if ((map_kinds & 4) != 0) {
    std::vector<int> keys;
    build_from_sorted(
        [&](int j) -> std::vector<int>& {
          keys.assign(hash_sets[static_cast<size_t>(j) - 1].begin(), hash_sets[static_cast<size_t>(j) - 1].end());
          return keys;
        },
        false);
  }
  if ((map_kinds & 16) != 0)
    build_from_sorted([&](int j) -> const std::set<int32_t>& { return ordered_sets[static_cast<size_t>(j) - 1]; },
                      true);
  zk_gm_report_task(14, "Stiffness Matrix Prefactorisation", 1, n, 1);
  zk_gm_report_task(14, "Stiffness Matrix Prefactorisation", 0, 0, 0);
  return h;
}

// Keeps the intervals ascending, disjoint and at least one number apart. With 1 to 3 and 5 to 6,
// adding 2 changes nothing, 4 joins them into 1 to 6, and 8 adds an interval of its own.
void ZKSparseMatrix::insert_interval(ZKSparseIntervalList& list, int c) {
  // The first interval that starts above c; the one before it may cover c.
  auto k = std::upper_bound(list.begin(), list.end(), c,
                            [](int v, const std::pair<int, int>& iv) { return v < iv.first; });
  if (k != list.begin() && std::prev(k)->second >= c) return;
  if (k != list.begin() && std::prev(k)->second == c - 1) {
    auto at = std::prev(k);
    at->second = c;
    if (k != list.end() && k->first == c + 1) {
      // The upper end has to be taken over before the erase, which invalidates k.
      at->second = k->second;
      list.erase(k);
    }
    return;
  }
  if (k != list.end() && k->first == c + 1) {
    k->first = c;
    return;
  }
  list.insert(k, {c, c});
}

// Feeds every selected kind with the same number. Kind 2 only collects it in the buffer, so its
// interval lists change when the merge for the row is called.
void ZKSparseMatrix::allocate_dof_id_into_sparse_map(int row, int c, int) {
  const size_t r = static_cast<size_t>(row) - 1;
  if ((map_kinds & 2) != 0) element_dofs_buffer.Add(c);
  // A number already present keeps its entry. The 0 holds the place until the position in ja is
  // known.
  if ((map_kinds & 8) != 0) position_maps[r].emplace(c, 0);
  if ((map_kinds & 4) != 0) hash_sets[r].insert(c);
  if ((map_kinds & 16) != 0) ordered_sets[r].insert(c);
  if ((map_kinds & 1) != 0) insert_interval(interval_maps[r], c);
}

// Merges the buffered numbers into the row's intervals. With 1 to 2 stored and 5, 3, 3, 4
// buffered, the first 3 extends the interval to 1 to 3, the second opens a new one that grows to 3
// to 5, and the final pass joins both into 1 to 5.
void ZKSparseMatrix::copy_src_sparse_map_at_global_dof_jd_into_new_sparse_map(int row) {
  ZKSparseIntervalList& list = element_interval_maps[static_cast<size_t>(row) - 1];
  int* buffer = element_dofs_buffer.GetData();
  const int count = element_dofs_buffer.GetSize();
  std::sort(buffer, buffer + count);
  for (int i = 0; i < count; ++i) {
    const int x = buffer[i];
    if (!list.empty() && list.back().second + 1 == x)
      list.back().second = x;
    else
      list.push_back({x, x});
  }
  // Appended intervals may start below older ones, and the joining pass compares only with the
  // last interval kept.
  std::sort(list.begin(), list.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
  // Without this return the resize at the end would create an interval out of nothing.
  if (list.empty()) return;
  size_t current = 0;
  for (size_t i = 1; i < list.size(); ++i) {
    if (list[i].first > list[current].second + 1) {
      // current never passes i, so the list is compacted in place and the resize drops the
      // leftovers.
      list[++current] = list[i];
    } else {
      list[current].second = std::max(list[current].second, list[i].second);
    }
  }
  list.resize(current + 1);
}

// Reads one kind only: the intervals if present, otherwise kind 8, then 4, then 16. The result
// depends on the order of the numbers, so equal contents visited in another order give a different
// hash, which costs a rebuild.
unsigned ZKSparseMatrix::hash_sparse_map() {
  if ((map_kinds & 3) != 0) {
    const std::vector<ZKSparseIntervalList>& lists = (map_kinds & 2) != 0 ? element_interval_maps : interval_maps;
    uint32_t h = 0;
    auto bytes = [&h](int v) {
      const uint32_t u = static_cast<uint32_t>(v);
      // Takes the low byte first and as a signed value, so a byte of 200 counts as -56. Starting
      // from h = 0, the number 3 gives 3, 99, 3267 and 107811.
      for (int k = 0; k < 4; ++k) h = 33u * h + static_cast<uint32_t>(static_cast<int8_t>((u >> (8 * k)) & 0xFFu));
    };
    for (const ZKSparseIntervalList& l : lists)
      for (const auto& iv : l) {
        bytes(iv.first);
        bytes(iv.second);
      }
    return h;
  }
  uint64_t s = 5;
  auto combine = [&s](int32_t k) {
    s ^= (s << 6) + (s >> 2) + static_cast<uint64_t>(static_cast<uint32_t>(static_cast<uint32_t>(k) + 0x9E3779B9u));
  };
  if ((map_kinds & 8) != 0) {
    for (const auto& m : position_maps)
      for (const auto& kv : m) combine(kv.first);
  } else if ((map_kinds & 4) != 0) {
    for (const auto& m : hash_sets)
      for (const int k : m) combine(k);
  } else if ((map_kinds & 16) != 0) {
    for (const auto& m : ordered_sets)
      for (const int k : m) combine(k);
  } else {
    return 0;
  }
  return static_cast<uint32_t>(s);
}

// Needs ia(j) set and the column's rows ascending, as the search is binary. The rows before the
// diagonal move up one place, so the others stay in order.
void ZKSparseMatrix::put_diag_first_in_index2data(int j, int count) {
  const int p0 = ia(j);
  int* r = ja.GetData() + (p0 - 1);
  int* at = std::lower_bound(r, r + count, j);
  // Nothing moves if the diagonal is missing or already first.
  if (at == r + count || *at != j || at == r) return;
  // Source and target overlap by all but one place, so the copy has to run from the back.
  std::move_backward(r, at, at + 1);
  *r = j;
}

void ZKSparseMatrix::print_statistics(size_t temporary_memory) {
  std::ostream* out = ZKZeltoStreams::zkout_ptr();
  if (out == nullptr) return;
  *out << "\n\n\nGlobal matrix profile statistics ((Pardiso)Sparse Matrix)";
  if (ia.GetSize() == 0) {
    *out << "\nStructural statistics are the same as they were reported in the previous step" << "\n\n";
    out->flush();
    return;
  }
  const long N = ia.GetSize() - 1, Z = ja.GetSize();
  long average = 0;
  // With no more entries than columns there is nothing beside the diagonals; the test also keeps N
  // = 0 out of the division. Otherwise the average is cut to a whole number: 8 entries in 3
  // columns give 5 / 3 = 1.
  if (N >= Z || N < 1)
    *out << "\nWarning: All columns have zero height";
  else
    average = (Z - N) / N;
  long max_height = 0, zero_columns = 0;
  for (int j = 1; j <= N; ++j) {
    // The height leaves out the diagonal, so a column holding only that counts as a zero column.
    const long h = ia(j + 1) - ia(j) - 1;
    max_height = std::max(max_height, h);
    if (h == 0) ++zero_columns;
  }
  *out << "\nNumber of global dofs: " << N << "\nAverage number of nonzero element in a column: " << average
       << "\nMaximum column height: " << max_height << "\nNumber of zero columns: " << zero_columns;
  size_t data = 0, solution = 0, access = 0, total = 0;
  check_required_space(temporary_memory, data, solution, access, total);
  *out << "\nMemory requirement - global matrix data: " << data;
  if (solution != 0) *out << ", iter. solution: " << solution;
  if (access != 0) *out << ", assembling & accessing: " << access;
  *out << ", total: " << total << "\nNonzero elements in stiffness matrix: initial: " << Z;
  out->flush();
}
