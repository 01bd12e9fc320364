// ZKLayeredShellGeometry: the layered section's fields, layer positions, depth
// direction, corrosion of reinforcement layers, items and archive form.
#include "ZKFEModel/ZKLayeredShellGeometry.h"

#include <algorithm>
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKGeometryCorrosion.h"
#include "ZKGeometryRead.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

// Keeps a shell section as layers across a depth running from -1 to 1: solid layers are stacked
// from -1 by their thicknesses, reinforcement layers carry a position of their own. The fields are
// copied, archived by version and offered as numbered items, where one function maps an item
// number to a field group and the label, type, unit and pointer queries follow it. Layer positions
// and the depth direction are computed on request, the latter from selected top nodes, a node
// pair, a vector or expressions. The arrays describing one kind of layer share an index and must
// keep equal lengths.
ZK_IMPLEMENT_OBJECT(ZKLayeredShellGeometry, ZKGeometry, 16)

namespace {

constexpr double kDefaultDiameterMetres = 0.02;

// Needed for archives below version 11, which hold no diameters. It takes the unit from the
// current model, so loading such an archive depends on one.
double default_diameter() {
  ZKFEModel* model = zk_current_fe_model();
  return model->convert_length_from_units(kDefaultDiameterMetres, 0, 0);
}

// The items in order: groups of a count each (the arrays), then single items.
enum Group {
  // The order is shared with counts in slot_of, kSingleLabels and kTypes; a group added or moved
  // here must be added or moved in all of them. GROUPS is the number of groups and also the mark
  // for an item that does not exist.
  NAME, SLD, SLD_THICK, RFC, RFC_THICK, RFC_POS, RFC_DIAM, RFO, TOP_LIST, REV_D, D_DET, D_VECT, DHEAD, DTAIL, RHEAD,
  RTAIL, REF_THICK, RXY, RXZYZ, INTERFACE, REF_V1, REF_V1_EQN, THICK_EQN, DDEPTH_EQN, GROUPS
};
struct Slot {
  Group group = GROUPS;
  int k = 0;  // 1-based within the group
};
// Walks the groups and takes each count off the item number until the rest fits. With two solid
// layers item 4 becomes 3 after the name and 1 after the two materials, so it is the first solid
// thickness. Empty groups have count 0 and are passed over; numbers below 1 or past the end return
// the default slot.
Slot slot_of(const ZKLayeredShellGeometry& g, int item) {
  const int counts[GROUPS] = {1,
                              g.solid_materials.GetSize(),
                              g.solid_thicknesses.GetSize(),
                              g.rfc_materials.GetSize(),
                              g.rfc_thicknesses.GetSize(),
                              g.rfc_positions.GetSize(),
                              g.rfc_diameters.GetSize(),
                              g.rfc_options.GetSize(),
                              1, 1, 1,
                              g.depth_vector.GetSize(),
                              1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 1, 3};
  Slot slot;
  int left = item;
  if (left < 1) return slot;
  for (int i = 0; i < GROUPS; ++i) {
    if (left <= counts[i]) {
      slot.group = static_cast<Group>(i);
      slot.k = left;
      return slot;
    }
    left -= counts[i];
  }
  return slot;
}

const char* const kSingleLabels[GROUPS] = {
    "Name           ", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "TopNodesList", "Rev_D", "D_Det",
    nullptr,           "DHead", "DTail", "RHead", "RTail", "Ref. Thick", "RXY", "RXZYZ",
    "Interface nodes list with 6 dofs", nullptr, nullptr, "Thick. equation", nullptr};
const int kTypes[GROUPS] = {2, 3, 5, 3, 5, 5, 5, 3, 2, 3, 3, 5, 3, 3, 3, 3, 5, 3, 3, 2, 5, 2, 2, 2};

}  // namespace

ZKLayeredShellGeometry::ZKLayeredShellGeometry() = default;

ZKLayeredShellGeometry::ZKLayeredShellGeometry(const ZKLayeredShellGeometry& src) : ZKGeometry(src) { *this = src; }

ZKLayeredShellGeometry::~ZKLayeredShellGeometry() = default;

