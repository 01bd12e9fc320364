// The iteration kernels of the solvers and their stop tests: iterative refinement,
// preconditioned CG, CG on the normal equations, BiCG, CG squared, Orthomin and
// restarted GMRES. Vectors are 1-based; every kernel works in its caller's work arrays.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZKGlobalMatrix/slap.h"

namespace {

// Solves A x = b iteratively, with the matrix reached through the matvec, mttvec, msolve and
// mtsolv callbacks. The kernels other than GMRES share one path: kernel_start checks the input,
// the first residual is formed and tested as iteration 0, and the loop then updates x and the
// residual by recurrence until the stop test passes. That iteration 0 call has to come first,
// because it stores the reference norm that later calls divide by. GMRES runs in cycles instead:
// sgmres carves up the work array and restarts Gmres::spigmr from the residual the previous cycle
// left in dl.
constexpr double kEps = 2.220446049250313e-16;
constexpr double kMinTol = 500.0 * kEps;  // 1.1102230246251565e-13
// About 4.9e-32. Inner products at or below this size count as a breakdown, because the next step
// would divide by them.
constexpr double kFuzz = kEps * kEps;

// Sign 1 marks an iteration count, as opposed to the 0 that the preconditioner set-ups send
// through the same hook.
void progress(int iter) {
  int sign = 1;
  report_solver_iteration(iter, sign);
}

// One iteration line: the converged line always, the "!" line thinned to about a hundred.
void iteration_line(int iunit, int itmax, int iter, double err, double tol, const char* open, const char* done) {
  if (iunit == 0) return;
  const bool converged = err <= tol;
  // With itmax = 1000 every 10th open iteration is printed, with 250 every 2nd. Below 100 the
  // first condition fails, which also keeps the modulus from dividing by itmax / 100 = 0.
  if (!converged && !(itmax >= 100 && iter % (itmax / 100) == 0)) return;
  char line[128];
  // Both texts serve as the format, so they need an integer conversion followed by a floating one.
  std::snprintf(line, sizeof line, converged ? done : open, iter, err);
  xerprt(line);
}

// The common stop test of sir, scg, sbcg and somn (and the ITOL 11 branch of all).
struct StopState {
  double bnrm = 0.0, solnrm = 0.0;
};

// Returns 1 when err <= tol. ITOL 1 compares the residual r with b, ITOL 2 the preconditioned
// residual z with the preconditioned b, and ITOL 11 the error against the known solution soln. The
// reference norm is taken when iter is 0 and kept in s, so the same s has to be passed for the
// whole solve. dz is scratch and is overwritten for ITOL 2 and 11.
int standard_test(const char* open, const char* done, int n, const double* b, const double* x, int nelt,
                  const int* ia, const int* ja, const double* a, int isym, slap_msolve msolve, int itol, double tol,
                  int itmax, int iter, double& err, int& ierr, int iunit, const double* r, const double* z,
                  double* dz, double* rwork, int* iwork, const double* soln, StopState& s) {
  if (itol == 1) {
    if (iter == 0) s.bnrm = snrm2(n, b, 1);
    err = snrm2(n, r, 1) / s.bnrm;
  } else if (itol == 2) {
    if (iter == 0) {
      msolve(n, b, dz, nelt, ia, ja, a, isym, rwork, iwork);
      s.bnrm = snrm2(n, dz, 1);
    }
    err = snrm2(n, z, 1) / s.bnrm;
  } else if (itol == 11) {
    if (iter == 0) s.solnrm = snrm2(n, soln, 1);
    for (int i = 0; i < n; ++i) dz[i] = x[i] - soln[i];
    err = snrm2(n, dz, 1) / s.solnrm;
  } else {
    // The huge err keeps an unknown ITOL from passing as converged; the callers see ierr 3 after
    // their iteration 0 test and leave.
    err = 1.0e10;
    ierr = 3;
  }
  iteration_line(iunit, itmax, iter, err, tol, open, done);
  return err <= tol ? 1 : 0;
}

// Kernel start: ITER, IERR and the minimum tolerance. False when N < 1.
bool kernel_start(int n, double& tol, int& iter, int& ierr) {
  iter = 0;
  ierr = 0;
  if (n < 1) {
    ierr = 3;
    return false;
  }
  // Raises the caller's tol in place, since rounding makes a smaller target unreachable in
  // practice. The 4 left in ierr also ends the kernels right after their iteration 0 test, whether
  // that test passed or not.
  if (tol < kMinTol) {
    tol = kMinTol;
    ierr = 4;
  }
  return true;
}

void residual(int n, const double* b, const double* x, double* r, int nelt, const int* ia, const int* ja,
              const double* a, int isym, slap_matvec matvec) {
  // r first receives A x and is then turned into b - A x in place, so r must not share storage
  // with b or x.
  matvec(n, x, r, nelt, ia, ja, a, isym);
  for (int i = 0; i < n; ++i) r[i] = b[i] - r[i];
}

}  // namespace

