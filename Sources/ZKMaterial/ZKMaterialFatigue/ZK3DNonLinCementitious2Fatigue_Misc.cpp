// Parameters, states and the response of the fatigue concrete, with its S-N law of crack
// opening growth, the DNV GL compression check and the application of the fatigue crack
// strain to the cracks.
#include <algorithm>
#include <cmath>
#include <limits>

#include "../ZKElastIsotropic/ZKFRACTRANKINE/ZKFractRankineBlocks.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterialFatigue/ZK3DNonLinCementitious2Fatigue.h"
#include "ZKMaterial/ZKMaterialParameterInput.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKFPExc.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Wraps an embedded concrete with fatigue: calculate_response forwards the six-component strain
// increment and, on the first committed call of a step, also runs the work chosen by the bits of
// the model's fatigue_task. Base stresses and openings are kept in the point's state, later
// compared with the current ones in the crack frame, and turned by the S-N law into a growth of
// fracturing strain, which is added to the cracks ahead of an embedded response. FatigueWork is
// scratch data per thread index, and dnvgl_damage reads it as compute_fatigue_damage left it.
constexpr double kEps = 2.220446049250313e-13;
// Stands for a life without end. It lies a factor of 100 below the largest double, which leaves
// room for further arithmetic.
constexpr double kNoFailure = 1.7976931348623156e306;
// The decimal logarithm of kNoFailure, so that power_of_ten changes over without a jump.
constexpr double kMaxExponent = 306.25471555991675;
// The positions are the case numbers of take_own and get_parameter, so the order must not change.
// Position 2, IDEALISATION, belongs to the embedded material and is excluded wherever own
// parameters are taken.
const char* const kKeywords[] = {"BETA_FATIGUE",     "KSI_FATIGUE",
                                 "IDEALISATION",     "FATIGUE_DNVGL_CHECK",
                                 "FATIGUE_DNVGL_C1", "FATIGUE_DNVGL_C1_CALCULATE",
                                 "FATIGUE_DNVGL_C5"};
const char* const kIdealisation[] = {"IDEALISATION"};

[[noreturn]] void illegal_real(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  throw_zk_in(zkinp, ZKInpFExc, 503, text);
}

// A NaN exponent fails the comparison as well and so gives kNoFailure.
double power_of_ten(double exponent) { return exponent < kMaxExponent ? std::pow(10.0, exponent) : kNoFailure; }

// The fatigue work reads the plastic and fracture parts directly, so it accepts no other class of
// embedded material.
FP_NonLinCementitious2& reference(ZKMaterial& m) {
  auto* fp = dynamic_cast<FP_NonLinCementitious2*>(&m);
  if (fp == nullptr) throw_zk(ZKException, 303, "0");
  return *fp;
}

// The point has to carry a state made by create_state; a plain state of the embedded material is
// refused.
FPFS_3D& fatigue_state(ZKMaterPoint& point) {
  auto* state = dynamic_cast<FPFS_3D*>(static_cast<ZKMaterState*>(point.state));
  if (state == nullptr) throw_zk(ZKException, 303, "0");
  return *state;
}

// The per-thread working data of one fatigue call.
struct FatigueWork {
  // A copy of the point's crack data; changes reach the state only through
  // copy_fract_state_to_fps.
  FRS2_3D fract;
  RM T6 = RM(6, 6), D_old = RM(6, 6), D_new = RM(6, 6);
  // These arrays count from 0 while cracks count from 1, so crack k is found at k - 1; the first
  // three entries are the normal stresses.
  double base_local[6] = {}, local[6] = {};
};

double crack_cod(FRS2_3D& f, int k) {
  ZKCrackAttr& attr = f.crack_attributes();
  // A direction without a crack has zero opening.
  return k <= attr.number_of_cracks ? attr.at(k, attr.dimension + 2) : 0.0;
}

