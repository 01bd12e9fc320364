// The mixed stress/strain control driver: for one material point it finds the strain
// increments of the stress-controlled components for which the material's own response
// gives the prescribed stress increments, repeating the response with the constant
// stiffness of the entry state. ZKStrainControl<N> tells per component whether its
// strain (flag 1) or its stress (flag 0) is prescribed. Plain classes, not registered.
#pragma once

#include <atomic>
#include <new>
#include <typeinfo>

#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"
#include "ZKUtils/ZKThreadContainer.h"

// Whether object is of exactly class T. One class may have a type_info of its own in
// each shared library, and their comparison then reads the names: the one last found
// equal is kept, so that the usual check compares addresses only.
template <class T>
[[gnu::always_inline]] inline bool zk_is_exactly(const ZKObject& object) {
  static std::atomic<const std::type_info*> known{&typeid(T)};
  const std::type_info& type = typeid(object);
  if (&type == &typeid(T) || &type == known.load(std::memory_order_relaxed)) return true;
  if (!(type == typeid(T))) return false;
  known.store(&type, std::memory_order_relaxed);
  return true;
}

// A scratch object of class H in slot s of the thread's part of the global object heap.
// Unlike the plain typed lookup it checks the class of what the slot holds, so template
// instances of different types may share one slot number on a thread.
template <class H>
H& zk_basic_scratch(int slot, int thread) {
  Op_UM<ZKObject*>& entry = get_TLS_Global_ObjectPtrHeap().get_container(thread).GetAtF(slot);
  ZKObject* held = entry;
  // The slot holds an H itself but for the first call: no cast through the hierarchy.
  H* object = held != nullptr && zk_is_exactly<H>(*held) ? static_cast<H*>(held) : dynamic_cast<H*>(held);
  if (object == nullptr) {
    object = new (std::nothrow) H;
    if (object == nullptr)
      throw zk_make_exception<ZKAllocExc>(__LINE__, "Include/ZKMaterial/ZKElastIsotropic/ZKMaterDriver",
                                          __TIMESTAMP__, "ZKUtils_MFC", 401);
    entry = object;
  }
  return *object;
}

// Holder of one owned state (the driver's copy of the entry state).
class ZKMaterStateHolder : public ZKObject {
 public:
  ZKMaterStateHolder() = default;
  ZKMaterStateHolder(const ZKMaterStateHolder&) = delete;
  ZKMaterStateHolder& operator=(const ZKMaterStateHolder&) = delete;
  ~ZKMaterStateHolder() override { delete state; }
  // The holder's copy becomes src (assignment when the class matches, else a new copy).
  ZKMaterState& hold_copy_of(const ZKMaterState& src) {
    if (state != nullptr && state->GetRuntimeClass() == src.GetRuntimeClass()) {
      *state = src;
      return *state;
    }
    ZKObject* copy = src.get_copy_constructor_ptr()(src);
    ZKMaterState* typed = dynamic_cast<ZKMaterState*>(copy);
    if (typed == nullptr) {
      delete copy;
      throw zk_make_exception<ZKAllocExc>(__LINE__, "Include/ZKMaterial/ZKElastIsotropic/ZKMaterDriver",
                                          __TIMESTAMP__, "ZKUtils_MFC", 401);
    }
    delete state;
    state = typed;
    return *state;
  }
  ZKMaterState* state = nullptr;
};

template <int N>
class ZKStrainControl : public ZKObject {
 public:
  ZKStrainControl() : flags(new (std::nothrow) int[N]) {
    if (flags == nullptr)
      throw zk_make_exception<ZKAllocExc>(__LINE__, "Include/ZKMaterial/ZKElastIsotropic/ZKMaterDriver",
                                          __TIMESTAMP__, "ZKUtils_MFC", 401);
    for (int i = 0; i < N; ++i) flags[i] = 1;
  }
  ZKStrainControl(const ZKStrainControl& src) : ZKStrainControl() {
    for (int i = 0; i < N; ++i) flags[i] = src.flags[i];
  }
  ZKStrainControl& operator=(const ZKStrainControl& src) {
    for (int i = 0; i < N; ++i) flags[i] = src.flags[i];
    return *this;
  }
  ~ZKStrainControl() override { delete[] flags; }
  // Flag of component i (1-based).
  int& operator()(int i) { return flags[i - 1]; }
  int operator()(int i) const { return flags[i - 1]; }
  void set_all(int value) {
    for (int i = 0; i < N; ++i) flags[i] = value;
  }

