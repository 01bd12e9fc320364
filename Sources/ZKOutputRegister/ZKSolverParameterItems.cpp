// The solver parameter items: the convergence limits, the arc-length and the
// line-search settings of the calling thread's model, read at every access.
#include "ZKFEModel/ZKFEModel.h"
#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKOutputRegister/ZKModelDataItems.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

CString real_text(double x) { return zkreal_to_zkstring(x, 0, 0); }
CString int_text(int x) { return zkint_to_zkstring(x, 0); }

CString unit(int type) {
  ZKFEModel* model = FE_Model_Ptr.get();
  // Without a model the unit is an empty text, so composed units shrink to their separator, such
  // as "/".
  return model != nullptr ? model->units[type].name : CString();
}

// The texts of the processed dof selections from position first on, or "All model dofs".
void selection_texts(ZKFEModel* model, AO_UM<CString, CString&>& texts, int first) {
  ZKArcLength& a = model->arc_length;
  // The caller must already have sized texts to hold p entries from first on, or one entry if p is
  // 0.
  const int p = a.processed_dof_intervals.GetSize();
  if (p == 0) {
    texts(first) = "All model dofs";
    return;
  }
  for (int j = 1; j <= p; ++j) {
    ZKIntervalHeap<int> levels;
    levels = a.processed_dof_intervals(j);
    // Two triples of from, to and by: the first level is the nodes, the second the dofs. A missing
    // level keeps 0,0,1 and levels beyond the second are ignored. Nodes 1 to 5 by 1 with dof 2 and
    // no coefficient give "(1,5,1) (2,2,1) 1".
    int v[6] = {0, 0, 1, 0, 0, 1};
    for (int l = 1; l <= 2 && l <= levels.GetSize(); ++l) {
      v[3 * (l - 1)] = levels(l).from;
      v[3 * (l - 1) + 1] = levels(l).to;
      v[3 * (l - 1) + 2] = levels(l).by;
    }
    // A selection without a coefficient of its own is given the weight 1.
    const double c = j <= a.processed_dof_coeffs.GetSize() ? a.processed_dof_coeffs(j) : 1.0;
    CString text;
    text.Format("(%i,%i,%i) (%i,%i,%i) %g", v[0], v[1], v[2], v[3], v[4], v[5], c);
    texts(first + j - 1) = text;
  }
}

constexpr const char* kSelectionLabel = "NODE(FROM,TO,BY) DOF(FROM,TO,BY) COEFFICIENT";

}  // namespace

// ---- convergence criteria ----

CString ZKData_CONVERGENCE_CRITERIA::item_label(int item) const {
  static const char* const labels[] = {"RelDisplE.", "RelResidE.", "RelEnergyE.", "AbsDisplE.",
                                       "AbsResidE.", "SSRelDispE", "SSRelResiE",  "SSRelEnerE",
                                       "SSAbsDispE", "SSAbsResE.", "ISRelDispE",  "ISRelResiE",
                                       "ISRelEnerE", "ISAbsDispE", "ISAbsResE.",  "Iter.Limit"};
  return item >= 1 && item <= 16 ? CString(labels[item - 1]) : CString("Unknown");
}

CString ZKData_CONVERGENCE_CRITERIA::item_units(int item) const {
  if (item == 4) return unit(ZK_UNITS_LENGTH);
  if (item == 5) return unit(ZK_UNITS_FORCE);
  return CString(item >= 1 && item <= 16 ? "None" : "Unknown");
}

void* ZKData_CONVERGENCE_CRITERIA::item_ptr(int item) const {
  ZKFEModel* m = FE_Model_Ptr.get();
  if (m == nullptr || data_ptr == nullptr) return nullptr;
  // The order must match the labels in item_label, since both are indexed by item - 1. The
  // addresses lead straight into the calling thread's model, so a reader sees the current values;
  // data_ptr is only tested for null.
  double* reals[] = {&m->displacement_error_rel,      &m->residual_error_rel,         &m->energy_error,
                     &m->displacement_error_abs,      &m->residual_error_abs,         &m->step_stop_displacement_rel,
                     &m->step_stop_residual_rel,      &m->step_stop_energy,           &m->step_stop_displacement_abs,
                     &m->step_stop_residual_abs,      &m->iter_stop_displacement_rel, &m->iter_stop_residual_rel,
                     &m->iter_stop_energy,            &m->iter_stop_displacement_abs, &m->iter_stop_residual_abs};
  if (item >= 1 && item <= 15) return reals[item - 1];
  // The iteration limit is returned apart from the array of double pointers.
  if (item == 16) return &m->iterations;
  return nullptr;
}

