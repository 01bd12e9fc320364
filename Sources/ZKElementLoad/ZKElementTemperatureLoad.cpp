// Element temperature and humidity loads: copies, archive, input, sums and the thermal
// strain records of the element computations.
#include "ZKElementLoad/ZKElementTemperatureLoad.h"

#include <cmath>
#include <iterator>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKStructures/ZKStructuresExc.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFileNames.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKThreadContainer.h"
#include "ZKUtils/utility.h"

// Holds uniform and nodal temperature or humidity values, with reference values beside them, for
// two load classes that share one base. Input goes through read(), which collects keywords first
// and then, unless the load is automatic, hands a named results file to add_history_load() to fill
// the nodal arrays. Those arrays run parallel to node_ids and count from 1, and append_node()
// grows them together. The temperature class also keeps a table of strain records per point, and
// record_eps_T_ini() keeps it in step with the one in a total load.
ZK_IMPLEMENT_OBJECT(ZKElementTemperatureLoad, ZKElementLoad, 7)
ZK_IMPLEMENT_OBJECT(ZKElementHumidityLoad, ZKElementLoad, 7)

namespace {

constexpr double kTiny = 2.2250738585072014e-303;
// Per-thread cell of the last position of the total temperature load.
constexpr int kTotalTemperatureCell = 210;

// The values index ZK_TEMPERATURE_LOAD_KEYWORDS, so both must keep the same order. The assertion
// below catches a missing entry but not two swapped ones.
enum {
  K_VALUE = 0, K_NODE_VALUE, K_REF_VALUE, K_REF_NODE_VALUE, K_NODE_ID, K_HISTORY, K_IMPORT, K_TIME,
  K_REFERENCE, K_TARGET, K_GEOMETRY, K_RESULTS, K_AUTOMATIC, K_MANUAL, K_TIME_UNITS, K_TIME_FNC_ID, K_COUNT
};
static_assert(std::size(ZK_TEMPERATURE_LOAD_KEYWORDS) == K_COUNT);

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

double read_real() {
  double v = 0.0;
  zkinp >> v;
  if (zkinp.fail()) syntax_error();
  return v;
}

// A quoted file name that must exist (517 naming it).
CString read_existing_file() {
  CString name;
  if (zkinp.read_quotation(name) < 0) syntax_error();
  CString path = name;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model != nullptr) get_full_path(path, model->work_directory, model->current_step_id);
  if (check_file_exists(path.GetString()) == 0 && check_file_exists(name.GetString()) == 0)
    throw_zk_in(zkinp, ZKInpFExc, 517, name.GetString());
  return name;
}

}  // namespace

// ---- the shared part ----

ZKElementNodalFieldLoad::ZKElementNodalFieldLoad(const ZKElementNodalFieldLoad& src) : ZKElementLoad(src) {
  take_fields(src, 1);
}

ZKElementNodalFieldLoad& ZKElementNodalFieldLoad::operator=(const ZKElementNodalFieldLoad& src) {
  if (this == &src) return *this;
  ZKElementLoad::operator=(src);
  take_fields(src, 1);
  return *this;
}

// Copies only the members of this class; callers assign the ZKElementLoad part themselves. With
// nodes == 0 the three node arrays are emptied together, so they stay equally long.
void ZKElementNodalFieldLoad::take_fields(const ZKElementNodalFieldLoad& src, int nodes) {
  value = src.value;
  ref_value = src.ref_value;
  geometry_file = src.geometry_file;
  time_fnc_id = src.time_fnc_id;
  results_file = src.results_file;
  automatic = src.automatic;
  time_units = src.time_units;
  if (nodes != 0) {
    node_ids = src.node_ids;
    node_values = src.node_values;
    ref_node_values = src.ref_node_values;
  } else {
    node_ids.SetSize(0, -1);
    node_values.SetSize(0, -1);
    ref_node_values.SetSize(0, -1);
  }
}