  int* flags;
};

namespace zk_driver_detail {
inline constexpr double kRelativeBound = 2.220446049250313e-13;
inline constexpr double kTolerance = 0.001;
// The per-thread slots of the driver.
inline constexpr int kKssSlot = 155, kKSlot = 156, kCorrectionSlot = 157, kStateSlot = 158, kSigmaSlot = 159,
                     kTargetSlot = 160, kResidualSlot = 161, kEntryStressSlot = 162;
}  // namespace zk_driver_detail

template <class S, class E, class State, int N>
class ZKMaterDriver {
 public:
  ZKMaterDriver() = default;
  ZKMaterDriver(const ZKMaterDriver&) = default;
  ZKMaterDriver& operator=(const ZKMaterDriver&) = default;
  virtual ~ZKMaterDriver() = default;

  // de and ds (N components): on entry the prescribed strain increments of the flag-1
  // and stress increments of the flag-0 components; on return the whole increments.
  // Answers the last residual norm plus the last response's value (all flags 1: the
  // single response's value).
  virtual double update_state(const ZKStrainControl<N>& control, ZKMaterial& material, RCV& de, RCV& ds,
                              ZKMaterPoint& point, int iteration_limit, int tangent) {
    using namespace zk_driver_detail;
    const int thread = material.thread_index;
    const int n = N;
    RM& Kss = *ZKTLSGlobalObjectPtr<RM>::get(kKssSlot, thread);
    RM& K = *ZKTLSGlobalObjectPtr<RM>::get(kKSlot, thread);
    RCV& d = *ZKTLSGlobalObjectPtr<RCV>::get(kCorrectionSlot, thread);
    RCV& sigma = *ZKTLSGlobalObjectPtr<RCV>::get(kSigmaSlot, thread);
    RCV& target = *ZKTLSGlobalObjectPtr<RCV>::get(kTargetSlot, thread);
    RCV& r = *ZKTLSGlobalObjectPtr<RCV>::get(kResidualSlot, thread);
    Kss.resize(n, n);
    K.resize(n, n);
    d.resize(n);
    sigma.resize(n);
    target.resize(n);
    r.resize(n);
    de.resize_copy(n);
    ds.resize_copy(n);
    if (tangent != 0)
      material.tangent_stiff(point, K);
    else
      material.elast_stiff(point, K);

    const RCV& sigma0 = entry_stress(point);
    int stress_map[N];
    int m = 0;
    target.zero();
    for (int i = 1; i <= n; ++i) {
      if (control(i) != 0) {
        ds(i) = 0.0;
      } else {
        de(i) = 0.0;
        target(i) = sigma0(i) + ds(i);
        stress_map[m++] = i;
      }
    }

    if (m == 0) {
      RCV& entry = *ZKTLSGlobalObjectPtr<RCV>::get(kEntryStressSlot, thread);
      entry = sigma0;
      const double value = material.calculate_response(de, ZKMaterial::UPDATE_STATE, point, sigma);
      for (int i = 1; i <= n; ++i) ds(i) = sigma(i) - entry(i);
      return value;
    }

    // K is not needed after the residual: it receives the inverse of the m x m block.
    Kss.zero();
    for (int a = 1; a <= m; ++a)
      for (int b = 1; b <= m; ++b) Kss(a, b) = K(stress_map[a - 1], stress_map[b - 1]);
    // r = ds - K de, the sums of K de run over K's columns (each row in increasing j).
    double kde[N] = {};
    for (int j = 1; j <= n; ++j) {
      const double* Kj = &K(1, j);
      const double dej = de(j);
      for (int i = 0; i < n; ++i) kde[i] += Kj[i] * dej;
    }
    for (int i = 1; i <= n; ++i) r(i) = ds(i) - kde[i - 1];
    if (invert(m, Kss, K) == 0) throw_zk(ZKException, 303, "invert(m, Kss, K)");

    // Each iteration starts again from the entry state. A state of the driver's own class
    // that holds just its stress and strain keeps their values on the stack: all that a
    // copy of it would put back. Any other state is copied whole into the thread's holder.
    typename State::Values entry_values;
    State* plain = plain_state(point);
    ZKMaterState* entry_state = nullptr;
    if (plain == nullptr || !entry_values.take(*plain) || entry_values.n_sigma < n)
      entry_state = &zk_basic_scratch<ZKMaterStateHolder>(kStateSlot, thread).hold_copy_of(
          *static_cast<ZKMaterState*>(point.state));
    double value = 0.0;
    for (int iteration = 0;;) {
      if (entry_state != nullptr)
        *static_cast<ZKMaterState*>(point.state) = *entry_state;
      else
        entry_values.put_back(*plain);
      d.zero();
      for (int a = 1; a <= m; ++a) {
        double sum = 0.0;
        for (int b = 1; b <= m; ++b) sum += K(a, b) * r(stress_map[b - 1]);
        d(stress_map[a - 1]) = sum;
      }
      for (int i = 1; i <= n; ++i) de(i) += d(i);
      value = material.calculate_response(de, ZKMaterial::UPDATE_STATE, point, sigma);
      const RCV& now = stress_of(point);
      r.zero();
      for (int a = 0; a < m; ++a) r(stress_map[a]) = target(stress_map[a]) - now(stress_map[a]);
      const double rn = r.two_norm();
      const double s = magnitude(now);
      const double e = s > kRelativeBound * rn && s > 1e-10 ? rn / s : rn;
      if (e <= kTolerance) break;
      if (++iteration >= iteration_limit) break;
    }
    const RCV& now = stress_of(point);
    if (entry_state != nullptr) {
      const RCV& before = stress_of(*entry_state);
      for (int i = 1; i <= n; ++i) ds(i) = now(i) - before(i);
    } else {
      for (int i = 1; i <= n; ++i) ds(i) = now(i) - entry_values.sigma[i - 1];
    }
    return r.two_norm() + value;
  }

