// Projection coefficient of a boundary load: a load given per projected length or area
// (PROJECTION p) acts on the element's edge or face by the factor computed here.
#include <cmath>
#include <cstring>

#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

struct Vec3 {
  double v[3] = {0.0, 0.0, 0.0};
  Vec3 operator-(const Vec3& o) const { return {{v[0] - o.v[0], v[1] - o.v[1], v[2] - o.v[2]}}; }
  Vec3 cross(const Vec3& o) const {
    return {{v[1] * o.v[2] - v[2] * o.v[1], v[2] * o.v[0] - v[0] * o.v[2], v[0] * o.v[1] - v[1] * o.v[0]}};
  }
  // Scaled to unit length; a zero vector stays zero.
  Vec3 normalised(int n = 3) const {
    // Only the first n components are measured and scaled; the others keep their values.
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += v[j] * v[j];
    Vec3 r = *this;
    const double length = std::sqrt(s);
    if (length > 0.0)
      for (int j = 0; j < n; ++j) r.v[j] /= length;
    return r;
  }
  double norm() const { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
};

Vec3 from_rcv(const RCV& x) {
  Vec3 p;
  // Components that the source lacks stay zero, so plane coordinates can be used as 3D vectors.
  for (int j = 1; j <= 3 && j <= x.size(); ++j) p.v[j - 1] = x(j);
  return p;
}

// The dot product over the components that both have.
double dot(const Vec3& a, int a_size, const AB_UM<double, double>& p) {
  double s = 0.0;
  for (int j = 1; j <= a_size && j <= p.GetSize(); ++j) s += a.v[j - 1] * p(j);
  return s;
}

Vec3 first_three(const AB_UM<double, double>& p) {
  Vec3 r;
  for (int j = 1; j <= 3 && j <= p.GetSize(); ++j) r.v[j - 1] = p(j);
  return r;
}

bool is_kind_of(const ZKObject* object, const char* class_name) {
  // Walking up the base classes makes derived geometries match as well. Comparing names avoids the
  // need for the class definition.
  for (CRuntimeClass* c = object->GetRuntimeClass(); c != nullptr;
       c = c->m_pfnGetBaseClass != nullptr ? c->m_pfnGetBaseClass() : nullptr)
    if (std::strcmp(c->m_lpszClassName, class_name) == 0) return true;
  return false;
}

double edge_2d(const Vec3& x1, const Vec3& x2, const AB_UM<double, double>& p) {
  // The factor is the share of the edge seen along p. An edge from (0,0) to (3,4) has the normal
  // (-0.8, 0.6), and p = (0,1) gives 0.6, its horizontal length 3 over its length 5. The sign of p
  // does not matter, but its length scales the result.
  const Vec3 t = (x2 - x1).normalised(2);
  const Vec3 q{{-t.v[1], t.v[0], 0.0}};
  return std::fabs(dot(q, 2, p));
}

double evaluate(const CString* eqn, const Vec3& at) {
  if (eqn == nullptr) return 0.0;
  // The input's evaluator when there is one (its variables hold), else one of this thread.
  thread_local EvalParser own_parser;
  EvalParser* stream_parser = ZKZeltoStreams::zkinp_ptr() != nullptr ? zkinp.eval_parser_ptr : nullptr;
  EvalParser& parser = stream_parser != nullptr ? *stream_parser : own_parser;
  return parser.evaluate(eqn->GetString(), 3, "x", at.v[0], "y", at.v[1], "z", at.v[2]);
}

Vec3 from_eqns(const CString* x, const CString* y, const CString* z, const Vec3& at) {
  return {{evaluate(x, at), evaluate(y, at), evaluate(z, at)}};
}

const RCV* reference_coords(ZKFEModel* model, int node) {
  // A reference node is preferred over the model's node of the same number; a number found in
  // neither list gives null.
  if (node >= 1 && node <= model->reference_nodes.GetSize()) return &model->reference_nodes(node).coords;
  if (node >= 1 && node <= model->nodes.GetSize()) return &model->nodes(node).coords;
  return nullptr;
}

// The user reference vector of a truss or a 1D beam geometry, at the edge's midpoint.
Vec3 reference_vector(ZKFEModel* model, ZKGeometry& geometry, bool truss, const Vec3& midpoint) {
  if (!truss) {
    const ZKBeam1DGeometry* beam = dynamic_cast<const ZKBeam1DGeometry*>(&geometry);
    if (beam == nullptr) return Vec3();
    return from_eqns(&beam->vt_x_eqn, &beam->vt_y_eqn, &beam->vt_z_eqn, midpoint);
  }
  int head = 0, tail = 0;
  AB_UM<double, double>* vector = nullptr;
  CString *x = nullptr, *y = nullptr, *z = nullptr;
  switch (geometry.use_user_ref_vn(head, tail, vector, x, y, z)) {
    case ZKGeometry::USER_REF_VN_NODES: {
      const RCV* a = reference_coords(model, head);
      const RCV* b = reference_coords(model, tail);
      // The vector points from the tail node to the head node. If either is not found it is zero,
      // and the coefficient then becomes 0, not 1.
      return a != nullptr && b != nullptr ? from_rcv(*a) - from_rcv(*b) : Vec3();
    }
    case ZKGeometry::USER_REF_VN_VECTOR: return vector != nullptr ? first_three(*vector) : Vec3();
    case ZKGeometry::USER_REF_VN_EQNS: return from_eqns(x, y, z, midpoint);
    default: return Vec3();
  }
}

ZKGeometry* group_geometry(ZKFEModel* model, ZKElement* element) {
  // A group number out of range gives no geometry, which the caller treats as an ordinary surface.
  const int g = static_cast<int>(element->element_id.group_id);
  if (g < 1 || g > model->element_groups.GetSize()) return nullptr;
  return model->get_geometry_ptr(static_cast<int>(model->element_groups(g).geometry));
}

}  // namespace

