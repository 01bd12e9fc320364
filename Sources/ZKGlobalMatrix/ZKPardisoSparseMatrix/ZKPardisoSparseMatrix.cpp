// The PARDISO matrix: construction, copies, entry access, the compressed-row structure
// from the element equation lists, and the value-wide operations.
#include "ZKGlobalMatrix/ZKPardisoSparseMatrix.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "../ZKGlobalMatrixModel.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKGlobalMatrix/ZKGlobalNumbering.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKLhsBCView.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

// Keeps the global matrix as one-based compressed rows: ia holds the row starts, ja the ascending
// columns and a the values, with just the upper triangle for a symmetric matrix.
// set_up_global_dofs_mapping numbers the model, gathers the element equations and has
// build_structure turn them into ia and ja. Assembly then adds values through value_ptr,
// operator() or add_to_matrix. With the list kind, entries can first go into linked lists held per
// thread, which triangulize has converted to rows before the solution. The structure or the lists
// must therefore be set up before a value is added.
ZK_IMPLEMENT_OBJECT(ZKPardisoSparseMatrix, ZKGlobalMatrix, 1)

namespace {

// A kind with one of these bits set builds the compressed rows directly from the element
// equations.
constexpr int kStructureKinds = 1 | 2 | 4 | 8 | 16;
// This bit asks for the thread lists and may be combined with the structure bits: for kind 33,
// add_to_matrix writes to both stores. triangulize tests the same bit as a literal 32, so the two
// must change together.
constexpr int kListKind = 32;
// Callers compare a position with 1 rather than with this value, since valid positions are
// one-based.
constexpr int kNotFound = -2147483647;

// 64-bit hash_combine of the structure's keys, row by row; its low 32 bits.
unsigned hash_rows(const std::vector<std::vector<int>>& rows) {
  // Unsigned arithmetic wraps without error. The order of the keys counts, so rows must be sorted
  // and free of duplicates before equal structures give equal hashes.
  unsigned long long s = 5;
  for (const std::vector<int>& row : rows)
    for (int k : row) s ^= (s << 6) + (s >> 2) + ((static_cast<unsigned long long>(static_cast<uint32_t>(k)) + 0x9E3779B9ull) & 0xFFFFFFFFull);
  return static_cast<unsigned>(s & 0xFFFFFFFFull);
}

}  // namespace

ZKPardisoSparseMatrix::ZKPardisoSparseMatrix() = default;

ZKPardisoSparseMatrix::ZKPardisoSparseMatrix(const ZKPardisoSparseMatrix& src)
    : ZKGlobalMatrix(src),
      a(src.a),
      ia(src.ia),
      ja(src.ja),
      map_kinds(src.map_kinds),
      statistics_prints(src.statistics_prints) {
  // A copy never shares the solver's memory: its own factorisation starts empty.
  std::copy(std::begin(src.iparm), std::end(src.iparm), std::begin(iparm));
  copy_thread_rows(src);
}

ZKPardisoSparseMatrix& ZKPardisoSparseMatrix::operator=(const ZKPardisoSparseMatrix& src) {
  // Self-assignment has to stop here: copy_thread_rows frees the target's lists first, which would
  // be the source's own.
  if (this == &src) return *this;
  // Released before a, ia and ja are replaced, because the release call still passes pointers into
  // the old arrays.
  release_factorisation();
  ZKGlobalMatrix::operator=(src);
  a = src.a;
  ia = src.ia;
  ja = src.ja;
  map_kinds = src.map_kinds;
  statistics_prints = src.statistics_prints;
  std::copy(std::begin(src.iparm), std::end(src.iparm), std::begin(iparm));
  copy_thread_rows(src);
  return *this;
}

ZKPardisoSparseMatrix::~ZKPardisoSparseMatrix() {
  try {
    release_factorisation();
  } catch (...) {
    // An error of the release at destruction is not raised.
  }
  // The list nodes come from plain new, and the vectors holding their head pointers do not delete
  // them.
  free_thread_rows(0);
}