 protected:
  // The stress magnitude of the convergence test.
  virtual double magnitude(const RCV& stress) const { return stress.two_norm(); }

 private:
  static const RCV& stress_of(ZKMaterState& state) {
    // A state of the driver's own class answers without the look-up by label.
    if (zk_is_exactly<State>(state))
      if (const RCV* stress = State::labelled_stress(static_cast<State&>(state))) return *stress;
    ZKObject* item = state.get_data("STRESS", 0);
    RCV* stress = dynamic_cast<RCV*>(item);
    if (stress == nullptr) throw_zk(ZKException, 303, "0");
    return *stress;
  }

 public:
  // The point's state when it is of exactly State and holds just its stress and strain;
  // null otherwise.
  [[gnu::always_inline]] static State* plain_state(ZKMaterPoint& point) {
    ZKMaterState* state = point.state;
    if (state == nullptr || !zk_is_exactly<State>(*state)) return nullptr;
    State* typed = static_cast<State*>(state);
    // Its stress is also the one the look-up by label finds.
    return State::holds_just_labelled_stress_and_strain(*typed) ? typed : nullptr;
  }

 private:
  static const RCV& stress_of(ZKMaterPoint& point) { return stress_of(*static_cast<ZKMaterState*>(point.state)); }
  const RCV& entry_stress(ZKMaterPoint& point) const { return stress_of(point); }
};
