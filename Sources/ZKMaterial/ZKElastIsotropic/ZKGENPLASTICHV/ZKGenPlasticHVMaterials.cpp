// The plasticity templates' instances and states of the extended material library with
// their registered names, the named classes, and the template's input and output
// helpers.
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHVMaterials.h"

#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKOutputRegister/ZKOutputRegister.h"

// The states are instantiated for one-dimensional, two plane and three-dimensional stress types,
// while the models below exist in this file for the three-dimensional one alone.
template class GPS<Sig1D, EEps1D, SEEps<1, 0, 1>, 1, 0>;
template class GPS<SigPSS, EEpsPSS, SEEps<2, 1, 1>, 2, 1>;
template class GPS<SigPST, EEpsPST, SEEps<3, 1, 1>, 3, 1>;
template class GPS<Sig3D, EEps3D, SEEps<3, 3, 1>, 3, 3>;
template class GP<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR1_3DLin, SRD_3P, 3, 3>;
template class GP<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR1_3DNLin, SRD_3P, 3, 3>;
template class GP<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR1_3DUsrF, SRD_3P, 3, 3>;
template class GP<Sig3D, EEps3D, SEEps<3, 3, 1>, F3, HR2_3DNLin, NRD_3P, 3, 3>;
template class GP<Sig3D, EEps3D, SEEps<3, 3, 1>, DP_3D, HR1_3DLin, SRD_DPF_3D, 3, 3>;

namespace {

// Every instance gets a name of its own before its record enters the class list, so
// that creation by name and archives always find one class per name.
const AFX_TEMPLATE_CLASSINIT init_3p(&GP3D_3P_Base::classGP, "def_ZK3D3ParamPlasticModel");
// A def_ name belongs to the template instance; the plain name is left for the class derived from
// it, so the two records never share one.
const AFX_TEMPLATE_CLASSINIT init_3pn(&GP3D_3Pn_Base::classGP, "def_ZK3D3ParamPlasticModel_wNonLinSoft");
const AFX_TEMPLATE_CLASSINIT init_3pu(&GP3D_3Pu_Base::classGP, "def_ZK3D3ParamPlasticModel_wUserSoft");
const AFX_TEMPLATE_CLASSINIT init_pap(&GP3D_Pap_Base::classGP, "def_ZK3DPapanikolaouModel_wNonLinSoft");
const AFX_TEMPLATE_CLASSINIT init_dp(&GP3D_DP_Base::classGP, "def_ZK3DDruckerPragerPlasticity");
// States are registered under their full template spelling. Archives store class names, so even a
// changed space would keep existing ones from finding the class.
const AFX_TEMPLATE_CLASSINIT init_state_3d(&GPS_3D_Base::classGPS,
                                           "class GPS<class Sig3D,class EEps3D,class SEEps<3,3,1>,3,3>");
const AFX_TEMPLATE_CLASSINIT init_state_1d(&GPS_1D_Base::classGPS,
                                           "class GPS<class Sig1D,class EEps1D,class SEEps<1,0,1>,1,0>");
const AFX_TEMPLATE_CLASSINIT init_state_pss(&GPS_PSS_Base::classGPS,
                                            "class GPS<class SigPSS,class EEpsPSS,class SEEps<2,1,1>,2,1>");
const AFX_TEMPLATE_CLASSINIT init_state_pst(&GPS_PST_Base::classGPS,
                                            "class GPS<class SigPST,class EEpsPST,class SEEps<3,1,1>,3,1>");

}  // namespace

namespace {

// The named classes' records carry the input names, not the C++ class names: each is
// renamed before its registration below (the records are constants, their registration
// runs in the order of this file).
struct RecordName {
  // Stores just the pointer, so the name must outlive the record; the string literals passed below
  // do.
  RecordName(CRuntimeClass* record, const char* name) { record->m_lpszClassName = name; }
};
const RecordName name_3p(&GP3D_3P::classGP3D_3P, "ZK3D3ParamPlasticModel");
const RecordName name_3pn(&GP3D_3Pn::classGP3D_3Pn, "ZK3D3ParamPlasticModel_wNonLinSoft");
const RecordName name_dp(&GP3D_DP::classGP3D_DP, "ZK3DDruckerPragerPlasticity");
// The state keeps the word class in its name, in the style of the template states above, whereas
// the models use their input keywords.
const RecordName name_state(&GPS_3D::classGPS_3D, "class GPS_3D");

}  // namespace

ZK_IMPLEMENT_OBJECT(GP3D_3P, GP3D_3P_Base, 1)
ZK_IMPLEMENT_OBJECT(GP3D_3Pn, GP3D_3Pn_Base, 1)
ZK_IMPLEMENT_OBJECT(GP3D_DP, GP3D_DP_Base, 1)
ZK_IMPLEMENT_OBJECT(GPS_3D, GPS_3D_Base, 2)

