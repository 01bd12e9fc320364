// Result items of the steps: the interval of steps being executed (STEP_ID, at
// "GLOBAL"), the definition of every step (STEP_LOAD, at "OUTPUT_DATA", answered by the
// step itself) and the processor time per step (ELAPSED_CPU_TIME, at "OUTPUT_DATA").
// The load-step driver, the step reader and the execution-time record register them
// when absent (zk_register_result_item).
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"

class ZKData_STEP_ID : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKData_STEP_ID, ZKDataAttr)

 public:
  static constexpr const char* item_name = "STEP_ID";
  AB_UM<int, int> ids;  // from, to, by
  CString description_text;

  ZKData_STEP_ID();
  ZKData_STEP_ID(const ZKData_STEP_ID& src) = default;
  ~ZKData_STEP_ID() override = default;
  ZKData_STEP_ID& operator=(const ZKData_STEP_ID& src);
  void Serialize(CArchive& ar) override;

  CString label() const override { return CString(item_name); }
  CString description() const override { return description_text; }
  CString item_label(int item) const override;
  CString item_units(int) const override { return CString(" "); }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

  // The steps interval of an execution; from and to as reference ids while the model
  // shows external identifiers.
  void setup(const char* text, int from, int to, int by);
};

class ZKData_STEP_LOAD : public ZKOutputDataAttr {
  ZK_DECLARE_OBJECT(ZKData_STEP_LOAD, ZKOutputDataAttr)

 public:
  static constexpr const char* item_name = "STEP_LOAD";
  ZKData_STEP_LOAD();
  ZKData_STEP_LOAD(const ZKData_STEP_LOAD& src) = default;
  ~ZKData_STEP_LOAD() override = default;
  ZKData_STEP_LOAD& operator=(const ZKData_STEP_LOAD& src) = default;

  // The keys of the step (a data item); 303 when the data object is none.
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  // Location: a step's reference id.
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};

class ZKData_ELAPSED_CPU_TIME : public ZKOutputDataAttr {
  ZK_DECLARE_OBJECT(ZKData_ELAPSED_CPU_TIME, ZKOutputDataAttr)

 public:
  static constexpr const char* item_name = "ELAPSED_CPU_TIME";
  ZKData_ELAPSED_CPU_TIME();
  ZKData_ELAPSED_CPU_TIME(const ZKData_ELAPSED_CPU_TIME& src) = default;
  ~ZKData_ELAPSED_CPU_TIME() override = default;
  ZKData_ELAPSED_CPU_TIME& operator=(const ZKData_ELAPSED_CPU_TIME& src) = default;

  CString description() const override { return CString("Elapsed CPU time"); }
  int type_of_items() const override { return 7; }
  unsigned int data_format() const override { return 1; }
  int number_of_items() const override { return data_ptr != nullptr ? 3 : 0; }
  CString item_label(int item) const override;
  int item_type(int item) const override { return item < 2 ? 3 : 5; }
  CString item_units(int item) const override { return item < 2 ? CString("None") : CString("Sec"); }
  void* item_ptr(int item) const override;
  // Location: a step number of the execution-time record.
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

 private:
  int32_t current_step = 0;
};
