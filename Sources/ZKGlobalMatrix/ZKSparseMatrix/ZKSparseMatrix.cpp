// The sparse matrix: construction, copies, archive form, entry lookup, the element
// scatter into the stored entries or the coordinate lists, and the value-wide
// operations (zero, scaling, sum with another matrix, product with a vector).
#include "ZKGlobalMatrix/ZKSparseMatrix.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKGlobalMatrix/ZKConstraintElimination.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKLhsBCView.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Stores the matrix by compressed columns with indices from 1: the rows and values of column j lie
// at positions ia(j) to ia(j+1)-1 of ja and a, diagonal first and the others by ascending row, and
// a symmetric matrix keeps just row >= column. The bits of map_kinds choose the route of each
// added value: 1, 2, 4, 8 and 16 lead to the stored entry that get_kprn finds, 32 to linked lists
// kept per thread and column. Element terms are expanded from slaves to masters and then pass
// through add_to_matrix. While just the lists exist, the lookups read or extend them, and once ia
// is filled they use the arrays.
ZK_IMPLEMENT_OBJECT(ZKSparseMatrix, ZKGlobalMatrix, 2)

ZKSparseMatrix::ZKSparseMatrix(const ZKSparseMatrix& src)
    : ZKGlobalMatrix(src),
      a(src.a),
      ia(src.ia),
      ja(src.ja),
      itol(src.itol),
      soln(src.soln),
      output_msg_level(src.output_msg_level),
      rwork(src.rwork),
      iwork(src.iwork),
      xiter(src.xiter),
      tolerance(src.tolerance),
      number_of_dir_vectors(src.number_of_dir_vectors),
      last_solution_norm(src.last_solution_norm),
      last_rhs_norm(src.last_rhs_norm),
      map_kinds(src.map_kinds),
      thread_columns(src.thread_columns),
      statistics_prints(src.statistics_prints) {}

ZKSparseMatrix& ZKSparseMatrix::operator=(const ZKSparseMatrix& src) {
  if (this == &src) return *this;
  ZKGlobalMatrix::operator=(src);
  a = src.a;
  ia = src.ia;
  ja = src.ja;
  itol = src.itol;
  soln = src.soln;
  output_msg_level = src.output_msg_level;
  rwork = src.rwork;
  iwork = src.iwork;
  xiter = src.xiter;
  tolerance = src.tolerance;
  number_of_dir_vectors = src.number_of_dir_vectors;
  last_solution_norm = src.last_solution_norm;
  last_rhs_norm = src.last_rhs_norm;
  map_kinds = src.map_kinds;
  thread_columns = src.thread_columns;
  statistics_prints = src.statistics_prints;
  return *this;
}

void ZKSparseMatrix::Serialize(CArchive& ar) {
  ZKGlobalMatrix::Serialize(ar);
  if (ar.IsStoring()) {
    ar << itol << output_msg_level << tolerance << number_of_dir_vectors << last_solution_norm << last_rhs_norm
       << map_kinds;
  } else {
    const int version = ZKObject::get_archive_version_id(GetThisClass());
    if (version <= 0)
      throw zk_make_exception<ZKException>(__LINE__, "Sources/ZKGlobalMatrix/ZKSparseMatrix/ZKSparseMatrix_ComDef",
                                           __TIMESTAMP__, ZKException::zk_module, 303, "archive_version_id > 0");
    ar >> itol >> output_msg_level >> tolerance >> number_of_dir_vectors >> last_solution_norm >> last_rhs_norm;
    // Archives of version 1 hold no map_kinds; the value 1 makes get_kprn search the column by
    // bisection, which needs no position maps.
    if (version >= 2)
      ar >> map_kinds;
    else
      map_kinds = 1;
    // The hash is not archived, so a loaded matrix does not keep the one it had before.
    structure_hash = 0xFFFFFFFFu;
  }
  // The same four calls serve storing and loading, so their order (ja, ia, a, xiter) is part of
  // the archive format.
  ja.Serialize(ar);
  ia.Serialize(ar);
  a.Serialize(ar);
  xiter.Serialize(ar);
}

