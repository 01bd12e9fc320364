// "ZK3DNonLinCementitious3": fracture-plastic concrete with confinement-sensitive
// plasticity (nonlinear return direction, hardening in volumetric strain). Its output
// items are named after the user-curve material's but carry no values.
#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlastic2Materials.h"

namespace {

using zk_fp_detail::LENGTH;
using zk_fp_detail::NONE_TEXT;
using zk_fp_detail::STRESS;
typedef FP_NonLinCementitious3 M;

const char* const kSource =
    "Sources/ZKMaterial/ZKElastIsotropic/ZKFRACTPLASTIC/ZKFractPlastic_(ZK3DNonLinCementitious3)";

// The null accessors mean that no row leads to a field of the material. Labels, type codes and
// units are still given, so the layout of the items can be described without values.
const zk_fp_detail::Item<M> kItems[] = {
    {"FT", nullptr, 5, STRESS},
    {"FC", nullptr, 5, STRESS},
    {"f_T", nullptr, 3, NONE_TEXT},
    {"Lch_t", nullptr, 5, LENGTH},
    {"Eps_lt", nullptr, 5, NONE_TEXT},
    {"f_sh", nullptr, 3, NONE_TEXT},
    {"Eps_ls", nullptr, 5, NONE_TEXT},
    {"f_tr", nullptr, 3, NONE_TEXT},
    {"f_C", nullptr, 3, NONE_TEXT},
    {"Lch_c", nullptr, 5, LENGTH},
    {"Eps_lc", nullptr, 5, NONE_TEXT},
    {"Beta", nullptr, 5, NONE_TEXT},
    {"Exc", nullptr, 5, NONE_TEXT},
    {"Rate", nullptr, 3, NONE_TEXT},
    {"CR_2", nullptr, 5, NONE_TEXT},
    {"RC_1", nullptr, 5, NONE_TEXT},
    {"S_cr", nullptr, 5, LENGTH},
    {"FT_mult", nullptr, 5, NONE_TEXT},
};

// Passes kSource and 473 on with the material, where the user-curve material passes its own source
// text and 538.
void check(M& material, ZKFEModel*) { zk_fp_detail::check_tensile_strengths(material, kSource, 473); }

// 18 is the number of rows in kItems and 19 is one more, so both change with the table. The
// nullptr after check stands where other kinds give a modify_plast_state function: this material
// has no such step. The construct entry is left out and takes its default.
const zk_fp_detail::Kind<M> kKind = {"3D Cementitious incremental confinement sensitive material",
                                     0x800,
                                     kItems,
                                     18,
                                     5,
                                     zk_fp_detail::EMPTY,
                                     19,
                                     &check,
                                     nullptr,
                                     false};

// Runs during static initialization and ties the class name to M::classFP.
const AFX_TEMPLATE_CLASSINIT init(&M::classFP, "ZK3DNonLinCementitious3");

}  // namespace

// Must stay above the explicit instantiation, which then takes this kind() instead of generating
// one from the template.
template <>
const zk_fp_detail::Kind<M>& M::kind() {
  return kKind;
}

// Emits the members of FP for this argument list in this translation unit. The list has to denote
// the same type as M, or kind() above would belong to another class.
template class FP<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRH2_3D, GP3D4_CNF, FRS2_3D, GPS2_3D>;
