// Reinforcement planes: flat polygons of 3 or 4 macro nodes, cut with every host solid
// they cross; each cut polygon is filled with triangles and its nodes are tied to the
// host element.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "ZKCopyElementSelection/ZKSelectionMacroSupport.h"
#include "ZKDiscreteReinforcementME/ZKDiscreteReinforcementME.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKIsoMacroElement/ZKIsoMacroElement.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKOutputRegister/ZKLoadCaseNodeItems.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Indexed from 0 to 2, while RCV vectors and the project's list classes are indexed from 1
// throughout, so code that mixes them shifts by one, as in P[k][i - 1] = c(i).
typedef std::array<double, 3> Point;

// The order matters: read() branches on the index that read_keyword returns, 0 for PLANE, 1 for
// THROUGH and 2 or more for either spelling of the node list.
constexpr const char* kPlaneKeywords[] = {"PLANE", "THROUGH", "NODES", "NODE"};

// Pairs of element node numbers counted from 1. The row order is tied to the mid node tables
// below, which give the mid node of row k at index k, so rows can't be moved in one table alone.
constexpr int kHexEdges[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                  {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
constexpr int kTetEdges[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
constexpr int kWedgeEdges[9][2] = {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}, {1, 4}, {2, 5}, {3, 6}};
// Corners run round the face, so consecutive entries share an edge. In the tetrahedron and wedge
// tables a fourth entry of 0 marks a triangle, and the face loop takes its corner count from it.
constexpr int kHexFaces[6][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 5, 6, 2}, {4, 8, 7, 3}, {1, 4, 8, 5}, {2, 3, 7, 6}};
constexpr int kTetFaces[4][4] = {{1, 2, 3, 0}, {2, 3, 4, 0}, {1, 2, 4, 0}, {3, 1, 4, 0}};
constexpr int kWedgeFaces[5][4] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {1, 3, 6, 4}, {2, 3, 6, 5}, {1, 2, 5, 4}};

// Mid nodes of the edges of quadratic solids, edge by edge as above (0: a straight edge).
constexpr int kHex20EdgeMids[12] = {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
// The four edges joining the two layers have no mid node. Their 0 sends them through the straight
// segment branch, although the element counts as quadratic.
constexpr int kHex16EdgeMids[12] = {9, 10, 11, 12, 13, 14, 15, 16, 0, 0, 0, 0};
// The last three edges don't follow the numbering: edge 1-4 has node 10, 2-4 has node 8 and 3-4
// has node 9. The curved face table uses the same assignment.
constexpr int kTet10EdgeMids[6] = {5, 6, 7, 10, 8, 9};
constexpr int kWedge15EdgeMids[9] = {7, 8, 9, 10, 11, 12, 13, 14, 15};

// Curved faces of quadratic solids: kind 2 triangle or 3 quadrilateral, node count, nodes.
struct QuadraticFace {
  unsigned kind;
  int count;
  // Corners come first, then mid nodes. The intersection weights come back in this same order and
  // are paired with these numbers, so the order decides which master gets which coefficient.
  // Places beyond count stay 0.
  int nodes[8];
};
// After the four corners come the mid nodes of the sides in ring order. The third face runs 2, 1,
// 5, 6, so its mid nodes are 9 on side 2-1, 17 on 1-5, 13 on 5-6 and 18 on 6-2.
constexpr QuadraticFace kHex20Faces[6] = {
    {3, 8, {1, 2, 3, 4, 9, 10, 11, 12}}, {3, 8, {5, 6, 7, 8, 13, 14, 15, 16}}, {3, 8, {2, 1, 5, 6, 9, 17, 13, 18}},
    {3, 8, {3, 4, 8, 7, 11, 20, 15, 19}}, {3, 8, {1, 4, 8, 5, 12, 20, 16, 17}}, {3, 8, {2, 3, 7, 6, 10, 19, 14, 18}}};
// The side faces have six nodes, because only the two sides lying in the layers are curved. Face
// 2, 1, 5, 6 has 9 on side 2-1 and 13 on side 5-6.
constexpr QuadraticFace kHex16Faces[6] = {{3, 8, {1, 2, 3, 4, 9, 10, 11, 12}}, {3, 8, {5, 6, 7, 8, 13, 14, 15, 16}},
                                          {3, 6, {2, 1, 5, 6, 9, 13}},         {3, 6, {3, 4, 8, 7, 11, 15}},
                                          {3, 6, {1, 4, 8, 5, 12, 16}},        {3, 6, {2, 3, 7, 6, 10, 14}}};
constexpr QuadraticFace kTet10Faces[4] = {{2, 6, {1, 2, 3, 5, 6, 7}}, {2, 6, {2, 3, 4, 6, 9, 8}},
                                          {2, 6, {1, 2, 4, 5, 8, 10}}, {2, 6, {3, 1, 4, 7, 10, 9}}};
constexpr QuadraticFace kWedge15Faces[5] = {{2, 6, {1, 2, 3, 7, 8, 9}},
                                            {2, 6, {4, 5, 6, 10, 11, 12}},
                                            {3, 8, {1, 3, 6, 4, 9, 15, 12, 13}},
                                            {3, 8, {2, 3, 6, 5, 8, 15, 11, 14}},
                                            {3, 8, {1, 2, 5, 4, 7, 14, 10, 13}}};

// Solid host shape: 4 hexahedron, 5 tetrahedron, 6 wedge (0: not a host), with the node
// count its ties use (all nodes of a quadratic solid, an 18-node brick as 16).
int solid_shape(int shape, int nodes, bool& quadratic, int& count) {
  quadratic = false;
  count = 0;
  int kind = 0, corners = 0;
  // Shape 8 is handled as a hexahedron and shape 9 as a wedge. From here on only the kinds 4, 5
  // and 6 are used, also as the shape stored in the ties.
  if (shape == 4 || shape == 8) {
    kind = 4, corners = 8, quadratic = nodes == 16 || nodes == 18 || nodes == 20;
  } else if (shape == 5) {
    kind = 5, corners = 4, quadratic = nodes == 10;
  } else if (shape == 6 || shape == 9) {
    kind = 6, corners = 6, quadratic = nodes == 15;
  }
  if (kind == 0 || nodes < corners) return 0;
  // Node counts that aren't listed as quadratic fall back to the corners. A brick of 20 nodes uses
  // 20, one of 18 uses 16, and one of 12 uses its 8 corners and is cut as a straight-edged solid.
  count = quadratic ? (nodes == 18 ? 16 : nodes) : corners;
  return kind;
}

RCV column(const Point& p) {
  RCV v(3);
  for (int i = 1; i <= 3; ++i) v(i) = p[i - 1];
  return v;
}

Point sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Point& a) { return std::sqrt(dot(a, a)); }

