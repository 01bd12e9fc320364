// Interpolation, special functions, plane and line geometry, tridiagonal solve.
#include "ZKUtils/zkimsl.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include <lapacke.h>

#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFEModelServices.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

namespace {

// This absolute floor serves as slack in the comparisons below and as the limit under which
// squared lengths and projections count as zero, so the divisions behind it never see a zero
// divisor.
constexpr double tiny_value = 2.2250738585072014e-303;
constexpr double relative_floor = 2.220446049250313e-13;

bool same(double a, double b) { return is_equal(a, b, tiny_value, relative_floor); }

// The services are looked up only once a model is current, so a thread without one can use the
// intersection functions with no engine core loaded. A current model without the service throws.
double model_tolerance()
{
    // Without a current model (a thread that builds no model) the segment box is not widened.
    ZKFEModel* model = FE_Model_Ptr.get();
    if (model == nullptr) return 0.0;
    const auto negligible = zk_fe_model_services().get_negligible_absolute_size_error;
    if (negligible == nullptr)
        throw_zk(ZKException, 303, "the model core's services are set (ZKFEModel64 is loaded)");
    return negligible(model, 0.0);
}

// Sums ys[i] times the product of (x - xs[j]) / (xs[i] - xs[j]) over the other points. The
// abscissas must be distinct, or den becomes zero. Through (0,0), (1,1), (2,4) at x = 3 the terms
// are 0, 1*3/-1 = -3 and 4*6/2 = 12, which gives 9.
double lagrange(double x, int n, const double* xs, const double* ys)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        double num = 1.0, den = 1.0;
        for (int j = 0; j < n; ++j)
            if (j != i) {
                num *= x - xs[j];
                den *= xs[i] - xs[j];
            }
        sum += ys[i] * num / den;
    }
    return sum;
}

// The bounds may come in either order, and tol widens the interval at both ends. A NaN in v fails
// the comparisons and counts as outside.
bool within(double v, double a, double b, double tol)
{
    return v + tiny_value >= std::min(a, b) - tol && v - tiny_value <= std::max(a, b) + tol;
}

// w must not overlap u or v, because its first components are written before the inputs are read
// for the last time.
void cross(const double u[3], const double v[3], double w[3])
{
    w[0] = u[1] * v[2] - u[2] * v[1];
    w[1] = u[2] * v[0] - u[0] * v[2];
    w[2] = u[0] * v[1] - u[1] * v[0];
}

// The limit is absolute and applies to each coordinate on its own, not to the distance between the
// points.
bool coincide(const double* a, const double* b, int dim)
{
    for (int k = 0; k < dim; ++k)
        if (std::fabs(a[k] - b[k]) > 1e-10)
            return false;
    return true;
}

} // namespace

// Expects ascending abscissas, since a segment matches only when xs[i] <= x <= xs[i + 1]. The scan
// is linear and the first match wins, so at a repeated abscissa the earlier ordinate is returned.
double interpolate_linear(double x, int n, const double* xs, const double* ys)
{
    for (int i = 0; i + 1 < n; ++i) {
        if (same(x, xs[i]))
            return ys[i];
        if (same(x, xs[i + 1]))
            return ys[i + 1];
        if (xs[i] <= x && x <= xs[i + 1]) {
            // A segment that is almost vertical is not divided by its width. With a width of 1e-12
            // and a rise of 10 the limit is about 2.2e-12, so the left ordinate is returned.
            if (std::fabs(xs[i + 1] - xs[i]) > relative_floor * std::fabs(ys[i + 1] - ys[i]))
                return ys[i] + (x - xs[i]) * (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]);
            return ys[i];
        }
    }
    if (n < 1)
        return 0.0;
    // Reached when no segment holds x, so the result is clamped and not extrapolated: for
    // abscissas 0 and 10, x = 12 gives the last ordinate and x = -3 the first. A single point
    // gives its ordinate for any x.
    return x > xs[0] ? ys[n - 1] : ys[0];
}

