// The fracture states: their records in fixed order, copies and the archive form with
// the upgrades of older archives.
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankineState.h"

#include <typeinfo>

// The number 4 equals the highest version that upgrade_loaded tests against; FRS data archived
// under a lower one go through its upgrade steps.
ZK_IMPLEMENT_OBJECT(FRS, FRS::base_state, 4)
ZK_IMPLEMENT_OBJECT(FRS2, FRS, 1)
ZK_IMPLEMENT_OBJECT(FRS_3D, FRS, 1)
ZK_IMPLEMENT_OBJECT(FRS2_3D, FRS2, 1)

namespace {

// The archives name the states by their full type names.
struct RecordName {
  RecordName(CRuntimeClass* record, const char* name) { record->m_lpszClassName = name; }
};
// These spellings, including the missing spaces after the commas, are part of the archive format
// and must stay as they are for existing archives to match.
const RecordName name_frs(&FRS::classFRS, "class FRS<class Sig3D,class EEps3D,class SEEps<3,3,0>,3,3>");
const RecordName name_frs2(&FRS2::classFRS2, "class FRS2<class Sig3D,class EEps3D,class SEEps<3,3,0>,3,3>");
const RecordName name_frs_3d(&FRS_3D::classFRS_3D, "class FRS_3D");
const RecordName name_frs2_3d(&FRS2_3D::classFRS2_3D, "class FRS2_3D");

// True when the position lies in 1 to get_num_data() and the record there is a T. The range is
// tested before get_data is called, and dynamic_cast turns a wrong type into null, so a later
// static_cast to T is valid.
template <class T>
bool holds(ZKMaterState& state, int pos) {
  return pos >= 1 && pos <= state.get_num_data() && dynamic_cast<T*>(state.get_data(pos)) != nullptr;
}

}  // namespace

// Turns the null result of a nothrow allocation into the library's own exception, reporting the
// line number passed in. Otherwise it returns the record's position, which the caller has to keep
// to find the record again.
int FRS::append(ZKObject* record, const char* name, int line) {
  if (record == nullptr) throw zk_make_exception<ZKAllocExc>(line, "ZKFractRankineState_ComDef", __TIMESTAMP__,
                                                              "ZKUtils_MFC", 401);
  return add_state_data(record, name);
}

// Vectors with one value per crack direction have 3 rows; moduli and strengths have 6, the shear
// components following the three normal ones. Loading replaces the positions set here with the
// archived ones.
FRS::FRS(int thread) : base_state(0, thread) {
  fracture_strain_pos = append(new (std::nothrow) EEps3D, "FRACTURE_STRAIN", 52);
  max_fract_strain_pos = append(new (std::nothrow) ZKMaxFractStrain(3), "MAXIMAL_FRACT_STRAIN", 62);
  transf_matrix_pos = append(new (std::nothrow) ZKTransfMatrix(3, 3), "MATERIAL_TRANSFORMATION_MATRIX", 73);
  cracking_moduli_pos = append(new (std::nothrow) ZKCrackingModulus(6), "CRACKING_MODULI", 84);
  cracking_status_pos = append(new (std::nothrow) ZKFRDirInfo<3>, "CRACKING_STATUS", 93);
  tensile_strength_pos = append(new (std::nothrow) ZKTensileStrength(6), "TENSILE_STRENGTH", 103);
  crack_attr_pos = append(new (std::nothrow) ZKCrackAttr(3), "CRACK_ATTRIBUTES", 113);
  performance_index_pos = append(new (std::nothrow) ZKPerformanceIndex, "PERFORMANCE_INDEX", 123);
}

// The order of the list is the archive layout, shared by both branches, so moving or inserting an
// entry breaks the reading of existing archives. The stress position is passed in because it is
// not a field of this class.
void ZKFractStatePositions::serialize_positions(CArchive& ar, int32_t& stress_pos) {
  int32_t* fields[] = {&fracture_strain_pos, &max_fract_strain_pos, &transf_matrix_pos, &cracking_moduli_pos,
                       &cracking_status_pos, &stress_pos,           &performance_index_pos, &crack_attr_pos};
  // This value is not archived; it is cleared when storing as well as when loading.
  min_crack_strain = 0.0;
  if (ar.IsStoring())
    for (int32_t* f : fields) ar << *f;
  else
    for (int32_t* f : fields) ar >> *f;
}

