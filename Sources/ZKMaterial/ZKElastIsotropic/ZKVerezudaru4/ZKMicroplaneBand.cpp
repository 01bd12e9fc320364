// What M4 and M7 share: the point state, the band parameters, the crack-band driver of a
// six-component increment, the crack attributes, the tangent and the result attributes.
#include <cmath>
#include <cstdio>
#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKCrackOutputs.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"
#include "ZKMaterial/ZKElastIsotropic/ZKMaterDriver.h"
#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKVerezudaru4.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"

// Computes the response of a microplane law whose strain is concentrated in a band inside the
// element. The driver turns the strain increment into the principal frame, splits it between the
// band and the unloading material beside it, and iterates until both carry the same stress; the
// law passed in supplies the band's stress. On commit it stores both strains, the nonlinear
// strain, the crack attributes and the worst residual in the point's state, and the tangent later
// uses the stored stress and band strain. Scratch objects are held per thread, so nested users
// must keep to different slots.
ZK_IMPLEMENT_OBJECT(ZKMicroplaneStresses, RCVD, 1)
ZK_IMPLEMENT_OBJECT(ZKVerezudaru4State, (ZKElastState<Sig3D, EEps3D>), 2)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKVerezudaru4State", ZKVerezudaru4State)

namespace {

// Used both as a lower bound for divisors and as a relative bound between two norms, so that a
// quotient is formed only when the divisor is not negligible.
constexpr double kRel = 2.220446049250313e-13;
typedef double V6[6];
typedef double M6[6][6];

// The items come from a non-throwing new, so the null test here serves all of them. The returned
// position is what the state keeps to find the item again.
template <class T>
int add_item(ZKMaterState& state, T* item, const char* label) {
  if (item == nullptr) throw_zk_m(ZKAllocExc, "ZKUtils_MFC", 401);
  item->zero();
  return state.add_state_data(item, label);
}

// The result is written while x is still being read, so x and y must be different arrays. This
// holds for the overload below too.
void times(const RM& A, const double* x, double* y) {
  for (int i = 0; i < 6; ++i) {
    double s = 0.0;
    for (int j = 0; j < 6; ++j) s += A(i + 1, j + 1) * x[j];
    y[i] = s;
  }
}
void times(const M6& A, const double* x, double* y) {
  for (int i = 0; i < 6; ++i) {
    double s = 0.0;
    for (int j = 0; j < 6; ++j) s += A[i][j] * x[j];
    y[i] = s;
  }
}
double norm(const double* x) {
  double s = 0.0;
  for (int i = 0; i < 6; ++i) s += x[i] * x[i];
  return std::sqrt(s);
}

// Strain transformation of the frame F (rows: the axes of the target frame) and the
// matching stress transformation (shear rows halved, shear columns doubled).
void transformations(const RM& F, RM& work, M6& strain, M6& stress) {
  work.resize(6, 6);
  EEps3D::build_transformation(F, work);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      strain[i][j] = work(i + 1, j + 1);
      // Shear strains count double in the strain vector but shear stresses do not, hence the
      // factors: entry (3, 0) is halved, entry (0, 3) doubled, and entries within the normal or
      // within the shear block stay equal.
      stress[i][j] = strain[i][j] * (i >= 3 && j < 3 ? 0.5 : i < 3 && j >= 3 ? 2.0 : 1.0);
    }
}