// The format may consume at most two int arguments. Text beyond 511 characters is cut off by
// snprintf, which still ends it with a null.
CString formatted(const CString& format, int a, int b) {
  char text[512];
  std::snprintf(text, sizeof text, format.GetString(), a, b);
  return CString(text);
}

}  // namespace

// Turns an item number into a plane and corner, both from 1, by taking off the base class items
// and then the corners of one plane after another. With 10 base items and planes of 4 and 3
// corners, item 16 gives k = 6, then 2 after plane 1, so plane 2, corner 2. When it returns false
// the two outputs mean nothing.
bool ZKDiscretePlaneReinforcementME::plane_item(int item, int& plane, int& corner) const {
  int k = item - ZKDiscreteReinforcementME::number_of_items();
  if (k < 1) return false;
  for (plane = 1; plane <= plane_node_positions.GetSize(); ++plane) {
    const int n = plane_node_positions(plane).GetSize();
    if (k <= n) {
      corner = k;
      return true;
    }
    k -= n;
  }
  return false;
}

// Items of the base class come first, then one item for each corner of each plane. plane_item()
// relies on this same order to decode a number.
int ZKDiscretePlaneReinforcementME::number_of_items() const {
  int corners = 0;
  for (int p = 1; p <= plane_node_positions.GetSize(); ++p) corners += plane_node_positions(p).GetSize();
  return ZKDiscreteReinforcementME::number_of_items() + corners;
}

CString ZKDiscretePlaneReinforcementME::item_label(int item) const {
  if (item <= ZKDiscreteReinforcementME::number_of_items()) return ZKDiscreteReinforcementME::item_label(item);
  int plane = 0, corner = 0;
  return plane_item(item, plane, corner) ? formatted("P%i_%i", plane, corner) : CString("Unknown");
}

// Every number past the base class items gets type 3, without a check that such a corner exists.
// item_ptr() is the one that returns null for a number out of range.
int ZKDiscretePlaneReinforcementME::item_type(int item) const {
  if (item <= ZKDiscreteReinforcementME::number_of_items()) return ZKDiscreteReinforcementME::item_type(item);
  return 3;
}

void* ZKDiscretePlaneReinforcementME::item_ptr(int item) const {
  if (item <= ZKDiscreteReinforcementME::number_of_items()) return ZKDiscreteReinforcementME::item_ptr(item);
  int plane = 0, corner = 0;
  if (!plane_item(item, plane, corner)) return nullptr;
  // Corners are held as positions in principal_nodes, so the number has to be looked up there. A
  // position outside that list gives null instead of an access past its end.
  const int position = plane_node_positions(plane)(corner);
  if (position < 1 || position > principal_nodes.GetSize()) return nullptr;
  const ZKMacroNodeSmartId& node = principal_nodes(position);
  const int internal = std::abs(static_cast<int>(node));
  // Reference numbers unless the model reports internal ones.
  ZKFEModel* model = FE_Model_Ptr.get();
  // The value is placed in a member shared by all corner items, and its address is returned. The
  // next call for a corner overwrites it, so a caller must use or copy the number first. Without a
  // model the internal number is given.
  item_value = model != nullptr && model->identifier_mode == 1 ? node.get_ref_id() : internal;
  return &item_value;
}

// Loading and storing share this sequence: base class data, node ids by plane, then positions.
// Changing the order or adding a field in between would make existing archives unreadable.
void ZKDiscretePlaneReinforcementME::Serialize(CArchive& ar) {
  ZKDiscreteReinforcementME::Serialize(ar);
  planes.Serialize(ar);
  plane_node_positions.Serialize(ar);
}

// Reads clauses in any order until neither this class nor the base class recognises the next one,
// and returns how many were read, 0 for none. The plane number stays in force until the next
// PLANE, and node lists given before any PLANE go to plane 1.
int ZKDiscretePlaneReinforcementME::read() {
  int plane = 1;
  int clauses = 0;
  for (;;) {
    const int k = zkinp.read_keyword(4, kPlaneKeywords);
    if (k == 0) {
      if ((zkinp >> plane).fail() || plane < 1) throw_zk_in(zkinp, ZKInpFExc, 501);
      ++clauses;
      continue;
    }
    if (k == 1) {
      ++clauses;
      continue;
    }
    if (k >= 2) {
      // Takes node numbers until one can't be read. Each number is stored twice: as an id in
      // planes, and as a position in principal_nodes, which is what the generation works with.
      for (int ref = 0; !(zkinp >> ref).fail();) {
        ZKMacroNodeSmartId sid;
        sid.set_ref_id(ref, -1);
        // Plane numbers may have gaps. After PLANE 3 alone, planes 1 and 2 exist with no nodes,
        // and the generation passes over them.
        if (planes.GetSize() < plane) planes.SetSize(plane, -1);
        planes(plane).AddF(sid);
        if (plane_node_positions.GetSize() < plane) plane_node_positions.SetSize(plane, -1);
        int at = 0;
        // A node used by several planes gets one entry in principal_nodes. Planes with nodes 1 2 3
        // 4 and 3 4 5 6 give six entries, and the second plane holds positions 3, 4, 5 and 6. This
        // lets a shared corner be created and tied once.
        for (int i = 1; i <= principal_nodes.GetSize() && at == 0; ++i)
          if (static_cast<int>(principal_nodes(i)) == static_cast<int>(sid)) at = i;
        if (at == 0) {
          principal_nodes.AddF(sid);
          // node_flags runs parallel to principal_nodes, so both must grow together. Bit 1 will
          // mean that the node needs no further tie.
          node_flags.Add(0u);
          at = principal_nodes.GetSize();
        }
        plane_node_positions(plane).Add(at);
      }
      // The list ends with a failed extraction, normally at the next keyword. The fail state has
      // to be cleared or nothing more could be read, while a real end of input is left standing.
      if ((zkinp.rdstate() & std::ios::eofbit) == 0) zkinp.clear();
      ++clauses;
      continue;
    }
    if (ZKDiscreteReinforcementME::read() == 0) break;
    ++clauses;
  }
  shape = 0;
  return clauses;
}

