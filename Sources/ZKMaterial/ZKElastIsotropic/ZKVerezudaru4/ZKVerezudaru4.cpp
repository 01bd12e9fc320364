// The microplane M4 material: parameters, instance count of the kernel, state and the
// response through the M4 kernel in the crack band.
#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKVerezudaru4.h"

#include <cmath>
#include <mutex>
#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKMaterDriver.h"
#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/Mp4Kernel.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"

// Holds the parameters of the microplane material and drives the shared M4 kernel with them.
// Constructors and the destructor keep a locked instance count: the first instance initialises the
// kernel and the last one frees it. For a response, the state's history vector is checked against
// the plane count, the kernel is loaded with the parameters and history, and the band helper then
// works through a small law object that forwards to the kernel. Strain increments without six rows
// go through a reduction helper first. The history length depends on the number of planes, so a
// state fits only materials with the same plane count.
ZK_IMPLEMENT_OBJECT(ZKVerezudaru4, (ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6>), 5)

int ZKVerezudaru4::count = 0;

namespace {

// The accepted values of NP; the 4 passed along with this table is its length and must follow any
// change to it.
const int kPlaneCounts[] = {21, 28, 37, 61};
// The C1 to C21 given to materials restored from archives older than version 4, which do not
// contain them.
const double kDefaultC[21] = {0.62,   2.76, 4.0, 70.0, 2.5,  1.3,  50.0, 8.0, 1.3,  0.73, 0.2,
                              7000.0, 0.23, 0.8, 1.0,  0.02, 0.01, 1.0,  0.4, 0.14, 0.99};

// A static local is created on first use, so a material constructed during the start-up of another
// source file still finds a working mutex.
std::mutex& instances() {
  static std::mutex m;
  return m;
}

// Without a model, or with a thread number below 2, the kernel is told to use one thread.
int model_threads() {
  const ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr && model->num_threads > 1 ? model->num_threads : 1;
}

void count_in(int np) {
  std::lock_guard<std::mutex> lock(instances());
  // The test sees the value before the increment, so only the step from 0 to 1 initialises the
  // kernel. It happens under the lock, so a second thread cannot count itself in and go on before
  // the initialisation has finished.
  if (ZKVerezudaru4::count++ == 0) mp4_kernel_init(np, model_threads());
}

// The kernel driven for one point: loaded once, entered once per band pass.
struct M4Law : ZKMicroplaneLaw {
  void entry(const double* eps0, const double* deps, double* sig) override {
    int flag = 0;
    mp4_kernel_entry(flag, eps0, deps, sig);
  }
  // RCVD counts from 1, so this is the address of the first entry; the kernel gets no length,
  // which is why the history must have its full size beforehand.
  void store(RCVD& history) override { mp4_kernel_store(&history(1)); }
};

}  // namespace

ZKVerezudaru4::ZKVerezudaru4() : ZKMicroplaneElastic(0) {
  const ZKFEModel* model = FE_Model_Ptr.get();
  // Without a model the unit id falls back to 0, and the defaults are scaled by the factors of
  // that id.
  const auto unit = [&](int kind) { return model != nullptr ? model->units[kind].id : 0; };
  E = 2.1e11 * ZKFEModel::STRESS_UNITS_FACTOR[unit(ZK_UNITS_STRESS)];
  rho = 7850.0 * ZKFEModel::MASS_UNITS_FACTOR[unit(ZK_UNITS_MASS)] /
        ZKFEModel::LENGTH_UNITS_FACTOR[unit(ZK_UNITS_LENGTH)];
  mu = 0.3;
  band.fc = 3e7 * ZKFEModel::STRESS_UNITS_FACTOR[unit(ZK_UNITS_STRESS)];
  band.band_tension = 0.02 * ZKFEModel::LENGTH_UNITS_FACTOR[unit(ZK_UNITS_LENGTH)];
  band.band_compression = 0.04 * ZKFEModel::LENGTH_UNITS_FACTOR[unit(ZK_UNITS_LENGTH)];
  properties |= 8;
  calculate_elast_stiff();
  calculate_elast_compl();
  count_in(band.np);
}