namespace zk_gp_detail {

namespace {

// Both output settings of register entry id set to 2.
void set_range(ZKOutputRegister& output, int id) {
  // Register positions count from 1. The check lets callers pass the place after an entry without
  // knowing whether the register goes that far.
  if (id < 1 || id > output.GetSize()) return;
  ZKDataAttr* attribute = output.data_attr(id);
  if (attribute == nullptr) return;
  attribute->iterator_fix_flag = 2;
  attribute->iterator_fix_mode = 2;
}

// Returns the position of the named integration point output, registering it first if needed. The
// last three arguments matter for a new entry alone; an existing one is returned unchanged.
int ensure(ZKOutputRegister& output, const char* name, int post, int interpolateable, unsigned format) {
  int id = output.find_data_attr(name, "ELEMENT_IPS", -1, 0);
  if (id >= 1) return id;
  id = -1;
  output.register_data(new ZKElemIntPointDataAttr(name, static_cast<ZKDataAttr::Identification>(0),
                                                  static_cast<ZKDataAttr::PostProcessingFlag>(post),
                                                  interpolateable, format),
                       id, nullptr, nullptr, 1);
  // The position comes from a second lookup, not from the id handed to register_data.
  return output.find_data_attr(name, "ELEMENT_IPS", -1, 0);
}

// The order fixes the block numbers 0, 1 and 2 that read_block_keyword returns and uses as an
// index, so it cannot be changed on its own.
constexpr const char* kBlocks[] = {"YIELD", "SOFTENING", "RETURN"};
constexpr const char* kFunction[] = {"FUNCTION"};
constexpr const char* kHardening[] = {"HARDENING"};
constexpr const char* kRule[] = {"RULE"};
constexpr const char* kDirection[] = {"DIRECTION"};

}  // namespace

// Makes sure the plasticity outputs exist and then sets their iterator flags. Repeated calls add
// no second entry, as each registration follows a failed lookup by name.
void register_plastic_output_data() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  ZKOutputRegister& output = model->output_register;
  const int plastic = ensure(output, "PLASTIC_STRAIN", 1, 1, 3);
  // The one output of the five registered as not interpolateable.
  const int info = ensure(output, "YIELD/CRUSH_INFO", 2, 0, 1);
  // The same name is looked up separately at the element nodes, because the entry at the
  // integration points does not cover that location.
  if (output.find_data_attr("YIELD/CRUSH_INFO", "ELEMENT_NODES", -1, 0) < 1) {
    int id = -1;
    output.register_data(new ZKData_ElemNodes_YieldInfo, id, nullptr, nullptr, 1);
  }
  const int c = ensure(output, "SOFT/HARD_PARAMETER", 2, 1, 1);
  const int kappa = ensure(output, "EQ_PLASTIC_STRAIN", 1, 1, 1);
  const int index = ensure(output, "PERFORMANCE_INDEX", 2, 1, 1);
  // The settings go to selected neighbours of the first entry: if it is at 10, then 10, 11, 14 and
  // 15 are set, and 12 and 13 stay as they are.
  for (int k : {0, 1, 4, 5}) set_range(output, plastic + k);
  for (int id : {info, c, kappa, index}) {
    set_range(output, id);
    set_range(output, id + 1);
  }
}

// Reads the opening words of a block and returns its number, or -1 when the next word opens none,
// which tells the caller that the blocks have ended.
int read_block_keyword() {
  const int block = zkinp.read_keyword(3, kBlocks);
  if (block < 0) return -1;
  if (block == 0) zkinp.read_keyword(1, kFunction);
  // The words after the first are optional, so their results are not checked. RULE is tried only
  // once HARDENING was found; SOFTENING alone opens the same block.
  if (block == 1 && zkinp.read_keyword(1, kHardening) == 0) zkinp.read_keyword(1, kRule);
  if (block == 2) zkinp.read_keyword(1, kDirection);
  // A block needs something after its heading. One word is read ahead to find the end of the input
  // here, and it is put back below so that the block's own reader still gets it.
  CString next;
  zkinp >> next;
  if (zkinp.fail()) {
    // The failed state is reset before the exception is built from the same stream.
    zkinp.clear();
    // One number for each block, in the order of kBlocks, so that the exception tells which
    // heading had nothing after it.
    static const int lines[3] = {76, 83, 89};
    throw zk_make_exception_in<ZKInpFExc>(zkinp, lines[block], "read_(ZKGenPlasticHV)", __TIMESTAMP__, "ZKUtils_MFC",
                                          502);
  }
  zkinp.putback(next);
  return block;
}

}  // namespace zk_gp_detail