// Storing writes the full current layout, while loading takes only what version s contains. A
// version 4 archive, for example, yields reference values, file names and the mode, but time_units
// stays -1. The read order must follow the write order, not the version numbers: time_fnc_id (from
// 7) comes before time_units (from 5).
void ZKElementNodalFieldLoad::serialize_fields(CArchive& ar, int s) {
  if (ar.IsStoring()) {
    ar << value << ref_value;
    node_ids.Serialize(ar);
    node_values.Serialize(ar);
    ref_node_values.Serialize(ar);
    ar << geometry_file << results_file << automatic;
    time_fnc_id.Serialize(ar);
    ar << time_units;
    return;
  }
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> value;
  ref_value = 0.0;
  if (s >= 3) ar >> ref_value;
  node_ids.SetSize(0, -1);
  node_values.SetSize(0, -1);
  if (s >= 2) {
    node_ids.Serialize(ar);
    node_values.Serialize(ar);
  }
  if (s >= 3) {
    ref_node_values.Serialize(ar);
  } else {
    // Older archives have no nodal reference values; zeros keep this array as long as node_ids.
    ref_node_values.SetSize(node_ids.GetSize(), -1);
    for (int i = 1; i <= node_ids.GetSize(); ++i) ref_node_values(i) = 0.0;
  }
  geometry_file.Empty();
  results_file.Empty();
  automatic = 0;
  if (s >= 4) ar >> geometry_file >> results_file >> automatic;
  if (s >= 7) time_fnc_id.Serialize(ar);
  // -1 means no unit was given, and the history import then leaves the file's times unscaled.
  time_units = -1;
  if (s >= 5) ar >> time_units;
}

void ZKElementNodalFieldLoad::raise_incompatible(double reference, double target) const {
  throw_zk(ZKStructuresExc, incompatible_message(), zkint_to_zkstring(automatic, 0),
           zkreal_to_zkstring(value, 0, 6), zkint_to_zkstring(node_ids.GetSize(), 0),
           zkreal_to_zkstring(reference, 0, 6), zkreal_to_zkstring(target, 0, 6));
}

// r is the internal node number. read() passes 0 and then sets the user's id on the new last
// entry, whereas the history import passes the number directly.
void ZKElementNodalFieldLoad::append_node(int r, double v, double ref) {
  const int n = node_ids.GetSize() + 1;
  node_ids.SetSize(n, -1);
  node_ids(n).attach_id(r);
  node_values.SetSize(n, -1);
  node_values(n) = v;
  ref_node_values.SetSize(n, -1);
  ref_node_values(n) = ref;
}

int ZKElementNodalFieldLoad::read() {
  ZKElementLoad::read();
  double reference = ZK_HISTORY_TIME_NOT_GIVEN, target = ZK_HISTORY_TIME_NOT_GIVEN;
  bool first = true;
  for (;; first = false) {
    const int k = zkinp.read_keyword(K_COUNT, ZK_TEMPERATURE_LOAD_KEYWORDS);
    if (k < 0) {
      // Once a keyword has been read, the first token that is not one ends the load; a bare number
      // counts as the uniform value only at the very start.
      if (!first) break;
      // Only directly after the common keywords: the uniform value.
      value = read_real();
      break;
    }
    // These two words have a meaning only after K_IMPORT; met here they end the load's input.
    if (k == K_GEOMETRY || k == K_RESULTS) break;
    switch (k) {
      case K_VALUE:
        value = read_real();
        // Tested after the assignment, so that the message shows the refused value.
        if (automatic != 0) raise_incompatible(reference, target);
        break;
      case K_NODE_VALUE: {
        const double v = read_real();
        if (automatic != 0) raise_incompatible(reference, target);
        // A nodal value belongs to the node named last, so a K_NODE_ID must come before it.
        if (node_ids.GetSize() < 1) syntax_error();
        node_values(node_values.GetSize()) = v;
        break;
      }
      case K_REF_VALUE: ref_value = read_real(); break;
      case K_REF_NODE_VALUE: {
        const double v = read_real();
        if (node_ids.GetSize() < 1) syntax_error();
        ref_node_values(ref_node_values.GetSize()) = v;
        break;
      }
      case K_NODE_ID: {
        int id = 0;
        zkinp >> id;
        if (zkinp.fail()) syntax_error();
        if (automatic != 0) raise_incompatible(reference, target);
        append_node(0, 0.0, 0.0);
        node_ids(node_ids.GetSize()).set_ref_id(id, -1);
        break;
      }
      // Filler words, accepted without effect.
      case K_HISTORY:
      case K_TIME: break;
      case K_IMPORT: {
        static const char* const files[] = {"GEOMETRY", "RESULTS"};
        bool results = false;
        // The two file keywords may come in either order, and a repeated one replaces the earlier
        // name. If no results keyword appears, a quoted name must follow; that one is stored
        // without the existence test.
        for (;;) {
          const int f = zkinp.read_keyword(2, files);
          if (f == 0) {
            geometry_file = read_existing_file();
          } else if (f == 1) {
            results_file = read_existing_file();
            results = true;
          } else {
            break;
          }
        }
        if (!results) {
          CString name;
          if (zkinp.read_quotation(name) < 0) syntax_error();
          results_file = name;
        }
        break;
      }
      case K_REFERENCE:
        reference = read_real();
        if (automatic != 0) raise_incompatible(reference, target);
        break;
      case K_TARGET:
        target = read_real();
        if (automatic != 0) raise_incompatible(reference, target);
        break;
      case K_AUTOMATIC:
        // Automatic mode excludes values and times given by hand. Unset times are negative, so an
        // explicit time of 0.0 already counts as given.
        if (node_ids.GetSize() > 0 || std::fabs(value) > kTiny || reference > -1e-10 || target > -1e-10) {
          // Set before raising, because the message prints the mode.
          automatic = 1;
          raise_incompatible(reference, target);
        }
        automatic = 1;
        value = 0.0;
        for (int i = 1; i <= node_values.GetSize(); ++i) node_values(i) = 0.0;
        reference = target = ZK_HISTORY_TIME_NOT_GIVEN;
        break;
      case K_MANUAL: automatic = 0; break;
      case K_TIME_UNITS: {
        CString name;
        if (zkinp.read_quotation(name) < 0) syntax_error();
        int unit = -1;
        // The stored unit is the index into TIME_UNITS, which the import also uses to look up the
        // conversion factor; case is ignored.
        for (int i = 0; i < ZKFEModel::NUM_TIME_UNITS; ++i)
          if (name.CompareNoCase(ZKFEModel::TIME_UNITS[i]) == 0) unit = i;
        if (unit < 0) syntax_error();
        time_units = unit;
        break;
      }
      case K_TIME_FNC_ID: {
        int id = 0;
        zkinp >> id;
        if (zkinp.fail()) syntax_error();
        time_fnc_id.set_ref_id(id, -1);
        break;
      }
      default: break;
    }
  }
  // The import waits until all keywords are read, so times, unit and time function may follow the
  // file name. It returns 0 when the history holds no record.
  if (!results_file.IsEmpty() && automatic == 0) return add_history_load(FE_Model_Ptr.get(), target, reference);
  return 1;
}