// Crack test, directions, openings and tractions in the principal frame.
void crack_attribs(const double* eps_nl, const double* reference, const M6& T, const double R[3][3],
                   const double* sig_p, const double* L, ZKCrackAttr& attr) {
  V6 e, d;
  times(T, eps_nl, e);
  times(T, reference, d);
  int n = 0;
  for (int i = 0; i < 3; ++i)
    if (e[i] > 1e-7 && e[i] > 0.2 * std::fabs(d[i])) n = i + 1;
  // The count only grows here. Cracks found earlier remain after they close, and their data is
  // refreshed below from the current frame.
  if (n > attr.get_number_of_cracks()) attr.set_number_of_cracks(n);
  // Tensor components of the principal stress: 11 22 33 12 23 31.
  const double t[3][3] = {
      {sig_p[0], sig_p[3], sig_p[5]}, {sig_p[3], sig_p[1], sig_p[4]}, {sig_p[5], sig_p[4], sig_p[2]}};
  for (int i = 1; i <= attr.get_number_of_cracks() && i <= 3; ++i) {
    for (int k = 1; k <= 3; ++k) attr.crack_normal(i, k) = R[i - 1][k - 1];
    attr.crack_size(i) = 0.5 * L[i - 1];
    // The opening is the nonlinear strain times the direction's length: 3e-4 over 0.1 gives 3e-5.
    // A negative strain gives an opening of zero.
    attr.crack_cod(i) = std::max(e[i - 1] * L[i - 1], 0.0);
    // The shear traction is the length of the two off-diagonal stresses acting on the crack plane;
    // components 3 and 4 give 5.
    double shear = 0.0;
    for (int k = 0; k < 3; ++k)
      if (k != i - 1) shear += t[k][i - 1] * t[k][i - 1];
    attr.crack_sigma_n(i) = t[i - 1][i - 1];
    attr.crack_sigma_t(i) = std::sqrt(shear);
    attr.crack_L_t(i) = L[i - 1];
  }
}

// Lists the pair of normal directions behind each shear component, in the order in which strain
// and stress vectors keep their shear terms. The driver uses it to combine the lengths of both
// directions.
const int kShearPairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};  // 12, 23, 31

}  // namespace

// Copies the matrix classes into plain arrays and passes them to the shared crack test. The
// directions arrive as columns of D but are needed as rows, so they are transposed on the way.
void ZKVerezudaru4::calculate_crack_attribs(const EEps3D& eps_nl, const EEps3D& eps_el, const RM& T, const RM& D,
                                            const Sig3D& sig_p, const RCV& L, ZKCrackAttr& attr) const {
  V6 e, r, s;
  M6 t;
  double R[3][3], l[3];
  for (int i = 0; i < 6; ++i) {
    e[i] = eps_nl(i + 1), r[i] = eps_el(i + 1), s[i] = sig_p(i + 1);
    for (int j = 0; j < 6; ++j) t[i][j] = T(i + 1, j + 1);
  }
  for (int i = 0; i < 3; ++i) {
    l[i] = L(i + 1);
    for (int k = 0; k < 3; ++k) R[i][k] = D(k + 1, i + 1);  // direction i: column i of D
  }
  crack_attribs(e, r, t, R, s, l, attr);
}

// ---- state ----

ZKVerezudaru4State::ZKVerezudaru4State() : base_state(0, 0) {
  history_pos = add_item(*this, new (std::nothrow) ZKMicroplaneStresses, "MICROPLANE_STRESSES");
  band_pos = add_item(*this, new (std::nothrow) EEps3D, "BAND_EPS");
  unloading_pos = add_item(*this, new (std::nothrow) EEps3D, "U_EPS");
  nonlinear_pos = add_item(*this, new (std::nothrow) EEps3D, "NONLINEAR_STRAIN");
  crack_pos = add_item(*this, new (std::nothrow) ZKCrackAttr(3), "CRACK_ATTRIBUTES");
  performance_pos = add_item(*this, new (std::nothrow) ZKPerformanceIndex, "PERFORMANCE_INDEX");
  rate_pos = add_item(*this, new (std::nothrow) RCVD(2), "STRAIN_RATE");
}

