// The external cable geometry: input keywords, the cable path over deviators (angles,
// lengths along the arcs, radius reduction), RESET_SLIPS, items and archive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "GeometryKindsTestFixture.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKExternalCableGeometry.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

namespace {

class CableGeometryTest : public GeometryKindsTest {
 protected:
  ZKExternalCableGeometry* read_fresh(const std::string& text) {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    return read_one<ZKExternalCableGeometry>(text);
  }
  Outcome error_of(const std::string& text) {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    return run(text);
  }
};

TEST_F(CableGeometryTest, KeywordsSetTheFields) {
  ZKExternalCableGeometry* g = read_fresh(
      "GEOMETRY ID 1 TYPE \"Cable\" AREA 0.3 PERIMETER 2 FRICTION COEFFICIENT 0.25 CONSTANT 1.5 RADIUS 4 "
      "DAMPING FACTOR 0.5 PRECISION 100 BOND_COHESION 3 WOBBLE_COEFFICIENT 0.01 SLIP_UNLOAD_COEFF 0.3 "
      "COHESION_MATERIAL_ID 2 FUNCTION LOCATION 3 SLIP 4 RELEASE_CABLE_ON PRESTRESSED START\n");
  ASSERT_NE(g, nullptr);
  EXPECT_DOUBLE_EQ(g->area, 0.3);
  EXPECT_DOUBLE_EQ(g->get_area(), 0.3);
  EXPECT_DOUBLE_EQ(g->get_thickness(), 0.3);
  EXPECT_DOUBLE_EQ(g->perimeter, 2.0);
  EXPECT_DOUBLE_EQ(g->deviator_friction, 0.25);
  EXPECT_DOUBLE_EQ(g->constant_friction, 1.5);
  EXPECT_DOUBLE_EQ(g->radius, 4.0);
  EXPECT_DOUBLE_EQ(g->damping, 0.5);
  EXPECT_DOUBLE_EQ(g->precision, 100.0);
  EXPECT_DOUBLE_EQ(g->bond_cohesion, 3.0);
  EXPECT_DOUBLE_EQ(g->wobble_coeff, 0.01);
  EXPECT_DOUBLE_EQ(g->slip_unload_coeff, 0.3);
  EXPECT_EQ(g->cohesion_material.get_ref_id(), 2);
  EXPECT_EQ(g->location_function.get_ref_id(), 3);
  EXPECT_EQ(g->slip_function.get_ref_id(), 4);
  EXPECT_EQ(g->release_cable, 1);
  EXPECT_EQ(g->fixed_start, 0) << "PRESTRESSED START anchors the end";
  EXPECT_EQ(g->fixed_end, 1);
  EXPECT_GE(model->output_register.find_data_attr("CABLE_GEOMETRY", "GEOMETRIES", -1, 0), 1);

  // Defaults, the end words and the function shorthand.
  g = read_fresh("GEOMETRY ID 1 TYPE \"Cable\" FIXED FUNCTION 7\n");
  EXPECT_DOUBLE_EQ(g->area, 1.0);
  EXPECT_DOUBLE_EQ(g->deviator_friction, 0.6);
  EXPECT_DOUBLE_EQ(g->bond_cohesion, -1e20);
  EXPECT_DOUBLE_EQ(g->slip_unload_coeff, 1e20);
  EXPECT_EQ(g->reset_slips_step, -1);
  EXPECT_EQ(g->fixed_start, 1) << "FIXED alone anchors the start";
  EXPECT_EQ(g->fixed_end, 0);
  EXPECT_EQ(g->slip_function.get_ref_id(), 7);
  g = read_fresh("GEOMETRY ID 1 TYPE \"Cable\" FIXED BOTH FREE START FUNCTION LOCATION 0 5\n");
  EXPECT_EQ(g->fixed_start, 0);
  EXPECT_EQ(g->fixed_end, 1);
  EXPECT_EQ(g->slip_function.get_ref_id(), 5) << "after a last id 0 one more id is the slip function";
}

TEST_F(CableGeometryTest, ReadErrors) {
  struct Case {
    const char* text;
    int number;
  };
  const Case cases[] = {{"GEOMETRY ID 2 TYPE \"Cable\" AREA 0\n", 503},
                        {"GEOMETRY ID 2 TYPE \"Cable\" RADIUS", 502},
                        {"GEOMETRY ID 2 TYPE \"Cable\" FUNCTION SLIP x\n", 501}};
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text).number, c.number) << c.text;
  EXPECT_LT(error_of("GEOMETRY ID 2 TYPE \"Cable\" AREA -1\n").number, 0) << "a negative area passes";
}