void ZKPardisoSparseMatrix::Serialize(CArchive& ar) {
  // The sparse storage's archive form: the iterative solver's fields (unused here and
  // stored as zeros), the map kinds, then ja, ia, a and the iteration vector (empty).
  ZKGlobalMatrix::Serialize(ar);
  // One-based transfer arrays stand between the archive and the zero-based vectors. The write and
  // read sequences below must keep the same order and types, or stored models no longer load.
  AB_UM<int, int> columns, starts;
  AB_UM<double, double> entries, iteration;
  int32_t itol = 0, output_msg_level = 0, dir_vectors = 0;
  double tolerance = 0.0, solution_norm = 0.0, rhs_norm = 0.0;
  if (ar.IsStoring()) {
    ar << itol << output_msg_level << tolerance << dir_vectors << solution_norm << rhs_norm << map_kinds;
    columns.SetSize(static_cast<int>(ja.size()), -1);
    for (size_t k = 0; k < ja.size(); ++k) columns(static_cast<int>(k) + 1) = ja[k];
    starts.SetSize(static_cast<int>(ia.size()), -1);
    for (size_t k = 0; k < ia.size(); ++k) starts(static_cast<int>(k) + 1) = ia[k];
    entries.SetSize(static_cast<int>(a.size()), -1);
    for (size_t k = 0; k < a.size(); ++k) entries(static_cast<int>(k) + 1) = a[k];
  } else {
    ar >> itol >> output_msg_level >> tolerance >> dir_vectors >> solution_norm >> rhs_norm >> map_kinds;
  }
  columns.Serialize(ar);
  starts.Serialize(ar);
  entries.Serialize(ar);
  iteration.Serialize(ar);
  // On reading, the arrays are filled by now and their contents move into the vectors in one piece
  // each.
  if (!ar.IsStoring()) {
    ja.assign(columns.GetData(), columns.GetData() + columns.GetSize());
    ia.assign(starts.GetData(), starts.GetData() + starts.GetSize());
    a.assign(entries.GetData(), entries.GetData() + entries.GetSize());
    // A non-zero marker that a computed hash is very unlikely to equal, so the next
    // build_structure makes the rows anew and returns their real hash.
    structure_hash = 0xFFFFFFFFu;
  }
}

bool ZKPardisoSparseMatrix::holds_factorisation() const {
  // PARDISO keeps its internal memory behind these handles, so one that is not null means there is
  // something to release.
  return std::any_of(std::begin(pt), std::end(pt), [](void* p) { return p != nullptr; });
}

// ---- the coordinate-list containers ----

void ZKPardisoSparseMatrix::free_thread_rows(size_t from) {
  auto free_list = [](MatrixValueColId*& head) {
    while (head != nullptr) {
      // The successor is read before the node is deleted.
      MatrixValueColId* next = head->next;
      delete head;
      head = next;
    }
  };
  for (size_t t = 0; t < thread_rows.size(); ++t) {
    ThreadMatrixRows& c = thread_rows[t];
    for (MatrixValueColId*& row : c.rows) free_list(row);
    free_list(c.spare_nodes);
    c.rows.clear();
  }
  if (from < thread_rows.size()) thread_rows.resize(from);
}

// Growing keeps the existing lists. Shrinking from 8 to 4 keeps containers 0 to 3 and frees the
// nodes of 4 to 7.
void ZKPardisoSparseMatrix::size_thread_rows(size_t count) {
  if (count < thread_rows.size()) {
    std::vector<ThreadMatrixRows> kept(thread_rows.begin(), thread_rows.begin() + static_cast<long>(count));
    std::vector<ThreadMatrixRows> surplus(thread_rows.begin() + static_cast<long>(count), thread_rows.end());
    // The surplus containers take the member's place for a moment so that free_thread_rows deletes
    // their nodes, then the kept ones return.
    thread_rows.swap(surplus);
    free_thread_rows(0);
    thread_rows.swap(kept);
  } else {
    thread_rows.resize(count);
  }
}

