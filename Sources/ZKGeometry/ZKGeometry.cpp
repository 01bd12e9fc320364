// ZKGeometry: the geometry base, its data items, label and archive form.
#include "ZKFEModel/ZKGeometry.h"

#include "ZKFEModel/ZKObjectLabel.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"

// Supplies what geometries have in common, an id and a name, with copying, archiving and item
// access for them. The remaining methods are neutral defaults, such as a thickness of 1, a
// reduction factor of 1 and no user direction, which hold for a geometry that does not define its
// own. A derived class calls the base copy and Serialize() before handling its own fields, as the
// external cable does.
ZK_IMPLEMENT_OBJECT(ZKGeometry, ZKData, 1)

namespace {
const char* const kNameLabel = "Name           ";
}  // namespace

ZKGeometry::ZKGeometry() = default;

// The id is copied too, so a copy carries the same id as its source until it is given another.
ZKGeometry::ZKGeometry(const ZKGeometry& src) : ZKData(src), id(src.id), name(src.name) {}

ZKGeometry::~ZKGeometry() = default;

ZKGeometry& ZKGeometry::operator=(const ZKGeometry& src) {
  ZKData::operator=(src);
  id = src.id;
  name = src.name;
  return *this;
}

void ZKGeometry::Serialize(CArchive& ar) {
  ZKData::Serialize(ar);
  if (ar.IsStoring()) {
    id.Serialize(ar);
    ar << name;
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  // Tested before the id and name are read, so a bad version stops the load with both unchanged.
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  id.Serialize(ar);
  ar >> name;
}

CString ZKGeometry::description() const { return "Geometry Data"; }
int ZKGeometry::type_of_items() const { return ZK_ITEMS_MIXED; }
// The test has no lower bound, so 0 and negative items give the name as well; the type, unit and
// pointer methods agree with it.
CString ZKGeometry::item_label(int item) const { return item <= 1 ? CString(kNameLabel) : CString("UNKNOWN"); }
int ZKGeometry::item_type(int item) const { return item <= 1 ? ZK_ITEM_STRING : 0; }
unsigned int ZKGeometry::data_format() const { return 1; }
CString ZKGeometry::item_units(int item) const { return item <= 1 ? CString("None") : CString("Unknown"); }
// Hands out the stored name itself, so a caller can change it even through a const geometry.
void* ZKGeometry::item_ptr(int item) const { return item <= 1 ? const_cast<CString*>(&name) : nullptr; }
int ZKGeometry::number_of_items() const { return 1; }

// Consumes no input.
void ZKGeometry::read() {}
void ZKGeometry::write() const {}

// Covers the id and name only; fields of a derived class are not touched here.
void ZKGeometry::delete_contents() {
  id.data_not_available();
  name.Empty();
}

double ZKGeometry::get_thickness() const { return 1.0; }
double ZKGeometry::get_extra_thickness() const { return 0.0; }
// Returns 0 without writing to the vector, which keeps whatever the caller put in it.
int ZKGeometry::calculate_tmp_ref_vn_vector(ZKElement*, ZKFEModel*, AB_UM<double, double>&) { return 0; }
double ZKGeometry::reduction_factor(ZKElement*, const RCV*) { return 1.0; }

namespace {
// Sets each output, so a caller that ignores the returned NONE finds zero nodes and null pointers
// instead of leftover values. The three queries below share it and differ only in the enum they
// return.
void no_user_direction(int& head_node, int& tail_node, AB_UM<double, double>*& vector, CString*& x_eqn,
                       CString*& y_eqn, CString*& z_eqn) {
  head_node = 0;
  tail_node = 0;
  vector = nullptr;
  x_eqn = y_eqn = z_eqn = nullptr;
}
}  // namespace

ZKGeometry::UserRefV1 ZKGeometry::use_user_ref_v1(int& head_node, int& tail_node, AB_UM<double, double>*& vector,
                                                  CString*& x_eqn, CString*& y_eqn, CString*& z_eqn) {
  no_user_direction(head_node, tail_node, vector, x_eqn, y_eqn, z_eqn);
  return USER_REF_V1_NONE;
}

ZKGeometry::UserRefVn ZKGeometry::use_user_ref_vn(int& head_node, int& tail_node, AB_UM<double, double>*& vector,
                                                  CString*& x_eqn, CString*& y_eqn, CString*& z_eqn) {
  no_user_direction(head_node, tail_node, vector, x_eqn, y_eqn, z_eqn);
  return USER_REF_VN_NONE;
}

ZKGeometry::UserDetectDepth ZKGeometry::use_user_detect_depth(int& head_node, int& tail_node,
                                                              AB_UM<double, double>*& vector, CString*& x_eqn,
                                                              CString*& y_eqn, CString*& z_eqn) {
  no_user_direction(head_node, tail_node, vector, x_eqn, y_eqn, z_eqn);
  return USER_DETECT_DEPTH_NONE;
}

int ZKGeometry::use_force_distrib_scheme() { return 1; }
void ZKGeometry::check(ZKFEModel*) {}

// ZKBeamGeometry::read() puts this text in its direction error to show which geometry failed.
CString ZKGeometry::label(ZKFEModel* model) const {
  return zk_id_and_name_label<ZKGeometry>(model, 316, static_cast<int>(id), name);
}