// ---- iterative refinement ----

void sir(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
         slap_matvec matvec, slap_msolve msolve, int itol, double& tol, int itmax, int& iter, double& err,
         int& ierr, int iunit, double* r, double* z, double* dz, double* rwork, int* iwork, const double* soln) {
  if (!kernel_start(n, tol, iter, ierr)) return;
  const char* open = "%10d             %10.2e  ! (ISSIR)";
  const char* done = "%10d             %10.2e    (ISSIR)";
  StopState s;
  residual(n, b, x, r, nelt, ia, ja, a, isym, matvec);
  msolve(n, r, z, nelt, ia, ja, a, isym, rwork, iwork);
  // A non-zero ierr at this point is either 3 for an unknown ITOL or 4 for a raised tolerance, and
  // both return before the first iteration.
  if (standard_test(open, done, n, b, x, nelt, ia, ja, a, isym, msolve, itol, tol, itmax, 0, err, ierr, iunit, r, z,
                    dz, rwork, iwork, soln, s) != 0 || ierr != 0)
    return;
  for (iter = 1; iter <= itmax; ++iter) {
    progress(iter);
    // z holds the preconditioned residual of the current x, so adding it is the whole correction.
    // The residual is recomputed from b afterwards and not updated by recurrence, so rounding
    // errors do not build up in it.
    for (int i = 0; i < n; ++i) x[i] += z[i];
    residual(n, b, x, r, nelt, ia, ja, a, isym, matvec);
    msolve(n, r, z, nelt, ia, ja, a, isym, rwork, iwork);
    if (standard_test(open, done, n, b, x, nelt, ia, ja, a, isym, msolve, itol, tol, itmax, iter, err, ierr, iunit,
                      r, z, dz, rwork, iwork, soln, s) != 0)
      return;
  }
  // Falling out of the loop means the limit was used up: iter itmax + 1 and ierr 2 tell the caller
  // so, while x keeps the last iterate.
  iter = itmax + 1;
  ierr = 2;
}

// ---- preconditioned conjugate gradient ----

void scg(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
         slap_matvec matvec, slap_msolve msolve, int itol, double& tol, int itmax, int& iter, double& err, int& ierr,
         int iunit, double* r, double* z, double* p, double* dz, double* rwork, int* iwork, const double* soln) {
  if (!kernel_start(n, tol, iter, ierr)) return;
  const char* open = "%10d             %10.2e  ! (ISSCG)";
  const char* done = "%10d             %10.2e    (ISSCG)";
  StopState s;
  residual(n, b, x, r, nelt, ia, ja, a, isym, matvec);
  msolve(n, r, z, nelt, ia, ja, a, isym, rwork, iwork);
  if (standard_test(open, done, n, b, x, nelt, ia, ja, a, isym, msolve, itol, tol, itmax, 0, err, ierr, iunit, r, z,
                    dz, rwork, iwork, soln, s) != 0 || ierr != 0)
    return;
  double bkden = 0.0;
  for (iter = 1; iter <= itmax; ++iter) {
    progress(iter);
    // One step for A = 4, b = 8, x = 0 and no preconditioning: r = z = 8 gives bknum 64 and p = 8;
    // A p = 32 gives akden 256, so ak = 0.25, x becomes 2 and r becomes 0.
    const double bknum = sdot(n, z, 1, r, 1);
    // An exact zero would make the next bk divide by zero, so the kernel stops with 5; a zero
    // akden below stops it with 6.
    if (bknum == 0.0) {
      ierr = 5;
      return;
    }
    if (iter == 1) {
      scopy(n, z, 1, p, 1);
    } else {
      // bkden still holds the previous iteration's z.r, which is why it is replaced after this use
      // and not before.
      const double bk = bknum / bkden;
      for (int i = 0; i < n; ++i) p[i] = z[i] + bk * p[i];
    }
    bkden = bknum;
    // z is reused for A p from here on. The preconditioned residual it held is no longer needed,
    // as bknum and p already contain its contribution; msolve refills it below.
    matvec(n, p, z, nelt, ia, ja, a, isym);
    const double akden = sdot(n, p, 1, z, 1);
    if (akden == 0.0) {
      ierr = 6;
      return;
    }
    const double ak = bknum / akden;
    saxpy(n, ak, p, 1, x, 1);
    saxpy(n, -ak, z, 1, r, 1);
    msolve(n, r, z, nelt, ia, ja, a, isym, rwork, iwork);
    if (standard_test(open, done, n, b, x, nelt, ia, ja, a, isym, msolve, itol, tol, itmax, iter, err, ierr, iunit,
                      r, z, dz, rwork, iwork, soln, s) != 0)
      return;
  }
  iter = itmax + 1;
  ierr = 2;
}