// Expects positions that have already been checked, since the cast below is not.
void ZKFractStatePositions::upgrade_loaded(ZKMaterState& state, int v, int strengths_pos, int status_pos, int n,
                                           int k) {
  RCVD& ft = *static_cast<RCVD*>(state.get_data(strengths_pos));
  if (v < 2 && ft.rows() == n && n < k) {
    // The copy keeps the old strengths across the resize. With n = 3 and k = 6, the values a, b, c
    // become a, b, c, 0, 0, 0.
    const RCVD old(ft);
    ft.resize(k);
    for (int i = 1; i <= k; ++i) ft(i) = i <= n ? old(i) : 0.0;
  }
  // check_loaded_positions lets 3 strengths through for the sake of old archives; if they were not
  // extended above, loading stops here.
  if (ft.rows() != k) throw_zk(ZKException, 303, "state item");
  if (v < 4) state.items(status_pos).data_note("CRACKING_STATUS");
}

// The positions come straight from the archive, so each is tested for range and record type before
// anything is cast or used.
void FRS::check_loaded_positions() {
  const bool sound = holds<EEps<3, 3>>(*this, fracture_strain_pos) && holds<RCVD>(*this, max_fract_strain_pos) &&
                     holds<RMD>(*this, transf_matrix_pos) && holds<RCVD>(*this, cracking_moduli_pos) &&
                     holds<ZKFRDirInfo<3>>(*this, cracking_status_pos) &&
                     holds<RCVD>(*this, tensile_strength_pos) && holds<ZKCrackAttr>(*this, crack_attr_pos) &&
                     holds<ZKPerformanceIndex>(*this, performance_index_pos) && holds<Sig<3, 3>>(*this, stress_index);
  // Has to come before the casts below, which rely on the types just confirmed.
  if (!sound) throw_zk(ZKException, 303, "state item");
  RCVD& ft = *static_cast<RCVD*>(get_data(tensile_strength_pos));
  RCVD& efmax = *static_cast<RCVD*>(get_data(max_fract_strain_pos));
  RMD& M = *static_cast<RMD*>(get_data(transf_matrix_pos));
  if (efmax.rows() != 3 || M.rows() != 3 || M.columns() != 3 || moduli().rows() != 6 ||
      (ft.rows() != 6 && ft.rows() != 3))
    throw_zk(ZKException, 303, "state item");
}

// The base part is read first because the position checks need its records in place, and the
// upgrade comes last because it casts without checking. Storing needs neither step.
void FRS::Serialize(CArchive& ar) {
  base_state::Serialize(ar);
  serialize_positions(ar, stress_index);
  if (ar.IsStoring()) return;
  check_loaded_positions();
  upgrade_loaded(*this, ZKObject::get_archive_version_id(FRS::GetThisClass()), tensile_strength_pos,
                 cracking_status_pos, 3, 6);
}

// Appended after the records of FRS, whose positions therefore stay the same in both states.
FRS2::FRS2(int thread) : FRS(thread) {
  rate_factors_pos = append(new (std::nothrow) ZKRateFactors(3), "RATE_FACTORS", 52);
}

// The extra position follows the complete FRS part in the archive, and on loading it must lead to
// a vector of exactly 3 rows.
void FRS2::Serialize(CArchive& ar) {
  FRS::Serialize(ar);
  if (ar.IsStoring()) {
    ar << rate_factors_pos;
    return;
  }
  ar >> rate_factors_pos;
  if (!holds<RCVD>(*this, rate_factors_pos) || static_cast<RCVD*>(get_data(rate_factors_pos))->rows() != 3)
    throw_zk(ZKException, 303, "state item");
}
