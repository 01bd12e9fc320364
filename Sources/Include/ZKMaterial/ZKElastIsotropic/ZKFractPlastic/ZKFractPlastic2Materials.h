// The fracture-plastic concrete materials over the second and third smeared-crack
// materials and the rate-dependent plasticity: the reference material
// "ZK3DNonLinCementitious2", its user-curve, Kabele, confinement and fibre variants and
// the reference material under its second name. Each instance's own operations stand in
// a source file of its own.
#pragma once

#include <algorithm>

#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlastic_ComDef.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine2/ZKFractRankine2.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine2/ZKFractRankine3/ZKFractRankine3.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankineState.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV2Materials.h"

typedef FPS<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRS2_3D, GPS2_3D> FPS_FRS2_GPS2;

#define ZK_FP2(FRH_, GP_) FP<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRH_, GP_, FRS2_3D, GPS2_3D>

// "ZK3DNonLinCementitious2": Hordijk's softening, nonlinear hardening, rate effect.
typedef ZK_FP2(FRH2_3D, GP3D2_3Pn) FP_NonLinCementitious2;
// "ZK3DNonLinCementitious2SHCC": Kabele's fibre shear law and user curves.
typedef ZK_FP2(FRH3_KB, GP3D2_3Pu) FP_NonLinCementitious2SHCC;
// "ZK3DNonLinCementitious2User": user curves in tension, shear and compression.
typedef ZK_FP2(FRH3_3D, GP3D2_3Pu) FP_NonLinCementitious2User;
// "ZK3DNonLinCementitious3": confinement-sensitive plasticity.
typedef ZK_FP2(FRH2_3D, GP3D4_CNF) FP_NonLinCementitious3;
// "ZK3DNonLinCementitious4": confinement-sensitive plasticity with the TARNO crack laws.
typedef ZK_FP2(FRH3_TN, GP3D4_CNF) FP_NonLinCementitious4;
// "ZK3DNonLinCementitious2MaterialFRC": Hordijk's softening with a fibre plateau.
typedef ZK_FP2(FRH2_FRC, GP3D2_3Pn) FP_NonLinCementitious2FRC;

template <>
const zk_fp_detail::Kind<FP_NonLinCementitious2>& FP_NonLinCementitious2::kind();
template <>
const zk_fp_detail::Kind<FP_NonLinCementitious2SHCC>& FP_NonLinCementitious2SHCC::kind();
template <>
const zk_fp_detail::Kind<FP_NonLinCementitious2User>& FP_NonLinCementitious2User::kind();
template <>
const zk_fp_detail::Kind<FP_NonLinCementitious3>& FP_NonLinCementitious3::kind();
template <>
const zk_fp_detail::Kind<FP_NonLinCementitious4>& FP_NonLinCementitious4::kind();
template <>
const zk_fp_detail::Kind<FP_NonLinCementitious2FRC>& FP_NonLinCementitious2FRC::kind();

extern template class FPS<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRS2_3D, GPS2_3D>;
extern template class ZK_FP2(FRH2_3D, GP3D2_3Pn);
extern template class ZK_FP2(FRH3_KB, GP3D2_3Pu);
extern template class ZK_FP2(FRH3_3D, GP3D2_3Pu);
extern template class ZK_FP2(FRH2_3D, GP3D4_CNF);
extern template class ZK_FP2(FRH3_TN, GP3D4_CNF);
extern template class ZK_FP2(FRH2_FRC, GP3D2_3Pn);

#undef ZK_FP2

// The reference material under a second name and description.
class ZK3DNonLinCementitiousM2v2 : public FP_NonLinCementitious2 {
  ZK_DECLARE_OBJECT(ZK3DNonLinCementitiousM2v2, FP_NonLinCementitious2)

 public:
  ZK3DNonLinCementitiousM2v2() : FP_NonLinCementitious2(0) {}
  ZK3DNonLinCementitiousM2v2(const ZK3DNonLinCementitiousM2v2& src) = default;
  ~ZK3DNonLinCementitiousM2v2() override = default;
  using FP_NonLinCementitious2::operator=;
  ZK3DNonLinCementitiousM2v2& operator=(const ZK3DNonLinCementitiousM2v2& src) {
    FP_NonLinCementitious2::operator=(src);
    return *this;
  }
  CString description() const override;
};

namespace zk_fp_detail {

// The user number of a model function as an integer item of the material, one integer
// per slot so that earlier answers stay valid.
template <int Slot, class M>
void* function_number(M& m, int id) {
  m.function_numbers[Slot] = id;
  return &m.function_numbers[Slot];
}

}  // namespace zk_fp_detail

