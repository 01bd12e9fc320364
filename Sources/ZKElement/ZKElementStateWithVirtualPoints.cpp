// The element state with virtual integration points: real points respond as in the
// plain state with their strain corrected by their accepted increments; a virtual point
// answers the secant stiffness of a real point times its own strain.
#include "ClassLib/CArchive.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"
#include "ZKUtils/ZKThreadContainer.h"

// Points 1 to n, the size of mater_points, are real, and higher numbers are virtual and own no
// material point. A real point leaves its strain increment in a heap vector, where a virtual point
// that names it through b picks it up, so the real point has to be computed first. The secant
// stiffness passes between virtual points in a per-thread matrix, which ties such calls to one
// thread and to their order. At the last point of an updating pass, a nonzero strain mode adds the
// latest increments to the accepted ones.
ZK_IMPLEMENT_OBJECT(ZKElementStateWithVirtualPoints, ZKElementState, 1)

namespace {

// Per-thread entries of the integer heap: the hints of the two vector heaps.
constexpr int kEpsIniOldHintEntry = 191;
// Each of the two heaps has its own entry, since one shared hint would be overwritten by every
// lookup of the other.
constexpr int kDEpsIniHintEntry = 192;
// Per-thread scratch matrix of the borrowed secant stiffness.
constexpr int kSecantStiffnessSlot = 29;

// The "STRAIN" item of a state as a vector, or null.
const RCV* strain_item(ZKMaterState* state) {
  // A missing state, a missing item and an item of another type all give null, which
  // calculate_response counts as zero strain.
  return state != nullptr ? dynamic_cast<const RCV*>(state->get_data("STRAIN", 0)) : nullptr;
}

}  // namespace

ZKElementStateWithVirtualPoints::ZKElementStateWithVirtualPoints() = default;
ZKElementStateWithVirtualPoints::ZKElementStateWithVirtualPoints(const ZKElementStateWithVirtualPoints& src)
    : ZKElementState(src), virtual_points(src.virtual_points) {}
ZKElementStateWithVirtualPoints::~ZKElementStateWithVirtualPoints() = default;

ZKElementState& ZKElementStateWithVirtualPoints::operator=(const ZKElementState& src) {
  // The cast reference selects the overload below, so this does not call itself. From a plain
  // state only the base part is taken, and virtual_points keeps its value.
  if (const auto* other = dynamic_cast<const ZKElementStateWithVirtualPoints*>(&src)) return *this = *other;
  ZKElementState::operator=(src);
  return *this;
}

ZKElementStateWithVirtualPoints& ZKElementStateWithVirtualPoints::operator=(
    const ZKElementStateWithVirtualPoints& src) {
  if (this == &src) return *this;
  ZKElementState::operator=(src);
  virtual_points = src.virtual_points;
  return *this;
}

void ZKElementStateWithVirtualPoints::Serialize(CArchive& ar) {
  ZKElementState::Serialize(ar);
  if (ar.IsStoring())
    ar << static_cast<int32_t>(virtual_points);
  else
    ar >> virtual_points;
}

void ZKElementStateWithVirtualPoints::create_mater_points(ZKInterval<int> interval, const ZKElementGroup* group,
                                                           ZKElement* element, ZKMaterial& material, int mode) {
  // The interval covers real and virtual points, and its tail is cut off. With virtual_points 1, a
  // fresh state given 1 to 9 gets points 1 to 8, and 9 is then treated as virtual.
  interval.to -= virtual_points;
  ZKElementState::create_mater_points(interval, group, element, material, mode);
}

