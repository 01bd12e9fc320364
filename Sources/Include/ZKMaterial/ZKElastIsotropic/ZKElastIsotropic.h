// ZKElastIsotropic<S, E, State, N>: the linear elastic isotropic material over one
// idealisation of N stress components (uniaxial, plane stress, plane strain,
// axisymmetric, 3D), with its state ZKElastState<S, E> ("STRESS" and "STRAIN"). A request
// with fewer components than N is answered as the mixed-control driver answers it, with
// the missing stress components kept free: in closed form for a plain state, through the
// driver otherwise; the idealisation of such a request is a value of the call, so that
// one material serves several threads. What such a request forms from D alone (the
// inverse of its stress-controlled block, its condensed stiffness) is kept with the
// material by reduction kind, used while D is the same to the bit, and never archived.
//
// The instances are registered under short names ("ZK3DElastIsotropic", ...), their
// states under "class ZKElastState<class Sig3D,class EEps3D>" and the like; schema 4.
#pragma once

#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <typeinfo>

#include "ZKMaterial/ZKElastIsotropic/ZKGeneralElastIsotropic.h"
#include "ZKMaterial/ZKElastIsotropic/ZKMaterDriver.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKTensorV/ZKEngEpsV_Templates.h"
#include "ZKTensorV/ZKSigV_Templates.h"
#include "ZKUtils/ZKException.h"

template <class S, class E>
class ZKElastState : public ZKGeneralElastState {
  ZK_DECLARE_TEMPLATE_OBJECT(ZKElastState, ZKGeneralElastState)

 public:
  int32_t stress_index = 0;
  int32_t strain_index = 0;

  explicit ZKElastState(int n = 0, int thread = 0) : ZKGeneralElastState(n, thread) {
    stress_index = add_state_data(new_item<S>(), "STRESS");
    strain_index = add_state_data(new_item<E>(), "STRAIN");
    stress_label_ = items.GetAtF(stress_index).data_note();
  }
  ZKElastState(const ZKElastState& src)
      : ZKGeneralElastState(src),
        stress_index(src.stress_index),
        strain_index(src.strain_index),
        stress_label_(src.stress_label_) {
    keep_item_classes();
  }
  ~ZKElastState() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override {
    if (take_values_of(src)) return *this;
    ZKGeneralElastState::operator=(src);
    keep_item_classes();
    return *this;
  }
  ZKGeneralElastState& operator=(const ZKGeneralElastState& src) override {
    if (take_values_of(src)) return *this;
    ZKGeneralElastState::operator=(src);
    keep_item_classes();
    return *this;
  }
  virtual ZKElastState& operator=(const ZKElastState& src) {
    if (take_values_of(src)) return *this;
    ZKGeneralElastState::operator=(src);
    stress_index = src.stress_index;
    strain_index = src.strain_index;
    keep_item_classes();
    return *this;
  }
  void Serialize(CArchive& ar) override {
    ZKGeneralElastState::Serialize(ar);
    if (!ar.IsStoring()) keep_item_classes();
  }

