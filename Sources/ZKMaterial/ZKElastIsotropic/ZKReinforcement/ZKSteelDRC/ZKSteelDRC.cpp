// The cyclic steel model: parameters and their derived natural values, the state, the
// skeleton, the conversions between engineering and natural values, the stiffness forms,
// the echo, the data items and the archive.
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKSteelDRC/ZKSteelDRC.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Holds the parameters and history of a cyclic steel bar and works in natural strain and stress,
// with conversions from and to engineering values. update_depend_param derives the natural
// constants which skeleton needs for its elastic, plateau and hardening branches, so it has to run
// after a change of the input values. History lives in the state as committed values; a trial
// object loads them, changes its own copy and stores them back. The stiffness methods use the
// tangent committed in the state, limited to a usable range, or the initial modulus.
ZK_IMPLEMENT_OBJECT(ZKSteelDRCState, ZKReinforcementState, 1)
ZK_IMPLEMENT_OBJECT(ZKSteelDRC, ZKReinforcement, 1)

using namespace zk_reinf_detail;

namespace {

constexpr const char* kNames[11] = {"FY", "EU", "FU", "ESH", "ESH1", "FSH1", "PSH", "EFT", "OMEGA", "BAUSCHTYPE",
                                    "STIFFOPTION"};
// These positions follow kNames. The arrays in get_parameter and item_ptr and the numbers in
// item_units rely on the same order, so a new parameter must be added in step everywhere.
enum { P_FY, P_EU, P_FU, P_ESH, P_ESH1, P_FSH1, P_PSH, P_EFT, P_OMEGA, P_BAUSCH, P_STIFF };

int name_index(const CString& name) {
  for (int i = 0; i < 11; ++i)
    if (name.CompareNoCase(kNames[i]) == 0) return i;
  return -1;
}

double stress_unit_factor() {
  const ZKFEModel* model = FE_Model_Ptr.get();
  // Without a model the factor of unit 0 is used, so a material can be built before a model
  // exists.
  return ZKFEModel::STRESS_UNITS_FACTOR[model != nullptr ? model->units[ZK_UNITS_STRESS].id : 0];
}

CString stress_unit_name() {
  const ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[ZK_UNITS_STRESS].name : CString();
}

}  // namespace

// ---- state ----

ZKMaterState& ZKSteelDRCState::operator=(const ZKMaterState& src) {
  if (const auto* s = dynamic_cast<const ZKSteelDRCState*>(&src)) return *this = *s;
  return ZKReinforcementState::operator=(src);
}

// Copies the base part and then the full history. A new history field also has to go into
// clear_history, Serialize and the load and store of the trial, or it is lost between steps.
ZKSteelDRCState& ZKSteelDRCState::operator=(const ZKSteelDRCState& src) {
  if (&src == this) return *this;
  ZKReinforcementState::operator=(src);
  Ceps = src.Ceps;
  Csig = src.Csig;
  Ctan = src.Ctan;
  Clmr = src.Clmr;
  Ce0max = src.Ce0max;
  Cer = src.Cer;
  Csr = src.Csr;
  CEr = src.CEr;
  for (int i = 0; i < 2; ++i) {
    Ce0[i] = src.Ce0[i];
    Cea[i] = src.Cea[i];
    Csa[i] = src.Csa[i];
    Cerejoin[i] = src.Cerejoin[i];
    Csrejoin[i] = src.Csrejoin[i];
    CErejoin[i] = src.CErejoin[i];
    Cerm[i] = src.Cerm[i];
    Csrm[i] = src.Csrm[i];
    CErm[i] = src.CErm[i];
    Cfrm[i] = src.Cfrm[i];
    Ceam[i] = src.Ceam[i];
    Csam[i] = src.Csam[i];
  }
  Cfract = src.Cfract;
  commitTangent = src.commitTangent;
  return *this;
}

// Clears the reversal history only. The committed strain, stress and tangents are left alone, and
// reset_state sets them itself.
void ZKSteelDRCState::clear_history() {
  Clmr = 0;
  Ce0max = Cer = Csr = CEr = 0.0;
  for (int i = 0; i < 2; ++i) {
    Ce0[i] = Cea[i] = Csa[i] = Cerejoin[i] = Csrejoin[i] = CErejoin[i] = 0.0;
    Cerm[i] = Csrm[i] = CErm[i] = Ceam[i] = Csam[i] = 0.0;
    Cfrm[i] = 0;
  }
  Cfract = 0;
}

