// The modified Cam-Clay material: parameters, state, the implicit stress return on
// stress, plastic multiplier and preconsolidation pressure, and its consistent tangent.
#include "ZKMaterial/ZKElastIsotropic/ZKModifiedCamClay/ZKModifiedCamClay3D.h"

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Integrates the modified Cam-Clay model at a material point: an elastic trial stress outside the
// yield ellipse is brought back by iterating on stress, plastic multiplier and preconsolidation
// pressure together. History lives in the point's state, while the material holds parameters and
// the values update_derived works out from them. A committed response records the multiplier
// before and after the step, and tangent_stiff takes the difference as the last plastic increment,
// so the tangent belongs to the last committed response. Stresses are positive in tension, but p
// and pc are positive in compression.
ZK_IMPLEMENT_OBJECT(ZKCamClayData, ZKData, 1)
ZK_IMPLEMENT_OBJECT(ZKModifiedCamClayState3D, (ZKElastState<Sig3D, EEps3D>), 5)
ZK_IMPLEMENT_OBJECT(ZKModifiedCamClay3D, (ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6>), 2)

namespace {

typedef double Vec[6];
typedef double Mat[6][6];

// Returns the item's position in the state's list, which the state keeps to find the item again.
template <class T>
int add_item(ZKMaterState& state, const char* label) {
  T* item = new (std::nothrow) T;
  if (item == nullptr) throw_zk_m(ZKAllocExc, "ZKUtils_MFC", 401);
  item->zero();
  return state.add_state_data(item, label);
}

// The sign is turned so that compression is positive: three normal stresses of -100 give p = 100.
double mean_stress(const Vec s) { return -(s[0] + s[1] + s[2]) / 3.0; }

// The root of three times J2, which equals the stress magnitude in a uniaxial test: s = (-100, 0,
// 0) gives J2 = 3333.3 and q = 100.
double deviatoric_stress(const Vec s) {
  const double j2 = ((s[0] - s[1]) * (s[0] - s[1]) + (s[1] - s[2]) * (s[1] - s[2]) + (s[2] - s[0]) * (s[2] - s[0])) / 6.0 +
                    s[3] * s[3] + s[4] * s[4] + s[5] * s[5];
  return std::sqrt(3.0 * j2);
}

// Negative inside the ellipse, zero on it and positive outside, in units of stress squared. With M
// = 1 and pc = 100 the point p = 50, q = 50 lies on it: 2500 - 50 * 50 = 0.
double yield(const Vec s, double pc, double M) {
  const double p = mean_stress(s), q = deviatoric_stress(s);
  return q * q - M * M * p * (pc - p);
}

// dF/dsig, the shear components for engineering strains.
void gradient(const Vec s, double pc, double M, Vec n) {
  const double i1 = s[0] + s[1] + s[2];
  // Equal to M * M * (pc - 2p) / 3, since i1 is -3p. It vanishes at p = pc / 2, the top of the
  // ellipse; with M = 1 and p = pc = 100 it is -33.3, a compaction.
  const double volumetric = M * M * (2.0 * i1 / 3.0 + pc) / 3.0;
  for (int i = 0; i < 3; ++i) n[i] = 3.0 * (s[i] - i1 / 3.0) + volumetric;
  for (int i = 3; i < 6; ++i) n[i] = 6.0 * s[i];
}

// Gauss-Jordan with partial pivoting; false for a singular matrix.
bool invert6(const Mat a, Mat inverse) {
  Mat w;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      // Elimination runs on a copy, so the caller's matrix keeps its values.
      w[i][j] = a[i][j];
      inverse[i][j] = i == j ? 1.0 : 0.0;
    }
  for (int c = 0; c < 6; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 6; ++r)
      if (std::fabs(w[r][c]) > std::fabs(w[pivot][c])) pivot = r;
    // Written as a negated comparison so that a NaN pivot also counts as singular. On false the
    // inverse is left half worked and must not be used.
    if (!(std::fabs(w[pivot][c]) > 0.0)) return false;
    for (int j = 0; j < 6; ++j) {
      std::swap(w[c][j], w[pivot][j]);
      std::swap(inverse[c][j], inverse[pivot][j]);
    }
    const double d = w[c][c];
    for (int j = 0; j < 6; ++j) {
      w[c][j] /= d;
      inverse[c][j] /= d;
    }
    for (int r = 0; r < 6; ++r) {
      if (r == c) continue;
      const double f = w[r][c];
      if (f == 0.0) continue;
      for (int j = 0; j < 6; ++j) {
        w[r][j] -= f * w[c][j];
        inverse[r][j] -= f * inverse[c][j];
      }
    }
  }
  return true;
}