void ZKVerezudaru4State::Serialize(CArchive& ar) {
  base_state::Serialize(ar);
  int32_t* positions[] = {&history_pos, &band_pos, &unloading_pos, &nonlinear_pos, &crack_pos, &performance_pos,
                          &rate_pos};
  if (ar.IsStoring()) {
    for (int32_t* p : positions) ar << *p;
    return;
  }
  const int version = ZKObject::get_archive_version_id(GetThisClass());
  // Archives below version 2 hold six positions, so the seventh is not read and rate_pos keeps the
  // value from the constructor.
  for (int i = 0; i < (version >= 2 ? 7 : 6); ++i) ar >> *positions[i];
  // The first schema kept no strain rate: a zero one takes the place the constructor gave it.
  if (version < 2 && rate_pos == get_num_data() + 1) add_item(*this, new (std::nothrow) RCVD(2), "STRAIN_RATE");
}

CString ZKMicroplaneStresses::item_label(int item) const {
  if (item < 1 || item > rows()) return "Unknown";
  if (item == 1) return "Sig_V";
  // After the volumetric item the labels run in threes, one triple per plane. Item 5 gives j = 3
  // and k = 2, which is the first of the second triple: Sig_N(2).
  const int j = item - 2, k = j / 3 + 1;
  const char* const formats[] = {"Sig_N(%i)", "Sig_L(%i)", "Sig_M(%i)"};
  char text[32];
  std::snprintf(text, sizeof text, formats[j % 3], k);
  return text;
}

// The unit name comes from the model's stress unit; without a model there is nothing to ask and
// MPa is used.
CString ZKMicroplaneStresses::item_units(int) const {
  const ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[ZK_UNITS_STRESS].name : CString("MPa");
}

// A state of the same type takes the full assignment, including the item positions; for any other
// type only the base part is assigned and the positions here stay as they are.
ZKMaterState& ZKVerezudaru4State::operator=(const ZKMaterState& src) {
  if (const auto* s = dynamic_cast<const ZKVerezudaru4State*>(&src)) return *this = *s;
  return base_state::operator=(src);
}

ZKVerezudaru4State& ZKVerezudaru4State::operator=(const ZKVerezudaru4State& src) {
  base_state::operator=(src);
  history_pos = src.history_pos, band_pos = src.band_pos, unloading_pos = src.unloading_pos;
  nonlinear_pos = src.nonlinear_pos, crack_pos = src.crack_pos, performance_pos = src.performance_pos;
  rate_pos = src.rate_pos;
  return *this;
}

double& ZKVerezudaru4State::perf_index() { return static_cast<ZKPerformanceIndex*>(get_data(performance_pos))->value; }

// Callers use the returned reference without a test, since a point with another kind of state, or
// with none, ends in the exception.
ZKVerezudaru4State& zk_microplane_state(ZKMaterPoint& point) {
  auto* state = dynamic_cast<ZKVerezudaru4State*>(static_cast<ZKMaterState*>(point.state));
  if (state == nullptr) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0");
  return *state;
}

// The reduced idealisations through the elastic template's driver, on a copy of the
// state that is put back unless the step is committed.
void zk_microplane_reduced_response(ZKMicroplaneElastic& material, int copy_slot, const RCV& de, int flag,
                                    ZKMaterPoint& point, RCV& s) {
  ZKVerezudaru4State& state = zk_microplane_state(point);
  // The copy lives in a scratch slot of the current thread. The caller chooses the slot, and
  // nothing that runs inside the driver may use the same one, or the saved state would be lost.
  ZKVerezudaru4State& copy = zk_basic_scratch<ZKVerezudaru4State>(copy_slot, material.thread_index);
  copy = state;
  try {
    material.calculate_reduced_response(de, point, s);
  } catch (...) {
    state = copy;
    throw;
  }
  // Zero means commit. For any other flag the driver's changes to the point are undone and only
  // the stress in s remains.
  if (flag != 0) state = copy;
}

// ---- band parameters ----

