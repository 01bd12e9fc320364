// Operand readers and the user direction v1 of the plane and solid geometries.
#include "ZKGeometryRead.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ios>

#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKGeometryCorrosion.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

namespace {
// Reads numbers, quoted text and node pairs from the current input stream and turns the stored
// forms of a direction into vectors. A failed read ends in a numbered input error, whose source
// name comes from a per-thread pointer that a scope object sets and restores. Directions come as a
// node pair, a vector or three expressions, and the expressions are evaluated at the element's
// centre. Where coordinates are fetched, nodes go by internal number from 1 and are checked
// against the model's node list first.
bool at_end(ZKIStream& in) { return (in.rdstate() & std::ios::eofbit) != 0; }

thread_local const char* read_source = nullptr;

}  // namespace

// Both paths throw. Without an enclosing scope throw_zk supplies the source; inside one the
// exception is built by hand to carry the scope's name, while the line and timestamp remain those
// of this file.
void zk_geometry_input_error(int number) {
  if (read_source == nullptr) throw_zk(ZKInpFExc, number);
  throw zk_make_exception<ZKInpFExc>(__LINE__, read_source, __TIMESTAMP__, ZKInpFExc::zk_module, number);
}

namespace {
[[noreturn]] void input_error(int number) { zk_geometry_input_error(number); }
}  // namespace

// The old pointer is saved before it is replaced, so nested scopes unwind in reverse order. Only
// the pointer is kept, so the text must outlive the scope, as a string literal does.
ZKGeometryReadSource::ZKGeometryReadSource(const char* source) : previous_(read_source) { read_source = source; }

ZKGeometryReadSource::~ZKGeometryReadSource() { read_source = previous_; }

double zk_geometry_read_real() {
  ZKIStream& in = zkinp;
  // This looks at the state left by earlier reads, so it has to come before the extraction:
  // afterwards a failure would be reported as 501 whether or not the input had ended.
  if (at_end(in)) input_error(502);
  double value = 0.0;
  if ((in >> value).fail()) input_error(501);
  return value;
}

void zk_geometry_read_quotation(CString& text) {
  ZKIStream& in = zkinp;
  if (in.read_quotation(text) < 0 || in.fail()) input_error(501);
}

void zk_geometry_read_ref_v1_ids(SId<int, int, ZKNode>& tail, SId<int, int, ZKNode>& head) {
  ZKIStream& in = zkinp;
  int tail_id = 0;
  if ((in >> tail_id).fail()) input_error(501);
  tail.set_ref_id(tail_id, -1);
  int head_id = 0;
  if ((in >> head_id).fail()) input_error(501);
  head.set_ref_id(head_id, -1);
  // Both ids are already stored when they are compared, so a pair such as 5 5 raises the error
  // with both operands changed.
  if (tail_id == head_id) input_error(501);
}

void zk_geometry_read_ref_v1_vector(AB_UM<double, double>& vector) {
  ZKFEModel* model = zk_current_fe_model();
  const int n = model->get_dimension();
  vector.SetSize(n, -1);
  ZKIStream& in = zkinp;
  for (int i = 1; i <= n; ++i) in >> vector(i);
  if (in.fail()) input_error(501);
}

// The outputs are filled whatever the answer is, and point at the referenced fields rather than at
// copies. With head 7, tail 0 and a three-component vector the node test fails and the vector is
// answered.
ZKGeometry::UserRefV1 ZKGeometryRefV1::answer(int& head_node, int& tail_node, AB_UM<double, double>*& vector_out,
                                              CString*& x_out, CString*& y_out, CString*& z_out) const {
  head_node = static_cast<int>(head);
  tail_node = static_cast<int>(tail);
  vector_out = &vector;
  x_out = &x_eqn;
  y_out = &y_eqn;
  z_out = &z_eqn;
  if (head_node > 0 && tail_node > 0) return ZKGeometry::USER_REF_V1_NODES;
  if (vector.GetSize() == 3) return ZKGeometry::USER_REF_V1_VECTOR;
  if (!x_eqn.IsEmpty() && !y_eqn.IsEmpty() && !z_eqn.IsEmpty()) return ZKGeometry::USER_REF_V1_EQNS;
  return ZKGeometry::USER_REF_V1_NONE;
}

void* ZKGeometryRefV1::ref_id_item(const SId<int, int, ZKNode>& node, int32_t& scratch) {
  scratch = node.get_ref_id();
  return &scratch;
}

void* ZKGeometryRefV1::vector_item(const AB_UM<double, double>& vector, int k) {
  if (k > vector.GetSize()) return nullptr;
  return const_cast<double*>(&vector(k));
}

CString zk_geometry_length_unit() {
  ZKFEModel* model = zk_current_fe_model();
  return model->units[ZK_UNITS_LENGTH].name;
}

namespace {
// Coordinates of a node by internal id; null when the model has no such node.
const RCV* node_coords(ZKFEModel* model, int node) {
  return node >= 1 && node <= model->nodes.GetSize() ? &model->nodes(node).coords : nullptr;
}
}  // namespace

