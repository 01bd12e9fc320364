// The fifteen solver drivers: each joins an iteration kernel with a preconditioner,
// lays out the work arrays, answers the size query, checks the available lengths,
// builds the preconditioner (job bit 2) and iterates (job bit 4).
#include <algorithm>
#include <cstring>

#include "ZKGlobalMatrix/slap.h"

// Kernels (slap_kernels.cpp).
void sir(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
         slap_matvec matvec, slap_msolve msolve, int itol, double& tol, int itmax, int& iter, double& err,
         int& ierr, int iunit, double* r, double* z, double* dz, double* rwork, int* iwork, const double* soln);
void scg(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
         slap_matvec matvec, slap_msolve msolve, int itol, double& tol, int itmax, int& iter, double& err, int& ierr,
         int iunit, double* r, double* z, double* p, double* dz, double* rwork, int* iwork, const double* soln);
void scgn(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
          slap_matvec matvec, slap_matvec mttvec, slap_msolve msolve, int itol, double& tol, int itmax, int& iter,
          double& err, int& ierr, int iunit, double* r, double* z, double* p, double* atp, double* atz, double* dz,
          double* atdz, double* rwork, int* iwork, const double* soln);
void sbcg(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
          slap_matvec matvec, slap_matvec mttvec, slap_msolve msolve, slap_msolve mtsolv, int itol, double& tol,
          int itmax, int& iter, double& err, int& ierr, int iunit, double* r, double* z, double* p, double* rr,
          double* zz, double* pp, double* dz, double* rwork, int* iwork, const double* soln);
void scgs(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
          slap_matvec matvec, slap_msolve msolve, int itol, double& tol, int itmax, int& iter, double& err,
          int& ierr, int iunit, double* r, double* r0, double* p, double* q, double* u, double* v1, double* v2,
          double* rwork, int* iwork, const double* soln);
void somn(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
          int nsave, slap_matvec matvec, slap_msolve msolve, int itol, double& tol, int itmax, int& iter,
          double& err, int& ierr, int iunit, double* r, double* z, double* p, double* ap, double* emap, double* dz,
          double* csav, double* rwork, int* iwork, const double* soln);
// This kernel takes neither itol nor soln, which is why the two GMRES drivers discard them.
void sgmres(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
            slap_matvec matvec, slap_msolve msolve, double& tol, int itmax, int& iter, double& err, int& ierr,
            int iunit, double* rgwk, int lrgw, int* igwk, double* rwork, int* iwork);