// y must not be the same array as x, because x is still read after the first entries of y are
// written.
void times(const Mat a, const Vec x, Vec y) {
  for (int i = 0; i < 6; ++i) {
    double sum = 0.0;
    for (int j = 0; j < 6; ++j) sum += a[i][j] * x[j];
    y[i] = sum;
  }
}

double dot(const Vec a, const Vec b) {
  double sum = 0.0;
  for (int i = 0; i < 6; ++i) sum += a[i] * b[i];
  return sum;
}

void to_array(const RM& a, Mat out) {
  // Moves from the matrix class, indexed from 1, to plain arrays indexed from 0.
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) out[i][j] = a(i + 1, j + 1);
}

}  // namespace

// ---- invariants record ----

ZKCamClayData& ZKCamClayData::operator=(const ZKCamClayData& src) {
  p = src.p;
  q = src.q;
  plastic_multiplier = src.plastic_multiplier;
  preconsolidation = src.preconsolidation;
  return *this;
}

void ZKCamClayData::Serialize(CArchive& ar) {
  ZKData::Serialize(ar);
  if (ar.IsStoring())
    ar << p << q << plastic_multiplier << preconsolidation;
  else
    ar >> p >> q >> plastic_multiplier >> preconsolidation;
}

// The numbering must agree with item_ptr; any number other than 1 to 3 means the preconsolidation
// pressure in both.
CString ZKCamClayData::item_label(int item) const {
  switch (item) {
    case 1: return "p";
    case 2: return "q";
    case 3: return "Plastic multiplier";
    default: return "Preconsolidation stress";
  }
}

void* ZKCamClayData::item_ptr(int item) const {
  switch (item) {
    case 1: return const_cast<double*>(&p);
    case 2: return const_cast<double*>(&q);
    case 3: return const_cast<double*>(&plastic_multiplier);
    default: return const_cast<double*>(&preconsolidation);
  }
}

// ---- state ----

ZKModifiedCamClayState3D::ZKModifiedCamClayState3D() : base_state(0, 0) {
  // The first two labels are also the attribute names that register_output_data looks up, so they
  // must stay the same in both places.
  plastic_strain_pos = add_item<SEEps<3, 3, 1>>(*this, "PLASTIC_STRAIN");
  performance_pos = add_item<ZKPerformanceIndex>(*this, "PERFORMANCE_INDEX");
  invariants_pos = add_item<ZKCamClayData>(*this, "INVARIANTS");
}

ZKMaterState& ZKModifiedCamClayState3D::operator=(const ZKMaterState& src) {
  // Assignment through a base reference still copies the Cam-Clay members when the source has
  // them; for another state type the base part alone is copied.
  if (const auto* s = dynamic_cast<const ZKModifiedCamClayState3D*>(&src)) return *this = *s;
  return base_state::operator=(src);
}

ZKModifiedCamClayState3D& ZKModifiedCamClayState3D::operator=(const ZKModifiedCamClayState3D& src) {
  base_state::operator=(src);
  plastic_strain_pos = src.plastic_strain_pos;
  performance_pos = src.performance_pos;
  invariants_pos = src.invariants_pos;
  // This is a plain member outside the item list, so it needs its own copy. Without it a state put
  // back after a trial would give tangent_stiff the wrong plastic increment.
  previous_multiplier = src.previous_multiplier;
  return *this;
}

void ZKModifiedCamClayState3D::Serialize(CArchive& ar) {
  base_state::Serialize(ar);
  if (ar.IsStoring()) {
    ar << previous_multiplier;
    return;
  }
  // Archives before version 5 do not hold this value, and it is then zero.
  previous_multiplier = 0.0;
  if (ZKObject::get_archive_version_id(GetThisClass()) >= 5) ar >> previous_multiplier;
}

// ---- material ----

