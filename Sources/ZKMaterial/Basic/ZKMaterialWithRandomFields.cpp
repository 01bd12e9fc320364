// The material with random fields: the file's fields for the base material by its id,
// the nearest file point of every integration point, and the point's values set into the
// base material before every point operation.
#include "ZKMaterial/ZKMaterialWithRandomFields.h"

#include <cstdio>
#include <memory>
#include <new>

#include "ClassLib/CArchive.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKMaterial/TFieldParser.h"
#include "ZKMaterial/ZKElastIsotropic/ZKMaterialBasicExc.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Gives a base material parameter values that vary from point to point, taken from a file of
// sampled points. read_fields() fills three matching tables: coordinates with a row per file
// point, table with the same rows and a column per parameter, and names labelling those columns.
// create_state() adds a value row and a load flag to the base's state; the first lookup at a point
// finds the nearest file point and fills the row, and later lookups reuse it. set_base() writes
// the values into the one base material, so it must run again before the base answers for another
// point.
ZK_IMPLEMENT_OBJECT(ZKStoredMaterialParameters, RCVD, 1)
ZK_IMPLEMENT_OBJECT(ZKFieldValues, ZKStoredMaterialParameters, 3)
ZK_IMPLEMENT_OBJECT(ZKFieldLoad, ZKData, 1)
ZK_IMPLEMENT_OBJECT(ZKMaterialWithRandomFields, ZKMaterial, 1)

namespace {

// Same text as entry 100 of the exception string table; the numbers passed with it below, such as
// 304 or 703, are entries of that table.
constexpr const char* kModule = "ZKMaterials_Basic";
// The two names are the keys under which create_state() adds the data and the lookups find it
// again, so both sides must use these constants.
constexpr const char* kValuesName = "RANDOM_FIELD_VALUES";
constexpr const char* kLoadedName = "RANDOM_FIELD_VALUES_LOADED";
// read() tells the words apart by their position here: 0 is BASE, anything else is handled as
// FILENAME. Reordering the array changes the meaning of the input.
constexpr const char* kKeywords[] = {"BASE", "FILENAME"};

// For callers that cannot work without a model: a missing one raises an exception instead of
// returning null, so the reference can be used directly.
ZKFEModel& current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return *model;
}

}  // namespace

// ---- the point's data ----

ZKStoredMaterialParameters& ZKStoredMaterialParameters::operator=(const ZKStoredMaterialParameters& src) {
  if (&src != this) RM::operator=(static_cast<const RM&>(src));
  return *this;
}

void ZKStoredMaterialParameters::Serialize(CArchive& ar) {
  ZKData::Serialize(ar);
  RM::Serialize(ar);
}

CString ZKStoredMaterialParameters::item_label(int item) const {
  CString label;
  label.Format("Par (%i)", item);
  return label;
}

ZKFieldValues::ZKFieldValues(const ZKFieldValues& src) : ZKStoredMaterialParameters(src) {
  ZKParameterWrapperSupport::copy_names(names, src.names);
}

ZKFieldValues& ZKFieldValues::operator=(const ZKFieldValues& src) {
  if (&src == this) return *this;
  ZKStoredMaterialParameters::operator=(src);
  ZKParameterWrapperSupport::copy_names(names, src.names);
  return *this;
}

void ZKFieldValues::Serialize(CArchive& ar) {
  ZKStoredMaterialParameters::Serialize(ar);
  // Names are part of the archive from version 3 on. For an older one nothing may be read here, or
  // the data that follows would be taken from the wrong position; the names are emptied instead
  // and item_label() falls back to the numbered form.
  if (ar.IsStoring() || ZKObject::get_archive_version_id(GetThisClass()) >= 3) {
    ZKParameterWrapperSupport::serialize_names(ar, names);
  } else {
    names.SetSize(0, -1);
  }
}

CString ZKFieldValues::item_label(int item) const {
  // Items count from 1. With two names, item 2 gives the second name, while items 0 and 3 get the
  // generic label, such as "Par (3)".
  if (item >= 1 && item <= names.GetSize()) return const_cast<ZKFieldValues*>(this)->names(item);
  return ZKStoredMaterialParameters::item_label(item);
}

ZKFieldLoad& ZKFieldLoad::operator=(const ZKFieldLoad& src) {
  ZKData::operator=(src);
  status = src.status;
  return *this;
}

void ZKFieldLoad::Serialize(CArchive& ar) {
  ZKData::Serialize(ar);
  if (ar.IsStoring())
    ar << status;
  else
    ar >> status;
}

// ---- the material ----

