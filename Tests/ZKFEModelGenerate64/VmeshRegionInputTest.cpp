// The REGION and INTERFACE statements through VMESH_GENERATE: the records they build on a
// box of six surfaces, the sides and fixed entities they link, and their numbered errors
// with the input line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VmeshBlockFixture.h"
#include "VmeshRunEndProbe.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

using zk_test::vmesh_raised;

class VmeshRegionInputTest : public zk_test::VmeshBlockTest {};

// The unit cube with vertex 9, curve 13 and the square surface 7 inside it, vertex 10
// outside.
const std::string kBox = zk_test::kUnitCube +
    "VERTEX 9 XYZ 0.5 0.5 0.5\nVERTEX 10 XYZ 5 5 5\nVERTEX 11 XYZ 0.25 0.5 0.5\nCURVE 13 VERTEX 9 11\n"
    "VERTEX 12 XYZ 0.2 0.2 0.5\nVERTEX 13 XYZ 0.8 0.2 0.5\nVERTEX 14 XYZ 0.8 0.8 0.5\nVERTEX 15 XYZ 0.2 0.8 0.5\n"
    "CURVE 14 VERTEX 12 13\nCURVE 15 VERTEX 13 14\nCURVE 16 VERTEX 15 14\nCURVE 17 VERTEX 12 15\n"
    "SURFACE 7 CURVE 14 17 16 15\n";
const std::string kWalls = "BOUNDARY SURFACE 1 -2 -3 4 5 -6";

