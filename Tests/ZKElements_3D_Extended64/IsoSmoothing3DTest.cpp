// Smoothing of integration-point values onto the nodes of the quadratic solids that have
// fewer integration points than nodes: the 10-node tetrahedron (4 points) and the 15-node
// wedge (9 points) are fitted on their corners, and every middle node takes the mean of
// the two corners of its edge.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKEngineModelTest.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKRaised.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKTextInput.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

typedef std::array<double, 3> Point;

// One real item at every integration point: the field at the point's coordinates.
class FieldAtPoints : public ZKDataAttr {
 public:
  // Stored from index 0, while the engine counts integration points from 1, so point p is found at
  // points[p - 1].
  std::vector<Point> points;
  double (*field)(const Point&) = nullptr;
  mutable double value = 0.0;
  // Only the third id is read, as the integration point number. A number outside 1..points.size()
  // returns 0 and leaves value as it was; otherwise value is overwritten, so the pointer from
  // item_ptr shows the point located last.
  unsigned int set_location(AB_UM<int, int>& ids, unsigned int& depth) override {
    depth = 3;
    const int p = ids(3);
    if (p < 1 || p > static_cast<int>(points.size())) return 0;
    value = field(points[static_cast<size_t>(p - 1)]);
    return 2;
  }
  int number_of_items() const override { return 1; }
  int item_type(int) const override { return 5; }
  void* item_ptr(int) const override { return &value; }
};

// What smoothing writes, by node; nodes never written stay NaN.
class NodeValues : public ZKDataAttr {
 public:
  // Indexed directly by node number, so slot 0 stays unused and 21 slots reach node 20; the wedge
  // needs 15. A NaN left in a slot fails every EXPECT_NEAR that reads it, which exposes a node
  // that smoothing skipped.
  mutable std::vector<double> values = std::vector<double>(21, std::nan(""));
  int node = 0;
  unsigned int set_location(AB_UM<int, int>& ids, unsigned int& depth) override {
    depth = 3;
    node = ids(3);
    return 2;
  }
  int number_of_items() const override { return 1; }
  int item_type(int) const override { return 5; }
  // Points into the slot of the node chosen by the last set_location, so that call has to come
  // first. The vector is never resized, which keeps earlier pointers valid.
  void* item_ptr(int) const override { return &values[static_cast<size_t>(node)]; }
};

// A linear field (the corner fit gives it back exactly) and a quadratic one, whose
// values at the middle nodes differ from the means of the edge's corners.
double linear_field(const Point& x) { return 1.0 + 2.0 * x[0] - 3.0 * x[1] + 0.5 * x[2]; }
// On the tetrahedron's edge from (0, 0, 0) to (1, 0, 0) the field is 0.25 at the middle, but the
// mean of the corners is 0.5.
double quadratic_field(const Point& x) { return x[0] * x[0] + x[1] * x[2]; }

Point midpoint(const Point& a, const Point& b) {
  return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

// Corner numbers in edges count from 1, and the middle node of edges[m] has node number
// corners.size() + m + 1.
struct Solid {
  const char* type;
  std::vector<Point> corners;
  std::vector<std::array<int, 2>> edges;  // the corners of each middle node, in node order
  int points;                             // integration points of the rule
  double volume;
};

// The wedge's volume is its triangle area 1/2 times the height 2, from z = -1 to z = 1. Its edges
// run over the top face (nodes 7-9), the bottom face (10-12) and the verticals (13-15).
std::vector<Solid> solids() {
  return {
      {"ZKIsoTetra<xxxxxxxxxx>",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
       {{1, 2}, {2, 3}, {3, 1}, {2, 4}, {3, 4}, {1, 4}},
       4,
       1.0 / 6.0},
      {"ZKIsoWedge<xxxxxxxxxxxxxxx>",
       {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, -1}, {1, 0, -1}, {0, 1, -1}},
       {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}, {1, 4}, {2, 5}, {3, 6}},
       9,
       1.0},
  };
}

std::vector<Point> nodes_of(const Solid& s) {
  std::vector<Point> nodes = s.corners;
  for (const auto& e : s.edges) nodes.push_back(midpoint(s.corners[e[0] - 1], s.corners[e[1] - 1]));
  return nodes;
}

