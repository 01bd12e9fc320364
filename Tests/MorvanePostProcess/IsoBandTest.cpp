// Iso bands on the colour scale 0 ... 10 in two bands ([0, 5] with middle 2.5, [5, 10]
// with middle 7.5): the band of a value on an edge, refined edges, banded triangles.
#include <gtest/gtest.h>

#include <vector>

#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

AB_UM<double, double> list(std::initializer_list<double> values) {
  AB_UM<double, double> a;
  for (double v : values) a.AddF(v);
  return a;
}

class IsoBands : public ::testing::Test {
 protected:
  void SetUp() override {
    FE_Model_Ptr.set(nullptr);
    pp = std::make_unique<ZKPostProcess>();
    pp->scale_count = 2;
    pp->scale_values = list({0.0, 10.0});
    pp->scale_red = list({0.0, 1.0});
    pp->scale_green = list({0.0, 0.0});
    pp->scale_blue = list({1.0, 0.0});
    pp->iso_subdivisions = 2;
    pp->iso_levels = list({0.0, 5.0, 10.0});
    pp->data_attr_id = 1;  // values are shown
  }
  struct Edge {
    std::vector<double> x, value;
  };
  Edge refine(double x0, double x1, double v0, double v1) {
    AB_UM<double, double> values, xs, ys, zs;
    AB_UM<int, int> flags;
    pp->calculate_iso_areas_points_2(list({x0, x1}), list({0, 0}), list({0, 0}), list({v0, v1}), values, flags, xs, ys,
                                     zs);
    Edge e;
    for (int k = 1; k <= values.GetSize(); ++k) e.x.push_back(xs(k)), e.value.push_back(values(k));
    return e;
  }
  std::unique_ptr<ZKPostProcess> pp;
};

