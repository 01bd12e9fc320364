// The skyline's equation numbering over the current model and its profile from the
// element equation lists: every equation of an element gets a column height reaching
// up to the element's smallest equation; the addresses are the running sums of the
// heights. The profile ends with its statistics block.
#include <algorithm>
#include <ostream>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKGlobalMatrix/ZKGlobalNumbering.h"
#include "ZKGlobalMatrix/ZKLhsBCView.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKUtils/ZKStream.h"

void ZKSkyLineMatrix::set_up_global_dofs_mapping() {
  ZKFEModel* model = zk_current_fe_model();
  const CString label = model->label();
  model->check_throw_debug_exception(4, GetThisClass(), label.GetString());
  // Kept from call to call: every step numbers the model again.
  thread_local std::vector<ZKNumberingElement> elements;
  const ZKNumberingResult numbered = number_model_dofs(*model, elements);

  // S1-S5 from the equations each active element feeds.
  ZKElementEquations equations;
  ZKNodeArrayDofNumbers nodes(model->nodes);
  const ZKLhsBCList records = zk_plain_lhs_bcs(model->supports);
  collect_element_equations(nodes, records, elements, equations);
  set_up_profile(numbered.number_of_dofs, numbered.total_number_of_dofs, equations);

  // N14: the loads take the numbers of their dofs.
  for (int r = 1; r <= model->rhs_bcs.GetSize(); ++r) {
    ZKRhsBC& load = model->rhs_bcs(r);
    load.equation_numbers.SetSize(load.number_of_nodes(), -1);
    for (int i = 1; i <= load.number_of_nodes(); ++i)
      load.equation_numbers(i) = get_global_dof(static_cast<int>(load.nodes(i)), load.dofs(i), 0);
  }
  model->check_throw_debug_exception(8, GetThisClass(), label.GetString());
}

void ZKSkyLineMatrix::set_up_profile(int neq, int total, const ZKElementEquations& elements) {
  const bool clean = hand_over_factors();
  const unsigned long long size_before = upper_profile.GetSize();
  const unsigned long long n = static_cast<unsigned long long>(std::max(neq, 0));
  // Until the addresses are summed the table holds the column heights.
  column_address_table.SetSize(n, -1);
  column_address_table.Zero();
  diagonal.SetSize(n, -1);
  for (size_t e = 0; e < elements.count(); ++e) {
    const int* first = elements.equations.data() + elements.starts[e];
    const int* last = elements.equations.data() + elements.starts[e + 1];
    int m = neq;
    for (const int* p = first; p != last; ++p)
      if (*p > 0) m = std::min(m, *p);
    for (const int* p = first; p != last; ++p)
      if (*p > 0 && *p <= neq) {
        unsigned long long& h = column_address_table(static_cast<unsigned long long>(*p));
        h = std::max(h, static_cast<unsigned long long>(*p - m));
      }
  }
  unsigned long long sum = 0, max_height = 0, zero_columns = 0;
  for (unsigned long long j = 1; j <= n; ++j) {
    const unsigned long long h = column_address_table(j);
    max_height = std::max(max_height, h);
    if (h == 0) ++zero_columns;
    sum += h;
    column_address_table(j) = sum;
  }
  profile_size = sum;
  number_of_dofs = neq;
  total_number_of_dofs = total;
  upper_profile.SetSize(profile_size, -1);
  if (symmetry == 0) lower_profile.SetSize(profile_size, -1);
  point_lower_profile();
  if (clean && size_before == profile_size) kept_factors->cleared = true;  // for zero()

  std::ostream* out = ZKZeltoStreams::zkout_ptr();
  if (out == nullptr) return;
  double average = 0.0;
  *out << "\n\n\nGlobal matrix profile statistics (SkyLine Matrix)";
  if (zero_columns >= n)
    *out << "\nWarning: All columns have zero height";
  else
    average = static_cast<double>(sum) / static_cast<double>(neq);
  unsigned long long matrix_bytes = 0, solver_bytes = 0;
  check_required_space(matrix_bytes, solver_bytes);
  *out << "\nNumber of global dofs: " << neq << "\nAverage column height: " << average
       << "\nMaximum column height: " << max_height << "\n\n"
       << "\nNumber of zero columns: " << zero_columns << "\nMemory requirement - global matrix: " << matrix_bytes
       << " solver (totally): " << solver_bytes;
  out->flush();
}
