// The nonlinear 1D beam idealisation.
#include "ZKIsoIdealisation/ZKIsoIdealisation17.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKSpaceInterpolation/ZKSpaceInterpolation.h"
#include "ZKStructures/ZKStructuresExc.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/ZKThreadContainer.h"

namespace {

// Computes the directors, Jacobian, strain matrices, stresses and loads of a nonlinear beam
// described by two or three axis nodes and formulas for its section. The formulas are evaluated
// per thread, with plain numbers cached, and give each node its directors and depths. Rotations
// then turn the directors, and the pairs of initial and current directors yield the displacement
// gradient G. The gradient matrix dGdq gives the linear strain matrix, to which the part depending
// on G is added afterwards. The zk_beam_nl functions hold this matrix work for a given number of
// stations, and the class methods check the node count before passing on to them.
typedef ZKIsoIdealisation<BEAM_NL_1D> Beam;

constexpr const char* kSource = "Sources/Include/ZKIsoIdealisation/ZKIsoIdealisation(BEAM_NL_1D)";

// The line number comes from the caller, so the assertion names the place of the call.
void check_nodes(int nodes, int line) {
  if (nodes != 2 && nodes != 3) zk_ideal::raise_assertion(line, kSource, "0");
}

// Builds the element's name for error messages. Group ids count from 1; an id out of range, or no
// model, leaves the group null and the label is still requested.
CString element_label(ZKElement* element) {
  ZKFEModel* model = FE_Model_Ptr.get();
  const ZKElementGroup* group = nullptr;
  if (model != nullptr) {
    const int g = static_cast<int>(element->element_id.group_id);
    if (g >= 1 && g <= model->element_groups.GetSize()) group = &model->element_groups(g);
  }
  return element->label(model, group);
}

// Divides row k of V by its length; 311 naming the element when it has none.
void normalise_row(RM& V, int k, ZKElement* element) {
  const double l = std::sqrt(V(k, 1) * V(k, 1) + V(k, 2) * V(k, 2) + V(k, 3) * V(k, 3));
  // The negated test also catches a length that is not a number, which a plain comparison with the
  // limit would let through to the division.
  if (!(l > zk_ideal::kZeroLength)) throw_zk(ZKStructuresExc, 311, element_label(element));
  for (int c = 1; c <= 3; ++c) V(k, c) /= l;
}

// The matrices count from 1 and the local arrays from 0; row and set_row hide that shift.
void row(const RM& V, int k, double v[3]) {
  for (int c = 0; c < 3; ++c) v[c] = V(k, c + 1);
}
void set_row(RM& V, int k, const double v[3]) {
  for (int c = 0; c < 3; ++c) V(k, c + 1) = v[c];
}

// Turns v by the rotation vector theta (Rodrigues). The first-order v + theta x v would
// turn a director by atan |theta| only, so that the sections of a beam turned in steps
// lag behind its rotation degrees of freedom.
// The rotation is formed once for the directors it turns.
struct Turn {
  explicit Turn(const double theta[3]) : angle(zk_ideal::norm3(theta)) {
    // A zero rotation has no axis, so the division is skipped and the object leaves vectors
    // unchanged.
    if (!(angle > 0.0)) return;
    for (int i = 0; i < 3; ++i) k[i] = theta[i] / angle;
    c = std::cos(angle), s = std::sin(angle);
  }
  // Turns v in place. Both kv and along are taken from the old v before the loop overwrites it.
  // For theta = (0, 0, pi/2) and v = (1, 0, 0), kv is (0, 1, 0), along is 0 and the result is (0,
  // 1, 0), still of length 1.
  void operator()(double v[3]) const {
    if (!(angle > 0.0)) return;
    double kv[3];
    zk_ideal::cross3(k, v, kv);
    const double along = (k[0] * v[0] + k[1] * v[1] + k[2] * v[2]) * (1.0 - c);
    for (int i = 0; i < 3; ++i) v[i] = v[i] * c + kv[i] * s + k[i] * along;
  }
  double angle, k[3] = {}, c = 1.0, s = 0.0;
};

// dh_j/dr at the node's natural coordinate r_k (+1, -1, 0), from the line interpolation
// when given, else from the two- or three-node line functions.
void axis_derivatives(ZKSpaceInterpolation<7>* interpolation, RMO& dh_work, RRV& point_work, int nodes, double r,
                      double dh[3]) {
  if (interpolation != nullptr) {
    point_work(1) = r;
    interpolation->calculate_deriv_h(dh_work, point_work);
    for (int j = 0; j < nodes; ++j) dh[j] = dh_work(j + 1, 1);
    return;
  }
  if (nodes == 2) {
    // Derivatives of (1 + r) / 2 and (1 - r) / 2, which do not depend on r.
    dh[0] = 0.5, dh[1] = -0.5;
  } else {
    // Derivatives of r (r + 1) / 2, r (r - 1) / 2 and 1 - r * r. At r = 1 they are 1.5, 0.5 and
    // -2; their sum is zero, so shifting the whole beam does not change its tangent.
    dh[0] = r + 0.5, dh[1] = r - 0.5, dh[2] = -2.0 * r;
  }
}

bool blank(char c) { return c == ' ' || c == '\t'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// A formula that is one number, as the evaluator reads it: an optional minus, digits and
// points with at least one digit, an optional exponent, blanks around.
bool is_number_formula(const char* text) {
  const char* p = text;
  while (blank(*p)) ++p;
  if (*p == '-') ++p;
  while (blank(*p)) ++p;
  // The length limit below counts from here, so the minus sign and the blanks around the number
  // are left out of it.
  const char* start = p;
  bool digits = false;
  for (; digit(*p) || *p == '.'; ++p) digits = digits || digit(*p);
  // A text of points alone, or an empty one, ends here.
  if (!digits) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!digit(*p)) return false;
    while (digit(*p)) ++p;
  }
  // The length is tested before the trailing blanks are skipped, so they do not count.
  if (p - start > EvalParser::NAME_LEN_MAX) return false;
  while (blank(*p)) ++p;
  return *p == '\0';
}