namespace {

// Work-array check: false (IERR 1) when an array is too short.
bool schkw(const char* name, int lociw, int leniw, int locw, int lenw, int& ierr, int& iter, double& err) {
  // The outputs are set before the message because xerrwv may not return: at level 1 with the
  // initial KONTRL of 2 it ends in an exception. The return value false is seen only under a lower
  // setting. The message gives the needed length as i1 and the available one as i2; leniw and lenw
  // are not changed.
  ierr = 0;
  if (leniw < lociw) {
    ierr = 1;
    iter = 0;
    err = r1mach(2);
    xerrwv(name, static_cast<int>(std::strlen(name)), 1, 1, 2, lociw, leniw, 0, 0.0, 0.0);
    return false;
  }
  if (lenw < locw) {
    ierr = 1;
    iter = 0;
    err = r1mach(2);
    xerrwv(name, static_cast<int>(std::strlen(name)), 1, 1, 2, locw, lenw, 0, 0.0, 0.0);
    return false;
  }
  return true;
}

// NL and NU of the incomplete LU factors.
void count_lu(int n, const int* ia, const int* ja, int nelt, int isym, int& nl, int& nu) {
  // For symmetric storage the entries besides the n diagonal ones count for both factors, which
  // needs a full diagonal. Otherwise ia and ja must already be in column format, so the drivers
  // call this after driver_start.
  nl = nu = 0;
  if (isym != 0) {
    nl = nu = nelt - n;
    return;
  }
  // The scan skips the first entry of each column, which holds the diagonal. For a full 2 by 2
  // matrix with ja = {1, 3, 5} and ia = {1, 2, 2, 1}, row 2 in column 1 gives nl = 1 and row 1 in
  // column 2 gives nu = 1.
  for (int icol = 1; icol <= n; ++icol)
    for (int j = ja[icol - 1] + 1; j <= ja[icol] - 1; ++j) {
      if (ia[j - 1] > icol) ++nl;
      if (ia[j - 1] < icol) ++nu;
    }
}

// Common start: IERR 0, input checks, conversion to column format.
bool driver_start(int n, int nelt, int* ia, int* ja, double* a, int isym, int& ierr, bool convert = true) {
  // An empty system gives IERR 3 before anything is touched. The conversion works on the caller's
  // arrays, so drivers starting here may reorder ia, ja and a even on a size query; those that
  // count entries need the column format for it.
  ierr = 0;
  if (n < 1 || nelt < 1) {
    ierr = 3;
    return false;
  }
  if (convert) ss2y(n, nelt, ia, ja, a, isym);
  return true;
}

// Locations count from 1 as they do inside iwork, so location 1 is the start of the array. The
// same holds for I.
double* R(double* rwork, int loc) { return rwork + loc - 1; }
int* I(int* iwork, int loc) { return iwork + loc - 1; }

// The diagonal drivers: DINV at 1, LOCIW 11 (31 with the GMRES block).
struct DiagLayout {
  int locdin = 1, loc = 0;  // loc: first kernel vector
};

// The ILU layout of IWORK (shifted by `shift`) and RWORK.
struct IluLayout {
  // Each location is the previous one plus the length of the array there, so changing one length
  // moves all that follow. With n = 3, nl = nu = 2 and shift 0, the integer locations are 11, 15,
  // 17, 19, 23, 26 and 29, and the real ones are 1, 3, 6 and 8. The last of each list is the first
  // free place: lociw is used as the needed length, and at locr the driver puts its kernel
  // vectors.
  int locil, locjl, lociu, locju, locnr, locnc, lociw;
  int locl, locdin, locuu, locr;
  IluLayout(int n, int nl, int nu, int shift) {
    // The first ten places of iwork are kept for the locations themselves. GMRES shifts by 20 more
    // to make room for its own block.
    locil = 11 + shift;
    locjl = locil + n + 1;
    lociu = locjl + nl;
    locju = lociu + nu;
    locnr = locju + n + 1;
    locnc = locnr + n;
    lociw = locnc + n;
    locl = 1;
    locdin = locl + nl;
    locuu = locdin + n;
    locr = locuu + nu;
  }
  // The kernels are handed rwork and iwork whole, so the factor locations travel in these slots.
  // The same slots mean other things in other drivers, for example iwork[3] is the diagonal's
  // location in ssjac, so storing and solving routines must be kept in matching pairs.
  void store(int* iwork) const {
    iwork[0] = locil;
    iwork[1] = locjl;
    iwork[2] = lociu;
    iwork[3] = locju;
    iwork[4] = locl;
    iwork[5] = locdin;
    iwork[6] = locuu;
  }
  // NR and NC are passed only here and their locations are not stored in iwork; they serve the
  // factorization alone.
  void set_up(int n, int nelt, const int* ia, const int* ja, const double* a, int isym, int nl, int nu,
              double* rwork, int* iwork) const {
    ssilus(n, nelt, ia, ja, a, isym, nl, I(iwork, locil), I(iwork, locjl), R(rwork, locl), R(rwork, locdin), nu,
           I(iwork, lociu), I(iwork, locju), R(rwork, locuu), I(iwork, locnr), I(iwork, locnc));
  }
};

// Records the lengths the driver needs, not the lengths the caller supplied.
void finish_locations(int* iwork, int lociw, int locw) {
  iwork[8] = lociw;
  iwork[9] = locw;
}

}  // namespace

// ---- iterative refinement ----

