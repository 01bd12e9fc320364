// The solvers' matrix operations: the conversion of a triad matrix to column format,
// the products with A and its transpose, and the preconditioner set-ups and solves
// (diagonal, inverse diagonal of A A^T, lower triangle, incomplete Cholesky L D L^T,
// incomplete L D U). Arrays are 1-based: every pointer is shifted by one on entry.
#include <algorithm>
#include <utility>

#include "ZKGlobalMatrix/slap.h"

namespace {

// Turns a matrix given as row, column and value triples into columns with the diagonal entry
// first, and builds and applies preconditioners on that layout. ss2y has to run first, because the
// products and set-ups find column j at ja[j] up to ja[j + 1] - 1 and its diagonal at ja[j]. The
// set-ups store inverted diagonals, so the solves multiply by them. The solves find their factors
// through start positions kept in iwork, which have to be in place before a kernel calls them.
template <class T>
T* one(T* p) {
  return p - 1;
}

// Sign 0 tells the hook that the number is a set-up column or row and not a solver iteration.
void progress(int value) {
  int sign = 0;
  report_solver_iteration(value, sign);
}

}  // namespace

// Works in place: ja changes from nelt column numbers into n + 1 column starts followed by a 0.
// Each column needs an entry for its diagonal, since later code takes the first entry of a column
// for it.
void ss2y(int n, int nelt, int* ia_, int* ja_, double* a_, int /*isym*/) {
  int* ia = one(ia_);
  int* ja = one(ja_);
  double* a = one(a_);
  // An end marker of nelt + 1 in this slot means the matrix is already in column format.
  if (ja[n + 1] == nelt + 1) return;
  qs2i1r(ja_, ia_, a_, nelt, 1);
  // Column starts from the sorted column numbers.
  ja[1] = 1;
  // Sorted column numbers 1 1 2 3 3 become the starts 1 3 4 and the end 6. Overwriting ja while
  // scanning it works because no column is empty: a start is then at least its own column number,
  // so the entries still to be read are intact.
  for (int icol = 1; icol <= n - 1; ++icol) {
    int j = ja[icol];
    while (j <= nelt && ja[j] == icol) ++j;
    ja[icol + 1] = j;
  }
  ja[n + 1] = nelt + 1;
  ja[n + 2] = 0;
  for (int icol = 1; icol <= n; ++icol) {
    const int ibgn = ja[icol], iend = ja[icol + 1] - 1;
    for (int i = ibgn; i <= iend; ++i)
      if (ia[i] == icol) {
        std::swap(ia[i], ia[ibgn]);
        std::swap(a[i], a[ibgn]);
        break;
      }
    // The remaining entries are sorted by row; ssics relies on that order when it judges a column
    // by its last row.
    for (int i = ibgn + 1; i < iend; ++i)
      for (int j = i + 1; j <= iend; ++j)
        if (ia[i] > ia[j]) {
          std::swap(ia[i], ia[j]);
          std::swap(a[i], a[j]);
        }
  }
}

void ssmv(int n, const double* x_, double* y_, int, const int* ia_, const int* ja_, const double* a_, int isym) {
  const double* x = one(x_);
  double* y = one(y_);
  const int* ia = one(ia_);
  const int* ja = one(ja_);
  const double* a = one(a_);
  for (int i = 1; i <= n; ++i) y[i] = 0.0;
  for (int j = 1; j <= n; ++j) {
    const double xj = x[j];
    for (int k = ja[j]; k < ja[j + 1]; ++k) y[ia[k]] += a[k] * xj;
  }
  // With isym 1 just one triangle is stored, so this pass adds the mirrored entries. It starts
  // after the diagonal, which would otherwise count twice. For columns (4, 1) and (3) with x = (1,
  // 2) the first pass gives (4, 7) and this one raises y(1) to 6.
  if (isym == 1)
    for (int j = 1; j <= n; ++j) {
      double s = 0.0;
      for (int k = ja[j] + 1; k < ja[j + 1]; ++k) s += a[k] * x[ia[k]];
      y[j] += s;
    }
}