// Copies node by node, so both matrices own their lists. Spare nodes are not copied, as they hold
// no entries.
void ZKPardisoSparseMatrix::copy_thread_rows(const ZKPardisoSparseMatrix& src) {
  free_thread_rows(0);
  thread_rows.resize(src.thread_rows.size());
  for (size_t t = 0; t < src.thread_rows.size(); ++t) {
    const ThreadMatrixRows& from = src.thread_rows[t];
    ThreadMatrixRows& to = thread_rows[t];
    to.rows.assign(from.rows.size(), nullptr);
    for (size_t r = 0; r < from.rows.size(); ++r) {
      // tail points at the link to be filled next, first the row's head and then each new node's
      // next, which preserves the list's order.
      MatrixValueColId** tail = &to.rows[r];
      for (const MatrixValueColId* p = from.rows[r]; p != nullptr; p = p->next) {
        *tail = new MatrixValueColId{p->value, p->column, nullptr};
        tail = &(*tail)->next;
      }
    }
  }
}

// ---- set-up ----

void ZKPardisoSparseMatrix::set_matrix_symmetry(Symmetry s) { symmetry = s != 0 ? 1 : 0; }

// Prepares storage for a structure that the caller supplies. Sizes below zero count as zero, and
// the row starts and columns must be written before entries can be looked up; operator()(int)
// gives access to both.
void ZKPardisoSparseMatrix::set_matrix(int neq, int storage_size, Symmetry s, int unify) {
  matrix_unify = unify;
  number_of_dofs = std::max(neq, 0);
  symmetry = s != 0 ? 1 : 0;
  const size_t nnz = static_cast<size_t>(std::max(storage_size, 0));
  ia.assign(static_cast<size_t>(number_of_dofs) + 1, 0);
  // Just the closing start is known yet: 3 equations with 5 entries give ia = 0, 0, 0, 6.
  ia.back() = static_cast<int>(nnz) + 1;
  ja.assign(nnz, 0);
  a.assign(nnz, 0.0);
  if (unify != 0)
    unify_factors.SetSize(number_of_dofs, -1);
  else
    unify_factors.RemoveAll();
}

// Order matters throughout: numbering, element equations, structure, cleared values, and last the
// equation numbers of the loads, which need the finished numbering.
void ZKPardisoSparseMatrix::set_up_global_dofs_mapping() {
  ZKFEModel* model = zk_current_fe_model();
  const CString label = model->label();
  model->check_throw_debug_exception(4, GetThisClass(), label.GetString());
  std::vector<ZKNumberingElement> elements;
  const ZKNumberingResult numbered = number_model_dofs(*model, elements);
  number_of_dofs = numbered.number_of_dofs;
  // The equations every active element feeds, for the structure.
  ZKNodeArrayDofNumbers nodes(model->nodes);
  // Taken after the numbering, which rewrites the constraint list; an earlier copy would hold
  // outdated records.
  const ZKLhsBCList records = zk_plain_lhs_bcs(model->supports);
  numbered_equations = ZKElementEquations();
  collect_element_equations(nodes, records, elements, numbered_equations);
  map_kinds = model->sparse_map_indexing;
  // The stored hash goes in as the previous one, so an unchanged model keeps its ia and ja.
  structure_hash = calculate_sparse_matrix_maping(structure_hash);
  // With the list kind the compressed rows may not exist yet, so there would be nothing to report.
  if ((map_kinds & kListKind) == 0) print_statistics(0);
  total_number_of_dofs = numbered.total_number_of_dofs;
  // build_structure returns early on an unchanged structure and leaves a alone, so the previous
  // values are cleared here.
  a.assign(ja.size(), 0.0);
  for (int r = 1; r <= model->rhs_bcs.GetSize(); ++r) {
    ZKRhsBC& load = model->rhs_bcs(r);
    // Each load keeps the equation of each of its node and dof pairs, in the same order as the
    // pairs.
    load.equation_numbers.SetSize(load.number_of_nodes(), -1);
    for (int i = 1; i <= load.number_of_nodes(); ++i)
      load.equation_numbers(i) = get_global_dof(static_cast<int>(load.nodes(i)), load.dofs(i), 0);
  }
  model->check_throw_debug_exception(8, GetThisClass(), label.GetString());
}

