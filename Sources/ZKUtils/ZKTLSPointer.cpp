// Thread-local storage slots over C++ thread_local, the OpenMP wrappers and the nest lock.
#include "ZKUtils/ZKTLSPointer.h"

#include "ZKUtils/ZKException.h"

#include <pthread.h>

#include <atomic>

namespace {

constexpr uint32_t SLOT_COUNT = 64;

// A slot's generation is odd while it is allocated. A thread's value counts only when it was
// stored under the current generation, so a new slot reads null on every thread.
std::atomic<uint32_t> slot_generation[SLOT_COUNT];

struct ThreadSlot {
  uint32_t generation;
  void* value;
};
thread_local ThreadSlot thread_slots[SLOT_COUNT];

[[noreturn]] __attribute__((cold, noinline)) void bad_slot() { throw_zk(ZKAllocExc, 401); }

// Inlined into the reads: the model pointer is read a few thousand times per iteration.
inline uint32_t live_generation(uint32_t slot) {
  if (slot >= SLOT_COUNT) [[unlikely]]
    bad_slot();
  const uint32_t g = slot_generation[slot].load(std::memory_order_acquire);
  if ((g & 1u) == 0) [[unlikely]]
    bad_slot();
  return g;
}

}  // namespace

namespace zk::tls {

uint32_t alloc_slot() {
  for (uint32_t s = 0; s < SLOT_COUNT; ++s) {
    uint32_t g = slot_generation[s].load(std::memory_order_relaxed);
    while ((g & 1u) == 0)
      if (slot_generation[s].compare_exchange_weak(g, g + 1, std::memory_order_acq_rel)) return s;
  }
  throw_zk(ZKAllocExc, 401);
}

void free_slot(uint32_t slot) {
  if (slot >= SLOT_COUNT) return;
  uint32_t g = slot_generation[slot].load(std::memory_order_relaxed);
  while ((g & 1u) != 0 && !slot_generation[slot].compare_exchange_weak(g, g + 1, std::memory_order_acq_rel)) {
  }
}

void set_value(uint32_t slot, void* value) {
  thread_slots[slot < SLOT_COUNT ? slot : 0] = ThreadSlot{live_generation(slot), value};
}

void* get_value(uint32_t slot) {
  const uint32_t g = live_generation(slot);
  const ThreadSlot& t = thread_slots[slot];
  return t.generation == g ? t.value : nullptr;
}

}  // namespace zk::tls

// Allocated before the other files of the library initialise, so that any of them may use it.
__attribute__((init_priority(101))) ZKTLSPointer<ZKFEModel> FE_Model_Ptr;

int32_t my_omp_get_num_threads() { return omp_get_num_threads(); }
int32_t my_omp_get_thread_num() { return omp_get_thread_num(); }

namespace {

// A forked child leaves its nest locks undestroyed: those made before the fork belong to
// the parent's runtime, where destroying one fails, and the child (an analysis worker,
// which ends without tearing anything down) loses nothing by keeping those it made.
std::atomic<bool> forked_child{false};
[[maybe_unused]] const int fork_handler = pthread_atfork(nullptr, nullptr, [] { forked_child.store(true); });

}  // namespace

ZKOpenMPNestLock::ZKOpenMPNestLock() { omp_init_nest_lock(&lock); }
ZKOpenMPNestLock::ZKOpenMPNestLock(const ZKOpenMPNestLock&) { omp_init_nest_lock(&lock); }
ZKOpenMPNestLock::~ZKOpenMPNestLock() {
  if (!forked_child.load(std::memory_order_relaxed)) omp_destroy_nest_lock(&lock);
}
void ZKOpenMPNestLock::set() { omp_set_nest_lock(&lock); }
void ZKOpenMPNestLock::unset() { omp_unset_nest_lock(&lock); }