void ssmtv(int n, const double* x_, double* y_, int, const int* ia_, const int* ja_, const double* a_, int isym) {
  const double* x = one(x_);
  double* y = one(y_);
  const int* ia = one(ia_);
  const int* ja = one(ja_);
  const double* a = one(a_);
  // A column of A is a row of the transpose, so each result is one dot product. The symmetric pass
  // must wait until this loop ends, because the assignment to y[j] would discard what it had
  // added.
  for (int j = 1; j <= n; ++j) {
    double s = 0.0;
    for (int k = ja[j]; k < ja[j + 1]; ++k) s += a[k] * x[ia[k]];
    y[j] = s;
  }
  if (isym == 1)
    for (int j = 1; j <= n; ++j) {
      const double xj = x[j];
      for (int k = ja[j] + 1; k < ja[j + 1]; ++k) y[ia[k]] += a[k] * xj;
    }
}

// ---- set-ups ----

void ssds(int n, int, const int*, const int* ja_, const double* a_, int, double* dinv_) {
  const int* ja = one(ja_);
  const double* a = one(a_);
  double* dinv = one(dinv_);
  for (int j = 1; j <= n; ++j) {
    progress(j);
    dinv[j] = 1.0 / a[ja[j]];
  }
}

// Inverts the diagonal of A A^T, which is the sum of squares along each row. In symmetric storage
// an entry below the diagonal also belongs to the row of its own column. For diagonals 4 and 3
// with 1 between them the sums are 17 and 10.
void ssd2s(int n, int, const int* ia_, const int* ja_, const double* a_, int isym, double* dinv_) {
  const int* ia = one(ia_);
  const int* ja = one(ja_);
  const double* a = one(a_);
  double* dinv = one(dinv_);
  for (int i = 1; i <= n; ++i) dinv[i] = 0.0;
  for (int j = 1; j <= n; ++j) {
    progress(j);
    for (int k = ja[j]; k < ja[j + 1]; ++k) dinv[ia[k]] += a[k] * a[k];
    if (isym == 1)
      for (int k = ja[j] + 1; k < ja[j + 1]; ++k) dinv[j] += a[k] * a[k];
  }
  for (int i = 1; i <= n; ++i) dinv[i] = 1.0 / dinv[i];
}

void ss2lt(int n, int nelt, const int* ia_, const int* ja_, const double* a_, int isym, int& nel, int* iel_,
           int* jel_, double* el_) {
  const int* ia = one(ia_);
  const int* ja = one(ja_);
  const double* a = one(a_);
  int* iel = one(iel_);
  int* jel = one(jel_);
  double* el = one(el_);
  // Symmetric storage already holds a single triangle, so it is copied unchanged.
  if (isym != 0) {
    nel = nelt;
    for (int k = 1; k <= nelt; ++k) {
      iel[k] = ia[k];
      el[k] = a[k];
    }
    for (int j = 1; j <= n + 1; ++j) jel[j] = ja[j];
    return;
  }
  nel = 0;
  for (int j = 1; j <= n; ++j) {
    progress(j);
    jel[j] = nel + 1;
    // The order within a column is kept, so the diagonal stays first, where ssli expects the
    // divisor.
    for (int k = ja[j]; k < ja[j + 1]; ++k)
      if (ia[k] >= j) {
        ++nel;
        iel[nel] = ia[k];
        el[nel] = a[k];
      }
  }
  jel[n + 1] = nel + 1;
}