int ZKMicroplaneBand::set(const CString& name, double value, const int* allowed_np, int allowed_count) {
  auto illegal = [&] { throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 503, zkreal_to_zkstring(value, 0, 6)); };
  auto is = [&](const char* keyword) { return name.CompareNoCase(keyword) == 0; };
  if (is("NP")) {
    // The plane count stays as constructed; a count without a table is refused.
    bool known = false;
    for (int i = 0; i < allowed_count; ++i) known = known || value == allowed_np[i];
    if (!known) illegal();
    return 1;
  }
  if (is("BAND") || is("BAND_TENSION") || is("BAND_COMPRESSION")) {
    // Written as a negated comparison so that NaN is refused along with zero and negative widths,
    // since the driver divides by the width.
    if (!(value > 0.0)) illegal();
    // Each test excludes the other keyword, so plain BAND sets both widths while the two longer
    // names set one each.
    if (!is("BAND_COMPRESSION")) band_tension = value;
    if (!is("BAND_TENSION")) band_compression = value;
    return 1;
  }
  if (is("RADIAL_CRACKS") || is("Z_CRACKS")) {
    // The upper limit keeps the conversion to a 32-bit integer in range. Fractions are cut off, so
    // 2.7 is stored as 2.
    if (!(value >= 1.0) || value > 2147483647.0) illegal();
    radial_cracks = static_cast<int32_t>(value);
    return 1;
  }
  if (is("RATE")) {
    rate = static_cast<int>(value) == 1 ? 1 : 0;
    return 1;
  }
  if (is("FC") || is("RC") || is("F_C") || is("R_C")) {
    // The sign is dropped, so a strength entered as -30 or as 30 gives the same result.
    fc = std::fabs(value);
    return 1;
  }
  return 0;
}

int ZKMicroplaneBand::get(const CString& name, double& value) const {
  auto is = [&](const char* keyword) { return name.CompareNoCase(keyword) == 0; };
  if (is("NP")) return 1;
  if (is("BAND") || is("BAND_TENSION"))
    value = band_tension;
  else if (is("BAND_COMPRESSION"))
    value = band_compression;
  else if (is("RADIAL_CRACKS") || is("Z_CRACKS"))
    value = radial_cracks;
  else if (is("RATE"))
    value = rate;
  else if (is("FC") || is("RC") || is("F_C") || is("R_C"))
    value = fc;
  else
    return 0;
  return 1;
}

// Archived values bypass set, so its limits are tested again here, before the driver can divide by
// a width or by the number of radial cracks.
void ZKMicroplaneBand::check_restored(const int* allowed_np, int allowed_count) const {
  // The plane count sizes the kernels' fixed tables; a band of no width divides by zero.
  bool known = false;
  for (int i = 0; i < allowed_count; ++i) known = known || np == allowed_np[i];
  if (!known) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "NP of a plane table");
  if (!(band_tension > 0.0) || !(band_compression > 0.0))
    throw_zk_m(ZKException, "ZKUtils_MFC", 303, "band_tension > 0 && band_compression > 0");
  if (radial_cracks < 1) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "radial_cracks >= 1");
}

// ---- crack-band driver ----

