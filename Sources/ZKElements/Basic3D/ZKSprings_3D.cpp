// The point, line and plane springs of 3D models.
#include "ZKElements/ZKSprings_3D.h"

#include <algorithm>

#include "ZKElements/ZKNodeSprings.h"
#include "ZKFEModel/ZKElementRequest.h"

// Models springs at a point, along a line or over a surface patch as one short bar per node,
// running from the node along the spring's direction. Line and plane springs first build a local
// frame and measure their length or area, then pass a hooks object to calculate_node_springs,
// which gets the bar coordinates, point weights and orientation from it. The weight hook gives
// each node its share of the length or area. Smoothing copies point results to the nodes and
// afterwards sets the element volume.
ZK_IMPLEMENT_OBJECT(ZKSpring_3D, ZKIsoTruss2_3D, 1)
ZK_IMPLEMENT_OBJECT(ZKLineSpring_3D, ZKSpring_3D, 1)
ZK_IMPLEMENT_OBJECT(ZKPlaneSpring_3D, ZKSpring_3D, 1)
ZK_IMPLEMENT_OBJECT(ZKPlaneSpringTriangle3_3D, ZKPlaneSpring_3D, 1)
ZK_IMPLEMENT_OBJECT(ZKPlaneSpringQuad4_3D, ZKPlaneSpring_3D, 1)
ZK_IMPLEMENT_OBJECT(ZKPlaneSpringTriangle6_3D, ZKPlaneSpring_3D, 1)
ZK_IMPLEMENT_OBJECT(ZKPlaneSpringQuad8_3D, ZKPlaneSpring_3D, 1)

namespace {

// Column 1 of X = node k, column 2 = node k + v; a LOCAL v is read along the rows of T.
void spring_bar(ZKFEModel* model, ZKElement* element, int k, const RM* T, RM& X) {
  const ZKSpringGeometry* spring = zk_spring::spring_geometry(model, element);
  // A local direction is turned only when the caller supplies a frame; the point spring passes
  // none, so its direction is read in global axes. For a local direction (0, 0, 1) the sum below
  // leaves T(3, c), and the bar runs along the third row of T.
  const bool local = T != nullptr && spring != nullptr && spring->local_direction != 0;
  for (int c = 1; c <= 3; ++c) {
    const double x = zk_ideal::node_coord(model, element, k, c);
    double v = 0.0;
    if (local)
      for (int i = 1; i <= 3; ++i) v += zk_spring::direction(spring, i) * (*T)(i, c);
    else
      v = zk_spring::direction(spring, c);
    X(c, 1) = x;
    // The smoothing of a one-node element holds one column only.
    if (X.columns() >= 2) X(c, 2) = x + v;
  }
}

double direction_length(const ZKSpringGeometry* spring, int dimension) {
  double s = 0.0;
  for (int c = 1; c <= dimension; ++c) s += zk_spring::direction(spring, c) * zk_spring::direction(spring, c);
  return std::sqrt(s);
}

// Clamped to 1 to 3, because the result bounds loops over coordinate and direction components.
int model_dimension(ZKFEModel* model) { return std::min(std::max(model->get_dimension(), 1), 3); }

double distance(ZKFEModel* model, ZKElement* element, int a, int b, int dimension) {
  double s = 0.0;
  for (int c = 1; c <= dimension; ++c) {
    const double d = zk_ideal::node_coord(model, element, b, c) - zk_ideal::node_coord(model, element, a, c);
    s += d * d;
  }
  return std::sqrt(s);
}

// The reference vector of the group's geometry into r; false without one. The shared
// element type's own vector is not written from the element loop.
bool reference_vector(ZKFEModel* model, ZKElement* element, double r[3]) {
  // The group number is checked before it indexes the array; a number out of range ends like a
  // missing geometry, with false.
  const int g = static_cast<int>(element->element_id.group_id);
  ZKGeometry* geometry = g >= 1 && g <= model->element_groups.GetSize()
                             ? zk_iso::group_geometry(model, &model->element_groups(g))
                             : nullptr;
  if (geometry == nullptr) return false;
  // One buffer per thread avoids a new allocation for each element, and its values are copied to r
  // before returning.
  thread_local AB_UM<double, double> vector;
  // On failure r is left untouched: line_frame then chooses an axis itself, and the plane spring
  // leaves the third row of T at zero.
  if (geometry->calculate_tmp_ref_vn_vector(element, model, vector) == 0 || vector.GetSize() < 3) return false;
  for (int k = 0; k < 3; ++k) r[k] = vector(k + 1);
  return true;
}

typedef ZKElementTransform<3, 3, 3, 3> Transform3;

// The point weight w x r x A of the group's geometry at the point's shape values.
double section_weight(ZKFEModel* model, ZKElementGroup* group, ZKElement* element, const RCV& h, double w) {
  // Without a geometry both factors are 1 and the weight is w alone. With w = 2, a reduction of
  // 0.5 and a thickness of 0.1 the result is 0.1.
  ZKGeometry* geometry = zk_iso::group_geometry(model, group);
  const double r = geometry != nullptr ? geometry->reduction_factor(element, &h) : 1.0;
  const double t = geometry != nullptr ? geometry->get_thickness() : 1.0;
  return w * r * t;
}

}  // namespace

