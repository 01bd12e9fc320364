// The post-processor's view of a solved model: node displacements, element-node
// positions and values at nodes and integration points as the engine's own output tables
// print them, the filter and limits of a render, and iso bands over the mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "PostProcessTestSupport.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"

namespace {

using zk_pp_test::SolvedModelTest;

// The engine prints six significant digits.
void expect_printed(double value, double printed) {
  EXPECT_NEAR(value, printed, 1e-5 * std::fabs(printed) + 1e-12);
}

class SolvedTension : public SolvedModelTest {
 protected:
  void SetUp() override {
    SolvedModelTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(solve(zk_pp_test::kTensionSquare));
  }
  // The shown quantity: an attribute, its item and its location kind.
  void show(const char* label, const char* location, int item, int kind) {
    ZKPostProcess& pp = *post_process;
    pp.data_attr_id = attr_id(label, location);
    ASSERT_GT(pp.data_attr_id, 0) << label;
    pp.data_item = item;
    pp.location_type = kind;
    pp.take_current_data_attr(&model());
    pp.node_flags.SetSize(model().nodes.GetSize(), -1);
    pp.node_flags.SetFill(0u);
  }
};

TEST_F(SolvedTension, NodeDisplacementsEqualTheEngineTableFromEitherSource) {
  const auto table = zk_console_test::node_table(out, "DISPLACEMENTS", 2);
  ASSERT_EQ(table.size(), 9u) << out;
  ZKPostProcess& pp = *post_process;
  pp.location_values.SetSize(2, -1);
  pp.location_key.SetSize(1, -1);
  for (int source = 0; source < 2; ++source) {
    SCOPED_TRACE(source == 0 ? "coordinates and step solution" : "displacement attribute");
    pp.displacement_attr_id = source == 0 ? 0 : attr_id("DISPLACEMENTS", "NODES");
    for (int i = 1; i <= 9; ++i) {
      pp.location_key(1) = i;
      pp.get_node_displacement(ZKPostProcess::running_step_displacements(&model()), &model());
      const RCV& x = model().reference_nodes(i).coords;
      expect_printed(pp.location_values(1), table.at(i)[0]);
      expect_printed(pp.location_values(2), table.at(i)[1]);
      EXPECT_NEAR(pp.location_values(1), 0.004 * x(1), 1e-12) << "node " << i;
      EXPECT_NEAR(pp.location_values(2), -0.001 * x(2), 1e-12) << "node " << i;
    }
  }
}

TEST_F(SolvedTension, IntegrationPointStressesEqualTheEngineTable) {
  const auto table = zk_console_test::request_table(out, "STRESS", 3, 3);
  ASSERT_EQ(table.size(), 16u) << out;
  ASSERT_NO_FATAL_FAILURE(show("STRESS", "ELEMENT_IPS", 1, 4));
  ZKPostProcess& pp = *post_process;
  for (const auto& [key, values] : table) {
    for (size_t item = 1; item <= values.size(); ++item) {
      pp.data_item = static_cast<int>(item);
      pp.location_key.SetSize(3, -1);
      for (int k = 0; k < 3; ++k) pp.location_key(k + 1) = key[static_cast<size_t>(k)];
      double v = 0.0;
      ASSERT_EQ(pp.read_location_value(v), 1) << key[1] << "/" << key[2];
      expect_printed(v, values[item - 1]);
    }
  }
}

TEST_F(SolvedTension, ElementNodesAreDrawnAtTheirDeformedPositionsWithTheirValues) {
  ASSERT_NO_FATAL_FAILURE(show("DISPLACEMENTS", "NODES", 1, 1));
  ZKPostProcess& pp = *post_process;
  pp.deformation_scale = 100.0;
  for (int drawn : {0, 2}) {
    pp.draw_flags = drawn;
    for (int e = 1; e <= 4; ++e)
      for (int j = 1; j <= 4; ++j) {
        double* value = nullptr;
        pp.get_nodal_coords_and_val_ptr(j, &model(), ZKPostProcess::running_step_displacements(&model()), 1, e,
                                        value);
        const int n = ZKPostProcess::element_node(&model(), 1, e, j);
        const RCV& x = model().reference_nodes(n).coords;
        const double s = drawn == 2 ? 100.0 : 0.0;
        EXPECT_NEAR(pp.location_values(1), x(1) + s * 0.004 * x(1), 1e-10);
        EXPECT_NEAR(pp.location_values(2), x(2) - s * 0.001 * x(2), 1e-10);
        ASSERT_NE(value, nullptr);
        EXPECT_NEAR(*value, 0.004 * x(1), 1e-12);
        EXPECT_EQ(pp.node_flags(n) & 1u, 1u);
      }
  }
  // Integration-point data has no value at an element node.
  pp.location_type = 4;
  double* value = nullptr;
  try {
    pp.get_nodal_coords_and_val_ptr(1, &model(), nullptr, 1, 1, value);
    ADD_FAILURE() << "location kind 4 accepted";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    e->Delete();
  }
}

// u_x = 0.004 x on the colour scale 0 ... 0.008 in 8 bands: every band boundary that an
// element edge crosses gets its pair of points at x = level / 0.004, carrying the middles
// of the bands on either side; edges along y stay in one band.
TEST_F(SolvedTension, IsoBandsOfTheLinearFieldFallAtTheContourPositions) {
  ASSERT_NO_FATAL_FAILURE(show("DISPLACEMENTS", "NODES", 1, 1));
  ZKPostProcess& pp = *post_process;
  for (int i = 1; i <= 5; ++i) pp.scale_values(i) = 0.002 * (i - 1);
  pp.iso_levels.SetSize(9, -1);
  for (int i = 1; i <= 9; ++i) pp.iso_levels(i) = 0.001 * (i - 1);
  std::map<double, std::set<double>> crossings;  // by edge row y: crossing x
  for (int e = 1; e <= 4; ++e)
    for (int j = 1; j <= 4; ++j) {
      AB_UM<int, int> edge;
      edge.AddF(j);
      edge.AddF(j % 4 + 1);
      AB_UM<double, double> values, xs, ys, zs;
      AB_UM<int, int> flags;
      pp.calculate_iso_areas_points(edge, nullptr, &model(), nullptr, 1, e, values, flags, xs, ys, zs, 0, 0, 0, 0, 0);
      const bool along_y = xs(1) == xs(xs.GetSize());
      if (along_y) {
        ASSERT_EQ(values.GetSize(), 2);
        EXPECT_NEAR(values(1), values(2), 1e-15);
        continue;
      }
      ASSERT_EQ(values.GetSize() % 2, 0);
      for (int k = 2; k < values.GetSize(); k += 2) {
        SCOPED_TRACE(::testing::Message() << "element " << e << " edge " << j << " point " << k);
        EXPECT_EQ(xs(k), xs(k + 1));
        EXPECT_EQ(flags(k), 1);
        const double level = 0.5 * (values(k) + values(k + 1));
        EXPECT_NEAR(std::fabs(values(k + 1) - values(k)), 0.001, 1e-12);
        EXPECT_NEAR(xs(k), level / 0.004, 1e-9);
        EXPECT_NEAR(std::fmod(level + 1e-9, 0.001), 1e-9, 1e-8);  // a band boundary
        crossings[ys(k)].insert(std::round(xs(k) * 1e6) / 1e6);
      }
    }
  const std::set<double> interior = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75};
  ASSERT_EQ(crossings.size(), 3u);
  for (const auto& [y, xs] : crossings) EXPECT_EQ(xs, interior) << "row y = " << y;
}