ZKMaterialWithRandomFields::ZKMaterialWithRandomFields() = default;

ZKMaterialWithRandomFields::ZKMaterialWithRandomFields(const ZKMaterialWithRandomFields& src)
    : ZKParameterWrapperMaterial(src), coordinates(src.coordinates), table(src.table) {}

ZKMaterialWithRandomFields& ZKMaterialWithRandomFields::operator=(const ZKMaterialWithRandomFields& src) {
  if (&src == this) return *this;
  ZKParameterWrapperMaterial::operator=(src);
  coordinates = src.coordinates;
  table = src.table;
  return *this;
}

// One sequence of calls serves both storing and loading, so its order is the archive layout.
// Changing it makes existing archives unreadable unless the change is tied to a version check.
void ZKMaterialWithRandomFields::Serialize(CArchive& ar) {
  ZKMaterial::Serialize(ar);
  base.Serialize(ar);
  ZKParameterWrapperSupport::serialize_names(ar, names);
  table.Serialize(ar);
  coordinates.Serialize(ar);
}

void* ZKMaterialWithRandomFields::item_ptr(int item) const {
  if (item < 1 || item > names.GetSize()) return nullptr;
  return &const_cast<ZKMaterialWithRandomFields*>(this)->names(item);
}

void ZKMaterialWithRandomFields::write() const {
  std::ostream& out = zkout;
  out << "BASE" << " " << base.get_ref_id();
  for (int i = 1; i <= names.GetSize(); ++i) out << " " << const_cast<ZKMaterialWithRandomFields*>(this)->names(i);
}

// Consumes keyword and value pairs until a word matches neither keyword, and returns how many
// pairs were taken. The order matters: FILENAME selects the fields by the base id known at that
// moment, so BASE has to come first in the input.
int ZKMaterialWithRandomFields::read() {
  int count = 0;
  for (;;) {
    const int word = zkinp.read_keyword(2, kKeywords);
    if (word < 0) break;
    if (word == 0) {
      int id = 0;
      if ((zkinp >> id).fail()) throw_zk_in(zkinp, ZKInpFExc, 501);
      base.set_ref_id(id, -1);
    } else {
      CString file;
      if (zkinp.read_quotation(file) < 0) throw_zk_in(zkinp, ZKInpFExc, 501);
      const int result = read_fields(file.GetString());
      // A file of the wrong type stops the input with an exception, whereas one that cannot be
      // opened gives a warning and reading goes on with the fields unchanged.
      if (result == 2) throw_zk(ZKMaterialBasicExc, 302, file);
      if (result == 3) zk_issue_message(kModule, 703, file);
    }
    ++count;
  }
  return count;
}

// Returns 0 when the file was handled, 2 for a wrong file type and 3 when it cannot be opened. A
// wrong subtype or skipped lines give a warning and the fields are still taken.
int ZKMaterialWithRandomFields::read_fields(const char* file_name) {
  ZKFEModel* model = FE_Model_Ptr.get();
  TFieldParser parser(nullptr);
  // Without a model the file is read as three-dimensional.
  const int status = parser.load(file_name, model != nullptr ? model->get_dimension() : 3);
  if (status == TFieldParser::BAD_FILE_TYPE) return 2;
  if (status == TFieldParser::CANNOT_OPEN) return 3;
  const CString file = file_name;
  if (status == TFieldParser::WRONG_SUBTYPE) zk_issue_message(kModule, 704, file);
  if (status == TFieldParser::LINES_SKIPPED) zk_issue_message(kModule, 705, file);
  char category[32];
  // The parser groups fields by a text category, and here that is the base material's id in
  // decimal: with BASE 12 the fields of category "12" are used.
  std::snprintf(category, sizeof category, "%d", static_cast<int>(base.get_ref_id()));
  const int n = parser.get_field_count(category);
  // No field for this base id is not an error: a warning is issued and the members keep what they
  // held before the call.
  if (n == 0) {
    zk_issue_message(kModule, 702, file);
    return 0;
  }
  const int P = parser.number_of_points();
  const double* xyz = parser.get_coordinates();
  // Everything is collected in local tables first and moved to the members at the end, so an
  // exception while reading fields leaves the material's old tables in place.
  RM new_coordinates(P, 3), new_table(P, n);
  AO_UM<CString, CString&> new_names;
  new_names.SetSize(n, -1);
  std::unique_ptr<double[]> column(new double[static_cast<size_t>(P) + 1]);
  // The parser's array is flat and counts from 0, the matrix counts from 1. The y of point 2 is
  // thus xyz[3 * 1 + 1], which is element 4.
  for (int i = 1; i <= P; ++i)
    for (int k = 1; k <= 3; ++k) new_coordinates(i, k) = xyz[3 * (i - 1) + (k - 1)];
  for (int j = 1; j <= n; ++j) {
    // The name must be fetched before the values, since it is the key by which the parser finds
    // the column.
    parser.get_field_name(category, j - 1, new_names(j));
    parser.get_field_values(category, new_names(j).GetString(), column.get());
    for (int i = 1; i <= P; ++i) new_table(i, j) = column[static_cast<size_t>(i - 1)];
  }
  coordinates = new_coordinates;
  table = new_table;
  names.SetSize(n, -1);
  for (int j = 1; j <= n; ++j) names(j) = new_names(j);
  return 0;
}