// Input errors of the cable name its reader, also those of the shared operand readers.
TEST_F(CableGeometryTest, ReadErrorsNameTheCableReader) {
  struct Case {
    const char* items;
    int number;
  };
  const Case cases[] = {{"RADIUS", 502}, {"FUNCTION SLIP x\n", 501}, {"AREA 0\n", 503}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    const Outcome r = error_of(std::string("GEOMETRY ID 2 TYPE \"Cable\" ") + c.items);
    EXPECT_EQ(r.number, c.number);
    EXPECT_NE(r.text.find("file: Sources/ZKGeometry/ZKExternalCableGeometry_read,"), std::string::npos) << r.text;
  }
}

// Two elements of length 1 at a right angle: theta = pi/2 at the middle node. RADIUS 0.5
// gives the tangent a = 0.5 and the half arc b = -pi/8: each length 1 - 0.5 + pi/8 =
// 0.8927, the total 1.7854 (two straight parts of 0.5 and a quarter circle of radius
// 0.5). RADIUS 2 does not fit (tangent 2 on a segment of 1): the radius is reduced to
// 2 x 1 / (2 + 0) = 1 with warning 725, and the lengths become 1 - 1 + pi/4 each.
TEST_F(CableGeometryTest, PathOverADeviator) {
  const double pi = 3.14159265358979323846;
  struct Case {
    double radius, length, final_radius;
    bool reduced;
  };
  const Case cases[] = {{0.5, 1.0 - 0.5 + pi / 8.0, 0.5, false}, {2.0, pi / 4.0, 1.0, true}};
  for (const Case& c : cases) {
    ZKExternalCableGeometry* g = read_fresh("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0 3 1 1\n"
                                            "ELEMENT GROUP 1 GEOMETRY 1 INCIDENCES NNODES 2 1 1 2 2 2 3\n"
                                            "GEOMETRY ID 1 TYPE \"Cable\" RADIUS " +
                                            std::to_string(c.radius) + "\n");
    ASSERT_NE(g, nullptr);
    msg.str("");
    RCVO angles, lengths;
    const double total = g->calculate_cable_geometry(&model->element_groups(1), angles, lengths);
    ASSERT_EQ(angles.rows(), 3);
    ASSERT_EQ(lengths.rows(), 2);
    EXPECT_DOUBLE_EQ(angles(1), 0.0);
    EXPECT_NEAR(angles(2), pi / 2.0, 1e-12);
    EXPECT_DOUBLE_EQ(angles(3), 0.0);
    EXPECT_NEAR(lengths(1), c.length, 1e-12);
    EXPECT_NEAR(lengths(2), c.length, 1e-12);
    EXPECT_NEAR(total, 2.0 * c.length, 1e-12);
    EXPECT_NEAR(g->radius, c.final_radius, 1e-12);
    EXPECT_EQ(has(msg.str() + err.str() + out.str(), "deviator radius reduced"), c.reduced)
        << msg.str() << err.str();
  }
}

