// The eigenvalue settings of the structural model as result items at "GLOBAL": all
// eight settings, and the six of the subspace iteration. Both read the settings of the
// thread's current model at every access and show them as set.
#pragma once

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKDataAttr.h"

// Adds only overrides and a name constant to ZKDataAttr, with no data member for the settings, so
// the defaulted copies transfer just the base part and no setting can go stale in a copy.
class ZKData_EIGENVALUES_CHARACTERISTICS : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKData_EIGENVALUES_CHARACTERISTICS, ZKDataAttr)

 public:
  static constexpr const char* item_name = "EIGENVALUES_CHARACTERISTICS";

  ZKData_EIGENVALUES_CHARACTERISTICS();
  ZKData_EIGENVALUES_CHARACTERISTICS(const ZKData_EIGENVALUES_CHARACTERISTICS& src) = default;
  ZKData_EIGENVALUES_CHARACTERISTICS& operator=(const ZKData_EIGENVALUES_CHARACTERISTICS& src) = default;

  CString description() const override { return CString("Eigenvalue characteristics"); }
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int) const override { return CString(" "); }
  // The address comes back untyped, and item_type for the same number tells how to read it; label,
  // type and address must therefore keep one numbering.
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 8; }
  CString label() const override { return CString(item_name); }
  // Overridden in this class alone; the subspace item keeps the key assembly it inherits.
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};

// A sibling of the eight-item class, not derived from it, so a change to a setting that both show
// has to be made in each.
class ZKData_SSPACE_CHARACTERISTICS : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKData_SSPACE_CHARACTERISTICS, ZKDataAttr)

 public:
  static constexpr const char* item_name = "SSPACE_CHARACTERISTICS";

  ZKData_SSPACE_CHARACTERISTICS();
  ZKData_SSPACE_CHARACTERISTICS(const ZKData_SSPACE_CHARACTERISTICS& src) = default;
  ZKData_SSPACE_CHARACTERISTICS& operator=(const ZKData_SSPACE_CHARACTERISTICS& src) = default;

  CString description() const override { return CString("Inverse Subspace Iteration parameters"); }
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int) const override { return CString(" "); }
  void* item_ptr(int item) const override;
  // Two fewer than the full set, so an item number valid there can be out of range here.
  int number_of_items() const override { return 6; }
  CString label() const override { return CString(item_name); }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};