// The direction and size formulas of the sections are mostly plain numbers: each thread
// keeps the value the evaluator gave for such a formula, so that it is read once rather
// than at every element and iteration. Other formulas are evaluated each time.
class NumberFormulas {
 public:
  // True with the value when the formula is a number already read or now read. The entry
  // found before for the same text address is compared first, so that a geometry's
  // formulas are mostly found by one comparison of their text.
  bool find(EvalParser& parser, const char* text, double& value) {
    // The address alone proves nothing, because the memory may hold another text by now; the text
    // of the remembered entry is therefore compared as well.
    for (const Source& at : sources)
      if (at.text == text && std::strcmp(entries[at.entry].text, text) == 0) return answer(entries[at.entry], value);
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (std::strcmp(entries[i].text, text) == 0) {
        // The text is known but this address is new or held another text before, so the link is
        // renewed for the next call.
        remember(text, i);
        return answer(entries[i], value);
      }
    Entry e;
    const std::size_t length = std::strlen(text);
    // An entry holds at most 39 characters and the terminating zero. Longer texts, and new ones
    // once 64 entries exist, are not stored; false sends them to the ordinary evaluation, even if
    // they are numbers.
    if (length >= sizeof e.text || entries.size() >= kMaxEntries) return false;
    std::memcpy(e.text, text, length + 1);
    e.number = is_number_formula(text);
    // A plain number needs no variables, so the parser is used here without copying the input's.
    if (e.number) e.value = parser.evaluate(text, 0);
    entries.push_back(e);
    remember(text, entries.size() - 1);
    value = e.value;
    return e.number;
  }

 private:
  static constexpr std::size_t kMaxEntries = 64;
  // Declared ahead because answer names the type in its parameters before the definition follows.
  struct Entry;
  static bool answer(const Entry& e, double& value) {
    if (!e.number) return false;
    value = e.value;
    return true;
  }
  struct Entry {
    char text[40];
    bool number = false;
    double value = 0.0;
  };
  // Entries are neither removed nor reordered, so an index into them stays valid while the vector
  // grows; a pointer would not.
  std::vector<Entry> entries;
  // Text addresses and the entries of their texts when last seen.
  struct Source {
    const char* text;
    std::size_t entry;
  };
  std::vector<Source> sources;
  void remember(const char* text, std::size_t entry) {
    // One address keeps one record: when its text has changed, the record is pointed at the new
    // entry instead of adding a second.
    for (Source& at : sources)
      if (at.text == text) {
        at.entry = entry;
        return;
      }
    // With the table full a new address is simply not remembered, and its text is found by the
    // slower search through the entries.
    if (sources.size() < kMaxEntries) sources.push_back(Source{text, entry});
  }
};

// A cache per thread needs no lock, at the price that each thread reads a formula once for itself.
NumberFormulas& thread_numbers() {
  thread_local NumberFormulas numbers;
  return numbers;
}

// One evaluator per thread: an evaluation changes the evaluator's state.
EvalParser& own_parser() {
  static thread_local EvalParser parser;
  return parser;
}

// The thread's evaluator made a copy of the input's, so that a formula knows the variables
// defined in the input.
EvalParser& with_input_variables(EvalParser& parser) {
  const int level = ZKZeltoStreams::use_zkinp_id;
  // The stream level counts from 1 and must lie inside the heap before the stream's pointer is
  // looked at.
  if (level >= 1 && level <= ZKZeltoStreams::zkinp_ptr_heap.GetSize() && ZKZeltoStreams::zkinp_ptr() != nullptr &&
      zkinp.eval_parser_ptr != nullptr && zkinp.eval_parser_ptr != &parser)
    parser = *zkinp.eval_parser_ptr;
  return parser;
}

// Numbers come from the cache without the evaluator; only other formulas need the input's
// variables.
double evaluate_formula(EvalParser& parser, NumberFormulas& numbers, const CString& expression, const RM& X, int k) {
  double value = 0.0;
  if (numbers.find(parser, expression.GetString(), value)) return value;
  return with_input_variables(parser).evaluate(expression.GetString(), 3, "x", X(1, k), "y", X(2, k), "z", X(3, k));
}

}  // namespace

EvalParser& Beam::thread_parser() { return with_input_variables(own_parser()); }