ZKVerezudaru4::ZKVerezudaru4(const double& e, const double& nu, const double& density, const double& expansion,
                             int np, const double& k1, const double& k2, const double& k3, const double& k4,
                             const double& fc, const double& band_t, const double& band_c, int rate)
    : ZKMicroplaneElastic(e, nu, density, expansion), k1(k1), k2(k2), k3(k3), k4(k4) {
  band.np = np;
  // Only the magnitude is kept, so a strength given as a negative compressive value works too: -30
  // is stored as 30.
  band.fc = std::fabs(fc);
  band.band_tension = band_t;
  band.band_compression = band_c;
  band.rate = rate;
  // Refused before the instance counts: the kernel has tables for four plane counts only.
  band.check_restored(kPlaneCounts, 4);
  // A constructor that throws never runs its own destructor, so an instance refused by the check
  // above must not have been counted yet.
  count_in(band.np);
  calculate_elast_stiff();
  calculate_elast_compl();
}

ZKVerezudaru4::ZKVerezudaru4(const ZKVerezudaru4& src) : ZKMicroplaneElastic(src) {
  *this = src;
  // A copy is an instance of its own and its destructor will count down, so it has to be counted
  // in here. The assignment comes first because it supplies band.np.
  count_in(band.np);
}

ZKVerezudaru4::~ZKVerezudaru4() {
  std::lock_guard<std::mutex> lock(instances());
  // The kernel is freed on the step from 1 to 0, under the same lock as the initialisation, so a
  // material created at that moment waits and then initialises it afresh.
  if (count > 0 && --count == 0) mp4_kernel_free();
  if (count < 0) count = 0;
}

// The instance count stays as it is, since the target was already counted when it was constructed.
ZKVerezudaru4& ZKVerezudaru4::operator=(const ZKVerezudaru4& src) {
  if (this == &src) return *this;
  ZKMicroplaneElastic::operator=(src);
  k1 = src.k1, k2 = src.k2, k3 = src.k3, k4 = src.k4;
  for (int i = 0; i < 21; ++i) c[i] = src.c[i];
  band = src.band;
  return *this;
}

void ZKVerezudaru4::Serialize(CArchive& ar) {
  ZKMicroplaneElastic::Serialize(ar);
  if (ar.IsStoring()) {
    // The order here is the archive format. The loading branch reads the same sequence, with each
    // later field behind its version test, so a new field needs a higher class version and a test
    // of its own.
    ar << band.np << k1 << k2 << k3 << k4 << band.band_tension << band.band_compression << band.radial_cracks
       << band.rate << band.fc << band.given_size << band.min_size;
    for (double v : c) ar << v;
    return;
  }
  // Older archives lack the later fields: they take their defaults.
  const int version = ZKObject::get_archive_version_id(GetThisClass());
  ar >> band.np >> k1 >> k2 >> k3 >> k4 >> band.band_tension >> band.band_compression >> band.radial_cracks;
  // Zeroed first because versions 1 and 2 contain neither size, and versions 3 and 4 contain only
  // given_size.
  band.given_size = band.min_size = 0.0;
  if (version >= 2) {
    ar >> band.rate >> band.fc;
    if (version >= 3) ar >> band.given_size;
    if (version >= 5) ar >> band.min_size;
  } else {
    const ZKFEModel* model = FE_Model_Ptr.get();
    band.rate = 0;
    band.fc = 3e7 * ZKFEModel::STRESS_UNITS_FACTOR[model != nullptr ? model->units[ZK_UNITS_STRESS].id : 0];
  }
  if (version >= 4)
    for (double& v : c) ar >> v;
  else
    for (int i = 0; i < 21; ++i) c[i] = kDefaultC[i];
  // Done after all fields are read, so the plane count and the other band values from the archive
  // are checked before the material is used.
  band.check_restored(kPlaneCounts, 4);
}

