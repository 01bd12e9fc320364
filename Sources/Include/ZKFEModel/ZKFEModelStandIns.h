// Least forms of the model's object classes that are not built yet (element groups,
// elements, geometries, materials, functions, steps, load cases, support and
// right-hand-side records): each has its own smart id as first member, a default
// constructor (the placeholder), copying, and the few members the model core calls.
// Their own libraries replace these classes; the model keeps its containers of them.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKElementSmartId.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;

// An element: its own id and its node ids (1-based).
class ZKElement : public ZKObject {
 public:
  SId<int, int, ZKElement> element_id;
  AB_UM<int, int> nodes;
  ZKElement() = default;
  ZKElement(const ZKElement& src) : ZKObject(), element_id(src.element_id), nodes(src.nodes) {}
  ZKElement& operator=(const ZKElement& src) {
    element_id = src.element_id;
    nodes = src.nodes;
    return *this;
  }
  void write() const {}
};
inline SId<int, int, ZKElement>& zk_own_smart_id(ZKElement& e) { return e.element_id; }

// An element group with its elements and their smart-ids map.
class ZKElementGroup : public ZKObject {
 public:
  SId<int, int, ZKElementGroup> group_id;
  SIdM<int, int> elements_map;  // before the elements: they leave it when destroyed
  AO<ZKElement> elements;
  SId<int, int, ZKElementTypeDef> element_type;
  ZKElementGroup() = default;
  ZKElementGroup(const ZKElementGroup& src)
      : ZKObject(), group_id(src.group_id), elements_map(src.elements_map), elements(src.elements),
        element_type(src.element_type) {}
  ZKElementGroup& operator=(const ZKElementGroup& src) {
    group_id = src.group_id;
    elements_map = src.elements_map;
    elements = src.elements;
    element_type = src.element_type;
    return *this;
  }
  void check(ZKFEModel*) {}
  void write(ZKFEModel*) const {}
};
inline SId<int, int, ZKElementGroup>& zk_own_smart_id(ZKElementGroup& g) { return g.group_id; }
inline AO<ZKElement>& zk_group_elements(ZKElementGroup& g) { return g.elements; }
inline SIdM<int, int>& zk_group_elements_map(ZKElementGroup& g) { return g.elements_map; }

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

ZK_FE_MODEL_STAND_IN(ZKGeometry, geometry_id)
ZK_FE_MODEL_STAND_IN(ZKFunction, function_id)
ZK_FE_MODEL_STAND_IN(ZKStep, step_id)

// A material without model; (0, 0) is the placeholder.
class ZKMaterial : public ZKObject {
  ZK_DECLARE_OBJECT(ZKMaterial, ZKObject)

 public:
  SId<int, int, ZKMaterial> material_id;
  ZKMaterial() = default;
  ZKMaterial(int, int) {}
  ZKMaterial(const ZKMaterial& src) : ZKObject(), material_id(src.material_id) {}
  ZKMaterial& operator=(const ZKMaterial& src) {
    material_id = src.material_id;
    return *this;
  }
  virtual void check(ZKFEModel*) {}
  virtual CString label(ZKFEModel*) const { return CString("ZKMaterial"); }
};
inline SId<int, int, ZKMaterial>& zk_own_smart_id(ZKMaterial& m) { return m.material_id; }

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