// Takes the input geometry for a geometrically linear beam and the current one otherwise. A
// negative node count stands for its absolute value.
void Beam::calculate_elem_local_coords_and_transf_matrices(ZKElement* element, int nodes, RM& X, RM&, RM&) {
  ZKFEModel* model = zk_ideal::current_model();
  const int n = nodes < 0 ? -nodes : nodes;
  const bool reference = zk_ideal::linear_geometry(zk_ideal::own_element_type(this));
  zk_ideal::element_coords(model, element, n, 3, reference, X);
}

void Beam::get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RM&, ZKElementType* type, RCV& node_work,
                                    RCV& u) {
  if (type == nullptr) zk_ideal::raise_assertion(__LINE__, kSource, "0");
  zk_ideal::gather_elem_variables(gv, element, type, node_work, u, 0, 0xFFFFFFFFu, 0xFFFFFFu);
}

// Also hands rotations to the gathering, one triple per node. The second calculate_vs_vt takes an
// array of the same shape in place of a global vector.
void Beam::get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, ZKElementType* type, RCV& node_work,
                                    RCV& u, double (*rotations)[3]) {
  if (type == nullptr) zk_ideal::raise_assertion(__LINE__, kSource, "0");
  zk_ideal::gather_elem_variables(gv, element, type, node_work, u, 0, 0xFFFFFFFFu, 0xFFFFFFu, rotations);
}

void Beam::get_masked_local_elem_variables(ZKGlobalVector&, ZKElement*, unsigned, unsigned, RM&, RCV&, RCV&,
                                           ZKElementType*) {
  zk_ideal::raise_assertion(__LINE__, kSource, "0");
}

// With build set, the initial directors Vt and Vs are formed from the geometry's formulas and the
// axis tangent; without it they are taken as they stand and must have been built before. The
// current directors are written only if both pointers are given. The depths a and b are evaluated
// in either case.
void Beam::calculate_vs_vt(int build, ZKSpaceInterpolation<7>* interpolation, RM& X, ZKBeam1DGeometry* geometry,
                           RMO& dh_work, RRV& point_work, int nodes, ZKElement* element, ZKGlobalVector* gv, RM& Vt,
                           RM& Vs, RM* Vt_cur, RM* Vs_cur, RCV& a, RCV& b) {
  if (nodes != 2 && nodes != 3)
    zk_ideal::raise_assertion(__LINE__, kSource, "number_of_element_nodes==3 || number_of_element_nodes==2");
  EvalParser& parser = own_parser();
  NumberFormulas& numbers = thread_numbers();
  auto eval = [&](const CString& expression, int k) { return evaluate_formula(parser, numbers, expression, X, k); };
  // Node 1 sits at r = 1, node 2 at r = -1 and the middle node at r = 0.
  static const double r_of_node[3] = {1.0, -1.0, 0.0};
  if (build) {
    for (int k = 1; k <= nodes; ++k) {
      const double R[3] = {eval(geometry->vt_x_eqn, k), eval(geometry->vt_y_eqn, k), eval(geometry->vt_z_eqn, k)};
      set_row(Vt, k, R);
      double dh[3];
      axis_derivatives(interpolation, dh_work, point_work, nodes, r_of_node[k - 1], dh);
      // The tangent of the axis at the node, from the derivatives and the coordinates of all
      // nodes.
      double T[3] = {0.0, 0.0, 0.0};
      for (int j = 1; j <= nodes; ++j)
        for (int c = 0; c < 3; ++c) T[c] += dh[j - 1] * X(c + 1, j);
      double s[3], t[3];
      // The formula's direction R need not be perpendicular to the axis: s = R x T is
      // perpendicular to both, and t = T x s is R without its part along T. With T = (2, 0, 0) and
      // R = (0.3, 0, 1), s is (0, 2, 0) and t is (0, 0, 4), giving unit directors along y and z.
      zk_ideal::cross3(R, T, s);
      zk_ideal::cross3(T, s, t);
      set_row(Vs, k, s);
      set_row(Vt, k, t);
      // A direction parallel to the axis makes both products zero, and error 311 is raised here
      // with the element's label.
      normalise_row(Vs, k, element);
      normalise_row(Vt, k, element);
    }
  }
  if (Vt_cur != nullptr && Vs_cur != nullptr) {
    // Without a vector there are no rotations, so the current directors are copies of the initial
    // ones.
    if (gv == nullptr) {
      *Vt_cur = Vt;
      *Vs_cur = Vs;
    } else {
      thread_local RCV node_values;  // the node's values, without an allocation per call
      RCV& values = node_values;
      for (int k = 1; k <= nodes; ++k) {
        double theta[3] = {0.0, 0.0, 0.0};
        gv->get_values_at_node(static_cast<int>(element->incidences(k)), values, 0, 1, 0x38u);
        // The rotations are read from entries 4 to 6; those the vector does not supply stay zero.
        for (int c = 0; c < 3 && 4 + c <= values.size(); ++c) theta[c] = values(4 + c);
        // The turn starts from Vt and Vs each time, not from the last current directors, so
        // repeated calls with the same vector give the same result.
        turn_directors(k, theta, element, Vt, Vs, *Vt_cur, *Vs_cur);
      }
    }
  }
  section_depths(X, geometry, nodes, a, b);
}