double interpolate_lagrange(double x, int n, const double* xs, const double* ys)
{
    return n <= 0 ? 0.0 : lagrange(x, n, xs, ys);
}

// Local cubic Hermite interpolation with averaged secants as end slopes.
double interpolate_piecewise_cubic(double x, int n, const AB_UM<double, double>* xs,
                                   const AB_UM<double, double>* ys)
{
    // X and Y take indexes from 1 to n, and the bisection and secants below count the same way.
    auto X = [&](int k) { return (*xs)[k - 1]; };
    auto Y = [&](int k) { return (*ys)[k - 1]; };
    if (n < 2)
        return n == 1 ? Y(1) : 0.0;
    if (same(x, X(1)))
        return Y(1);
    if (same(x, X(n)))
        return Y(n);
    // Comparing through before() lets the same search serve ascending and descending tables.
    const bool ascending = X(n) > X(1);
    auto before = [&](double a, double b) { return ascending ? a < b : a > b; };

    int i;
    // Outside the table the cubic of the nearest end segment is extended, unlike the clamping of
    // interpolate_linear.
    if (before(x, X(1)))
        i = 1;
    else if (before(X(n), x))
        i = n - 1;
    else {
        // Bisection keeps x between X(lo) and X(hi) and ends with hi = lo + 1, so i stays within 1
        // to n - 1 and secant(i) never reads past the table.
        int lo = 1, hi = n;
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (same(x, X(mid)))
                return Y(mid);
            (before(x, X(mid)) ? hi : lo) = mid;
        }
        i = lo;
    }
    auto secant = [&](int k) { return (Y(k + 1) - Y(k)) / (X(k + 1) - X(k)); };
    const double h = secant(i);
    // An end segment has no neighbour on its outer side and uses its own secant there. With two
    // points both slopes equal h and the curve is the straight line.
    const double slope_left = i == 1 ? h : 0.5 * (h + secant(i - 1));
    const double slope_right = i + 1 < n ? 0.5 * (h + secant(i + 1)) : h;

    const double yi = Y(i), yj = Y(i + 1);
    // s runs from -1 at X(i) to 1 at X(i + 1). Slopes are multiplied by the half width H because
    // the cubic is written in s, not in x.
    const double s = (2.0 * x - X(i) - X(i + 1)) / (X(i + 1) - X(i));
    const double H = 0.5 * (X(i + 1) - X(i));
    const double o = H * slope_left, m = H * slope_right;
    // At s = -1 the terms reduce to yi and at s = 1 to yj. For (0,0), (1,1), (2,4) at x = 0.5 the
    // slopes are 1 and 2, s = 0, o = 0.5 and m = 1, which gives -0.5/4 + 1/2 = 0.375.
    return (2.0 * yi + o - m + s * s * s * (yi + o + m - yj)) / 4.0 + yj / 2.0 + s * s * (m - o) / 4.0 +
           (0.75 * yj - 0.75 * yi - (o + m) / 4.0) * s;
}

// m is the degree, so the first m + 1 points are used. Each dropped point lowers the degree by
// one.
double polynom_approx(int m, double x, double x1, double y1, double x2, double y2,
                      double x3, double y3, double x4, double y4)
{
    double xs[4] = {x1, x2, x3, x4};
    double ys[4] = {y1, y2, y3, y4};
    // Drop the first point while it repeats the abscissa of another point in use, so the
    // polynomial never divides by a zero abscissa difference.
    auto first_repeats = [&] {
        for (int k = 1; k <= m && k < 4; ++k)
            if (same(xs[0], xs[k]))
                return true;
        return false;
    };
    // Each pass shifts the next point to the front and tests it again, so of two equal abscissas
    // the later point stays. With m = 2 and abscissas 1, 1, 3 the result is the line through the
    // second and third points. The bounds on m leave an invalid degree unchanged for the check
    // below.
    while (m > 0 && m <= 3 && first_repeats()) {
        std::copy(xs + 1, xs + 4, xs);
        std::copy(ys + 1, ys + 4, ys);
        xs[3] = ys[3] = 0.0;
        --m;
    }
    if (m == 0)
        return ys[0];
    if (m < 0 || m > 3)
        return 0.0;
    return lagrange(x, m + 1, xs, ys);
}