ZKModifiedCamClay3D::ZKModifiedCamClay3D() : elastic(0) {
  // Without a model the stress factor at index 0 scales the default modulus and preconsolidation
  // pressure.
  const ZKFEModel* model = FE_Model_Ptr.get();
  const double stress = ZKFEModel::STRESS_UNITS_FACTOR[model != nullptr ? model->units[ZK_UNITS_STRESS].id : 0];
  E = 2e10 * stress;
  pc0 = 1e5 * stress;
  update_derived();
  calculate_elast_stiff();
  calculate_elast_compl();
}

ZKModifiedCamClay3D::ZKModifiedCamClay3D(const ZKModifiedCamClay3D& src) : elastic(src) { *this = src; }

ZKModifiedCamClay3D& ZKModifiedCamClay3D::operator=(const ZKModifiedCamClay3D& src) {
  if (this == &src) return *this;
  elastic::operator=(src);
  slope_M = src.slope_M;
  void_ratio = src.void_ratio;
  pc0 = src.pc0;
  lambda = src.lambda;
  kappa = src.kappa;
  // The derived values are rebuilt from the copied parameters instead of being copied.
  update_derived();
  return *this;
}

void ZKModifiedCamClay3D::update_derived() {
  // The starting hardening factor; lambda must differ from kappa. A void ratio of 0.8 with lambda
  // 0.2 and kappa 0.05 gives 1.8 / 0.15 = 12.
  theta0 = (void_ratio + 1.0) / (lambda - kappa);
  // The matrix is the second derivative of the yield function by stress, constant because that
  // function is quadratic. For M = 1.2, a is 0.32, so the normal block has 2.32 on its diagonal
  // and -0.68 beside it. It depends on M alone.
  const double a = 2.0 * slope_M * slope_M / 9.0;
  yield_matrix.resize(6, 6);
  yield_matrix.zero();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) yield_matrix(i, j) = i == j ? a + 2.0 : a - 1.0;
  for (int i = 4; i <= 6; ++i) yield_matrix(i, i) = 6.0;
}

void ZKModifiedCamClay3D::Serialize(CArchive& ar) {
  elastic::Serialize(ar);
  if (ar.IsStoring()) {
    ar << slope_M << pc0 << kappa << lambda << void_ratio;
    return;
  }
  // A version 1 archive holds none of these, and the object keeps the values it already has.
  if (ZKObject::get_archive_version_id(GetThisClass()) >= 2) ar >> slope_M >> pc0 >> kappa >> lambda >> void_ratio;
  update_derived();
}

int ZKModifiedCamClay3D::set_parameter(const CString& name, double& value) {
  static const char* const names[] = {"M", "PC0", "KAPPA", "LAMBDA", "VOID_RATIO"};
  int result = elastic::set_parameter(name, value);
  int k = -1;
  for (int i = 0; i < 5; ++i)
    if (name.CompareNoCase(names[i]) == 0) k = i;
  // The field already holds the rejected value here, so the derived values are brought into line
  // with it before the throw.
  auto illegal = [&] {
    update_derived();
    throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 503, zkreal_to_zkstring(value, 0, 6));
  };
  switch (k) {
    case 0:
      slope_M = value;
      // The negated test turns away NaN as well as zero and negative values.
      if (!(value > 0.0)) illegal();
      break;
    case 1:
      pc0 = value;
      if (!(value > 0.0)) illegal();
      break;
    case 2: kappa = value; break;
    case 3: lambda = value; break;
    case 4:
      void_ratio = value;
      // Besides 0 to 1, exactly -1 is accepted, which makes theta0 zero.
      if (!((value >= 0.0 && value <= 1.0) || value == -1.0)) illegal();
      break;
    default: break;
  }
  if (k >= 0) result = 1;
  update_derived();
  return result;
}

int ZKModifiedCamClay3D::get_parameter(const CString& name, double& value) {
  if (elastic::get_parameter(name, value)) return 1;
  // The addresses stand in the same order as the names below, and the index found in one is used
  // in the other.
  const double* fields[] = {&slope_M, &pc0, &kappa, &lambda, &void_ratio};
  static const char* const names[] = {"M", "PC0", "KAPPA", "LAMBDA", "VOID_RATIO"};
  for (int i = 0; i < 5; ++i)
    if (name.CompareNoCase(names[i]) == 0) {
      value = *fields[i];
      return 1;
    }
  return 0;
}