// ---- point spring ----

ZKSpring_3D::ZKSpring_3D() { number_of_nodes = 1; }

void ZKSpring_3D::calculate_elem_local_coords_and_transf_matrices(ZKElement* element, int, RM& X, RM&, RM&) {
  spring_bar(zk_iso::current_model(), element, 1, nullptr, X);
}

void ZKSpring_3D::get_spring_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RM&, RCV& node_values,
                                                  RCV& out) {
  zk_spring::gather_node(this, gv, element, 1, node_values, out);
}

void ZKSpring_3D::calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>&, RM& points, int,
                                               ZKElement*) {
  // Each spring point sits at its node, so the nodal coordinates serve directly as point
  // coordinates.
  points = nodal;
}

void ZKSpring_3D::calculate_element_smooth(int group_index, int element_index, ZKDataAttr* ip_data,
                                           ZKDataAttr* node_data) {
  ZKFEModel* model = zk_iso::current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  zk_spring::copy_points_to_nodes(group_index, element_index, 1, ip_data, node_data);
  RCV h(2);
  // Equal shape values stand for the middle of the two-ended bar, where the reduction factor is
  // taken.
  h(1) = h(2) = 0.5;
  // The direction length takes the place of the integration weight: a length of 2 with a thickness
  // of 0.1 and no reduction gives a volume of 0.2.
  element->set_volume(section_weight(model, group, element, h, direction_length(zk_spring::spring_geometry(model, element), 3)));
}

// ---- line spring ----

ZKLineSpring_3D::ZKLineSpring_3D() { number_of_nodes = 2; }

// The base preset runs with a fixed argument whatever the caller passes, and the point count is
// set after it so that this value is the one that stays.
void ZKLineSpring_3D::preset_finite_element(unsigned) {
  ZKIsoTruss2_3D::preset_finite_element(3u);
  ZKElementType::number_of_integ_points = get_total_number_of_integ_points(nullptr, nullptr);
}

void ZKLineSpring_3D::get_local_elem_variables(int node, ZKGlobalVector& gv, ZKElement* element, RM&,
                                               RCV& node_values, RCV& out) {
  zk_spring::gather_node(this, gv, element, node, node_values, out);
}

// Passing T is what lets a local spring direction follow the line's own frame.
void ZKLineSpring_3D::calculate_elem_local_coords_and_transf_matrices(int node, const RM& T, ZKElement* element,
                                                                      RM& X) {
  spring_bar(zk_iso::current_model(), element, node, &T, X);
}

// Builds the frame from the line from node 1 to node 2 and a reference vector, which comes from
// the geometry if it has one and otherwise from a global axis.
void ZKLineSpring_3D::line_frame(ZKElement* element, RM& T) {
  ZKFEModel* model = zk_iso::current_model();
  double e[3], r[3] = {0.0, 0.0, 0.0};
  for (int c = 0; c < 3; ++c)
    e[c] = zk_ideal::node_coord(model, element, 2, c + 1) - zk_ideal::node_coord(model, element, 1, c + 1);
  if (!reference_vector(model, element, r)) {
    // The global axis along which the line is smallest, ties to the later axis.
    int axis = 0;
    double smallest = std::min(e[0], 1e20);
    // Taking the axis with the smallest component keeps the reference away from the line's own
    // direction, as parallel vectors span no plane. For e = (0, 0, 3) the tie between x and y goes
    // to y, and z is rejected since 3 > 0.
    for (int c = 1; c < 3; ++c)
      if (std::fabs(e[c]) <= std::fabs(smallest)) smallest = e[c], axis = c;
    r[axis] = 1.0;
  }
  T.zero();
  // Rows 1 and 3 both start as the reference and row 2 as the line; Transform3 then works on these
  // rows in place.
  for (int c = 0; c < 3; ++c) T(1, c + 1) = T(3, c + 1) = r[c], T(2, c + 1) = e[c];
  Transform3::calculate_coords_transf_matrix(T);
}