// These loads have no right-hand side contribution of this kind, so any call raises an exception.
void ZKElementNodalFieldLoad::assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>&) { throw_zk(ZKException, 303, "0"); }

// Adds x times the uniform value and, if C is given, the nodal values weighted by C, whose entries
// follow this load's node order. With x = 0.5 and a uniform 20 in other, value rises by 10. Nodes
// are matched by internal number; those found only in other are skipped, and reference values stay
// unchanged.
void ZKElementNodalFieldLoad::add(const ZKElementNodalFieldLoad& other, double x, const AB_UM<double, double>* C) {
  auto& o = const_cast<ZKElementNodalFieldLoad&>(other);
  value += x * o.value;
  if (C == nullptr) return;
  auto& c = const_cast<AB_UM<double, double>&>(*C);
  for (int i = 1; i <= c.GetSize() && i <= node_ids.GetSize(); ++i) {
    const int r = static_cast<int>(node_ids(i));
    for (int j = 1; j <= o.node_ids.GetSize(); ++j)
      if (static_cast<int>(o.node_ids(j)) == r) node_values(i) += o.node_values(j) * c(i);
  }
}

// ---- temperature ----

ZKElementTemperatureLoad::ZKElementTemperatureLoad(const ZKElementTemperatureLoad& src)
    : ZKElementNodalFieldLoad(src), eps_T_ini(src.eps_T_ini) {}

ZKElementTemperatureLoad& ZKElementTemperatureLoad::operator=(const ZKElementTemperatureLoad& src) {
  if (this == &src) return *this;
  ZKElementNodalFieldLoad::operator=(src);
  eps_T_ini = src.eps_T_ini;
  return *this;
}

// The strain table follows the shared fields and exists from version 6 on; older archives leave it
// empty.
void ZKElementTemperatureLoad::Serialize(CArchive& ar) {
  ZKElementLoad::Serialize(ar);
  const int s = ar.IsStoring() ? 7 : ZKObject::get_archive_version_id(GetThisClass());
  serialize_fields(ar, s);
  if (ar.IsStoring() || s >= 6)
    eps_T_ini.Serialize(ar);
  else
    eps_T_ini.SetSize(0, -1);
}