unsigned ZKPardisoSparseMatrix::calculate_sparse_matrix_maping(unsigned previous_hash) {
  ZKFEModel* model = zk_current_fe_model();
  const unsigned h = build_structure(number_of_dofs, numbered_equations, map_kinds, model->num_threads, previous_hash);
  // The equation lists are used up here to free their memory. Another call needs them collected
  // again, otherwise it would see no elements.
  numbered_equations = ZKElementEquations();
  return h;
}

// Returns the hash to store for the next call. A previous hash of 0 switches the comparison off:
// the rows are rebuilt and 0 comes back.
unsigned ZKPardisoSparseMatrix::build_structure(int neq, const ZKElementEquations& elements, int kinds,
                                                int threads, unsigned previous_hash) {
  number_of_dofs = std::max(neq, 0);
  map_kinds = kinds;
  const size_t rows_count = static_cast<size_t>(number_of_dofs);
  // One container per thread, and at least one even if the model asks for no threads.
  if ((kinds & kListKind) != 0) size_thread_rows(static_cast<size_t>(std::max(1, threads)));
  // With lists alone the compressed rows are emptied. An empty ia is what tells operator() and
  // value_ptr that the lists are not converted yet.
  if ((kinds & kStructureKinds) == 0) {
    a.clear();
    ja.clear();
    ia.clear();
    return previous_hash;
  }
  // The columns of each row (the upper triangle of a symmetric matrix), with every
  // diagonal present.
  std::vector<std::vector<int>> rows(rows_count);
  // An equation that no element feeds still gets a row, and the diagonal lookups in unify_matrix
  // and operator() find an entry.
  for (size_t r = 0; r < rows_count; ++r) rows[r].push_back(static_cast<int>(r) + 1);
  for (size_t e = 0; e < elements.count(); ++e) {
    const int* first = elements.equations.data() + elements.starts[e];
    const int* last = elements.equations.data() + elements.starts[e + 1];
    for (const int* r = first; r != last; ++r) {
      // Equations of zero or below and those past number_of_dofs have no row in the solved system.
      if (*r <= 0 || *r > number_of_dofs) continue;
      std::vector<int>& row = rows[static_cast<size_t>(*r - 1)];
      // Pairs each row with all equations of its element. Elements sharing equations push the same
      // column repeatedly; the duplicates go below.
      for (const int* c = first; c != last; ++c)
        if (*c > 0 && *c <= number_of_dofs && (symmetry == 0 || *c >= *r)) row.push_back(*c);
    }
  }
  for (std::vector<int>& row : rows) {
    // Ascending columns are required by the solver and by the binary search in get_kprn.
    std::sort(row.begin(), row.end());
    row.erase(std::unique(row.begin(), row.end()), row.end());
  }
  const unsigned h = hash_rows(rows);
  // The size test covers an ia that was emptied or belongs to another number of equations, where
  // equal hashes alone would not do.
  if (previous_hash != 0 && h == previous_hash && ia.size() == rows_count + 1) return previous_hash;
  size_t nnz = 0;
  for (const std::vector<int>& row : rows) nnz += row.size();
  // Starts are one-based. A symmetric matrix of 3 equations with one element on 1 and 3 has rows
  // (1, 3), (2) and (3), giving ia = 1, 3, 4, 5 and ja = 1, 3, 2, 3.
  ia.assign(rows_count + 1, 1);
  ja.resize(nnz);
  size_t p = 0;
  for (size_t r = 0; r < rows_count; ++r) {
    ia[r] = static_cast<int>(p) + 1;
    std::copy(rows[r].begin(), rows[r].end(), ja.begin() + static_cast<long>(p));
    p += rows[r].size();
  }
  ia[rows_count] = static_cast<int>(nnz) + 1;
  a.assign(nnz, 0.0);
  zk_gm_report_task(14, "Stiffness Matrix Prefactorisation", 1, number_of_dofs, 1);
  zk_gm_report_task(14, "Stiffness Matrix Prefactorisation", 0, 0, 0);
  return previous_hash == 0 ? 0 : h;
}

