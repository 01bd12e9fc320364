// The octree of a mesher run read from statements through VMESH_GENERATE: a quarter
// cylinder surface refines the run's octree to its curvature rate times its radius, a
// surface size caps its control-point sizes over it, a patch's size reaches its inside and
// a shell on the cylinder refines it to its own rate and hands it on to its mirror.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <sstream>
#include <string>

#include "GeneratorTestFixture.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshBlockFixture.h"
#include "VmeshRaised.h"
#include "VmeshRunEndProbe.h"
#include "ZKAddressSpace.h"

namespace {

constexpr double kPi = 3.141592653589793;

class VmeshOctreeRunTest : public GeneratorTest {
 protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    vmesh_free_model();
  }
  void TearDown() override {
    vmesh_free_model();
    GeneratorTest::TearDown();
  }
  zk_test::Raised block(const std::string& statements, const char* options = "") {
    fresh_model();
    model->set_dimension(3);
    vmesh_free_model();
    zk_test::vmesh_catch_all_group([&](const std::string& text) { run(text); });
    return zk_test::vmesh_raised([&] {
      io.set(std::string("VMESH_GENERATE \"") + options + "\"\n" + statements + "\nvmesh_end\n");
      model->process_zelto_format();
    });
  }
  static double size_at(double x, double y, double z) {
    vmesh_octant_rec* at = vmesh_mesh.root_octant;
    const double p[3] = {x, y, z};
    return vmesh_get_octree_mesh_size(&at, p, 1);
  }
};

// The quarter cylinder x^2 + y^2 = r^2, x, y >= 0, 0 <= z <= h: two quarter arcs (exact,
// rational of degree 2) and two straight lines, the surface of degree 2 by 1 over them.
// With n > 1 the vertices and curves are numbered from 4 (n - 1) + 1 and the surface n.
std::string quarter_cylinder(double r, double h, const std::string& curve_words, const std::string& surface_words,
                             int n = 1) {
  std::ostringstream s;
  s.precision(17);
  const double w = std::sqrt(0.5);
  const int b = 4 * (n - 1);
  s << "VERTEX " << b + 1 << " XYZ " << r << " 0 0 SIZE 50\nVERTEX " << b + 2 << " XYZ 0 " << r << " 0 SIZE 50\n"
    << "VERTEX " << b + 3 << " XYZ 0 " << r << " " << h << " SIZE 50\nVERTEX " << b + 4 << " XYZ " << r << " 0 " << h
    << " SIZE 50\n"
    << "CURVE " << b + 1 << " VERTEX " << b + 1 << " " << b + 2 << " DEGREE 2 " << curve_words << "\nPOLYGON 1 XYZ "
    << r << " " << r << " 0 WEIGHT " << w << "\nCURVE " << b + 2 << " VERTEX " << b + 2 << " " << b + 3 << " "
    << curve_words << "\nCURVE " << b + 3 << " VERTEX " << b + 3 << " " << b + 4 << " DEGREE 2 " << curve_words
    << "\nPOLYGON 1 XYZ " << r << " " << r << " " << h << " WEIGHT " << w << "\nCURVE " << b + 4 << " VERTEX "
    << b + 4 << " " << b + 1 << " " << curve_words << "\nSURFACE " << n << " DEGREE 2 1 CURVE " << b + 1 << " "
    << b + 2 << " " << b + 3 << " " << b + 4 << " " << surface_words << "\n";
  return s.str();
}

struct CylinderCase {
  const char* name;
  double radius, rate;
};

class OctreeRunCylinderTest : public VmeshOctreeRunTest, public ::testing::WithParamInterface<CylinderCase> {};

