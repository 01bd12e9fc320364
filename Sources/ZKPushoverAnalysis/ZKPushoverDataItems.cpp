// The parameters and results of the pushover analysis as result items at "GLOBAL".
#include "ZKStructures/ZKPushoverDataItems.h"

#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKStructures/ZKPushoverAnalysis.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKTLSPointer.h"

// Publishes one ZKPushoverAnalysis to the output register as two attributes whose items are
// numbered from 1. Labels, types and units come from fixed tables, while item_ptr gives the
// address of a field of the analysis or of a member that holds a value derived on request. Both
// classes reach the analysis through source, which zk_register_pushover_data_items sets; while it
// is null, item_ptr gives null and access_data reports ZK_NO_DATA. The tables and the switch in
// item_ptr are tied by position alone, so they must change together.
ZK_IMPLEMENT_OBJECT(ZKData_PUSHOVER_ANALYSIS_PARAMS, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_PUSHOVER_ANALYSIS_RESULTS, ZKDataAttr, 1)

namespace {

constexpr const char* kGlobal = "GLOBAL";
// item_ptr returns an untyped pointer, so the type code in the table has to match what the pointer
// refers to.
enum { T_TEXT = 2, T_INT = 3, T_REAL = 5 };

// Without a current model the name is empty. The kind is used as an index unchecked, so negative
// table codes must be handled before this call.
CString unit_name(int kind) {
  const ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[kind].name : CString("");
}
// With units named "m" and "s", the parameters' call ("/", "^2") gives "m/s^2" and the results'
// call ("", "^-2") gives "ms^-2".
CString acceleration_units(const char* separator, const char* power) {
  return unit_name(ZK_UNITS_LENGTH) + separator + unit_name(ZK_UNITS_TIME) + power;
}

struct ParamItem {
  const char* label;
  int type;
  int units;  // -1 "NONE", -2 acceleration, else a unit kind
};

// Item n is entry n - 1 and must agree with case n of item_ptr: item 9 is entry 8, "MASS_NORM",
// and case 9 returns mass_norm. The size 24 is repeated in the range checks of item_label,
// item_type and item_units.
const ParamItem kParams[24] = {
    {"ACTIVE", T_INT, -1},       {"MONIT", T_INT, -1},
    {"MONITOR NAME FOR FORCES", T_TEXT, -1}, {"FITEM", T_INT, -1},
    {"MONITOR NAME FOR DISPLSE", T_TEXT, -1}, {"DITEM", T_INT, -1},
    {"GAMMA_D", T_REAL, -1},     {"GAMMA_F", T_REAL, -1},
    {"MASS_NORM", T_REAL, ZK_UNITS_MASS}, {"MASS", T_REAL, ZK_UNITS_MASS},
    {"T_b", T_REAL, ZK_UNITS_TIME}, {"T_c", T_REAL, ZK_UNITS_TIME},
    {"T_d", T_REAL, ZK_UNITS_TIME}, {"ETA", T_REAL, -1},
    {"BETA0", T_REAL, -1},       {"SOIL", T_REAL, -1},
    {"A_g", T_REAL, -2},         {"A_gd", T_REAL, -2},
    {"P_d", T_REAL, -1},         {"P_f", T_REAL, -1},
    {"DLS_COEFF", T_REAL, -1},   {"VERT.", T_INT, -1},
    {"HORIZ", T_INT, -1},        {"LIST OF STOREY NODES IDS               ", T_TEXT, -1},
};

// The acceleration code here is -3, not ParamItem's -2; the item_units of each class knows only
// its own code and would pass the other on as a unit index.
struct ResultItem {
  const char* label;
  int type;
  int units;  // -1 "NONE", -3 length unit time unit "^-2", else a unit kind
};

// Same rule as kParams, with 21 entries: entry n - 1 describes what case n of the results'
// item_ptr returns.
const ResultItem kResults[21] = {
    {"ANAL. STAT.", T_TEXT, -1}, {"ULS STATUS ", T_TEXT, -1}, {"ULS_CAPAC.", T_REAL, ZK_UNITS_LENGTH},
    {"D_T", T_REAL, ZK_UNITS_LENGTH}, {"DLS STATUS ", T_TEXT, -1}, {"DLS_CAPAC.", T_REAL, ZK_UNITS_LENGTH},
    {"D_TD", T_REAL, ZK_UNITS_LENGTH}, {"DLS_RSHIFT", T_REAL, -1}, {"DLS_TIME", T_REAL, ZK_UNITS_TIME},
    {"FLOOR", T_INT, -1},        {"STOP", T_INT, -1},         {"D/D_T/P_F", T_REAL, -1},
    {"D/D_TD", T_REAL, -1},      {"RSHIFT/CF", T_REAL, -1},   {"ULSID", T_INT, -1},
    {"DLSID", T_INT, -1},        {"STAT", T_INT, -1},         {"MSTAT", T_INT, -1},
    {"T_norm", T_REAL, ZK_UNITS_TIME}, {"MAX_AG", T_REAL, -3}, {"DUCT_FACT.", T_REAL, -1},
};

const char* status_text(int s) { return s > 0 ? "OK" : (s < 0 ? "FAIL" : "UNKNOWN"); }

// A denominator within the limit gives 0 instead of a division, so a reported 0 can also mean that
// there was nothing to divide by.
double quotient(double num, double den, double limit) { return std::fabs(den) <= limit ? 0.0 : num / den; }

// User id of the step at internal index k, 0 outside the step map.
int step_user_id(int k) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || k < 1 || k > model->steps_smart_ids_map.GetSize()) return 0;
  return model->steps_smart_ids_map(k).ref_id;
}

