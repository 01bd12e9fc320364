// The faces the post-processor draws: each element's faces from its shape, a face two
// drawn solids share hidden on both, normals, and the element layout test.
#include <gtest/gtest.h>

#include "PostProcessTestSupport.h"

namespace {

// Two unit bricks side by side along x, sharing the face x = 1.
const char* const kTwoBricks =
    "TASK DIMENSION 3\n"
    "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
    "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
    "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "JOINT COORDINATES 1 0 0 0 2 1 0 0 3 0 1 0 4 1 1 0 5 0 0 1 6 1 0 1 7 0 1 1 8 1 1 1\n"
    "  9 2 0 0 10 2 1 0 11 2 0 1 12 2 1 1\n"
    "ELEMENT INCIDENCES NNODES 8 1 8 7 5 6 4 3 1 2  2 12 8 6 11 10 4 2 9\n";

class Faces : public zk_pp_test::SolvedModelTest {
 protected:
  typedef AO<ZKElementSurfaceData> FaceList;
  FaceList& faces(int k) { return *static_cast<FaceList*>(static_cast<ZKObject*>(post_process->cached_objects(k))); }
  int visible(int k) {
    int n = 0;
    for (int f = 1; f <= faces(k).GetSize(); ++f) n += faces(k)(f).active != 0 ? 1 : 0;
    return n;
  }
};

TEST_F(Faces, TheFaceTwoBricksShareIsHiddenOnBoth) {
  ASSERT_NO_FATAL_FAILURE(run(kTwoBricks));
  ZKPostProcess& pp = *post_process;
  pp.draw_limits(&model());
  pp.prepare_all_output_data(&model());
  ASSERT_EQ(pp.cached_objects.GetSize(), 2);
  ASSERT_EQ(faces(1).GetSize(), 6);
  EXPECT_EQ(visible(1), 5);
  EXPECT_EQ(visible(2), 5);
  // Hidden faces sort first; every visible face has a unit normal along an axis.
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(faces(k)(1).active, 0);
    for (int f = 2; f <= 6; ++f) {
      const RCV& n = faces(k)(f).normal;
      ASSERT_EQ(n.rows(), 3);
      EXPECT_NEAR(std::fabs(n(1)) + std::fabs(n(2)) + std::fabs(n(3)), 1.0, 1e-12);
      EXPECT_EQ(faces(k)(f).category, 3);
      EXPECT_EQ(faces(k)(f).primitive, 6);
      if (f > 2) EXPECT_LE(faces(k)(f - 1).sort_value, faces(k)(f).sort_value);
    }
  }
  // Every face starts at its smallest node.
  for (int k = 1; k <= 2; ++k)
    for (int f = 1; f <= 6; ++f) {
      const ZKElementSurfaceData& face = faces(k)(f);
      const int first = ZKPostProcess::element_node(&model(), 1, k, face.corner_nodes(1));
      for (int c = 2; c <= 4; ++c) EXPECT_LT(first, ZKPostProcess::element_node(&model(), 1, k, face.corner_nodes(c)));
    }
  // The layout is unchanged now; without the inner-face test all faces stay.
  EXPECT_EQ(pp.element_layout_changed(&model()), 0);
  pp.outline_mode = 0;
  pp.prepare_all_output_data(&model());
  EXPECT_EQ(visible(1), 6);
  EXPECT_EQ(visible(2), 6);
}

// An element filtered out keeps its faces, all hidden.
TEST_F(Faces, AFilteredElementKeepsItsFacesHidden) {
  ASSERT_NO_FATAL_FAILURE(run(kTwoBricks));
  ZKPostProcess& pp = *post_process;
  pp.draw_limits(&model());
  pp.prepare_all_output_data(&model());
  pp.clip_x_mode = 1, pp.clip_x_min = 1.5, pp.clip_x_max = 3.0;
  pp.prepare_all_output_data(&model());
  EXPECT_EQ(visible(1), 0);
  EXPECT_EQ(visible(2), 6);  // alone, nothing of it is shared
}

TEST_F(Faces, PlaneQuadrilateralsAreOneFanEach) {
  ASSERT_NO_FATAL_FAILURE(solve(zk_pp_test::kTensionSquare));
  ZKPostProcess& pp = *post_process;
  pp.draw_limits(&model());
  pp.prepare_all_output_data(&model());
  ASSERT_EQ(pp.cached_objects.GetSize(), 4);
  for (int k = 1; k <= 4; ++k) {
    ASSERT_EQ(faces(k).GetSize(), 1);
    const ZKElementSurfaceData& face = faces(k)(1);
    EXPECT_EQ(face.active, 1);
    EXPECT_EQ(face.corner_nodes.GetSize(), 4);
    EXPECT_EQ(face.midside_nodes.GetSize(), 0);
    EXPECT_EQ(std::fabs(face.normal(3)), 1.0);
  }
}

}  // namespace
