// A selection: its GENERATE reader, its archive, the making of its list by geometry and
// the sorting of that list.
#include "ZKSelection/ZKSelection.h"

#include <cmath>
#include <ios>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKOutputRegister/ZKListDataItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Reads the clauses of a selection, builds a list of ids from a geometric shape and can sort that
// list. The clauses mostly fill fields, and EXECUTE turns them into a list: the number of macro
// nodes, the model dimension and the distance choose the shape. The shape is then tested against
// nodes, whole elements, integration points or element nodes through one shared pass. Results live
// in the model's heap of named lists under the selection's name, with list_index kept as a lookup
// hint. SORT works on an existing list, so it has to follow EXECUTE or an earlier build.
ZK_IMPLEMENT_OBJECT(ZKSelection, ZKObject, 4)

namespace {

typedef AB_UM<int, int> IdList;
typedef AOp_UM<Op_UM<ZKObject*>> NamedHeap;

// The position of a word is the value read_keyword gives back, so this table and the Word
// enumeration must keep the same order and length. A word inserted in one alone shifts the meaning
// of all that follow it.
constexpr const char* kWords[] = {
    "NODES", "NODE",     "ELEMENT", "ELEMENTS", "OF",       "GROUP",   "GROUP_FROM", "GROUP_TO", "WITHIN",
    "BOX",   "SOLID",    "MACRO",   "EXECUTE",  "FROM",     "LINE",    "PLANE",      "POINT",    "DISTANCE",
    "NEAREST", "SOURCE_NODE_SELECTION", "SOURCE_GROUP_SELECTION", "SOURCE_ELEMENT_SELECTION", "SORT",
    "+X",    "-X",       "+Y",      "-Y",       "+Z",       "-Z",      "IPS",        "IP",       "ENODES",
    "ENODE", "GNODES",   "GNODE",   "INSIDE"};
enum Word {
  W_NODES = 0, W_NODE, W_ELEMENT, W_ELEMENTS, W_OF, W_GROUP, W_GROUP_FROM, W_GROUP_TO, W_WITHIN, W_BOX, W_SOLID,
  W_MACRO, W_EXECUTE, W_FROM, W_LINE, W_PLANE, W_POINT, W_DISTANCE, W_NEAREST, W_SOURCE_NODE, W_SOURCE_GROUP,
  W_SOURCE_ELEMENT, W_SORT, W_PX, W_MX, W_PY, W_MY, W_PZ, W_MZ, W_IPS, W_IP, W_ENODES, W_ENODE, W_GNODES, W_GNODE,
  W_INSIDE
};
constexpr int kWordCount = static_cast<int>(sizeof(kWords) / sizeof(kWords[0]));

// One absolute tolerance for lengths, areas and dot products alike; it is not scaled by the size
// of the model.
constexpr double kTiny = 1e-10;

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

int word() { return zkinp.read_keyword(kWordCount, kWords); }

// MACRO, NODE and NODES may stand before the ids; another word of the table is dropped.
void skip_fillers() {
  for (;;) {
    const int w = word();
    if (w == W_MACRO || w == W_NODE || w == W_NODES) continue;
    return;
  }
}

void read_ids(AO_UM<ZKMacroNodeSmartId, ZKMacroNodeSmartId&>& ids, int n) {
  // Sets the exact count, so a new LINE, PLANE or POINT clause replaces the macro nodes of an
  // earlier shape. The count matters later, because generate_list picks the shape by it.
  ids.SetSize(n, -1);
  for (int i = 1; i <= n; ++i) {
    int ref = 0;
    if ((zkinp >> ref).fail()) syntax_error();
    ids(i).set_ref_id(ref, -1);
  }
}

void read_group(SId<int, int, ZKElementGroup>& group) {
  int ref = 0;
  if ((zkinp >> ref).fail()) syntax_error();
  group.set_ref_id(ref, -1);
}

NamedHeap* heap_of(ZKFEModel* model) { return model != nullptr ? zk_named_selections(model) : nullptr; }

IdList* named_list(ZKFEModel* model, const CString& name, int& index, int hint) {
  index = 0;
  NamedHeap* heap = heap_of(model);
  if (heap == nullptr || name.GetLength() == 0) return nullptr;
  ZKObject* found = get_object_ptr(*heap, name.GetString(), index, hint, 0);
  // The index stays positive when the name exists but stands for another kind of object; only the
  // pointer is null then. Callers that need a list of ids must test the pointer.
  return index >= 1 ? dynamic_cast<IdList*>(found) : nullptr;
}

void read_source(CString& field) {
  field = "";
  if (zkinp.read_quotation(field) < 0) syntax_error();
  int index = 0;
  NamedHeap* heap = heap_of(FE_Model_Ptr.get());
  if (heap == nullptr) syntax_error();
  get_object_ptr(*heap, field.GetString(), index, -1, 0);
  // The name must already exist when the clause is read. Its type is not looked at here;
  // named_list does that later, and a wrong type ends the pass without visiting an entry.
  if (index < 1) syntax_error();
}

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross3(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// Point coordinates as three reals (missing ones are 0).
struct Pt {
  double x[3] = {0.0, 0.0, 0.0};
};

Pt point_of(const RCV& v) {
  Pt p;
  // Stops at three coordinates or at the length of the vector, so a 2D node gives x, y and a z of
  // 0.
  for (int k = 1; k <= 3 && k <= v.rows(); ++k) p.x[k - 1] = v(k);
  return p;
}

// What is tested: a node of node mode, a node of a whole element, or another point
// (integration point, element node, global node of an element).
enum TestKind { NODE_POINT = 0, ELEMENT_NODE_POINT = 1, OTHER_POINT = 2 };

// The shape test of one selection, its constants computed once.
struct Shape {
  // Shapes are used through this base by run_shape, which lets one pass over the model serve all
  // of them.
  virtual ~Shape() = default;
  virtual bool pass(const Pt& X, TestKind kind) const = 0;
};

bool within(double value, double limit, TestKind kind) {
  // A point exactly on the limit counts for nodes but not for other points. With distance 2 and a
  // point 2 away, the squared values are 4 and 4: a node passes, an integration point does not.
  return kind == OTHER_POINT ? value < limit : value <= limit;
}

struct PointShape : Shape {
  Pt P;
  double d2 = 0.0;
  int D = 3;
  bool pass(const Pt& X, TestKind kind) const override {
    double s = 0.0;
    // Squared distance is compared with the squared limit d2, which saves the root. D keeps the
    // sum to the dimensions of the model.
    for (int k = 0; k < D; ++k) s += (X.x[k] - P.x[k]) * (X.x[k] - P.x[k]);
    return within(s, d2, kind);
  }
};

struct LineShape : Shape {
  Pt A, B;
  RCV a, b;
  double L = 0.0, d = 0.0;
  int D = 3;
  bool inside = false;
  bool pass(const Pt& X, TestKind kind) const override {
    double dist = 0.0;
    if (D == 2) {
      // Twice the triangle area of A, B and X divided by the length AB, which is the distance to
      // the infinite line. For A (0,0), B (4,0) and X (1,3) this is |-12| / 4 = 3.
      dist = std::fabs((A.x[0] - B.x[0]) * X.x[1] + (B.x[1] - A.x[1]) * X.x[0] + B.x[0] * A.x[1] - A.x[0] * B.x[1]) / L;
    } else {
      const double e[3] = {B.x[0] - A.x[0], B.x[1] - A.x[1], B.x[2] - A.x[2]};
      const double w[3] = {X.x[0] - A.x[0], X.x[1] - A.x[1], X.x[2] - A.x[2]};
      double c[3];
      cross3(e, w, c);
      // The cross product has the length L times the distance to the line, so L must not be 0; the
      // builders refuse shorter lines than kTiny.
      dist = std::sqrt(dot3(c, c)) / L;
    }
    if (!within(dist, d, kind)) return false;
    // Only INSIDE limits the infinite line to the stretch between A and B; without it, points
    // beyond the ends pass as well.
    return !inside || ZKSelection::is_inside(X.x, a, b) != 0;
  }
};

struct PlaneShape : Shape {
  Pt A;
  RCV a, b, c;
  double n[3] = {0, 0, 0}, len = 0.0, d = 0.0;
  bool inside = false;
  bool pass(const Pt& X, TestKind kind) const override {
    const double w[3] = {X.x[0] - A.x[0], X.x[1] - A.x[1], X.x[2] - A.x[2]};
    // Projection of w on the normal. The normal is not of unit length, hence the division by len,
    // which the builder has tested against kTiny.
    if (!within(std::fabs(dot3(n, w)) / len, d, kind)) return false;
    return !inside || ZKSelection::is_inside(X.x, a, b, c) != 0;
  }
};

double tri_area(const double* p, const double* q, const double* r) {
  // Signed area: positive when p, q, r turn counter-clockwise, negative when clockwise. For (0,0),
  // (1,0), (0,1) it is 0.5. Callers take the absolute value where the turning does not matter.
  return 0.5 * ((q[0] - p[0]) * (r[1] - p[1]) - (r[0] - p[0]) * (q[1] - p[1]));
}

struct Box2DShape : Shape {
  int u = 0, v = 1;
  double P[4][2] = {};
  double A = 0.0;
  double edge[4][3] = {};
  bool band = false;
  Pt C;
  double n[3] = {0, 0, 0}, len = 1.0, f = kTiny;
  bool pass(const Pt& X, TestKind kind) const override {
    // Set only for a quadrilateral in a 3D model. The two in-plane coordinates alone would accept
    // points at any height, so the distance from the mean plane is tested first.
    if (band) {
      const double w[3] = {X.x[0] - C.x[0], X.x[1] - C.x[1], X.x[2] - C.x[2]};
      if (std::fabs(dot3(n, w)) / len > f) return false;
    }
    const double x[2] = {X.x[u], X.x[v]};
    if (kind == NODE_POINT) {
      double S = 0.0;
      // Sums the triangles that X forms with the four edges. Inside a convex quadrilateral they
      // add up to its area A; outside they exceed it. For the unit square, the centre gives 4 x
      // 0.25 = 1, while (2, 0.5) gives 0.25 + 0.5 + 0.25 + 1 = 2 and fails.
      for (int k = 0; k < 4; ++k) S += std::fabs(tri_area(x, P[k], P[(k + 1) % 4]));
      return S - A < kTiny;
    }
    // Other points are tested edge by edge: each line expression is negative on the inner side.
    // For the edge from (0,0) to (1,0) of a counter-clockwise square it is -y, so y = 0.5 gives
    // -0.5 and y = -0.5 gives 0.5, which rejects the point.
    for (int k = 0; k < 4; ++k)
      if (edge[k][0] * x[0] + edge[k][1] * x[1] + edge[k][2] > kTiny) return false;
    return true;
  }
};

struct Box3DShape : Shape {
  double n[6][3] = {};
  Pt C[6];
  bool pass(const Pt& X, TestKind) const override {
    for (int f = 0; f < 6; ++f) {
      const double w[3] = {X.x[0] - C[f].x[0], X.x[1] - C[f].x[1], X.x[2] - C[f].x[2]};
      // Normals point outward, so a positive product means X lies beyond that face. One such face
      // is enough to reject it, and the kind of point makes no difference here.
      if (dot3(n[f], w) > kTiny) return false;
    }
    return true;
  }
};

// The shape points: coordinates of the selection's macro nodes.
std::vector<Pt> shape_points(ZKSelection& s, ZKFEModelGenerate* gen) {
  std::vector<Pt> pts;
  for (int i = 1; i <= s.macro_node_ids.GetSize(); ++i) {
    const int k = static_cast<int>(s.macro_node_ids(i));
    // Each macro node must resolve to a live entry of the generator. The first one that does not
    // throws with its reference number, so a returned vector has exactly one point per macro node
    // and the builders may index it directly.
    if (gen == nullptr || k < 1 || k > gen->macro_nodes.GetSize() || static_cast<int>(gen->macro_nodes(k).id) < 1) {
      const int ref = k != 0 && gen != nullptr ? gen->macro_nodes_smart_ids_map.get_ref_id(std::abs(k)) : 0;
      throw_zk(ZKFEModelGenerateExc, 306, CString("selection ") + s.name + ", macro node " + CString(std::to_string(ref).c_str()));
    }
    pts.push_back(point_of(gen->macro_nodes(k).coords));
  }
  return pts;
}

RCV rcv_of(const Pt& p, int D) {
  RCV v(D);
  for (int k = 1; k <= D; ++k) v(k) = p.x[k - 1];
  return v;
}

// The internal position of node i of the element (0 when it names no node).
int element_node(ZKFEModel* model, ZKElement& el, int i) {
  // The stored incidence is used by its absolute value when that is a position in the node array;
  // otherwise the node is looked up by its reference id. A result of 0 tells the callers that
  // there is no usable node.
  int p = std::abs(static_cast<int>(el.incidences(i)));
  if (p < 1 || p > model->nodes.GetSize()) p = model->nodes_smart_ids_map.get_id(el.incidences(i).get_ref_id(), -1, 1);
  return p >= 1 && p <= model->nodes.GetSize() ? p : 0;
}

Pt node_point(ZKFEModel* model, int p) { return point_of(model->nodes(p).coords); }

// Integration point coordinates of (group, element, number), or null when there is none.
const double* ip_coords(ZKData_IP_COORDS& attr, int g, int e, int number) {
  IdList ids;
  // The key is built in the order group, element, point number, and group and element are internal
  // positions, not reference ids.
  ids.AddF(g);
  ids.AddF(e);
  ids.AddF(number);
  unsigned status = 0, depth = 0;
  ZKObject* data = attr.access_data(ids, status, depth);
  if (status != ZK_DATA_FOUND || data == nullptr) return nullptr;
  return reinterpret_cast<const double*>(data);
}

}  // namespace

ZKSelection::ZKSelection(const ZKSelection& src) : ZKObject(src) { *this = src; }

ZKSelection& ZKSelection::operator=(const ZKSelection& src) {
  if (this == &src) return *this;
  ZKObject::operator=(src);
  macro_node_ids = src.macro_node_ids;
  name = src.name;
  distance = src.distance;
  group_from = src.group_from;
  group_to = src.group_to;
  list_index = src.list_index;
  source_node_selection = src.source_node_selection;
  source_group_selection = src.source_group_selection;
  source_element_selection = src.source_element_selection;
  location_kind = src.location_kind;
  inside_only = src.inside_only;
  return *this;
}

void ZKSelection::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << name << distance;
    group_from.Serialize(ar);
    group_to.Serialize(ar);
    ar << source_node_selection << source_group_selection << source_element_selection << location_kind
       << list_index << inside_only;
    macro_node_ids.Serialize(ar);
    return;
  }
  // Fields are read back in the order they were stored, and each version test gives a default for
  // what an older archive lacks: inside_only came with version 3, group_to with version 4. A new
  // field needs its own version step, or older archives would be read out of step.
  const int v = get_archive_version_id(GetThisClass());
  if (v <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> name >> distance;
  group_from.Serialize(ar);
  if (v >= 4)
    group_to.Serialize(ar);
  else
    group_to.attach_id(0);
  if (v >= 2) {
    ar >> source_node_selection >> source_group_selection >> source_element_selection >> location_kind;
  } else {
    source_node_selection = source_group_selection = source_element_selection = "";
    location_kind = 0;
  }
  ar >> list_index;
  if (v >= 3)
    ar >> inside_only;
  else
    inside_only = 0;
  macro_node_ids.Serialize(ar);
}