double zk_microplane_band_response(ZKMicroplaneElastic& material, const ZKMicroplaneBand& band, double fill,
                                   bool crack_from_elastic, ZKMicroplaneLaw& law, const RCV& de, int flag,
                                   ZKMaterPoint& point, RCV& s, int scratch_slot) {
  // Everything up to the commit works on local arrays and scratch objects. The state is only read
  // until then, so a trial step or an exception in the iteration leaves these strains and stresses
  // as they were.
  ZKVerezudaru4State& state = zk_microplane_state(point);
  const int thread = material.thread_index;
  RM& vectors = *ZKTLSGlobalObjectPtr<RM>::get(scratch_slot, thread);
  RCV& values = *ZKTLSGlobalObjectPtr<RCV>::get(scratch_slot + 1, thread);
  EEps3D& trial = *ZKTLSGlobalObjectPtr<EEps3D>::get(scratch_slot + 2, thread);
  RM& work = *ZKTLSGlobalObjectPtr<RM>::get(scratch_slot + 3, thread);
  RCV& direction = *ZKTLSGlobalObjectPtr<RCV>::get(scratch_slot + 4, thread);
  RM& frame = *ZKTLSGlobalObjectPtr<RM>::get(scratch_slot + 5, thread);
  ZKFEModel* model = FE_Model_Ptr.get();
  const RM& D = material.get_elast_stiff();
  const RM& C = material.get_elast_compl();

  V6 eps, deps, eps_b, eps_u;
  for (int i = 0; i < 6; ++i) {
    eps[i] = state.eps()(i + 1);
    deps[i] = de(i + 1);
    eps_b[i] = state.eps_b()(i + 1);
    eps_u[i] = state.eps_u()(i + 1);
    trial(i + 1) = eps[i] + deps[i];
  }
  // Principal frame of the trial strain: row i of R is direction i, e1 >= e2 >= e3.
  vectors.resize(3, 3);
  values.resize(3);
  trial.princ_vectors_values(vectors, values, thread);
  double R[3][3], lambda[3];
  int order[3] = {0, 1, 2};
  for (int a = 0; a < 3; ++a) lambda[a] = values(a + 1);
  // Sorts the positions, not the values, so that vectors can follow. Principal values 0.1, 0.3,
  // 0.2 give the order 1, 2, 0 and thus 0.3, 0.2, 0.1.
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b)
      if (lambda[order[b]] > lambda[order[a]]) std::swap(order[a], order[b]);
  for (int a = 0; a < 3; ++a)
    for (int k = 0; k < 3; ++k) R[a][k] = vectors(k + 1, order[a] + 1);
  const double l0[3] = {lambda[order[0]], lambda[order[1]], lambda[order[2]]};
  // Right-handed: the third row is the cross product of the first two.
  R[2][0] = R[0][1] * R[1][2] - R[0][2] * R[1][1];
  R[2][1] = R[0][2] * R[1][0] - R[0][0] * R[1][2];
  R[2][2] = R[0][0] * R[1][1] - R[0][1] * R[1][0];

  const bool out_of_plane =
      material.get_material_ideal_type() <= 3 || (model != nullptr && model->get_space_type() == 4);
  double L[3], h[3];
  direction.resize(3);
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) direction(k + 1) = R[i][k];
    // The element's length is measured along each principal direction, so L can differ between the
    // three and changes when the frame turns.
    L[i] = point.size(direction, band.given_size, band.min_size);
    if (l0[i] < 0.0) {
      h[i] = band.band_compression;
      // A compressed direction gets at least half the length of the first one. With L[0] = 0.2 a
      // length of 0.05 is raised to 0.1. By then L[0] may already have been divided by the radial
      // cracks.
      if (L[i] < 0.5 * L[0]) L[i] = 0.5 * L[0];
    } else {
      h[i] = band.band_tension;
    }
    // Applies to a direction that lies within 45 degrees of the third axis. Its length is shared
    // among the radial cracks: 0.8 with 4 cracks becomes 0.2.
    if (out_of_plane && std::fabs(R[i][2]) > std::sqrt(R[i][0] * R[i][0] + R[i][1] * R[i][1]))
      L[i] /= band.radial_cracks;
    // Comes last because it depends on the final length. With fill = 0.9, a band of 0.04 in a
    // length of 0.03 is cut to 0.027, which leaves a remainder outside the band.
    if (h[i] >= fill * L[i]) h[i] = fill * L[i];
  }
  frame.resize(3, 3);
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) frame(a, b) = R[a - 1][b - 1];
  M6 T_in, S_in, T_out, S_out;
  transformations(frame, work, T_in, S_in);
  // The transposed rotation leads back from the principal frame, so T_out undoes T_in.
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) frame(a, b) = R[b - 1][a - 1];
  transformations(frame, work, T_out, S_out);

  V6 eu_p, d_p, du, db, db_g, su, sb, sb_p, r, corr;
  times(T_in, eps_u, eu_p);
  times(T_in, deps, d_p);
  // The start is a uniform strain in band and surroundings, which already satisfies the split of
  // the total increment used below.
  for (int i = 0; i < 6; ++i) du[i] = db[i] = d_p[i];
  double rho = 0.0;
  // At most twenty passes. The unloading part answers elastically through D and the band through
  // the law; their stress difference is turned into a strain correction for the unloading part,
  // and the band receives what is left of the total. If the limit is reached, the last stress
  // stands and its residual is noted in the state.
  for (int pass = 0; pass < 20; ++pass) {
    V6 total;
    for (int i = 0; i < 6; ++i) total[i] = eu_p[i] + du[i];
    // D is applied in the principal frame without being rotated, which relies on it being
    // isotropic.
    times(D, total, su);
    times(T_out, db, db_g);
    // The law gets the whole band increment from the committed strain on every pass, not the
    // change since the previous pass.
    law.entry(eps_b, db_g, sb);
    times(S_in, sb, sb_p);
    for (int i = 0; i < 6; ++i) r[i] = sb_p[i] - su[i];
    times(C, r, corr);
    // The correction is scaled by the band's share of the length, because a small change of the
    // unloading strain is magnified by about L / h in a thin band.
    for (int i = 0; i < 3; ++i) corr[i] *= h[i] / L[i];
    for (int k = 0; k < 3; ++k) {
      const int i = kShearPairs[k][0], j = kShearPairs[k][1];
      // The shear factor is the mean of the two directions' ratios h / L: ratios of 0.2 and 0.4
      // give 0.3.
      corr[3 + k] *= (L[i] * h[j] + L[j] * h[i]) / (2.0 * L[i] * L[j]);
    }
    for (int i = 0; i < 6; ++i) du[i] += corr[i];
    // Solves L d = (L - h) du + h db for the band strain. With L = 0.1, h = 0.03, d = 1e-3 and du
    // = 2e-4 this gives (1e-4 - 1.4e-5) / 0.03, about 2.87e-3. Total length change is thus kept on
    // every pass.
    for (int i = 0; i < 3; ++i) db[i] = (L[i] * d_p[i] - (L[i] - h[i]) * du[i]) / h[i];
    for (int k = 0; k < 3; ++k) {
      const int i = kShearPairs[k][0], j = kShearPairs[k][1];
      const double LL = 2.0 * L[i] * L[j], shared = L[i] * h[j] + L[j] * h[i];
      db[3 + k] = (LL * d_p[3 + k] - (LL - shared) * du[3 + k]) / shared;
    }
    const double nr = norm(r), ns = norm(sb_p);
    // Relative to the band stress where that is not negligible, otherwise the bare norm. NaN ends
    // the loop at once, since further passes could not recover from it.
    rho = ns > kRel * nr ? nr / ns : nr;
    if (rho < 0.01 || std::isnan(rho)) break;
  }
  // A residual that is no number leaves no stress to keep: the point fails unchanged.
  if (std::isnan(rho)) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "!std::isnan(rho)");
  s.resize(6);
  for (int i = 0; i < 6; ++i) s(i + 1) = sb[i];
  // Trial steps end here with the stress alone; what follows is written only on commit.
  if (flag != 0) return 0.0;

  law.store(state.microplane_state());
  V6 du_g, eps_el, eps_nl;
  times(T_out, du, du_g);
  for (int i = 0; i < 6; ++i) {
    state.eps()(i + 1) = eps[i] + deps[i];
    state.sigma()(i + 1) = sb[i];
    // db_g still holds the increment the law was last called with, so the stored band strain
    // belongs to the stored stress even though db has been updated since.
    state.eps_b()(i + 1) = eps_b[i] + db_g[i];
    state.eps_u()(i + 1) = eps_u[i] + du_g[i];
  }
  times(C, sb, eps_el);
  for (int i = 0; i < 6; ++i) {
    // The nonlinear strain is the total strain less the elastic strain that the final stress would
    // cause in the intact material.
    eps_nl[i] = eps[i] + deps[i] - eps_el[i];
    state.eps_nl()(i + 1) = eps_nl[i];
  }
  double Rc[3][3];  // crack normals: the principal directions
  for (int a = 0; a < 3; ++a)
    for (int k = 0; k < 3; ++k) Rc[a][k] = R[a][k];
  // The member function is called so that the material's own crack test applies. A material of
  // another type falls through to the shared test, where the flag decides whether the reference is
  // the elastic strain or the unloading increment.
  if (const auto* m4 = crack_from_elastic ? dynamic_cast<const ZKVerezudaru4*>(&material) : nullptr) {
    // M4 keeps its own crack test; its arguments in the thread's scratch objects.
    EEps3D& a = *ZKTLSGlobalObjectPtr<EEps3D>::get(301, thread);
    EEps3D& b = *ZKTLSGlobalObjectPtr<EEps3D>::get(302, thread);
    RM& Tm = *ZKTLSGlobalObjectPtr<RM>::get(303, thread);
    RM& Dm = *ZKTLSGlobalObjectPtr<RM>::get(304, thread);
    Sig3D sp;
    RCV sizes(3);
    Tm.resize(6, 6);
    Dm.resize(3, 3);
    for (int i = 0; i < 6; ++i) {
      a(i + 1) = eps_nl[i], b(i + 1) = eps_el[i], sp(i + 1) = sb_p[i];
      for (int j = 0; j < 6; ++j) Tm(i + 1, j + 1) = T_in[i][j];
    }
    for (int i = 0; i < 3; ++i) {
      sizes(i + 1) = L[i];
      for (int k = 0; k < 3; ++k) Dm(k + 1, i + 1) = Rc[i][k];
    }
    m4->calculate_crack_attribs(a, b, Tm, Dm, sp, sizes, state.crack_attr());
  } else {
    crack_attribs(eps_nl, crack_from_elastic ? eps_el : du_g, T_in, Rc, sb_p, L, state.crack_attr());
  }
  if (band.rate == 1) {
    const double* d = db_g;
    const double shear = d[3] * d[3] + d[4] * d[4] + d[5] * d[5];
    const double a1 = 0.5 * (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) + shear;
    const double a2 =
        ((d[0] - d[2]) * (d[0] - d[2]) + (d[0] - d[1]) * (d[0] - d[1]) + (d[1] - d[2]) * (d[1] - d[2])) / 6.0 + shear;
    const double dt = (model != nullptr ? model->time_increment : 0.0) * 86400.0;
    RCVD& rates = state.strain_rate();
    rates.resize(2);
    // A time increment that is zero or negligible, as when there is no model, gives a rate of zero
    // instead of a division by it.
    rates(1) = dt > kRel ? std::sqrt(a1) / dt : 0.0;
    rates(2) = dt > kRel ? std::sqrt(a2) / dt : 0.0;
  }
  // The index keeps the largest residual seen in committed steps, so a later step that converges
  // well does not hide an earlier poor one.
  if (rho > state.perf_index()) state.perf_index() = rho;
  return 0.0;
}