ZK_SLAP_DRIVER(ssjac) {
  // Unlike the other drivers this one does not use driver_start: it needs no entry counts, so a
  // size query returns before the matrix is converted.
  ierr = 0;
  if (n < 1 || nelt < 1) {
    ierr = 3;
    return;
  }
  // Consecutive vectors of length n: for n = 4 the locations are 1, 5, 9 and 13, and locw is 17.
  const int lociw = 11, locdin = 1, locr = locdin + n, locz = locr + n, locdz = locz + n, locw = locdz + n;
  // Only the exact value 1 is a size query. It overwrites leniw and lenw with the needed lengths
  // and leaves iwork and rwork alone.
  if (job == 1) {
    leniw = lociw;
    lenw = locw;
    return;
  }
  // The check must stay ahead of the writes to iwork and rwork below, which rely on the lengths
  // being sufficient.
  if (!schkw("ssjac", lociw, leniw, locw, lenw, ierr, iter, err)) return;
  ss2y(n, nelt, ia, ja, a, isym);
  iwork[3] = locdin;
  finish_locations(iwork, lociw, locw);
  // The two job bits are independent: 6 builds and iterates, 2 only builds, and 4 iterates with
  // the diagonal left in rwork by an earlier call. Such a later call must use the same n and
  // unchanged work arrays, because the locations are computed anew each time.
  if ((job & 2) != 0) ssds(n, nelt, ia, ja, a, isym, R(rwork, locdin));
  if ((job & 4) != 0)
    sir(n, b, x, nelt, ia, ja, a, isym, ssmv, ssdi, itol, tol, itmax, iter, err, ierr, iunit, R(rwork, locr),
        R(rwork, locz), R(rwork, locdz), rwork, iwork, soln);
}

ZK_SLAP_DRIVER(ssgs) {
  if (!driver_start(n, nelt, ia, ja, a, isym, ierr)) return;
  // Counts the lower triangle with its diagonal. Symmetric storage holds just that, so the column
  // pointers give the number directly; otherwise entries with row >= column are counted. A full 2
  // by 2 matrix gives 3.
  int nel = 0;
  if (isym != 0) {
    nel = ja[n] - 1;
  } else {
    for (int icol = 1; icol <= n; ++icol)
      for (int j = ja[icol - 1]; j <= ja[icol] - 1; ++j)
        if (ia[j - 1] >= icol) ++nel;
  }
  // JEL takes n + 1 places and IEL takes nel. With n = 2 and nel = 3 the locations are 11 and 14,
  // and lociw is 17.
  const int locjel = 11, lociel = locjel + n + 1, lociw = lociel + nel;
  const int locel = 1, locr = locel + nel, locz = locr + n, locdz = locz + n, locw = locdz + n;
  if (job == 1) {
    leniw = lociw;
    lenw = locw;
    return;
  }
  if (!schkw("ssgs", lociw, leniw, locw, lenw, ierr, iter, err)) return;
  iwork[0] = nel;
  iwork[1] = lociel;
  iwork[2] = locjel;
  iwork[3] = locel;
  finish_locations(iwork, lociw, locw);
  if ((job & 2) != 0) ss2lt(n, nelt, ia, ja, a, isym, nel, I(iwork, lociel), I(iwork, locjel), R(rwork, locel));
  if ((job & 4) != 0)
    sir(n, b, x, nelt, ia, ja, a, isym, ssmv, ssli, itol, tol, itmax, iter, err, ierr, iunit, R(rwork, locr),
        R(rwork, locz), R(rwork, locdz), rwork, iwork, soln);
  // The package leaves these two one array length further on.
  iwork[8] = lociw + n + nelt;
  // These larger values are only recorded, and only after the iteration. The size query and the
  // length check above work with lociw and locw.
  iwork[9] = locw + nelt;
}

