// Colours of values on the colour scale, face centres and normals, and the crossing of
// an edge with a plane.
#include <gtest/gtest.h>

#include <cmath>

#include "PostProcessTestSupport.h"

namespace {

// Appends in order, so the first listed value becomes entry 1 of the one-based array.
AB_UM<double, double> list(std::initializer_list<double> values) {
  AB_UM<double, double> a;
  for (double v : values) a.AddF(v);
  return a;
}

AB_UM<int, int> ints(std::initializer_list<int> values) {
  AB_UM<int, int> a;
  for (int v : values) a.AddF(v);
  return a;
}

class ValueColour : public ::testing::Test {
 protected:
  void SetUp() override {
    // The global model pointer is cleared before the post-processor is built, so a model left by
    // an earlier test cannot influence the colours.
    FE_Model_Ptr.set(nullptr);
    pp = std::make_unique<ZKPostProcess>();
    pp->scale_count = 2;
    pp->scale_values = list({0.0, 10.0});
    pp->scale_red = list({0.0, 1.0});
    pp->scale_green = list({0.0, 0.0});
    pp->scale_blue = list({1.0, 0.0});
    pp->data_attr_id = 1;
    pp->vertex_save.start_recording(pp.get(), 4, 0);
  }
  // Beginning a primitive restarts the recording, so the colour of each call lands in entry 1
  // however many calls came before. The value goes in by pointer because null stands for "no
  // value".
  std::array<double, 4> colour_of(const double* v) {
    pp->vertex_save.begin_primitive(ZKGLVertexSave::POINTS);
    pp->set_value_colour(v, 0);
    const ZKGLVertexSave& r = pp->vertex_save;
    return {r.red(1), r.green(1), r.blue(1), r.alpha(1)};
  }
  std::unique_ptr<ZKPostProcess> pp;
};

TEST_F(ValueColour, ValuesOnTheScaleAboveAndBelowItAndWithoutData) {
  struct Case {
    const char* what;
    double v;
    double r, g, b;
  };
  // Between two scale points each channel is interpolated: 5 on 0..10 gives the fraction 0.5, so
  // red is 0 + 0.5 * 1 and blue 1 - 0.5 * 1. Values outside the scale are not clamped to an end
  // colour: above it they turn cyan, below it light grey.
  const Case cases[] = {
      {"the middle: half of blue and red", 5.0, 0.5, 0.0, 0.5},
      {"the first point", 0.0, 0.0, 0.0, 1.0},
      {"the last point", 10.0, 1.0, 0.0, 0.0},
      {"above the scale", 11.0, 0.0, 1.0, 1.0},
      {"below the scale", -1.0, 0.749, 0.749, 0.749},
      {"not a number: neutral grey", std::nan(""), 0.35, 0.35, 0.35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rgba = colour_of(&c.v);
    EXPECT_NEAR(rgba[0], c.r, 1e-6);
    EXPECT_NEAR(rgba[1], c.g, 1e-6);
    EXPECT_NEAR(rgba[2], c.b, 1e-6);
    EXPECT_NEAR(rgba[3], 0.6, 1e-6);  // the transparency
  }
  // No value, or no data shown: grey by the background; outline grey on request.
  pp->background = 1;
  EXPECT_NEAR(colour_of(nullptr)[0], 0.85, 1e-6);
  pp->background = -2;
  EXPECT_NEAR(colour_of(nullptr)[0], 0.35, 1e-6);
  // The outline grey overrides a valid value: on the scale 5.0 would have green 0, not 0.45.
  pp->outline_grey = 1;
  const double v = 5.0;
  EXPECT_NEAR(colour_of(&v)[1], 0.45, 1e-6);
  // A degenerate scale: the mean of its two ends.
  pp->outline_grey = 0;
  // With both ends at 2 there is no interval to divide by. The value 5 then takes the mean, red (0
  // + 1) / 2 and blue (1 + 0) / 2, and not the cyan of values above the scale.
  pp->scale_values = list({2.0, 2.0});
  EXPECT_NEAR(colour_of(&v)[0], 0.5, 1e-6);
  EXPECT_NEAR(colour_of(&v)[2], 0.5, 1e-6);
}

TEST(SegmentPlane, CrossingsOnAndOffTheSegment) {
  FE_Model_Ptr.set(nullptr);
  ZKPostProcess pp;
  // The length of the normal must cancel out: from z = 0 to z = 2, t = (2 * 1) / (2 * 2) = 0.5.
  const double P[3] = {0, 0, 1}, N[3] = {0, 0, 2};  // the plane z = 1, a normal of length 2
  struct Case {
    const char* what;
    double A[3], B[3];
    int crosses;
    double t, x[3];
  };
  // Both ends count as crossings, t = 0 and t = 1. Off the segment t is still reported, (1 - 2) /
  // (3 - 2) = -1, but the point is zeroed; parallel segments give t = 0.
  const Case cases[] = {
      {"through the middle", {0, 0, 0}, {2, 4, 2}, 1, 0.5, {1, 2, 1}},
      {"ending on the plane", {0, 0, 0}, {1, 1, 1}, 1, 1.0, {1, 1, 1}},
      {"starting on the plane", {3, 0, 1}, {3, 0, 5}, 1, 0.0, {3, 0, 1}},
      {"the line crosses beyond the end", {0, 0, 2}, {0, 0, 3}, 0, -1.0, {0, 0, 0}},
      {"parallel", {0, 0, 2}, {5, 5, 2}, 0, 0.0, {0, 0, 0}},
      {"in the plane", {0, 0, 1}, {5, 5, 1}, 0, 0.0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The outputs start at 9 so that one left unwritten on a miss fails the comparison with zero.
    double X[3] = {9, 9, 9}, t = 9;
    EXPECT_EQ(pp.intersect_segment_with_plane(c.A, c.B, P, N, X, t), c.crosses);
    EXPECT_DOUBLE_EQ(t, c.t);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(X[k], c.x[k]);
  }
}

// Over the solved square: u_x = 0.004 x shown at the nodes.
class FaceCentres : public zk_pp_test::SolvedModelTest {
 protected:
  void SetUp() override {
    SolvedModelTest::SetUp();
    // A fatal failure inside solve would only leave solve itself; the wrapper ends this SetUp as
    // well.
    ASSERT_NO_FATAL_FAILURE(solve(zk_pp_test::kTensionSquare));
    post_process->data_attr_id = attr_id("DISPLACEMENTS", "NODES");
    post_process->data_item = 1;
    post_process->location_type = 1;
    post_process->take_current_data_attr(&model());
  }
};

TEST_F(FaceCentres, TheMeanOfALinearFaceAndTheNormalOfAPlaneOne) {
  ZKPostProcess& pp = *post_process;
  double x, y, z, value;
  int valid = 0;
  // Element 4: nodes 5 6 9 8, x from 1 to 2.
  pp.calculate_values_at_surf_centre(ints({1, 2, 3, 4}), ints({}), &model(), nullptr, 1, 4, 3, x, y, z, value,
                                     valid);
  EXPECT_EQ(valid, 1);
  // The face lists hold positions within the element, not node numbers: 1 to 4 are nodes 5, 6, 9,
  // 8, so x = (1 + 2 + 2 + 1) / 4 and the value is 0.004 * 1.5.
  EXPECT_DOUBLE_EQ(x, 1.5);
  EXPECT_DOUBLE_EQ(y, 1.5);
  EXPECT_NEAR(value, 0.006, 1e-12);
  // A mid-side list with a zero entry falls back to the mean of the non-zero nodes.
  pp.calculate_values_at_surf_centre(ints({1, 2, 3}), ints({1, 0, 2}), &model(), nullptr, 1, 4, 2, x, y, z, value,
                                     valid);
  // The zero entry counts neither in the sum nor in the divisor: three corners and two mid-side
  // entries give 8 / 5 = 1.6.
  EXPECT_DOUBLE_EQ(x, (1.0 + 2 + 2 + 1 + 2) / 5);
  // In the deformed drawing the centre moves with the nodes.
  pp.draw_flags = 2;
  pp.deformation_scale = 10.0;
  pp.calculate_values_at_surf_centre(ints({1, 2, 3, 4}), ints({}), &model(), nullptr, 1, 4, 3, x, y, z, value,
                                     valid);
  // The displacement is linear in x and y, so the mean of the moved nodes is the moved mean: 1.56
  // and 1.485.
  EXPECT_NEAR(x, 1.5 * (1 + 10 * 0.004), 1e-12);
  EXPECT_NEAR(y, 1.5 * (1 - 10 * 0.001), 1e-12);

  RCV n;
  // Corners 1, 2, 3 run counterclockwise in the xy plane, hence +z; reversing their order would
  // flip the sign.
  pp.calculate_face_normal(1, 2, 3, 1, 4, &model(), n);
  EXPECT_EQ(n(1), 0.0);
  EXPECT_EQ(n(2), 0.0);
  EXPECT_EQ(n(3), 1.0);
  // Three collinear nodes: the diagonal direction.
  pp.calculate_face_normal(1, 2, 2, 1, 4, &model(), n);
  // Repeating corner 2 makes the cross product zero, which cannot be normalised; the fallback is
  // still a unit vector, 1 / sqrt(3) in each component.
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(n(k), 0.5773502691896258);
}

TEST_F(FaceCentres, IntegrationPointDataHasNoFaceCentre) {
  ZKPostProcess& pp = *post_process;
  pp.location_type = 4;
  double x, y, z, value;
  int valid = 0;
  try {
    pp.calculate_values_at_surf_centre(ints({1, 2, 3, 4}), ints({}), &model(), nullptr, 1, 4, 3, x, y, z, value,
                                       valid);
    ADD_FAILURE() << "accepted";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    // The exception is thrown as a pointer, so the handler has to release it.
    e->Delete();
  }
}

}  // namespace