void ZKSteelDRCState::Serialize(CArchive& ar) {
  ZKReinforcementState::Serialize(ar);
  // The order of this table is the archive layout: storing and loading both walk it, so a change
  // would misread existing archives.
  double* pairs[] = {Cea, Csa, Cerejoin, Csrejoin, CErejoin, Cerm, Csrm, CErm};
  if (ar.IsStoring()) {
    ar << Ceps << Csig << Ctan << Clmr << Ce0[0] << Ce0[1] << Ce0max << Cer << Csr << CEr;
    for (double* p : pairs) ar << p[0] << p[1];
    ar << Cfrm[0] << Cfrm[1] << Ceam[0] << Ceam[1] << Csam[0] << Csam[1] << Cfract << commitTangent;
    return;
  }
  ar >> Ceps >> Csig >> Ctan >> Clmr >> Ce0[0] >> Ce0[1] >> Ce0max >> Cer >> Csr >> CEr;
  for (double* p : pairs) ar >> p[0] >> p[1];
  ar >> Cfrm[0] >> Cfrm[1] >> Ceam[0] >> Ceam[1] >> Csam[0] >> Csam[1] >> Cfract >> commitTangent;
}

// Takes a private copy of the committed history, so a trial step can be dropped without harm to
// the state.
void ZKSteelDRCTrial::load(const ZKSteelDRCState& s) {
  lmr = s.Clmr;
  e0max = s.Ce0max;
  er = s.Cer;
  sr = s.Csr;
  Er = s.CEr;
  for (int i = 0; i < 2; ++i) {
    e0[i] = s.Ce0[i];
    ea[i] = s.Cea[i];
    sa[i] = s.Csa[i];
    erejoin[i] = s.Cerejoin[i];
    srejoin[i] = s.Csrejoin[i];
    Erejoin[i] = s.CErejoin[i];
    erm[i] = s.Cerm[i];
    srm[i] = s.Csrm[i];
    Erm[i] = s.CErm[i];
    frm[i] = s.Cfrm[i];
    eam[i] = s.Ceam[i];
    sam[i] = s.Csam[i];
  }
  fract = s.Cfract;
  sig = s.Csig;
  tan = s.Ctan;
}

// Writes back the history alone. The trial's sig and tan are not transferred, so storing does not
// update Csig, Ctan, Ceps or commitTangent.
void ZKSteelDRCTrial::store(ZKSteelDRCState& s) const {
  s.Clmr = lmr;
  s.Ce0max = e0max;
  s.Cer = er;
  s.Csr = sr;
  s.CEr = Er;
  for (int i = 0; i < 2; ++i) {
    s.Ce0[i] = e0[i];
    s.Cea[i] = ea[i];
    s.Csa[i] = sa[i];
    s.Cerejoin[i] = erejoin[i];
    s.Csrejoin[i] = srejoin[i];
    s.CErejoin[i] = Erejoin[i];
    s.Cerm[i] = erm[i];
    s.Csrm[i] = srm[i];
    s.CErm[i] = Erm[i];
    s.Cfrm[i] = frm[i];
    s.Ceam[i] = eam[i];
    s.Csam[i] = sam[i];
  }
  s.Cfract = fract;
}

// ---- material ----

ZKSteelDRC::ZKSteelDRC() {
  const double f = stress_unit_factor();
  // The default strengths are scaled to the model's stress unit, and the derived values are
  // computed only after they are set.
  fy = fsh1 = 500000000.0 * f;
  fu = 600000000.0 * f;
  update_depend_param();
}

ZKSteelDRC::ZKSteelDRC(double e, double density, double expansion, int function_index, const double& fy_,
                       const double& eu_, const double& fu_, const double& esh_, const double& psh_,
                       const double& eft_, const double& omega_, const int& bausch_type_, const int& stiff_option_,
                       const int& psh_mode_)
    : ZKReinforcement(e, density, expansion, function_index),
      fy(fy_),
      esh(esh_),
      fsh1(fy_),
      fu(fu_),
      eu(eu_),
      eft(eft_),
      psh(psh_),
      omega(omega_),
      bausch_type(bausch_type_),
      stiff_option(stiff_option_),
      psh_mode(psh_mode_) {
  update_depend_param();
}