void ZKSelection::read() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  auto* gen = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
  // Any dimension other than 3 is handled as 2 while reading, which decides whether PLANE is
  // allowed and how many directions SORT takes.
  const int D = model->get_dimension() == 3 ? 3 : 2;
  for (;;) {
    const int w = word();
    // A negative result means that no word of the table came next, and that ends the clauses
    // normally.
    if (w < 0) return;
    switch (w) {
      case W_NODES: case W_NODE: case W_ELEMENT: case W_ELEMENTS: case W_OF: case W_WITHIN: case W_MACRO: break;
      case W_GROUP: case W_GROUP_FROM: read_group(group_from); break;
      case W_GROUP_TO: read_group(group_to); break;
      case W_BOX: {
        skip_fillers();
        macro_node_ids.RemoveAll();
        int count = 0;
        // Takes ids until one cannot be read as an integer. Four ids are valid in both dimensions;
        // a list that stops at any other count is a syntax error, and the eighth id ends the loop
        // by itself.
        while (count < 8) {
          int ref = 0;
          if ((zkinp >> ref).fail()) {
            // The failed integer read is the expected end of a list of four, so only the fail bit
            // is taken off, leaving the stream ready for the next keyword.
            if (!zkinp.eof()) zkinp.clear(zkinp.rdstate() & ~std::ios::failbit);
            if (count != 4 && !(D == 3 && count == 8)) syntax_error();
            break;
          }
          ZKMacroNodeSmartId id;
          id.set_ref_id(ref, -1);
          macro_node_ids.AddF(id);
          ++count;
        }
        break;
      }
      // Builds the list from the clauses read so far; clauses that come after this word do not
      // affect it unless EXECUTE appears again.
      case W_EXECUTE: generate_list(model, gen); break;
      case W_DISTANCE: {
        double d = 0.0;
        if ((zkinp >> d).fail() || d < 0.0) syntax_error();
        distance = d;
        int next = word();
        while (next == W_FROM) next = word();
        if (next == W_LINE) {
          skip_fillers();
          read_ids(macro_node_ids, 2);
        } else if (next == W_PLANE) {
          if (D != 3) syntax_error();
          skip_fillers();
          read_ids(macro_node_ids, 3);
        } else if (next == W_POINT) {
          skip_fillers();
          read_ids(macro_node_ids, 1);
        }
        break;
      }
      case W_NEAREST:
        // No distance is read here. A single macro node together with this value is what leads
        // generate_list to the nearest search.
        distance = NEAREST_DISTANCE;
        skip_fillers();
        read_ids(macro_node_ids, 1);
        break;
      case W_SOURCE_NODE: read_source(source_node_selection); break;
      case W_SOURCE_GROUP: read_source(source_group_selection); break;
      case W_SOURCE_ELEMENT: read_source(source_element_selection); break;
      case W_SORT: {
        int dirs[3] = {0, 0, 0};
        for (int i = 0; i < D; ++i) {
          const int d = word();
          if (d < W_PX || d > W_MZ) break;
          static const int value[] = {1, -1, 2, -2, 3, -3};
          // Turns a direction word into a signed axis: -Y is three places after +X, and value[3]
          // is -2.
          dirs[i] = value[d - W_PX];
        }
        if (dirs[0] != 0 || dirs[1] != 0 || (D == 3 && dirs[2] != 0)) sort_selection(model, dirs, D);
        break;
      }
      case W_IPS: case W_IP: location_kind = 1; break;
      case W_ENODES: case W_ENODE: location_kind = 2; break;
      case W_GNODES: case W_GNODE: location_kind = 3; break;
      case W_INSIDE: inside_only = 1; break;
      default: return;  // SOLID, FROM, LINE, PLANE, POINT and the directions end the clauses
    }
  }
}

