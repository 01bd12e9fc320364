// Charts of the critical buckling length of a printed wall. Five of them are measured
// curves; the others are computed by tools/buckling_charts from the plate buckling of a
// wall under its self-weight.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ZKDigitalConcrete/ZKBucklingCharts.h"
#include "ZKFunction/ZKMultiLinearFunction.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/zkimsl.h"

namespace zk_buckling_charts {

namespace {

// A row gives curing, edges, gamma, width and the number of points, then the points as pairs of
// ksi and value. The count must match the pairs, since only that many are passed to the chart
// function.
const Chart kCharts[] = {
    {1, 0, 1.0, kUnboundedWidth, 8,
     {{0.0042253521126760785, 1.995967741935484}, {0.12394366197183102, 1.985887096774193},
      {0.2845070422535212, 1.985887096774193}, {0.4352112676056339, 1.985887096774193},
      {0.5788732394366197, 1.975806451612903}, {0.7408450704225352, 1.975806451612903},
      {0.8788732394366197, 1.985887096774193}, {1.0, 1.995967741935484}}},
    {1, 1, 2.0, 10.0, 8,
     {{-0.006102424200283951, 2.1307767502546096}, {0.2874519924905825, 2.418490508930727},
      {0.564310634660297, 2.551402289636105}, {0.8581104571501023, 2.645409071016349},
      {1.1654730401279383, 2.7005435738446515}, {1.5032659421742136, 2.7360128919846396},
      {1.7701611089070037, 2.733427950902481}, {2.010028916983308, 2.731104776005859}}},
    {1, 2, 2.0, 5.0, 3,
     {{0.0029295962629296013, 6.466049382716048}, {0.05664664664664665, 8.02469135802469},
      {0.12972972972972974, 10.01543209876543}}},
    {0, 2, 0.0, 5.0, 3,
     {{-0.0005869319599125511, 6.53656993701894}, {0.03503005580744717, 7.341592770302547},
      {0.05132230879468633, 7.963610218485423}}},
    {0, 1, 0.0, kUnboundedWidth, 11,
     {{0.0006708179865084762, 2.01277595215905}, {0.33336434003137644, 2.3304932390491206},
      {0.6190201048622677, 2.632486552335431}, {0.9718596326779592, 2.918147683710215},
      {1.2810101266683245, 3.1561181283641524}, {1.5868065307261472, 3.4100808738164536},
      {1.9261974995483155, 3.6638647344723525}, {2.2420669064915506, 3.9017994021670104},
      {2.5848065987023694, 4.123616549705824}, {2.846903235847082, 4.297939783799836},
      {2.9947622531613414, 4.424947989245447}}},
#include "ZKBucklingChartTable.inc"
};
constexpr int kNumCharts = static_cast<int>(sizeof kCharts / sizeof kCharts[0]);
// Guards the total of the rows above and the included table; adding or removing a chart means
// changing this number.
static_assert(kNumCharts == 86);

// The charts of one family, ascending in width, as chart functions built for this lookup
// with their end segments extended.
class Family {
 public:
  Family(int curing, int edges, double gamma) {
    for (const Chart& c : kCharts) {
      // For exponential curing the unbounded chart with edges 0 also joins the families of the
      // other edge supports, as their widest member. Family(1, 1, 2.0) thus holds its own charts
      // and the unbounded one for gamma 2.0.
      const bool shared_unbounded = curing == 1 && c.curing == 1 && c.edges == 0 && c.width >= kUnboundedWidth &&
                                    c.gamma == gamma && edges != 0;
      // Gamma matters only when curing is 1, and it is compared exactly, so callers must pass a
      // ratio just as the table has it.
      if (!shared_unbounded && (c.curing != curing || c.edges != edges || (curing == 1 && c.gamma != gamma)))
        continue;
      auto f = std::make_unique<ZKMultiLinearFunction>();
      f->delete_contents();
      f->extrapolation = 1;
      for (int i = 0; i < c.count; ++i) f->set_point(static_cast<unsigned>(i + 1), c.points[i][0], c.points[i][1]);
      // Finds the place from the back and inserts into both vectors at the same index. The lookup
      // relies on ascending widths and on functions_[i] belonging to widths_[i].
      size_t at = widths_.size();
      while (at > 0 && widths_[at - 1] > c.width) --at;
      widths_.insert(widths_.begin() + static_cast<std::ptrdiff_t>(at), c.width);
      functions_.insert(functions_.begin() + static_cast<std::ptrdiff_t>(at), std::move(f));
    }
  }

