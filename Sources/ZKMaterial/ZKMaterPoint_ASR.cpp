// Alkali-silica-reaction scaling of a material's parameters around a material call: the
// element's "ASR" array holds, per parameter, its factor at the start and at the end of
// the step (entries 2-3 E, 4-5 FT, 6-7 FC, 8-9 GF); the mean factor scales the parameter.
#include <cmath>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterialModel.h"
#include "ZKUtils/ZKThreadContainer.h"
#include "ZKUtils/utility.h"

namespace {

// The calling thread's hint of the "ASR" lookup.
constexpr int kASRLookupEntry = 255;
constexpr double kNegligibleGf = 1e-10;

bool counts_as_one(double factor) { return is_equal(factor, 1.0, ZK_TINY_VALUE, ZK_RELATIVE_FLOOR); }

// The element's "ASR" array, found through the calling thread's hint; null without one.
const AB_UM<double, double>* factors_of(ZKElement* element) {
  if (element == nullptr) return nullptr;
  int& hint = *get_TLS_Global_IntHeap().get_element(kASRLookupEntry, 0);
  const int k = element->data_list().FindNoteF("ASR", 0, 0, hint, 0);
  if (k < 1) return nullptr;
  hint = k;
  return dynamic_cast<AB_UM<double, double>*>(static_cast<ZKObject*>(element->data_list().GetAtF(k)));
}

}  // namespace

ZKPointConstants ZKPointConstants::of(ZKFEModel* model, int group, int element) {
  ZKPointConstants constants;
  constants.group = group;
  constants.element = element;
  constants.asr = group >= 1 ? factors_of(zk_material_model::element(model, group, element)) : nullptr;
  constants.element_ideal = zk_material_model::point_ideal_type(model, group);
  if (model != nullptr) constants.strain_update_mode = model->strain_update_mode;
  return constants;
}

unsigned int ZKMaterPoint::apply_ASR_coeffs(ZKElement* element, ZKMaterial& material, double& E, double& FT,
                                            double& GF, double& FC) {
  // Without an element named, the point's element computation may have found its factors.
  const AB_UM<double, double>* asr = nullptr;
  if (element == nullptr && constants_ != nullptr)
    asr = constants_->asr;
  else
    asr = factors_of(element != nullptr ? element : own_element());
  if (asr == nullptr) return 0;
  const int n = asr->GetSize();
  const AB_UM<double, double>& f = *asr;
  unsigned int flags = 0;
  if (n >= 9) {
    const double c = (f(8) + f(9)) / 2.0;
    if (!counts_as_one(c)) {
      GF = material.get_Gf(*this);
      if (!(GF >= kNegligibleGf)) return 0;  // nothing is scaled for a negligible fracture energy
      double scaled = c * GF;
      material.change_parameter("GF", scaled);
      flags = ZK_ASR_SCALED_GF;
    }
  }
  if (n >= 5) {
    const double c = (f(4) + f(5)) / 2.0;
    if (!counts_as_one(c)) {
      FT = material.get_ft(*this);
      double scaled = c * FT;
      material.change_parameter("FT", scaled);
      flags |= ZK_ASR_SCALED_FT;
    }
  }
  if (n >= 7) {
    const double c = (f(6) + f(7)) / 2.0;
    if (!counts_as_one(c)) {
      FC = material.get_fc(*this);
      double scaled = c * FC;
      material.change_parameter("FC", scaled);
      flags |= ZK_ASR_SCALED_FC;
    }
  }
  if (n >= 3) {
    const double c = (f(2) + f(3)) / 2.0;
    if (!counts_as_one(c)) {
      E = material.get_young_modulus(*this);
      double scaled = c * E;
      material.change_parameter("E", scaled);
      flags |= ZK_ASR_SCALED_E;
    }
  }
  return flags;
}

void ZKMaterPoint::revert_ASR_coeffs(unsigned int flags, ZKMaterial& material, double E, double FT, double GF,
                                     double FC) {
  if (flags & ZK_ASR_SCALED_GF) material.change_parameter("GF", GF);
  if (flags & ZK_ASR_SCALED_FT) material.change_parameter("FT", FT);
  if (flags & ZK_ASR_SCALED_FC) material.change_parameter("FC", FC);
  if (flags & ZK_ASR_SCALED_E) material.change_parameter("E", E);
}
