// FRS: the integration-point history of the smeared-crack materials: the elastic state
// ("STRESS", "STRAIN") followed, in this order, by "FRACTURE_STRAIN",
// "MAXIMAL_FRACT_STRAIN", "MATERIAL_TRANSFORMATION_MATRIX", "CRACKING_MODULI",
// "CRACKING_STATUS", "TENSILE_STRENGTH", "CRACK_ATTRIBUTES" and "PERFORMANCE_INDEX".
// FRS2 adds "RATE_FACTORS" for the rate-dependent materials; FRS_3D and FRS2_3D are the
// named fracture parts of the fracture-plastic states. The records are found by their
// positions, which the archive keeps.
#pragma once

#include <new>

#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKCrackAttr.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRecords.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKTensorV/ZKEngEpsV_Templates.h"

enum ZKFRStatus : unsigned { ZK_FR_INTACT = 1, ZK_FR_CRACKED = 2, ZK_FR_FULLY_OPEN = 4, ZK_FR_CLOSING = 8 };

// The positions of a fracture state's records, which every fracture state keeps.
struct ZKFractStatePositions {
  int32_t fracture_strain_pos = 0, max_fract_strain_pos = 0, transf_matrix_pos = 0, cracking_moduli_pos = 0,
          cracking_status_pos = 0, tensile_strength_pos = 0, crack_attr_pos = 0, performance_index_pos = 0;
  // Lower bound of the normal crack strain, set by the fracture-plastic coupling before a
  // fracture step; never archived.
  double min_crack_strain = 0.0;

 protected:
  void copy_positions(const ZKFractStatePositions& src) { *this = src; }
  // Stores or loads the eight archived positions (the sixth is that of "STRESS", the
  // strengths' is not stored); min_crack_strain is cleared either way.
  void serialize_positions(CArchive& ar, int32_t& stress_pos);
  // After loading an archive of schema v: older states kept one strength per crack
  // direction (n of them, k after the shear strengths start at 0) and named the status
  // record otherwise.
  static void upgrade_loaded(ZKMaterState& state, int v, int strengths_pos, int status_pos, int n, int k);
};

class FRS : public ZKElastState<Sig3D, EEps3D>, public ZKFractStatePositions {
 public:
  typedef ZKElastState<Sig3D, EEps3D> base_state;

 private:
  ZK_DECLARE_OBJECT(FRS, base_state)

 public:

  explicit FRS(int thread = 0);
  FRS(const FRS& src) : base_state(src), ZKFractStatePositions(src) {}
  ~FRS() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override {
    if (const FRS* s = dynamic_cast<const FRS*>(&src)) return *this = *s;
    return base_state::operator=(src);
  }
  FRS& operator=(const FRS& src) {
    base_state::operator=(src);
    copy_positions(src);
    return *this;
  }
  void Serialize(CArchive& ar) override;
  // Position of the first record after the elastic state's.
  virtual int first_own_item_pos() const { return fracture_strain_pos; }

  EEps3D& fracture_strain() { return *static_cast<EEps3D*>(get_data(fracture_strain_pos)); }
  RCV& max_fract_strain() { return *static_cast<ZKMaxFractStrain*>(get_data(max_fract_strain_pos)); }
  RM& transformation() { return *static_cast<ZKTransfMatrix*>(get_data(transf_matrix_pos)); }
  RCV& moduli() { return *static_cast<ZKCrackingModulus*>(get_data(cracking_moduli_pos)); }
  ZKFRDirInfo<3>& status() { return *static_cast<ZKFRDirInfo<3>*>(get_data(cracking_status_pos)); }
  RCV& strength() { return *static_cast<ZKTensileStrength*>(get_data(tensile_strength_pos)); }
  ZKCrackAttr& crack_attributes() { return *static_cast<ZKCrackAttr*>(get_data(crack_attr_pos)); }
  double& performance() { return static_cast<ZKPerformanceIndex*>(get_data(performance_index_pos))->value; }

 protected:
  // Appends a record; an allocation that failed raises 401 with the source line given.
  int append(ZKObject* record, const char* name, int line);
  // After loading: every position names a record of the class the state expects.
  void check_loaded_positions();
};

// The state of the rate-dependent smeared-crack materials: FRS with "RATE_FACTORS".
class FRS2 : public FRS {
  ZK_DECLARE_OBJECT(FRS2, FRS)

 public:
  int32_t rate_factors_pos = 0;

  explicit FRS2(int thread = 0);
  FRS2(const FRS2& src) : FRS(src), rate_factors_pos(src.rate_factors_pos) {}
  ~FRS2() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override {
    if (const FRS2* s = dynamic_cast<const FRS2*>(&src)) return *this = *s;
    return FRS::operator=(src);
  }
  FRS2& operator=(const FRS2& src) {
    FRS::operator=(src);
    rate_factors_pos = src.rate_factors_pos;
    return *this;
  }
  void Serialize(CArchive& ar) override;

  RCV& rate_factors() { return *static_cast<ZKRateFactors*>(get_data(rate_factors_pos)); }
};

// The named 3D fracture states of the fracture-plastic states.
class FRS_3D : public FRS {
  ZK_DECLARE_OBJECT(FRS_3D, FRS)

 public:
  FRS_3D() : FRS(0) {}
  FRS_3D(const FRS_3D& src) = default;
  ~FRS_3D() override = default;
  using FRS::operator=;
  FRS_3D& operator=(const FRS_3D& src) {
    FRS::operator=(src);
    return *this;
  }
};

class FRS2_3D : public FRS2 {
  ZK_DECLARE_OBJECT(FRS2_3D, FRS2)

 public:
  explicit FRS2_3D(int thread = 0) : FRS2(thread) {}
  FRS2_3D(const FRS2_3D& src) = default;
  ~FRS2_3D() override = default;
  using FRS2::operator=;
  FRS2_3D& operator=(const FRS2_3D& src) {
    FRS2::operator=(src);
    return *this;
  }
};