// Builds A = L D L^T approximately, keeping only positions that A itself has. L is stored by rows,
// with iel as row starts and jel as column numbers; d ends up inverted. iwarn returns the first
// row whose pivot was zero and had to be replaced, or 0.
void ssics(int n, int, const int* ia_, const int* ja_, const double* a_, int isym, int, int* iel_, int* jel_,
           double* el_, double* d_, double* r_, int& iwarn) {
  const int* ia = one(ia_);
  const int* ja = one(ja_);
  const double* a = one(a_);
  int* iel = one(iel_);
  int* jel = one(jel_);
  double* el = one(el_);
  double* d = one(d_);
  double* r = one(r_);
  iwarn = 0;
  // The rows of L, unit diagonal first, from the lower triangle of A.
  int nel = 1;
  iel[1] = 1;
  jel[1] = 1;
  el[1] = 1.0;
  d[1] = a[ja[1]];
  if (isym == 0) {
    for (int irow = 2; irow <= n; ++irow) {
      progress(irow);
      ++nel;
      iel[irow] = nel;
      jel[nel] = irow;
      el[nel] = 1.0;
      d[irow] = a[ja[irow]];
      // The rows above the diagonal in column irow name the columns to search.
      for (int ic = ja[irow]; ic <= ja[irow + 1] - 1; ++ic) {
        const int icol = ia[ic];
        if (icol >= irow) continue;
        const int jbgn = ja[icol] + 1, jend = ja[icol + 1] - 1;
        // Rows within a column are sorted, so a last row smaller than irow rules the column out
        // without a search.
        if (jbgn <= jend && ia[jend] >= irow)
          for (int j = jbgn; j <= jend; ++j)
            if (ia[j] == irow) {
              ++nel;
              jel[nel] = icol;
              el[nel] = a[j];
              break;
            }
      }
    }
  } else {
    // Every column c < i holding row i gives row i the entry (c, A): the same rows as a
    // search of all earlier columns, filled column by column in linear time.
    for (int i = 1; i <= n; ++i) r[i] = 0.0;
    // count shares the storage of iel, which is why the next loop saves each count before it
    // writes the row start over it.
    int* count = iel;  // the row counts first, then the row starts
    for (int i = 1; i <= n + 1; ++i) count[i] = 0;
    for (int c = 1; c <= n; ++c)
      for (int k = ja[c] + 1; k <= ja[c + 1] - 1; ++k)
        if (ia[k] > c) ++count[ia[k]];
    int start = 1;
    for (int i = 1; i <= n; ++i) {
      const int rows_i = count[i];
      iel[i] = start;
      // The extra 1 is the unit diagonal: counts 0, 1, 2 give the starts 1, 2, 4 and a total of 6
      // entries.
      start += rows_i + 1;
    }
    nel = start - 1;
    // iel(i) runs as the fill position of row i and ends at the start of row i + 1.
    for (int i = 1; i <= n; ++i) {
      jel[iel[i]] = i;
      el[iel[i]] = 1.0;
      d[i] = a[ja[i]];
      ++iel[i];
    }
    for (int c = 1; c <= n; ++c) {
      progress(c);
      for (int k = ja[c] + 1; k <= ja[c + 1] - 1; ++k) {
        const int row = ia[k];
        if (row <= c) continue;
        const int at = iel[row]++;
        jel[at] = c;
        el[at] = a[k];
      }
    }
    // Moves the end positions up one row to become starts again, from the last row down so that
    // none is overwritten early.
    for (int i = n; i >= 2; --i) iel[i] = iel[i - 1];
    iel[1] = 1;
  }
  iel[n + 1] = nel + 1;
  for (int irow = 2; irow <= n; ++irow) {
    const int ibgn = iel[irow] + 1, iend = iel[irow + 1] - 1;
    for (int i = ibgn; i < iend; ++i)
      for (int j = i + 1; j <= iend; ++j)
        if (jel[i] > jel[j]) {
          std::swap(jel[i], jel[j]);
          std::swap(el[i], el[j]);
        }
  }
  // An exactly zero first pivot is replaced like any later one.
  if (d[1] == 0.0) {
    d[1] = 1.0;
    iwarn = 1;
  }
  for (int irr = ja[1] + 1; irr <= ja[2] - 1; ++irr) {
    const int ir = ia[irr];
    // Column 1 is the smallest number in a sorted row, so its entry comes directly after the
    // diagonal.
    const int i = iel[ir] + 1;
    el[i] /= d[1];
  }
  // R holds zeros outside the entries of the current row: each row clears its own.
  for (int i = 1; i <= n; ++i) r[i] = 0.0;
  for (int irow = 2; irow <= n; ++irow) {
    const int ibgn = iel[irow] + 1, iend = iel[irow + 1] - 1;
    if (ibgn <= iend) {
      for (int i = ibgn; i <= iend; ++i) {
        // r holds row irow of L times D, used both for the pivot here and for the rows below. With
        // A = (4 1; 1 3), L(2,1) = 0.25, r(1) = 1 and d(2) = 3 - 0.25 = 2.75.
        r[jel[i]] = el[i] * d[jel[i]];
        d[irow] -= el[i] * r[jel[i]];
      }
    }
    if (d[irow] == 0.0) {
      d[irow] = 1.0;
      // Keeps the first replaced row and leaves later ones unrecorded.
      if (iwarn == 0) iwarn = irow;
    }
    for (int irr = ja[irow]; irr <= ja[irow + 1] - 1; ++irr) {
      const int ir = ia[irr];
      // Only rows below the pivot hold an entry in this column of L.
      if (ir <= irow) continue;
      const int rb = iel[ir] + 1, re = iel[ir + 1] - 1;
      if (rb <= re && jel[rb] > irow) continue;
      bool found = false;
      for (int i = rb; i <= re; ++i)
        if (jel[i] == irow) {
          // Drops the columns from irow onward, leaving those already eliminated. The scan may run
          // back past the start of the row, but it ends at jel[1] = 1 at the latest, as irow is at
          // least 2, and the sum is then empty.
          int icend = re;
          while (jel[icend] >= irow) --icend;
          for (int ic = rb; ic <= icend; ++ic) el[i] -= el[ic] * r[jel[ic]];
          el[i] /= d[irow];
          found = true;
          break;
        }
      if (!found) xerrwv("ssics -- a and el data structure mismatch in row (i1)", 53, 1, 2, 1, irow, 0, 0, 0.0, 0.0);
    }
    // Clearing just the touched entries keeps the cost in line with the row length and not with n.
    for (int i = ibgn; i <= iend; ++i) r[jel[i]] = 0.0;
  }
  for (int i = 1; i <= n; ++i) d[i] = 1.0 / d[i];
}