  S& sigma() { return *static_cast<S*>(get_data(stress_index)); }
  // The stress item when it is the first one labelled "STRESS" (what the look-up by
  // label finds); null otherwise. Taken without a call: it is asked at every response.
  [[gnu::always_inline]] static const S* labelled_stress(ZKElastState& state) {
    const int at = state.stress_index;
    if (at < 1 || at > state.items.GetSize()) return nullptr;
    static const int32_t hash = zk_note_hash("STRESS");
    for (int i = 1; i <= at; ++i) {
      const Op_UM<ZKObject*>& item = state.items.GetAtF(i);
      const bool stress = item.get_hash_note() == hash && state.reads_stress(item.data_note());
      if (stress != (i == at)) return nullptr;
    }
    return exact_item<S>(state, at);
  }
  // a and the literal b compare equal as strcmp compares them, without the call: their
  // characters and b's end compared one by one, a read no further than its first
  // difference, so never past its end.
  template <std::size_t K>
  static bool same_text(const char* a, const char (&b)[K]) {
#pragma GCC unroll 16
    for (std::size_t i = 0; i < K; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  E& eps() { return *static_cast<E*>(get_data(strain_index)); }
  // The stress and strain of a state found to hold them as S and E at their indices
  // (holds_just_stress_and_strain), without the checks of get_data.
  S& plain_sigma() { return *static_cast<S*>(static_cast<ZKObject*>(items.GetAtF(stress_index))); }
  E& plain_eps() { return *static_cast<E*>(static_cast<ZKObject*>(items.GetAtF(strain_index))); }
  // The stress and strain values of a state, kept on the stack.
  struct Values {
    static constexpr int kMost = 9;
    double sigma[kMost], eps[kMost];
    int n_sigma = 0, n_eps = 0;
    bool take(ZKElastState& state) {
      const S& s = state.sigma();
      const E& e = state.eps();
      n_sigma = s.rows();
      n_eps = e.rows();
      if (n_sigma > kMost || n_eps > kMost) return false;
      for (int i = 1; i <= n_sigma; ++i) sigma[i - 1] = s(i);
      for (int i = 1; i <= n_eps; ++i) eps[i - 1] = e(i);
      return true;
    }
    void put_back(ZKElastState& state) const {
      S& s = state.sigma();
      E& e = state.eps();
      for (int i = 1; i <= n_sigma; ++i) s(i) = sigma[i - 1];
      for (int i = 1; i <= n_eps; ++i) e(i) = eps[i - 1];
    }
  };
  // Whether the state holds just its stress and strain, of exactly S and E: a copy of it
  // then puts back no more than the values of these two vectors.
  static bool holds_just_stress_and_strain(const ZKElastState& state) {
    return state.items.GetSize() == 2 && exact_item<S>(state, state.stress_index) != nullptr &&
           exact_item<E>(state, state.strain_index) != nullptr;
  }
  // holds_just_stress_and_strain with the stress the labelled one (labelled_stress), the
  // stress item's class checked once.
  [[gnu::always_inline]] static bool holds_just_labelled_stress_and_strain(ZKElastState& state) {
    return state.items.GetSize() == 2 && labelled_stress(state) != nullptr &&
           exact_item<E>(state, state.strain_index) != nullptr;
  }

 private:
  // A state of the same layout (its stress and strain only, under the same labels) takes
  // their values in place: what the full copy leaves, without its look-ups, as the
  // mixed-control driver copies the state at every point and iteration.
  bool take_values_of(const ZKMaterState& src) {
    if (&src == this) return false;
    const bool same_class = zk_is_exactly<ZKElastState>(*this) ? zk_is_exactly<ZKElastState>(src)
                                                               : typeid(src) == typeid(*this);
    if (!same_class) return false;
    const ZKElastState& other = static_cast<const ZKElastState&>(src);
    if (items.GetSize() != 2 || other.items.GetSize() != 2 || stress_index != other.stress_index ||
        strain_index != other.strain_index)
      return false;
    for (int i = 1; i <= 2; ++i) {
      const Op_UM<ZKObject*>& mine = items.GetAtF(i);
      const Op_UM<ZKObject*>& theirs = other.items.GetAtF(i);
      if (mine.get_hash_note() != theirs.get_hash_note()) return false;
      // Labels of one shared block (the copies of a state) read the same.
      const CString& label = mine.data_note();
      if (label.GetString() != theirs.data_note().GetString() && !(label == theirs.data_note())) return false;
    }
    S* sigma_to = exact_item<S>(*this, stress_index);
    E* eps_to = exact_item<E>(*this, strain_index);
    const S* sigma_from = exact_item<S>(other, stress_index);
    const E* eps_from = exact_item<E>(other, strain_index);
    if (sigma_to == nullptr || eps_to == nullptr || sigma_from == nullptr || eps_from == nullptr) return false;
    thread_index = src.thread_index;
    *sigma_to = *sigma_from;
    *eps_to = *eps_from;
    return true;
  }
  template <class T>
  static T* exact_item(const ZKElastState& state, int index) {
    ZKObject* item = state.items.GetAtF(index);
    return item != nullptr && zk_is_exactly<T>(*item) ? static_cast<T*>(item) : nullptr;
  }

  // Whether a label reads "STRESS", its text read only when it is not the block last
  // found to: stress_label_ holds that block, so that it stays shared, and a shared block
  // is copied before any change of its text.
  bool reads_stress(const CString& label) {
    if (label.GetString() == stress_label_.GetString()) return true;
    if (!same_text(label.GetString(), "STRESS")) return false;
    stress_label_ = label;
    return true;
  }
  // A text block that reads "STRESS", from this state's labels or its source's.
  CString stress_label_;

  // The stress and strain are archived and copied as their template instances; they are
  // made S and E again, and a state whose items are not those vectors is refused.
  void keep_item_classes() {
    keep_item_class<S>(stress_index);
    keep_item_class<E>(strain_index);
  }
  template <class T>
  void keep_item_class(int index) {
    ZKObject* item = index >= 1 && index <= items.GetSize() ? get_data(index) : nullptr;
    if (dynamic_cast<T*>(item) != nullptr) return;
    const T blank;
    auto* vector = dynamic_cast<RCV*>(item);
    if (vector == nullptr || item->GetRuntimeClass() != blank.GetRuntimeClass() ||
        vector->GetSize() != blank.GetSize())
      throw zk_make_exception<ZKException>(__LINE__, "Include/ZKMaterial/ZKElastIsotropic/ZKElastIsotropic",
                                           __TIMESTAMP__, "ZKUtils_MFC", 303, "state item");
    T* typed = new (std::nothrow) T(*item);
    if (typed == nullptr)
      throw zk_make_exception<ZKAllocExc>(__LINE__, "Include/ZKMaterial/ZKElastIsotropic/ZKElastIsotropic",
                                          __TIMESTAMP__, "ZKUtils_MFC", 401);
    items.GetAtF(index) = typed;
  }

  template <class T>
  static T* new_item() {
    T* item = new (std::nothrow) T;
    if (item == nullptr)
      throw zk_make_exception<ZKAllocExc>(__LINE__, "Include/ZKMaterial/ZKElastIsotropic/ZKElastIsotropic",
                                          __TIMESTAMP__, "ZKUtils_MFC", 401);
    item->zero();
    return item;
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class S, class E>), (ZKElastState<S, E>), ZKElastState,
                             ZKGeneralElastState, 4, "ZKElastState<S,E>::classZKElastState")

// What the instances differ in: idealisation type and flags bit at construction, the
// size of the frame of the state transformation.
template <class S>
struct ZKElastTraits;
template <>
struct ZKElastTraits<Sig1D> {
  static constexpr int ideal = ZKIdealisationTypes::ONE_D, flags = 0, frame = 1;
};
template <>
struct ZKElastTraits<SigPSS> {
  static constexpr int ideal = ZKIdealisationTypes::PLANE_STRESS, flags = 0, frame = 2;
};
template <>
struct ZKElastTraits<SigPST> {
  static constexpr int ideal = ZKIdealisationTypes::PLANE_STRAIN, flags = 0, frame = 3;
};
template <>
struct ZKElastTraits<ASig> {
  static constexpr int ideal = ZKIdealisationTypes::AXI_SYMMETRIC, flags = 1, frame = 3;
};
template <>
struct ZKElastTraits<Sig3D> {
  static constexpr int ideal = ZKIdealisationTypes::THREE_D, flags = 2, frame = 3;
};

// Registers "STRAIN" and "STRESS" (with the suffix) at "ELEMENT_IPS" in the current model.
void zk_register_elastic_output_data(const CString& suffix);

namespace zk_elast_detail {

inline constexpr double kBound = 2.220446049250313e-13;
inline constexpr double kHuge = 1.7976931348623157e308;
// Per-thread slots of the template.
inline constexpr int kStrainSlot = 17, kStressSlot = 19, kControlSlot = 20, kStateCopySlot = 21,
                     kCondenseSlot = 23, kFrameSlot = 24, kInverseFrameSlot = 25, kTransformSlot = 26,
                     kVectorSlot = 27, kFrameWorkSlot = 28;

// a / b, or the largest double when |b| is negligible against |a|.
inline bool guarded(double a, double b) { return !(std::fabs(b) > kBound * std::fabs(a)); }

// One row of the reduced-request tables, positions 1-based in the instance's order.
struct ReducedRow {
  int n;
  int e[6];       // position of request component i
  int stress[2];  // stress-controlled positions (0: none)
  int zero[2];    // positions whose stress is set to 0 first
};

// The rows by reduction kind (reduced_kind), the last one for a full request.
inline constexpr int kReducedKinds = 8;
inline constexpr ReducedRow kReducedRows[kReducedKinds] = {
    {1, {1}, {2, 3}, {2, 3}},
    {2, {1, 2}, {3, 0}, {0, 0}},
    {3, {1, 2, 4}, {0, 0}, {0, 0}},     // plane strain
    {3, {1, 4, 6}, {2, 3}, {0, 0}},     // beam fibre
    {3, {1, 2, 4}, {3, 0}, {3, 0}},     // plane stress and the others
    {4, {1, 2, 3, 4}, {0, 0}, {0, 0}},
    {5, {1, 2, 4, 6, 5}, {3, 0}, {3, 0}},
    {6, {1, 2, 3, 4, 5, 6}, {0, 0}, {0, 0}},
};

// The reduction kind of a request of n components under idealisation t (t matters for
// n = 3 only).
[[gnu::always_inline]] inline int reduced_kind(int n, int t) {
  switch (n) {
    case 1: return 0;
    case 2: return 1;
    case 3:
      if (t == ZKIdealisationTypes::PLANE_STRAIN) return 2;
      if (t == ZKIdealisationTypes::BEAM_3D) return 3;
      return 4;
    case 4: return 5;
    case 5: return 6;
    default: return 7;
  }
}

inline ReducedRow reduced_row(int n, int t) { return kReducedRows[reduced_kind(n, t)]; }

// Whether every position of the row lies within N components.
constexpr bool row_fits(const ReducedRow& row, int N) {
  for (int i = 0; i < row.n; ++i)
    if (row.e[i] > N) return false;
  for (int k = 0; k < 2; ++k)
    if (row.stress[k] > N || row.zero[k] > N) return false;
  return true;
}

// The stress-controlled positions of a row (0-based, increasing as the driver lists them).
struct StressPositions {
  int m;
  int at[2];
};
constexpr StressPositions stress_positions(const ReducedRow& row) {
  StressPositions p{0, {0, 0}};
  for (int k = 0; k < 2; ++k)
    if (row.stress[k] > 0) p.at[p.m++] = row.stress[k] - 1;
  return p;
}

// Two doubles the compiler keeps in one register: each lane of a product or sum is the
// product or sum of its components taken one by one.
typedef double Lanes2 __attribute__((vector_size(16)));
inline Lanes2 load_lanes(const double* p) {
  Lanes2 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store_lanes(double* p, Lanes2 v) { std::memcpy(p, &v, sizeof v); }

// V values formed from K inputs, kept with the material for later calls with the same
// inputs, compared bit for bit. The threads that share the material read them without a
// lock: a writer holds an odd stage while it writes, and a reader takes the values only
// when the stage is the same even number before and after its copy. A copy of the
// material starts empty.
template <int K, int V>
class KeptValues {
 public:
  KeptValues() = default;
  KeptValues(const KeptValues&) {}
  KeptValues& operator=(const KeptValues&) { return *this; }

  // The kept values into out when they were formed from exactly these inputs.
  bool find(const double* inputs, double* out) const {
    const unsigned stage = stage_.load(std::memory_order_acquire);
    if (stage == 0 || (stage & 1u) != 0) return false;
#pragma GCC unroll 8
    for (int k = 0; k < K; ++k)
      if (key_[k].load(std::memory_order_relaxed) != std::bit_cast<uint64_t>(inputs[k])) return false;
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) out[v] = std::bit_cast<double>(value_[v].load(std::memory_order_relaxed));
    std::atomic_thread_fence(std::memory_order_acquire);
    return stage_.load(std::memory_order_relaxed) == stage;
  }
  // Keeps values formed from the inputs, unless another thread is writing.
  void keep(const double* inputs, const double* values) {
    unsigned stage = stage_.load(std::memory_order_relaxed);
    if ((stage & 1u) != 0 || !stage_.compare_exchange_strong(stage, stage + 1, std::memory_order_relaxed)) return;
    std::atomic_thread_fence(std::memory_order_release);
    for (int k = 0; k < K; ++k) key_[k].store(std::bit_cast<uint64_t>(inputs[k]), std::memory_order_relaxed);
    for (int v = 0; v < V; ++v) value_[v].store(std::bit_cast<uint64_t>(values[v]), std::memory_order_relaxed);
    // Past the odd stages; 0 stays the mark of nothing kept.
    stage_.store(stage + 2 == 0 ? 2 : stage + 2, std::memory_order_release);
  }

 private:
  std::atomic<unsigned> stage_{0};
  std::atomic<uint64_t> key_[K] = {};
  std::atomic<uint64_t> value_[V] = {};
};

// lane_two_norm of x (n entries) where only the m entries at the increasing positions at
// may differ from +0: the square of each of the others would add +0 to a lane's sum,
// which is never -0, so the sums of the m squares alone have the same bits.
template <int m>
inline double sparse_lane_two_norm(const double* x, long n, const int* at) {
  double s[4] = {0.0, 0.0, 0.0, 0.0};
  const long lanes_end = n - n % 4;
  for (int a = 0; a < m; ++a) {
    const long k = at[a];
    s[k < lanes_end ? k % 4 : 0] += x[k] * x[k];
  }
  return std::sqrt((s[0] + s[1]) + (s[2] + s[3]));
}

// The inverse of the block a (m of 1 or 2) in the closed form invert() takes for these
// orders. False where invert() would refuse the block or come near its limits (an entry
// above 1e-150 keeps its norm guard clear): the driver then decides.
inline bool invert_block(const double a[2][2], int m, double inverse[2][2]) {
  bool sizeable = false;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) sizeable = sizeable || std::fabs(a[i][j]) > 1e-150;
  if (!sizeable) return false;
  if (m == 1) {
    inverse[0][0] = 1.0 / a[0][0];
    return true;
  }
  const double d = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  if (!(std::fabs(d) > 1e-290)) return false;
  const double r = 1.0 / d;
  inverse[0][0] = a[1][1] * r;
  inverse[1][0] = -a[1][0] * r;
  inverse[0][1] = -a[0][1] * r;
  inverse[1][1] = a[0][0] * r;
  return true;
}

}  // namespace zk_elast_detail

template <class S, class EpsT, class State, int N>
class ZKElastIsotropic : public ZKGeneralElastIsotropic {
  ZK_DECLARE_TEMPLATE_OBJECT(ZKElastIsotropic, ZKGeneralElastIsotropic)

