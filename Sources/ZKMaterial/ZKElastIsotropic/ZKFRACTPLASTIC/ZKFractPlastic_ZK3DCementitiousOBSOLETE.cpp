// "ZK3DCementitiousOBSOLETE": the first smeared-crack material with linear compression
// softening. It runs the parts' own checks and keeps the plastic part's strength.
#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlasticMaterials.h"

namespace {

using zk_fp_detail::FORCE_PER_LENGTH;
using zk_fp_detail::LENGTH;
using zk_fp_detail::NONE_TEXT;
using zk_fp_detail::STRESS;
// Describes one concrete material to the generic FP template by data: a table of named parameters,
// a check and a descriptor that bundles them. FP reaches the descriptor through the specialised
// kind().
typedef FP_Cementitious M;

// Each row finds its field through a function on the material, so one table serves all instances
// and the address leads to the live value in the part.
const zk_fp_detail::Item<M> kItems[] = {
    {"FT", [](M& m) -> void* { return &m.fracture.ft; }, 5, STRESS},
    {"FC", [](M& m) -> void* { return &m.plastic.yield_function.fc; }, 5, STRESS},
    {"GF", [](M& m) -> void* { return &m.fracture.tsl.gf; }, 5, FORCE_PER_LENGTH},
    {"WD", [](M& m) -> void* { return &m.plastic.hardening_rule.law.wd; }, 5, LENGTH},
    {"Beta", [](M& m) -> void* { return &m.plastic.return_direction.beta; }, 5, NONE_TEXT},
    {"Exc", [](M& m) -> void* { return &m.plastic.yield_function.e; }, 5, NONE_TEXT},
    {"FT_Mult", [](M& m) -> void* { return &m.ft_multiplier; }, 5, NONE_TEXT},
};

void check(M& material, ZKFEModel* model) {
  // The qualified call runs ZKMaterial's own version even where the material overrides check. The
  // two parts follow with their own checks.
  material.ZKMaterial::check(model);
  material.fracture.check(model);
  material.plastic.check(model);
}

// The 7 is the number of rows in kItems and must change with them. The null after the check means
// that no step hands cracking over to the plastic part.
const zk_fp_detail::Kind<M> kKind = {
    "3D Cementitious material", 0x80, kItems, 7, 0, zk_fp_detail::EMPTY, 10, &check, nullptr, false};

const AFX_TEMPLATE_CLASSINIT init(&M::classFP, "ZK3DCementitiousOBSOLETE");

}  // namespace

template <>
const zk_fp_detail::Kind<M>& M::kind() {
  return kKind;
}

// C++ requires the specialisation of kind() to stand before this instantiation.
template class FP<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRH_3D, GP3D_3P, FRS, GPS_3D>;