// The caller owns the returned object. The strain records are not copied.
ZKElementTemperatureLoad* ZKElementTemperatureLoad::part_copy_constr(const ZKElementTemperatureLoad& src, int nodes) {
  auto* copy = new (std::nothrow) ZKElementTemperatureLoad;
  if (copy == nullptr) throw_zk(ZKAllocExc, 401);
  copy->ZKElementLoad::operator=(src);
  copy->take_fields(src, nodes);
  return copy;
}

double ZKElementTemperatureLoad::temperature_at(const RCV& h) const {
  double T = value;
  auto& values = const_cast<AB_UM<double, double>&>(node_values);
  for (int i = 1; i <= values.GetSize() && i <= h.rows(); ++i) T += h(i) * values(i);
  return T;
}

namespace {

// Returns row ip with room for n columns, adding empty rows up to ip first. New entries must be
// zero, since the caller subtracts the previous record from them.
AB_UM<double, double>& grown_row(AO_UM<AB_UM<double, double>, AB_UM<double, double>&>& rows, int ip, int n) {
  const int m = rows.GetSize();
  if (m < ip) {
    rows.SetSize(ip, -1);
    for (int r = m + 1; r <= ip; ++r) rows(r).SetSize(0, -1);
  }
  zk_grow_zeroed(rows(ip), n);
  return rows(ip);
}

}  // namespace

// Stores -x in the first n columns of row ip and carries the change into the total load. A point
// or column count below 1 is ignored.
void ZKElementTemperatureLoad::record_eps_T_ini(int ip, double x, int n, AOp_UM<Op_UM<ZKObject*>>&,
                                                AOp_UM<Op_UM<ZKObject*>>& total, int) {
  if (ip < 1 || n < 1) return;
  AB_UM<double, double>& current_row = grown_row(eps_T_ini, ip, n);
  // A reference into the per-thread cell, so the assignment further down updates the remembered
  // position.
  int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(kTotalTemperatureCell);
  CRuntimeClass* record = ZKElementTemperatureLoad::GetThisClass();
  auto is_total = [&](int i) {
    // Compares the exact class, so humidity loads and empty entries in the list are passed over.
    return i >= 1 && i <= total.GetSize() && static_cast<ZKObject*>(total(i)) != nullptr &&
           static_cast<ZKObject*>(total(i))->GetRuntimeClass() == record;
  };
  // The remembered position may stem from another list, so it is tested before use. The scan then
  // covers only the positions before it.
  int found = is_total(hint) ? hint : 0;
  // The first temperature load of the list: a remembered later position is not enough.
  for (int i = 1; i <= total.GetSize() && (found == 0 || i < found); ++i)
    if (is_total(i)) {
      found = i;
      break;
    }
  if (found == 0) throw_zk(ZKException, 303, "total_temperature_load_id>0");
  hint = found;
  auto* total_load = static_cast<ZKElementTemperatureLoad*>(static_cast<ZKObject*>(total(found)));
  AB_UM<double, double>& total_row = grown_row(total_load->eps_T_ini, ip, n);
  for (int c = 1; c <= n; ++c) {
    // Takes out this load's previous record before adding the new one, so recording a point again
    // does not count it twice. With current -0.001, total -0.003 and x = 0.0015, the total becomes
    // -0.0035. current_row must be overwritten only afterwards.
    total_row(c) = total_row(c) - current_row(c) + (-x);
    current_row(c) = -x;
  }
}

// ---- humidity ----

ZKElementHumidityLoad& ZKElementHumidityLoad::operator=(const ZKElementHumidityLoad& src) {
  ZKElementNodalFieldLoad::operator=(src);
  return *this;
}

// The version is looked up under the humidity class. Version 6 brings nothing new here, as there
// is no strain table.
void ZKElementHumidityLoad::Serialize(CArchive& ar) {
  ZKElementLoad::Serialize(ar);
  serialize_fields(ar, ar.IsStoring() ? 7 : ZKObject::get_archive_version_id(GetThisClass()));
}

// As for temperature, the caller owns the copy, and nodes == 0 leaves it without nodal values.
ZKElementHumidityLoad* ZKElementHumidityLoad::part_copy_constr(const ZKElementHumidityLoad& src, int nodes) {
  auto* copy = new (std::nothrow) ZKElementHumidityLoad;
  if (copy == nullptr) throw_zk(ZKAllocExc, 401);
  copy->ZKElementLoad::operator=(src);
  copy->take_fields(src, nodes);
  return copy;
}