 public:
  typedef ZKElastTraits<S> traits;
  static constexpr bool plane_strain = std::is_same_v<S, SigPST>;

  ZKElastIsotropic() : ZKElastIsotropic(0) {}
  explicit ZKElastIsotropic(int thread) : ZKGeneralElastIsotropic(N, thread) { set_up(); }
  ZKElastIsotropic(double e, double nu, double density, double expansion) : ZKGeneralElastIsotropic(N, 0) {
    E = e;
    mu = nu;
    rho = density;
    alpha = expansion;
    damping_mass = damping_stiff = 0.0;
    set_up();
  }
  ZKElastIsotropic(const ZKElastIsotropic& src) : ZKGeneralElastIsotropic(src) {}
  ~ZKElastIsotropic() override = default;
  ZKElastIsotropic& operator=(const ZKElastIsotropic& src) {
    ZKGeneralElastIsotropic::operator=(src);
    return *this;
  }

  void Serialize(CArchive& ar) override {
    ZKGeneralElastIsotropic::Serialize(ar);
    if (ar.IsStoring()) {
      ar << E << mu << rho << alpha << static_cast<int32_t>(ideal_type) << damping_mass << damping_stiff;
      return;
    }
    const int version = ZKObject::get_archive_version_id(GetThisClass());
    if (!(version > 0)) throw_zk(ZKException, 303, "archive_version_id > 0");
    int32_t type = 0;
    ar >> E >> mu >> rho >> alpha >> type;
    ideal_type = type;
    damping_mass = damping_stiff = 0.0;
    if (version >= 4) ar >> damping_mass >> damping_stiff;
    calculate_elast_stiff();
    calculate_elast_compl();
  }

