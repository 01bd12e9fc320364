// The microplane M7 law on the calling thread's work record: the record, its transfer
// from a material point, one evaluation and the recovery of the end-of-step history.
#pragma once

#include <type_traits>

#include "ZKUtils/ZKObject.h"

// A 1-based vector of T over storage that the caller owns (the work record's arrays).
template <class T>
class ZKArraySimple {
 public:
  ZKArraySimple(T* first, int n) : values(first), length(n) {}
  int size() const { return length; }
  T* data() const { return values; }
  T& operator()(int i) const { return values[i - 1]; }
  // Copies this(a : b : s) into out(c : d : t): 0 for a or c is the first element, for b
  // or d the last, for s or t a step of 1; the copy stops where either section ends.
  template <class U>
  void copy_section(int a, int b, int s, const ZKArraySimple<U>& out, int c, int d, int t) const {
    if (a == 0) a = 1;
    if (b == 0) b = length;
    if (s == 0) s = 1;
    if (c == 0) c = 1;
    if (d == 0) d = out.size();
    if (t == 0) t = 1;
    for (int i = a, j = c; i <= b && j <= d; i += s, j += t) out(j) = (*this)(i);
  }
  // The dot product over the shorter of the two lengths.
  std::remove_const_t<T> dot(const ZKArraySimple& other) const {
    const int n = length < other.length ? length : other.length;
    std::remove_const_t<T> sum = 0;
    for (int i = 1; i <= n; ++i) sum += (*this)(i) * other(i);
    return sum;
  }

 private:
  T* values;
  int length;
};

// Rows of six tensor components (11, 22, 33, 12, 23, 31), one row per plane, 1-based,
// over rows of `stride` values whose first value is unused.
template <class T>
class ZKArraySimple2D {
 public:
  ZKArraySimple2D(T* first_row, int n, int row_stride) : values(first_row), count(n), stride(row_stride) {}
  int rows() const { return count; }
  T* data() const { return values; }
  T& operator()(int row, int k) const { return values[(row - 1) * stride + k]; }
  // out(mu) = sum over k of this(mu, k) x(k), x given as 6 values from x[0].
  void project(const T* x, const ZKArraySimple<T>& out) const {
    for (int mu = 1; mu <= count; ++mu) {
      T s = T();
      for (int k = 1; k <= 6; ++k) s += (*this)(mu, k) * x[k - 1];
      out(mu) = s;
    }
  }

 private:
  T* values;
  int count, stride;
};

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

// The record's plane system and plane arrays as the kernel's arrays of np planes.
inline ZKArraySimple2D<double> planes(double (&q)[kMaxPlanes + 1][7], int np) { return {q[1], np, 7}; }
inline ZKArraySimple<double> planes(double (&v)[kMaxPlanes + 1], int np) { return {v + 1, np}; }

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

// Transfer of a point into the calling thread's record, which is made ready first; the
// record's address goes to the caller's work_block, never to the material that threads
// share.
void M7FMATERIAL_INITIALIZE(m7::CommonBlocksCppMicroplane7*& work_block, int thread, int nthreads, int np, double e,
                            double nu, const double* k, double fc, int rate, double rate_1, double rate_2, double dt,
                            const double* history, const double* c);
void M7FMATERIAL_INTERFACE(m7::CommonBlocksCppMicroplane7* work_block, int& flag, const double* eps0,
                           const double* deps, double* sig, const double* sig0);
void M7FMATERIAL_RECOVER(const m7::CommonBlocksCppMicroplane7* work_block, double* history);
void M7FMATERIAL_SETUP(int np, int nthreads);
void M7FMATERIAL_FREE();
