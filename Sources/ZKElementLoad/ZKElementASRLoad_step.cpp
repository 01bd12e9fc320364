// The step of the alkali-silica reaction load: the reaction extent of each element it
// names advances over the step's time (sub-steps with the temperature linear in time),
// its increment becomes an expansion split among the principal stress directions at
// every concrete point, and the strains (and stresses of the lost stiffness) reach the
// element's current and total element loads.
#include <algorithm>
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElementLoad/ZKElementASRLoad.h"
#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKBeam3DGeometry.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKFEModel/ZKTimeTempHumid.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKIdealisationParams.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKThreadContainer.h"
#include "ZKUtils/utility.h"

namespace {

// kTiny is the absolute bound and kEps the relative one for treating a time span as zero and two
// stiffness factors as equal.
constexpr double kTiny = 2.2250738585072014e-303;
constexpr double kEps = 2.220446049250313e-13;
constexpr int kKelvin = 1, kDay = 1;
// The calling thread's hints of the "ASR" record and of the two result lookups.
constexpr int kRecordHint = 255, kStressHint = 253, kStrainHint = 254;

typedef AB_UM<double, double> Reals;
typedef AOp_UM<Op_UM<ZKObject*>> LoadList;

// Returns a reference, so what is assigned to it is kept for the thread's next lookup.
int& hint_cell(int k) { return *get_TLS_Global_IntHeap().get_element(k, 0); }

// The result at "ELEMENT_IPS" positioned on the key: its status, the attribute in out.
unsigned int locate(ZKFEModel& model, const char* name, int cell, AB_UM<int, int>& key, ZKDataAttr*& out) {
  // The last position found serves as the starting hint for the search and is refreshed only on
  // success. out can be set even if the returned status says there is no data, so callers have to
  // test the status.
  int& hint = hint_cell(cell);
  const int at = model.output_register.find_data_attr(name, "ELEMENT_IPS", hint, 0);
  out = at >= 1 ? model.output_register.data_attr(at) : nullptr;
  if (out == nullptr) return ZK_NO_LOCATION;
  hint = at;
  unsigned int depth = 0;
  return out->set_location(key, depth);
}

double item(const ZKDataAttr& attr, int i) {
  const void* p = attr.item_ptr(i);
  // A component without storage counts as zero.
  return p != nullptr ? *static_cast<const double*>(p) : 0.0;
}

// How many of each block of integration points are concrete (0: every point, decided
// by the fracture energy when the block has no solid part); block 0: no blocks.
void concrete_blocks(ZKGeometry* geometry, int& block, int& solid) {
  // Points repeat in blocks, concrete first and reinforcement after. A beam section with 4
  // heights, 3 widths and 4 bars gives solid = 12 and block = 16.
  block = solid = 0;
  if (auto* shell = dynamic_cast<ZKLayeredShellGeometry*>(geometry)) {
    solid = shell->number_of_solid_layers();
    block = solid + shell->number_of_rfc_layers();
    return;
  }
  const ZKBeamCellSection* section = dynamic_cast<ZKBeam3DGeometry*>(geometry);
  if (section == nullptr) section = dynamic_cast<ZKBeam1DGeometry*>(geometry);
  if (section == nullptr) return;
  solid = section->solid_heights.GetSize() * section->solid_widths.GetSize();
  block = solid + section->number_of_bars();
}

// The copied load still carries the element selection of its source; narrowing it to the one
// element and emptying the list names makes the entry refer to that element alone.
void own_selection(ZKElementLoad& copy, int g, int e) {
  copy.group_id_from.attach_id(g);
  copy.group_id_to.attach_id(g);
  copy.group_step = 1;
  copy.element_id_from.attach_id(e, g);
  copy.element_id_to.attach_id(e, g);
  copy.element_step = 1;
  copy.group_list_name.Empty();
  copy.element_list_name.Empty();
}

// The rows of `load` with factor x into the element's entry of class T of the current
// list (a new scaled copy when there is none), then into the total list (a copy of the
// current entry when there is none).
template <class T>
void add_to_lists(ZKElement& element, const T& load, double x, int g, int e) {
  // The current list is served first because entry is also the source of a new total entry.
  LoadList& current = element.data_list();
  T* entry = nullptr;
  const int found = current.FindClassF(T::GetThisClass(), 0, 0, 0);
  if (found >= 1) {
    entry = static_cast<T*>(static_cast<ZKObject*>(current.GetAtF(found)));
    // Several loads may reach the same element; their rows are summed into one entry per class.
    entry->add(load, x);
  } else {
    entry = new T(load);
    entry->multiply(x);
    own_selection(*entry, g, e);
    current.GetAtGrowF(current.GetSize() + 1) = static_cast<ZKObject*>(entry);
  }
  LoadList& total = element.total_data_list();
  const int held = total.FindClassF(T::GetThisClass(), 0, 0, 0);
  if (held >= 1) {
    static_cast<T*>(static_cast<ZKObject*>(total.GetAtF(held)))->add(load, x);
    return;
  }
  // Copied from entry, so a new total also takes in what the current list held before this call.
  total.GetAtGrowF(total.GetSize() + 1) = static_cast<ZKObject*>(new T(*entry));
}

// rows rows of six zeros.
void zero_rows(AO_UM<Reals, Reals&>& values, int rows) {
  values.SetSize(rows, -1);
  for (int r = 1; r <= rows; ++r) {
    values(r).SetSize(6, -1);
    for (int k = 1; k <= 6; ++k) values(r)(k) = 0.0;
  }
}

}  // namespace

