// ZKMultiLinearFunction: a user function given by a table of points (x_i, y_i),
// evaluated by linear interpolation between them; it also keeps the Fourier analysis,
// filter bands and sieve of its points. ZKMultiNonlinearFunction keeps the same table
// and evaluates it by a smooth local interpolation.
//
// Registered names "ZKMultiLinearFunction" and "ZKMultiNonlinearFunction", schema 4.
// Arrays are 1-based; a missing value in a result array is the all-bits-set NaN.
#pragma once

#include <cstdint>

#include "ZKFunction/ZKFunction.h"
#include "ZKIdsMap/ZKIdsMapUM.h"

// Sub-keywords of the multi-linear reader, in index order.
inline constexpr const char* ZK_MULTI_LINEAR_FUNCTION_KEYWORDS[] = {
    "XVALUES",          "YVALUES",
    "FFT",              "X_DOWN",
    "X_UP",             "N_MAX",
    "DX_APPROX",        "MAX_ERROR",
    "PRINT_Y",          "PRINT_FFT_Y",
    "PRINT_FILTERED_FFT_Y", "PRINT_COEFFS",
    "PRINT_FILTERED_COEFFS", "PRINT_SIEVED_POINTS",
    "GENERATE",         "REMOVE_ALL",
    "ZKANALYTICFUNCTION", "ALLOC_POINTS",
    "SIEVE_Y",          "SIEVE_FFT_Y",
    "SIEVE_FILTERED_FFT_Y", "COPY_FFT_Y",
    "COPY_FILTERED_FFT_Y", "COPY_SIEVED",
    "REMOVE_ALL_GENERATED", "REMOVE_ALL_FILTERS",
    "ADD_OMEGA_FILTER", "RETRIEVE"};
inline constexpr int ZK_NUM_MULTI_LINEAR_FUNCTION_KEYWORDS =
    sizeof(ZK_MULTI_LINEAR_FUNCTION_KEYWORDS) / sizeof(ZK_MULTI_LINEAR_FUNCTION_KEYWORDS[0]);

class ZKMultiLinearFunction : public ZKFunction {
  ZK_DECLARE_OBJECT(ZKMultiLinearFunction, ZKFunction)

 public:
  // 0: constant beyond the end points; otherwise the end segments are extended. Callers
  // may set it for an evaluation and restore it.
  int extrapolation = 0;
  ZKIdsMapUM<double, double> x_values;
  AB_UM<double, double> y_values;
  AB_UM<double, double> fft_y;
  AB_UM<double, double> filtered_fft_y;
  AB_UM<double, double> sieved_x;
  AB_UM<double, double> sieved_y;
  AB_UM<double, double> fft_error;
  AB_UM<double, double> filtered_fft_error;
  AB_UM<double, double> filter_omega_low;
  AB_UM<double, double> filter_omega_high;
  double a0 = 0.0;
  AB_UM<double, double> sine_coeffs;
  AB_UM<double, double> cosine_coeffs;
  double x_down = -1e20;
  double x_up = 1e20;
  double dx_approx = 0.0;

  ZKMultiLinearFunction() = default;
  ZKMultiLinearFunction(const ZKMultiLinearFunction& src);
  ~ZKMultiLinearFunction() override = default;
  ZKMultiLinearFunction& operator=(const ZKMultiLinearFunction& src);

  void Serialize(CArchive& ar) override;

  int read(double& output_min_x, double& output_max_x, double& output_incr_x, int& output_uniform,
           AB_UM<unsigned, unsigned>* output_kinds, CString* output_suffix) override;
  void write() const override;
  double operator()(const double& x) const override;
  double df_dx(const double& x) const override;
  double integ_f(const double& a, const double& b, int rule) const override;
  void set_point(unsigned i, const double& x, const double& y) override;
  void get_data_access(ZKIdsMapUM<double, double>*& xs, AB_UM<double, double>*& ys, int& n) override;
  void get_data_access(double*& xs, double*& ys, int& n) override;
  void get_data_range(double& x_first, double& x_last, double& y_first, double& y_last, int& n) const override;
  void fourier_coeffs(int n) override;
  void outputs(double output_min_x, double output_max_x, double output_incr_x, int output_uniform,
               AB_UM<unsigned, unsigned>* output_kinds, CString* output_suffix) override;
  void delete_contents() override;

  // The value with the search options of x_values.get_id passed through.
  double value(const double& x, int hint, int use_lock) const;

  // min(count of x_values, count of y_values).
  int points() const;
  int is_empty() const { return points() <= 0 ? 1 : 0; }

  // Keeps the points of (xs, source) whose removal the linear interpolation of the kept
  // ones reproduces within max_error (relative to the source's largest magnitude).
  void sieve_fnc(const AB_UM<double, double>& xs, const AB_UM<double, double>& source, double max_error);
  // 1 when omega lies within one of the filter bands (or there are none).
  int is_within_filter(double omega) const;
  // The listings chosen by the print flags, then "\n".
  void prints(unsigned flags) const;

 protected:
  // The segment i (1 .. n-1) from the search result r of get_id.
  int segment_of(int r) const;
};

class ZKMultiNonlinearFunction : public ZKMultiLinearFunction {
  ZK_DECLARE_OBJECT(ZKMultiNonlinearFunction, ZKMultiLinearFunction)

 public:
  ZKMultiNonlinearFunction() = default;
  ZKMultiNonlinearFunction(const ZKMultiNonlinearFunction& src) = default;
  ~ZKMultiNonlinearFunction() override = default;
  ZKMultiNonlinearFunction& operator=(const ZKMultiNonlinearFunction& src) {
    ZKMultiLinearFunction::operator=(src);
    return *this;
  }

  double operator()(const double& x) const override;
};