namespace {

// The sum of L(q) D(k) U(s) over the pairs of the sorted lists L row [r1, r2] and U
// column [c1, c2] that meet at the same index k.
double merged_sum(const int* jl, const double* l, const int* iu, const double* u, const double* d, int r1, int r2,
                  int c1, int c2) {
  double s = 0.0;
  // Both lists must be in ascending order, since the smaller index is always the one skipped.
  // Lists 1, 3 and 2, 3 contribute only the product at 3.
  while (r1 <= r2 && c1 <= c2) {
    const int kr = jl[r1], kc = iu[c1];
    if (kr > kc) {
      ++c1;
    } else if (kr < kc) {
      ++r1;
    } else {
      s += l[r1] * d[kc] * u[c1];
      ++r1;
      ++c1;
    }
  }
  return s;
}

}  // namespace

// Factors A approximately into L D U within the pattern of A. The unit diagonals are not stored: L
// is kept by rows in il and jl, U by columns in iu and ju. nrow and ncol serve first as counts and
// then as fill positions.
void ssilus(int n, int, const int* ia_, const int* ja_, const double* a_, int isym, int, int* il_, int* jl_,
            double* l_, double* dinv_, int, int* iu_, int* ju_, double* u_, int* nrow_, int* ncol_) {
  const int* ia = one(ia_);
  const int* ja = one(ja_);
  const double* a = one(a_);
  int* il = one(il_);
  int* jl = one(jl_);
  double* l = one(l_);
  double* dinv = one(dinv_);
  int* iu = one(iu_);
  int* ju = one(ju_);
  double* u = one(u_);
  int* nrow = one(nrow_);
  int* ncol = one(ncol_);
  for (int i = 1; i <= n; ++i) nrow[i] = ncol[i] = 0;
  for (int icol = 1; icol <= n; ++icol)
    for (int j = ja[icol] + 1; j <= ja[icol + 1] - 1; ++j) {
      if (ia[j] < icol) {
        ++ncol[icol];
      } else {
        ++nrow[ia[j]];
        // With symmetric storage a lower entry also stands for its mirror image, so it needs a
        // place in column ia[j] of U as well.
        if (isym != 0) ++ncol[ia[j]];
      }
    }
  ju[1] = il[1] = 1;
  for (int icol = 1; icol <= n; ++icol) {
    il[icol + 1] = il[icol] + nrow[icol];
    ju[icol + 1] = ju[icol] + ncol[icol];
    nrow[icol] = il[icol];
    ncol[icol] = ju[icol];
  }
  for (int icol = 1; icol <= n; ++icol) {
    progress(icol);
    dinv[icol] = a[ja[icol]];
    for (int j = ja[icol] + 1; j <= ja[icol + 1] - 1; ++j) {
      const int irow = ia[j];
      if (irow < icol) {
        iu[ncol[icol]] = irow;
        u[ncol[icol]] = a[j];
        ++ncol[icol];
      } else {
        jl[nrow[irow]] = icol;
        l[nrow[irow]] = a[j];
        ++nrow[irow];
        if (isym != 0) {
          iu[ncol[irow]] = icol;
          u[ncol[irow]] = a[j];
          ++ncol[irow];
        }
      }
    }
  }
  // merged_sum needs ascending lists. Row and column 1 are empty, so the sorting starts at 2.
  for (int k = 2; k <= n; ++k) {
    for (int j = ju[k]; j < ju[k + 1] - 1; ++j)
      for (int i = j + 1; i <= ju[k + 1] - 1; ++i)
        if (iu[j] > iu[i]) {
          std::swap(iu[j], iu[i]);
          std::swap(u[j], u[i]);
        }
    for (int i = il[k]; i < il[k + 1] - 1; ++i)
      for (int j = i + 1; j <= il[k + 1] - 1; ++j)
        if (jl[i] > jl[j]) {
          std::swap(jl[i], jl[j]);
          std::swap(l[i], l[j]);
        }
  }
  // An exactly zero pivot is replaced by 1, as the incomplete Cholesky set-up does.
  if (n >= 1 && dinv[1] == 0.0) dinv[1] = 1.0;
  // Row i of L and column i of U are finished before pivot i, which uses both. For (4 1; 1 3), l =
  // u = 0.25 and the pivot is 3 - 0.25 * 4 * 0.25 = 2.75.
  for (int i = 2; i <= n; ++i) {
    for (int indx = il[i]; indx <= il[i + 1] - 1; ++indx) {
      // The first entry of the row has no earlier ones to combine with, so it needs just the
      // division.
      if (indx != il[i])
        l[indx] -= merged_sum(jl, l, iu, u, dinv, il[i], indx - 1, ju[jl[indx]], ju[jl[indx] + 1] - 1);
      l[indx] /= dinv[jl[indx]];
    }
    for (int indx = ju[i]; indx <= ju[i + 1] - 1; ++indx) {
      if (indx != ju[i])
        u[indx] -= merged_sum(jl, l, iu, u, dinv, il[iu[indx]], il[iu[indx] + 1] - 1, ju[i], indx - 1);
      u[indx] /= dinv[iu[indx]];
    }
    dinv[i] -= merged_sum(jl, l, iu, u, dinv, il[i], il[i + 1] - 1, ju[i], ju[i + 1] - 1);
    if (dinv[i] == 0.0) dinv[i] = 1.0;
  }
  // Inverted last, because the sums above read dinv as D itself.
  for (int i = 1; i <= n; ++i) dinv[i] = 1.0 / dinv[i];
}

