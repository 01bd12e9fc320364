// ZKArcLength: copying, the archive with its schema gates and the constraint variants.
#include "ZKStep/ZKArcLength.h"

#include <cmath>

#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

// Holds the settings and running state of an arc-length control, and computes the load increment
// that keeps a step at its prescribed length. delta_lambda picks one of four constraint equations
// by the option bits, and initiate_delta_lambda gives a factor from the last iteration count. The
// solvers change no members and report failure through a message and a special return value, so
// callers have to compare the result with failed_value. Copying and archiving each list the fields
// one by one, so a new field has to be entered in both.
ZK_IMPLEMENT_OBJECT(ZKArcLength, ZKObject, 11)

namespace {

// Magnitudes up to T count as zero for divisors and the discriminant. It lies far below ordinary
// values, so only a practically exact zero is caught.
constexpr double T = 2.2250738585072014e-303;
// The double precision epsilon, a much coarser limit than T, used for the linear coefficient
// alone.
constexpr double E = 2.220446049250313e-16;

// Returning the marker lets a solver issue its message and leave in one statement.
double warn(int number) {
  zk_issue_message("ZKFEModel", number, zkreal_to_zkstring(ZKArcLength::failed_value, 0, 0));
  return ZKArcLength::failed_value;
}

// A field stored from schema `from` on; older archives give the default.
template <class V>
void gated(CArchive& ar, int n, int from, V& field, const V& fallback) {
  if (ar.IsStoring()) {
    ar << field;
    return;
  }
  // A field newer than the archive takes nothing from the stream, so the fields after it still
  // line up.
  if (n >= from)
    ar >> field;
  else
    field = fallback;
}

}  // namespace

// Reuses the assignment, so the list of fields exists only once.
ZKArcLength::ZKArcLength(const ZKArcLength& src) : ZKObject(src) { *this = src; }

// Also copies the equations and weights of the processed dofs, which Serialize does not store.
ZKArcLength& ZKArcLength::operator=(const ZKArcLength& src) {
  if (&src == this) return *this;
  options = src.options;
  rel_step_length_once = src.rel_step_length_once;
  rel_step_length = src.rel_step_length;
  rel_ref_step_length_once = src.rel_ref_step_length_once;
  rel_ref_step_length = src.rel_ref_step_length;
  displacement_factor = src.displacement_factor;
  load_displacement_ratio = src.load_displacement_ratio;
  reference_number_of_iterations = src.reference_number_of_iterations;
  line_search_tolerance = src.line_search_tolerance;
  minimum_eta = src.minimum_eta;
  maximum_eta = src.maximum_eta;
  processed_dof_intervals = src.processed_dof_intervals;
  processed_dof_coeffs = src.processed_dof_coeffs;
  processed_dof_equations = src.processed_dof_equations;
  processed_dof_weights = src.processed_dof_weights;
  dlambda_max = src.dlambda_max;
  dlambda_min = src.dlambda_min;
  min_step_length = src.min_step_length;
  max_step_length = src.max_step_length;
  min_rel_step_length = src.min_rel_step_length;
  max_rel_step_length = src.max_rel_step_length;
  min_rel_ref_step_length = src.min_rel_ref_step_length;
  max_rel_ref_step_length = src.max_rel_ref_step_length;
  step_length = src.step_length;
  step_length_once = src.step_length_once;
  processed_nodes_selection = src.processed_nodes_selection;
  processed_dofs_selection = src.processed_dofs_selection;
  processed_coeffs_selection = src.processed_coeffs_selection;
  last_iteration_count = src.last_iteration_count;
  load_scale = src.load_scale;
  reference_tangent_norm = src.reference_tangent_norm;
  current_step_length = src.current_step_length;
  reference_step_length = src.reference_step_length;
  step_lambda_incr = src.step_lambda_incr;
  iter_lambda_incr = src.iter_lambda_incr;
  line_search_iteration_limit = src.line_search_iteration_limit;
  return *this;
}

