// ZKExternalCableGeometry: input, items, archive form and corrosion factor.
#include "ZKFEModel/ZKExternalCableGeometry.h"

#include <iterator>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKGeometryCorrosion.h"
#include "ZKGeometryRead.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

// Holds the section, friction, anchorage and function data of an external cable and moves it
// between text input, numbered items and archives. read() drives the input: it loops over
// keywords, passes function ids to read_function_ids(), clears stored cable data through
// reset_slips() and ends with a test of the area. The label, type, unit and pointer methods share
// one item numbering that starts at 1. Serialize() writes the current layout and fills in defaults
// when it loads an older one. reduction_factor() turns corrosion data kept with an element into a
// multiplier.
ZK_IMPLEMENT_OBJECT(ZKExternalCableGeometry, ZKGeometry, 12)

int ZKExternalCableGeometry::msg_counter = 0;
int ZKExternalCableGeometry::msg_counter_max = 4;

namespace {

constexpr double kZeroAbs = 2.2250738585072014e-303;
constexpr double kZeroRel = 2.220446049250313e-13;

// Changing the item list means changing this count, both tables below, and the numbers in
// item_units() and item_ptr() together.
constexpr int kNumberOfItems = 21;
const char* const kItemLabels[kNumberOfItems] = {
    "Name           ", "Area",  "Perimeter", "Devia.fric", "Const.fric", "Bond fric", "Wobble cf",
    "Radius",          "SlipF", "LocFc",     "TempF",      "CorrF",      "AgeF",      "LossF",
    "NoFix",           "Fix_L", "Fix_R",     "Dumping",    "Precision",  "MatId",     "RStId"};
// Code 2 goes with the name, 5 with the real values and 3 with ids, flags and the step. Each code
// must fit what item_ptr() points to for the same item, because the pointer itself carries no
// type.
const int kItemTypes[kNumberOfItems] = {2, 5, 5, 5, 5, 5, 5, 5, 3, 3, 3, 3, 3, 3, 3, 3, 3, 5, 5, 3, 3};

// START (0), END (1), BOTH (2) after FIXED, FREE or PRESTRESSED; -1 when none follows.
int read_end() {
  constexpr int n = static_cast<int>(std::size(ZK_EXTERNAL_CABLE_END_KEYWORDS));
  const int k = zkinp.read_keyword(n, ZK_EXTERNAL_CABLE_END_KEYWORDS);
  // With -1 the caller picks the end: FIXED and FREE then mean the start, PRESTRESSED the end.
  return k >= 0 && k < n ? k : -1;
}

// FRICTION, FACTOR and UNLOAD only make the input readable, also between a keyword and
// its value (DAMPING FACTOR 0.5).
constexpr const char* kFillWords[] = {"FRICTION", "FACTOR", "UNLOAD"};
double read_value() {
  // Skips any run of fill words, in any order, before the number. The literal 3 is the length of
  // kFillWords and must follow it.
  while (zkinp.read_keyword(3, kFillWords) >= 0) {
  }
  return zk_geometry_read_real();
}

constexpr const char* kReadSource = "Sources/ZKGeometry/ZKExternalCableGeometry_read";

template <class... A>
[[noreturn]] void input_error(int number, const A&... args) {
  // __LINE__ is taken here, so the line is the same for each caller; the number and arguments tell
  // the cases apart.
  throw zk_make_exception<ZKInpFExc>(__LINE__, kReadSource, __TIMESTAMP__, ZKInpFExc::zk_module, number, args...);
}

int read_id() {
  int value = 0;
  if ((zkinp >> value).fail()) input_error(501);
  return value;
}

// The input id of a smart id shown as an item (0 when none).
template <class X>
void* id_item(const SId<int, int, X>& id, int32_t& scratch) {
  // The value is a copy of the input id, so writing through the returned pointer does not change
  // the smart id.
  scratch = static_cast<int>(id) != 0 ? static_cast<int32_t>(id.get_ref_id()) : 0;
  return &scratch;
}

}  // namespace

