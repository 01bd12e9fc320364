// Generation of an embedded bar: principal nodes, cuts at the host faces (solids) or
// edges (plane elements), bar elements with their mid nodes, and the load case of the
// master/slave ties; and the reconnection of a generated bar.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "ZKDiscreteReinforcementME/ZKDiscreteReinforcementME.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKCopyElementSelection/ZKSelectionMacroSupport.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKIsoMacroElement/ZKIsoMacroElement.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKOutputRegister/ZKLoadCaseNodeItems.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"
#include "ZKUtils/zkimsl.h"

namespace {

// Generates a bar by cutting its polyline at the host elements and tying the resulting nodes to
// them, and ties an existing bar again. generate_elements() refines the principal nodes, creates
// their model nodes, lets HostScan walk the host groups, then writes elements, a load case and
// finally the mid nodes. HostScan keeps the element at hand and collects the ties until
// fill_load_case() hands them over. The tied bit in a node's flag word keeps it from being tied
// twice. Cut ordering uses static data of ZKNodeId, so generation holds the critical section.
constexpr unsigned kTied = 1u;
using Point = std::array<double, 3>;

// Starts inverted, with lo above hi, so the first added point sets both limits and a box without
// points meets and holds nothing of ordinary size.
struct Box {
  double lo[3] = {1e20, 1e20, 1e20};
  double hi[3] = {-1e20, -1e20, -1e20};
  void add(const double* p, int d) {
    for (int i = 0; i < d; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
  }
  // The margin h widens the box on both sides, so boxes that merely touch, or miss each other by
  // less than h, still count as meeting.
  bool meets(const Box& o, double h, int d) const {
    for (int i = 0; i < d; ++i)
      if (lo[i] - h > o.hi[i] || hi[i] + h < o.lo[i]) return false;
    return true;
  }
  bool holds(const double* p, double h, int d) const {
    for (int i = 0; i < d; ++i)
      if (p[i] < lo[i] - h || p[i] > hi[i] + h) return false;
    return true;
  }
};

// A host element shape: kind 2 triangle, 3 quadrilateral, 4 hexahedron, 5 tetrahedron,
// 6 wedge (0: the group hosts nothing); count is the node count of the ties, all nodes
// of a quadratic element (an 18-node brick as 16), else the corners.
struct HostShape {
  // The default state, kind 0, means that the element cannot be a host. classify() falls back to
  // it when an element has fewer nodes than corners.
  int kind = 0;
  int corners = 0;
  bool quadratic = false;
  int count = 0;
  bool solid() const { return kind >= 4; }
};

// Reduces the element shapes to five kinds and decides by the node count whether mid nodes are
// used. Shape 8 with 20 nodes gives kind 4, quadratic, count 20; with 18 nodes the count is 16;
// with 12 nodes it is taken as linear with count 8.
HostShape classify(int shape, int n) {
  HostShape h;
  switch (shape) {
    case 2:
    case 10: h.kind = 2, h.corners = 3, h.quadratic = n == 6; break;
    case 3:
    case 11: h.kind = 3, h.corners = 4, h.quadratic = n == 8 || n == 9; break;
    case 4:
    case 8: h.kind = 4, h.corners = 8, h.quadratic = n == 16 || n == 18 || n == 20; break;
    case 5: h.kind = 5, h.corners = 4, h.quadratic = n == 10; break;
    case 6:
    case 9: h.kind = 6, h.corners = 6, h.quadratic = n == 15; break;
    default: return h;
  }
  if (n < h.corners) return HostShape{};
  h.count = h.quadratic ? (n == 18 ? 16 : n) : h.corners;
  return h;
}

// One element face: kind 2 triangle or 3 quadrilateral, its node count and its element
// node numbers (1-based) in the order the intersection wants them.
struct Face {
  unsigned kind;
  int count;
  int nodes[8];
};

// Corners come first, in order around the face, then the mid nodes of the edges in the same order:
// the third face has corners 1, 5, 6, 2, and node 17 lies between 1 and 5.
constexpr Face kHex20[6] = {{3, 8, {1, 2, 3, 4, 9, 10, 11, 12}},   {3, 8, {5, 6, 7, 8, 13, 14, 15, 16}},
                            {3, 8, {1, 5, 6, 2, 17, 13, 18, 9}},   {3, 8, {4, 8, 7, 3, 20, 15, 19, 11}},
                            {3, 8, {1, 4, 8, 5, 12, 20, 16, 17}},  {3, 8, {2, 3, 7, 6, 10, 19, 14, 18}}};
// The four side faces have mid nodes on two opposite edges. Their corners are ordered so that the
// fifth node belongs to the first edge and the sixth to the third: in 2, 1, 5, 6 node 9 lies on
// 2-1 and node 13 on 5-6.
constexpr Face kHex16[6] = {{3, 8, {1, 2, 3, 4, 9, 10, 11, 12}}, {3, 8, {5, 6, 7, 8, 13, 14, 15, 16}},
                            {3, 6, {2, 1, 5, 6, 9, 13}},         {3, 6, {3, 4, 8, 7, 11, 15}},
                            {3, 6, {1, 4, 8, 5, 12, 16}},        {3, 6, {2, 3, 7, 6, 10, 14}}};
constexpr Face kHex8[6] = {{3, 4, {1, 2, 3, 4}}, {3, 4, {5, 6, 7, 8}}, {3, 4, {1, 5, 6, 2}},
                           {3, 4, {4, 8, 7, 3}}, {3, 4, {1, 4, 8, 5}}, {3, 4, {2, 3, 7, 6}}};
constexpr Face kTet10[4] = {{2, 6, {1, 2, 3, 5, 6, 7}}, {2, 6, {2, 3, 4, 6, 9, 8}}, {2, 6, {1, 2, 4, 5, 8, 10}},
                            {2, 6, {3, 1, 4, 7, 10, 9}}};
constexpr Face kTet4[4] = {{2, 3, {1, 2, 3}}, {2, 3, {2, 3, 4}}, {2, 3, {1, 2, 4}}, {2, 3, {3, 1, 4}}};
constexpr Face kWedge15[5] = {{2, 6, {1, 2, 3, 7, 8, 9}},
                              {2, 6, {4, 5, 6, 10, 11, 12}},
                              {3, 8, {1, 3, 6, 4, 9, 15, 12, 13}},
                              {3, 8, {2, 3, 6, 5, 8, 15, 11, 14}},
                              {3, 8, {1, 2, 5, 4, 7, 14, 10, 13}}};
constexpr Face kWedge6[5] = {{2, 3, {1, 2, 3}}, {2, 3, {4, 5, 6}}, {3, 4, {1, 3, 6, 4}}, {3, 4, {2, 3, 6, 5}},
                             {3, 4, {1, 2, 5, 4}}};

// The faces of a solid host element.
const Face* faces_of(const HostShape& h, int n, int& count) {
  switch (h.kind) {
    case 4:
      count = 6;
      // An 18-node brick also uses the 16-node table, in line with the count that classify() gives
      // it.
      return !h.quadratic ? kHex8 : n == 20 ? kHex20 : kHex16;
    case 5:
      count = 4;
      return h.quadratic ? kTet10 : kTet4;
    case 6:
      count = 5;
      return h.quadratic ? kWedge15 : kWedge6;
    default: count = 0; return nullptr;
  }
}

// Reads a component that a plane node does not store as 0, so the geometry can work with three
// components throughout.
double coordinate(const ZKNode& node, int i) { return i <= node.coords.size() ? node.coords(i) : 0.0; }

RCV column(const Point& p) {
  RCV v(3);
  for (int i = 1; i <= 3; ++i) v(i) = p[i - 1];
  return v;
}

double vector_length_of(const Point& a, const Point& b, int d) {
  double s = 0.0;
  for (int i = 0; i < d; ++i) s += (b[i] - a[i]) * (b[i] - a[i]);
  return std::sqrt(s);
}

// Chord parameters of a polyline from -1 to 1.
std::vector<double> chord_parameters(const std::vector<Point>& P, int m, int d) {
  // Slot 0 is unused, to match the 1-based points. For pieces of length 1 and 3 the running
  // lengths 0, 1, 4 become -1, -0.5, 1. If all points coincide the length is 0 and the parameters
  // are set to 0 instead of dividing by it.
  std::vector<double> s(m + 1, 0.0);
  for (int k = 2; k <= m; ++k) s[k] = s[k - 1] + vector_length_of(P[k - 1], P[k], d);
  const double L = m >= 1 ? s[m] : 0.0;
  for (int k = 1; k <= m; ++k) s[k] = L > 0.0 ? 2.0 * s[k] / L - 1.0 : 0.0;
  return s;
}

bool mask_bit(const AB_UM<unsigned, unsigned>& mask, int k) {
  // Nodes count from 1, and node k has bit k % 32 of word k / 32 + 1. A node beyond the stored
  // words reads as not smooth; an empty mask has a meaning of its own, which interpolate_coords()
  // handles before it asks here.
  const int w = k / 32 + 1;
  return w <= mask.GetSize() && (mask(w) & (1u << (k % 32))) != 0u;
}

void set_mask_bit(AB_UM<unsigned, unsigned>& mask, int k, bool on) {
  const int w = k / 32 + 1;
  if (w > mask.GetSize()) {
    const int old = mask.GetSize();
    mask.SetSize(w, -1);
    // New words are zeroed explicitly, so nodes skipped over when the mask grows read as not
    // smooth.
    for (int i = old + 1; i <= w; ++i) mask(i) = 0u;
  }
  if (on)
    mask(w) |= 1u << (k % 32);
  else
    mask(w) &= ~(1u << (k % 32));
}

CString formatted(const CString& format, int a, int b) {
  char text[512];
  // The format comes from the generator and takes two integers. The result is cut at 511
  // characters and stays terminated.
  std::snprintf(text, sizeof text, format.GetString(), a, b);
  return CString(text);
}

// One tie candidate: a point, the model node it stands for and its flag word.
struct Candidate {
  Point x;
  int node;
  // Points into a flag array owned by the caller, so a tie found here is visible there. That array
  // must neither grow nor go away while the candidates are in use.
  unsigned* flag;
};

// What the host passes share while one bar is generated or reconnected.
class HostScan {
 public:
  // Binds the scan to current or reference coordinates once, so that bar and hosts are compared in
  // the same configuration. gen may be null for reconnection, which makes no cuts.
  HostScan(ZKDiscreteReinforcementME& bar, ZKFEModel& model, ZKFEModelGenerate* gen)
      : bar(bar),
        model(model),
        gen(gen),
        nodes(bar.use_current_coords() != 0 ? model.nodes : model.reference_nodes),
        dimension(model.get_dimension()),
        d(std::min(std::max(model.get_dimension(), 1), 3)),
        abs_err(bar.get_abs_err(&model)),
        tol(bar.get_ext_abs_err(bar.get_abs_err(&model))) {}