// Sizes the arrays for n columns and storage_size entries. The column starts ia(1) to ia(n) and
// the rows in ja are left for the caller to fill.
void ZKSparseMatrix::set_matrix(int n, int storage_size, Symmetry s, int unify) {
  matrix_unify = unify;
  number_of_dofs = n;
  symmetry = s;
  ia.SetSize(n + 1, -1);
  // The extra entry closes the last column, so that ia(j+1)-1 is the end of column n too: with n =
  // 3 and 5 stored entries, ia(4) = 6.
  ia(n + 1) = storage_size + 1;
  a.SetSize(storage_size, -1);
  ja.SetSize(storage_size, -1);
  if (unify != 0)
    unify_factors.SetSize(n, -1);
  else
    unify_factors.RemoveAll();
}

// ---- entry lookup ----

int& ZKSparseMatrix::operator()(int i) {
  // The sign selects the array: 4 gives ja(4), -4 gives ia(4). Zero belongs to neither and throws.
  if (i <= 0) {
    if (-i < 1 || -i > ia.GetSize()) throw_zk(ZKException, 303, "0");
    return ia(-i);
  }
  if (i > ja.GetSize()) throw_zk(ZKException, 303, "0");
  return ja(i);
}

double& ZKSparseMatrix::operator()(int i, Location location) {
  switch (location) {
    case 0:
      // The diagonal leads its column.
      if (i < 1 || i >= ia.GetSize() || ia(i) < 1 || ia(i) > a.GetSize()) throw_zk(ZKException, 303, "0");
      // Here i is an equation number, while in the next case it is a position in the storage.
      return a(ia(i));
    case 10:
      if (i < 1 || i > a.GetSize()) throw_zk(ZKException, 303, "0");
      return a(i);
    default:
      if (ZKZeltoStreams::zkerr_ptr != nullptr)
        *ZKZeltoStreams::zkerr_ptr << "\n***Error: ZKSParseMatrix::operator() - wrong location parameter";
      throw_zk(ZKException, 303, "0");
  }
}

// Bisects ja(first..last), both ends included and counted from 1, and returns the position or -1.
// The rows in the range must ascend, so callers leave out the leading diagonal. With ja = 1, 3, 7
// and the range 2 to 3, row 7 gives 3.
int ZKSparseMatrix::search_row(int row, int first, int last) const {
  if (first > last) return -1;
  const int* r = ja.GetData();
  const int* begin = r + (first - 1);
  const int* end = r + last;
  const int* at = std::lower_bound(begin, end, row);
  if (at != end && *at == row) return static_cast<int>(at - r) + 1;
  return -1;
}

// Returns the position of entry (r, c) in a and ja. A result below 1 means there is none: 0 for a
// column outside the matrix or not yet in ia, a negative number for a row that the column does not
// hold.
int ZKSparseMatrix::get_kprn(int r, int c, int& hint) {
  int col = c, row = r;
  // A symmetric matrix holds just the lower triangle, so (2, 5) is looked up as row 5 of column 2.
  if (symmetry != 0 && r < c) {
    col = r;
    row = c;
  }
  if (col < 1 || col > number_of_dofs || ia.GetSize() < col + 1) return 0;
  const int first = ia(col);
  if (row == col) {
    hint = first;
    return first;
  }
  // For a column with nothing but its diagonal lo exceeds hi, and search_row answers -1.
  const int lo = first + 1, hi = ia(col + 1) - 1;
  int p = 0;
  // A copy has the arrays without the position maps: it searches its column.
  const bool maps = static_cast<size_t>(number_of_dofs) == position_maps.size();
  if ((map_kinds & 8) != 0) {
    // The hint is a guess and is checked against the column's range and the row before use. Since
    // callers leave it one past the last hit, reading a column downwards finds consecutive entries
    // without a search.
    if ((map_kinds & 1024) != 0 && hint >= lo && hint <= hi && ja(hint) == row) {
      p = hint;
    } else if (maps) {
      const auto& m = position_maps[static_cast<size_t>(col) - 1];
      const auto at = m.find(row);
      if (at == m.end()) return -2147483647;
      p = at->second;
    } else {
      p = search_row(row, lo, hi);
    }
  }
  // The off-diagonal rows of a column are ascending (the diagonal is in front).
  if ((map_kinds & (1 | 2 | 4 | 16 | 32)) != 0) p = search_row(row, lo, hi);
  // After a failed search the hint is below lo, so the next call cannot take it for a hit.
  hint = p;
  return p;
}

