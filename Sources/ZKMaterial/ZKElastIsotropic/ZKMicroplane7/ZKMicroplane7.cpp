// The microplane M7 material: parameters, archive, state and the response of the M7 law
// in the crack band.
#include <cmath>
#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKMaterDriver.h"
#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/M7Kernel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKVerezudaru4.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"

// Turns strain increments into M7 stresses by driving the kernel and the crack band routines, with
// the law's history kept in the material point's state. A six-row increment goes straight to the
// band response, any other size through a reduction first. The response fills the calling thread's
// work block from the parameters and the point's history, then hands the band routine a small law
// object that evaluates stress and stores history through that block. The history's length follows
// from the plane count, so the two must agree. The elastic matrices are derived from the
// parameters and recalculated after construction, restoring and change_parameter.
ZK_IMPLEMENT_OBJECT(ZKMicroplane7, (ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6>), 3)

int ZKMicroplane7::count = 0;

namespace {

const int kPlaneCounts[] = {21, 28, 37};

// At least 1, also without a model or with a thread count of zero, so the kernel is set up for one
// thread or more.
int model_threads() {
  const ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr && model->num_threads > 1 ? model->num_threads : 1;
}

// One response's law: its work block is the calling thread's record, held here for the
// call and not in the material, which the threads share.
struct M7Law : ZKMicroplaneLaw {
  // Both pointers are borrowed: the block and the six starting stresses must outlive the law
  // object.
  M7Law(m7::CommonBlocksCppMicroplane7* block, const double* s0) : work_block(block), sig0(s0) {}
  void entry(const double* eps0, const double* deps, double* sig) override {
    int flag = 0;
    M7FMATERIAL_INTERFACE(work_block, flag, eps0, deps, sig, sig0);
  }
  // The history is indexed from 1, so &history(1) is the address of its first value, the same one
  // the block was initialized from.
  void store(RCVD& history) override { M7FMATERIAL_RECOVER(work_block, &history(1)); }
  m7::CommonBlocksCppMicroplane7* work_block;
  const double* sig0;
};

// Compares the whole name without regard to case, so "c1" matches C1 but "C10" does not.
bool is_keyword(const CString& name, const char* prefix, int i) {
  return name.CompareNoCase(CString(prefix) + CString(std::to_string(i).c_str())) == 0;
}

}  // namespace

ZKMicroplane7::ZKMicroplane7() : ZKMicroplaneElastic(0) {
  // Without a model the units fall back to index 0 of the factor tables; otherwise the defaults
  // below are scaled to the model's units.
  const ZKFEModel* model = FE_Model_Ptr.get();
  const auto unit = [&](int kind) { return model != nullptr ? model->units[kind].id : 0; };
  const double stress = ZKFEModel::STRESS_UNITS_FACTOR[unit(ZK_UNITS_STRESS)];
  const double length = ZKFEModel::LENGTH_UNITS_FACTOR[unit(ZK_UNITS_LENGTH)];
  E = 2.1e11 * stress;
  mu = 0.3;
  rho = 7850.0 * ZKFEModel::MASS_UNITS_FACTOR[unit(ZK_UNITS_MASS)] / length;
  band.fc = 3e7 * stress;
  band.band_tension = 0.02 * length;
  band.band_compression = 0.04 * length;
  calculate_elast_stiff();
  calculate_elast_compl();
  if (count++ == 0) M7FMATERIAL_SETUP(band.np, model_threads());
}

ZKMicroplane7::ZKMicroplane7(double e, double nu, double density, double expansion, int np, double k1, double k2,
                             double k3, double k4, double k5, double fc, double band_t, double band_c, int rate)
    : ZKMicroplaneElastic(e, nu, density, expansion) {
  band.np = np;
  k[0] = k1, k[1] = k2, k[2] = k3, k[3] = k4, k[4] = k5;
  // The strength is kept as a magnitude, so -3e7 and 3e7 both give 3e7.
  band.fc = std::fabs(fc);
  band.band_tension = band_t;
  band.band_compression = band_c;
  band.rate = rate;
  // C1 to C21 in order; the last, 250.0, is also the value Serialize gives to archives that do not
  // hold C21.
  const double given[21] = {0.089, 0.176,  4.0,   50.0,   3500.0, 20.0, 1.0,    8.0,    0.012, 0.33, 0.5,
                            2.36,  4500.0, 300.0, 4000.0, 60.0,   1.4,  0.0016, 1000.0, 1.8,   250.0};
  for (int i = 0; i < 21; ++i) c[i] = given[i];
  calculate_elast_stiff();
  calculate_elast_compl();
  if (count++ == 0) M7FMATERIAL_SETUP(band.np, model_threads());
}

ZKMicroplane7::ZKMicroplane7(const ZKMicroplane7& src) : ZKMicroplaneElastic(src) { *this = src; }

ZKMicroplane7::~ZKMicroplane7() {
  if (count == 1) M7FMATERIAL_FREE();
  if (--count < 0) count = 0;
}

