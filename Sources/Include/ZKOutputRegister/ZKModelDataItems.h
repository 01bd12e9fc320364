// The model's global result items, registered by every new model in its output
// register: model description, solver settings, convergence record, listings of the
// register and of the requests, boundary-condition tables, load-case contributions,
// fatigue counters and the problem summary. Each is created with the model id, which it
// hands to the location look-up as its thread slot.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKOutputRegister/ZKLoadCaseNodeItems.h"
#include "ZKOutputRegister/ZKNodalResultItems.h"
#include "ZKRealMatrix/ZKRealVector.h"

// An item at "GLOBAL" (no location components) that answers its label itself.
#define ZK_GLOBAL_DATA_ITEM_MEMBERS(LABEL)                                   \
 public:                                                                        \
  static constexpr const char* item_name = LABEL;                               \
  CString label() const override { return CString(LABEL); }

// ---- model description ----

class ZKData_TASK_NAME : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKData_TASK_NAME, ZKDataAttr)
  ZK_GLOBAL_DATA_ITEM_MEMBERS("TASK_NAME")
  explicit ZKData_TASK_NAME(int thread = 0);
  ZKData_TASK_NAME(const ZKData_TASK_NAME& src) = default;
  ZKData_TASK_NAME& operator=(const ZKData_TASK_NAME& src) = default;
  // The model's task name (a string object).
  CString description() const override;
  int type_of_items() const override { return 2; }
  CString item_label(int) const override { return CString(" "); }
  int item_type(int) const override { return 2; }
  CString item_units(int) const override { return CString(" "); }
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 1; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};

class ZKData_TASK_TITLE : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKData_TASK_TITLE, ZKDataAttr)
  ZK_GLOBAL_DATA_ITEM_MEMBERS("TASK_TITLE")
  explicit ZKData_TASK_TITLE(int thread = 0);
  ZKData_TASK_TITLE(const ZKData_TASK_TITLE& src) = default;
  ZKData_TASK_TITLE& operator=(const ZKData_TASK_TITLE& src) = default;
  CString description() const override;
  int type_of_items() const override { return 2; }
  CString item_label(int) const override { return CString(" "); }
  int item_type(int) const override { return 2; }
  CString item_units(int) const override { return CString(" "); }
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 1; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};

class ZKData_FEMODEL_CHARACTERISTICS : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKData_FEMODEL_CHARACTERISTICS, ZKDataAttr)
  ZK_GLOBAL_DATA_ITEM_MEMBERS("FEMODEL_CHARACTERISTICS")
  AB_UM<int, int> values;            // 8 entries
  static int32_t number_of_dofs;     // one for the process
  explicit ZKData_FEMODEL_CHARACTERISTICS(int thread = 0);
  ZKData_FEMODEL_CHARACTERISTICS(const ZKData_FEMODEL_CHARACTERISTICS& src) = default;
  ZKData_FEMODEL_CHARACTERISTICS& operator=(const ZKData_FEMODEL_CHARACTERISTICS& src);
  void Serialize(CArchive& ar) override;

  // The counts of nodes, groups, types, geometries, materials, the dimension, the
  // elements and the dofs of "GlobalStiff" (the last count seen when it is gone).
  CString description() const override { return CString("Number of some main FE model entities"); }
  int type_of_items() const override { return 3; }
  CString item_label(int item) const override;
  int item_type(int) const override { return 3; }
  CString item_units(int) const override { return CString(" "); }
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 8; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};