namespace {

// Callbacks for calculate_node_springs. The frame T is held by value and must be filled by
// line_frame before the hooks are used.
struct LineSpring3DHooks {
  ZKLineSpring_3D& type;
  ZKFEModel* model;
  ZKElementGroup* group;
  ZKElement* element;
  double length;
  RM T;

  void bar(int k, RM& X) { type.calculate_elem_local_coords_and_transf_matrices(k, T, element, X); }
  double weight(int, const RCV& h, double w) {
    const double dV = section_weight(model, group, element, h, w);
    // Each of the two nodes carries half the line: a length of 4 and dV = 0.5 give 1.0 per node. A
    // length near zero, including one that was not measured, leaves dV unscaled.
    return length > 1e-10 ? dV * length / 2.0 : dV;
  }
  void orientation() {
    thread_local int32_t hint = -1;
    zk_ideal::aver_g2l_record(element, hint, 3, 3) = T;
  }
};

}  // namespace

void ZKLineSpring_3D::calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                                        unsigned request) {
  if ((request & zk_request::RECOVERY) != 0) return;
  ZKFEModel* model = zk_iso::current_model();
  LineSpring3DHooks hooks{*this, model, group, element, 0.0, RM(3, 3)};
  // The length is measured just for requests that need it; otherwise it stays 0.0.
  if ((request & (zk_request::kPointWork | zk_request::AVERAGE_TRANSFORMATION)) != 0)
    hooks.length = distance(model, element, 1, 2, 3);
  line_frame(element, hooks.T);
  zk_spring::calculate_node_springs(*this, hooks, 2, group, element, displacements, request);
}

void ZKLineSpring_3D::calculate_element_smooth(int group_index, int element_index, ZKDataAttr* ip_data,
                                               ZKDataAttr* node_data) {
  ZKFEModel* model = zk_iso::current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  zk_spring::copy_points_to_nodes(group_index, element_index, 2, ip_data, node_data);
  const int dimension = model_dimension(model);
  const double v = direction_length(zk_spring::spring_geometry(model, element), dimension);
  zk_spring::set_smoothed_volume(model, group, element, v * v * distance(model, element, 1, 2, dimension));
}

// ---- plane spring ----

ZKPlaneSpring_3D::ZKPlaneSpring_3D(int nodes) {
  number_of_nodes = nodes;
  node_dofs.SetSize(nodes, -1);
  node_local_dofs.SetSize(nodes, -1);
  for (int k = 1; k <= nodes; ++k) node_dofs(k) = node_local_dofs(k) = 7u;
  // The shape code follows the corner count, so the 6- and 8-node patches share the codes of the
  // 3- and 4-node ones; other node counts get 0.
  element_shape = nodes == 3 || nodes == 6 ? 2 : nodes == 4 || nodes == 8 ? 3 : 0;
}

// Both scratch slots follow the base data, and their order must be the same in storing and
// loading.
void ZKPlaneSpring_3D::Serialize(CArchive& ar) {
  ZKSpring_3D::Serialize(ar);
  if (ar.IsStoring())
    ar << local_coords_slot << transf_slot;
  else
    ar >> local_coords_slot >> transf_slot;
}

void ZKPlaneSpring_3D::preset_finite_element(unsigned) {
  ZKIsoTruss2_3D::preset_finite_element(3u);
  ZKElementType::number_of_integ_points = get_total_number_of_integ_points(nullptr, nullptr);
}

void ZKPlaneSpring_3D::get_local_elem_variables(int node, ZKGlobalVector& gv, ZKElement* element, RM&,
                                                RCV& node_values, RCV& out) {
  zk_spring::gather_node(this, gv, element, node, node_values, out);
}