void ZKModifiedCamClay3D::write() const {
  elastic::write();
  char text[256];
  std::snprintf(text, sizeof text, "M %.2ePC0 %.2eKAPPA %.2eLAMBDA %.2eVOID_RATIO %.2e", slope_M, pc0, kappa, lambda,
                void_ratio);
  zkout << text;
}

ZKModifiedCamClayState3D& ZKModifiedCamClay3D::soil_state(ZKMaterPoint& point) {
  ZKMaterState* held = point.state;
  auto* state = dynamic_cast<ZKModifiedCamClayState3D*>(held);
  // The cast gives null for a point without a state or with another material's state, and both end
  // here.
  if (state == nullptr) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0");
  return *state;
}

ZKMaterState* ZKModifiedCamClay3D::create_state() const {
  auto* state = new (std::nothrow) ZKModifiedCamClayState3D;
  if (state == nullptr) throw_zk_m(ZKAllocExc, "ZKUtils_MFC", 401);
  reset_state(*state);
  return state;
}

void ZKModifiedCamClay3D::reset_state(ZKMaterState& state) const {
  auto* soil = dynamic_cast<ZKModifiedCamClayState3D*>(&state);
  if (soil == nullptr) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0");
  soil->sigma().zero();
  soil->eps().zero();
  soil->plastic_strain().zero();
  ZKCamClayData& inv = soil->invariants();
  inv.p = inv.q = inv.plastic_multiplier = 0.0;
  // The ellipse starts at the material's pc0. From then on the response reads the state's own
  // pressure, so a later change of pc0 does not reach an existing point until it is reset.
  inv.preconsolidation = pc0;
  static_cast<ZKPerformanceIndex*>(soil->get_data(soil->performance_pos))->value = 0.0;
}

// ---- stress return ----

