// What the definition commands (MATERIAL, GEOMETRY, FUNCTION, LOAD) share: their
// operands with the input errors 501 and 502, creation by registered class name, and
// the internal index of an input id.
#pragma once

#include <cstdlib>
#include <memory>

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKObject.h"
#include "ZKUtils/ZKStream.h"

namespace zk_read_definition {

[[noreturn]] inline void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// Before the operand of ID, NAME and TYPE an input that has ended is 502.
inline void require_more_input() {
  CString word;
  zkinp >> word;
  if (zkinp.fail()) throw_zk_in(zkinp, ZKInpFExc, 502);
  zkinp.putback(word + " ");
}

inline int read_id() {
  require_more_input();
  int n = 0;
  zkinp >> n;
  if (zkinp.fail()) syntax_error();
  return n;
}

inline CString read_quoted() {
  require_more_input();
  CString text;
  if (zkinp.read_quotation(text) < 0) syntax_error();
  return text;
}

// A new object of a registered class that is a T; 506 with the input position otherwise
// (also for an empty name).
template <class T>
T* create_named(const CString& class_name) {
  std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(class_name, T::GetThisClass(), 0));
  if (object == nullptr) throw_zk_in(zkinp, ZKInpFExc, 506, class_name);
  T* typed = dynamic_cast<T*>(object.get());
  if (typed == nullptr) throw_zk_in(zkinp, ZKInpFExc, 506, class_name);
  object.release();
  return typed;
}

// The internal index of an input id in a smart id (made when new).
template <class X>
int find_or_make(SId<int, int, X>& id, int ref) {
  const int found = id.get_id(ref, 0);
  if (found > 0)
    id.attach_id(found);
  else
    id.set_ref_id(ref, -found);
  return std::abs(static_cast<int>(id));
}

// Registers the result item (name, location) once per model: an item of class D made
// with the name, no identification or post-processing, not interpolateable, scalar, and
// the further arguments.
template <class D, class... A>
void ensure_output_item(ZKOutputRegister& output_register, const char* name, const char* location,
                        const A&... args) {
  int id = output_register.find_data_attr(name, location, -1, 0);
  if (id >= 1) return;
  id = -1;
  output_register.register_data(
      new D(CString(name), ZKDataAttr::NO_IDENTIFICATION, ZKDataAttr::NO_POST_PROCESSING, 0, 1, args...), id,
      nullptr, nullptr, 1);
}

}  // namespace zk_read_definition
