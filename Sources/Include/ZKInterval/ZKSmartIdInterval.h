// ZKSmartIdInterval<int>: an interval whose bounds are smart ids. The input names the
// bounds by reference ids ("5 TO 100"); iteration runs over internal ids, from the current
// position of the first bound to that of the second, so the range follows the objects
// when cells are inserted or removed before the iteration starts.
//
// The owner places smart ids of the right class (a node smart id, an element smart id ...)
// into `from` and `to` before reading; copies copy those objects through their factories.
#pragma once

#include <cstdint>
#include <ostream>

#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKIdsMap/ZKSmartIdBase.h"
#include "ZKInterval/ZKInterval.h"
#include "ZKInterval/ZKIntervalInput.h"

template <class T>
class ZKSmartIdInterval : public ZKObject {
  ZK_DECLARE_TEMPLATE_OBJECT(ZKSmartIdInterval, ZKObject)

 public:
  typedef ZKSmartIdBase<T, T> bound_type;

  Op_UM<bound_type*> from;  // smart id of the first bound
  Op_UM<bound_type*> to;    // smart id of the bound no member may pass
  T by = 1;                 // step
  T last = 0;               // last returned internal id: the iteration cursor

  ZKSmartIdInterval() = default;
  ZKSmartIdInterval(const ZKSmartIdInterval& src)
      : ZKObject(src), from(src.from), to(src.to), by(src.by), last(src.last) {}
  ~ZKSmartIdInterval() override = default;
  ZKSmartIdInterval& operator=(const ZKSmartIdInterval& src) {
    from = src.from;
    to = src.to;
    by = src.by;
    last = src.last;
    return *this;
  }

  // Current internal id of a bound; an empty bound is a caller error.
  static T bound_value(const Op_UM<bound_type*>& bound) {
    const bound_type* p = bound;
    if (p == nullptr) throw_zk(ZKException, 303, "bound smart id set");
    return static_cast<T>(*p);
  }

  void reset() { last = bound_value(from) - by; }
  // The rule of ZKInterval with the bound read from `to` at each call.
  int get_next(T& value) {
    if (!zk_interval_next_member(last, by, bound_value(to), value)) {
      value = last;
      return 0;
    }
    last = value;
    return 1;
  }

  // Reads "a [TO b] [BY c]" as reference ids from zkinp (or the given input) and attaches
  // the bounds: first `to`, then `from`.
  void read() {
    ZKIStreamIntervalInput in(zk_engine_input());
    read(in);
  }
  void read(ZKIntervalInput& in);

  // The two owning pointers (class and smart id each), then by and last.
  void Serialize(CArchive& ar) override;
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class T>), (ZKSmartIdInterval<T>), ZKSmartIdInterval, ZKObject, 1,
                             "ZKSmartIdInterval<TYPE>::classZKSmartIdInterval")

template <class T>
void ZKSmartIdInterval<T>::read(ZKIntervalInput& in) {
  if (static_cast<bound_type*>(from) == nullptr || static_cast<bound_type*>(to) == nullptr)
    throw_zk(ZKException, 303, "bound smart id set");
  T ref_from = 0, ref_to = 0;
  zk_read_interval_numbers(in, ref_from, ref_to, by);
  to->set_ref_id(ref_to, -1);
  from->set_ref_id(ref_from, -1);
}

template <class T>
void ZKSmartIdInterval<T>::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  from.Serialize(ar);
  to.Serialize(ar);
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(by) << static_cast<int32_t>(last);
  } else {
    int32_t b = 0, l = 0;
    ar >> b >> l;
    if (b == 0) throw_zk(ZKException, 303, "by != 0");
    by = b;
    last = l;
  }
}

// The bounds' current internal ids are frozen into the plain interval.
template <class T>
ZKInterval<T>& ZKInterval<T>::operator=(const ZKSmartIdInterval<T>& src) {
  from = ZKSmartIdInterval<T>::bound_value(src.from);
  to = ZKSmartIdInterval<T>::bound_value(src.to);
  by = src.by;
  last = src.last;
  return *this;
}

inline std::ostream& operator<<(std::ostream& os, const ZKSmartIdInterval<int>& iv) {
  const ZKSmartIdBase<int, int>* from = iv.from;
  const ZKSmartIdBase<int, int>* to = iv.to;
  return os << "\nZKSmartIdInterval class:  "
            << "\n from: " << (from != nullptr ? static_cast<int>(*from) : 0)
            << "\n to: " << (to != nullptr ? static_cast<int>(*to) : 0) << "\n by: " << iv.by
            << "\n last returned value: " << iv.last << "\n";
}

extern template class ZKSmartIdInterval<int>;
