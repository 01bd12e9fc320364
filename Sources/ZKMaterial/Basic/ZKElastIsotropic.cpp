// The five instances of the elastic template and their states, their registered names and
// the integration-point results they register.
#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKMaterial/ZKElastIsotropic/ZKElemIntPointVonMisesStress.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKStructures/ZKElemIntPointTotalResults.h"
#include "ZKUtils/ZKTLSPointer.h"

template class ZKElastState<Sig1D, EEps1D>;
template class ZKElastState<SigPSS, EEpsPSS>;
template class ZKElastState<SigPST, EEpsPST>;
template class ZKElastState<ASig, AEEps>;
template class ZKElastState<Sig3D, EEps3D>;
template class ZKElastIsotropic<Sig1D, EEps1D, ZKElastState<Sig1D, EEps1D>, 1>;
template class ZKElastIsotropic<SigPSS, EEpsPSS, ZKElastState<SigPSS, EEpsPSS>, 3>;
template class ZKElastIsotropic<SigPST, EEpsPST, ZKElastState<SigPST, EEpsPST>, 4>;
template class ZKElastIsotropic<ASig, AEEps, ZKElastState<ASig, AEEps>, 4>;
template class ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6>;

namespace {

// Names are set into the records before the records enter the class list. The state
// names are the ones archives and other modules know, whatever this compiler calls them.
const AFX_TEMPLATE_CLASSINIT init_1d(&ZK1DElastIsotropic::classZKElastIsotropic, "ZK1DElastIsotropic");
const AFX_TEMPLATE_CLASSINIT init_3d(&ZK3DElastIsotropic::classZKElastIsotropic, "ZK3DElastIsotropic");
const AFX_TEMPLATE_CLASSINIT init_asym(&ZKASymElastIsotropic::classZKElastIsotropic, "ZKASymElastIsotropic");
const AFX_TEMPLATE_CLASSINIT init_pst(&ZKPlaneStrainElastIsotropic::classZKElastIsotropic,
                                      "ZKPlaneStrainElastIsotropic");
const AFX_TEMPLATE_CLASSINIT init_pss(&ZKPlaneStressElastIsotropic::classZKElastIsotropic,
                                      "ZKPlaneStressElastIsotropic");
const AFX_TEMPLATE_CLASSINIT init_state_asym(&ZKElastState<ASig, AEEps>::classZKElastState,
                                             "class ZKElastState<class ASig,class AEEps>");
const AFX_TEMPLATE_CLASSINIT init_state_1d(&ZKElastState<Sig1D, EEps1D>::classZKElastState,
                                           "class ZKElastState<class Sig1D,class EEps1D>");
const AFX_TEMPLATE_CLASSINIT init_state_3d(&ZKElastState<Sig3D, EEps3D>::classZKElastState,
                                           "class ZKElastState<class Sig3D,class EEps3D>");
const AFX_TEMPLATE_CLASSINIT init_state_pss(&ZKElastState<SigPSS, EEpsPSS>::classZKElastState,
                                            "class ZKElastState<class SigPSS,class EEpsPSS>");
const AFX_TEMPLATE_CLASSINIT init_state_pst(&ZKElastState<SigPST, EEpsPST>::classZKElastState,
                                            "class ZKElastState<class SigPST,class EEpsPST>");

// The attribute name at "ELEMENT_IPS", made when it is not registered; its id.
int ensure_ip_attribute(ZKOutputRegister& output, const CString& name, uint32_t identification) {
  int id = output.find_data_attr(name, "ELEMENT_IPS", -1, 0);
  if (id >= 1) return id;
  id = -1;
  output.register_data(new ZKElemIntPointDataAttr(name, static_cast<ZKDataAttr::Identification>(identification),
                                                  static_cast<ZKDataAttr::PostProcessingFlag>(1), 1, 3),
                       id, nullptr, nullptr, 1);
  return output.find_data_attr(name, "ELEMENT_IPS", -1, 0);
}

// Both range fields of the attribute set to 2.
void set_range(ZKOutputRegister& output, int id) {
  if (id < 1 || id > output.GetSize()) return;
  ZKDataAttr* attribute = output.data_attr(id);
  if (attribute == nullptr) return;
  attribute->iterator_fix_flag = 2;
  attribute->iterator_fix_mode = 2;
}

// A result attribute of class A under name, registered once.
template <class A>
void ensure_result(ZKOutputRegister& output, const char* name) {
  if (output.find_data_attr(name, "ELEMENT_IPS", -1, 0) >= 1) return;
  int id = -1;
  output.register_data(new A, id, nullptr, nullptr, 1);
}

}  // namespace

void zk_register_elastic_output_data(const CString& suffix) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  ZKOutputRegister& output = model->output_register;
  const bool plain = suffix.IsEmpty();
  const int strain = ensure_ip_attribute(output, CString("STRAIN") + suffix, plain ? 6 : 0);
  const int stress = ensure_ip_attribute(output, CString("STRESS") + suffix, plain ? 5 : 0);
  for (int id : {strain, stress}) {
    set_range(output, id);
    // The companions the register keeps right after the attribute.
    for (int k : {1, 4, 5}) set_range(output, id + k);
  }
  ensure_result<ZKElemIntPointVonMisesStress>(output, "VON_MISES_STRESS");
  ensure_result<ZKElemIntPointTotalStrain>(output, "TOTAL_STRAIN");
  ensure_result<ZKElemIntPointTotalStress>(output, "TOTAL_STRESS");
}