  // ---- matrices ----
  void calculate_elast_stiff() override {
    using namespace zk_elast_detail;
    RM& D = const_cast<RM&>(get_elast_stiff());
    D.resize(N, N);
    D.zero();
    const double nu = mu;
    if constexpr (N == 1) {
      D(1, 1) = E;
    } else if constexpr (std::is_same_v<S, SigPSS>) {
      const double b = guarded(E, 1.0 - nu * nu) ? kHuge : E / (1.0 - nu * nu);
      D(1, 1) = D(2, 2) = b;
      D(1, 2) = D(2, 1) = nu * b;
      D(3, 3) = (1.0 - nu) * b * 0.5;
    } else {
      const double a = 1.0 - nu, c = (1.0 + nu) * (1.0 - 2.0 * nu);
      const double d = guarded(a, c) ? kHuge : a / c * E;
      const double f = guarded(nu, 1.0 - nu) ? kHuge : nu / (1.0 - nu) * d;
      const double g = guarded(1.0 - 2.0 * nu, 2.0 * (1.0 - nu)) ? kHuge : (1.0 - 2.0 * nu) / (2.0 * (1.0 - nu)) * d;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) D(i, j) = i == j ? d : f;
      for (int i = 4; i <= N; ++i) D(i, i) = g;
    }
  }
  void calculate_elast_compl() override {
    RM& C = const_cast<RM&>(get_elast_compl());
    C.resize(N, N);
    C.zero();
    if (!(E > zk_elast_detail::kBound)) return;
    const double nu = mu;
    const int normal = N == 1 ? 1 : std::is_same_v<S, SigPSS> ? 2 : 3;
    for (int i = 1; i <= normal; ++i)
      for (int j = 1; j <= normal; ++j) C(i, j) = i == j ? 1.0 / E : -nu / E;
    for (int i = normal + 1; i <= N; ++i) C(i, i) = (2.0 * nu + 2.0) / E;
  }

  void elast_stiff(RM& K) override { stiffness_for(K, ideal_type); }
  void elast_stiff(ZKMaterPoint& point, RM& K) override { stiffness_at(point, K); }
  void tangent_stiff(ZKMaterPoint& point, RM& K) override { stiffness_at(point, K); }
  void secant_stiff(ZKMaterPoint& point, RM& K) override { stiffness_at(point, K); }
  void elast_compl(RM& K) override { compliance_for(K, ideal_type); }
  void elast_compl(ZKMaterPoint& point, RM& K) override { compliance_at(point, K); }
  void tangent_compl(ZKMaterPoint& point, RM& K) override { compliance_at(point, K); }
  void secant_compl(ZKMaterPoint& point, RM& K) override { compliance_at(point, K); }

  // K (n x n, n from K's rows) condensed or selected from D for idealisation t.
  virtual void reduce_stiffness(const RM& D, RM& K) { reduce_stiffness_for(D, K, ideal_type); }
  virtual void reduce_compliance(const RM& C, RM& K) { reduce_compliance_for(C, K, ideal_type); }

  // ---- states ----
  ZKMaterState* create_state() const override {
    State* state = new (std::nothrow) State(0, thread_index);
    if (state == nullptr)
      throw zk_make_exception<ZKAllocExc>(__LINE__, "Include/ZKMaterial/ZKElastIsotropic/ZKElastIsotropic",
                                          __TIMESTAMP__, "ZKUtils_MFC", 401);
    return state;
  }
  void reset_state(ZKMaterState& state) const override {
    State& s = dynamic_cast<State&>(state);
    s.sigma().zero();
    s.eps().zero();
  }