void ZKPlaneSpring_3D::calculate_elem_local_coords_and_transf_matrices(int node, const RM& T, ZKElement* element,
                                                                       RM& X) {
  spring_bar(zk_iso::current_model(), element, node, &T, X);
}

// Splits the patch into triangles that share node 1, as triples of node numbers counted from 1. In
// the 6-node table, (1, 4, 2) has no area while node 4 lies straight between 1 and 2, and gains
// area once that edge bends. The tables are static, so callers never free them; an unknown node
// count gives null and a count of 0, which skips their loops.
const int* ZKPlaneSpring_3D::triangle_fan(int nodes, int& count) {
  static constexpr int k3[] = {1, 2, 3};
  static constexpr int k4[] = {1, 2, 3, 1, 3, 4};
  static constexpr int k6[] = {1, 4, 2, 1, 2, 5, 1, 5, 3, 1, 3, 6};
  static constexpr int k8[] = {1, 5, 2, 1, 2, 6, 1, 6, 3, 1, 3, 7, 1, 7, 4, 1, 4, 8};
  switch (nodes) {
    case 3: return count = 1, k3;
    case 4: return count = 2, k4;
    case 6: return count = 4, k6;
    case 8: return count = 6, k8;
    default: return count = 0, nullptr;
  }
}

// Share of the area a that goes to node k. For 6 and 8 nodes the shares add up to a under each
// scheme: with a = 12, 8 nodes and scheme 2, the corners get -1 each and the other nodes 4 each,
// so -4 + 16 = 12. Patches of up to four nodes split evenly whatever the scheme.
double ZKPlaneSpring_3D::tributary_factor(int scheme, int nodes, int k, double a) {
  if (nodes <= 4) return a / nodes;
  if (scheme == 1) {
    if (nodes == 6) return k <= 3 ? a / 9.0 : 2.0 * a / 9.0;
    if (nodes == 8) return k <= 4 ? a / 16.0 : 3.0 * a / 16.0;
    return 1.0;
  }
  if (scheme == 2) {
    if (nodes == 6) return k <= 3 ? 0.0 : a / 3.0;
    if (nodes == 8) return k <= 4 ? -a / 12.0 : a / 3.0;
    return 1.0;
  }
  return a / nodes;
}

namespace {

// Plane counterpart of the line hooks. T points to scratch storage owned by the thread's heap, so
// the object must not outlive the calculate_element call that creates it.
struct PlaneSpringHooks {
  ZKPlaneSpring_3D& type;
  ZKFEModel* model;
  ZKElementGroup* group;
  ZKElement* element;
  RM* T;
  double area;
  int scheme;

  void bar(int k, RM& X) { type.calculate_elem_local_coords_and_transf_matrices(k, *T, element, X); }
  double weight(int k, const RCV& h, double w) {
    const double dV = section_weight(model, group, element, h, w);
    // An area near zero, including one that was not computed for this request, leaves dV unscaled
    // instead of wiping out the weight.
    return std::fabs(area) > 1e-10 ? dV * ZKPlaneSpring_3D::tributary_factor(scheme, type.number_of_nodes, k, area)
                                   : dV;
  }
  void orientation() {
    thread_local int32_t hint = -1;
    zk_ideal::aver_g2l_record(element, hint, 3, 3) = *T;
  }
};

}  // namespace