ZKSteelDRC::ZKSteelDRC(const ZKSteelDRC& src) : ZKReinforcement(src) {
  copy_drc(src);
  psh_mode = src.psh_mode;
}

ZKSteelDRC& ZKSteelDRC::operator=(const ZKReinforcement& src) {
  if (const auto* s = dynamic_cast<const ZKSteelDRC*>(&src)) return *this = *s;
  ZKReinforcement::operator=(src);
  return *this;
}

ZKSteelDRC& ZKSteelDRC::operator=(const ZKSteelDRC& src) {
  if (&src == this) return *this;
  ZKReinforcement::operator=(static_cast<const ZKReinforcement&>(src));
  copy_drc(src);
  return *this;
}

// The derived natural values are copied along with the input, so no new calculation is needed
// after a copy.
void ZKSteelDRC::copy_drc(const ZKSteelDRC& src) {
  fy = src.fy;
  esh = src.esh;
  esh1 = src.esh1;
  fsh1 = src.fsh1;
  fu = src.fu;
  eu = src.eu;
  eft = src.eft;
  fy_nat = src.fy_nat;
  ey_nat = src.ey_nat;
  eu_nat = src.eu_nat;
  fu_nat = src.fu_nat;
  esh_nat = src.esh_nat;
  psh = src.psh;
  eft_nat = src.eft_nat;
  omega = src.omega;
  bausch_type = src.bausch_type;
  stiff_option = src.stiff_option;
}

// Turns engineering input into natural values: a strain becomes ln(1 + strain), a stress is
// multiplied by 1 + strain. With fy 500 and E 200000 the yield strain is 0.0025, so fy_nat is
// 501.25. E must not be zero.
void ZKSteelDRC::update_depend_param() {
  ey_nat = std::log(1.0 + fy / E);
  fy_nat = fy * (1.0 + fy / E);
  eu_nat = std::log(1.0 + eu);
  fu_nat = fu * (1.0 + eu);
  esh_nat = std::log(1.0 + esh);
  eft_nat = std::log(1.0 + eft);
  // Only mode 3, where both ESH1 and FSH1 were given, derives the exponent; otherwise psh stays as
  // entered.
  if (psh_mode != 3) return;
  // The exponent that puts (ESH1, FSH1) on the hardening branch.
  const double e1 = std::log(1.0 + esh1), f1 = fsh1 * (1.0 + esh1);
  const double top = f1 - fu_nat * (1.0 + e1 - eu_nat);
  // The same factor that skeleton calls K, so the fitted exponent belongs to that curve.
  const double bottom = fy * std::exp(esh_nat) - fu_nat * (1.0 + esh_nat - eu_nat);
  // Solves top = bottom * r^psh for psh, with r the remaining share of the hardening range. If r
  // is 0.5 at the given point and top / bottom is 0.125, psh is 3. The point must lie strictly
  // between ESH and EU, or the logarithms fail.
  psh = std::log(top / bottom) / std::log((eu_nat - e1) / (eu_nat - esh_nat));
}

int ZKSteelDRC::set_parameter(const CString& name, double& value) {
  // The bar takes the name first, so that E is already stored when the natural values are computed
  // from it.
  const int base = ZKReinforcement::set_parameter(name, value);
  const int k = name_index(name);
  if (k < 0) {
    // The natural yield values depend on E as well.
    if (base == 1 && name.CompareNoCase("E") == 0) update_depend_param();
    return base;
  }
  switch (k) {
    case P_FY:
      fy = value;
      if (value < 0.0) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", value);
        throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 503, text);
      }
      break;
    case P_EU: eu = value; break;
    case P_FU: fu = value; break;
    case P_ESH: esh = value; break;
    case P_ESH1:
      esh1 = value;
      // The mode records which half of the hardening point has been given: 1 for ESH1, 2 for FSH1,
      // 3 for both. The two may come in either order.
      psh_mode = psh_mode == 0 ? 1 : psh_mode == 2 ? 3 : psh_mode;
      break;
    case P_FSH1:
      fsh1 = value;
      psh_mode = psh_mode == 0 ? 2 : psh_mode == 1 ? 3 : psh_mode;
      break;
    case P_PSH:
      psh = value;
      // An exponent entered directly overrides the hardening point; both ESH1 and FSH1 must be
      // given again to derive it anew.
      psh_mode = 0;
      return 1;
    case P_EFT: eft = value; break;
    case P_OMEGA: omega = value; break;
    case P_BAUSCH: bausch_type = static_cast<int32_t>(value); break;
    case P_STIFF: stiff_option = static_cast<int32_t>(value); break;
    default: break;
  }
  update_depend_param();
  return 1;
}

