// External cable prestress loads: archive, input, values along the cable, data items.
#include "ZKExternalCable/ZKExternalCableLoads.h"

#include <cmath>
#include <cstdio>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/zkimsl.h"

// Reads, archives and lists three kinds of cable prestress load and works out the load value along
// a cable. read() takes the input and then lets select_cable_groups settle the group and element
// range. The two fixed kinds share ZKExternalCableFixedLoad, which holds either position and value
// pairs or a function id; calculate_value evaluates them element by element while the caller's
// running length s advances. Data items up to 16 belong to ZKElementLoad, and the label, type,
// unit and pointer methods must agree on the numbers after that.
ZK_IMPLEMENT_OBJECT(ZKExternalCablePrestress, ZKElementLoad, 4)
ZK_IMPLEMENT_OBJECT(ZKExternalCableFixedPrestress, ZKElementLoad, 2)
ZK_IMPLEMENT_OBJECT(ZKExternalCableFixedPrestrain, ZKElementLoad, 2)

namespace {

[[noreturn]] void syntax_error(ZKIStream& in) { throw_zk_in(in, ZKInpFExc, 501); }

// Gives an empty name when there is no current model.
CString unit_name(int type) {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[type].name : CString();
}

CString stress_unit() { return unit_name(ZK_UNITS_FORCE) + "/" + unit_name(ZK_UNITS_LENGTH) + "^2"; }

// Without GROUP: every group; with only the lower bound: that group. Then each group of
// the range that has elements gives the element range (the last such group stays).
void select_cable_groups(ZKElementLoad& load, int element) {
  // The element argument is 1 for the prestress load and 0 for the fixed loads; it is attached as
  // both ends of the element range.
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  const int groups = model->element_groups.GetSize();
  if (static_cast<int>(load.group_id_from) < 1 && load.group_list_name.IsEmpty()) {
    if (groups < 1) return;
    load.group_id_from.attach_id(1);
    load.group_id_to.attach_id(groups);
    load.group_step = 1;
  } else if (static_cast<int>(load.group_id_to) < 1) {
    // Also reached when a group list name is given without a lower bound. Both bounds are then
    // below 1, the loop does not run and the element range stays as read.
    load.group_id_to = load.group_id_from;
  }
  const int from = static_cast<int>(load.group_id_from), to = static_cast<int>(load.group_id_to);
  // A step of 0 would keep the loop on the same group for ever, so anything not positive becomes
  // 1.
  const int step = load.group_step > 0 ? load.group_step : 1;
  for (int g = from; g >= 1 && g <= to && g <= groups; g += step) {
    if (model->element_groups(g).elements.GetSize() < 1) continue;
    load.element_id_from.attach_id(element, g);
    load.element_id_to.attach_id(element, g);
    load.element_step = 1;
  }
}

}  // namespace

// ---- PRESTRESSING ----

void ZKExternalCablePrestress::Serialize(CArchive& ar) {
  ZKElementLoad::Serialize(ar);
  if (ar.IsStoring()) {
    ar << prestress << total_prestress << commit << ends;
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> prestress >> total_prestress;
  // Defaults for older archives: commit is stored from version 2 on, ends from version 3 on.
  commit = 1;
  ends = 1;
  if (s >= 2) ar >> commit;
  if (s >= 3) ar >> ends;
}

int ZKExternalCablePrestress::read() {
  ZKElementLoad::read();
  ZKIStream& in = zkinp;
  constexpr int n = static_cast<int>(std::size(ZK_PRESTRESS_KEYWORDS));
  // A result of 0 carries no setting, so reading goes on to the next keyword.
  int k = in.read_keyword(n, ZK_PRESTRESS_KEYWORDS);
  while (k == 0) k = in.read_keyword(n, ZK_PRESTRESS_KEYWORDS);
  // ends indexes kEnds in item_ptr: 1 is right, 2 is left, 3 is both, 0 is undefined. Another
  // keyword result leaves ends unchanged.
  if (k == 1) ends = 2;
  if (k == 2) ends = 1;
  if (k == 3) ends = 3;
  if (k == 4) ends = 0;
  if ((in >> prestress).fail()) syntax_error(in);
  select_cable_groups(*this, 1);
  return 1;
}

// This load cannot be assembled into the right-hand side; a call ends in exception 303.
void ZKExternalCablePrestress::assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>&) { throw_zk(ZKException, 303, "0"); }

