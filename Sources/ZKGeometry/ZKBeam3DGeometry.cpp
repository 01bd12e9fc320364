// ZKBeam3DGeometry: the nonlinear 3D beam's section, axis and height detection, edge
// selections, items and archive.
#include "ZKFEModel/ZKBeam3DGeometry.h"

#include <iterator>

#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKGeometryRead.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Implements a beam geometry that adds axis and height orientation, two direction vectors and two
// edge node selections to the cells and bars of ZKBeamCellSection. In read(), orientation keywords
// become signed codes, shared keywords go to ZKBeamCellSectionReader, and its finish() normalises
// the section at the end. The item methods rely on own_item() to turn a flat item number into a
// field, because the two vectors make the list vary in length. Serialize() keeps one field order
// for storing and loading and supplies defaults for what older schemas did not hold.
ZK_IMPLEMENT_OBJECT(ZKBeam3DGeometry, ZKGeometry, 11)

namespace {

// These are positions in ZK_BEAM_3D_GEOMETRY_KEYWORDS, continuing after the shared keywords;
// inserting one means inserting its word at the same place in the table.
enum Own {
  DETECT_AXIS = ZKBeamCellSectionReader::FIRST_OWN, DETECT_HEIGHT, DETECT_AXIS_VECTOR, DETECT_HEIGHT_VECTOR,
  SET_AXIS_R, SET_AXIS_S, SET_AXIS_T, SET_AXIS_REVERSED_R, SET_AXIS_REVERSED_S, SET_AXIS_REVERSED_T,
  SET_HEIGHT_S, SET_HEIGHT_T, SET_HEIGHT_REVERSED_S, SET_HEIGHT_REVERSED_T, R_EDGE_NODES_SELECTION,
  R_EDGE_TOP_FRONT_NODES_SELECTION, R_EDGE_BOT_FRONT_NODES_SELECTION
};

// The own items after the section items, in order.
enum OwnItem { DAXIS = 1, REF_HEIGHT, REF_WIDTH, AVEC, DHEIG, HVEC, IPS_R, RXY, RXZ, TF_LIST, BF_LIST, NO_ITEM };
struct OwnSlot {
  OwnItem item = NO_ITEM;
  int k = 0;  // component of a vector item
};
// Walks the own items, subtracting each one's count until the number falls inside one. With six
// section items, a three-component axis vector and an empty height vector, item 12 starts as k =
// 5; the three single items before AVEC leave 2, so it is the second axis component. An empty
// vector has count 0 and is passed over, as k is at least 1.
OwnSlot own_item(const ZKBeam3DGeometry& g, int item) {
  int k = item - 1 - g.number_of_section_items();
  OwnSlot slot;
  if (k < 1) return slot;
  const int na = g.axis_vector.GetSize(), nh = g.height_vector.GetSize();
  // This order fixes the public item numbers. Another single item here also raises the constant in
  // number_of_items().
  const OwnItem order[] = {DAXIS, REF_HEIGHT, REF_WIDTH, AVEC, DHEIG, HVEC, IPS_R, RXY, RXZ, TF_LIST, BF_LIST};
  for (OwnItem o : order) {
    const int count = o == AVEC ? na : o == HVEC ? nh : 1;
    if (k <= count) {
      slot.item = o;
      slot.k = k;
      return slot;
    }
    k -= count;
  }
  return slot;
}

// Sets the vector to three components, which also makes three items appear for it in the item
// list. The single test after the loop covers the three reads, since a failed stream stays failed
// until it is cleared.
void read_three(AB_UM<double, double>& v) {
  v.SetSize(3, -1);
  ZKIStream& in = zkinp;
  for (int i = 1; i <= 3; ++i) in >> v(i);
  if (in.fail()) zk_geometry_input_error(501);
}

}  // namespace

ZKBeam3DGeometry::ZKBeam3DGeometry() = default;
ZKBeam3DGeometry::ZKBeam3DGeometry(const ZKBeam3DGeometry& src) : ZKGeometry(src), ZKBeamCellSection(src) {
  axis_detection = src.axis_detection;
  axis_vector = src.axis_vector;
  height_detection = src.height_detection;
  height_vector = src.height_vector;
  r_edge_top_front_selection = src.r_edge_top_front_selection;
  r_edge_bot_front_selection = src.r_edge_bot_front_selection;
  // The index is copied along with the selections it belongs to, whereas loading from an archive
  // resets it.
  edge_selection_index = src.edge_selection_index;
}
ZKBeam3DGeometry::~ZKBeam3DGeometry() = default;

