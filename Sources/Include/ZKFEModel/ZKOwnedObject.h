// ZKOwnedObject: owner of at most one object, one pointer wide. It stands for an
// Op<ZKObject*> member that almost every object leaves empty and whose note nobody sets
// (the element's state): the element's parts then spend 8 bytes where the holder's note,
// hash and vtable took 32. It behaves and archives exactly as that holder: copies are
// deep, an object of the same class is assigned in place, and the archive carries the
// holder's own bytes. A note read from an archive is kept and written back: such a
// holder keeps a whole Op<ZKObject*> on the heap, marked by the pointer's low bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"

class ZKOwnedObject {
 public:
  typedef Op<ZKObject*> holder_type;

  ZKOwnedObject() = default;
  ZKOwnedObject(const ZKOwnedObject& src) { *this = src; }
  ~ZKOwnedObject() {
    if (noted())
      delete holder();
    else
      delete plain();
  }

  ZKOwnedObject& operator=(const ZKOwnedObject& src) {
    if (&src == this) return *this;
    if (!noted() && !src.noted()) {
      ZKObject* from = src.plain();
      ZKObject* mine = plain();
      if (mine != nullptr && from != nullptr && mine->GetRuntimeClass() == from->GetRuntimeClass())
        *mine = *from;  // virtual: the object's own assignment
      else
        *this = from != nullptr ? copy_of(*from) : nullptr;
      return *this;
    }
    holder_type& mine = as_holder();
    if (src.noted()) {
      try {
        mine = *src.holder();
      } catch (...) {
        fold();
        throw;
      }
    } else {
      holder_type view;
      view.attach(src.plain());
      try {
        mine = view;
      } catch (...) {
        view.detach();
        fold();
        throw;
      }
      view.detach();
    }
    fold();
    return *this;
  }
  // Takes ownership of p; the object held before is deleted unless it is p itself.
  ZKOwnedObject& operator=(ZKObject* p) {
    if (noted()) {
      *holder() = p;
      return *this;
    }
    ZKObject* old = plain();
    if (p == old) return *this;
    bits_ = reinterpret_cast<std::uintptr_t>(p);
    delete old;
    return *this;
  }
  ZKOwnedObject& operator=(std::nullptr_t) { return *this = static_cast<ZKObject*>(nullptr); }

  operator ZKObject*() const { return get(); }
  ZKObject* operator->() const { return get(); }
  ZKObject* get() const { return noted() ? static_cast<ZKObject*>(*holder()) : plain(); }
  // Neither an object nor a note: what a copy or an archive would carry is the empty holder.
  bool empty() const { return bits_ == 0; }

  // The holder's image: schema block, note, 0 or the class tag and the object.
  void Serialize(CArchive& ar) {
    if (noted()) {
      try {
        holder()->Serialize(ar);
      } catch (...) {
        fold();
        throw;
      }
      fold();
      return;
    }
    holder_type view;
    view.attach(plain());
    bits_ = 0;  // the image's object to write, keep, replace or delete
    try {
      view.Serialize(ar);
    } catch (...) {
      bits_ = reinterpret_cast<std::uintptr_t>(view.detach());
      throw;
    }
    ZKObject* p = view.detach();
    bits_ = reinterpret_cast<std::uintptr_t>(p);
    if (view.data_note().IsEmpty()) return;
    // A note came with the image: the holder keeps it (copied without an object).
    auto* h = new (std::nothrow) holder_type(view);
    if (h == nullptr) raise_alloc(__LINE__);
    h->attach(p);
    bits_ = reinterpret_cast<std::uintptr_t>(h) | 1u;
  }

 private:
  std::uintptr_t bits_ = 0;  // the object, or (bit 0 set) a holder that keeps a note too

  bool noted() const { return (bits_ & 1u) != 0; }
  holder_type* holder() const { return reinterpret_cast<holder_type*>(bits_ & ~std::uintptr_t{1}); }
  ZKObject* plain() const { return reinterpret_cast<ZKObject*>(bits_); }

  [[noreturn]] static void raise_alloc(int line) {
    throw zk_make_exception<ZKAllocExc>(line, "Sources/Include/ZKFEModel/ZKOwnedObject", __TIMESTAMP__,
                                        "ZKUtils_MFC", 401);
  }
  static ZKObject* copy_of(const ZKObject& object) {
    ZKObject* p = object.get_copy_constructor_ptr()(object);
    if (p == nullptr) raise_alloc(__LINE__);
    return p;
  }
  // The heap holder, made around the plain object when there is none yet.
  holder_type& as_holder() {
    if (!noted()) {
      auto* h = new (std::nothrow) holder_type;
      if (h == nullptr) raise_alloc(__LINE__);
      h->attach(plain());
      bits_ = reinterpret_cast<std::uintptr_t>(h) | 1u;
    }
    return *holder();
  }
  // A heap holder whose note is empty goes back to the plain pointer.
  void fold() {
    if (!noted() || !holder()->data_note().IsEmpty()) return;
    holder_type* h = holder();
    bits_ = reinterpret_cast<std::uintptr_t>(h->detach());
    delete h;
  }
};

static_assert(sizeof(ZKOwnedObject) == sizeof(void*));