// A well-known rational approximation with an absolute error of about 1.5e-7. It is fitted for
// non-negative arguments, so it works on |x| and restores the sign at the end. At zero it yields
// about 1e-9, not exactly 0.
double my_erf(double x)
{
    const double t = 1.0 / (1.0 + 0.3275911 * std::fabs(x));
    const double poly =
        t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))));
    const double y = 1.0 - poly * std::exp(-x * x);
    return x >= 0.0 ? y : -y;
}

double my_erfinv(double x)
{
    // A double with all bits set is a NaN, which marks an argument outside the range of erf.
    if (x < -1.0 || x > 1.0)
        return std::bit_cast<double>(~uint64_t{0});
    // Returned exactly, because the refinement below would otherwise carry over the small nonzero
    // value of my_erf(0).
    if (x == 0.0)
        return 0.0;
    const double a = std::fabs(x);
    double r;
    // One rational fit in a * a covers the middle, another in y covers the tails, where the
    // inverse grows steeply. For a = 0.9, y = sqrt(-ln 0.05) is about 1.731 and r about 1.163.
    if (a <= 0.7) {
        const double z = a * a;
        r = (((0.914624893 - 0.140543331 * z) * z - 1.645349621) * z + 0.886226899) * a /
            ((((0.012229801 * z - 0.329097515) * z + 1.442710462) * z - 2.118377725) * z + 1.0);
    } else {
        const double y = std::sqrt(-std::log((1.0 - a) / 2.0));
        r = (((1.641345311 * y + 3.429567803) * y - 1.62490649) * y - 1.970840454) /
            ((1.6370678 * y + 3.5438892) * y + 1.0);
    }
    r = std::copysign(r, x);
    // Newton steps: the derivative of erf is 2/sqrt(pi) * exp(-r * r), and the constant is
    // sqrt(pi)/2. They solve against my_erf, so the result inverts that approximation and shares
    // its error.
    for (int step = 0; step < 2; ++step)
        r -= (my_erf(r) - x) * 0.886226925452758 / std::exp(-r * r);
    return r;
}

// Continued fraction of the upper incomplete gamma function by the forward recurrence.
double my_upper_incomplete_gamma(double s, double x)
{
    // The convergents usually become equal long before this; the bound only keeps a
    // slowly converging fraction from running without end.
    constexpr int max_steps = 100000;
    double a_prev = 0.0, b_prev = 1.0;            // A(-1), B(-1)
    double a = std::pow(x, s) / std::exp(x);      // A(0)
    double b = x - s + 1.0;                       // B(0)
    double denominator = b;
    for (int k = 1; k <= max_steps; ++k) {
        // The partial denominators grow by 2 from x - s + 1, and the partial numerators are -k(k -
        // s).
        denominator += 2.0;
        const double numerator = k == 1 ? s - 1.0 : -k * (k - s);
        const double a_next = denominator * a + numerator * a_prev;
        const double b_next = denominator * b + numerator * b_prev;
        // Equal cross products mean equal convergents, tested without dividing. For s = 1 and x =
        // 2 the first numerator is 0, both products are 16/e^2, and the loop stops at once with a
        // / b = 1/e^2.
        const double p = a_next * b, q = b_next * a;
        // On leaving here a and b still hold the previous pair, so a NaN from the new step does
        // not reach the result.
        if (p == q || std::isnan(p) || std::isnan(q))
            break;
        a_prev = a, b_prev = b;
        a = a_next, b = b_next;
    }
    return a / b;
}

