// The state of the fracture-plastic materials over the second smeared-crack material and
// the hand-overs of cracking to their plastic parts.
#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlastic2Materials.h"

// Carries the damage from cracking into the plastic part: the largest crack strain in the fracture
// state is turned into a factor on compressive strength, kept in the plastic state as
// fc_reduction. Two of the laws, the fixed formula and the user function, pass through lower_to,
// so their factor can only fall. The confinement law writes the factor directly, and it may rise
// again when the strain drops.
template class FPS<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRS2_3D, GPS2_3D>;

namespace {

const AFX_TEMPLATE_CLASSINIT init_state(
    &FPS_FRS2_GPS2::classFPS,
    "class FPS<3,3,class Sig3D,class EEps3D,class SEEps<3,3,0>,class SEEps<3,3,1>,class FRS2_3D,class GPS2_3D>");

// The new value r, never above the stored one.
void lower_to(double r, GPS2_3D& p) {
  if (r > p.fc_reduction()) r = p.fc_reduction();
  p.fc_reduction() = r;
}

}  // namespace

namespace zk_fp_detail {

void reduce_fc_by_cracking(double lowest, FRS2_3D& f, GPS2_3D& p) {
  const double e = max_crack_strain(f.max_fract_strain());
  // Up to a strain of 0.2 / 170 = 0.00118 the quotient is at least 1 and is cut to 1. At 0.01 it
  // is 1 / 2.5 = 0.4, which a lowest value of 0.8 lifts to 0.8.
  lower_to(std::max(std::min(1.0 / (0.8 + 170.0 * e), 1.0), lowest), p);
}

void reduce_fc_by_function(double lowest, const SId<int, int, ZKFunction>& function, FRS2_3D& f, GPS2_3D& p) {
  const double e = max_crack_strain(f.max_fract_strain());
  double phi = 1.0;
  // Without a function phi stays 1, so a factor already lowered is kept.
  if (function.get_ref_id() > 0) {
    ZKFEModel* model = FE_Model_Ptr.get();
    const int i = static_cast<int>(function);
    // The functions count from 1; the index is checked before the entry is touched.
    if (model == nullptr || i < 1 || i > model->functions.GetSize() || model->functions(i) == nullptr)
      throw_zk(ZKException, 303, "compressive strength reduction function defined in the model");
    phi = (*static_cast<ZKFunction*>(model->functions(i)))(e);
  }
  lower_to(std::max(std::min(phi, 1.0), lowest), p);
}

void reduce_fc_by_confinement(double c, FRS2_3D& f, GPS2_3D& p) {
  const double e = max_crack_strain(f.max_fract_strain());
  // Falls from 1 towards c as the crack opens. As 16384 = 128 * 128, a strain of 1/128 gives
  // exp(-1); with c = 0.4 the factor is 0.4 + 0.6 * 0.368 = 0.62.
  p.fc_reduction() = std::fabs(e) > kEps0 ? c + (1.0 - c) * std::exp(-16384.0 * e * e) : 1.0;
}

}  // namespace zk_fp_detail
