// The line springs of 2D and axisymmetric models: a virtual bar at each of the line's
// two nodes, weighted with half the line's current length.
#include "ZKElements/ZKNodeSprings.h"
#include "ZKElements/ZKSpring_2D.h"
#include "ZKFEModel/ZKElementRequest.h"

// Computes a line spring as two independent node springs that share one direction and one line
// length. Both calculate_element versions meet in calculate_line_springs, which measures the line
// when the request needs it and passes a hooks object to the common node spring routine. The hooks
// supply each bar's end points, its integration weight and the element's averaged frame. The
// axisymmetric type differs just in the flag it passes, which changes the weight and the frame.
ZK_IMPLEMENT_OBJECT(ZKLineSpring_2D, ZKSpring_2D, 1)
ZK_IMPLEMENT_OBJECT(ZKLineSpring_ASym, ZKLineSpring_2D, 1)

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The line from node 1 to node 2 at the current coordinates: length and angle.
struct Line {
  double length = 0.0, angle = 0.0;
};

// Coinciding nodes give length 0 and angle 0, which later steps accept.
Line line_of(ZKFEModel* model, ZKElement* element) {
  Line line;
  const double dx = zk_ideal::node_coord(model, element, 2, 1) - zk_ideal::node_coord(model, element, 1, 1);
  const double dy = zk_ideal::node_coord(model, element, 2, 2) - zk_ideal::node_coord(model, element, 1, 2);
  line.length = std::sqrt(dx * dx + dy * dy);
  line.angle = std::atan2(dy, dx);
  return line;
}

// The spring direction of the line: the geometry's, turned by the angle when LOCAL.
void line_direction(const ZKSpringGeometry* spring, double angle, double& vx, double& vy) {
  const double x = zk_spring::direction(spring, 1), y = zk_spring::direction(spring, 2);
  if (spring != nullptr && spring->local_direction != 0) {
    // A plain rotation by the line's angle: a local direction (0, 1) stays (0, 1) on a horizontal
    // line and becomes (-1, 0) on one at 90 degrees, so it remains normal to the line.
    const double c = std::cos(angle), s = std::sin(angle);
    vx = x * c - y * s;
    vy = y * c + x * s;
  } else {
    vx = x, vy = y;
  }
}

struct LineSpringHooks {
  ZKLineSpring_2D& type;
  ZKFEModel* model;
  ZKElementGroup* group;
  ZKElement* element;
  Line line;
  bool axisymmetric;

  void bar(int k, RM& X) { type.calculate_elem_local_coords_and_transf_matrices(k, line.angle, element, X); }

  // In the plane case w = 1, reduction 1, thickness 0.5 and a line of length 4 give 1 * 1 * 0.5 *
  // 4 / 2 = 1. The axisymmetric case uses the full circumference at the radius interpolated by h
  // instead, and leaves thickness and reduction out.
  double weight(int, const RCV& h, double w) {
    double dV = 0.0;
    if (axisymmetric) {
      const double r = h(1) * zk_ideal::node_coord(model, element, 1, 1) + h(2) * zk_ideal::node_coord(model, element, 2, 1);
      dV = kTwoPi * r * w;
    } else {
      ZKGeometry* geometry = zk_iso::group_geometry(model, group);
      const double r = geometry != nullptr ? geometry->reduction_factor(element, &h) : 1.0;
      const double t = geometry != nullptr ? geometry->get_thickness() : 1.0;
      dV = w * r * t;
    }
    // A line of no length keeps the plain spring's weight.
    if (line.length > 1e-10) dV *= line.length / 2.0;
    return dV;
  }