void ZKVerezudaru4::write() const {
  ZKMicroplaneElastic::write();
  zkout << " NP " << band.np << " K1 " << k1 << " K2 " << k2 << " K3 " << k3 << " K4 " << k4 << " BAND_TENSION "
        << band.band_tension << " BAND_COMPRESSION " << band.band_compression << "\n RATE " << band.rate << " FC "
        << band.fc;
}

// The base class sees the name first, but its result counts only if neither the band nor K1 to K4
// nor C1 to C21 match. Names are compared without regard to case, so "k2" sets the same value as
// "K2". The elastic matrices are not recalculated here; change_parameter does that.
int ZKVerezudaru4::set_parameter(const CString& name, double& value) {
  int result = ZKMicroplaneElastic::set_parameter(name, value);
  if (band.set(name, value, kPlaneCounts, 4)) return 1;
  double* ks[] = {&k1, &k2, &k3, &k4};
  for (int i = 0; i < 4; ++i)
    if (name.CompareNoCase(CString("K") + CString(std::to_string(i + 1).c_str())) == 0) {
      *ks[i] = value;
      return 1;
    }
  for (int i = 0; i < 21; ++i)
    if (name.CompareNoCase(CString("C") + CString(std::to_string(i + 1).c_str())) == 0) {
      c[i] = value;
      return 1;
    }
  return result;
}

// Unlike in set_parameter, the first match ends the search, beginning with the base class. An
// unknown name returns 0 and leaves value as these loops found it.
int ZKVerezudaru4::get_parameter(const CString& name, double& value) {
  if (ZKMicroplaneElastic::get_parameter(name, value)) return 1;
  if (band.get(name, value)) return 1;
  const double ks[] = {k1, k2, k3, k4};
  for (int i = 0; i < 4; ++i)
    if (name.CompareNoCase(CString("K") + CString(std::to_string(i + 1).c_str())) == 0) {
      value = ks[i];
      return 1;
    }
  for (int i = 0; i < 21; ++i)
    if (name.CompareNoCase(CString("C") + CString(std::to_string(i + 1).c_str())) == 0) {
      value = c[i];
      return 1;
    }
  return 0;
}

int ZKVerezudaru4::change_parameter(const CString& name, double& value) {
  const int result = set_parameter(name, value);
  // The matrices are rebuilt whatever the result, so they agree with the elastic constants after a
  // change.
  calculate_elast_stiff();
  calculate_elast_compl();
  return result;
}

// After the elastic items: NP, K1 ... K4 and the two band widths.
CString ZKVerezudaru4::item_label(int item) const {
  const int own = item - ZKMicroplaneElastic::number_of_items();
  if (own < 1) return ZKMicroplaneElastic::item_label(item);
  static const char* const labels[] = {"NP", "K1", "K2", "K3", "K4", "BAND_T", "BAND_C"};
  return own <= 7 ? CString(labels[own - 1]) : CString("UNKNOWN");
}

int ZKVerezudaru4::item_type(int item) const {
  const int own = item - ZKMicroplaneElastic::number_of_items();
  if (own < 1) return ZKMicroplaneElastic::item_type(item);
  // Code 3 goes with the integer NP and code 5 with the doubles; 0 marks a number beyond the last
  // item.
  return own == 1 ? 3 : own <= 7 ? 5 : 0;
}

CString ZKVerezudaru4::item_units(int item) const {
  const int own = item - ZKMicroplaneElastic::number_of_items();
  if (own < 1) return ZKMicroplaneElastic::item_units(item);
  if (own > 7) return "";
  // Own items 1 to 5, NP and K1 to K4, have no unit; what remains are the two band widths, shown
  // in the length unit of the model.
  if (own <= 5) return "None";
  const ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[ZK_UNITS_LENGTH].name : CString();
}

void* ZKVerezudaru4::item_ptr(int item) const {
  const int own = item - ZKMicroplaneElastic::number_of_items();
  if (own < 1) return ZKMicroplaneElastic::item_ptr(item);
  auto* self = const_cast<ZKVerezudaru4*>(this);
  double* ks[] = {&self->k1, &self->k2, &self->k3, &self->k4};
  // NP must be handled before the table, because own - 2 would give an index of -1 for it. Own
  // item 2 gives ks[0], K1.
  if (own == 1) return &self->band.np;
  if (own <= 5) return ks[own - 2];
  if (own == 6) return &self->band.band_tension;
  if (own == 7) return &self->band.band_compression;
  return nullptr;
}

