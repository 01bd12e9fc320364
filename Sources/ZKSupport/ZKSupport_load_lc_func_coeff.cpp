// The load-case coefficient of supports and loads at the current time.
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKSupport/ZKSupport.h"

namespace {

// The model's function of a smart id; null when the id is unset or names no object.
const ZKFunction* function_of(ZKFEModel* model, const SId<int, int, ZKFunction>& f) {
  const int i = static_cast<int>(f);
  if (i < 1 || i > model->functions.GetSize()) return nullptr;
  return static_cast<ZKFunction*>(model->functions(i));
}

// The time since the element group (and the element) came into being.
double construction_time_offset(ZKFEModel* model, int group, int element) {
  if (group < 1 || group > model->element_groups.GetSize()) return 0.0;
  ZKElementGroup& g = model->element_groups(group);
  double offset = g.construction_time;
  if (element >= 1 && element <= g.elements.GetSize()) offset += g.elements(element).construction_time();
  return offset;
}

}  // namespace

double zk_load_lc_func_coeff(const SId<int, int, ZKFunction>& increment_function,
                             const SId<int, int, ZKFunction>& total_function, int incremental, int apply_multiplier,
                             double multiplier, int fixed_load_case, int consider_construction_time, int group,
                             int element) {
  ZKFEModel* model = zk_current_fe_model();
  double t = model->current_time;
  const double dt = model->time_increment;
  if (consider_construction_time != 0) t -= construction_time_offset(model, group, element);

  const ZKFunction* increment = function_of(model, increment_function);
  const ZKFunction* total = function_of(model, total_function);
  double c = increment != nullptr ? (*increment)(t) : 1.0;
  if (total != nullptr) {
    if (incremental != 0) {
      const double before = t - dt;
      c *= (*total)(t) - (*total)(before);
    } else {
      c *= (*total)(t);
    }
  }

  if (fixed_load_case != 0 && increment == nullptr && total == nullptr) {
    int k = 0, k0 = 0, k1 = 0;
    if (model->get_substepping_info(k, k0, k1) != 0) {
      const int n = k1 - k0;
      // A step reported without sub-steps leaves the multiplier as it is.
      if (n > 0) {
        if (incremental != 0)
          multiplier /= n;
        else
          multiplier *= static_cast<double>(k - k0 + 1) / n;
      }
    }
  }
  return (apply_multiplier != 0 ? multiplier : 1.0) * c;
}

double ZKSupport::load_lc_func_coeff(double multiplier, int fixed_load_case, int consider_construction_time,
                                     int group, int element) {
  return zk_load_lc_func_coeff(increment_function, total_function, is_incremental(), apply_lc_multip(), multiplier,
                               fixed_load_case, consider_construction_time, group, element);
}
