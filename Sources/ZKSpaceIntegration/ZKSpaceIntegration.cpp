// Integration rules: point tables, product rules and the fill of the scratch objects.
// The decimal constants are those of the rules at the precision the engine has always
// used; changing a digit changes every element result.

#include "ZKSpaceIntegration/ZKSpaceIntegration.h"

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"

namespace {

// Callers pass their own __LINE__, so the exception carries the line of the check that refused the
// rule, not a line in here. Since this never returns, the checks need no return after it, and the
// code behind them can rely on a valid count.
[[noreturn]] void unsupported_rule(int line) {
  throw zk_make_exception<ZKException>(line, "Sources/ZKSpaceIntegration/ZKSpaceIntegration", __TIMESTAMP__,
                                       "ZKUtils_MFC", 303, "0");
}

// ---- one-dimensional rules, from the largest coordinate to the smallest ----

const double gauss_x[6][6] = {
    {0.0},
    {0.577350269189626, -0.577350269189626},
    {0.774596669241483, 0.0, -0.774596669241483},
    {0.861136311594053, 0.339981043584856, -0.339981043584856, -0.861136311594053},
    {0.906179845938664, 0.538469310105683, 0.0, -0.538469310105683, -0.906179845938664},
    {0.932469514203152, 0.661209386466265, 0.238619186083197, -0.238619186083197, -0.661209386466265,
     -0.932469514203152}};
// Entry i of row n - 1 belongs to the point at the same place in gauss_x, so the two tables must
// keep the same order. Each row sums to 2, the length of [-1, 1]; three points give 0.5556 +
// 0.8889 + 0.5556. Unlisted trailing entries are zero and are not read.
const double gauss_w[6][6] = {
    {2.0},
    {1.0, 1.0},
    {0.555555555555556, 0.888888888888889, 0.555555555555556},
    {0.347854845137454, 0.652145154862546, 0.652145154862546, 0.347854845137454},
    {0.236926885056189, 0.478628670499366, 0.568888888888889, 0.478628670499366, 0.236926885056189},
    {0.17132449237917, 0.360761573048139, 0.467913934572691, 0.467913934572691, 0.360761573048139,
     0.17132449237917}};

// Closed Newton-Cotes weights of n = 2..7 points (numerator over denominator).
const double newton_cotes_numerator[6][7] = {{1, 1},
                                             {1, 4, 1},
                                             {1, 3, 3, 1},
                                             {7, 32, 12, 32, 7},
                                             {19, 75, 50, 50, 75, 19},
                                             {41, 216, 27, 272, 27, 216, 41}};
// One denominator per row, chosen so that the weights again sum to 2: for five points (7 + 32 + 12
// + 32 + 7) / 45 = 90 / 45.
const double newton_cotes_denominator[6] = {1, 3, 4, 45, 144, 420};

// The bounds are the row counts of the tables. gauss_1d and newton_cotes_1d index with n
// unchecked, so one of these tests has to come first.
bool gauss_1d_supported(int n) { return n >= 1 && n <= 6; }
// One point is refused because the spacing divides by n - 1 and the tables start at two points.
bool newton_cotes_1d_supported(int n) { return n >= 2 && n <= 7; }

void gauss_1d(int n, double* x, double* w) {
  for (int i = 0; i < n; ++i) {
    x[i] = gauss_x[n - 1][i];
    w[i] = gauss_w[n - 1][i];
  }
}

void newton_cotes_1d(int n, double* x, double* w) {
  for (int i = 0; i < n; ++i) {
    // Equally spaced points with both ends included: n = 4 gives 1, 1/3, -1/3, -1. The literal 2.0
    // keeps the division in floating point.
    x[i] = 1.0 - 2.0 * i / (n - 1);
    w[i] = newton_cotes_numerator[n - 2][i] / newton_cotes_denominator[n - 2];
  }
}

// ---- rules on the unit triangle and tetrahedron: rows of (coordinates..., weight) ----

struct PointTable {
  // Doubles as the success flag: zero means no rule was found and rows is null. The rows belong to
  // the constant tables, so nothing is freed.
  int n;
  const double (*rows)[4];  // r, s, t, weight (t unused on the triangle)
};

namespace gauss_triangle {
constexpr double c1 = 0.3333333333333, s3 = 0.1666666666667, l3 = 0.6666666666667;
// Three points of weight wa7, three of wb7 and the centroid add up to 0.5, the area of the unit
// triangle.
constexpr double a7 = 0.1012865073235, A7 = 0.7974269853531, b7 = 0.4701420641051, B7 = 0.0597158717898,
                 c7 = 0.3333333333333, wa7 = 0.0629695902724, wb7 = 0.06619707639425, wc7 = 0.11250000000005;
// p13, q13 and t13 sum to 1, and the six wp13 rows are their ordered pairs. The centroid weight is
// negative, yet the total is still 0.5, so code using these weights must not assume they are
// positive.
constexpr double a13 = 0.0651301029022, A13 = 0.8697397941956, p13 = 0.3128654960049, q13 = 0.0486903154253,
                 t13 = 0.6384441885698, b13 = 0.260345966079, B13 = 0.4793080678419, c13 = 0.333333333333,
                 wa13 = 0.0266736178044, wp13 = 0.03855688044515, wb13 = 0.0878076287166,
                 wc13 = -0.0747850222339;
const double n1[1][4] = {{c1, c1, 0, 0.5}};
const double n3[3][4] = {{s3, s3, 0, 0.16666666666665}, {l3, s3, 0, 0.16666666666665}, {s3, l3, 0, 0.1666666666667}};
const double n7[7][4] = {{a7, a7, 0, wa7}, {A7, a7, 0, wa7}, {a7, A7, 0, wa7}, {b7, B7, 0, wb7},
                         {b7, b7, 0, wb7}, {B7, b7, 0, wb7}, {c7, c7, 0, wc7}};
const double n13[13][4] = {{a13, a13, 0, wa13}, {A13, a13, 0, wa13}, {a13, A13, 0, wa13}, {p13, q13, 0, wp13},
                           {t13, p13, 0, wp13}, {q13, t13, 0, wp13}, {t13, q13, 0, wp13}, {p13, t13, 0, wp13},
                           {q13, p13, 0, wp13}, {b13, b13, 0, wb13}, {B13, b13, 0, wb13}, {b13, B13, 0, wb13},
                           {c13, c13, 0, wc13}};
}  // namespace gauss_triangle

namespace hammer_triangle {
constexpr double b = 0.4701420641, B = 0.0597158717, a = 0.1012865073, A = 0.7974269853;
const double n1[1][4] = {{0.3333333333333, 0.3333333333333, 0, 0.5}};
const double n3[3][4] = {{0, 0.5, 0, 1.0 / 6}, {0.5, 0.5, 0, 1.0 / 6}, {0.5, 0, 0, 1.0 / 6}};
// The centroid weight is negative here too: -0.28125 + 3 * 25/96 = 0.5.
const double n4[4][4] = {
    {1.0 / 3, 1.0 / 3, 0, -0.28125}, {0.2, 0.6, 0, 25.0 / 96}, {0.2, 0.2, 0, 25.0 / 96}, {0.6, 0.2, 0, 25.0 / 96}};
// The same seven points as in gauss_triangle::n7, but with fewer digits and in another order, so
// point numbers of the two families do not correspond.
const double n7[7][4] = {{1.0 / 3, 1.0 / 3, 0, 0.1125}, {b, B, 0, 0.06619707635}, {b, b, 0, 0.06619707635},
                         {B, b, 0, 0.06619707635},      {a, A, 0, 0.06296959025}, {a, a, 0, 0.06296959025},
                         {A, a, 0, 0.06296959025}};
}  // namespace hammer_triangle

namespace newton_cotes_triangle {
const double n1[1][4] = {{0.3333333333333, 0.3333333333333, 0, 0.5}};
const double n3[3][4] = {{0, 0, 0, 1.0 / 6}, {1, 0, 0, 1.0 / 6}, {0, 1, 0, 1.0 / 6}};
}  // namespace newton_cotes_triangle

namespace hammer_tetrahedron {
// 3a + b = 1, so the four points of n4 are one pattern with b moved through the positions, the
// implied fourth coordinate 1 - r - s - t included.
constexpr double a = 0.1381966, b = 0.5854102;
const double n1[1][4] = {{0.25, 0.25, 0.25, 1.0 / 6}};
const double n4[4][4] = {{a, a, a, 1.0 / 24}, {a, a, b, 1.0 / 24}, {b, a, a, 1.0 / 24}, {a, b, a, 1.0 / 24}};
// The weights sum to the volume of the unit tetrahedron: -2/15 + 4 * 3/40 = 1/6.
const double n5[5][4] = {{0.25, 0.25, 0.25, -2.0 / 15},
                         {1.0 / 6, 1.0 / 6, 1.0 / 6, 3.0 / 40},
                         {1.0 / 6, 1.0 / 6, 0.5, 3.0 / 40},
                         {0.5, 1.0 / 6, 1.0 / 6, 3.0 / 40},
                         {1.0 / 6, 0.5, 1.0 / 6, 3.0 / 40}};
}  // namespace hammer_tetrahedron

namespace newton_cotes_tetrahedron {
const double n1[1][4] = {{0.25, 0.25, 0.25, 1.0 / 6}};
const double n4[4][4] = {{0, 0, 0, 1.0 / 24}, {1, 0, 0, 1.0 / 24}, {0, 1, 0, 1.0 / 24}, {0, 0, 1, 1.0 / 24}};
}  // namespace newton_cotes_tetrahedron

// The table of an n-point rule of family M on the triangle or tetrahedron; n = 0 when
// the family has no such rule.
PointTable simplex_table(int M, int n) {
  // Families 2, 8 and 12 are triangle rules; 9 and 11 are tetrahedron rules. A count is accepted
  // only if it matches a table exactly; it is not rounded to a neighbouring rule.
  switch (M) {
    case 2:
      if (n == 1) return {1, gauss_triangle::n1};
      if (n == 3) return {3, gauss_triangle::n3};
      if (n == 7) return {7, gauss_triangle::n7};
      if (n == 13) return {13, gauss_triangle::n13};
      break;
    case 8:
      if (n == 1) return {1, hammer_triangle::n1};
      if (n == 3) return {3, hammer_triangle::n3};
      if (n == 4) return {4, hammer_triangle::n4};
      if (n == 7) return {7, hammer_triangle::n7};
      break;
    case 12:
      if (n == 1) return {1, newton_cotes_triangle::n1};
      if (n == 3) return {3, newton_cotes_triangle::n3};
      break;
    case 9:
      if (n == 1) return {1, hammer_tetrahedron::n1};
      if (n == 4) return {4, hammer_tetrahedron::n4};
      if (n == 5) return {5, hammer_tetrahedron::n5};
      break;
    case 11:
      if (n == 1) return {1, newton_cotes_tetrahedron::n1};
      if (n == 4) return {4, newton_cotes_tetrahedron::n4};
      break;
    default:
      break;
  }
  // Callers must test n before filling: fill_simplex would loop zero times on this result and
  // leave the outputs unset without any error.
  return {0, nullptr};
}

// Matrices count from 1 and tables from 0, hence the shifts. The weight is read from the fourth
// column even when dim is 2. The outputs must already have table.n rows.
void fill_simplex(const PointTable& table, int dim, RM& coords, RM& weights) {
  for (int i = 1; i <= table.n; ++i) {
    for (int k = 1; k <= dim; ++k) coords(i, k) = table.rows[i - 1][k - 1];
    weights(i, 1) = table.rows[i - 1][3];
  }
}

// A direction with no stored count yields 0, which every rule check refuses, so a short array ends
// in the exception and not in a read past its end.
int count_at(const AB_UM<int, int>& counts, int i) { return i <= counts.GetSize() ? counts.GetAtF(i) : 0; }

// One interval rule per direction of a product rule.
struct IntervalRule {
  int n = 0;
  // Seven places fit the longest interval rule, the seven-point Newton-Cotes one.
  double x[7] = {};
  double w[7] = {};
};

}  // namespace

