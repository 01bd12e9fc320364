// The two result items of the pushover analysis at "GLOBAL": its parameters and its
// results, item by item from the structural model's pushover object. The main program
// reads the results through the monitor of PUSHOVER_ANALYSIS in this item order.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKDataAttr.h"

class ZKFEModel;
class ZKPushoverAnalysis;

// The pushover object the items read: the data source given at registration.
class ZKPushoverDataSource {
 public:
  ZKPushoverAnalysis* source = nullptr;  // not owned
};

class ZKData_PUSHOVER_ANALYSIS_PARAMS : public ZKDataAttr, public ZKPushoverDataSource {
  ZK_DECLARE_OBJECT(ZKData_PUSHOVER_ANALYSIS_PARAMS, ZKDataAttr)

 public:
  static constexpr const char* item_name = "PUSHOVER_ANALYSIS_PARAMS";
  mutable CString storey_ids_text;  // item 24, rebuilt at each call

  explicit ZKData_PUSHOVER_ANALYSIS_PARAMS(int thread = 0);
  ZKData_PUSHOVER_ANALYSIS_PARAMS(const ZKData_PUSHOVER_ANALYSIS_PARAMS& src) = default;
  ZKData_PUSHOVER_ANALYSIS_PARAMS& operator=(const ZKData_PUSHOVER_ANALYSIS_PARAMS& src) = default;

  CString label() const override { return CString(item_name); }
  CString description() const override { return CString("Pushover Analysis parameters"); }
  int type_of_items() const override { return 7; }
  int number_of_items() const override { return 24; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};

class ZKData_PUSHOVER_ANALYSIS_RESULTS : public ZKDataAttr, public ZKPushoverDataSource {
  ZK_DECLARE_OBJECT(ZKData_PUSHOVER_ANALYSIS_RESULTS, ZKDataAttr)

 public:
  static constexpr const char* item_name = "PUSHOVER_ANALYSIS_RESULTS";
  // Computed items are placed here before their address is handed out.
  mutable CString text_value;
  mutable int32_t int_value = 0;
  mutable double real_value = 0.0;

  explicit ZKData_PUSHOVER_ANALYSIS_RESULTS(int thread = 0);
  ZKData_PUSHOVER_ANALYSIS_RESULTS(const ZKData_PUSHOVER_ANALYSIS_RESULTS& src) = default;
  ZKData_PUSHOVER_ANALYSIS_RESULTS& operator=(const ZKData_PUSHOVER_ANALYSIS_RESULTS& src) = default;

  CString label() const override { return CString(item_name); }
  CString description() const override { return CString("Pushover Analysis parameters"); }
  int type_of_items() const override { return 7; }
  int number_of_items() const override { return 21; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};

// Registers both items at "GLOBAL" in the model's output register, each only when no
// item of its name is there, and points both at the pushover object.
void zk_register_pushover_data_items(ZKFEModel& model, ZKPushoverAnalysis& po, int model_id);