// Variant for rotations already gathered per node. It passes no interpolation, so a build uses the
// closed line functions for the tangent. Without build, Vt and Vs must already hold the initial
// directors, and just the depths are evaluated anew.
void Beam::calculate_vs_vt(int build, RM& X, ZKBeam1DGeometry* geometry, RMO& dh_work, RRV& point_work, int nodes,
                           ZKElement* element, const double (*rotations)[3], RM& Vt, RM& Vs, RM& Vt_cur, RM& Vs_cur,
                           RCV& a, RCV& b) {
  if (nodes != 2 && nodes != 3)
    zk_ideal::raise_assertion(__LINE__, kSource, "number_of_element_nodes==3 || number_of_element_nodes==2");
  // Built directors come with the depths.
  if (build)
    calculate_vs_vt(build, nullptr, X, geometry, dh_work, point_work, nodes, element, nullptr, Vt, Vs, nullptr, nullptr,
                    a, b);
  else
    section_depths(X, geometry, nodes, a, b);
  for (int k = 1; k <= nodes; ++k) turn_directors(k, rotations[k - 1], element, Vt, Vs, Vt_cur, Vs_cur);
}

// Writes row k of the current directors as the initial ones turned by theta. Both are turned by
// the same rotation and so keep the angle between them.
void Beam::turn_directors(int k, const double theta[3], ZKElement* element, const RM& Vt, const RM& Vs, RM& Vt_cur,
                          RM& Vs_cur) {
  double vt[3], vs[3];
  row(Vt, k, vt);
  row(Vs, k, vs);
  const Turn turn(theta);
  turn(vt);
  turn(vs);
  set_row(Vt_cur, k, vt);
  set_row(Vs_cur, k, vs);
  // A rotation keeps lengths apart from rounding; scaling again holds the directors at unit
  // length, and a director without length raises error 311.
  normalise_row(Vs_cur, k, element);
  normalise_row(Vt_cur, k, element);
}

// The height a belongs to Vt and the t direction, the width b to Vs and the s direction. Both are
// full depths; the factor 0.5 is applied where they are used. Evaluating at each node allows a
// section that varies along the beam.
void Beam::section_depths(const RM& X, const ZKBeam1DGeometry* geometry, int nodes, RCV& a, RCV& b) {
  EvalParser& parser = own_parser();
  NumberFormulas& numbers = thread_numbers();
  for (int k = 1; k <= nodes; ++k) {
    a(k) = evaluate_formula(parser, numbers, geometry->cs_height_eqn, X, k);
    b(k) = evaluate_formula(parser, numbers, geometry->cs_width_eqn, X, k);
  }
}

// Stores orthonormal element axes as the rows of the element's record: the first from node 2 to
// node 1, the second the mean Vs made perpendicular to it, the third normal to both. With build
// zero the mean is taken from the Vs passed in.
int Beam::calculate_aver_elem_G2L_node_transf_matrix(int build, ZKSpaceInterpolation<7>* interpolation, RM& X,
                                                     ZKBeam1DGeometry* geometry, RMO& dh_work, RRV& point_work,
                                                     ZKElement* element, int nodes, RM& Vt, RM& Vs, RCV& a, RCV& b) {
  RM& record = zk_ideal::aver_g2l_record(element, g2l_record_position, 3, 3);
  record.zero();
  double e1[3], e2[3] = {0.0, 0.0, 0.0}, e3[3];
  for (int c = 0; c < 3; ++c) e1[c] = X(c + 1, 1) - X(c + 1, 2);
  calculate_vs_vt(build, interpolation, X, geometry, dh_work, point_work, nodes, element, nullptr, Vt, Vs, nullptr,
                  nullptr, a, b);
  for (int k = 1; k <= nodes; ++k)
    for (int c = 0; c < 3; ++c) e2[c] += Vs(k, c + 1);
  for (double& v : e2) v /= nodes;
  // The first product gives the normal to the axis and the mean director; the second replaces that
  // director by one exactly perpendicular to the axis. Lengths are left to the loop below.
  zk_ideal::cross3(e1, e2, e3);
  zk_ideal::cross3(e3, e1, e2);
  double* rows[3] = {e1, e2, e3};
  for (int i = 0; i < 3; ++i) {
    const double l = zk_ideal::norm3(rows[i]);
    for (int c = 0; c < 3; ++c) record(i + 1, c + 1) = rows[i][c] / l;
  }
  return 1;
}