ZK_SLAP_DRIVER(ssilur) {
  if (!driver_start(n, nelt, ia, ja, a, isym, ierr)) return;
  int nl = 0, nu = 0;
  // The counts fix every location after the first factor array, so they are computed on each call,
  // size query included.
  count_lu(n, ia, ja, nelt, isym, nl, nu);
  const IluLayout L(n, nl, nu, 0);
  // The three vectors for sir follow directly behind the factors. The needed real length is
  // therefore nl + nu + 4n + 1.
  const int locz = L.locr + n, locdz = locz + n, locw = locdz + n;
  if (job == 1) {
    leniw = L.lociw;
    lenw = locw;
    return;
  }
  if (!schkw("ssilur", L.lociw, leniw, locw, lenw, ierr, iter, err)) return;
  // The locations are stored on each call that passes the check, so a call with only job bit 4
  // finds them again, provided n and the matrix structure have not changed since the factors were
  // built.
  L.store(iwork);
  finish_locations(iwork, L.lociw, locw);
  if ((job & 2) != 0) L.set_up(n, nelt, ia, ja, a, isym, nl, nu, rwork, iwork);
  if ((job & 4) != 0)
    sir(n, b, x, nelt, ia, ja, a, isym, ssmv, sslui, itol, tol, itmax, iter, err, ierr, iunit, R(rwork, L.locr),
        R(rwork, locz), R(rwork, locdz), rwork, iwork, soln);
}

// ---- conjugate gradient ----

ZK_SLAP_DRIVER(ssdcg) {
  if (!driver_start(n, nelt, ia, ja, a, isym, ierr)) return;
  // The diagonal and four kernel vectors make the needed length 5n + 1, for example 51 for n = 10.
  const int lociw = 11, locd = 1, locr = locd + n, locz = locr + n, locp = locz + n, locdz = locp + n,
            locw = locdz + n;
  if (job == 1) {
    leniw = lociw;
    lenw = locw;
    return;
  }
  if (!schkw("ssdcg", lociw, leniw, locw, lenw, ierr, iter, err)) return;
  iwork[3] = locd;
  finish_locations(iwork, lociw, locw);
  if ((job & 2) != 0) ssds(n, nelt, ia, ja, a, isym, R(rwork, locd));
  if ((job & 4) != 0)
    scg(n, b, x, nelt, ia, ja, a, isym, ssmv, ssdi, itol, tol, itmax, iter, err, ierr, iunit, R(rwork, locr),
        R(rwork, locz), R(rwork, locp), R(rwork, locdz), rwork, iwork, soln);
}

ZK_SLAP_DRIVER(ssiccg) {
  if (!driver_start(n, nelt, ia, ja, a, isym, ierr)) return;
  // Full storage of a symmetric matrix holds each off-diagonal entry twice and the diagonal once,
  // so half of nelt + n is one triangle. A tridiagonal matrix with n = 4 has 10 entries and gives
  // 7. This relies on a symmetric pattern with a full diagonal.
  const int nel = isym != 0 ? nelt : (nelt + n) / 2;
  // The lengths are the reverse of ssgs: here JEL has nel places and IEL has n + 1.
  const int locjel = 11, lociel = locjel + nel, lociw = lociel + n + 1;
  const int locel = 1, locdin = locel + nel, locr = locdin + n, locz = locr + n, locp = locz + n, locdz = locp + n,
            locw = locdz + n;
  if (job == 1) {
    leniw = lociw;
    lenw = locw;
    return;
  }
  if (!schkw("ssiccg", lociw, leniw, locw, lenw, ierr, iter, err)) return;
  iwork[0] = nel;
  // Slot 1 points to the array of nel indices and slot 2 to the one of n + 1 pointers. ssgs keeps
  // the same order by length, although the names there are swapped.
  iwork[1] = locjel;
  iwork[2] = lociel;
  iwork[3] = locel;
  iwork[4] = locdin;
  finish_locations(iwork, lociw, locw);
  if ((job & 2) != 0) {
    int iwarn = 0;
    // The space of the kernel vector r is lent to the factorization, so this has to be finished
    // before scg starts to use it.
    ssics(n, nelt, ia, ja, a, isym, nel, I(iwork, lociel), I(iwork, locjel), R(rwork, locel), R(rwork, locdin),
          R(rwork, locr), iwarn);
    // The message is level 1, so with the initial KONTRL it ends in an exception. Under a lower
    // setting IERR becomes 7 and the iteration still runs if job bit 4 is set.
    if (iwarn != 0) {
      static const char text[] =
          "ssiccg: warning...ic factorization broke down on step i1. diagonal was set to unity and "
          "factorization proceeded.";
      // sizeof counts the closing zero byte, hence the - 1 for the message length.
      xerrwv(text, static_cast<int>(sizeof text) - 1, 1, 1, 1, iwarn, 0, 0, 0.0, 0.0);
      ierr = 7;
    }
  }
  if ((job & 4) != 0)
    scg(n, b, x, nelt, ia, ja, a, isym, ssmv, ssllti, itol, tol, itmax, iter, err, ierr, iunit, R(rwork, locr),
        R(rwork, locz), R(rwork, locp), R(rwork, locdz), rwork, iwork, soln);
}