// Returning 1.0 leaves the load unscaled, and that is the answer for a missing element or load, a
// load without a projection, or too few usable nodes.
double ZKElementType::calculate_boundary_load_projection_coeff(ZKElement* element, ZKElementLoad* load) {
  if (element == nullptr || load == nullptr) return 1.0;
  ZKElementTypeServices& services = zk_element_type_services();
  // Both functions are reached through pointers in the services table, so they must be filled in
  // before a boundary load is evaluated.
  if (services.boundary_load_kind == nullptr || services.boundary_load_projection == nullptr)
    throw_zk(ZKException, 303, "the boundary loads are available (their library is not loaded)");
  const int kind = services.boundary_load_kind(load);
  const AB_UM<double, double>* projection = services.boundary_load_projection(load);
  if (kind == 0 || projection == nullptr || projection->GetSize() == 0) return 1.0;
  const AB_UM<double, double>& p = *projection;

  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  const int n = model->dimension;
  Vec3 x[3];
  int nodes = 0;
  // At most three nodes are needed: two define an edge and three a surface normal.
  for (int i = 1; i <= element->incidences.GetSize() && nodes < 3; ++i) {
    const int k = static_cast<int>(element->incidences(i));
    if (k < 1 || k > model->nodes.GetSize()) break;  // an unset node ends the usable nodes
    x[nodes++] = from_rcv(model->nodes(k).coords);
  }
  if (nodes < 2) return 1.0;

  if (kind == 1) {
    // For a unit p this is the sine of the angle between p and the edge. With the edge along x, p
    // = (0.6, 0.8, 0) gives 0.8 and p = (1, 0, 0) gives 0.
    if (n == 3) return first_three(p).cross((x[1] - x[0]).normalised()).norm();
    if (n == 2) return edge_2d(x[0], x[1], p);
    return 1.0;
  }
  if (kind == 2) {
    if (n != 3) return 1.0;
    ZKGeometry* geometry = group_geometry(model, element);
    const bool truss = geometry != nullptr && is_kind_of(geometry, "ZKTrussGeometry");
    const bool beam = geometry != nullptr && is_kind_of(geometry, "ZKBeam1DGeometry");
    Vec3 a;
    if (truss || beam) {
      const Vec3 e = x[1] - x[0];
      Vec3 midpoint;
      for (int j = 0; j < 3; ++j) midpoint.v[j] = (x[0].v[j] + x[1].v[j]) / 2.0;
      const Vec3 r = reference_vector(model, *geometry, truss, midpoint);
      // This keeps the part of r that is normal to the axis. For e = (2,0,0) and r = (1,0,1) it is
      // (0,0,4), which becomes (0,0,1). An r that is zero or parallel to the axis leaves a zero
      // vector and a coefficient of 0.
      a = e.cross(r.cross(e)).normalised();
    } else {
      if (nodes < 3) return 1.0;
      // The normal comes from the first three nodes alone, so they must not lie on one line, or it
      // becomes zero.
      a = (x[1] - x[0]).cross(x[2] - x[1]).normalised();
    }
    // For a unit p this is the cosine of the angle to the normal, so a face tilted by 60 degrees
    // takes half the load. The absolute value makes the result independent of the node order.
    return std::fabs(dot(a, 3, p));
  }
  // Any other kind of load is projected only on the edges of plane models.
  return n == 2 ? edge_2d(x[0], x[1], p) : 1.0;
}