// The two stresses in the crack directions, from the crack frame R.
void to_crack_frame(FatigueWork& w, const RCV& sigma, double* local) {
  for (int i = 1; i <= 6; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= 6; ++j) sum += w.T6(i, j) * sigma(j);
    local[i - 1] = sum;
  }
}

// Fills T6, which to_crack_frame then uses, so it has to run after w.fract was loaded and before
// any stress is rotated. A smaller crack frame is completed with the unit matrix: for a 2 by 2
// frame the third row becomes 0, 0, 1.
void build_crack_frame(FatigueWork& w) {
  RM R3(3, 3);
  RM& R = w.fract.transformation();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) R3(i, j) = i <= R.rows() && j <= R.columns() ? R(i, j) : (i == j ? 1.0 : 0.0);
  w.fract.sigma().build_transformation(R3, w.T6);
}

// The size is measured along row k of the crack frame, or along axis k where the frame has no such
// row. It converts between crack strain and crack opening.
double size_along(ZKMaterPoint& point, FRS2_3D& f, int k) {
  RCV d(3);
  RM& R = f.transformation();
  for (int j = 1; j <= 3; ++j) d(j) = k <= R.rows() && j <= R.columns() ? R(k, j) : (k == j ? 1.0 : 0.0);
  return point.size(d, 0.0, 0.0);
}

}  // namespace

