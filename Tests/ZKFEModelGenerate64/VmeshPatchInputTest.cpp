// The PATCH statement through VMESH_GENERATE: the records its forms build on a unit
// square with a square hole, the subpatch outlines and side claims it resolves, the plane
// it sets up, its numbered errors with the input line, and the checks and background
// surface of the patches it builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "GeneratorTestFixture.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshBlockFixture.h"
#include "VmeshRaised.h"
#include "VmeshRunEndProbe.h"
#include "ZKArchiveBytes.h"

namespace {

using zk_test::vmesh_raised;

class VmeshPatchInputTest : public zk_test::VmeshBlockTest {};

// The unit square in z = 0 (vertices 1-4, curves 1-4 counter-clockwise seen from +z), the
// square 5-8 inside it (curves 5-8 counter-clockwise), vertices 9 and 10 inside joined by
// curve 9, vertex 11 on curve 1, a virtual vertex 12 and a virtual curve 10.
const std::string kSquare =
    "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
    "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 3 4\nCURVE 4 VERTEX 4 1\n"
    "VERTEX 5 XYZ 0.25 0.25 0\nVERTEX 6 XYZ 0.75 0.25 0\nVERTEX 7 XYZ 0.75 0.75 0\nVERTEX 8 XYZ 0.25 0.75 0\n"
    "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7\nCURVE 7 VERTEX 7 8\nCURVE 8 VERTEX 8 5\n"
    "VERTEX 9 XYZ 0.1 0.1 0\nVERTEX 10 XYZ 0.1 0.2 0\nCURVE 9 VERTEX 9 10\n"
    "VERTEX 11 FIXED CURVE 1 T 0.5\nVERTEX 12 VIRTUAL XYZ 0.9 0.1 0\nCURVE 10 VIRTUAL VERTEX 9 12\n";
// The first line after the square.
const int kAfter = 2 + static_cast<int>(std::count(kSquare.begin(), kSquare.end(), '\n'));
const std::string kOutline = "NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4";
// The unit square moved by 2 along x (vertices 21-24, curves 21-24).
const std::string kShiftedSquare =
    "VERTEX 21 XYZ 2 0 0\nVERTEX 22 XYZ 3 0 0\nVERTEX 23 XYZ 3 1 0\nVERTEX 24 XYZ 2 1 0\n"
    "CURVE 21 VERTEX 21 22\nCURVE 22 VERTEX 22 23\nCURVE 23 VERTEX 23 24\nCURVE 24 VERTEX 24 21\n";
const std::string kShiftedOutline = "NORMAL 0 0 1 BOUNDARY CURVE 21 22 23 24";

TEST_F(VmeshPatchInputTest, PatchFormsBuildTheirRecords) {
  struct Case {
    const char* what;
    std::string clauses;  // of PATCH 7
    std::vector<int> pos, neg, fixed_vertices, fixed_curves;
    int vertex_count;
    double normal_z;
    float size, factor;
    int property, output_nodes, output_elems, is_virtual, hole, quad, mapped, iso, iso_type, diagonal;
  };
  const Case cases[] = {
      {"outline", kOutline, {1, 2, 3, 4}, {}, {}, {}, 4, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
      {"outline with a hole", kOutline + " BOUNDARY CURVE -5 -6 -7 -8", {1, 2, 3, 4}, {5, 6, 7, 8}, {}, {}, 8, 1, 0,
       0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
      {"normal from the reference point", "REF 0.5 0.5 3 BOUNDARY CURVE 1 2 3 4", {1, 2, 3, 4}, {}, {}, {}, 4, 1, 0,
       0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
      {"normal turned to the reference point", "REF 0.5 0.5 -3 BOUNDARY CURVE -4 -3 -2 -1", {}, {4, 3, 2, 1}, {}, {},
       4, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
      {"fixed vertex and curve", kOutline + " FIXED VERTEX 9 FIXED CURVE 9", {1, 2, 3, 4}, {}, {10, 9}, {9}, 4, 1, 0,
       0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
      {"fixed vertex on the outline dropped", kOutline + " FIXED VERTEX 11 5", {1, 2, 3, 4}, {}, {5}, {}, 4, 1, 0, 0,
       0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
      {"virtual fixed entities ignored", kOutline + " FIXED VERTEX 12 FIXED CURVE 10", {1, 2, 3, 4}, {}, {}, {}, 4, 1,
       0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
      {"size times multiplier and factor", kOutline + " SIZE 2 * 1.5 FACTOR 2", {1, 2, 3, 4}, {}, {}, {}, 4, 1, 6,
       2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
      {"default size", kOutline + " SIZE DEF", {1, 2, 3, 4}, {}, {}, {}, 4, 1, 3, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
      {"factor without a size", kOutline + " FACTOR 3", {1, 2, 3, 4}, {}, {}, {}, 4, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0,
       0, 0},
      {"property and node output", kOutline + " PROPERTY 3 OUTPUT NODE YES", {1, 2, 3, 4}, {}, {}, {}, 4, 1, 0, 0, 3,
       1, 0, 0, 0, 0, 0, 0, 0, 0},
      {"element output off", kOutline + " OUTPUT ELEM NO", {1, 2, 3, 4}, {}, {}, {}, 4, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0,
       0, 0, 0},
      {"virtual drops its requests", kOutline + " VIRTUAL QUAD MAP YES PROPERTY 2 HOLE", {1, 2, 3, 4}, {}, {}, {}, 4,
       1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
      {"hole drops property and output", kOutline + " HOLE PROPERTY 2 OUTPUT YES", {1, 2, 3, 4}, {}, {}, {}, 4, 1, 0,
       0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
      // Sizes that leave the iso block some cells: a patch too narrow for it loses its iso
      // request when meshed.
      {"iso quadrilaterals", kOutline + " SIZE 0.1 ISO QUAD YES DIR 2 0 0.5", {1, 2, 3, 4}, {}, {}, {}, 4, 1, 0.1f,
       1, 0, 0, 1, 0, 0, 0, 0, 1, 4, 0},
      {"iso triangles by default", kOutline + " SIZE 0.1 ISO YES", {1, 2, 3, 4}, {}, {}, {}, 4, 1, 0.1f, 1, 0, 0, 1,
       0, 0, 0, 0, 1, 3, 0},
      {"iso without a size dropped", kOutline + " ISO YES", {1, 2, 3, 4}, {}, {}, {}, 4, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0,
       0, 3, 0},
      {"mapped diagonal point", kOutline + " QUAD MAP YES DIAGONAL POINT 0.5 0.5 0 LCS 1 2", {1, 2, 3, 4}, {}, {}, {},
       4, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 2},
      {"diagonal without mapping dropped", kOutline + " DIAGONAL POSITIVE", {1, 2, 3, 4}, {}, {}, {}, 4, 1, 0, 0, 0,
       0, 1, 0, 0, 0, 0, 0, 0, 0},
  };
  // The octree goes with the run's teardown: its size is taken at the end of the run.
  double root_size = 0.0;
  zk_test::VmeshRunEndProbe probe([&] { root_size = vmesh_mesh.root_size; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(kSquare + "PATCH 7 " + c.clauses);
    ASSERT_EQ(r.number, -1) << r.text << shown();
    vmesh_patch_rec* p = vmesh_get_patch_by_id(7);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ids(p->curves_pos), c.pos);
    EXPECT_EQ(ids(p->curves_neg), c.neg);
    EXPECT_EQ(ids(p->fixed_vertices), c.fixed_vertices);
    EXPECT_EQ(ids(p->fixed_curves), c.fixed_curves);
    EXPECT_EQ(static_cast<int>(ids(p->vertices).size()), c.vertex_count);
    EXPECT_DOUBLE_EQ(p->normal[2], c.normal_z);
    // The run's octree step gives a patch without a size twice the octree size.
    EXPECT_FLOAT_EQ(p->size, c.size != 0.0f ? c.size : static_cast<float>(2 * root_size));
    EXPECT_FLOAT_EQ(p->factor, c.factor);
    EXPECT_EQ(p->property, c.property);
    // Before meshing, an entity that outputs its elements outputs its nodes as well.
    const bool meshed = c.output_elems == 1 && c.is_virtual == 0 && c.hole == 0 && p->hidden == 0;
    EXPECT_EQ(p->output_nodes, meshed ? 1 : c.output_nodes);
    EXPECT_EQ(p->output_elems, c.output_elems);
    EXPECT_EQ(p->is_virtual, c.is_virtual);
    EXPECT_EQ(p->hole, c.hole);
    EXPECT_EQ(p->quad, c.quad);
    EXPECT_EQ(p->mapped, c.mapped);
    EXPECT_EQ(p->iso, c.iso);
    EXPECT_EQ(p->iso_type, c.iso_type);
    EXPECT_EQ(p->diagonal, c.diagonal);
    // The plane passes through the square; the box is the square's.
    EXPECT_NEAR(p->origin[2], 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(p->extent[3], 1.0);
    EXPECT_DOUBLE_EQ(p->extent[4], 1.0);
    // The side claims are statement-local.
    for (int id = 1; id <= 10; ++id) {
      EXPECT_EQ(vmesh_get_curve_by_id(id)->side_mark_a, 0);
      EXPECT_EQ(vmesh_get_curve_by_id(id)->side_mark_b, 0);
    }
  }
}

// SIZE DEF is the default size as the options leave it: -d times -v.
TEST_F(VmeshPatchInputTest, SizeDefIsTheScaledDefaultSize) {
  ASSERT_EQ(block(kSquare + "PATCH 7 " + kOutline + " SIZE DEF", "-d 2 -v 0.25").number, -1) << shown();
  EXPECT_FLOAT_EQ(vmesh_get_patch_by_id(7)->size, 0.5f);
}

TEST_F(VmeshPatchInputTest, RequestsAndTheirWarnings) {
  // The iso direction is projected into the plane; the diagonal point kept.
  ASSERT_EQ(block(kSquare + "PATCH 7 " + kOutline + " SIZE 1 ISO QUAD YES DIR 2 0 0.5").number, -1) << shown();
  const vmesh_patch_rec* p = vmesh_get_patch_by_id(7);
  EXPECT_DOUBLE_EQ(p->iso_direction[0], 1.0);
  EXPECT_DOUBLE_EQ(p->iso_direction[2], 0.0);
  struct Case {
    std::string clauses;
    const char* options;
    const char* text;
  };
  const Case cases[] = {
      {" FACTOR 3", "", "Factor specification ignored at patch 7"},
      {" SIZE UNI", "", "Default zero mesh size specification detected at patch 7"},
      {" ISO YES", "", "Keyword ISO ignored for patch (7) with no mesh size specification"},
      {" HOLE HIDDEN", "", "Keyword HIDDEN ignored for hole patch (7)"},
      {" HOLE PROPERTY 2", "", "Keyword PROPERTY ignored for hole patch (7)"},
      {" HIDDEN PROPERTY 3", "", "Keyword PROPERTY ignored for hidden patch (7)"},
      {" HIDDEN OUTPUT YES", "", "Keyword HIDDEN ignored for output patch (7)"},
      {" SIZE 1 ISO YES HIDDEN", "", "Keyword HIDDEN ignored for patch (7) subjected to iso meshing"},
      {" DIAGONAL NEGATIVE", "", "Keyword DIAGONAL ignored for patch (7) not subjected to quad mapping"},
      {" QUAD MAP YES DIAGONAL POSITIVE", "", "DIAGONAL request may be ambiguous for patch (7) without LCS"},
      {" QUAD SIZE 1 ISO YES DIAGONAL POSITIVE", "", "DIAGONAL request may be ambiguous for patch (7) without DIR"},
      {" FIXED VERTEX 12", "", "Request for fixing virtual vertex 12 to patch 7 ignored"},
      {" FIXED CURVE 10", "", "Request for fixing virtual curve 10 to patch 7 ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clauses);
    ASSERT_EQ(block(kSquare + "PATCH 7 " + kOutline + c.clauses, c.options).number, -1) << shown();
    EXPECT_TRUE(says(c.text)) << shown();
  }
  // HIDDEN is dropped without smoothing; HIDDEN with a property keeps neither.
  ASSERT_EQ(block(kSquare + "PATCH 7 " + kOutline + " HIDDEN", "-S").number, -1);
  EXPECT_EQ(vmesh_get_patch_by_id(7)->hidden, 0);
  ASSERT_EQ(block(kSquare + "PATCH 7 " + kOutline + " HIDDEN PROPERTY 3").number, -1);
  EXPECT_EQ(vmesh_get_patch_by_id(7)->hidden, 1);
  EXPECT_EQ(vmesh_get_patch_by_id(7)->property, 0);
  // Attractions: one set per clause, ALL into the patch's own value.
  ASSERT_EQ(block(kSquare + "PATCH 7 " + kOutline + " ATTRACT 2 VERTEX 1 ATTRACT 3 CURVE 2 3 ATTRACT 0 ALL").number,
            -1);
  p = vmesh_get_patch_by_id(7);
  // After the block ALL became a set of the outline's vertices (those on its curves too)
  // and one of its curves, ahead of the clauses' own sets.
  EXPECT_FLOAT_EQ(p->attraction, 0.0f);
  ASSERT_EQ(vmesh_count_list_items(p->attraction_list), 4);
  const auto* all_vertices = static_cast<const vmesh_attraction_rec*>(p->attraction_list->item);
  const auto* all_curves = static_cast<const vmesh_attraction_rec*>(p->attraction_list->next->item);
  EXPECT_EQ(all_vertices->kind, 0);
  EXPECT_FLOAT_EQ(all_vertices->factor, 1.0f);
  EXPECT_EQ(vmesh_count_list_items(all_vertices->list), 5);
  EXPECT_EQ(all_curves->kind, 1);
  EXPECT_EQ(vmesh_count_list_items(all_curves->list), 4);
  const auto* curves = static_cast<const vmesh_attraction_rec*>(p->attraction_list->next->next->item);
  const auto* vertices = static_cast<const vmesh_attraction_rec*>(p->attraction_list->next->next->next->item);
  EXPECT_EQ(curves->kind, 1);
  EXPECT_FLOAT_EQ(curves->factor, 4.0f);
  EXPECT_EQ(ids(curves->list), (std::vector<int>{3, 2}));
  EXPECT_EQ(vertices->kind, 0);
  EXPECT_FLOAT_EQ(vertices->factor, 3.0f);
  // Strings, groups, epsilon and the mirror options. The mirrored patch lies on its own
  // copy of the square: two patches on one outline cannot mirror each other. The sides
  // get several edges, so that the copy of curve 21 can take vertex 11 of curve 1.
  ASSERT_EQ(block(kSquare + kShiftedSquare + "PATCH 6 " + kShiftedOutline + "\nPATCH 7 " + kOutline +
                      " NODEPROP 'a b' ELEMPROP 'c' ELEMGROUP 4 5 EPSILON 0 BASSOC NO MIRROR 6 WEAK OCTREE YES SMOOTH NO",
                  "-u 0.2")
                .number,
            -1)
      << shown();
  p = vmesh_get_patch_by_id(7);
  EXPECT_STREQ(p->node_property, "a b");
  EXPECT_STREQ(p->elem_property, "c");
  EXPECT_EQ(p->tri_elem_group, 4);
  EXPECT_EQ(p->quad_elem_group, 5);
  EXPECT_FLOAT_EQ(p->epsilon, 1e-5f);
  EXPECT_EQ(p->output_bassoc, 0);
  EXPECT_EQ(p->mirror_patch, vmesh_get_patch_by_id(6));
  EXPECT_EQ(p->mirror, 1);
  EXPECT_EQ(p->mirror_weak, 1);
  EXPECT_EQ(p->mirror_octree, 1);
  EXPECT_EQ(p->mirror_octree_given, 1);
  EXPECT_EQ(p->mirror_smooth, 0);
  // Sharing the outline ends the run.
  const zk_test::Raised shared = block(kSquare + "PATCH 6 " + kOutline + "\nPATCH 7 " + kOutline + " MIRROR 6");
  EXPECT_EQ(shared.number, 3994);
  EXPECT_NE(shared.text.find("Mirroring of patches 7 6 sharing a curve 1 is disabled"), std::string::npos)
      << shared.text;
  // MIRROR 0 asks for nothing.
  ASSERT_EQ(block(kSquare + "PATCH 7 " + kOutline + " MIRROR 0").number, -1);
  EXPECT_EQ(vmesh_get_patch_by_id(7)->mirror_patch, nullptr);
}

TEST_F(VmeshPatchInputTest, LinksToTheEntitiesItIsBuiltOn) {
  // Sizes fine enough for the short curve 9 fixed in patch 7.
  ASSERT_EQ(block(kSquare + "PATCH 6 " + kOutline + "\nPATCH 7 " + kOutline +
                      " FIXED VERTEX 5 FIXED CURVE 9 DUPLICATE 6 COINCIDE PATCH 6",
                  "-u 0.05")
                .number,
            -1)
      << shown();
  vmesh_patch_rec* six = vmesh_get_patch_by_id(6);
  vmesh_patch_rec* p = vmesh_get_patch_by_id(7);
  const int pat = vmesh_registry_index(VMESH_PATCH), cur = vmesh_registry_index(VMESH_CURVE),
            ver = vmesh_registry_index(VMESH_VERTEX);
  auto sorted = [](std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(ids(p->depends_on[cur])), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(ids(p->dependents[cur]), (std::vector<int>{9}));
  EXPECT_EQ(sorted(ids(p->dependents[ver])), (std::vector<int>{5, 9, 10}));
  EXPECT_NE(vmesh_find_item_list(vmesh_get_curve_by_id(1)->dependents[pat], p), nullptr);
  EXPECT_NE(vmesh_find_item_list(vmesh_get_curve_by_id(1)->bounded_patches, p), nullptr);
  EXPECT_NE(vmesh_find_item_list(vmesh_get_curve_by_id(9)->inner_patches, p), nullptr);
  EXPECT_NE(vmesh_find_item_list(vmesh_get_vertex_by_id(5)->fixed_patches, p), nullptr);
  // Neither patch is mapped, so the run drops the duplication; that it does so at patch 6,
  // first in list order, shows the link was made both ways.
  EXPECT_NE(shown().find("Duplication of patch 6 ignored due to no quad mapping"), std::string::npos) << shown();
  EXPECT_EQ(shown().find("Duplication of patch 7"), std::string::npos) << shown();
  EXPECT_EQ(ids(p->duplicates), (std::vector<int>{}));
  EXPECT_EQ(ids(six->duplicates), (std::vector<int>{}));
  EXPECT_EQ(ids(p->coincide_patches), (std::vector<int>{6}));
  EXPECT_EQ(ids(six->coincide_patches), (std::vector<int>{7}));
  EXPECT_EQ(ids(vmesh_model.registry.lists[pat]), (std::vector<int>{6, 7}));
  // Removing a boundary curve takes the patches built on it along.
  ASSERT_EQ(block(kSquare + "PATCH 7 " + kOutline + "\nREMOVE CURVE 2").number, -1) << shown();
  EXPECT_EQ(vmesh_get_patch_by_id(7), nullptr);
  EXPECT_TRUE(says("Removing patch 7")) << shown();
  EXPECT_EQ(vmesh_get_curve_by_id(1)->bounded_patches, nullptr);
}

// The mesh of a patch decides the edges of the curves it is bounded by or holds fixed,
// so that a prescribed count on them is kept only through an interval record; a hole
// patch meshes nothing.
TEST_F(VmeshPatchInputTest, CurvesOfAMeshedPatchAreSizeDriven) {
  auto driven = [](int id) { return vmesh_get_curve_by_id(id)->size_driven; };
  ASSERT_EQ(block(kSquare + "PATCH 7 " + kOutline + " FIXED CURVE 9", "-u 0.05").number, -1) << shown();
  for (int c : {1, 2, 3, 4, 9}) EXPECT_EQ(driven(c), 1) << "curve " << c;
  for (int c : {5, 6, 7, 8}) EXPECT_EQ(driven(c), 0) << "curve " << c;
  ASSERT_EQ(block(kSquare + "PATCH 7 HOLE " + kOutline).number, -1) << shown();
  for (int c : {1, 2, 3, 4}) EXPECT_EQ(driven(c), 0) << "curve " << c;
}

// A removed patch gives its boundary curves back: a curve no other surface, patch or
// shell bounds no longer drives the mesh size; the curves of another patch keep it.
TEST_F(VmeshPatchInputTest, RemovedPatchReleasesItsBoundaryCurves) {
  auto driven = [](int id) { return vmesh_get_curve_by_id(id)->size_driven; };
  ASSERT_EQ(block(kSquare + "PATCH 7 " + kOutline + "\nPATCH 8 NORMAL 0 0 1 BOUNDARY CURVE 5 6 7 8\nREMOVE PATCH 7")
                .number,
            -1)
      << shown();
  ASSERT_EQ(vmesh_get_patch_by_id(7), nullptr);
  for (int c : {1, 2, 3, 4}) EXPECT_EQ(driven(c), 0) << "curve " << c;
  for (int c : {5, 6, 7, 8}) EXPECT_EQ(driven(c), 1) << "curve " << c;
}

// A removed surface lets go of everything that names it: its boundary curves and the
// curve a sub-curve side lies on stop listing it and, bounding nothing else, stop driving
// the mesh size; a patch coinciding with it forgets it. The patch's own curves keep theirs.
TEST_F(VmeshPatchInputTest, RemovedSurfaceReleasesItsCurvesAndCoincidingPatches) {
  // Side 11 is the half of curve 1 up to vertex 11.
  const std::string model = kSquare +
                            "CURVE 11 VERTEX 1 11 FIXED CURVE 1\nCURVE 12 VERTEX 11 3\n"
                            "SURFACE 1 CURVE 11 4 3 12\n"
                            "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 5 6 7 8 COINCIDE SURFACE 1\n";
  auto driven = [](int id) { return vmesh_get_curve_by_id(id)->size_driven; };
  ASSERT_EQ(block(model).number, -1) << shown();
  vmesh_surface_rec* surface = vmesh_get_surface_by_id(1);
  ASSERT_NE(surface, nullptr);
  // What the removal has to undo.
  EXPECT_NE(vmesh_find_item_list(vmesh_get_curve_by_id(1)->bounded_surfaces, surface), nullptr);
  EXPECT_NE(vmesh_find_item_list(vmesh_get_patch_by_id(7)->coincide_surfaces, surface), nullptr);
  for (int c : {1, 11, 12, 3, 4}) EXPECT_EQ(driven(c), 1) << "curve " << c;

  ASSERT_EQ(block(model + "REMOVE SURFACE 1\n").number, -1) << shown();
  EXPECT_TRUE(says("Removing surface 1")) << shown();
  ASSERT_EQ(vmesh_get_surface_by_id(1), nullptr);
  for (int c : {1, 11, 12, 3, 4}) {
    EXPECT_EQ(vmesh_get_curve_by_id(c)->bounded_surfaces, nullptr) << "curve " << c;
    EXPECT_EQ(driven(c), 0) << "curve " << c;
  }
  vmesh_patch_rec* p = vmesh_get_patch_by_id(7);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->coincide_surfaces, nullptr);
  for (int c : {5, 6, 7, 8}) EXPECT_EQ(driven(c), 1) << "curve " << c;
}

// COINCIDE SHELL links both ways and takes over the shell's coincidence group: patch 7
// coincides with shell 2, which patch 6 coincides with already.
TEST_F(VmeshPatchInputTest, CoincidingShellLinksBothWaysAndBringsItsGroup) {
  ASSERT_EQ(block(kSquare + "SURFACE 1 CURVE 1 4 3 2\nSHELL 2 BGSURFACE 1 BOUNDARY CURVE 1 2 3 4\nPATCH 6 " +
                      kOutline + " COINCIDE SHELL 2\nPATCH 7 " + kOutline + " COINCIDE SHELL 2")
                .number,
            -1)
      << shown();
  vmesh_shell_rec* shell = vmesh_get_shell_by_id(2);
  vmesh_patch_rec* six = vmesh_get_patch_by_id(6);
  vmesh_patch_rec* seven = vmesh_get_patch_by_id(7);
  ASSERT_NE(shell, nullptr);
  ASSERT_NE(six, nullptr);
  ASSERT_NE(seven, nullptr);
  EXPECT_NE(vmesh_find_item_list(shell->coincide_patches, six), nullptr);
  EXPECT_NE(vmesh_find_item_list(shell->coincide_patches, seven), nullptr);
  EXPECT_NE(vmesh_find_item_list(six->coincide_shells, shell), nullptr);
  EXPECT_NE(vmesh_find_item_list(seven->coincide_shells, shell), nullptr);
  EXPECT_NE(vmesh_find_item_list(seven->coincide_patches, six), nullptr) << "the shell's group is taken over";
  EXPECT_NE(vmesh_find_item_list(six->coincide_patches, seven), nullptr);
}

TEST_F(VmeshPatchInputTest, SubpatchOutlinesMergeIntoTheBoundary) {
  // A subpatch in the plane becomes a hole of its parent.
  ASSERT_EQ(block(kSquare + "PATCH 8 NORMAL 0 0 1 BOUNDARY CURVE 5 6 7 8\nPATCH 9 " + kOutline + " SUBPATCH 8")
                .number,
            -1)
      << shown();
  vmesh_patch_rec* p = vmesh_get_patch_by_id(9);
  EXPECT_EQ(ids(p->curves_pos), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(ids(p->curves_neg), (std::vector<int>{5, 6, 7, 8}));
  EXPECT_EQ(vmesh_get_patch_by_id(8)->parent, p);
  EXPECT_EQ(static_cast<int>(ids(p->vertices).size()), 8);
  // The normal comes from the outlines when only REF is given.
  ASSERT_EQ(block(kSquare + "PATCH 8 REF 0 0 -1 BOUNDARY CURVE -8 -7 -6 -5\nPATCH 9 REF 0 0 1 BOUNDARY CURVE 1 2 3 4 "
                            "SUBPATCH 8")
                .number,
            -1)
      << shown();
  p = vmesh_get_patch_by_id(9);
  EXPECT_DOUBLE_EQ(p->normal[2], 1.0);
  // Its normal is the other way: its negative curves become this patch's, in its order.
  EXPECT_EQ(ids(p->curves_neg), (std::vector<int>{8, 7, 6, 5}));
}

TEST_F(VmeshPatchInputTest, EmptyPatchIsNotRegistered) {
  // Every curve cancels: the patch is dropped with a warning, the entities it named keep
  // no link to it and the model stays usable.
  const std::string cases[] = {
      "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 -1 FIXED VERTEX 9",
      "PATCH 8 " + kOutline + "\nPATCH 7 " + kOutline + " SUBPATCH 8 FIXED VERTEX 9",
  };
  for (const std::string& input : cases) {
    SCOPED_TRACE(input);
    ASSERT_EQ(block(kSquare + input).number, -1) << shown();
    EXPECT_TRUE(says("Empty patch 7 ignored")) << shown();
    EXPECT_EQ(vmesh_get_patch_by_id(7), nullptr);
    EXPECT_EQ(vmesh_get_vertex_by_id(9)->fixed_patches, nullptr);
    EXPECT_EQ(vmesh_get_curve_by_id(1)->inner_patches, nullptr);
    EXPECT_EQ(ids(vmesh_model.registry.lists[vmesh_registry_index(VMESH_PATCH)]),
              input.find("PATCH 8") != std::string::npos ? std::vector<int>{8} : std::vector<int>{});
    ASSERT_EQ(block(kSquare + input + "\nREMOVE CURVE 1 VERTEX 9").number, -1) << shown();
    EXPECT_EQ(vmesh_get_patch_by_id(8), nullptr);
  }
  // The id is free again.
  ASSERT_EQ(block(kSquare + "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 -1\nPATCH 7 " + kOutline).number, -1) << shown();
  EXPECT_NE(vmesh_get_patch_by_id(7), nullptr);
}

TEST_F(VmeshPatchInputTest, SyntaxAndCheckErrorsGiveTheirNumberAndLine) {
  struct Case {
    std::string input;  // after the square
    int message;
    int line;  // after the square's; -1 for the plane and topology errors, which name none
  };
  const std::string P = "PATCH 7 " + kOutline;
  const Case cases[] = {
      {"PATCH", 3041, 0},
      {"PATCH 0 " + kOutline, 3135, 0},
      {P + "\n" + P, 3209, 1},
      {"PATCH 7", 3989, 0},
      {"PATCH 7 FOO", 3033, 0},
      {"PATCH 7 12", 3033, 0},
      {P + " YES", 3033, 0},
      {P + " SIZE DEF 2", 3033, 0},
      {P + " PROPERTY 1 PROPERTY 2", 3034, 0},
      {"PATCH 7 NORMAL 0 0 1 COINCIDE SURFACE 1 COINCIDE SURFACE 2", 3220, 0},
      {P + "\nPATCH 8 " + kOutline + " COINCIDE PATCH 7 COINCIDE PATCH 7", 3034, 1},
      {"PATCH 7 NORMAL 0 0 1 BOUNDARY SIZE 2", 3294, 0},
      {"PATCH 7 NORMAL 0 0 1 FIXED SIZE 2", 3295, 0},
      {"PATCH 7 NORMAL 0 0 1 ATTRACT 1 SIZE 2", 3297, 0},
      {"PATCH 7 NORMAL 0 0 1 COINCIDE SIZE 2", 3296, 0},
      {"PATCH 7 NORMAL 0 0 1 BOUNDARY", 3299, 0},
      {P + " FIXED", 3300, 0},
      {P + " COINCIDE", 3301, 0},
      {P + " ATTRACT 1", 3302, 0},
      {"PATCH 7 NORMAL 0 0 1", 3303, 0},
      {P + " CURVE 5", 3286, 0},
      {P + " VERTEX 5", 3288, 0},
      {P + " SURFACE 1", 3289, 0},
      {P + " PATCH 1", 3290, 0},
      {P + " SHELL 1", 3291, 0},
      {P + " ALL", 3287, 0},
      {P + " DIR 1 0 0", 3293, 0},
      {P + " WEAK", 3896, 0},
      {P + " SIMPLE", 3969, 0},
      {P + " OCTREE YES", 3970, 0},
      {P + " SMOOTH YES", 4172, 0},
      {"PATCH 7 NORMAL 0 0 BOUNDARY CURVE 1 2 3 4", 3036, 0},
      {"PATCH 7 NORMAL 0 0 0 BOUNDARY CURVE 1 2 3 4", 3158, 0},
      {"PATCH 7 NORMAL 0 0", 3095, 0},
      {P + " ORIGIN 0 0", 3883, 0},
      {P + " REF 0", 3955, 0},
      {P + " FACTOR", 3106, 0},
      {P + " FACTOR -1", 3143, 0},
      {P + " PROPERTY -1", 3145, 0},
      {P + " EPSILON -1", 3926, 0},
      {P + " SIZE", 3103, 0},
      {P + " SIZE -1", 3141, 0},
      {P + " SIZE 1 *", 3105, 0},
      {P + " SIZE 1 * -1", 3142, 0},
      {P + " SIZE HOLE", 3033, 0},
      {P + " ATTRACT", 3119, 0},
      {P + " ATTRACT 11 ALL", 3155, 0},
      {P + " ATTRACT -1 ALL", 3155, 0},
      {P + " ATTRACT 1 VERTEX", 3085, 0},
      {P + " ATTRACT 1 CURVE", 3086, 0},
      {P + " ELEMGROUP 1", 3123, 0},
      {P + " NODEPROP", 3114, 0},
      {P + " ELEMPROP", 3115, 0},
      {P + " LCS 1", 3088, 0},
      {P + " LCS 1 99", 3219, 0},
      {P + " LCS 1 1", 3575, 0},
      {P + " DUPLICATE", 3053, 0},
      {P + " DUPLICATE 0", 3221, 0},
      {P + " MIRROR", 3057, 0},
      {P + " MIRROR 5", 3221, 0},
      {P + " MIRROR 0 OCTREE", 4164, 0},
      {P + " MIRROR 0 SMOOTH MAYBE", 3033, 0},
      {P + " MIRROR 0 WEAK SIMPLE", 3971, 0},
      {P + " BASSOC", 3112, 0},
      {P + " MAP", 3116, 0},
      {P + " DIAGONAL", 3884, 0},
      {P + " DIAGONAL POINT 1 2", 3092, 0},
      {P + " DIAGONAL UP", 3033, 0},
      {P + " ISO", 3117, 0},
      {P + " ISO TRIA", 3117, 0},
      {P + " ISO YES DIR 1 0", 3098, 0},
      {P + " ISO YES DIR 0 0 0", 3585, 0},
      {P + " SIZE 1 ISO YES DIR 0 0 1", 3962, 0},
      {P + " OUTPUT", 3108, 0},
      {P + " OUTPUT NODE", 3108, 0},
      {P + " SLAVE MASTER", 4173, 0},
      {P + " SUBPATCH", 3069, 0},
      {P + " SUBPATCH 5", 3224, 0},
      {"PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE", 3044, 0},
      {"PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 99", 3219, 0},
      {"PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4 BOUNDARY CURVE 3", 3401, 0},
      {"PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE -3 BOUNDARY CURVE -3", 3402, 0},
      {P + " FIXED CURVE 3", 3405, 0},
      {"PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE -1 FIXED CURVE 1", 3406, 0},
      {P + " FIXED CURVE", 3065, 0},
      {P + " FIXED VERTEX", 3064, 0},
      {P + " FIXED VERTEX 99", 3218, 0},
      {P + " COINCIDE SURFACE", 3061, 0},
      {P + " COINCIDE PATCH", 3062, 0},
      {P + " COINCIDE SHELL", 3063, 0},
      {P + " COINCIDE SHELL 3", 3222, 0},
      {"PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 10", 3370, 0},
      {"PATCH 7 REF 0 0 0 BOUNDARY CURVE 1 2 3 4", 3959,-1},
      {"PATCH 7 NORMAL 0 0 1 ORIGIN 0 0 0 REF 0 0 0 BOUNDARY CURVE 1 2 3 4", 3959,-1},
      {P + " REF 0 0 -1", 3960,-1},
      {"PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3", 3439,-1},
      {"PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 -2 3 4", 3440,-1},
      {"PATCH 8 NORMAL 1 0 0 BOUNDARY CURVE 5 6 7 8\nPATCH 9 " + kOutline + " SUBPATCH 8", 3889, 1},
      {"PATCH 8 VIRTUAL NORMAL 0 0 1 BOUNDARY CURVE 5 6 7 8\nPATCH 9 " + kOutline + " SUBPATCH 8", 3456, 1},
      {"PATCH 8 VIRTUAL " + kOutline + "\nPATCH 9 " + kOutline + " COINCIDE PATCH 8", 3544, 1},
      {"PATCH 8 VIRTUAL " + kOutline + " COINCIDE PATCH 8", 3221, 0},
      {"PATCH 7 NORMAL 0 0 1 BOUNDARY\nCURVE 1 2 3 4", 3299, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const zk_test::Raised r = block(kSquare + c.input);
    EXPECT_EQ(r.number, c.message) << r.text;
    if (c.line >= 0) EXPECT_TRUE(says("line: " + std::to_string(kAfter + c.line) + ",")) << shown();
    EXPECT_TRUE(says("Program terminated")) << shown();
  }
  EXPECT_EQ(block(kSquare + P + " EPSILON").number, 302);
  EXPECT_TRUE(says("Epsilon specification missing")) << shown();
}

TEST_F(VmeshPatchInputTest, CurveAndVertexLocalizedInARegionCannotBeFixed) {
  const std::string model = kSquare + "SURFACE 1 CURVE 1 4 3 2\nREGION 1 VIRTUAL BOUNDARY SURFACE 1 FIXED VERTEX 9 "
                                      "FIXED CURVE 9\n";
  EXPECT_EQ(block(model + "PATCH 7 " + kOutline + " FIXED VERTEX 9").number, 3446) << shown();
  EXPECT_TRUE(says("Vertex 9 fixed to patch 7 already localized in region 1")) << shown();
  EXPECT_EQ(block(model + "PATCH 7 " + kOutline + " FIXED CURVE 9").number, 3453) << shown();
  EXPECT_TRUE(says("Curve 9 fixed to patch 7 already localized in region 1")) << shown();
}

// A 10 x 4 rectangle (curves 1-4) and the same one moved by 20 along x (curves 11-14), an
// L-shaped outline (curves 21-26).
const std::string kRectangles =
    "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 10 0 0\nVERTEX 3 XYZ 10 4 0\nVERTEX 4 XYZ 0 4 0\n"
    "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 3 4\nCURVE 4 VERTEX 4 1\n"
    "VERTEX 11 XYZ 20 0 0\nVERTEX 12 XYZ 30 0 0\nVERTEX 13 XYZ 30 4 0\nVERTEX 14 XYZ 20 4 0\n"
    "CURVE 11 VERTEX 11 12\nCURVE 12 VERTEX 12 13\nCURVE 13 VERTEX 13 14\nCURVE 14 VERTEX 14 11\n"
    "VERTEX 21 XYZ 0 10 0\nVERTEX 22 XYZ 2 10 0\nVERTEX 23 XYZ 2 11 0\nVERTEX 24 XYZ 1 11 0\n"
    "VERTEX 25 XYZ 1 12 0\nVERTEX 26 XYZ 0 12 0\nCURVE 21 VERTEX 21 22\nCURVE 22 VERTEX 22 23\n"
    "CURVE 23 VERTEX 23 24\nCURVE 24 VERTEX 24 25\nCURVE 25 VERTEX 25 26\nCURVE 26 VERTEX 26 21\n";

TEST_F(VmeshPatchInputTest, OrientationPlanarityAndConvexityChecks) {
  // The outline against its normal ends the run.
  const zk_test::Raised r = block(kSquare + "PATCH 8 NORMAL 0 0 -1 BOUNDARY CURVE 1 2 3 4");
  EXPECT_EQ(r.number, 3441);
  EXPECT_NE(r.text.find("Invalid topology of patch 8 detected. Check normal orientation"), std::string::npos)
      << r.text;
  // The outline with its hole encloses a positive area along the normal; a virtual patch
  // is not checked.
  ASSERT_EQ(block(kSquare + "PATCH 7 " + kOutline + " BOUNDARY CURVE -5 -6 -7 -8\n"
                            "PATCH 9 VIRTUAL NORMAL 0 0 -1 BOUNDARY CURVE 1 2 3 4")
                .number,
            -1)
      << shown();
  EXPECT_EQ(vmesh_raised([] { vmesh_check_patch_geometry(vmesh_get_patch_by_id(7)); }).number, -1);
  EXPECT_EQ(vmesh_raised([] { vmesh_check_patch_geometry(vmesh_get_patch_by_id(9)); }).number, -1);
  // In the plane: planar and on it.
  vmesh_patch_rec* p = vmesh_get_patch_by_id(7);
  EXPECT_EQ(vmesh_check_patch_planarity(p), 1);
  EXPECT_EQ(p->off_plane, 0);
  // A convex outline and an L-shaped one.
  ASSERT_EQ(block(kRectangles + "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4\n"
                                "PATCH 8 NORMAL 0 0 1 BOUNDARY CURVE 21 22 23 24 25 26")
                .number,
            -1)
      << shown();
  EXPECT_EQ(vmesh_check_patch_vertex_convexity(vmesh_get_patch_by_id(7)), 1);
  EXPECT_EQ(vmesh_check_patch_vertex_convexity(vmesh_get_patch_by_id(8)), 0);
}

// A closed polygon in z = 0: vertices first + 1 ... first + n and the curves of the same
// ids from each vertex to the next, the last back to the first.
std::string polygon(const std::vector<std::pair<double, double>>& points, int first) {
  std::string text;
  const int n = static_cast<int>(points.size());
  for (int i = 0; i < n; ++i)
    text += "VERTEX " + std::to_string(first + i + 1) + " XYZ " + std::to_string(points[i].first) + " " +
            std::to_string(points[i].second) + " 0\n";
  for (int i = 0; i < n; ++i)
    text += "CURVE " + std::to_string(first + i + 1) + " VERTEX " + std::to_string(first + i + 1) + " " +
            std::to_string(first + (i + 1) % n + 1) + "\n";
  return text;
}

// The curves first + 1 ... first + n, with the sign given.
std::string curves(int first, int n, const char* sign = "") {
  std::string text;
  for (int i = 1; i <= n; ++i) text += " " + std::string(sign) + std::to_string(first + i);
  return text;
}

// An outline that crosses or touches itself anywhere but where two of its curves share a
// vertex leaves no region to mesh: before any meshing the run ends with 3440 naming the
// patch and the first two of its curves (in outline order) that meet there. Outlines that
// only come near themselves, and curved curves sharing both their vertices, are meshed.
TEST_F(VmeshPatchInputTest, AnOutlineThatCrossesOrTouchesItselfIsRefused) {
  const std::vector<std::pair<double, double>> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::string unit_square = polygon(square, 0) + "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4";
  struct Case {
    const char* what;
    std::string input;
    const char* curves;  // "c1 and c2" of 3440, or null: the patch is meshed
  };
  const Case cases[] = {
      {"bow tie", polygon({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 0) + "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE" + curves(0, 4),
       "2 and 4"},
      {"hexagon whose second side cuts its sixth",
       polygon({{0.35, 0.68}, {0.74, 0.41}, {0, 0.78}, {-1.09, 0.43}, {0.07, -0.59}, {0.58, -0.08}}, 0) +
           "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE" + curves(0, 6),
       "2 and 6"},
      {"hole across the outline",
       polygon(square, 0) + polygon({{0.5, 0.25}, {1.5, 0.25}, {1.5, 0.75}, {0.5, 0.75}}, 100) +
           "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE" + curves(0, 4) + curves(100, 4, "-"),
       "2 and 101"},
      {"curved side bulging across the opposite one",
       "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
       "CURVE 1 VERTEX 1 2 DEGREE 2\nPOLYGON 1 XYZ 0.5 2.5 0\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 3 4\n"
       "CURVE 4 VERTEX 4 1\nPATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4",
       "1 and 3"},
      {"vertex on a side", polygon({{0, 0}, {2, 0}, {2, 1}, {1, 0}, {0, 1}}, 0) +
                               "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE" + curves(0, 5),
       "1 and 3"},
      {"hole touching the outline", polygon(square, 0) + polygon({{0.5, 0}, {0.7, 0.2}, {0.5, 0.4}, {0.3, 0.2}}, 100) +
                                        "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE" + curves(0, 4) + curves(100, 4, "-"),
       "1 and 101"},
      {"side turning back along the one before", polygon({{0, 0}, {1, 0}, {1, 1}, {1, 0.5}, {0, 1}}, 0) +
                                                     "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE" + curves(0, 5),
       "2 and 3"},
      {"two straight curves on each other",
       "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nCURVE 1 VERTEX 1 2\nCURVE 11 VERTEX 2 1\n"
       "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 11",
       "1 and 11"},
      {"square", unit_square, nullptr},
      {"square with a hole",
       polygon(square, 0) + polygon({{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}}, 100) +
           "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE" + curves(0, 4) + curves(100, 4, "-"),
       nullptr},
      {"L with its inner corner", polygon({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 0) +
                                      "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE" + curves(0, 6),
       nullptr},
      {"notch reaching near the opposite side",
       polygon({{0, 0}, {1, 0}, {1, 1}, {0.6, 1}, {0.5, 0.1}, {0.4, 1}, {0, 1}}, 0) +
           "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE" + curves(0, 7),
       nullptr},
      {"lens of two arcs between the same vertices",
       "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nCURVE 1 VERTEX 1 2 DEGREE 2\nPOLYGON 1 XYZ 0.5 -0.5 0\n"
       "CURVE 2 VERTEX 2 1 DEGREE 2\nPOLYGON 1 XYZ 0.5 0.5 0\nPATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 2",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(c.input, "-d 0.1");
    if (c.curves == nullptr) {
      EXPECT_EQ(r.number, -1) << shown();
      continue;
    }
    EXPECT_EQ(r.number, 3440) << shown();
    EXPECT_TRUE(says(std::string("Invalid topology of patch 7 detected. Check orientation of curves ") + c.curves))
        << shown();
    EXPECT_FALSE(says("Curves discretized")) << shown();
  }
}

TEST_F(VmeshPatchInputTest, PlanarityAgainstTheTolerances) {
  // Vertex 3 lies 4e-5 above the others: the mid-plane leaves every vertex 2e-5 off it.
  const std::string square = "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0.00004\nVERTEX 4 XYZ 0 1 0\n"
                             "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 3 4\nCURVE 4 VERTEX 4 1\n";
  struct Case {
    const char* clauses;
    const char* options;
    int message, planar, off_plane;
  };
  const Case cases[] = {
      {"", "", 3890, 0, 1},
      {" EPSILON 1e-4", "", -1, 0, 1},
      {"", "-e 1e-4", -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.clauses) + c.options);
    // The run checks the plane itself: too far off it ends there.
    const zk_test::Raised run = block(square + "PATCH 7 " + kOutline + c.clauses, c.options);
    ASSERT_EQ(run.number, c.message) << shown();
    if (c.message == 3890) {
      EXPECT_NE(run.text.find("is not close enough to plane of patch 7"), std::string::npos) << run.text;
      continue;
    }
    vmesh_patch_rec* p = vmesh_get_patch_by_id(7);
    EXPECT_EQ(p->planar, c.planar);
    EXPECT_EQ(p->off_plane, c.off_plane);
    // Asked again, the check works it out afresh from the vertices.
    p->planar = 0;
    int planar = -1;
    const zk_test::Raised r = vmesh_raised([&] { planar = vmesh_check_patch_planarity(p); });
    EXPECT_EQ(r.number, -1) << r.text;
    EXPECT_EQ(planar, c.planar);
    EXPECT_EQ(p->off_plane, c.off_plane);
  }
  // Without smoothing (option -S, in force during a run) a non-planar patch cannot be
  // meshed; with it an iso request is dropped.
  ASSERT_EQ(block(square + "PATCH 7 " + kOutline + " EPSILON 1e-4 SIZE 1 ISO YES").number, -1) << shown();
  vmesh_patch_rec* p = vmesh_get_patch_by_id(7);
  EXPECT_EQ(vmesh_check_patch_planarity(p), 0);
  EXPECT_EQ(p->iso, 0);
  EXPECT_TRUE(says("Iso request for non-planar patch (7) ignored")) << shown();
  p->planar = 0;
  vmesh_settings.o.smoothing = 0;
  EXPECT_EQ(vmesh_raised([&] { vmesh_check_patch_planarity(p); }).number, 3885);
  vmesh_settings.o.smoothing = 1;
}

TEST_F(VmeshPatchInputTest, BackgroundSurfaceSpansThePatch) {
  struct Case {
    const char* clauses;  // of PATCH 7 on the 10 x 4 rectangle
    double x0, y0, x1, y1;  // the corners of the rectangle it is meshed on
  };
  const Case cases[] = {
      {"", -0.05, -0.02, 10.05, 4.02},
      {" SIZE 0.5 ISO QUAD YES DIR 1 0 0", -0.5, -0.5, 10.5, 4.5},
      {" SIZE 1 ISO TRIA YES DIR 1 0 0", -0.5, -0.5 * (7 * 0.866025403 - 4), 10.5, 4 + 0.5 * (7 * 0.866025403 - 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clauses);
    ASSERT_EQ(block(kRectangles + "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4" + c.clauses +
                    "\nPATCH 8 NORMAL 0 0 1 BOUNDARY CURVE 11 12 13 14 MIRROR 7")
                  .number,
              -1)
        << shown();
    // The run's octree step framed the patches before their curves were known to be
    // straight; the frames are built again after the checks.
    for (int id : {7, 8}) vmesh_destroy_patch_mesh(vmesh_get_patch_by_id(id));
    for (int id : {1, 2, 3, 4, 11, 12, 13, 14}) vmesh_check_curve_straightness(vmesh_get_curve_by_id(id));
    vmesh_patch_rec* p = vmesh_get_patch_by_id(7);
    vmesh_surface_rec* s = vmesh_create_patch_bg_surface(p);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(vmesh_create_patch_bg_surface(p), s);  // built once
    EXPECT_EQ(s->is_virtual, 1);
    EXPECT_EQ(s->degree_u, 1);
    EXPECT_EQ(s->ctrl_count_v, 2);
    EXPECT_DOUBLE_EQ(s->plane_normal[2], 1.0);
    EXPECT_NEAR(s->ctrl_net[0]->x, c.x0, 1e-9);
    EXPECT_NEAR(s->ctrl_net[0]->y, c.y0, 1e-9);
    EXPECT_NEAR(s->ctrl_net[3]->x, c.x1, 1e-9);
    EXPECT_NEAR(s->ctrl_net[3]->y, c.y1, 1e-9);
    EXPECT_NEAR(s->ctrl_net[1]->x, c.x1, 1e-9);
    EXPECT_NEAR(s->ctrl_net[2]->y, c.y1, 1e-9);
    // Parameters run along the rectangle's sides.
    const double centre[3] = {0.5 * (c.x0 + c.x1), 0.5 * (c.y0 + c.y1), 0.0};
    double uv[2];
    vmesh_get_patch_point_uv(p, centre, uv);
    EXPECT_NEAR(uv[0], 0.5, 1e-12);
    EXPECT_NEAR(uv[1], 0.5, 1e-12);
    // The mirroring patch copies the frame at its own corresponding vertices.
    vmesh_patch_rec* m = vmesh_get_patch_by_id(8);
    vmesh_surface_rec* ms = vmesh_create_patch_bg_surface(m);
    ASSERT_NE(ms, nullptr);
    EXPECT_EQ(m->lcs_vertex1, vmesh_get_vertex_by_id(11));
    EXPECT_EQ(m->lcs_vertex2, vmesh_get_vertex_by_id(12));
    EXPECT_NEAR(ms->ctrl_net[0]->x, c.x0 + 20, 1e-9);
    EXPECT_NEAR(ms->ctrl_net[3]->y, c.y1, 1e-9);
    // The octree sees the frame and the four boundary curves.
    vmesh_octree_patch_rec record;
    std::vector<vmesh_curve_rec*> curves;
    vmesh_get_patch_octree_record(p, &record, &curves);
    EXPECT_NEAR(record.origin[0], c.x0, 1e-9);
    EXPECT_NEAR(record.A[0], c.x1 - c.x0, 1e-9);
    EXPECT_NEAR(record.B[1], c.y1 - c.y0, 1e-9);
    EXPECT_EQ(record.curve_count, 4);
    EXPECT_EQ(record.curves[0], vmesh_get_curve_by_id(1));
    // Releasing the mesh drops it; the next request builds it again.
    vmesh_destroy_patch_mesh(p);
    EXPECT_EQ(p->bg_surface, nullptr);
  }
  // The run finds the curves straight: the longest one gives the axis.
  ASSERT_EQ(block(kRectangles + "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4").number, -1) << shown();
  vmesh_patch_rec* p = vmesh_get_patch_by_id(7);
  ASSERT_NE(vmesh_create_patch_bg_surface(p), nullptr);
  EXPECT_EQ(p->lcs_vertex1, vmesh_get_vertex_by_id(1));
  EXPECT_EQ(p->lcs_vertex2, vmesh_get_vertex_by_id(2));
  // Curves that are not known to be straight: the farthest vertices give the axis.
  for (int id : {1, 2, 3, 4}) vmesh_get_curve_by_id(id)->straight = 0;
  vmesh_destroy_patch_mesh(p);
  ASSERT_NE(vmesh_create_patch_bg_surface(p), nullptr);
  EXPECT_EQ(p->lcs_vertex1, vmesh_get_vertex_by_id(3));
  EXPECT_EQ(p->lcs_vertex2, vmesh_get_vertex_by_id(1));
}

TEST_F(VmeshPatchInputTest, PatchesReadFromStatementsSurviveTheArchive) {
  ASSERT_EQ(block(kSquare + "PATCH 8 HOLE NORMAL 0 0 1 BOUNDARY CURVE 5 6 7 8\n"
                            "PATCH 9 " + kOutline + " SUBPATCH 8 FIXED VERTEX 9 SIZE 2 PROPERTY 4 QUAD MAP YES "
                            "ATTRACT 1 VERTEX 10 NODEPROP 'outer'\n"
                            "PATCH 10 NORMAL 0 0 1 BOUNDARY CURVE 5 6 7 8 MIRROR 8 DUPLICATE 8 VIRTUAL")
                .number,
            -1)
      << shown();
  const zk_test::Bytes written = zk_test::store_bytes([](CArchive& ar) { zelto_write_model_to_archive(ar); });
  zk_test::load_bytes(written, [](CArchive& ar) { zelto_read_model_from_archive(ar); });
  const vmesh_patch_rec* p = vmesh_get_patch_by_id(9);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ids(p->curves_pos), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(ids(p->curves_neg), (std::vector<int>{5, 6, 7, 8}));
  EXPECT_EQ(ids(p->fixed_vertices), (std::vector<int>{9}));
  EXPECT_EQ(static_cast<int>(ids(p->vertices).size()), 8);
  EXPECT_FLOAT_EQ(p->size, 2.0f);
  EXPECT_EQ(p->property, 4);
  EXPECT_TRUE(says("Patch 9 is not quad mappable")) << shown();
  EXPECT_EQ(p->mapped, 0) << "a patch with a hole cannot be mapped: the run drops the request";
  EXPECT_STREQ(p->node_property, "outer");
  ASSERT_EQ(vmesh_count_list_items(p->attraction_list), 1);
  EXPECT_EQ(vmesh_get_patch_by_id(8)->parent, p);
  EXPECT_EQ(vmesh_get_patch_by_id(8)->hole, 1);
  EXPECT_EQ(vmesh_get_patch_by_id(10)->is_virtual, 1);
  EXPECT_DOUBLE_EQ(p->normal[2], 1.0);
  EXPECT_DOUBLE_EQ(p->extent[3], 1.0);
  // Stored again, the model gives the same bytes.
  EXPECT_EQ(zk_test::store_bytes([](CArchive& ar) { zelto_write_model_to_archive(ar); }), written);
}

// The meshed unit square, and the same square around the hole 5-8: the mesh area is the
// area of the faces the patch lists.
TEST_F(VmeshPatchInputTest, MeshAreaIsTheAreaOfTheListedFaces) {
  int faces = 0;
  double area = 0.0;
  zk_test::VmeshRunEndProbe probe([&] {
    const vmesh_patch_rec* p = vmesh_get_patch_by_id(1);
    faces = p->face_count;
    area = vmesh_get_patch_mesh_area(p);
  });
  ASSERT_EQ(block(kSquare + "PATCH 1 " + kOutline).number, -1) << shown();
  ASSERT_GT(faces, 0);
  EXPECT_NEAR(area, 1.0, 1e-12);
  ASSERT_EQ(block(kSquare + "PATCH 1 " + kOutline + " BOUNDARY CURVE -5 -6 -7 -8").number, -1) << shown();
  EXPECT_NEAR(area, 0.75, 1e-12);
  EXPECT_EQ(probe.runs(), 2);
}

}  // namespace