TEST_F(SolvedTension, LimitsCoverTheModelAndTheShownValues) {
  ASSERT_NO_FATAL_FAILURE(show("STRESS", "ELEMENT_IPS", 1, 4));
  ZKPostProcess& pp = *post_process;
  pp.draw_limits(&model());
  EXPECT_EQ(pp.model_box[0], 0.0);
  EXPECT_EQ(pp.model_box[1], 2.0);
  EXPECT_EQ(pp.model_box[3], 2.0);
  EXPECT_EQ(pp.model_box[4], -1e-10);  // a plane model
  EXPECT_NEAR(pp.displacement_box[1], 0.008, 1e-12);
  EXPECT_NEAR(pp.displacement_box[2], -0.002, 1e-12);
  EXPECT_NEAR(pp.value_min, 4.0, 1e-9);
  EXPECT_NEAR(pp.value_max, 4.0, 1e-9);
  EXPECT_EQ(pp.scale_values(1), pp.value_min);
  EXPECT_EQ(pp.scale_values(5), pp.value_max);

  // A fixed scale end keeps its value; no shown data leaves the range invalid.
  pp.scale_fixed(5) = 1;
  pp.scale_values(5) = 10.0;
  pp.draw_limits(&model());
  EXPECT_EQ(pp.scale_values(5), 10.0);
  pp.scale_fixed(5) = 0;
  pp.data_attr_id = 0;
  pp.draw_limits(&model());
  EXPECT_EQ(pp.scale_values(1), 1e20);
  EXPECT_EQ(pp.scale_values(5), -1e20);
}

// The top edge tied to a node away from the mesh, at (5, 3): shown rigid bodies widen
// the model box to their master.
class SolvedRigidBody : public SolvedModelTest {};