  // The value at ksi of the chart of the width: below the first width the cubic through
  // the first four charts, else linear between the neighbouring widths.
  double at(double b_bar, double ksi) const {
    const size_t m = widths_.size();
    // A combination without any chart throws here, not in the constructor.
    if (m == 0) throw_zk(ZKException, 303, "0");
    auto value = [&](size_t i) { return (*functions_[i])(ksi); };
    // The cubic needs four charts. A smaller family falls through to the linear part, where the
    // negative t is raised to 0 and the first chart's value results.
    if (b_bar < widths_[0] && m >= 4)
      return polynom_approx(3, b_bar, widths_[0], value(0), widths_[1], value(1), widths_[2], value(2), widths_[3],
                            value(3));
    size_t i = 0;
    while (i + 1 < m && widths_[i + 1] <= b_bar) ++i;
    // At or beyond the last width the last chart applies unchanged.
    if (i + 1 == m) return value(i);
    // The loop stopped with b_bar below the next width, and from the first width on also at or
    // above widths_[i]. Between widths 5 and 10, a b_bar of 6 gives t = 0.2, hence 80 percent of
    // the first value and 20 percent of the second.
    const double t = (b_bar - widths_[i]) / (widths_[i + 1] - widths_[i]);
    return value(i) + std::max(0.0, t) * (value(i + 1) - value(i));
  }

 private:
  std::vector<double> widths_;
  std::vector<std::unique_ptr<ZKMultiLinearFunction>> functions_;
};

void check_edge_support(int edge_support) {
  if (edge_support < 0 || edge_support > 2) throw_zk(ZKException, 303, "0");
}

}  // namespace

const Chart* charts(int& count) {
  count = kNumCharts;
  return kCharts;
}

double linear_curing(int edge_support, double b_bar, double ksi_bar_E) {
  check_edge_support(edge_support);
  // With edge support 0 the width has no influence, and an unbounded wall is treated alike, so one
  // closed formula serves both. A ksi_bar_E of 0 gives 1.98635 and 1 gives 2.98235; a negative one
  // has no real power and yields NaN.
  if (edge_support == 0 || b_bar >= kUnboundedWidth) return 0.996 * std::pow(ksi_bar_E, 0.793) + 1.98635;
  return Family(0, edge_support, 0.0).at(b_bar, ksi_bar_E);
}

double exponential_curing(int edge_support, double b_bar, double ksi_bar_E, double gamma_E) {
  check_edge_support(edge_support);
  if (edge_support == 0 || b_bar >= kUnboundedWidth) {
    double f[4];
    const double ratios[4] = {1.0, 2.0, 5.0, 10.0};
    // Reads the curve of each tabulated ratio at the same ksi. The cubic below passes through
    // these four values, so a gamma_E of 5 returns f[2] itself. Nothing limits gamma_E to the
    // range 1 to 10; outside it the polynomial extrapolates.
    for (int i = 0; i < 4; ++i) f[i] = Family(1, 0, ratios[i]).at(kUnboundedWidth, ksi_bar_E);
    return polynom_approx(3, gamma_E, 1.0, f[0], 2.0, f[1], 5.0, f[2], 10.0, f[3]);
  }
  // Interpolation goes over the width first, within each ratio, and over gamma_E afterwards.
  const double l2 = Family(1, edge_support, 2.0).at(b_bar, ksi_bar_E);
  const double l5 = Family(1, edge_support, 5.0).at(b_bar, ksi_bar_E);
  const double l10 = Family(1, edge_support, 10.0).at(b_bar, ksi_bar_E);
  // Only three ratios are used for a bounded width, so a quadratic joins them and the last two
  // zeros merely fill the arguments of the fourth point.
  return polynom_approx(2, gamma_E, 2.0, l2, 5.0, l5, 10.0, l10, 0.0, 0.0);
}

}  // namespace zk_buckling_charts