class ZKData_SOLUTION_CHARACTERISTICS : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKData_SOLUTION_CHARACTERISTICS, ZKDataAttr)
  ZK_GLOBAL_DATA_ITEM_MEMBERS("SOLUTION_CHARACTERISTICS")
  AO_UM<CString, CString&> texts;  // 1-based
  explicit ZKData_SOLUTION_CHARACTERISTICS(int thread = 0);
  ZKData_SOLUTION_CHARACTERISTICS(const ZKData_SOLUTION_CHARACTERISTICS& src) = default;
  ZKData_SOLUTION_CHARACTERISTICS& operator=(const ZKData_SOLUTION_CHARACTERISTICS& src);
  void Serialize(CArchive& ar) override;

  // The solution settings in words: analysis type, method, predictor, update strategy,
  // renumbering, archive contents, time and increment, then the transient factors.
  CString description() const override { return CString("Solution characteristics"); }
  int type_of_items() const override { return 2; }
  CString item_label(int item) const override;
  int item_type(int) const override { return 2; }
  CString item_units(int) const override { return CString(" "); }
  void* item_ptr(int item) const override;
  int number_of_items() const override { return texts.GetSize(); }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};

// One location component: the smart-ids map number.
class ZKData_SMART_IDS_MAP_INFO : public ZKOutputDataAttr {
  ZK_DECLARE_OBJECT(ZKData_SMART_IDS_MAP_INFO, ZKOutputDataAttr)
 public:
  static constexpr const char* item_name = "SMART_IDS_MAP_INFO";
  AO_UM<CString, CString&> texts;  // two, not archived
  explicit ZKData_SMART_IDS_MAP_INFO(int thread = 0);
  ZKData_SMART_IDS_MAP_INFO(const ZKData_SMART_IDS_MAP_INFO& src) = default;
  ZKData_SMART_IDS_MAP_INFO& operator=(const ZKData_SMART_IDS_MAP_INFO& src);

  // Location k: the name and the last generated reference id of smart-ids map k.
  CString description() const override { return CString("Zelto smart id maps information"); }
  int type_of_items() const override { return 2; }
  CString item_label(int item) const override;
  int item_type(int) const override { return 2; }
  CString item_units(int) const override { return CString("None"); }
  void* item_ptr(int item) const override;
  int number_of_items() const override { return texts.GetSize(); }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};

// ---- solver settings ----

class ZKData_CONVERGENCE_CRITERIA : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKData_CONVERGENCE_CRITERIA, ZKDataAttr)
  ZK_GLOBAL_DATA_ITEM_MEMBERS("CONVERGENCE_CRITERIA")
  explicit ZKData_CONVERGENCE_CRITERIA(int thread = 0);
  ZKData_CONVERGENCE_CRITERIA(const ZKData_CONVERGENCE_CRITERIA& src) = default;
  ZKData_CONVERGENCE_CRITERIA& operator=(const ZKData_CONVERGENCE_CRITERIA& src) = default;

  // The model's sixteen convergence settings (item 16, the iteration limit, an int).
  CString description() const override { return CString("Convergence criteria parameters"); }
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override { return item == 16 ? 3 : 5; }
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 16; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};

class ZKData_ARC_LENGTH_PARAMS : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKData_ARC_LENGTH_PARAMS, ZKDataAttr)
  ZK_GLOBAL_DATA_ITEM_MEMBERS("ARC_LENGTH_PARAMS")
  AO_UM<CString, CString&> texts;
  explicit ZKData_ARC_LENGTH_PARAMS(int thread = 0);
  ZKData_ARC_LENGTH_PARAMS(const ZKData_ARC_LENGTH_PARAMS& src) = default;
  ZKData_ARC_LENGTH_PARAMS& operator=(const ZKData_ARC_LENGTH_PARAMS& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 2; }
  CString item_label(int item) const override;
  int item_type(int) const override { return 2; }
  CString item_units(int item) const override;
  void* item_ptr(int item) const override { return const_cast<CString*>(&texts(item)); }
  // The texts while the solution method uses the control, else none.
  int number_of_items() const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};

