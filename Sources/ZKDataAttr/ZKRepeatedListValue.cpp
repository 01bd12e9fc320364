// Repeated values of per-dof lists.
#include "ZKFEModel/ZKRepeatedListValue.h"

#include "ZKUtils/ZKException.h"

int zk_repeated_list_index(int position, int n, int period) {
  if (period < 1) throw_zk(ZKException, 303, "period > 0");
  if (position < 1) throw_zk(ZKException, 303, "position > 0");
  if (position <= n) return position;
  if (n == 0) return 0;
  if (position <= period) return n;
  // The last period of the list: reading it for a later slave needs whole periods.
  if (n % period != 0) throw_zk(ZKException, 303, "list.GetSize() % period == 0");
  const int start = n - ((n - 1) % period);
  return start + (position - 1) % period;
}

int repeated_list_value(int position, int, AB_UM<int, int>& list, AB_UM<int, int>&, int period) {
  const int i = zk_repeated_list_index(position, list.GetSize(), period);
  return i > 0 ? list(i) : 0;
}

double repeated_list_value(int position, int, AB_UM<double, double>& list, AB_UM<double, double>&, int period) {
  const int i = zk_repeated_list_index(position, list.GetSize(), period);
  return i > 0 ? list(i) : 0.0;
}