  ZKDiscreteReinforcementME& bar;
  ZKFEModel& model;
  ZKFEModelGenerate* gen;
  AO<ZKNode>& nodes;
  const int dimension;
  // The dimension clamped to 1..3, used as the loop bound over components; dimension itself keeps
  // the model's value for the case decisions.
  const int d;
  const double abs_err;
  const double tol;
  std::vector<Point> P;  // principal nodes, 1-based
  Box bar_box;           // of the principal nodes (or of the bar nodes when reconnecting)
  // Owns the ties until fill_load_case() releases them. The pointer that new_tie() returns stays
  // valid while the vector grows, because growth moves the owning pointers and not the objects.
  std::vector<std::unique_ptr<ZKMasterSlaveNodes>> ties;

  // The element at hand.
  ZKElement* element = nullptr;
  int element_shape = 0;
  HostShape host;
  int n = 0;
  // Everything from here to box describes the element that load_element() took last and is
  // overwritten by the next call.
  std::vector<Point> X;  // 1-based
  std::vector<int> at;   // internal node numbers, 1-based
  Box box;

  ZKMasterSlaveNodes* new_tie() {
    ties.push_back(std::make_unique<ZKMasterSlaveNodes>(
        bar.skip_dofs_mask, bar.allow_ldofs_mask, bar.reject_outside_element, bar.outside_tolerance,
        bar.accept_outside_first_element, bar.accept_outside_and_smooth));
    return ties.back().get();
  }

  // The host groups of the principal-node and mid-node passes.
  std::vector<int> host_groups(bool with_selection) const {
    std::vector<int> hosts;
    const int groups = model.element_groups.GetSize();
    // The first source that applies decides: a named selection, then the FROM/AT intervals, then
    // all groups. A selection name that is not found gives an empty list, and the search does not
    // fall back to the other sources.
    if (with_selection && !bar.embedding_selection.IsEmpty()) {
      if (AB_UM<int, int>* list = zk_selection_named_list(model, bar.embedding_selection))
        for (int i = 1; i <= list->GetSize(); ++i) {
          SId<int, int, ZKElementGroup> g;
          const int p = g.get_id((*list)(i), 0);
          if (p > 0 && p <= groups) hosts.push_back(p);
        }
    } else if (bar.embedding_intervals.GetSize() > 0) {
      hosts = bar.interval_host_groups(groups);
    } else {
      for (int g = 1; g <= groups; ++g) hosts.push_back(g);
    }
    return hosts;
  }

  // The group's element type when it can host the bar, else null.
  ZKElementType* host_type(int g) {
    // The bar's own group is left out, or the bar could be tied to reinforcement elements. Gap
    // elements are refused as hosts as well.
    if (g == std::abs(static_cast<int>(bar.group_id))) return nullptr;
    ZKElementGroup& group = model.element_groups(g);
    ZKElementType* type = group.get_element_type(&model);
    if (type == nullptr || type->is_gap() != 0) return nullptr;
    return type;
  }

  // Takes the element's nodes and box; false when the element is skipped.
  bool load_element(ZKElement& e, int shape) {
    // The members are set before the tests, so after a false result they describe the rejected
    // element and must not be used.
    element = &e;
    element_shape = shape;
    n = e.incidences.GetSize();
    host = classify(shape, n);
    if (host.kind == 0) return false;
    X.assign(n + 1, Point{0.0, 0.0, 0.0});
    at.assign(n + 1, 0);
    box = Box{};
    for (int j = 1; j <= n; ++j) {
      at[j] = static_cast<int>(e.incidences(j));
      // An element with a node number outside the array is skipped as a whole, because its
      // geometry would be incomplete.
      if (at[j] < 1 || at[j] > nodes.GetSize()) return false;
      for (int i = 1; i <= d; ++i) X[j][i - 1] = coordinate(nodes(at[j]), i);
      box.add(X[j].data(), d);
    }
    // A cheap rejection before the costly face tests. Most gain comes from large models, where few
    // elements lie near the bar.
    return box.meets(bar_box, tol, d);
  }

  // ---- cuts of the principal segments ----