class ZKData_LINE_SEARCH_PARAMS : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKData_LINE_SEARCH_PARAMS, ZKDataAttr)
  ZK_GLOBAL_DATA_ITEM_MEMBERS("LINE_SEARCH_PARAMS")
  AO_UM<CString, CString&> texts;
  explicit ZKData_LINE_SEARCH_PARAMS(int thread = 0);
  ZKData_LINE_SEARCH_PARAMS(const ZKData_LINE_SEARCH_PARAMS& src) = default;
  ZKData_LINE_SEARCH_PARAMS& operator=(const ZKData_LINE_SEARCH_PARAMS& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 2; }
  CString item_label(int item) const override;
  int item_type(int) const override { return 2; }
  CString item_units(int item) const override;
  void* item_ptr(int item) const override { return const_cast<CString*>(&texts(item)); }
  // The texts while the solution method uses the control, else none.
  int number_of_items() const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};

// ---- step and convergence ----

// Values: 1 time of the last counted step, 2 its iterations, 3 mean iterations, 4 most
// iterations, 5 steps that did not converge, 6 on the criteria of the latest iteration.
class ZKData_STEP_CONVERGENCE : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKData_STEP_CONVERGENCE, ZKDataAttr)
  ZK_GLOBAL_DATA_ITEM_MEMBERS("STEP_CONVERGENCE")
  AB_UM<double, double> values;
  int32_t counted_steps = 0;
  AO_UM<CString, CString&> criterion_names;
  int32_t thread_slot = 0;

  explicit ZKData_STEP_CONVERGENCE(int thread = 0);
  ZKData_STEP_CONVERGENCE(const ZKData_STEP_CONVERGENCE& src) = default;
  ZKData_STEP_CONVERGENCE& operator=(const ZKData_STEP_CONVERGENCE& src);
  void Serialize(CArchive& ar) override;

  // The item answers from its values array (the default item accessors).
  CString description() const override { return CString("Step convergence"); }
  CString item_label(int item) const override;
  CString item_units(int item) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

  // On the registered item (none registered: nothing): values 6 .. 5 + n := the n reals.
  void set_convergence(int n, ...);
  static void set_conv_crit_name(int n, ...);
  static void set_statistics(int iterations, int return_code);

 private:
  // The registered item of the current model at the slot, or null.
  static ZKData_STEP_CONVERGENCE* registered(int thread);
};

// The fatigue counters N_curr, N_calc, N_appl read from the model at every access.
class ZKData_FATIGUE_DATA : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKData_FATIGUE_DATA, ZKDataAttr)
  ZK_GLOBAL_DATA_ITEM_MEMBERS("FATIGUE_DATA")
  AB_UM<int, int> values;
  CString description_text;

  explicit ZKData_FATIGUE_DATA(int thread = 0);
  ZKData_FATIGUE_DATA(const ZKData_FATIGUE_DATA& src) = default;
  ZKData_FATIGUE_DATA& operator=(const ZKData_FATIGUE_DATA& src);
  void Serialize(CArchive& ar) override;

  CString description() const override { return description_text; }
  CString item_label(int item) const override;
  CString item_units(int) const override { return CString(" "); }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};

// ---- listings of the register and of the requests ----

class ZKData_CURRENT_OUTPUT_DATA_ATTRIBUTES : public ZKOutputDataAttr {
  ZK_DECLARE_OBJECT(ZKData_CURRENT_OUTPUT_DATA_ATTRIBUTES, ZKOutputDataAttr)
 public:
  static constexpr const char* item_name = "CURRENT_OUTPUT_DATA_ATTRIBUTES";
  explicit ZKData_CURRENT_OUTPUT_DATA_ATTRIBUTES(int thread = 0);
  ZKData_CURRENT_OUTPUT_DATA_ATTRIBUTES(const ZKData_CURRENT_OUTPUT_DATA_ATTRIBUTES& src) = default;
  ZKData_CURRENT_OUTPUT_DATA_ATTRIBUTES& operator=(const ZKData_CURRENT_OUTPUT_DATA_ATTRIBUTES& src) = default;