// The copy constructor relies on this list as well, so a new field has to be added here to be
// copied at all. scratch_int is not in it, as it only holds the last id lent out by item_ptr.
ZKLayeredShellGeometry& ZKLayeredShellGeometry::operator=(const ZKLayeredShellGeometry& src) {
  if (this == &src) return *this;
  ZKGeometry::operator=(src);
  solid_materials = src.solid_materials;
  solid_thicknesses = src.solid_thicknesses;
  rfc_materials = src.rfc_materials;
  rfc_thicknesses = src.rfc_thicknesses;
  rfc_positions = src.rfc_positions;
  rfc_diameters = src.rfc_diameters;
  reverse_depth = src.reverse_depth;
  depth_detection = src.depth_detection;
  top_nodes_selection = src.top_nodes_selection;
  top_nodes_sorted_step = src.top_nodes_sorted_step;
  depth_head_node = src.depth_head_node;
  depth_tail_node = src.depth_tail_node;
  depth_vector = src.depth_vector;
  depth_x_eqn = src.depth_x_eqn;
  depth_y_eqn = src.depth_y_eqn;
  depth_z_eqn = src.depth_z_eqn;
  ref_head_node = src.ref_head_node;
  ref_tail_node = src.ref_tail_node;
  ref_vector = src.ref_vector;
  ref_x_eqn = src.ref_x_eqn;
  ref_y_eqn = src.ref_y_eqn;
  ref_z_eqn = src.ref_z_eqn;
  thickness_eqn = src.thickness_eqn;
  ref_thickness = src.ref_thickness;
  interface_nodes = src.interface_nodes;
  reduce_tau_xy = src.reduce_tau_xy;
  reduce_tau_xz_yz = src.reduce_tau_xz_yz;
  rfc_options = src.rfc_options;
  return *this;
}