CString zk_geometry_force_unit() {
  ZKFEModel* model = zk_current_fe_model();
  return model->units[ZK_UNITS_FORCE].name;
}

// A width such as %2i pads to two places: 3 gives "Mat 3" and 12 gives "Mat12". Text beyond 63
// characters is cut.
CString zk_geometry_numbered_label(const char* format, int k) {
  char text[64];
  std::snprintf(text, sizeof text, format, k);
  return CString(text);
}

// The ends need a tolerance because positions are tested after scaling, where rounding can push a
// layer meant for 1 slightly past it.
bool zk_geometry_inside_unit_range(double x) {
  constexpr double abs_tol = 2.2250738585072014e-303;
  constexpr double rel_tol = 2.220446049250313e-13;
  return (x > -1.0 && x < 1.0) || is_equal(x, -1.0, abs_tol, rel_tol) || is_equal(x, 1.0, abs_tol, rel_tol);
}

int zk_geometry_read_int() {
  ZKIStream& in = zkinp;
  if (at_end(in)) input_error(502);
  int value = 0;
  if ((in >> value).fail()) input_error(501);
  return value;
}

bool zk_geometry_element_centre(ZKFEModel* model, ZKElement* element, int max_nodes, double centre[3]) {
  centre[0] = centre[1] = centre[2] = 0.0;
  if (element == nullptr) return false;
  int n = element->incidences.GetSize();
  // With max_nodes 8 a 20-node element is averaged over its first eight incidences.
  if (max_nodes > 0 && n > max_nodes) n = max_nodes;
  if (n < 1) return false;
  for (int k = 1; k <= n; ++k) {
    const RCV* c = node_coords(model, std::abs(static_cast<int>(element->incidences(k))));
    if (c == nullptr) continue;
    for (int i = 1; i <= 3 && i <= c->rows(); ++i) centre[i - 1] += (*c)(i);
  }
  for (int i = 0; i < 3; ++i) centre[i] /= n;
  return true;
}

// Rows beyond dim, and coordinates a node lacks, count as 0. In two dimensions head (3, 1) and
// tail (1, 1) give (2, 0, 0).
void zk_geometry_node_difference(ZKFEModel* model, int head, int tail, int dim, AB_UM<double, double>& v) {
  v.SetSize(3, -1);
  for (int i = 1; i <= 3; ++i) v(i) = 0.0;
  const RCV* a = node_coords(model, head);
  const RCV* b = node_coords(model, tail);
  for (int i = 1; i <= dim && i <= 3; ++i) {
    const double x = a != nullptr && i <= a->rows() ? (*a)(i) : 0.0;
    const double y = b != nullptr && i <= b->rows() ? (*b)(i) : 0.0;
    v(i) = x - y;
  }
}

double zk_geometry_evaluate_xyz(const CString& eqn, const double at[3]) {
  ZKIStream& in = zkinp;
  EvalParser parser;
  if (in.eval_parser_ptr != nullptr) parser = *in.eval_parser_ptr;
  return parser.evaluate(eqn.GetString(), 3, "x", at[0], "y", at[1], "z", at[2]);
}

int zk_geometry_calculate_ref_vn(ZKGeometry& geometry, ZKElement* element, ZKFEModel* model,
                                 AB_UM<double, double>& v) {
  int head = 0, tail = 0;
  AB_UM<double, double>* vector = nullptr;
  CString *x = nullptr, *y = nullptr, *z = nullptr;
  switch (geometry.use_user_ref_vn(head, tail, vector, x, y, z)) {
    case ZKGeometry::USER_REF_VN_NODES: zk_geometry_node_difference(model, head, tail, 3, v); return 1;
    case ZKGeometry::USER_REF_VN_VECTOR:
      v.SetSize(3, -1);
      for (int i = 1; i <= 3; ++i) v(i) = (*vector)(i);
      return 1;
    case ZKGeometry::USER_REF_VN_EQNS: {
      double at[3];
      // An element without nodes leaves the centre at the origin, where the expressions are then
      // evaluated.
      zk_geometry_element_centre(model, element, 0, at);
      v.SetSize(3, -1);
      v(1) = zk_geometry_evaluate_xyz(*x, at);
      v(2) = zk_geometry_evaluate_xyz(*y, at);
      v(3) = zk_geometry_evaluate_xyz(*z, at);
      return 1;
    }
    default: v.SetSize(0, -1); return 0;
  }
}

void zk_geometry_register_cs_dimensions() {
  ZKOutputRegister& output = zk_current_output_register();
  if (output.find_data_attr("ELEMENT_CS_DIMENSIONS", "ELEMENTS", -1, 0) >= 1) return;
  CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr("ZKData_ELEMENT_CS_DIMENSIONS", 1);
  if (record == nullptr) return;
  std::unique_ptr<ZKObject> object(ZKObject::create_default_object(record));
  ZKDataAttr* item = dynamic_cast<ZKDataAttr*>(object.get());
  if (item == nullptr) return;
  // Until here an early return deletes the object. Ownership must be let go before the register
  // gets the raw pointer, or the object would be deleted when this function ends.
  object.release();
  int id = -1;
  output.register_data(item, id, nullptr, nullptr, 1);
}