  // One location per register entry: its note, location, format, type, flags, count
  // and description.
  CString description() const override { return CString("Current data attributes registered for output"); }
  int type_of_items() const override { return 7; }
  int number_of_items() const override { return 8; }
  CString item_label(int item) const override;
  int item_type(int item) const override { return item == 7 ? 3 : 1; }
  CString item_units(int) const override { return CString("None"); }
  void* item_ptr(int item) const override;
};

class ZKData_CURRENT_MONITOR_REQUESTS : public ZKOutputDataAttr {
  ZK_DECLARE_OBJECT(ZKData_CURRENT_MONITOR_REQUESTS, ZKOutputDataAttr)
 public:
  static constexpr const char* item_name = "CURRENT_MONITOR_REQUESTS";
  explicit ZKData_CURRENT_MONITOR_REQUESTS(int thread = 0);
  ZKData_CURRENT_MONITOR_REQUESTS(const ZKData_CURRENT_MONITOR_REQUESTS& src) = default;
  ZKData_CURRENT_MONITOR_REQUESTS& operator=(const ZKData_CURRENT_MONITOR_REQUESTS& src) = default;

  // One location per output request of the model: its name, location type and record
  // flag, then per requested name its description, item count, type and items.
  CString description() const override { return CString("Current monitoring requests"); }
  int type_of_items() const override { return 7; }
  int number_of_items() const override;
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int) const override { return CString("None"); }
  void* item_ptr(int item) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

 private:
  int32_t current_position = 0;
  // What item i of the current request is: block j (0 for items 1 to 3), the place in
  // the block (1-4, then 3e+2 .. 3e+4 as 5, 6, 7 with e) and its item number.
  bool locate(int item, int& j, int& place, int& e, int& a) const;
};

// ---- boundary-condition tables ----

// The left-hand-side table; the form flag (1 full, 0 short) selects the label.
class ZKData_LHS_BC : public ZKOutputDataAttr {
  ZK_DECLARE_OBJECT(ZKData_LHS_BC, ZKOutputDataAttr)
 public:
  int32_t full_form = 1;
  AB_UM<int, int> master_order, master_rank, slave_order, slave_rank;
  int32_t cached_record = -1, cached_step = -1;  // never archived

  ZKData_LHS_BC() : ZKData_LHS_BC(0, 1) {}
  ZKData_LHS_BC(int thread, int full);
  ZKData_LHS_BC(const ZKData_LHS_BC& src) = default;
  ZKData_LHS_BC& operator=(const ZKData_LHS_BC& src);
  void Serialize(CArchive& ar) override;
  // The items of the record at the current location, rebuilt by every access.
  ZKItemRow row;
  CString description() const override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override { return data_ptr != nullptr ? row.ptr(item) : nullptr; }
  int number_of_items() const override { return data_ptr != nullptr ? static_cast<int>(row.types.size()) : 0; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};

class ZKData_SORTED_LHS_BC : public ZKOutputDataAttr {
  ZK_DECLARE_OBJECT(ZKData_SORTED_LHS_BC, ZKOutputDataAttr)
 public:
  static constexpr const char* item_name = "CURRENT_LHS_BC_SORTED";
  AB_UM<int, int> master_order, master_rank, slave_order, slave_rank;
  int32_t cached_sorted = -1, cached_step = -1, current_sorted = -1;

