// Mirroring of curves and surfaces through VMESH_GENERATE: the chains the requests and
// interfaces build, their numbered warnings and errors, and the octree sizes carried
// across the mirror plane; the chain operations on records made here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mirror.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshRaised.h"

namespace {

using zk_test::vmesh_raised;

class VmeshMirrorTest : public GeneratorTest {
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
    io.err.str("");
    io.msg.str("");
    return vmesh_raised([&] {
      io.set(std::string("VMESH_GENERATE \"") + options + "\"\n" + statements + "\nvmesh_end\n");
      model->process_zelto_format();
    });
  }
  std::string shown() const { return io.err.str() + io.msg.str(); }
  bool says(const std::string& text) const { return shown().find(text) != std::string::npos; }
  static double size_at(double x, double y, double z) {
    vmesh_octant_rec* at = vmesh_mesh.root_octant;
    const double p[3] = {x, y, z};
    return vmesh_get_octree_mesh_size(&at, p, 0);
  }
  static vmesh_curve_rec* C(int id) { return vmesh_get_curve_by_id(id); }
  static vmesh_surface_rec* S(int id) { return vmesh_get_surface_by_id(id); }
};

// Two rectangles mirrored about the plane x = 0: surface 1 on x in [1, 3], the curves of
// a second one on x in [-3, -1], y in [0, 2]; sizes along curve 1 from 0.05 to 0.5.
const std::string kPair =
    "VERTEX 1 XYZ 1 0 0 SIZE 0.05\nVERTEX 2 XYZ 3 0 0 SIZE 0.5\nVERTEX 3 XYZ 3 2 0\nVERTEX 4 XYZ 1 2 0\n"
    "VERTEX 11 XYZ -1 0 0\nVERTEX 12 XYZ -3 0 0\nVERTEX 13 XYZ -3 2 0\nVERTEX 14 XYZ -1 2 0\n"
    "CURVE 1 VERTEX 1 2 SIZE 1\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
    "CURVE 11 VERTEX 11 12\nCURVE 12 VERTEX 12 13\nCURVE 13 VERTEX 14 13\nCURVE 14 VERTEX 11 14\n"
    "SURFACE 1 CURVE 1 4 3 2\n";

// Sizes refined along curve 1 (0.05 at x = 1 to 0.5 at x = 3) reach its mirror image
// on x in [-3, -1] only with octree mirroring: asked for, or implied by an exact link.
TEST_F(VmeshMirrorTest, OctreeSizesAreEqualAcrossTheMirrorPlane) {
  struct Case {
    const char* options;  // of curve 11's MIRROR 1
    bool transferred;
  };
  const Case cases[] = {{"OCTREE YES", true}, {"", true}, {"OCTREE NO", false}, {"WEAK", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const zk_test::Raised r =
        block("VERTEX 1 XYZ 1 0 0 SIZE 0.05\nVERTEX 2 XYZ 3 0 0 SIZE 0.5\nVERTEX 11 XYZ -1 0 0\nVERTEX 12 XYZ -3 0 0\n"
              "CURVE 1 VERTEX 1 2 SIZE 1\nCURVE 11 VERTEX 11 12 MIRROR 1 " +
              std::string(c.options) + "\n");
    ASSERT_EQ(r.number, -1) << r.text << shown();
    for (double x : {1.07, 1.23, 1.51, 2.03, 2.49, 2.91}) {
      const double here = size_at(x, 0, 0), there = size_at(-x, 0, 0);
      EXPECT_LT(here, 0.35) << x;  // refined from the curve's own sizes
      if (c.transferred)
        EXPECT_NEAR(there, here, 1e-9 * here) << x;
      else
        EXPECT_GT(there, 2.0 * here) << x;
    }
  }
}

// A mirrored surface pair: the sizes along curve 1 reach the surface and its boundary
// on the other side point for point (points off the octant faces, where the lookup
// would pick the octant on the same side of both).
TEST_F(VmeshMirrorTest, SurfaceSizesAreEqualAcrossTheMirrorPlane) {
  const zk_test::Raised r = block(
      kPair + "SURFACE 2 CURVE 11 14 13 12 MIRROR 1 OCTREE YES\n");
  ASSERT_EQ(r.number, -1) << r.text << shown();
  for (double x : {1.13, 1.47, 2.21, 2.87})
    for (double y : {0.03, 0.11, 0.53, 1.31}) {
      const double here = size_at(x, y, 0), there = size_at(-x, y, 0);
      EXPECT_NEAR(there, here, 1e-9 * here) << x << " " << y;
    }
  EXPECT_LT(size_at(-1.13, 0.03, 0), 0.2);
  EXPECT_GT(size_at(-1.13, 3.03, 0), 0.5);  // off the surfaces: nothing asked there
}

}  // namespace
