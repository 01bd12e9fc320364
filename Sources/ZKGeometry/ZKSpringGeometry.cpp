// ZKSpringGeometry: the spring's area, direction, reference normal, force distribution
// scheme, items and archive form.
#include "ZKFEModel/ZKSpringGeometry.h"

#include <iterator>

#include "ZKFEModel/ZKFEModelAccess.h"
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

// Holds the section data of a spring element: one thickness value, a direction with a local or
// global flag, a user-given reference normal and a force distribution scheme. read() fills the
// members from input keywords, and Serialize() carries them to and from an archive whose layout
// depends on its version. The item methods show the same members by a 1-based item number. They
// share two tables and one switch, which must agree item by item. For the reference normal and the
// corrosion reduction, the methods here hand the data to helper functions.
ZK_IMPLEMENT_OBJECT(ZKSpringGeometry, ZKGeometry, 3)

namespace {

constexpr double kZeroAbs = 2.2250738585072014e-303;
constexpr double kZeroRel = 2.220446049250313e-13;

constexpr int kNumberOfItems = 15;
const char* const kItemLabels[kNumberOfItems] = {
    "Name           ", "Area/Thick", "Local",        "Dir X",        "Dir Y",        "Dir Z",     "RHead", "RTail",
    "REF_vn_X",        "REF_vn_Y",   "REF_vn_Z",     "Ref vn_x Eqn", "Ref vn_y Eqn", "Ref vn_z Eqn", "DISTR"};
// The codes follow the pointers item_ptr() returns: 2 for a CString, 5 for a double, 3 for an
// integer and 1 for plain text. A caller that casts by this code misreads memory if table and
// switch drift apart.
const int kItemTypes[kNumberOfItems] = {2, 5, 1, 5, 5, 5, 3, 3, 5, 5, 5, 2, 2, 2, 3};

// read() switches on the position read_keyword() returns, so these values, 0 to 16, must keep the
// order of ZK_SPRING_GEOMETRY_KEYWORDS.
enum Keyword {
  THICKNESS, AREA, SPRING, DIRECTION, LOCAL, GLOBAL, REF_VN_IDS, REF_V1_IDS, REF_VN_VECTOR, REF_V1_VECTOR,
  REF_VN_X_EQN, REF_V1_X_EQN, REF_VN_Y_EQN, REF_V1_Y_EQN, REF_VN_Z_EQN, REF_V1_Z_EQN, SPRING_FORCE_DISTRIB_SCHEME
};

}  // namespace

// Indices are 1-based, so the default sets the second component, shown as item 5, "Dir Y".
ZKSpringGeometry::ZKSpringGeometry() : direction(3) { direction(2) = 1.0; }

// Members are listed by hand here, in operator= and in Serialize(); a new member has to be added
// to all three or it is lost on copy or reload.
ZKSpringGeometry::ZKSpringGeometry(const ZKSpringGeometry& src)
    : ZKGeometry(src), force_distrib_scheme(src.force_distrib_scheme), thickness(src.thickness),
      direction(src.direction), local_direction(src.local_direction), ref_head_node(src.ref_head_node),
      ref_tail_node(src.ref_tail_node), ref_vector(src.ref_vector), ref_x_eqn(src.ref_x_eqn),
      ref_y_eqn(src.ref_y_eqn), ref_z_eqn(src.ref_z_eqn) {}

ZKSpringGeometry::~ZKSpringGeometry() = default;

ZKSpringGeometry& ZKSpringGeometry::operator=(const ZKSpringGeometry& src) {
  ZKGeometry::operator=(src);
  force_distrib_scheme = src.force_distrib_scheme;
  thickness = src.thickness;
  direction = src.direction;
  local_direction = src.local_direction;
  ref_head_node = src.ref_head_node;
  ref_tail_node = src.ref_tail_node;
  ref_vector = src.ref_vector;
  ref_x_eqn = src.ref_x_eqn;
  ref_y_eqn = src.ref_y_eqn;
  ref_z_eqn = src.ref_z_eqn;
  return *this;
}