void ZKMaterialWithRandomFields::delete_contents() {
  base.attach_id(0);
  names.SetSize(0, -1);
  table.zero();
  zero();
}

// Extends the base material's own state, so the base finds its data there as usual. The names are
// copied into the value data to let it label its items without access to this material.
ZKMaterState* ZKMaterialWithRandomFields::create_state() const {
  ZKMaterState* state = base_material().create_state();
  if (state == nullptr) throw_zk(ZKAllocExc, 401);
  auto* values = new (std::nothrow) ZKFieldValues;
  auto* loaded = new (std::nothrow) ZKFieldLoad(0);
  // Until the data is added to the state nothing else holds these three objects, so a failed
  // allocation has to delete each of them before throwing; deleting a null pointer does nothing.
  if (values == nullptr || loaded == nullptr) {
    delete values;
    delete loaded;
    delete state;
    throw_zk(ZKAllocExc, 401);
  }
  values->names.SetSize(names.GetSize(), -1);
  for (int i = 1; i <= names.GetSize(); ++i) values->names(i) = const_cast<ZKMaterialWithRandomFields*>(this)->names(i);
  state->add_state_data(values, kValuesName);
  state->add_state_data(loaded, kLoadedName);
  return state;
}

// Clearing the flag makes the next lookup match the point again and overwrite the old values,
// which is why the value row itself need not be cleared. A state without this material's data
// raises an exception.
void ZKMaterialWithRandomFields::reset_state(ZKMaterState& state) const {
  get_field_load_state(state) = 0;
  base_material().reset_state(state);
}

int& ZKMaterialWithRandomFields::get_field_load_state(ZKMaterState& state) const {
  auto* loaded = dynamic_cast<ZKFieldLoad*>(state.get_data(kLoadedName, 0));
  if (loaded == nullptr) throw_zk(ZKAllocExc, 401);
  return loaded->status;
}

ZKFieldValues& ZKMaterialWithRandomFields::get_field_values(ZKMaterState& state) const {
  auto* values = dynamic_cast<ZKFieldValues*>(state.get_data(kValuesName, 0));
  if (values == nullptr) throw_zk(ZKAllocExc, 401);
  return *values;
}

// Asks the model's integration point coordinate attribute for the point's position. If the
// attribute cannot be placed at the point, the result stays at the origin, and callers get no sign
// of that.
void ZKMaterialWithRandomFields::get_mp_coordinates(ZKMaterPoint& point, double& x, double& y, double& z) const {
  x = y = z = 0.0;
  ZKFEModel& model = current_model();
  const int id = model.output_register.find_data_attr("IP_COORDINATES", "ELEMENT_IPS", -1, 0);
  ZKDataAttr* shared = id >= 1 ? model.output_register.data_attr(id) : nullptr;
  // Threads must not share the attribute's current location; without a registered one
  // a private attribute computes the coordinates.
  std::unique_ptr<ZKObject> copy;
  ZKDataAttr* attr = shared;
  if (shared == nullptr) {
    copy = std::make_unique<ZKData_IP_COORDS>();
    attr = static_cast<ZKData_IP_COORDS*>(copy.get());
  } else if (model.num_threads > 0) {
    copy.reset(shared->get_copy_constructor_ptr()(*shared));
    attr = dynamic_cast<ZKDataAttr*>(copy.get());
    if (attr == nullptr) return;
  }
  AB_UM<int, int> key;
  key.SetSize(3, -1);
  // The key is group, element, integration point, in this order. set_location() has to succeed
  // before the items are read, because they refer to the current location.
  key(1) = point.get_group_index();
  key(2) = point.get_element_index();
  key(3) = point.integ_point;
  unsigned int depth = 0;
  if (attr->set_location(key, depth) != ZK_DATA_FOUND) return;
  auto item = [&](int i) {
    const void* p = attr->item_ptr(i);
    return p != nullptr ? *static_cast<const double*>(p) : 0.0;
  };
  x = item(1);
  y = item(2);
  // An attribute with two items describes a plane model, so z is taken as 0 and no third item is
  // asked for.
  z = attr->number_of_items() >= 3 ? item(3) : 0.0;
}