// ---- CG on the normal equations A A^T y = b, x = A^T y ----

void scgn(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
          slap_matvec matvec, slap_matvec mttvec, slap_msolve msolve, int itol, double& tol, int itmax, int& iter,
          double& err, int& ierr, int iunit, double* r, double* z, double* p, double* atp, double* atz, double* dz,
          double* atdz, double* rwork, int* iwork, const double* soln) {
  if (!kernel_start(n, tol, iter, ierr)) return;
  const char* open = "%10d              %10.2e ! (ISSCGN)";
  const char* done = "%10d              %10.2e  (ISSCGN)";
  StopState s;
  // Differs from standard_test in ITOL 2, which measures atz, the transpose product of the
  // preconditioned residual, against the same quantity formed from b.
  auto test = [&](int it) {
    if (itol == 1) {
      if (it == 0) s.bnrm = snrm2(n, b, 1);
      err = snrm2(n, r, 1) / s.bnrm;
    } else if (itol == 2) {
      if (it == 0) {
        msolve(n, b, dz, nelt, ia, ja, a, isym, rwork, iwork);
        mttvec(n, dz, atdz, nelt, ia, ja, a, isym);
        s.bnrm = snrm2(n, atdz, 1);
      }
      err = snrm2(n, atz, 1) / s.bnrm;
    } else if (itol == 11) {
      if (it == 0) s.solnrm = snrm2(n, soln, 1);
      for (int i = 0; i < n; ++i) dz[i] = x[i] - soln[i];
      err = snrm2(n, dz, 1) / s.solnrm;
    } else {
      err = 1.0e10;
      ierr = 3;
    }
    iteration_line(iunit, itmax, it, err, tol, open, done);
    return err <= tol;
  };
  // The loop expects all three of r, z = M^-1 r and atz = A^T z to be current on entry, and
  // rebuilds them in this order at its end.
  residual(n, b, x, r, nelt, ia, ja, a, isym, matvec);
  msolve(n, r, z, nelt, ia, ja, a, isym, rwork, iwork);
  mttvec(n, z, atz, nelt, ia, ja, a, isym);
  if (test(0) || ierr != 0) return;
  double bkden = 0.0;
  for (iter = 1; iter <= itmax; ++iter) {
    progress(iter);
    const double bknum = sdot(n, z, 1, r, 1);
    // With a positive definite preconditioner z.r is positive for any non-zero r, so zero or less
    // means the recurrence cannot go on.
    if (bknum <= 0.0) {
      ierr = 6;
      return;
    }
    if (iter == 1) {
      scopy(n, z, 1, p, 1);
      scopy(n, atz, 1, atp, 1);
    } else {
      const double bk = bknum / bkden;
      for (int i = 0; i < n; ++i) {
        p[i] = z[i] + bk * p[i];
        // atp follows the same recurrence as p, so it stays equal to A^T p without another
        // transpose product. Both need the same bk.
        atp[i] = atz[i] + bk * atp[i];
      }
    }
    bkden = bknum;
    // The curvature p.(A A^T p) equals the squared length of A^T p, so no extra product with A is
    // needed for it.
    const double akden = sdot(n, atp, 1, atp, 1);
    if (akden <= 0.0) {
      ierr = 6;
      return;
    }
    const double ak = bknum / akden;
    // The step is taken along atp and not p, because x = A^T y and p is a direction for y.
    // Multiplying atp by A then gives the change of the residual.
    saxpy(n, ak, atp, 1, x, 1);
    matvec(n, atp, z, nelt, ia, ja, a, isym);
    saxpy(n, -ak, z, 1, r, 1);
    msolve(n, r, z, nelt, ia, ja, a, isym, rwork, iwork);
    mttvec(n, z, atz, nelt, ia, ja, a, isym);
    if (test(iter)) return;
  }
  iter = itmax + 1;
}

// ---- biconjugate gradient ----