// The sign of b matters for virtual points: positive b computes the stiffness of real point b,
// negative b reuses the matrix already there. The argument c names the point that closes the pass,
// 0 meaning the last virtual one.
double ZKElementStateWithVirtualPoints::calculate_response(ZKMaterial& material, int ip, RCV& strain, RCV& increment,
                                                           ZKMaterial::UpdateFlag flag, RCV& stress, int b, int c) {
  const int n = mater_points.GetSize();
  const int mode = initial_strain_mode();
  int& old_hint = *get_TLS_Global_IntHeap().get_element(kEpsIniOldHintEntry, 0);
  int& latest_hint = *get_TLS_Global_IntHeap().get_element(kDEpsIniHintEntry, 0);
  AO_RM<RCV, RCV&>& accepted = point_vectors(ZK_EPS_INI_OLD_HEAP_NAME, strain.rows(), old_hint);
  AO_RM<RCV, RCV&>& latest = point_vectors(ZK_DEPS_INI_HEAP_NAME, 0, latest_hint);
  double result = 0.0;
  if (ip <= n) {
    // Stored before the response, so that virtual points and the closing step find it whatever the
    // mode.
    latest(ip) = increment;
    if (mode != 0) {
      const RCV& a = accepted(ip);
      ZKMaterPoint* point = get_mater_point(ip);
      if (point == nullptr) throw_zk(ZKException, 303, "mater_point != NULL");
      const bool has_copy =
          point->stored_states.GetSize() >= 1 && static_cast<ZKObject*>(point->stored_states.GetAtF(1)) != nullptr;
      const RCV* s = nullptr;
      // With update_mode 1 the strain comes from the first stored copy, and without such a copy it
      // counts as zero; otherwise the current state supplies it.
      if (point->update_mode == 1 && has_copy)
        s = strain_item(static_cast<ZKMaterState*>(static_cast<ZKObject*>(point->stored_states.GetAtF(1))));
      else if (point->update_mode != 1)
        s = strain_item(point->state);
      for (int i = 1; i <= strain.rows(); ++i) {
        const double si = s != nullptr && i <= s->rows() ? (*s)(i) : 0.0;
        const double ai = i <= a.rows() ? a(i) : 0.0;
        // The strain held by the state is exchanged for the accepted increments: 0.005 with 0.002
        // in the state and 0.001 accepted becomes 0.004. Rows that either vector lacks count as
        // zero.
        strain(i) = strain(i) - si + ai;
      }
    }
    result = ZKElementState::point_response(material, ip, strain, increment, flag, stress);
  } else {
    const int k = b < 0 ? -b : b;
    if (k < 1 || k > n) throw_zk(ZKException, 303, "b > 0 && b <= number_of_mater_points");
    // The caller's increment is overwritten with that of the real point, so it is an output here.
    increment = latest(k);
    const RCV& a = accepted(k);
    // The latest increment is left out only in an updating pass with mode 0. An own strain of
    // 0.003 with 0.001 accepted and 0.0005 latest gives 0.0045, or 0.004 in that one case.
    const bool add_increment = flag != ZKMaterial::UPDATE_STATE || mode != 0;
    for (int i = 1; i <= strain.rows(); ++i) {
      strain(i) += i <= a.rows() ? a(i) : 0.0;
      if (add_increment && i <= increment.rows()) strain(i) += increment(i);
    }
    RM& D = *ZKTLSGlobalObjectPtr<RM>::get(kSecantStiffnessSlot, 0);
    // With negative b, D still holds what an earlier call on this thread put there, so a call with
    // positive b for the same real point must come first.
    if (b > 0) {
      D.resize(strain.rows(), strain.rows());
      ZKMaterPoint* point = get_mater_point(b);
      if (point == nullptr) throw_zk(ZKException, 303, "mater_point != NULL");
      point->predictor_stiff(material, D, ZK_SECANT_STIFFNESS_REQUEST);
    }
    if (D.columns() != strain.rows()) throw_zk(ZKException, 303, "D.columns() == strain.rows()");
    stress.resize(D.rows());
    multiplication(D, strain, stress);
    result = 0.0;
  }
  const int last = c != 0 ? c : n + virtual_points;
  // Accepting waits for the closing point because virtual points add both vectors: done earlier,
  // the latest increment would count twice for those that follow. It also adds each increment once
  // per pass, for example 0.001 + 0.0005 = 0.0015.
  if (mode != 0 && flag == ZKMaterial::UPDATE_STATE && ip == last)
    for (int j = 1; j <= n; ++j) {
      RCV& aj = accepted(j);
      const RCV& dj = latest(j);
      for (int i = 1; i <= aj.rows() && i <= dj.rows(); ++i) aj(i) += dj(i);
    }
  return result;
}