  // The cut point of segment i found: inserted into bar_nodes in bar order unless a bar
  // node is there already; the new node's index, or 0.
  int insert_cut(int i, const double* point) {
    int first = 0, last = 0;
    // Asked anew for each cut, since an earlier insertion moves the places of all later segments.
    bar.calculate_limit_segment_ids(i, first, last);
    // princ_dir and coords are static members of ZKNodeId that its comparisons use to order nodes
    // along the segment. They must be set before the loop below, and another thread must not
    // change them meanwhile.
    ZKNodeId::princ_dir.SetSize(d, -1);
    for (int k = 1; k <= d; ++k) ZKNodeId::princ_dir(k) = P[i + 1][k - 1] - P[i][k - 1];
    for (int k = 1; k <= d; ++k) ZKNodeId::coords(k) = point[k - 1];
    ZKNodeId work;
    // Id 0 names no model node; the entry stands for the point just stored in the static
    // coordinates.
    work.node_id.attach_id(0);
    // The cut goes before the first bar node of the segment's range that lies beyond it;
    // a cut before principal node i (a face within the tolerance behind it) or beyond
    // principal node i + 1 has no place in the segment.
    int p = last + 1;
    for (int q = first; q <= last; ++q) {
      // The same point is met again when two host elements share the face. The node exists by
      // then, and the caller still treats the element as cut.
      if (bar.bar_nodes(q) == work) return 0;
      if (p > last && work < bar.bar_nodes(q)) p = q;
    }
    // Take a segment with places 1 and 2: a cut between them gets p = 2 and is inserted there. p =
    // 1 means in front of principal node i, and p = 3 beyond node i + 1, so both are dropped.
    if (p <= first || p > last) return 0;
    if (std::fabs(bar.minimum_node_distance) > 1e-10) {
      for (int q = 1; q <= bar.bar_nodes.GetSize(); ++q) {
        const ZKNode& other = nodes(static_cast<int>(bar.bar_nodes(q).node_id));
        bool close = true;
        // Closeness is judged per component and not by distance: with a minimum of 0.1 an offset
        // of 0.09 in all directions is close, while 0.11 in a single direction is not. A dropped
        // cut leaves no node and no tie.
        for (int k = 1; k <= d; ++k)
          if (std::fabs(coordinate(other, k) - point[k - 1]) >= bar.minimum_node_distance) close = false;
        if (close) return 0;
      }
    }
    // Goes together with the insertion below. If one happened without the other, the segment
    // ranges from calculate_limit_segment_ids() would no longer fit bar_nodes.
    bar.node_counts(i + 1) += 1;
    const int ref = model.nodes_smart_ids_map.generate_next_ref_id(0, 1);
    const int made = zk_macro_output_node(model, ref, point[0], point[1], d >= 3 ? point[2] : 0.0);
    ZKNodeId entry;
    entry.node_id.attach_id(made);
    bar.bar_nodes.InsertAtF(p, entry);
    // Between two principal nodes with properties the cut gets both.
    if (i + 1 <= bar.node_props.GetSize()) {
      // A property number of 0 or one outside the name table means none. The two names are joined
      // only when both ends have one, so a cut next to an unnamed node gets no property here.
      const int a = bar.node_props(i), b = bar.node_props(i + 1);
      const int names = bar.node_prop_names.GetSize();
      if (a >= 1 && a <= names && b >= 1 && b <= names)
        bar.output_nodeprop(ref, (bar.node_prop_names(a) + bar.node_prop_names(b)).GetString());
    }
    return made;
  }

  // Every principal segment against one face of a solid; true on a cut.
  bool cut_face(const Face& f) {
    std::vector<RCV> corners;
    // The pointers in p are taken after all corners are stored, and the vector does not change
    // afterwards, so they stay valid during the intersection calls.
    corners.reserve(f.count);
    for (int c = 0; c < f.count; ++c) corners.push_back(column(X[f.nodes[c]]));
    const RCV* p[8] = {};
    for (int c = 0; c < f.count; ++c) p[c] = &corners[c];
    bool found = false;
    const int m = static_cast<int>(P.size()) - 1;
    for (int i = 1; i < m; ++i) {
      Box segment;
      segment.add(P[i].data(), d);
      segment.add(P[i + 1].data(), d);
      // Tests this segment alone against the element, because load_element() compared the box of
      // the whole bar, which a long bent bar may fill poorly.
      if (!segment.meets(box, tol, d)) continue;
      const RCV a = column(P[i]), b = column(P[i + 1]);
      // w receives the weights of the face nodes and has room for at least three.
      RCV x(3), w(std::max(f.count, 3));
      int hit = 0;
      if (f.count == 3)
        hit = ZKFEModelGenerate::line_3_nodes_triangular_plane_intersection_3D(*p[0], *p[1], *p[2], a, b, x, w, tol);
      else if (f.count == 4)
        hit = ZKFEModelGenerate::line_4_nodes_quad_plane_intersection_3D(*p[0], *p[1], *p[2], *p[3], a, b, x, &w,
                                                                         tol);
      else
        hit = ZKFEModelGenerate::line_plane_intersection_3D(f.kind, a, b, x, &w, tol, f.count, p[0], p[1], p[2],
                                                            p[3], p[4], p[5], p[6], p[7]);
      if (hit == 0) continue;
      // Set before insert_cut() because an element is pierced even when the node exists already,
      // for instance from its neighbour on the same face. The principal nodes inside it must still
      // be looked for.
      found = true;
      const double point[3] = {x(1), x(2), x(3)};
      const int made = insert_cut(i, point);
      if (made == 0) continue;
      ZKMasterSlaveNodes* tie = new_tie();
      tie->slave_node.attach_id(made);
      tie->shape = static_cast<unsigned>(element_shape);
      // master_nodes lists all nodes of the host element, while the cached list holds the face
      // nodes with the weights found here. A cut on a linear brick thus has eight masters and four
      // cached weights.
      tie->master_nodes.SetSize(n, -1);
      for (int j = 1; j <= n; ++j) tie->master_nodes(j).attach_id(at[j]);
      tie->cached_master_nodes.SetSize(f.count, -1);
      tie->cached_coeffs.resize(f.count);
      for (int c = 0; c < f.count; ++c) {
        tie->cached_master_nodes(c + 1).attach_id(at[f.nodes[c]]);
        tie->cached_coeffs(c + 1) = w(c + 1);
      }
    }
    return found;
  }

  // Every principal segment against the edges of a plane element; true on a cut.
  bool cut_edges() {
    bool found = false;
    const int c = host.corners;
    const int m = static_cast<int>(P.size()) - 1;
    for (int k = 1; k <= c; ++k) {
      // The last edge closes the outline. For an 8-node quadrilateral, k = 4 joins corners 4 and 1
      // with mid node 4 + 4 = 8; mid 0 marks a straight edge.
      const int e1 = k, e2 = k == c ? 1 : k + 1, mid = host.quadratic ? c + k : 0;
      const RCV A = column(X[e1]), B = column(X[e2]);
      const RCV M = mid > 0 ? column(X[mid]) : RCV(3);
      for (int i = 1; i < m; ++i) {
        Box segment;
        segment.add(P[i].data(), d);
        segment.add(P[i + 1].data(), d);
        if (!segment.meets(box, tol, d)) continue;
        const RCV a = column(P[i]), b = column(P[i + 1]);
        double x = 0.0, y = 0.0, w[3] = {0.0, 0.0, 0.0};
        const int hit = mid > 0 ? ZKFEModelGenerate::curve_line_intersection_2D(A, B, M, a, b, x, y, w[0], w[1], w[2],
                                                                                tol)
                                : ZKFEModelGenerate::line_line_intersection_2D(A, B, a, b, x, y, w[0], w[1], tol);
        if (hit == 0) continue;
        found = true;
        // The edge intersections work in the plane, so the third component is 0.
        const double point[3] = {x, y, 0.0};
        const int made = insert_cut(i, point);
        if (made == 0) continue;
        // The order must match the weights: first end, second end, mid node. A straight edge uses
        // the first two entries, a curved one all three.
        const int ids[3] = {at[e1], at[e2], mid > 0 ? at[mid] : 0};
        const int count = mid > 0 ? 3 : 2;
        ZKMasterSlaveNodes* tie = new_tie();
        tie->slave_node.attach_id(made);
        tie->master_nodes.SetSize(count, -1);
        tie->cached_master_nodes.SetSize(count, -1);
        tie->cached_coeffs.resize(count);
        for (int q = 1; q <= count; ++q) {
          tie->master_nodes(q).attach_id(ids[q - 1]);
          tie->cached_master_nodes(q).attach_id(ids[q - 1]);
          tie->cached_coeffs(q) = w[q - 1];
        }
      }
    }
    return found;
  }

  // ---- ties of points inside an element ----

