// ZK3DGeometry: the solid geometry's input, items and archive form.
#include "ZKFEModel/ZK3DGeometry.h"

#include <iterator>

#include "ZKGeometryRead.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

// Keeps the extra thickness and the V1 reference direction of a solid geometry, and connects them
// to keyword input, numbered items and the archive. read fills the members, the item methods
// expose them by number, and use_user_ref_v1 hands out the node ids, vector and equation texts as
// one direction. Serialize stores the newest layout and, when loading an older one, resets what
// that layout lacks. A new member has to be added to the copy constructor, the assignment and
// Serialize alike.
ZK_IMPLEMENT_OBJECT(ZK3DGeometry, ZKGeometry, 6)

namespace {

// The order carries meaning: the tables are indexed by item - 1, item_units takes the items before
// REF_V1_X as unitless, and item_ptr needs the vector components adjacent.
enum Item { NAME = 1, RHEAD, RTAIL, REF_V1_X, REF_V1_Y, REF_V1_Z, X_EQN, Y_EQN, Z_EQN, EXTRA };
const char* const kItemLabels[] = {"Name           ", "RHead",        "RTail",        "REF_V1_X",     "REF_V1_Y",
                                   "REF_V1_Z",        "Ref V1_x Eqn", "Ref V1_y Eqn", "Ref V1_z Eqn", "ExtraThick"};
const int kItemTypes[] = {2, 3, 3, 5, 5, 5, 2, 2, 2, 5};
constexpr int kNumberOfItems = 10;

}  // namespace

ZK3DGeometry::ZK3DGeometry() = default;

ZK3DGeometry::ZK3DGeometry(const ZK3DGeometry& src)
    : ZKGeometry(src), extra_thickness(src.extra_thickness), ref_head_node(src.ref_head_node),
      ref_tail_node(src.ref_tail_node), ref_vector(src.ref_vector), ref_x_eqn(src.ref_x_eqn), ref_y_eqn(src.ref_y_eqn),
      ref_z_eqn(src.ref_z_eqn) {}

ZK3DGeometry::~ZK3DGeometry() = default;

ZK3DGeometry& ZK3DGeometry::operator=(const ZK3DGeometry& src) {
  ZKGeometry::operator=(src);
  extra_thickness = src.extra_thickness;
  ref_head_node = src.ref_head_node;
  ref_tail_node = src.ref_tail_node;
  ref_vector = src.ref_vector;
  ref_x_eqn = src.ref_x_eqn;
  ref_y_eqn = src.ref_y_eqn;
  ref_z_eqn = src.ref_z_eqn;
  return *this;
}

// The extra thickness comes first in the archive, then ids, vector and equations. Schema 1 adds
// nothing to the base data, 2 and 5 hold the extra thickness alone, 3 adds ids and vector, and 4
// and 6 hold everything. A plain s >= 3 test would therefore misread schema 5.
void ZK3DGeometry::Serialize(CArchive& ar) {
  ZKGeometry::Serialize(ar);
  if (ar.IsStoring()) {
    ar << extra_thickness;
    ref_head_node.Serialize(ar);
    ref_tail_node.Serialize(ar);
    ref_vector.Serialize(ar);
    ar << ref_x_eqn << ref_y_eqn << ref_z_eqn;
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  extra_thickness = 0.0;
  if (s >= 2) ar >> extra_thickness;
  // Schema 5 stored the extra thickness alone.
  const bool with_direction = s >= 3 && s != 5;
  if (with_direction) {
    ref_head_node.Serialize(ar);
    ref_tail_node.Serialize(ar);
    ref_vector.Serialize(ar);
  } else {
    // Clears the direction, so an object that already had one does not keep it after loading a
    // layout without it.
    ref_head_node.attach_id(0);
    ref_tail_node.attach_id(0);
    ref_vector.RemoveAll();
  }
  // Schema 3 has the direction but no equation texts, so reading them there would run into the
  // data that follows.
  if (with_direction && s != 3) {
    ar >> ref_x_eqn >> ref_y_eqn >> ref_z_eqn;
  } else {
    ref_x_eqn.Empty();
    ref_y_eqn.Empty();
    ref_z_eqn.Empty();
  }
}

CString ZK3DGeometry::item_label(int item) const {
  return item >= 1 && item <= kNumberOfItems ? CString(kItemLabels[item - 1]) : CString("Unknown");
}

int ZK3DGeometry::item_type(int item) const { return item >= 1 && item <= kNumberOfItems ? kItemTypes[item - 1] : 0; }

// The lower bound covers the name, both node ids and any number below 1 in one test.
CString ZK3DGeometry::item_units(int item) const {
  if (item < REF_V1_X || item > kNumberOfItems) return "None";
  return zk_geometry_length_unit();
}

// The pointers lead into the object itself, apart from the node ids, which share scratch_int;
// finish with one id before fetching the other.
void* ZK3DGeometry::item_ptr(int item) const {
  switch (item) {
    case NAME: return const_cast<CString*>(&name);
    case RHEAD: return ZKGeometryRefV1::ref_id_item(ref_head_node, scratch_int);
    case RTAIL: return ZKGeometryRefV1::ref_id_item(ref_tail_node, scratch_int);
    // REF_V1_Z gives 6 - 4 + 1 = 3, the third component.
    case REF_V1_X:
    case REF_V1_Y:
    case REF_V1_Z: return ZKGeometryRefV1::vector_item(ref_vector, item - REF_V1_X + 1);
    case X_EQN: return const_cast<CString*>(&ref_x_eqn);
    case Y_EQN: return const_cast<CString*>(&ref_y_eqn);
    case Z_EQN: return const_cast<CString*>(&ref_z_eqn);
    case EXTRA: return const_cast<double*>(&extra_thickness);
    default: return nullptr;
  }
}

int ZK3DGeometry::number_of_items() const { return kNumberOfItems; }

// The case numbers are positions in ZK_3D_GEOMETRY_KEYWORDS. The first result outside them ends
// the loop, and no keyword is required, so an empty list leaves the members as they were.
void ZK3DGeometry::read() {
  constexpr int n = static_cast<int>(std::size(ZK_3D_GEOMETRY_KEYWORDS));
  for (;;) {
    switch (zkinp.read_keyword(n, ZK_3D_GEOMETRY_KEYWORDS)) {
      case 0: zk_geometry_read_ref_v1_ids(ref_tail_node, ref_head_node); break;
      case 1: zk_geometry_read_ref_v1_vector(ref_vector); break;
      case 2: zk_geometry_read_quotation(ref_x_eqn); break;
      case 3: zk_geometry_read_quotation(ref_y_eqn); break;
      case 4: zk_geometry_read_quotation(ref_z_eqn); break;
      case 5: extra_thickness = zk_geometry_read_real(); break;
      default: return;
    }
  }
}

double ZK3DGeometry::get_extra_thickness() const { return extra_thickness; }

ZKGeometry::UserRefV1 ZK3DGeometry::use_user_ref_v1(int& head_node, int& tail_node, AB_UM<double, double>*& vector,
                                                    CString*& x_eqn, CString*& y_eqn, CString*& z_eqn) {
  // The initializers are matched by position, head before tail, while read passes the tail first.
  const ZKGeometryRefV1 v1{ref_head_node, ref_tail_node, ref_vector, ref_x_eqn, ref_y_eqn, ref_z_eqn};
  return v1.answer(head_node, tail_node, vector, x_eqn, y_eqn, z_eqn);
}