double ZKModifiedCamClay3D::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const {
  ZKModifiedCamClayState3D& state = soil_state(point);
  if (de.rows() != 6) {
    // The reduced solve works on the point's own state, so a copy is kept in the calling thread's
    // scratch slot and put back after an exception or a trial call.
    ZKModifiedCamClayState3D& copy = zk_basic_scratch<ZKModifiedCamClayState3D>(kScratchSlot, thread_index);
    copy = state;
    double r = 0.0;
    try {
      r = const_cast<ZKModifiedCamClay3D*>(this)->calculate_reduced_response(de, point, s);
    } catch (...) {
      state = copy;
      throw;
    }
    if (flag != UPDATE_STATE) state = copy;
    return r;
  }
  const double M = slope_M, M2 = M * M;
  Mat D, C, P2;
  to_array(get_elast_stiff(), D);
  to_array(get_elast_compl(), C);
  to_array(yield_matrix, P2);
  Vec sig_n, eps, eps_p_n, deps, sig, trial;
  for (int i = 0; i < 6; ++i) {
    sig_n[i] = state.sigma()(i + 1);
    deps[i] = de(i + 1);
    eps[i] = state.eps()(i + 1) + deps[i];
    eps_p_n[i] = state.plastic_strain()(i + 1);
    // The trial treats the whole increment as elastic: total strain at the end of the step less
    // the plastic strain at its start.
    trial[i] = eps[i] - eps_p_n[i];
  }
  const double pc_n = state.invariants().preconsolidation, gam_n = state.invariants().plastic_multiplier;
  times(D, trial, sig);
  double pc = pc_n, dgam = 0.0;
  int count = 0;
  // On or inside the ellipse the trial stress is already the answer, with dgam zero, pc unchanged
  // and a count of zero.
  if (yield(sig, pc_n, M) > 0.0) {
    double theta = theta0, p = mean_stress(sig);
    Vec n, Re, dsig_n;
    // Works out the strain, yield and hardening residuals at the current iterate. It reads p and
    // theta from outside, so they must be refreshed before the call, and it leaves the gradient in
    // n for the next iteration.
    auto residuals = [&](double& Rf, double& Rh) {
      gradient(sig, pc, M, n);
      for (int i = 0; i < 6; ++i) dsig_n[i] = sig[i] - sig_n[i];
      times(C, dsig_n, Re);
      for (int i = 0; i < 6; ++i) Re[i] += dgam * n[i] - deps[i];
      Rf = yield(sig, pc, M);
      // With dgam positive, pc grows where 2p exceeds pc and shrinks where it is less: for pc =
      // 100 the factor is 60 at p = 80 and -20 at p = 40.
      Rh = pc - pc_n - theta * dgam * pc * (2.0 * p - pc) * M2 / 3.0;
    };
    double Rf = 0.0, Rh = 0.0;
    residuals(Rf, Rh);
    // Residuals by magnitude, F against the size of the surface and the hardening
    // residual against pc: a negative residual is no nearer to the solution.
    bool converged = false;
    while (count < max_iterations) {
      Mat A, Ai;
      // A is the derivative of the strain residual by stress; in the first iteration dgam is zero
      // and A is just the elastic compliance.
      for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) A[i][j] = C[i][j] + dgam * P2[i][j];
      // The derivative of the strain residual by pc, which acts on the normal components alone.
      Vec b = {dgam * M2 / 3.0, dgam * M2 / 3.0, dgam * M2 / 3.0, 0.0, 0.0, 0.0};
      // F_pc is the derivative of the yield function by pc, d and g those of the hardening
      // residual by dgam and by pc. In one solve p and theta are held fixed.
      const double F_pc = -M2 * p, d = -theta * pc * (2.0 * p - pc) * M2 / 3.0;
      const double g = 1.0 - (2.0 / 3.0) * theta * dgam * M2 * (p - pc);
      if (!invert6(A, Ai)) break;
      Vec n2, r, Ai_r, Ai_n2;
      // The change of pc is eliminated first, as -(Rh + d * ddgam) / g, which folds its effect
      // into n2 and r and leaves a 6 by 6 system and one scalar.
      for (int i = 0; i < 6; ++i) {
        n2[i] = n[i] - d / g * b[i];
        r[i] = Re[i] - Rh / g * b[i];
      }
      times(Ai, r, Ai_r);
      times(Ai, n2, Ai_n2);
      // Follows from asking the linearized yield residual to vanish once the stress and pc changes
      // are written in terms of ddgam.
      const double ddgam = (dot(n, Ai_r) - Rf + F_pc / g * Rh) / (-dot(n, Ai_n2) - F_pc / g * d);
      for (int i = 0; i < 6; ++i) sig[i] -= Ai_r[i] + ddgam * Ai_n2[i];
      const double dpc = -(Rh + d * ddgam) / g;
      dgam += ddgam;
      pc += dpc;
      p = mean_stress(sig);
      theta = theta0;
      // The logarithms need positive pressures; otherwise theta stays at theta0. At pc = p = 1 the
      // void ratio is the given one and theta equals theta0.
      if (pc > 0.0 && p > 0.0) {
        const double e = void_ratio - lambda * std::log(pc) + kappa * std::log(pc / p);
        theta = (e + 1.0) / (lambda - kappa);
      }
      residuals(Rf, Rh);
      ++count;
      // Never below the starting pressure, so a softening pc does not tighten the tolerances: pc_n
      // = 100 and pc = 80 give 100. The yield test uses its square because F is a stress squared.
      const double scale = std::fabs(pc) > pc_n ? std::fabs(pc) : pc_n;
      if (std::sqrt(dot(Re, Re)) <= tol_strain_residual && std::fabs(Rf) <= tol_yield * M2 * scale * scale &&
          std::fabs(Rh) <= tol_hardening * scale) {
        converged = true;
        break;
      }
      // Once a residual is infinite or NaN, further steps cannot bring it back, so the loop ends
      // as not converged.
      if (!std::isfinite(Rf) || !std::isfinite(Rh)) break;
    }
    if (!converged) {
      // Not committed: the failed point fails the iteration, and the step is reduced.
      std::printf("Cam Clay Material has not reached convergence in %d iterations.", count);
      std::fflush(stdout);
      throw_zk_m(ZKException, "ZKUtils_MFC", 303, "Cam Clay stress return converged");
    }
  }
  // The stress is returned for trial calls too; the state below changes for a committed one alone.
  s.resize(6);
  for (int i = 0; i < 6; ++i) s(i + 1) = sig[i];
  if (flag == UPDATE_STATE) {
    Vec n;
    // The gradient is taken at the final stress and pc, the same point at which the strain
    // residual was closed. After an elastic step dgam is zero and the plastic strain stays as it
    // was.
    gradient(sig, pc, M, n);
    // Kept so that tangent_stiff can recover the increment: 0.5 before the step and 0.6 after it
    // give 0.1.
    state.previous_multiplier = gam_n;
    for (int i = 0; i < 6; ++i) {
      state.sigma()(i + 1) = sig[i];
      state.eps()(i + 1) = eps[i];
      state.plastic_strain()(i + 1) = eps_p_n[i] + dgam * n[i];
    }
    ZKCamClayData& inv = state.invariants();
    inv.preconsolidation = pc;
    inv.plastic_multiplier = gam_n + dgam;
    inv.p = mean_stress(sig);
    inv.q = deviatoric_stress(sig);
  }
  // The result is the number of iterations, zero for an elastic step.
  return count;
}