  // Ties the untied candidates inside the solid at hand by its master coefficients;
  // slack2 widens the distance limit around the centroid. True when one was tied.
  bool within_solid(std::vector<Candidate>& candidates, unsigned shape, int count, double slack2) {
    // Centroid and greatest squared node distance give a sphere around the element that rejects
    // points before the coefficients are calculated. For a unit cube the squared radius is 0.75,
    // so with no slack a point at squared distance 0.8 is passed over.
    double c[3] = {0.0, 0.0, 0.0};
    for (int j = 1; j <= n; ++j)
      for (int i = 0; i < 3; ++i) c[i] += X[j][i] / n;
    double r2 = -1.0;
    for (int j = 1; j <= n; ++j) {
      double s = 0.0;
      for (int i = 0; i < 3; ++i) s += (X[j][i] - c[i]) * (X[j][i] - c[i]);
      r2 = std::max(r2, s);
    }
    RCV xs(n), ys(n), zs(n);
    for (int j = 1; j <= n; ++j) xs(j) = X[j][0], ys(j) = X[j][1], zs(j) = X[j][2];
    // Starts at a huge value and is handed on from one candidate to the next within this element.
    double accuracy = 1e20;
    bool any = false;
    for (Candidate& k : candidates) {
      if (!box.holds(k.x.data(), tol, d)) continue;
      // A node tied already (by this pass or before it, as a node shared with another
      // bar) is embedded here as well.
      if ((*k.flag & kTied) != 0u) {
        // Reports the element as an embedding one without a second tie; two ties for one slave
        // node would constrain it twice.
        any = true;
        continue;
      }
      double s = 0.0;
      for (int i = 0; i < 3; ++i) s += (k.x[i] - c[i]) * (k.x[i] - c[i]);
      if (s > r2 + slack2) continue;
      // Built before the calculation because its dofs_map takes part in it. If the point turns out
      // to lie outside, the tie is dropped again when it leaves scope.
      auto tie = std::make_unique<ZKMasterSlaveNodes>(bar.skip_dofs_mask, bar.allow_ldofs_mask,
                                                      bar.reject_outside_element, bar.outside_tolerance,
                                                      bar.accept_outside_first_element, bar.accept_outside_and_smooth);
      RCV coefficients(n);
      int used = count;
      if (ZKMasterSlaveNodes::calculate_master_node_coefficients_3D(
              element, &tie->dofs_map, shape, xs, ys, zs, used, k.x[0], k.x[1], k.x[2], coefficients,
              bar.reject_outside_element, tol - abs_err, abs_err, accuracy, nullptr) == 0)
        continue;
      *k.flag |= kTied;
      // The count is passed to the calculation and then limited to 1..n, so the loops below stay
      // inside at and coefficients.
      used = std::max(1, std::min(used, n));
      tie->slave_node.attach_id(k.node);
      tie->shape = shape;
      tie->master_nodes.SetSize(used, -1);
      for (int j = 1; j <= used; ++j) tie->master_nodes(j).attach_id(at[j]);
      tie->cached_master_nodes = tie->master_nodes;
      tie->cached_coeffs.resize(used);
      for (int j = 1; j <= used; ++j) tie->cached_coeffs(j) = coefficients(j);
      ties.push_back(std::move(tie));
      any = true;
    }
    return any;
  }

  // Ties the untied candidates inside the plane element at hand by its 2D master
  // coefficients (plane models only).
  bool within_surface_2D(std::vector<Candidate>& candidates, int count) {
    // The coefficients are calculated from x and y alone, which would ignore the height of a point
    // over a shell in a 3D model.
    if (dimension != 2) throw_zk(ZKException, 303, "dimension==2");
    RCV xs(count), ys(count);
    for (int j = 1; j <= count; ++j) xs(j) = X[j][0], ys(j) = X[j][1];
    double accuracy = 1e20;
    bool any = false;
    for (Candidate& k : candidates) {
      if (!box.holds(k.x.data(), tol, d)) continue;
      if ((*k.flag & kTied) != 0u) {
        any = true;
        continue;
      }
      RCV coefficients(count);
      // A result of 0 leaves the candidate untied, so that an element visited later can still take
      // it.
      if (ZKMasterSlaveNodes::calculate_master_node_coefficients_2D(
              static_cast<unsigned>(element_shape), xs, ys, count, k.x[0], k.x[1], coefficients,
              bar.reject_outside_element, tol - abs_err, abs_err, accuracy) == 0)
        continue;
      *k.flag |= kTied;
      ZKMasterSlaveNodes* tie = new_tie();
      tie->slave_node.attach_id(k.node);
      tie->master_nodes.SetSize(count, -1);
      for (int j = 1; j <= count; ++j) tie->master_nodes(j).attach_id(at[j]);
      tie->cached_master_nodes = tie->master_nodes;
      tie->cached_coeffs = coefficients;
      any = true;
    }
    return any;
  }

  // Ties the untied candidates that lie on the linear plane element at hand by the area
  // test; the masters get their coefficients when the constraint is assembled.
  bool within_linear_surface(std::vector<Candidate>& candidates) {
    if (element_shape != 2 && element_shape != 3 && element_shape != 10 && element_shape != 11) return false;
    const int c = host.corners;
    AB_UM<int, int> list;
    list.SetSize(c, -1);
    for (int j = 1; j <= c; ++j) list(j) = at[j];
    const int dim = dimension >= 3 ? 3 : 2;
    // The two areas serve as lower and upper limit for the comparison with the sum of the
    // triangles below.
    const double A0 = ZKFEModelGenerate::patched_surface_area(0, dim, list, c, &nodes, abs_err);
    const double A1 = ZKFEModelGenerate::patched_surface_area(1, dim, list, c, &nodes, abs_err);
    bool any = false;
    for (Candidate& k : candidates) {
      if ((*k.flag & kTied) != 0u || !box.holds(k.x.data(), tol, d)) continue;
      const RCV q = column(k.x);
      // Adds the triangles formed by the point and the edges. At the centre of a unit square they
      // are 4 x 0.25 = 1, the area itself. At (1.5, 0.5) they give 0.25 + 0.25 + 0.25 + 0.75 =
      // 1.5, which is too much, so the point is outside.
      double S = 0.0;
      for (int j = 1; j <= c; ++j)
        S += ZKFEModelGenerate::surface_area(column(X[j]), column(X[j == c ? 1 : j + 1]), q);
      // Written as a negated condition so that a sum that is not a number is rejected as well. The
      // small constant allows for rounding when the point lies on an edge.
      if (!(S + 2.220446049250313e-13 >= A0 && S - 2.220446049250313e-13 <= A1)) continue;
      *k.flag |= kTied;
      ZKMasterSlaveNodes* tie = new_tie();
      tie->slave_node.attach_id(k.node);
      tie->master_nodes.SetSize(n, -1);
      for (int j = 1; j <= n; ++j) tie->master_nodes(j).attach_id(at[j]);
      any = true;
    }
    return any;
  }

  // Ties of model nodes (reconnection, mid nodes) into the element at hand.
  bool tie_nodes_in_element(std::vector<Candidate>& candidates) {
    if (host.solid()) return within_solid(candidates, static_cast<unsigned>(element_shape), host.count, 0.0);
    // Quadratic plane elements are handled in 2D models; in other dimensions they tie nothing, as
    // the area test below is meant for linear ones.
    if (host.quadratic) return dimension == 2 ? within_surface_2D(candidates, host.count) : false;
    return within_linear_surface(candidates);
  }

  // The pass over the host groups that ties model nodes; stops when all are tied.
  void tie_nodes(const std::vector<int>& hosts, std::vector<Candidate>& candidates) {
    // Asked after an element has tied or met a candidate, to end the search early; a node is tied
    // to the first element that takes it, in the order of the groups and their elements.
    auto all_tied = [&] {
      for (const Candidate& k : candidates)
        if ((*k.flag & kTied) == 0u) return false;
      return true;
    };
    for (int g : hosts) {
      ZKElementType* type = host_type(g);
      if (type == nullptr) continue;
      // Rejects a whole group by its element type. The elements are classified again one by one,
      // because load_element() goes by the node count of the element itself.
      const HostShape h = classify(type->element_shape, type->get_total_number_of_nodes());
      if (h.kind == 0 || (!h.solid() && h.quadratic && dimension >= 3)) continue;
      ZKElementGroup& group = model.element_groups(g);
      for (int e = 1; e <= group.elements.GetSize(); ++e) {
        ZKElement& el = group.elements(e);
        if (static_cast<int>(el.element_id) < 1 || !load_element(el, type->element_shape)) continue;
        if (host.kind == 0 || (!host.solid() && host.quadratic && dimension >= 3)) continue;
        if (tie_nodes_in_element(candidates) && all_tied()) return;
      }
    }
  }