void ZKSelection::delete_contents() {
  if (static_cast<int>(group_from) != 0) group_from.attach_id(0);
  if (static_cast<int>(group_to) != 0) group_to.attach_id(0);
  macro_node_ids.RemoveAll();
  ZKFEModel* model = FE_Model_Ptr.get();
  if (NamedHeap* heap = heap_of(model)) {
    // The stored index serves only as a hint for the search by name, and its absolute value is
    // used because it may be negative.
    const int index = heap->FindNoteF(name.GetString(), 0, 0, list_index != 0 ? std::abs(list_index) : -1, 0);
    list_index = index;
    // The found index counts from 1, while RemoveAtC counts from 0, so entry 3 is removed at
    // position 2.
    if (index > 0) heap->RemoveAtC(index - 1, 1);
  }
  list_index = 0;
}

int ZKSelection::is_inside(const double* X, const RCV& A, const RCV& B) {
  double s1 = 0.0, s2 = 0.0;
  for (int k = 1; k <= A.rows(); ++k) {
    s1 += (X[k - 1] - A(k)) * (B(k) - A(k));
    s2 += (X[k - 1] - B(k)) * (A(k) - B(k));
  }
  // X lies between the two planes that stand perpendicular to AB at its ends. For A (0,0), B
  // (10,0) and X (4,3), s1 = 40 and s2 = 60, so it passes; X (12,0) gives s2 = -20 and fails. The
  // sideways distance is not tested here.
  return s1 > -kTiny && s2 > -kTiny ? 1 : 0;
}