  // ---- responses ----
  // Flattened: the linear answers, asked at every point and iteration, without calls.
  [[gnu::flatten]] double calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point,
                                             RCV& s) const override {
    State& state = state_of(point);
    const int n = de.rows();
    if constexpr (plane_strain) {
      const RM& D = get_elast_stiff();
      S& sigma = state.sigma();
      EpsT& eps = state.eps();
      const double d1 = n >= 1 ? de(1) : 0.0, d2 = n >= 2 ? de(2) : 0.0, d3 = n >= 3 ? de(3) : 0.0;
      s.resize(3);
      s(1) = D(1, 1) * d1 + D(1, 2) * d2 + sigma(1);
      s(2) = D(2, 1) * d1 + D(2, 2) * d2 + sigma(2);
      s(3) = D(4, 4) * d3 + sigma(4);
      if (flag == UPDATE_STATE) {
        eps(1) += d1;
        eps(2) += d2;
        eps(4) += d3;
        sigma(1) = s(1);
        sigma(2) = s(2);
        sigma(4) = s(3);
        sigma(3) = D(1, 3) * eps(1) + D(2, 3) * eps(2);
      }
      return 0.0;
    } else {
      if (n == N) {
        const RM& D = get_elast_stiff();
        S& sigma = state.sigma();
        s.resize(N);
        // s = sigma + D de, the products summed over D's columns (each row in increasing j).
        double sum[N];
        for (int i = 1; i <= N; ++i) sum[i - 1] = sigma(i);
        for (int j = 1; j <= N; ++j) {
          const double* Dj = &D(1, j);
          const double dej = de(j);
          for (int i = 0; i < N; ++i) sum[i] += Dj[i] * dej;
        }
        for (int i = 1; i <= N; ++i) s(i) = sum[i - 1];
        if (flag == UPDATE_STATE) {
          EpsT& eps = state.eps();
          for (int i = 1; i <= N; ++i) {
            eps(i) += de(i);
            sigma(i) = s(i);
          }
        }
        return 0.0;
      }
      double linear = 0.0;
      if (linear_reduced_response(de, flag, point, s, linear)) return linear;
      return driven_response(de, flag, point, s, state);
    }
  }

  // Leaves its result in the point's state; the driver's residual measure.
  virtual double calculate_reduced_response(const RCV& r, ZKMaterPoint& point, RCV& s) {
    using namespace zk_elast_detail;
    const int n = r.rows();
    const int t = ideal_type_for(n, point);
    RCV& e = *ZKTLSGlobalObjectPtr<RCV>::get(kStrainSlot, thread_index);
    RCV& ds = *ZKTLSGlobalObjectPtr<RCV>::get(kStressSlot, thread_index);
    ZKStrainControl<N>& control = zk_basic_scratch<ZKStrainControl<N>>(kControlSlot, thread_index);
    e.resize(N);
    ds.resize(N);
    e.zero();
    ds.zero();
    control.set_all(1);
    if (n < 1 || n > 6) raise_not_provided(__LINE__);
    const ReducedRow row = reduced_row(n, t);
    // Rows that name a component beyond this instance's are not defined for it.
    for (int i = 0; i < n; ++i)
      if (row.e[i] > N) raise_not_provided(__LINE__);
    for (int k = 0; k < 2; ++k)
      if (row.stress[k] > N || row.zero[k] > N) raise_not_provided(__LINE__);
    for (int i = 1; i <= n; ++i) e(row.e[i - 1]) = r(i);
    S& sigma = state_of(point).sigma();
    for (int k = 0; k < 2; ++k) {
      if (row.stress[k] > 0) control(row.stress[k]) = 0;
      if (row.zero[k] > 0) sigma(row.zero[k]) = 0.0;
    }
    ZKMaterDriver<S, EpsT, State, N> driver;
    const double result = driver.update_state(control, *this, e, ds, point, 200, 0);
    S& after = state_of(point).sigma();
    s.resize(n);
    for (int i = 1; i <= n; ++i) s(i) = after(row.e[i - 1]);
    return result;
  }

  // ---- frame change of the point's state ----
  void transform_state(const RM& T, ZKMaterPoint& point) const override {
    using namespace zk_elast_detail;
    constexpr int F = traits::frame;
    const int m = T.rows();
    if (m < 1 || m > F || T.columns() != m) raise_not_provided(__LINE__);
    RM& frame = *ZKTLSGlobalObjectPtr<RM>::get(kFrameSlot, thread_index);
    RM& inverse = *ZKTLSGlobalObjectPtr<RM>::get(kInverseFrameSlot, thread_index);
    RM& work = *ZKTLSGlobalObjectPtr<RM>::get(kFrameWorkSlot, thread_index);
    RM& Q = *ZKTLSGlobalObjectPtr<RM>::get(kTransformSlot, thread_index);
    RM& v = *ZKTLSGlobalObjectPtr<RM>::get(kVectorSlot, thread_index);
    State& state = state_of(point);
    place_frame(T, frame, m);
    const double det = determinant(frame);
    Q.resize(N, N);  // the transformation fills the entries of its components only
    state.sigma().build_transformation(frame, Q);
    multiply(Q, state.sigma(), v);
    for (int i = 1; i <= N; ++i) state.sigma()(i) = v(i, 1) / det;
    work.resize(m, m);
    if (invert_symmetric_matrix(m, T, work) == 0) throw_zk(ZKException, 303, "invert_symmetric_matrix");
    place_frame(work, inverse, m);
    Q.resize(N, N);
    EpsT::build_transformation(inverse, Q);
    multiply(Q, state.eps(), v);
    for (int i = 1; i <= N; ++i) state.eps()(i) = v(i, 1);
  }

  void register_output_data(const CString& suffix) const override { zk_register_elastic_output_data(suffix); }

 protected:
  void set_up() {
    ideal_type = traits::ideal;
    properties |= traits::flags;
    calculate_elast_stiff();
    calculate_elast_compl();
  }

  using StateValues = typename State::Values;

  // A reduced request through the driver, the state put back unless the flag updates it.
  // Out of line: the linear answer before it is the usual one.
  [[gnu::noinline]] double driven_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s,
                                           State& state) const {
    // The reduced response changes only the stress and strain of the state, so these
    // values are all that a response without update must put back.
    StateValues kept;
    if (!kept.take(state)) {
      State& copy = zk_basic_scratch<State>(zk_elast_detail::kStateCopySlot, thread_index);
      copy = state;
      const double r = const_cast<ZKElastIsotropic*>(this)->calculate_reduced_response(de, point, s);
      if (flag != UPDATE_STATE) state = copy;
      return r;
    }
    const double r = const_cast<ZKElastIsotropic*>(this)->calculate_reduced_response(de, point, s);
    if (flag != UPDATE_STATE) kept.put_back(state);
    return r;
  }

  // The reduced response of the driver worked out for this linear material: the stress-
  // controlled strains from the inverse of their block of D, then one full response. It
  // repeats the driver's sums in their order (same bits) and touches the state only at the
  // end. Answers false, the state untouched, where the driver must run: a derived
  // material, a state of other items, a block too small to invert, a first trial that
  // misses the tolerance, positions beyond N.
  [[gnu::always_inline]] bool linear_reduced_response(const RCV& r, UpdateFlag flag, ZKMaterPoint& point, RCV& s,
                                                      double& result) const {
    using namespace zk_elast_detail;
    const int n = r.rows();
    if (n < 1 || n > 6 || !zk_is_exactly<ZKElastIsotropic>(*this)) return false;
    State* state = ZKMaterDriver<S, EpsT, State, N>::plain_state(point);
    if (state == nullptr) return false;
    // Only a request of three components has more than one row. The element's constants
    // give this class's element idealisation without the calls of ideal_type_for.
    int t = 0;
    if (n == 3) {
      const ZKPointConstants* constants = point.element_constants();
      if (constants == nullptr || !zk_decided_ideal_type(n, ideal_type, constants->element_ideal, t))
        t = const_cast<ZKElastIsotropic*>(this)->ideal_type_for(n, point);
    }
    switch (reduced_kind(n, t)) {
      case 0: return reduced_kernel<0>(r, flag, *state, s, result);
      case 1: return reduced_kernel<1>(r, flag, *state, s, result);
      case 2: return reduced_kernel<2>(r, flag, *state, s, result);
      case 3: return reduced_kernel<3>(r, flag, *state, s, result);
      case 4: return reduced_kernel<4>(r, flag, *state, s, result);
      case 5: return reduced_kernel<5>(r, flag, *state, s, result);
      case 6: return reduced_kernel<6>(r, flag, *state, s, result);
      default: return false;
    }
  }

  // The linear reduced response of one row, its positions known to the compiler.
  template <int Kind>
  [[gnu::flatten]] bool reduced_kernel(const RCV& r, UpdateFlag flag, State& state, RCV& s, double& result) const {
    using namespace zk_elast_detail;
    constexpr ReducedRow row = kReducedRows[Kind];
    if constexpr (!row_fits(row, N)) {
      return false;
    } else {
      constexpr int n = row.n;
      constexpr StressPositions stress = stress_positions(row);
      constexpr int m = stress.m;
      const RM& D = get_elast_stiff();
      if (D.rows() != N || D.columns() != N) return false;
      // The columns of one block, at N entries from each other.
      const double* col[N];
      const double* const first = D.get_data();
      for (int j = 0; j < N; ++j) col[j] = first + j * N;
      double de[N] = {}, sigma0[N];
#pragma GCC unroll 6
      for (int i = 0; i < n; ++i) de[row.e[i] - 1] = r(i + 1);
      double* sigma = &state.plain_sigma()(1);
      // The strain is found now, so that its load overlaps the stress's and the sums.
      double* eps = &state.plain_eps()(1);
      __builtin_prefetch(eps, 1);
#pragma GCC unroll 6
      for (int i = 0; i < N; ++i) sigma0[i] = sigma[i];
      for (int k = 0; k < 2; ++k)
        if (row.zero[k] > 0) sigma0[row.zero[k] - 1] = 0.0;
      if constexpr (m > 0) {
        for (int a = 0; a < m; ++a) de[stress.at[a]] = 0.0;
        // The residual of the stress rows, 0 - D de, each row summed in increasing j.
        double sum[m];
        if constexpr (m == 2 && stress.at[1] == stress.at[0] + 1) {
          Lanes2 rows = {0.0, 0.0};
#pragma GCC unroll 6
          for (int j = 0; j < N; ++j) rows += load_lanes(col[j] + stress.at[0]) * Lanes2{de[j], de[j]};
          sum[0] = rows[0];
          sum[1] = rows[1];
        } else {
          for (int a = 0; a < m; ++a) sum[a] = 0.0;
#pragma GCC unroll 6
          for (int j = 0; j < N; ++j)
            for (int a = 0; a < m; ++a) sum[a] += col[j][stress.at[a]] * de[j];
        }
        double residual[m];
        for (int a = 0; a < m; ++a) residual[a] = 0.0 - sum[a];
        double inverse[2][2];
        if (!block_inverse<m>(Kind, col, stress.at, inverse)) return false;
        for (int a = 0; a < m; ++a) {
          double x = 0.0;
          for (int b = 0; b < m; ++b) x += inverse[a][b] * residual[b];
          de[stress.at[a]] += x;
        }
        // The driver's step adds 0 to the other strains: -0 becomes +0 there as well. Only
        // the requested ones can be -0: the solved ones are 0 + x, the rest +0.
#pragma GCC unroll 6
        for (int i = 0; i < n; ++i) de[row.e[i] - 1] += 0.0;
      }
      // Each component sums its terms in increasing j, as the full response does.
      double now[N];
      if constexpr (N % 2 == 0) {
        Lanes2 pairs[N / 2];
#pragma GCC unroll 3
        for (int p = 0; p < N / 2; ++p) pairs[p] = load_lanes(sigma0 + 2 * p);
#pragma GCC unroll 6
        for (int j = 0; j < N; ++j) {
          const Lanes2 dj = {de[j], de[j]};
#pragma GCC unroll 3
          for (int p = 0; p < N / 2; ++p) pairs[p] += load_lanes(col[j] + 2 * p) * dj;
        }
#pragma GCC unroll 3
        for (int p = 0; p < N / 2; ++p) store_lanes(now + 2 * p, pairs[p]);
      } else {
#pragma GCC unroll 6
        for (int i = 0; i < N; ++i) now[i] = sigma0[i];
#pragma GCC unroll 6
        for (int j = 0; j < N; ++j) {
          const double* c = col[j];
          const double dj = de[j];
#pragma GCC unroll 6
          for (int i = 0; i < N; ++i) now[i] += c[i] * dj;
        }
      }
      double rn = 0.0;
      if constexpr (m > 0) {
        double miss[N] = {};
        for (int a = 0; a < m; ++a) miss[stress.at[a]] = (sigma0[stress.at[a]] + 0.0) - now[stress.at[a]];
        rn = sparse_lane_two_norm<m>(miss, N, stress.at);
        const double size = lane_two_norm(now, N);
        const double e = size > zk_driver_detail::kRelativeBound * rn && size > 1e-10 ? rn / size : rn;
        if (!(e <= zk_driver_detail::kTolerance)) return false;
        rn = rn + 0.0;
      }
      if (s.rows() != n || s.columns() != 1) s.resize(n);
      double* out = &s(1);
#pragma GCC unroll 6
      for (int i = 0; i < n; ++i) out[i] = now[row.e[i] - 1];
      if (flag == UPDATE_STATE) {
#pragma GCC unroll 6
        for (int i = 0; i < N; ++i) {
          eps[i] += de[i];
          sigma[i] = now[i];
        }
      }
      result = rn;
      return true;
    }
  }

  // The inverse of the block of D at the stress-controlled positions, as invert_block
  // forms it; kept by reduction kind for the next call with the same block.
  template <int m>
  bool block_inverse(int kind, const double* const* col, const int* at, double inverse[2][2]) const {
    using namespace zk_elast_detail;
    double block[2][2] = {};
    for (int a = 0; a < m; ++a)
      for (int b = 0; b < m; ++b) block[a][b] = col[at[b]][at[a]];
    const double key[4] = {block[0][0], block[0][1], block[1][0], block[1][1]};
    double kept[5];
    if (kept_inverses_[kind].find(key, kept)) {
      inverse[0][0] = kept[0], inverse[0][1] = kept[1], inverse[1][0] = kept[2], inverse[1][1] = kept[3];
      return kept[4] != 0.0;
    }
    const bool ok = invert_block(block, m, inverse);
    if (ok) {
      const double values[5] = {inverse[0][0], m > 1 ? inverse[0][1] : 0.0, m > 1 ? inverse[1][0] : 0.0,
                                m > 1 ? inverse[1][1] : 0.0, 1.0};
      kept_inverses_[kind].keep(key, values);
    } else {
      const double values[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
      kept_inverses_[kind].keep(key, values);
    }
    return ok;
  }

  static State& state_of(ZKMaterPoint& point) {
    ZKMaterState* state = point.state;
    // A state of exactly this class (the usual one) needs no cast through the hierarchy.
    State* typed = state != nullptr && zk_is_exactly<State>(*state) ? static_cast<State*>(state)
                                                                        : dynamic_cast<State*>(state);
    if (typed == nullptr) throw_zk(ZKException, 303, "0");
    return *typed;
  }

  void stiffness_at(ZKMaterPoint& point, RM& K) {
    if constexpr (plane_strain) {
      select(get_elast_stiff(), K);
    } else {
      const int n = K.rows() > 0 ? K.rows() : N;
      if (n == N) {
        K = get_elast_stiff();
        return;
      }
      reduced_stiffness(K, ideal_type_for(n, point));
    }
  }
  void compliance_at(ZKMaterPoint& point, RM& K) {
    if constexpr (plane_strain) {
      select(get_elast_compl(), K);
    } else {
      const int n = K.rows() > 0 ? K.rows() : N;
      if (n == N) {
        K = get_elast_compl();
        return;
      }
      reduce_compliance_for(get_elast_compl(), K, ideal_type_for(n, point));
    }
  }
  void stiffness_for(RM& K, int t) {
    const int n = K.rows() > 0 ? K.rows() : N;
    if (n == N)
      K = get_elast_stiff();
    else
      reduced_stiffness(K, t);
  }

  // reduce_stiffness_for of the material's own D, the answer kept by reduction kind for
  // the next request while D stays the same to the bit.
  void reduced_stiffness(RM& K, int t) const {
    using namespace zk_elast_detail;
    const RM& D = get_elast_stiff();
    const int n = K.rows();
    if (n < 1 || n > 5 || K.columns() != n || D.rows() != N || D.columns() != N) {
      reduce_stiffness_for(D, K, t);
      return;
    }
    double key[N * N];
    for (int j = 1; j <= N; ++j)
      for (int i = 1; i <= N; ++i) key[(j - 1) * N + i - 1] = D(i, j);
    KeptStiffness& kept = kept_stiffness_[reduced_kind(n, t)];
    double values[25] = {};
    if (kept.find(key, values)) {
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) K(i, j) = values[(j - 1) * n + i - 1];
      return;
    }
    reduce_stiffness_for(D, K, t);
    if (K.rows() != n || K.columns() != n) return;
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) values[(j - 1) * n + i - 1] = K(i, j);
    kept.keep(key, values);
  }
  void compliance_for(RM& K, int t) {
    const int n = K.rows() > 0 ? K.rows() : N;
    if (n == N)
      K = get_elast_compl();
    else
      reduce_compliance_for(get_elast_compl(), K, t);
  }

  // Components 1, 2 and 4 of a plane-strain matrix.
  static void select(const RM& A, RM& K) {
    static const int keep[3] = {1, 2, 4};
    K.resize(3, 3);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) K(i, j) = A(keep[i - 1], keep[j - 1]);
  }

  // Static condensation of A onto the components of keep (k of them).
  void condense(const RM& A, const int* keep, int k, RM& K) const {
    using namespace zk_elast_detail;
    int removed[6];
    int r = 0;
    for (int i = 1; i <= N; ++i) {
      bool kept = false;
      for (int a = 0; a < k; ++a) kept = kept || keep[a] == i;
      if (!kept) removed[r++] = i;
    }
    for (int a = 0; a < k; ++a)
      if (keep[a] > N) raise_not_provided(__LINE__);
    K.resize(k, k);
    for (int a = 1; a <= k; ++a)
      for (int b = 1; b <= k; ++b) K(a, b) = A(keep[a - 1], keep[b - 1]);
    if (r == 0) return;
    RM& Arr = *ZKTLSGlobalObjectPtr<RM>::get(kCondenseSlot, thread_index);
    Arr.resize(r, r);
    for (int a = 1; a <= r; ++a)
      for (int b = 1; b <= r; ++b) Arr(a, b) = A(removed[a - 1], removed[b - 1]);
    RM inverse;
    inverse.resize(r, r);
    if (invert(r, Arr, inverse) == 0) throw_zk(ZKException, 303, "invert(r, Arr, inverse)");
    for (int a = 1; a <= k; ++a)
      for (int b = 1; b <= k; ++b) {
        double sum = 0.0;
        for (int p = 1; p <= r; ++p)
          for (int q = 1; q <= r; ++q) sum += A(keep[a - 1], removed[p - 1]) * inverse(p, q) * A(removed[q - 1], keep[b - 1]);
        K(a, b) -= sum;
      }
  }

  void reduce_stiffness_for(const RM& D, RM& K, int t) const {
    const int n = K.rows();
    switch (n) {
      case 1: {
        const int keep[] = {1};
        condense(D, keep, 1, K);
        return;
      }
      case 2: {
        const int keep[] = {1, 2};
        condense(D, keep, 2, K);
        return;
      }
      case 3: {
        if (t == ZKIdealisationTypes::PLANE_STRAIN) {
          if (N < 4) raise_not_provided(__LINE__);
          K.resize(3, 3);
          K.zero();
          K(1, 1) = D(1, 1);
          K(1, 2) = D(1, 2);
          K(2, 1) = D(2, 1);
          K(2, 2) = D(2, 2);
          K(3, 3) = D(4, 4);
          return;
        }
        if (t == ZKIdealisationTypes::BEAM_3D) {
          const int keep[] = {1, 4, 6};
          condense(D, keep, 3, K);
          return;
        }
        const int keep[] = {1, 2, 4};
        condense(D, keep, 3, K);
        return;
      }
      case 4: {
        const int keep[] = {1, 2, 3, 4};
        condense(D, keep, 4, K);
        return;
      }
      case 5: {
        const int keep[] = {1, 2, 4, 5, 6};
        condense(D, keep, 5, K);
        return;
      }
      default: raise_not_provided(__LINE__);
    }
  }

  void reduce_compliance_for(const RM& C, RM& K, int t) const {
    const int n = K.rows();
    auto at = [&C](int i, int j) {
      if (i > N || j > N) raise_not_provided(__LINE__);
      return C(i, j);
    };
    if (n < 1 || n > 5) raise_not_provided(__LINE__);
    K.resize(n, n);
    K.zero();
    switch (n) {
      case 1: K(1, 1) = at(1, 1); return;
      case 2:
        K(1, 1) = at(1, 1);
        K(2, 2) = at(2, 2);
        return;
      case 3:
        if (t == ZKIdealisationTypes::BEAM_3D) {
          K(1, 1) = at(1, 1);
          K(2, 2) = at(4, 4);
          K(3, 3) = at(6, 6);
          return;
        }
        for (int i = 1; i <= 2; ++i)
          for (int j = 1; j <= 2; ++j) K(i, j) = at(i, j);
        K(3, 3) = at(4, 4);
        return;
      case 4:
        for (int i = 1; i <= 4; ++i)
          for (int j = 1; j <= 4; ++j) K(i, j) = at(i, j);
        return;
      default:
        for (int i = 1; i <= 2; ++i)
          for (int j = 1; j <= 2; ++j) K(i, j) = at(i, j);
        K(3, 3) = at(4, 4);
        K(4, 4) = at(5, 5);
        K(5, 5) = at(6, 6);
        return;
    }
  }

  // What the reduced requests keep (a copy of the material starts without).
  using KeptStiffness = zk_elast_detail::KeptValues<N * N, 25>;
  mutable zk_elast_detail::KeptValues<4, 5> kept_inverses_[zk_elast_detail::kReducedKinds];
  mutable KeptStiffness kept_stiffness_[zk_elast_detail::kReducedKinds];

  static void place_frame(const RM& T, RM& F, int m) {
    constexpr int size = traits::frame;
    F.resize(size, size);
    F.zero();
    for (int i = 1; i <= size; ++i) F(i, i) = 1.0;
    for (int i = 1; i <= m; ++i)
      for (int j = 1; j <= m; ++j) F(i, j) = T(i, j);
  }
  static double determinant(const RM& F) {
    const int size = F.rows();
    if (size == 1) return F(1, 1);
    if (size == 2) return F(1, 1) * F(2, 2) - F(1, 2) * F(2, 1);
    return F(1, 1) * (F(2, 2) * F(3, 3) - F(2, 3) * F(3, 2)) - F(1, 2) * (F(2, 1) * F(3, 3) - F(2, 3) * F(3, 1)) +
           F(1, 3) * (F(2, 1) * F(3, 2) - F(2, 2) * F(3, 1));
  }
  static void multiply(const RM& Q, const RCV& x, RM& v) {
    v.resize(Q.rows(), 1);
    for (int i = 1; i <= Q.rows(); ++i) {
      double sum = 0.0;
      for (int j = 1; j <= Q.columns(); ++j) sum += Q(i, j) * x(j);
      v(i, 1) = sum;
    }
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class S, class EpsT, class State, int N>), (ZKElastIsotropic<S, EpsT, State, N>),
                             ZKElastIsotropic, ZKGeneralElastIsotropic, 4,
                             "ZKElastIsotropic<S,E,State,N>::classZKElastIsotropic")