  std::vector<Candidate> node_candidates(const std::vector<int>& ids, std::vector<unsigned>& flags) {
    std::vector<Candidate> out;
    // Sized once before the addresses are taken. The caller must keep flags alive and unchanged in
    // size as long as it uses the candidates.
    flags.assign(ids.size(), 0u);
    for (size_t i = 0; i < ids.size(); ++i) {
      Point x{0.0, 0.0, 0.0};
      for (int k = 1; k <= d; ++k) x[k - 1] = coordinate(nodes(ids[i]), k);
      out.push_back(Candidate{x, ids[i], &flags[i]});
    }
    return out;
  }

  void fill_load_case(ZKLoadCase& load_case) {
    // release() passes the ownership to the load case. The list is empty afterwards, so the same
    // scan can collect the ties of the mid nodes without adding these again.
    for (auto& tie : ties) load_case.append_support(tie.release());
    ties.clear();
  }
};

}  // namespace

// Intersects the line a-b with a triangle or a four-node face by Newton iteration for the face
// coordinates r, s and the line parameter t. Returns 1 with point and one weight per corner, or 0
// for a line of no length, a singular system or a hit outside. t may have changed even when the
// result is 0.
int ZKDiscreteReinforcementME::segment_face_intersection(const double (*face)[3], int corners, const double* a,
                                                         const double* b, double tol, double* point, double& t,
                                                         double* coefficients) {
  double d[3], length2 = 0.0;
  for (int i = 0; i < 3; ++i) d[i] = b[i] - a[i], length2 += d[i] * d[i];
  if (length2 <= 0.0) return 0;
  const double length = std::sqrt(length2);
  // Starts in the middle of the face and of the segment: 0, 0 for a quadrilateral, 1/3, 1/3 for a
  // triangle.
  double r = corners == 4 ? 0.0 : 1.0 / 3.0, s = r;
  t = 0.5;
  auto solve3 = [](double m[3][3], const double* rhs, double* x) {
    auto det = [](double q[3][3]) {
      return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) - q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
             q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
    };
    // Solves by Cramer's rule. The determinant vanishes when the line runs parallel to the face or
    // the face is degenerate, and then there is no single intersection to return.
    const double D = det(m);
    if (std::fabs(D) < 1e-300) return false;
    for (int c = 0; c < 3; ++c) {
      double q[3][3];
      for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k) q[row][k] = k == c ? rhs[row] : m[row][k];
      x[c] = det(q) / D;
    }
    return true;
  };
  constexpr double R[4] = {-1, 1, 1, -1}, S[4] = {-1, -1, 1, 1};
  for (int iteration = 0; iteration < 30; ++iteration) {
    double n[4], nr[4], ns[4];
    if (corners == 4) {
      for (int k = 0; k < 4; ++k) {
        n[k] = 0.25 * (1 + R[k] * r) * (1 + S[k] * s);
        nr[k] = 0.25 * R[k] * (1 + S[k] * s);
        ns[k] = 0.25 * S[k] * (1 + R[k] * r);
      }
    } else {
      n[0] = 1 - r - s, n[1] = r, n[2] = s;
      nr[0] = -1, nr[1] = 1, nr[2] = 0;
      ns[0] = -1, ns[1] = 0, ns[2] = 1;
    }
    double f[3], jac[3][3];
    for (int i = 0; i < 3; ++i) {
      double x = 0.0, xr = 0.0, xs = 0.0;
      for (int k = 0; k < corners; ++k) x += n[k] * face[k][i], xr += nr[k] * face[k][i], xs += ns[k] * face[k][i];
      // The residual is the point on the line minus the point on the face. The columns are the
      // face's two tangents and the negative line direction, so the solution is added to r, s and
      // t.
      f[i] = a[i] + t * d[i] - x;
      jac[i][0] = xr, jac[i][1] = xs, jac[i][2] = -d[i];
    }
    double step[3];
    if (!solve3(jac, f, step)) return 0;
    r += step[0], s += step[1], t += step[2];
    // A flat triangle converges at once. On a warped quadrilateral the iteration can run away, and
    // coordinates beyond 1000 are far outside the face anyway.
    if (std::fabs(r) > 1000 || std::fabs(s) > 1000) return 0;
    if (std::fabs(step[0]) + std::fabs(step[1]) < 1e-14 && std::fabs(step[2]) * length < 1e-14 * (1 + length)) break;
  }
  const double e = 1e-9;
  const bool inside = corners == 4 ? std::fabs(r) <= 1 + e && std::fabs(s) <= 1 + e
                                   : r >= -e && s >= -e && r + s <= 1 + e;
  // Converts the length tolerance to the scale of t: with tol 0.01 and a length of 2, t may run
  // from -0.005 to 1.005. A hit just beyond an end is thus accepted, and insert_cut() decides
  // whether it has a place in the segment.
  const double te = tol / length;
  if (!inside || t < -te || t > 1 + te) return 0;
  if (corners == 4) {
    // The weights add up to 1. For a unit square with corners counted from the origin, a hit at
    // (0.25, 0.5) has r = -0.5, s = 0 and the weights 0.375, 0.125, 0.125, 0.375.
    for (int k = 0; k < 4; ++k) coefficients[k] = 0.25 * (1 + R[k] * r) * (1 + S[k] * s);
  } else {
    coefficients[0] = 1 - r - s, coefficients[1] = r, coefficients[2] = s;
  }
  for (int i = 0; i < 3; ++i) point[i] = a[i] + t * d[i];
  return 1;
}

void ZKDiscreteReinforcementME::interpolate_coords(double t, int count, const double* const* points, int m,
                                                   const AB_UM<unsigned, unsigned>& mask, int approximation,
                                                   const double* s, double* out) {
  if (m < 1 || count < 1) return;
  // Nodes count from 1 in this function, whereas points and s are indexed from 0, hence the k - 1.
  // Callers that keep slot 0 unused pass the address of slot 1.
  auto node = [&](int k, int i) { return points[k - 1][i]; };
  // Locate t among the node parameters s[0..m-1].
  for (int k = 1; k <= m; ++k)
    if (is_equal(t, s[k - 1], 2.2250738585072014e-303, 2.220446049250313e-13)) {
      for (int i = 0; i < count; ++i) out[i] = node(k, i);
      return;
    }
  // Outside the range the end node is returned; the curve is not extrapolated.
  if (t < s[0]) {
    for (int i = 0; i < count; ++i) out[i] = node(1, i);
    return;
  }
  if (t > s[m - 1]) {
    for (int i = 0; i < count; ++i) out[i] = node(m, i);
    return;
  }
  // Ends with t between the parameters of nodes k - 1 and k, so k runs from 2 to m.
  int k = 2;
  while (k < m && t > s[k - 1]) ++k;
  // The polyline counts as closed when its first and last node agree in all components within the
  // tolerance; two nodes cannot form a ring.
  bool closed = m > 2;
  for (int i = 0; i < count && closed; ++i)
    if (!is_equal(node(1, i), node(m, i), 1e-5, 0.001)) closed = false;
  // An empty mask makes all segments smooth. With a mask both end nodes of the segment must be
  // marked, and fewer than three nodes are joined by straight lines whatever the approximation
  // says.
  const bool smooth = (mask.GetSize() == 0 || (mask_bit(mask, k - 1) && mask_bit(mask, k))) && approximation >= 2 &&
                      approximation <= 4 && m >= 3;
  if (smooth) {
    // Up to four interpolation points: k-2, k-1, k, k+1 (wrapped on a closed polyline).
    int index[4];
    double shift[4];
    int np = 0;
    for (int j = k - 2; j <= k + 1; ++j) {
      int q = j;
      double add = 0.0;
      if (q < 1) {
        if (!closed) continue;
        // On a ring nodes 1 and m are the same point, so the neighbour before node 1 is m - 1 and
        // the one after m is 2. The parameters span 2 in total, which is the shift: with m = 5 and
        // s = 0.5 at node 4, it is used at -1.5.
        q = m - 1, add = -2.0;
      } else if (q > m) {
        if (!closed) continue;
        q = 2, add = 2.0;
      }
      index[np] = q, shift[np] = add, ++np;
    }
    for (int i = 0; i < count; ++i) {
      double xs[4], ys[4];
      for (int j = 0; j < np; ++j) xs[j] = s[index[j] - 1] + shift[j], ys[j] = node(index[j], i);
      // Near the ends of an open polyline only three points are left, and a parabola through them
      // replaces the chosen four-point rule.
      if (np < 4 || approximation == 3) {
        out[i] = interpolate_lagrange(t, np, xs, ys);
      } else if (approximation == 4) {
        AB_UM<double, double> X, Y;
        for (int j = 0; j < np; ++j) X.Add(xs[j]), Y.Add(ys[j]);
        out[i] = interpolate_piecewise_cubic(t, np, &X, &Y);
      } else {
        // The mean of two parabolas, through the first three and the last three points. Both pass
        // through the ends of the segment, so the mean does as well.
        out[i] = 0.5 * (interpolate_lagrange(t, 3, xs, ys) + interpolate_lagrange(t, 3, xs + 1, ys + 1));
      }
    }
    return;
  }
  if (approximation < 1 || approximation > 4) throw_zk(ZKException, 303, "0");
  const double a = s[k - 2], b = s[k - 1];
  // Linear between the two nodes. When their parameters practically coincide, the mean of the
  // nodes avoids the division.
  for (int i = 0; i < count; ++i)
    out[i] = std::fabs(b - a) > 1e-10 ? ((t - a) * node(k, i) + (b - t) * node(k - 1, i)) / (b - a)
                                      : 0.5 * (node(k, i) + node(k - 1, i));
}