// The right angle of the example in space (segments along z, then x), where the z
// differences count: the same lengths 1 - 0.5 + pi/8; and a cable folding back on
// itself (theta = pi), which gets no arc: its chords 1 and 0.5.
TEST_F(CableGeometryTest, PathInSpaceAndFoldedBack) {
  const double pi = 3.14159265358979323846;
  struct Case {
    const char* text;
    double angle, first, second;
  };
  const Case cases[] = {
      {"TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0 2 0 0 1 3 1 0 1\n", pi / 2.0, 1.0 - 0.5 + pi / 8.0,
       1.0 - 0.5 + pi / 8.0},
      {"TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0 3 0.5 0\n", pi, 1.0, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ZKExternalCableGeometry* g = read_fresh(std::string(c.text) +
                                            "ELEMENT GROUP 1 GEOMETRY 1 INCIDENCES NNODES 2 1 1 2 2 2 3\n"
                                            "GEOMETRY ID 1 TYPE \"Cable\" RADIUS 0.5\n");
    ASSERT_NE(g, nullptr);
    RCVO angles, lengths;
    const double total = g->calculate_cable_geometry(&model->element_groups(1), angles, lengths);
    EXPECT_NEAR(angles(2), c.angle, 1e-12);
    EXPECT_NEAR(lengths(1), c.first, 1e-12);
    EXPECT_NEAR(lengths(2), c.second, 1e-12);
    EXPECT_NEAR(total, c.first + c.second, 1e-12);
    EXPECT_DOUBLE_EQ(g->radius, 0.5);
  }
}

// A straight cable keeps its chords; a segment of no length is raised to 1e-10.
// A square spiral of 160 segments, each 0.9 times the one before and at a right angle
// to it: every deviator asks for a radius of half the shorter segment next to it, so
// the radius is cut once per deviator; the 150th cut abandons the computation with
// the engine's error 727 (a plain engine exception, not a model error).
TEST_F(CableGeometryTest, TooManyRadiusReductionsAbandonTheCable) {
  const int segments = 160;
  std::string joints = "TASK DIMENSION 2\nJOINT COORDINATES 1 0 0";
  std::string incidences = "ELEMENT GROUP 1 GEOMETRY 1 INCIDENCES NNODES 2";
  double x = 0.0, y = 0.0, length = 1.0;
  const int dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
  for (int k = 1; k <= segments; ++k) {
    x += dx[(k - 1) % 4] * length;
    y += dy[(k - 1) % 4] * length;
    length *= 0.9;
    char node[96];
    std::snprintf(node, sizeof node, " %d %.17g %.17g", k + 1, x, y);
    joints += node;
    incidences += " " + std::to_string(k) + " " + std::to_string(k) + " " + std::to_string(k + 1);
  }
  ZKExternalCableGeometry* g = read_fresh(joints + "\n" + incidences + "\nGEOMETRY ID 1 TYPE \"Cable\" RADIUS 1000\n");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(model->element_groups(1).elements.GetSize(), segments);
  RCVO angles, lengths;
  ZKException* caught = nullptr;
  try {
    g->calculate_cable_geometry(&model->element_groups(1), angles, lengths);
  } catch (ZKException* e) {
    caught = e;
  }
  ASSERT_NE(caught, nullptr) << "the radius is cut more than 150 times";
  EXPECT_EQ(caught->get_exception_id(), 727);
  EXPECT_STREQ(caught->get_module_name(), "ZKFEModel");
  const std::string text = caught->get_full_exception_msg().GetString();
  EXPECT_EQ(text.rfind("ZKException: Error: Due to geometrical incompatibility deviator radius reduced for ", 0), 0u)
      << text;
  EXPECT_NE(text.find(" to more than 150 times. Its current value is "), std::string::npos) << text;
  caught->Delete();
}

TEST_F(CableGeometryTest, StraightAndDegenerateSegments) {
  ZKExternalCableGeometry* g = read_fresh("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0 3 3 0 4 6 0 5 6 0\n"
                                          "ELEMENT GROUP 1 GEOMETRY 1 INCIDENCES NNODES 2 1 1 2 2 2 3 3 3 4\n"
                                          "ELEMENT GROUP 2 GEOMETRY 1 INCIDENCES NNODES 2 4 4 5\n"
                                          "GEOMETRY ID 1 TYPE \"Cable\"\n");
  ASSERT_NE(g, nullptr);
  RCVO angles, lengths;
  EXPECT_NEAR(g->calculate_cable_geometry(&model->element_groups(1), angles, lengths), 6.0, 1e-12);
  for (int k = 1; k <= 4; ++k) EXPECT_DOUBLE_EQ(angles(k), 0.0);
  EXPECT_DOUBLE_EQ(lengths(1), 1.0);
  EXPECT_DOUBLE_EQ(lengths(2), 2.0);
  EXPECT_DOUBLE_EQ(lengths(3), 3.0);
  msg.str("");
  EXPECT_NEAR(g->calculate_cable_geometry(&model->element_groups(2), angles, lengths), 1e-10, 1e-24);
  EXPECT_DOUBLE_EQ(lengths(1), 1e-10);
  EXPECT_TRUE(has(msg.str() + err.str() + out.str(), "has fallen below minimum length")) << msg.str();
}

// RESET_SLIPS clears every column but the first of the groups' slip matrices.
TEST_F(CableGeometryTest, ResetSlipsClearsTheTotals) {
  ZKExternalCableGeometry* g = read_fresh("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0\n"
                                          "ELEMENT GROUP 1 GEOMETRY 1 INCIDENCES NNODES 2 1 1 2\n"
                                          "GEOMETRY ID 1 TYPE \"Cable\"\n");
  ASSERT_NE(g, nullptr);
  RMO* data = nullptr;
  int at = 0;
  allocate_object_ptr(model->element_groups(1).data_list, "ExternalCableData", at, data, 0);
  data->SetSize(2, 4);
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 4; ++c) (*data)(r, c) = 1.0 + c;
  ASSERT_LT(run("GEOMETRY ID 1 RESET_SLIPS\n").number, 0);
  for (int r = 1; r <= 2; ++r) {
    EXPECT_DOUBLE_EQ((*data)(r, 1), 2.0);
    for (int c = 2; c <= 4; ++c) EXPECT_DOUBLE_EQ((*data)(r, c), 0.0);
  }
  EXPECT_EQ(g->reset_slips_step, model->current_step_id + 1);
}