class IsoSmoothing3DTest : public zk_test::EngineModelTest<ZKStructures> {
 protected:
  zk_test::Raised run(const std::string& text) {
    input.set(text);
    return zk_test::raised_by([&] { model->process_zelto_format(); });
  }
  // The type is prepared again for each request, 64 before calculating and 128 before smoothing.
  // Callers run it inside raised_by, so an error raised here is reported with the solid's name.
  ZKElementType* set_up(unsigned request) {
    ZKElementGroup& group = model->element_groups(1);
    ZKElementType* type = group.get_element_type(model.get());
    ZKElementGroup::prepare_threads_group_tmp_heaps(1);
    ZKElementGroup::set_ZKElementGroup();
    type->set_finite_element(&group, request, 1);
    return type;
  }
  zk_test::TextInput input;
};

// Joints are numbered in the order of nodes, and the incidences repeat 1..n. std::to_string keeps
// six decimals, which is exact for the coordinates 0, 0.5, 1 and -1 used here; a value such as 1/3
// would be rounded and miss the 1e-12 tolerances.
std::string model_text(const Solid& s, const std::vector<Point>& nodes) {
  std::string text = "TASK DIMENSION 3\nJOINT COORDINATES";
  for (size_t k = 0; k < nodes.size(); ++k) {
    text += " " + std::to_string(k + 1);
    for (double x : nodes[k]) text += " " + std::to_string(x);
  }
  text += std::string("\nELEMENT TYPE ID 1 TYPE \"") + s.type + "\" LINEAR\nELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES " +
          std::to_string(nodes.size()) + " 1";
  for (size_t k = 0; k < nodes.size(); ++k) text += " " + std::to_string(k + 1);
  return text + "\n";
}

TEST_F(IsoSmoothing3DTest, QuadraticSolidsAreFittedOnTheirCornersAndTheirEdgesTakeTheMeans) {
  for (const Solid& s : solids()) {
    new_model();
    const std::vector<Point> nodes = nodes_of(s);
    const zk_test::Raised read = run(model_text(s, nodes));
    ASSERT_LT(read.number, 0) << s.type << ": " << read.text;
    ZKElementGroup& group = model->element_groups(1);
    ZKElement& element = group.elements(1);
    const zk_test::Raised computed =
        zk_test::raised_by([&] { set_up(64)->calculate_element(&group, &element, nullptr, 64); });
    ASSERT_LT(computed.number, 0) << s.type << ": " << computed.text;
    RMO* ip = nullptr;
    int at = -1;
    // The element calculation above has to run first: the test takes the point coordinates from
    // the element's own data, one column per integration point.
    get_object_ptr(element.internal_data_list(), "IP_COORDS", at, ip, -1, 0);
    ASSERT_NE(ip, nullptr) << s.type;
    ASSERT_EQ(ip->columns(), s.points) << s.type;

    for (double (*field)(const Point&) : {linear_field, quadratic_field}) {
      FieldAtPoints at_points;
      at_points.field = field;
      // Columns are added in order, so column i answers for integration point i in FieldAtPoints.
      for (int i = 1; i <= ip->columns(); ++i) at_points.points.push_back({(*ip)(1, i), (*ip)(2, i), (*ip)(3, i)});
      // A new object for each field, so values from the linear pass cannot hide nodes left
      // unwritten in the quadratic one.
      NodeValues at_nodes;
      element.set_stress_recovery_flag(0);
      const zk_test::Raised smoothed =
          zk_test::raised_by([&] { set_up(128)->calculate_element_smooth(1, 1, &at_points, &at_nodes); });
      ASSERT_LT(smoothed.number, 0) << s.type << ": " << smoothed.text;
      EXPECT_NEAR(element.volume(), s.volume, 1e-12) << s.type;
      const size_t d = s.corners.size();
      // Only the linear field is compared with exact values, since a fit on the corners cannot
      // reproduce the quadratic one.
      if (field == linear_field)
        for (size_t k = 1; k <= nodes.size(); ++k)
          EXPECT_NEAR(at_nodes.values[k], field(nodes[k - 1]), 1e-12) << s.type << ", node " << k;
      for (size_t m = 0; m < s.edges.size(); ++m) {
        // The mean is taken from the smoothed corner values, not from the field, so it holds for
        // both fields. For the tetrahedron d = 4, so m = 0 checks node 5 against corners 1 and 2.
        const double mean = 0.5 * (at_nodes.values[static_cast<size_t>(s.edges[m][0])] +
                                   at_nodes.values[static_cast<size_t>(s.edges[m][1])]);
        EXPECT_NEAR(at_nodes.values[d + m + 1], mean, 1e-12) << s.type << ", middle node " << d + m + 1;
      }
    }
  }
}

}  // namespace
