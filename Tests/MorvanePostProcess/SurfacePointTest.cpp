// The point surface of an element and the face kinds the band drawing refuses, over the
// solved tension square (u_x = 0.004 x, u_y = -0.001 y), recorded instead of drawn.
#include <gtest/gtest.h>

#include "PostProcessTestSupport.h"
#include "ZKUtils/ZKException.h"

namespace {

class SurfacePoint : public zk_pp_test::SolvedModelTest {
 protected:
  void SetUp() override {
    zk_pp_test::SolvedModelTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(solve(zk_pp_test::kTensionSquare));
    ZKPostProcess& pp = *post_process;
    pp.data_attr_id = attr_id("DISPLACEMENTS", "NODES");
    ASSERT_GT(pp.data_attr_id, 0);
    pp.data_item = 1;
    pp.location_type = 1;
    pp.take_current_data_attr(&model());
    // Blue at 0, red at 0.008.
    pp.scale_count = 2;
    pp.scale_values.SetSize(2, -1), pp.scale_values(1) = 0.0, pp.scale_values(2) = 0.008;
    pp.scale_red.SetSize(2, -1), pp.scale_red(1) = 0.0, pp.scale_red(2) = 1.0;
    pp.scale_green.SetSize(2, -1), pp.scale_green(1) = 0.0, pp.scale_green(2) = 0.0;
    pp.scale_blue.SetSize(2, -1), pp.scale_blue(1) = 1.0, pp.scale_blue(2) = 0.0;
    pp.vertex_save.start_recording(&pp, 4, 0);
    pp.vertex_save.begin_primitive(ZKGLVertexSave::POINTS);
  }
};

// Element 4 (nodes 5, 6, 9, 8) is drawn at node 5 = (1, 1), moved by ten times its
// displacement in the deformed drawing, in the colour of u_x = 0.004 (the scale's middle).
TEST_F(SurfacePoint, APointSurfaceSitsAtTheFirstNodeInTheColourOfItsValue) {
  ZKPostProcess& pp = *post_process;
  pp.draw_flags = 3;
  pp.deformation_scale = 10.0;
  pp.render_surface_point(&model(), nullptr, 1, 4);
  const ZKGLVertexSave& r = pp.vertex_save;
  ASSERT_EQ(r.count, 1);
  EXPECT_NEAR(r.x(1), 1.0 + 10 * 0.004, 1e-9);
  EXPECT_NEAR(r.y(1), 1.0 - 10 * 0.001, 1e-9);
  EXPECT_NEAR(r.red(1), 0.5, 1e-6);
  EXPECT_NEAR(r.blue(1), 0.5, 1e-6);
  // Undeformed, the reference position.
  pp.draw_flags = 1;
  pp.vertex_save.begin_primitive(ZKGLVertexSave::POINTS);
  pp.render_surface_point(&model(), nullptr, 1, 4);
  EXPECT_NEAR(r.x(1), 1.0, 1e-12);
  EXPECT_NEAR(r.y(1), 1.0, 1e-12);
}

TEST_F(SurfacePoint, UnknownLocationKindsAndFaceKindsAreAssertionErrors) {
  ZKPostProcess& pp = *post_process;
  auto expect_303 = [](auto&& call, const char* what) {
    try {
      call();
      ADD_FAILURE() << what << " accepted";
    } catch (ZKException* e) {
      EXPECT_EQ(e->get_exception_id(), 303) << what;
      e->Delete();
    }
  };
  pp.location_type = 4;
  expect_303([&] { pp.render_surface_point(&model(), nullptr, 1, 1); }, "integration points");
  pp.location_type = 1;
  ZKElementSurfaceData face;
  face.primitive = 2;  // a line loop
  face.corner_nodes.AddF(1);
  face.corner_nodes.AddF(2);
  expect_303([&] { pp.render_surface(face, &model(), 1, 1, nullptr); }, "a line loop");
}

}  // namespace