bool ZKSparseMatrix::collecting_lists() const {
  // True while bit 32 is the sole route and no column starts exist yet; from then on the entries
  // are looked up in the arrays.
  return (map_kinds & (1 | 2 | 4 | 8 | 16)) == 0 && (map_kinds & 32) != 0 && ia.GetSize() == 0 && number_of_dofs > 0;
}

double* ZKSparseMatrix::pending_cell(int row, int column) {
  if (symmetry != 0 && row < column) std::swap(row, column);
  if (row < 1 || column < 1 || row > number_of_dofs || column > number_of_dofs) return nullptr;
  // The node goes into the calling thread's own list, so the same entry may have nodes in several
  // lists; value() adds them up.
  const size_t t = static_cast<size_t>(omp_get_thread_num());
  prepare_thread_columns(t);
  // A zero node of its own, not compacted before the caller has added into it.
  std::forward_list<MatrixValueRowId>& list = thread_columns[t].columns[static_cast<size_t>(column) - 1];
  list.push_front(MatrixValueRowId{0.0, row});
  return &list.front().value;
}

double ZKSparseMatrix::value(int row, int column, int& hint) {
  if (collecting_lists()) {
    if (symmetry != 0 && row < column) std::swap(row, column);
    double sum = 0.0;
    // Contributions to one entry are spread over nodes and threads: 2.0 in one list and 0.5 in
    // another read as 2.5.
    for (const ThreadMatrixColumns& t : thread_columns)
      if (column >= 1 && static_cast<size_t>(column) <= t.columns.size())
        for (const MatrixValueRowId& v : t.columns[static_cast<size_t>(column) - 1])
          if (v.row == row) sum += v.value;
    return sum;
  }
  const int p = get_kprn(row, column, hint);
  // An entry that is not stored is a zero of the matrix, hence no error here, unlike the reference
  // operator below.
  if (p < 1) return 0.0;
  hint = p + 1;
  return a(p);
}

// Returns null for an entry that is not stored. During collection each call adds a new zero node,
// so the pointer is for adding into and does not show the sum so far; value() gives that.
double* ZKSparseMatrix::value_ptr(int row, int column, int& hint) {
  if (collecting_lists()) return pending_cell(row, column);
  const int p = get_kprn(row, column, hint);
  if (p <= 0) return nullptr;
  hint = p + 1;
  return &a(p);
}

double& ZKSparseMatrix::operator()(int row, int column, int& hint) {
  // An index out of range yields no cell and falls through to get_kprn, which finds ia empty and
  // returns 0, so the call ends in the exception below.
  if (collecting_lists())
    if (double* cell = pending_cell(row, column)) return *cell;
  const int p = get_kprn(row, column, hint);
  if (p > 0) {
    hint = p + 1;
    return a(p);
  }
  const char* first = "\n*** ZKSparseMatrix::Error in operator()";
  const char* second = "    Attempt to access a zero, i.e. unallocated element";
  if (std::ostream* out = ZKZeltoStreams::zkout_ptr()) *out << first << second;
  if (ZKZeltoStreams::zkerr_ptr != nullptr && ZKZeltoStreams::zkerr_ptr != ZKZeltoStreams::zkmsg_ptr)
    *ZKZeltoStreams::zkerr_ptr << first << second;
  throw zk_make_exception<ZKException>(__LINE__, "Sources/ZKGlobalMatrix/ZKSparseMatrix/operator()(ZKSparseMatrix)",
                                       __TIMESTAMP__, ZKException::zk_module, 303, "0");
}

// ---- values ----

void ZKSparseMatrix::zero() {
  // The values go to zero but ia and ja stay, so the same pattern can be filled again.
  for (int p = 1; p <= a.GetSize(); ++p) a(p) = 0.0;
  for (int p = 1; p <= unify_factors.GetSize(); ++p) unify_factors(p) = 0.0;
  // The lists lose their column arrays as well, so prepare_thread_columns must run before
  // add_to_matrix uses them again.
  for (ThreadMatrixColumns& t : thread_columns) {
    t.columns.clear();
    t.columns.shrink_to_fit();
    t.spare_nodes.clear();
  }
}

