// The iterative solvers of the sparse global matrix: the published SLAP routines
// (Jacobi, Gauss-Seidel, CG, CG on the normal equations, BiCG, CGS, Orthomin, GMRES with
// diagonal, lower-triangle, incomplete Cholesky and incomplete LU preconditioners), with
// their message handler, machine constants, sort and level-1 kernels. Every array is
// 1-based as in the package: element k of an argument is p[k - 1]. Nothing allocates;
// the caller owns the work arrays RWORK and IWORK.
//
// Matrix: SLAP column format (JA column starts, IA row numbers, A values, the diagonal
// first in every column, the other rows ascending) or triad format (converted in place).
// ISYM 1: the lower triangle of a symmetric matrix.
//
// Drivers: job 1 reports the work lengths in LENW/LENIW; bit 2 builds the preconditioner
// into the work arrays, bit 4 iterates from X. IERR: 0 converged, 1 work arrays too
// short (GMRES: restarts used up), 2 iteration limit, 3 invalid input, 4 TOL raised to
// its minimum, 5 and 6 breakdowns, 7 incomplete Cholesky pivot replaced, -1 GMRES work area.
#pragma once

#include <cstdint>

// ---- message handler, machine constants ----
void xerprt(const char* text);
int j4save(int which, int value, int set);
void xsetf(int kontrl);
void xsetun(int unit);
void xermax(int max);
void xerror(const char* message, int nmessg, int nerr, int level);
void xerrwv(const char* message, int nmessg, int nerr, int level, int ni, int i1, int i2, int nr, double r1,
            double r2);
int xersav(const char* message, int nmessg, int nerr, int level, int& count);
[[noreturn]] void xerabt(const char* message, int nmessg);
int i1mach(int i);
double r1mach(int i);
// Clears the message table and restores the error-state table's initial values.
void slap_reset_message_state();

// ---- sort and level-1 kernels (strides as the reference routines) ----
void qs2i1r(int* ix, int* iy, double* a, int n, int kflag);
void saxpy(int n, double a, const double* x, int incx, double* y, int incy);
void scopy(int n, const double* x, int incx, double* y, int incy);
double sdot(int n, const double* x, int incx, const double* y, int incy);
double snrm2(int n, const double* x, int incx);
void sscal(int n, double a, double* x, int incx);

// ---- matrix format, products, preconditioners ----
typedef void (*slap_matvec)(int n, const double* x, double* y, int nelt, const int* ia, const int* ja,
                            const double* a, int isym);
typedef void (*slap_msolve)(int n, const double* r, double* z, int nelt, const int* ia, const int* ja,
                            const double* a, int isym, double* rwork, int* iwork);

void ss2y(int n, int nelt, int* ia, int* ja, double* a, int isym);
void ssmv(int n, const double* x, double* y, int nelt, const int* ia, const int* ja, const double* a, int isym);
void ssmtv(int n, const double* x, double* y, int nelt, const int* ia, const int* ja, const double* a, int isym);
void ssds(int n, int nelt, const int* ia, const int* ja, const double* a, int isym, double* dinv);
void ssd2s(int n, int nelt, const int* ia, const int* ja, const double* a, int isym, double* dinv);
void ss2lt(int n, int nelt, const int* ia, const int* ja, const double* a, int isym, int& nel, int* iel, int* jel,
           double* el);
void ssics(int n, int nelt, const int* ia, const int* ja, const double* a, int isym, int nel, int* iel, int* jel,
           double* el, double* d, double* r, int& iwarn);
void ssilus(int n, int nelt, const int* ia, const int* ja, const double* a, int isym, int nl, int* il, int* jl,
            double* l, double* dinv, int nu, int* iu, int* ju, double* u, int* nrow, int* ncol);
void ssdi(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
          double* rwork, int* iwork);
void ssli(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
          double* rwork, int* iwork);
void ssllti(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
            double* rwork, int* iwork);
void sslui(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
           double* rwork, int* iwork);
void ssluti(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
            double* rwork, int* iwork);
void ssmmti(int n, const double* b, double* x, int nelt, const int* ia, const int* ja, const double* a, int isym,
            double* rwork, int* iwork);

// ---- drivers ----
#define ZK_SLAP_DRIVER(name)                                                                                     \
  void name(int job, int n, const double* b, double* x, int nelt, int* ia, int* ja, double* a, int isym, int itol, \
            double& tol, int itmax, int& iter, double& err, int& ierr, int& iunit, double* rwork, int& lenw,      \
            int* iwork, int& leniw, const double* soln)
#define ZK_SLAP_DRIVER_NSAVE(name)                                                                               \
  void name(int job, int n, const double* b, double* x, int nelt, int* ia, int* ja, double* a, int isym,          \
            int nsave, int itol, double& tol, int itmax, int& iter, double& err, int& ierr, int& iunit,           \
            double* rwork, int& lenw, int* iwork, int& leniw, const double* soln)
ZK_SLAP_DRIVER(ssjac);
ZK_SLAP_DRIVER(ssgs);
ZK_SLAP_DRIVER(ssilur);
ZK_SLAP_DRIVER(ssdcg);
ZK_SLAP_DRIVER(ssiccg);
ZK_SLAP_DRIVER(ssdcgn);
ZK_SLAP_DRIVER(sslucn);
ZK_SLAP_DRIVER(ssdbcg);
ZK_SLAP_DRIVER(sslubc);
ZK_SLAP_DRIVER(ssdcgs);
ZK_SLAP_DRIVER(sslucs);
ZK_SLAP_DRIVER_NSAVE(ssdomn);
ZK_SLAP_DRIVER_NSAVE(ssluom);
ZK_SLAP_DRIVER_NSAVE(ssdgmr);
ZK_SLAP_DRIVER_NSAVE(sslugm);

// The progress hook of the solvers: iteration numbers (sign > 0) go to the model's
// location report of kind 12, set-up columns (sign <= 0) to kind 11.
void report_solver_iteration(int& value, int& sign);

// The adapter between the sparse matrix and the drivers (job 1 size query, 2 set-up,
// 4 iteration); solver is the model's SOLVER setting and may be rewritten (DCG -> DCGN,
// ICCG -> LUCN for an unsymmetric matrix).
void slap_interphase(int job, int& solver, int& lenw, int& leniw, int n, int nelt, double* a, int* ia, int* ja,
                     int isym, int itol, double tol, int itmax, int nsave, int msg_level, double* rwork, int* iwork,
                     const double* soln, const double* b, double* x, double& err, int& ierr);