void ZKDiscretePlaneReinforcementME::delete_contents() {
  planes.RemoveAll();
  plane_node_positions.RemoveAll();
  ZKDiscreteReinforcementME::delete_contents();
}

// Works in stages: find or create the model nodes of the corners, choose the host groups, cut each
// plane with each host solid and mesh the cut polygon, then put all ties into one load case.
// Filled bar_nodes mark a finished run, so a repeated call returns 0, as does a model below three
// dimensions. The result is 1 if at least one triangle was made.
int ZKDiscretePlaneReinforcementME::generate_elements(ZKFEModel* model) {
  if (model == nullptr || bar_nodes.GetSize() > 0 || model->get_dimension() < 3) return 0;
  auto* gen = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
  if (gen == nullptr) return 0;
  // Held until the function returns. It has to come before the static data of ZKNodeId are set
  // below, since those belong to the class and not to this macro-element.
  ZKReinforcementCriticalSection section;
  // Host coordinates are read from the same set, current or reference, that ZKNodeId is switched
  // to below. Mixing the two would cut the planes with a differently placed solid.
  AO<ZKNode>& nodes = use_current_coords() != 0 ? model->nodes : model->reference_nodes;
  ZKNodeId::princ_dir.SetSize(0, -1);
  ZKNodeId::set_nodes_ptr_and_coords_dim(use_current_coords());
  const double abs_err = get_abs_err(model);
  const double ext = get_ext_abs_err(abs_err);
  // Automatic naming, mode 2, is switched off so that the NODEPROP and ELEMPROP texts given here
  // are written as they are. It is turned on again briefly for each triangle, and the saved value
  // is put back before the base class takes over.
  const int saved_mode = gen->prop_generation;
  if (saved_mode == 2) gen->prop_generation = 0;
  // Ties stay owned here until the load case exists at the end, so an exception on the way frees
  // them.
  std::vector<std::unique_ptr<ZKMasterSlaveNodes>> ties;

  // Every node of this macro-element by its position: a cut point finds the node already
  // made at the same coordinates (equal up to rounding), never one merely close to it.
  std::vector<std::pair<Point, int>> made;
  // The tolerance is relative to the size of the coordinates. Near 1.0 the allowed difference is
  // about 4.4e-13, so 1.0 and 1.0000000000001 match but 1.0 and 1.000000000001 don't. The first
  // test covers two values that are both practically zero, where a relative measure says nothing.
  auto same_key = [](const Point& a, const Point& b) {
    for (int i = 0; i < 3; ++i) {
      const double x = a[i], y = b[i];
      if (std::fabs(x) < 2.2250738585072014e-303 && std::fabs(y) < 2.2250738585072014e-303) continue;
      if (std::fabs(x - y) > (std::fabs(x) + std::fabs(y)) * 2.220446049250313e-13) return false;
    }
    return true;
  };
  auto find_node = [&](const Point& x) {
    for (const auto& [p, at] : made)
      if (same_key(p, x)) return at;
    return 0;
  };

  // MINIMUM: the first node in coordinate order closer than it to X in every coordinate.
  auto close_node = [&](const Point& x) {
    const double limit = minimum_node_distance;
    // A limit of 1e-10 or less turns the merging off, and 0 means that no node was found.
    if (!(std::fabs(limit) > 1e-10)) return 0;
    const Point* first = nullptr;
    int node = 0;
    for (const auto& [p, at] : made) {
      // The test is a box and not a sphere: with a limit of 0.1, a node that is off by 0.09 in all
      // three directions is accepted, although it is about 0.156 away.
      bool close = true;
      for (int i = 0; i < 3; ++i)
        if (!(std::fabs(p[i] - x[i]) < limit)) close = false;
      // Among several candidates the smallest x, then y, then z wins, not the nearest. The choice
      // therefore doesn't depend on the order in which the nodes were made.
      if (close && (first == nullptr || std::lexicographical_compare(p.begin(), p.end(), first->begin(), first->end())))
        first = &p, node = at;
    }
    return node;
  };

  const int m = principal_nodes.GetSize();
  // Entry 0 is unused so that P shares its index with principal_nodes. Coordinates that a macro
  // node doesn't have stay 0.
  std::vector<Point> P(m + 1, Point{0.0, 0.0, 0.0});
  if (node_flags.GetSize() < m) node_flags.SetSize(m, -1);
  for (int k = 1; k <= m; ++k) {
    const int q = std::abs(static_cast<int>(principal_nodes(k)));
    const RCV& c = gen->macro_nodes(q).coords;
    for (int i = 1; i <= std::min(c.size(), 3); ++i) P[k][i - 1] = c(i);
    if (gen->macro_nodes_model_nodes.GetSize() < q) gen->macro_nodes_model_nodes.SetSize(q, -1);
    // A reference into the generator's table, so that attaching a new node below records it for
    // the macro node. Whoever looks up the same macro node later finds this model node instead of
    // creating a second one.
    SId<int, int, ZKNode>& mapped = gen->macro_nodes_model_nodes(q);
    int at = static_cast<int>(mapped);
    if (at > 0 && at <= model->nodes.GetSize() && static_cast<int>(model->nodes(at).node_id) > 0) {
      // A model node that already exists is taken over as it is, and the bit keeps it from being
      // tied to a host here. The bit is cleared for a new node, and it is set later when a host
      // element is found for it.
      node_flags(k) |= 1u;
    } else {
      const int ref = model->nodes_smart_ids_map.generate_next_ref_id(0, 1);
      at = zk_macro_output_node(*model, ref, P[k][0], P[k][1], P[k][2]);
      mapped.attach_id(at);
      node_flags(k) &= ~1u;
      if (k <= node_props.GetSize() && node_props(k) >= 1 && node_props(k) <= node_prop_names.GetSize())
        output_nodeprop(ref, node_prop_names(node_props(k)).GetString());
    }
    // If two principal nodes lie at the same place, the first one represents that place when cut
    // points are looked up.
    if (find_node(P[k]) == 0) made.push_back({P[k], at});
  }

  const int plane_group = std::abs(static_cast<int>(group_id));
  const int groups = model->element_groups.GetSize();
  // The triangles go into this macro-element's own group, which must already exist and have a
  // triangular shape, 2 or 10. Otherwise generation stops with an error.
  ZKElementType* own_type =
      plane_group >= 1 && plane_group <= groups ? model->element_groups(plane_group).get_element_type(model) : nullptr;
  if (own_type == nullptr || (own_type->element_shape != 2 && own_type->element_shape != 10))
    throw_zk(ZKException, 303,
             "gener_eltype_ptr->shape== ZKElementType::SHAPE_TRIANGLE || gener_eltype_ptr->shape== "
             "ZKElementType::SHAPE_SHELL_TRIANGLE");

  std::vector<int> hosts;
  // Host groups come from the first source given: a named selection, then group intervals, then
  // all groups. A selection name that isn't found leaves the list empty and doesn't fall back to
  // all groups.
  if (!embedding_selection.IsEmpty()) {
    if (AB_UM<int, int>* list = zk_selection_named_list(*model, embedding_selection))
      for (int i = 1; i <= list->GetSize(); ++i) {
        SId<int, int, ZKElementGroup> g;
        const int p = g.get_id((*list)(i), 0);
        if (p > 0 && p <= groups) hosts.push_back(p);
      }
  } else if (embedding_intervals.GetSize() > 0) {
    hosts = interval_host_groups(groups);
  } else {
    for (int g = 1; g <= groups; ++g) hosts.push_back(g);
  }

  for (int plane = 1; plane <= plane_node_positions.GetSize(); ++plane) {
    const AB_UM<int, int>& corners_at = plane_node_positions(plane);
    const int corners = corners_at.GetSize();
    if (corners == 0) continue;
    double lo[3] = {1e20, 1e20, 1e20}, hi[3] = {-1e20, -1e20, -1e20};
    double polygon[4][3];
    for (int c = 1; c <= corners; ++c)
      for (int i = 0; i < 3; ++i) {
        const double v = P[corners_at(c)][i];
        lo[i] = std::min(lo[i], v), hi[i] = std::max(hi[i], v);
        // The array has room for four corners. The corner count itself isn't checked until an
        // element overlaps the plane, so a longer list must not be written past the end.
        if (c <= 4) polygon[c - 1][i] = v;
      }
    // The NODEPROP texts of some corners of this plane, in the order of their positions,
    // joined.
    auto corner_props = [&](std::vector<int> positions) {
      // Sorting the positions makes the text independent of the direction of travel: edge 3-1 of
      // one plane and edge 1-3 of another give the same joined names. A position that occurs twice
      // contributes once.
      std::sort(positions.begin(), positions.end());
      positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
      CString text;
      for (int k : positions)
        if (k >= 1 && k <= node_props.GetSize() && node_props(k) >= 1 && node_props(k) <= node_prop_names.GetSize())
          text += node_prop_names(node_props(k));
      return text;
    };
    std::vector<int> all_corners;
    for (int c = 1; c <= corners; ++c) all_corners.push_back(corners_at(c));
    const CString plane_prop = corner_props(all_corners);
    // Edge c runs from corner c to the next one, and the modulo closes the polygon: with four
    // corners, edge 4 runs from corner 4 to corner 1.
    auto edge_prop = [&](int c) { return corner_props({corners_at(c), corners_at(c % corners + 1)}); };
    for (int g : hosts) {
      // The group that receives the triangles is never its own host. It also grows while this loop
      // is running.
      if (g == plane_group) continue;
      ZKElementGroup& group = model->element_groups(g);
      ZKElementType* type = group.get_element_type(model);
      if (type == nullptr || type->is_gap() != 0) continue;
      for (int e = 1; e <= group.elements.GetSize(); ++e) {
        ZKElement& element = group.elements(e);
        if (static_cast<int>(element.element_id) < 1) continue;
        const int n = element.incidences.GetSize();
        bool quadratic = false;
        int count_used = 0;
        const int solid = solid_shape(type->element_shape, n, quadratic, count_used);
        if (solid == 0) continue;
        // Both arrays start at 1 to match the edge and face tables. X holds the coordinates, and
        // at turns an element node number into a model node number.
        std::vector<Point> X(n + 1);
        std::vector<int> at(n + 1);
        double elo[3] = {1e20, 1e20, 1e20}, ehi[3] = {-1e20, -1e20, -1e20};
        for (int j = 1; j <= n; ++j) {
          at[j] = static_cast<int>(element.incidences(j));
          for (int i = 0; i < 3; ++i) {
            X[j][i] = i < nodes(at[j]).coords.size() ? nodes(at[j]).coords(i + 1) : 0.0;
            elo[i] = std::min(elo[i], X[j][i]), ehi[i] = std::max(ehi[i], X[j][i]);
          }
        }
        bool overlap = true;
        // Cheap rejection before any intersection is computed. The element box is widened by ext,
        // so a plane lying just on an element face isn't lost to rounding.
        for (int i = 0; i < 3; ++i)
          if (elo[i] - ext > hi[i] || lo[i] > ehi[i] + ext) overlap = false;
        if (!overlap) continue;
        if (corners != 3 && corners != 4)
          throw_zk(ZKException, 303, "number_of_plane_principal_nodes==3 || number_of_plane_principal_nodes==4");
        // Interpolation sees the first count_used nodes, while the box above covers all of them.
        // For an 18-node brick these are 16 and 18.
        RCV xs(count_used), ys(count_used), zs(count_used);
        for (int j = 1; j <= count_used; ++j) xs(j) = X[j][0], ys(j) = X[j][1], zs(j) = X[j][2];
        // Ties a point inside this element: 1 on success.
        auto tie_point = [&](int node, const Point& x) {
          // Used for the centre node of a polygon. The tie joins the list only when coefficients
          // were found; on failure it is destroyed with the scope and 0 is returned.
          auto tie = std::make_unique<ZKMasterSlaveNodes>(skip_dofs_mask, allow_ldofs_mask, reject_outside_element,
                                                          outside_tolerance, accept_outside_first_element,
                                                          accept_outside_and_smooth);
          RCV coefficients(count_used);
          int count = count_used;
          double accuracy = 1e20;
          if (ZKMasterSlaveNodes::calculate_master_node_coefficients_3D(
                  &element, &tie->dofs_map, static_cast<unsigned>(solid), xs, ys, zs, count, x[0], x[1], x[2],
                  coefficients, reject_outside_element, ext - abs_err, abs_err, accuracy, nullptr) == 0)
            return 0;
          // count goes in as the number of nodes offered and may come back changed. The clamp
          // keeps the loops below inside coefficients and at.
          count = std::max(1, std::min(count, count_used));
          tie->slave_node.attach_id(node);
          tie->shape = static_cast<unsigned>(solid);
          tie->master_nodes.SetSize(count, -1);
          for (int j = 1; j <= count; ++j) tie->master_nodes(j).attach_id(at[j]);
          tie->cached_master_nodes = tie->master_nodes;
          tie->cached_coeffs.resize(count);
          for (int j = 1; j <= count; ++j) tie->cached_coeffs(j) = coefficients(j);
          ties.push_back(std::move(tie));
          return 1;
        };
        // Model nodes of the polygon in the order found. cut_points runs parallel to it and must
        // be changed along with it.
        std::vector<int> cut;
        std::vector<Point> cut_points;
        // The tie of a new cut node: its interpolation nodes (element node numbers) with
        // their coefficients, over the element's nodes (all_masters) or those alone.
        struct CutTie {
          int count = 0;
          int nodes[8] = {};
          double coefficients[8] = {};
          bool all_masters = false;
          // Stays 0 for cuts on edges and on curved faces. Cuts on straight-sided faces set it to
          // the kind of the host solid.
          unsigned shape = 0;
        };
        // A cut point: the node already at X, else (MINIMUM) the first node closer than
        // that in every coordinate, else a new node with its tie and NODEPROP text.
        auto place = [&](const Point& x, const CutTie& how, const CString& prop) {
          // An exact match is tried first. With MINIMUM alone, a neighbour earlier in coordinate
          // order could be chosen over the node that sits right at X.
          int node = find_node(x);
          if (node == 0) node = close_node(x);
          if (node == 0) {
            const int ref = model->nodes_smart_ids_map.generate_next_ref_id(0, 1);
            node = zk_macro_output_node(*model, ref, x[0], x[1], x[2]);
            // Recording the node at once lets the next element sharing this edge or face find it.
            // The node is thus created and tied once, by the first element that reaches it.
            made.push_back({x, node});
            ZKMasterSlaveNodes* tie =
                ties.emplace_back(std::make_unique<ZKMasterSlaveNodes>(skip_dofs_mask, allow_ldofs_mask,
                                                                       reject_outside_element, outside_tolerance,
                                                                       accept_outside_first_element,
                                                                       accept_outside_and_smooth))
                    .get();
            tie->slave_node.attach_id(node);
            tie->shape = how.shape;
            // A cut on a face of an 8-node brick names all 8 nodes as masters but keeps just the 4
            // face nodes with their coefficients in the cached lists. A cut on a straight edge has
            // 2 in both.
            const int masters = how.all_masters ? count_used : how.count;
            tie->master_nodes.SetSize(masters, -1);
            for (int j = 1; j <= masters; ++j) tie->master_nodes(j).attach_id(at[how.all_masters ? j : how.nodes[j - 1]]);
            tie->cached_master_nodes.SetSize(how.count, -1);
            tie->cached_coeffs.resize(how.count);
            for (int j = 1; j <= how.count; ++j) {
              tie->cached_master_nodes(j).attach_id(at[how.nodes[j - 1]]);
              tie->cached_coeffs(j) = how.coefficients[j - 1];
            }
            if (!prop.IsEmpty()) output_nodeprop(ref, prop.GetString());
          }
          // A plane through an element corner meets several edges and faces at one point. Keeping
          // the node once makes the size of cut the number of distinct polygon vertices. The exact
          // cut position is stored, even when MINIMUM supplied a node slightly beside it.
          if (std::find(cut.begin(), cut.end(), node) == cut.end()) {
            cut.push_back(node);
            cut_points.push_back(x);
          }
        };
        // Element edges against the plane polygon; a curved edge by its three nodes.
        const RCV plane_corner[4] = {column(Point{polygon[0][0], polygon[0][1], polygon[0][2]}),
                                     column(Point{polygon[1][0], polygon[1][1], polygon[1][2]}),
                                     column(Point{polygon[2][0], polygon[2][1], polygon[2][2]}),
                                     column(corners == 4 ? Point{polygon[3][0], polygon[3][1], polygon[3][2]}
                                                         : Point{0.0, 0.0, 0.0})};
        const int edges = solid == 4 ? 12 : solid == 5 ? 6 : 9;
        // The 18-node brick has no table of its own: any quadratic hexahedron without 20 nodes
        // uses the 16-node one.
        const int* mids = !quadratic ? nullptr
                          : solid == 4 ? (n == 20 ? kHex20EdgeMids : kHex16EdgeMids)
                          : solid == 5 ? kTet10EdgeMids
                                       : kWedge15EdgeMids;
        for (int k = 0; k < edges; ++k) {
          const int* ed = solid == 4 ? kHexEdges[k] : solid == 5 ? kTetEdges[k] : kWedgeEdges[k];
          const int mid = mids != nullptr ? mids[k] : 0;
          if (mid > 0 && mid <= n) {
            RCV x(3), face_weights(4), curve_weights(3);
            const RCV c1 = column(X[ed[0]]), c2 = column(X[ed[1]]), c3 = column(X[mid]);
            const int hit =
                corners == 3
                    ? ZKFEModelGenerate::curve_3_nodes_triangular_plane_intersection_3D(
                          plane_corner[0], plane_corner[1], plane_corner[2], c1, c2, c3, x, &face_weights,
                          &curve_weights, ext)
                    : ZKFEModelGenerate::curve_4_nodes_quad_plane_intersection_3D(
                          plane_corner[0], plane_corner[1], plane_corner[2], plane_corner[3], c1, c2, c3, x,
                          &face_weights, &curve_weights, ext);
            if (hit != 0) {
              CutTie how;
              how.count = 3;
              // The two ends come first and the mid node last, as the curve was passed to the
              // intersection, because the returned weights follow that order.
              how.nodes[0] = ed[0], how.nodes[1] = ed[1], how.nodes[2] = mid;
              for (int j = 0; j < 3; ++j) how.coefficients[j] = curve_weights(j + 1);
              place(Point{x(1), x(2), x(3)}, how, plane_prop);
            }
            // A curved edge is finished here even without a hit. Its straight chord must not be
            // tried as well, since it would meet the plane at another point.
            continue;
          }
          Point x;
          double t = 0.0, w[4];
          if (segment_face_intersection(polygon, corners, X[ed[0]].data(), X[ed[1]].data(), ext, x.data(), t, w) != 0) {
            // Along the axis in which the edge runs farthest.
            const Point& A = X[ed[0]];
            const Point& B = X[ed[1]];
            const double dx = std::fabs(B[0] - A[0]), dy = std::fabs(B[1] - A[1]), dz = std::fabs(B[2] - A[2]);
            // Dividing by the longest component keeps the ratio well defined. For an edge from
            // (0,0,0) to (4,1,0) cut at (1,0.25,0), the x axis is taken and the coefficients are
            // (4-1)/4 = 0.75 and (1-0)/4 = 0.25. When components are equal, the later axis is
            // taken.
            const int a = dx > dy && dx > dz ? 0 : dy >= dx && dy > dz ? 1 : 2;
            CutTie how;
            how.count = 2;
            how.nodes[0] = ed[0], how.nodes[1] = ed[1];
            // Both ends practically coincide, so the division below would fail. Either node
            // describes the point equally well, and each gets half.
            if (dx + dy + dz <= 1e-10) {
              how.coefficients[0] = how.coefficients[1] = 0.5;
            } else {
              how.coefficients[0] = (B[a] - x[a]) / (B[a] - A[a]);
              how.coefficients[1] = (x[a] - A[a]) / (B[a] - A[a]);
            }
            place(x, how, plane_prop);
          }
        }
        // Plane edges against the element faces.
        const int faces = solid == 4 ? 6 : solid == 5 ? 4 : 5;
        for (int f = 0; f < faces; ++f) {
          if (quadratic) {
            const QuadraticFace& qf = solid == 4 ? (n == 20 ? kHex20Faces[f] : kHex16Faces[f])
                                      : solid == 5 ? kTet10Faces[f]
                                                   : kWedge15Faces[f];
            std::vector<RCV> face_nodes;
            for (int c = 0; c < qf.count; ++c) face_nodes.push_back(column(X[qf.nodes[c]]));
            // Faces with six nodes leave the last two pointers null. The node count is passed
            // along with them.
            const RCV* fp[8] = {};
            for (int c = 0; c < qf.count; ++c) fp[c] = &face_nodes[c];
            for (int c = 1; c <= corners; ++c) {
              const RCV a = column(P[corners_at(c)]), b = column(P[corners_at(c % corners + 1)]);
              RCV x(3), w(qf.count);
              if (ZKFEModelGenerate::line_plane_intersection_3D(qf.kind, a, b, x, &w, ext, qf.count, fp[0], fp[1],
                                                                fp[2], fp[3], fp[4], fp[5], fp[6], fp[7]) != 0) {
                CutTie how;
                how.count = qf.count;
                how.all_masters = true;
                for (int j = 0; j < qf.count; ++j) how.nodes[j] = qf.nodes[j], how.coefficients[j] = w(j + 1);
                place(Point{x(1), x(2), x(3)}, how, edge_prop(c));
              }
            }
            continue;
          }
          const int* fn = solid == 4 ? kHexFaces[f] : solid == 5 ? kTetFaces[f] : kWedgeFaces[f];
          const int fc = fn[3] == 0 ? 3 : 4;
          double face[4][3];
          for (int c = 0; c < fc; ++c)
            for (int i = 0; i < 3; ++i) face[c][i] = X[fn[c]][i];
          // The roles are now swapped: the element face is the polygon and the plane's edge is the
          // segment. The weights w therefore belong to the face corners and serve directly as tie
          // coefficients.
          for (int c = 1; c <= corners; ++c) {
            const Point& a = P[corners_at(c)];
            const Point& b = P[corners_at(c % corners + 1)];
            Point x;
            double t = 0.0, w[4];
            if (segment_face_intersection(face, fc, a.data(), b.data(), ext, x.data(), t, w) != 0) {
              CutTie how;
              how.count = fc;
              how.all_masters = true;
              how.shape = static_cast<unsigned>(solid);
              for (int j = 0; j < fc; ++j) how.nodes[j] = fn[j], how.coefficients[j] = w[j];
              place(x, how, edge_prop(c));
            }
          }
        }
        // Corners inside the element: a corner joins the polygon of every element that
        // holds it, and is tied once, to the first of them.
        if (!cut.empty() || tiny != 0) {
          Point Ce{0.0, 0.0, 0.0};
          for (int j = 1; j <= count_used; ++j)
            for (int i = 0; i < 3; ++i) Ce[i] += X[j][i] / count_used;
          double R2 = -1.0;
          // Squared radius of a sphere about the mean of the element nodes that reaches the
          // farthest of them. Corners outside it are dropped before the costlier coefficient
          // calculation. For a unit cube it is 0.75.
          for (int j = 1; j <= count_used; ++j) R2 = std::max(R2, dot(sub(X[j], Ce), sub(X[j], Ce)));
          double accuracy = 1e20;
          for (int c = 1; c <= corners; ++c) {
            const int k = corners_at(c);
            bool in_box = true;
            for (int i = 0; i < 3; ++i)
              if (P[k][i] < elo[i] - ext || P[k][i] > ehi[i] + ext) in_box = false;
            if (!in_box) continue;
            // The position is taken from the model node and not from the macro node, since an
            // existing node taken over earlier is tied where the model has it.
            const int node = static_cast<int>(gen->macro_nodes_model_nodes(std::abs(static_cast<int>(principal_nodes(k)))));
            Point y{0.0, 0.0, 0.0};
            for (int i = 0; i < 3; ++i) y[i] = i < nodes(node).coords.size() ? nodes(node).coords(i + 1) : 0.0;
            if (dot(sub(y, Ce), sub(y, Ce)) > R2) continue;
            auto tie = std::make_unique<ZKMasterSlaveNodes>(skip_dofs_mask, allow_ldofs_mask, reject_outside_element,
                                                            outside_tolerance, accept_outside_first_element,
                                                            accept_outside_and_smooth);
            RCV coefficients(count_used);
            int count = count_used;
            if (ZKMasterSlaveNodes::calculate_master_node_coefficients_3D(
                    &element, &tie->dofs_map, static_cast<unsigned>(solid), xs, ys, zs, count, y[0], y[1], y[2],
                    coefficients, reject_outside_element, ext - abs_err, abs_err, accuracy, nullptr) == 0)
              continue;
            // The corner must enter the polygon before the flag is tested. Otherwise a second
            // element holding the same corner would lose a vertex, as would elements around a node
            // that existed before.
            if (std::find(cut.begin(), cut.end(), node) == cut.end()) {
              cut.push_back(node);
              cut_points.push_back(P[k]);
            }
            if ((node_flags(k) & 1u) != 0u) continue;
            node_flags(k) |= 1u;
            count = std::max(1, std::min(count, count_used));
            tie->slave_node.attach_id(node);
            tie->shape = static_cast<unsigned>(solid);
            tie->master_nodes.SetSize(count_used, -1);
            for (int j = 1; j <= count_used; ++j) tie->master_nodes(j).attach_id(at[j]);
            tie->cached_master_nodes.SetSize(count, -1);
            for (int j = 1; j <= count; ++j) tie->cached_master_nodes(j).attach_id(at[j]);
            tie->cached_coeffs.resize(count);
            for (int j = 1; j <= count; ++j) tie->cached_coeffs(j) = coefficients(j);
            ties.push_back(std::move(tie));
          }
        }
        const int q = static_cast<int>(cut.size());
        // One or two points mean that the plane only touches the element at a node or along a
        // line, which leaves no area to fill.
        if (q < 3) continue;
        // The polygon is held in node order until it is ordered around its centroid,
        // turning positively about the normal from its lowest-numbered node.
        {
          // The order in which cuts are found depends on the edge and face tables. Sorting by node
          // number makes the starting vertex, the normal and the summation of the centroid
          // independent of it.
          std::vector<int> by_number(q);
          for (int k = 0; k < q; ++k) by_number[k] = k;
          std::sort(by_number.begin(), by_number.end(), [&](int a, int b) { return cut[a] < cut[b]; });
          std::vector<int> nodes_sorted;
          std::vector<Point> points_sorted;
          for (int k : by_number) nodes_sorted.push_back(cut[k]), points_sorted.push_back(cut_points[k]);
          cut.swap(nodes_sorted);
          cut_points.swap(points_sorted);
        }
        // The mean of the vertices, not the centroid of the area. It becomes the centre node when
        // the polygon has more than three vertices.
        Point C{0.0, 0.0, 0.0};
        for (const Point& x : cut_points)
          for (int i = 0; i < 3; ++i) C[i] += x[i] / q;
        Point u = sub(cut_points[0], C);
        int ti = 1;
        double best = 1e300;
        for (int k = 1; k < q; ++k) {
          // Picks the vertex whose direction from C has the smallest projection on u, so the cross
          // product below gives a usable normal. The vertex opposite the first one would be nearly
          // parallel to u and give almost zero.
          const double v = std::fabs(dot(sub(cut_points[k], C), u));
          if (v < best) best = v, ti = k;
        }
        Point N = cross(u, sub(cut_points[ti], C));
        const double nn = norm(N), nu = norm(u);
        // The first vertex coincides with the centroid, or the chosen vertex lies in line with it.
        // No normal can be formed, and the element gets no triangles for this plane.
        if (nn <= 0.0 || nu <= 0.0) continue;
        for (int i = 0; i < 3; ++i) N[i] /= nn, u[i] /= nu;
        std::vector<std::pair<double, int>> order;
        for (int k = 0; k < q; ++k) {
          double angle = 0.0;
          if (k > 0) {
            Point d = sub(cut_points[k], C);
            const double nd = norm(d);
            for (int i = 0; i < 3; ++i) d[i] /= nd;
            // acos covers only half a turn, and the clamp keeps rounding from pushing its argument
            // past 1. The sign of s tells the halves apart: with u along x and N along z, a vertex
            // along -y gives 1.571 and s = -1, so its angle becomes 6.283 - 1.571 = 4.712. A
            // vertex straight opposite u has s near 0 and keeps its half turn.
            angle = std::acos(std::clamp(dot(d, u), -1.0, 1.0));
            const double s = dot(cross(d, N), u);
            if (!(std::fabs(s) <= 1e-10 || s > 0)) angle = 6.283185308 - angle;
          }
          order.push_back({angle, k});
        }
        // The stable sort leaves vertices with equal angles in node number order.
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        auto triangle = [&](int a, int b, int c, const Point& pa, const Point& pb, const Point& pc, int start) {
          // Slivers are left out: with ext = 0.01, a triangle with an area below 0.0001 isn't
          // created. Its nodes and their ties remain.
          if (0.5 * norm(cross(sub(pb, pa), sub(pc, pa))) < ext * ext) return;
          const int ref = model->element_groups(plane_group).elements_map.generate_next_ref_id(0, 1);
          const int ids[3] = {model->nodes(a).node_id.get_ref_id(), model->nodes(b).node_id.get_ref_id(),
                              model->nodes(c).node_id.get_ref_id()};
          const int p = zk_macro_output_element(*model, plane_group, ref, ids, 3);
          SId<int, int, ZKElement> sid;
          sid.group_id.attach_id(plane_group);
          sid.attach_id(p);
          generated_elements.AddF(sid);
          if (elem_prop.GetLength() > 0) output_elemprop(ref, elem_prop.GetString());
          // Automatic names: the element and the polygon node that starts it, per plane.
          if (saved_mode == 2) {
            // Passing no text while mode 2 is on asks for the automatic names. The mode goes back
            // to 0 at once, so that the explicit texts of later nodes aren't affected.
            gen->prop_generation = 2;
            output_elemprop(ref, nullptr, plane);
            output_nodeprop(ids[start], nullptr, plane);
            gen->prop_generation = 0;
          }
        };
        if (q == 3) {
          triangle(cut[order[0].second], cut[order[1].second], cut[order[2].second], cut_points[order[0].second],
                   cut_points[order[1].second], cut_points[order[2].second], 0);
          continue;
        }
        // The lookup comes first because a node may already sit at the centre, for instance from
        // another plane crossing there. Only a new centre needs a tie, and failing to get one
        // stops the generation.
        int centre = find_node(C);
        if (centre == 0) {
          const int ref = model->nodes_smart_ids_map.generate_next_ref_id(0, 1);
          centre = zk_macro_output_node(*model, ref, C[0], C[1], C[2]);
          if (tie_point(centre, C) == 0) throw_zk(ZKException, 303, "0");
          made.push_back({C, centre});
        }
        for (int k = 0; k < q; ++k) {
          // The fan wraps round to the first vertex, so q vertices give up to q triangles, four
          // for a quadrilateral. The centre is node 0 of each triangle, which is why the starting
          // polygon node is passed as 1.
          const int a = order[k].second, b = order[(k + 1) % q].second;
          triangle(centre, cut[a], cut[b], C, cut_points[a], cut_points[b], 1);
        }
      }
    }
  }

  // The principal nodes under their plane-reinforcement names (macro-element, macro node).
  if (saved_mode == 1 || saved_mode == 2) {
    // The names are complete texts built from the format, so they are written with the mode at 0.
    gen->prop_generation = 0;
    for (int k = 1; k <= m; ++k) {
      const int node = static_cast<int>(gen->macro_nodes_model_nodes(std::abs(static_cast<int>(principal_nodes(k)))));
      const CString list =
          formatted(gen->name_formats[FMT_BAR_REINF_PRINCIPAL_NODES], user_id(), principal_nodes(k).get_ref_id());
      ZKMacroElement::output_nodeprop(model->nodes(node).node_id.get_ref_id(), list.GetString());
    }
    gen->prop_generation = saved_mode == 2 ? 0 : saved_mode;
  }

  // The load case of the ties, also when nothing was generated.
  const int ref = model->load_cases_smart_ids_map.generate_next_ref_id(0, 1);
  SId<int, int, ZKLoadCase> lid;
  // A positive result is an entry that already exists. Otherwise its negative is used as the
  // internal number under which the new reference number is entered.
  const int found = lid.get_id(ref, 0);
  if (found > 0)
    lid.attach_id(found);
  else
    lid.set_ref_id(ref, -found);
  const int p = std::abs(static_cast<int>(lid));
  if (p > model->load_cases.GetSize()) model->load_cases.SetSize(p, -1);
  ZKLoadCase& load_case = model->load_cases(p);
  load_case.load_case_id = lid;
  load_case.name = name;
  // release() hands each tie over to the load case. The list then holds just null pointers and can
  // be cleared without deleting anything.
  for (auto& tie : ties) load_case.append_support(tie.release());
  ties.clear();
  copy_process_flag_to_load_case(load_case);
  load_case_id = lid;
  if (plane_group >= 1 && plane_group <= model->element_groups.GetSize())
    note_load_case_of_ties(model->element_groups(plane_group), lid);

  zk_register_load_case_node_item(model->output_register, "MASTER_SLAVE_NODES");
  // Filled even when no triangle was made. As long as there is at least one node, this is what
  // makes a second call return at the top.
  bar_nodes.SetSize(static_cast<int>(made.size()), -1);
  generated_nodes.SetSize(static_cast<int>(made.size()), -1);
  for (size_t i = 0; i < made.size(); ++i) {
    bar_nodes(static_cast<int>(i) + 1).node_id.attach_id(made[i].second);
    generated_nodes(static_cast<int>(i) + 1).attach_id(made[i].second);
  }
  // The mode must be back before the base class method runs, which would otherwise see the
  // temporary value.
  gen->prop_generation = saved_mode;
  ZKMacroElement::generate_elements(model);
  const CString me = label(gen);
  for (int k = 1; k <= m; ++k)
    if ((node_flags(k) & 1u) == 0u)
      zk_issue_message("ZKStructuresGenerate", 802, zkint_to_zkstring(principal_nodes(k).get_ref_id(), 0), me);
  if (generated_elements.GetSize() == 0)
    zk_issue_message("ZKFEModelGenerate", 304, " Non-embedded macro_element_id", zkint_to_zkstring(user_id(), 0), me);
  return generated_elements.GetSize() > 0 ? 1 : 0;
}
