// ZK2DGeometry: the plane geometry's input, items, corrosion factor and archive form.
#include "ZKFEModel/ZK2DGeometry.h"

#include <iterator>
#include <ostream>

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

// Keeps the thicknesses, the diameter and the V1 reference direction of a plane geometry, and
// connects them to keyword input, numbered items and the archive. read fills the members from the
// input stream, the item methods expose the same members by number, and Serialize stores them in
// the newest layout while still loading older ones. The direction is held as two node ids, a
// vector and three equation texts, which use_user_ref_v1 hands out together. A new member has to
// be added to the copy constructor, the assignment and Serialize alike.
ZK_IMPLEMENT_OBJECT(ZK2DGeometry, ZKGeometry, 6)

namespace {

constexpr double kDefaultDiameterMetres = 0.02;
constexpr double kZeroThicknessAbs = 2.2250738585072014e-303;
constexpr double kZeroThicknessRel = 2.220446049250313e-13;

// Numbers start at 1 and index the two tables below as item - 1, so all three must keep the same
// order and length. The three vector components must stay adjacent, because item_ptr computes the
// component from the distance to REF_V1_X.
enum Item { NAME = 1, THICKNESS, DIAMETER, RHEAD, RTAIL, REF_V1_X, REF_V1_Y, REF_V1_Z, X_EQN, Y_EQN, Z_EQN, EXTRA };
const char* const kItemLabels[] = {"Name           ", "Thickness",    "Diameter",     "RHead",
                                   "RTail",           "REF_V1_X",     "REF_V1_Y",     "REF_V1_Z",
                                   "Ref V1_x Eqn",    "Ref V1_y Eqn", "Ref V1_z Eqn", "ExtraThick"};
// The codes follow what item_ptr points at: 2 for a CString, 3 for an integer node id, 5 for a
// double.
const int kItemTypes[] = {2, 5, 5, 3, 3, 5, 5, 5, 2, 2, 2, 5};
constexpr int kNumberOfItems = 12;

// The default is converted into the model's length units, so a current model must exist before a
// geometry is default-constructed. Copying does not come through here.
double default_diameter() {
  ZKFEModel* model = zk_current_fe_model();
  return model->convert_length_from_units(kDefaultDiameterMetres, 0, 0);
}

}  // namespace

ZK2DGeometry::ZK2DGeometry() : diameter(default_diameter()) {}

ZK2DGeometry::ZK2DGeometry(const ZK2DGeometry& src)
    : ZKGeometry(src), thickness(src.thickness), extra_thickness(src.extra_thickness),
      ref_head_node(src.ref_head_node), ref_tail_node(src.ref_tail_node), ref_vector(src.ref_vector),
      ref_x_eqn(src.ref_x_eqn), ref_y_eqn(src.ref_y_eqn), ref_z_eqn(src.ref_z_eqn), diameter(src.diameter) {}

ZK2DGeometry::~ZK2DGeometry() = default;

ZK2DGeometry& ZK2DGeometry::operator=(const ZK2DGeometry& src) {
  ZKGeometry::operator=(src);
  thickness = src.thickness;
  extra_thickness = src.extra_thickness;
  ref_head_node = src.ref_head_node;
  ref_tail_node = src.ref_tail_node;
  ref_vector = src.ref_vector;
  ref_x_eqn = src.ref_x_eqn;
  ref_y_eqn = src.ref_y_eqn;
  ref_z_eqn = src.ref_z_eqn;
  diameter = src.diameter;
  return *this;
}

