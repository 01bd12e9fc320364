// FRS: the integration-point history of the smeared-crack material: the elastic state
// ("STRESS", "STRAIN") with "FRACTURE_STRAIN", "MAXIMAL_FRACT_STRAIN",
// "MATERIAL_TRANSFORMATION_MATRIX", "CRACKING_MODULI", "CRACKING_STATUS",
// "TENSILE_STRENGTH", "PERFORMANCE_INDEX" and "CRACK_ATTRIBUTES" after them. Status words per crack
// direction: 1 intact, 2 cracked, 4 opened beyond the law's maximal opening.
#pragma once

#include <new>

#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKCrackAttr.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKTensorV/ZKEngEpsV_Templates.h"

enum ZKFRStatus : unsigned { ZK_FR_INTACT = 1, ZK_FR_CRACKED = 2, ZK_FR_FULLY_OPEN = 4, ZK_FR_CLOSING = 8 };

class FRS : public ZKElastState<Sig3D, EEps3D> {
  typedef ZKElastState<Sig3D, EEps3D> base_state;
  ZK_DECLARE_OBJECT(FRS, base_state)

 public:
  int32_t fracture_strain_index = 0, max_fract_index = 0, transform_index = 0, moduli_index = 0, status_index = 0,
          strength_index = 0, performance_index = 0, crack_attr_index = 0;

  explicit FRS(int thread = 0);
  FRS(const FRS& src) : base_state(src) { copy_indices(src); }
  ~FRS() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override {
    if (const FRS* s = dynamic_cast<const FRS*>(&src)) return *this = *s;
    return base_state::operator=(src);
  }
  FRS& operator=(const FRS& src) {
    base_state::operator=(src);
    copy_indices(src);
    return *this;
  }
  void Serialize(CArchive& ar) override;

  EEps3D& fracture_strain() { return *static_cast<EEps3D*>(get_data(fracture_strain_index)); }
  RCV& max_fract_strain() { return *static_cast<RCVD*>(get_data(max_fract_index)); }
  RM& transformation() { return *static_cast<RMD*>(get_data(transform_index)); }
  RCV& moduli() { return *static_cast<RCVD*>(get_data(moduli_index)); }
  RCV& status() { return *static_cast<RCVD*>(get_data(status_index)); }
  RCV& strength() { return *static_cast<RCVD*>(get_data(strength_index)); }
  ZKCrackAttr& crack_attributes() { return *static_cast<ZKCrackAttr*>(get_data(crack_attr_index)); }
  double& performance() { return static_cast<ZKPerformanceIndex*>(get_data(performance_index))->value; }

 private:
  void copy_indices(const FRS& src);
};
