// The smeared layer's strain projection, stiffness, rotation, reader, echo, data items,
// labels and outputs.
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKSmearedReinf/ZKSmearedLayer.h"

#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKReinforcement.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKTensorV/ZKPolarDecomposition.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Spreads a one-dimensional bar law over a continuum as a layer with a direction and a ratio.
// build_strain_transf turns the direction into a vector q that projects the point's strain onto
// the bar, and transform_stiffness uses the same q to bring the bar modulus back to the point's
// components. rotate turns a direction with the deformation, while read fills the layer's own data
// and hands other names to the material. Work arrays come from per-thread slots whose numbers the
// material supplies.
constexpr double kNorm = 2.220446049250313e-13;

int model_dimension() {
  // A layer cannot be built before the model exists; a model whose dimension is not set yet counts
  // as three-dimensional.
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model->dimension >= 1 ? model->dimension : 3;
}

// The next word of the input, false at its end.
bool next_word(CString& word) {
  zkinp >> word;
  if (!zkinp.fail()) return true;
  // The fail state has to be cleared, or the later putback into the stream would not work.
  zkinp.clear();
  return false;
}

}  // namespace

void zk_smeared_compliance_refused() {
  zkerr << "\nCompliance not implemented for smeared reinforcement.";
  throw_zk(ZKException, 303, "0");
}

ZKSmearedLayer::ZKSmearedLayer() : direction(model_dimension()) {
  direction.zero();
  direction(1) = 1.0;
}

// Builds q so that its product with the strain vector is the strain along d. The shear terms
// appear once because the strain vector holds engineering shear. For d = (0.6, 0.8) and n = 3, q
// is (0.36, 0.64, 0.48). Missing direction components count as zero, and an unlisted n leaves q
// zero.
void ZKSmearedLayer::build_strain_transf(const RCV& d, int n, RCV& q) {
  q.resize(n);
  q.zero();
  const int m = d.rows();
  const double d1 = m >= 1 ? d(1) : 0.0, d2 = m >= 2 ? d(2) : 0.0, d3 = m >= 3 ? d(3) : 0.0;
  switch (n) {
    // The single strain already runs along the bar, so the direction is ignored.
    case 1: q(1) = 1.0; break;
    case 3:
      q(1) = d1 * d1;
      q(2) = d2 * d2;
      q(3) = d1 * d2;
      break;
    case 4:
      q(1) = d1 * d1;
      q(2) = d2 * d2;
      q(3) = d3;
      q(4) = d1 * d2;
      break;
    case 5:
      q(1) = d1 * d1;
      q(2) = d2 * d2;
      q(3) = d1 * d2;
      q(4) = d3 * d2;
      q(5) = d3 * d1;
      break;
    case 6:
      q(1) = d1 * d1;
      q(2) = d2 * d2;
      q(3) = d3 * d3;
      q(4) = d2 * d1;
      q(5) = d3 * d2;
      q(6) = d3 * d1;
      break;
    default: break;
  }
}

void ZKSmearedLayer::transform_stiffness(double Es, const RCV& d, RM& K, int slot, int thread) const {
  RCV& q = *ZKTLSGlobalObjectPtr<RCV>::get(slot, thread);
  // K must arrive with the size of the point's strain vector, since its row count selects the form
  // of q.
  const int n = K.rows();
  build_strain_transf(d, n, q);
  K.resize(n, n);
  // With ratio 0.01, Es 200000 and the q above of 0.36 and 0.64, K(1,1) is 259.2 and K(1,2) is
  // 460.8.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) K(i, j) = ratio * Es * q(i) * q(j);
}

void ZKSmearedLayer::rotate(const RM& F, RCVD& d, const ZKSmearedSlots& slots, int thread) {
  const int m = d.rows();
  // A gradient smaller than the direction cannot turn it; the direction stays.
  if (F.rows() < m || F.columns() < m || F.rows() != F.columns()) return;
  RM& V = *ZKTLSGlobalObjectPtr<RM>::get(slots.V, thread);
  RM& R = *ZKTLSGlobalObjectPtr<RM>::get(slots.R, thread);
  RCV& rotated = *ZKTLSGlobalObjectPtr<RCV>::get(slots.direction, thread);
  V.resize(F.rows(), F.rows());
  R.resize(F.rows(), F.rows());
  // Splits F into stretch V and rotation R. Only R is applied, so the direction turns but is not
  // stretched.
  left_polar_decomposition(F, V, R, thread);
  rotated.resize(m);
  for (int i = 1; i <= m; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= m; ++j) sum += R(i, j) * d(j);
    rotated(i) = sum;
  }
  // Copied back after the loop, because each sum needs the old direction in full.
  for (int i = 1; i <= m; ++i) d(i) = rotated(i);
}

