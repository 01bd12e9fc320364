// The response of an integration point by the model's initial-strain mode: incremental
// (1: the point keeps its accepted state) or total (0: a re-initialised state computes
// the sum of the accepted increments plus the new one, as a trial).
#include <typeinfo>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKUtils/ZKException.h"

namespace {

// The calling thread's position hint of "EpsIniOldHeap" in the plain response.
thread_local int eps_ini_old_hint = -1;

// The points after ip, each one level further down its state's chain of blocks (point,
// state, its items, their objects): an element answers its points in turn, and each
// level's block is then in cache when the next call reads it to reach the one below.
[[gnu::always_inline]] inline void fetch_points_ahead(AOp<Op<ZKMaterPoint*>>& points, int ip) {
  const int n = points.GetSize();
  if (ip + 1 > n) return;
  auto point = [&points](int k) -> ZKMaterPoint* { return points.GetAtF(k); };
  auto state = [&point](int k) -> ZKMaterState* {
    ZKMaterPoint* p = point(k);
    return p != nullptr ? static_cast<ZKMaterState*>(p->state) : nullptr;
  };
  if (ip + 4 <= n) __builtin_prefetch(point(ip + 4));
  if (ip + 3 <= n)
    if (ZKMaterState* s = state(ip + 3)) __builtin_prefetch(s);
  if (ip + 2 <= n)
    if (ZKMaterState* s = state(ip + 2); s != nullptr && s->items.GetSize() > 0) {
      __builtin_prefetch(&s->items.GetAtF(1));
      __builtin_prefetch(&s->items.GetAtF(s->items.GetSize()));
    }
  if (ZKMaterState* s = state(ip + 1)) {
    const int items = s->items.GetSize() < 4 ? s->items.GetSize() : 4;
    for (int i = 1; i <= items; ++i) __builtin_prefetch(static_cast<ZKObject*>(s->items.GetAtF(i)));
  }
}

// The response of point ip in the incremental mode: the strain takes the increment and
// the point answers from its own state. Of this file only, so that both entries take it
// without a call.
[[gnu::always_inline]] inline double incremental_response(ZKMaterPoint& point, ZKMaterial& material, RCV& strain,
                                                          const RCV& increment, ZKMaterial::UpdateFlag flag,
                                                          RCV& stress, const ZKPointConstants* constants) {
  const int rows = strain.rows() < increment.rows() ? strain.rows() : increment.rows();
  // Through the entries' addresses: the vectors' tables are then read once, not at
  // every entry (each entry reads only its own increment, so a shared vector adds the same).
  if (rows > 0) {
    double* const s = &strain(1);
    const double* const d = &increment(1);
    for (int i = 0; i < rows; ++i) s[i] += d[i];
  }
  return constants != nullptr ? point.calculate_response(strain, flag, material, stress, *constants)
                              : point.calculate_response(strain, flag, material, stress);
}

// The point of ip (303 when there is none), the next points' chains fetched.
[[gnu::always_inline]] inline ZKMaterPoint& point_at(ZKElementState& state, int ip) {
  ZKMaterPoint* point = state.get_mater_point(ip);
  if (point == nullptr) throw_zk(ZKException, 303, "mater_point != NULL");
  fetch_points_ahead(state.mater_points, ip);
  return *point;
}

}  // namespace

double ZKElementState::point_response(ZKMaterial& material, int ip, RCV& strain, RCV& increment,
                                      ZKMaterial::UpdateFlag flag, RCV& stress,
                                      const ZKPointConstants* constants) {
  ZKMaterPoint* point = &point_at(*this, ip);
  const auto respond = [&](ZKMaterial::UpdateFlag f) {
    return constants != nullptr ? point->calculate_response(strain, f, material, stress, *constants)
                                : point->calculate_response(strain, f, material, stress);
  };
  const int mode = constants != nullptr && constants->strain_update_mode >= 0 ? constants->strain_update_mode
                                                                            : initial_strain_mode();
  if (mode == 1) return incremental_response(*point, material, strain, increment, flag, stress, constants);
  if (mode != 0) throw_zk(ZKException, 303, "0");
  point->reset();
  RCV& accepted = point_vectors(ZK_EPS_INI_OLD_HEAP_NAME, increment.rows(), eps_ini_old_hint)(ip);
  if (accepted.rows() < increment.rows()) accepted.resize_copy(increment.rows());
  if (strain.rows() < increment.rows()) strain.resize_copy(increment.rows());
  for (int i = 1; i <= increment.rows(); ++i) strain(i) = increment(i) + accepted(i) + strain(i);
  const double result = respond(ZKMaterial::TRIAL_STATE);
  if (flag == ZKMaterial::UPDATE_STATE)
    for (int i = 1; i <= increment.rows(); ++i) accepted(i) += increment(i);
  return result;
}

double ZKElementState::calculate_response(ZKMaterial& material, int ip, RCV& strain, RCV& increment,
                                          ZKMaterial::UpdateFlag flag, RCV& stress, int, int) {
  return point_response(material, ip, strain, increment, flag, stress);
}

double ZKElementState::calculate_response(ZKMaterial& material, int ip, RCV& strain, RCV& increment,
                                          ZKMaterial::UpdateFlag flag, RCV& stress,
                                          const ZKPointConstants& constants) {
  if (typeid(*this) != typeid(ZKElementState))
    return calculate_response(material, ip, strain, increment, flag, stress, 1, 0);
  // The usual incremental mode here, the rest as point_response answers it.
  if (constants.strain_update_mode == 1)
    return incremental_response(point_at(*this, ip), material, strain, increment, flag, stress, &constants);
  return point_response(material, ip, strain, increment, flag, stress, &constants);
}