int ZKDiscreteReinforcementME::generate_elements(ZKFEModel* model) {
  // Called during read() the bar is not complete yet; the request is noted and read() repeats the
  // call at its end.
  if (reading != 0) {
    generation_requested = 1;
    return 0;
  }
  // Filled bar_nodes mark a bar that has been generated, so a second call changes nothing until
  // delete_contents() has emptied them.
  if (model == nullptr || bar_nodes.GetSize() > 0) return 0;
  auto* gen = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
  if (gen == nullptr) return 0;
  // Held to the end of the function, since the cut ordering depends on static members of ZKNodeId,
  // which the next line sets up for this bar's coordinates.
  ZKReinforcementCriticalSection section;
  ZKNodeId::set_nodes_ptr_and_coords_dim(use_current_coords());
  HostScan scan(*this, *model, gen);
  const int d = scan.d;
  const int saved_mode = gen->prop_generation;
  // Mode 2 makes output_nodeprop() replace a given text by a segment name. It is switched off
  // while nodes with real property names are written, and turned on again around the segment
  // output below.
  if (saved_mode == 2) gen->prop_generation = 0;
  if (approximation < 1 || approximation > 4) throw_zk(ZKException, 303, "0");

  auto macro_point = [&](int k) {
    Point p{0.0, 0.0, 0.0};
    const RCV& c = gen->macro_nodes(std::abs(static_cast<int>(principal_nodes(k)))).coords;
    for (int i = 1; i <= std::min(c.size(), 3); ++i) p[i - 1] = c(i);
    return p;
  };

  // Refinement: segments longer than max_segment_size get evenly spaced principal nodes
  // on the bar's shape.
  if (max_segment_size > 0.0 && principal_nodes.GetSize() >= 2) {
    if (node_flags.GetSize() < principal_nodes.GetSize()) {
      const int old = node_flags.GetSize();
      node_flags.SetSize(principal_nodes.GetSize(), -1);
      for (int k = old + 1; k <= node_flags.GetSize(); ++k) node_flags(k) = 0;
    }
    const int m0 = principal_nodes.GetSize();
    // The original points, parameters and mask are kept apart, so new nodes are placed on the
    // shape of the bar as it was given and do not influence each other.
    std::vector<Point> P0(m0 + 1);
    for (int k = 1; k <= m0; ++k) P0[k] = macro_point(k);
    const std::vector<double> s0 = chord_parameters(P0, m0, d);
    const double L = [&] {
      double sum = 0.0;
      for (int k = 2; k <= m0; ++k) sum += vector_length_of(P0[k - 1], P0[k], d);
      return sum;
    }();
    std::vector<const double*> pts(m0);
    for (int k = 1; k <= m0; ++k) pts[k - 1] = P0[k].data();
    const AB_UM<unsigned, unsigned> mask0 = smooth_mask;
    std::vector<bool> bits(m0 + 1, false);
    for (int k = 1; k <= m0; ++k) bits[k] = mask_bit(mask0, k);
    // Goes from the last segment to the first, because inserting at k moves the places from k on
    // and leaves the segments still to be treated where they were.
    for (int k = m0; k >= 2; --k) {
      if ((s0[k] - s0[k - 1]) * 0.5 * L <= max_segment_size) continue;
      // The number of extra nodes. A segment of length 2.5 with a limit of 1 gives ceil(2.5) - 1 =
      // 2 nodes and three parts of about 0.83.
      const int j = static_cast<int>(std::ceil(vector_length_of(P0[k - 1], P0[k], d) / max_segment_size)) - 1;
      for (int i = 1; i <= j; ++i) {
        const double t = s0[k] - i * (s0[k] - s0[k - 1]) / (j + 1);
        double x[3] = {0.0, 0.0, 0.0};
        interpolate_coords(t, d, pts.data(), m0, mask0, approximation, s0.data() + 1, x);
        const int ref = gen->macro_nodes_smart_ids_map.generate_next_ref_id(0, 1);
        ZKMacroNodeSmartId nid;
        nid.set_ref_id(ref, -1);
        const int at = std::abs(static_cast<int>(nid));
        ZKMacroNode node;
        node.coords.resize(gen->macro_nodes(std::abs(static_cast<int>(principal_nodes(k)))).coords.size());
        for (int c = 1; c <= std::min(node.coords.size(), 3); ++c) node.coords(c) = x[c - 1];
        node.id = nid;
        if (at > gen->macro_nodes.GetSize()) gen->macro_nodes.SetSize(at, -1);
        gen->macro_nodes(at) = node;
        gen->macro_nodes(at).id.data_available();
        // Inserted before node k, nearest to it first, so that they end in ascending order.
        principal_nodes.InsertAtF(k, gen->macro_nodes(at).id);
        // The flag array has to grow in step with principal_nodes. The new node starts untied.
        node_flags.InsertAt(k - 1, 0u);
        // A new node is smooth when one of its neighbours is, so a segment with one smooth end
        // stays partly curved for the later interpolation of mid nodes.
        bits.insert(bits.begin() + k, bits[k - 1] || bits[k]);
      }
    }
    // An empty mask stays empty, which means smooth everywhere; filling it with zeros would turn
    // the whole bar straight.
    if (mask0.GetSize() > 0) {
      smooth_mask.RemoveAll();
      for (int k = 1; k < static_cast<int>(bits.size()); ++k) set_mask_bit(smooth_mask, k, bits[k]);
    }
  }
  const int m = principal_nodes.GetSize();

  // Principal nodes and their model nodes.
  scan.P.assign(m + 1, Point{0.0, 0.0, 0.0});
  if (node_flags.GetSize() < m) node_flags.SetSize(m, -1);
  // Starts with the principal nodes alone, one bar node for each; insert_cut() adds the others and
  // raises the counts.
  node_counts.SetSize(m, -1);
  bar_nodes.SetSize(m, -1);
  for (int k = 1; k <= m; ++k) {
    const int q = std::abs(static_cast<int>(principal_nodes(k)));
    scan.P[k] = macro_point(k);
    if (gen->macro_nodes_model_nodes.GetSize() < q) gen->macro_nodes_model_nodes.SetSize(q, -1);
    SId<int, int, ZKNode>& mapped = gen->macro_nodes_model_nodes(q);
    int at = static_cast<int>(mapped);
    // The macro node may already have a model node from another macro-element. That node is shared
    // and not doubled, and it is marked as tied so that this bar does not add a second tie.
    if (at > 0 && at <= model->nodes.GetSize() && static_cast<int>(model->nodes(at).node_id) > 0) {
      node_flags(k) |= kTied;
    } else {
      const int ref = model->nodes_smart_ids_map.generate_next_ref_id(0, 1);
      at = zk_macro_output_node(*model, ref, scan.P[k][0], scan.P[k][1], scan.P[k][2]);
      mapped.attach_id(at);
      // A flag left from an earlier generation must go, or the new node would be taken as tied and
      // stay loose.
      node_flags(k) &= ~kTied;
      if (k <= node_props.GetSize() && node_props(k) >= 1 && node_props(k) <= node_prop_names.GetSize())
        output_nodeprop(ref, node_prop_names(node_props(k)).GetString());
    }
    node_counts(k) = 1;
    bar_nodes(k).node_id.attach_id(at);
    scan.bar_box.add(scan.P[k].data(), d);
  }

  // Host scan: cuts at faces or edges, then the principal nodes inside the element.
  const std::vector<int> hosts = scan.host_groups(true);
  bool found_anywhere = false;
  std::vector<Candidate> principal;
  for (int k = 1; k <= m; ++k) {
    const int q = std::abs(static_cast<int>(principal_nodes(k)));
    // The flag is the word in node_flags itself, so the message loop after the scan sees which
    // nodes were tied.
    principal.push_back(Candidate{scan.P[k], static_cast<int>(gen->macro_nodes_model_nodes(q)), &node_flags(k)});
  }
  for (int g : hosts) {
    ZKElementType* type = scan.host_type(g);
    if (type == nullptr) continue;
    ZKElementGroup& group = model->element_groups(g);
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      ZKElement& element = group.elements(e);
      if (static_cast<int>(element.element_id) < 1 || !scan.load_element(element, type->element_shape)) continue;
      const HostShape& h = scan.host;
      bool found = false;
      if (h.solid()) {
        if (d < 3) continue;
        int faces = 0;
        const Face* list = faces_of(h, scan.n, faces);
        // The call stands before the || so that it runs for each face; the other way round, the
        // search would stop at the first face that is hit.
        for (int f = 0; f < faces; ++f) found = scan.cut_face(list[f]) || found;
        // A bar that lies wholly inside one element cuts no face, so its nodes would not be looked
        // for. TINY asks for this test in all elements near the bar, at the price of more work.
        if (found || tiny != 0) {
          // The candidates' node pointers stay valid: node_flags does not grow here.
          for (int k = 1; k <= m; ++k) principal[k - 1].flag = &node_flags(k);
          const unsigned solid = static_cast<unsigned>(h.kind);
          if (scan.within_solid(principal, solid, h.count, scan.tol * scan.tol)) found = true;
        }
      } else {
        // In a 3D model plane elements are no hosts for the cuts.
        if (scan.dimension == 3) continue;
        found = scan.cut_edges();
        if (found || tiny != 0) {
          for (int k = 1; k <= m; ++k) principal[k - 1].flag = &node_flags(k);
          if (scan.within_surface_2D(principal, h.count)) found = true;
        }
      }
      if (found) found_anywhere = true;
    }
  }

  const int bar_group = std::abs(static_cast<int>(group_id));
  const int groups = model->element_groups.GetSize();
  bool three_node = false;
  int e_count = 0;
  if (found_anywhere && bar_group >= 1 && bar_group <= groups) {
    const int nb = bar_nodes.GetSize();
    // Five bar nodes give four elements; a single bar node gives one element with one node.
    e_count = std::max(nb - 1, 1);
    ZKElementGroup& group = model->element_groups(bar_group);
    ZKElementType* bar_type = group.get_element_type(model);
    // A three-node type needs a second end node, otherwise there is no middle to place the third
    // one.
    three_node = bar_type != nullptr && bar_type->get_total_number_of_nodes() >= 3 && nb > 1;
    // Position of principal node k among the bar nodes.
    std::vector<int> principal_at(m + 1, 0);
    // A running sum: the counts 1, 3, 2 put the principal nodes at places 1, 4 and 6 of bar_nodes.
    for (int k = 1; k <= m; ++k) principal_at[k] = principal_at[k - 1] + node_counts(k);
    int segment = 1;
    for (int e = 1; e <= e_count; ++e) {
      const int ref = group.elements_map.generate_next_ref_id(0, 1);
      int ids[3] = {bar_nodes(e).node_id.get_ref_id(), nb > 1 ? bar_nodes(e + 1).node_id.get_ref_id() : 0, 0};
      const int p = zk_macro_output_element(*model, bar_group, ref, ids, nb > 1 ? 2 : 1);
      // Room for the mid node, whose id is entered after all end nodes are known, because the
      // curved shape depends on the neighbours.
      if (three_node) group.elements(p).incidences.SetSize(3, -1);
      SId<int, int, ZKElement> sid;
      sid.group_id.attach_id(bar_group);
      sid.attach_id(p);
      generated_elements.AddF(sid);
      if (elem_prop.GetLength() > 0) output_elemprop(ref, elem_prop.GetString());
      // Advances segment so that it fits element e. With principal nodes at places 1, 4 and 6,
      // elements 1 to 3 belong to segment 1 and elements 4 and 5 to segment 2.
      if (saved_mode == 2) {
        while (segment < m - 1 && e >= principal_at[segment + 1]) ++segment;
        gen->prop_generation = 2;
        output_elemprop(ref, nullptr, segment);
        output_nodeprop(ids[0], nullptr, segment);
        // A principal node between two segments belongs to both, so it is also written to the list
        // of the segment that ends there.
        if (segment > 1 && e == principal_at[segment]) output_nodeprop(ids[0], nullptr, segment - 1);
        // The loop writes the first node of each element; the end of the bar is the second node of
        // the last one and needs its own output.
        if (e == e_count && nb > 1) output_nodeprop(ids[1], nullptr, segment);
        gen->prop_generation = 0;
      }
    }
    if (saved_mode == 1 || saved_mode == 2)
      for (int k = 1; k <= m; ++k) {
        const int node = static_cast<int>(gen->macro_nodes_model_nodes(std::abs(static_cast<int>(principal_nodes(k)))));
        const CString list =
            formatted(gen->name_formats[FMT_BAR_REINF_PRINCIPAL_NODES], user_id(), principal_nodes(k).get_ref_id());
        ZKMacroElement::output_nodeprop(model->nodes(node).node_id.get_ref_id(), list.GetString());
      }
    // The bar's own load case.
    const int ref = model->load_cases_smart_ids_map.generate_next_ref_id(0, 1);
    SId<int, int, ZKLoadCase> lid;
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
    // The ties move into the load case first, because the process flags are then set on the
    // supports found in it.
    scan.fill_load_case(load_case);
    copy_process_flag_to_load_case(load_case);
    load_case_id = lid;
    note_load_case_of_ties(group, lid);
  } else {
    // Without a cut, an embedded node or a valid group no bar elements are made, and the mid-node
    // part below must not run.
    found_anywhere = false;
  }

  zk_register_load_case_node_item(model->output_register, "MASTER_SLAVE_NODES");
  // The bar nodes come first and the mid nodes are appended later. reconnect_nodes() relies on
  // this order when it takes the entries after bar_nodes.GetSize() as mid nodes.
  generated_nodes.SetSize(bar_nodes.GetSize(), -1);
  for (int i = 1; i <= bar_nodes.GetSize(); ++i) generated_nodes(i) = bar_nodes(i).node_id;
  gen->prop_generation = saved_mode;
  ZKMacroElement::generate_elements(model);

  const CString me = label(gen);
  // Principal nodes still without the tied bit lie in no host, which is reported per node and does
  // not stop the generation.
  for (int k = 1; k <= m; ++k)
    if ((node_flags(k) & kTied) == 0u)
      zk_issue_message("ZKStructuresGenerate", 802, zkint_to_zkstring(principal_nodes(k).get_ref_id(), 0), me);
  if (generated_elements.GetSize() == 0)
    zk_issue_message("ZKFEModelGenerate", 304, " Non-embedded macro_element_id", zkint_to_zkstring(user_id(), 0), me);

  // Mid nodes of three-node bar elements, on the bar's shape, tied like the bar nodes.
  if (found_anywhere && three_node) {
    const int nb = bar_nodes.GetSize();
    std::vector<Point> B(nb + 1);
    for (int i = 1; i <= nb; ++i)
      for (int k = 1; k <= d; ++k) B[i][k - 1] = coordinate(scan.nodes(static_cast<int>(bar_nodes(i).node_id)), k);
    AB_UM<unsigned, unsigned> mask;
    if (smooth_mask.GetSize() > 0) {
      // Cut nodes count as smooth. The principal nodes then take over their own setting, so a
      // corner the user left unmarked stays a corner between the bar nodes.
      for (int i = 1; i <= nb; ++i) set_mask_bit(mask, i, true);
      for (int k = 1; k <= m; ++k) {
        if (mask_bit(smooth_mask, k)) continue;
        const int node = bar_nodes_position(static_cast<int>(
            gen->macro_nodes_model_nodes(std::abs(static_cast<int>(principal_nodes(k))))));
        if (node > 0) set_mask_bit(mask, node, false);
      }
    }
    // One element has two nodes, which no curve can be laid through, so its middle is simply the
    // mean of the ends.
    const bool smooth = approximation != 1 && e_count > 1;
    const std::vector<double> s = smooth ? chord_parameters(B, nb, d) : std::vector<double>(nb + 1, 0.0);
    std::vector<const double*> pts(nb);
    for (int i = 1; i <= nb; ++i) pts[i - 1] = B[i].data();
    std::vector<int> mids;
    const int bar_group_index = bar_group;
    ZKElementGroup& group = model->element_groups(bar_group_index);
    for (int e = 1; e <= e_count; ++e) {
      double x[3] = {0.0, 0.0, 0.0};
      // Takes the curve at the mean of the two end parameters, so the mid node follows the bar's
      // shape and need not lie on the chord.
      if (smooth)
        interpolate_coords(0.5 * (s[e] + s[e + 1]), d, pts.data(), nb, mask, approximation, s.data() + 1, x);
      else
        for (int k = 0; k < d; ++k) x[k] = 0.5 * (B[e][k] + B[e + 1][k]);
      const int ref = model->nodes_smart_ids_map.generate_next_ref_id(0, 1);
      // Written to both node sets.
      const int made = zk_macro_output_node(*model, ref, x[0], x[1], x[2]);
      const int p = std::abs(static_cast<int>(generated_elements(e)));
      // Completes the incidences that were sized for three nodes when the element was written.
      group.elements(p).incidences(3).attach_id(made);
      mids.push_back(made);
    }
    std::vector<unsigned> flags;
    std::vector<Candidate> candidates = scan.node_candidates(mids, flags);
    // The mid nodes are new and untied, and they need hosts like the bar nodes. The same scan is
    // used, with its bar box and an emptied list of ties.
    scan.tie_nodes(scan.host_groups(true), candidates);
    // Appends behind the bar nodes; the old size is needed as the offset for the new entries.
    const int before = generated_nodes.GetSize();
    generated_nodes.SetSize(before + static_cast<int>(mids.size()), -1);
    for (size_t i = 0; i < mids.size(); ++i) generated_nodes(before + static_cast<int>(i) + 1).attach_id(mids[i]);
    const int lc = static_cast<int>(load_case_id);
    if (lc >= 1 && lc <= model->load_cases.GetSize()) {
      ZKLoadCase& load_case = model->load_cases(lc);
      scan.fill_load_case(load_case);
      copy_process_flag_to_load_case(load_case);
    }
  }
  return found_anywhere && generated_elements.GetSize() > 0 ? 1 : 0;
}

