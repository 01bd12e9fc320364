// ZKWrap<T> and ZKWrapForThread<T>: a ZKObject holding one T by value, so that a plain
// value (a matrix, a vector, a container) can live in an owning object slot, above all as
// a per-thread scratch object. Wrappers have no class record: GetRuntimeClass is an
// assertion error, and they are never created by name or serialised.
#pragma once

#include <new>
#include <type_traits>
#include <typeinfo>

#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"

namespace zk_wrap_detail {
// T built with the argument where T takes one, else default-constructed.
template <class T>
T construct(int argument) {
  if constexpr (std::is_constructible_v<T, int>)
    return T(argument);
  else
    return T();
}
}  // namespace zk_wrap_detail

template <class T>
class ZKWrap : public ZKObject {
 public:
  ZKWrap() : wrapped(zk_wrap_detail::construct<T>(0)) {}
  ZKWrap(const ZKWrap& src) : ZKObject(src), wrapped(src.wrapped) {}
  ~ZKWrap() override = default;

  CRuntimeClass* GetRuntimeClass() const override { throw_zk(ZKException, 303, "0"); }
  // The argument must be a wrapper of the same T (std::bad_cast otherwise).
  ZKObject& operator=(const ZKObject& src) override {
    const ZKWrap& w = dynamic_cast<const ZKWrap&>(src);
    ZKObject::operator=(w);
    wrapped = w.wrapped;
    return *this;
  }
  ZKWrap& operator=(const ZKWrap& src) {
    *this = static_cast<const ZKObject&>(src);
    return *this;
  }
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &ZKWrap::copy_constructor; }
  static ZKObject* copy_constructor(const ZKObject& src) {
    return new (std::nothrow) ZKWrap(dynamic_cast<const ZKWrap&>(src));
  }

  T wrapped;

 protected:
  struct with_argument {};
  ZKWrap(with_argument, int argument) : wrapped(zk_wrap_detail::construct<T>(argument)) {}
};

// The same wrapper for per-thread copies of a routine's work data: T is built with the
// thread argument of the getter that made it.
template <class T>
class ZKWrapForThread : public ZKWrap<T> {
 public:
  explicit ZKWrapForThread(int thread = 0) : ZKWrap<T>(typename ZKWrap<T>::with_argument{}, thread) {}
  ZKWrapForThread(const ZKWrapForThread& src) : ZKWrap<T>(src) {}
  ~ZKWrapForThread() override = default;

  using ZKWrap<T>::operator=;
  ZKWrapForThread& operator=(const ZKWrapForThread& src) {
    ZKWrap<T>::operator=(src);
    return *this;
  }
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &ZKWrapForThread::copy_constructor; }
  static ZKObject* copy_constructor(const ZKObject& src) {
    return new (std::nothrow) ZKWrapForThread(dynamic_cast<const ZKWrapForThread&>(src));
  }
};