void sbcg(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
          slap_matvec matvec, slap_matvec mttvec, slap_msolve msolve, slap_msolve mtsolv, int itol, double& tol,
          int itmax, int& iter, double& err, int& ierr, int iunit, double* r, double* z, double* p, double* rr,
          double* zz, double* pp, double* dz, double* rwork, int* iwork, const double* soln) {
  if (!kernel_start(n, tol, iter, ierr)) return;
  const char* open = "%10d             %10.2e  ! (ISSBCG)";
  const char* done = "%10d             %10.2e    (ISSBCG)";
  StopState s;
  residual(n, b, x, r, nelt, ia, ja, a, isym, matvec);
  // The shadow residual rr starts as a copy of r and then follows A^T, while r follows A.
  scopy(n, r, 1, rr, 1);
  msolve(n, r, z, nelt, ia, ja, a, isym, rwork, iwork);
  mtsolv(n, rr, zz, nelt, ia, ja, a, isym, rwork, iwork);
  if (standard_test(open, done, n, b, x, nelt, ia, ja, a, isym, msolve, itol, tol, itmax, 0, err, ierr, iunit, r, z,
                    dz, rwork, iwork, soln, s) != 0 || ierr != 0)
    return;
  double bkden = 0.0;
  for (iter = 1; iter <= itmax; ++iter) {
    progress(iter);
    // This product mixes z with the shadow residual and can vanish or turn negative although r is
    // not zero. That is why its size is tested and not its sign.
    const double bknum = sdot(n, z, 1, rr, 1);
    if (std::fabs(bknum) <= kFuzz) {
      ierr = 6;
      return;
    }
    if (iter == 1) {
      scopy(n, z, 1, p, 1);
      scopy(n, zz, 1, pp, 1);
    } else {
      const double bk = bknum / bkden;
      for (int i = 0; i < n; ++i) {
        p[i] = z[i] + bk * p[i];
        pp[i] = zz[i] + bk * pp[i];
      }
    }
    bkden = bknum;
    // z becomes A p and, further down, zz becomes A^T pp; both are refilled by the preconditioner
    // solves before the stop test and the next iteration read them.
    matvec(n, p, z, nelt, ia, ja, a, isym);
    const double akden = sdot(n, pp, 1, z, 1);
    if (std::fabs(akden) <= kFuzz) {
      ierr = 6;
      return;
    }
    const double ak = bknum / akden;
    // The same ak moves x, r and rr. Different factors would break the biorthogonality between the
    // two residual sequences on which bk and ak rest.
    saxpy(n, ak, p, 1, x, 1);
    saxpy(n, -ak, z, 1, r, 1);
    mttvec(n, pp, zz, nelt, ia, ja, a, isym);
    saxpy(n, -ak, zz, 1, rr, 1);
    msolve(n, r, z, nelt, ia, ja, a, isym, rwork, iwork);
    mtsolv(n, rr, zz, nelt, ia, ja, a, isym, rwork, iwork);
    if (standard_test(open, done, n, b, x, nelt, ia, ja, a, isym, msolve, itol, tol, itmax, iter, err, ierr, iunit,
                      r, z, dz, rwork, iwork, soln, s) != 0)
      return;
  }
  iter = itmax + 1;
  ierr = 2;
}

// ---- conjugate gradient squared; R is the negative preconditioned residual ----

void scgs(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
          slap_matvec matvec, slap_msolve msolve, int itol, double& tol, int itmax, int& iter, double& err,
          int& ierr, int iunit, double* r, double* r0, double* p, double* q, double* u, double* v1, double* v2,
          double* rwork, int* iwork, const double* soln) {
  if (!kernel_start(n, tol, iter, ierr)) return;
  const char* open = "%10d             %10.2e  ! (ISSCGS)";
  const char* done = "%10d             %10.2e    (ISSCGS)";
  StopState s;
  // r is already preconditioned here, so ITOL 1 has to form the true residual with an extra
  // product in v2, while ITOL 2 uses r directly. v2 is free whenever this runs, but v1, q and p
  // must stay untouched.
  auto test = [&](int it) {
    if (itol == 1) {
      if (it == 0) s.bnrm = snrm2(n, b, 1);
      matvec(n, x, v2, nelt, ia, ja, a, isym);
      for (int i = 0; i < n; ++i) v2[i] -= b[i];
      err = snrm2(n, v2, 1) / s.bnrm;
    } else if (itol == 2) {
      if (it == 0) {
        msolve(n, b, v2, nelt, ia, ja, a, isym, rwork, iwork);
        s.bnrm = snrm2(n, v2, 1);
      }
      err = snrm2(n, r, 1) / s.bnrm;
    } else if (itol == 11) {
      if (it == 0) s.solnrm = snrm2(n, soln, 1);
      for (int i = 0; i < n; ++i) v2[i] = x[i] - soln[i];
      err = snrm2(n, v2, 1) / s.solnrm;
    } else {
      err = 1.0e10;
      ierr = 3;
    }
    iteration_line(iunit, itmax, it, err, tol, open, done);
    return err <= tol;
  };
  matvec(n, x, r, nelt, ia, ja, a, isym);
  // The order A x - b gives the residual its negative sign, which is why the update of x further
  // down subtracts.
  for (int i = 0; i < n; ++i) v1[i] = r[i] - b[i];
  msolve(n, v1, r, nelt, ia, ja, a, isym, rwork, iwork);
  if (test(0) || ierr != 0) return;
  // r0 stays fixed for the whole solve; rhon and sigma are both measured against it.
  scopy(n, r, 1, r0, 1);
  double rhonm1 = 1.0;
  for (iter = 1; iter <= itmax; ++iter) {
    progress(iter);
    const double rhon = sdot(n, r0, 1, r, 1);
    // Tests the previous rho, the divisor of the next line. In the first iteration it is the
    // starting value 1 and bk goes unused.
    if (std::fabs(rhonm1) < kFuzz) {
      ierr = 5;
      return;
    }
    const double bk = rhon / rhonm1;
    if (iter == 1) {
      scopy(n, r, 1, u, 1);
      scopy(n, r, 1, p, 1);
    } else {
      for (int i = 0; i < n; ++i) {
        // u has to be computed before p, and v1 before p as well, because p is rebuilt from both
        // and v1 still needs the old p.
        u[i] = r[i] + bk * q[i];
        v1[i] = q[i] + bk * p[i];
        p[i] = u[i] + bk * v1[i];
      }
    }
    matvec(n, p, v2, nelt, ia, ja, a, isym);
    msolve(n, v2, v1, nelt, ia, ja, a, isym, rwork, iwork);
    const double sigma = sdot(n, r0, 1, v1, 1);
    if (std::fabs(sigma) < kFuzz) {
      ierr = 6;
      return;
    }
    // For A = 4, b = 8, x = 0 and no preconditioning, r = r0 = u = -8, so rhon = 64, v1 = -32 and
    // sigma = 256. Then ak = 0.25, q = 0, v1 = -8, and x moves by +2 to the solution.
    const double ak = rhon / sigma;
    for (int i = 0; i < n; ++i) {
      // q takes the old v1, the preconditioned A p, before the next line reuses v1 for the
      // combined direction u + q.
      q[i] = u[i] - ak * v1[i];
      v1[i] = u[i] + q[i];
    }
    saxpy(n, -ak, v1, 1, x, 1);
    matvec(n, v1, v2, nelt, ia, ja, a, isym);
    msolve(n, v2, v1, nelt, ia, ja, a, isym, rwork, iwork);
    saxpy(n, -ak, v1, 1, r, 1);
    if (test(iter)) return;
    rhonm1 = rhon;
  }
  iter = itmax + 1;
  ierr = 2;
}