// Advances the reaction in one element over the model's current step and leaves the results in
// ip_values and init_stress_load, which the next call overwrites. The extent is integrated first,
// for the element as a whole; the increment is then distributed point by point according to the
// principal stresses. Each call continues from the stored extent, so an element must be processed
// once per step. Returns 0 if the extent does not converge, 1 otherwise.
int ZKElementASRLoad::execute_ASR_time_step(ZKElement* element) {
  auto* model = dynamic_cast<ZKStructures*>(FE_Model_Ptr.get());
  if (model == nullptr || element == nullptr) throw_zk(ZKException, 303, "0");
  auto kelvin = [&](double T) { return model->convert_to_units(T, kKelvin, ZK_UNITS_TEMPERATURE, 0); };
  auto days = [&](double t) { return model->convert_to_units(t, kDay, ZK_UNITS_TIME, 1); };
  auto mapped = [&](double t) {
    // The time function is optional: an id that names no function leaves the time as it is.
    const int f = static_cast<int>(time_fnc_id);
    if (f < 1 || f > model->functions.GetSize()) return t;
    const ZKFunction* function = static_cast<ZKFunction*>(model->functions(f));
    return function != nullptr ? (*function)(t) : t;
  };
  const double theta_base = kelvin(model->base_temperature + T_aver_offset);
  // End and start of the step in days. Both pass through the time function, so B is the length of
  // the mapped step and not simply the time increment.
  const double c = days(mapped(model->current_time));
  const double v = days(mapped(model->current_time - model->time_increment));
  const double B = c - v;

  double w = step_time_incr;
  const double tau_base = tau_c_fnc_(theta_base);
  // A sub-step is at most a hundredth of the characteristic time at the base temperature. With 100
  // days and an input of 10 it becomes 1 day, so a step of 30 days is cut into 30.
  if (w >= tau_base / 100.0) w = tau_base / 100.0;
  double count = std::round(B / w);
  // A sub-step size that is no number leaves the step undivided.
  if (!std::isfinite(count) || count < 1.0) count = 1.0;
  // Capped so that the conversion to int cannot overflow.
  const int n = static_cast<int>(std::min(count, 2e9));

  const int g = static_cast<int>(element->element_id.group_id);
  const int e = static_cast<int>(element->element_id);
  ZKElementGroup& group = model->element_groups(g);
  ZKElementType* type = group.get_element_type(model);
  const int m = static_cast<int>(group.material);
  ZKMaterial* material = m >= 1 && m <= model->materials.GetSize() ? static_cast<ZKMaterial*>(model->materials(m)) : nullptr;
  const int gi = static_cast<int>(group.geometry);
  ZKGeometry* geometry =
      gi >= 1 && gi <= model->geometries.GetSize() ? static_cast<ZKGeometry*>(model->geometries(gi)) : nullptr;
  const int points = type != nullptr ? type->get_total_number_of_integ_points(&group, element) : 0;
  // One row per integration point, reinforcement included, so that row p belongs to point p;
  // skipped points keep their zeros.
  zero_rows(ip_values, points);
  // Stays empty unless stresses are applied directly; the caller tests the size to see whether
  // there is anything to add.
  init_stress_load.ip_values.SetSize(0, -1);
  init_stress_load.uniform_values.SetSize(0, -1);

  Reals& record = *zk_element_ASR_record(*element);
  // Kept because the record is overwritten below while the increment and the mean extent still
  // need the old value.
  const double ksi_n = record(ZK_ASR_KSI);

  double h_start = 0.0, T_start = 0.0, h_end = 0.0, T_end = 0.0;
  ZKTimeTempHumid::mean_humid_temp_at_element(element, h_start, T_start, h_end, T_end);
  h_start += H_aver_offset;
  h_end += H_aver_offset;
  // The offset is in model units and has to be added before the conversion to kelvin.
  const double theta_start = kelvin(T_start + T_aver_offset), theta_end = kelvin(T_end + T_aver_offset);

  // B divides below, so a step without length cannot be interpolated and ends in an error.
  if (std::fabs(B) <= kTiny)
    throw_zk(ZKStructuresExc, 315, zkreal_to_zkstring(v, 0, 6), zkreal_to_zkstring(c, 0, 6));
  double ksi = ksi_n;
  for (int k = 1; k <= n; ++k) {
    // F is the end of sub-step k, and theta is the temperature there. For a step from 0 to 10 days
    // in 5 parts, k = 1 gives F = 2 and 0.8 of the start plus 0.2 of the end temperature.
    const double F = v + k * B / n;
    const double G = (c - F) * theta_start + (F - v) * theta_end;
    if (std::fabs(B) <= kEps * std::fabs(G))
      throw_zk(ZKStructuresExc, 315, zkreal_to_zkstring(v, 0, 6), zkreal_to_zkstring(c, 0, 6));
    const double theta = G / B;
    double next = ksi;
    if (solve_ksi_n1(ksi, B / n, tau_c_fnc_(theta), theta, next) == 0) {
      // The record has not been changed yet, so the extent stays at its value before the step;
      // ip_values holds zeros.
      zk_share_ASR_record(*element, record);
      return 0;
    }
    ksi = next;
  }
  const double ksi_n1 = ksi;
  record(ZK_ASR_KSI) = ksi_n1;
  const double eps_inf = eps_cal_inf_fnc();
  const double f = f_m_fnc((h_start + h_end) / 2.0);

  // Moves each current factor to the previous slot just before it, which depends on the slots
  // alternating between previous and current. It has to happen before the new factors are stored,
  // or rho would come out as 1.
  for (int k = ZK_ASR_PREV_E; k <= ZK_ASR_PREV_GF; k += 2) record(k) = record(k + 1);
  double f_E = 1.0, f_t = 1.0, f_c = 1.0, f_G = 1.0;
  // The factors belong to the middle of the step, the mean of the old and the new extent.
  damage_EfG((ksi_n + ksi_n1) / 2.0, f_E, f_t, f_c, f_G);
  if (mode & ZK_ASR_APPLY_REDUCTION_E) record(ZK_ASR_CUR_E) = f_E;
  if (mode & ZK_ASR_APPLY_REDUCTION_FT) record(ZK_ASR_CUR_FT) = f_t;
  if (mode & ZK_ASR_APPLY_REDUCTION_FC) record(ZK_ASR_CUR_FC) = f_c;
  if (mode & ZK_ASR_APPLY_REDUCTION_GF) record(ZK_ASR_CUR_GF) = f_G;
  const bool E_changed = !is_equal(record(ZK_ASR_CUR_E), record(ZK_ASR_PREV_E), kTiny, kEps);
  // Ratio of the new to the old stiffness factor: 0.81 after 0.9 gives 0.9, a loss of 10 percent
  // in this step.
  const double rho = record(ZK_ASR_CUR_E) / record(ZK_ASR_PREV_E);
  // The indirect way takes precedence if both bits are set.
  const bool direct = E_changed && (mode & ZK_ASR_APPLY_STRESSES_INDIRECT) == 0 &&
                      (mode & ZK_ASR_APPLY_STRESSES_DIRECT) != 0;
  if (direct) zero_rows(init_stress_load.ip_values, points);

  auto* state = dynamic_cast<ZKElementState*>(element->element_state());
  const int ideal = material != nullptr ? material->get_material_ideal_type() : ZKIdealisationTypes::THREE_D;
  int block = 0, solid = 0;
  concrete_blocks(geometry, block, solid);
  AB_UM<int, int> key;
  key.SetSize(3, -1);
  key(1) = g;
  key(2) = e;
  double h_sum = 0.0;
  for (int p = 1; p <= points; ++p) {
    ZKMaterPoint* point = state != nullptr ? state->get_mater_point(p) : nullptr;
    if (block > 0) {
      // With block = 16 and solid = 12, points 13 to 16, 29 to 32 and so on are reinforcement and
      // do not expand.
      if (solid > 0 && (p - 1) % block >= solid) continue;
      // Without a solid part in the block, a point counts as concrete if its material has a
      // fracture energy; the negated comparison also rejects NaN.
      if (solid == 0 && (material == nullptr || point == nullptr || !(material->get_Gf(*point) >= 1e-10))) continue;
    }
    key(3) = p;
    ZKDataAttr* principal = nullptr;
    const unsigned int status = locate(*model, "PRINCIPAL_STRESS", kStressHint, key, principal);
    // An unknown location ends the loop over the points, whereas missing data skips just this one.
    if (status == ZK_NO_LOCATION) break;
    if (status == ZK_NO_DATA) continue;
    if (status != ZK_DATA_FOUND) throw_zk(ZKException, 303, "0");
    double s[3] = {0.0, 0.0, 0.0}, dir[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    int dims = 0;
    const int items = principal->number_of_items();
    // Twelve items are three stresses followed by three direction vectors; six are two stresses
    // and two plane vectors. The last item read is 4 + 3 * 2 + 2 = 12 in the first case and 3 + 2
    // * 1 + 1 = 6 in the second.
    if (items == 12) {
      dims = 3;
      for (int i = 0; i < 3; ++i) {
        s[i] = item(*principal, i + 1);
        for (int j = 0; j < 3; ++j) dir[i][j] = item(*principal, 4 + 3 * i + j);
      }
    } else if (items == 6) {
      dims = 2;
      for (int i = 0; i < 2; ++i) {
        s[i] = item(*principal, i + 1);
        for (int j = 0; j < 2; ++j) dir[i][j] = item(*principal, 3 + 2 * i + j);
      }
      // In the plane case the third direction is z; it gets no weight and therefore no expansion.
      dir[2][2] = 1.0;
    } else {
      throw_zk(ZKException, 303, "0");
    }
    // A strength of zero makes gamma_c_fnc return 1, so an unknown strength does not reduce the
    // expansion.
    const double strength = material != nullptr && point != nullptr ? std::fabs(material->get_fc(*point)) : 0.0;
    const double Gamma = gamma_c_fnc(s[0], s[1], s[2], strength);
    double W[3] = {weight_factor(s[0]), weight_factor(s[1]), dims == 3 ? weight_factor(s[2]) : 0.0};
    const double W_sum = W[0] + W[1] + W[2];
    // All directions are compressed beyond S_U: the point does not expand, and the division by the
    // sum is avoided. The stiffness correction below is skipped as well.
    if (W_sum < 1e-10) continue;
    const double h = Gamma * (ksi_n1 - ksi_n) * f * eps_inf;
    double d[3];
    // The shares add up to h. Weights 1, 0.5 and 0 give two thirds, one third and nothing, so
    // expansion blocked in one direction goes to the others.
    for (int i = 0; i < 3; ++i) d[i] = h * W[i] / W_sum;
    if (dims == 2) d[2] = 0.0;
    Reals& row = ip_values(p);
    if (mode & ZK_ASR_APPLY_INIT_STRAINS) {
      // The principal increments turned to xx, yy, zz, xy, yz, xz (engineering shear).
      for (int i = 0; i < 3; ++i) {
        const double* n_i = dir[i];
        // Added to the zeroed row, one principal direction after another. An increment of 1e-4
        // along (0.6, 0.8, 0) gives xx 0.36e-4, yy 0.64e-4 and xy 0.96e-4.
        row(1) += d[i] * n_i[0] * n_i[0];
        row(2) += d[i] * n_i[1] * n_i[1];
        row(3) += d[i] * n_i[2] * n_i[2];
        row(4) += 2.0 * d[i] * n_i[0] * n_i[1];
        row(5) += 2.0 * d[i] * n_i[1] * n_i[2];
        row(6) += 2.0 * d[i] * n_i[0] * n_i[2];
      }
    }
    // Summed even if mode leaves the strains out, so the average in the record shows the computed
    // expansion.
    h_sum += h;
    if (!E_changed) continue;
    if (mode & ZK_ASR_APPLY_STRESSES_INDIRECT) {
      ZKDataAttr* strain = nullptr;
      if (locate(*model, "STRAIN", kStrainHint, key, strain) != ZK_DATA_FOUND) continue;
      const int components = std::min(strain->number_of_items(), 6);
      for (int k = 1; k <= components; ++k) {
        if (strain->item_ptr(k) == nullptr) continue;
        const int at = ZKStrainIdealisationParams::map_ideal_to_generic_3D(ideal, k);
        // Expresses the lost stiffness as extra initial strain: with rho = 0.9 and a strain of
        // 1e-3, 1e-4 is added on top of the expansion.
        if (at >= 1) row(at) -= (rho - 1.0) * item(*strain, k);
      }
    } else if (direct) {
      ZKDataAttr* stress = nullptr;
      if (locate(*model, "STRESS", kStrainHint, key, stress) != ZK_DATA_FOUND) continue;
      Reals& stress_row = init_stress_load.ip_values(p);
      const int components = std::min(stress->number_of_items(), 6);
      for (int k = 1; k <= components; ++k) {
        if (stress->item_ptr(k) == nullptr) continue;
        // The point's components follow the material's idealisation and are mapped to the six
        // general ones; a result below 1 means there is no counterpart.
        const int at = ZKStressIdealisationParams::map_ideal_to_generic_3D(ideal, k);
        // The stress that disappears with the stiffness: rho = 0.9 and a stress of -20 give +2.
        if (at >= 1) stress_row(at) = (rho - 1.0) * item(*stress, k);
      }
    }
  }
  // Divided by the number of all points, so skipped points count as zero expansion.
  if (points > 0) record(ZK_ASR_AVER_EPS_V) += h_sum / points;
  zk_share_ASR_record(*element, record);
  return 1;
}

// Runs the step for each selected element and adds the outcome to its load lists at once, because
// the two buffers are shared by all elements of the load.
void ZKElementASRLoad::assemble_rhs_bc(double lc_coeff, int fixed) {
  auto* model = dynamic_cast<ZKStructures*>(FE_Model_Ptr.get());
  if (model == nullptr) throw_zk(ZKException, 303, "0");
  AB_UM<int, int>* groups = nullptr;
  AB_UM<int, int>* elements = nullptr;
  get_ref_group_element_list_ptrs(groups, elements, 0);
  const double t = model->current_time, dt = model->time_increment;
  int g = 0, g_cursor = 0;
  while (get_next_group_id(g, model, groups, g_cursor) != 0) {
    ZKElementGroup& group = model->element_groups(g);
    int e = 0, e_cursor = groups != nullptr && elements != nullptr ? g_cursor - 1 : 0;
    while (get_next_element_id(e, &group, elements, e_cursor) != 0) {
      ZKElement& element = group.elements(e);
      if (inside_step_only != 0) {
        // The element's construction time has to fall within the step, both ends included: for t =
        // 10 and dt = 2 that is 8 to 10, with a small tolerance for rounding.
        const double T = group.construction_time + element.construction_time();
        if (!(T >= t - dt - 1e-10 && T <= t + 1e-10)) continue;
      }
      // The load case and spatial factors scale only what enters the lists; the reaction extent in
      // the record does not depend on them.
      const double coeff = load_lc_func_coeff(lc_coeff, fixed, consider_construction_time, g, e);
      const double s = get_spatial_coeff(model, &element, nullptr, nullptr, 0);
      execute_ASR_time_step(&element);
      // The explicit type copies just the initial strain part of this load, so the entry in the
      // lists is a plain strain load without the reaction parameters.
      if (ip_values.GetSize() > 0)
        add_to_lists<ZKElementInitialStrainLoad>(element, *this, s * coeff, g, e);
      if (init_stress_load.ip_values.GetSize() > 0)
        add_to_lists<ZKElementInitialStressLoad>(element, init_stress_load, s * coeff, g, e);
    }
  }
}
