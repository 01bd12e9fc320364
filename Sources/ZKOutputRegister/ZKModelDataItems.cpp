// The model's global result items: construction, copying, archive forms, and the
// convergence record's operations for the solvers.
#include "ZKOutputRegister/ZKModelDataItems.h"

#include <cstdarg>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

// Gives the global result items their construction, copying and archive forms, and lets the
// solvers record convergence. Where a Serialize below branches on the archive version, the highest
// version it tests equals the last argument of the class's macro, so the two must move together.
// Solver calls on the step-convergence item write not to the object they are called on but to the
// item found in the current output register. Its access_data hands out what was recorded, while
// the fatigue item refills its numbers from the model at each access.
ZK_IMPLEMENT_OBJECT(ZKData_TASK_NAME, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_TASK_TITLE, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_FEMODEL_CHARACTERISTICS, ZKDataAttr, 2)
ZK_IMPLEMENT_OBJECT(ZKData_SOLUTION_CHARACTERISTICS, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_SMART_IDS_MAP_INFO, ZKOutputDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_CONVERGENCE_CRITERIA, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_ARC_LENGTH_PARAMS, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_LINE_SEARCH_PARAMS, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_STEP_CONVERGENCE, ZKDataAttr, 6)
ZK_IMPLEMENT_OBJECT(ZKData_FATIGUE_DATA, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_CURRENT_OUTPUT_DATA_ATTRIBUTES, ZKOutputDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_CURRENT_MONITOR_REQUESTS, ZKOutputDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_LHS_BC, ZKOutputDataAttr, 2)
ZK_IMPLEMENT_OBJECT(ZKData_SORTED_LHS_BC, ZKOutputDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_RHS_BC, ZKOutputDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_LOAD_CASES_CONTRIBUTION, ZKDataAttr, 4)
ZK_IMPLEMENT_OBJECT(ZKData_PROBLEM_SUMMARY, ZKOutputDataAttr, 1)

int32_t ZKData_FEMODEL_CHARACTERISTICS::number_of_dofs = 0;

namespace {

constexpr const char* kGlobal = "GLOBAL";
constexpr const char* kOutputData = "OUTPUT_DATA";

template <class T>
void serialize_value(CArchive& ar, T& value) {
  if (ar.IsStoring())
    ar << value;
  else
    ar >> value;
}

}  // namespace

// ---- model description ----

ZKData_TASK_NAME::ZKData_TASK_NAME(int thread) : ZKDataAttr(kGlobal, 0, 0, 0, 0, thread) {}
ZKData_TASK_TITLE::ZKData_TASK_TITLE(int thread) : ZKDataAttr(kGlobal, 0, 0, 0, 0, thread) {}

ZKData_FEMODEL_CHARACTERISTICS::ZKData_FEMODEL_CHARACTERISTICS(int thread)
    : ZKDataAttr(kGlobal, 0, 0, 0, 1, thread) {
  // Eight zeros stand here before the first access, because item_ptr indexes this array without a
  // range check.
  values.SetSizeAndZero(8, -1);
}

// number_of_dofs is not copied because it is a static member, one count shared by all items of the
// class.
ZKData_FEMODEL_CHARACTERISTICS& ZKData_FEMODEL_CHARACTERISTICS::operator=(const ZKData_FEMODEL_CHARACTERISTICS& src) {
  ZKDataAttr::operator=(src);
  values = src.values;
  return *this;
}

void ZKData_FEMODEL_CHARACTERISTICS::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  if (ar.IsStoring()) {
    values.Serialize(ar);
    ar << number_of_dofs;
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  values.Serialize(ar);
  // A version 1 record ends after the array, and reading on would take bytes that belong to what
  // follows. The shared count is then set to 0 instead of keeping whatever it held before.
  if (s >= 2)
    ar >> number_of_dofs;
  else
    number_of_dofs = 0;
}

ZKData_SOLUTION_CHARACTERISTICS::ZKData_SOLUTION_CHARACTERISTICS(int thread)
    : ZKDataAttr(kGlobal, 0, 0, 0, 1, thread) {}

ZKData_SOLUTION_CHARACTERISTICS& ZKData_SOLUTION_CHARACTERISTICS::operator=(
    const ZKData_SOLUTION_CHARACTERISTICS& src) {
  ZKDataAttr::operator=(src);
  texts = src.texts;
  return *this;
}

void ZKData_SOLUTION_CHARACTERISTICS::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  texts.Serialize(ar);
}

ZKData_SMART_IDS_MAP_INFO::ZKData_SMART_IDS_MAP_INFO(int thread)
    : ZKOutputDataAttr(item_name, 0, 0, 0, 1, kOutputData, thread) {
  texts.SetSize(2, -1);
}