int ZKSelection::is_inside(const double* X, const RCV& A, const RCV& B, const RCV& C) {
  const RCV* corner[3] = {&A, &B, &C};
  for (int k = 0; k < 3; ++k) {
    const RCV& p = *corner[k];
    const RCV& q = *corner[(k + 1) % 3];
    const RCV& o = *corner[(k + 2) % 3];
    double e[3] = {0, 0, 0}, v[3] = {0, 0, 0}, w[3] = {0, 0, 0};
    for (int c = 1; c <= 3 && c <= p.rows(); ++c) {
      e[c - 1] = q(c) - p(c);
      v[c - 1] = o(c) - p(c);
      w[c - 1] = X[c - 1] - p(c);
    }
    double ev[3], ew[3];
    cross3(e, v, ev);
    cross3(e, w, ew);
    // For each edge, X must lie on the same side as the opposite corner, so the turning of the
    // corners does not matter. For (0,0,0), (1,0,0), (0,1,0) and X (1,1,0), the edge from the
    // second to the third corner gives 1 x -1 = -1 and rejects X. A height above the plane does
    // not change the product, so the caller tests that distance itself.
    if (dot3(ev, ew) < -kTiny) return 0;
  }
  return 1;
}

int ZKSelection::next_node_id(int& cursor, IdList*& list, ZKFEModel* model) {
  // The caller starts with cursor 0 and passes the same cursor and list back each time. The return
  // value is a node position; 0 ends the pass and also resets the cursor.
  ++cursor;
  if (source_node_selection.GetLength() == 0) {
    if (cursor > model->nodes.GetSize()) return cursor = 0;
    return cursor;
  }
  // The source list is looked up on the first call only and then held by the caller through the
  // list reference.
  if (cursor == 1) {
    int index = 0;
    list = named_list(model, source_node_selection, index, -1);
  }
  if (list == nullptr || cursor > list->GetSize()) return cursor = 0;
  // A source list holds reference ids, so each entry is turned into an internal position before
  // use.
  const int p = model->nodes_smart_ids_map.get_id((*list)(cursor), -1, 1);
  if (p < 1 || p > model->nodes.GetSize()) return cursor = 0;
  return p;
}

