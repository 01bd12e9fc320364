// "ZK3DNonLinCementitious": the first smeared-crack material with nonlinear hardening in
// compression. It is read, checked and archived, but its response is abandoned.
#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlasticMaterials.h"

namespace {

using zk_fp_detail::FORCE_PER_LENGTH;
using zk_fp_detail::LENGTH;
using zk_fp_detail::NONE_TEXT;
using zk_fp_detail::STRESS;
// Defines a concrete material for the generic FP template through a parameter table, a strength
// check and a descriptor returned by kind(). Compared with the linear-softening variant it adds
// the hardening parameters FC0 and Eps_cp, and its check compares the fracture and plastic
// surfaces with each other instead of running the parts' checks.
typedef FP_NonLinCementitious M;

// Fixed text which, with the fixed numbers in check, is what raise_check reports; neither follows
// this code when it moves.
const char* const kSource = "Sources/ZKMaterial/ZKElastIsotropic/ZKFRACTPLASTIC/ZKFractPlastic_(ZK3DNonLinCementitious)";

// FT shows the tensile strength of the fracture part. The plastic surface has its own ft, which is
// not listed but is compared in check.
const zk_fp_detail::Item<M> kItems[] = {
    {"FT", [](M& m) -> void* { return &m.fracture.ft; }, 5, STRESS},
    {"FC", [](M& m) -> void* { return &m.plastic.yield_function.fc; }, 5, STRESS},
    {"GF", [](M& m) -> void* { return &m.fracture.tsl.gf; }, 5, FORCE_PER_LENGTH},
    {"FC0", [](M& m) -> void* { return &m.plastic.hardening_rule.law.fc0; }, 5, STRESS},
    {"Eps_cp", [](M& m) -> void* { return &m.plastic.hardening_rule.law.eps_cp; }, 5, NONE_TEXT},
    {"WD", [](M& m) -> void* { return &m.plastic.hardening_rule.law.wd; }, 5, LENGTH},
    {"Beta", [](M& m) -> void* { return &m.plastic.return_direction.beta; }, 5, NONE_TEXT},
    {"Exc", [](M& m) -> void* { return &m.plastic.yield_function.e; }, 5, NONE_TEXT},
    {"FT_Mult", [](M& m) -> void* { return &m.ft_multiplier; }, 5, NONE_TEXT},
};

// The strengths of the two surfaces must fit together.
void check(M& material, ZKFEModel*) {
  // Compressive strengths are negative. With ft_f = 3, ft_p = 6, fc = -30 and fc0 = -20 all three
  // tests pass; fc0 = -40 would raise 308, as hardening may not start beyond the full strength.
  const double ft_f = material.fracture.ft, ft_p = material.plastic.yield_function.ft;
  const double fc = material.plastic.yield_function.fc, fc0 = material.plastic.hardening_rule.law.fc0;
  // The plastic surface may not cut in below the cracking strength. As raise_check throws, only
  // the first conflict is reported.
  if (ft_p < ft_f) zk_fp_detail::raise_check(306, material, kSource, 343);
  if (fc0 < fc) zk_fp_detail::raise_check(308, material, kSource, 360);
  if (ft_p > -fc) zk_fp_detail::raise_check(310, material, kSource, 372);
}

// The 9 must equal the number of rows in kItems.
const zk_fp_detail::Kind<M> kKind = {"3D Cementitious material with non-linear hardening.",
                                     0x80,
                                     kItems,
                                     9,
                                     0,
                                     zk_fp_detail::EMPTY,
                                     10,
                                     &check,
                                     nullptr,
                                     true};

// Ties the template's class object to the material's name during static initialisation.
const AFX_TEMPLATE_CLASSINIT init(&M::classFP, "ZK3DNonLinCementitious");

}  // namespace

template <>
const zk_fp_detail::Kind<M>& M::kind() {
  return kKind;
}

// Must stay below the specialisation of kind(), which C++ wants declared before the instantiation
// that uses it.
template class FP<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRH_3D, GP3D_3Pn, FRS, GPS_3D>;