ZKData_SMART_IDS_MAP_INFO& ZKData_SMART_IDS_MAP_INFO::operator=(const ZKData_SMART_IDS_MAP_INFO& src) {
  ZKOutputDataAttr::operator=(src);
  texts = src.texts;
  return *this;
}

// ---- solver settings ----

ZKData_CONVERGENCE_CRITERIA::ZKData_CONVERGENCE_CRITERIA(int thread) : ZKDataAttr(kGlobal, 0, 0, 0, 1, thread) {}

ZKData_ARC_LENGTH_PARAMS::ZKData_ARC_LENGTH_PARAMS(int thread) : ZKDataAttr(kGlobal, 0, 0, 0, 1, thread) {}

ZKData_ARC_LENGTH_PARAMS& ZKData_ARC_LENGTH_PARAMS::operator=(const ZKData_ARC_LENGTH_PARAMS& src) {
  ZKDataAttr::operator=(src);
  texts = src.texts;
  return *this;
}

void ZKData_ARC_LENGTH_PARAMS::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  texts.Serialize(ar);
}

ZKData_LINE_SEARCH_PARAMS::ZKData_LINE_SEARCH_PARAMS(int thread) : ZKDataAttr(kGlobal, 0, 0, 0, 1, thread) {}

ZKData_LINE_SEARCH_PARAMS& ZKData_LINE_SEARCH_PARAMS::operator=(const ZKData_LINE_SEARCH_PARAMS& src) {
  ZKDataAttr::operator=(src);
  texts = src.texts;
  return *this;
}

void ZKData_LINE_SEARCH_PARAMS::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  texts.Serialize(ar);
}

// ---- step convergence ----

ZKData_STEP_CONVERGENCE::ZKData_STEP_CONVERGENCE(int thread)
    : ZKDataAttr(kGlobal, 22, 0, 0, 0, thread), thread_slot(thread) {
  values.SetSizeAndZero(5, -1);
}

ZKData_STEP_CONVERGENCE& ZKData_STEP_CONVERGENCE::operator=(const ZKData_STEP_CONVERGENCE& src) {
  ZKDataAttr::operator=(src);
  values = src.values;
  // Has to travel with values: item 3 is a running mean that set_statistics weights by this count.
  counted_steps = src.counted_steps;
  criterion_names = src.criterion_names;
  thread_slot = src.thread_slot;
  return *this;
}

void ZKData_STEP_CONVERGENCE::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  // The version is looked up only when reading; a writer produces layout 6, so the check below
  // cannot fail for it.
  const int s = ar.IsStoring() ? 6 : ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  values.Serialize(ar);
  // Older records lack leading statistics.
  if (values.GetSize() < 9) {
    const double zero = 0.0;
    values.InsertAt(0, zero, 9 - values.GetSize());
  }
  if (ar.IsStoring()) {
    ar << counted_steps << thread_slot;
    criterion_names.Serialize(ar);
    return;
  }
  // Cleared first, since records below version 3 or 6 lack these fields and the target may have
  // been used before.
  counted_steps = 0;
  thread_slot = 0;
  // Read in stream order, which is not the order of the version numbers: thread_slot needs version
  // 6 but stands before the names, which need 5. A version 5 record goes from counted_steps
  // straight to the names.
  if (s >= 3) ar >> counted_steps;
  if (s >= 6) ar >> thread_slot;
  if (s >= 5) criterion_names.Serialize(ar);
}

// Items 1 to 5 are statistics and item 5 + k is criterion k, the layout set_convergence writes. A
// name given through set_conv_crit_name wins over the numbered labels.
CString ZKData_STEP_CONVERGENCE::item_label(int item) const {
  static const char* const statistics[] = {"Time", "NIter.", "Aver.NIter", "Max.NIter", "NConvSteps"};
  if (item >= 1 && item <= 5) return CString(statistics[item - 1]);
  const int k = item - 5;
  if (k < 1) return CString("");
  if (k <= criterion_names.GetSize()) return criterion_names(k);
  // Without names the criteria are taken as two halves, the second being relative values. With 13
  // values a is 4, so item 7 (k = 2) becomes "Criter. 2" and item 11 (k = 6) becomes "RelCrit.2".
  const int a = (values.GetSize() - 5) / 2;
  CString text;
  if (k <= a)
    text.Format("Criter. %i", k);
  else
    text.Format("RelCrit.%i", k - a);
  return text;
}