// ---- Orthomin with nsave saved directions (ring buffers of nsave + 1 columns) ----

void somn(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
          int nsave, slap_matvec matvec, slap_msolve msolve, int itol, double& tol, int itmax, int& iter,
          double& err, int& ierr, int iunit, double* r, double* z, double* p, double* ap, double* emap, double* dz,
          double* csav, double* rwork, int* iwork, const double* soln) {
  if (!kernel_start(n, tol, iter, ierr)) return;
  const char* open = "%10d             %10.2e  ! (ISSOMN)";
  const char* done = "%10d             %10.2e    (ISSOMN)";
  StopState s;
  // Maps a 1-based column number to its start; the long product avoids int overflow for large n.
  auto col = [n](double* v, int k) { return v + static_cast<long>(k - 1) * n; };
  residual(n, b, x, r, nelt, ia, ja, a, isym, matvec);
  msolve(n, r, z, nelt, ia, ja, a, isym, rwork, iwork);
  if (standard_test(open, done, n, b, x, nelt, ia, ja, a, isym, msolve, itol, tol, itmax, 0, err, ierr, iunit, r, z,
                    dz, rwork, iwork, soln, s) != 0 || ierr != 0)
    return;
  for (iter = 1; iter <= itmax; ++iter) {
    progress(iter);
    // With nsave = 3 the columns run 1, 2, 3, 4, 1, and so on: the new direction overwrites the
    // oldest, leaving the last three to orthogonalise against.
    const int ip = (iter - 1) % (nsave + 1) + 1;
    scopy(n, z, 1, col(p, ip), 1);
    matvec(n, col(p, ip), col(ap, ip), nelt, ia, ja, a, isym);
    msolve(n, col(ap, ip), col(emap, ip), nelt, ia, ja, a, isym, rwork, iwork);
    double akden = 0.0;
    // Without saved directions there is one column and csav is not touched, so the sdot can use
    // emap itself.
    if (nsave == 0) {
      akden = sdot(n, emap, 1, emap, 1);
    } else {
      if (iter > 1) {
        const int lmax = std::min(nsave, iter - 1);
        for (int l = 1; l <= lmax; ++l) {
          const int m = nsave + 1;
          // Steps l columns back around the ring. For nsave = 3, ip = 1 and l = 1 the inner
          // remainder is -1, adding 4 gives 3, and the result is column 4. The extra addition is
          // needed because the C++ remainder of a negative number is negative.
          const int ipo = (((ip - 1 - l) % m) + m) % m + 1;
          // csav[l - 1] holds the reciprocal squared norm of the emap column l steps back, so bkl
          // is the projection onto that column.
          const double bkl = sdot(n, col(emap, ip), 1, col(emap, ipo), 1) * csav[l - 1];
          // All three columns take the same combination, which preserves ap = A p and emap = M^-1
          // ap without new products.
          saxpy(n, -bkl, col(p, ipo), 1, col(p, ip), 1);
          saxpy(n, -bkl, col(ap, ipo), 1, col(ap, ip), 1);
          saxpy(n, -bkl, col(emap, ipo), 1, col(emap, ip), 1);
        }
        // Shifts from the top down so that no reciprocal is overwritten before it moves; slot 0 is
        // then filled for the current direction.
        for (int l = nsave - 1; l >= 1; --l) csav[l] = csav[l - 1];
      }
      akden = sdot(n, col(emap, ip), 1, col(emap, ip), 1);
      if (std::fabs(akden) < kFuzz) {
        ierr = 6;
        return;
      }
      csav[0] = 1.0 / akden;
    }
    const double ak = sdot(n, z, 1, col(emap, ip), 1) / akden;
    saxpy(n, ak, col(p, ip), 1, x, 1);
    saxpy(n, -ak, col(ap, ip), 1, r, 1);
    // z is updated by recurrence with emap, which saves a preconditioner solve for the stop test
    // and the next direction.
    saxpy(n, -ak, col(emap, ip), 1, z, 1);
    if (standard_test(open, done, n, b, x, nelt, ia, ja, a, isym, msolve, itol, tol, itmax, iter, err, ierr, iunit,
                      r, z, dz, rwork, iwork, soln, s) != 0)
      return;
  }
  iter = itmax + 1;
  ierr = 2;
}

