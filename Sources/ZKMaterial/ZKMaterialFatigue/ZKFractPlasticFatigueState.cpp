// The fatigue records of the fatigue concrete's state.
#include <new>

#include "ZKMaterial/ZKMaterialFatigue/ZKFractPlasticFatigueState_ComDef.h"

// Explicit instantiation: the member code of this combination of template arguments is emitted in
// this translation unit.
template class FPFS<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRS2_3D, GPS2_3D, ZKSimpleFatigueState>;

namespace {

const AFX_TEMPLATE_CLASSINIT init_state(&FPFS_3D::classFPFS,
                                        "class FPFS<3,3,class Sig3D,class EEps3D,class SEEps<3,3,0>,class "
                                        "SEEps<3,3,1>,class FRS2_3D,class GPS2_3D,class ZKSimpleFatigueState>");

// Allocates a record without throwing, turns a null result into ZKAllocExc, and hands the record
// to the state under the given name. The result is whatever add_state_data returns.
template <class R, class... A>
int append(ZKMaterState& state, const char* name, A... args) {
  R* record = new (std::nothrow) R(args...);
  if (record == nullptr)
    throw zk_make_exception<ZKAllocExc>(__LINE__, "ZKFractPlasticFatigueState_ComDef", __TIMESTAMP__, "ZKUtils_MFC",
                                        401);
  return state.add_state_data(record, name);
}

}  // namespace

namespace zk_fpf_detail {

// Only the number returned for DAMAGE_FACTORS reaches the caller; the other four are dropped. The
// records are added in this fixed order, so reordering the calls changes what the returned number
// says about them.
int32_t append_fatigue_records(ZKMaterState& state) {
  // The factors take the fatigue labels from the record class's own constant table.
  const int first = append<ZKDamageFactors>(state, "DAMAGE_FACTORS", 3);
  append<ZKFatigueMaxFractStrain>(state, "FATIGUE_MAX_FRACT_STRAIN", 3);
  append<ZKFatigueBaseStress>(state, "FATIGUE_BASE_STRESS");
  append<ZKFatigueCyclesToFailure>(state, "FATIGUE_CYCLES_TO_FAILURE", 3);
  append<ZKFatigueBaseCOD>(state, "FATIGUE_BASE_COD", 3);
  return first;
}

}  // namespace zk_fpf_detail