// ---- tangent and output ----

bool zk_microplane_band_tangent(ZKMicroplaneElastic& material, ZKMaterPoint& point, RM& K) {
  ZKVerezudaru4State& state = zk_microplane_state(point);
  double d = 0.0;
  for (int i = 1; i <= 6; ++i) d += state.sigma()(i) * state.eps_b()(i);
  // Without positive work in the band, as in a fresh state, there is nothing to divide by. NaN
  // fails the test as well, and the caller then falls back to the elastic base.
  if (!(d >= kRel)) return false;
  const RM& E = material.get_elast_stiff();
  K.resize(6, 6);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) K(i, j) = std::max(state.sigma()(i) * state.sigma()(j) / d, 0.5 * E(i, j));
  return true;
}

// A null result means K is finished. Otherwise the returned matrix is the full tangent, which the
// caller still has to reduce to K's size; it lives in this thread's scratch slot and is
// overwritten by the next use of that slot.
const RM* zk_microplane_tangent(ZKMicroplaneElastic& material, int slot, ZKMaterPoint& point, RM& K) {
  RM& full = *ZKTLSGlobalObjectPtr<RM>::get(slot, material.thread_index);
  if (!zk_microplane_band_tangent(material, point, full)) {
    material.ZKMicroplaneElastic::tangent_stiff(point, K);
    return nullptr;
  }
  if (K.rows() != 6 && K.rows() != 0) return &full;
  K = full;
  return nullptr;
}