// Reads name and value pairs until a word belongs to neither the layer nor the material, and
// returns how many it took. That word goes back for the next reader.
int ZKSmearedLayer::read(ZKMaterial& material, bool with_direction) {
  int count = 0;
  CString name, value;
  bool have_value = false;
  for (;;) {
    // Cleared on each pass, so a value already used is not put back at the end.
    have_value = false;
    if (!next_word(name)) {
      name.Empty();
      break;
    }
    if (with_direction && name.CompareNoCase("DIRECTION") == 0) {
      for (int i = 1; i <= direction.rows(); ++i) {
        double x = 0.0;
        CString word;
        if (!next_word(word) || zkinp_string_to_zkreal(word.GetString(), x) == 0)
          throw_zk_in(zkinp, ZKInpFExc, 501);
        direction(i) = x;
      }
      const double norm = direction.two_norm();
      // An input of 3 4 becomes 0.6 0.8. A vector of practically zero length is kept as read to
      // avoid dividing by zero.
      if (norm > kNorm)
        for (int i = 1; i <= direction.rows(); ++i) direction(i) /= norm;
      ++count;
      continue;
    }
    if (name.CompareNoCase("RATIO") == 0) {
      CString word;
      double x = 0.0;
      if (!next_word(word) || zkinp_string_to_zkreal(word.GetString(), x) == 0) throw_zk_in(zkinp, ZKInpFExc, 501);
      ratio = x;
      ++count;
      continue;
    }
    if (!next_word(value)) break;
    have_value = true;
    double x = 0.0;
    if (zkinp_string_to_zkreal(value.GetString(), x) == 0 || material.set_parameter(name, x) != 1) break;
    ++count;
  }
  // The value goes back before the name, since the last text put back is read first.
  if (have_value) zkinp.putback(" " + value);
  if (!name.IsEmpty()) zkinp.putback(" " + name);
  // Done once after the loop, when the parameters are complete.
  material.calculate_elast_stiff();
  material.calculate_elast_compl();
  return count;
}

void ZKSmearedLayer::write() const {
  std::ostream& out = zkout;
  out << "DIRECTION" << " ";
  for (int i = 1; i <= direction.rows(); ++i) out << direction(i) << " ";
  out << "RATIO" << " " << ratio << " ";
}

void ZKSmearedLayer::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << ratio;
  } else {
    ar >> ratio;
  }
  direction.Serialize(ar);
}

int ZKSmearedLayer::number_of_items() const {
  const ZKFEModel* model = FE_Model_Ptr.get();
  // One ratio plus the direction components: 3 items in a plane model.
  return (model != nullptr && model->dimension >= 1 ? model->dimension : direction.rows()) + 1;
}

CString ZKSmearedLayer::item_label(int k) const {
  static const char* const labels[] = {"Ratio", "Dir.1", "Dir.2", "Dir.3"};
  return k >= 1 && k <= 4 ? CString(labels[k - 1]) : CString("UNKNOWN");
}

int ZKSmearedLayer::item_type(int k) const { return k >= 1 && k <= 4 ? 5 : 0; }

CString ZKSmearedLayer::item_units(int k) const {
  if (k == 1) return "None";
  const ZKFEModel* model = FE_Model_Ptr.get();
  if (k >= 2 && k <= 4) return model != nullptr ? model->units[ZK_UNITS_LENGTH].name : CString();
  return CString();
}

void* ZKSmearedLayer::item_ptr(int k) const {
  // Gives the address of the live field, so a write through it changes the layer.
  auto* self = const_cast<ZKSmearedLayer*>(this);
  if (k == 1) return &self->ratio;
  if (k >= 2 && k - 1 <= direction.rows()) return &self->direction(k - 1);
  return nullptr;
}

CString ZKSmearedLayer::suffix_of(const CString& name) {
  CString upper = name;
  upper.MakeUpper();
  return "_(" + upper + ")";
}

void ZKSmearedLayer::label_items(ZKMaterState& state, const CString& name) {
  const CString suffix = suffix_of(name);
  const int n = state.items.GetSize();
  for (int i = 1; i < n; ++i) {
    const CString label = state.get_data_label(i) + suffix;
    state.items.GetAtF(i).data_note(label);
  }
}

RCVD* ZKSmearedLayer::item_with_prefix(ZKMaterState* state, const char* prefix) {
  if (state == nullptr) return nullptr;
  const int n = state->items.GetSize();
  const CString p(prefix);
  auto match = [&](int i) -> RCVD* {
    if (state->get_data_label(i).Left(p.GetLength()) != p) return nullptr;
    return dynamic_cast<RCVD*>(state->get_data(i));
  };
  // Item 1 is tried last and is returned only when no later item fits both the prefix and the
  // class.
  for (int i = 2; i <= n; ++i)
    if (RCVD* found = match(i)) return found;
  return n >= 1 ? match(1) : nullptr;
}

void ZKSmearedLayer::register_outputs(const CString& name, const CString& suffix) {
  if (FE_Model_Ptr.get() == nullptr) return;
  // A layer named Bar without a suffix gives STRAIN_(BAR).
  CString tail = "_(" + name + ")" + suffix;
  tail.MakeUpper();
  const bool plain = suffix.IsEmpty();
  zk_reinf_detail::register_point_output("STRAIN" + tail, plain ? 6 : 0);
  zk_reinf_detail::register_point_output("STRESS" + tail, plain ? 5 : 0);
  zk_reinf_detail::register_point_output("PLASTIC_STRAIN" + tail, 0);
}