int ZKSelection::next_element_id(int& cursor, int& group, IdList*& group_list, IdList*& element_list,
                                 ZKFEModel* model, ZKElementGroup*& element_group, ZKElement*& element) {
  element_group = nullptr;
  element = nullptr;
  // Clears both pointers and the cursor, so the 0 that ends the caller's loop never comes with an
  // element from the step before.
  auto finish = [&]() {
    element_group = nullptr;
    element = nullptr;
    return cursor = 0;
  };
  // Needs both source lists. They are read as pairs: entry i of the group list names the group in
  // which entry i of the element list is looked up, and the pass ends with the shorter list. In
  // this branch the cursor is the entry number.
  if (source_group_selection.GetLength() > 0 && source_element_selection.GetLength() > 0) {
    if (cursor == 0) {
      int index = 0;
      group_list = named_list(model, source_group_selection, index, -1);
      element_list = named_list(model, source_element_selection, index, -1);
    }
    ++cursor;
    if (group_list == nullptr || element_list == nullptr || cursor > group_list->GetSize() ||
        cursor > element_list->GetSize())
      return finish();
    const int g = model->element_groups_smart_ids_map.get_id((*group_list)(cursor), -1, 1);
    if (g < 1 || g > model->element_groups.GetSize()) return finish();
    ZKElementGroup& eg = model->element_groups(g);
    const int e = eg.elements_map.get_id((*element_list)(cursor), -1, 1);
    if (e < 1 || e > eg.elements.GetSize() || static_cast<int>(eg.elements(e).element_id) < 1) return finish();
    group = g;
    element_group = &eg;
    element = &eg.elements(e);
    return cursor;
  }
  // Groups in internal order from GROUP_FROM (the first group when it has no value) up
  // to GROUP_TO; within a group its elements in order.
  if (cursor == 0) group = std::max(1, static_cast<int>(group_from));
  // In this branch the cursor is the position of the last element visited in the current group,
  // and group itself is carried from call to call, so a caller must not alter either between
  // calls.
  int e = cursor;
  for (;;) {
    if (group < 1 || group > model->element_groups.GetSize()) return finish();
    ZKElementGroup& eg = model->element_groups(group);
    ++e;
    if (static_cast<int>(eg.group_id) >= 1 && e <= eg.elements.GetSize()) {
      if (static_cast<int>(eg.elements(e).element_id) < 1) continue;  // an emptied slot
      element_group = &eg;
      element = &eg.elements(e);
      return cursor = e;
    }
    // With GROUP_FROM 2 and GROUP_TO 4, groups 2, 3 and 4 are visited. Without GROUP_TO its value
    // 0 is below the current group, so the pass ends after the first one.
    if (static_cast<int>(group_to) <= group) return finish();
    ++group;
    e = 0;
  }
}

void ZKSelection::generate_list(ZKFEModel* model, ZKFEModelGenerate* generator) {
  if (model == nullptr) return;
  const int D = model->get_dimension();
  if (D != 2 && D != 3) return;
  const int n = macro_node_ids.GetSize();
  if (generator == nullptr) generator = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
  // The order of these tests decides the shape. Eight points are a solid in 3D, and four are a
  // quadrilateral in both dimensions; three points are valid only in 3D. Counts without a shape,
  // such as three points in 2D, reach the exception at the end.
  if (D == 3 && n == 8) return generate_list_box_3D(model, generator);
  if (n == 4) return generate_list_box_2D(model, generator);
  if (D == 3 && n == 3) return generate_list_plane_3D(model, generator);
  if (D == 3 && n == 2) return generate_list_line_3D(model, generator);
  if (D == 2 && n == 2) return generate_list_line_2D(model, generator);
  if (n == 1) {
    // One point means a nearest search when the distance is below the tolerance, else a circle or
    // sphere. DISTANCE 0 FROM POINT therefore acts like NEAREST.
    if (distance < kTiny) return generate_list_nearest(model, generator);
    if (distance > kTiny) return generate_list_point(model, generator);
  }
  throw_zk(ZKException, 303, "0");
}