namespace zk_fatigue {

// Inverts the softening law by bisection, which needs a stress that falls as the opening grows.
// Stresses at or above the law's start give 0, those below its end give the largest opening. The
// search stops within 0.0001 of the starting stress or after 30 halvings.
double opening_at(const TSL2& law, double s) {
  const double s0 = law(0.0), wmax = law.maximal_cod();
  if (s < law(wmax)) return wmax;
  if (s >= s0) return 0.0;
  double a = 0.0, b = wmax, w = 0.5 * wmax;
  for (int i = 0; i < 30; ++i) {
    w = std::min(0.5 * (a + b), wmax);
    const double sw = law(w);
    if (std::fabs(sw - s) <= 0.0001 * s0) break;
    if (sw > s)
      a = w;
    else
      b = w;
  }
  return w;
}

void fatigue_law(const LawInput& in, const TSL2& law, double& growth, double& cycles) {
  double s1 = in.base_stress, s2 = in.stress;
  // For stresses of equal sign s2 becomes the one of larger magnitude, so the ratio s1 / s2 below
  // lies between 0 and 1.
  if (s1 * s2 >= 0.0 && std::fabs(s1) > std::fabs(s2)) std::swap(s1, s2);
  // One thousandth of the tensile strength is the level below which stresses count as no load;
  // kEps keeps the threshold positive when the strength is zero.
  const double smax = std::max(s1, s2), q = 0.001 * in.ft, theta = std::max(q, kEps);
  const bool loaded = std::fabs(s1) > theta || std::fabs(s2) > theta;
  double Nf = kNoFailure;
  if (s1 * s2 >= 0.0) {
    // An unloaded direction gets ratio 1, which avoids 0 / 0 and, through t = 0, leaves the life
    // at kNoFailure. A constant stress ends the same way.
    const double R = loaded ? s1 / s2 : 1.0;
    const double t = (1.0 - R) * in.beta;
    if (std::fabs(t) > 4.450147717014403e-308) {
      if (s2 < 0.0) Nf = power_of_ten((1.0 - s2 / in.fc) / t);
      // With ft = 3, s1 = 0, s2 = 1.5 and beta = 0.1, R is 0, t is 0.1 and the exponent is 0.5 /
      // 0.1 = 5, giving 100000 cycles. The compression line above needs fc with the sign of a
      // compressive stress, or its ratio turns negative.
      if (s2 > 0.0) Nf = power_of_ten((1.0 - s2 / in.ft) / t);
    }
  } else if (loaded) {
    const double t = in.beta;
    // When the stress changes sign, tension and compression each give a life and the shorter one
    // counts.
    Nf = std::min(power_of_ten((1.0 - std::min(s1, s2) / in.fc) / t), power_of_ten((1.0 - smax / in.ft) / t));
  }
  // The failure opening is where the softening law has dropped to the peak stress; the floor q
  // serves peaks that are compressive or almost zero.
  double wf = opening_at(law, std::max(q, smax));
  if (Nf <= kEps) {
    cycles = std::max(Nf, 0.0);
    // The floor keeps the division by Nf below finite, while cycles still reports the unrounded
    // life.
    Nf = kEps;
  } else if (Nf >= kNoFailure) {
    cycles = kNoFailure;
  } else {
    cycles = Nf;
    // A slightly lower stress gives a slightly wider failure opening on a falling law.
    if (in.amplitude > kEps) wf = opening_at(law, 0.99 * smax);
  }
  const double wmax = law.maximal_cod(), N = in.cycles;
  // A ksi below -0.9 selects the trilinear rule further down. From -0.9 up to kEps growth is
  // purely proportional, and above kEps the amplitude term is added.
  if (in.ksi >= -0.9) {
    // With N = 1000, Nf = 100000 and wf = 0.1 the growth is 0.001. The clamp catches the huge
    // quotient that a life of kEps produces.
    double dw = std::clamp(N / Nf * wf, 0.0, wmax);
    if (in.ksi > kEps) dw += in.ksi / in.ratio * N * in.amplitude;
    growth = std::min(dw, wmax);
    return;
  }
  // The trilinear rule between cycles and opening.
  if (std::fabs(wf) < kEps) {
    growth = 0.0;
    cycles = 1.0;
    return;
  }
  // The curve of opening over cycles runs through (E, D), (F, G) and (Nf, wf): fast at first, slow
  // in the middle and fast again before failure.
  const double D = 0.1 * wf, G = 0.5 * wf, E = 0.1 * Nf, F = 0.9 * Nf, g = in.opening;
  double I = g < D ? E * g / D : g < G ? (F - E) * (g - D) / (G - D) + E : (Nf - F) * (g - G) / (wf - G) + F;
  I = std::clamp(I, 0.0, Nf);
  const double J = I + N;
  // The remaining life counts from the present opening, before the N new cycles are spent.
  cycles = Nf - I;
  double dw;
  if (J < E) {
    dw = D * N / E;
  } else if (J < F) {
    // Continuing the example with N = 200, J is 700 and dw = 0.01 + 600 * 0.04 / 800 - 0.03 =
    // 0.01, so the opening moves from 0.03 to 0.04.
    dw = D + (J - E) * (G - D) / (F - E) - g;
  } else if (J < Nf) {
    dw = (J - F) * (wf - G) / (Nf - F) + G - g;
  } else {
    // Past the failure life the opening grows in proportion to the cycles, and max keeps a crack
    // already wider than that from closing.
    dw = std::max(J * wf / Nf - g, 0.0);
    cycles = 1.0;
  }
  growth = std::min(dw, wmax);
}

double dnvgl_cycles(double c1, double f, double sigma_max, double sigma_min) {
  double logN = c1 * (1.0 - std::fabs(sigma_max) / f) / (1.0 - std::fabs(sigma_min) / f);
  const double X = c1 / (1.0 - std::fabs(sigma_min) / f + 0.1 * c1);
  // Long lives are stretched further. With c1 = 10, f = 30, sigma_max = -12 and sigma_min = 0,
  // logN is 6 and X is 5, so logN becomes 6 * 1.2 = 7.2.
  if (logN > X) logN *= 1.0 + 0.2 * (logN - X);
  return power_of_ten(logN);
}

}  // namespace zk_fatigue

// ---- parameters and input ----

int ZK3DNonLinCementitious2Fatigue::own_parameter(const CString& name) {
  for (int i = 0; i < 7; ++i)
    if (name.CompareNoCase(kKeywords[i]) == 0) return i;
  return -1;
}

