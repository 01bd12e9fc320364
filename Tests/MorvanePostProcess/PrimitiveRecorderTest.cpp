// The primitive recorder and the vertex-buffer arrays it fills: fan centres by the
// quadratic shape functions, outlines while no surfaces are drawn, dimmed colours,
// primitives of any length, the buffer groups and their indices.
#include <gtest/gtest.h>

#include <cstring>

#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

class PrimitiveRecorder : public ::testing::Test {
 protected:
  void SetUp() override {
    FE_Model_Ptr.set(nullptr);
    pp = std::make_unique<ZKPostProcess>();
    pp->use_vbo = 1;
    pp->draw_flags = 4;  // surfaces are drawn
  }
  ZKGLVertexSave& recorder() { return pp->vertex_save; }
  void record(int primitive, const std::vector<std::array<double, 3>>& points, const float colour[4], int three_d,
              int shape = 0) {
    pp->is_3d = three_d;
    recorder().start_recording(pp.get(), 50, three_d);
    recorder().begin_primitive(primitive);
    recorder().face_shape = shape;
    static const double up[3] = {0.0, 0.0, 1.0};
    recorder().normal = up;
    for (const auto& p : points) {
      recorder().set_colour(colour[0], colour[1], colour[2], colour[3]);
      recorder().set_vertex(p[0], p[1], p[2]);
    }
    recorder().end_primitive();
  }
  std::unique_ptr<ZKPostProcess> pp;
};

const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};

// The eight nodes of a quadratic square around (3, 5), mid-side nodes first: the fan
// centre is (3, 5) and takes the common colour (the weights 4 x 0.5 - 4 x 0.25 sum to 1).
TEST_F(PrimitiveRecorder, AQuadraticFaceFansAroundItsShapeFunctionCentre) {
  const std::vector<std::array<double, 3>> square = {{3, 4, 0}, {4, 4, 0}, {4, 5, 0}, {4, 6, 0},
                                                     {3, 6, 0}, {2, 6, 0}, {2, 5, 0}, {2, 4, 0}};
  record(ZKGLVertexSave::TRIANGLE_FAN, square, kRed, 1, 11);
  const ZKVertexBufferCache::Group& g = pp->vbo_cache.groups[3];
  ASSERT_EQ(g.colours.GetSize(), 9);
  EXPECT_FLOAT_EQ(g.vertices(1), 3.0f);
  EXPECT_FLOAT_EQ(g.vertices(2), 5.0f);
  EXPECT_EQ(g.colours(1), g.colours(2));
  EXPECT_EQ(g.colours(1), 0xFF0000FFu);  // red lowest, then green, blue, alpha
  ASSERT_EQ(g.normals.GetSize(), 27);
  EXPECT_FLOAT_EQ(g.normals(3), 1.0f);
  // Eight triangles around the centre, the last closing back to the first node.
  ASSERT_EQ(g.indices.GetSize(), 24);
  EXPECT_EQ(std::vector<uint32_t>({g.indices(1), g.indices(2), g.indices(3)}), std::vector<uint32_t>({0, 1, 2}));
  EXPECT_EQ(std::vector<uint32_t>({g.indices(22), g.indices(23), g.indices(24)}), std::vector<uint32_t>({0, 8, 1}));
  // A 6-node triangle: (4 x mid-side - corners) / 9; other counts: the mean.
  pp->vbo_cache.clear();
  record(ZKGLVertexSave::TRIANGLE_FAN, {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 2, 0}, {0, 1, 0}, {0, 0, 0}}, kRed, 1,
         10);
  EXPECT_FLOAT_EQ(pp->vbo_cache.groups[3].vertices(1), (4.0f * 2 - 2) / 9);
  pp->vbo_cache.clear();
  record(ZKGLVertexSave::TRIANGLE_FAN, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, kRed, 1, 11);
  EXPECT_FLOAT_EQ(pp->vbo_cache.groups[3].vertices(1), 1.0f);
}

TEST_F(PrimitiveRecorder, WithoutSurfacesAFaceIsItsOutline) {
  pp->draw_flags = 0;
  record(ZKGLVertexSave::TRIANGLE_FAN, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, kRed, 0);
  const ZKVertexBufferCache::Group& loop = pp->vbo_cache.groups[2];
  EXPECT_EQ(pp->vbo_cache.groups[3].colours.GetSize(), 0);
  ASSERT_EQ(loop.indices.GetSize(), 6);
  EXPECT_EQ(loop.indices(5), 2u);
  EXPECT_EQ(loop.indices(6), 0u);  // closed
  pp->vbo_cache.clear();
  pp->discrete_bands = 1;
  record(ZKGLVertexSave::TRIANGLE_FAN, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, kRed, 0);
  EXPECT_EQ(pp->vbo_cache.groups[2].indices.GetSize(), 4);  // an open strip
}

