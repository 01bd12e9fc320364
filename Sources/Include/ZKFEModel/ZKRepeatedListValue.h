// The value at one position of a per-dof list of a complex node support (dof ids,
// master ids, prescribed values). Slave s (1-based) with P dofs uses the positions
// (s-1)*P+1 .. s*P of the flat sequence; a list shorter than that repeats its values:
//   - a position within the list: its entry;
//   - within the first period beyond the list: the list's last entry (0 for an empty list);
//   - beyond both: the entry at the same place within the list's last period, or its
//     last entry for a place that a partial last period does not reach.
// An empty list gives 0 everywhere; the fallback list (the support's defaults) is not read.
#pragma once

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"

// 1-based index into the list for a position, or 0 for "the value 0".
int zk_repeated_list_index(int position, int list_length, int period);

int repeated_list_value(int position, int index, AB_UM<int, int>& list, AB_UM<int, int>& fallback, int period);
double repeated_list_value(int position, int index, AB_UM<double, double>& list, AB_UM<double, double>& fallback,
                           int period);

// The smart-id form: the list holds ids, the fallback the support's default smart ids.
template <class X>
int repeated_list_value(int position, int /*index*/, AB_UM<int, int>& list, AO<SId<int, int, X>>& /*fallback*/,
                        int period) {
  const int i = zk_repeated_list_index(position, list.GetSize(), period);
  return i > 0 ? list(i) : 0;
}