// The two routes are independent, and with bits of both set the value goes to both. The stored
// route throws if the entry is not allocated. The list route needs prepare_thread_columns for this
// thread beforehand and takes row and column as given, without swapping them for a symmetric
// matrix.
void ZKSparseMatrix::add_to_matrix(int row, int column, double v, int thread, int hint) {
  if ((map_kinds & (1 | 2 | 4 | 8 | 16)) != 0) {
    double& cell = (*this)(row, column, hint);
    // Elements handled by different threads can share an entry, so the addition is atomic inside a
    // parallel region.
    if (omp_in_parallel()) {
#pragma omp atomic
      cell += v;
    } else {
      cell += v;
    }
  }
  if ((map_kinds & 32) != 0) {
    ThreadMatrixColumns& t = thread_columns[static_cast<size_t>(thread)];
    std::forward_list<MatrixValueRowId>& list = t.columns[static_cast<size_t>(column) - 1];
    // A spare node is relinked to the front of the list instead of allocating a new one; its old
    // contents are overwritten at once.
    if (!t.spare_nodes.empty()) {
      list.splice_after(list.before_begin(), t.spare_nodes, t.spare_nodes.before_begin());
      list.front() = MatrixValueRowId{v, row};
    } else {
      list.push_front(MatrixValueRowId{v, row});
    }
    // The diagonal term serves as the trigger, so the list is not compacted after every single
    // value.
    if (row == column) compact_matrix_col(list, t.spare_nodes);
  }
}

// K is a full m by m matrix stored by columns, and eqs gives the equation of each of its rows and
// columns; zero or negative numbers are left out.
void ZKSparseMatrix::add_equations_matrix(const int* eqs, int m, const double* K, int thread) {
  if ((map_kinds & 32) != 0) prepare_thread_columns(static_cast<size_t>(thread));
  for (int c = 0; c < m; ++c) {
    const int C = eqs[c];
    if (C <= 0) continue;
    for (int r = 0; r < m; ++r) {
      const int R = eqs[r];
      // Both (r, c) and (c, r) come by in the loops, so dropping R < C loses nothing if K is
      // symmetric. With eqs = 5, 0, 2 the entry (5, 2) comes from K[6], and K[2] is skipped.
      if (R <= 0 || (symmetry != 0 && R < C)) continue;
      add_to_matrix(R, C, K[r + static_cast<size_t>(c) * m], thread, 1);
    }
  }
}

namespace {

constexpr double TINY = 2.2250738585072014e-303;
enum { STIFFNESS = 1, DOFS_MAP = 4, SLAVE_MAP = 5 };

// Fetches the calling thread's object for a slot, setting up the thread's table on first need. The
// reference is to a shared scratch object, not a copy: a change stays visible to the next user of
// the slot in this thread. Throws if the slot has no object.
template <class T>
T& element_scratch(int slot) {
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  AB_UM<int, int>* indices = ZKElementGroup::get_group_tmp_heap_indices(heap);
  if (indices == nullptr) {
    ZKElementGroup::set_ZKElementGroup();
    indices = ZKElementGroup::get_group_tmp_heap_indices(heap);
  }
  T* object = nullptr;
  if (indices != nullptr) get_object_ptr(heap, (*indices)(slot), object);
  if (object == nullptr) throw_zk(ZKAllocExc, 401);
  return *object;
}

struct Term {
  int eq;
  double factor;
};

// The equations a number feeds: itself (<= n), or the masters of a slave's record.
void terms_of(int number, int record, int n, ZKDofNumbers& nodes, const ZKLhsBCView& constraints,
              std::vector<Term>& out) {
  // The vector is reused between calls and may come back empty, in which case the number adds
  // nothing to the matrix.
  out.clear();
  if (number <= n) {
    out.push_back({number, 1.0});
    return;
  }
  // With n = 10, slave 12 tied half to equation 3 and half to equation 7 yields {3, 0.5} and {7,
  // 0.5}.
  if (!constraints.has(record)) return;
  for (int i = 1; i <= constraints.number_of_masters(record); ++i) {
    const ZKLhsBCMaster m = constraints.master(record, i);
    const int M = nodes.global_number_or_0(m.node, m.dof);
    // Masters without an equation among the first n are dropped; their own constraints are not
    // followed further.
    if (M > 0 && M <= n) out.push_back({M, m.coeff});
  }
}

}  // namespace