namespace {

// The selection's list, found or created (with its data attribute) and emptied.
IdList& fresh_list(ZKSelection& s, ZKFEModel* model) {
  NamedHeap* heap = heap_of(model);
  if (heap == nullptr) throw_zk(ZKAllocExc, 401);
  int index = 0;
  const int hint = s.list_index != 0 ? std::abs(s.list_index) : -1;
  ZKObject* held = get_object_ptr(*heap, s.name.GetString(), index, hint, 0);
  IdList* list = nullptr;
  if (index >= 1) {
    // The name stands for a list of reals: it is not replaced.
    list = dynamic_cast<IdList*>(held);
    if (list == nullptr) throw_zk(ZKException, 303, "SELECTION_IDS");
  } else {
    allocate_object_ptr(*heap, s.name.GetString(), index, list, -1);
  }
  // Keeps the position found or created, so that the next build, sort or deletion can start its
  // search there.
  s.list_index = index;
  CString label = s.name;
  label.MakeUpper();
  label = CString("SELECTION_IDS_") + label;
  // The attribute label uses the name in capitals, so a selection named left is registered as
  // SELECTION_IDS_LEFT. It is registered only when the lookup finds none, which keeps a repeated
  // EXECUTE from adding a second one.
  int attr = model->output_register.find_data_attr(label.GetString(), "OUTPUT_DATA", -1, 0);
  if (attr < 1) model->output_register.register_data(new ZKData_LIST_IDS(s.name.GetString()), attr, nullptr, nullptr, 1);
  // Emptied on each build, so a second EXECUTE replaces the earlier result instead of extending
  // it.
  list->RemoveAll();
  return *list;
}

// One pass over the visited nodes or elements, appending what passes the shape.
void run_shape(ZKSelection& s, ZKFEModel* model, const Shape& shape) {
  IdList& list = fresh_list(s, model);
  // Node mode applies when neither GROUP nor a source group selection is given. Each accepted node
  // then adds one number, its reference id.
  if (static_cast<int>(s.group_from) < 1 && s.source_group_selection.GetLength() == 0) {
    IdList* source = nullptr;
    int cursor = 0;
    while (const int p = s.next_node_id(cursor, source, model))
      if (shape.pass(node_point(model, p), NODE_POINT)) list.AddF(model->nodes(p).node_id.get_ref_id());
    return;
  }
  ZKData_IP_COORDS ip_attr;
  IdList *groups = nullptr, *elements = nullptr;
  ZKElementGroup* eg = nullptr;
  ZKElement* el = nullptr;
  int cursor = 0, g = 0;
  while (s.next_element_id(cursor, g, groups, elements, model, eg, el)) {
    // The list stores reference ids, although the pass itself works with internal positions.
    const int gid = eg->group_id.get_ref_id(), eid = el->element_id.get_ref_id();
    const int nn = el->incidences.GetSize();
    switch (s.location_kind) {
      case 1:
        // Point numbers start at 1 and the first one without coordinates ends the element, so no
        // count of integration points is needed. Each accepted point adds three numbers: group,
        // element and point number.
        for (int k = 1;; ++k) {
          const double* x = ip_coords(ip_attr, g, std::abs(static_cast<int>(el->element_id)), k);
          if (x == nullptr) break;
          // Starts at zero, so in a 2D model the third coordinate stays 0 and does not disturb the
          // shape tests.
          Pt X;
          for (int c = 0; c < model->get_dimension() && c < 3; ++c) X.x[c] = x[c];
          if (shape.pass(X, OTHER_POINT)) list.AddF(gid), list.AddF(eid), list.AddF(k);
        }
        break;
      case 2:
      case 3:
        for (int i = 1; i <= nn; ++i) {
          const int p = element_node(model, *el, i);
          if (p == 0 || !shape.pass(node_point(model, p), OTHER_POINT)) continue;
          // Element nodes are stored as group, element and local node number; global nodes as a
          // single reference id. A reader of the list must know location_kind to split it into
          // entries.
          if (s.location_kind == 2)
            list.AddF(gid), list.AddF(eid), list.AddF(i);
          else
            list.AddF(model->nodes(p).node_id.get_ref_id());
        }
        break;
      default: {
        // An element is taken only if all its nodes pass, and the loop stops at the first that
        // fails. An accepted element adds two numbers, group and element.
        bool all = true;
        for (int i = 1; i <= nn && all; ++i) {
          const int p = element_node(model, *el, i);
          all = p != 0 && shape.pass(node_point(model, p), ELEMENT_NODE_POINT);
        }
        if (all) list.AddF(gid), list.AddF(eid);
      }
    }
  }
}

}  // namespace

void ZKSelection::generate_list_point(ZKFEModel* model, ZKFEModelGenerate* generator) {
  PointShape shape;
  shape.P = shape_points(*this, generator)[0];
  // Squared here once, as PointShape compares squared distances.
  shape.d2 = distance * distance;
  shape.D = model->get_dimension();
  run_shape(*this, model, shape);
}

void ZKSelection::generate_list_line_2D(ZKFEModel* model, ZKFEModelGenerate* generator) {
  const std::vector<Pt> P = shape_points(*this, generator);
  LineShape shape;
  shape.D = 2;
  shape.A = P[0], shape.B = P[1];
  shape.L = std::hypot(P[1].x[0] - P[0].x[0], P[1].x[1] - P[0].x[1]);
  // Two macro nodes at the same place give no direction, and the distance formula would divide by
  // zero.
  if (shape.L <= kTiny) throw_zk(ZKException, 303, "0");
  shape.a = rcv_of(P[0], 2), shape.b = rcv_of(P[1], 2);
  shape.d = distance;
  shape.inside = inside_only != 0;
  run_shape(*this, model, shape);
}

void ZKSelection::generate_list_line_3D(ZKFEModel* model, ZKFEModelGenerate* generator) {
  const std::vector<Pt> P = shape_points(*this, generator);
  LineShape shape;
  shape.D = 3;
  shape.A = P[0], shape.B = P[1];
  const double e[3] = {P[1].x[0] - P[0].x[0], P[1].x[1] - P[0].x[1], P[1].x[2] - P[0].x[2]};
  shape.L = std::sqrt(dot3(e, e));
  if (shape.L <= kTiny) throw_zk(ZKException, 303, "0");
  shape.a = rcv_of(P[0], 3), shape.b = rcv_of(P[1], 3);
  shape.d = distance;
  shape.inside = inside_only != 0;
  run_shape(*this, model, shape);
}