TEST_F(SolvedRigidBody, ShownRigidBodiesWidenTheModelBoxToTheirNodes) {
  std::string text = zk_pp_test::kTensionSquare;
  text.replace(text.find(" 9 2 2\n"), 7, " 9 2 2 10 5 3\nSELECTION \"TOP\" LIST 7 8 9\n");
  text.replace(text.find("SET LINEAR"), 10,
               "LOAD CASE 2 NAME \"tie\"\n  RIGID_BODY MASTER_ID 10 SLAVE_SELECTION \"TOP\" FIX_DOFS 3\nSET LINEAR");
  text.replace(text.find("LOAD CASE 1 * 1.0 EXECUTE"), 25, "LOAD CASE 1 * 1.0 2 * 1.0 EXECUTE");
  ASSERT_NO_FATAL_FAILURE(solve(text));
  ZKPostProcess& pp = *post_process;
  pp.draw_limits(&model());
  EXPECT_EQ(pp.model_box[1], 2.0);
  EXPECT_EQ(pp.model_box[3], 2.0);
  pp.show_rigid_bodies = 1;
  pp.draw_limits(&model());
  EXPECT_EQ(pp.model_box[0], 0.0);
  EXPECT_EQ(pp.model_box[1], 5.0);
  EXPECT_EQ(pp.model_box[3], 3.0);
}

TEST_F(SolvedTension, ElementFilterByGroupAndBoxClipping) {
  ZKPostProcess& pp = *post_process;
  struct Case {
    const char* what;
    int x_mode;
    double lo, hi;
    std::vector<int> drawn;  // elements 1 2 3 4 (1, 3 left of x = 1)
  };
  const Case cases[] = {
      {"no clipping", 0, -1e20, 1e20, {1, 1, 1, 1}},
      {"inside [0, 0.5]", 1, 0.0, 0.5, {1, 0, 1, 0}},
      {"inside [1, 1]: the shared column", 1, 1.0, 1.0, {1, 1, 1, 1}},
      {"outside (0.5, 3)", 2, 0.5, 3.0, {1, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pp.clip_x_mode = c.x_mode, pp.clip_x_min = c.lo, pp.clip_x_max = c.hi;
    for (int e = 1; e <= 4; ++e) EXPECT_EQ(pp.is_element_drawn(&model(), 1, e), c.drawn[e - 1]) << e;
  }
  pp.clip_x_mode = 0;
  pp.group_visibility.SetSize(1, -1);
  pp.group_visibility(1) = 0;
  EXPECT_EQ(pp.is_element_drawn(&model(), 1, 1), 0);
}

// The post-processor's own drawing object is the target the generator's macro-element
// drawing gets.
TEST_F(SolvedTension, TheDrawingObjectAlwaysExists) {
  ASSERT_NE(post_process->vmesh_post_process, nullptr);
  EXPECT_EQ(post_process->vmesh_post_process->post_process, post_process.get());
  EXPECT_EQ(ZKVMESHPostProcess::class_option, 7);
  EXPECT_EQ(post_process->draw_deformed, 1);  // a structural model
  EXPECT_EQ(post_process->draw_undeformed, 0);
  EXPECT_EQ(post_process->is_3d, 0);
  EXPECT_EQ(post_process->view_up[0], 1.0);
}

}  // namespace

namespace {

// The four points of element 1 (the square [0, 1]^2) at 0.5 -+ 0.5 / sqrt(3), moved in
// the deformed drawing by the step's displacements, from the point coordinates or from
// the displacement attribute interpolated to the points: the same places for the linear
// field.
TEST_F(SolvedTension, IntegrationPointsLieWhereTheDrawingPutsThem) {
  ZKPostProcess& pp = *post_process;
  const double a = 0.5 - 0.5 / std::sqrt(3.0), b = 0.5 + 0.5 / std::sqrt(3.0);
  pp.deformation_scale = 50.0;
  for (int source = 0; source < 2; ++source)
    for (int drawn : {0, 2}) {
      SCOPED_TRACE(::testing::Message() << "source " << source << " drawing " << drawn);
      pp.displacement_attr_id = source == 0 ? 0 : attr_id("DISPLACEMENTS", "NODES");
      pp.draw_flags = drawn;
      std::vector<std::array<double, 3>> points;
      pp.integration_point_positions(&model(), 1, 1, points);
      ASSERT_EQ(points.size(), 4u);
      for (const auto& p : points) {
        const double s = drawn == 2 ? 50.0 : 0.0;
        const double x = p[0] / (1 + s * 0.004), y = p[1] / (1 - s * 0.001);
        EXPECT_TRUE(std::fabs(x - a) < 1e-9 || std::fabs(x - b) < 1e-9) << p[0];
        EXPECT_TRUE(std::fabs(y - a) < 1e-9 || std::fabs(y - b) < 1e-9) << p[1];
      }
    }
}

}  // namespace
