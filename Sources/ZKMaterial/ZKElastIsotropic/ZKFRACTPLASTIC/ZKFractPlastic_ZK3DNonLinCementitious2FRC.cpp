// "ZK3DNonLinCementitious2MaterialFRC": the reference fracture-plastic concrete with
// fibres, Hordijk's softening followed by a plateau of the fibres' fracture energy.
#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlastic2Materials.h"

namespace {

using zk_fp_detail::FORCE_PER_LENGTH;
using zk_fp_detail::LENGTH;
using zk_fp_detail::NONE_TEXT;
using zk_fp_detail::STRESS;
// Defines the fibre-reinforced variant for the generic FP template by a parameter table, a check
// and a hand-over step, bundled in the descriptor that kind() returns. The shared macros provide
// the common rows, and two more describe the fibre plateau in the softening law. During the
// response, cracking in the fracture state lowers the compressive strength in the plastic state.
typedef FP_NonLinCementitious2FRC M;

const char* const kSource =
    "Sources/ZKMaterial/ZKElastIsotropic/ZKFRACTPLASTIC/ZKFractPlastic_(ZK3DNonLinCementitious2FRC)";

// The position of a row is its number among the items, so the fibre rows come after the shared
// ones and leave their numbering alone.
const zk_fp_detail::Item<M> kItems[] = {
    ZK_FP_HORDIJK_HEAD_ITEMS,
    ZK_FP_RATE_TAIL_ITEMS,
    {"G_FF", [](M& m) -> void* { return &m.fracture.tsl.gff; }, 5, FORCE_PER_LENGTH},
    {"W_FF", [](M& m) -> void* { return &m.fracture.tsl.wff; }, 5, LENGTH},
};

// The three numbers are the places reported for the strength conflicts, not positions in this
// code.
void check(M& material, ZKFEModel*) { zk_fp_detail::check_strengths(material, kSource, {484, 501, 513}); }

void modify_plast_state(const M& material, FRS2_3D& f, GPS2_3D& p) {
  // The material's fc_reduction is the lower limit; the running factor of the same name lives in
  // the state p. With a limit of 0.8, a crack strain of 0.01 gives 0.4 by formula and 0.8 in
  // effect.
  zk_fp_detail::reduce_fc_by_cracking(material.plastic.fc_reduction, f, p);
}

// The 15 counts the rows of kItems after the macros are expanded, the two fibre rows included.
const zk_fp_detail::Kind<M> kKind = {"3D Cementitious material v2 with added fracture energy for FRC.",
                                     0x800,
                                     kItems,
                                     15,
                                     5,
                                     zk_fp_detail::EMPTY,
                                     16,
                                     &check,
                                     &modify_plast_state,
                                     false};

const AFX_TEMPLATE_CLASSINIT init(&M::classFP, "ZK3DNonLinCementitious2MaterialFRC");

}  // namespace

template <>
const zk_fp_detail::Kind<M>& M::kind() {
  return kKind;
}

// Uses the fracture part FRH2_FRC, which holds the fibre plateau; kind() must be specialised
// before this line.
template class FP<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRH2_FRC, GP3D2_3Pn, FRS2_3D, GPS2_3D>;