ZKObject* ZKData_CONVERGENCE_CRITERIA::access_data(AB_UM<int, int>&, unsigned int& status, unsigned int& depth) {
  // The settings belong to the whole model, so no ids are used and depth is 0. The model itself
  // serves as the data pointer.
  depth = 0;
  status = ZK_DATA_FOUND;
  return zk_current_fe_model();
}

// ---- arc length ----

CString ZKData_ARC_LENGTH_PARAMS::description() const { return CString("Arc-Length Parameters"); }

CString ZKData_ARC_LENGTH_PARAMS::item_label(int item) const {
  static const char* const labels[] = {"ARC_LENGTH_TYPE         ",
                                       "ARC_LENGTH_BASE_STEP_LENGTH     ",
                                       "STEP_LENGTH",
                                       "REL_STEP_LENGTH",
                                       "REL_STEP_LENGTH_ONCE",
                                       "ARC_LENGTH_OPTIMISATION              ",
                                       "REFERENCE_NUMBER_OF_ITERATIONS",
                                       "LOAD_DISPLACEMENT_RATIO",
                                       "LOAD_DISPLACEMENT_RATIO_OPTIMISATION"};
  if (item < 1) return CString();
  // Items from 10 on are dof selections and share one label.
  return CString(item <= 9 ? labels[item - 1] : kSelectionLabel);
}

CString ZKData_ARC_LENGTH_PARAMS::item_units(int item) const {
  if (item == 3) return unit(ZK_UNITS_LENGTH);
  if (item == 8) return unit(ZK_UNITS_FORCE) + "/" + unit(ZK_UNITS_LENGTH);
  return CString(" ");
}

int ZKData_ARC_LENGTH_PARAMS::number_of_items() const {
  ZKFEModel* model = FE_Model_Ptr.get();
  // Items exist only while the bit of value 2 is set in the solution method. Their number is the
  // size texts got in the last access_data, so that call has to come first.
  return model != nullptr && (model->solution_method & 2) != 0 ? texts.GetSize() : 0;
}

ZKObject* ZKData_ARC_LENGTH_PARAMS::access_data(AB_UM<int, int>&, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  const ZKArcLength& a = model->arc_length;
  const int p = a.processed_dof_intervals.GetSize();
  // Nine fixed texts are followed by one per dof selection, or by a single one if there is none: p
  // = 3 gives 12 items, with the selections in 10 to 12. Sizing comes first because the
  // assignments below write by index.
  texts.SetSize(9 + (p == 0 ? 1 : p), -1);
  static const char* const variants[] = {"CRISFIELD ", "NORMAL_UPDATE ", "CONSISTENTLY_LINEARISED ",
                                         "EXPLICIT_ORTHOGONAL "};
  // The shift leaves 0 to 7 and the last mask 0 to 3, which keeps the index inside the table.
  // Options of 0x4 give 2, CONSISTENTLY_LINEARISED.
  texts(1) = variants[(a.options & 0xe) >> 1 & 3];
  // If both reset bits are set, 0x1000 wins over 0x10000.
  texts(2) = (a.options & 0x1000) != 0    ? "ARC_LENGTH_RESET_STEP_LENGTH "
             : (a.options & 0x10000) != 0 ? "ARC_LENGTH_RESET_STEP_LENGTH_ONCE "
                                          : "ARC_LENGTH_USE_PREVIOUS_STEP_LENGTH ";
  texts(3) = real_text(a.step_length);
  texts(4) = real_text(a.rel_step_length);
  texts(5) = real_text(a.rel_step_length_once);
  static const char* const variations[] = {"ARC_LENGTH_CONSTANT ", "ARC_LENGTH_VARIABLE_CONSERVATIVE_1/2 ",
                                           "ARC_LENGTH_VARIABLE_CONSERVATIVE_1/4 ", "ARC_LENGTH_VARIABLE_PROGRESSIVE "};
  // Works like the variant above, on the bits from 0x80 up: 0x100 gives 2, the conservative 1/4
  // variation.
  texts(6) = variations[(a.options & 0x380) >> 7 & 3];
  texts(7) = int_text(a.reference_number_of_iterations);
  texts(8) = real_text(a.load_displacement_ratio);
  // Only the values 0, 0x10 and 0x20 have a name; another combination, such as 0x30, leaves the
  // text empty.
  const int ratio = a.options & 0x70;
  texts(9) = ratio == 0x10   ? "LOADING_DISPLACEMENT_SCALE_CONSTANT "
             : ratio == 0x20 ? "BETA_BERGAN_RATIO_CONSTANT "
             : ratio == 0    ? "LOADING_DISPLACEMENT_RATIO_CONSTANT "
                             : "";
  selection_texts(model, texts, 10);
  depth = 0;
  status = ZK_DATA_FOUND;
  // At least ten texts exist here, so the first one has an address. The texts are a member and
  // stay until the next access rebuilds them.
  return reinterpret_cast<ZKObject*>(&texts(1));
}