// ---- restarted GMRES, left preconditioned, no scaling ----

namespace {

// State of one GMRES solve. The pointers from v to z are slices of the caller's rgwk and are not
// owned. v stores the basis by columns, hes the (maxl + 1) by maxl Hessenberg matrix, q the
// rotations as cosine and sine pairs, and dl the residual for a restart.
struct Gmres {
  int n, maxl, kmp, nrmax;
  const int *ia, *ja;
  const double *a, *b;
  int nelt, isym;
  slap_matvec matvec;
  slap_msolve msolve;
  double* rwork;
  int* iwork;
  int iunit, itmax;
  double tol, bnrm = 0.0;
  double *v, *r0, *hes, *q, *dl, *w, *xl, *z;

  double& H(int i, int j) { return hes[(i - 1) + static_cast<long>(j - 1) * (maxl + 1)]; }
  double* V(int j) { return v + static_cast<long>(j - 1) * n; }

  bool test(int iter, double rnrm, double& err) {
    // bnrm has to be set before the first call; rnrm is a preconditioned norm, so both sides of
    // the ratio are on the same scale.
    err = rnrm / bnrm;
    iteration_line(iunit, itmax, iter, err, tol, "%10d             %10.2e  ! (ISSGMR)",
                   "%10d             %10.2e    (ISSGMR)");
    return err <= tol;
  }

  // Modified Gram-Schmidt of vnew against V(:, max(1, ll-kmp+1) .. ll), with one
  // corrective pass when the new vector lost most of its norm.
  void sorth(double* vnew, int ll, double& snormw) {
    const double vnrm = snrm2(n, vnew, 1);
    const int i0 = std::max(1, ll - kmp + 1);
    for (int i = i0; i <= ll; ++i) {
      H(i, ll) = sdot(n, V(i), 1, vnew, 1);
      saxpy(n, -H(i, ll), V(i), 1, vnew, 1);
    }
    snormw = snrm2(n, vnew, 1);
    // The sum differs from vnrm unless the remainder is negligible. With vnrm = 1, a remainder of
    // 1e-12 is kept as it is, while 1e-14 adds 1e-17, is lost in rounding and triggers the second
    // pass.
    if (vnrm + 0.001 * snormw != vnrm) return;
    double sumdsq = 0.0;
    for (int i = i0; i <= ll; ++i) {
      const double tem = -sdot(n, V(i), 1, vnew, 1);
      if (H(i, ll) + 0.001 * tem == H(i, ll)) continue;
      // tem is the negated leftover projection, so subtracting it adds the correction to the
      // coefficient already stored; leftovers too small to change that coefficient are skipped.
      H(i, ll) -= tem;
      saxpy(n, tem, V(i), 1, vnew, 1);
      sumdsq += tem * tem;
    }
    if (sumdsq == 0.0) return;
    // The removed parts are orthogonal, so their squares come off the squared norm; the max keeps
    // rounding from handing sqrt a negative value.
    snormw = std::sqrt(std::max(0.0, snormw * snormw - sumdsq));
  }