namespace {
// The Jacobian of the section point from the coordinate x(k, c) of node k.
template <class Coordinate>
void jacobian(int nodes, Coordinate&& x, double s, double t, RCV& a, RCV& b, RCV& h, RM& dhdr, RM& Vt, RM& Vs,
              RMO& J, RMO& J_inv, double& det) {
  J.zero();
  // The sums are kept in a local array and written to J once at the end, which spares an indexed
  // matrix access per term.
  double j[3][3] = {};  // j[row][column], summed over the nodes in order
  for (int k = 1; k <= nodes; ++k) {
    const double dh = dhdr(k, 1), ak = a(k), bk = b(k), hk = h(k);
    for (int c = 1; c <= 3; ++c) {
      const double vt = Vt(k, c), vs = Vs(k, c);
      // The section offsets vary with r through the shape functions, so their share is weighted by
      // dh like the axis coordinate; the rows for s and t carry h instead.
      j[0][c - 1] += dh * (x(k, c) + 0.5 * t * ak * vt + 0.5 * s * bk * vs);
      j[1][c - 1] += 0.5 * hk * bk * vs;
      j[2][c - 1] += 0.5 * hk * ak * vt;
    }
  }
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) J(r, c) = j[r - 1][c - 1];
  // The determinant scales the volume at the point, and J_inv turns derivatives by r, s, t into
  // derivatives by x, y, z in calculate_dudx and calculate_du_tdtdx.
  det = J.det();
  invert(3, J, J_inv);
}
}  // namespace

void Beam::calculate_dxdr(int nodes, ZKElement* element, double s, double t, RCV& a, RCV& b, RCV& h, RM& dhdr,
                          RM& Vt, RM& Vs, RMO& J, RMO& J_inv, double& det) {
  check_nodes(nodes, __LINE__);
  ZKFEModel* model = zk_ideal::current_model();
  const bool reference = zk_ideal::linear_geometry(zk_ideal::own_element_type(this));
  // Fetched once here and passed along, so that the lookup is not repeated for each node and
  // coordinate. The current geometry does not use it.
  const ZKRealColumnVectorArray* imperfections = reference ? zk_ideal::nodal_imperfections(model) : nullptr;
  auto x = [&](int k, int c) {
    return reference ? zk_ideal::node_ref_coord(model, element, k, c, imperfections)
                     : zk_ideal::node_coord(model, element, k, c);
  };
  jacobian(nodes, x, s, t, a, b, h, dhdr, Vt, Vs, J, J_inv, det);
}

// Variant for coordinates already collected in X, which saves asking the model for them. The
// caller decides by the content of X which geometry is meant.
void Beam::calculate_dxdr(int nodes, const RM& X, double s, double t, RCV& a, RCV& b, RCV& h, RM& dhdr, RM& Vt,
                          RM& Vs, RMO& J, RMO& J_inv, double& det) {
  check_nodes(nodes, __LINE__);
  if (X.rows() < 3 || X.columns() < nodes) zk_ideal::raise_assertion(__LINE__, kSource, "X");
  // X has coordinates in rows and nodes in columns, so the indices change places.
  jacobian(nodes, [&X](int k, int c) { return X(c, k); }, s, t, a, b, h, dhdr, Vt, Vs, J, J_inv, det);
}

// Fills the 3 x 6n matrix H that turns the nodal unknowns into the displacement of the section
// point. Each node has three translations followed by three rotations.
void zk_beam_nl::calculate_u(int nodes, RCVO& h, double s, double t, RCVO& a, RCVO& b, RMO& Vt, RMO& Vs, RMO& H) {
  H.zero();
  for (int k = 1; k <= nodes; ++k) {
    double d[3];
    // d is the vector from the axis to the section point as node k's section carries it.
    for (int c = 0; c < 3; ++c) d[c] = 0.5 * (t * a(k) * Vt(k, c + 1) + s * b(k) * Vs(k, c + 1));
    const int o = 6 * (k - 1);
    const double hk = h(k);
    for (int c = 1; c <= 3; ++c) H(c, o + c) = hk;
    // The three rotation columns hold h times the cross product of the rotation with d. For d =
    // (0, 0, 0.5) and h = 1 a unit rotation about the first axis moves the point by (0, -0.5, 0).
    H(2, o + 4) = -hk * d[2], H(3, o + 4) = hk * d[1];
    H(1, o + 5) = hk * d[2], H(3, o + 5) = -hk * d[0];
    H(1, o + 6) = -hk * d[1], H(2, o + 6) = hk * d[0];
  }
}

