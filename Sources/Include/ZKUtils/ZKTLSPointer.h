// Thread-local pointers, the OpenMP thread-number wrappers and the nest lock with its guard.
#pragma once

#include <cstdint>
#include <omp.h>

// Thread-local storage slots: a slot holds one pointer per thread; a thread that never set
// it reads null. Failures raise ZKAllocExc 401.
namespace zk::tls {
uint32_t alloc_slot();
void free_slot(uint32_t slot);
void set_value(uint32_t slot, void* value);
void* get_value(uint32_t slot);
}  // namespace zk::tls

// A pointer with one value per operating-system thread.
template <class T>
class ZKTLSPointer {
 public:
  ZKTLSPointer() : slot_index(zk::tls::alloc_slot()) {}
  ~ZKTLSPointer() { zk::tls::free_slot(slot_index); }
  ZKTLSPointer(const ZKTLSPointer&) = delete;
  ZKTLSPointer& operator=(const ZKTLSPointer&) = delete;

  ZKTLSPointer& set(T* value) {
    zk::tls::set_value(slot_index, value);
    return *this;
  }
  T* get() const { return static_cast<T*>(zk::tls::get_value(slot_index)); }

 private:
  uint32_t slot_index;
};

class ZKFEModel;
// The model the calling thread works on.
extern ZKTLSPointer<ZKFEModel> FE_Model_Ptr;

// 1 while a parallel element loop runs.
extern int32_t is_running_parallel;

int32_t my_omp_get_num_threads();
int32_t my_omp_get_thread_num();

// An OpenMP nest lock; a copy gets a lock of its own.
class ZKOpenMPNestLock {
 public:
  ZKOpenMPNestLock();
  ZKOpenMPNestLock(const ZKOpenMPNestLock&);
  ZKOpenMPNestLock& operator=(const ZKOpenMPNestLock&) { return *this; }
  virtual ~ZKOpenMPNestLock();

  void set();
  void unset();

 private:
  omp_nest_lock_t lock;
};

// Holds a lock for its scope; a null lock holds nothing.
template <class LOCK>
class ZKOpenMPCritSection {
 public:
  explicit ZKOpenMPCritSection(LOCK* lock_ptr) : lock(lock_ptr) {
    if (lock) lock->set();
  }
  virtual ~ZKOpenMPCritSection() {
    if (lock) lock->unset();
  }
  ZKOpenMPCritSection(const ZKOpenMPCritSection&) = delete;
  ZKOpenMPCritSection& operator=(const ZKOpenMPCritSection&) = delete;

 private:
  LOCK* lock;
};