ZKExternalCableGeometry::ZKExternalCableGeometry() = default;

ZKExternalCableGeometry::ZKExternalCableGeometry(const ZKExternalCableGeometry& src) : ZKGeometry(src) {
  copy_fields(src);
}

ZKExternalCableGeometry::~ZKExternalCableGeometry() = default;

ZKExternalCableGeometry& ZKExternalCableGeometry::operator=(const ZKExternalCableGeometry& src) {
  if (this == &src) return *this;
  ZKGeometry::operator=(src);
  copy_fields(src);
  return *this;
}

// Shared by the copy constructor and the assignment, so both copy the same set. The base part is
// copied by the callers first. A new field belongs here as well as in both branches of
// Serialize().
void ZKExternalCableGeometry::copy_fields(const ZKExternalCableGeometry& src) {
  area = src.area;
  perimeter = src.perimeter;
  deviator_friction = src.deviator_friction;
  slip_unload_coeff = src.slip_unload_coeff;
  constant_friction = src.constant_friction;
  bond_cohesion = src.bond_cohesion;
  wobble_coeff = src.wobble_coeff;
  radius = src.radius;
  slip_function = src.slip_function;
  location_function = src.location_function;
  temperature_function = src.temperature_function;
  corrosion_function = src.corrosion_function;
  aging_function = src.aging_function;
  prestress_loss_function = src.prestress_loss_function;
  release_cable = src.release_cable;
  fixed_start = src.fixed_start;
  fixed_end = src.fixed_end;
  damping = src.damping;
  precision = src.precision;
  cohesion_material = src.cohesion_material;
  reset_slips_step = src.reset_slips_step;
}