typedef ZKElastIsotropic<Sig1D, EEps1D, ZKElastState<Sig1D, EEps1D>, 1> ZK1DElastIsotropic;
typedef ZKElastIsotropic<SigPSS, EEpsPSS, ZKElastState<SigPSS, EEpsPSS>, 3> ZKPlaneStressElastIsotropic;
typedef ZKElastIsotropic<SigPST, EEpsPST, ZKElastState<SigPST, EEpsPST>, 4> ZKPlaneStrainElastIsotropic;
typedef ZKElastIsotropic<ASig, AEEps, ZKElastState<ASig, AEEps>, 4> ZKASymElastIsotropic;
typedef ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6> ZK3DElastIsotropic;

extern template class ZKElastState<Sig1D, EEps1D>;
extern template class ZKElastState<SigPSS, EEpsPSS>;
extern template class ZKElastState<SigPST, EEpsPST>;
extern template class ZKElastState<ASig, AEEps>;
extern template class ZKElastState<Sig3D, EEps3D>;
extern template class ZKElastIsotropic<Sig1D, EEps1D, ZKElastState<Sig1D, EEps1D>, 1>;
extern template class ZKElastIsotropic<SigPSS, EEpsPSS, ZKElastState<SigPSS, EEpsPSS>, 3>;
extern template class ZKElastIsotropic<SigPST, EEpsPST, ZKElastState<SigPST, EEpsPST>, 4>;
extern template class ZKElastIsotropic<ASig, AEEps, ZKElastState<ASig, AEEps>, 4>;
extern template class ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6>;