int ZKSteelDRC::get_parameter(const CString& name, double& value) {
  const int base = ZKReinforcement::get_parameter(name, value);
  const double fields[11] = {fy, eu, fu, esh, esh1, fsh1, psh, eft, omega, double(bausch_type), double(stiff_option)};
  const int k = name_index(name);
  if (k < 0) return base;
  value = fields[k];
  return 1;
}

void ZKSteelDRC::write() const {
  ZKReinforcement::write();
  std::ostream& out = zkout;
  out << "FY" << " " << fy << " " << "EU" << " " << eu << " " << "FU" << " " << fu << " " << "ESH" << " " << esh << " "
      << "PSH" << " " << psh << " " << "EFT" << " " << eft << " " << "OMEGA" << " " << omega << " " << "BAUSCHTYPE"
      << " " << bausch_type << " " << "STIFFOPTION" << " " << stiff_option << " ";
}

void ZKSteelDRC::Serialize(CArchive& ar) {
  ZKReinforcement::Serialize(ar);
  if (ar.IsStoring()) {
    ar << fy << eu << fu << esh << esh1 << fsh1 << psh << eft << omega << bausch_type << stiff_option;
    return;
  }
  ar >> fy >> eu >> fu >> esh >> esh1 >> fsh1 >> psh >> eft >> omega >> bausch_type >> stiff_option;
  // The archive already holds the final exponent. Mode 0 keeps update_depend_param from deriving
  // it again, while the natural values, which are not stored, are rebuilt.
  psh_mode = 0;
  update_depend_param();
}

CString ZKSteelDRC::item_label(int item) const {
  const int n = ZKReinforcement::number_of_items();
  if (item <= n) return ZKReinforcement::item_label(item);
  // Items after the bar's own take their labels from the parameter names, starting with FY at n +
  // 1.
  return item - n <= 11 ? CString(kNames[item - n - 1]) : CString("UNKNOWN");
}

int ZKSteelDRC::item_type(int item) const {
  const int n = ZKReinforcement::number_of_items();
  if (item <= n) return ZKReinforcement::item_type(item);
  return item - n <= 3 ? 5 : 0;
}

CString ZKSteelDRC::item_units(int item) const {
  const int n = ZKReinforcement::number_of_items();
  if (item <= n) return ZKReinforcement::item_units(item);
  const int k = item - n;
  // Positions 1, 3 and 6 are FY, FU and FSH1, the stresses among the parameters.
  if (k == 1 || k == 3 || k == 6) return stress_unit_name();
  return k <= 11 ? CString("None") : CString();
}

void* ZKSteelDRC::item_ptr(int item) const {
  const int n = ZKReinforcement::number_of_items();
  if (item <= n) return ZKReinforcement::item_ptr(item);
  auto* self = const_cast<ZKSteelDRC*>(this);
  void* fields[11] = {&self->fy,  &self->eu,    &self->fu,    &self->esh,         &self->esh1,        &self->fsh1,
                      &self->psh, &self->eft,   &self->omega, &self->bausch_type, &self->stiff_option};
  const int k = item - n;
  return k >= 1 && k <= 11 ? fields[k - 1] : nullptr;
}

// ---- states and stiffness ----

ZKSteelDRCState& ZKSteelDRC::drc_state(ZKMaterPoint& point) {
  auto* state = dynamic_cast<ZKSteelDRCState*>(static_cast<ZKMaterState*>(point.state));
  // Stops a point whose state belongs to another material before its history is read.
  if (state == nullptr) throw_zk(ZKException, 303, "0");
  return *state;
}