ZKMicroplane7& ZKMicroplane7::operator=(const ZKMicroplane7& src) {
  if (this == &src) return *this;
  ZKMicroplaneElastic::operator=(src);
  for (int i = 0; i < 5; ++i) k[i] = src.k[i];
  for (int i = 0; i < 21; ++i) c[i] = src.c[i];
  band = src.band;
  return *this;
}

void ZKMicroplane7::Serialize(CArchive& ar) {
  ZKMicroplaneElastic::Serialize(ar);
  if (ar.IsStoring()) {
    ar << band.np;
    for (double v : k) ar << v;
    ar << band.band_tension << band.band_compression << band.radial_cracks << band.rate << band.fc << band.given_size
       << band.min_size;
    for (double v : c) ar << v;
    return;
  }
  // Reading follows the writing order above item by item; a new item needs a higher class version
  // and a test here, or older archives are read out of step.
  const int version = ZKObject::get_archive_version_id(GetThisClass());
  ar >> band.np;
  for (double& v : k) ar >> v;
  ar >> band.band_tension >> band.band_compression >> band.radial_cracks >> band.rate >> band.fc >> band.given_size;
  // Version 1 archives hold no minimum size and get zero.
  band.min_size = 0.0;
  if (version >= 2) ar >> band.min_size;
  // The first 20 constants are in archives of every version, C21 from version 3 on. A version 2
  // archive therefore gives min_size and C1 to C20, and C21 stays 250.0.
  for (int i = 0; i < 20; ++i) ar >> c[i];
  c[20] = 250.0;
  if (version > 2) ar >> c[20];
  band.check_restored(kPlaneCounts, 3);
  // The matrices are not archived here, so they are rebuilt from the restored elastic constants.
  calculate_elast_stiff();
  calculate_elast_compl();
}

void ZKMicroplane7::write() const {
  ZKMicroplaneElastic::write();
  zkout << " NP " << band.np;
  for (int i = 0; i < 5; ++i) zkout << " K" << (i + 1) << " " << k[i];
  zkout << " BAND_TENSION " << band.band_tension << " BAND_COMPRESSION " << band.band_compression << "\n RATE "
        << band.rate << " FC " << band.fc;
}

int ZKMicroplane7::set_parameter(const CString& name, double& value) {
  // The elastic result is kept and returned when no name below matches; the band, K and C names
  // are tried even if the base accepted the name.
  const int result = ZKMicroplaneElastic::set_parameter(name, value);
  if (band.set(name, value, kPlaneCounts, 3)) return 1;
  for (int i = 0; i < 5; ++i)
    if (is_keyword(name, "K", i + 1)) {
      k[i] = value;
      return 1;
    }
  for (int i = 0; i < 21; ++i)
    if (is_keyword(name, "C", i + 1)) {
      c[i] = value;
      return 1;
    }
  return result;
}

int ZKMicroplane7::get_parameter(const CString& name, double& value) {
  if (ZKMicroplaneElastic::get_parameter(name, value)) return 1;
  if (band.get(name, value)) return 1;
  for (int i = 0; i < 5; ++i)
    if (is_keyword(name, "K", i + 1)) {
      value = k[i];
      return 1;
    }
  for (int i = 0; i < 21; ++i)
    if (is_keyword(name, "C", i + 1)) {
      value = c[i];
      return 1;
    }
  return 0;
}

int ZKMicroplane7::change_parameter(const CString& name, double& value) {
  // set_parameter does not itself refresh the elastic matrices here, so a change of E or mu
  // reaches them through the two calls below, made whatever the result.
  const int result = set_parameter(name, value);
  calculate_elast_stiff();
  calculate_elast_compl();
  return result;
}

// After the elastic items: NP, K1 ... K5 and the two band widths.
CString ZKMicroplane7::item_label(int item) const {
  // Items are numbered from 1 with the elastic ones first: if the base has 4, item 5 is NP, item 6
  // is K1 and item 12 is BAND_C. The four item methods share this numbering and must change
  // together.
  const int own = item - ZKMicroplaneElastic::number_of_items();
  if (own < 1) return ZKMicroplaneElastic::item_label(item);
  static const char* const labels[] = {"NP", "K1", "K2", "K3", "K4", "K5", "BAND_T", "BAND_C"};
  return own <= 8 ? CString(labels[own - 1]) : CString("UNKNOWN");
}

int ZKMicroplane7::item_type(int item) const {
  const int own = item - ZKMicroplaneElastic::number_of_items();
  if (own < 1) return ZKMicroplaneElastic::item_type(item);
  // The code must fit the field that item_ptr returns: 3 for the plane count, 5 for the K values
  // and band widths, 0 past the end.
  return own == 1 ? 3 : own <= 8 ? 5 : 0;
}