// Fills dGdq, whose column for an unknown holds the nine derivatives it causes. Row 3 (m - 1) + i
// is the derivative of displacement m by coordinate i, the layout that G and the other functions
// here share.
void zk_beam_nl::calculate_dudx(int nodes, RCV& h, RM& dhdr, double s, double t, RCV& a, RCV& b, RM& Vt, RM& Vs,
                          RM& J_inv, RM& dGdq) {
  dGdq.zero();
  // J_inv(i, 1) is the derivative of r by coordinate i; columns 2 and 3 hold those of s and t.
  const double j1[3] = {J_inv(1, 1), J_inv(2, 1), J_inv(3, 1)};
  const double j2[3] = {J_inv(1, 2), J_inv(2, 2), J_inv(3, 2)};
  const double j3[3] = {J_inv(1, 3), J_inv(2, 3), J_inv(3, 3)};
  for (int k = 1; k <= nodes; ++k) {
    const int o = 6 * (k - 1);
    const double dh = dhdr(k, 1), hk = h(k), ak = a(k), bk = b(k);
    const double vt[3] = {Vt(k, 1), Vt(k, 2), Vt(k, 3)}, vs[3] = {Vs(k, 1), Vs(k, 2), Vs(k, 3)};
    double d[3];
    for (int c = 0; c < 3; ++c) d[c] = 0.5 * (t * ak * vt[c] + s * bk * vs[c]);
    // Columns o + 1 .. o + 6 of the node, rows 1-based as in the gradient's layout.
    double* c1 = &dGdq(1, o + 1) - 1;
    double* c2 = &dGdq(1, o + 2) - 1;
    double* c3 = &dGdq(1, o + 3) - 1;
    double* c4 = &dGdq(1, o + 4) - 1;
    double* c5 = &dGdq(1, o + 5) - 1;
    double* c6 = &dGdq(1, o + 6) - 1;
    const double hh = 0.5 * hk;
    for (int i = 1; i <= 3; ++i) {
      const double jdh = j1[i - 1] * dh, jb = j2[i - 1] * bk, ja = j3[i - 1] * ak;
      c1[i] = jdh;
      c2[3 + i] = jdh;
      c3[6 + i] = jdh;
      // w0, w1 and w2 are the derivatives of h d by coordinate i. By the product rule h
      // contributes through r and d through s and t.
      const double w0 = jdh * d[0] + hh * (jb * vs[0] + ja * vt[0]);
      const double w1 = jdh * d[1] + hh * (jb * vs[1] + ja * vt[1]);
      const double w2 = jdh * d[2] + hh * (jb * vs[2] + ja * vt[2]);
      // Same signs as the rotation columns in calculate_u; the two must change together, or
      // strains and displacements would disagree.
      c4[3 + i] = -w2, c4[6 + i] = w1;
      c5[i] = w2, c5[6 + i] = -w0;
      c6[i] = -w1, c6[3 + i] = w0;
    }
  }
}

// Computes the gradient G of the displacements reached. Of u just the translations are read: the
// rotations enter through the differences between current and initial directors, so large turns
// are not linearised. The current directors therefore have to match the same u.
void zk_beam_nl::calculate_du_tdtdx(int nodes, RCV& u, RCV& h, RM& dhdr, double s, double t, RCV& a, RCV& b, RM& Vt,
                              RM& Vs, RM& Vt_cur, RM& Vs_cur, RM& J_inv, RCV& G) {
  double dr[3] = {0, 0, 0}, ds[3] = {0, 0, 0}, dt[3] = {0, 0, 0};
  for (int k = 1; k <= nodes; ++k) {
    for (int c = 0; c < 3; ++c) {
      const double dvt = Vt_cur(k, c + 1) - Vt(k, c + 1), dvs = Vs_cur(k, c + 1) - Vs(k, c + 1);
      dr[c] += dhdr(k, 1) * (u(6 * (k - 1) + c + 1) + 0.5 * t * a(k) * dvt + 0.5 * s * b(k) * dvs);
      ds[c] += 0.5 * h(k) * b(k) * dvs;
      dt[c] += 0.5 * h(k) * a(k) * dvt;
    }
  }
  for (int m = 1; m <= 3; ++m)
    for (int i = 1; i <= 3; ++i)
      G(3 * (m - 1) + i) = J_inv(i, 1) * dr[m - 1] + J_inv(i, 2) * ds[m - 1] + J_inv(i, 3) * dt[m - 1];
}

// Forms the linear strain rows from dGdq in the order 11, 22, 33, 12, 23, 13. B is overwritten,
// not added to. If a copy is asked for, dGdq is written into it on the way.
void zk_beam_nl::calculate_b(int nodes, RM& dGdq, RM& B, RM* dGdq_copy) {
  // The loop writes every entry of a 6 x 6 nodes B; a larger one keeps zeros elsewhere.
  if (B.rows() != 6 || B.columns() != 6 * nodes) B.zero();
  if (dGdq_copy != nullptr) dGdq_copy->zero();
  for (int c = 1; c <= 6 * nodes; ++c) {
    const double* g = &dGdq(1, c) - 1;  // g[3 (m - 1) + i]: component (m, i)
    double* bc = &B(1, c) - 1;
    bc[1] = g[1];
    bc[2] = g[5];
    bc[3] = g[9];
    // Shear rows hold the sum of both cross derivatives, the full shear angle: g[2] is
    // displacement 1 by coordinate 2, g[4] displacement 2 by coordinate 1.
    bc[4] = g[2] + g[4];
    bc[5] = g[6] + g[8];
    bc[6] = g[3] + g[7];
    if (dGdq_copy != nullptr)
      for (int r = 1; r <= 9; ++r) (*dGdq_copy)(r, c) = g[r];
  }
}

// Adds the strain terms that are linear in the unknowns for the given gradient G. They are the
// variation of the quadratic terms in add_nonlinear_strains, so both must use the same G. With G
// zero nothing changes.
void zk_beam_nl::add_b_l1(int nodes, RM& dGdq, RCV& G, RM& B) {
  auto g = [&](int m, int i) { return G(3 * (m - 1) + i); };
  for (int c = 1; c <= 6 * nodes; ++c) {
    auto D = [&](int m, int i) { return dGdq(3 * (m - 1) + i, c); };
    double b[6] = {};
    for (int m = 1; m <= 3; ++m) {
      b[0] += g(m, 1) * D(m, 1);
      b[1] += g(m, 2) * D(m, 2);
      b[2] += g(m, 3) * D(m, 3);
      // The product rule gives two terms for a shear; for the normal strains they are equal and
      // cancel the factor 0.5.
      b[3] += g(m, 1) * D(m, 2) + D(m, 1) * g(m, 2);
      b[4] += g(m, 2) * D(m, 3) + D(m, 2) * g(m, 3);
      b[5] += g(m, 1) * D(m, 3) + D(m, 1) * g(m, 3);
    }
    for (int r = 0; r < 6; ++r) B(r + 1, c) += b[r];
  }
}

