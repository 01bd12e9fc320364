// The rate-dependent and confinement plasticity instances and their states with their
// registered names, and the helpers of their parameters and outputs.
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV2Materials.h"

#include <cstdio>

#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKThreadContainer.h"

// Explicit instantiation emits the members of these combinations in this file, which lets other
// sources use them without generating the code again.
template class GPS2<Sig3D, EEps3D, SEEps<3, 3, 1>, 3, 3>;
template class GPS3<Sig3D, EEps3D, SEEps<3, 3, 1>, 3, 3>;
template class GP2<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR1_3DNLin, SRD_3P, 3, 3>;
template class GP2<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR1_3DUsrF, SRD_3P, 3, 3>;
template class GP2<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR2_3DNLin, NRD_3P, 3, 3>;
template class GP4<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR2_3DNLin, NRD_3P, 3, 3>;
template class GP<Sig3D, EEps3D, SEEps<3, 3, 1>, J2_3D, MHR_BiLin, SRD_J2_3D, 3, 3>;
template class GP3<Sig3D, EEps3D, SEEps<3, 3, 1>, J2_3D, MHR_BiLin, SRD_J2_3D, 3, 3>;

ZK_IMPLEMENT_OBJECT(ZKRateFactor, ZKPlasticScalar, 1)
ZK_IMPLEMENT_OBJECT(ZKFcReduction, ZKPlasticScalar, 1)

namespace {

// The def_ prefix keeps the record of the template instance apart from that of the named class
// derived from it, which takes the plain input name below.
const AFX_TEMPLATE_CLASSINIT init_3pn(&GP3D2_3Pn_Base::classGP2, "def_ZK3D3ParamPlasticModel2_wNonLinSoft");
const AFX_TEMPLATE_CLASSINIT init_3pu(&GP3D2_3Pu_Base::classGP2, "def_ZK3D3ParamPlasticModel2_wUserSoft");
const AFX_TEMPLATE_CLASSINIT init_pap(&GP3D2_Pap_Base::classGP2, "def_ZK3DPapanikolaouModel2_wNonLinSoft");
const AFX_TEMPLATE_CLASSINIT init_cnf(&GP3D4_CNF_Base::classGP4, "def_ZK3D3ParamPlasticModel4_wNonLinSoft");
// The two von Mises instances get the plain name directly, as no named class is derived from them
// here.
const AFX_TEMPLATE_CLASSINIT init_vm1(&GP3D_VonMises::classGP, "ZK3DBiLinearSteelVonMises1");
const AFX_TEMPLATE_CLASSINIT init_vm(&GP3D_CyclicVonMises::classGP3, "ZK3DBiLinearSteelVonMises");
const AFX_TEMPLATE_CLASSINIT init_gps2(&GPS2_3D_Base::classGPS2,
                                       "class GPS2<class Sig3D,class EEps3D,class SEEps<3,3,1>,3,3>");
const AFX_TEMPLATE_CLASSINIT init_gps3(&GPS3_3D_Base::classGPS3,
                                       "class GPS3<class Sig3D,class EEps3D,class SEEps<3,3,1>,3,3>");

// The named classes' records carry the input names (renamed before registration).
struct RecordName {
  RecordName(CRuntimeClass* record, const char* name) { record->m_lpszClassName = name; }
};
// Objects of one source file are initialised in the order of their definition, so these lines have
// to stay above the ZK_IMPLEMENT_OBJECT lines of the same classes.
const RecordName name_3pn(&GP3D2_3Pn::classGP3D2_3Pn, "ZK3D3ParamPlasticModel2_wNonLinSoft");
const RecordName name_3pu(&GP3D2_3Pu::classGP3D2_3Pu, "ZK3D3ParamPlasticModel2_wUserSoft");
const RecordName name_cnf(&GP3D4_CNF::classGP3D4_CNF, "ZK3D3ParamPlasticModel4_wNonLinSoft");
const RecordName name_gps2(&GPS2_3D::classGPS2_3D, "class GPS2_3D");
const RecordName name_gps3(&GPS3_3D::classGPS3_3D, "class GPS3_3D");

// Place in the per-thread integer heap where zk_fc_reduction_of remembers the last position found.
constexpr int kFcLookupEntry = 236;

}  // namespace

ZK_IMPLEMENT_OBJECT(GP3D2_3Pn, GP3D2_3Pn_Base, 2)
ZK_IMPLEMENT_OBJECT(GP3D2_3Pu, GP3D2_3Pu_Base, 2)
ZK_IMPLEMENT_OBJECT(GP3D4_CNF, GP3D4_CNF_Base, 3)
ZK_IMPLEMENT_OBJECT(GPS2_3D, GPS2_3D_Base, 3)
ZK_IMPLEMENT_OBJECT(GPS3_3D, GPS3_3D_Base, 1)