// Loading must follow the storing order exactly. Schema 1 holds only the thickness, 2 adds the
// node ids, 3 the vector, 4 the diameter, 5 the extra thickness and 6 the equations. The later
// scalars sit before the node ids, so schema 4 reads thickness, diameter, ids, vector. Below
// schema 4 the diameter keeps the value the object already had.
void ZK2DGeometry::Serialize(CArchive& ar) {
  ZKGeometry::Serialize(ar);
  if (ar.IsStoring()) {
    ar << thickness << extra_thickness << diameter;
    ref_head_node.Serialize(ar);
    ref_tail_node.Serialize(ar);
    ref_vector.Serialize(ar);
    ar << ref_x_eqn << ref_y_eqn << ref_z_eqn;
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> thickness;
  extra_thickness = 0.0;
  if (s == 1) {
    ref_head_node.attach_id(0);
    ref_tail_node.attach_id(0);
  } else {
    if (s >= 5) ar >> extra_thickness;
    if (s >= 4) ar >> diameter;
    ref_head_node.Serialize(ar);
    ref_tail_node.Serialize(ar);
    if (s >= 3) ref_vector.Serialize(ar);
  }
  if (s >= 6) {
    ar >> ref_x_eqn >> ref_y_eqn >> ref_z_eqn;
  } else {
    ref_x_eqn.Empty();
    ref_y_eqn.Empty();
    ref_z_eqn.Empty();
  }
}

CString ZK2DGeometry::item_label(int item) const {
  return item >= 1 && item <= kNumberOfItems ? CString(kItemLabels[item - 1]) : CString("Unknown");
}

int ZK2DGeometry::item_type(int item) const { return item >= 1 && item <= kNumberOfItems ? kItemTypes[item - 1] : 0; }

// The name and the node ids carry no unit; the equation texts report the length unit like the
// numeric items.
CString ZK2DGeometry::item_units(int item) const {
  if (item < 1 || item > kNumberOfItems || item == NAME || item == RHEAD || item == RTAIL) return "None";
  return zk_geometry_length_unit();
}

// Returns pointers into the object although the method is const, so writing through one changes
// the geometry. Both node ids go through the same scratch_int, so use one result before asking for
// the other.
void* ZK2DGeometry::item_ptr(int item) const {
  switch (item) {
    case NAME: return const_cast<CString*>(&name);
    case THICKNESS: return const_cast<double*>(&thickness);
    case DIAMETER: return const_cast<double*>(&diameter);
    case RHEAD: return ZKGeometryRefV1::ref_id_item(ref_head_node, scratch_int);
    case RTAIL: return ZKGeometryRefV1::ref_id_item(ref_tail_node, scratch_int);
    // Maps the item to a component counted from 1: REF_V1_Y is 7 - 6 + 1 = 2.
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

int ZK2DGeometry::number_of_items() const { return kNumberOfItems; }

// The case numbers are positions in ZK_2D_GEOMETRY_KEYWORDS and must change with it; the first two
// entries both set the thickness. Keywords may come in any order, and a repeated scalar overwrites
// the earlier value.
void ZK2DGeometry::read() {
  constexpr int n = static_cast<int>(std::size(ZK_2D_GEOMETRY_KEYWORDS));
  for (;;) {
    switch (zkinp.read_keyword(n, ZK_2D_GEOMETRY_KEYWORDS)) {
      case 0:
      case 1: thickness = zk_geometry_read_real(); break;
      // The input gives the tail node before the head node, the reverse of the order used
      // elsewhere here.
      case 2: zk_geometry_read_ref_v1_ids(ref_tail_node, ref_head_node); break;
      case 3: zk_geometry_read_ref_v1_vector(ref_vector); break;
      case 4: zk_geometry_read_quotation(ref_x_eqn); break;
      case 5: zk_geometry_read_quotation(ref_y_eqn); break;
      case 6: zk_geometry_read_quotation(ref_z_eqn); break;
      case 7: diameter = zk_geometry_read_real(); break;
      case 8: extra_thickness = zk_geometry_read_real(); break;
      default:
        // Checked only once the keywords have ended, since the thickness may be given last.
        if (is_equal(thickness, 0.0, kZeroThicknessAbs, kZeroThicknessRel))
          throw_zk(ZKInpFExc, 503, zkreal_to_zkstring(thickness, 0, 0).GetString());
        return;
    }
  }
}

void ZK2DGeometry::write() const { *ZKZeltoStreams::zkout_ptr() << " THICKNESS " << thickness; }

double ZK2DGeometry::get_thickness() const { return thickness; }
double ZK2DGeometry::get_extra_thickness() const { return extra_thickness; }

// Without an element there is no corrosion data to look up, and 1.0 means no reduction.
double ZK2DGeometry::reduction_factor(ZKElement* element, const RCV* weights) {
  // The element loads keep their per-element data among the element's named objects.
  if (element == nullptr) return 1.0;
  return zk_corrosion_reduction_factor(&element->total_data_list().get(), weights);
}

ZKGeometry::UserRefV1 ZK2DGeometry::use_user_ref_v1(int& head_node, int& tail_node, AB_UM<double, double>*& vector,
                                                    CString*& x_eqn, CString*& y_eqn, CString*& z_eqn) {
  const ZKGeometryRefV1 v1{ref_head_node, ref_tail_node, ref_vector, ref_x_eqn, ref_y_eqn, ref_z_eqn};
  return v1.answer(head_node, tail_node, vector, x_eqn, y_eqn, z_eqn);
}
