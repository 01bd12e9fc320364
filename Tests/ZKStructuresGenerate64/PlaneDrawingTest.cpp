// The drawing of reinforcement planes for the post-processor: each plane's outline, a fan
// from its centre while picking, and the macro-element's number at the centre of its
// corners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StructuresGenerateFixture.h"
#include "ZKDiscreteReinforcementME/ZKDiscreteReinforcementME.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"

namespace {

class RecordingPostProcess : public ZKPostProcess {
 public:
  struct Text {
    std::string text;
    double x, y, z;
  };
  std::vector<Text> texts;
  void print_text_3d(int, const char* text, double x, double y, double z) override {
    texts.push_back({text, x, y, z});
  }
};

class RecordingDrawer : public ZKVMESHPostProcess {
 public:
  struct Segment {
    std::vector<double> a, b;
    int flags;
  };
  std::vector<Segment> segments;
  void draw_curve(CurveFunction, void*, int, double (*points)[4], int count, int flags) override {
    ASSERT_EQ(count, 2);
    segments.push_back({{points[0][0], points[0][1], points[0][2]}, {points[1][0], points[1][1], points[1][2]}, flags});
  }
};

typedef std::vector<double> P;

// Macro nodes 1 (0,0,0), 2 (2,0,0), 3 (2,1,0), 4 (0,1,3); plane 1 through 1 2 3 4, plane 2
// through 4 2 1 (positions 4, 2, 1 of the node list).
class PlaneDrawingTest : public StructuresGenerateTest {
 protected:
  ZKDiscretePlaneReinforcementME* plane(const char* planes) {
    ZKStructuresGenerate* g = generator();
    if (g == nullptr) return nullptr;
    set_input(std::string("TASK DIMENSION 3\nMACRO_JOINT COORDINATES 1 0 0 0 2 2 0 0 3 2 1 0 4 0 1 3 ;\n"));
    model->process_zelto_format();
    set_input(std::string("REINFORCEMENT GENERATE PLANE 9 ") + planes + " ;");
    g->process_zelto_format();
    const int p = g->macro_elements_smart_ids_map.get_id(9, -1, 1);
    if (p < 1) return nullptr;
    return dynamic_cast<ZKDiscretePlaneReinforcementME*>(static_cast<ZKMacroElement*>(g->macro_elements(p)));
  }
};

TEST_F(PlaneDrawingTest, OutlinesInEveryModeAndFansWhilePicking) {
  ZKDiscretePlaneReinforcementME* me = plane("PLANE 1 NODES 1 2 3 4 PLANE 2 NODES 4 2 1");
  ASSERT_NE(me, nullptr);
  const std::vector<std::pair<P, P>> outline = {
      {{0, 0, 0}, {2, 0, 0}}, {{2, 0, 0}, {2, 1, 0}}, {{2, 1, 0}, {0, 1, 3}}, {{0, 1, 3}, {0, 0, 0}},
      {{0, 1, 3}, {2, 0, 0}}, {{2, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 1, 3}}};
  struct Case {
    int render_mode, flags;
    std::vector<std::pair<P, P>> segments;
    std::vector<int> segment_flags;
  };
  // Picking: the fan from the centre (1, 0.5, 0.75) of plane 1 to its corners before its
  // outline, then the fan of plane 2 from (2/3, 1/3, 1) and its outline. The fan keeps
  // only the draw bit, the outline every bit but the label's.
  std::vector<std::pair<P, P>> picking;
  const P c1 = {1, 0.5, 0.75}, c2 = {2.0 / 3, 1.0 / 3, 1};
  for (const P& x : {P{0, 0, 0}, P{2, 0, 0}, P{2, 1, 0}, P{0, 1, 3}}) picking.push_back({c1, x});
  for (int k = 0; k < 4; ++k) picking.push_back(outline[k]);
  for (const P& x : {P{0, 1, 3}, P{2, 0, 0}, P{0, 0, 0}}) picking.push_back({c2, x});
  for (int k = 4; k < 7; ++k) picking.push_back(outline[k]);
  const Case cases[] = {
      {ZKPostProcess::RENDER_NORMAL, 7, outline, std::vector<int>(7, 3)},
      {7170, 7, picking, {1, 1, 1, 1, 3, 3, 3, 3, 1, 1, 1, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.render_mode);
    RecordingPostProcess pp;
    pp.render_mode = c.render_mode;
    RecordingDrawer drawer;
    drawer.post_process = &pp;
    double points[2][4];
    EXPECT_EQ(me->draw_macro_element(0, &drawer, model.get(), points, c.flags), 1);
    ASSERT_EQ(drawer.segments.size(), c.segments.size());
    for (size_t k = 0; k < c.segments.size(); ++k) {
      SCOPED_TRACE(k);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(drawer.segments[k].a[i], c.segments[k].first[i], 1e-15);
        EXPECT_NEAR(drawer.segments[k].b[i], c.segments[k].second[i], 1e-15);
      }
      EXPECT_EQ(drawer.segments[k].flags, c.segment_flags[k]);
    }
    EXPECT_TRUE(pp.texts.empty());
  }
}

TEST_F(PlaneDrawingTest, NumberAtTheCentreOfAllCornersWhenShown) {
  ZKDiscretePlaneReinforcementME* me = plane("PLANE 1 NODES 1 2 3 PLANE 2 NODES 4 2 1");
  ASSERT_NE(me, nullptr);
  RecordingPostProcess pp;
  RecordingDrawer drawer;
  drawer.post_process = &pp;
  drawer.macro_element_marks.AddF(2u);
  double points[2][4];
  me->draw_macro_element(0, &drawer, model.get(), points, 4);
  ASSERT_EQ(pp.texts.size(), 1u);
  EXPECT_EQ(pp.texts[0].text, " 9");
  // The mean of the four corners of the node list, each once.
  EXPECT_NEAR(pp.texts[0].x, 1.0, 1e-15);
  EXPECT_NEAR(pp.texts[0].y, 0.5, 1e-15);
  EXPECT_NEAR(pp.texts[0].z, 0.75, 1e-15);
  // No number without the value 4, without the mark, or while picking.
  pp.texts.clear();
  me->draw_macro_element(0, &drawer, model.get(), points, 1);
  drawer.macro_element_marks(1) = 0u;
  me->draw_macro_element(0, &drawer, model.get(), points, 5);
  drawer.macro_element_marks(1) = 2u;
  pp.render_mode = 7170;
  me->draw_macro_element(0, &drawer, model.get(), points, 5);
  EXPECT_TRUE(pp.texts.empty());
}

TEST_F(PlaneDrawingTest, NothingWithoutPlanes) {
  ZKDiscretePlaneReinforcementME* me = plane("");
  ASSERT_NE(me, nullptr);
  RecordingPostProcess pp;
  RecordingDrawer drawer;
  drawer.post_process = &pp;
  drawer.macro_element_marks.AddF(2u);
  double points[2][4];
  EXPECT_EQ(me->draw_macro_element(0, &drawer, model.get(), points, 5), 1);
  EXPECT_TRUE(drawer.segments.empty());
  EXPECT_TRUE(pp.texts.empty());
}

}  // namespace