CString ZKData_STEP_CONVERGENCE::item_units(int item) const {
  const ZKFEModel* model = FE_Model_Ptr.get();
  if (item == 1 && model != nullptr) return model->units[ZK_UNITS_TIME].name;
  return CString("None");
}

// The location ids are ignored, as the item is global. The caller gets the member array itself, so
// later changes show through the pointer.
ZKObject* ZKData_STEP_CONVERGENCE::access_data(AB_UM<int, int>&, unsigned int& status, unsigned int& depth) {
  depth = 0;
  status = ZK_DATA_FOUND;
  return &values;
}

// Finds the item the solvers are to fill. The model is tested before the register is asked for,
// and the cast gives null for an entry of another class, so each setter must test the result.
ZKData_STEP_CONVERGENCE* ZKData_STEP_CONVERGENCE::registered(int thread) {
  if (FE_Model_Ptr.get() == nullptr) return nullptr;
  ZKOutputRegister& reg = zk_current_output_register();
  const int id = reg.find_data_attr(item_name, kGlobal, -1, thread);
  return dynamic_cast<ZKData_STEP_CONVERGENCE*>(reg.data_attr(id));
}

void ZKData_STEP_CONVERGENCE::set_convergence(int n, ...) {
  ZKData_STEP_CONVERGENCE* item = registered(thread_slot);
  if (item == nullptr || n < 0) return;
  // Fits the array to this call's criteria: n = 4 gives 9 values, with the criteria at 6 to 9.
  item->values.SetSizeAndZero(5 + n, -1);
  va_list args;
  va_start(args, n);
  // Each argument is read as a double, so callers must pass n of them and write 1.0 rather than 1;
  // an int here is undefined behaviour.
  for (int k = 1; k <= n; ++k) item->values(5 + k) = va_arg(args, double);
  va_end(args);
}

// Stores the names item_label shows from item 6 on. They go to the item of thread 0 whatever
// thread_slot says, and n = 0 clears them.
void ZKData_STEP_CONVERGENCE::set_conv_crit_name(int n, ...) {
  ZKData_STEP_CONVERGENCE* item = registered(0);
  if (item == nullptr || n < 0) return;
  item->criterion_names.SetSize(n, -1);
  va_list args;
  va_start(args, n);
  for (int k = 1; k <= n; ++k) item->criterion_names(k) = va_arg(args, const char*);
  va_end(args);
}

// Each call counts as one step in the mean, so it must be made once per step.
void ZKData_STEP_CONVERGENCE::set_statistics(int iterations, int return_code) {
  ZKData_STEP_CONVERGENCE* item = registered(0);
  if (item == nullptr) return;
  ++item->counted_steps;
  AB_UM<double, double>& v = item->values;
  if (v.GetSize() < 5) return;
  // No null test is needed here: registered returns null when there is no model.
  v(1) = FE_Model_Ptr.get()->current_time;
  v(2) = iterations;
  // Running mean without a stored sum. With an old mean of 4 over two steps and 7 iterations now,
  // (2 * 4 + 7) / 3 gives 5; on the first step the old value has weight 0.
  v(3) = ((item->counted_steps - 1) * v(3) + iterations) / item->counted_steps;
  if (iterations > v(4)) v(4) = iterations;
  if (return_code != 0) v(5) += 1.0;
}

// ---- fatigue data ----

ZKData_FATIGUE_DATA::ZKData_FATIGUE_DATA(int thread) : ZKDataAttr(kGlobal, 0, 0, 0, 0, thread) {}

ZKData_FATIGUE_DATA& ZKData_FATIGUE_DATA::operator=(const ZKData_FATIGUE_DATA& src) {
  ZKDataAttr::operator=(src);
  values = src.values;
  description_text = src.description_text;
  return *this;
}

void ZKData_FATIGUE_DATA::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  values.Serialize(ar);
  serialize_value(ar, description_text);
}

CString ZKData_FATIGUE_DATA::item_label(int item) const {
  static const char* const labels[] = {"N_curr", "N_calc", "N_appl"};
  return CString(item >= 1 && item <= 3 ? labels[item - 1] : "");
}

// Takes the cycle counts from the model at each call, so copied or loaded values are overwritten
// at the first access. Without a model the old numbers stay but are not handed out.
ZKObject* ZKData_FATIGUE_DATA::access_data(AB_UM<int, int>&, unsigned int& status, unsigned int& depth) {
  depth = 0;
  const ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  values.SetSize(3, -1);
  values(1) = model->fatigue_cycles;
  values(2) = model->fatigue_cycles_recorded;
  values(3) = model->fatigue_cycles_applied;
  status = ZK_DATA_FOUND;
  return &values;
}

// ---- listings ----

