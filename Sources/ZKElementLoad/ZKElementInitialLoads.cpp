// Initial strain, stress and gap loads: archive, input, values and data items.
#include "ZKElementLoad/ZKElementInitialLoads.h"

#include <cstring>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Stores initial strains, stresses and gaps as element loads and exposes them as numbered data
// items. Strain and stress share one implementation, which keeps a uniform vector plus one row of
// values per IP; read() fills both, add() and multiply() combine loads, and assem_values() returns
// their sum for one IP. The gap load keeps just a reference to a step id. None of them assembles
// right-hand side conditions; that call throws.
ZK_IMPLEMENT_OBJECT(ZKElementInitialStrainLoad, ZKElementLoad, 1)
ZK_IMPLEMENT_OBJECT(ZKElementInitialStressLoad, ZKElementLoad, 1)
ZK_IMPLEMENT_OBJECT(ZKElementInitialGapLoad, ZKElementLoad, 1)

namespace {

// The order is the component numbering 1 to 6 used by the vectors and by the keyword table in
// read().
constexpr const char* kComponentNames[6] = {"X", "Y", "Z", "XY", "YZ", "XZ"};

CString component_name(int k) { return k >= 1 && k <= 6 ? CString(kComponentNames[k - 1]) : CString(); }

[[noreturn]] void syntax_error(ZKIStream& in) { throw_zk_in(in, ZKInpFExc, 501); }

// Without a model the unit name is empty, so labels can still be built.
CString unit_name(int type) {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[type].name : CString();
}

}  // namespace

// ---- initial strain and stress ----

void ZKElementInitialValuesLoad::Serialize(CArchive& ar) {
  ZKElementLoad::Serialize(ar);
  // Asks for the version of the object's actual class, since this body serves more than one load
  // class.
  if (!ar.IsStoring() && ZKObject::get_archive_version_id(GetRuntimeClass()) < 1)
    throw_zk(ZKException, 303, "archive_version_id > 0");
  ip_values.Serialize(ar);
  uniform_values.Serialize(ar);
}

// Makes room for n components in row ip, where 0 means the uniform vector. Callers rely on
// existing values being kept and on new ones being zero.
void ZKElementInitialValuesLoad::allocate_values_in_IP(int ip, int n) {
  if (ip < 0) throw_zk(ZKException, 303, "0");
  if (ip == 0) {
    zk_grow_zeroed(uniform_values, n);
    return;
  }
  const int rows = ip_values.GetSize();
  if (rows < ip) {
    ip_values.SetSize(ip, -1);
    // Rows skipped over are created empty: asking for ip 4 when one row exists adds rows 2 to 4,
    // and just row 4 then receives values.
    for (int r = rows + 1; r <= ip; ++r) ip_values(r).SetSize(0, -1);
  }
  zk_grow_zeroed(ip_values(ip), n);
}

// The caller sets the length of out; its old content is overwritten and components not stored
// count as zero. An ip without a row gets the uniform part alone. A uniform X of 1 and a row value
// of 0.5 give 1.5 at that ip.
void ZKElementInitialValuesLoad::assem_values(AB_UM<double, double>& out, int ip) const {
  const int n = out.GetSize();
  for (int k = 1; k <= n; ++k) out(k) = k <= uniform_values.GetSize() ? uniform_values(k) : 0.0;
  if (ip < 1 || ip > ip_values.GetSize()) return;
  const AB_UM<double, double>& row = const_cast<ZKElementInitialValuesLoad*>(this)->ip_values(ip);
  for (int k = 1; k <= n && k <= row.GetSize(); ++k) out(k) += row(k);
}

// Adds x times the other load. The target grows first, so the other load may have more components
// or rows than this one.
void ZKElementInitialValuesLoad::add(const ZKElementInitialValuesLoad& other, double x) {
  auto& o = const_cast<ZKElementInitialValuesLoad&>(other);
  zk_grow_zeroed(uniform_values, o.uniform_values.GetSize());
  for (int k = 1; k <= o.uniform_values.GetSize(); ++k) uniform_values(k) += x * o.uniform_values(k);
  for (int r = 1; r <= o.ip_values.GetSize(); ++r) {
    allocate_values_in_IP(r, o.ip_values(r).GetSize());
    for (int k = 1; k <= o.ip_values(r).GetSize(); ++k) ip_values(r)(k) += x * o.ip_values(r)(k);
  }
}

void ZKElementInitialValuesLoad::multiply(double x) {
  for (int k = 1; k <= uniform_values.GetSize(); ++k) uniform_values(k) *= x;
  for (int r = 1; r <= ip_values.GetSize(); ++r)
    for (int k = 1; k <= ip_values(r).GetSize(); ++k) ip_values(r)(k) *= x;
}

// Rows may differ in length, so the item list is sized by the longest one.
int ZKElementInitialValuesLoad::longest_row() const {
  auto& self = const_cast<ZKElementInitialValuesLoad&>(*this);
  int n = 0;
  for (int r = 1; r <= self.ip_values.GetSize(); ++r)
    if (self.ip_values(r).GetSize() > n) n = self.ip_values(r).GetSize();
  return n;
}