// Half the length of the cross product of the two edge vectors: (3,0,0) and (0,4,0) give w =
// (0,0,12) and area 6. A vector without exactly three components gives 0.
double area_triangle_3D(const AB_UM<double, double>& u, const AB_UM<double, double>& v)
{
    if (u.GetSize() != 3 || v.GetSize() != 3)
        return 0.0;
    const double uu[3] = {u[0], u[1], u[2]}, vv[3] = {v[0], v[1], v[2]};
    double w[3];
    cross(uu, vv, w);
    return 0.5 * std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
}

// (A, B, C) is (P2 - P1) x (P3 - P1), left unnormalised with a length of twice the triangle's
// area, and D makes the equation zero at P1. Points (0,0,2), (1,0,2), (0,1,2) give 0, 0, 1, -2.
// Collinear points give a zero normal, which callers must check.
void calculate_plane_equation_3D(double x1, double y1, double z1, double x2, double y2, double z2,
                                 double x3, double y3, double z3,
                                 double& A, double& B, double& C, double& D)
{
    A = y1 * z2 - y1 * z3 - z1 * y2 + y2 * z3 + z1 * y3 - z2 * y3;
    B = (z3 - z2) * x1 + z1 * x2 - x2 * z3 - z1 * x3 + z2 * x3;
    C = x1 * y2 - x1 * y3 - y1 * x2 + x2 * y3 + y1 * x3 - y2 * x3;
    D = x1 * y3 * z2 - x1 * y2 * z3 + y1 * x2 * z3 - x2 * y3 * z1 - y1 * x3 * z2 + y2 * x3 * z1;
}

int32_t line_2_nodes_line_node_and_normal_intersection(double x1, double y1, double x2, double y2,
                                                       double px, double py, double nx, double ny,
                                                       double& x, double& y, double& t)
{
    const double tol = model_tolerance();
    t = 0.0;
    // m is the segment's direction projected on the normal. It vanishes when the segment runs
    // parallel to the line or has no length, and then no intersection is reported.
    const double m = (x2 - x1) * nx + (y2 - y1) * ny;
    if (std::fabs(m) > tiny_value) {
        // t is 0 at the first node and 1 at the second. The segment (0,0)-(4,0) with p = (1,5) and
        // normal (1,0) gives m = 4, t = 0.25 and the point (1,0).
        t = ((px - x1) * nx + (py - y1) * ny) / m;
        x = x1 + t * (x2 - x1);
        y = y1 + t * (y2 - y1);
        if (within(x, x1, x2, tol) && within(y, y1, y2, tol))
            return 1;
    }
    // A miss zeroes the point but leaves t as computed, so t can lie outside 0 to 1 here. The
    // return value tells a miss from a hit at the origin.
    x = y = 0.0;
    return 0;
}

int32_t line_2_nodes_line_node_and_normal_intersection(double x1, double y1, double x2, double y2,
                                                       double px, double py, double nx, double ny,
                                                       double& x, double& y)
{
    double t;
    return line_2_nodes_line_node_and_normal_intersection(x1, y1, x2, y2, px, py, nx, ny, x, y, t);
}

int32_t line_2_nodes_plane_node_and_normal_intersection(
    double x1, double y1, double z1, double x2, double y2, double z2,
    double qx, double qy, double qz, double nx, double ny, double nz,
    double& x, double& y, double& z, double& t)
{
    const double tol = model_tolerance();
    t = 0.0;
    const double m = (x2 - x1) * nx + (y2 - y1) * ny + (z2 - z1) * nz;
    if (std::fabs(m) > tiny_value) {
        t = ((qx - x1) * nx + (qy - y1) * ny + (qz - z1) * nz) / m;
        x = x1 + t * (x2 - x1);
        y = y1 + t * (y2 - y1);
        z = z1 + t * (z2 - z1);
        // The hit is tested against the segment's box coordinate by coordinate. This suffices
        // because the point already lies on the segment's line.
        if (within(x, x1, x2, tol) && within(y, y1, y2, tol) && within(z, z1, z2, tol))
            return 1;
    }
    x = y = z = 0.0;
    return 0;
}