  explicit ZKData_SORTED_LHS_BC(int thread = 0);
  ZKData_SORTED_LHS_BC(const ZKData_SORTED_LHS_BC& src) = default;
  ZKData_SORTED_LHS_BC& operator=(const ZKData_SORTED_LHS_BC& src);
  // (first slave's internal node number x 10 + its dof, table position), ascending;
  // rebuilt at the first access of every step, never archived.
  std::vector<std::pair<unsigned int, int>> sorted_index;
  // The items of the record at the current location, rebuilt by every access.
  ZKItemRow row;
  CString description() const override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override { return data_ptr != nullptr ? row.ptr(item) : nullptr; }
  int number_of_items() const override { return data_ptr != nullptr ? static_cast<int>(row.types.size()) : 0; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};

class ZKData_RHS_BC : public ZKOutputDataAttr {
  ZK_DECLARE_OBJECT(ZKData_RHS_BC, ZKOutputDataAttr)
 public:
  static constexpr const char* item_name = "CURRENT_RHS_BC";
  explicit ZKData_RHS_BC(int thread = 0);
  ZKData_RHS_BC(const ZKData_RHS_BC& src) = default;
  ZKData_RHS_BC& operator=(const ZKData_RHS_BC& src) = default;
  // The items of the record at the current location, rebuilt by every access.
  ZKItemRow row;
  CString description() const override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override { return data_ptr != nullptr ? row.ptr(item) : nullptr; }
  int number_of_items() const override { return data_ptr != nullptr ? static_cast<int>(row.types.size()) : 0; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};

// The model's load-case contributions, all or the user's, at "OUTPUT_DATA" or, with the
// per-load-case flag, at "LOAD_CASES".
class ZKData_LOAD_CASES_CONTRIBUTION : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKData_LOAD_CASES_CONTRIBUTION, ZKDataAttr)
 public:
  int32_t user_cases = 0;
  int32_t per_load_case = 0;

  ZKData_LOAD_CASES_CONTRIBUTION() : ZKData_LOAD_CASES_CONTRIBUTION(0, 0, 0) {}
  ZKData_LOAD_CASES_CONTRIBUTION(int user, int per_load_case, int thread);
  ZKData_LOAD_CASES_CONTRIBUTION(const ZKData_LOAD_CASES_CONTRIBUTION& src) = default;
  ZKData_LOAD_CASES_CONTRIBUTION& operator=(const ZKData_LOAD_CASES_CONTRIBUTION& src);
  void Serialize(CArchive& ar) override;

  CString label() const override;
  // The entry at the current location: load case reference id (the "OUTPUT_DATA" form
  // only), accumulated coefficient and the load case's name.
  ZKItemRow row;
  CString description() const override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int) const override { return CString(" "); }
  void* item_ptr(int item) const override { return data_ptr != nullptr ? row.ptr(item) : nullptr; }
  int number_of_items() const override { return data_ptr != nullptr ? static_cast<int>(row.types.size()) : 0; }
  CString get_loc_label(int component) const override { return CString(component == 1 ? "Id" : "Useless"); }
  // The entry is a plain pair, not a data object: the keys come from this item.
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};

// ---- problem summary ----

class ZKData_PROBLEM_SUMMARY : public ZKOutputDataAttr {
  ZK_DECLARE_OBJECT(ZKData_PROBLEM_SUMMARY, ZKOutputDataAttr)
 public:
  static constexpr const char* item_name = "PROBLEM_SUMMARY";
  uint64_t state_hash = 0;  // 0: the first access computes
  RCV table;                // 45 rows once computed
  AB_UM<int, int> node_location;         // the one node the reactions item reads
  AB_UM<double, double> node_reactions;  // its first six compact reactions
  ZKData_COMPACT_REACTIONS reactions_item;

  explicit ZKData_PROBLEM_SUMMARY(int thread = 0);
  ZKData_PROBLEM_SUMMARY(const ZKData_PROBLEM_SUMMARY& src) = default;
  ZKData_PROBLEM_SUMMARY& operator=(const ZKData_PROBLEM_SUMMARY& src);

  CString description() const override {
    return CString("Problem summary, (External/Reaction/Internal Forces=L/R/F");
  }
  // Location r (1 to 45): the entity's name, its units and its value, the whole table
  // computed in one pass over the nodes for each model state.
  int type_of_items() const override { return 7; }
  int number_of_items() const override { return 3; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int) const override { return CString(); }
  void* item_ptr(int item) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};