void GP3D2_3Pu::Serialize(CArchive& ar) {
  GP3D2_3Pu_Base::Serialize(ar);
  // Archives before version 2 hold no reduction function, so loading must stop before reading one;
  // a factor of 1.0 leaves the strength unreduced. Storing always writes the function.
  if (!ar.IsStoring() && ZKObject::get_archive_version_id(GetThisClass()) < 2) {
    fc_reduction = 1.0;
    return;
  }
  hardening_rule.law.reduction_function.Serialize(ar);
}

// Returns a reference into the state's own item, so the caller can both read and change the
// factor. It is valid as long as that item exists.
double& zk_fc_reduction_of(ZKMaterState& state) {
  int& hint = *get_TLS_Global_IntHeap().get_element(kFcLookupEntry, 0);
  int found = state.items.FindNoteF("FC_REDUCTION", 0, 0, hint, 0);
  // The hinted search may land on a later item of the same name. Searching the places before it
  // makes the first one win: with a hit at 5 and another item at 2, the result is 2.
  if (found > 1) {
    const int earlier = state.items.FindNoteF("FC_REDUCTION", 1, found - 1, 0, 0);
    if (earlier > 0) found = earlier;
  }
  ZKFcReduction* item =
      found >= 1 ? dynamic_cast<ZKFcReduction*>(static_cast<ZKObject*>(state.get_data(found))) : nullptr;
  // An item of that name but another type ends here as well, since the cast gives null. The hint
  // is updated after this check, so a failed lookup leaves it unchanged.
  if (item == nullptr) throw_zk(ZKException, 303, "FC_REDUCTION");
  hint = found;
  return item->value;
}

namespace zk_gp_detail {

// Can be called repeatedly for one name: the attribute is registered when the lookup finds none,
// while the iterator settings are applied every time. Without a model it does nothing.
void register_scalar_output(const CString& name) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  ZKOutputRegister& output = model->output_register;
  int id = output.find_data_attr(name, "ELEMENT_IPS", -1, 0);
  if (id < 1) {
    id = -1;
    output.register_data(new ZKElemIntPointDataAttr(name, static_cast<ZKDataAttr::Identification>(0),
                                                    static_cast<ZKDataAttr::PostProcessingFlag>(2), 1, 1),
                         id, nullptr, nullptr, 1);
    // The position is looked up again after registration. Should it still be -1, the loop below
    // sees -1 and 0 and skips both.
    id = output.find_data_attr(name, "ELEMENT_IPS", -1, 0);
  }
  for (int k : {id, id + 1}) {
    if (k < 1 || k > output.GetSize()) continue;
    if (ZKDataAttr* attribute = output.data_attr(k)) {
      attribute->iterator_fix_flag = 2;
      attribute->iterator_fix_mode = 2;
    }
  }
}

// The second argument is ignored; the message carries just the number, under the same 503 as the
// sign checks of the compression laws.
void illegal_real(double value, const char*) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 503, text);
}

// The model's increment is converted with 86400 seconds per day, so an increment of 0.5 gives
// 43200. Without a model the result is 0, which callers must expect before dividing by it.
double step_seconds() {
  const ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? 86400.0 * model->time_increment : 0.0;
}

}  // namespace zk_gp_detail

namespace zk_gp_detail {

// Reads the archived version words of own and its bases into the class map and returns the version
// of own. The level missing is one that archives of version earlier do not contain.
int read_class_chain(CArchive& ar, CRuntimeClass* own, CRuntimeClass* missing, int earlier) {
  ZKClassVersionMap& map = *ZKObject::class_version_heap_ptr;
  const ZKMasterSlavePair<void*, int> key = {own, 0};
  // A class already in the map has had its words read, so reading again would take data that
  // belongs to the object.
  if (map.get_id(key, -1, 0, 0, 1, nullptr, nullptr, 1) > 0) return ZKObject::get_archive_version_id(own);
  // One word per level not yet in the map, from own down to ZKObject, as every archived
  // object's chain is read; a level already in the map had its bases entered with it.
  int version = -1;
  for (CRuntimeClass* record = own; record != nullptr && record != RUNTIME_CLASS(CObject);
       record = record->m_pfnGetBaseClass != nullptr ? record->m_pfnGetBaseClass() : nullptr) {
    const ZKMasterSlavePair<void*, int> entry = {record, static_cast<int>(record->m_wSchema)};
    const int position = map.allocate_id(entry, -1, 0, 0, 1, nullptr, nullptr, 1);
    if (position < 0) break;
    // The loop starts at own, so its version is known by the time missing is reached. With earlier
    // = 1 and a stored 1, no word is read for missing and its entry becomes 1; with a stored 2,
    // its word is read like the others.
    if (record == missing && version == earlier) {
      map(position).slave_val = earlier;
      continue;
    }
    unsigned int stored = 0;
    ar >> stored;
    map(position).slave_val = static_cast<int>(stored);
    if (record == own) version = static_cast<int>(stored);
  }
  return version;
}

}  // namespace zk_gp_detail
