// The DNV GL fatigue check of reinforcement: the model's FATIGUE_TASK stores the base
// stress (bit 1), resets the record (bit 2) or adds FATIGUE_CYCLES cycles of the range
// from the base stress by the Palmgren-Miner rule (bit 4).
#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKReinforcement.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKException.h"

namespace {

double curve_c3(double range) { return range > 235.0 ? 15.7 : range > 65.0 ? 13.35 : 16.97; }
double curve_c4(double range) { return range > 235.0 ? 4.5 : range > 65.0 ? 3.5 : 5.5; }

}  // namespace

double ZKReinforcement::calculate_responseFatigueDNVGL(int flag, ZKMaterPoint& point, bool commit) const {
  const ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  ZKReinforcementState& state = reinforcement_state(point);
  ZKReinforcementFatigueDNVGLData* record = state.dnvgl_reinforcement();
  if (record == nullptr) return 0.0;
  const int task = model->fatigue_task;
  const double sigma = state.sigma()(1);
  if (flag == 1) {
    if ((task & 1) != 0) record->base_stress() = sigma;
    if ((task & 2) != 0) record->base_stress() = record->damage() = 0.0;
    return 0.0;
  }
  // Trial calls of the iterations would add the cycles once more each.
  if ((task & 4) == 0 || !commit) return 0.0;
  const double range = sigma - std::max(record->base_stress(), 0.0);
  if (!(range > 0.0)) return 0.0;
  const double c3 = fatigue_c3_calculate == 1 ? curve_c3(range) : fatigue_c3;
  const double c4 = fatigue_c4_calculate == 1 ? curve_c4(range) : fatigue_c4;
  const double cycles_to_failure = std::pow(10.0, c3 - c4 * std::log10(range));
  record->damage() += static_cast<double>(model->fatigue_cycles) / cycles_to_failure;
  return 0.0;
}
