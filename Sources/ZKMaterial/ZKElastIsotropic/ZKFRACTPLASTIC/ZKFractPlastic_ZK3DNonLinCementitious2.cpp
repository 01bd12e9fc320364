// "ZK3DNonLinCementitious2": the reference fracture-plastic concrete, Hordijk's softening
// in tension, nonlinear hardening in compression and the parts' rate effect. Cracking
// lowers the compressive strength for good. Also the same material under its second
// name "ZK3DNonLinCementitiousM2v2".
#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlastic2Materials.h"

namespace {

using zk_fp_detail::FORCE_PER_LENGTH;
using zk_fp_detail::LENGTH;
using zk_fp_detail::NONE_TEXT;
using zk_fp_detail::STRESS;
typedef FP_NonLinCementitious2 M;

const char* const kSource =
    "Sources/ZKMaterial/ZKElastIsotropic/ZKFRACTPLASTIC/ZKFractPlastic_(ZK3DNonLinCementitious2)";

const zk_fp_detail::Item<M> kItems[] = {
    ZK_FP_HORDIJK_HEAD_ITEMS,
    ZK_FP_RATE_TAIL_ITEMS,
};

void check(M& material, ZKFEModel*) { zk_fp_detail::check_strengths(material, kSource, {467, 484, 496}); }

void modify_plast_state(const M& material, FRS2_3D& f, GPS2_3D& p) {
  zk_fp_detail::reduce_fc_by_cracking(material.plastic.fc_reduction, f, p);
}

const zk_fp_detail::Kind<M> kKind = {
    "3D Cementitious incremental material with non-linear hardening and rate effect.",
    0x800,
    kItems,
    13,
    5,
    zk_fp_detail::EMPTY,
    14,
    &check,
    &modify_plast_state,
    false};

const AFX_TEMPLATE_CLASSINIT init(&M::classFP, "ZK3DNonLinCementitious2");

}  // namespace

template <>
const zk_fp_detail::Kind<M>& M::kind() {
  return kKind;
}

template class FP<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRH2_3D, GP3D2_3Pn, FRS2_3D, GPS2_3D>;

ZK_IMPLEMENT_OBJECT(ZK3DNonLinCementitiousM2v2, FP_NonLinCementitious2, 1)

CString ZK3DNonLinCementitiousM2v2::description() const {
  return "3D Cementitious incremental material 2 v2 with non-linear hardening and rate effect.";
}