// ---- line search ----

CString ZKData_LINE_SEARCH_PARAMS::description() const { return CString("Line-Search Parameters"); }

CString ZKData_LINE_SEARCH_PARAMS::item_label(int item) const {
  static const char* const labels[] = {"LINE_SEARCH_ITERATION_CONTROL  ",
                                       "LINE_SEARCH_ITERATION_LIMIT",
                                       "LIMIT_ETA_CONTROL",
                                       "MINIMUM_ETA    ",
                                       "MAXIMUM_ETA    ",
                                       "REFERENCE_ETA  ",
                                       "UNBALANCED_ENERGY_LIMIT"};
  if (item < 1) return CString();
  return CString(item <= 7 ? labels[item - 1] : kSelectionLabel);
}

CString ZKData_LINE_SEARCH_PARAMS::item_units(int item) const {
  // The energy limit is the one item with a unit, force times length; the others get a blank.
  if (item == 7) return unit(ZK_UNITS_FORCE) + "*" + unit(ZK_UNITS_LENGTH);
  return CString(" ");
}

int ZKData_LINE_SEARCH_PARAMS::number_of_items() const {
  ZKFEModel* model = FE_Model_Ptr.get();
  // Tied to the bit of value 4 in the solution method, separate from the arc-length bit, so either
  // set of items can appear without the other.
  return model != nullptr && (model->solution_method & 4) != 0 ? texts.GetSize() : 0;
}

ZKObject* ZKData_LINE_SEARCH_PARAMS::access_data(AB_UM<int, int>&, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  // The line-search settings live in the arc-length object and use the same options word and the
  // same dof selections.
  const ZKArcLength& a = model->arc_length;
  const int p = a.processed_dof_intervals.GetSize();
  // Seven fixed texts come before the selections, which therefore start at item 8.
  texts.SetSize(7 + (p == 0 ? 1 : p), -1);
  const int control = a.options & 0xc00;
  texts(1) = control == 0 ? "LINE_SEARCH_WITH_ITERATIONS " : control == 0x400 ? "LINE_SEARCH_WITHOUT_ITERATIONS " : "";
  texts(2) = int_text(a.line_search_iteration_limit);
  texts(3) = (a.options & 0x800) != 0 ? "ON" : "OFF";
  texts(4) = real_text(a.minimum_eta);
  texts(5) = real_text(a.maximum_eta);
  // The item labelled REFERENCE_ETA is read from displacement_factor, and the energy limit after
  // it from line_search_tolerance.
  texts(6) = real_text(a.displacement_factor);
  texts(7) = real_text(a.line_search_tolerance);
  selection_texts(model, texts, 8);
  depth = 0;
  status = ZK_DATA_FOUND;
  return reinterpret_cast<ZKObject*>(&texts(1));
}