void ZKSpringGeometry::Serialize(CArchive& ar) {
  ZKGeometry::Serialize(ar);
  if (ar.IsStoring()) {
    ar << thickness << local_direction;
    ref_head_node.Serialize(ar);
    ref_tail_node.Serialize(ar);
    ref_vector.Serialize(ar);
    ar << ref_x_eqn << ref_y_eqn << ref_z_eqn << force_distrib_scheme;
    direction.Serialize(ar);
    return;
  }
  // Version 1 holds thickness, local flag and direction; version 2 adds the reference normal
  // before the direction, and version 3 the distribution scheme after the normal. Reads must
  // follow the order of the storing branch.
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> thickness >> local_direction;
  // Set ahead of the version test, so archives of versions 1 and 2 end up with scheme 1 and
  // version 3 overwrites it.
  force_distrib_scheme = 1;
  if (s >= 2) {
    ref_head_node.Serialize(ar);
    ref_tail_node.Serialize(ar);
    ref_vector.Serialize(ar);
    ar >> ref_x_eqn >> ref_y_eqn >> ref_z_eqn;
    if (s >= 3) ar >> force_distrib_scheme;
  } else {
    // The object may hold earlier values, so a version 1 archive has to clear the reference normal
    // itself. The vector keeps its size here and just gets zero entries.
    ref_head_node.attach_id(0);
    ref_tail_node.attach_id(0);
    for (int i = 1; i <= ref_vector.GetSize(); ++i) ref_vector(i) = 0.0;
    ref_x_eqn.Empty();
    ref_y_eqn.Empty();
    ref_z_eqn.Empty();
  }
  direction.Serialize(ar);
}

CString ZKSpringGeometry::item_label(int item) const {
  return item >= 1 && item <= kNumberOfItems ? CString(kItemLabels[item - 1]) : CString("Unknown");
}

int ZKSpringGeometry::item_type(int item) const {
  return item >= 1 && item <= kNumberOfItems ? kItemTypes[item - 1] : 0;
}

CString ZKSpringGeometry::item_units(int item) const {
  // With a length unit of "m" the thickness shows as "m^2/m", an area per length.
  if (item == 2) return zk_geometry_length_unit() + "^2/" + zk_geometry_length_unit();
  if (item >= 4 && item <= 6) return zk_geometry_length_unit();
  return "None";
}

// Most items give the address of the member itself with const cast away, so writing through the
// pointer changes this object. Item 3 is different: it points to literal text, which must not be
// written. Unknown numbers give null.
void* ZKSpringGeometry::item_ptr(int item) const {
  switch (item) {
    case 1: return const_cast<CString*>(&name);
    case 2: return const_cast<double*>(&thickness);
    case 3: return const_cast<char*>(local_direction != 0 ? "TRUE" : "FALSE");
    case 4:
    case 5:
    // Items 4 to 6 map to components 1 to 3; with a direction of two rows, item 6 gives null
    // instead of an address past the end.
    case 6: return item - 3 <= direction.rows() ? const_cast<double*>(&direction(item - 3)) : nullptr;
    case 7: return ZKGeometryRefV1::ref_id_item(ref_head_node, scratch_int);
    case 8: return ZKGeometryRefV1::ref_id_item(ref_tail_node, scratch_int);
    case 9:
    case 10:
    case 11: return ZKGeometryRefV1::vector_item(ref_vector, item - 8);
    case 12: return const_cast<CString*>(&ref_x_eqn);
    case 13: return const_cast<CString*>(&ref_y_eqn);
    case 14: return const_cast<CString*>(&ref_z_eqn);
    case 15: return const_cast<int32_t*>(&force_distrib_scheme);
    default: return nullptr;
  }
}