void ZKPardisoSparseMatrix::print_statistics(unsigned long long temporary_memory) {
  std::ostream* out = ZKZeltoStreams::zkout_ptr();
  if (out == nullptr) return;
  *out << "\n\n\nGlobal matrix profile statistics ((Pardiso)Sparse Matrix)";
  if (ia.empty()) {
    *out << "\nStructural statistics are the same as they were reported in the previous step\n\n";
    out->flush();
    return;
  }
  const long long N = static_cast<long long>(ia.size()) - 1, Z = static_cast<long long>(ja.size());
  long long average = 0;
  // Without more entries than rows there is nothing beyond the diagonals to average; N below 1
  // also avoids the division by zero.
  if (N >= Z || N < 1)
    *out << "\nWarning: All columns have zero height";
  else
    average = (Z - N) / N;
  long long highest = 0, zero_columns = 0;
  for (long long j = 0; j < N; ++j) {
    // The row's length without its diagonal: ia = 1, 3, 4, 5 gives heights 1, 0 and 0, hence two
    // zero columns.
    const long long h = ia[static_cast<size_t>(j) + 1] - ia[static_cast<size_t>(j)] - 1;
    highest = std::max(highest, h);
    if (h == 0) ++zero_columns;
  }
  *out << "\nNumber of global dofs: " << N << "\nAverage number of nonzero element in a column: " << average
       << "\nMaximum column height: " << highest << "\nNumber of zero columns: " << zero_columns;
  unsigned long long data = 0, solution = 0, access = 0, total = 0;
  check_required_space(temporary_memory, data, solution, access, total);
  *out << "\nMemory requirement - global matrix data: " << data;
  if (solution != 0) *out << ", iter. solution: " << solution;
  if (access != 0) *out << ", assembling & accessing: " << access;
  *out << ", total: " << total << "\nNonzero elements in stiffness matrix: initial: " << Z;
  out->flush();
}

void ZKPardisoSparseMatrix::check_required_space(unsigned long long temporary, unsigned long long& data,
                                                 unsigned long long& solution, unsigned long long& access,
                                                 unsigned long long& total) {
  // Eight bytes of value and four of column for each entry, plus four for each row start: 4
  // entries and 4 starts take 64 bytes.
  data = 12ull * ja.size() + 4ull * ia.size();
  solution = 0;
  access = temporary + access_map_memory;
  total = data + solution + access;
}

// ---- entry access ----

int ZKPardisoSparseMatrix::get_kprn(int row, int column, int& hint) {
  // The result is a one-based position in ja and a. A symmetric matrix stores the upper triangle,
  // so a lower entry is looked up as its mirror image.
  if (symmetry != 0 && column < row) std::swap(row, column);
  // An ia of the wrong length means the rows are not built, and all entries count as absent.
  if (row < 1 || row > number_of_dofs || ia.size() != static_cast<size_t>(number_of_dofs) + 1) return kNotFound;
  const int from = ia[static_cast<size_t>(row - 1)], to = ia[static_cast<size_t>(row)] - 1;
  // A hint that already names the column inside the row is taken as it is.
  if (hint >= from && hint <= to && ja[static_cast<size_t>(hint - 1)] == column) return hint;
  // from and to are inclusive and one-based, while the iterators are half-open: positions 1 to 2
  // become offsets 0 up to, but not including, 2.
  const auto begin = ja.begin() + (from - 1), end = ja.begin() + to;
  const auto at = std::lower_bound(begin, end, column);
  if (at == end || *at != column) return kNotFound;
  // Leaves the found position for the next call. In ja = 1, 3, 2, 3 column 3 of row 1 lies at
  // offset 1, so the hint becomes 2.
  hint = static_cast<int>(at - ja.begin()) + 1;
  return hint;
}