// Adds the quadratic part of the Green-Lagrange strain to the linear part already in eps and sets
// F to the deformation gradient. A pure quarter turn about the third axis has g(1,1) = -1 and
// g(2,1) = 1: the linear strain -1 and the quadratic 0.5 (1 + 1) = 1 cancel, as they should for a
// rigid motion.
void zk_beam_nl::add_nonlinear_strains(RCV& G, RCV& eps, RM& F) {
  auto g = [&](int m, int i) { return G(3 * (m - 1) + i); };
  auto sum = [&](int p, int q) { return g(1, p) * g(1, q) + g(2, p) * g(2, q) + g(3, p) * g(3, q); };
  eps(1) += 0.5 * sum(1, 1);
  eps(2) += 0.5 * sum(2, 2);
  eps(3) += 0.5 * sum(3, 3);
  // No factor 0.5 here, because the shear strains count both cross terms.
  eps(4) += sum(1, 2);
  eps(5) += sum(2, 3);
  eps(6) += sum(1, 3);
  F.zero();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) F(i, j) = (i == j ? 1.0 : 0.0) + g(i, j);
}

// Builds the stress matrix afresh, whereas add_to_ttau puts a further stress on top of an existing
// one.
void zk_beam_nl::calculate_ttau(RCV& sigma, RM& S) {
  S.zero();
  zk_beam_nl::add_to_ttau(sigma, S);
}

// S is 9 x 9 with the symmetric 3 x 3 stress tensor repeated on its diagonal, one block per
// displacement component, which fits the nine rows of dGdq. The entries of sigma follow the strain
// order of B, so entry 4 is component 12 and entry 6 is component 13.
void zk_beam_nl::add_to_ttau(RCV& sigma, RM& S) {
  const double add[3][3] = {
      {sigma(1), sigma(4), sigma(6)}, {sigma(4), sigma(2), sigma(5)}, {sigma(6), sigma(5), sigma(3)}};
  // The last block takes the stresses, the first two copy it.
  for (int k = 1; k <= 3; ++k) {
    double* last = &S(1, 6 + k) - 1;
    double* second = &S(1, 3 + k) - 1;
    double* first = &S(1, k) - 1;
    for (int i = 1; i <= 3; ++i) last[6 + i] += add[i - 1][k - 1];
    for (int i = 1; i <= 3; ++i) {
      // The first two blocks are replaced, not added to. S must thus come from calculate_ttau or
      // earlier calls of this function, with three equal blocks.
      first[i] = last[6 + i];
      second[3 + i] = last[6 + i];
    }
  }
}

// Adds factor times H transposed times H to mass, with H as filled by calculate_u. The product is
// formed in work, which is overwritten, while mass goes on summing over the calls.
void zk_beam_nl::calculate_elem_mass(RM& H, double factor, RM& work, RM& mass) {
  transp_multiplication(H, H, work);
  for (int i = 1; i <= work.rows(); ++i)
    for (int k = 1; k <= work.columns(); ++k) mass(i, k) += factor * work(i, k);
}

namespace {
// Components 11, 12 and 13 of the section points in the loads' six entries.
constexpr int kInitialMap[3] = {1, 4, 6};
}  // namespace

int zk_beam_nl::add_initial_strains(ZKElementObjectList& current, ZKElementObjectList& total, const RCV& w,
                                    double alpha, double f, int ip, AB_UM<double, double>& scratch, RCV& strain) {
  // Both contributions are evaluated before they are combined; calling them inside the || would
  // skip the thermal strains whenever there are initial ones.
  const int initial = zk_ideal::add_initial_values(current, 0, f, ip, scratch, strain, kInitialMap, 3);
  // The beam's single normal component takes the thermal strain.
  const int thermal = zk_ideal::add_temperature_strains(current, total, w, alpha, f, ip, strain, 1);
  return initial != 0 || thermal != 0 ? 1 : 0;
}

int zk_beam_nl::add_initial_stresses(ZKElementObjectList& current, double f, int ip, AB_UM<double, double>& scratch,
                                     RCV& stress) {
  // Differs from the initial strains in the second argument, 1 instead of 0, and has no thermal
  // part.
  return zk_ideal::add_initial_values(current, 1, f, ip, scratch, stress, kInitialMap, 3);
}