int ZKSpringGeometry::number_of_items() const { return kNumberOfItems; }

// Takes keywords in any order until one has no case; that default branch is the sole normal way
// out and also checks the result. A repeated keyword overwrites the earlier value.
void ZKSpringGeometry::read() {
  constexpr int n = static_cast<int>(std::size(ZK_SPRING_GEOMETRY_KEYWORDS));
  ZKIStream& in = zkinp;
  for (;;) {
    switch (in.read_keyword(n, ZK_SPRING_GEOMETRY_KEYWORDS)) {
      case THICKNESS:
      case AREA: thickness = zk_geometry_read_real(); break;
      case SPRING: break;
      case DIRECTION: {
        // The count of numbers read depends on the model, so its dimension must be known before
        // this keyword. Outside three dimensions the third component is not read.
        const int dim = zk_current_fe_model()->get_dimension();
        if (direction.rows() != 3) direction.resize_copy(3);
        in >> direction(1) >> direction(2);
        if (dim == 3) in >> direction(3);
        if (in.fail()) throw_zk(ZKInpFExc, 501);
        break;
      }
      case LOCAL: local_direction = 1; break;
      case GLOBAL: local_direction = 0; break;
      case REF_VN_IDS:
      // The tail node goes first here, while Serialize() and use_user_ref_vn() put the head first.
      case REF_V1_IDS: zk_geometry_read_ref_v1_ids(ref_tail_node, ref_head_node); break;
      case REF_VN_VECTOR:
      case REF_V1_VECTOR: zk_geometry_read_ref_v1_vector(ref_vector); break;
      case REF_VN_X_EQN:
      case REF_V1_X_EQN: zk_geometry_read_quotation(ref_x_eqn); break;
      case REF_VN_Y_EQN:
      case REF_V1_Y_EQN: zk_geometry_read_quotation(ref_y_eqn); break;
      case REF_VN_Z_EQN:
      case REF_V1_Z_EQN: zk_geometry_read_quotation(ref_z_eqn); break;
      case SPRING_FORCE_DISTRIB_SCHEME:
        if ((in >> force_distrib_scheme).fail()) throw_zk(ZKInpFExc, 501);
        break;
      default:
        // Tested after the last keyword, so the thickness may stand anywhere in the definition.
        if (is_equal(thickness, 0.0, kZeroAbs, kZeroRel))
          throw_zk(ZKInpFExc, 503, zkreal_to_zkstring(thickness, 0, 0).GetString());
        return;
    }
  }
}

double ZKSpringGeometry::get_thickness() const { return thickness; }

int ZKSpringGeometry::calculate_tmp_ref_vn_vector(ZKElement* element, ZKFEModel* model, AB_UM<double, double>& vector) {
  return zk_geometry_calculate_ref_vn(*this, element, model, vector);
}

double ZKSpringGeometry::reduction_factor(ZKElement* element, const RCV* weights) {
  // Without an element there is no data to take corrosion from, and the factor 1.0 leaves the
  // section unreduced.
  if (element == nullptr) return 1.0;
  return zk_corrosion_reduction_factor(&element->total_data_list().get(), weights);
}

ZKGeometry::UserRefVn ZKSpringGeometry::use_user_ref_vn(int& head_node, int& tail_node, AB_UM<double, double>*& vector,
                                                        CString*& x_eqn, CString*& y_eqn, CString*& z_eqn) {
  const ZKGeometryRefV1 vn{ref_head_node, ref_tail_node, ref_vector, ref_x_eqn, ref_y_eqn, ref_z_eqn};
  // The cast relies on answer() returning the same codes as UserRefVn; the pointers and node ids
  // come back through the reference arguments.
  return static_cast<UserRefVn>(vn.answer(head_node, tail_node, vector, x_eqn, y_eqn, z_eqn));
}

int ZKSpringGeometry::use_force_distrib_scheme() { return force_distrib_scheme; }