ZKBeam3DGeometry& ZKBeam3DGeometry::operator=(const ZKBeam3DGeometry& src) {
  ZKGeometry::operator=(src);
  ZKBeamCellSection::operator=(src);
  axis_detection = src.axis_detection;
  axis_vector = src.axis_vector;
  height_detection = src.height_detection;
  height_vector = src.height_vector;
  r_edge_top_front_selection = src.r_edge_top_front_selection;
  r_edge_bot_front_selection = src.r_edge_bot_front_selection;
  edge_selection_index = src.edge_selection_index;
  return *this;
}

void ZKBeam3DGeometry::Serialize(CArchive& ar) {
  ZKGeometry::Serialize(ar);
  if (ar.IsStoring()) {
    // Loading reads the fields in this same order, so a new field must take the same place in both
    // branches and have a schema test when loading.
    ar << axis_detection << ref_height << ref_width << r_edge_top_front_selection << r_edge_bot_front_selection
       << height_detection << ips_in_r << reduce_tau_xy << reduce_tau_xz;
    serialize_arrays(ar, true);
    axis_vector.Serialize(ar);
    height_vector.Serialize(ar);
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> axis_detection;
  // Defaults are set before the schema tests, so an object loaded over earlier contents keeps none
  // of its old values. Schema 5, for example, brings the reference sizes but leaves both
  // selections empty and both tau flags 0.
  ref_height = ref_width = 0.0;
  r_edge_top_front_selection.Empty();
  r_edge_bot_front_selection.Empty();
  if (s >= 5) ar >> ref_height >> ref_width;
  if (s >= 8) ar >> r_edge_top_front_selection;
  if (s >= 9) ar >> r_edge_bot_front_selection;
  ar >> height_detection >> ips_in_r;
  reduce_tau_xy = reduce_tau_xz = 0;
  if (s >= 6) ar >> reduce_tau_xy >> reduce_tau_xz;
  if (s == 10) {
    // A record that only this schema had: read and dropped.
    SId<int, int, ZKNode> head, tail;
    AB_UM<double, double> vector;
    CString x, y, z;
    // These reads move the archive past the record; without them the section arrays would start at
    // the wrong position.
    head.Serialize(ar);
    tail.Serialize(ar);
    vector.Serialize(ar);
    ar >> x >> y >> z;
  }
  serialize_arrays(ar, s >= 7);
  axis_vector.Serialize(ar);
  height_vector.Serialize(ar);
  // The index is not archived. It returns to -1, the value read() also sets when a new selection
  // arrives.
  edge_selection_index = -1;
}

CString ZKBeam3DGeometry::item_label(int item) const {
  if (item == 1) return ZKGeometry::item_label(1);
  if (item >= 2 && item <= 1 + number_of_section_items()) return section_item_label(item - 1);
  const OwnSlot o = own_item(*this, item);
  switch (o.item) {
    case DAXIS: return "DAxis";
    case REF_HEIGHT: return "Ref. height";
    case REF_WIDTH: return "Ref. width";
    // Vector labels carry the component number, so the second axis component is numbered 2.
    case AVEC: return zk_geometry_numbered_label("Det.AVec%1i", o.k);
    case DHEIG: return "DHeig";
    case HVEC: return zk_geometry_numbered_label("Det.HVec%1i", o.k);
    case IPS_R: return "IPs_r";
    case RXY: return "RXY";
    case RXZ: return "RXZ";
    case TF_LIST: return "R_EDGE_TF_NODES_LIST";
    case BF_LIST: return "R_EDGE_BF_NODES_LIST";
    default: return "Unknown";
  }
}

int ZKBeam3DGeometry::item_type(int item) const {
  if (item == 1) return ZK_ITEM_STRING;
  if (item >= 2 && item <= 1 + number_of_section_items()) return section_item_type(item - 1);
  switch (own_item(*this, item).item) {
    case DAXIS:
    case DHEIG:
    case IPS_R:
    case RXY:
    case RXZ: return 3;
    case REF_HEIGHT:
    case REF_WIDTH:
    case AVEC:
    case HVEC: return 5;
    case TF_LIST:
    case BF_LIST: return 2;
    default: return 0;
  }
}

// The name has no case of its own: own_item() yields NO_ITEM for item 1, which ends in the
// default.
CString ZKBeam3DGeometry::item_units(int item) const {
  if (item >= 2 && item <= 1 + number_of_section_items()) return section_item_units(item - 1);
  switch (own_item(*this, item).item) {
    case REF_HEIGHT:
    case REF_WIDTH:
    case AVEC:
    case HVEC: return zk_geometry_length_unit();
    default: return "None";
  }
}

// Returns the address of the live field, or of one vector component, with constness removed;
// item_type() tells which type to cast to. Material ids go through scratch_int and last only until
// the next such call.
void* ZKBeam3DGeometry::item_ptr(int item) const {
  auto p = [](const auto& field) { return const_cast<void*>(static_cast<const void*>(&field)); };
  if (item == 1) return p(name);
  if (item >= 2 && item <= 1 + number_of_section_items()) return section_item_ptr(item - 1, scratch_int);
  const OwnSlot o = own_item(*this, item);
  switch (o.item) {
    case DAXIS: return p(axis_detection);
    case REF_HEIGHT: return p(ref_height);
    case REF_WIDTH: return p(ref_width);
    case AVEC: return p(axis_vector(o.k));
    case DHEIG: return p(height_detection);
    case HVEC: return p(height_vector(o.k));
    case IPS_R: return p(ips_in_r);
    case RXY: return p(reduce_tau_xy);
    case RXZ: return p(reduce_tau_xz);
    case TF_LIST: return p(r_edge_top_front_selection);
    case BF_LIST: return p(r_edge_bot_front_selection);
    default: return nullptr;
  }
}

int ZKBeam3DGeometry::number_of_items() const {
  // The 10 is the name plus the nine single own items; the vectors add their current sizes. Six
  // section items and one three-component vector give 19.
  return 10 + number_of_section_items() + axis_vector.GetSize() + height_vector.GetSize();
}

void ZKBeam3DGeometry::read() {
  const ZKGeometryReadSource source("Sources/ZKGeometry/ZKBeam3DGeometry_read");
  constexpr int n = static_cast<int>(std::size(ZK_BEAM_3D_GEOMETRY_KEYWORDS));
  ZKBeamCellSectionReader reader(*this, n, ZK_BEAM_3D_GEOMETRY_KEYWORDS);
  for (bool more = true; more;) {
    const int keyword = reader.next_keyword();
    switch (keyword) {
      case DETECT_AXIS: axis_detection = 1; break;
      case DETECT_HEIGHT: height_detection = 1; break;
      // Only the components are stored here; axis_detection keeps its value, so the vector alone
      // does not switch detection on.
      case DETECT_AXIS_VECTOR: read_three(axis_vector); break;
      case DETECT_HEIGHT_VECTOR: read_three(height_vector); break;
      // Positive 1 asks for detection, negative codes fix the axis: -1 for T, -2 for R, -3 for S,
      // and 3 lower when reversed, so reversed R is -5. The last keyword given wins.
      case SET_AXIS_R: axis_detection = -2; break;
      case SET_AXIS_S: axis_detection = -3; break;
      case SET_AXIS_T: axis_detection = -1; break;
      case SET_AXIS_REVERSED_R: axis_detection = -5; break;
      case SET_AXIS_REVERSED_S: axis_detection = -6; break;
      case SET_AXIS_REVERSED_T: axis_detection = -4; break;
      // Height codes follow the same pattern with two directions: -1 for T, -2 for S, and 2 lower
      // when reversed.
      case SET_HEIGHT_S: height_detection = -2; break;
      case SET_HEIGHT_T: height_detection = -1; break;
      case SET_HEIGHT_REVERSED_S: height_detection = -4; break;
      case SET_HEIGHT_REVERSED_T: height_detection = -3; break;
      // The plain edge keyword fills the top front selection, so it and the explicit top front
      // keyword replace each other.
      case R_EDGE_NODES_SELECTION:
      case R_EDGE_TOP_FRONT_NODES_SELECTION:
      case R_EDGE_BOT_FRONT_NODES_SELECTION: {
        CString& selection =
            keyword == R_EDGE_BOT_FRONT_NODES_SELECTION ? r_edge_bot_front_selection : r_edge_top_front_selection;
        selection.Empty();
        zk_geometry_read_quotation(selection);
        edge_selection_index = -1;
        // A selection also turns axis detection on, overriding a fixed axis set earlier in the
        // input; a SET_AXIS keyword after it overrides this in turn.
        axis_detection = 1;
        break;
      }
      default: more = keyword >= 0 && reader.shared(keyword); break;
    }
  }
  // Scaling needs the full extents of strips and bars, so it waits until the keyword loop has
  // ended.
  reader.finish(label(zk_current_fe_model()));
}
