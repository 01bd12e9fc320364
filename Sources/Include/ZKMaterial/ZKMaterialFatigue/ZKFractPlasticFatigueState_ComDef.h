// FPFS: the integration-point state of the fatigue concrete: a fracture-plastic state
// followed by five records of the point's fatigue history ("DAMAGE_FACTORS",
// "FATIGUE_MAX_FRACT_STRAIN", "FATIGUE_BASE_STRESS", "FATIGUE_CYCLES_TO_FAILURE",
// "FATIGUE_BASE_COD"), one after the other at the end of the items, and an empty simple
// fatigue state carried along (not archived).
#pragma once

#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlastic2Materials.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRecords.h"

namespace zk_fpf_detail {

// Appends the five records to the state; the position of the first.
int32_t append_fatigue_records(ZKMaterState& state);
}  // namespace zk_fpf_detail

// Extends a fracture-plastic state with five fatigue records that live in the inherited item list,
// so the base class copies and archives them with the other items. This class keeps only their
// item numbers, which every constructor and assignment between two such states must keep in step
// with the list. The accessors turn a number into a typed record on each call.
template <int n, int m, class Sig, class Eps, class SEps0, class SEps1, class FRS_, class GPS_, class SFS>
class FPFS : public FPS<n, m, Sig, Eps, SEps0, SEps1, FRS_, GPS_> {
 public:
  typedef FPS<n, m, Sig, Eps, SEps0, SEps1, FRS_, GPS_> fps;

 private:
  ZK_DECLARE_TEMPLATE_OBJECT(FPFS, fps)

 public:
  // Item numbers are 1-based, so 0 means that the records have not been appended yet.
  int32_t damage_factors_pos = 0;
  int32_t fatigue_max_fract_strain_pos = 0;
  int32_t fatigue_base_stress_pos = 0;
  int32_t fatigue_cycles_to_failure_pos = 0;
  int32_t fatigue_base_cod_pos = 0;
  SFS simple_fatigue_state;
  // The analysis step whose fatigue work the point has done (-1: none yet).
  int32_t fatigue_step = -1;

  FPFS() : fps(-1) { append(); }
  explicit FPFS(const fps& src) : fps(src) { append(); }
  FPFS(const FPFS& src) : fps(src), simple_fatigue_state(src.simple_fatigue_state) {
    // The base constructor has already copied the items, records included, so appending is right
    // only for a source without records; otherwise the point would carry a second set.
    if (src.damage_factors_pos == 0) {
      append();
      return;
    }
    copy_positions(src);
  }
  // The assignments declared below would otherwise hide the base overloads.
  ~FPFS() override = default;

  using fps::operator=;
  ZKMaterState& operator=(const ZKMaterState& src) override {
    // A full fatigue state also passes on its record numbers and step marker; from any other state
    // only the base part is assigned and those members keep their values.
    if (const FPFS* s = dynamic_cast<const FPFS*>(&src)) return *this = *s;
    return fps::operator=(src);
  }
  FPFS& operator=(const FPFS& src) {
    if (&src == this) return *this;
    fps::operator=(src);
    simple_fatigue_state = src.simple_fatigue_state;
    copy_positions(src);
    return *this;
  }

  void Serialize(CArchive& ar) override {
    // The items must be loaded first, because the check below takes its upper bound from their
    // number.
    fps::Serialize(ar);
    if (ar.IsStoring()) {
      ar << damage_factors_pos;
      return;
    }
    ar >> damage_factors_pos;
    // Four more records follow the first: with 12 items the first may be at most item 8, which
    // puts the last at 12.
    zk_fp_detail::check_position(damage_factors_pos, this->items.GetSize() - 4);
    set_positions_from(damage_factors_pos);
    // The step marker is not archived, so a restored point counts as having done no fatigue work.
    fatigue_step = -1;
  }

  // The unchecked cast relies on the records standing in the order that set_positions_from
  // assumes.
  ZKDamageFactors& damage_factors() { return *static_cast<ZKDamageFactors*>(this->get_data(damage_factors_pos)); }
  ZKFatigueMaxFractStrain& fatigue_max_fract_strain() {
    return *static_cast<ZKFatigueMaxFractStrain*>(this->get_data(fatigue_max_fract_strain_pos));
  }
  ZKFatigueBaseStress& fatigue_base_stress() {
    return *static_cast<ZKFatigueBaseStress*>(this->get_data(fatigue_base_stress_pos));
  }
  ZKFatigueCyclesToFailure& fatigue_cycles_to_failure() {
    return *static_cast<ZKFatigueCyclesToFailure*>(this->get_data(fatigue_cycles_to_failure_pos));
  }
  ZKFatigueBaseCOD& fatigue_base_cod() { return *static_cast<ZKFatigueBaseCOD*>(this->get_data(fatigue_base_cod_pos)); }

 private:
  void append() { set_positions_from(zk_fpf_detail::append_fatigue_records(*this)); }
  void set_positions_from(int32_t first) {
    damage_factors_pos = first;
    fatigue_max_fract_strain_pos = first + 1;
    fatigue_base_stress_pos = first + 2;
    fatigue_cycles_to_failure_pos = first + 3;
    fatigue_base_cod_pos = first + 4;
  }
  void copy_positions(const FPFS& src) {
    damage_factors_pos = src.damage_factors_pos;
    fatigue_max_fract_strain_pos = src.fatigue_max_fract_strain_pos;
    fatigue_base_stress_pos = src.fatigue_base_stress_pos;
    fatigue_cycles_to_failure_pos = src.fatigue_cycles_to_failure_pos;
    fatigue_base_cod_pos = src.fatigue_base_cod_pos;
    // Restoring a saved state also brings back its step marker, so fatigue work done after the
    // save counts as not done.
    fatigue_step = src.fatigue_step;
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int n, int m, class Sig, class Eps, class SEps0, class SEps1, class FRS_,
                                        class GPS_, class SFS>),
                             (FPFS<n, m, Sig, Eps, SEps0, SEps1, FRS_, GPS_, SFS>), FPFS,
                             (FPS<n, m, Sig, Eps, SEps0, SEps1, FRS_, GPS_>), 2,
                             "ZKFractPlasticFatigueState<INST_PARAMS_LIST_ZKFractPlasticFatigueState>::classFPFS")

typedef FPFS<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRS2_3D, GPS2_3D, ZKSimpleFatigueState> FPFS_3D;

extern template class FPFS<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRS2_3D, GPS2_3D,
                           ZKSimpleFatigueState>;
