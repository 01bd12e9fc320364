// What the storages report through the current model: progress of a task level, the
// location within it, and the node (user id) and local dof of an equation. Without a
// current model nothing is reported and the node lookup gives (0, 0).
#pragma once

#include <cstddef>
#include <vector>

class ZKFEModel;
class ZKSkyLineMatrix;
template <class TYPE, class ARG_TYPE>
class AB_UM;

void zk_gm_report_task(unsigned level, const char* text, int start, int total, unsigned push);
void zk_gm_report_location(unsigned level, int location);

// The location reports of one sweep on the calling thread, as zk_gm_report_location
// makes them: the sweeps report every equation, so the model and the thread's record
// are looked up once, where the sweep starts.
class ZKGmLocationReport {
 public:
  ZKGmLocationReport();
  void operator()(unsigned level, int location) const;

 private:
  ZKFEModel* model_;
  AB_UM<int, int>* record_;
};
void zk_gm_find_node_and_local_dof(size_t global_dof, int& node_id, int& local_dof);

// A 1-based view of an array (null for an array without storage, never dereferenced).
inline double* zk_one_based(double* p) { return p != nullptr ? p - 1 : nullptr; }

// Pivot warning `number` (701-705) for equation c (1-based) with g its unreduced diagonal.
void zk_gm_pivot_warning(int number, int c, double g);
// The skyline's pivot warnings 701-705 for equation c: g the unreduced diagonal, d the
// reduced one, L the sum of the column's magnitudes above it when g is zero, h its height.
void zk_skyline_check_pivot(int c, double g, double d, double L, unsigned long long h);

// The dot product of a[0..n) and b[0..n) and the update y[0..n) += alpha x, both of unit
// stride, with the bits of the mathematics library's own calls, in line: the factorisation
// and the sweeps column by column make one call per short column, where the calls into
// the library cost more than their arithmetic. Where the in-line forms do not give the
// library's bits (another kernel of the library on another processor) they call it.
double zk_skyline_library_dot(unsigned long long n, const double* a, const double* b);
void zk_skyline_library_axpy(unsigned long long n, double alpha, const double* x, double* y);
// The dot product's form itself, for a loop of many calls.
using ZKSkyLineDot = double (*)(unsigned long long, const double*, const double*);
ZKSkyLineDot zk_skyline_library_dot_kernel();
// Whether those two run in line (else the library must be kept on one thread around them).
bool zk_skyline_library_in_line();
// Whether the dot product is the one of ZKSkyLineLibraryDot.h.
bool zk_skyline_library_dot_is_avx2();

// The tall columns of a symmetric profile that the factorisation column by column reduces
// by rows over the rows above the first of them (none: every column on its own).
std::vector<int> zk_skyline_tall_columns(const ZKSkyLineMatrix& K);
// Those columns' entries in the rows above the first of them reduced by the finished
// columns of those rows, as the column-by-column factorisation reduces them with the
// in-line dot product `dot`, bit for bit; U one-based. Up to `threads` threads share the
// columns, with the same bits.
void zk_skyline_reduce_tall_columns(const ZKSkyLineMatrix& K, double* U, const std::vector<int>& tall,
                                    ZKSkyLineDot dot, int threads);