// ---- CG on the normal equations ----

ZK_SLAP_DRIVER(ssdcgn) {
  if (!driver_start(n, nelt, ia, ja, a, isym, ierr)) return;
  // The diagonal and seven kernel vectors give 8n + 1, which is 81 for n = 10.
  const int lociw = 11, locd = 1, locr = locd + n, locz = locr + n, locp = locz + n, locatp = locp + n,
            locatz = locatp + n, locdz = locatz + n, locatd = locdz + n, locw = locatd + n;
  if (job == 1) {
    leniw = lociw;
    lenw = locw;
    return;
  }
  if (!schkw("ssdcgn", lociw, leniw, locw, lenw, ierr, iter, err)) return;
  iwork[3] = locd;
  finish_locations(iwork, lociw, locw);
  // ssd2s is used in place of ssds because the scaling has to suit the normal equations and not
  // the matrix itself.
  if ((job & 2) != 0) ssd2s(n, nelt, ia, ja, a, isym, R(rwork, locd));
  if ((job & 4) != 0) {
    scgn(n, b, x, nelt, ia, ja, a, isym, ssmv, ssmtv, ssdi, itol, tol, itmax, iter, err, ierr, iunit,
         R(rwork, locr), R(rwork, locz), R(rwork, locp), R(rwork, locatp), R(rwork, locatz), R(rwork, locdz),
         R(rwork, locatd), rwork, iwork, soln);
    // The test comes after the kernel and so replaces whatever IERR it left when the step limit
    // was passed.
    if (iter > itmax) ierr = 2;
  }
}

ZK_SLAP_DRIVER(sslucn) {
  if (!driver_start(n, nelt, ia, ja, a, isym, ierr)) return;
  int nl = 0, nu = 0;
  count_lu(n, ia, ja, nelt, isym, nl, nu);
  const IluLayout L(n, nl, nu, 0);
  // Seven vectors follow the factors, so the needed real length is nl + nu + 8n + 1.
  const int locz = L.locr + n, locp = locz + n, locatp = locp + n, locatz = locatp + n, locdz = locatz + n,
            locatd = locdz + n, locw = locatd + n;
  if (job == 1) {
    leniw = L.lociw;
    lenw = locw;
    return;
  }
  if (!schkw("sslucn", L.lociw, leniw, locw, lenw, ierr, iter, err)) return;
  L.store(iwork);
  finish_locations(iwork, L.lociw, locw);
  if ((job & 2) != 0) L.set_up(n, nelt, ia, ja, a, isym, nl, nu, rwork, iwork);
  if ((job & 4) != 0) {
    // The factors are the same as in ssilur, but ssmmti applies them in the form the normal
    // equations need; sslui would not fit here.
    scgn(n, b, x, nelt, ia, ja, a, isym, ssmv, ssmtv, ssmmti, itol, tol, itmax, iter, err, ierr, iunit,
         R(rwork, L.locr), R(rwork, locz), R(rwork, locp), R(rwork, locatp), R(rwork, locatz), R(rwork, locdz),
         R(rwork, locatd), rwork, iwork, soln);
    if (iter > itmax) ierr = 2;
  }
}

// ---- biconjugate gradient ----