int ZK3DNonLinCementitious2Fatigue::take_own(int keyword, double value) {
  // The small excess below -1 lets an input of -1 pass despite rounding.
  const double lowest = -1.000000000000222;
  switch (keyword) {
    case 0:
      // The negated comparison also rejects NaN, which value <= 0.0 would let through.
      if (!(value > 0.0)) illegal_real(value);
      beta_fatigue = value;
      return 1;
    case 1:
      if (!(value >= lowest)) illegal_real(value);
      ksi_fatigue = value;
      return 1;
    case 3: dnvgl_check = value > 0.0 ? 1 : 0; return 1;
    case 4:
      if (!(value >= lowest)) illegal_real(value);
      dnvgl_c1 = value;
      return 1;
    case 5: dnvgl_c1_calculate = value > 0.0 ? 1 : 0; return 1;
    case 6:
      if (!(value >= lowest)) illegal_real(value);
      dnvgl_c5 = value;
      return 1;
    default: return 0;
  }
}

int ZK3DNonLinCementitious2Fatigue::set_parameter(const CString& name, double& value) {
  const int k = own_parameter(name);
  // IDEALISATION, number 2, falls through to the embedded material together with the names not
  // known here.
  if (k >= 0 && k != 2) return take_own(k, value);
  return embedded().set_parameter(name, value);
}

int ZK3DNonLinCementitious2Fatigue::change_parameter(const CString& name, double& value) {
  const int k = own_parameter(name);
  if (k >= 0 && k != 2) take_own(k, value);
  return embedded().change_parameter(name, value);
}
int ZK3DNonLinCementitious2Fatigue::change_parameter(const CString& name, CString& value) {
  return embedded().change_parameter(name, value);
}
int ZK3DNonLinCementitious2Fatigue::change_parameter(const CString& name, int& value) {
  return embedded().change_parameter(name, value);
}

int ZK3DNonLinCementitious2Fatigue::get_parameter(const CString& name, double& value) {
  switch (own_parameter(name)) {
    case 0: value = beta_fatigue; return 1;
    case 1: value = ksi_fatigue; return 1;
    case 3: value = dnvgl_check; return 1;
    case 4: value = dnvgl_c1; return 1;
    case 5: value = dnvgl_c1_calculate; return 1;
    case 6: value = dnvgl_c5; return 1;
    default: return embedded().get_parameter(name, value);
  }
}

int ZK3DNonLinCementitious2Fatigue::read() {
  ZKMaterial& inner = embedded();
  int count = 0;
  for (;;) {
    // The idealisation is tried first because its value is a keyword and not a number; everything
    // else is read as a name with a parameter value.
    if (zkinp.read_keyword(1, kIdealisation) == 0) {
      const int t = zkinp.read_keyword(ZKGeneralElastIsotropic::NUM_IDEAL_NAMES, ZKGeneralElastIsotropic::IDEAL_NAMES);
      if (t < 0) throw_zk_in(zkinp, ZKInpFExc, 501);
      if (auto* e = dynamic_cast<ZKGeneralElastIsotropic*>(&inner)) e->ideal_type = t;
      ++count;
      continue;
    }
    CString name;
    zkinp >> name;
    if (zkinp.fail()) {
      // The failed read of a name marks the end of the list, so the error state is cleared for
      // whatever is read next.
      zkinp.clear();
      break;
    }
    if (!read_material_parameter_value(*this, name)) break;
    ++count;
  }
  inner.id = id;
  // The loop's local name is out of scope here; this is the material's own name, passed on so that
  // both materials carry the same id and name.
  inner.name = name;
  calculate_elast_stiff();
  calculate_elast_compl();
  return count;
}

void ZK3DNonLinCementitious2Fatigue::write() const {
  ZKMaterial::write();
  embedded().write();
  auto* self = const_cast<ZK3DNonLinCementitious2Fatigue*>(this);
  for (int i = 1; i <= parameter_names.GetSize(); ++i) zkout << " " << self->parameter_names(i);
}