void ZKModifiedCamClay3D::tangent_stiff(ZKMaterPoint& point, RM& K) {
  ZKModifiedCamClayState3D& state = soil_state(point);
  const double M2 = slope_M * slope_M;
  Vec sig;
  for (int i = 0; i < 6; ++i) sig[i] = state.sigma()(i + 1);
  const double pc = state.invariants().preconsolidation;
  const double dgam = state.invariants().plastic_multiplier - state.previous_multiplier;
  const double p = mean_stress(sig);
  Mat C, P2, A, Ai;
  to_array(get_elast_compl(), C);
  to_array(yield_matrix, P2);
  // From here on the same derivatives and elimination as in calculate_response, now at the
  // committed stress and pressure; a change to the linearization there has to be made here too.
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) A[i][j] = C[i][j] + dgam * P2[i][j];
  if (!invert6(A, Ai)) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "invert(A)");
  Vec n, b = {dgam * M2 / 3.0, dgam * M2 / 3.0, dgam * M2 / 3.0, 0.0, 0.0, 0.0};
  gradient(sig, pc, slope_M, n);
  const double F_pc = -M2 * p, d = -theta0 * pc * (2.0 * p - pc) * M2 / 3.0;
  const double g = 1.0 - (2.0 / 3.0) * theta0 * dgam * M2 * (p - pc);
  Vec n2, Ai_n2, Ai_n;
  // With dgam nonzero b is nonzero, so n2 differs from n and the resulting matrix is in general
  // not symmetric.
  for (int i = 0; i < 6; ++i) n2[i] = n[i] - d / g * b[i];
  times(Ai, n2, Ai_n2);
  times(Ai, n, Ai_n);
  const double denominator = dot(n, Ai_n2) + F_pc * d / g;
  RM Dep;
  Dep.resize(6, 6);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) Dep(i + 1, j + 1) = Ai[i][j] - Ai_n2[i] * Ai_n[j] / denominator;
  // An unsized K receives the full matrix; another size selects the idealisation to reduce to.
  if (K.rows() == 6 || K.rows() == 0) {
    K = Dep;
    return;
  }
  reduce_stiffness_for(Dep, K, ideal_type_for(K.rows(), point));
}

void ZKModifiedCamClay3D::register_output_data(const CString&) const {
  elastic::register_output_data(CString());
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  ZKOutputRegister& output = model->output_register;
  auto ensure = [&](const char* name, int flag, int format) {
    // Looks the attribute up before registering it, so repeated calls do not add it twice; the
    // second lookup gives the position it was stored at.
    int id = output.find_data_attr(name, "ELEMENT_IPS", -1, 0);
    if (id >= 1) return id;
    id = -1;
    output.register_data(new ZKElemIntPointDataAttr(name, static_cast<ZKDataAttr::Identification>(0),
                                                    static_cast<ZKDataAttr::PostProcessingFlag>(flag), 1, format),
                         id, nullptr, nullptr, 1);
    return output.find_data_attr(name, "ELEMENT_IPS", -1, 0);
  };
  const int plastic = ensure("PLASTIC_STRAIN", 1, 3);
  const int performance = ensure("PERFORMANCE_INDEX", 2, 1);
  for (int k : {plastic, plastic + 1, plastic + 5, plastic + 4, performance, performance + 1}) {
    // Attributes are numbered from 1 to GetSize(), and the offsets added above can lead outside
    // that range.
    if (k < 1 || k > output.GetSize()) continue;
    if (ZKDataAttr* attribute = output.data_attr(k)) {
      attribute->iterator_fix_flag = 2;
      attribute->iterator_fix_mode = 2;
    }
  }
}
