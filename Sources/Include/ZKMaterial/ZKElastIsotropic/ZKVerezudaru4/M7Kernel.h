// The microplane M7 law on the calling thread's work record: the record, its transfer
// from a material point, one evaluation and the recovery of the end-of-step history.
#pragma once

#include "ZKUtils/ZKObject.h"

namespace m7 {

constexpr int kMaxPlanes = 37;
constexpr int kHistory = 5 * kMaxPlanes + 4;

// The work record of one thread.
struct CommonBlocksCppMicroplane7 {
  double e_mod, nu, k1, creep_decay, dt;
  int creep_switch, block_ready, creep_recompute;
  double dt_last, creep_scale, load_age, creep_span, fc, a_c, cement, w_c, e28;
  double k2, k3, k4, k5, c20, c21, c1_eff, c2, c3, c4, dev_width, dev_height, dev_shift;
  double c10, c11, c12, c15, c13, c14, c16, rate_coef, c9, c5, c7, c6, c8, dev_tanh;
  double dev_c1, dev_c2, dev_c3, dev_c4, fib_c, fib_b, fib_x1, fib_x0, fib_p, fib_v;
  double vf_1, vf_2, vf_3, vf_4, vf_5, vf_6, c1, c1_tanh_a, c1_tanh_b, c17, c19, c18;
  int np;         // planes of the material being evaluated
  int system_np;  // planes the system was built for
  double N[kMaxPlanes + 1][7], M[kMaxPlanes + 1][7], L[kMaxPlanes + 1][7], W[kMaxPlanes + 1];
  double hist0[kHistory + 1], hist[kHistory + 1];
};

class WorkRecord : public ZKObject {
 public:
  CommonBlocksCppMicroplane7 block{};
};

// Plane direction and weight of plane mu of the np-plane table (21, 28, 37).
bool plane_direction(int np, int mu, double& x, double& y, double& z, double& weight);
// The defaults of every scalar of the record.
void inputparams(CommonBlocksCppMicroplane7& b);
// The plane system of np planes with its shear directions.
void setsystem(CommonBlocksCppMicroplane7& b, int np);
// One evaluation: start strain and increment of the band in, stress out.
void M7fMaterial(CommonBlocksCppMicroplane7& b, int& flag, const double* eps0, const double* deps, double* sig);
void M7f_Creep(CommonBlocksCppMicroplane7& b, double dt);
// Uniform draws of the C runtime's generator (RAND_MAX 32767) from one seed.
class CRand {
 public:
  explicit CRand(unsigned seed) : state(seed) {}
  int next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fffu);
  }

 private:
  unsigned state;
};

}  // namespace m7

// Transfer of a point into the calling thread's record, which is made ready first.
m7::CommonBlocksCppMicroplane7& M7FMATERIAL_INITIALIZE(int thread, int nthreads, int np, double e, double nu,
                                                       const double* k, double fc, int rate, double rate_1,
                                                       double rate_2, double dt, const double* history,
                                                       const double* c);
void M7FMATERIAL_INTERFACE(m7::CommonBlocksCppMicroplane7& b, int& flag, const double* eps0, const double* deps,
                           double* sig, const double* sig0);
void M7FMATERIAL_RECOVER(const m7::CommonBlocksCppMicroplane7& b, double* history);
void M7FMATERIAL_SETUP(int np, int nthreads);
void M7FMATERIAL_FREE();
