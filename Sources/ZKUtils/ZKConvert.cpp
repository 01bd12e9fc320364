#include "ZKUtils/ZKConvert.h"
#include <climits>
#include <cmath>
int zkreal_to_zkint(double x)
{
  if (std::isnan(x))
    return 0;
  if (x >= 2147483647.0)
    return INT_MAX;
  if (x <= -2147483648.0)
    return INT_MIN;
  int n = static_cast<int>(x);
  const double rest = x - n;
  if (rest >= 0.5)
    ++n;
  else if (rest <= -0.5)
    --n;
  return n;
}
