// ZKTrussGeometry: the truss area, its reference normal, items and archive form.
#include "ZKFEModel/ZKTrussGeometry.h"

#include <iterator>
#include <ostream>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKGeometryCorrosion.h"
#include "ZKGeometryRead.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

// Holds the section data of a truss element: its area and an optional user-given reference normal.
// read() fills them from keywords and rejects a zero area, Serialize() stores and restores them by
// archive version, and the item methods give access by a 1-based number. The label table, the type
// table and the switch in item_ptr() describe the same ten items and have to change together.
// Requests for the normal or the corrosion factor are handed on to shared helpers.
ZK_IMPLEMENT_OBJECT(ZKTrussGeometry, ZKGeometry, 2)

namespace {

constexpr double kZeroAbs = 2.2250738585072014e-303;
constexpr double kZeroRel = 2.220446049250313e-13;

constexpr int kNumberOfItems = 10;
// The order differs from the spring's: the reference normal takes items 2 to 9 and the area comes
// last, as item 10. Item numbers therefore cannot be carried over from one geometry to the other.
const char* const kItemLabels[kNumberOfItems] = {"Name           ", "RHead",        "RTail",        "REF_VN_X",
                                                 "REF_VN_Y",        "REF_VN_Z",     "Ref VN_x Eqn", "Ref VN_y Eqn",
                                                 "Ref VN_z Eqn",    "Area"};
const int kItemTypes[kNumberOfItems] = {2, 3, 3, 5, 5, 5, 2, 2, 2, 5};

}  // namespace

ZKTrussGeometry::ZKTrussGeometry() = default;

// The member list is repeated in operator= and Serialize(); keep the three in step when a member
// is added.
ZKTrussGeometry::ZKTrussGeometry(const ZKTrussGeometry& src)
    : ZKGeometry(src), area(src.area), ref_head_node(src.ref_head_node), ref_tail_node(src.ref_tail_node),
      ref_vector(src.ref_vector), ref_x_eqn(src.ref_x_eqn), ref_y_eqn(src.ref_y_eqn), ref_z_eqn(src.ref_z_eqn) {}

ZKTrussGeometry::~ZKTrussGeometry() = default;

ZKTrussGeometry& ZKTrussGeometry::operator=(const ZKTrussGeometry& src) {
  ZKGeometry::operator=(src);
  area = src.area;
  ref_head_node = src.ref_head_node;
  ref_tail_node = src.ref_tail_node;
  ref_vector = src.ref_vector;
  ref_x_eqn = src.ref_x_eqn;
  ref_y_eqn = src.ref_y_eqn;
  ref_z_eqn = src.ref_z_eqn;
  return *this;
}

void ZKTrussGeometry::Serialize(CArchive& ar) {
  ZKGeometry::Serialize(ar);
  if (ar.IsStoring()) {
    ar << area;
    ref_head_node.Serialize(ar);
    ref_tail_node.Serialize(ar);
    ref_vector.Serialize(ar);
    ar << ref_x_eqn << ref_y_eqn << ref_z_eqn;
    return;
  }
  // Version 1 archives hold just the area after the base data; version 2 appends the reference
  // normal. Anything below 1 is refused before a value is read.
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> area;
  if (s >= 2) {
    ref_head_node.Serialize(ar);
    ref_tail_node.Serialize(ar);
    ref_vector.Serialize(ar);
    ar >> ref_x_eqn >> ref_y_eqn >> ref_z_eqn;
    // Leaving here keeps the resets below for version 1 archives, where they remove a reference
    // normal the object may have had before loading.
    return;
  }
  ref_head_node.attach_id(0);
  ref_tail_node.attach_id(0);
  // The vector is emptied to size 0, whereas the spring keeps its size and zeroes the entries.
  ref_vector.SetSize(0, -1);
  ref_x_eqn.Empty();
  ref_y_eqn.Empty();
  ref_z_eqn.Empty();
}

CString ZKTrussGeometry::item_label(int item) const {
  return item >= 1 && item <= kNumberOfItems ? CString(kItemLabels[item - 1]) : CString("Unknown");
}

