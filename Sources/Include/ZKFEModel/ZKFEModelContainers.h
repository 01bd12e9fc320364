// The model library's own copies of the container templates: AO (object array), Op
// (owning pointer) and AOp (owning array of owning pointers). They behave exactly as
// AO_UM, Op_UM and AOp_UM; only their class records differ: registered under the model
// library's names, with ZKObject as their archived base, so that an archive holds the
// same schema levels as for a stand-alone copy of the template.
#pragma once

#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKUtils/ZKObject.h"

template <class TYPE, class ARG_TYPE = TYPE&>
class AO : public AO_UM<TYPE, ARG_TYPE> {
  typedef AO_UM<TYPE, ARG_TYPE> base_array;
  ZK_DECLARE_TEMPLATE_OBJECT(AO, base_array)

 public:
  AO() = default;
  AO(const AO& src) : base_array(src) {}
  AO(int n, const TYPE* values) : base_array(n, values) {}
  ~AO() override = default;
  AO& operator=(const AO& src) {
    base_array::operator=(src);
    return *this;
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE>), (AO<TYPE, ARG_TYPE>), AO, ZKObject, 1,
                             "AO<TYPE, ARG_TYPE>::classAO")

template <class T>
class Op;

template <class T>
class Op<T*> : public Op_UM<T*> {
  typedef Op_UM<T*> base_holder;

 protected:
  static CRuntimeClass* _GetBaseClass() { return ZKObject::GetThisClass(); }

 public:
  static CRuntimeClass classOp;
  static CRuntimeClass* GetThisClass() { return &classOp; }
  CRuntimeClass* GetRuntimeClass() const override { return &classOp; }
  static CObject* CreateObject() { return new (std::nothrow) Op; }
  static ZKObject* copy_constructor(const ZKObject& src) { return new (std::nothrow) Op(src); }
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &Op::copy_constructor; }

  Op() = default;
  Op(const Op& src) : base_holder(src) {}
  explicit Op(const ZKObject& src) : Op(dynamic_cast<const Op&>(src)) {}
  ~Op() override = default;

  Op& operator=(const Op& src) {
    base_holder::operator=(src);
    return *this;
  }
  ZKObject& operator=(const ZKObject& src) override { return *this = dynamic_cast<const Op&>(src); }
  Op& operator=(T* p) {
    base_holder::operator=(p);
    return *this;
  }
};

template <class T>
CRuntimeClass Op<T*>::classOp = {"Op<TYPE>::classOp", (int)sizeof(Op<T*>), 2u, &Op<T*>::CreateObject,
                                 &Op<T*>::_GetBaseClass, nullptr, nullptr};

template <class T>
struct zk_archive_element_bytes<Op<T*>> {
  static constexpr unsigned long long value = 5;
};

template <class TYPE, class ARG_TYPE = TYPE&>
class AOp : public AOp_UM<TYPE, ARG_TYPE> {
  typedef AOp_UM<TYPE, ARG_TYPE> base_array;
  ZK_DECLARE_TEMPLATE_OBJECT(AOp, base_array)

 public:
  AOp() = default;
  AOp(const AOp& src) : base_array(src) {}
  ~AOp() override = default;
  AOp& operator=(const AOp& src) {
    base_array::operator=(src);
    return *this;
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE>), (AOp<TYPE, ARG_TYPE>), AOp, ZKObject, 1,
                             "AOp<TYPE, ARG_TYPE>::classAOp")