ZKData_CURRENT_OUTPUT_DATA_ATTRIBUTES::ZKData_CURRENT_OUTPUT_DATA_ATTRIBUTES(int thread)
    : ZKOutputDataAttr(item_name, 0, 0, 0, 1, kOutputData, thread) {}

ZKData_CURRENT_MONITOR_REQUESTS::ZKData_CURRENT_MONITOR_REQUESTS(int thread)
    : ZKOutputDataAttr(item_name, 0, 0, 0, 1, kOutputData, thread) {}

// ---- boundary-condition tables ----

ZKData_LHS_BC::ZKData_LHS_BC(int thread, int full)
    : ZKOutputDataAttr(full != 0 ? "CURRENT_LHS_BC" : "CURRENT_LHS_BC_SHORT", 0, 0, 0, 1, kOutputData, thread),
      full_form(full != 0 ? 1 : 0) {}

ZKData_LHS_BC& ZKData_LHS_BC::operator=(const ZKData_LHS_BC& src) {
  ZKOutputDataAttr::operator=(src);
  full_form = src.full_form;
  master_order = src.master_order;
  master_rank = src.master_rank;
  slave_order = src.slave_order;
  slave_rank = src.slave_rank;
  return *this;
}

// Of this class's fields that operator= copies, only full_form is archived; the four order and
// rank lists are neither written nor reset here.
void ZKData_LHS_BC::Serialize(CArchive& ar) {
  ZKOutputDataAttr::Serialize(ar);
  if (ar.IsStoring()) {
    ar << full_form;
  } else if (ZKObject::get_archive_version_id(GetThisClass()) >= 2) {
    ar >> full_form;
  } else {
    // Version 1 has no such field, and its records count as the short form.
    full_form = 0;
  }
}

ZKData_SORTED_LHS_BC::ZKData_SORTED_LHS_BC(int thread)
    : ZKOutputDataAttr(item_name, 0, 0, 0, 1, kOutputData, thread) {}

ZKData_SORTED_LHS_BC& ZKData_SORTED_LHS_BC::operator=(const ZKData_SORTED_LHS_BC& src) {
  ZKOutputDataAttr::operator=(src);
  master_order = src.master_order;
  master_rank = src.master_rank;
  slave_order = src.slave_order;
  slave_rank = src.slave_rank;
  return *this;
}

ZKData_RHS_BC::ZKData_RHS_BC(int thread) : ZKOutputDataAttr(item_name, 0, 0, 0, 1, kOutputData, thread) {}

// ---- load-case contributions ----

ZKData_LOAD_CASES_CONTRIBUTION::ZKData_LOAD_CASES_CONTRIBUTION(int user, int per_lc, int thread)
    : ZKDataAttr(per_lc == 1 ? "LOAD_CASES" : kOutputData, 0, 0, 0, 0, thread),
      user_cases(user),
      per_load_case(per_lc) {}

ZKData_LOAD_CASES_CONTRIBUTION& ZKData_LOAD_CASES_CONTRIBUTION::operator=(
    const ZKData_LOAD_CASES_CONTRIBUTION& src) {
  ZKDataAttr::operator=(src);
  user_cases = src.user_cases;
  per_load_case = src.per_load_case;
  return *this;
}

void ZKData_LOAD_CASES_CONTRIBUTION::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  if (ar.IsStoring()) {
    ar << user_cases << per_load_case;
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  // Each field has its own minimum version: a version 3 record yields user_cases alone, a version
  // 2 record neither.
  user_cases = per_load_case = 0;
  if (s >= 3) ar >> user_cases;
  if (s >= 4) ar >> per_load_case;
}

// Only user_cases decides the label; per_load_case acts in the constructor, where the value 1
// places the item under "LOAD_CASES".
CString ZKData_LOAD_CASES_CONTRIBUTION::label() const {
  return CString(user_cases != 0 ? "USER_LOAD_CASES_CONTRIBUTION" : "LOAD_CASES_CONTRIBUTION");
}

// ---- problem summary ----

ZKData_PROBLEM_SUMMARY::ZKData_PROBLEM_SUMMARY(int thread)
    : ZKOutputDataAttr(item_name, 0, 0, 0, 1, kOutputData, thread), reactions_item(thread) {}

// reactions_item is not assigned, so the target keeps the one its own constructor built.
ZKData_PROBLEM_SUMMARY& ZKData_PROBLEM_SUMMARY::operator=(const ZKData_PROBLEM_SUMMARY& src) {
  ZKOutputDataAttr::operator=(src);
  node_location = src.node_location;
  state_hash = src.state_hash;
  table = src.table;
  node_reactions = src.node_reactions;
  return *this;
}