ZK_SLAP_DRIVER(ssdbcg) {
  if (!driver_start(n, nelt, ia, ja, a, isym, ierr)) return;
  const int lociw = 11, locd = 1, locr = locd + n, locz = locr + n, locp = locz + n, locrr = locp + n,
            loczz = locrr + n, locpp = loczz + n, locdz = locpp + n, locw = locdz + n;
  if (job == 1) {
    leniw = lociw;
    lenw = locw;
    return;
  }
  if (!schkw("ssdbcg", lociw, leniw, locw, lenw, ierr, iter, err)) return;
  iwork[3] = locd;
  finish_locations(iwork, lociw, locw);
  if ((job & 2) != 0) ssds(n, nelt, ia, ja, a, isym, R(rwork, locd));
  // The method also needs solves with the transposed preconditioner. A diagonal is its own
  // transpose, so ssdi serves in both places.
  if ((job & 4) != 0)
    sbcg(n, b, x, nelt, ia, ja, a, isym, ssmv, ssmtv, ssdi, ssdi, itol, tol, itmax, iter, err, ierr, iunit,
         R(rwork, locr), R(rwork, locz), R(rwork, locp), R(rwork, locrr), R(rwork, loczz), R(rwork, locpp),
         R(rwork, locdz), rwork, iwork, soln);
}

ZK_SLAP_DRIVER(sslubc) {
  if (!driver_start(n, nelt, ia, ja, a, isym, ierr)) return;
  int nl = 0, nu = 0;
  count_lu(n, ia, ja, nelt, isym, nl, nu);
  const IluLayout L(n, nl, nu, 0);
  const int locz = L.locr + n, locp = locz + n, locrr = locp + n, loczz = locrr + n, locpp = loczz + n,
            locdz = locpp + n, locw = locdz + n;
  if (job == 1) {
    leniw = L.lociw;
    lenw = locw;
    return;
  }
  if (!schkw("sslubc", L.lociw, leniw, locw, lenw, ierr, iter, err)) return;
  L.store(iwork);
  finish_locations(iwork, L.lociw, locw);
  if ((job & 2) != 0) L.set_up(n, nelt, ia, ja, a, isym, nl, nu, rwork, iwork);
  // The order of the function arguments matters: first the product and the transposed product,
  // then the solve and the transposed solve. The two of each pair have the same type, so a swap
  // would compile without complaint.
  if ((job & 4) != 0)
    sbcg(n, b, x, nelt, ia, ja, a, isym, ssmv, ssmtv, sslui, ssluti, itol, tol, itmax, iter, err, ierr, iunit,
         R(rwork, L.locr), R(rwork, locz), R(rwork, locp), R(rwork, locrr), R(rwork, loczz), R(rwork, locpp),
         R(rwork, locdz), rwork, iwork, soln);
}

// ---- conjugate gradient squared ----

ZK_SLAP_DRIVER(ssdcgs) {
  if (!driver_start(n, nelt, ia, ja, a, isym, ierr)) return;
  // The diagonal and the seven vectors of scgs again come to 8n + 1.
  const int lociw = 11, locd = 1, locr = locd + n, locr0 = locr + n, locp = locr0 + n, locq = locp + n,
            locu = locq + n, locv1 = locu + n, locv2 = locv1 + n, locw = locv2 + n;
  if (job == 1) {
    leniw = lociw;
    lenw = locw;
    return;
  }
  if (!schkw("ssdcgs", lociw, leniw, locw, lenw, ierr, iter, err)) return;
  iwork[3] = locd;
  finish_locations(iwork, lociw, locw);
  if ((job & 2) != 0) ssds(n, nelt, ia, ja, a, isym, R(rwork, locd));
  // This kernel takes no transposed product or solve, so only ssmv and ssdi are handed over.
  if ((job & 4) != 0)
    scgs(n, b, x, nelt, ia, ja, a, isym, ssmv, ssdi, itol, tol, itmax, iter, err, ierr, iunit, R(rwork, locr),
         R(rwork, locr0), R(rwork, locp), R(rwork, locq), R(rwork, locu), R(rwork, locv1), R(rwork, locv2), rwork,
         iwork, soln);
}

