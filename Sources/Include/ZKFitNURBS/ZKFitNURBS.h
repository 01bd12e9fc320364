// Fitting of the mesher's NURBS curves and surfaces to sample points: the control point
// coordinates, weights and knots (any combination) are the unknowns of a bounded
// nonlinear least-squares problem whose residuals are the coordinate differences between
// the samples and the curve (surface) points at their parameters. A fit that does not
// reduce the residual is undone.
#pragma once

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"

struct vmesh_curve_rec;
struct vmesh_surface_rec;

typedef AB_UM<double, double> ZKFitPoint;  // x, y, z (or u, v for surface parameters)
typedef AO_UM<ZKFitPoint, ZKFitPoint&> ZKFitPoints;

// Residual function in the solver's callback form: f[0..m) at x[0..n).
typedef void (*zk_fit_residual_fn)(int* m, int* n, double* x, double* f, void* data);

class ZKFitNURBS {
 public:
  struct ExtraParams {
    enum FitFlags { FIT_CTRL_POINTS = 1, FIT_WEIGHTS = 2, FIT_KNOTS = 4, FIT_AGGRESSIVE = 8 };
  };
  // The solver's limits; the defaults are those every fit uses.
  struct SolverSettings {
    double tolerances[6] = {1e-5, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5};
    int iteration_limit = 1000;
    int trial_step_limit = 100;
    double initial_step_bound = 100.0;
    double jacobian_step = 1e-4;
  };
  // What one solve reports (the solver's figures as its summary line gives them).
  struct SolveReport {
    int iterations = 0;
    int stop_criterion = 0;  // 1 iteration limit, 2 trust region, 3 residual, 4 gradient, 5 step, 6 reduction
    double r_before = 0.0, r_after = 0.0;  // residual norms
    double error_before = -1.0, error_after = -1.0;  // mean absolute residuals
  };
  virtual ~ZKFitNURBS() = default;

  // The bounded trust-region solve of x (n) for m residuals: 1 when the residual norm
  // fell. The solver's summary line goes to the process's standard output.
  static int solve(int n, int m, double* x, const double* lower, const double* upper, zk_fit_residual_fn f,
                   void* data, const SolverSettings& settings, SolveReport& report);
  // Bounds of the unknown vector: coordinates within 0.3 of the starting range beyond its
  // ends, weights in [-10, 10], knots in [0, 1].
  static void set_bounds(int n, const double* x, int coords, int weights, double* lower, double* upper);
};

class ZKFitCurveNURBS : public ZKFitNURBS {
 public:
  static int fit_curve_NURBS(int curve_id, ZKFitPoints& samples, AB_UM<double, double>& params, int flags);
  static int fit_curve_NURBS(vmesh_curve_rec* curve, ZKFitPoints& samples, AB_UM<double, double>& params, int flags,
                             double& error_before, double& error_after, const SolverSettings& settings = {});
  // Data outside the mesher model: control points (x y z each), weights and knots are
  // updated after a successful fit.
  static int fit_curve_NURBS(int degree, AB_UM<double, double>& ctrl_points, AB_UM<double, double>& weights,
                             AB_UM<double, double>& knots, const AB_UM<double, double>& sample_coords, int flags,
                             double& error_before, double& error_after, const SolverSettings& settings = {});
  // Generic entry: n is the length of x on entry and the unknown count on return.
  static int fit_curve_NURBS(double* x, int& n, zk_fit_residual_fn f, int samples, int ctrl_count, int knot_count,
                             int flags, void* data = nullptr, const SolverSettings& settings = {});

  static void calculate_u_knots(vmesh_curve_rec* curve, ZKFitPoints& samples, AB_UM<double, double>& params);
  static void calculate_fit_error(int* m, int* n, double* x, double* f, void* data);
  static int unknown_count(int ctrl_count, int knot_count, int flags);
  static void get_x(const vmesh_curve_rec* curve, double* x, int n, int flags);
  static void set_x(vmesh_curve_rec* curve, const double* x, int n, int flags);
  static void get_control_points(const vmesh_curve_rec* curve, double* values, int count);
  static void set_control_points(vmesh_curve_rec* curve, const double* values, int count);
  static void get_weights(const vmesh_curve_rec* curve, double* values, int count);
  static void set_weights(vmesh_curve_rec* curve, const double* values, int count);
  static void get_knots(const vmesh_curve_rec* curve, double* values, int count);
  static void set_knots(vmesh_curve_rec* curve, const double* values, int count);
};

class ZKFitSurfaceNURBS : public ZKFitNURBS {
 public:
  // params: one (u, v) pair per sample, NaN for a free entry.
  static int fit_surface_NURBS(int surface_id, ZKFitPoints& samples, ZKFitPoints& params, int flags,
                               const SolverSettings& settings = {});
  static int fit_surface_NURBS(double* x, int& n, zk_fit_residual_fn f, int samples, int cu, int cv, int ku, int kv,
                               int flags, void* data = nullptr, const SolverSettings& settings = {});

  static void calculate_u_knots(vmesh_surface_rec* surface, ZKFitPoints& samples, ZKFitPoints& params);
  static void calculate_fit_error(int* m, int* n, double* x, double* f, void* data);
  static int unknown_count(int cu, int cv, int ku, int kv, int flags);
  static void get_x(const vmesh_surface_rec* surface, double* x, int n, int flags);
  static void set_x(vmesh_surface_rec* surface, const double* x, int n, int flags);
};