TEST_P(OctreeRunCylinderTest, SizesOnTheSurfaceAreTheRateTimesTheRadius) {
  const CylinderCase& k = GetParam();
  const double r = k.radius, h = 2 * r;
  std::ostringstream rate;
  rate << "RATE " << k.rate;
  // Read at the end of the run, before its teardown frees the mesh.
  zk_test::VmeshRunEndProbe probe([&] {
    ASSERT_NE(vmesh_mesh.root_octant, nullptr);
    const double want = k.rate * r;
    double lowest = 1e30;
    for (int i = 1; i < 16; ++i)
      for (int j = 1; j < 16; ++j) {
        const double a = 0.5 * kPi * i / 16, z = h * j / 16;
        const double size = size_at(r * std::cos(a), r * std::sin(a), z);
        lowest = std::min(lowest, size);
        EXPECT_GE(size, 0.5 * want - 1e-9) << i << " " << j;
        EXPECT_LE(size, 2.0 * want) << i << " " << j;
      }
    EXPECT_NEAR(lowest, want, 1e-6 * want);
    // On the axis, away from the surface, the field is coarser.
    EXPECT_GT(size_at(0.02 * r, 0.02 * r, 0.5 * h), want);
  });
  ASSERT_EQ(block(quarter_cylinder(r, h, rate.str(), rate.str())).number, -1) << io.err.str();
  EXPECT_EQ(probe.runs(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, OctreeRunCylinderTest,
                         ::testing::Values(CylinderCase{"Radius1Rate02", 1.0, 0.2}, CylinderCase{"Radius1Rate01", 1.0, 0.1},
                                           CylinderCase{"Radius3Rate01", 3.0, 0.1}),
                         [](const ::testing::TestParamInfo<CylinderCase>& i) { return std::string(i.param.name); });

TEST_F(VmeshOctreeRunTest, SurfaceSizeCapsItsControlPointSizes) {
  // No curvature asked for anywhere; the control points carry 50, the surface caps it.
  // Read at the end of the run, before its teardown frees the mesh.
  zk_test::VmeshRunEndProbe probe([&] {
    double lowest = 1e30;
    for (int i = 1; i < 12; ++i) {
      const double a = 0.5 * kPi * i / 12;
      const double size = size_at(std::cos(a), std::sin(a), 1.0);
      lowest = std::min(lowest, size);
      EXPECT_LE(size, 2.0 * 0.15) << i;
    }
    EXPECT_NEAR(lowest, 0.15, 1e-6);
  });
  ASSERT_EQ(block(quarter_cylinder(1.0, 2.0, "RATE 0", "RATE 0 SIZE 0.15")).number, -1) << io.err.str();
  EXPECT_EQ(probe.runs(), 1);
}

TEST_F(VmeshOctreeRunTest, PatchSizeReachesItsInside) {
  const std::string square =
      "VERTEX 1 XYZ 0 0 0 SIZE 50\nVERTEX 2 XYZ 4 0 0 SIZE 50\nVERTEX 3 XYZ 4 4 0 SIZE 50\nVERTEX 4 XYZ 0 4 0 SIZE 50\n"
      "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 3 4\nCURVE 4 VERTEX 4 1\n";
  // Read at the end of the run, before its teardown frees the mesh.
  zk_test::VmeshRunEndProbe probe([&] {
    EXPECT_NEAR(size_at(2.0, 2.0, 0.0), 0.2, 1e-6);
    EXPECT_NEAR(size_at(1.1, 2.7, 0.0), 0.2, 1e-6);
    EXPECT_GT(size_at(2.0, 2.0, 1.5), 0.2);
  });
  ASSERT_EQ(block(square + "PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4 SIZE 0.2").number, -1)
      << io.err.str();
  EXPECT_EQ(probe.runs(), 1);
}

// The same cylinder as the background of a shell over its four curves (taken against
// their sense, so that the loop turns counter-clockwise about the inward normal): the shell's rate
// alone asks for sizes, the surface and the curves for none.
TEST_F(VmeshOctreeRunTest, ShellOnTheCylinderTakesItsOwnRate) {
  const std::string shell = "SHELL 1 BGSURFACE 1 BOUNDARY CURVE -4 -3 -2 -1 RATE 0.1\n";
  // Read at the end of the run, before its teardown frees the mesh.
  zk_test::VmeshRunEndProbe probe([&] {
    double lowest = 1e30;
    for (int i = 1; i < 12; ++i)
      for (int j = 1; j < 12; ++j) {
        const double a = 0.5 * kPi * i / 12, z = 2.0 * j / 12;
        const double size = size_at(std::cos(a), std::sin(a), z);
        lowest = std::min(lowest, size);
        EXPECT_GE(size, 0.05 - 1e-9) << i << " " << j;
        EXPECT_LE(size, 0.2) << i << " " << j;
      }
    EXPECT_NEAR(lowest, 0.1, 1e-6);
  });
  ASSERT_EQ(block(quarter_cylinder(1.0, 2.0, "RATE 0", "RATE 0") + shell).number, -1) << io.err.str();
  EXPECT_EQ(probe.runs(), 1);
}

// A shell on the cylinder of radius 1 at rate 0.05 and its mirror on one of radius 2
// asking for nothing: a simple mirror transfers the sizes scaled by the lengths (0.05 x
// 2), which octree mirroring switched off does not.
TEST_F(VmeshOctreeRunTest, MirroredShellTakesTheScaledSizesOfItsSource) {
  const std::string model = quarter_cylinder(1.0, 2.0, "RATE 0", "RATE 0") +
                            quarter_cylinder(2.0, 4.0, "RATE 0", "RATE 0", 2) +
                            "SHELL 1 BGSURFACE 1 BOUNDARY CURVE -4 -3 -2 -1 RATE 0.05\n";
  auto lowest_on_mirror = [&] {
    double lowest = 1e30;
    for (int i = 1; i < 12; ++i)
      for (int j = 1; j < 12; ++j) {
        const double a = 0.5 * kPi * i / 12, z = 4.0 * j / 12;
        lowest = std::min(lowest, size_at(2.0 * std::cos(a), 2.0 * std::sin(a), z));
      }
    return lowest;
  };
  // The octree goes with the run's teardown: it is read at the end of the run.
  double lowest = 0.0;
  zk_test::VmeshRunEndProbe probe([&] { lowest = lowest_on_mirror(); });
  ASSERT_EQ(block(model + "SHELL 2 BGSURFACE 2 BOUNDARY CURVE -8 -7 -6 -5 MIRROR 1 SIMPLE\n").number, -1) << io.err.str();
  const double mirrored = lowest;
  EXPECT_GE(mirrored, 0.5 * 0.1);
  EXPECT_LT(mirrored, 1.25 * 0.1);
  ASSERT_EQ(block(model + "SHELL 2 BGSURFACE 2 BOUNDARY CURVE -8 -7 -6 -5 MIRROR 1 SIMPLE OCTREE NO\n").number, -1)
      << io.err.str();
  EXPECT_GT(lowest, 2.0 * 0.1);
  EXPECT_EQ(probe.runs(), 2);
}

// The unit cube and a region of the given size.
std::string unit_cube(double region_size) {
  std::ostringstream s;
  s << zk_test::kUnitCube << "REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 SIZE " << region_size
    << " ELEMGROUP 4 4 4 4\n";
  return s.str();
}

// The estimate the mesher gave before it refused a run, and the limit it named after it
// (0 when it gave none).
struct Refusal {
  double asked = 0.0;
  std::string limit;
};
Refusal refusal_in(const std::string& said) {
  Refusal r;
  const std::size_t at = said.find("About ");
  const std::size_t more = said.find(" mesh nodes are asked for, more than the ", at);
  if (at == std::string::npos || more == std::string::npos) return r;
  r.asked = std::strtod(said.c_str() + at + 6, nullptr);
  const std::size_t from = more + 41;
  r.limit = said.substr(from, said.find('\n', from) - from);
  return r;
}

// A unit cube at a region size of a millimetre asks some thousand million nodes: refused
// before the octree grows, with the estimate and the limit it passes, the node limit
// given, or else the memory of a bounded address space. A coarse size meshes.
TEST_F(VmeshOctreeRunTest, ARegionTooFineForTheLimitsIsRefusedAtOnce) {
  const zk_test::Raised limited = block(unit_cube(0.001), "-j 100000");
  EXPECT_EQ(limited.number, 4015) << limited.text;
  const Refusal r = refusal_in(io.out.str() + io.err.str());
  EXPECT_GT(r.asked, 0.99e9) << io.out.str();
  EXPECT_EQ(r.limit, "node limit of 100000");
  EXPECT_EQ(block(unit_cube(0.25), "-j 100000").number, -1) << io.err.str();
  if (!zk_test::kAddressSpaceCanBeLimited) return;
  EXPECT_EXIT(zk_test::exit_with_address_space(std::size_t{2} << 30,
                                               [&] {
                                                 io.out.str("");
                                                 io.err.str("");
                                                 const zk_test::Raised bounded = block(unit_cube(0.001));
                                                 const Refusal m = refusal_in(io.out.str() + io.err.str());
                                                 const bool named = m.limit.find("MB of memory hold") != std::string::npos;
                                                 return bounded.number == 4015 && m.asked > 0.99e9 && named ? 0 : 1;
                                               }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
