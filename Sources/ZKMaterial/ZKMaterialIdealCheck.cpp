// The compatibility of a material's idealisation with the idealisation of the element
// type that uses it, and the names the compatibility message prints.
#include <initializer_list>

#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKMaterial/ZKMaterialModel.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Indexed directly by the material idealisation number, 0 to 10. The bit positions in kAccepted
// use the same numbers, so an entry inserted in the middle would shift both.
const char* const kMaterialIdealNames[] = {"ONE_D",       "PLANE_STRESS", "PLANE_STRAIN", "AXI_SYMMETRIC",
                                           "THREE_D",     "SHELL",        "BEAM_3D",      "MEMBRANE_AXI",
                                           "GAP_1D",      "GAP_2D",       "GAP_3D"};

// Element idealisations 1-18.
const char* const kElementIdealNames[] = {"PLANE_2D",
                                          "PLANE_2_5D",
                                          "PLANE_3D",
                                          "AXISYMMETRIC",
                                          "BRICK",
                                          "TRUSS_2D",
                                          "TRUSS_3D",
                                          "CIRCUMFERENTIAL_TRUSS_ASYM",
                                          "BEAM_3D",
                                          "GAP_2D",
                                          "GAP_3D",
                                          "LAYERED_SHELL",
                                          "BEAM_NL_3D",
                                          "CIRCUMFERENTIAL_TRUSS2_ASYM",
                                          "TRUSS_ASYM",
                                          "LAYERED_SHELL_3D",
                                          "BEAM_NL_1D",
                                          "LAYERED_SHELL_2D"};

// Accepted material idealisations of each element idealisation, one bit per material
// idealisation number.
constexpr unsigned bits(std::initializer_list<int> types) {
  // Sets one bit per listed number: {0, 4, 5} gives 1 + 16 + 32 = 49.
  unsigned b = 0;
  for (int t : types) b |= 1u << t;
  return b;
}
// Indexed by the element idealisation itself, without the -1 that the name table needs, which is
// why slot 0 exists. A mask of 0 accepts no material at all, as for BEAM_3D (9) and
// LAYERED_SHELL_3D (16).
constexpr unsigned kAccepted[19] = {
    0,                          // (no element idealisation 0)
    bits({1, 2, 3, 4}),         // PLANE_2D
    bits({1, 2, 3, 4}),         // PLANE_2_5D
    bits({1, 2, 3, 4}),         // PLANE_3D
    bits({2, 3, 4}),            // AXISYMMETRIC
    bits({4}),                  // BRICK
    bits({0, 1, 2, 3, 4}),      // TRUSS_2D
    bits({0, 1, 2, 3, 4}),      // TRUSS_3D
    bits({0, 1, 2, 3, 4}),      // CIRCUMFERENTIAL_TRUSS_ASYM
    0,                          // BEAM_3D
    bits({9}),                  // GAP_2D
    bits({10}),                 // GAP_3D
    bits({0, 4, 5}),            // LAYERED_SHELL
    bits({0, 4, 6}),            // BEAM_NL_3D
    bits({0, 1, 2, 3, 4}),      // CIRCUMFERENTIAL_TRUSS2_ASYM
    bits({0, 1, 2, 3, 4}),      // TRUSS_ASYM
    0,                          // LAYERED_SHELL_3D
    bits({0, 4, 6}),            // BEAM_NL_1D
    bits({0, 4, 5}),            // LAYERED_SHELL_2D
};

// The input id of an internal index through a smart-ids map; "(internal) n" without one.
CString input_id_text(int index, ZKObject* map) {
  // The empty object stands in for a missing map, since the conversion takes a reference and not a
  // pointer.
  ZKObject none;
  return mapped_zkint_to_zkstring(index, map != nullptr ? *map : none, 0);
}

}  // namespace

const char* ZKMaterial::material_ideal_type_name(int type) {
  return type >= 0 && type <= 10 ? kMaterialIdealNames[type] : "UNKNOWN";
}

// Element idealisations count from 1, so 1 reads slot 0 and 18 reads slot 17; 0 and anything above
// 18 give "UNKNOWN".
const char* ZKMaterial::element_ideal_type_name(int type) {
  return type >= 1 && type <= 18 ? kElementIdealNames[type - 1] : "UNKNOWN";
}

// The range test comes first because it guards both the array index and the shift. For t = 12 the
// mask is 49: m = 5 gives 49 >> 5 = 1, accepted; m = 3 gives 49 >> 3 = 6, whose lowest bit is 0,
// refused.
bool ZKMaterial::ideal_types_compatible(int t, int m) {
  if (t < 1 || t > 18 || m < 0 || m > 10) return false;
  return (kAccepted[t] >> m) & 1u;
}

// Returns silently on a match and throws otherwise. A t of 0, which the element_ideal_type service
// gives for an unknown group, counts as a mismatch.
void ZKMaterial::check_elem_and_mater_ideal_types(int group, int element, int t) const {
  const int m = get_material_ideal_type();
  if (ideal_types_compatible(t, m)) return;
  // The model is needed only for the message, so the lookups wait until a mismatch is certain.
  // Where a map can't be reached, the message shows the internal index instead.
  ZKFEModel* model = FE_Model_Ptr.get();
  ZKObject* groups_map = model != nullptr ? model->get_element_groups_smart_ids_map_ptr() : nullptr;
  ZKElementGroup* group_ptr = zk_material_model::group(model, group);
  ZKObject* elements_map = group_ptr != nullptr ? &group_ptr->elements_map : nullptr;
  const CString group_id = input_id_text(group, groups_map);
  const CString element_id = input_id_text(element, elements_map);
  throw_zk(ZKFEModelExc, 343, material_ideal_type_name(m), element_ideal_type_name(t), group_id, element_id);
}