void ZKPlaneSpring_3D::calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                                         unsigned request) {
  if ((request & zk_request::RECOVERY) != 0) return;
  ZKFEModel* model = zk_iso::current_model();
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  const int n = number_of_nodes;
  // Fetches a named matrix from the calling thread's heap, starting from the position remembered
  // in the element type. The type object is shared between threads, so the slot is read and
  // written atomically; relaxed order is enough for a lone integer that publishes no other data.
  auto scratch = [&](int32_t& remembered, const char* name, int rows, int columns) -> RMO& {
    int position = __atomic_load_n(&remembered, __ATOMIC_RELAXED);
    RMO* m = nullptr;
    allocate_resize_object_ptr(heap, name, position, rows, columns, m, position);
    // Writing only on a change spares the other threads needless traffic on the shared slot.
    if (__atomic_load_n(&remembered, __ATOMIC_RELAXED) != position)
      __atomic_store_n(&remembered, position, __ATOMIC_RELAXED);
    return *m;
  };
  RMO& T = scratch(transf_slot, "PlaneSpringCoordsTransf", 3, 3);
  // Scratch storage can still hold an earlier element's frame, and row 3 has to be zero when no
  // reference vector is found.
  T.zero();
  double area = 0.0;
  if ((request & (zk_request::kPointWork | zk_request::AVERAGE_TRANSFORMATION)) != 0) {
    RMO& local = scratch(local_coords_slot, "PlaneSpringElementLocalCoords", 2, n);
    for (int c = 1; c <= 3; ++c) {
      const double x1 = zk_ideal::node_coord(model, element, 1, c);
      // The edges from node 1 to nodes 2 and 3 span the patch plane; they must be set before the
      // transformation is computed.
      T(1, c) = zk_ideal::node_coord(model, element, 2, c) - x1;
      T(2, c) = zk_ideal::node_coord(model, element, 3, c) - x1;
    }
    double r[3];
    if (reference_vector(model, element, r))
      for (int c = 1; c <= 3; ++c) T(3, c) = r[c - 1];
    Transform3::calculate_coords_transf_matrix(T);
    for (int k = 1; k <= n; ++k)
      for (int a = 1; a <= 2; ++a) {
        double s = 0.0;
        // Projects the node onto the first two frame rows. The origin is not subtracted, which
        // does no harm because the areas below use coordinate differences.
        for (int c = 1; c <= 3; ++c) s += T(a, c) * zk_ideal::node_coord(model, element, k, c);
        local(a, k) = s;
      }
    int count = 0;
    const int* fan = triangle_fan(n, count);
    for (int t = 0; t < count; ++t) {
      const int i = fan[3 * t], j = fan[3 * t + 1], k = fan[3 * t + 2];
      const double ax = local(1, j) - local(1, i), ay = local(2, j) - local(2, i);
      const double bx = local(1, k) - local(1, i), by = local(2, k) - local(2, i);
      // Half the cross product of two edges: corners (0, 0), (2, 0) and (0, 3) give |2 * 3 - 0| /
      // 2 = 3. The absolute value makes the result independent of the node order.
      area += std::fabs(ax * by - ay * bx) / 2.0;
    }
  }
  ZKGeometry* geometry = zk_iso::group_geometry(model, group);
  // Without a geometry, scheme 0 applies and the area is split evenly over the nodes.
  const int scheme = geometry != nullptr ? geometry->use_force_distrib_scheme() : 0;
  PlaneSpringHooks hooks{*this, model, group, element, &T, area, scheme};
  zk_spring::calculate_node_springs(*this, hooks, n, group, element, displacements, request);
}

void ZKPlaneSpring_3D::calculate_element_smooth(int group_index, int element_index, ZKDataAttr* ip_data,
                                                ZKDataAttr* node_data) {
  ZKFEModel* model = zk_iso::current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  const int n = number_of_nodes;
  zk_spring::copy_points_to_nodes(group_index, element_index, n, ip_data, node_data);
  // The patch area by Heron's formula over the fan, in the model's coordinates.
  const int dimension = model_dimension(model);
  int count = 0;
  const int* fan = triangle_fan(n, count);
  double b = 0.0;
  for (int t = 0; t < count; ++t) {
    const int i = fan[3 * t], j = fan[3 * t + 1], k = fan[3 * t + 2];
    const double p = distance(model, element, i, j, dimension), q = distance(model, element, j, k, dimension),
                 r = distance(model, element, k, i, dimension);
    const double s = (p + q + r) / 2.0;
    // For sides 3, 4 and 5, s is 6 and the product 6 * 3 * 2 * 1 = 36, so the area is 6.
    const double product = s * (s - p) * (s - q) * (s - r);
    // For a triangle with its nodes in line, rounding can push the product slightly below zero; it
    // then adds nothing, where a square root would turn the whole sum into NaN.
    b += product > 0.0 ? std::sqrt(product) : 0.0;
  }
  const double v = direction_length(zk_spring::spring_geometry(model, element), dimension);
  // The volume base is patch area times direction length: an area of 6 and a direction of length
  // 0.5 pass 3.
  zk_spring::set_smoothed_volume(model, group, element, v * b);
}