void zk_microplane_register_output(const CString& suffix, bool crack_widths) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  ZKOutputRegister& output = model->output_register;
  // Registered only when the register holds no attribute of that name at that location;
  // the answer is the attribute's register index. An attribute class that carries a fixed
  // name of its own is found under that name on later calls.
  auto ensure = [&](const CString& name, const char* location, auto make) {
    int id = output.find_data_attr(name, location, -1, 0);
    if (id >= 1) return id;
    ZKDataAttr* attribute = make(name);
    const CString own = attribute->label();
    // Some attributes ignore the requested name and carry their own, so the first lookup misses
    // them. The second lookup uses that name; if it succeeds, the new object was never registered
    // and is deleted here.
    if (own != name && (id = output.find_data_attr(own, location, -1, 0)) >= 1) {
      delete attribute;
      return id;
    }
    id = -1;
    output.register_data(attribute, id, nullptr, nullptr, 1);
    return output.find_data_attr(own, location, -1, 0);
  };
  auto ip_item = [](int identification, int flag, int a, int b) {
    // The numbers are captured by value, because this inner function outlives the call that made
    // it.
    return [=](const CString& name) -> ZKDataAttr* {
      return new ZKElemIntPointDataAttr(name, static_cast<ZKDataAttr::Identification>(identification),
                                        static_cast<ZKDataAttr::PostProcessingFlag>(flag), a, b);
    };
  };
  const int nonlinear = ensure(CString("NONLINEAR_STRAIN") + suffix, "ELEMENT_IPS", ip_item(6, 1, 1, 3));
  if (crack_widths) {
    ensure(CString("CRACK_WIDTH") + suffix, "ELEMENT_IPS",
           [](const CString&) -> ZKDataAttr* { return new ZKData_ElemIntPoint_CRACK_COD; });
    ensure(CString("CRACK_WIDTH") + suffix, "ELEMENT_NODES",
           [](const CString&) -> ZKDataAttr* { return new ZKData_ElemNodes_CRACK_COD; });
  }
  ensure(CString("CRACK_ATTRIBUTES") + suffix, "ELEMENT_IPS", [](const CString& name) -> ZKDataAttr* {
    return new ZKData_ElemIntPoint_CRACK_ATTR(name, static_cast<ZKDataAttr::Identification>(3),
                                              static_cast<ZKDataAttr::PostProcessingFlag>(1), 0, 1);
  });
  if (model->get_dimension() == 3)
    ensure(CString("ELEMENT_CRACK_VOLUME"), "ELEMENT_NODES",
           [](const CString&) -> ZKDataAttr* { return new ZKData_ELEMENT_CRACK_VOLUME; });
  // Capturing the suffix by reference is enough, as ensure calls the function before it returns.
  ensure(CString("CRACK_ATTRIBUTES") + suffix, "ELEMENTS", [&suffix](const CString&) -> ZKDataAttr* {
    return new ZKData_ELEMENT_CRACK_ATTR(static_cast<const char*>(suffix));
  });
  const int performance = ensure(CString("PERFORMANCE_INDEX") + suffix, "ELEMENT_IPS", ip_item(0, 2, 1, 1));
  for (int k : {nonlinear, nonlinear + 1, nonlinear + 4, nonlinear + 5, performance, performance + 1}) {
    // A failed lookup or an offset beyond the end of the register is skipped, so only existing
    // entries are adjusted.
    if (k < 1 || k > output.GetSize()) continue;
    if (ZKDataAttr* attribute = output.data_attr(k)) {
      attribute->iterator_fix_flag = 2;
      attribute->iterator_fix_mode = 2;
    }
  }
}