CString ZKMicroplane7::item_units(int item) const {
  const int own = item - ZKMicroplaneElastic::number_of_items();
  if (own < 1) return ZKMicroplaneElastic::item_units(item);
  if (own > 8) return "";
  if (own <= 6) return "None";
  const ZKFEModel* model = FE_Model_Ptr.get();
  // The two band widths are lengths; their unit name is empty when there is no model.
  return model != nullptr ? model->units[ZK_UNITS_LENGTH].name : CString();
}

void* ZKMicroplane7::item_ptr(int item) const {
  const int own = item - ZKMicroplaneElastic::number_of_items();
  if (own < 1) return ZKMicroplaneElastic::item_ptr(item);
  // The address is writable although the method is const. A value written through it bypasses
  // set_parameter and leaves the elastic matrices as they were.
  auto* self = const_cast<ZKMicroplane7*>(this);
  if (own == 1) return &self->band.np;
  if (own <= 6) return &self->k[own - 2];
  if (own == 7) return &self->band.band_tension;
  if (own == 8) return &self->band.band_compression;
  return nullptr;
}

ZKMaterState* ZKMicroplane7::create_state() const {
  auto* state = new (std::nothrow) ZKVerezudaru4State;
  // What is thrown is a string literal, so a handler must catch const char*, not a ZKException.
  if (state == nullptr) throw "Allocation failure";
  reset_state(*state);
  return state;
}

void ZKMicroplane7::reset_state(ZKMaterState& s) const {
  auto* state = dynamic_cast<ZKVerezudaru4State*>(&s);
  if (state == nullptr) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0");
  state->sigma().zero();
  state->eps().zero();
  RCVD& history = state->microplane_state();
  // Five values per plane and four more: 21 planes give 109 values, 28 give 144 and 37 give 189.
  // calculate_equivalent_response insists on this length.
  history.resize(5 * band.np + 4);
  history.zero();
  // The second value starts at one, so this has to come after the zeroing.
  history(2) = 1.0;
  state->eps_b().zero();
  state->eps_u().zero();
  state->eps_nl().zero();
  state->strain_rate().zero();
  state->crack_attr().set(0, 3);
}

double ZKMicroplane7::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const {
  if (de.rows() == 6) return calculate_equivalent_response(de, flag, point, s);
  // The helpers take 0 for a committed update and 1 for a trial, the reverse of what a true or
  // false flag would suggest.
  zk_microplane_reduced_response(const_cast<ZKMicroplane7&>(*this), kStateCopySlot, de, flag == UPDATE_STATE ? 0 : 1,
                                 point, s);
  return 0.0;
}

double ZKMicroplane7::calculate_equivalent_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const {
  ZKVerezudaru4State& state = zk_microplane_state(point);
  ZKFEModel* model = FE_Model_Ptr.get();
  // The increment is in days and is turned into seconds before the unit conversion: 0.5 gives
  // 43200. Without a model the step has no duration.
  const double dt = model != nullptr ? model->convert_time_to_units(model->time_increment * 86400.0, 0, 0) : 0.0;
  RCVD& history = state.microplane_state();
  // Catches a plane count changed after the state was made: a history for 28 planes has 144
  // values, while 37 planes need 189, and the kernel would run past its end.
  if (history.rows() != 5 * band.np + 4) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "MICROPLANE_STRESSES");
  RCVD& rates = state.strain_rate();
  // A rate component that the state does not hold counts as zero.
  const double rate_1 = rates.rows() >= 1 ? rates(1) : 0.0, rate_2 = rates.rows() >= 2 ? rates(2) : 0.0;
  m7::CommonBlocksCppMicroplane7* work_block = nullptr;
  M7FMATERIAL_INITIALIZE(work_block, thread_index, model_threads(), band.np, E, mu, k, band.fc, band.rate, rate_1,
                         rate_2, dt, &history(1), c);
  // A copy of the stress at the start of the step, so a later write to the state's stress does not
  // alter what the law starts from.
  double sig0[6];
  for (int i = 0; i < 6; ++i) sig0[i] = state.sigma()(i + 1);
  // The law copies the block pointer, so it can be built only after the initialization above has
  // set it.
  M7Law law(work_block, sig0);
  zk_microplane_band_response(const_cast<ZKMicroplane7&>(*this), band, 0.999, false, law, de,
                              flag == UPDATE_STATE ? 0 : 1, point, s, kScratchSlot);
  return 0.0;
}

// The reduction takes the point's idealisation without storing it in the shared material.
void ZKMicroplane7::tangent_stiff(ZKMaterPoint& point, RM& K) {
  // A null result means there is nothing left to reduce; otherwise the full matrix is reduced to
  // the size K came in with.
  if (const RM* full = zk_microplane_tangent(*this, kScratchSlot + 6, point, K))
    reduce_stiffness_for(*full, K, ideal_type_for(K.rows(), point));
}

void ZKMicroplane7::register_output_data(const CString& suffix) const {
  ZKMicroplaneElastic::register_output_data(suffix);
  zk_microplane_register_output(suffix, false);
}
