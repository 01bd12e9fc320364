// Test plug-in "ZKTestElements": a fixed piecewise-linear function through (0, 0),
// (0.001, 10), (0.002, 15) and (0.004, 20), continued with its end slopes, for laws
// given by a table.
#include "ZKFunction/ZKFunction.h"

class ZKTestTableFunction : public ZKFunction {
  ZK_DECLARE_OBJECT(ZKTestTableFunction, ZKFunction)

 public:
  ZKTestTableFunction() = default;
  ZKTestTableFunction(const ZKTestTableFunction&) = default;
  ZKTestTableFunction& operator=(const ZKTestTableFunction&) = default;
  double operator()(const double& x) const override {
    static const double xs[4] = {0.0, 0.001, 0.002, 0.004};
    static const double ys[4] = {0.0, 10.0, 15.0, 20.0};
    int k = 1;
    while (k < 3 && x > xs[k]) ++k;
    return ys[k - 1] + (ys[k] - ys[k - 1]) * (x - xs[k - 1]) / (xs[k] - xs[k - 1]);
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestTableFunction, ZKFunction, 1)