template <int M>
ZKSpaceIntegration<M>::ZKSpaceIntegration()
    : number_of_integ_points(0), space_dimension(rule_dimension), rcoord_index(-1), weight_factor_index(-1) {}

// The two heap positions are copied as plain numbers, so the copy starts from the same slots as
// its source.
template <int M>
ZKSpaceIntegration<M>::ZKSpaceIntegration(const ZKSpaceIntegration& src)
    : number_of_integ_points(src.number_of_integ_points),
      space_dimension(src.space_dimension),
      integ_points_per_direction(src.integ_points_per_direction),
      rcoord_index(src.rcoord_index),
      weight_factor_index(src.weight_factor_index) {}

template <int M>
ZKSpaceIntegration<M>::~ZKSpaceIntegration() = default;

template <int M>
ZKSpaceIntegration<M>& ZKSpaceIntegration<M>::operator=(const ZKSpaceIntegration& src) {
  if (this == &src) return *this;
  number_of_integ_points = src.number_of_integ_points;
  space_dimension = src.space_dimension;
  integ_points_per_direction = src.integ_points_per_direction;
  rcoord_index = src.rcoord_index;
  weight_factor_index = src.weight_factor_index;
  return *this;
}

template <int M>
void ZKSpaceIntegration<M>::Serialize(CArchive& ar) {
  // Loading must read the four numbers in the order they were stored. M is not written, so the
  // stream has to be read back by the same rule family.
  if (ar.IsStoring())
    ar << number_of_integ_points << space_dimension << rcoord_index << weight_factor_index;
  else
    ar >> number_of_integ_points >> space_dimension >> rcoord_index >> weight_factor_index;
  // Outside the branch because the array's own Serialize serves both directions.
  integ_points_per_direction.Serialize(ar);
}