// ---- preconditioner solves ----

void ssdi(int n, const double* b_, double* x_, int, const int*, const int*, const double*, int, double* rwork_,
          int* iwork_) {
  const double* b = one(b_);
  double* x = one(x_);
  // The stored position is 1-based: a value of 5 makes dinv[1] the element rwork_[4].
  const double* dinv = one(rwork_) + iwork_[3] - 1;
  for (int i = 1; i <= n; ++i) x[i] = b[i] * dinv[i];
}

// Forward substitution by columns with a stored, non-unit diagonal. Each solved unknown is taken
// out of the rows below before the next one is divided.
void ssli(int n, const double* b_, double* x_, int, const int*, const int*, const double*, int, double* rwork_,
          int* iwork_) {
  const double* b = one(b_);
  double* x = one(x_);
  const int* iw = one(iwork_);
  const int* iel = one(iwork_) + iw[2] - 1;
  const int* jel = one(iwork_) + iw[3] - 1;
  const double* el = one(rwork_) + iw[4] - 1;
  for (int i = 1; i <= n; ++i) x[i] = b[i];
  for (int icol = 1; icol <= n; ++icol) {
    x[icol] /= el[jel[icol]];
    const double xc = x[icol];
    for (int j = jel[icol] + 1; j <= jel[icol + 1] - 1; ++j) x[iel[j]] -= el[j] * xc;
  }
}