ZKMaterState* ZKVerezudaru4::create_state() const {
  auto* state = new (std::nothrow) ZKVerezudaru4State;
  // With the nothrow form a failed allocation gives null, and the caller then has to catch a
  // string literal, not a library exception.
  if (state == nullptr) throw "Allocation failure";
  reset_state(*state);
  return state;
}

void ZKVerezudaru4::reset_state(ZKMaterState& s) const {
  // A state of another class lacks the vectors used below, so it is refused before anything is
  // changed.
  auto* state = dynamic_cast<ZKVerezudaru4State*>(&s);
  if (state == nullptr) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0");
  state->sigma().zero();
  state->eps().zero();
  RCVD& history = state->microplane_state();
  // Three entries for each plane and one more: 21 planes give 64 entries, 61 planes give 184. The
  // zeroing follows the resize so that added entries are cleared too.
  history.resize(3 * band.np + 1);
  history.zero();
  state->eps_b().zero();
  state->eps_u().zero();
  state->eps_nl().zero();
  state->strain_rate().zero();
  state->crack_attr().set(0, 3);
}

double ZKVerezudaru4::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const {
  // Six rows are the full 3D strain and need no reduction. For other sizes the helper gets the
  // flag as 0 for UPDATE_STATE and 1 for every other value.
  if (de.rows() == 6) return calculate_equivalent_response(de, flag, point, s);
  zk_microplane_reduced_response(const_cast<ZKVerezudaru4&>(*this), kStateCopySlot, de, flag == UPDATE_STATE ? 0 : 1,
                                 point, s);
  return 0.0;
}

double ZKVerezudaru4::calculate_equivalent_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const {
  ZKVerezudaru4State& state = zk_microplane_state(point);
  const ZKFEModel* model = FE_Model_Ptr.get();
  // Without a model the time increment counts as 0.
  const double dt = (model != nullptr ? model->time_increment : 0.0) * 86400.0;
  RCVD& history = state.microplane_state();
  // The kernel gets only the address of the first entry, so the length must be right before the
  // load. A state made with 21 planes has 64 entries and is refused once the material has 28,
  // which need 85.
  if (history.rows() != 3 * band.np + 1) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "MICROPLANE_STRESSES");
  RCVD& rates = state.strain_rate();
  // A rate vector that is too short counts as zero rate, which avoids reading past its end.
  const double rate_1 = rates.rows() >= 1 ? rates(1) : 0.0, rate_2 = rates.rows() >= 2 ? rates(2) : 0.0;
  const int threads = model_threads();
  // The load has to come before the band helper: the law object holds no parameters, and its entry
  // call passes only strains and the stress buffer, so the kernel works with what was loaded here.
  mp4_kernel_load(threads, band.np, E, mu, k1, k2, k3, k4, band.fc, band.rate, rate_1, rate_2, dt, &history(1), c);
  M4Law law;
  zk_microplane_band_response(const_cast<ZKVerezudaru4&>(*this), band, 0.99, true, law, de,
                              flag == UPDATE_STATE ? 0 : 1, point, s, kScratchSlot);
  return 0.0;
}

// Other threads read the material meanwhile: the reduction takes the point's
// idealisation without storing it.
void ZKVerezudaru4::tangent_stiff(ZKMaterPoint& point, RM& K) {
  // A returned matrix is the full stiffness, which is reduced to the idealisation chosen from the
  // size of K and the point. On null no reduction follows, and K stays as the helper left it.
  if (const RM* full = zk_microplane_tangent(*this, kTangentSlot, point, K))
    reduce_stiffness_for(*full, K, ideal_type_for(K.rows(), point));
}

void ZKVerezudaru4::register_output_data(const CString& suffix) const {
  ZKMicroplaneElastic::register_output_data(suffix);
  zk_microplane_register_output(suffix, true);
}