double* ZKPardisoSparseMatrix::value_ptr(int row, int column, int& hint) {
  // Unconverted lists: the cell a caller adds into is a new list entry.
  const bool converted = ia.size() == static_cast<size_t>(number_of_dofs) + 1 && number_of_dofs > 0;
  if ((map_kinds & kListKind) != 0 && !converted) return &(*this)(row, column, hint);
  const int p = get_kprn(row, column, hint);
  // Null tells the caller that the structure has no such entry; operator() raises in that case.
  return p >= 1 ? &a[static_cast<size_t>(p - 1)] : nullptr;
}

// An absent entry reads as 0.0. Contributions still waiting in unconverted thread lists are not
// seen.
double ZKPardisoSparseMatrix::value(int row, int column, int& hint) {
  const int p = get_kprn(row, column, hint);
  return p >= 1 ? a[static_cast<size_t>(p - 1)] : 0.0;
}

int& ZKPardisoSparseMatrix::operator()(int k) {
  // Negative indices reach the row starts and positive ones the columns: -1 is ia[0] and 1 is
  // ja[0]. Zero belongs to neither and raises.
  if (k <= 0) {
    if (k == 0 || static_cast<size_t>(-k) > ia.size()) throw_zk(ZKException, 303, "0");
    return ia[static_cast<size_t>(-k - 1)];
  }
  if (static_cast<size_t>(k) > ja.size()) throw_zk(ZKException, 303, "0");
  return ja[static_cast<size_t>(k - 1)];
}

double& ZKPardisoSparseMatrix::operator()(int i, Location location) {
  switch (location) {
    case 0: {
      // Rows keep their columns ascending: the diagonal is found by the row's search.
      int hint = 0;
      const int p = i >= 1 && i < static_cast<int>(ia.size()) ? get_kprn(i, i, hint) : 0;
      if (p < 1 || static_cast<size_t>(p) > a.size()) throw_zk(ZKException, 303, "0");
      return a[static_cast<size_t>(p - 1)];
    }
    // Location 10 takes i as a plain one-based position in the value array, not as an equation.
    case 10:
      if (i < 1 || static_cast<size_t>(i) > a.size()) throw_zk(ZKException, 303, "0");
      return a[static_cast<size_t>(i - 1)];
    default:
      if (ZKZeltoStreams::zkerr_ptr != nullptr)
        *ZKZeltoStreams::zkerr_ptr << "\n***Error: ZKSParseMatrix::operator() - wrong location parameter";
      throw_zk(ZKException, 303, "0");
  }
}