// Serves both access_data methods: the status depends only on whether an analysis is attached, and
// the depth is 0 either way.
ZKObject* found(ZKPushoverAnalysis* po, unsigned int& status, unsigned int& depth) {
  depth = 0;
  status = po != nullptr ? ZK_DATA_FOUND : ZK_NO_DATA;
  return po;
}

}  // namespace

// ---- parameters ----

ZKData_PUSHOVER_ANALYSIS_PARAMS::ZKData_PUSHOVER_ANALYSIS_PARAMS(int thread)
    : ZKDataAttr(kGlobal, 0, 0, 0, 0, thread) {}

CString ZKData_PUSHOVER_ANALYSIS_PARAMS::item_label(int item) const {
  return CString(item >= 1 && item <= 24 ? kParams[item - 1].label : "Unknown");
}

int ZKData_PUSHOVER_ANALYSIS_PARAMS::item_type(int item) const {
  return item >= 1 && item <= 24 ? kParams[item - 1].type : 0;
}

// The negative codes are resolved first because unit_name would use them as an index.
CString ZKData_PUSHOVER_ANALYSIS_PARAMS::item_units(int item) const {
  if (item < 1 || item > 24) return CString("Unknown");
  const int u = kParams[item - 1].units;
  if (u == -1) return CString("NONE");
  if (u == -2) return acceleration_units("/", "^2");
  return unit_name(u);
}

// Items 1 to 23 point straight into the live analysis, so a write through the pointer changes the
// analysis. Item 24 has no field of its own type to point to and is rebuilt as text at each call.
void* ZKData_PUSHOVER_ANALYSIS_PARAMS::item_ptr(int item) const {
  ZKPushoverAnalysis* p = source;
  if (p == nullptr) return nullptr;
  switch (item) {
    case 1: return &p->is_active;
    case 2: return &p->monitor_id;
    case 3: return &p->force_monitor_name;
    case 4: return &p->force_item_id;
    case 5: return &p->displs_monitor_name;
    case 6: return &p->displs_item_id;
    case 7: return &p->gamma_factor_d;
    case 8: return &p->gamma_factor_f;
    case 9: return &p->mass_norm;
    case 10: return &p->mass;
    case 11: return &p->period_t_b;
    case 12: return &p->period_t_c;
    case 13: return &p->period_t_d;
    case 14: return &p->eta_factor;
    case 15: return &p->beta0;
    case 16: return &p->soil_factor;
    case 17: return &p->accel_ground;
    case 18: return &p->accel_ground_d;
    case 19: return &p->p_d;
    case 20: return &p->p_f;
    case 21: return &p->storey_dls_coeff;
    case 22: return &p->vertical_axis_id;
    case 23: return &p->horizontal_axis_id;
    case 24: {
      // The member still holds the text of the previous call, so it is emptied before the ids are
      // appended.
      storey_ids_text.Empty();
      for (int k = 1; k <= p->storey_nodes_ids.GetSize(); ++k) {
        if (k > 1) storey_ids_text += ",";
        // An entry that converts to 0 is written as 0 and keeps its place in the list: ids 11,
        // none, 13 give "11,0,13".
        const int id = static_cast<int>(p->storey_nodes_ids(k)) != 0 ? p->storey_nodes_ids(k).get_ref_id() : 0;
        storey_ids_text += zkint_to_zkstring(id, 0);
      }
      return &storey_ids_text;
    }
    default: return nullptr;
  }
}

ZKObject* ZKData_PUSHOVER_ANALYSIS_PARAMS::access_data(AB_UM<int, int>&, unsigned int& status,
                                                       unsigned int& depth) {
  return found(source, status, depth);
}

// ---- results ----

ZKData_PUSHOVER_ANALYSIS_RESULTS::ZKData_PUSHOVER_ANALYSIS_RESULTS(int thread)
    : ZKDataAttr(kGlobal, 0, 0, 0, 0, thread) {}

