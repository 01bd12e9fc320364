// Between the sparse matrix and the solver drivers: the message handler's set-up, the
// driver of the SOLVER value (with the unsymmetric substitutes of DCG and ICCG), the
// warning for a non-zero result code, and the solvers' progress hook.
#include <cstdio>

#include "ZKGlobalMatrix/slap.h"
#include "ZKGlobalMatrixModel.h"
#include "ZKUtils/ZKException.h"

// Prepares message handling and defaults, then hands one linear system to the SLAP driver that the
// solver number selects. The answer comes back in x, with err and ierr from the driver, and solver
// itself changes when an unsymmetric matrix forces a substitute. A non-zero ierr leads to a
// warning and not to an exception, so callers have to test it; an unknown solver number throws.
// The small hook is called from the kernels and set-ups while a driver runs, and turns a positive
// sign into location code 12 and any other into 11.
void report_solver_iteration(int& value, int& sign) { zk_gm_report_location(sign > 0 ? 12 : 11, value); }

void slap_interphase(int job, int& solver, int& lenw, int& leniw, int n, int nelt, double* a, int* ia, int* ja,
                     int isym, int itol, double tol, int itmax, int nsave, int msg_level, double* rwork, int* iwork,
                     const double* soln, const double* b, double* x, double& err, int& ierr) {
  xsetun(0);
  xsetf(msg_level > 1 ? 1 : 0);
  xermax(1000);
  // A zero limit or tolerance asks for the default. With n = 500 the limit becomes 500 iterations,
  // except for solver 1, which is passed twice the limit and so gets 1000.
  if (itmax == 0) itmax = n;
  // The kernels print no iteration lines when iunit is 0, so level 2 switches on the handler flag
  // without the iteration log, and level 3 gives both.
  int iunit = msg_level >= 3 ? i1mach(2) : 0;
  if (tol == 0.0) tol = 1e-6;
  int iter = 0;
  ierr = 0;
  switch (solver) {
    case 1: ssjac(job, n, b, x, nelt, ia, ja, a, isym, itol, tol, 2 * itmax, iter, err, ierr, iunit, rwork, lenw,
                  iwork, leniw, soln);
      break;
    case 2: ssgs(job, n, b, x, nelt, ia, ja, a, isym, itol, tol, itmax, iter, err, ierr, iunit, rwork, lenw, iwork,
                 leniw, soln);
      break;
    case 3: ssilur(job, n, b, x, nelt, ia, ja, a, isym, itol, tol, itmax, iter, err, ierr, iunit, rwork, lenw,
                   iwork, leniw, soln);
      break;
    case 4:
      // CG relies on a symmetric matrix. With isym 0, solver 4 is rewritten to 6 in the caller's
      // variable and control falls into the ssdcgn call with the same work arrays, so lenw and
      // leniw have to be large enough for the substitute too.
      if (isym == 1) {
        ssdcg(job, n, b, x, nelt, ia, ja, a, isym, itol, tol, itmax, iter, err, ierr, iunit, rwork, lenw, iwork,
              leniw, soln);
        break;
      }
      xerprt("DCG sparse solver cannot solve unsym. problem. DCGN is used insted.");
      solver = 6;
      [[fallthrough]];
    case 6: ssdcgn(job, n, b, x, nelt, ia, ja, a, isym, itol, tol, itmax, iter, err, ierr, iunit, rwork, lenw,
                   iwork, leniw, soln);
      break;
    case 5:
      // Same scheme as case 4: an unsymmetric matrix turns 5 into 7 and falls through to sslucn.
      if (isym == 1) {
        ssiccg(job, n, b, x, nelt, ia, ja, a, isym, itol, tol, itmax, iter, err, ierr, iunit, rwork, lenw, iwork,
               leniw, soln);
        break;
      }
      xerprt("ICCG solver solver cannot solve unsym. problem. LUCN is used insted.");
      solver = 7;
      [[fallthrough]];
    case 7: sslucn(job, n, b, x, nelt, ia, ja, a, isym, itol, tol, itmax, iter, err, ierr, iunit, rwork, lenw,
                   iwork, leniw, soln);
      break;
    case 8: ssdbcg(job, n, b, x, nelt, ia, ja, a, isym, itol, tol, itmax, iter, err, ierr, iunit, rwork, lenw,
                   iwork, leniw, soln);
      break;
    case 9: sslubc(job, n, b, x, nelt, ia, ja, a, isym, itol, tol, itmax, iter, err, ierr, iunit, rwork, lenw,
                   iwork, leniw, soln);
      break;
    case 10: ssdcgs(job, n, b, x, nelt, ia, ja, a, isym, itol, tol, itmax, iter, err, ierr, iunit, rwork, lenw,
                    iwork, leniw, soln);
      break;
    case 11: sslucs(job, n, b, x, nelt, ia, ja, a, isym, itol, tol, itmax, iter, err, ierr, iunit, rwork, lenw,
                    iwork, leniw, soln);
      break;
    case 12: ssdomn(job, n, b, x, nelt, ia, ja, a, isym, nsave, itol, tol, itmax, iter, err, ierr, iunit, rwork,
                    lenw, iwork, leniw, soln);
      break;
    case 13: ssluom(job, n, b, x, nelt, ia, ja, a, isym, nsave, itol, tol, itmax, iter, err, ierr, iunit, rwork,
                    lenw, iwork, leniw, soln);
      break;
    // The literal 0 stands where the other calls pass itol, so the caller's choice of stop test
    // has no effect here.
    case 14: ssdgmr(job, n, b, x, nelt, ia, ja, a, isym, nsave, 0, tol, itmax, iter, err, ierr, iunit, rwork, lenw,
                    iwork, leniw, soln);
      break;
    case 15: sslugm(job, n, b, x, nelt, ia, ja, a, isym, nsave, itol, tol, itmax, iter, err, ierr, iunit, rwork,
                    lenw, iwork, leniw, soln);
      break;
    default: throw_zk(ZKException, 303, "0");
  }
  if (ierr != 0) {
    char text[96];
    std::snprintf(text, sizeof text, "Warning: error %d occurred in Sparse Matrix Solver", ierr);
    xerprt(text);
  }
}