TEST_F(IsoBands, TheBandOfAValueOnAnEdge) {
  struct Case {
    const char* what;
    double v, b, c;
    int band;
    double band_value;
  };
  const Case cases[] = {
      {"inside the lower band", 1, 1, 9, 0, 2.5},
      {"inside the upper band", 9, 1, 9, 1, 7.5},
      {"the scale's start", 0, 0, 9, 0, 2.5},
      {"the scale's end", 10, 1, 10, 1, 7.5},
      {"inner boundary ending a rising edge: the band below", 5, 1, 5, 0, 2.5},
      {"inner boundary starting a rising edge: the band above", 5, 5, 9, 1, 7.5},
      {"inner boundary ending a falling edge: the band above", 5, 9, 5, 1, 7.5},
      {"inner boundary starting a falling edge: the band below", 5, 5, 1, 0, 2.5},
      {"below the scale", -3, -3, 1, -1, -3},
      {"above the scale", 12, 1, 12, -1, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int band = -9;
    double value = 0.0;
    pp->find_band(c.v, c.b, c.c, band, value);
    EXPECT_EQ(band, c.band);
    EXPECT_DOUBLE_EQ(value, c.band_value);
  }
  // A degenerate scale has no bands.
  pp->scale_values = list({3.0, 3.0});
  int band = 0;
  double value = 0.0;
  pp->find_band(3.0, 3.0, 3.0, band, value);
  EXPECT_EQ(band, -1);
  EXPECT_EQ(value, 3.0);
}

TEST_F(IsoBands, RefinedEdgesCarryBandMiddlesWithPairsAtTheCrossings) {
  struct Case {
    const char* what;
    double x0, x1, v0, v1;
    std::vector<double> x, value;
  };
  const Case cases[] = {
      {"one crossing", 0, 8, 1, 9, {0, 4, 4, 8}, {2.5, 2.5, 7.5, 7.5}},
      {"falling", 0, 8, 9, 1, {0, 4, 4, 8}, {7.5, 7.5, 2.5, 2.5}},
      {"one band", 0, 8, 1, 4, {0, 8}, {2.5, 2.5}},
      {"from below to above the scale", 0, 20, -5, 15, {0, 5, 5, 10, 10, 15, 15, 20},
       {-5, -5, 2.5, 2.5, 7.5, 7.5, 15, 15}},
      {"from above to below the scale", 0, 20, 15, -5, {0, 5, 5, 10, 10, 15, 15, 20},
       {15, 15, 7.5, 7.5, 2.5, 2.5, -5, -5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Edge e = refine(c.x0, c.x1, c.v0, c.v1);
    EXPECT_EQ(e.x, c.x);
    EXPECT_EQ(e.value, c.value);
  }
}

// The triangle (0, 0) 1, (8, 0) 9, (0, 8) 1 cut at the value 5: a polygon of six points
// in the lower band and one of four in the upper one, each in one flat colour.
TEST_F(IsoBands, ATriangleIsDrawnAsOnePolygonPerBand) {
  pp->use_vbo = 1;
  pp->draw_flags = 4;
  pp->vertex_save.start_recording(pp.get(), 50, 0);
  pp->vertex_save.begin_primitive(ZKGLVertexSave::TRIANGLE_FAN);
  pp->draw_banded_triangle(list({0, 8, 0}), list({0, 0, 8}), list({0, 0, 0}), list({1, 9, 1}));
  pp->vertex_save.end_primitive();
  const ZKVertexBufferCache::Group& g = pp->vbo_cache.groups[3];
  ASSERT_EQ(g.colours.GetSize(), (1 + 6) + (1 + 4));  // each fan adds its centre
  EXPECT_EQ(g.indices.GetSize(), 3 * (6 + 4));
  auto red_byte = [&](int k) { return g.colours(k) & 0xFFu; };
  auto blue_byte = [&](int k) { return (g.colours(k) >> 16) & 0xFFu; };
  for (int k = 1; k <= 7; ++k) {
    EXPECT_EQ(red_byte(k), 63u) << k;  // 2.5: a quarter of red
    EXPECT_EQ(blue_byte(k), 191u) << k;
  }
  for (int k = 8; k <= 12; ++k) {
    EXPECT_EQ(red_byte(k), 191u) << k;  // 7.5
    EXPECT_EQ(blue_byte(k), 63u) << k;
  }
  // The upper polygon: (4, 0), (8, 0), (8, 0), (4, 4) around their mean.
  EXPECT_FLOAT_EQ(g.vertices(2 * 8 - 1), 6.0f);
  EXPECT_FLOAT_EQ(g.vertices(2 * 8), 1.0f);
}

// Values below the scale all fall into one polygon, whatever their differences.
TEST_F(IsoBands, ValuesBelowTheScaleFormOnePolygon) {
  pp->use_vbo = 1;
  pp->draw_flags = 4;
  pp->vertex_save.start_recording(pp.get(), 50, 0);
  pp->vertex_save.begin_primitive(ZKGLVertexSave::TRIANGLE_FAN);
  pp->draw_banded_triangle(list({0, 1, 0}), list({0, 0, 1}), list({0, 0, 0}), list({-1, -2, -3}));
  pp->vertex_save.end_primitive();
  EXPECT_EQ(pp->vbo_cache.groups[3].colours.GetSize(), 1 + 6);
}

TEST_F(IsoBands, ABandedLineIsOneSegmentPerBand) {
  pp->use_vbo = 1;
  pp->vertex_save.start_recording(pp.get(), 50, 0);
  pp->vertex_save.begin_primitive(ZKGLVertexSave::LINES);
  pp->draw_banded_polyline(list({0, 20}), list({0, 0}), list({0, 0}), list({-5, 15}));
  pp->vertex_save.end_primitive();
  // Eight points, seven segments: the three of length 5 and the zero ones at the levels.
  const ZKVertexBufferCache::Group& g = pp->vbo_cache.groups[2];
  EXPECT_EQ(g.colours.GetSize(), 14);
  EXPECT_EQ(g.indices.GetSize(), 14);
}

}  // namespace
