// The smeared-crack material's instances over the tension-softening laws with their
// registered names, the named Hordijk class, the fracture state and the crack outputs.
#include <cstdio>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine.h"
#include "ZKOutputRegister/ZKOutputRegister.h"

template class FR<TSL2, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;
template class FR<TSL3, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;
template class FR<TSL4, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;
template class FR<TSL5, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;

namespace {

// Each instance gets its input name before its record enters the class list.
const AFX_TEMPLATE_CLASSINIT init_hordijk(&FR_Hordijk::classFR, "def_ZK3DFractRankine_wHordijk");
const AFX_TEMPLATE_CLASSINIT init_user(&FR_User::classFR, "def_ZK3DFractRankine_wUser");
const AFX_TEMPLATE_CLASSINIT init_hordijk2(&FR_Hordijk2::classFR, "def_ZK3DFractRankine_wHordijk2");
const AFX_TEMPLATE_CLASSINIT init_frc(&FR_FRC::classFR, "def_ZK3DFractRankine_FRC");

struct RecordName {
  RecordName(CRuntimeClass* record, const char* name) { record->m_lpszClassName = name; }
};
const RecordName name_frh(&FRH_3D::classFRH_3D, "ZK3DFractRankine_wHordijk");

}  // namespace

ZK_IMPLEMENT_OBJECT(FRH_3D, FR_Hordijk, 6)
ZK_IMPLEMENT_OBJECT(FRS, FRS::base_state, 1)

FRS::FRS(int thread) : base_state(0, thread) {
  auto add = [&](ZKObject* item, const char* label) {
    if (item == nullptr)
      throw zk_make_exception<ZKAllocExc>(__LINE__, "ZKFractRankineState", __TIMESTAMP__, "ZKUtils_MFC", 401);
    return add_state_data(item, label);
  };
  fracture_strain_index = add(new (std::nothrow) EEps3D, "FRACTURE_STRAIN");
  max_fract_index = add(new (std::nothrow) RCVD(3), "MAXIMAL_FRACT_STRAIN");
  transform_index = add(new (std::nothrow) RMD(3, 3), "MATERIAL_TRANSFORMATION_MATRIX");
  moduli_index = add(new (std::nothrow) RCVD(6), "CRACKING_MODULI");
  status_index = add(new (std::nothrow) RCVD(3), "CRACKING_STATUS");
  strength_index = add(new (std::nothrow) RCVD(6), "TENSILE_STRENGTH");
  performance_index = add(new (std::nothrow) ZKPerformanceIndex, "PERFORMANCE_INDEX");
  crack_attr_index = add(new (std::nothrow) ZKCrackAttr(3), "CRACK_ATTRIBUTES");
}

void FRS::copy_indices(const FRS& src) {
  fracture_strain_index = src.fracture_strain_index;
  max_fract_index = src.max_fract_index;
  transform_index = src.transform_index;
  moduli_index = src.moduli_index;
  status_index = src.status_index;
  strength_index = src.strength_index;
  performance_index = src.performance_index;
  crack_attr_index = src.crack_attr_index;
}

void FRS::Serialize(CArchive& ar) {
  base_state::Serialize(ar);
  int32_t* indices[] = {&fracture_strain_index, &max_fract_index, &transform_index, &moduli_index,
                        &status_index,          &strength_index,  &performance_index, &crack_attr_index};
  const int count = items.GetSize();
  for (int32_t* i : indices) {
    if (ar.IsStoring()) {
      ar << *i;
    } else {
      ar >> *i;
      // A stored position must name an item of the loaded state.
      if (*i < 1 || *i > count) throw_zk(ZKException, 303, "state item");
    }
  }
}

void zk_fr_detail::illegal_real(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  throw_zk_in(zkinp, ZKInpFExc, 503, text);
}

void zk_fr_detail::register_crack_output_data() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  ZKOutputRegister& output = model->output_register;
  for (const char* name : {"FRACTURE_STRAIN", "MAXIMAL_FRACT_STRAIN", "MATERIAL_TRANSFORMATION_MATRIX",
                           "CRACKING_MODULI", "CRACKING_STATUS", "TENSILE_STRENGTH", "PERFORMANCE_INDEX",
                           "CRACK_ATTRIBUTES"}) {
    if (output.find_data_attr(name, "ELEMENT_IPS", -1, 0) >= 1) continue;
    int id = -1;
    output.register_data(new ZKElemIntPointDataAttr(name, static_cast<ZKDataAttr::Identification>(0),
                                                    static_cast<ZKDataAttr::PostProcessingFlag>(1), 1, 1),
                         id, nullptr, nullptr, 1);
  }
  if (output.find_data_attr("CRACK_ATTRIBUTES", "ELEMENTS", -1, 0) < 1) {
    int id = -1;
    output.register_data(new ZKData_ELEMENT_CRACK_ATTR, id, nullptr, nullptr, 1);
  }
}