// Loading must take the values in exactly the order they were stored, since a skipped or extra one
// shifts all that follow. A new value needs a higher number in ZK_IMPLEMENT_OBJECT and a matching
// test on s.
void ZKExternalCableGeometry::Serialize(CArchive& ar) {
  ZKGeometry::Serialize(ar);
  if (ar.IsStoring()) {
    ar << area << perimeter << radius << deviator_friction << slip_unload_coeff << constant_friction
       << bond_cohesion << wobble_coeff << fixed_start << fixed_end;
    slip_function.Serialize(ar);
    location_function.Serialize(ar);
    temperature_function.Serialize(ar);
    corrosion_function.Serialize(ar);
    aging_function.Serialize(ar);
    prestress_loss_function.Serialize(ar);
    ar << release_cable << damping << precision;
    cohesion_material.Serialize(ar);
    ar << reset_slips_step;
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> area >> perimeter >> radius >> deviator_friction;
  // The default comes before the version test, so loading an older archive into a used object does
  // not leave its previous value behind. The other versioned fields follow the same pattern.
  slip_unload_coeff = ZK_CABLE_SLIP_UNLOAD_NOT_GIVEN;
  if (s >= 6) ar >> slip_unload_coeff;
  ar >> constant_friction;
  bond_cohesion = ZK_CABLE_BOND_COHESION_NOT_GIVEN;
  if (s >= 5) ar >> bond_cohesion;
  wobble_coeff = 0.0;
  if (s >= 8) ar >> wobble_coeff;
  ar >> fixed_start >> fixed_end;
  slip_function.Serialize(ar);
  // Ids that the archive may lack are detached first. An archive of version 8, for example, then
  // supplies only the location function; temperature, corrosion, aging and loss stay at 0 and
  // release_cable stays 0.
  location_function.attach_id(0);
  temperature_function.attach_id(0);
  corrosion_function.attach_id(0);
  aging_function.attach_id(0);
  prestress_loss_function.attach_id(0);
  release_cable = 0;
  if (s >= 4) {
    location_function.Serialize(ar);
    if (s >= 9) {
      temperature_function.Serialize(ar);
      corrosion_function.Serialize(ar);
      if (s >= 10) aging_function.Serialize(ar);
    }
    if (s > 10) prestress_loss_function.Serialize(ar);
    if (s > 11) ar >> release_cable;
  }
  ar >> damping >> precision;
  cohesion_material.attach_id(0);
  if (s >= 3) cohesion_material.Serialize(ar);
  // -1 stands for no reset; item 21 shows it as 0.
  reset_slips_step = -1;
  if (s >= 7) ar >> reset_slips_step;
}

CString ZKExternalCableGeometry::item_label(int item) const {
  // Items count from 1 and the table from 0: item 20 reads kItemLabels[19], "MatId".
  return item >= 1 && item <= kNumberOfItems ? CString(kItemLabels[item - 1]) : CString("Unknown");
}

int ZKExternalCableGeometry::item_type(int item) const {
  return item >= 1 && item <= kNumberOfItems ? kItemTypes[item - 1] : 0;
}

CString ZKExternalCableGeometry::item_units(int item) const {
  if (item < 1 || item > kNumberOfItems) return "Unknown";
  if (item == 2) return zk_geometry_length_unit() + "^2";
  if (item == 3 || item == 8) return zk_geometry_length_unit();
  if (item >= 4 && item <= 6) {
    ZKFEModel* model = zk_current_fe_model();
    return model->units[ZK_UNITS_STRESS].name;
  }
  return "None";
}

// Items 9 to 14, 20 and 21 are written to the one scratch_int of this object. A pointer from
// item_ptr(9) therefore shows the location id after item_ptr(10), so the value must be used before
// the next call. The other items point at the fields themselves, and a write through them changes
// the geometry.
void* ZKExternalCableGeometry::item_ptr(int item) const {
  auto* self = const_cast<ZKExternalCableGeometry*>(this);
  switch (item) {
    case 1: return &self->name;
    case 2: return &self->area;
    case 3: return &self->perimeter;
    case 4: return &self->deviator_friction;
    case 5: return &self->constant_friction;
    case 6: return &self->bond_cohesion;
    case 7: return &self->wobble_coeff;
    case 8: return &self->radius;
    case 9: return id_item(slip_function, scratch_int);
    case 10: return id_item(location_function, scratch_int);
    case 11: return id_item(temperature_function, scratch_int);
    case 12: return id_item(corrosion_function, scratch_int);
    case 13: return id_item(aging_function, scratch_int);
    case 14: return id_item(prestress_loss_function, scratch_int);
    case 15: return &self->release_cable;
    case 16: return &self->fixed_start;
    case 17: return &self->fixed_end;
    case 18: return &self->damping;
    case 19: return &self->precision;
    case 20: return id_item(cohesion_material, scratch_int);
    case 21:
      scratch_int = reset_slips_step >= 1 ? reset_slips_step : 0;
      return &scratch_int;
    default: return nullptr;
  }
}

int ZKExternalCableGeometry::number_of_items() const { return kNumberOfItems; }

void ZKExternalCableGeometry::read_function_ids() {
  constexpr int n = static_cast<int>(std::size(ZK_EXTERNAL_CABLE_FUNCTION_KEYWORDS));
  // The order must match ZK_EXTERNAL_CABLE_FUNCTION_KEYWORDS, whose index selects the target. Six
  // targets are listed; a longer table would leave null pointers at the end.
  SId<int, int, ZKFunction>* targets[n] = {&slip_function,  &location_function, &temperature_function,
                                           &corrosion_function, &aging_function, &prestress_loss_function};
  int pairs = 0, last = 0;
  for (;;) {
    const int k = zkinp.read_keyword(n, ZK_EXTERNAL_CABLE_FUNCTION_KEYWORDS);
    if (k < 0 || k >= n) break;
    last = read_id();
    targets[k]->set_ref_id(last, -1);
    ++pairs;
  }
  // FUNCTION 7 names the slip function.
  if (pairs == 0 || last == 0) slip_function.set_ref_id(read_id(), -1);
}

// Acts at once on the current model, while the input is still being read.
void ZKExternalCableGeometry::reset_slips() {
  ZKFEModel* model = zk_current_fe_model();
  for (int g = 1; g <= model->element_groups.GetSize(); ++g) {
    ZKElementGroup& group = model->element_groups(g);
    const int geometry_index = static_cast<int>(group.geometry);
    // Groups are matched by address, so only those that use this very object are cleared, not
    // those with an equal copy.
    if (geometry_index < 1 || model->get_geometry_ptr(geometry_index) != this) continue;
    int index = 0;
    RMO* data = nullptr;
    get_object_ptr(group.data_list, "ExternalCableData", index, data, 0, 0);
    if (data == nullptr) continue;
    // Column 1 is kept. With 4 rows and 3 columns, the 8 values in columns 2 and 3 become 0.
    for (int c = 2; c <= data->columns(); ++c)
      for (int r = 1; r <= data->rows(); ++r) (*data)(r, c) = 0.0;
  }
  // Recorded even when no group matched. With current step 5 it becomes 6.
  reset_slips_step = model->current_step_id + 1;
}

void ZKExternalCableGeometry::read() {
  const ZKGeometryReadSource source(kReadSource);
  constexpr int n = static_cast<int>(std::size(ZK_EXTERNAL_CABLE_GEOMETRY_KEYWORDS));
  for (;;) {
    const int k = zkinp.read_keyword(n, ZK_EXTERNAL_CABLE_GEOMETRY_KEYWORDS);
    switch (k) {
      case 0: area = read_value(); break;
      case 1: perimeter = read_value(); break;
      case 2: deviator_friction = read_value(); break;
      case 3: constant_friction = read_value(); break;
      case 4: radius = read_value(); break;
      case 5: damping = read_value(); break;
      case 6: precision = read_value(); break;
      case 7: bond_cohesion = read_value(); break;
      case 8: wobble_coeff = read_value(); break;
      case 9:
        // Reads the number directly, so fill words are not skipped here as they are in
        // read_value().
        if ((zkinp >> slip_unload_coeff).fail()) input_error(501);
        break;
      case 10: cohesion_material.set_ref_id(zk_geometry_read_int(), -1); break;
      case 11:
      case 12:
      case 13: break;
      case 14: read_function_ids(); break;
      case 15: {
        const int end = read_end();
        // Only the named end changes: FIXED BOTH followed by FREE START leaves fixed_start 0 and
        // fixed_end 1.
        if (end == 0 || end == -1) fixed_start = 1;
        if (end == 1) fixed_end = 1;
        if (end == 2) fixed_start = fixed_end = 1;
        break;
      }
      case 16: {
        const int end = read_end();
        if (end == 0 || end == -1) fixed_start = 0;
        if (end == 1) fixed_end = 0;
        if (end == 2) fixed_start = fixed_end = 0;
        break;
      }
      case 17: {
        // The prestressed end is the free one: the other end is anchored.
        const int end = read_end();
        // PRESTRESSED START sets fixed_end, while PRESTRESSED END, or the word alone, sets
        // fixed_start.
        if (end == 0) fixed_end = 1;
        if (end == 1 || end == -1) fixed_start = 1;
        if (end == 2) fixed_start = fixed_end = 1;
        break;
      }
      case 18: release_cable = 1; break;
      case 19: release_cable = 0; break;
      case 20: reset_slips(); break;
      default:
        // The area is tested once no further keyword matches, so AREA may stand anywhere in the
        // section, and an area set before this call also counts.
        if (is_equal(area, 0.0, kZeroAbs, kZeroRel)) input_error(503, zkreal_to_zkstring(area, 0, 0).GetString());
        return;
    }
  }
}

// Multiplies the carbonation and chloride factors, where a missing kind counts as 1. Without
// weights each is a mean: 0.9 and 0.7 give 0.8, and with a chloride factor of 0.5 the result is
// 0.4. With weights 0.5 and 0.5 but a single entry of 0.9, the second point counts as 1 and the
// sum is 0.95.
double ZKExternalCableGeometry::reduction_factor(ZKElement* element, const RCV* weights) {
  if (element == nullptr) return 1.0;
  return zk_corrosion_reduction_factor(&element->total_data_list().get(), weights);
}