// Stores the counts and the total but does not check that such a rule exists; that happens when
// the rule is filled. The caller's array needs one entry for interval and simplex families, two
// for squares and three for the rest.
template <int M>
int ZKSpaceIntegration<M>::preset_ZKSpaceIntegration(int* counts) {
  AB_UM<int, int>& c = integ_points_per_direction;
  if constexpr (M == 1 || M == 5) {
    c.SetSize(1, -1);
    c.GetAtF(1) = counts[0];
    number_of_integ_points = counts[0];
  } else if constexpr (M == 2 || M == 8 || M == 12 || M == 9 || M == 11) {
    // Simplex points are not a product of directions, so the per-direction counts are zero and
    // only the total selects the table.
    c.SetSize(space_dimension, -1);
    for (int i = 1; i <= space_dimension; ++i) c.GetAtF(i) = 0;
    number_of_integ_points = counts[0];
  } else if constexpr (M == 3 || M == 6) {
    c.SetSize(2, -1);
    c.GetAtF(1) = counts[0];
    c.GetAtF(2) = counts[1];
    number_of_integ_points = counts[0] * counts[1];
  } else {
    // For families 10 and 13, counts of 3, 9 and 2 give 3 * 2 = 6 points: three in the triangle
    // times two along the third axis.
    c.SetSize(3, -1);
    for (int i = 1; i <= 3; ++i) c.GetAtF(i) = counts[i - 1];
    if constexpr (M == 10 || M == 13)
      number_of_integ_points = counts[0] * counts[2];  // the middle count is not used
    else
      number_of_integ_points = counts[0] * counts[1] * counts[2];
  }
  return number_of_integ_points;
}