void ZKSelection::generate_list_plane_3D(ZKFEModel* model, ZKFEModelGenerate* generator) {
  const std::vector<Pt> P = shape_points(*this, generator);
  PlaneShape shape;
  shape.A = P[0];
  const double e1[3] = {P[1].x[0] - P[0].x[0], P[1].x[1] - P[0].x[1], P[1].x[2] - P[0].x[2]};
  const double e2[3] = {P[2].x[0] - P[0].x[0], P[2].x[1] - P[0].x[1], P[2].x[2] - P[0].x[2]};
  cross3(e1, e2, shape.n);
  // The length of the cross product is twice the area of the triangle; near 0 the three corners
  // lie on one line and define no plane.
  shape.len = std::sqrt(dot3(shape.n, shape.n));
  if (shape.len <= kTiny) throw_zk(ZKException, 303, "0");
  shape.a = rcv_of(P[0], 3), shape.b = rcv_of(P[1], 3), shape.c = rcv_of(P[2], 3);
  shape.d = distance;
  shape.inside = inside_only != 0;
  run_shape(*this, model, shape);
}

void ZKSelection::generate_list_box_2D(ZKFEModel* model, ZKFEModelGenerate* generator) {
  const std::vector<Pt> P = shape_points(*this, generator);
  const int D = model->get_dimension();
  Box2DShape shape;
  if (D == 3) {
    double lo[3], hi[3];
    for (int c = 0; c < 3; ++c) {
      lo[c] = hi[c] = P[0].x[c];
      for (int k = 1; k < 4; ++k) lo[c] = std::min(lo[c], P[k].x[c]), hi[c] = std::max(hi[c], P[k].x[c]);
    }
    const double Rx = hi[0] - lo[0], Ry = hi[1] - lo[1], Rz = hi[2] - lo[2];
    // Drops the axis along which the corners spread least, so that the projected quadrilateral
    // does not collapse. Spreads of 0, 4 and 3 in x, y and z select y and z as the two
    // coordinates.
    if (Rx < Ry && Rx <= Rz)
      shape.u = 1, shape.v = 2;
    else if (Rz <= Ry)
      shape.u = 0, shape.v = 1;
    else
      shape.u = 2, shape.v = 0;
    // The band about the region's mean plane, measured along the unit normal.
    Pt M1, M2;
    for (int c = 0; c < 3; ++c) {
      // The centre is the mean of the corners, and the normal comes from the directions to the
      // middles of two adjacent edges. That gives one plane even for four corners that are not
      // quite flat. Corners (0,0,0), (2,0,0), (2,2,0), (0,2,0) give a = (0,-1,0), b = (1,0,0) and
      // the normal (0,0,1).
      shape.C.x[c] = 0.25 * (P[0].x[c] + P[1].x[c] + P[2].x[c] + P[3].x[c]);
      M1.x[c] = 0.5 * (P[0].x[c] + P[1].x[c]);
      M2.x[c] = 0.5 * (P[1].x[c] + P[2].x[c]);
    }
    const double a[3] = {M1.x[0] - shape.C.x[0], M1.x[1] - shape.C.x[1], M1.x[2] - shape.C.x[2]};
    const double b[3] = {M2.x[0] - shape.C.x[0], M2.x[1] - shape.C.x[1], M2.x[2] - shape.C.x[2]};
    cross3(a, b, shape.n);
    shape.len = std::sqrt(dot3(shape.n, shape.n));
    if (shape.len <= 1e-300) throw_zk(ZKException, 303, "0");
    shape.band = true;
    // The distance is the half width of the band on either side of the plane. BOX does not reset
    // it, so an earlier DISTANCE clause widens the band; at 0 the tolerance takes its place.
    shape.f = std::max(distance, kTiny);
  }
  for (int k = 0; k < 4; ++k) shape.P[k][0] = P[k].x[shape.u], shape.P[k][1] = P[k].x[shape.v];
  // Splits the quadrilateral along the diagonal from corner 1 to corner 3. The sum of both
  // absolute areas is the reference for the node test, and the sign of the plain sum tells the
  // turning.
  const double t1 = tri_area(shape.P[0], shape.P[1], shape.P[2]), t2 = tri_area(shape.P[0], shape.P[2], shape.P[3]);
  shape.A = std::fabs(t1) + std::fabs(t2);
  // Corners given clockwise select the same region: the edge lines turn with them.
  const double turn = t1 + t2 < 0.0 ? -1.0 : 1.0;
  for (int k = 0; k < 4; ++k) {
    const double* p = shape.P[k];
    const double* q = shape.P[(k + 1) % 4];
    shape.edge[k][0] = turn * (q[1] - p[1]);
    shape.edge[k][1] = turn * (p[0] - q[0]);
    shape.edge[k][2] = turn * (q[0] * p[1] - p[0] * q[1]);
  }
  run_shape(*this, model, shape);
}

void ZKSelection::generate_list_box_3D(ZKFEModel* model, ZKFEModelGenerate* generator) {
  const std::vector<Pt> P = shape_points(*this, generator);
  // Corner numbers count from 1, hence the -1 at each use. All six faces must be listed in the
  // same turning, because the normals are later flipped together or not at all.
  static const int faces[6][4] = {{1, 5, 6, 2}, {5, 1, 4, 8}, {4, 3, 7, 8}, {3, 2, 6, 7}, {1, 2, 3, 4}, {8, 7, 6, 5}};
  Box3DShape shape;
  Pt G;
  for (int k = 0; k < 8; ++k)
    for (int c = 0; c < 3; ++c) G.x[c] += P[k].x[c] / 8.0;
  double at_centre = 0.0;
  for (int f = 0; f < 6; ++f) {
    Pt M1, M2;
    Pt& C = shape.C[f];
    for (int c = 0; c < 3; ++c) {
      C.x[c] = 0.0;
      for (int k = 0; k < 4; ++k) C.x[c] += 0.25 * P[faces[f][k] - 1].x[c];
      M1.x[c] = 0.5 * (P[faces[f][0] - 1].x[c] + P[faces[f][1] - 1].x[c]);
      M2.x[c] = 0.5 * (P[faces[f][1] - 1].x[c] + P[faces[f][2] - 1].x[c]);
    }
    const double a[3] = {M1.x[0] - C.x[0], M1.x[1] - C.x[1], M1.x[2] - C.x[2]};
    const double b[3] = {M2.x[0] - C.x[0], M2.x[1] - C.x[1], M2.x[2] - C.x[2]};
    cross3(a, b, shape.n[f]);
    const double w[3] = {G.x[0] - C.x[0], G.x[1] - C.x[1], G.x[2] - C.x[2]};
    // Adds up on which side of the faces the centre of the solid lies. For a unit cube with
    // corners 1 to 4 counter-clockwise at z = 0 and 5 to 8 above them, each face gives 0.125; the
    // sum 0.75 is positive, so the normals point inward and are reversed.
    at_centre += dot3(shape.n[f], w);
  }
  // Corners given in the other turning select the same solid: the face normals turn.
  if (at_centre > 0.0)
    for (int f = 0; f < 6; ++f)
      for (int c = 0; c < 3; ++c) shape.n[f][c] = -shape.n[f][c];
  run_shape(*this, model, shape);
}

