// The eigenvalue settings of the current structural model as result items.
#include "ZKStructures/ZKEigenCharacteristics.h"

#include "ZKStructures/ZKStructures.h"
#include "ZKUtils/ZKDataAttrKeys.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

ZK_IMPLEMENT_OBJECT(ZKData_EIGENVALUES_CHARACTERISTICS, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_SSPACE_CHARACTERISTICS, ZKDataAttr, 1)

namespace {

// T_INT marks a setting kept in an integer field and T_REAL one kept in a double; the caller of
// item_ptr gets an untyped pointer and has only this code to tell how to read it.
enum { T_INT = 3, T_REAL = 5 };

struct SettingItem {
  const char* label;
  int type;
};

// Entry k - 1 describes case k of setting_ptr, so both must keep the same order and type: item 7
// is entry 6, "ShiftEVals", T_REAL, and leads to eigenvalue_shift.
const SettingItem kEigenvalueItems[8] = {
    {"NEigenvals", T_INT},  {"Max. error", T_REAL}, {"SSPACEIter", T_INT}, {"STURMCheck", T_INT},
    {"JACOBIters.", T_INT}, {"NumProjVec", T_INT},  {"ShiftEVals", T_REAL}, {"NORMEIGVCS", T_INT},
};

// Only the labels differ from the first six entries above; the types must stay the same, because
// both item classes reach the fields through the same setting_ptr.
const SettingItem kSubspaceItems[6] = {
    {"NumEigvals", T_INT}, {"Max.Error", T_REAL}, {"MaxIters", T_INT},
    {"ReqSturm", T_INT},   {"MaxJacItrs", T_INT}, {"NumProjVcs", T_INT},
};

ZKSubspaceParameters& current_settings() {
  // The model is looked up anew at each call, so the items follow whichever model is current; no
  // model, or one of another class, throws 401.
  auto* model = dynamic_cast<ZKStructures*>(FE_Model_Ptr.get());
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model->sspace;
}

// The setting shown as item k of the eight (the six of the subspace iteration are the
// first six).
void* setting_ptr(int item) {
  // This throws without a structural model whatever the item is, so item_ptr tests the range first
  // and answers null for a bad number without needing a model.
  ZKSubspaceParameters& s = current_settings();
  switch (item) {
    case 1: return &s.num_eigenvalues;
    case 2: return &s.max_eigenvalue_error;
    case 3: return &s.max_sspace_iterations;
    case 4: return &s.sturm_sequence_check;
    case 5: return &s.max_jacobi_iterations;
    case 6: return &s.num_projection_vectors;
    case 7: return &s.eigenvalue_shift;
    case 8: return &s.normalize_eigenvectors;
    default: return nullptr;
  }
}

}  // namespace

// ---- all eigenvalue settings ----

ZKData_EIGENVALUES_CHARACTERISTICS::ZKData_EIGENVALUES_CHARACTERISTICS() : ZKDataAttr("GLOBAL", 0, 0, 0, 0, 0) {}

CString ZKData_EIGENVALUES_CHARACTERISTICS::item_label(int item) const {
  return CString(item >= 1 && item <= 8 ? kEigenvalueItems[item - 1].label : "Unknown");
}

int ZKData_EIGENVALUES_CHARACTERISTICS::item_type(int item) const {
  return item >= 1 && item <= 8 ? kEigenvalueItems[item - 1].type : 0;
}

void* ZKData_EIGENVALUES_CHARACTERISTICS::item_ptr(int item) const {
  return item >= 1 && item <= 8 ? setting_ptr(item) : nullptr;
}

void ZKData_EIGENVALUES_CHARACTERISTICS::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  keys.class_key = reinterpret_cast<uint64_t>(GetRuntimeClass());
  keys.count_key = static_cast<uint64_t>(number_of_items());
  keys.extra_key = extra;
}

ZKObject* ZKData_EIGENVALUES_CHARACTERISTICS::access_data(AB_UM<int, int>&, unsigned int& status,
                                                          unsigned int& depth) {
  // Called only for its throw: without a structural model the request fails here, before a status
  // is set. The ids are ignored, since the settings belong to the whole model.
  current_settings();
  status = ZK_DATA_FOUND;
  depth = 0;
  return this;
}

// ---- the subspace-iteration settings ----

ZKData_SSPACE_CHARACTERISTICS::ZKData_SSPACE_CHARACTERISTICS() : ZKDataAttr("GLOBAL", 0, 0, 0, 0, 0) {}

CString ZKData_SSPACE_CHARACTERISTICS::item_label(int item) const {
  return CString(item >= 1 && item <= 6 ? kSubspaceItems[item - 1].label : "Unknown");
}

int ZKData_SSPACE_CHARACTERISTICS::item_type(int item) const {
  // An unknown item answers T_INT here but 0 in the sibling class, so the null from item_ptr is
  // the sign common to both.
  return item >= 1 && item <= 6 ? kSubspaceItems[item - 1].type : T_INT;
}

void* ZKData_SSPACE_CHARACTERISTICS::item_ptr(int item) const {
  return item >= 1 && item <= 6 ? setting_ptr(item) : nullptr;
}

ZKObject* ZKData_SSPACE_CHARACTERISTICS::access_data(AB_UM<int, int>&, unsigned int& status, unsigned int& depth) {
  current_settings();
  // Found, as its sibling answers, so that a request prints the settings.
  status = ZK_DATA_FOUND;
  depth = 0;
  return this;
}