void ZKArcLength::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  // Must equal the schema in the class record above. When loading it is replaced by the version
  // found in the archive, and every gate below depends on it.
  int n = 11;
  if (!ar.IsStoring()) {
    n = ZKObject::get_archive_version_id(GetThisClass());
    if (n <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  }
  const double unset = -1.0;
  // The order of these calls is the archive layout and is not sorted by schema, so calls must not
  // be rearranged. From a schema 8 archive, rel_step_length and both rel_ref_step_length fields
  // become -1 without reading, and dlambda_max is the next value taken.
  gated(ar, n, 1, options, 0);
  gated(ar, n, 1, rel_step_length_once, unset);
  gated(ar, n, 9, rel_step_length, unset);
  gated(ar, n, 10, rel_ref_step_length_once, unset);
  gated(ar, n, 10, rel_ref_step_length, unset);
  gated(ar, n, 2, dlambda_max, unset);
  gated(ar, n, 2, dlambda_min, unset);
  gated(ar, n, 6, max_rel_ref_step_length, unset);
  gated(ar, n, 6, min_rel_ref_step_length, unset);
  gated(ar, n, 1, displacement_factor, 1.0);
  gated(ar, n, 1, load_displacement_ratio, 0.2);
  gated(ar, n, 1, reference_number_of_iterations, 5);
  gated(ar, n, 1, line_search_tolerance, 0.8);
  gated(ar, n, 1, minimum_eta, 0.1);
  gated(ar, n, 1, maximum_eta, 10.0);
  gated(ar, n, 1, step_lambda_incr, 0.0);
  gated(ar, n, 1, iter_lambda_incr, 1.0);
  gated(ar, n, 1, line_search_iteration_limit, 3);
  gated(ar, n, 1, last_iteration_count, 5);
  gated(ar, n, 1, load_scale, unset);
  gated(ar, n, 1, reference_tangent_norm, unset);
  gated(ar, n, 1, step_length, unset);
  gated(ar, n, 8, step_length_once, unset);
  gated(ar, n, 3, min_step_length, unset);
  gated(ar, n, 3, max_step_length, unset);
  gated(ar, n, 5, min_rel_step_length, unset);
  gated(ar, n, 5, max_rel_step_length, unset);
  gated(ar, n, 4, current_step_length, unset);
  gated(ar, n, 7, reference_step_length, unset);
  gated(ar, n, 11, processed_nodes_selection, CString());
  gated(ar, n, 11, processed_dofs_selection, CString());
  gated(ar, n, 11, processed_coeffs_selection, CString());
  // Not gated: both lists are expected in archives of every accepted schema.
  processed_dof_intervals.Serialize(ar);
  processed_dof_coeffs.Serialize(ar);
}

// Any variant bits other than the three named ones lead to crisfield. The increments g and g0
// enter the solvers only through their difference.
double ZKArcLength::delta_lambda(double c, double s, double uu, double uq, double ur, double qq, double rq, double rr,
                                 double g, double g0, double L) {
  switch (options & ZK_ARC_LENGTH_VARIANT_BITS) {
    case ZK_ARC_LENGTH_NORMAL_UPDATE: return normal_update(c, s, uq, ur, g, g0);
    case ZK_ARC_LENGTH_CONSISTENTLY_LINEARISED: return consistently_linearised(c, s, uu, uq, ur, g, g0, L);
    case ZK_ARC_LENGTH_EXPLICIT_ORTHOGONAL: return explicit_orthogonal(c, s, uu, uq, ur, qq, rq, rr, g, g0, L);
    default: return crisfield(c, s, uu, uq, ur, qq, rq, rr, g, g0, L);
  }
}

