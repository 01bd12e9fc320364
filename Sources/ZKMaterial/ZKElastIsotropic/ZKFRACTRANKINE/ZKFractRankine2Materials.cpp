// The second smeared-crack material's instances over the tension-softening laws with
// their registered names, the named Hordijk and fibre-reinforced classes, and its rate
// factor output.
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine2/ZKFractRankine2.h"
#include "ZKOutputRegister/ZKOutputRegister.h"

// The explicit instantiation emits the members of each class here, so other sources can link
// against them; a further softening law needs its own line.
template class FR2<TSL2, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;
template class FR2<TSL3, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;
template class FR2<TSL4, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;
template class FR2<TSL5, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;

namespace {

const AFX_TEMPLATE_CLASSINIT init_hordijk(&FR2_Hordijk::classFR2, "def_ZK3DFractRankine2_wHordijk");
const AFX_TEMPLATE_CLASSINIT init_user(&FR2_User::classFR2, "def_ZK3DFractRankine2_wUser");
const AFX_TEMPLATE_CLASSINIT init_hordijk2(&FR2_Hordijk2::classFR2, "def_ZK3DFractRankine2_wHordijk2");
const AFX_TEMPLATE_CLASSINIT init_frc(&FR2_FRC::classFR2, "def_ZK3DFractRankine2_FRC");

// The constructor does the whole job during static initialization. It stores the pointer without
// copying the text, so the name must live as long as the record, as a string literal does.
struct RecordName {
  RecordName(CRuntimeClass* record, const char* name) { record->m_lpszClassName = name; }
};
const RecordName name_frh2(&FRH2_3D::classFRH2_3D, "ZK3DFractRankine2_wHordijk");
const RecordName name_frh2_frc(&FRH2_FRC::classFRH2_FRC, "ZK3DFractRankine2_FRC");

}  // namespace

ZK_IMPLEMENT_OBJECT(FRH2_3D, FR2_Hordijk, 6)
ZK_IMPLEMENT_OBJECT(FRH2_FRC, FR2_FRC, 1)

void zk_fr2_detail::illegal_compressive_strength() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// Without a model there is nothing to register with, so the call returns quietly. An attribute
// already registered under the same name is reused, and only its iterator settings are written
// again.
void zk_fr2_detail::register_rate_output_data(const char* suffix) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  ZKOutputRegister& output = model->output_register;
  // A null suffix counts as empty: "_A" gives "RATE_FACTORS_A", null gives "RATE_FACTORS".
  const CString name = CString("RATE_FACTORS") + (suffix != nullptr ? suffix : "");
  int id = output.find_data_attr(name, "ELEMENT_IPS", -1, 0);
  if (id < 0)
    output.register_data(new ZKElemIntPointDataAttr(name, static_cast<ZKDataAttr::Identification>(0),
                                                    static_cast<ZKDataAttr::PostProcessingFlag>(1), 1, 1),
                         id, nullptr, nullptr, 1);
  // Positions count from 1 and id + 1 may lie past the end, hence the range test: with id 12 in a
  // register of 12, only entry 12 is set.
  for (int k = id; k <= id + 1; ++k) {
    if (k < 1 || k > output.GetSize()) continue;
    if (ZKDataAttr* attribute = output.data_attr(k)) {
      attribute->iterator_fix_flag = 2;
      attribute->iterator_fix_mode = 2;
    }
  }
}