int ZKTrussGeometry::item_type(int item) const { return item >= 1 && item <= kNumberOfItems ? kItemTypes[item - 1] : 0; }

CString ZKTrussGeometry::item_units(int item) const {
  if (item < 4 || item > kNumberOfItems) return "None";
  return zk_geometry_length_unit() + "^2";
}

// Pointers lead into this object with const cast away, so a write through one changes the member,
// and they are good only while the object lives. Numbers outside 1 to 10 give null.
void* ZKTrussGeometry::item_ptr(int item) const {
  switch (item) {
    case 1: return const_cast<CString*>(&name);
    case 2: return ZKGeometryRefV1::ref_id_item(ref_head_node, scratch_int);
    case 3: return ZKGeometryRefV1::ref_id_item(ref_tail_node, scratch_int);
    case 4:
    case 5:
    // Items 4 to 6 become vector components 1 to 3.
    case 6: return ZKGeometryRefV1::vector_item(ref_vector, item - 3);
    case 7: return const_cast<CString*>(&ref_x_eqn);
    case 8: return const_cast<CString*>(&ref_y_eqn);
    case 9: return const_cast<CString*>(&ref_z_eqn);
    case 10: return const_cast<double*>(&area);
    default: return nullptr;
  }
}

int ZKTrussGeometry::number_of_items() const { return kNumberOfItems; }

// The case numbers are positions in ZK_TRUSS_GEOMETRY_KEYWORDS, so reordering that table means
// renumbering the cases. Reading goes on until a value without a case comes back.
void ZKTrussGeometry::read() {
  constexpr int n = static_cast<int>(std::size(ZK_TRUSS_GEOMETRY_KEYWORDS));
  for (;;) {
    switch (zkinp.read_keyword(n, ZK_TRUSS_GEOMETRY_KEYWORDS)) {
      case 0: area = zk_geometry_read_real(); break;
      // Tail before head, the reverse of the order used in Serialize().
      case 1: zk_geometry_read_ref_v1_ids(ref_tail_node, ref_head_node); break;
      case 2: zk_geometry_read_ref_v1_vector(ref_vector); break;
      case 3: zk_geometry_read_quotation(ref_x_eqn); break;
      case 4: zk_geometry_read_quotation(ref_y_eqn); break;
      case 5: zk_geometry_read_quotation(ref_z_eqn); break;
      default:
        // The area is checked once the keywords are used up, so a definition that leaves it at
        // zero stops with error 503.
        if (is_equal(area, 0.0, kZeroAbs, kZeroRel)) throw_zk(ZKInpFExc, 503, zkreal_to_zkstring(area, 0, 0).GetString());
        return;
    }
  }
}

void ZKTrussGeometry::write() const { *ZKZeltoStreams::zkout_ptr() << " AREA " << area; }

// A truss has no thickness of its own; code that asks any geometry for its thickness gets the area
// here.
double ZKTrussGeometry::get_thickness() const { return area; }
double ZKTrussGeometry::get_area() const { return area; }

int ZKTrussGeometry::calculate_tmp_ref_vn_vector(ZKElement* element, ZKFEModel* model, AB_UM<double, double>& vector) {
  return zk_geometry_calculate_ref_vn(*this, element, model, vector);
}

double ZKTrussGeometry::reduction_factor(ZKElement* element, const RCV* weights) {
  // A missing element means no corrosion data, hence the neutral factor 1.0.
  if (element == nullptr) return 1.0;
  return zk_corrosion_reduction_factor(&element->total_data_list().get(), weights);
}

ZKGeometry::UserRefVn ZKTrussGeometry::use_user_ref_vn(int& head_node, int& tail_node, AB_UM<double, double>*& vector,
                                                       CString*& x_eqn, CString*& y_eqn, CString*& z_eqn) {
  const ZKGeometryRefV1 vn{ref_head_node, ref_tail_node, ref_vector, ref_x_eqn, ref_y_eqn, ref_z_eqn};
  // The numeric result of answer() must match the UserRefVn values, as it is cast without a check.
  return static_cast<UserRefVn>(vn.answer(head_node, tail_node, vector, x_eqn, y_eqn, z_eqn));
}