void ZKSelection::generate_list_nearest(ZKFEModel* model, ZKFEModelGenerate* generator) {
  const Pt P = shape_points(*this, generator)[0];
  const int D = std::min(model->get_dimension(), 3);
  auto sq = [&](const Pt& X) {
    double s = 0.0;
    for (int k = 0; k < D; ++k) s += (X.x[k] - P.x[k]) * (X.x[k] - P.x[k]);
    return s;
  };
  // The list is emptied before the search, so it ends up empty when no candidate is found.
  IdList& list = fresh_list(*this, model);
  double best = 1e20;
  std::vector<int> entry;
  if (static_cast<int>(group_from) < 1 && source_group_selection.GetLength() == 0) {
    IdList* source = nullptr;
    int cursor = 0;
    while (const int p = next_node_id(cursor, source, model)) {
      const double s = sq(node_point(model, p));
      // The strict comparison keeps the first of several equally near candidates. Distances stay
      // squared, and the starting value of best is a squared distance too.
      if (s < best) best = s, entry = {model->nodes(p).node_id.get_ref_id()};
    }
  } else {
    ZKData_IP_COORDS ip_attr;
    IdList *groups = nullptr, *elements = nullptr;
    ZKElementGroup* eg = nullptr;
    ZKElement* el = nullptr;
    int cursor = 0, g = 0;
    while (next_element_id(cursor, g, groups, elements, model, eg, el)) {
      const int gid = eg->group_id.get_ref_id(), eid = el->element_id.get_ref_id();
      const int nn = el->incidences.GetSize();
      if (location_kind == 1) {
        for (int k = 1;; ++k) {
          const double* x = ip_coords(ip_attr, g, std::abs(static_cast<int>(el->element_id)), k);
          if (x == nullptr) break;
          Pt X;
          for (int c = 0; c < D; ++c) X.x[c] = x[c];
          const double s = sq(X);
          if (s < best) best = s, entry = {gid, eid, k};
        }
      } else if (location_kind == 2 || location_kind == 3) {
        for (int i = 1; i <= nn; ++i) {
          const int p = element_node(model, *el, i);
          if (p == 0) continue;
          const double s = sq(node_point(model, p));
          if (s >= best) continue;
          best = s;
          entry = location_kind == 2 ? std::vector<int>{gid, eid, i}
                                     : std::vector<int>{model->nodes(p).node_id.get_ref_id()};
        }
      } else if (nn > 0) {
        double sum = 0.0;
        for (int i = 1; i <= nn; ++i)
          if (const int p = element_node(model, *el, i)) sum += sq(node_point(model, p));
        // A whole element is ranked by the mean squared distance of its nodes: distances 1 and 3
        // give (1 + 9) / 2 = 5.
        const double s = sum / nn;
        if (s < best) best = s, entry = {gid, eid};
      }
    }
  }
  // Writes the winner alone, as one, two or three numbers in the same layout that run_shape uses.
  for (int v : entry) list.AddF(v);
}

void ZKSelection::sort_selection(ZKFEModel* model, const int* directions, int count) {
  int index = 0;
  // Sorts the stored list in place; a selection whose list does not exist yet is left alone
  // without an error.
  IdList* list = named_list(model, name, index, list_index != 0 ? std::abs(list_index) : -1);
  if (list == nullptr) return;
  list_index = index;
  const int n = list->GetSize();
  if (n == 0) return;
  // An entry that names no node sorts with key 0.
  auto key = [&](int id) {
    const int p = model->nodes_smart_ids_map.get_id(id, -1, 1);
    if (p < 1 || p > model->nodes.GetSize()) return 0.0;
    const RCV& x = model->nodes(p).coords;
    double k = 0.0;
    for (int i = 0; i < count; ++i) {
      const int d = directions[i];
      const int c = std::abs(d);
      if (c < 1 || c > x.rows()) continue;
      // The key is the sum of the signed coordinates, not an order by the first direction and then
      // the second. With +X and -Y, a node at (3,1) has key 2 and one at (5,4) has key 1, so the
      // second comes first.
      k += d > 0 ? x(c) : -x(c);
    }
    return k;
  };
  for (int i = 1; i < n; ++i) {
    double current = key((*list)(i));
    for (int j = i + 1; j <= n; ++j) {
      const double kj = key((*list)(j));
      if (kj < current) {
        std::swap((*list)(i), (*list)(j));
        // Position i now holds the smaller entry, so its key must follow the swap. After the inner
        // loop, i holds the smallest key of the remaining entries.
        current = kj;
      }
    }
  }
}