void ZK3DNonLinCementitious2Fatigue::delete_contents() {
  embedded_material.reset();
  parameter_names.SetSize(0, -1);
}

void ZK3DNonLinCementitious2Fatigue::register_output_data(const CString& suffix) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  // Without a current model there is no register to enter the records in, so nothing is done.
  if (model == nullptr) return;
  embedded().register_output_data(suffix);
  struct Record {
    const char* name;
    int flag, format;
  };
  const Record records[] = {{"DAMAGE_FACTORS", 2, 1},
                            {"FATIGUE_MAX_FRACT_STRAIN", 2, 1},
                            {"FATIGUE_BASE_STRESS", 1, 3},
                            {"FATIGUE_CYCLES_TO_FAILURE", 2, 1},
                            {"FATIGUE_BASE_COD", 1, 2}};
  ZKOutputRegister& output = model->output_register;
  for (const Record& r : records) {
    const CString name = CString(r.name) + suffix;
    // Several materials may register the same name, so an attribute already present is reused.
    int id = output.find_data_attr(name, "ELEMENT_IPS", -1, 0);
    if (id < 1) {
      id = -1;
      output.register_data(new ZKElemIntPointDataAttr(name, static_cast<ZKDataAttr::Identification>(0),
                                                      static_cast<ZKDataAttr::PostProcessingFlag>(r.flag), 1,
                                                      r.format),
                           id, nullptr, nullptr, 1);
      // The identifier is looked up again after registration; if that fails it stays below 1 and
      // the range test in the loop below skips it.
      id = output.find_data_attr(name, "ELEMENT_IPS", -1, 0);
    }
    if (&r == &records[0]) continue;
    for (int k : {id, id + 1}) {
      if (k < 1 || k > output.GetSize()) continue;
      if (ZKDataAttr* attribute = output.data_attr(k)) {
        attribute->iterator_fix_flag = 2;
        attribute->iterator_fix_mode = 2;
      }
    }
  }
}

// ---- states ----

ZKMaterState* ZK3DNonLinCementitious2Fatigue::create_state() const {
  // The embedded material builds its own state, which is copied into the larger fatigue state and
  // then freed. The caller owns the returned state.
  std::unique_ptr<ZKMaterState> plain(embedded().create_state());
  auto* fps = dynamic_cast<FPFS_3D::fps*>(plain.get());
  if (fps == nullptr) throw_zk(ZKException, 303, "0");
  FPFS_3D* state = new (std::nothrow) FPFS_3D(*fps);
  if (state == nullptr) throw_zk(ZKAllocExc, 401);
  reset_state(*state);
  return state;
}

void ZK3DNonLinCementitious2Fatigue::reset_state(ZKMaterState& s) const {
  embedded().reset_state(s);
  auto* state = dynamic_cast<FPFS_3D*>(&s);
  // A state without fatigue data is accepted and gets only the embedded material's reset.
  if (state == nullptr) return;
  state->damage_factors().reset();
  state->fatigue_max_fract_strain().reset();
  state->fatigue_base_stress().reset();
  ZKFatigueCyclesToFailure& cycles = state->fatigue_cycles_to_failure();
  // A negative number marks a direction for which no life has been calculated yet.
  for (int i = 1; i <= cycles.rows(); ++i) cycles(i) = -1.0;
  state->fatigue_base_cod().reset();
  if (dnvgl_check != 0 && cycles.rows() < 4) {
    cycles.resize(4);
    cycles(4) = 0.0;
  }
  // No step has been worked on yet, so the next committed call can run the fatigue work.
  state->fatigue_step = -1;
}

// ---- response ----

