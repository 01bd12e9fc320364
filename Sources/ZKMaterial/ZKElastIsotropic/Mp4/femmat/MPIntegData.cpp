// The microplane integration rules of 21, 28, 37 and 61 directions on the hemisphere.
// The 28-, 37- and 61-direction tables are the kernel's; the 21-direction rule of the
// family has its own table and weights.
#include <cmath>

#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/Mp4Kernel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKMicroplaneFamily.h"

namespace {

// Supplies the numerical integration over microplanes: each rule is a table of direction cosines
// with a weight, chosen by the wanted number of planes. M4::calwtrans reads the chosen rule
// through direction_value and turns each direction into a weight and three projection rows. The
// rule must therefore be set before calwtrans runs. Planes and columns count from 1 towards the
// outside, columns 1 to 3 being the direction and 4 the weight.
typedef double RuleRow[4];

constexpr double r = 0.707106781187, p = 0.836095596749, q = 0.387907304067;
constexpr double w1 = 0.0265214244093, w2 = 0.0199301476312, w3 = 0.0250712367487;
// The weights sum to one half: 3 * w1 + 6 * w2 + 12 * w3 = 0.07956 + 0.11958 + 0.30085 = 0.5, so
// the 6-fold weights of calwtrans sum to 3.
const RuleRow kRule21[21] = {
    {0, 0, 1, w1},  {0, 1, 0, w1},  {1, 0, 0, w1},   {0, r, r, w2},  {0, -r, r, w2}, {r, 0, r, w2},   {-r, 0, r, w2},
    {r, r, 0, w2},  {-r, r, 0, w2}, {p, q, q, w3},   {-p, q, q, w3}, {p, -q, q, w3}, {-p, -q, q, w3}, {q, p, q, w3},
    {-q, p, q, w3}, {q, -p, q, w3}, {-q, -p, q, w3}, {q, q, p, w3},  {-q, q, p, w3}, {q, -q, p, w3},  {-q, -q, p, w3}};

// The kernel's tables, copied once into rows of the rule's layout.
template <int n>
const RuleRow* kernel_rule() {
  // The rows are static too, so the pointer kept in table stays valid after the lambda returns,
  // and the initialisation runs once per n.
  static const auto table = [] {
    static RuleRow rows[n];
    for (int i = 1; i <= n; ++i)
      mp4::plane_direction(n, i, rows[i - 1][0], rows[i - 1][1], rows[i - 1][2], rows[i - 1][3]);
    return rows;
  }();
  return table;
}

}  // namespace

const double& MPIntegData21::direction_value(int i, int j) const { return kRule21[i - 1][j - 1]; }
const double& MPIntegData28::direction_value(int i, int j) const { return kernel_rule<28>()[i - 1][j - 1]; }
const double& MPIntegData37::direction_value(int i, int j) const { return kernel_rule<37>()[i - 1][j - 1]; }
const double& MPIntegData61::direction_value(int i, int j) const { return kernel_rule<61>()[i - 1][j - 1]; }

std::unique_ptr<MPIntegData> mp_integ_rule_for(int np) {
  // The nearest rule wins, and a tie goes to the smaller one: 49 is 12 away from both 37 and 61
  // and gets 37. Zero or a negative count gets 21.
  if (np <= 24) return std::make_unique<MPIntegData21>();
  if (np <= 32) return std::make_unique<MPIntegData28>();
  if (np <= 49) return std::make_unique<MPIntegData37>();
  return std::make_unique<MPIntegData61>();
}

// Directions, weights and projections of every microplane of the rule.
void M4::calwtrans() {
  const int np = rule->number_of_directions();
  // One entry more than there are planes, as index 0 stays unused.
  w6.assign(np + 1, 0.0);
  Nm.assign(np + 1, {});
  Mm.assign(np + 1, {});
  Lm.assign(np + 1, {});
  for (int i = 1; i <= np; ++i) {
    double a[3] = {rule->direction_value(i, 1), rule->direction_value(i, 2), rule->direction_value(i, 3)};
    w6[i] = 6.0 * rule->direction_value(i, 4);
    const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double n1 = a[0] / len, n2 = a[1] / len, n3 = a[2] / len;
    double m1, m2, m3;
    // The tangent m lies across the y axis for every third plane and across the z axis for the
    // others, which varies the shear directions. A normal along that axis leaves hl at zero and
    // needs a fixed tangent: in the 21-direction rule, plane 1 (0, 0, 1) gets m = y and plane 2
    // (0, 1, 0) gets m = x.
    if (i % 3 == 2) {
      const double hl = std::sqrt(n1 * n1 + n3 * n3);
      if (hl == 0.0)
        m1 = 1.0, m2 = 0.0, m3 = 0.0;
      else
        m1 = -n3 / hl, m2 = 0.0, m3 = n1 / hl;
    } else {
      const double hl = std::sqrt(n1 * n1 + n2 * n2);
      if (hl == 0.0)
        m1 = 0.0, m2 = 1.0, m3 = 0.0;
      else
        m1 = -n2 / hl, m2 = n1 / hl, m3 = 0.0;
    }
    // l = m x n completes the orthogonal triad; for n = z and m = y it is x.
    const double l1 = n3 * m2 - n2 * m3, l2 = n1 * m3 - n3 * m1, l3 = n2 * m1 - n1 * m2;
    // Stores the symmetric part of n times b in the order 33, 22, 11, 23, 12, 13. The halved shear
    // terms suit engineering shear strains. For n = z and b = x only row[6] = 0.5 remains.
    auto fill = [&](std::array<double, 7>& row, double b1, double b2, double b3) {
      row[1] = n3 * b3;
      row[2] = n2 * b2;
      row[3] = n1 * b1;
      row[4] = (n3 * b2 + n2 * b3) / 2.0;
      row[5] = (n2 * b1 + n1 * b2) / 2.0;
      row[6] = (n3 * b1 + n1 * b3) / 2.0;
    };
    fill(Nm[i], n1, n2, n3);
    fill(Mm[i], m1, m2, m3);
    fill(Lm[i], l1, l2, l3);
  }
}
