// What each load case contains as the program understood it, before any assembly: the
// slave nodes of nodal loads and supports, the master nodes of complex supports and the
// rigid-body ties, at "LOAD_CASES" (load case, position in its list, slave or master).
// Every access fills one row of items, kept until the next access (never archived).
#pragma once

#include <cstdint>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"

class ZKOutputRegister;

// One row of items of mixed types (2 string, 3 int, 5 real).
struct ZKItemRow {
  std::vector<const char*> labels;
  std::vector<int> types;
  std::vector<int> units;  // 0 "None", 1 force, 2 length
  std::vector<CString> texts;
  std::vector<int32_t> ints;
  std::vector<double> reals;
  std::vector<char> present;  // 0: the item has no value

  void clear() { labels.clear(), types.clear(), units.clear(), texts.clear(), ints.clear(), reals.clear(), present.clear(); }
  void text(const char* label, const CString& value);
  void integer(const char* label, int value, bool has = true);
  void real(const char* label, double value, int unit);
  void* ptr(int item) const;
};

#define ZK_LOAD_CASE_NODE_ITEM_MEMBERS(CLASS)                                                       \
 public:                                                                                           \
  ZKItemRow row;                                                                                   \
  CLASS();                                                                                         \
  CLASS(const CLASS& src) : ZKLoadCaseDataAttr(src) { data_ptr = nullptr; }                        \
  CLASS& operator=(const CLASS& src) {                                                             \
    ZKLoadCaseDataAttr::operator=(src);                                                            \
    data_ptr = nullptr;                                                                            \
    row.clear();                                                                                   \
    return *this;                                                                                  \
  }                                                                                                \
  ~CLASS() override = default;                                                                     \
  void Serialize(CArchive& ar) override { ZKLoadCaseDataAttr::Serialize(ar); }                     \
  CString description() const override;                                                           \
  int type_of_items() const override { return 7; }                                                 \
  CString item_label(int item) const override;                                                     \
  int item_type(int item) const override;                                                          \
  CString item_units(int item) const override;                                                     \
  void* item_ptr(int item) const override { return data_ptr != nullptr ? row.ptr(item) : nullptr; } \
  int number_of_items() const override;                                                            \
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;  \
  int data_ptr_is_plain_storage() const override { return 1; }

class ZKData_LOAD_SLAVE_NODES : public ZKLoadCaseDataAttr {
  ZK_DECLARE_OBJECT(ZKData_LOAD_SLAVE_NODES, ZKLoadCaseDataAttr)
  ZK_LOAD_CASE_NODE_ITEM_MEMBERS(ZKData_LOAD_SLAVE_NODES)
  int32_t entry_kind = 0;  // 0 none, 1 Simple, 2 Complex, 3 SimpleList
};

class ZKData_SUPPORT_SLAVE_NODES : public ZKLoadCaseDataAttr {
  ZK_DECLARE_OBJECT(ZKData_SUPPORT_SLAVE_NODES, ZKLoadCaseDataAttr)
  ZK_LOAD_CASE_NODE_ITEM_MEMBERS(ZKData_SUPPORT_SLAVE_NODES)
  int32_t entry_kind = 0;
};

class ZKData_SUPPORT_MASTER_NODES : public ZKLoadCaseDataAttr {
  ZK_DECLARE_OBJECT(ZKData_SUPPORT_MASTER_NODES, ZKLoadCaseDataAttr)
  ZK_LOAD_CASE_NODE_ITEM_MEMBERS(ZKData_SUPPORT_MASTER_NODES)
};

class ZKData_RIGID_BODY : public ZKLoadCaseDataAttr {
  ZK_DECLARE_OBJECT(ZKData_RIGID_BODY, ZKLoadCaseDataAttr)
  ZK_LOAD_CASE_NODE_ITEM_MEMBERS(ZKData_RIGID_BODY)
};

class ZKData_INVERSE_RIGID_BODY : public ZKLoadCaseDataAttr {
  ZK_DECLARE_OBJECT(ZKData_INVERSE_RIGID_BODY, ZKLoadCaseDataAttr)
  ZK_LOAD_CASE_NODE_ITEM_MEMBERS(ZKData_INVERSE_RIGID_BODY)
};

// The master/slave ties: the lists, the distance, the slave and its masters, and the
// cached masters with their coefficients.
class ZKData_MASTER_SLAVE_NODES : public ZKLoadCaseDataAttr {
  ZK_DECLARE_OBJECT(ZKData_MASTER_SLAVE_NODES, ZKLoadCaseDataAttr)
  ZK_LOAD_CASE_NODE_ITEM_MEMBERS(ZKData_MASTER_SLAVE_NODES)
  std::vector<CString> numbered_labels;  // "M1", "RM1", "RC1" ... of the current row
  // The current tie's masters, nodes of the second list and coefficients.
  int master_items = 0, second_items = 0, coefficient_items = 0;
};

// Registers the item of that label at "LOAD_CASES" unless it is there (the load-case
// readers call it when they read the first object of its kind).
void zk_register_load_case_node_item(ZKOutputRegister& output_register, const char* label);