double ZK3DNonLinCementitious2Fatigue::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point,
                                                          RCV& s) const {
  FPFS_3D& state = fatigue_state(point);
  if (de.rows() != 6) {
    FPFS_3D& kept = zk_fp_detail::scratch<FPFS_3D>(thread_index);
    // The reduced calculation works on the point's state itself, so a copy is kept and put back
    // unless the call commits.
    kept = state;
    const double r = const_cast<ZK3DNonLinCementitious2Fatigue*>(this)->calculate_reduced_response(de, point, s);
    if (flag != UPDATE_STATE) state = kept;
    return r;
  }
  const ZKFEModel* model = FE_Model_Ptr.get();
  const int task = model != nullptr ? model->fatigue_task : 0;
  if (task == 0) return embedded().calculate_response(de, flag, point, s);
  // The fatigue work belongs to the step, not to the iterations: committed calls only,
  // and once per step.
  const bool work = flag == UPDATE_STATE && state.fatigue_step != model->current_step_id;
  // Bits 1, 2 and 8 act before the embedded response: the base is stored from the state at the
  // start of the call, and the added crack strain already affects this response. Bit 4 follows it
  // because the damage needs the new stresses.
  if (work) {
    if ((task & 1) != 0) store_base_state(state);
    if ((task & 2) != 0) {
      state.fatigue_max_fract_strain().reset();
      ZKFatigueCyclesToFailure& cycles = state.fatigue_cycles_to_failure();
      for (int i = 1; i <= cycles.rows(); ++i) cycles(i) = 0.0;
    }
    if ((task & 8) != 0) apply_fatigue_strain(state, point, *model);
  }
  const double result = embedded().calculate_response(de, flag, point, s);
  if (work) {
    if ((task & 4) != 0 && model->fatigue_cycles >= 1)
      zk_fp_guarded("fatigue damage calculation", "ZKMaterials_Extended_A", [&] {
        compute_fatigue_damage(state, point, *model);
        // Has to come second, since it uses the rotated stresses that compute_fatigue_damage
        // leaves in the working data.
        if (dnvgl_check != 0) dnvgl_damage(state, point, *model);
      });
    // Recorded last, so an exception leaving the work above does not mark the step as done.
    state.fatigue_step = model->current_step_id;
  }
  return result;
}

void ZK3DNonLinCementitious2Fatigue::store_base_state(FPFS_3D& state) const {
  FRS2_3D& f = zk_fp_detail::scratch<FatigueWork>(thread_index).fract;
  FPFS_3D::copy_fps_to_fract_state(state, f);
  ZKFatigueBaseStress& base = state.fatigue_base_stress();
  // The base stress is stored unrotated; compute_fatigue_damage later turns both it and the
  // current stress into the crack frame of that moment.
  for (int i = 1; i <= 6; ++i) base(i) = state.sigma()(i);
  ZKFatigueBaseCOD& cod = state.fatigue_base_cod();
  for (int k = 1; k <= 3 && k <= cod.rows(); ++k) cod(k) = crack_cod(f, k);
}

