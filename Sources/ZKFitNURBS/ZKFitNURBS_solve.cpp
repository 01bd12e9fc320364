// The bounded trust-region least-squares solve of the fits, on Ceres Solver: one
// parameter block of the n unknowns with its bounds, the caller's residual function
// differentiated numerically (central differences with the Jacobian step).
#include <ceres/ceres.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "ZKFitNURBS/ZKFitNURBS.h"

namespace {

// Adapter through which Ceres calls the caller's residual function, many times per iteration
// because derivatives come from shifted copies of the unknowns. f takes non-const pointers, so it
// gets copies of x, m and n. A residual that is not finite makes the call return false, and Ceres
// then treats that evaluation as failed instead of using the value.
struct Residuals {
  zk_fit_residual_fn f;
  void* data;
  int n, m;
  bool operator()(double const* const* parameters, double* residuals) const {
    std::vector<double> x(parameters[0], parameters[0] + n);
    int mm = m, nn = n;
    f(&mm, &nn, x.data(), residuals, data);
    for (int i = 0; i < m; ++i)
      if (!std::isfinite(residuals[i])) return false;
    return true;
  }
};

// Used for the reported errors, while norm decides success: residuals 3, -4, 0 and 1 give 8 / 4 =
// 2.
double mean_abs(const std::vector<double>& r) {
  double s = 0.0;
  for (double v : r) s += std::fabs(v);
  return r.empty() ? 0.0 : s / static_cast<double>(r.size());
}

double norm(const std::vector<double>& r) {
  double s = 0.0;
  for (double v : r) s += v * v;
  return std::sqrt(s);
}

// The stop criterion by the solver's reason for ending.
int stop_criterion(const ceres::Solver::Summary& s, double r_after, double tolerance) {
  // The order of tests sets priority: running out of iterations wins even over a small residual,
  // and a small residual wins over the message. The later cases match Ceres's message wording, so
  // a changed wording would fall through to 6.
  if (s.termination_type == ceres::NO_CONVERGENCE) return 1;
  if (r_after < tolerance) return 3;
  const std::string& msg = s.message;
  if (msg.find("Gradient tolerance") != std::string::npos) return 4;
  if (msg.find("Parameter tolerance") != std::string::npos) return 5;
  if (msg.find("trust region radius") != std::string::npos) return 2;
  return 6;
}

}  // namespace

// Relies on the layout of get_x: coordinates, weights, knots. The coordinate range comes from the
// extremes of all of x, widened by 30 percent on both sides. For x = {2, 6, 4, 1} with coords 3
// and weights 1, d is 1.5, so coordinates may move in [-0.5, 7.5] and the weight in [-10, 10].
void ZKFitNURBS::set_bounds(int n, const double* x, int coords, int weights, double* lower, double* upper) {
  if (n <= 0) return;
  const double lo = *std::min_element(x, x + n), hi = *std::max_element(x, x + n);
  const double d = 0.3 * (hi - lo);
  for (int i = 0; i < n; ++i) {
    if (i < coords) {
      lower[i] = lo - d, upper[i] = hi + d;
    } else if (i < coords + weights) {
      lower[i] = -10.0, upper[i] = 10.0;
    } else {
      lower[i] = 0.0, upper[i] = 1.0;
    }
  }
}

// Returns 1 when the residual norm dropped, else 0. x receives the final point in both cases, so
// callers keep their own copy to revert to.
int ZKFitNURBS::solve(int n, int m, double* x, const double* lower, const double* upper, zk_fit_residual_fn f,
                      void* data, const SolverSettings& settings, SolveReport& report) {
  report = SolveReport();
  std::vector<double> r(static_cast<size_t>(m), 0.0);
  std::vector<double> start(x, x + n);
  f(&m, &n, start.data(), r.data(), data);
  report.error_before = mean_abs(r);
  report.r_before = norm(r);

  // Ceres keeps the unknowns inside the bounds; a start outside them is moved in.
  std::vector<double> p(x, x + n);
  for (int i = 0; i < n; ++i) p[i] = std::clamp(p[i], lower[i], upper[i]);

  ceres::NumericDiffOptions diff;
  diff.relative_step_size = settings.jacobian_step;
  // The cost function owns the Residuals object and the problem owns the cost function, so neither
  // is deleted here. Both block sizes must be set before the cost is added to the problem.
  auto* cost = new ceres::DynamicNumericDiffCostFunction<Residuals, ceres::CENTRAL>(new Residuals{f, data, n, m},
                                                                                     ceres::TAKE_OWNERSHIP, diff);
  cost->AddParameterBlock(n);
  cost->SetNumResiduals(m);
  ceres::Problem problem;
  problem.AddResidualBlock(cost, nullptr, p.data());
  // Bounds can be set only once AddResidualBlock has made p known to the problem.
  for (int i = 0; i < n; ++i) {
    problem.SetParameterLowerBound(p.data(), i, lower[i]);
    problem.SetParameterUpperBound(p.data(), i, upper[i]);
  }
  ceres::Solver::Options options;
  options.minimizer_type = ceres::TRUST_REGION;
  options.trust_region_strategy_type = ceres::LEVENBERG_MARQUARDT;
  options.linear_solver_type = ceres::DENSE_QR;
  options.max_num_iterations = settings.iteration_limit;
  options.max_num_consecutive_invalid_steps = settings.trial_step_limit;
  options.initial_trust_region_radius = settings.initial_step_bound;
  options.function_tolerance = settings.tolerances[5];
  options.gradient_tolerance = settings.tolerances[3];
  options.parameter_tolerance = settings.tolerances[4];
  options.min_trust_region_radius = settings.tolerances[0];
  options.num_threads = 1;  // the residuals write into the mesher's records
  options.logging_type = ceres::SILENT;
  options.minimizer_progress_to_stdout = false;
  ceres::Solver::Summary summary;
  // The last call to f during the solve may have been for a shifted or rejected point, so the
  // residuals are evaluated once more at p afterwards.
  ceres::Solve(options, &problem, &summary);

  // The residuals at the solver's last point (they also leave it in the caller's record).
  f(&m, &n, p.data(), r.data(), data);
  report.error_after = mean_abs(r);
  report.r_after = norm(r);
  // The summary also lists the starting evaluation, so 5 entries mean 4 iterations.
  report.iterations = static_cast<int>(summary.iterations.size() > 0 ? summary.iterations.size() - 1 : 0);
  report.stop_criterion = stop_criterion(summary, report.r_after, settings.tolerances[2]);
  std::copy(p.begin(), p.end(), x);
  std::cout << "\nNum. iters: " << report.iterations << ", r before: " << report.r_before
            << ", r after: " << report.r_after << ", stop criterion: " << report.stop_criterion << std::flush;
  // The drop must be strict: an equal norm counts as failure, and so does a NaN, since the
  // comparison is then false.
  return std::fabs(report.r_before) > std::fabs(report.r_after) ? 1 : 0;
}
