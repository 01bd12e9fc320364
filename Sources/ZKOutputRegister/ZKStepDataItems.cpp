// The step items: the executed steps interval, each step's definition and the
// processor time per step.
#include "ZKOutputRegister/ZKStepDataItems.h"

#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKException.h"

// Supplies step data at three levels: a fixed interval of step ids with its description, the step
// object behind a given id, and the processor time of a step with the running total. In the latter
// two, access_data takes the step from the first id and reports through status whether it was
// found. ZKData_ELAPSED_CPU_TIME also remembers the step, because its item_ptr needs it to pick
// the time and form the total.
ZK_IMPLEMENT_OBJECT(ZKData_STEP_ID, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_STEP_LOAD, ZKOutputDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_ELAPSED_CPU_TIME, ZKOutputDataAttr, 1)

// ---- STEP_ID ----

ZKData_STEP_ID::ZKData_STEP_ID() : ZKDataAttr("GLOBAL", 0, 0, 0, 0, 0) {}

ZKData_STEP_ID& ZKData_STEP_ID::operator=(const ZKData_STEP_ID& src) {
  if (&src == this) return *this;
  ZKDataAttr::operator=(src);
  ids = src.ids;
  description_text = src.description_text;
  return *this;
}

void ZKData_STEP_ID::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  // Storing and loading must keep the same order: base class, ids, description.
  ids.Serialize(ar);
  if (ar.IsStoring())
    ar << description_text;
  else
    ar >> description_text;
}

CString ZKData_STEP_ID::item_label(int item) const {
  static const char* const labels[] = {"Steps from", "Steps to", "Steps by"};
  return item >= 1 && item <= 3 ? CString(labels[item - 1]) : CString();
}

ZKObject* ZKData_STEP_ID::access_data(AB_UM<int, int>&, unsigned int& status, unsigned int& depth) {
  depth = 0;
  status = ZK_DATA_FOUND;
  // The interval belongs to the object itself, so the access needs no ids and always succeeds.
  return &ids;
}

void ZKData_STEP_ID::setup(const char* text, int from, int to, int by) {
  ids.SetSize(3, -1);
  ZKFEModel* model = FE_Model_Ptr.get();
  // In identifier mode 1 the bounds are translated through the step id map. A bound outside the
  // map stays as given: with a map of 4, from = 2 is translated and to = 5 is kept. The increment
  // is not translated.
  if (model != nullptr && model->identifier_mode == 1) {
    SIdM<int, int>& map = model->steps_smart_ids_map;
    if (from >= 1 && from <= map.GetSize()) from = map.get_ref_id(from, 1);
    if (to >= 1 && to <= map.GetSize()) to = map.get_ref_id(to, 1);
  }
  ids(1) = from;
  ids(2) = to;
  ids(3) = by;
  description_text = text != nullptr ? text : "";
}

// ---- STEP_LOAD ----

ZKData_STEP_LOAD::ZKData_STEP_LOAD() : ZKOutputDataAttr(item_name, 0, 0, 0, 1, "OUTPUT_DATA", 0) {}

void ZKData_STEP_LOAD::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  // The keys come from the step itself, so data_ptr must already point to it; a null pointer or an
  // object that is not a ZKData raises exception 303.
  const ZKData* step = dynamic_cast<const ZKData*>(data_ptr);
  if (step == nullptr) throw_zk(ZKException, 303, "0");
  step->assemble_items_keys(keys, extra);
}

ZKObject* ZKData_STEP_LOAD::access_data(AB_UM<int, int>& at, unsigned int& status, unsigned int& depth) {
  depth = 1;
  status = ZK_NO_LOCATION;
  ZKFEModel* model = FE_Model_Ptr.get();
  const int k = at.GetSize() >= 1 ? at(1) : 0;
  if (model == nullptr) return nullptr;
  const int n = model->steps.GetSize();
  // The map turns the given id into a position whose sign matters. With 5 steps, 3 returns the
  // third step, 0 or -2 gives ZK_NO_DATA, and 8 or -7 stays ZK_NO_LOCATION.
  const int s = model->steps_smart_ids_map.get_id(k, -1);
  if (s >= 1 && s <= n) {
    status = ZK_DATA_FOUND;
    return static_cast<ZKObject*>(model->steps(s));
  }
  if (s <= 0 && -s <= n) status = ZK_NO_DATA;
  return nullptr;
}

// ---- ELAPSED_CPU_TIME ----

ZKData_ELAPSED_CPU_TIME::ZKData_ELAPSED_CPU_TIME() : ZKOutputDataAttr(item_name, 0, 0, 0, 1, "OUTPUT_DATA", 0) {}

CString ZKData_ELAPSED_CPU_TIME::item_label(int item) const {
  static const char* const labels[] = {"Step", "CPU(Step)", "CPU(Tot.)"};
  return item >= 1 && item <= 3 ? CString(labels[item - 1]) : CString("Unknown");
}

ZKObject* ZKData_ELAPSED_CPU_TIME::access_data(AB_UM<int, int>& at, unsigned int& status, unsigned int& depth) {
  depth = 1;
  // Reset first, so that after a failed access item_ptr returns null and not the values of an
  // earlier step.
  current_step = 0;
  ZKFEModel* model = FE_Model_Ptr.get();
  // The id is used directly as a position in the list of times, without the id map that
  // ZKData_STEP_LOAD applies.
  const int k = at.GetSize() >= 1 ? at(1) : 0;
  if (model == nullptr || k < 1 || k > model->execution_time.step_times.GetSize()) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  current_step = k;
  status = ZK_DATA_FOUND;
  return &model->execution_time.step_times;
}

void* ZKData_ELAPSED_CPU_TIME::item_ptr(int item) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (data_ptr == nullptr || model == nullptr || current_step < 1) return nullptr;
  const AB_UM<double, double>& times = model->execution_time.step_times;
  // Checked again because the list is read afresh from the model and may have become shorter since
  // access_data.
  if (current_step > times.GetSize()) return nullptr;
  auto& self = const_cast<ZKData_ELAPSED_CPU_TIME&>(*this);
  switch (item) {
    case 1:
      // The step number and the total are computed values, so they are placed in members that the
      // next request overwrites; item 2 points into the model's list itself.
      self.item_int_scratch = current_step;
      return &self.item_int_scratch;
    case 2:
      return const_cast<double*>(&times(current_step));
    case 3: {
      double sum = 0.0;
      // Summed anew at each request: times of 2, 3 and 4 give 5 for step 2.
      for (int i = 1; i <= current_step; ++i) sum += times(i);
      self.item_real_scratch = sum;
      return &self.item_real_scratch;
    }
    default:
      return nullptr;
  }
}
