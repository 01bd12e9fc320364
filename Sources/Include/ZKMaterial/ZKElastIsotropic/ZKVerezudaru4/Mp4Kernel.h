// The numeric kernel of the microplane model M4: free routines over the kernel data,
// every argument by reference, arrays addressed from 1. The defaults live once per
// process; each thread works on its own column (history, plane tables, plane arrays and
// the parameters of the call it runs), created for the threads of the init and for any
// later thread at its first load, so that a run with more threads never reaches past
// the columns and a material never sees the parameters of another.
#pragma once

namespace mp4 {

constexpr int kPlaneSlots = 61;
constexpr int kHistorySlots = 3 * kPlaneSlots + 1;  // 184

// Parameters and per-call values of one stress update.
struct Params {
  int np = 0, n_hist = 0;
  double e_mod = 0.0, nu = 0.0, k1 = 0.0, k2 = 0.0, k3 = 0.0, k4 = 0.0;
  double c[22] = {};  // c[1] ... c[21]
  double fc = 0.0;
  double shear_rate_coef = 0.0, rate_coef = 0.0, rate_ref = 0.0, stress_retention = 0.0;
  double creep_scale = 0.0, load_age = 0.0, creep_span = 0.0, a_c = 0.0, cement = 0.0, w_c = 0.0;
  double e28 = 0.0, dt = 0.0, rate_1 = 0.0, rate_2 = 0.0, dt_last = 0.0;
  int rate_switch = 0, creep_switch = 0, creep_recompute = 0;
};

typedef double Plane[kPlaneSlots + 1];      // (1 ... 61)
typedef double Tensor[kPlaneSlots + 1][7];  // (mu, 1 ... 6)

// One thread's column.
struct Column {
  Params par;
  int table_np = 0;  // plane set the tables were built for
  double vh_ini[kHistorySlots + 1] = {}, vh_fin[kHistorySlots + 1] = {};
  Tensor qn = {}, ql = {}, qm = {};
  Plane w = {};
  Plane deps_N = {}, deps_M = {}, deps_L = {}, eps_N = {}, eps_M = {}, eps_L = {}, sig_N = {}, sd0 = {}, ded = {},
        ed0 = {}, edf = {}, enf = {}, snf = {}, snb = {}, sdf = {}, sl0 = {}, sm0 = {}, del = {}, dem = {}, slf = {},
        smf = {}, C_d = {};
};

// True for the plane counts with an integration table (21, 28, 37, 61).
bool plane_count_supported(int np);
// Direction (x, y, z) and weight of plane mu of the np-plane table; false without one.
bool plane_direction(int np, int mu, double& x, double& y, double& z, double& weight);

// Defaults of the kernel (the values after init); the creep constants are never changed.
const Params& kernel_defaults();
// Columns that exist (0 without init).
int kernel_columns();
// Rebuilds the plane tables of a column for np planes (slots beyond np zero).
void fill_tables(Column& col, int np);
// The calling thread's column, created at its first request (null without init).
Column* thread_column();

}  // namespace mp4

void mp4_kernel_init(const int& np, const int& nthreads);
void mp4_kernel_free();
void mp4_kernel_setup(const int& nthreads);
void mp4_kernel_load(const int& nthreads, const int& np, const double& e, const double& nu, const double& k1,
                     const double& k2, const double& k3, const double& k4, const double& fc, const int& rate,
                     const double& rate_1, const double& rate_2, const double& dt, const double* hist, const double* c);
void mp4_kernel_entry(int& flag, const double* eps0, const double* deps, double* sig);
void mp4_kernel_store(double* hist);
void mp4_stress_update(int& flag, const double* eps0, const double* deps, double* sig);

// The boundary curves, over the 61 slots of the calling thread's column.
void c_vol(const mp4::Params& p, const double& dEpsV, const double& epsV0, const double& sigV0, double& sigV);
void c_dev_minus(const mp4::Params& p, const double* eps, double* f);
void c_dev_plus(const mp4::Params& p, const double* eps, double* f);
void c_dev(const mp4::Params& p, const double* ded, const double* ed0, const double* sd0, double* sdf, double* C_d,
           const double& r);
void c_norm(const mp4::Params& p, const double* enf, const double& sigV, const double& r, double* snb);
void c_shear(const mp4::Params& p, const double* C_d, const double* sigN, const double& r2, const double* dEpsT,
             const double* sigT0, double* sigT, const double& epsV);
double rate_asinh(const double& x);
// The creep test and the creep-adjusted modulus of a stress update.
void mp4_creep_update(mp4::Params& p);
void mp4_creep_modulus(mp4::Params& p);
