// Repeated values of per-dof lists.
#include "ZKFEModel/ZKRepeatedListValue.h"

#include "ZKUtils/ZKException.h"

int zk_repeated_list_index(int position, int n, int period) {
  if (period < 1) throw_zk(ZKException, 303, "period > 0");
  if (position < 1) throw_zk(ZKException, 303, "position > 0");
  if (position <= n) return position;
  if (n == 0) return 0;
  if (position <= period) return n;
  // The same place within the list's last period. A partial last period has no entry
  // for a slave's later places: they take its last entry, as the first slave's places
  // beyond a short list do (so one master node serves every dof of every slave).
  const int start = n - ((n - 1) % period);
  const int i = start + (position - 1) % period;
  return i <= n ? i : n;
}

int repeated_list_value(int position, int, AB_UM<int, int>& list, AB_UM<int, int>&, int period) {
  const int i = zk_repeated_list_index(position, list.GetSize(), period);
  return i > 0 ? list(i) : 0;
}

double repeated_list_value(int position, int, AB_UM<double, double>& list, AB_UM<double, double>&, int period) {
  const int i = zk_repeated_list_index(position, list.GetSize(), period);
  return i > 0 ? list(i) : 0.0;
}