void ZK3DNonLinCementitious2Fatigue::compute_fatigue_damage(FPFS_3D& state, ZKMaterPoint& point,
                                                            const ZKFEModel& model) const {
  FatigueWork& w = zk_fp_detail::scratch<FatigueWork>(thread_index);
  FP_NonLinCementitious2& fp = reference(embedded());
  FPFS_3D::copy_fps_to_fract_state(state, w.fract);
  build_crack_frame(w);
  RCV base(6), sigma(6);
  for (int i = 1; i <= 6; ++i) base(i) = state.fatigue_base_stress()(i), sigma(i) = state.sigma()(i);
  to_crack_frame(w, base, w.base_local);
  to_crack_frame(w, sigma, w.local);
  ZKFatigueMaxFractStrain& Ef = state.fatigue_max_fract_strain();
  ZKFatigueCyclesToFailure& Nf = state.fatigue_cycles_to_failure();
  RCV& Em = w.fract.max_fract_strain();
  const double kappa = model.fatigue_cod_load_coeff;
  double growth[3] = {}, cycles[3] = {};
  for (int k = 1; k <= 3; ++k) {
    const double wk = crack_cod(w.fract, k), w0 = state.fatigue_base_cod()(k);
    // Without the amplitude rule no amplitude enters the failure opening.
    double amplitude = 0.0, ratio = 1.0;
    if (ksi_fatigue > 0.0) {
      amplitude = std::fabs(wk - w0) * kappa;
      const double hi = std::max(wk, w0);
      // The floor of 0.01 limits the amplification by ksi / ratio to 100 times ksi. Openings of
      // 0.02 and 0.005 give a ratio of 0.25.
      ratio = hi > kEps ? std::max(std::min(wk, w0) / hi, 0.01) : 1.0;
    }
    const double L = size_along(point, w.fract, k);
    // The values are matched by position, so their order has to follow the declaration of
    // LawInput. The last one turns the largest fracturing strain into an opening through L.
    const zk_fatigue::LawInput in{w.base_local[k - 1], w.local[k - 1], fp.plastic.yield_function.fc,
                                  fp.fracture.ft,       beta_fatigue,    static_cast<double>(model.fatigue_cycles),
                                  ksi_fatigue,          amplitude,       ratio,
                                  L * (k <= Em.rows() ? Em(k) : 0.0)};
    const auto law = [&] { zk_fatigue::fatigue_law(in, fp.fracture.tsl, growth[k - 1], cycles[k - 1]); };
    if (ksi_fatigue >= -0.9)
      zk_fp_guarded("compute_fatigue_max_fract_strain", nullptr, law);
    else
      law();
    // Turns the opening back into a strain: 0.01 over a size of 50 adds 0.0002.
    growth[k - 1] /= L;
  }
  // Written only when the whole calculation went through.
  for (int k = 1; k <= 3; ++k) {
    // The strain accumulates over calls until bit 2 of the task clears it, whereas the cycles are
    // replaced each time.
    Ef(k) += growth[k - 1];
    Nf(k) = cycles[k - 1];
  }
}

void ZK3DNonLinCementitious2Fatigue::dnvgl_damage(FPFS_3D& state, ZKMaterPoint&, const ZKFEModel& model) const {
  FatigueWork& w = zk_fp_detail::scratch<FatigueWork>(thread_index);
  FP_NonLinCementitious2& fp = reference(embedded());
  const double fcd = std::fabs(fp.plastic.yield_function.fc);
  // hi and lo index the largest and smallest of the three normal stresses; the base stresses are
  // then taken in those same two directions so that both ends of the cycle belong together.
  int hi = 0, lo = 0;
  for (int k = 1; k < 3; ++k) {
    if (w.local[k] > w.local[hi]) hi = k;
    if (w.local[k] < w.local[lo]) lo = k;
  }
  const double b_hi = w.base_local[hi], b_lo = w.base_local[lo];
  double sigma_min = std::fabs(b_lo) > std::fabs(b_hi) ? b_lo : b_hi;
  // Of the two extremes the one of larger magnitude decides, and if it is tensile no compression
  // damage is added.
  const double sigma_max = std::fabs(w.local[lo]) > std::fabs(w.local[hi]) ? w.local[lo] : w.local[hi];
  const bool tensile = sigma_max > 0.0;
  double c1 = dnvgl_c1;
  if (!tensile) {
    if (sigma_min <= 0.0) {
      c1 = 10.0;
    } else {
      c1 = 8.0;
      sigma_min = 0.0;
    }
  }
  // Unless calculation of the coefficient is switched on, the value given as input replaces the 10
  // or 8 chosen above.
  if (dnvgl_c1_calculate == 0) c1 = dnvgl_c1;
  ZKFatigueCyclesToFailure& cycles = state.fatigue_cycles_to_failure();
  if (cycles.rows() < 4) {
    cycles.resize(4);
    cycles(4) = 0.0;
  }
  // reset_state writes -1 into every entry of a vector that already has four, so the sum is
  // brought to zero before it is added to.
  if (cycles(4) < 0.0) cycles(4) = 0.0;
  if (!tensile)
    cycles(4) += model.fatigue_cycles / zk_fatigue::dnvgl_cycles(c1, dnvgl_c5 * fcd, sigma_max, sigma_min);
}