// Values go to the uniform vector until the last keyword of the table selects a row by number;
// that row stays active until the next selection, and 0 returns to the uniform vector.
int ZKElementInitialValuesLoad::read() {
  ZKElementLoad::read();
  ZKIStream& in = zkinp;
  constexpr int n = static_cast<int>(std::size(ZK_INITIAL_LOAD_KEYWORDS));
  // Keyword index -> component (0: none).
  constexpr int kComponent[n] = {0, 1, 2, 3, 4, 4, 5, 5, 6, 6, 0};
  int row = 0;
  for (;;) {
    const int k = in.read_keyword(n, ZK_INITIAL_LOAD_KEYWORDS);
    if (k < 0 || k >= n) break;
    if (k == 0) continue;
    if (k == n - 1) {
      int ip = 0;
      if ((in >> ip).fail()) syntax_error(in);
      if (ip < 0) throw_zk(ZKException, 303, "0");
      row = ip;
      continue;
    }
    double v = 0.0;
    if ((in >> v).fail()) syntax_error(in);
    const int c = kComponent[k];
    // Grows only up to the component read, so entering XY alone stores four values, the first
    // three being zero unless set elsewhere.
    allocate_values_in_IP(row, c);
    (row == 0 ? uniform_values(c) : ip_values(row)(c)) = v;
  }
  // Checked after the keywords are read; a load with local equal to 0 is refused as an input
  // error.
  if (local == 0) throw_zk_in(in, ZKInpFExc, 513);
  return 1;
}

void ZKElementInitialValuesLoad::assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>&) { throw_zk(ZKException, 303, "0"); }

// The count follows the data: 6 uniform components and a longest row of 6 with output_ip set give
// 29 items, where 18 to 23 are uniform and 24 to 29 belong to the row. Item numbers shift when the
// uniform vector grows.
int ZKElementInitialValuesLoad::number_of_items() const {
  return 16 + 1 + uniform_values.GetSize() + (output_ip > 0 ? longest_row() : 0);
}

CString ZKElementInitialValuesLoad::item_label(int item) const {
  if (item <= 16) return ZKElementLoad::item_label(item);
  if (item == 17) return "Element load type";
  const int U = uniform_values.GetSize();
  if (item - 17 <= U) return CString("Unif.") + component_name(item - 17);
  if (output_ip > 0 && item - 17 - U <= longest_row()) return CString("Var.") + component_name(item - 17 - U);
  return "Unknown";
}

int ZKElementInitialValuesLoad::item_type(int item) const {
  if (item <= 16) return ZKElementLoad::item_type(item);
  if (item == 17) return 1;
  return item <= number_of_items() ? 5 : 0;
}

CString ZKElementInitialValuesLoad::item_units(int item) const {
  if (item <= 16) return ZKElementLoad::item_units(item);
  if (item == 17) return "None";
  return item <= number_of_items() ? values_unit() : CString("Unknown");
}

// Can return null for an item that has a label, because the row at output_ip may be shorter than
// the longest row or may not exist. The address is that of the stored value and is invalidated if
// the vector is resized.
void* ZKElementInitialValuesLoad::item_ptr(int item) const {
  if (item <= 16) return ZKElementLoad::item_ptr(item);
  if (item == 17) return const_cast<char*>(load_type_text());
  auto* self = const_cast<ZKElementInitialValuesLoad*>(this);
  const int U = uniform_values.GetSize();
  if (item - 17 <= U) return &self->uniform_values(item - 17);
  const int m = item - 17 - U;
  if (output_ip < 1 || output_ip > self->ip_values.GetSize()) return nullptr;
  AB_UM<double, double>& row = self->ip_values(output_ip);
  return m >= 1 && m <= row.GetSize() ? &row(m) : nullptr;
}

// Built from the model's force and length units, for example "MN/m^2" for MN and m.
CString ZKElementInitialStressLoad::values_unit() const {
  return unit_name(ZK_UNITS_FORCE) + "/" + unit_name(ZK_UNITS_LENGTH) + "^2";
}

// ---- gap ----

void ZKElementInitialGapLoad::Serialize(CArchive& ar) {
  ZKElementLoad::Serialize(ar);
  if (ar.IsStoring()) {
    // Copied into a 32-bit integer so that the archived size is fixed and matches the loading
    // branch.
    const int32_t id = init_step_id.get_ref_id();
    ar << id;
    return;
  }
  if (ZKObject::get_archive_version_id(GetThisClass()) < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  int32_t id = 0;
  ar >> id;
  init_step_id.set_ref_id(id, -1);
}

int ZKElementInitialGapLoad::read() {
  ZKElementLoad::read();
  ZKIStream& in = zkinp;
  // The keyword may be repeated, in which case the last id remains.
  while (in.read_keyword(1, ZK_GAP_LOAD_KEYWORDS) == 0) {
    int id = 0;
    if ((in >> id).fail()) syntax_error(in);
    init_step_id.set_ref_id(id, -1);
  }
  return 1;
}

void ZKElementInitialGapLoad::assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>&) { throw_zk(ZKException, 303, "0"); }

CString ZKElementInitialGapLoad::item_label(int item) const {
  if (item <= 16) return ZKElementLoad::item_label(item);
  if (item == 17) return "Element load type";
  if (item == 18) return "IStep";
  return "Unknown";
}

int ZKElementInitialGapLoad::item_type(int item) const {
  if (item <= 16) return ZKElementLoad::item_type(item);
  return item == 17 ? 1 : item == 18 ? 3 : 0;
}

CString ZKElementInitialGapLoad::item_units(int item) const {
  if (item <= 16) return ZKElementLoad::item_units(item);
  return item <= 18 ? CString("None") : CString("Unknown");
}

void* ZKElementInitialGapLoad::item_ptr(int item) const {
  if (item <= 16) return ZKElementLoad::item_ptr(item);
  auto* self = const_cast<ZKElementInitialGapLoad*>(this);
  if (item == 17) return const_cast<char*>("Init gap");
  if (item == 18) {
    // The id is copied to scratch to give the caller an address; writing there does not change the
    // stored reference.
    self->scratch = init_step_id.get_ref_id();
    return &self->scratch;
  }
  return nullptr;
}