// Can be called before every use: lists already there are kept, and nothing changes once the sizes
// fit.
void ZKSparseMatrix::prepare_thread_columns(size_t thread) {
  if (thread >= thread_columns.size()) thread_columns.resize(thread + 1);
  thread_columns[thread].columns.resize(static_cast<size_t>(std::max(number_of_dofs, 0)));
}

// The stiffness and both maps must already lie in this thread's scratch for the element; the
// indices passed here serve just to decide whether it has been constructed yet.
void ZKSparseMatrix::add_element_matrix(int group_index, int element_index, ZKGlobalVector& u, ZKGlobalVector& f) {
  ZKFEModel* model = zk_current_fe_model();
  ZKElementGroup& group = model->element_groups(group_index);
  const ZKElement& element = group.elements(element_index);
  RMO& K = element_scratch<RMO>(STIFFNESS);
  const double time = model->current_time;
  if (group.is_not_yet_constructed_group(time) != 0 ||
      element.is_not_yet_constructed_element(time, group.construction_time) != 0) {
    const double c = model->negligible_element_contribution_coeff;
    if (std::fabs(c) <= TINY) return;
    // This scales the scratch matrix itself, so the stiffness must be formed anew before the
    // element is added again.
    K *= c;
  }
  AB_UM<int, int>& map = element_scratch<AB_UM<int, int>>(DOFS_MAP);
  AB_UM<int, int>& slaves = element_scratch<AB_UM<int, int>>(SLAVE_MAP);
  const int thread = (map_kinds & 32) != 0 ? omp_get_thread_num() : 0;
  if ((map_kinds & 32) != 0) prepare_thread_columns(static_cast<size_t>(thread));
  ZKNodeArrayDofNumbers nodes(model->nodes);
  const ZKLhsBCArrayView constraints(model->supports);
  const int n = number_of_dofs;
  const bool with_f = f.get_total_number_of_dofs() > 0;
  std::vector<Term> rows, columns;
  const int positions = map.GetSize();
  // c and r count the rows and columns of K, pc and pr the positions of the map. A negative number
  // has no row in K and is not counted; a zero has one but no equation. For the map 4, -1, 0, 7,
  // number 7 belongs to column 3 of K.
  int c = 0;
  for (int pc = 1; pc <= positions; ++pc) {
    const int C = map(pc);
    if (C < 0) continue;
    ++c;
    if (C == 0) continue;
    terms_of(C, slaves(pc), n, nodes, constraints, columns);
    // A number above n whose value in u is not zero is a prescribed displacement.
    const bool known_slave = C > n && C <= u.get_total_number_of_dofs() && std::fabs(u(C)) > TINY;
    int r = 0;
    for (int pr = 1; pr <= positions; ++pr) {
      const int R = map(pr);
      if (R < 0) continue;
      ++r;
      if (R == 0) continue;
      const double k = K(r, c);
      // The known displacement times its stiffness moves to the right-hand side: u(C) = 0.01 and k
      // = 2000 take 20 off f(R). This is done for every R, before the triangle test, which
      // concerns the matrix alone.
      if (known_slave && with_f) {
        double& cell = f(R);
        if (omp_in_parallel()) {
#pragma omp atomic
          cell -= u(C) * k;
        } else {
          cell -= u(C) * k;
        }
      }
      // Each stiffness term spreads over all pairs of row and column masters, weighted by both
      // factors. For one slave with factors 0.5 on equations 3 and 7 and k = 8, a symmetric matrix
      // gets 2 at (3,3), (7,3) and (7,7).
      terms_of(R, slaves(pr), n, nodes, constraints, rows);
      for (const Term& col : columns)
        for (const Term& row : rows)
          if (symmetry == 0 || row.eq >= col.eq) add_to_matrix(row.eq, col.eq, k * row.factor * col.factor, thread, 1);
    }
  }
}

