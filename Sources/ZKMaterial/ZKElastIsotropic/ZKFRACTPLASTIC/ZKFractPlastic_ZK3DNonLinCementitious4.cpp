// "ZK3DNonLinCementitious4": fracture-plastic concrete with confinement-sensitive
// plasticity and the TARNO crack laws; the compressive strength falls with the crack
// strain and rises again as the cracks close.
#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlastic2Materials.h"

namespace {

using zk_fp_detail::FORCE_PER_LENGTH;
using zk_fp_detail::LENGTH;
using zk_fp_detail::NONE_TEXT;
using zk_fp_detail::STRESS;
typedef FP_NonLinCementitious4 M;

const char* const kSource =
    "Sources/ZKMaterial/ZKElastIsotropic/ZKFRACTPLASTIC/ZKFractPlastic_(ZK3DNonLinCementitious4)";

// Unlike in the ZK3DNonLinCementitious3 table, the rows here return addresses of live fields, so a
// write through an accessor changes the material. Some labels differ from the field behind them:
// "Gamma" leads to the resid_cod of the crack law and "Exc" to e of the yield function. Type code
// 3 marks the one row, "Rate", that is not read as a real.
const zk_fp_detail::Item<M> kItems[] = {
    {"FT", [](M& m) -> void* { return &m.fracture.ft; }, 5, STRESS},
    {"FC", [](M& m) -> void* { return &m.plastic.yield_function.fc; }, 5, STRESS},
    {"GF", [](M& m) -> void* { return &m.fracture.tsl.gf; }, 5, FORCE_PER_LENGTH},
    {"Exc", [](M& m) -> void* { return &m.plastic.yield_function.e; }, 5, NONE_TEXT},
    {"FC0", [](M& m) -> void* { return &m.plastic.hardening_rule.law.fc0; }, 5, STRESS},
    {"Eps_vol", [](M& m) -> void* { return &m.plastic.hardening_rule.law.eps_vp; }, 5, NONE_TEXT},
    {"Par_t", [](M& m) -> void* { return &m.plastic.hardening_rule.law.t; }, 5, NONE_TEXT},
    {"Lch_c", [](M& m) -> void* { return &m.plastic.hardening_rule.law.Lc; }, 5, LENGTH},
    {"Eps_lc", [](M& m) -> void* { return &m.plastic.hardening_rule.law.kappa_loc; }, 5, NONE_TEXT},
    {"FC_red", [](M& m) -> void* { return &m.plastic.comp_red; }, 5, NONE_TEXT},
    {"Gamma", [](M& m) -> void* { return &m.fracture.tsl.resid_cod; }, 5, NONE_TEXT},
    {"Rate", [](M& m) -> void* { return &m.fracture.rate; }, 3, NONE_TEXT},
    {"CR_2", [](M& m) -> void* { return &m.plastic.cr2; }, 5, NONE_TEXT},
    {"RC_1", [](M& m) -> void* { return &m.plastic.cr1; }, 5, NONE_TEXT},
    {"S_cr", [](M& m) -> void* { return &m.plastic.scr; }, 5, LENGTH},
    {"FT_mult", [](M& m) -> void* { return &m.ft_multiplier; }, 5, NONE_TEXT},
};

void check(M& material, ZKFEModel*) { zk_fp_detail::check_tensile_strengths(material, kSource, 490); }

// comp_red is the field shown as "FC_red", so a value written through that item takes effect at
// the next call. The material stays const; only the states f and p can be altered here.
void modify_plast_state(const M& material, FRS2_3D& f, GPS2_3D& p) {
  zk_fp_detail::reduce_fc_by_confinement(material.plastic.comp_red, f, p);
}

// 16 is the number of rows in kItems and 17 is one more; adding or removing a row means changing
// both. The modify_plast_state entry is what sets this kind apart from ZK3DNonLinCementitious3,
// which has nullptr there and shares the 0x800.
const zk_fp_detail::Kind<M> kKind = {
    "3D Cementitious incremental confinement sensitive material with TARNO improvements",
    0x800,
    kItems,
    16,
    5,
    zk_fp_detail::EMPTY,
    17,
    &check,
    &modify_plast_state,
    false};

// Ties the class name to M::classFP during static initialization.
const AFX_TEMPLATE_CLASSINIT init(&M::classFP, "ZK3DNonLinCementitious4");

}  // namespace

// Has to precede the explicit instantiation below, because a member cannot be specialized after it
// has been instantiated.
template <>
const zk_fp_detail::Kind<M>& M::kind() {
  return kKind;
}

template class FP<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRH3_TN, GP3D4_CNF, FRS2_3D, GPS2_3D>;
