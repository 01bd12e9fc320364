// Least forms of the model's object classes that are not built yet (element groups,
// elements, functions, steps, load cases, support and
// right-hand-side records): each has its own smart id as first member, a default
// constructor (the placeholder), copying, and the few members the model core calls.
// Their own libraries replace these classes; the model keeps its containers of them.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKElementSmartId.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;

// Elements and element groups are the real classes.
#include "ZKFEModel/ZKElementGroup.h"

// The objects held behind owning pointers: created by class name, copied through their
// copy factory, checked and labelled given the model.
#define ZK_FE_MODEL_STAND_IN(X, id_member)                                                \
  class X : public ZKObject {                                                              \
    ZK_DECLARE_OBJECT(X, ZKObject)                                                         \
   public:                                                                                 \
    SId<int, int, X> id_member;                                                            \
    X() = default;                                                                         \
    X(const X& src) : ZKObject(), id_member(src.id_member) {}                              \
    X& operator=(const X& src) {                                                           \
      id_member = src.id_member;                                                           \
      return *this;                                                                        \
    }                                                                                      \
    virtual void check(ZKFEModel*) {}                                                      \
    virtual CString label(ZKFEModel*) const { return CString(#X); }                        \
  };                                                                                       \
  inline SId<int, int, X>& zk_own_smart_id(X& x) { return x.id_member; }

ZK_FE_MODEL_STAND_IN(ZKFunction, function_id)
ZK_FE_MODEL_STAND_IN(ZKStep, step_id)

// A load case with its name.
class ZKLoadCase : public ZKObject {
 public:
  SId<int, int, ZKLoadCase> load_case_id;
  CString name;
  ZKLoadCase() = default;
  ZKLoadCase(const ZKLoadCase& src) : ZKObject(), load_case_id(src.load_case_id), name(src.name) {}
  ZKLoadCase& operator=(const ZKLoadCase& src) {
    load_case_id = src.load_case_id;
    name = src.name;
    return *this;
  }
  virtual void write() const {}
};
inline SId<int, int, ZKLoadCase>& zk_own_smart_id(ZKLoadCase& l) { return l.load_case_id; }

// A support record.
class ZKLhsBC : public ZKObject {
 public:
  ZKLhsBC() = default;
  ZKLhsBC(const ZKLhsBC&) : ZKObject() {}
  ZKLhsBC& operator=(const ZKLhsBC&) { return *this; }
};

// A right-hand-side record; kind 1 is a lumped mass.
class ZKRhsBC : public ZKObject {
  ZK_DECLARE_OBJECT(ZKRhsBC, ZKObject)

 public:
  int32_t kind = 0;
  int32_t node = 0;
  double value = 0.0;
  ZKRhsBC() = default;
  ZKRhsBC(const ZKRhsBC& src) : ZKObject(), kind(src.kind), node(src.node), value(src.value) {}
  ZKRhsBC& operator=(const ZKRhsBC& src) {
    kind = src.kind;
    node = src.node;
    value = src.value;
    return *this;
  }
};