void ZK3DNonLinCementitious2Fatigue::apply_fatigue_strain(FPFS_3D& state, ZKMaterPoint& point,
                                                          const ZKFEModel& model) const {
  FatigueWork& w = zk_fp_detail::scratch<FatigueWork>(thread_index);
  FP_NonLinCementitious2& fp = reference(embedded());
  // Must be taken before the cracks change, as the stress correction at the end needs the
  // stiffness before and after.
  embedded().secant_stiff(point, w.D_old);
  FPFS_3D::copy_fps_to_fract_state(state, w.fract);
  RCV& Em = w.fract.max_fract_strain();
  RCV& ft6 = w.fract.strength();
  ZKFRDirInfo<3>& status = w.fract.status();
  ZKFatigueMaxFractStrain& Ef = state.fatigue_max_fract_strain();
  const double wmax = fp.fracture.tsl.maximal_cod(), mu = model.fatigue_max_fract_strain_mult;
  for (int k = 1; k <= 3; ++k) {
    // Directions without a noticeable fatigue strain keep their crack data and status.
    if (!(Ef(k) > 1e-10)) continue;
    const double L = size_along(point, w.fract, k);
    if (Em(k) < 0.98 * wmax / L) {
      // The raise stops at 98 percent of the full opening, so fatigue alone does not open a crack
      // completely: with wmax = 0.1 and L = 50 the limit is 0.00196. A strain already at or above
      // the limit is left as it is.
      Em(k) = std::min(Em(k) + mu * Ef(k), 0.98 * wmax / L);
      // The strength follows the softening law at the new opening, so strain and strength stay on
      // the same curve.
      ft6(k) = fp.fracture.tsl(L * Em(k));
    }
    int32_t& s = status(k);
    // Bit 1 is exchanged for bit 2 and the other bits stay, so a status of 9 becomes 10.
    if ((s & 1) != 0) s = (s & ~1) | 2;
    // Reached only by a strain that was already beyond the full opening, given the limit above.
    // Bits 2 and 8 survive and 4 is added, so 10 becomes 14.
    if (Em(k) > wmax / L) s = (s & (2 | 8)) | 4;
  }
  build_crack_frame(w);
  RCV sigma(6);
  for (int i = 1; i <= 6; ++i) sigma(i) = state.sigma()(i);
  to_crack_frame(w, sigma, w.local);
  double dcr[3];
  unsigned words[3];
  // Works on copies; only the moduli are written back below, so changes made to words do not reach
  // the status.
  for (int k = 1; k <= 3; ++k) dcr[k - 1] = w.fract.moduli()(k), words[k - 1] = static_cast<unsigned>(status(k));
  const auto& c = fp.fracture;
  const zk_fr_detail::CrackParams params{c.E,      c.ft,       c.fixed,         c.shear_factor,  c.tension_stiff,
                                         c.crack_spacing, c.crack_spacing_min, c.unload, c.fixed_on, c.radial_cracks,
                                         static_cast<int>(c.ideal_type)};
  zk_fr_detail::check_cracking_moduli(params, w.local, w.local, ft6, Em, words, true, dcr);
  for (int k = 1; k <= 3; ++k) w.fract.moduli()(k) = dcr[k - 1];
  // Has to precede the second stiffness call, which would otherwise still see the old cracks.
  FPFS_3D::copy_fract_state_to_fps(state, w.fract);
  embedded().secant_stiff(point, w.D_new);
  for (int i = 1; i <= 6; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= 6; ++j) sum += (w.D_new(i, j) - w.D_old(i, j)) * state.eps()(j);
    // The stress changes by the stiffness difference times the total strain. For one component
    // with 30000 before, 20000 after and a strain of 0.0001, it drops by 1.
    state.sigma()(i) += sum;
  }
}