int ZKDiscreteReinforcementME::bar_nodes_position(int node) {
  // A linear search. The result counts from 1, and 0 says that the node is not one of the bar's.
  for (int i = 1; i <= bar_nodes.GetSize(); ++i)
    if (static_cast<int>(bar_nodes(i).node_id) == node) return i;
  return 0;
}

// Searches the hosts again for an existing bar, for instance after the host mesh has changed, and
// replaces the ties in its load case. No nodes or elements are made. Returns 1 when all nodes were
// tied, and 0 when one was not or the bar has no generated nodes or load case.
int ZKDiscreteReinforcementME::reconnect_nodes(ZKFEModel* model) {
  if (model == nullptr || bar_nodes.GetSize() == 0) return 0;
  const int lc = static_cast<int>(load_case_id);
  if (lc < 1 || lc > model->load_cases.GetSize()) return 0;
  ZKLoadCase& load_case = model->load_cases(lc);
  // The old ties are removed first, otherwise the nodes would be tied twice.
  load_case.supports.RemoveAll();
  load_case.loads.RemoveAll();
  HostScan scan(*this, *model, nullptr);
  std::vector<int> ids;
  for (int i = 1; i <= bar_nodes.GetSize(); ++i) ids.push_back(static_cast<int>(bar_nodes(i).node_id));
  // The mid nodes of three-node elements follow the bar nodes in the generated nodes;
  // they are tied again too, or their elements would hang free.
  for (int i = bar_nodes.GetSize() + 1; i <= generated_nodes.GetSize(); ++i)
    ids.push_back(static_cast<int>(generated_nodes(i)));
  std::vector<unsigned> flags;
  std::vector<Candidate> candidates = scan.node_candidates(ids, flags);
  // load_element() compares elements with this box, so it must enclose the nodes before the search
  // begins; an empty box would reject them all.
  for (const Candidate& k : candidates) scan.bar_box.add(k.x.data(), scan.d);
  // Called without the selection: the hosts are the interval groups, or all groups when no
  // interval is given.
  scan.tie_nodes(scan.host_groups(false), candidates);
  scan.fill_load_case(load_case);
  bool all = true;
  for (const Candidate& k : candidates)
    if ((*k.flag & kTied) == 0u) all = false;
  if (all) {
    copy_process_flag_to_load_case(load_case);
    return 1;
  }
  ZKFEModelGenerate* gen = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
  // The ties that were found are already in the load case here; the messages name the nodes left
  // over.
  const CString me = label(gen);
  for (const Candidate& k : candidates)
    if ((*k.flag & kTied) == 0u)
      zk_issue_message("ZKStructuresGenerate", 804, zkint_to_zkstring(model->nodes(k.node).node_id.get_ref_id(), 0),
                       me);
  return 0;
}

