// The smeared-crack material's instances over the tension-softening laws with their
// registered names, the named Hordijk class, the fracture state and the crack outputs.
#include <cstdio>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKCrackOutputs.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine.h"
#include "ZKOutputRegister/ZKOutputRegister.h"

// Explicit instantiation emits all members of the template for these four laws in this translation
// unit, so the template's definitions have to be visible through the headers above.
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

// Replaces the class name in a runtime record during static initialization. The record keeps the
// pointer and not a copy of the text, so the name must live as long as the program, as a string
// literal does.
struct RecordName {
  RecordName(CRuntimeClass* record, const char* name) { record->m_lpszClassName = name; }
};
const RecordName name_frh(&FRH_3D::classFRH_3D, "ZK3DFractRankine_wHordijk");

}  // namespace

ZK_IMPLEMENT_OBJECT(FRH_3D, FR_Hordijk, 6)
void zk_fr_detail::illegal_real(double value) {
  // The longest finite result of %g at its default precision, such as -1.79769e+308, takes 13
  // characters, so 64 leaves ample room, and snprintf bounds the write in any case.
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  throw_zk_in(zkinp, ZKInpFExc, 503, text);
}

namespace {

typedef ZKDataAttr* (*MakeAttr)(const CString& name);

// The settings are template arguments so that each combination becomes a plain function whose
// address fits MakeAttr and can stand in the constant table below.
template <unsigned id, unsigned post, int interp, unsigned format>
ZKDataAttr* ip_item(const CString& name) {
  return new ZKElemIntPointDataAttr(name, static_cast<ZKDataAttr::Identification>(id),
                                    static_cast<ZKDataAttr::PostProcessingFlag>(post), interp, format);
}
// The name parameter is there to match MakeAttr; the item is default-constructed and does not
// receive it.
template <class T>
ZKDataAttr* own_item(const CString&) {
  return new T;
}
ZKDataAttr* ip_crack_attr(const CString& name) {
  return new ZKData_ElemIntPoint_CRACK_ATTR(name, static_cast<ZKDataAttr::Identification>(3),
                                            static_cast<ZKDataAttr::PostProcessingFlag>(1), 0, 1);
}

struct OutputItem {
  const char* name;
  const char* location;
  MakeAttr make;
  // The count includes the item itself: 2 at position 7 sets entries 7 and 8, while 0 leaves the
  // mode of the item untouched.
  int companions_in_mode;  // how many entries from this one on get output mode 2
  // Only the sign is read: a negative value makes register_crack_output_data use its fixed offsets
  // instead of the count above.
  int skip_mode_of;        // an entry among them that keeps its mode (0: none)
};

// The items in registration order; the output mode covers each item and the companions
// that register_data creates after it.
const OutputItem kOutputItems[] = {
    {"TENSILE_STRENGTH", "ELEMENT_IPS", &ip_item<0, 2, 1, 1>, 2, 0},
    {"FRACTURE_STRAIN", "ELEMENT_IPS", &ip_item<0, 2, 1, 3>, 6, -1},
    {"MAXIMAL_FRACT_STRAIN", "ELEMENT_IPS", &ip_item<0, 2, 1, 1>, 2, 0},
    {"MATERIAL_TRANSFORMATION_MATRIX", "ELEMENT_IPS", &ip_item<0, 2, 0, 1>, 1, 0},
    {"CRACKING_MODULI", "ELEMENT_IPS", &ip_item<0, 2, 0, 1>, 1, 0},
    {"CRACKING_STATUS", "ELEMENT_IPS", &ip_item<30, 2, 0, 1>, 1, 0},
    {"CRACKING_STATUS", "ELEMENT_NODES", &own_item<ZKData_ElemNodes_FRDirInfo>, 1, 0},
    {"CRACK_ATTRIBUTES", "ELEMENT_IPS", &ip_crack_attr, 0, 0},
    {"CRACK_WIDTH", "ELEMENT_IPS", &own_item<ZKData_ElemIntPoint_CRACK_COD>, 1, 0},
    {"CRACK_WIDTH", "ELEMENT_NODES", &own_item<ZKData_ElemNodes_CRACK_COD>, 1, 0},
    {"ELEMENT_CRACK_VOLUME", "ELEMENT_NODES", &own_item<ZKData_ELEMENT_CRACK_VOLUME>, 0, 0},
    {"PERFORMANCE_INDEX", "ELEMENT_IPS", &ip_item<0, 2, 1, 1>, 2, 0},
    {"CRACK_ATTRIBUTES", "ELEMENTS", nullptr, 0, 0},
};

// Positions start at 1. Those outside the register and empty entries are skipped, so a caller may
// pass an item's position plus an offset without checking it.
void set_output_mode(ZKOutputRegister& output, int id) {
  if (id < 1 || id > output.GetSize()) return;
  if (ZKDataAttr* attribute = output.data_attr(id)) {
    attribute->iterator_fix_flag = 2;
    attribute->iterator_fix_mode = 2;
  }
}

}  // namespace

// Looks each table row up by name and location and creates an attribute only when the lookup gives
// a negative id, so entries that are found get reused. Without a model it returns before touching
// either id.
void zk_fr_detail::register_crack_output_data(const char* suffix, int32_t& ip_id, int32_t& elem_id) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  ZKOutputRegister& output = model->output_register;
  for (const OutputItem& item : kOutputItems) {
    // The volume item exists for three-dimensional models only and never takes the suffix, so
    // calls with different suffixes look up the same name.
    const bool volume = CString(item.name) == "ELEMENT_CRACK_VOLUME";
    if (volume && model->get_dimension() != 3) continue;
    const CString name = CString(item.name) + (suffix != nullptr && !volume ? suffix : "");
    // Two rows share the name CRACK_ATTRIBUTES; the null make marks the one for whole elements,
    // which must never reach the item.make call below.
    const bool ip_attr = CString(item.name) == "CRACK_ATTRIBUTES" && item.make != nullptr;
    const bool elem_attr = item.make == nullptr;
    int32_t* cached = ip_attr ? &ip_id : elem_attr ? &elem_id : nullptr;
    int id = output.find_data_attr(name, item.location, cached != nullptr ? *cached : -1, 0);
    if (id < 0) {
      ZKDataAttr* attribute = elem_attr ? new ZKData_ELEMENT_CRACK_ATTR(suffix) : item.make(name);
      output.register_data(attribute, id, nullptr, nullptr, 1);
    }
    // Stored for found and new entries alike, so the next call can hand the id back to
    // find_data_attr.
    if (cached != nullptr) *cached = id;
    // FRACTURE_STRAIN and its companions 1, 4 and 5 after it.
    if (item.skip_mode_of < 0) {
      // With the item at 12 this sets 12, 13, 16 and 17 and leaves 14 and 15 as they are.
      for (int k : {0, 1, 4, 5}) set_output_mode(output, id + k);
      continue;
    }
    for (int k = 0; k < item.companions_in_mode; ++k) set_output_mode(output, id + k);
  }
}
