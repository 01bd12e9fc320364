// "ZK3DNonLinCementitious2User": fracture-plastic concrete with user curves in tension,
// in the shear of cracks and in compression; cracking lowers the compressive strength
// along a user function of the largest crack strain.
#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlastic2Materials.h"

namespace {

using zk_fp_detail::LENGTH;
using zk_fp_detail::NONE_TEXT;
using zk_fp_detail::STRESS;
// M must name a specialization of the FP template, because kind() is specialized for it below and
// the class is instantiated at the end.
typedef FP_NonLinCementitious2User M;

const char* const kSource =
    "Sources/ZKMaterial/ZKElastIsotropic/ZKFRACTPLASTIC/ZKFractPlastic_(ZK3DNonLinCementitious2User)";

using zk_fp_detail::function_number;

// Each row gives a label, an accessor, a type code (5 for a real field, 3 for a function number)
// and a unit. The rows for real fields return the address of the field itself, so a write through
// that pointer changes the material. The f_ rows pass the id of the referenced function to
// function_number, each under its own template index.
const zk_fp_detail::Item<M> kItems[] = {
    ZK_FP_USER_HEAD_ITEMS,
    {"f_sh", [](M& m) { return function_number<1>(m, m.fracture.shear_law.stiffness_function.get_ref_id()); }, 3, NONE_TEXT},
    {"Eps_ls", [](M& m) -> void* { return &m.fracture.shear_law.x_loc; }, 5, NONE_TEXT},
    {"f_tr", [](M& m) { return function_number<2>(m, m.fracture.reduction.function_id.get_ref_id()); }, 3, NONE_TEXT},
    {"f_C", [](M& m) { return function_number<3>(m, m.plastic.hardening_rule.law.function.get_ref_id()); }, 3, NONE_TEXT},
    {"Lch_c", [](M& m) -> void* { return &m.plastic.hardening_rule.law.Lc; }, 5, LENGTH},
    {"Eps_lc", [](M& m) -> void* { return &m.plastic.hardening_rule.law.kappa_loc; }, 5, NONE_TEXT},
    ZK_FP_RATE_TAIL_ITEMS,
    {"f_Fc_red", [](M& m) { return function_number<4>(m, m.plastic.hardening_rule.law.reduction_function.get_ref_id()); },
     3, NONE_TEXT},
};

void check(M& material, ZKFEModel*) { zk_fp_detail::check_tensile_strengths(material, kSource, 538); }

// The material is read only; the reduction acts on the fracture and plastic states passed in.
// fc_reduction, which construct sets to 0.0, goes along with the user function.
void modify_plast_state(const M& material, FRS2_3D& f, GPS2_3D& p) {
  zk_fp_detail::reduce_fc_by_function(material.plastic.fc_reduction, material.plastic.hardening_rule.law.reduction_function,
                                      f, p);
}

// Without a reduction function the strength may fall all the way.
void construct(M& material) { material.plastic.fc_reduction = 0.0; }

// The row count 19 stands beside kItems and has to follow each row added or removed, as does the
// 20, which is one more.
const zk_fp_detail::Kind<M> kKind = {"3D Cementitious incremental material with user curves",
                                     0x10000,
                                     kItems,
                                     19,
                                     5,
                                     zk_fp_detail::EMPTY,
                                     20,
                                     &check,
                                     &modify_plast_state,
                                     false,
                                     &construct};

// A namespace-scope object, so the class name is tied to M::classFP during static initialization
// and not by an explicit call.
const AFX_TEMPLATE_CLASSINIT init(&M::classFP, "ZK3DNonLinCementitious2User");

}  // namespace

// The specialization has to come before the explicit instantiation below; C++ does not allow a
// member to be specialized once it has been instantiated.
template <>
const zk_fp_detail::Kind<M>& M::kind() {
  return kKind;
}

template class FP<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRH3_3D, GP3D2_3Pu, FRS2_3D, GPS2_3D>;