TEST_F(VmeshRegionInputTest, RegionStatementsBuildTheirRecords) {
  struct Case {
    const char* what;
    std::string clauses;  // of REGION 1
    float size, iso_size, factor;  // no size at all drops the factor
    int property, output_elems, is_virtual, hole, hexa, mapped, iso, extrude;
  };
  const Case cases[] = {
      {"boundary only", kWalls, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
      {"size and factor", kWalls + " SIZE 2 FACTOR 0.5 PROPERTY 3", 1, 1, 0.5f, 3, 1, 0, 0, 0, 0, 0, 0},
      {"size by default times multiplier", "SIZE DEF * 2 " + kWalls, 6, 6, 1, 0, 1, 0, 0, 0, 0, 0, 0},
      // Hexahedra fit, so the iso flag stays; the gap's pyramids go to a tetrahedral group.
      {"iso size of its own", kWalls + " ISO YES SZ 0.1 DIR1 2 0 0 DIR2 0 3 0 SIZE 0.2 ELEMGROUP 10 10 1 1", 0.2f, 0.1f,
       1, 0, 1, 0, 0, 0, 0, 1, 0},
      {"output off", kWalls + " OUTPUT NO", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"virtual undoes mesh requests", kWalls + " VIRTUAL PROPERTY 3 OUTPUT YES HOLE MAP YES", 0, 0, 0, 0, 0, 1, 0,
       0, 0, 0, 0},
      {"hole drops its property", kWalls + " HOLE PROPERTY 3", 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0},
      {"unstructured hexa dropped", kWalls + " HEXA", 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
      {"mapped hexa kept", kWalls + " HEXA MAP YES", 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0},
      {"extrusion with a named base", kWalls + " EXTRUDE SURFACE 1 WEAK", 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1},
      {"ISO without a size is dropped", kWalls + " ISO YES DIR1 1 0 0 DIR2 0 0 1", 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
  };
  // The octree goes with the run's teardown: its size is taken at the end of the run.
  double root_size = 0.0;
  zk_test::VmeshRunEndProbe probe([&] { root_size = vmesh_mesh.root_size; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(kBox + "REGION 1 " + c.clauses, "",
                                    "ELEMENT TYPE ID 2 NAME \"tetras\" TYPE \"ZKVmeshTestTetraIso\"\n"
                                    "ELEMENT GROUP ID 10 TYPE 2 MATERIAL 1\n");
    ASSERT_EQ(r.number, -1) << r.text << shown();
    const vmesh_region_rec* g = vmesh_get_region_by_id(1);
    ASSERT_NE(g, nullptr);
    // The run's octree step gives a region without a size twice the octree size.
    EXPECT_FLOAT_EQ(g->size, c.size != 0.0f ? c.size : static_cast<float>(2 * root_size));
    EXPECT_FLOAT_EQ(g->iso_size, c.iso_size);
    EXPECT_FLOAT_EQ(g->factor, c.factor);
    EXPECT_EQ(g->property, c.property);
    EXPECT_EQ(g->output_elems, c.output_elems);
    EXPECT_EQ(g->is_virtual, c.is_virtual);
    EXPECT_EQ(g->hole, c.hole);
    EXPECT_EQ(g->hexa, c.hexa);
    EXPECT_EQ(g->mapped, c.mapped);
    EXPECT_EQ(g->iso, c.iso);
    EXPECT_EQ(g->extrude, c.extrude);
    // The boundary keeps the input order and the box is the cube's, enlarged by the run
    // by 1.1 about its centre when the region is to be extruded.
    EXPECT_EQ(ids(g->boundary_surfaces), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    const double grown = g->is_virtual == 0 && c.extrude != 0 ? 0.05 : 0.0;
    EXPECT_NEAR(g->box[0], -grown, 1e-15);
    EXPECT_NEAR(g->box[5], 1.0 + grown, 1e-15);
  }
  // The messages of the quiet changes above.
  block(kBox + "REGION 1 " + kWalls + " HOLE PROPERTY 3");
  EXPECT_NE(shown().find("Keyword PROPERTY ignored for hole (region 1)"), std::string::npos) << shown();
  block(kBox + "REGION 1 " + kWalls + " HEXA");
  EXPECT_NE(shown().find("Unstructured hexa meshing request for region 1 ignored"), std::string::npos) << shown();
  // Directions are stored as unit vectors.
  ASSERT_EQ(block(kBox + "REGION 1 " + kWalls + " SIZE 1 ISO YES DIR1 2 0 0 DIR2 0 3 0").number, -1);
  EXPECT_DOUBLE_EQ(vmesh_get_region_by_id(1)->iso_dir2[1], 1.0);
  // Under option -H the structured requests are recorded as 0.
  ASSERT_EQ(block(kBox + "REGION 1 " + kWalls + " HEXA MAP YES EXTRUDE", "-H").number, -1);
  EXPECT_EQ(vmesh_get_region_by_id(1)->mapped, 0);
  EXPECT_EQ(vmesh_get_region_by_id(1)->extrude, 0);
}

// SIZE DEF and SZ UNI are the option sizes as the options leave them: times -v.
TEST_F(VmeshRegionInputTest, SizeDefIsTheScaledDefaultSize) {
  const zk_test::Raised r = block(kBox + "REGION 1 " + kWalls + " SIZE DEF", "-d 2 -v 0.25");
  ASSERT_EQ(r.number, -1) << r.text << shown();
  EXPECT_FLOAT_EQ(vmesh_get_region_by_id(1)->size, 0.5f);
}

TEST_F(VmeshRegionInputTest, BoundarySidesAndFixedEntitiesAreLinked) {
  const zk_test::Raised r = block(kBox +
                                  "REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 FIXED VERTEX 9 FIXED CURVE 13 1\n"
                                  "REGION 2 VIRTUAL BOUNDARY SURFACE -1\n");
  ASSERT_EQ(r.number, -1) << r.text << shown();
  vmesh_region_rec* g = vmesh_get_region_by_id(1);
  const vmesh_surface_rec* bottom = vmesh_get_surface_by_id(1);
  const vmesh_surface_rec* top = vmesh_get_surface_by_id(2);
  // A positive id claims the inner side, a negative one the outer side.
  EXPECT_EQ(bottom->inner_region, g);
  EXPECT_EQ(bottom->outer_region, nullptr);
  EXPECT_EQ(top->outer_region, g);
  EXPECT_EQ(top->inner_region, nullptr);
  EXPECT_EQ(bottom->bounds_region, 1);
  // Curve 1 lies on the boundary and is not fixed inside; curve 13 brings its end vertex 11.
  EXPECT_EQ(ids(g->fixed_curves), (std::vector<int>{13}));
  std::vector<int> vertices = ids(g->fixed_vertices);
  std::sort(vertices.begin(), vertices.end());
  EXPECT_EQ(vertices, (std::vector<int>{9, 11}));
  EXPECT_EQ(vmesh_get_vertex_by_id(9)->region, g);
  EXPECT_EQ(vmesh_get_curve_by_id(1)->region, nullptr);
  // The region is built on its boundary, the fixed entities on the region.
  const int reg = vmesh_registry_index(VMESH_REGION), sur = vmesh_registry_index(VMESH_SURFACE);
  EXPECT_EQ(ids(g->depends_on[sur]).size(), 6u);
  EXPECT_NE(vmesh_find_item_list(vmesh_get_vertex_by_id(9)->depends_on[reg], g), nullptr);
  // A virtual region links no side but keeps its claim.
  EXPECT_EQ(bottom->outer_region, nullptr);
  EXPECT_EQ(bottom->outer_claim, 1);

  // A surface listed with both signs holds the region on both sides and is fixed in it.
  // and so are its curves and vertices.
  ASSERT_EQ(block(kBox + "REGION 1 BOUNDARY SURFACE 7 1 -2 -3 4 5 -6 -7").number, -1) << shown();
  g = vmesh_get_region_by_id(1);
  EXPECT_EQ(ids(g->boundary_surfaces), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ids(g->fixed_surfaces), (std::vector<int>{7}));
  EXPECT_EQ(vmesh_get_surface_by_id(7)->inner_region, g);
  EXPECT_EQ(vmesh_get_surface_by_id(7)->outer_region, g);
  std::vector<int> curves = ids(g->fixed_curves);
  std::sort(curves.begin(), curves.end());
  EXPECT_EQ(curves, (std::vector<int>{14, 15, 16, 17}));
  EXPECT_EQ(ids(g->fixed_vertices).size(), 4u);
  EXPECT_EQ(vmesh_get_curve_by_id(14)->region, g);
  // A portion of a fixed curve goes with its parent.
  ASSERT_EQ(block(kBox + "VERTEX 20 FIXED CURVE 13 T 0.5\nCURVE 20 VERTEX 9 20 FIXED CURVE 13\nREGION 1 " + kWalls +
                  " FIXED CURVE 13 FIXED CURVE 20").number,
            -1)
      << shown();
  EXPECT_EQ(ids(vmesh_get_region_by_id(1)->fixed_curves), (std::vector<int>{13}));
  EXPECT_EQ(vmesh_get_curve_by_id(20)->region, nullptr);
  // A removed region frees the sides it held for the next one.
  ASSERT_EQ(block(kBox + "REGION 1 " + kWalls + "\nREMOVE REGION 1\nREGION 2 " + kWalls).number, -1) << shown();
  EXPECT_EQ(vmesh_get_surface_by_id(1)->inner_region, vmesh_get_region_by_id(2));
  // Several boundary lists may follow each other, but a side is claimed once.
  EXPECT_EQ(block(kBox + "REGION 1 " + kWalls + " BOUNDARY SURFACE 1").number, 3383);
}

TEST_F(VmeshRegionInputTest, RegionSyntaxErrorsGiveTheirNumberAndLine) {
  struct Case {
    std::string input;  // after the box, which ends on line 40
    int message;
    int line;
  };
  const Case cases[] = {
      {"REGION", 3043, 41},
      {"REGION 0 " + kWalls, 3137, 41},
      {"REGION 1", 3333, 41},
      {"REGION 1 " + kWalls + "\nREGION 1 " + kWalls, 3211, 42},
      {"REGION 1 FOO", 3033, 41},
      {"REGION 1 " + kWalls + " YES", 3033, 41},
      {"REGION 1 " + kWalls + " PROPERTY 1 PROPERTY 2", 3034, 41},
      {"REGION 1 BOUNDARY", 3331, 41},
      {"REGION 1 FIXED", 3332, 41},
      {"REGION 1 BOUNDARY PROPERTY 2", 3329, 41},
      {"REGION 1 FIXED HOLE", 3330, 41},
      {"REGION 1 BOUNDARY SURFACE FIXED", 3045, 41},
      {"REGION 1 BOUNDARY SURFACE 99", 3220, 41},
      {"REGION 1 BOUNDARY PATCH 1", 3221, 41},
      {"REGION 1 BOUNDARY SHELL 1", 3222, 41},
      {"REGION 1 BOUNDARY SURFACE 1 1", 3383, 41},
      {"REGION 1 BOUNDARY SURFACE -1 -1", 3384, 41},
      {"REGION 1 BOUNDARY SURFACE 1 SURFACE 2", 3898, 41},
      {"REGION 1 PATCH 2", 3899, 41},
      {"REGION 1 SHELL 2", 3900, 41},
      {"REGION 1 VERTEX 9", 3324, 41},
      {"REGION 1 CURVE 13", 3325, 41},
      {"REGION 1 FIXED VERTEX 99", 3218, 41},
      {"REGION 1 FIXED CURVE 99", 3219, 41},
      {"REGION 1 FIXED VERTEX PROPERTY 1", 3064, 41},
      {"REGION 1 BOUNDARY SURFACE 1 FIXED SURFACE 1", 3395, 41},
      {"REGION 1 BOUNDARY SURFACE -1 FIXED SURFACE 1", 3396, 41},
      {"REGION 1 " + kWalls + " FIXED VERTEX 9\nREGION 2 " + kWalls + " FIXED VERTEX 9", 3445, 42},
      {"REGION 1 SUBREGION 5", 3226, 41},
      {"REGION 1 SUBREGION", 3071, 41},
      {"REGION 1 " + kWalls + " SIZE", 3103, 41},
      {"REGION 1 " + kWalls + " SIZE -1", 3141, 41},
      {"REGION 1 " + kWalls + " SIZE 1 * -2", 3142, 41},
      {"REGION 1 " + kWalls + " SIZE 1 *", 3105, 41},
      {"REGION 1 " + kWalls + " SIZE HOLE", 3033, 41},
      {"REGION 1 " + kWalls + " FACTOR -1", 3143, 41},
      {"REGION 1 " + kWalls + " PROPERTY -1", 3145, 41},
      {"REGION 1 " + kWalls + " OUTPUT", 3108, 41},
      {"REGION 1 " + kWalls + " MAP MAYBE", 3033, 41},
      {"REGION 1 " + kWalls + " SZ 1", 4014, 41},
      {"REGION 1 " + kWalls + " ISO YES SZ -1", 4012, 41},
      {"REGION 1 " + kWalls + " DIR1 1 0 0", 3327, 41},
      {"REGION 1 " + kWalls + " DIR2 1 0 0", 3328, 41},
      {"REGION 1 " + kWalls + " ISO YES DIR1 1 0", 3098, 41},
      {"REGION 1 " + kWalls + " ISO YES DIR1 0 0 0 DIR2 0 1 0", 3586, 41},
      {"REGION 1 " + kWalls + " SIZE 1 ISO YES DIR1 1 0 0", 3335, 41},
      {"REGION 1 " + kWalls + " SIZE 1 ISO YES DIR2 1 0 0", 3334, 41},
      {"REGION 1 " + kWalls + " SIZE 1 ISO YES DIR1 1 0 0 DIR2 1 1 0", 3587, 41},
      {"REGION 1 " + kWalls + " WEAK", 3931, 41},
      {"REGION 1 " + kWalls + " SIMPLE", 3975, 41},
      {"REGION 1 " + kWalls + " OCTREE YES", 3977, 41},
      {"REGION 1 " + kWalls + " EXTRUDE OCTREE MAYBE", 3033, 41},
      {"REGION 1 " + kWalls + " EXTRUDE WEAK SIMPLE", 3978, 41},
      {"REGION 1 EXTRUDE SURFACE 1 " + kWalls, 3034, 41},
      {"REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 EXTRUDE SURFACE 6", 3901, 41},
      {"REGION 1 " + kWalls + " ELEMGROUP 1 2 3", 3127, 41},
      {"REGION 1 " + kWalls + " NODEPROP", 3114, 41},
      {"REGION 1 " + kWalls + " LCS 1 2", 3089, 41},
      {"REGION 1 " + kWalls + " LCS 1 2 1", 3575, 41},
      {"REGION 1 " + kWalls + " FIXED VERTEX 10", 3507, 41},
      {"VERTEX 20 FIXED CURVE 13 T 0.25\nVERTEX 21 FIXED CURVE 13 T 0.75\nCURVE 20 VERTEX 20 21 FIXED CURVE 13\n"
       "REGION 1 " + kWalls + " FIXED CURVE 13\nREGION 2 BOUNDARY SURFACE -1 2 3 -4 -5 6 FIXED CURVE 20",
       3452, 45},
      {"REGION 1 VIRTUAL " + kWalls + "\nREGION 2 " + kWalls, 3383, 42},
      {"REGION 1 VIRTUAL " + kWalls + "\nREGION 2 SUBREGION 1 BOUNDARY SURFACE -1 2 3 -4 -5 6", 3463, 42},
      {"REGION 1 " + kWalls + " EXTRUDE SURFACE", 302, 41},  // "Missing region base surface id"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const zk_test::Raised r = block(kBox + c.input);
    EXPECT_EQ(r.number, c.message) << r.text;
    EXPECT_NE(shown().find("line: " + std::to_string(c.line) + ","), std::string::npos) << shown();
    EXPECT_NE(shown().find("Program terminated"), std::string::npos);
  }
  EXPECT_EQ(block(kBox + "REGION 1 " + kWalls + " EXTRUDE SURFACE").number, 302);
  EXPECT_NE(shown().find("Missing region base surface id"), std::string::npos) << shown();
}

TEST_F(VmeshRegionInputTest, BoundaryTopologyIsChecked) {
  struct Case {
    const char* boundary;  // of REGION 1
    int message;           // -1 none
    const char* text;
  };
  const Case cases[] = {
      // All normals the other way: the outside of the box, which is not meshed.
      {"BOUNDARY SURFACE -1 2 3 -4 -5 6\nOUTPUT NO REGION 1", -1, ""},
      {"BOUNDARY SURFACE 1 -2 -3 4 5 6", 3432, "Check orientation of surfaces 6 and "},
      {"BOUNDARY SURFACE 1 -2 -3 4 5", 3429, "Invalid topology of region 1 detected. Curve "},
      {"VIRTUAL BOUNDARY SURFACE 1 -2 -3 4 5", -1, ""},
      {"BOUNDARY SURFACE 1 -2 -3 4 5 -6 7", 3429, "shared only by surface 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boundary);
    const zk_test::Raised r = block(kBox + "REGION 1 " + c.boundary);
    EXPECT_EQ(r.number, c.message) << r.text;
    EXPECT_NE(shown().find(c.text), std::string::npos) << shown();
  }
}

// The top of the box as a shell on surface 2, running like surface 2 itself.
TEST_F(VmeshRegionInputTest, AShellTakesItsPlaceInTheBoundary) {
  const std::string top = "SHELL 1 BGSURFACE 2 BOUNDARY CURVE 5 6 -7 -8\n";
  const struct {
    const char* boundary;  // of REGION 1
    int message;           // -1 none
    const char* text;
  } cases[] = {
      {"BOUNDARY SURFACE 1 -3 4 5 -6 BOUNDARY SHELL -1", -1, ""},
      {"BOUNDARY SURFACE 1 -3 4 5 -6 BOUNDARY SHELL 1", 3436, "Check orientation of shell 1 and surface "},
      {"BOUNDARY SURFACE 1 -3 4 5 BOUNDARY SHELL -1", 3429, "Invalid topology of region 1 detected. Curve "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.boundary);
    const zk_test::Raised r = block(kBox + top + "REGION 1 " + c.boundary);
    EXPECT_EQ(r.number, c.message) << r.text;
    EXPECT_NE(shown().find(c.text), std::string::npos) << shown();
  }
  ASSERT_EQ(block(kBox + top + "REGION 1 BOUNDARY SURFACE 1 -3 4 5 -6 BOUNDARY SHELL -1").number, -1) << shown();
  const vmesh_shell_rec* h = vmesh_get_shell_by_id(1);
  vmesh_region_rec* g = vmesh_get_region_by_id(1);
  EXPECT_EQ(h->outer_region, g);
  EXPECT_EQ(h->bounds_region, 1);
  EXPECT_DOUBLE_EQ(g->box[5], 1.0);
  // The shell's faces close the top of the unit cube that the tetrahedra fill.
  EXPECT_NEAR(g->volume, 1.0, 1e-6);
  // The shell counts among the six quadrilateral faces of an extrusion without a base.
  ASSERT_EQ(block(kBox + top + "REGION 1 BOUNDARY SURFACE 1 -3 4 5 -6 BOUNDARY SHELL -1 EXTRUDE").number, -1)
      << shown();
  EXPECT_EQ(vmesh_get_region_by_id(1)->extrude, 1);
  ASSERT_EQ(block(kBox + top + "REGION 1 BOUNDARY SURFACE 1 -3 4 5 -6 BOUNDARY SHELL -1").number, -1) << shown();
  h = vmesh_get_shell_by_id(1);
  g = vmesh_get_region_by_id(1);
  // A removed region lets go of the shell's side.
  testing::internal::CaptureStderr();
  vmesh_remove_region(g, nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(h->outer_region, nullptr);
  EXPECT_EQ(h->bounds_region, 0);
}

// A shell on surface 7 (the square [0.2, 0.8]^2 at z = 0.5, itself not meshed) fixed
// inside the box: the tetrahedra close on both of its sides and fill the unit cube.
TEST_F(VmeshRegionInputTest, AFixedShellIsMeshedOnBothSides) {
  int faces = 0;
  zk_test::VmeshRunEndProbe probe([&] { faces = vmesh_get_shell_by_id(1)->face_count; });
  ASSERT_EQ(block(kBox + "OUTPUT NO SURFACE 7\nSHELL 1 BGSURFACE 7 BOUNDARY CURVE 14 15 -16 -17\nREGION 1 " + kWalls +
                  " FIXED SHELL 1")
                .number,
            -1)
      << shown();
  const vmesh_region_rec* g = vmesh_get_region_by_id(1);
  EXPECT_EQ(ids(g->fixed_shells), (std::vector<int>{1}));
  EXPECT_GT(faces, 0);
  EXPECT_NEAR(g->volume, 1.0, 1e-6);
}

TEST_F(VmeshRegionInputTest, ExtrusionWithoutANamedBase) {
  // Five faces cannot be a prism: the request goes (before the topology fails).
  EXPECT_EQ(block(kBox + "REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 EXTRUDE").number, 3429);
  EXPECT_NE(shown().find("Extrusion request in region 1 ignored due to base identification failure"),
            std::string::npos)
      << shown();
  // Six quadrilaterals: the first listed face that pairs with its opposite one is the base.
  ASSERT_EQ(block(kBox + "REGION 1 " + kWalls + " EXTRUDE SIMPLE").number, -1) << shown();
  EXPECT_EQ(vmesh_get_region_by_id(1)->extrude, 1);
  EXPECT_EQ(vmesh_get_region_by_id(1)->base, vmesh_get_surface_by_id(1));
  EXPECT_TRUE(says("Surface 1 chosen as extrusion base of region 1")) << shown();
  EXPECT_NE(shown().find("Simple specification for extrusion of region (1) without explicit base"),
            std::string::npos);
}

// The wedge over the triangle (0,0) (1,0) (0,1), height 1: triangles 1 (z = 0) and 2
// (z = 1), each with the collapsed side 10 or 11 at its corner over (0,1); faces 3
// (y = 0), 4 (x = 0) and 5 (x + y = 1).
const std::string kWedge =
    "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 0 1 0\nVERTEX 4 XYZ 0 0 1\nVERTEX 5 XYZ 1 0 1\n"
    "VERTEX 6 XYZ 0 1 1\n"
    "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 1 3\nCURVE 4 VERTEX 4 5\nCURVE 5 VERTEX 5 6\n"
    "CURVE 6 VERTEX 4 6\nCURVE 7 VERTEX 1 4\nCURVE 8 VERTEX 2 5\nCURVE 9 VERTEX 3 6\nCURVE 10 VERTEX 3 3\n"
    "CURVE 11 VERTEX 6 6\n"
    "SURFACE 1 CURVE 1 3 10 2\nSURFACE 2 CURVE 4 6 11 5\nSURFACE 3 CURVE 1 7 4 8\nSURFACE 4 CURVE 3 7 6 9\n"
    "SURFACE 5 CURVE 2 8 5 9\n";

TEST_F(VmeshRegionInputTest, WedgeExtrudesFromItsLaterTriangle) {
  ASSERT_EQ(block(kWedge + "REGION 1 BOUNDARY SURFACE 1 -2 -3 4 -5 EXTRUDE").number, -1) << shown();
  const vmesh_region_rec* g = vmesh_get_region_by_id(1);
  EXPECT_EQ(g->extrude, 1) << shown();
  EXPECT_EQ(g->base_kind, VMESH_SURFACE);
  EXPECT_EQ(g->base, vmesh_get_surface_by_id(2));
  EXPECT_EQ(g->top, vmesh_get_surface_by_id(1));
  EXPECT_FALSE(says("chosen as extrusion base")) << shown();
  // One triangle has no partner: the request goes before the open region fails.
  EXPECT_EQ(block(kWedge + "REGION 1 BOUNDARY SURFACE 1 -3 4 -5 EXTRUDE").number, 3429);
  EXPECT_TRUE(says("Region 1 is not extrudable")) << shown();
}

TEST_F(VmeshRegionInputTest, InterfaceStatementsJoinTheirSides) {
  struct Case {
    const char* clauses;  // of INTERFACE 3
    int kind, side1, side2, is_virtual, property, output_elems, weak, octree, group1, group2;
  };
  const Case cases[] = {
      {"TYPE VERTEX 9 11", VMESH_VERTEX, 9, 11, 0, 0, 1, 0, 0, 0, 0},
      {"TYPE CURVE 1 13 ELEMGROUP 4", VMESH_CURVE, 1, 13, 0, 0, 1, 0, 0, 4, 0},
      {"TYPE SURFACE 1 2 PROPERTY 5 OUTPUT NO ELEMGROUP 6 7", VMESH_SURFACE, 1, 2, 0, 5, 0, 0, 0, 6, 7},
      {"MIRROR WEAK OCTREE YES TYPE SURFACE 3 4", VMESH_SURFACE, 3, 4, 0, 0, 1, 1, 1, 0, 0},
      {"ELEMFREE PROPERTY 2 TYPE VERTEX 1 2", VMESH_VERTEX, 1, 2, 0, 0, 1, 0, 0, 0, 0},
      {"VIRTUAL PROPERTY 2 OUTPUT YES TYPE SURFACE 5 5", VMESH_SURFACE, 0, 0, 1, 0, 0, 0, 0, 0, 0},
  };
  const int sur = vmesh_registry_index(VMESH_SURFACE), itf = vmesh_registry_index(VMESH_INTERFACE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clauses);
    const zk_test::Raised r = block(kBox + "INTERFACE 3 " + c.clauses + " NODEPROP 'n p'");
    ASSERT_EQ(r.number, -1) << r.text << shown();
    const vmesh_interface_rec* i = vmesh_get_interface_by_id(3);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->side_kind, c.kind);
    EXPECT_EQ(i->side1 != nullptr ? *static_cast<int32_t*>(i->side1) : 0, c.side1);
    EXPECT_EQ(i->side2 != nullptr ? *static_cast<int32_t*>(i->side2) : 0, c.side2);
    EXPECT_EQ(i->is_virtual, c.is_virtual);
    EXPECT_EQ(i->property, c.property);
    EXPECT_EQ(i->output_elems, c.output_elems);
    EXPECT_EQ(i->weak, c.weak);
    EXPECT_EQ(i->octree_mirror, c.octree);
    EXPECT_EQ(i->elem_group1, c.group1);
    EXPECT_EQ(i->elem_group2, c.group2);
    EXPECT_STREQ(i->node_property, "n p");
  }
  // An element-free interface has no property, with a warning.
  block(kBox + "INTERFACE 3 ELEMFREE PROPERTY 2 TYPE VERTEX 1 2");
  EXPECT_NE(shown().find("Keyword PROPERTY ignored for element free interface (3)"), std::string::npos) << shown();
  // Each side lists the interface; a virtual one over one surface lists it once.
  ASSERT_EQ(block(kBox + "INTERFACE 3 TYPE SURFACE 1 2").number, -1);
  const vmesh_interface_rec* i = vmesh_get_interface_by_id(3);
  EXPECT_EQ(ids(i->depends_on[sur]), (std::vector<int>{2, 1}));
  EXPECT_NE(vmesh_find_item_list(vmesh_get_surface_by_id(2)->dependents[itf], i), nullptr);
  ASSERT_EQ(block(kBox + "INTERFACE 3 VIRTUAL TYPE SURFACE 4 4").number, -1);
  EXPECT_EQ(ids(vmesh_get_interface_by_id(3)->depends_on[sur]), (std::vector<int>{4}));
  // Regions and interfaces go into the registry with the other kinds.
  ASSERT_EQ(block(kBox + "REGION 1 " + kWalls + "\nINTERFACE 3 TYPE CURVE 1 13").number, -1);
  EXPECT_EQ(ids(vmesh_model.registry.lists[vmesh_registry_index(VMESH_REGION)]), (std::vector<int>{1}));
  EXPECT_EQ(ids(vmesh_model.registry.lists[itf]), (std::vector<int>{3}));
}

TEST_F(VmeshRegionInputTest, InterfaceSyntaxErrorsGiveTheirNumberAndLine) {
  struct Case {
    const char* input;  // after the box
    int message;
  };
  const Case cases[] = {
      {"INTERFACE", 3912},
      {"INTERFACE 0 TYPE VERTEX 1 2", 3925},
      {"INTERFACE 3 TYPE VERTEX 1 2\nINTERFACE 3 TYPE VERTEX 1 2", 3929},
      {"INTERFACE 3 FOO", 3033},
      {"INTERFACE 3 YES", 3033},
      {"INTERFACE 3 VIRTUAL VIRTUAL", 3034},
      {"INTERFACE 3 WEAK", 3980},
      {"INTERFACE 3 SIMPLE", 3981},
      {"INTERFACE 3 OCTREE YES", 3982},
      {"INTERFACE 3 MIRROR OCTREE", 4164},
      {"INTERFACE 3 MIRROR OCTREE MAYBE", 3033},
      {"INTERFACE 3 VERTEX 1 2", 3932},
      {"INTERFACE 3 CURVE 1 2", 3933},
      {"INTERFACE 3 SURFACE 1 2", 3934},
      {"INTERFACE 3 PATCH 1 2", 3935},
      {"INTERFACE 3 SHELL 1 2", 3936},
      {"INTERFACE 3 TYPE VERTEX", 3078},
      {"INTERFACE 3 TYPE VERTEX 1", 3079},
      {"INTERFACE 3 TYPE CURVE 1", 3081},
      {"INTERFACE 3 TYPE SURFACE", 3913},
      {"INTERFACE 3 TYPE VERTEX 99 1", 3218},
      {"INTERFACE 3 TYPE CURVE 1 99", 3219},
      {"INTERFACE 3 TYPE SURFACE 1 99", 3220},
      {"INTERFACE 3 TYPE PATCH 1 2", 3221},
      {"INTERFACE 3 TYPE SHELL 4 4", 3222},
      {"INTERFACE 3 TYPE VERTEX 1 2 PROPERTY", 3107},
      {"INTERFACE 3 TYPE VERTEX 1 2 PROPERTY -1", 3145},
      {"INTERFACE 3 TYPE VERTEX 1 2 OUTPUT MAYBE", 3033},
      {"INTERFACE 3 ELEMGROUP 7", 3937},
      {"INTERFACE 3 TYPE VERTEX 1 2 ELEMGROUP 7 8", 3033},
      {"INTERFACE 3 TYPE VERTEX 1 2 ELEMGROUP", 3921},
      {"INTERFACE 3 TYPE CURVE 1 2 ELEMGROUP", 3922},
      {"INTERFACE 3 TYPE SURFACE 1 2 ELEMGROUP 1", 3924},
      {"INTERFACE 3 TYPE VERTEX 1 2 NODEPROP", 3114},
      {"INTERFACE 3 TYPE VERTEX 1 2 ELEMPROP x", 3037},
      {"INTERFACE 3 TYPE PROPERTY 2", 3938},
      {"INTERFACE 3 TYPE", 3938},
      {"INTERFACE 3 VIRTUAL TYPE", 3938},
      {"INTERFACE 3 PROPERTY 2", 3937},
      {"INTERFACE 3 MIRROR TYPE CURVE 1 2", 3983},
      {"INTERFACE 3 MIRROR WEAK SIMPLE TYPE CURVE 1 2", 3979},
      {"INTERFACE 3 TYPE VERTEX 1 1", 3944},
      {"VERTEX 20 FIXED VERTEX 1\nINTERFACE 3 TYPE VERTEX 1 20", 3944},
      {"INTERFACE 3 TYPE CURVE 2 2", 3945},
      {"INTERFACE 3 TYPE SURFACE 1 1", 3946},
      {"VERTEX 20 VIRTUAL XYZ 0 0 0\nINTERFACE 3 TYPE VERTEX 1 20", 3939},
      {"SURFACE 20 VIRTUAL CURVE 1 4 3 2\nINTERFACE 3 TYPE SURFACE 20 1", 3941},
      {"SURFACE 20 SLAVE CURVE 5 8 7 6\nSURFACE 21 SLAVE CURVE 1 4 3 2\nINTERFACE 3 TYPE SURFACE 20 21", 4233},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const zk_test::Raised r = block(kBox + c.input);
    EXPECT_EQ(r.number, c.message) << r.text;
    const std::string input = c.input;
    const int line = 41 + static_cast<int>(std::count(input.begin(), input.end(), '\n'));
    EXPECT_NE(shown().find("line: " + std::to_string(line) + ","), std::string::npos) << shown();
  }
  // One slave side is accepted.
  EXPECT_EQ(block(kBox + "SURFACE 20 SLAVE CURVE 5 8 7 6\nINTERFACE 3 TYPE SURFACE 20 1").number, -1) << shown();
}

}  // namespace
