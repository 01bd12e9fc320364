// Nearest-point smoothing: the values of the integration point nearest to an element
// node (or to a given point) are taken over unchanged.
#include <cstdint>

#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKDataAttrLocation.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Smooths results by copying, without interpolation: for each target point nearest_point walks the
// element's integration points, and the values of the closest one are taken over. Two attributes
// are walked side by side, the registered coordinates and the source data, both addressed by
// group, element and point. The attributes are stateful: set_location decides what item_ptr
// returns, so after the search locate must move them to the wanted place before anything is read
// or written. The targets are either the element's nodes or points supplied by the caller.
constexpr double kFarAway = 1e20;
// A location walk that never ends is an attribute fault; stop well past any element.
constexpr int kMaxPoints = 1 << 20;

ZKFEModel* current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model;
}

// The register number of the coordinate attribute found last: a search hint only.
thread_local int ip_coords_hint = -1;

// Returns null when the location type or the attribute is not registered. The number found is
// remembered per thread, so threads do not disturb each other's hint.
ZKDataAttr* ip_coords_attr(ZKFEModel* model) {
  const int loc_type = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, "ELEMENT_IPS", 0);
  if (loc_type < 1) return nullptr;
  const int id =
      model->output_register.find_data_attr("IP_COORDINATES", static_cast<unsigned int>(loc_type), ip_coords_hint);
  if (id < 1) return nullptr;
  ip_coords_hint = id;
  return model->output_register.data_attr(id);
}

ZKDataAttr* require_ip_coords(ZKFEModel* model) {
  ZKDataAttr* coords = ip_coords_attr(model);
  if (coords == nullptr) throw_zk(ZKException, 303, "ip_coords_ptr!=NULL");
  return coords;
}

// Integers are widened to double. For a null pointer or any other item type the result is 0.0 with
// found set to false.
double real_item(const ZKDataAttr& attr, int item, bool& found) {
  const void* p = attr.item_ptr(item);
  found = p != nullptr;
  if (p == nullptr) return 0.0;
  switch (attr.item_type(item)) {
    case ZK_ITEM_REAL: return *static_cast<const double*>(p);
    case ZK_ITEM_INT_3: return *static_cast<const int32_t*>(p);
    default: found = false; return 0.0;
  }
}

// The point of the element nearest to x (d coordinates), 0 when no point holds data in
// both attributes. Ties keep the earlier point.
int nearest_point(ZKDataAttr& coords, ZKDataAttr& source, int group, int element, const double* x, int d) {
  // The key is (group, element, point), all counted from 1.
  AB_UM<int, int> ids;
  ids.SetSize(3, -1);
  ids(1) = group;
  ids(2) = element;
  // best is compared with squared distances, so a point must be nearer than 1e10 to be chosen.
  double best = kFarAway;
  int nearest = 0;
  for (int ip = 1; ip <= kMaxPoints; ++ip) {
    ids(3) = ip;
    // depth is passed by reference and changed by the calls, so it is reset before the second one.
    unsigned int depth = 0;
    const unsigned int at_coords = coords.set_location(ids, depth);
    depth = 0;
    const unsigned int at_source = source.set_location(ids, depth);
    // A location unknown to either attribute ends the walk, while a known point without data is
    // passed over by the next line.
    if (at_coords == ZK_NO_LOCATION || at_source == ZK_NO_LOCATION) break;
    if (at_coords != ZK_DATA_FOUND || at_source != ZK_DATA_FOUND) continue;
    double r2 = 0.0;
    for (int j = 1; j <= d; ++j) {
      bool found = false;
      // found is not looked at here: a coordinate item that is missing counts as 0.0.
      const double c = real_item(coords, j, found);
      r2 += (c - x[j - 1]) * (c - x[j - 1]);
    }
    if (r2 < best) {
      best = r2;
      nearest = ip;
    }
  }
  // Both attributes are now at the last location tried, not at the nearest point.
  return nearest;
}

// Puts the source back to point ip of the element so that its items describe it.
void locate(ZKDataAttr& attr, int group, int element, int component) {
  AB_UM<int, int> ids;
  ids.SetSize(3, -1);
  ids(1) = group;
  ids(2) = element;
  ids(3) = component;
  unsigned int depth = 0;
  attr.set_location(ids, depth);
}