double& ZKPardisoSparseMatrix::operator()(int row, int column, int& hint) {
  // Until the lists are converted the scatter adds into a new entry of the calling
  // thread's list; afterwards (lookups, a re-assembly on the same structure) into the
  // compressed rows.
  const bool converted = ia.size() == static_cast<size_t>(number_of_dofs) + 1 && number_of_dofs > 0;
  if ((map_kinds & kListKind) != 0 && !converted) {
    if (symmetry != 0 && column < row) std::swap(row, column);
    // Each thread of a parallel region writes to its own container, which is why no lock is
    // needed.
    const size_t t = static_cast<size_t>(omp_get_thread_num());
    if (t >= thread_rows.size() || row < 1 || row > number_of_dofs || column < 1 || column > number_of_dofs)
      throw_zk(ZKException, 303, "0");
    ThreadMatrixRows& c = thread_rows[t];
    // The container was last used with another number of equations. Lists of rows beyond the new
    // count are deleted before the resize would drop their heads.
    if (c.rows.size() != static_cast<size_t>(number_of_dofs)) {
      for (size_t r = static_cast<size_t>(number_of_dofs); r < c.rows.size(); ++r)
        while (MatrixValueColId* p = c.rows[r]) {
          c.rows[r] = p->next;
          delete p;
        }
      c.rows.resize(static_cast<size_t>(number_of_dofs), nullptr);
    }
    MatrixValueColId*& list = c.rows[static_cast<size_t>(row - 1)];
    // A diagonal entry compacts its row first, which bounds the list's length.
    if (row == column) compact_matrix_row(list, c.spare_nodes);
    // Nodes freed by compaction are reused before new ones are allocated.
    MatrixValueColId* node = c.spare_nodes;
    if (node != nullptr)
      c.spare_nodes = node->next;
    else
      node = new MatrixValueColId;
    // The entry starts at zero and the caller adds into it. Asking for the same row and column
    // again can add another node, so values stay spread until the row is compacted.
    node->value = 0.0;
    node->column = column;
    node->next = list;
    list = node;
    return node->value;
  }
  const int p = get_kprn(row, column, hint);
  if (p < 1) {
    static const char* const first = "\n*** ZKSparseMatrix::Error in operator()";
    static const char* const second = "    Attempt to access a zero, i.e. unallocated element";
    std::ostream* out = ZKZeltoStreams::zkout_ptr();
    if (out != nullptr) *out << first << second;
    if (ZKZeltoStreams::zkerr_ptr != nullptr && out != ZKZeltoStreams::zkmsg_ptr)
      *ZKZeltoStreams::zkerr_ptr << first << second;
    throw_zk(ZKException, 303, "0");
  }
  // Points at the following position, which is right at once when the caller goes on to the next
  // stored column; get_kprn checks the hint before relying on it.
  hint = p + 1;
  return a[static_cast<size_t>(p - 1)];
}

// Adds to the compressed rows, the lists or both, as map_kinds says. Unlike operator() it takes
// the thread index from the caller.
void ZKPardisoSparseMatrix::add_to_matrix(int row, int column, double v, int thread, int& hint) {
  if ((map_kinds & kStructureKinds) != 0) {
    const int p = get_kprn(row, column, hint);
    if (p < 1) throw_zk(ZKException, 303, "0");
    // All threads share a, and elements on different threads can meet in one cell, so the addition
    // has to be atomic.
    double& cell = a[static_cast<size_t>(p - 1)];
#pragma omp atomic
    cell += v;
  }
  if ((map_kinds & kListKind) != 0) {
    if (thread < 0 || static_cast<size_t>(thread) >= thread_rows.size()) throw_zk(ZKException, 303, "0");
    if (symmetry != 0 && column < row) std::swap(row, column);
    ThreadMatrixRows& c = thread_rows[static_cast<size_t>(thread)];
    if (c.rows.size() < static_cast<size_t>(number_of_dofs)) c.rows.resize(static_cast<size_t>(number_of_dofs), nullptr);
    MatrixValueColId*& list = c.rows[static_cast<size_t>(row - 1)];
    MatrixValueColId* node = c.spare_nodes;
    if (node != nullptr)
      c.spare_nodes = node->next;
    else
      node = new MatrixValueColId;
    node->value = v;
    node->column = column;
    node->next = list;
    list = node;
    // Compacting after the insertion is possible because the value is already stored. operator()
    // compacts beforehand, since its caller still writes through the returned reference.
    if (row == column) compact_matrix_row(list, c.spare_nodes);
  }
}

// ---- value-wide operations ----

void ZKPardisoSparseMatrix::zero() {
  std::fill(a.begin(), a.end(), 0.0);
  unify_factors.Zero();
  // Empties the lists but keeps the containers, so the next assembly finds one for each thread. ia
  // and ja also stay as they are.
  free_thread_rows(thread_rows.size());
}

