// The mesh of a patch or shell copied onto its mirror image in x = 0 through the meshing
// entry of the image, on a pair set up by the request stage from its input text: the
// source is mapped on a 3 x 2 grid, the image gets its interior node by node.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_mirror_mesh.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "VmeshBlockFixture.h"
#include "VmeshExtrudeHelpers.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKNode.h"

namespace zk_test {
namespace {

using namespace vmesh_test;

const std::string kOutlines =
    "VERTEX 1 XYZ 1 0 0\nVERTEX 2 XYZ 3 0 0\nVERTEX 3 XYZ 3 2 0\nVERTEX 4 XYZ 1 2 0\n"
    "VERTEX 11 XYZ -1 0 0\nVERTEX 12 XYZ -3 0 0\nVERTEX 13 XYZ -3 2 0\nVERTEX 14 XYZ -1 2 0\n"
    "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 3 4\nCURVE 4 VERTEX 4 1\n"
    "CURVE 11 VERTEX 11 12\nCURVE 12 VERTEX 12 13\nCURVE 13 VERTEX 13 14\nCURVE 14 VERTEX 14 11\n";

const std::string kPatches =
    "PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4 QUAD MAP YES\n"
    "PATCH 2 NORMAL 0 0 -1 BOUNDARY CURVE 11 12 13 14 MIRROR 1";

// Shells over two plane surfaces in the places of the patches, meshed on their own.
const std::string kShells =
    "SURFACE 1 CURVE 1 4 3 2\nSURFACE 2 CURVE 11 14 13 12\n"
    "SHELL 1 BGSURFACE 1 BOUNDARY CURVE 1 2 3 4 QUAD MAP YES\n"
    "SHELL 2 BGSURFACE 2 BOUNDARY CURVE 11 12 13 14 MIRROR 1";

struct SheetCase {
  const char* name;
  const char* request;  // appended to the image's statement
};

class VmeshMirrorSheetTest : public VmeshBlockTest, public ::testing::WithParamInterface<SheetCase> {
 protected:
  void TearDown() override {
    vmesh_mirror_system = vmesh_mirror_system_rec{};
    vmesh_destroy_mesh();
    VmeshBlockTest::TearDown();
  }
  // Even divisions: three edges along x, two along y.
  static void discretize_curves() {
    for (int id : {1, 2, 3, 4, 11, 12, 13, 14}) {
      vmesh_curve_rec* c = vmesh_get_curve_by_id(id);
      c->assigned_count = id % 2 == 1 ? 3 : 2;
      discretize_evenly(c, c->assigned_count);
      c->discretized = 1;
    }
  }
  // The run of the block left its own meshes: both entities wait to be meshed again.
  template <class E>
  static void unmesh(E* e) {
    e->discretized = 0;
    e->node_listing = e->edge_listing = e->face_listing = e->quad_listing = nullptr;
  }
  template <class T>
  static T* at(vmesh_pool_rec* listing, int i) {
    return static_cast<T*>(vmesh_get_pool_pointer_at(listing, i));
  }
  // One image per source node, element and edge, at the reflected point.
  template <class E>
  void expect_reflected(E* source, E* image) {
    ASSERT_NE(source->node_listing, nullptr);
    ASSERT_EQ(source->node_listing->count, 2);
    ASSERT_NE(image->node_listing, nullptr);
    ASSERT_EQ(image->node_listing->count, source->node_listing->count);
    for (int i = 1; i <= source->node_listing->count; ++i) {
      const vmesh_node_rec* a = at<vmesh_node_rec>(source->node_listing, i);
      const vmesh_node_rec* b = at<vmesh_node_rec>(image->node_listing, i);
      EXPECT_EQ(b->entity, image);
      EXPECT_NEAR(b->point[0], -a->point[0], 1e-12) << "node " << i;
      EXPECT_NEAR(b->point[1], a->point[1], 1e-12) << "node " << i;
      EXPECT_NEAR(b->point[2], a->point[2], 1e-12) << "node " << i;
    }
    ASSERT_NE(source->quad_listing, nullptr);
    ASSERT_EQ(source->quad_listing->count, 6);
    ASSERT_EQ(image->quad_listing->count, source->quad_listing->count);
    EXPECT_EQ(image->edge_listing->count, source->edge_listing->count);
    for (int i = 1; i <= source->quad_listing->count; ++i) {
      const vmesh_quad_rec* a = at<vmesh_quad_rec>(source->quad_listing, i);
      const vmesh_quad_rec* b = at<vmesh_quad_rec>(image->quad_listing, i);
      EXPECT_EQ(b->entity, image);
      for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(b->node[k]->point[0], -a->node[k]->point[0], 1e-12) << "quad " << i;
        EXPECT_NEAR(b->node[k]->point[1], a->node[k]->point[1], 1e-12) << "quad " << i;
      }
    }
  }
  // Entity 2 mirrors entity 1 as the request asks; meshing the image through its entry
  // meshes the source first, then copies it.
  template <class E>
  void mirror_pair(const std::string& entities, E* (*by_id)(int), E* (*source_of)(E*), void (*mesh)(E*),
                   const char* request, const std::string& outlines = kOutlines) {
    const Raised r = block(outlines + entities + request + "\n");
    ASSERT_EQ(r.number, -1) << r.text << shown();
    E* source = by_id(1);
    E* image = by_id(2);
    ASSERT_EQ(source_of(image), source);
    drop_run_mesh({1, 2, 3, 4, 11, 12, 13, 14});
    unmesh(source), unmesh(image);
    const int unavailable = vmesh_discretization.unavailable;
    const Raised meshing = vmesh_raised([&] {
      discretize_curves();
      mesh(image);
    });
    ASSERT_EQ(meshing.number, -1) << meshing.text << shown();
    EXPECT_EQ(vmesh_discretization.unavailable, unavailable);
    EXPECT_EQ(vmesh_mirror_system.simple, std::string(request).empty() ? 1 : 0);
    expect_reflected(source, image);
  }
};

TEST_P(VmeshMirrorSheetTest, MirroredPatchIsTheReflectedSourceNodeByNode) {
  mirror_pair<vmesh_patch_rec>(
      kPatches, vmesh_get_patch_by_id, [](vmesh_patch_rec* p) { return p->mirror_patch; }, vmesh_discretize_patch,
      GetParam().request);
}

TEST_P(VmeshMirrorSheetTest, MirroredShellIsTheReflectedSourceNodeByNode) {
  mirror_pair<vmesh_shell_rec>(
      kShells, vmesh_get_shell_by_id, [](vmesh_shell_rec* h) { return h->mirror_shell; }, vmesh_discretize_shell,
      GetParam().request);
}

// A simple mirror of a patch whose corner is lifted off its plane: the image nodes lie at
// the source's parameters on the image plane, carried off it by the source node's height
// in the sense the pair's identity test found (the normals are opposite, the heights
// equal: -1), so the image is the reflected source in z as well.
TEST_F(VmeshMirrorSheetTest, SimpleMirrorOfALiftedPatchKeepsItsHeights) {
  std::string outlines = kOutlines;
  for (const char* corner : {"VERTEX 3 XYZ 3 2 0\n", "VERTEX 13 XYZ -3 2 0\n"}) {
    std::string lifted = corner;
    lifted.replace(lifted.size() - 2, 1, "0.01");
    outlines.replace(outlines.find(corner), std::string(corner).size(), lifted);
  }
  std::string patches = kPatches;  // the plane fitted to the corners within reach of them
  for (size_t at = 0; (at = patches.find("BOUNDARY", at)) != std::string::npos; at += 20) patches.insert(at, "EPSILON 0.1 ");
  mirror_pair<vmesh_patch_rec>(
      patches, vmesh_get_patch_by_id, [](vmesh_patch_rec* p) { return p->mirror_patch; }, vmesh_discretize_patch, "",
      outlines);
  vmesh_patch_rec* image = vmesh_get_patch_by_id(2);
  EXPECT_EQ(image->planar, 0);
  EXPECT_EQ(image->mirror_orientation, -1);
  // The interior nodes of the 3 x 2 grid, bilinear in the lifted corner: z = 0.01 x' y / 4
  // with x' = (x - 1) / 2 along the source.
  vmesh_patch_rec* source = vmesh_get_patch_by_id(1);
  for (int i = 1; i <= source->node_listing->count; ++i) {
    const vmesh_node_rec* a = at<vmesh_node_rec>(source->node_listing, i);
    const vmesh_node_rec* b = at<vmesh_node_rec>(image->node_listing, i);
    EXPECT_NEAR(a->point[2], 0.01 * (a->point[0] - 1.0) / 2.0 * a->point[1] / 2.0, 1e-12) << "node " << i;
    EXPECT_GT(b->point[2], 1e-3) << "node " << i;
  }
}

// A curve node lifted off the background surface cannot take parameters on it: the run
// ends naming the curve, the shell and the surface.
TEST_F(VmeshMirrorSheetTest, ShellNodeOffItsSurfaceEndsTheParameterisation) {
  ASSERT_EQ(block(kOutlines + kShells + "\n").number, -1) << shown();
  drop_run_mesh({1, 2, 3, 4, 11, 12, 13, 14});
  vmesh_shell_rec* shell = vmesh_get_shell_by_id(2);
  const Raised r = vmesh_raised([&] {
    discretize_curves();
    auto* e = at<vmesh_edge_rec>(vmesh_get_curve_edge_listing(vmesh_get_curve_by_id(13)), 1);
    e->node[1]->point[2] += 0.5;
    vmesh_set_current_shell(shell);
    vmesh_build_data_mirror_shell(1);
  });
  EXPECT_EQ(r.number, 3552) << r.text;
  EXPECT_TRUE(says("Curve 13 of shell 2 is not close enough to surface 2")) << shown();
}

// A congruent image is a simple mirror; a weak request goes through the mirror mapping.
INSTANTIATE_TEST_SUITE_P(Requests, VmeshMirrorSheetTest,
                         ::testing::Values(SheetCase{"Simple", ""}, SheetCase{"Mapped", " WEAK"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Through VMESH_GENERATE with the nodal smoothing on, a patch meshed by the triangular
// front mirrored onto its reflection in x = 0: an exact (simple) image keeps the
// reflected source node by node also when SMOOTH asks for smoothing mirror copies; a weak
// image is smoothed on its own outline, so SMOOTH moves its nodes.
class VmeshMirrorSmoothingTest : public VmeshGeneratorTest {
 protected:
  // The (x, y) of the nodes of group g's triangles, reflected in x = 0 when asked; the
  // triangles' area into *area.
  std::vector<std::pair<double, double>> corners(int g, bool reflect, double* area) {
    std::vector<std::pair<double, double>> out;
    *area = 0.0;
    ZKElementGroup& group = model->element_groups(g);
    for (int i = 1; i <= group.elements.GetSize(); ++i) {
      ZKElement& el = group.elements(i);
      if (static_cast<int>(el.element_id) == 0) continue;
      double x[3], y[3];
      for (int k = 0; k < 3; ++k) {
        const int p = model->nodes_smart_ids_map.get_id(el.incidences(k + 1).get_ref_id(), -1, 1);
        x[k] = model->nodes(p).coords(1), y[k] = model->nodes(p).coords(2);
        out.push_back({reflect ? -x[k] : x[k], y[k]});
      }
      *area += std::fabs(0.5 * ((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0])));
    }
    return out;
  }
  // The farthest any point of a lies from the points of b.
  static double farthest(const std::vector<std::pair<double, double>>& a,
                         const std::vector<std::pair<double, double>>& b) {
    double worst = 0.0;
    for (const auto& p : a) {
      double best = 1e300;
      for (const auto& q : b) best = std::min(best, std::hypot(p.first - q.first, p.second - q.second));
      worst = std::max(worst, best);
    }
    return worst;
  }
  // The image's corners (reflected) after a run with the request on patch 2; the source's
  // into *source.
  std::vector<std::pair<double, double>> image(const std::string& request,
                                               std::vector<std::pair<double, double>>* source) {
    const std::string text =
        "TASK DIMENSION 3\n"
        "MATERIAL ID 1 NAME \"m\" TYPE \"ZKVmeshOutMaterial\"\n"
        "ELEMENT TYPE ID 1 NAME \"t\" TYPE \"ZKVmeshOutTria\"\n"
        "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1\nELEMENT GROUP ID 2 TYPE 1 MATERIAL 1\n"
        "VMESH_GENERATE \"\"\n" +
        kOutlines +
        "PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4 SIZE 0.3 ELEMGROUP 1 1\n"
        "PATCH 2 NORMAL 0 0 -1 BOUNDARY CURVE 11 12 13 14 MIRROR 1" +
        request + " ELEMGROUP 2 2\nvmesh_end\n";
    fresh_model();
    vmesh_free_model();
    const Raised r = run(text);
    EXPECT_EQ(r.number, -1) << r.text;
    double source_area = 0.0, image_area = 0.0;
    *source = corners(1, false, &source_area);
    auto out = corners(2, true, &image_area);
    EXPECT_GT(source->size(), 60u);
    EXPECT_EQ(out.size(), source->size());
    EXPECT_NEAR(source_area, 4.0, 1e-9);
    EXPECT_NEAR(image_area, 4.0, 1e-9);
    return out;
  }
};

TEST_F(VmeshMirrorSmoothingTest, ExactImagesKeepTheReflectedMeshAndWeakOnesAreSmoothed) {
  std::vector<std::pair<double, double>> source;
  for (const char* request : {"", " SMOOTH YES"}) {
    SCOPED_TRACE(std::string("exact, request \"") + request + "\"");
    const auto exact = image(request, &source);
    EXPECT_LT(farthest(exact, source), 1e-9);
    EXPECT_LT(farthest(source, exact), 1e-9);
  }
  const auto weak = image(" WEAK", &source);
  const auto weak_smoothed = image(" WEAK SMOOTH YES", &source);
  EXPECT_GT(farthest(weak_smoothed, weak), 1e-6) << "the weak image was smoothed";
}

// A patch that outputs nothing but is the source of a mirror image is meshed all the
// same: the image gets the reflected mesh, the source's triangles reach no group.
TEST_F(VmeshMirrorSmoothingTest, SourceWithoutOutputIsStillMeshedForItsImage) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"m\" TYPE \"ZKVmeshOutMaterial\"\n"
      "ELEMENT TYPE ID 1 NAME \"t\" TYPE \"ZKVmeshOutTria\"\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1\nELEMENT GROUP ID 2 TYPE 1 MATERIAL 1\n"
      "VMESH_GENERATE \"\"\n" +
      kOutlines +
      "PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4 SIZE 0.3 OUTPUT NO ELEMGROUP 1 1\n"
      "PATCH 2 NORMAL 0 0 -1 BOUNDARY CURVE 11 12 13 14 MIRROR 1 ELEMGROUP 2 2\nvmesh_end\n";
  fresh_model();
  vmesh_free_model();
  const Raised r = run(text);
  ASSERT_EQ(r.number, -1) << r.text;
  double source_area = 0.0, image_area = 0.0;
  EXPECT_TRUE(corners(1, false, &source_area).empty());
  const auto image = corners(2, true, &image_area);
  EXPECT_GT(image.size(), 60u);
  EXPECT_NEAR(image_area, 4.0, 1e-9);
  for (const auto& p : image) EXPECT_TRUE(p.first > 1.0 - 1e-9 && p.first < 3.0 + 1e-9) << p.first;
}

}  // namespace
}  // namespace zk_test
