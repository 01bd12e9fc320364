// Least forms of the model's object classes that are not built yet (element groups,
// elements, steps, load cases, support and
// right-hand-side records): each has its own smart id as first member, a default
// constructor (the placeholder), copying, and the few members the model core calls.
// Their own libraries replace these classes; the model keeps its containers of them.
// ZKLoadCase, ZKLhsBC and ZKRhsBC (with ZKExtraRhsBC) are the real classes now:
// ZKLoadCase/ZKLoadCase.h, ZKLhsBC/ZKLhsBC.h and ZKRhsBC/ZKRhsBC.h.
// ZKFunction is the real class: ZKFunction/ZKFunction.h.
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

// Functions are the real class.
#include "ZKFunction/ZKFunction.h"
// Steps are the real classes.
#include "ZKStep/ZKStep.h"

// Load cases are the real class (with the support and load bases).
#include "ZKLoadCase/ZKLoadCase.h"

// The boundary-condition records are the real classes (ZKExtraRhsBC with ZKRhsBC).
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKRhsBC/ZKRhsBC.h"
