// Load, entry and store of the M4 kernel: a material point's parameters and history go
// into the calling thread's column, one stress update runs on it, and the end-of-step
// history comes back.
#include <cstring>

#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/Mp4Kernel.h"

void mp4_kernel_load(const int&, const int& np, const double& e, const double& nu, const double& k1, const double& k2,
                     const double& k3, const double& k4, const double& fc, const int& rate, const double& rate_1,
                     const double& rate_2, const double& dt, const double* hist, const double* c) {
  mp4::Column* col = mp4::thread_column();
  if (col == nullptr) return;
  // Every call starts from the defaults, so no value of another material or call remains.
  mp4::Params& p = col->par;
  p = mp4::kernel_defaults();
  p.np = np;
  p.n_hist = 3 * np + 1;
  p.e_mod = e, p.nu = nu, p.k1 = k1, p.k2 = k2, p.k3 = k3, p.k4 = k4, p.fc = fc;
  for (int i = 1; i <= 21; ++i) p.c[i] = c[i - 1];
  if (rate == 1) {
    p.rate_switch = p.creep_switch = 1;
    p.dt_last = 0.0;
    p.dt = dt;
    p.rate_1 = rate_1;
    p.rate_2 = rate_2;
    p.creep_recompute = -1;
  }
  // A material of another plane set gets its own tables in this column.
  if (col->table_np != np) {
    mp4::fill_tables(*col, np);
  }
  for (int i = 1; i <= p.n_hist; ++i) col->vh_ini[i] = hist[i - 1];
}

void mp4_kernel_entry(int& flag, const double* eps0, const double* deps, double* sig) {
  mp4_stress_update(flag, eps0, deps, sig);
}

void mp4_kernel_store(double* hist) {
  mp4::Column* col = mp4::thread_column();
  if (col == nullptr) return;
  for (int i = 1; i <= col->par.n_hist; ++i) hist[i - 1] = col->vh_fin[i];
}