int Beam::add_stresses_from_initial_strains_and_temperature_load(ZKMaterial& material, ZKMaterPoint& point,
                                                                ZKElementObjectList& current,
                                                                ZKElementObjectList& total, RCV& h, double alpha,
                                                                RM& D, RCV& initial, double f, int ip,
                                                                AB_UM<double, double>& scratch, RCV& stress) {
  // The negated comparison also turns away a factor that is not a number. In that case initial
  // keeps its old content.
  if (!(std::fabs(f) > zk_ideal::kNegligibleFactor)) return 0;
  // The strains are added to initial, so leftovers of another point have to be cleared first.
  initial.zero();
  const int contributed = add_initial_strains(current, total, h, alpha, f, ip, scratch, initial);
  return zk_ideal::add_stresses_of_initial_strains(material, point, current, D, initial, stress, 3, contributed, true);
}

void Beam::calculate_u(int nodes, RCVO& h, double s, double t, RCVO& a, RCVO& b, RMO& Vt, RMO& Vs, RMO& H) {
  check_nodes(nodes, __LINE__);
  zk_beam_nl::calculate_u(nodes, h, s, t, a, b, Vt, Vs, H);
}

void Beam::calculate_dudx(int nodes, RCV& h, RM& dhdr, double s, double t, RCV& a, RCV& b, RM& Vt, RM& Vs,
                          RM& J_inv, RM& dGdq) {
  check_nodes(nodes, __LINE__);
  zk_beam_nl::calculate_dudx(nodes, h, dhdr, s, t, a, b, Vt, Vs, J_inv, dGdq);
}

void Beam::calculate_du_tdtdx(int nodes, RCV& u, RCV& h, RM& dhdr, double s, double t, RCV& a, RCV& b, RM& Vt,
                              RM& Vs, RM& Vt_cur, RM& Vs_cur, RM& J_inv, RCV& G) {
  check_nodes(nodes, __LINE__);
  zk_beam_nl::calculate_du_tdtdx(nodes, u, h, dhdr, s, t, a, b, Vt, Vs, Vt_cur, Vs_cur, J_inv, G);
}

void Beam::calculate_b(int nodes, RM& dGdq, RM& B, RM* dGdq_copy) {
  check_nodes(nodes, __LINE__);
  zk_beam_nl::calculate_b(nodes, dGdq, B, dGdq_copy);
}

void Beam::add_b_l1(int nodes, RM& dGdq, RCV& G, RM& B) {
  check_nodes(nodes, __LINE__);
  zk_beam_nl::add_b_l1(nodes, dGdq, G, B);
}

void Beam::add_nonlinear_strains(RCV& G, RCV& eps, RM& F) { zk_beam_nl::add_nonlinear_strains(G, eps, F); }
void Beam::calculate_ttau(RCV& sigma, RM& S) { zk_beam_nl::calculate_ttau(sigma, S); }
void Beam::add_to_ttau(RCV& sigma, RM& S) { zk_beam_nl::add_to_ttau(sigma, S); }
void Beam::calculate_elem_mass(RM& H, double factor, RM& work, RM& mass) {
  zk_beam_nl::calculate_elem_mass(H, factor, work, mass);
}

// The nodes lie on the axis, so the weight is the line function alone and does not depend on the
// place in the section.
double Beam::nodal_h_value(int, int node, RCV& h, double, double) {
  if (node < 1 || node > h.size()) zk_ideal::raise_assertion(__LINE__, kSource, "0");
  return h(node);
}

// Adds the share of one integration point for each body load and returns 1 if the list held one.
// Entries are added to global or local according to the load's own flag, so the caller has to
// provide both vectors; local_flag ends up with the flag of the last load.
int Beam::add_elem_body_load(ZKElement* element, int nodes, RCV& h, double volume, ZKElementObjectList& list,
                             double multiplier, RCV& global, RCV& local, int& local_flag) {
  if (std::fabs(multiplier) <= zk_ideal::kNegligibleFactor) return 0;
  check_nodes(nodes, __LINE__);
  CRuntimeClass* record = ZKElementBodyLoad::GetThisClass();
  int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(zk_ideal::kBodyLoadCell);
  AB_UM<double, double>& coeffs = *ZKTLSGlobalObjectPtr<AB_UM<double, double>>::get(zk_ideal::kBodyLoadCoeffSlot);
  int added = 0, position = 0;
  while (position < list.GetSize()) {
    // A remembered position past the next load would skip it: search in list order.
    const int found = list.FindClassF(record, position + 1, 0, position + 1);
    if (found < 1) break;
    // The next search starts behind the load just found, so each one is added once.
    hint = position = found;
    ZKElementBodyLoad* load = static_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
    local_flag = load->local;
    // Every load has its own spatial distribution.
    load->get_spatial_coeff(FE_Model_Ptr.get(), element, &element->incidences, &coeffs, 0);
    // The load's spatial factor at the point, interpolated by h. Coefficients (2, 4) with h =
    // (0.75, 0.25) give 2.5.
    double c = 0.0;
    for (int i = 1; i <= h.size() && i <= coeffs.GetSize(); ++i) c += h(i) * coeffs(i);
    // Six unknowns per node limit the components; a shorter load leaves the remaining ones
    // untouched.
    const int m = std::min(6, load->components.GetSize());
    RCV& target = load->local ? local : global;
    for (int k = 1; k <= nodes; ++k)
      for (int j = 1; j <= m; ++j) target(6 * (k - 1) + j) += h(k) * load->components(j) * volume * multiplier * c;
    added = 1;
  }
  return added;
}