CString ZKExternalCablePrestress::item_label(int item) const {
  if (item <= 16) return ZKElementLoad::item_label(item);
  if (item == 17) return "Element load type";
  if (item == 18) return "Prestress";
  if (item == 19) return "Applied   ";
  return "Unknown";
}

// The code must fit the pointer from item_ptr: 1 goes with character text, 5 with a double, 0 with
// no item.
int ZKExternalCablePrestress::item_type(int item) const {
  if (item <= 16) return ZKElementLoad::item_type(item);
  return item == 17 || item == 19 ? 1 : item == 18 ? 5 : 0;
}

CString ZKExternalCablePrestress::item_units(int item) const {
  if (item <= 16) return ZKElementLoad::item_units(item);
  if (item == 18) return stress_unit();
  return item <= 19 ? CString("None") : CString("Unknown");
}

void* ZKExternalCablePrestress::item_ptr(int item) const {
  if (item <= 16) return ZKElementLoad::item_ptr(item);
  static constexpr const char* kEnds[4] = {"Undefined", "Right", "Left", "Left&Right"};
  switch (item) {
    case 17: return const_cast<char*>("Pre-stress");
    case 18: return const_cast<double*>(&prestress);
    // A value outside 0 to 3 is shown as "Undefined" and does not index past the table.
    case 19: return const_cast<char*>(kEnds[ends >= 0 && ends <= 3 ? ends : 0]);
    default: return nullptr;
  }
}

// ---- FIXED_PRESTRESSING, FIXED_PRESTRAINING ----

void ZKExternalCableFixedLoad::Serialize(CArchive& ar) {
  ZKElementLoad::Serialize(ar);
  if (ar.IsStoring()) {
    values.Serialize(ar);
    positions.Serialize(ar);
    ar << direction;
    value_fnc_id.Serialize(ar);
    return;
  }
  // The version is looked up for the object's actual class, since the fixed load classes share
  // this method.
  const int s = ZKObject::get_archive_version_id(GetRuntimeClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  values.Serialize(ar);
  positions.Serialize(ar);
  ar >> direction;
  // The function id entered the format with version 2; for older archives 0 is attached in its
  // place.
  if (s >= 2)
    value_fnc_id.Serialize(ar);
  else
    value_fnc_id.attach_id(0);
}

int ZKExternalCableFixedLoad::read() {
  ZKElementLoad::read();
  ZKIStream& in = zkinp;
  constexpr int n = static_cast<int>(std::size(ZK_FIXED_PRESTRESS_KEYWORDS));
  // The lists are emptied first, so a second read replaces the pairs and does not append to them.
  positions.SetSize(0, -1);
  values.SetSize(0, -1);
  for (;;) {
    const int k = in.read_keyword(n, ZK_FIXED_PRESTRESS_KEYWORDS);
    // Results 0 to 2 change nothing here; the loop just reads on.
    if (k >= 0 && k <= 2) continue;
    if (k == 3 || k == 4) {
      direction = k == 3 ? 1 : 2;
      continue;
    }
    // A function id ends the input at once. Pairs read before it stay in the lists, but
    // calculate_value gives the function precedence.
    if (k == 5) {
      int id = 0;
      if ((in >> id).fail()) syntax_error(in);
      value_fnc_id.set_ref_id(id, -1);
      break;
    }
    double position = 0.0;
    if ((in >> position).fail()) {
      // Not a number: the word stays for the next reader.
      if (!in.eof()) in.clear();
      break;
    }
    double value = 0.0;
    // A position must be followed by a value. Both are stored only after both were read, which
    // keeps the two lists equally long: "0 100 10 90" gives positions 0, 10 and values 100, 90.
    if ((in >> value).fail()) syntax_error(in);
    positions.GetAtGrowF(positions.GetSize() + 1) = position;
    values.GetAtGrowF(values.GetSize() + 1) = value;
  }
  select_cable_groups(*this, 0);
  return 1;
}

void ZKExternalCableFixedLoad::assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>&) { throw_zk(ZKException, 303, "0"); }