void ZKDiscreteReinforcementME::output_elemprop(int element_id, const char* text, int index) {
  ZKFEModel* model = FE_Model_Ptr.get();
  auto* gen = model != nullptr ? dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0)) : nullptr;
  // In mode 2 the list name is made from the bar's user id and the segment index, and text is not
  // used. The mode is set to 0 around the base call and put back, so the caller's state does not
  // change.
  if (gen != nullptr && gen->prop_generation == 2) {
    const CString list = formatted(gen->name_formats[FMT_BAR_REINF_ELEMENTS], user_id(), index);
    gen->prop_generation = 0;
    ZKMacroElement::output_elemprop(element_id, list.GetString());
    gen->prop_generation = 2;
    return;
  }
  ZKMacroElement::output_elemprop(element_id, text);
}

void ZKDiscreteReinforcementME::output_nodeprop(int node_id, const char* text, int index) {
  ZKFEModel* model = FE_Model_Ptr.get();
  auto* gen = model != nullptr ? dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0)) : nullptr;
  const bool named = text != nullptr && *text != '\0';
  // Mode 2 replaces the text in any case, while mode 1 makes a name just for calls without one. A
  // property name joined in insert_cut() therefore reaches the base call unchanged in mode 1.
  if (gen != nullptr && (gen->prop_generation == 2 || (gen->prop_generation == 1 && !named))) {
    // The mode can be 1 or 2 here, so it is remembered and not restored to a fixed value as in
    // output_elemprop().
    const int mode = gen->prop_generation;
    const CString list = formatted(gen->name_formats[FMT_BAR_REINF_NODES], user_id(), index);
    gen->prop_generation = 0;
    ZKMacroElement::output_nodeprop(node_id, list.GetString());
    gen->prop_generation = mode;
    return;
  }
  ZKMacroElement::output_nodeprop(node_id, text);
}