// Out of range the label is empty here, whereas the parameters give "Unknown".
CString ZKData_PUSHOVER_ANALYSIS_RESULTS::item_label(int item) const {
  return CString(item >= 1 && item <= 21 ? kResults[item - 1].label : "");
}

int ZKData_PUSHOVER_ANALYSIS_RESULTS::item_type(int item) const {
  return item >= 1 && item <= 21 ? kResults[item - 1].type : 0;
}

CString ZKData_PUSHOVER_ANALYSIS_RESULTS::item_units(int item) const {
  if (item < 1 || item > 21) return CString("Unknown");
  const int u = kResults[item - 1].units;
  if (u == -1) return CString("NONE");
  if (u == -3) return acceleration_units("", "^-2");
  return unit_name(u);
}

// Stored results are returned by address; derived ones are first copied into text_value, int_value
// or real_value. Each of these is shared by all derived items of its kind, so asking for item 13
// overwrites the value that item 12's pointer refers to. Read a value before requesting the next.
void* ZKData_PUSHOVER_ANALYSIS_RESULTS::item_ptr(int item) const {
  ZKPushoverAnalysis* p = source;
  if (p == nullptr) return nullptr;
  typedef ZKPushoverAnalysis P;
  auto text = [&](const char* t) -> void* {
    text_value = t;
    return &text_value;
  };
  auto integer = [&](int v) -> void* {
    int_value = v;
    return &int_value;
  };
  auto real = [&](double v) -> void* {
    real_value = v;
    return &real_value;
  };
  switch (item) {
    case 1: return text(status_text(P::analysis_status(p->po_status_with_memory, p->po_stop_if_uls_and_dls_flag)));
    case 2: return text(status_text(P::uls_status(p->po_status_with_memory)));
    case 3: return &p->uls_capacity;
    case 4: return &p->d_t;
    case 5: return text(status_text(P::dls_status(p->po_status_with_memory)));
    case 6: return &p->dls_capacity;
    case 7: return &p->d_td;
    case 8: return &p->r_shift;
    case 9: return &p->entry_damage_time;
    case 10: return &p->storey;
    case 11: return integer(p->stop_requested());
    case 12: return real(quotient(p->uls_capacity, p->d_t * p->p_d, 2.2250738585072014e-303));
    // A dls_capacity of 0.06 with a d_td of 0.04 gives 1.5; the tiny limit turns only a
    // practically zero d_td into 0.
    case 13: return real(quotient(p->dls_capacity, p->d_td, 2.2250738585072014e-303));
    // The cutoff is far wider here: r_shift 0.004 over a coefficient of 0.005 gives 0.8, but a
    // coefficient of 5e-11 already gives 0.
    case 14: return real(quotient(p->r_shift, p->storey_dls_coeff, 1e-10));
    // The analysis keeps internal step indices; the user sees step ids, or 0 when the index is not
    // in the step map.
    case 15: return integer(step_user_id(p->uls_step_index));
    case 16: return integer(step_user_id(p->dls_step_index));
    case 17: return integer(static_cast<int>(p->po_status));
    case 18: return integer(static_cast<int>(p->po_status_with_memory));
    case 19: return &p->period_t_norm;
    case 20: return &p->max_accel_ground;
    case 21: return &p->ductility;
    default: return nullptr;
  }
}

ZKObject* ZKData_PUSHOVER_ANALYSIS_RESULTS::access_data(AB_UM<int, int>&, unsigned int& status,
                                                        unsigned int& depth) {
  return found(source, status, depth);
}

// ---- registration ----

void zk_register_pushover_data_items(ZKFEModel& model, ZKPushoverAnalysis& po, int model_id) {
  ZKOutputRegister& reg = model.output_register;
  auto place = [&](const char* name, auto make) {
    // Looking first makes repeated registration harmless: an attribute already present is kept and
    // only its source is set again.
    int id = reg.find_data_attr(name, kGlobal, -1, model_id);
    if (id < 1) {
      id = -1;
      reg.register_data(make(), id, nullptr, nullptr, 1);
      id = reg.find_data_attr(name, kGlobal, -1, model_id);
    }
    // Only the address of the analysis is kept, so it must outlive its use by the attribute or be
    // replaced by registering again.
    if (auto* s = dynamic_cast<ZKPushoverDataSource*>(reg.data_attr(id))) s->source = &po;
  };
  place(ZKData_PUSHOVER_ANALYSIS_PARAMS::item_name, [&] { return new ZKData_PUSHOVER_ANALYSIS_PARAMS(model_id); });
  place(ZKData_PUSHOVER_ANALYSIS_RESULTS::item_name, [&] { return new ZKData_PUSHOVER_ANALYSIS_RESULTS(model_id); });
}