ZK_SLAP_DRIVER(sslucs) {
  if (!driver_start(n, nelt, ia, ja, a, isym, ierr)) return;
  int nl = 0, nu = 0;
  count_lu(n, ia, ja, nelt, isym, nl, nu);
  const IluLayout L(n, nl, nu, 0);
  // The vectors must be laid out without overlap even though the kernel gets each as a separate
  // pointer; a wrong step here would let one overwrite the next.
  const int locr0 = L.locr + n, locp = locr0 + n, locq = locp + n, locu = locq + n, locv1 = locu + n,
            locv2 = locv1 + n, locw = locv2 + n;
  if (job == 1) {
    leniw = L.lociw;
    lenw = locw;
    return;
  }
  if (!schkw("sslucs", L.lociw, leniw, locw, lenw, ierr, iter, err)) return;
  L.store(iwork);
  finish_locations(iwork, L.lociw, locw);
  if ((job & 2) != 0) L.set_up(n, nelt, ia, ja, a, isym, nl, nu, rwork, iwork);
  if ((job & 4) != 0)
    scgs(n, b, x, nelt, ia, ja, a, isym, ssmv, sslui, itol, tol, itmax, iter, err, ierr, iunit, R(rwork, L.locr),
         R(rwork, locr0), R(rwork, locp), R(rwork, locq), R(rwork, locu), R(rwork, locv1), R(rwork, locv2), rwork,
         iwork, soln);
}

// ---- Orthomin ----

ZK_SLAP_DRIVER_NSAVE(ssdomn) {
  if (!driver_start(n, nelt, ia, ja, a, isym, ierr)) return;
  const int lociw = 11, locd = 1, locr = locd + n, locz = locr + n, locp = locz + n;
  // P, AP and EMAP each hold nsave + 1 vectors of length n, and the last array has nsave entries.
  // For n = 10 and nsave = 2, locp is 31, then follow 61, 91, 121 and 131, and locw is 133. With
  // nsave 0 each block shrinks to one vector and the last array is empty.
  const int locap = locp + n * (nsave + 1), locema = locap + n * (nsave + 1), locdz = locema + n * (nsave + 1),
            loccsa = locdz + n, locw = loccsa + nsave;
  if (job == 1) {
    leniw = lociw;
    lenw = locw;
    return;
  }
  if (!schkw("ssdomn", lociw, leniw, locw, lenw, ierr, iter, err)) return;
  iwork[3] = locd;
  finish_locations(iwork, lociw, locw);
  if ((job & 2) != 0) ssds(n, nelt, ia, ja, a, isym, R(rwork, locd));
  if ((job & 4) != 0)
    somn(n, b, x, nelt, ia, ja, a, isym, nsave, ssmv, ssdi, itol, tol, itmax, iter, err, ierr, iunit,
         R(rwork, locr), R(rwork, locz), R(rwork, locp), R(rwork, locap), R(rwork, locema), R(rwork, locdz),
         R(rwork, loccsa), rwork, iwork, soln);
}

ZK_SLAP_DRIVER_NSAVE(ssluom) {
  if (!driver_start(n, nelt, ia, ja, a, isym, ierr)) return;
  int nl = 0, nu = 0;
  count_lu(n, ia, ja, nelt, isym, nl, nu);
  const IluLayout L(n, nl, nu, 0);
  // The same blocks as in ssdomn, placed behind the factors. As nsave enters the lengths, the size
  // query has to be made with the nsave used for the solve.
  const int locz = L.locr + n, locp = locz + n, locap = locp + n * (nsave + 1), locema = locap + n * (nsave + 1),
            locdz = locema + n * (nsave + 1), loccsa = locdz + n, locw = loccsa + nsave;
  if (job == 1) {
    leniw = L.lociw;
    lenw = locw;
    return;
  }
  if (!schkw("ssluom", L.lociw, leniw, locw, lenw, ierr, iter, err)) return;
  L.store(iwork);
  finish_locations(iwork, L.lociw, locw);
  if ((job & 2) != 0) L.set_up(n, nelt, ia, ja, a, isym, nl, nu, rwork, iwork);
  if ((job & 4) != 0)
    somn(n, b, x, nelt, ia, ja, a, isym, nsave, ssmv, sslui, itol, tol, itmax, iter, err, ierr, iunit,
         R(rwork, L.locr), R(rwork, locz), R(rwork, locp), R(rwork, locap), R(rwork, locema), R(rwork, locdz),
         R(rwork, loccsa), rwork, iwork, soln);
}

