// The dimensionless critical buckling length of a printed wall from the tabulated charts
// (one curve l_cr(ksi_E) per curing law, edge support, stiffness ratio and width),
// interpolated in width and stiffness ratio. Edge support: 0 free, 1 simply supported,
// 2 clamped; any other raises the assertion message 303.
#pragma once

namespace zk_buckling_charts {

constexpr int kMaxPoints = 15;
constexpr double kUnboundedWidth = 1e20;

struct Chart {
  int curing;  // 0 linear, 1 exponential
  int edges;   // the unbounded wall of exponential curing is filed under free edges
  double gamma;
  double width;
  int count;
  double points[kMaxPoints][2];  // (ksi_E, l_cr), ascending ksi_E
};

// Every chart; count receives their number.
const Chart* charts(int& count);

double linear_curing(int edge_support, double b_bar, double ksi_bar_E);
double exponential_curing(int edge_support, double b_bar, double ksi_bar_E, double gamma_E);

}  // namespace zk_buckling_charts