  void orientation() {
    thread_local int32_t hint = -1;
    RM& record = zk_ideal::aver_g2l_record(element, hint, 2, 2);
    // The axisymmetric branch adds into the record, so values from an earlier call have to be
    // cleared first.
    record.zero();
    if (!axisymmetric) {
      const double c = std::cos(line.angle), s = std::sin(line.angle);
      // Row 1 is the unit vector along the line and row 2 its normal, whatever the spring's own
      // direction is.
      record(1, 1) = c, record(1, 2) = s;
      record(2, 1) = -s, record(2, 2) = c;
      return;
    }
    // The mean of the two node bars' frames.
    for (int k = 1; k <= 2; ++k) {
      RM X(2, 2);
      X.zero();
      type.calculate_elem_local_coords_and_transf_matrices(k, line.angle, element, X);
      // The columns of X are the bar's two ends, so their difference is the spring direction. For
      // (0, 2) the length is 2, c = 0 and s = 1; each node adds half, giving rows (0, 1) and (-1,
      // 0).
      const double a = X(1, 2) - X(1, 1), b = X(2, 2) - X(2, 1);
      const double l = std::sqrt(a * a + b * b);
      // A bar without length has no direction to normalise, and skipping it avoids a division by
      // zero; its half of the mean stays 0.
      if (l <= zk_ideal::kZeroLength) continue;
      const double c = a / l, s = b / l;
      record(1, 1) += 0.5 * c, record(1, 2) += 0.5 * s;
      record(2, 1) -= 0.5 * s, record(2, 2) += 0.5 * c;
    }
  }
};

}  // namespace

ZKLineSpring_2D::ZKLineSpring_2D() { number_of_nodes = 2; }

void ZKLineSpring_2D::preset_finite_element(unsigned) {
  // The caller's argument is ignored and the truss preset always receives 3. The point count is
  // taken afterwards, from this type's settings.
  ZKIsoTruss2_2D::preset_finite_element(3u);
  ZKElementType::number_of_integ_points = get_total_number_of_integ_points(nullptr, nullptr);
}

void ZKLineSpring_2D::calculate_elem_local_coords_and_transf_matrices(int node, double angle, ZKElement* element,
                                                                      RM& X) {
  ZKFEModel* model = zk_iso::current_model();
  double vx = 0.0, vy = 0.0;
  line_direction(zk_spring::spring_geometry(model, element), angle, vx, vy);
  const double x = zk_ideal::node_coord(model, element, node, 1), y = zk_ideal::node_coord(model, element, node, 2);
  // Column 1 is the real node and column 2 the virtual end: node (2, 1) with direction (0, 1)
  // gives (2, 2). The bar is thus as long as the direction vector.
  X(1, 1) = x, X(2, 1) = y;
  X(1, 2) = x + vx, X(2, 2) = y + vy;
}

void ZKLineSpring_2D::get_local_elem_variables(int node, ZKGlobalVector& gv, ZKElement* element, RM&,
                                               RCV& node_values, RCV& out) {
  zk_spring::gather_node(this, gv, element, node, node_values, out);
}

void ZKLineSpring_2D::calculate_line_springs(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                                             unsigned request, bool axisymmetric) {
  ZKFEModel* model = zk_iso::current_model();
  Line line;
  // For other requests the line keeps length 0 and angle 0, which spares reading the coordinates.
  if ((request & (zk_request::kPointWork | zk_request::AVERAGE_TRANSFORMATION)) != 0) line = line_of(model, element);
  LineSpringHooks hooks{*this, model, group, element, line, axisymmetric};
  zk_spring::calculate_node_springs(*this, hooks, 2, group, element, displacements, request);
}

void ZKLineSpring_2D::calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                                        unsigned request) {
  calculate_line_springs(group, element, displacements, request, false);
}

void ZKLineSpring_ASym::calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                                          unsigned request) {
  calculate_line_springs(group, element, displacements, request, true);
}

void ZKLineSpring_2D::calculate_element_smooth(int group_index, int element_index, ZKDataAttr* ip_data,
                                               ZKDataAttr* node_data) {
  ZKFEModel* model = zk_iso::current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  zk_spring::copy_points_to_nodes(group_index, element_index, 2, ip_data, node_data);
  // The line's length times the direction's, over the model's dimension.
  ZKSpringGeometry* spring = zk_spring::spring_geometry(model, element);
  // Keeps the loop within one to three coordinates whatever dimension the model reports.
  const int dimension = std::min(std::max(model->get_dimension(), 1), 3);
  double l2 = 0.0, v2 = 0.0;
  for (int c = 1; c <= dimension; ++c) {
    const double a = zk_ideal::node_coord(model, element, 2, c) - zk_ideal::node_coord(model, element, 1, c);
    const double v = zk_spring::direction(spring, c);
    l2 += a * a, v2 += v * v;
  }
  // The root of the product equals the product of both lengths: a line of length 5 with a
  // direction of length 2 gives sqrt(25 * 4) = 10.
  zk_spring::set_smoothed_volume(model, group, element, std::sqrt(l2 * v2));
}