// Length of element e, or of the whole group when e is below 1. A group or element number past the
// end gives 0.
double ZKExternalCableFixedLoad::cable_length(int g, int e, ZKFEModel* model) {
  if (g < 1 || g > model->element_groups.GetSize()) return 0.0;
  ZKElementGroup& group = model->element_groups(g);
  const int d = model->get_dimension();
  auto distance = [&](int a, int b) {
    double s = 0.0;
    for (int c = 1; c <= d; ++c) {
      const double x = model->get_node_coords(a, c) - model->get_node_coords(b, c);
      s += x * x;
    }
    return std::sqrt(s);
  };
  auto length_of = [&](ZKElement& element) {
    const int n = element.incidences.GetSize();
    if (n < 2) return 0.0;
    const int a = static_cast<int>(element.incidences(1)), b = static_cast<int>(element.incidences(2));
    // With a third node the length is the sum of two chords through it. Ends (0,0) and (6,0) with
    // the third node at (3,4) give 5 + 5 = 10.
    if (n >= 3) {
      const int m = static_cast<int>(element.incidences(3));
      return distance(a, m) + distance(m, b);
    }
    return distance(a, b);
  };
  if (e >= 1) return e <= group.elements.GetSize() ? length_of(group.elements(e)) : 0.0;
  double L = 0.0;
  for (int i = 1; i <= group.elements.GetSize(); ++i) L += length_of(group.elements(i));
  return L;
}

// s is the length of cable before this element and is moved on to its end. Start at 0 and call in
// cable order: lengths 2 and 4 give centres 1 and 4 and leave s at 6.
double ZKExternalCableFixedLoad::elem_centre_coord(int g, int e, ZKFEModel* model, double& s) {
  const double l = cable_length(g, e, model);
  const double c = s + 0.5 * l;
  s += l;
  return c;
}

double ZKExternalCableFixedLoad::calculate_value(int g, int e, ZKFEModel* model, double L, double& s) const {
  const double c = elem_centre_coord(g, e, model, s);
  const int f = static_cast<int>(value_fnc_id);
  // A function id that does not lead to an existing function yields 1.0. Otherwise the function
  // gets the centre's distance along the cable, not scaled by L.
  if (value_fnc_id.get_ref_id() != 0 || f != 0) {
    if (f < 1 || f > model->functions.GetSize() || static_cast<ZKFunction*>(model->functions(f)) == nullptr)
      return 1.0;
    return (*static_cast<ZKFunction*>(model->functions(f)))(c);
  }
  const int n = positions.GetSize();
  if (n < 1) return 0.0;
  auto& self = const_cast<ZKExternalCableFixedLoad&>(*this);
  // Positions are relative to the last one, which stands for the cable's full length L. With L =
  // 20, centre 5 and last position 1, x is 0.25. A zero L would divide by zero, so x is 0 then.
  const double x = L != 0.0 ? c / L * self.positions(n) : 0.0;
  return interpolate_linear(x, n, &self.positions(1), &self.values(1));
}

CString ZKExternalCableFixedLoad::item_label(int item) const {
  if (item <= 16) return ZKElementLoad::item_label(item);
  if (item == 17) return "Element load type";
  if (item == 18) return "Dir.";
  if (item <= number_of_items()) {
    char text[32];
    // From item 19 on, coordinates and values alternate: item 19 is Coord 1, 20 is Value 1, and 22
    // gives k = 2 with an odd offset, so Value 2.
    const int k = (item - 19) / 2 + 1;
    std::snprintf(text, sizeof text, (item - 19) % 2 == 0 ? "Coord%5i" : "Value%5i", k);
    return text;
  }
  return "Unknown";
}

int ZKExternalCableFixedLoad::item_type(int item) const {
  if (item <= 16) return ZKElementLoad::item_type(item);
  if (item <= 18) return 1;
  return item <= number_of_items() ? 5 : 0;
}

CString ZKExternalCableFixedLoad::item_units(int item) const {
  if (item <= 16) return ZKElementLoad::item_units(item);
  if (item <= 18) return "None";
  if (item > number_of_items()) return "Unknown";
  return (item - 19) % 2 == 0 ? unit_name(ZK_UNITS_LENGTH) : values_unit();
}

void* ZKExternalCableFixedLoad::item_ptr(int item) const {
  if (item <= 16) return ZKElementLoad::item_ptr(item);
  auto& self = const_cast<ZKExternalCableFixedLoad&>(*this);
  if (item == 17) return const_cast<char*>(load_type_text());
  // Any direction other than 1 is shown as "E->S".
  if (item == 18) return const_cast<char*>(direction == 1 ? "S->E" : "E->S");
  if (item > number_of_items()) return nullptr;
  const int k = (item - 19) / 2 + 1;
  AB_UM<double, double>& list = (item - 19) % 2 == 0 ? self.positions : self.values;
  // The pointer leads into the list itself, so it no longer holds once the list is resized.
  return k <= list.GetSize() ? &list(k) : nullptr;
}

CString ZKExternalCableFixedPrestress::values_unit() const { return stress_unit(); }