TEST_F(CableGeometryTest, ItemsAndArchive) {
  ZKExternalCableGeometry* g =
      read_fresh("GEOMETRY ID 1 TYPE \"Cable\" AREA 0.3 WOBBLE_COEFFICIENT 0.02 FUNCTION AGING 6 FIXED END\n");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->number_of_items(), 21);
  EXPECT_EQ(g->item_label(2), "Area");
  EXPECT_EQ(g->item_label(7), "Wobble cf");
  EXPECT_EQ(g->item_label(13), "AgeF");
  EXPECT_EQ(g->item_label(17), "Fix_R");
  EXPECT_EQ(g->item_label(22), "Unknown");
  EXPECT_EQ(g->item_type(22), 0);
  EXPECT_DOUBLE_EQ(*static_cast<double*>(g->item_ptr(2)), 0.3);
  EXPECT_EQ(*static_cast<int32_t*>(g->item_ptr(13)), 6);
  EXPECT_EQ(*static_cast<int32_t*>(g->item_ptr(17)), 1);
  const zk_test::Bytes bytes = zk_test::store(*g);
  ZKExternalCableGeometry back;
  zk_test::load(bytes, back);
  EXPECT_DOUBLE_EQ(back.area, 0.3);
  EXPECT_DOUBLE_EQ(back.wobble_coeff, 0.02);
  EXPECT_EQ(back.aging_function.get_ref_id(), 6);
  EXPECT_EQ(back.fixed_end, 1);
  EXPECT_DOUBLE_EQ(back.slip_unload_coeff, 1e20);
}

}  // namespace