// Applies (L D L^T)^-1 in three sweeps over the rows that ssics built. The loops start one past
// each row start to leave out the unit diagonal.
void ssllti(int n, const double* b_, double* x_, int, const int*, const int*, const double*, int, double* rwork_,
            int* iwork_) {
  const double* b = one(b_);
  double* x = one(x_);
  const int* iw = one(iwork_);
  const int* jel = one(iwork_) + iw[2] - 1;
  const int* iel = one(iwork_) + iw[3] - 1;
  const double* el = one(rwork_) + iw[4] - 1;
  const double* dinv = one(rwork_) + iw[5] - 1;
  for (int i = 1; i <= n; ++i) x[i] = b[i];
  for (int irow = 1; irow <= n; ++irow) {
    double s = x[irow];
    for (int j = iel[irow] + 1; j <= iel[irow + 1] - 1; ++j) s -= el[j] * x[jel[j]];
    x[irow] = s;
  }
  for (int i = 1; i <= n; ++i) x[i] *= dinv[i];
  // A row of L is a column of L^T, so the same arrays serve the backward sweep without a
  // transposed copy.
  for (int irow = n; irow >= 2; --irow) {
    const double xr = x[irow];
    for (int j = iel[irow] + 1; j <= iel[irow + 1] - 1; ++j) x[jel[j]] -= el[j] * xr;
  }
}

namespace {

// Shifted views into the work arrays; the start positions are read from iwork entries 1 to 7.
// Nothing is copied, so both arrays must outlive the object.
struct LduFactors {
  const int *il, *jl, *iu, *ju;
  const double *l, *dinv, *u;
  LduFactors(double* rwork_, int* iwork_) {
    const int* iw = one(iwork_);
    const int* ibase = one(iwork_);
    const double* rbase = one(rwork_);
    il = ibase + iw[1] - 1;
    jl = ibase + iw[2] - 1;
    iu = ibase + iw[3] - 1;
    ju = ibase + iw[4] - 1;
    l = rbase + iw[5] - 1;
    dinv = rbase + iw[6] - 1;
    u = rbase + iw[7] - 1;
  }
};

}  // namespace

// Solves L D U x = b: forward by rows of L, scaling, then backward by columns of U. With l = u =
// 0.25 and D = (4, 2.75), b = (6, 7) becomes (6, 5.5), then (1.5, 2) and finally (1, 2).
void sslui(int n, const double* b_, double* x_, int, const int*, const int*, const double*, int, double* rwork_,
           int* iwork_) {
  const double* b = one(b_);
  double* x = one(x_);
  const LduFactors f(rwork_, iwork_);
  for (int i = 1; i <= n; ++i) x[i] = b[i];
  for (int irow = 2; irow <= n; ++irow) {
    double s = x[irow];
    for (int j = f.il[irow]; j <= f.il[irow + 1] - 1; ++j) s -= f.l[j] * x[f.jl[j]];
    x[irow] = s;
  }
  for (int i = 1; i <= n; ++i) x[i] *= f.dinv[i];
  for (int icol = n; icol >= 2; --icol) {
    const double xc = x[icol];
    for (int j = f.ju[icol]; j <= f.ju[icol + 1] - 1; ++j) x[f.iu[j]] -= f.u[j] * xc;
  }
}

// Solves the transposed system with the same factors, so U^T leads and L^T follows. b is read only
// by the initial copy.
void ssluti(int n, const double* b_, double* x_, int, const int*, const int*, const double*, int, double* rwork_,
            int* iwork_) {
  const double* b = one(b_);
  double* x = one(x_);
  const LduFactors f(rwork_, iwork_);
  for (int i = 1; i <= n; ++i) x[i] = b[i];
  // U^T by rows is U by columns.
  for (int irow = 2; irow <= n; ++irow) {
    double s = x[irow];
    for (int j = f.ju[irow]; j <= f.ju[irow + 1] - 1; ++j) s -= f.u[j] * x[f.iu[j]];
    x[irow] = s;
  }
  for (int i = 1; i <= n; ++i) x[i] *= f.dinv[i];
  // L^T by columns is L by rows.
  for (int icol = n; icol >= 2; --icol) {
    const double xc = x[icol];
    for (int j = f.il[icol]; j <= f.il[icol + 1] - 1; ++j) x[f.jl[j]] -= f.l[j] * xc;
  }
}

// Chains the two solves to approximate the inverse of A A^T, the operator behind the normal
// equations. The order matters: the plain solve comes first and the transposed one second.
void ssmmti(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
            double* rwork, int* iwork) {
  // (L D U)(L D U)^T z = r: z = (L D U)^-T (L D U)^-1 r.
  sslui(n, b, x, nelt, ia, ja, a, isym, rwork, iwork);
  // The second solve reads its right-hand side from x; its first step copies it in place.
  ssluti(n, x, x, nelt, ia, ja, a, isym, rwork, iwork);
}
