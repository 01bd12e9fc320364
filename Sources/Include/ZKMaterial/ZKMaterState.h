// ZKMaterState: everything a material keeps for one integration point between two
// response computations, as a list of labelled objects ("STRESS", "STRAIN", internal
// variables) that generic code reaches by name. Derived states add their items in their
// constructors and keep the item numbers, which stay stable while the state lives.
//
// Registered name "ZKMaterState", schema 1. The base has no copy factory of its own
// (assertion error 303 "0"): every concrete state class supplies one. Assigning from
// any state (operator= from a ZKObject) assigns the items in place; it is how a material
// point saves and restores its state.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKUtils/ZKObject.h"

class RM;

class ZKMaterState : public ZKObject {
  ZK_DECLARE_OBJECT(ZKMaterState, ZKObject)

 public:
  int32_t thread_index = 0;           // thread whose scratch the state uses (0 or less: the caller's)
  AOp_UM<Op_UM<ZKObject*>> items;     // the state's data, 1-based, each with its label

  // With n > 0 the first item is an unlabelled ZKVariableParameters vector of n values.
  explicit ZKMaterState(int n = 0, int thread = 0);
  ZKMaterState(const ZKMaterState& src);
  ~ZKMaterState() override;

  void Serialize(CArchive& ar) override;

  // Appends object (owned from now on) under label; the new item number.
  int add_state_data(ZKObject* object, const char* label);

  // Copies thread_index and the items.
  virtual ZKMaterState& operator=(const ZKMaterState& src);
  // Item i (1-based); a number that names no item raises 303.
  virtual ZKObject* get_data(int i);
  // The first present item labelled name (n > 0: whose label starts with the first n
  // characters of name); null when there is none.
  virtual ZKObject* get_data(const char* name, int n);
  virtual int get_num_data() const;
  virtual CString get_data_label(int i) const;
  // Item i when it is a T, else null: item numbers and item classes come from archives,
  // so a restored state checks them before it takes an item as its own.
  template <class T>
  T* item_of_class(int i) {
    return i >= 1 && i <= items.GetSize() ? dynamic_cast<T*>(static_cast<ZKObject*>(items.GetAtF(i))) : nullptr;
  }

  // What the element state asks of the combined and the smeared reinforcement states of
  // the material libraries; the base is neither.
  // The number of component states of a combined state, -1 for any other state.
  virtual int combined_component_count() const { return -1; }
  // The state of component i (1-based), held by a combined state.
  virtual ZKMaterState* combined_component_state(int) { return nullptr; }
  // The reinforcement direction (three components) of a smeared reinforcement state,
  // null for any other state.
  virtual const RM* reinforcement_direction() const { return nullptr; }
};