int32_t line_2_nodes_plane_node_and_normal_intersection(
    double x1, double y1, double z1, double x2, double y2, double z2,
    double qx, double qy, double qz, double nx, double ny, double nz,
    double& x, double& y, double& z)
{
    double t;
    return line_2_nodes_plane_node_and_normal_intersection(x1, y1, z1, x2, y2, z2, qx, qy, qz,
                                                           nx, ny, nz, x, y, z, t);
}

int32_t normal_from_node_to_line_2D(double x1, double y1, double x2, double y2,
                                    double px, double py, double& fx, double& fy)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double d2 = dx * dx + dy * dy;
    if (d2 > tiny_value) {
        // t is not limited to 0 to 1, so the foot may lie beyond the nodes: for (0,0)-(4,0) and p
        // = (6,3), t = 24/16 = 1.5 and the foot is (6,0).
        const double t = ((px - x1) * dx + (py - y1) * dy) / d2;
        fx = x1 + t * dx;
        fy = y1 + t * dy;
        return 1;
    }
    const double p1[2] = {x1, y1}, p2[2] = {x2, y2}, p[2] = {px, py};
    // Without a direction there is no perpendicular, but when all three points coincide their mean
    // is accepted as the foot.
    if (coincide(p1, p2, 2) && coincide(p1, p, 2)) {
        fx = (x1 + x2 + px) / 3.0;
        fy = (y1 + y2 + py) / 3.0;
        return 1;
    }
    fx = fy = 0.0;
    return 0;
}

int32_t normal_from_node_to_plane_3D(const double p1[3], const double p2[3], const double p3[3],
                                     const double q[3], double foot[3])
{
    double A, B, C, D;
    calculate_plane_equation_3D(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2], A, B, C, D);
    const double n2 = A * A + B * B + C * C;
    if (n2 > tiny_value) {
        // Dividing by the squared length lets f * A use the unnormalised normal without a square
        // root. For the plane z = 2 with normal (0,0,1) and q = (5,5,7), f = 5 and the foot is
        // (5,5,2).
        const double f = (A * q[0] + B * q[1] + C * q[2] + D) / n2;
        foot[0] = q[0] - f * A;
        foot[1] = q[1] - f * B;
        foot[2] = q[2] - f * C;
        return 1;
    }
    // A zero normal also arises from distinct collinear points. Those fail below; only four
    // coinciding points succeed.
    if (coincide(p2, p1, 3) && coincide(p3, p1, 3) && coincide(q, p1, 3)) {
        for (int k = 0; k < 3; ++k)
            foot[k] = (p1[k] + p2[k] + p3[k] + q[k]) / 4.0;
        return 1;
    }
    foot[0] = foot[1] = foot[2] = 0.0;
    return 0;
}

// Solves a tridiagonal system with c below, d on and e above the diagonal. The subdiagonal starts
// at c[1]; c[0] is not used. The factorisation overwrites c, d and e, and b is replaced by the
// solution, so a caller that needs the matrix again must keep a copy.
void MY_DLSLTR(const int32_t* n, double* c, double* d, double* e, double* b)
{
    const lapack_int size = *n;
    if (size == 1) {
        b[0] /= d[0];
        return;
    }
    std::vector<lapack_int> pivots(size);
    std::vector<double> du2(std::max<lapack_int>(size - 2, 1));
    // A positive status means an exactly zero pivot. The solve is skipped then, as it would divide
    // by that pivot.
    lapack_int status = LAPACKE_dgttrf(size, c + 1, d, e, du2.data(), pivots.data());
    if (status == 0)
        status = LAPACKE_dgttrs(LAPACK_COL_MAJOR, 'N', size, 1, c + 1, d, e, du2.data(), pivots.data(), b, size);
    if (status != 0)
        throw_zk(ZKException, 303, "0");
}
