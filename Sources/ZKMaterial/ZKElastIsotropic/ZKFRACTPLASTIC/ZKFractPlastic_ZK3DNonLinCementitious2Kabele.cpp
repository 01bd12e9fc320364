// "ZK3DNonLinCementitious2SHCC": fracture-plastic concrete of strain-hardening fibre
// composites, Kabele's fibre shear law with user curves in tension and compression. The
// shear law's limit opening follows the softening law's end.
#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlastic2Materials.h"

namespace {

using zk_fp_detail::LENGTH;
using zk_fp_detail::NONE_TEXT;
using zk_fp_detail::STRESS;
// Defines the strain-hardening fibre composite for the generic FP template: a table of parameters,
// a check and the descriptor returned by kind(). The table reaches into the fibre shear law and
// the user-curve laws of both parts. The check also changes the material, as it derives the shear
// law's limit opening from the softening law. It therefore has to run after the input is complete
// and before the shear law is used.
typedef FP_NonLinCementitious2SHCC M;

const char* const kSource =
    "Sources/ZKMaterial/ZKElastIsotropic/ZKFRACTPLASTIC/ZKFractPlastic_(ZK3DNonLinCementitious2Kabele)";

using zk_fp_detail::function_number;

// Most rows here give the address of a field, but f_tr and f_C pass the reference id of a user
// function through function_number, each with its own template number. Their type code is
// therefore 3 and not 5.
const zk_fp_detail::Item<M> kItems[] = {
    ZK_FP_USER_HEAD_ITEMS,
    {"V_f", [](M& m) -> void* { return &m.fracture.shear_law.Vf; }, 5, NONE_TEXT},
    {"G_f", [](M& m) -> void* { return &m.fracture.shear_law.Gf; }, 5, STRESS},
    {"E_f", [](M& m) -> void* { return &m.fracture.shear_law.Ef; }, 5, STRESS},
    {"k", [](M& m) -> void* { return &m.fracture.shear_law.kappa; }, 5, NONE_TEXT},
    {"cod_0", [](M& m) -> void* { return &m.fracture.shear_law.w0; }, 5, LENGTH},
    {"d_f", [](M& m) -> void* { return &m.fracture.shear_law.df; }, 5, LENGTH},
    {"f_tr", [](M& m) { return function_number<1>(m, m.fracture.reduction.function_id.get_ref_id()); }, 3, NONE_TEXT},
    {"f_C", [](M& m) { return function_number<2>(m, m.plastic.hardening_rule.law.function.get_ref_id()); }, 3, NONE_TEXT},
    {"Lch_c", [](M& m) -> void* { return &m.plastic.hardening_rule.law.Lc; }, 5, LENGTH},
    {"Eps_lc", [](M& m) -> void* { return &m.plastic.hardening_rule.law.kappa_loc; }, 5, NONE_TEXT},
    ZK_FP_RATE_TAIL_ITEMS,
};

// The fibres bridge a crack up to the opening at which the softening law ends.
void check(M& material, ZKFEModel*) {
  // Only the tensile strengths are compared, unlike in the fibre-reinforced variant, which calls
  // check_strengths.
  zk_fp_detail::check_tensile_strengths(material, kSource, 511);
  // Overwrites any cod_0 given in the input. If the softening law is changed later, w0 stays at
  // the old opening until check runs again.
  material.fracture.shear_law.w0 = material.fracture.tsl.maximal_cod();
}

// The 22 includes the rows from the two macros. The null after the check leaves out the hand-over
// by which the fibre-reinforced variant lowers the compressive strength with cracking.
const zk_fp_detail::Kind<M> kKind = {"3D Cementitious incremental material with user curves",
                                     0x10000,
                                     kItems,
                                     22,
                                     5,
                                     NONE_TEXT,
                                     23,
                                     &check,
                                     nullptr,
                                     false};

// Registered under a name ending in SHCC, although the source text in errors says Kabele.
const AFX_TEMPLATE_CLASSINIT init(&M::classFP, "ZK3DNonLinCementitious2SHCC");

}  // namespace

template <>
const zk_fp_detail::Kind<M>& M::kind() {
  return kKind;
}

// Combines the fracture part FRH3_KB with the user-curve plastic part GP3D2_3Pu, while the state
// types are those of the fibre-reinforced variant.
template class FP<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRH3_KB, GP3D2_3Pu, FRS2_3D, GPS2_3D>;