// Storing writes one fixed order, the newest layout; loading reads the same order but skips what
// the archive's version did not yet have. A new field needs a higher version and a test at the
// same place in both halves, or the fields after it are read from the wrong bytes.
void ZKLayeredShellGeometry::Serialize(CArchive& ar) {
  ZKGeometry::Serialize(ar);
  if (ar.IsStoring()) {
    ar << reverse_depth << depth_detection;
    depth_vector.Serialize(ar);
    ref_head_node.Serialize(ar);
    ref_tail_node.Serialize(ar);
    ar << ref_thickness << interface_nodes << reduce_tau_xy << reduce_tau_xz_yz << thickness_eqn;
    solid_materials.Serialize(ar);
    solid_thicknesses.Serialize(ar);
    rfc_materials.Serialize(ar);
    rfc_thicknesses.Serialize(ar);
    rfc_positions.Serialize(ar);
    rfc_diameters.Serialize(ar);
    ref_vector.Serialize(ar);
    rfc_options.Serialize(ar);
    ar << ref_x_eqn << ref_y_eqn << ref_z_eqn;
    depth_head_node.Serialize(ar);
    depth_tail_node.Serialize(ar);
    ar << depth_x_eqn << depth_y_eqn << depth_z_eqn << top_nodes_selection;
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  reverse_depth = 0;
  if (s >= 16) ar >> reverse_depth;
  if (s >= 3) {
    ar >> depth_detection;
    depth_vector.Serialize(ar);
  } else {
    depth_detection = 0;
  }
  if (s >= 4) {
    ref_head_node.Serialize(ar);
    ref_tail_node.Serialize(ar);
  } else if (s == 3) {
    ref_head_node.attach_id(0);
    ref_tail_node.attach_id(0);
  }
  if (s >= 5) {
    ar >> ref_thickness >> interface_nodes;
  } else if (s >= 3) {
    ref_thickness = 0.0;
    interface_nodes.Empty();
  }
  reduce_tau_xy = reduce_tau_xz_yz = 0;
  thickness_eqn.Empty();
  if (s >= 9) ar >> reduce_tau_xy >> reduce_tau_xz_yz;
  if (s >= 10) ar >> thickness_eqn;
  solid_materials.Serialize(ar);
  solid_thicknesses.Serialize(ar);
  rfc_materials.Serialize(ar);
  rfc_thicknesses.Serialize(ar);
  rfc_positions.Serialize(ar);
  if (s >= 11) {
    rfc_diameters.Serialize(ar);
  } else {
    // The size comes from rfc_materials, so that array must have been read already.
    rfc_diameters.SetSize(rfc_materials.GetSize(), -1);
    const double d = default_diameter();
    for (int j = 1; j <= rfc_diameters.GetSize(); ++j) rfc_diameters(j) = d;
  }
  if (s >= 7) ref_vector.Serialize(ar);
  if (s >= 12) {
    rfc_options.Serialize(ar);
  } else {
    rfc_options.SetSize(rfc_diameters.GetSize(), -1);
    for (int j = 1; j <= rfc_options.GetSize(); ++j) rfc_options(j) = 0;
  }
  ref_x_eqn.Empty();
  ref_y_eqn.Empty();
  ref_z_eqn.Empty();
  if (s >= 13) ar >> ref_x_eqn >> ref_y_eqn >> ref_z_eqn;
  depth_x_eqn.Empty();
  depth_y_eqn.Empty();
  depth_z_eqn.Empty();
  if (s >= 14) {
    depth_head_node.Serialize(ar);
    depth_tail_node.Serialize(ar);
    ar >> depth_x_eqn >> depth_y_eqn >> depth_z_eqn;
  } else {
    depth_head_node.attach_id(0);
    depth_tail_node.attach_id(0);
  }
  top_nodes_selection.Empty();
  if (s >= 15) ar >> top_nodes_selection;
  // Not archived. With -1 the selection counts as unsorted, and get_detect_depth_vector sorts it
  // before searching.
  top_nodes_sorted_step = -1;
  // A damaged record must not leave layer arrays of different lengths behind.
  const int L = rfc_materials.GetSize();
  // One index j runs through all five reinforcement arrays and one i through the two solid ones,
  // so unequal lengths would mean access past an end.
  if (solid_materials.GetSize() != solid_thicknesses.GetSize() || rfc_thicknesses.GetSize() != L ||
      rfc_positions.GetSize() != L || rfc_diameters.GetSize() != L || rfc_options.GetSize() != L)
    throw_zk(ZKException, 303, "equal lengths of the layer arrays");
}

// Group numbers k start at 1, hence k - 1 for the text tables; slot_of keeps k within 3 there. The
// first solid material is labelled "Sld 1", padded to two places.
CString ZKLayeredShellGeometry::item_label(int item) const {
  const Slot s = slot_of(*this, item);
  static const char* const v1[3] = {"REF_V1_X", "REF_V1_Y", "REF_V1_Z"};
  static const char* const v1_eqn[3] = {"Ref V1_x Eqn", "Ref V1_y Eqn", "Ref V1_z Eqn"};
  static const char* const depth_eqn[3] = {"DDepth_x Eqn", "DDepth_y Eqn", "DDepth_z Eqn"};
  switch (s.group) {
    case SLD: return zk_geometry_numbered_label("Sld%2i", s.k);
    case SLD_THICK: return zk_geometry_numbered_label("SldThick%2i", s.k);
    case RFC: return zk_geometry_numbered_label("Rfc%2i", s.k);
    case RFC_THICK: return zk_geometry_numbered_label("RfcThick%2i", s.k);
    case RFC_POS: return zk_geometry_numbered_label("RfcPos%2i", s.k);
    case RFC_DIAM: return zk_geometry_numbered_label("RfcDiam%2i", s.k);
    case RFO: return zk_geometry_numbered_label("RfO%2i", s.k);
    case D_VECT: return zk_geometry_numbered_label("D_Vect%i", s.k);
    case REF_V1: return v1[s.k - 1];
    case REF_V1_EQN: return v1_eqn[s.k - 1];
    case DDEPTH_EQN: return depth_eqn[s.k - 1];
    case GROUPS: return "Unknown";
    default: return kSingleLabels[s.group];
  }
}

int ZKLayeredShellGeometry::item_type(int item) const {
  const Slot s = slot_of(*this, item);
  return s.group == GROUPS ? 0 : kTypes[s.group];
}

CString ZKLayeredShellGeometry::item_units(int item) const {
  switch (slot_of(*this, item).group) {
    case SLD_THICK:
    case RFC_THICK:
    case RFC_POS:
    case RFC_DIAM:
    case D_VECT:
    case REF_THICK:
    case REF_V1:
    case REF_V1_EQN:
    case THICK_EQN:
    case DDEPTH_EQN: return zk_geometry_length_unit();
    default: return "None";
  }
}

void* ZKLayeredShellGeometry::item_ptr(int item) const {
  const Slot s = slot_of(*this, item);
  auto p = [](const auto& field) { return const_cast<void*>(static_cast<const void*>(&field)); };
  // Ids are handed out as input ids through the one scratch_int, so such a pointer is good only
  // until the next id item is asked for.
  auto id = [&](const auto& smart_id) {
    scratch_int = smart_id.get_ref_id();
    return static_cast<void*>(&scratch_int);
  };
  const CString* v1_eqn[3] = {&ref_x_eqn, &ref_y_eqn, &ref_z_eqn};
  const CString* depth_eqn[3] = {&depth_x_eqn, &depth_y_eqn, &depth_z_eqn};
  switch (s.group) {
    case NAME: return p(name);
    case SLD: return id(solid_materials(s.k));
    case SLD_THICK: return p(solid_thicknesses(s.k));
    case RFC: return id(rfc_materials(s.k));
    case RFC_THICK: return p(rfc_thicknesses(s.k));
    case RFC_POS: return p(rfc_positions(s.k));
    case RFC_DIAM: return p(rfc_diameters(s.k));
    case RFO: return p(rfc_options(s.k));
    case TOP_LIST: return p(top_nodes_selection);
    case REV_D: return p(reverse_depth);
    case D_DET: return p(depth_detection);
    case D_VECT: return p(depth_vector(s.k));
    case DHEAD: return id(depth_head_node);
    case DTAIL: return id(depth_tail_node);
    case RHEAD: return id(ref_head_node);
    case RTAIL: return id(ref_tail_node);
    case REF_THICK: return p(ref_thickness);
    case RXY: return p(reduce_tau_xy);
    case RXZYZ: return p(reduce_tau_xz_yz);
    case INTERFACE: return p(interface_nodes);
    // This group counts three items even when the vector is shorter, so the lookup has to test the
    // size and may return null.
    case REF_V1: return ZKGeometryRefV1::vector_item(ref_vector, s.k);
    case REF_V1_EQN: return p(*v1_eqn[s.k - 1]);
    case THICK_EQN: return p(thickness_eqn);
    case DDEPTH_EQN: return p(*depth_eqn[s.k - 1]);
    default: return nullptr;
  }
}

int ZKLayeredShellGeometry::number_of_items() const {
  // 22 is the sum of the fixed counts in slot_of and must change with them. Two solid layers, one
  // reinforcement layer and no depth vector give 22 + 4 + 5 = 31 items.
  return 22 + solid_materials.GetSize() + solid_thicknesses.GetSize() + rfc_materials.GetSize() +
         rfc_thicknesses.GetSize() + rfc_positions.GetSize() + rfc_diameters.GetSize() + rfc_options.GetSize() +
         depth_vector.GetSize();
}

ZKGeometry::UserRefV1 ZKLayeredShellGeometry::use_user_ref_v1(int& head_node, int& tail_node,
                                                              AB_UM<double, double>*& vector, CString*& x_eqn,
                                                              CString*& y_eqn, CString*& z_eqn) {
  const ZKGeometryRefV1 v1{ref_head_node, ref_tail_node, ref_vector, ref_x_eqn, ref_y_eqn, ref_z_eqn};
  return v1.answer(head_node, tail_node, vector, x_eqn, y_eqn, z_eqn);
}

ZKGeometry::UserDetectDepth ZKLayeredShellGeometry::use_user_detect_depth(int& head_node, int& tail_node,
                                                                          AB_UM<double, double>*& vector,
                                                                          CString*& x_eqn, CString*& y_eqn,
                                                                          CString*& z_eqn) {
  const ZKGeometryRefV1 depth{depth_head_node, depth_tail_node, depth_vector, depth_x_eqn, depth_y_eqn, depth_z_eqn};
  // The cast holds only while both enums give nodes, vector, expressions and none the same values.
  // The top node selection plays no part here; get_detect_depth_vector looks at it.
  return static_cast<UserDetectDepth>(depth.answer(head_node, tail_node, vector, x_eqn, y_eqn, z_eqn));
}

// Layers are numbered solid first, then reinforcement: with two solid layers k = 3 is the first
// reinforcement layer. A solid position is the layer's middle, so thicknesses 0.5 and 1.5 put
// layer 2 at 0.75 - 1 + 0.5 = 0.25.
void ZKLayeredShellGeometry::get_layer_thick_and_pos(double x, int k, double& pos, double& thick) const {
  const int ns = number_of_solid_layers();
  if (k >= 1 && k <= ns) {
    thick = solid_thicknesses(k);
    double below = 0.0;
    for (int i = 1; i < k; ++i) below += solid_thicknesses(i);
    pos = thick / 2.0 - 1.0 + below;
    return;
  }
  const int j = k - ns;
  if (j < 1 || j > number_of_rfc_layers()) {
    pos = thick = 0.0;  // no such layer
    return;
  }
  pos = rfc_positions(j);
  thick = rfc_thicknesses(j);
  // x is the thickness to convert to, and both it and the reference must be non-zero to form the
  // ratio. Reference 0.2 and x 0.4 give r = 0.5: a layer at 0.8 moves to 1 - 0.2 * 0.5 = 0.9 and
  // its thickness halves.
  if (std::fabs(x) > 1e-10 && std::fabs(ref_thickness) > 1e-10 && (rfc_options(j) & ZK_LAYER_IGNORE_REF_THICKNESS) == 0) {
    // Given for the reference thickness: the layer keeps its real distance from the
    // nearer face.
    const double r = ref_thickness / x;
    thick = r * rfc_thicknesses(j);
    const double p = rfc_positions(j);
    // A layer at mid-depth has no nearer face and keeps its position; only its thickness is
    // scaled.
    if (std::fabs(p) > 1e-10) {
      const double face = p > 1e-10 ? 1.0 : -1.0;
      pos = face - (face - p) * r;
    }
  }
}

// Tries the sources in a fixed order and stops at the first usable one. For the top nodes the
// answer is left in depth_detection and v is untouched; the other cases fill v, or empty it when
// there is no direction.
ZKGeometry::UserDetectDepth ZKLayeredShellGeometry::get_detect_depth_vector(ZKFEModel* model, ZKElement* element,
                                                                            AB_UM<double, double>& v) {
  if (!top_nodes_selection.IsEmpty()) {
    AOp_UM<Op_UM<ZKObject*>>* store = zk_named_selections(model);
    int index = 0;
    AB_UM<int, int>* list =
        store != nullptr ? dynamic_cast<AB_UM<int, int>*>(get_object_ptr(*store, top_nodes_selection.GetString(), index,
                                                                           -1, 0))
                         : nullptr;
    if (list != nullptr && element != nullptr) {
      const int step = static_cast<int>(model->current_step_id);
      if (top_nodes_sorted_step != step) {
        // The binary_search below needs ascending order. The named list itself is sorted, once per
        // step rather than once per element.
        std::sort(list->GetData(), list->GetData() + list->GetSize());
        top_nodes_sorted_step = step;
      }
      // Corners are positions in the incidences. Row f yields code -(f + 1), the numbers read()
      // stores for the six fixed depth settings, and rows three apart are opposite faces, so the
      // order of rows must stay.
      static const int faces[6][4] = {{1, 2, 3, 4}, {1, 4, 8, 5}, {1, 5, 6, 2}, {8, 7, 6, 5}, {7, 3, 2, 6}, {7, 8, 4, 3}};
      const int n = element->incidences.GetSize();
      SId<int, int, ZKNode> finder;
      for (int f = 0; f < 6; ++f) {
        int found = 0;
        for (int node : faces[f]) {
          if (node > n) continue;
          const int internal = std::abs(static_cast<int>(element->incidences(node)));
          if (internal < 1) continue;
          // The list is searched by input id, so the internal number is translated first.
          const int ref = finder.get_ref_id(internal);
          if (std::binary_search(list->GetData(), list->GetData() + list->GetSize(), ref)) ++found;
        }
        // Three of the four corners are enough, and the first such face in table order wins.
        if (found >= 3) {
          depth_detection = -(f + 1);
          return USER_DETECT_DEPTH_TOP_NODES;
        }
      }
    }
  }
  const int dim = model->get_dimension();
  const int head = static_cast<int>(depth_head_node), tail = static_cast<int>(depth_tail_node);
  if (head >= 1 && tail >= 1) {
    zk_geometry_node_difference(model, head, tail, dim, v);
    return USER_DETECT_DEPTH_NODES;
  }
  if (depth_vector.GetSize() == 3) {
    v.SetSize(3, -1);
    for (int i = 1; i <= 3; ++i) v(i) = i <= dim ? depth_vector(i) : 0.0;
    return USER_DETECT_DEPTH_VECTOR;
  }
  if (!depth_x_eqn.IsEmpty() && !depth_y_eqn.IsEmpty() && !depth_z_eqn.IsEmpty()) {
    double at[3];
    zk_geometry_element_centre(model, element, 8, at);
    v.SetSize(3, -1);
    v(1) = zk_geometry_evaluate_xyz(depth_x_eqn, at);
    v(2) = zk_geometry_evaluate_xyz(depth_y_eqn, at);
    v(3) = zk_geometry_evaluate_xyz(depth_z_eqn, at);
    return USER_DETECT_DEPTH_EQNS;
  }
  v.SetSize(0, -1);
  return USER_DETECT_DEPTH_NONE;
}

// A layer number below 1 or a missing element gives 1.0, which leaves a multiplied value as it is.
double ZKLayeredShellGeometry::reduction_factor(int layer, ZKElement* element, const RCV* shape_values) const {
  if (layer < 1) return 1.0;
  if (element == nullptr) return 1.0;
  return zk_corrosion_strided_factor(&element->total_data_list().get(), shape_values, layer, number_of_rfc_layers(),
                                     true);
}