// Line elements go to their own groups (lines 0, points 1); the deformed drawing to the
// second cache; a 2D drawing has two coordinates per vertex and no normals.
TEST_F(PrimitiveRecorder, PrimitivesGoToTheirGroupsAndCaches) {
  pp->current_shape = 1;
  record(ZKGLVertexSave::LINES, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, kRed, 0);
  record(ZKGLVertexSave::POINTS, {{0, 0, 0}, {1, 0, 0}}, kRed, 0);
  pp->current_shape = 3;
  pp->draw_flags |= 2;
  record(ZKGLVertexSave::LINE_STRIP, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, kRed, 0);
  const ZKVertexBufferCache& c = pp->vbo_cache;
  EXPECT_EQ(c.groups[0].indices.GetSize(), 4);
  EXPECT_EQ(c.groups[0].indices(3), 2u);
  EXPECT_EQ(c.groups[1].indices.GetSize(), 2);
  EXPECT_EQ(c.groups[2].indices.GetSize(), 0);
  EXPECT_EQ(pp->vbo_cache_2.groups[2].indices.GetSize(), 4);
  EXPECT_EQ(c.groups[0].normals.GetSize(), 0);
  EXPECT_EQ(c.coordinates_per_vertex(), 2);  // from the line groups
  ZKVertexBufferCache empty;
  EXPECT_EQ(empty.coordinates_per_vertex(), 3);
}

// The capacity given at the start does not bound a primitive.
TEST_F(PrimitiveRecorder, APrimitiveLongerThanTheCapacityGrowsTheArrays) {
  pp->is_3d = 0;
  recorder().start_recording(pp.get(), 2, 0);
  recorder().begin_primitive(ZKGLVertexSave::LINE_STRIP);
  for (int k = 0; k < 120; ++k) {
    recorder().set_colour(0.0f, 0.0f, 1.0f, 1.0f);
    recorder().set_vertex(k, k * k, 0.0);
  }
  recorder().end_primitive();
  const ZKVertexBufferCache::Group& g = pp->vbo_cache.groups[2];
  ASSERT_EQ(g.colours.GetSize(), 120);
  EXPECT_EQ(g.indices.GetSize(), 2 * 119);
  EXPECT_FLOAT_EQ(g.vertices(2 * 119 + 2), 119.0f * 119.0f);
}

TEST_F(PrimitiveRecorder, DimmedColoursWhileRecording) {
  recorder().start_recording(pp.get(), 4, 0);
  recorder().dim_colours = 1;
  recorder().begin_primitive(ZKGLVertexSave::POINTS);
  recorder().set_colour(0.5f, 0.5f, 0.5f, 0.6f);
  EXPECT_NEAR(recorder().red(1), 0.8 - 0.84 * 0.5, 1e-7);
  EXPECT_NEAR(recorder().green(1), 0.8 - 0.2 * 0.5, 1e-7);
  EXPECT_NEAR(recorder().blue(1), 0.8 - 0.3 * 0.5, 1e-7);
  EXPECT_NEAR(recorder().alpha(1), 0.6, 1e-7);
}

TEST_F(PrimitiveRecorder, AnUnknownPrimitiveIsAnAssertion) {
  recorder().start_recording(pp.get(), 4, 0);
  recorder().begin_primitive(4);  // GL_TRIANGLES is not recorded
  try {
    recorder().end_primitive();
    ADD_FAILURE() << "accepted";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    e->Delete();
  }
}

TEST_F(PrimitiveRecorder, ClearEmptiesEveryGroup) {
  record(ZKGLVertexSave::TRIANGLE_FAN, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, kRed, 1);
  pp->vbo_cache.uploaded = 1;
  pp->vbo_cache.buffer_names[3][0] = 5;
  pp->vbo_cache.clear();
  EXPECT_EQ(pp->vbo_cache.uploaded, 0);
  EXPECT_EQ(pp->vbo_cache.buffer_names[3][0], 0u);
  for (const auto& g : pp->vbo_cache.groups) EXPECT_EQ(g.vertices.GetSize() + g.indices.GetSize(), 0);
}

}  // namespace