// Scales a symmetric matrix on both sides by 1/sqrt|d| and any other by rows with 1/d. Diagonals 4
// and 9 with 3 beside them give factors 1/2 and 1/3, unit diagonals and 0.5. The factors describe
// the latest scaling alone, so values must be assembled afresh before another call.
void ZKPardisoSparseMatrix::unify_matrix() {
  matrix_unify = 1;
  const int rows = static_cast<int>(ia.empty() ? 0 : ia.size() - 1);
  unify_factors.SetSize(rows, -1);
  for (int i = 1; i <= rows; ++i) {
    int hint = 0;
    const int p = get_kprn(i, i, hint);
    const double d = p >= 1 ? a[static_cast<size_t>(p - 1)] : 0.0;
    // A diagonal that is missing or practically zero keeps factor 1, which avoids dividing by it.
    double s = 1.0;
    if (std::fabs(d) > ZK_GM_TINY) s = symmetry != 0 ? 1.0 / std::sqrt(std::fabs(d)) : 1.0 / d;
    unify_factors(i) = s;
  }
  // A second pass is needed because a symmetric entry also takes the factor of its column, which
  // lies further down.
  for (int i = 1; i <= rows; ++i)
    for (int p = ia[static_cast<size_t>(i - 1)]; p < ia[static_cast<size_t>(i)]; ++p) {
      double& v = a[static_cast<size_t>(p - 1)];
      v *= unify_factors(i);
      if (symmetry != 0) v *= unify_factors(ja[static_cast<size_t>(p - 1)]);
    }
}

void ZKPardisoSparseMatrix::multiply_by_vector(ZKGlobalVector& x, ZKGlobalVector& y, int) {
  // y = A x on the compressed rows; a symmetric matrix mirrors its upper triangle.
  const int rows = static_cast<int>(ia.empty() ? 0 : ia.size() - 1);
  // Clearing y first means x and y must be different vectors.
  y.zero(rows);
  for (int i = 1; i <= rows; ++i) {
    double sum = 0.0;
    const double xi = x(i);
    for (int p = ia[static_cast<size_t>(i - 1)]; p < ia[static_cast<size_t>(i)]; ++p) {
      const int j = ja[static_cast<size_t>(p - 1)];
      const double v = a[static_cast<size_t>(p - 1)];
      sum += v * x(j);
      // A stored entry in row 1, column 3 adds its product with x(3) to y(1) and its product with
      // x(1) to y(3).
      if (symmetry != 0 && j != i) y(j) += v * xi;
    }
    // Added, not assigned: earlier rows may already have put mirrored products into y(i).
    y(i) += sum;
  }
}

void ZKPardisoSparseMatrix::add_matrix(ZKGlobalMatrix& other_base, double factor, int half_bandwidth) {
  auto* other = dynamic_cast<ZKPardisoSparseMatrix*>(&other_base);
  // Entry by entry addition needs identical positions, so both index arrays are compared in full;
  // anything else takes the general path of the base class.
  if (other == nullptr || other->ja != ja || other->ia != ia) {
    ZKGlobalMatrix::add_matrix(other_base, factor, half_bandwidth);
    return;
  }
  for (size_t p = 0; p < a.size(); ++p) a[p] += factor * other->a[p];
}

int ZKPardisoSparseMatrix::calculate_half_bandwidth() {
  int band = 0;
  const int rows = static_cast<int>(ia.empty() ? 0 : ia.size() - 1);
  for (int i = 1; i <= rows; ++i) {
    const int from = ia[static_cast<size_t>(i - 1)], to = ia[static_cast<size_t>(i)] - 1;
    if (to < from) continue;
    // Columns ascend, so the first and last of a row are its farthest from the diagonal. A row 1
    // with columns 1 and 3 gives a band of 2.
    band = std::max({band, std::abs(ja[static_cast<size_t>(from - 1)] - i), std::abs(ja[static_cast<size_t>(to - 1)] - i)});
  }
  return band;
}