// Copies the source's items into the destination: real to real, integer to integer,
// integer to real; other pairs and missing items are skipped.
void copy_items(const ZKDataAttr& source, ZKDataAttr& destination) {
  // The items are written straight into the memory of the destination's current location, so both
  // attributes must have been located first.
  const int n = source.number_of_items();
  for (int item = 1; item <= n; ++item) {
    const void* from = source.item_ptr(item);
    void* to = destination.item_ptr(item);
    if (from == nullptr || to == nullptr) continue;
    const int from_type = source.item_type(item);
    const int to_type = destination.item_type(item);
    if (from_type == ZK_ITEM_REAL && to_type == ZK_ITEM_REAL)
      *static_cast<double*>(to) = *static_cast<const double*>(from);
    else if (from_type == ZK_ITEM_INT_3 && to_type == ZK_ITEM_INT_3)
      *static_cast<int32_t*>(to) = *static_cast<const int32_t*>(from);
    else if (from_type == ZK_ITEM_INT_3 && to_type == ZK_ITEM_REAL)
      *static_cast<double*>(to) = *static_cast<const int32_t*>(from);
  }
}

// The pointer refers into the model's own arrays and must not be deleted; null means that the
// group or element number is out of range.
ZKElement* element_of(ZKFEModel* model, int group, int element) {
  if (group < 1 || group > model->element_groups.GetSize()) return nullptr;
  ZKElementGroup& g = model->element_groups(group);
  return element >= 1 && element <= g.elements.GetSize() ? &g.elements(element) : nullptr;
}

}  // namespace

void ZKElementType::calculate_element_smooth_nearest_ip(int group, int element, ZKDataAttr* ip_data,
                                                        ZKDataAttr* node_data) {
  if (ip_data == nullptr || node_data == nullptr) throw_zk(ZKException, 303, "ip_data!=NULL && node_data!=NULL");
  ZKFEModel* model = current_model();
  ZKElement* e = element_of(model, group, element);
  // An element that does not exist is passed over silently, before the coordinate attribute is
  // required.
  if (e == nullptr) return;
  ZKDataAttr& coords = *require_ip_coords(model);
  // In models that are not 3D the distance uses the first two coordinates.
  const int d = model->dimension == 3 ? 3 : 2;
  for (int i = 1; i <= e->incidences.GetSize(); ++i) {
    const int node = static_cast<int>(e->incidences(i));
    if (node < 1 || node > model->nodes.GetSize()) continue;
    const RCV& xn = model->nodes(node).coords;
    double x[3] = {0.0, 0.0, 0.0};
    for (int j = 1; j <= d && j <= xn.size(); ++j) x[j - 1] = xn(j);
    const int ip = nearest_point(coords, *ip_data, group, element, x, d);
    // Without a usable point the node keeps the values it had.
    if (ip == 0) continue;
    locate(*ip_data, group, element, ip);
    // The destination is addressed by the node's position i in the element, not by its global
    // number: for incidences 7, 9, 12 the values of node 9 go to position 2.
    locate(*node_data, group, element, i);
    copy_items(*ip_data, *node_data);
  }
}

// Fills values with one vector per given point, in the same order. The distance uses three
// coordinates, and a point with fewer is completed with 0.
void ZKElementType::calculate_box_3D_element_smooth_nodes_nearest_ip(int group, int element, ZKDataAttr* ip_data,
                                                                     AO_RM<RCV, RCV&>& points,
                                                                     AO_RM<RCV, RCV&>& values) {
  if (ip_data == nullptr) throw_zk(ZKException, 303, "ip_data!=NULL");
  ZKFEModel* model = current_model();
  ZKDataAttr& coords = *require_ip_coords(model);
  const int n = points.GetSize();
  values.SetSize(n, -1);
  for (int k = 1; k <= n; ++k) {
    const RCV& p = points(k);
    double x[3] = {0.0, 0.0, 0.0};
    for (int j = 1; j <= 3 && j <= p.size(); ++j) x[j - 1] = p(j);
    const int ip = nearest_point(coords, *ip_data, group, element, x, 3);
    RCV& v = values(k);
    if (ip == 0) {
      // With no integration point found, the vector is zeroed and keeps its present length.
      v.zero();
      continue;
    }
    locate(*ip_data, group, element, ip);
    const int items = ip_data->number_of_items();
    v.resize(items);
    for (int item = 1; item <= items; ++item) {
      bool found = false;
      // An item that is neither real nor integer is stored as 0.0, so item numbers and vector
      // positions stay equal.
      v(item) = real_item(*ip_data, item, found);
    }
  }
}
