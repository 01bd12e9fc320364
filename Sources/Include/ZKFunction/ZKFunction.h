// ZKFunction: a real function y = f(x) of one real variable, defined by the FUNCTION
// command and kept in the model's functions container under its own smart id. Other
// objects hold a SId<int,int,ZKFunction> and evaluate the function through the virtual
// operator(). The base evaluates to 0; its derivative, integral and root solvers work
// for every derived class through operator().
//
// Registered name "ZKFunction", schema 2. The base is also the model's placeholder for a
// function id that is referred to before any FUNCTION command defines it. Its own smart
// id is its first member.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;

// Sub-keywords of the FUNCTION reader, in index order; an output kind code is the index
// of its keyword.
inline constexpr const char* ZK_FUNCTION_KEYWORDS[] = {
    "ID",
    "NAME",
    "TYPE",
    "OUTPUT_X",
    "OUTPUT_Y",
    "OUTPUT_INTEGRATE_Y",
    "OUTPUT_DERIVATE_Y",
    "OUTPUT_NONE",
    "OUTPUT_MIN_X",
    "OUTPUT_MAX_X",
    "OUTPUT_INCR_X",
    "OUTPUT_SUFFIX",
    "OUTPUT_FFT_Y",
    "OUTPUT_FFT_ERR_Y",
    "OUTPUT_FFT_SPECT_A",
    "OUTPUT_FFT_SPECT_T",
    "OUTPUT_FFT_SPECT_O",
    "OUTPUT_FILTERED_FFT_Y",
    "OUTPUT_FILTERED_FFT_ERR_Y",
    "OUTPUT_FILTERED_FFT_SPECT_A",
    "OUTPUT_FILTERED_FFT_SPECT_T",
    "OUTPUT_FILTERED_FFT_SPECT_O",
    "OUTPUT_SIEVED_X",
    "OUTPUT_SIEVED_Y"};
inline constexpr int ZK_NUM_FUNCTION_KEYWORDS = sizeof(ZK_FUNCTION_KEYWORDS) / sizeof(ZK_FUNCTION_KEYWORDS[0]);

// Output kinds written by the base (the FFT, spectrum and sieve kinds are the
// multi-linear functions').
enum ZKFunctionOutputKind {
  ZK_FNC_OUTPUT_X = 3,
  ZK_FNC_OUTPUT_Y = 4,
  ZK_FNC_OUTPUT_INTEGRATE_Y = 5,
  ZK_FNC_OUTPUT_DERIVATE_Y = 6,
  ZK_FNC_OUTPUT_NONE = 7,
};

// Uniform sampling takes at most this many points: a larger count (the default bounds
// of +-1e20 with any step, or a step too small to move x) would never end.
inline constexpr double ZK_FUNCTION_MAX_OUTPUT_SAMPLES = 1e6;

// Where the function outputs go: the value array (1-based) of the output item of the
// given name at "OUTPUT_DATA" in the calling thread's current model, made and
// registered when missing; null when no item can be had (no current model). The
// output register defines it.
AB_UM<double, double>* zk_function_output_values(const CString& name);

class ZKFunction : public ZKObject {
  ZK_DECLARE_OBJECT(ZKFunction, ZKObject)

 public:
  SId<int, int, ZKFunction> id;  // own smart id: input id and slot in the model's container
  CString name;
  double relative_step = 0.001;      // relative step of the base derivative
  int32_t integration_points = 100;  // sample points of the base integral

  ZKFunction() = default;
  ZKFunction(const ZKFunction& src);
  ~ZKFunction() override = default;
  ZKFunction& operator=(const ZKFunction& src);

  void Serialize(CArchive& ar) override;

  // ---- own slots, in this order ----
  // The common sub-keywords of FUNCTION; the number of keywords read (TYPE ends the
  // reading and is not counted).
  virtual int read(double& output_min_x, double& output_max_x, double& output_incr_x, int& output_uniform,
                   AB_UM<unsigned, unsigned>* output_kinds, CString* output_suffix);
  virtual void write() const;
  virtual double operator()(const double& x) const;
  virtual double df_dx(const double& x) const;
  virtual double integ_f(const double& a, const double& b, int rule) const;
  virtual void set_point(unsigned i, const double& x, const double& y);
  virtual void get_data_access(ZKIdsMapUM<double, double>*& xs, AB_UM<double, double>*& ys, int& n);
  virtual void get_data_access(double*& xs, double*& ys, int& n);
  virtual void get_data_range(double& x_first, double& x_last, double& y_first, double& y_last, int& n) const;
  virtual void fourier_coeffs(int n);
  virtual void outputs(double output_min_x, double output_max_x, double output_incr_x, int output_uniform,
                       AB_UM<unsigned, unsigned>* output_kinds, CString* output_suffix);
  virtual void delete_contents();

  // x between x_a and x_b with |f(x) - target| <= tolerance; the last estimate after
  // max_iterations iterations (at least one).
  double bisection_root_solver(double x_a, double x_b, double target, double tolerance, int max_iterations) const;
  double bisection_secant_root_solver(double x_a, double x_b, double target, double tolerance,
                                      int max_iterations) const;
  double intersection_root_solver(double x_a, double x_b, double target, double tolerance,
                                  int max_iterations) const;

  // "function id: %1, name: %2" (message 313 of "ZKFEModel").
  CString label(ZKFEModel* model) const;

  // Whether uniform sampling from min_x by incr_x up to max_x ends within
  // ZK_FUNCTION_MAX_OUTPUT_SAMPLES points.
  static bool is_bounded_sampling(double min_x, double max_x, double incr_x);
};

inline SId<int, int, ZKFunction>& zk_own_smart_id(ZKFunction& f) { return f.id; }