template <int M>
void ZKSpaceIntegration<M>::set_ZKSpaceIntegration(int n, RM& coords, RCV& weights) {
  if constexpr (M == 1 || M == 5) {
    // Checked before the resize, so a refused count leaves the caller's matrices as they were.
    if (!(M == 1 ? gauss_1d_supported(n) : newton_cotes_1d_supported(n))) unsupported_rule(__LINE__);
    coords.resize(n, 1);
    weights.resize(n, 1);
    IntervalRule rule;
    if constexpr (M == 1)
      gauss_1d(n, rule.x, rule.w);
    else
      newton_cotes_1d(n, rule.x, rule.w);
    for (int i = 1; i <= n; ++i) {
      coords(i, 1) = rule.x[i - 1];
      weights(i, 1) = rule.w[i - 1];
    }
  } else if constexpr (M == 2 || M == 12) {
    const PointTable table = simplex_table(M, n);
    if (table.n == 0) unsupported_rule(__LINE__);
    coords.resize(n, 2);
    weights.resize(n, 1);
    fill_simplex(table, 2, coords, weights);
  } else {
    (void)n, (void)coords, (void)weights;
    unsupported_rule(__LINE__);  // no table of its own
  }
}

template <int M>
void ZKSpaceIntegration<M>::set_ZKSpaceIntegration(ZKObjectHeap& heap) {
  RMO* coords = nullptr;
  RCVO* weights = nullptr;
  // Working on a local keeps the old index, passed as the last argument, separate from the
  // position argument; the member takes whatever position holds after the call.
  int position = rcoord_index;
  allocate_object_ptr(heap, "RCoord", position, coords, rcoord_index);
  rcoord_index = position;
  position = weight_factor_index;
  allocate_object_ptr(heap, "WeightFactor", position, weights, weight_factor_index);
  weight_factor_index = position;

  // For these families the other overload checks the count and sizes both objects itself.
  if constexpr (M == 1 || M == 2 || M == 5) {
    set_ZKSpaceIntegration(number_of_integ_points, *coords, *weights);
    return;
  }
  // A negative total is refused before anything is sized.
  if (number_of_integ_points < 0) unsupported_rule(__LINE__);
  // Sized from the total, while the product loops below run over the per-direction counts.
  // preset_ZKSpaceIntegration keeps the two in step; changing one alone would make the loops miss
  // the allocated rows.
  coords->resize_copy(number_of_integ_points, space_dimension);
  weights->resize_copy(number_of_integ_points, 1);

  if constexpr (M == 12) {
    set_ZKSpaceIntegration(number_of_integ_points, *coords, *weights);
  } else if constexpr (M == 8 || M == 9 || M == 11) {
    const PointTable table = simplex_table(M, number_of_integ_points);
    if (table.n == 0) unsupported_rule(__LINE__);
    fill_simplex(table, space_dimension, *coords, *weights);
  } else if constexpr (M == 10 || M == 13) {
    const int nt = count_at(integ_points_per_direction, 1);
    const int nz = count_at(integ_points_per_direction, 3);
    // The prism rules pair a triangle table with an interval rule of the same kind: family 2 with
    // Gauss, family 12 with Newton-Cotes.
    const PointTable triangle = simplex_table(M == 10 ? 2 : 12, nt);
    const bool interval_ok = M == 10 ? gauss_1d_supported(nz) : newton_cotes_1d_supported(nz);
    if (triangle.n == 0 || !interval_ok) unsupported_rule(__LINE__);
    IntervalRule z;
    z.n = nz;
    if constexpr (M == 10)
      gauss_1d(nz, z.x, z.w);
    else
      newton_cotes_1d(nz, z.x, z.w);
    // The row number runs on through both loops, so the third coordinate varies fastest: with nt =
    // 3 and nz = 2, the second triangle point fills rows 3 and 4.
    int i = 1;
    for (int j = 0; j < nt; ++j)
      for (int k = 0; k < nz; ++k, ++i) {
        (*coords)(i, 1) = triangle.rows[j][0];
        (*coords)(i, 2) = triangle.rows[j][1];
        (*coords)(i, 3) = z.x[k];
        (*weights)(i, 1) = triangle.rows[j][3] * z.w[k];
      }
  } else {
    // Square and cube products of the interval rule of the family.
    constexpr bool gauss = M == 3 || M == 4;
    constexpr int directions = (M == 3 || M == 6) ? 2 : 3;
    IntervalRule rules[3];
    // Each direction reads its rule through this pointer, because a reused rule leaves its own
    // slot in rules empty.
    const IntervalRule* used[3] = {&rules[0], &rules[1], &rules[2]};
    for (int d = 0; d < directions; ++d) {
      const int c = count_at(integ_points_per_direction, d + 1);
      if (!(gauss ? gauss_1d_supported(c) : newton_cotes_1d_supported(c))) unsupported_rule(__LINE__);
      // A direction with the count of an earlier one reuses that rule.
      if (d == 1 && c == rules[0].n) {
        used[1] = &rules[0];
        continue;
      }
      if (d == 2 && c == rules[0].n) {
        used[2] = &rules[0];
        continue;
      }
      // Compared through used[1], which is valid whether direction two built its rule or borrowed
      // the first. Counts 2, 3, 3 end here, with the third direction sharing the second's rule.
      if (d == 2 && c == used[1]->n) {
        used[2] = used[1];
        continue;
      }
      // Needed both by the comparisons for later directions and as the loop bound below.
      rules[d].n = c;
      if (gauss)
        gauss_1d(c, rules[d].x, rules[d].w);
      else
        newton_cotes_1d(c, rules[d].x, rules[d].w);
    }
    const IntervalRule& a = *used[0];
    const IntervalRule& b = *used[1];
    // The last direction varies fastest. A 2 by 2 Gauss rule gives the sign order (+,+), (+,-),
    // (-,+), (-,-), each with weight 1 * 1.
    int i = 1;
    if constexpr (directions == 2) {
      for (int j = 0; j < a.n; ++j)
        for (int k = 0; k < b.n; ++k, ++i) {
          (*coords)(i, 1) = a.x[j];
          (*coords)(i, 2) = b.x[k];
          (*weights)(i, 1) = a.w[j] * b.w[k];
        }
    } else {
      // In family 14 only the coordinate 1.0 is changed, since the next layer is at most 1 - 2/6 =
      // 0.667 with seven points; its weight stays that of the uncapped rule.
      const IntervalRule& c = *used[2];
      for (int j = 0; j < a.n; ++j)
        for (int k = 0; k < b.n; ++k)
          for (int l = 0; l < c.n; ++l, ++i) {
            (*coords)(i, 1) = a.x[j];
            (*coords)(i, 2) = b.x[k];
            // The capped cube moves its top layer down to 0.9.
            (*coords)(i, 3) = (M == 14 && !(c.x[l] <= 0.9)) ? 0.9 : c.x[l];
            (*weights)(i, 1) = a.w[j] * b.w[k] * c.w[l];
          }
    }
  }
}

// The member templates are defined in this source file, so other units can link only to the
// families instantiated here. A new number also needs its place in the if constexpr chains, whose
// last branches would otherwise treat it as a three-direction product.
template class ZKSpaceIntegration<1>;
template class ZKSpaceIntegration<2>;
template class ZKSpaceIntegration<3>;
template class ZKSpaceIntegration<4>;
template class ZKSpaceIntegration<5>;
template class ZKSpaceIntegration<6>;
template class ZKSpaceIntegration<7>;
template class ZKSpaceIntegration<8>;
template class ZKSpaceIntegration<9>;
template class ZKSpaceIntegration<10>;
template class ZKSpaceIntegration<11>;
template class ZKSpaceIntegration<12>;
template class ZKSpaceIntegration<13>;
template class ZKSpaceIntegration<14>;
