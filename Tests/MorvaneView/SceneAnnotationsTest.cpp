// What the post-processor adds to the mesh picture, drawn into an off-screen target: the
// axes triad, the red guide lines to marked points, the dashed links of inverse rigid
// bodies of a model read by the engine, and an element's local axes.
#include <gtest/gtest.h>

#include "NeedsOpenGL.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <functional>
#include <utility>
#include <vector>

#include "PostProcessTestSupport.h"

// Of the building view; its header is not included beside the application's, whose
// names clash with the project document's.
QSurfaceFormat mv_building_view_format();
bool mv_opengl_available();

namespace {

// A picture of w x h pixels on a white or black background; the drawing sets its own
// matrices (both are identity when it starts).
QImage picture(int w, int h, bool white, const std::function<void()>& draw) {
  QOffscreenSurface surface;
  surface.setFormat(mv_building_view_format());
  surface.create();
  QOpenGLContext context;
  context.setFormat(mv_building_view_format());
  if (!context.create() || !context.makeCurrent(&surface)) return {};
  QImage image;
  {
    QOpenGLFramebufferObject target(w, h, QOpenGLFramebufferObject::Depth);
    target.bind();
    glViewport(0, 0, w, h);
    const float c = white ? 1.0f : 0.0f;
    glClearColor(c, c, c, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    draw();
    glFinish();
    image = target.toImage();
    target.release();
  }
  context.doneCurrent();
  return image;
}

// Model coordinates [x0, x1] x [y0, y1] over the whole picture.
void ortho(double x0, double x1, double y0, double y1) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(x0, x1, y0, y1, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// Pixels of the rectangle (image rows from the top) that pass the test.
int count(const QImage& image, int x0, int x1, int y0, int y1, const std::function<bool(QColor)>& test) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += test(image.pixelColor(x, y)) ? 1 : 0;
  return n;
}
bool red(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool green(QColor c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; }
bool blue(QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }
bool black(QColor c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; }
bool white(QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }

class SceneAnnotations : public ::testing::Test {
 protected:
  void SetUp() override {
    MV_NEEDS_OPENGL(mv_opengl_available());
    FE_Model_Ptr.set(nullptr);
    pp = std::make_unique<ZKPostProcess>();
  }
  std::unique_ptr<ZKPostProcess> pp;
};

// 200 x 200 pixels over [-100, 100]: the triad is 13 units per unit, the arrows 52 pixels
// long, the labels 57 pixels out, a grey ball at the origin.
TEST_F(SceneAnnotations, TheTriadHasRedGreenBlueArrowsAndLabelsInTheTextColour) {
  for (const int background : {2, 0}) {
    SCOPED_TRACE(background);
    pp->background = background;
    const bool on_white = background == 2;
    const QImage front = picture(200, 200, on_white, [&] {
      ortho(-100, 100, -100, 100);
      pp->create_font_lists(12, pp->font_list_base);
      pp->draw_axes_triad();
      glDeleteLists(static_cast<GLuint>(pp->font_list_base), 256);
    });
    ASSERT_FALSE(front.isNull());
    EXPECT_GT(count(front, 106, 150, 96, 104, red), 20) << "x to the right";
    EXPECT_GT(count(front, 96, 104, 50, 94, green), 20) << "y upwards";
    EXPECT_EQ(count(front, 0, 199, 0, 199, blue), 0) << "z points at the viewer, behind the ball";
    const QColor ball = front.pixelColor(100, 100);
    EXPECT_NEAR(ball.red(), 77, 3);
    EXPECT_NEAR(ball.blue(), 77, 3);
    // "X" right of the arrow's head, in black on white and in white otherwise.
    EXPECT_GT(count(front, 155, 199, 60, 100, on_white ? black : white), 4);
    // Turned about y, the z arrow is the one to the right.
    const QImage turned = picture(200, 200, on_white, [&] {
      ortho(-100, 100, -100, 100);
      glRotated(90, 0, 1, 0);
      pp->draw_axes_triad();
    });
    EXPECT_GT(count(turned, 106, 150, 96, 104, blue), 20);
    EXPECT_EQ(count(turned, 106, 150, 96, 104, red), 0);
  }
}

// A point in the middle of a square window: both lower corners are nearest (equal
// distances, the earlier corners win), so the dashed red lines come from below.
TEST_F(SceneAnnotations, MarkedPointsGetLinesFromTheTwoNearestCorners) {
  pp->background = 2;
  AB_UM<double, double> middle;
  for (double v : {0.0, 0.0, 0.0}) middle.AddF(v);
  AB_UM<double, double> upper_right;
  for (double v : {0.8, 0.8, 0.0}) upper_right.AddF(v);
  GLfloat width = 0, colour[4] = {};
  GLboolean depth = GL_FALSE, lit = GL_FALSE, stipple = GL_TRUE;
  double modelview[16] = {};
  const auto draw = [&] {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glLineWidth(4.0f);
    pp->draw_marked_points();
    glGetFloatv(GL_LINE_WIDTH, &width);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    depth = glIsEnabled(GL_DEPTH_TEST);
    lit = glIsEnabled(GL_LIGHTING);
    stipple = glIsEnabled(GL_LINE_STIPPLE);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  };
  // Nothing marked: nothing drawn and nothing changed.
  QImage image = picture(100, 100, true, draw);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(count(image, 0, 99, 0, 99, red), 0);
  EXPECT_FLOAT_EQ(width, 4.0f);

  pp->marked_points.AddF(middle);
  image = picture(100, 100, true, draw);
  EXPECT_GT(count(image, 5, 45, 55, 95, red), 10) << "from the lower left";
  EXPECT_GT(count(image, 55, 95, 55, 95, red), 10) << "from the lower right";
  EXPECT_EQ(count(image, 0, 99, 0, 45, red), 0) << "none from above";
  EXPECT_FLOAT_EQ(width, 1.0f);
  EXPECT_EQ(depth, GL_TRUE);
  EXPECT_EQ(lit, GL_TRUE);
  EXPECT_EQ(stipple, GL_FALSE);
  EXPECT_FLOAT_EQ(colour[0], 0.0f) << "the text colour on white";
  EXPECT_DOUBLE_EQ(modelview[0], 1.0);
  EXPECT_DOUBLE_EQ(modelview[12], 0.0);

  // Near the upper right corner: that corner, then the lower right one (equal distances
  // to the lower right and upper left, the earlier wins).
  pp->marked_points.RemoveAll();
  pp->marked_points.AddF(upper_right);
  image = picture(100, 100, true, draw);
  EXPECT_GT(count(image, 92, 99, 0, 8, red), 2) << "from the upper right";
  EXPECT_GT(count(image, 92, 99, 20, 99, red), 20) << "from the lower right";
  EXPECT_EQ(count(image, 0, 85, 0, 99, red), 0) << "none from the left";
}

// Local axes of element 2 of group 1, and nothing for any other element.
class FixedAxes : public ZKDataAttr {
 public:
  explicit FixedAxes(std::vector<double> axes) : values(std::move(axes)) {}
  unsigned int set_location(AB_UM<int, int>& ids, unsigned int&) override {
    return ids.GetSize() == 2 && ids(1) == 1 && ids(2) == 2 ? 2 : 1;
  }
  int type_of_items() const override { return 5; }
  void* item_ptr(int item) const override {
    return item >= 1 && item <= static_cast<int>(values.size()) ? &values[static_cast<size_t>(item - 1)] : nullptr;
  }
  mutable std::vector<double> values;
};

// font_size_2 12 over a model extent of 1000: axes 10 units long, in red, green (and
// blue in 3D) from the given origin; the colour before is kept.
TEST_F(SceneAnnotations, LocalAxesAreOnePercentOfTheModelLong) {
  pp->font_size_2 = 12;
  pp->model_extent = 1000;
  for (const int dimension : {2, 3}) {
    SCOPED_TRACE(dimension);
    ZKFEModel model;
    model.dimension = dimension;
    // 2D: first axis along y, second along -x; 3D: x' along x, y' along y, z' along -y.
    FixedAxes axes(dimension == 2 ? std::vector<double>{0, 1, -1, 0}
                                  : std::vector<double>{1, 0, 0, 0, 1, 0, 0, -1, 0});
    GLfloat kept[4] = {};
    // 100 x 100 pixels over [-50, 50]: the origin (20, 20) at pixel (70, 30).
    const QImage image = picture(100, 100, true, [&] {
      ortho(-50, 50, -50, 50);
      glColor3d(0.5, 0.25, 0.75);
      pp->draw_local_coordinate_system(&model, 1, 2, &axes, 20, 20, 0);
      pp->draw_local_coordinate_system(&model, 1, 3, &axes, -20, -20, 0);  // not found
      pp->draw_local_coordinate_system(&model, 1, 2, nullptr, -20, -20, 0);
      glGetFloatv(GL_CURRENT_COLOR, kept);
    });
    FE_Model_Ptr.set(nullptr);
    ASSERT_FALSE(image.isNull());
    EXPECT_FLOAT_EQ(kept[0], 0.5f);
    EXPECT_FLOAT_EQ(kept[2], 0.75f);
    if (dimension == 2) {
      EXPECT_GE(count(image, 69, 71, 21, 29, red), 6) << "first axis up";
      EXPECT_GE(count(image, 61, 69, 29, 31, green), 6) << "second axis to the left";
      EXPECT_EQ(count(image, 72, 99, 0, 99, red) + count(image, 0, 99, 32, 99, green), 0) << "10 long, no more";
    } else {
      EXPECT_GE(count(image, 71, 79, 29, 31, red), 6) << "x' to the right";
      EXPECT_GE(count(image, 69, 71, 21, 29, green), 6) << "y' up";
      EXPECT_GE(count(image, 69, 71, 31, 39, blue), 6) << "z' down";
    }
    EXPECT_EQ(count(image, 0, 49, 50, 99, [](QColor c) { return !white(c); }), 0) << "nothing at (-20, -20)";
  }
}

// Four nodes of a square; node 3 follows the selection "base" (nodes 1 and 2). An inverse
// rigid body of a missing selection comes first and is passed over.
const char* const kTiedSquare =
    "TASK DIMENSION 2\n"
    "JOINT COORDINATES 1 0 0 2 10 0 3 10 10 4 0 10\n"
    "SELECTION \"base\" LIST 1 2 ;\n"
    "LOAD CASE 1 NAME \"ties\"\n"
    "  INVERSE_RIGID_BODY SLAVE_ID 4 MASTER_SELECTION \"nowhere\" FIX_DOFS 3\n"
    "  INVERSE_RIGID_BODY SLAVE_ID 3 MASTER_SELECTION \"base\" FIX_DOFS 3\n"
    "STEP ID 1 STATIC LOAD CASE 1 * 1.0\n";

class InverseRigidBodies : public zk_pp_test::SolvedModelTest {
 protected:
  void SetUp() override {
    MV_NEEDS_OPENGL(mv_opengl_available());
    zk_pp_test::SolvedModelTest::SetUp();
  }
  // 110 x 110 pixels over [-0.5, 10.5]: node (x, y) at pixel (10 x + 5, 105 - 10 y).
  QImage draw() {
    return picture(110, 110, true, [&] {
      ortho(-0.5, 10.5, -0.5, 10.5);
      post_process->draw_inverse_rigid_bodies(&model());
    });
  }
};

TEST_F(InverseRigidBodies, DashedLinesRunFromTheDrawnNodesToTheirMaster) {
  ASSERT_NO_FATAL_FAILURE(run(kTiedSquare));
  ASSERT_EQ(model().nodes.GetSize(), 4);
  // The step is not run (the ties hold no element): it is made the current one, as a run
  // of it would.
  model().current_step_id = 1;
  ZKPostProcess& pp = *post_process;
  pp.background = 2;
  pp.draw_flags = 1;
  pp.node_flags.SetSize(4, -1);
  for (int n = 1; n <= 4; ++n) pp.node_flags(n) = 0;
  // No node drawn: no line, and the master stays unmarked.
  QImage image = draw();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(count(image, 0, 109, 0, 109, black), 0);
  EXPECT_EQ(pp.node_flags(3) & 1u, 0u);
  // Nodes 1 and 2 drawn: the diagonal from node 1 and the right edge from node 2, dashed.
  pp.node_flags(1) = pp.node_flags(2) = 1u;
  image = draw();
  const int diagonal = count(image, 20, 90, 20, 90, black), edge = count(image, 103, 107, 10, 100, black);
  EXPECT_GT(diagonal, 15);
  EXPECT_LT(diagonal, 60) << "dashed: about half the pixels";
  EXPECT_GT(edge, 20);
  EXPECT_EQ(pp.node_flags(3) & 1u, 1u);
  EXPECT_EQ(pp.node_flags(4) & 1u, 0u);
  // Not in the node pass: nothing.
  pp.draw_flags = 0;
  EXPECT_EQ(count(draw(), 0, 109, 0, 109, black), 0);
}

// The node annotations belong to every pass of the undeformed picture, the one drawn
// together with the deformed one included: the pass takes the nodes' drawn marks.
TEST_F(InverseRigidBodies, NodeAnnotationsTakeEveryPassWithTheUndeformedBit) {
  ASSERT_NO_FATAL_FAILURE(run(kTiedSquare));
  model().current_step_id = 1;
  ZKPostProcess& pp = *post_process;
  pp.node_flags.SetSize(4, -1);
  const struct {
    int draw_flags;
    bool annotated;
  } passes[] = {{1, true}, {3, true}, {5, true}, {2, false}, {0, false}};
  for (const auto& pass : passes) {
    for (int n = 1; n <= 4; ++n) pp.node_flags(n) = 1u;
    pp.draw_flags = pass.draw_flags;
    ASSERT_FALSE(picture(20, 20, true, [&] { pp.draw_annotations(&model()); }).isNull());
    EXPECT_EQ(pp.node_flags(2) & 1u, pass.annotated ? 0u : 1u) << "draw_flags " << pass.draw_flags;
  }
  pp.draw_flags = 0;
}

}  // namespace