// Returns the row, counted from 1, of the nearest file point by squared distance, or -1 if there
// are no rows or none is closer than the starting limit. For the position (1, 0, 0) and file
// points (0, 0, 0) and (1, 0.5, 0) the squared distances are 1 and 0.25, so the result is 2. The
// comparison is strict, so of equally near points the first wins.
int ZKMaterialWithRandomFields::get_mpr_index(ZKMaterPoint& point) const {
  double x = 0, y = 0, z = 0;
  get_mp_coordinates(point, x, y, z);
  double best = 1e20;
  int result = -1;
  auto& c = const_cast<RM&>(coordinates);
  for (int i = 1; i <= coordinates.rows(); ++i) {
    const double dx = (x - c(i, 1)) * (x - c(i, 1));
    // A single squared difference that already reaches the best distance rules the point out, as
    // the other two can only add to it. With a best of 0.25, a point 2 away in x gives 4 and is
    // skipped at once.
    if (dx >= best) continue;
    const double dy = (y - c(i, 2)) * (y - c(i, 2));
    if (dy >= best) continue;
    const double dz = (z - c(i, 3)) * (z - c(i, 3));
    if (dz >= best) continue;
    const double d = dx + dy + dz;
    if (d < best) best = d, result = i;
  }
  return result;
}

// Finds the parameter's column by an exact name match, then makes sure the point's row is loaded
// and returns that column. A name without a field gives a warning and the base material's present
// value.
double ZKMaterialWithRandomFields::get_mpr_par_value(const CString& name, ZKMaterPoint& point) const {
  auto& self = const_cast<ZKMaterialWithRandomFields&>(*this);
  int i = 0;
  for (int k = 1; k <= names.GetSize() && i == 0; ++k)
    if (self.names(k) == name) i = k;
  ZKMaterial& material = base_material();
  double own = 0.0;
  if (i == 0) {
    zk_issue_message(kModule, 304);
    material.get_parameter(name, own);
    return own;
  }
  auto* state = static_cast<ZKMaterState*>(point.state);
  auto* loaded_data = state != nullptr ? dynamic_cast<ZKFieldLoad*>(state->get_data(kLoadedName, 0)) : nullptr;
  auto* values_data = state != nullptr ? dynamic_cast<ZKFieldValues*>(state->get_data(kValuesName, 0)) : nullptr;
  // A point without this material's state (a load's scratch point) is matched each time.
  ZKFieldValues scratch;
  int scratch_loaded = 0;
  // Flag and row are used from the state only as a pair. If either is missing, both come from the
  // local scratch objects, so a flag can't claim values that were not stored.
  int& loaded = loaded_data != nullptr && values_data != nullptr ? loaded_data->status : scratch_loaded;
  ZKFieldValues& values = loaded_data != nullptr && values_data != nullptr ? *values_data : scratch;
  if (loaded == 0) {
    const int k = get_mpr_index(point);
    const int n = names.GetSize();
    values.resize(n);
    if (k < 1) {
      // No file point: the point keeps the base material's own values.
      zk_issue_message(kModule, 305);
      for (int j = 1; j <= n; ++j) {
        double v = 0.0;
        material.get_parameter(self.names(j), v);
        values(j) = v;
      }
    } else {
      // The whole row is copied, not just the requested column, so the search for the nearest
      // point runs once per state and the other parameters are served from the same file point.
      for (int j = 1; j <= n; ++j) values(j) = self.table(k, j);
    }
    // Set after the fallback as well, so a point with a state that found no file point keeps the
    // base values and does not repeat the search or the message.
    loaded = 1;
  }
  return values(i);
}

// Writes the point's values into the base and returns it ready for use. The first name triggers
// the loading of the row, the rest read from it. Without any names the base comes back unchanged.
ZKMaterial& ZKMaterialWithRandomFields::set_base(ZKMaterPoint& point) const {
  ZKMaterial& material = base_material();
  auto& self = const_cast<ZKMaterialWithRandomFields&>(*this);
  for (int i = 1; i <= names.GetSize(); ++i) {
    double value = get_mpr_par_value(self.names(i), point);
    material.change_parameter(self.names(i), value);
  }
  return material;
}

void ZKMaterialWithRandomFields::register_output_data(const CString& suffix) const {
  ZKParameterWrapperSupport::register_point_data(kValuesName, suffix);
}