// Output item rows that several instances share, over the instance type M of the file.
// The reference material's head: strengths, fracture energy and compression law.
#define ZK_FP_HORDIJK_HEAD_ITEMS                                                                      \
  {"FT", [](M& m) -> void* { return &m.fracture.ft; }, 5, STRESS},                                    \
      {"FC", [](M& m) -> void* { return &m.plastic.yield_function.fc; }, 5, STRESS},                  \
      {"GF", [](M& m) -> void* { return &m.fracture.tsl.gf; }, 5, FORCE_PER_LENGTH},                  \
      {"FC0", [](M& m) -> void* { return &m.plastic.hardening_rule.law.fc0; }, 5, STRESS},            \
      {"Eps_cp", [](M& m) -> void* { return &m.plastic.hardening_rule.law.eps_cp; }, 5, NONE_TEXT},   \
      {"WD", [](M& m) -> void* { return &m.plastic.hardening_rule.law.wd; }, 5, LENGTH}
// The user-curve head: strengths and the tension function with its band.
#define ZK_FP_USER_HEAD_ITEMS                                                                                  \
  {"FT", [](M& m) -> void* { return &m.fracture.ft; }, 5, STRESS},                                             \
      {"FC", [](M& m) -> void* { return &m.plastic.yield_function.fc; }, 5, STRESS},                           \
      {"f_T",                                                                                                  \
       [](M& m) { return zk_fp_detail::function_number<0>(m, m.fracture.tsl.function_id.get_ref_id()); }, 3,   \
       NONE_TEXT},                                                                                             \
      {"Lch_t", [](M& m) -> void* { return &m.fracture.tsl.char_size; }, 5, LENGTH},                           \
      {"Eps_lt", [](M& m) -> void* { return &m.fracture.tsl.x_loc; }, 5, NONE_TEXT}
// The tail: dilatancy, eccentricity, the rate parameters and the multiplier.
#define ZK_FP_RATE_TAIL_ITEMS                                                              \
  {"Beta", [](M& m) -> void* { return &m.plastic.return_direction.beta; }, 5, NONE_TEXT},  \
      {"Exc", [](M& m) -> void* { return &m.plastic.yield_function.e; }, 5, NONE_TEXT},    \
      {"Rate", [](M& m) -> void* { return &m.fracture.rate; }, 3, NONE_TEXT},              \
      {"CR_2", [](M& m) -> void* { return &m.plastic.cr2; }, 5, NONE_TEXT},                \
      {"RC_1", [](M& m) -> void* { return &m.plastic.cr1; }, 5, NONE_TEXT},                \
      {"S_cr", [](M& m) -> void* { return &m.plastic.scr; }, 5, LENGTH},                   \
      {"FT_mult", [](M& m) -> void* { return &m.ft_multiplier; }, 5, NONE_TEXT}

namespace zk_fp_detail {

// The strengths of the two surfaces must fit together: messages 306, 308 and 310 at the
// given source lines.
template <class M>
void check_strengths(M& material, const char* source, const int (&lines)[3]) {
  const double ft_f = material.fracture.ft, ft_p = material.plastic.yield_function.ft;
  const double fc = material.plastic.yield_function.fc, fc0 = material.plastic.hardening_rule.law.fc0;
  if (ft_p < ft_f) raise_check(306, material, source, lines[0]);
  if (fc0 < fc) raise_check(308, material, source, lines[1]);
  if (ft_p > -fc) raise_check(310, material, source, lines[2]);
}

// Only the tensile strengths: message 306.
template <class M>
void check_tensile_strengths(M& material, const char* source, int line) {
  if (material.plastic.yield_function.ft < material.fracture.ft) raise_check(306, material, source, line);
}

// The reduction of the compressive strength by the largest crack strain of the point,
// 1 / (0.8 + 170 e), bounded by 1 and the plastic part's lowest reduction; it never
// recovers.
void reduce_fc_by_cracking(double lowest, FRS2_3D& f, GPS2_3D& p);
// The same with the reduction given by a model function of the crack strain (none: 1).
void reduce_fc_by_function(double lowest, const SId<int, int, ZKFunction>& function, FRS2_3D& f, GPS2_3D& p);
// Reduction c + (1 - c) exp(-(128 e)^2), recovering as the cracks close.
void reduce_fc_by_confinement(double c, FRS2_3D& f, GPS2_3D& p);

}  // namespace zk_fp_detail