// ---- GMRES ----

namespace {

void store_gmres_block(int* igwk, int nsave, int itmax) {
  igwk[0] = nsave;
  igwk[1] = nsave;
  igwk[2] = 0;
  igwk[3] = -1;
  // Whole-number division: itmax = 25 and nsave = 10 give 2. The division needs a nonzero nsave,
  // which both callers ensure by refusing values of 1 or less.
  igwk[4] = itmax / nsave;
}

}  // namespace

ZK_SLAP_DRIVER_NSAVE(ssdgmr) {
  (void)itol;
  (void)soln;
  ierr = 0;
  err = 0.0;
  // Tested before driver_start, so a refused nsave leaves the matrix unconverted and the lengths
  // unchanged.
  if (nsave <= 1) {
    ierr = 3;
    return;
  }
  if (!driver_start(n, nelt, ia, ja, a, isym, ierr)) return;
  // Integer storage starts with ten location slots and twenty places for the GMRES block, hence
  // 31. For n = 10 and nsave = 5, locrgw is 11 and the kernel's part is 10 * 11 + 5 * 8 + 1 = 151,
  // so locw is 162.
  const int lociw = 31, locdin = 1, locrgw = locdin + n, locw = locrgw + n * (nsave + 6) + nsave * (nsave + 3) + 1;
  if (job == 1) {
    leniw = lociw;
    lenw = locw;
    return;
  }
  store_gmres_block(iwork + 10, nsave, itmax);
  if (!schkw("ssdgmr", lociw, leniw, locw, lenw, ierr, iter, err)) return;
  iwork[3] = locdin;
  finish_locations(iwork, lociw, locw);
  if ((job & 2) != 0) ssds(n, nelt, ia, ja, a, isym, R(rwork, locdin));
  if ((job & 4) != 0) {
    // The kernel is told all the room left behind locrgw, so a longer rwork is passed on in full.
    // At the minimum of 162 from the example above this is exactly 151.
    sgmres(n, b, x, nelt, ia, ja, a, isym, ssmv, ssdi, tol, itmax, iter, err, ierr, iunit, R(rwork, locrgw),
           lenw - locrgw, iwork + 10, rwork, iwork);
    if (iter > itmax) ierr = 2;
  }
}

ZK_SLAP_DRIVER_NSAVE(sslugm) {
  (void)itol;
  (void)soln;
  ierr = 0;
  err = 0.0;
  if (nsave <= 1) {
    ierr = 3;
    return;
  }
  if (!driver_start(n, nelt, ia, ja, a, isym, ierr)) return;
  int nl = 0, nu = 0;
  count_lu(n, ia, ja, nelt, isym, nl, nu);
  // The shift of 20 moves the first factor array from 11 to 31, clear of the GMRES block that
  // starts at iwork + 10. The real locations do not depend on the shift.
  const IluLayout L(n, nl, nu, 20);
  // The kernel's work space takes the place of the separate vectors of the other LU drivers and
  // starts at the first free location behind the factors.
  const int locrgw = L.locr, locw = locrgw + n * (nsave + 6) + nsave * (nsave + 3) + 1;
  if (job == 1) {
    leniw = L.lociw;
    lenw = locw;
    return;
  }
  store_gmres_block(iwork + 10, nsave, itmax);
  if (!schkw("sslugm", L.lociw, leniw, locw, lenw, ierr, iter, err)) return;
  L.store(iwork);
  finish_locations(iwork, L.lociw, locw);
  if ((job & 2) != 0) L.set_up(n, nelt, ia, ja, a, isym, nl, nu, rwork, iwork);
  // A call with only job bit 4 solves again with the stored factors. The kernel also gets ssmv and
  // the matrix, so both the matrix and the factors have to be still in place.
  if ((job & 4) != 0) {
    sgmres(n, b, x, nelt, ia, ja, a, isym, ssmv, sslui, tol, itmax, iter, err, ierr, iunit, R(rwork, locrgw),
           lenw - locrgw, iwork + 10, rwork, iwork);
    if (iter > itmax) ierr = 2;
  }
}
