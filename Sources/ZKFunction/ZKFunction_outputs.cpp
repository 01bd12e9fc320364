// Function outputs: sampled values of a function written into the FNC output items of
// the current model's output register.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZKFunction/ZKFunction.h"
#include "ZKUtils/ZKException.h"

namespace {

constexpr double kTiny = 2.2250738585072014e-303;

// The item name of an output kind, or null for a kind the base does not write.
const char* item_pattern(unsigned kind) {
  switch (kind) {
    case ZK_FNC_OUTPUT_X: return "FNC_%i_X";
    case ZK_FNC_OUTPUT_Y: return "FNC_%i_Y";
    case ZK_FNC_OUTPUT_INTEGRATE_Y: return "FNC_%i_INTEGRATE_Y";
    case ZK_FNC_OUTPUT_DERIVATE_Y: return "FNC_%i_DERIVATE_Y";
    default: return nullptr;
  }
}

// The item must already stand in the register under this name; nothing is created here.
AB_UM<double, double>& output_item_values(const CString& name) {
  AB_UM<double, double>* values = zk_function_output_values(name);
  if (values == nullptr) throw_zk(ZKException, 303, "0");
  return *values;
}

}  // namespace

// Decides whether stepping from min_x to max_x ends after an acceptable number of samples. The
// negated test refuses a NaN step together with zero and negative ones.
bool ZKFunction::is_bounded_sampling(double min_x, double max_x, double incr_x) {
  if (!(incr_x > 0.0) || !std::isfinite(min_x) || !std::isfinite(max_x)) return false;
  if (max_x < min_x) return true;  // no sample at all
  // The + 1 counts the starting point: 0 to 1 in steps of 0.25 makes 5 samples.
  if ((max_x - min_x) / incr_x + 1 > ZK_FUNCTION_MAX_OUTPUT_SAMPLES) return false;
  // Every x of the range must move by the step.
  const double largest = std::max(std::fabs(min_x), std::fabs(max_x));
  // At 1e16 a step of 1 is lost in rounding, so x would stand still and the sampling loop would
  // not end. The end of larger magnitude is the critical one.
  return largest + incr_x > largest;
}

void ZKFunction::outputs(double output_min_x, double output_max_x, double output_incr_x, int output_uniform,
                         AB_UM<unsigned, unsigned>* output_kinds, CString* output_suffix) {
  if (output_kinds == nullptr) return;
  // Tested before the first item is touched, so a refused range leaves the earlier outputs as they
  // were.
  if (output_uniform != 0 && !is_bounded_sampling(output_min_x, output_max_x, output_incr_x))
    throw_zk(ZKException, 303, "is_bounded_sampling(output_min_x, output_max_x, output_incr_x)");
  for (int i = 1; i <= output_kinds->GetSize(); ++i) {
    const unsigned kind = (*output_kinds)(i);
    const char* pattern = item_pattern(kind);
    if (pattern == nullptr) continue;
    char text[64];
    std::snprintf(text, sizeof(text), pattern, id.get_ref_id());
    CString item_name = text;
    // With id 3 and suffix _A the item for Y is FNC_3_Y_A.
    if (output_suffix != nullptr) item_name += *output_suffix;
    AB_UM<double, double>& values = output_item_values(item_name);
    values.RemoveAll();
    auto value_at = [&](double x, double y) {
      switch (kind) {
        case ZK_FNC_OUTPUT_X: return x;
        case ZK_FNC_OUTPUT_Y: return y;
        // The integral runs from output_min_x afresh for each sample, so its cost grows with the
        // distance already covered.
        case ZK_FNC_OUTPUT_INTEGRATE_Y: return integ_f(output_min_x, x, 0);
        default: return df_dx(x);
      }
    };
    if (output_uniform != 0) {
      for (double x = output_min_x; x <= output_max_x; x += output_incr_x) {
        // The value is needed for the Y kind alone; the others skip an evaluation that may be
        // costly.
        const double y = kind == ZK_FNC_OUTPUT_Y ? (*this)(x) : 0.0;
        values.Add(value_at(x, y));
      }
      continue;
    }
    double* xs = nullptr;
    double* ys = nullptr;
    int n = 0;
    get_data_access(xs, ys, n);
    // The list was emptied above, so a function without a table leaves an empty item rather than
    // old values.
    if (xs == nullptr || ys == nullptr || n < 1) continue;
    // Room is made for the whole table first; filled then counts the points inside the range, and
    // the list is cut to that number at the end.
    values.SetSizeAndZero(n, -1);
    int filled = 0;
    for (int k = 0; k < n; ++k) {
      if (output_min_x <= xs[k] + kTiny && xs[k] - kTiny <= output_max_x) values(++filled) = value_at(xs[k], ys[k]);
    }
    values.SetSize(filled, -1);
  }
}