void ZKSparseMatrix::multiply_by_vector(ZKGlobalVector& xv, ZKGlobalVector& yv, int) {
  const int n = ia.GetSize() - 1;
  if (n < 1) return;
  // The pointers are moved back by one so that the indices from 1 in ia and ja apply directly. xv
  // and yv must be different vectors, since y is written while x is still being read.
  const double* x = xv.data() - 1;
  double* y = yv.data() - 1;
  const int* IA = ia.GetData() - 1;
  const int* JA = ja.GetData() - 1;
  const double* A = a.GetData() - 1;
  // Each y(j) gathered by one thread in storage order: the figures do not depend on the
  // thread count. The scatter of the mirrored (or, unsymmetric, all) entries follows in
  // column order on the calling thread.
  if (symmetry != 0) {
#pragma omp parallel for schedule(static)
    for (int j = 1; j <= n; ++j) {
      double s = 0.0;
      for (int k = IA[j]; k < IA[j + 1]; ++k) s += A[k] * x[JA[k]];
      y[j] = s;
    }
    // The scatter starts after the diagonal, which the first loop has already counted. For the
    // rows (4, 1) and (1, 3) with x = (1, 2) the first loop gives y = (6, 6), and this one adds 1
    // to y(2), giving 7.
    for (int j = 1; j <= n; ++j) {
      const double xj = x[j];
      for (int k = IA[j] + 1; k < IA[j + 1]; ++k) y[JA[k]] += A[k] * xj;
    }
    return;
  }
  for (int i = 1; i <= n; ++i) y[i] = 0.0;
  for (int j = 1; j <= n; ++j) {
    const double xj = x[j];
    for (int k = IA[j]; k < IA[j + 1]; ++k) y[JA[k]] += A[k] * xj;
  }
}

// Values are added position by position, so both matrices must share the same ia and ja; the check
// compares just the number of stored values.
void ZKSparseMatrix::add_matrix(ZKGlobalMatrix& other, double factor, int) {
  ZKSparseMatrix* s = dynamic_cast<ZKSparseMatrix*>(&other);
  if (s == nullptr || s->a.GetSize() != a.GetSize()) throw_zk(ZKException, 303, "0");
  for (int p = 1; p <= a.GetSize(); ++p) a(p) += factor * s->a(p);
}

int ZKSparseMatrix::calculate_half_bandwidth() {
  const int n = ia.GetSize() - 1;
  int band = 0;
  for (int j = 1; j <= n; ++j) {
    // Rows ascend after the diagonal, so the first and last are enough: column 2 with rows 2, 5
    // and 9 gives 7.
    const int first = ia(j) + 1, last = ia(j + 1) - 1;
    if (first > last) continue;
    band = std::max(band, std::abs(ja(first) - j));
    band = std::max(band, std::abs(ja(last) - j));
  }
  return band;
}

// Scales the diagonal to 1, or to -1 where it is negative in a symmetric matrix. The symmetric
// form scales rows and columns by 1/sqrt|d| and so stays symmetric; the other scales rows by 1/d.
// The factors stay in unify_factors, since the right-hand side needs the same row scaling.
void ZKSparseMatrix::unify_matrix() {
  matrix_unify = 1;
  const int n = number_of_dofs;
  unify_factors.SetSize(n, -1);
  for (int i = 1; i <= n; ++i) {
    const double d = a(ia(i));
    double s = 1.0;
    // A vanishing diagonal keeps the factor 1, which avoids a division by zero.
    if (std::fabs(d) > TINY) s = symmetry != 0 ? 1.0 / std::sqrt(std::fabs(d)) : 1.0 / d;
    unify_factors(i) = s;
  }
  // All factors must be ready first, because an entry needs that of its row as well as its column.
  // Diagonals 4 and 9 give 1/2 and 1/3, so a symmetric entry 6 between them becomes 1.
  for (int j = 1; j <= n; ++j)
    for (int p = ia(j); p < ia(j + 1); ++p) {
      a(p) *= unify_factors(ja(p));
      if (symmetry != 0) a(p) *= unify_factors(j);
    }
}