  // Earlier rotations on column ll, then rotation ll; false for a singular system.
  bool sheqr(int ll) {
    // The new column has not yet seen the rotations of the earlier steps, and they must be applied
    // in their original order.
    for (int k = 1; k <= ll - 1; ++k) {
      const double c = q[2 * k - 2], s = q[2 * k - 1];
      const double t1 = H(k, ll), t2 = H(k + 1, ll);
      H(k, ll) = c * t1 - s * t2;
      H(k + 1, ll) = s * t1 + c * t2;
    }
    const double t1 = H(ll, ll), t2 = H(ll + 1, ll);
    double c = 1.0, s = 0.0;
    if (t2 == 0.0) {
      c = 1.0;
      s = 0.0;
    } else if (std::fabs(t2) >= std::fabs(t1)) {
      const double t = t1 / t2;
      s = -1.0 / std::sqrt(1.0 + t * t);
      c = -s * t;
    } else {
      const double t = t2 / t1;
      c = 1.0 / std::sqrt(1.0 + t * t);
      s = -c * t;
    }
    q[2 * ll - 2] = c;
    q[2 * ll - 1] = s;
    H(ll, ll) = c * t1 - s * t2;
    // A zero diagonal would be a divisor in shels, so the caller gives up the cycle before that.
    return H(ll, ll) != 0.0;
  }

  // Z = V y for the least-squares solution y of the rotated Hessenberg system.
  void shels(int ll, double r0nrm) {
    // R0 (n + 1 entries) is free here: V(:,1) holds the cycle's start.
    double* g = r0;
    for (int i = 0; i <= ll; ++i) g[i] = 0.0;
    g[0] = r0nrm;
    // Replays the stored rotations on the right-hand side (r0nrm, 0, ..., 0), so that it matches
    // the triangular form sheqr left in hes.
    for (int k = 1; k <= ll; ++k) {
      const double c = q[2 * k - 2], s = q[2 * k - 1];
      const double t1 = g[k - 1], t2 = g[k];
      g[k - 1] = c * t1 - s * t2;
      g[k] = s * t1 + c * t2;
    }
    // Back substitution by columns: once an unknown is found, its share is removed from the rows
    // above it.
    for (int k = ll; k >= 1; --k) {
      g[k - 1] /= H(k, k);
      const double t = -g[k - 1];
      for (int i = 1; i <= k - 1; ++i) g[i - 1] += t * H(i, k);
    }
    for (int i = 0; i < n; ++i) z[i] = 0.0;
    for (int i = 1; i <= ll; ++i) saxpy(n, g[i - 1], V(i), 1, z, 1);
  }

  // One cycle; flag 0 converged, 1 restart, 2 stalled.
  void spigmr(int nrsts, int& iter, double& err, int& lgmr, int& flag, double& rhol) {
    for (int i = 0; i < n; ++i) z[i] = 0.0;
    lgmr = 0;
    // Only the first cycle receives a raw residual. On a restart r0 comes from dl, which is
    // already preconditioned, and a second solve would distort it.
    if (nrsts == 0) {
      for (int i = 0; i < n; ++i) w[i] = r0[i];
      msolve(n, w, r0, nelt, ia, ja, a, isym, rwork, iwork);
    }
    scopy(n, r0, 1, V(1), 1);
    const double r0nrm = snrm2(n, V(1), 1);
    iter = nrsts * maxl;
    if (test(iter, r0nrm, err)) {
      flag = 0;
      rhol = r0nrm;
      return;
    }
    sscal(n, 1.0 / r0nrm, V(1), 1);
    for (int i = 0; i < (maxl + 1) * maxl; ++i) hes[i] = 0.0;
    double prod = 1.0, rho = r0nrm, snormw = 0.0;
    int ll = 0;
    for (ll = 1; ll <= maxl; ++ll) {
      lgmr = ll;
      matvec(n, V(ll), w, nelt, ia, ja, a, isym);
      msolve(n, w, V(ll + 1), nelt, ia, ja, a, isym, rwork, iwork);
      sorth(V(ll + 1), ll, snormw);
      H(ll + 1, ll) = snormw;
      if (!sheqr(ll)) {
        // z is cleared because sgmres adds it to x after any outcome.
        flag = 2;
        for (int i = 0; i < n; ++i) z[i] = 0.0;
        return;
      }
      // The residual norm of the least-squares problem shrinks by the size of each sine, so it is
      // known without forming x. Starting from 8, sines of size 0.5 and 0.1 give 4 and then 0.4.
      prod *= q[2 * ll - 1];
      rho = std::fabs(prod * r0nrm);
      rhol = rho;
      iter = nrsts * maxl + lgmr;
      if (test(iter, rho, err)) {
        flag = 0;
        shels(ll, r0nrm);
        return;
      }
      // The last vector stays unscaled because no further step multiplies it; the restart code
      // divides by snormw itself.
      if (ll < maxl) sscal(n, 1.0 / snormw, V(ll + 1), 1);
    }
    ll = maxl;
    // Only a cycle that reduced the residual is worth restarting; otherwise the flag becomes 2 and
    // z is cleared.
    if (rho < r0nrm) {
      flag = 1;
      // Builds the residual vector from the basis and rotations, sparing a product with A and a
      // solve at the restart. With nrmax 0 no restart can follow, so it is skipped.
      if (nrmax > 0) {
        scopy(n, V(1), 1, dl, 1);
        for (int i = 1; i <= ll - 1; ++i) {
          const double c = q[2 * i - 2], s = q[2 * i - 1];
          for (int k = 0; k < n; ++k) dl[k] = s * dl[k] + c * V(i + 1)[k];
        }
        const double s = q[2 * ll - 1], c = q[2 * ll - 2] / snormw;
        for (int k = 0; k < n; ++k) dl[k] = s * dl[k] + c * V(ll + 1)[k];
        sscal(n, r0nrm * prod, dl, 1);
      }
      shels(ll, r0nrm);
      return;
    }
    flag = 2;
    for (int i = 0; i < n; ++i) z[i] = 0.0;
  }
};

}  // namespace