// |dU + s dr + x s dq|^2 + c (d + x)^2 = L^2 solved for x.
double ZKArcLength::crisfield(double c, double s, double uu, double uq, double ur, double qq, double rq, double rr,
                              double g, double g0, double L) {
  const double d = g - g0;
  // Coefficients of a1 x² + a2 x + a3 = 0 from expanding the squares, the two-letter arguments
  // being dot products such as uq = dU·dq. With c = 0, d = 0, s = uu = uq = qq = 1, the others 0
  // and L = 2, they are 1, 2 and -3, with roots 1 and -3.
  const double a1 = s * s * qq + c;
  const double a2 = 2.0 * s * s * rq + 2.0 * s * uq + 2.0 * c * d;
  const double a3 = 2.0 * s * ur + s * s * rr + c * d * d + uu - L * L;
  // Without a quadratic term the equation is linear; when a2 vanishes as well, no x can be
  // determined.
  if (std::fabs(a1) <= T) {
    if (std::fabs(a2) > E) return -a3 / a2;
    return warn(708);
  }
  const double D = a2 * a2 - 4.0 * a1 * a3;
  // Tested before the sign, so a discriminant that rounding pushed just below zero still gives the
  // double root.
  if (std::fabs(D) <= T) return -0.5 * a2 / a1;
  // No real root: the constraint cannot be met for any load increment along this direction.
  if (D < 0.0) return warn(707);
  const double x1 = (-a2 + std::sqrt(D)) / (2.0 * a1);
  const double x2 = (-a2 - std::sqrt(D)) / (2.0 * a1);
  // The root whose new increment points most along the old one; ties go to x1.
  const double c1 = (x1 * uq + ur) * s + x1 * c * d;
  // Both measures leave out uu + c d², which is the same for either root. In the example above
  // they are 1 and -3, so x1 = 1 is returned.
  const double c2 = (x2 * uq + ur) * s + x2 * c * d;
  return c1 >= c2 ? x1 : x2;
}

// Makes the correction orthogonal to the old increment: s ur + x (s uq + c d) = 0. L plays no
// part, so length errors are not corrected here.
double ZKArcLength::normal_update(double c, double s, double uq, double ur, double g, double g0) {
  const double d = g - g0;
  const double D = c * d + s * uq;
  if (std::fabs(D) > T) return -(s * ur) / D;
  return warn(709);
}

// Same orthogonal form, with l (L - l) on the right-hand side, the first-order part of (L² - l²) /
// 2. When the present length l already equals L, the result is that of normal_update.
double ZKArcLength::consistently_linearised(double c, double s, double uu, double uq, double ur, double g, double g0,
                                            double L) {
  const double d = g - g0;
  const double l = std::sqrt(uu + c * d * d);
  const double D = s * uq + c * d;
  if (std::fabs(D) > T) return (l * (L - l) - s * ur) / D;
  return warn(709);
}

double ZKArcLength::explicit_orthogonal(double c, double s, double uu, double uq, double ur, double qq, double rq,
                                        double rr, double g, double g0, double L) {
  const double d = g - g0;
  const double x0 = normal_update(c, s, uq, ur, g, g0);
  // Length the increment would have after the normal update x0. The result then rescales towards
  // L, and for l = L the first term disappears and x0 itself remains.
  const double l = std::sqrt(c * (d + x0) * (d + x0) + 2.0 * s * uq * x0 + s * s * (rr + 2.0 * x0 * rq + x0 * x0 * qq) +
                             2.0 * s * ur + uu);
  const double D = s * uq + c * d;
  if (std::fabs(D) > T) return ((L - l) * (uu + c * d * d) / l - s * ur) / D;
  return warn(709);
}

double ZKArcLength::initiate_delta_lambda() {
  // Taken as doubles so that the quotients below are not cut to integers.
  const double N = reference_number_of_iterations, n = last_iteration_count;
  if (last_iteration_count == reference_number_of_iterations) return 1.0;
  // With a reference of 5 and 20 iterations used, the factors are 0.5, about 0.71 and 2: the
  // conservative kinds shrink after a slow step, while the progressive one grows.
  switch (options & ZK_ARC_LENGTH_VARIATION_BITS) {
    case ZK_ARC_LENGTH_VARIABLE_CONSERVATIVE_1_2: return std::sqrt(N / n);
    case ZK_ARC_LENGTH_VARIABLE_CONSERVATIVE_1_4: return std::pow(N / n, 0.25);
    case ZK_ARC_LENGTH_VARIABLE_PROGRESSIVE: return std::sqrt(n / N);
    default: return 1.0;
  }
}