ZKMaterState* ZKSteelDRC::create_state() const {
  ZKSteelDRCState* state = new (std::nothrow) ZKSteelDRCState;
  if (state == nullptr) throw_zk(ZKAllocExc, 401);
  reset_state(*state);
  return state;
}

void ZKSteelDRC::reset_state(ZKMaterState& s) const {
  ZKReinforcement::reset_state(s);
  auto& state = dynamic_cast<ZKSteelDRCState&>(s);
  state.Ceps = state.Csig = 0.0;
  // An unloaded bar starts with the initial modulus, so the first stiffness request gets E.
  state.Ctan = state.commitTangent = E;
  state.clear_history();
}

double ZKSteelDRC::drc_tangent(ZKSteelDRCState& state) const {
  // Keeps the tangent between 0.005 E and E. With E 200000, a flat or falling branch gives 1000,
  // so the matrix stays positive and tangent_compl never divides by zero for a positive E.
  return std::fmin(std::fmax(0.005 * E, state.commitTangent), E);
}

void ZKSteelDRC::tangent_stiff(ZKMaterPoint& point, RM& K) { set_1x1(K, drc_tangent(drc_state(point))); }
// The secant form does not depend on the state; it is the initial modulus throughout.
void ZKSteelDRC::secant_stiff(ZKMaterPoint&, RM& K) { set_1x1(K, E); }
void ZKSteelDRC::tangent_compl(ZKMaterPoint& point, RM& C) { set_1x1(C, 1.0 / drc_tangent(drc_state(point))); }
void ZKSteelDRC::secant_compl(ZKMaterPoint&, RM& C) { set_1x1(C, 1.0 / E); }

// ---- skeleton and conversions ----

void ZKSteelDRC::skeleton(double x, double& sig, double& tan) const {
  const double s = x > 0.0 ? 1.0 : x < 0.0 ? -1.0 : 0.0, b = std::fabs(x);
  if (b <= ey_nat) {
    // Here c - 1 is the engineering strain, so E (c - 1) is the engineering stress and the further
    // factor c makes it natural. The slope is the derivative with respect to x.
    const double c = std::exp(x);
    sig = E * c * (c - 1.0);
    tan = E * c * (2.0 * c - 1.0);
  } else if (b < esh_nat) {
    // A constant engineering stress fy still grows as a natural stress, which is why the plateau
    // has a slope.
    sig = s * fy * std::exp(b);
    tan = fy * std::exp(b);
  } else {
    // r falls from 1 at the start of hardening to 0 at eu_nat. At r = 1 the stress equals the end
    // of the plateau, so the branches join; at r = 0 it reaches fu_nat for a positive psh.
    const double r = (eu_nat - b) / (eu_nat - esh_nat);
    const double K = fy * std::exp(esh_nat) - fu_nat * (1.0 + esh_nat - eu_nat);
    sig = s * (fu_nat * (1.0 + b - eu_nat) + K * std::pow(r, psh));
    tan = fu_nat - psh * K * std::pow(r, psh - 1.0) / (eu_nat - esh_nat);
  }
}

// Converts strain, stress and tangent in place, as many as n says. Strain 0.1, stress 500 and
// tangent 1000 become 0.0953, 550 and 1760.
void ZKSteelDRC::eng2natural(double* v, int n) {
  // At a strain of -1 or below the logarithm does not exist; the strain becomes the lowest double
  // and the other values stay untouched.
  if (v[0] <= -1.0) {
    v[0] = -1.7976931348623157e308;
    return;
  }
  const double s = 1.0 + v[0];
  // The tangent goes first because it needs the engineering stress, which the next line
  // overwrites.
  if (n >= 3) v[2] = s * v[1] + s * s * v[2];
  if (n >= 2) v[1] = s * v[1];
  v[0] = std::log(s);
}

void ZKSteelDRC::natural2eng(double* v, int n) {
  // Undoes eng2natural and again starts with the tangent, while stress and strain are still
  // natural: (1760 - 550) / 1.21 gives 1000 back.
  if (n >= 3) v[2] = std::exp(-2.0 * v[0]) * (v[2] - v[1]);
  if (n >= 2) v[1] = v[1] / std::exp(v[0]);
  v[0] = std::exp(v[0]) - 1.0;
}