void sgmres(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
            slap_matvec matvec, slap_msolve msolve, double& tol, int itmax, int& iter, double& err, int& ierr,
            int iunit, double* rgwk, int lrgw, int* igwk, double* rwork, int* iwork) {
  ierr = 0;
  Gmres g{};
  g.n = n;
  // Zero entries in igwk select defaults, and the basis cannot exceed n vectors: n = 6 with maxl 0
  // gives 10 and then 6.
  g.maxl = igwk[0] == 0 ? 10 : igwk[0];
  g.maxl = std::min(g.maxl, n);
  g.kmp = igwk[1] == 0 ? g.maxl : igwk[1];
  g.kmp = std::min(g.kmp, g.maxl);
  // Zero already means the default of 10 restarts, so -1 is the way to ask for none.
  g.nrmax = igwk[4] == 0 ? 10 : (igwk[4] == -1 ? 0 : igwk[4]);
  if (tol == 0.0) tol = kMinTol;
  iter = 0;
  const int maxl = g.maxl;
  const long lr = static_cast<long>(n) * (maxl + 1) + 1;
  const long lhes = lr + n + 1;
  const long lq = lhes + static_cast<long>(maxl + 1) * maxl;
  const long ldl = lq + 2 * maxl;
  const long lw = ldl + n, lxl = lw + n, lz = lxl + n;
  // Length needed for all the slices laid out above, returned even when the space is too small.
  // For n = 100 and maxl = 10 it is 1600 + 130 + 1 = 1731.
  igwk[5] = n * (maxl + 6) + maxl * (maxl + 3) + 1;
  if (igwk[5] > lrgw) {
    ierr = -1;
    err = tol;
    return;
  }
  g.ia = ia;
  g.ja = ja;
  g.a = a;
  g.b = b;
  g.nelt = nelt;
  g.isym = isym;
  g.matvec = matvec;
  g.msolve = msolve;
  g.rwork = rwork;
  g.iwork = iwork;
  g.iunit = iunit;
  // itmax only thins the iteration lines here. The work is bounded by maxl and nrmax: the defaults
  // allow 11 cycles of 10 steps, or 110.
  g.itmax = itmax;
  g.tol = tol;
  g.v = rgwk;
  g.r0 = rgwk + lr - 1;
  g.hes = rgwk + lhes - 1;
  g.q = rgwk + lq - 1;
  g.dl = rgwk + ldl - 1;
  g.w = rgwk + lw - 1;
  g.xl = rgwk + lxl - 1;
  g.z = rgwk + lz - 1;
  // BNRM from the preconditioned right-hand side, then the unpreconditioned residual.
  msolve(n, b, g.r0, nelt, ia, ja, a, isym, rwork, iwork);
  int solves = 1;
  g.bnrm = snrm2(n, g.r0, 1);
  residual(n, b, x, g.r0, nelt, ia, ja, a, isym, matvec);
  int nrsts = 0;
  double rhol = 0.0;
  for (;;) {
    if (nrsts > g.nrmax) {
      ierr = 1;
      break;
    }
    if (nrsts > 0) scopy(n, g.dl, 1, g.r0, 1);
    int lgmr = 0, flag = 0, cycle_iter = 0;
    g.spigmr(nrsts, cycle_iter, err, lgmr, flag, rhol);
    // One solve per step, plus one for the first residual, on top of the one for bnrm. A first
    // cycle that converges in 4 steps ends with 6.
    solves += lgmr + (nrsts == 0 ? 1 : 0);
    iter += lgmr;
    progress(iter);
    saxpy(n, 1.0, g.z, 1, x, 1);
    if (flag == 0) {
      ierr = 0;
      break;
    }
    if (flag == 1) {
      ++nrsts;
      continue;
    }
    ierr = 2;
    break;
  }
  igwk[6] = solves;
  // rgwk[0] is also the first entry of the basis, so the final residual norm may be stored there
  // only after the last cycle.
  rgwk[0] = rhol;
}
