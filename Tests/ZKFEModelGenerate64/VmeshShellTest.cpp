// Shells through the SHELL statement of VMESH_GENERATE on a unit square surface: the
// records the statement forms create, the boundary, subshells and fixed entities they
// link, their numbered errors with the input line, the checks against the background
// surface, removal, and the binary record against bytes laid out field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "VmeshBlockFixture.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshRaised.h"
#include "VmeshStreamBytes.h"
#include "VmeshRunEndProbe.h"

namespace {

using zk_test::Bytes;
using zk_test::StreamReader;
using zk_test::vmesh_raised;
using zk_test::written;

class VmeshShellTest : public zk_test::VmeshBlockTest {
 protected:
  static std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
};

// The unit square surface 1 in z = 0 (u along x, v along y, normal +z) with corners 1-4
// and sides 1-4; the inner square of vertices 5-8 and curves 5-8 (5 -> 6 -> 7 <- 8 <- 5),
// vertex 9 at its centre with curve 9 to vertex 10, vertex 11 outside it, vertex 12 two
// tolerances above the surface, vertex 13 half a tolerance above it, curve 10 leaving the
// surface. 27 lines: the first statement after it is on line 29.
const std::string kSquare =
    "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
    "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
    "SURFACE 1 CURVE 1 4 3 2\n"
    "VERTEX 5 XYZ 0.25 0.25 0\nVERTEX 6 XYZ 0.75 0.25 0\nVERTEX 7 XYZ 0.75 0.75 0\nVERTEX 8 XYZ 0.25 0.75 0\n"
    "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7\nCURVE 7 VERTEX 8 7\nCURVE 8 VERTEX 5 8\n"
    "VERTEX 9 XYZ 0.5 0.5 0\nVERTEX 10 XYZ 0.4 0.5 0\nCURVE 9 VERTEX 9 10\n"
    "VERTEX 11 XYZ 0.9 0.9 0\nVERTEX 12 XYZ 0.6 0.4 2e-5\nVERTEX 13 XYZ 0.4 0.6 5e-6\n"
    "VERTEX 14 XYZ 0.5 0.5 1\nCURVE 10 VERTEX 5 14\n"
    "CURVE 11 VERTEX 9 11\n"
    "VERTEX 15 XYZ 0.6 0.6 0\n";
constexpr int kFirstLine = 29;
const std::string kInner = "BGSURFACE 1 BOUNDARY CURVE 5 6 -7 -8";

TEST_F(VmeshShellTest, ShellStatementFormsBuildTheirRecords) {
  struct Case {
    const char* what;
    std::string clauses;  // of SHELL 1
    const char* options;
    float size, factor, attraction;
    int property, is_virtual, hole, hidden, quad, mapped, equidistant, diagonal, nodes, elems, weak;
  };
  const Case cases[] = {
      {"boundary only: no size drops the factor", kInner, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {"size times multiplier times factor", kInner + " SIZE 2 * 3 FACTOR 0.5", "", 3, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0,
       0, 0, 1, 0},
      {"default size", kInner + " SIZE DEF", "-d 0.5", 0.5f, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {"size scaled by option -v", kInner + " SIZE 2", "-v 0.5", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {"attraction of all stored plus one (a hole keeps it)", kInner + " ATTRACT 10 ALL HOLE", "", 0, 0, 11, 0, 0, 1,
       0, 0, 0, 0, 0, 0, 1, 0},
      {"property", kInner + " PROPERTY 3", "", 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {"virtual undoes mesh requests", kInner + " VIRTUAL PROPERTY 3 HOLE QUAD MAP YES EQUIDISTANT OUTPUT YES", "", 0,
       0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0},
      {"hole drops its property", kInner + " HOLE PROPERTY 3", "", 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0},
      {"hidden drops its property", kInner + " HIDDEN PROPERTY 3", "", 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0},
      {"hidden under -S has no effect", kInner + " HIDDEN", "-S", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {"mapped quads with a diagonal", kInner + " QUAD MAP YES DIAGONAL POSITIVE LCS 5 6", "", 0, 0, 0, 0, 0, 0, 0,
       1, 1, 0, 1, 0, 1, 0},
      {"diagonal without mapping dropped", kInner + " DIAGONAL NEGATIVE", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {"structured requests off under -H", kInner + " QUAD MAP YES EQUIDISTANT", "-H", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
       0, 0, 1, 0},
      {"equidistant (kept on a mapped shell)", kInner + " QUAD MAP YES EQUIDISTANT", "", 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0,
       0, 1, 0},
      {"nodes only", kInner + " OUTPUT NODE YES", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
      {"elements off", kInner + " OUTPUT ELEM NO", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
      {"no output", kInner + " OUTPUT NO", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"output of nodes keeps it unhidden", kInner + " HIDDEN OUTPUT YES", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1,
       0},
      {"mirror 0 with weak: no source", kInner + " MIRROR 0 WEAK", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
      {"two boundary lists", "BGSURFACE 1 BOUNDARY CURVE 5 6 BOUNDARY CURVE -7 -8", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
       0, 0, 1, 0},
      {"continued line", kInner + " \\\n PROPERTY 3", "", 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
  };
  // The octree goes with the run's teardown: its size is taken at the end of the run.
  double root_size = 0.0;
  zk_test::VmeshRunEndProbe probe([&] { root_size = vmesh_mesh.root_size; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(kSquare + "SHELL 1 " + c.clauses, c.options);
    ASSERT_EQ(r.number, -1) << r.text << shown();
    const vmesh_shell_rec* h = vmesh_get_shell_by_id(1);
    ASSERT_NE(h, nullptr);
    // The run's size settling gives a shell without a size twice the octree size.
    EXPECT_FLOAT_EQ(h->size, c.size != 0.0f ? c.size : static_cast<float>(2 * root_size));
    EXPECT_FLOAT_EQ(h->factor, c.factor);
    EXPECT_FLOAT_EQ(h->attraction, c.attraction);
    EXPECT_EQ(h->property, c.property);
    EXPECT_EQ(h->is_virtual, c.is_virtual);
    EXPECT_EQ(h->hole, c.hole);
    EXPECT_EQ(h->hidden, c.hidden);
    EXPECT_EQ(h->quad, c.quad);
    EXPECT_EQ(h->mapped, c.mapped);
    EXPECT_EQ(h->equidistant, c.equidistant);
    EXPECT_EQ(h->diagonal, c.diagonal);
    // Before meshing, an entity that outputs its elements outputs its nodes as well.
    const bool meshed = c.elems == 1 && c.is_virtual == 0 && c.hole == 0 && c.hidden == 0;
    EXPECT_EQ(h->output_nodes, meshed ? 1 : c.nodes);
    EXPECT_EQ(h->output_elems, c.elems);
    EXPECT_EQ(h->mirror_weak, c.weak);
    EXPECT_EQ(h->mirror_shell, nullptr);
    // The boundary in input order, its vertices, and the box on the surface.
    EXPECT_EQ(ids(h->curves_pos), (std::vector<int>{5, 6}));
    EXPECT_EQ(ids(h->curves_neg), (std::vector<int>{7, 8}));
    EXPECT_EQ(sorted(ids(h->vertices)), (std::vector<int>{5, 6, 7, 8}));
    ASSERT_NE(h->bg_surface, nullptr);
    EXPECT_EQ(h->bg_surface->surface, vmesh_get_surface_by_id(1));
    EXPECT_NEAR(h->bg_surface->u_min, 0.25, 1e-9);
    EXPECT_NEAR(h->bg_surface->v_min, 0.25, 1e-9);
    EXPECT_NEAR(h->bg_surface->u_max, 0.75, 1e-9);
    EXPECT_NEAR(h->bg_surface->v_max, 0.75, 1e-9);
    EXPECT_NEAR(h->extent[0], 0.25, 1e-12);
    EXPECT_NEAR(h->extent[4], 0.75, 1e-12);
    EXPECT_NEAR(h->extent[5], 0.0, 1e-12);
  }
  // The messages of the quiet changes above.
  const struct {
    std::string clauses;
    const char* text;
  } notes[] = {
      {" FACTOR 2", "Factor specification ignored at shell 1"},
      {" HOLE PROPERTY 3", "Keyword PROPERTY ignored for hole shell (1)"},
      {" HIDDEN PROPERTY 3", "Keyword PROPERTY ignored for hidden shell (1)"},
      {" HIDDEN OUTPUT YES", "Keyword HIDDEN ignored for output shell (1)"},
      {" DIAGONAL NEGATIVE", "Keyword DIAGONAL ignored for shell (1) not subjected to quad mapping"},
      {" QUAD MAP YES DIAGONAL POSITIVE", "DIAGONAL request may be ambiguous for shell (1) without LCS specification"},
  };
  for (const auto& n : notes) {
    ASSERT_EQ(block(kSquare + "SHELL 1 " + kInner + n.clauses).number, -1) << shown();
    EXPECT_NE(shown().find(n.text), std::string::npos) << shown();
  }
  // Strings, groups and attraction sets.
  ASSERT_EQ(block(kSquare + "SHELL 1 " + kInner +
                  " ELEMGROUP 4 5 NODEPROP 'left wall' ELEMPROP 'x' ATTRACT 2 CURVE 5 6 ATTRACT 1 VERTEX 9")
                .number,
            -1)
      << shown();
  const vmesh_shell_rec* h = vmesh_get_shell_by_id(1);
  EXPECT_EQ(h->tri_elem_group, 4);
  EXPECT_EQ(h->quad_elem_group, 5);
  EXPECT_STREQ(h->node_property, "left wall");
  EXPECT_STREQ(h->elem_property, "x");
  ASSERT_EQ(vmesh_count_list_items(h->attraction_list), 2);
  const auto* first = static_cast<const vmesh_attraction_rec*>(h->attraction_list->item);
  EXPECT_FLOAT_EQ(first->factor, 3.0f);
  EXPECT_EQ(first->kind, 1);
  EXPECT_EQ(ids(first->list), (std::vector<int>{5, 6}));
  EXPECT_EQ(static_cast<const vmesh_attraction_rec*>(h->attraction_list->next->item)->kind, 0);
  // After the block the attraction of all becomes a set of the vertices, then one of the
  // curves, in front of the given sets.
  ASSERT_EQ(block(kSquare + "SHELL 1 " + kInner + " ATTRACT 10 ALL FIXED VERTEX 9 ATTRACT 1 VERTEX 9").number, -1)
      << shown();
  h = vmesh_get_shell_by_id(1);
  EXPECT_EQ(h->attraction, 0.0f);
  ASSERT_EQ(vmesh_count_list_items(h->attraction_list), 3);
  const auto* all_vertices = static_cast<const vmesh_attraction_rec*>(h->attraction_list->item);
  const auto* all_curves = static_cast<const vmesh_attraction_rec*>(h->attraction_list->next->item);
  EXPECT_EQ(all_vertices->kind, 0);
  EXPECT_FLOAT_EQ(all_vertices->factor, 11.0f);
  EXPECT_EQ(sorted(ids(all_vertices->list)), (std::vector<int>{5, 6, 7, 8, 9}));
  EXPECT_EQ(all_curves->kind, 1);
  EXPECT_EQ(sorted(ids(all_curves->list)), (std::vector<int>{5, 6, 7, 8}));
  for (int v = 5; v <= 9; ++v) EXPECT_GT(vmesh_get_vertex_by_id(v)->id, 0);
}

// DEF and UNI are the option values as the option pass leaves them: -d and -u times -v,
// the curvature rate -c times -w.
TEST_F(VmeshShellTest, DefAndUniAreTheScaledOptionValues) {
  const struct {
    const char* clauses;
    const char* options;
    float size, rate;
  } cases[] = {
      {" SIZE DEF RATE DEF", "-d 2 -v 0.25 -c 0.5 -w 4", 0.5f, 2.0f},
      {" SIZE UNI * 0.5", "-u 0.4 -v 0.25", 0.05f, 0.0f},
      {" SIZE DEF", "-u 2 -v 0.2", 0.4f, 0.0f},
      {" RATE DEF * 2", "-c 0.5 -w 4", 0.0f, 4.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.clauses) + " with " + c.options);
    const zk_test::Raised r = block(kSquare + "SHELL 1 " + kInner + c.clauses, c.options);
    ASSERT_EQ(r.number, -1) << r.text << shown();
    const vmesh_shell_rec* h = vmesh_get_shell_by_id(1);
    if (c.size != 0.0f) EXPECT_FLOAT_EQ(h->size, c.size);
    if (c.rate != 0.0f) EXPECT_FLOAT_EQ(h->rate, c.rate);
  }
}

TEST_F(VmeshShellTest, BoundarySubshellsAndFixedEntitiesAreLinked) {
  // The whole surface: its own sides give the full box without any projection.
  ASSERT_EQ(block(kSquare + "SHELL 2 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4").number, -1) << shown();
  const vmesh_shell_rec* whole = vmesh_get_shell_by_id(2);
  EXPECT_EQ(whole->bg_surface->u_min, 0.0);
  EXPECT_EQ(whole->bg_surface->v_max, 1.0);
  EXPECT_EQ(vmesh_check_shell_vertex_convexity(vmesh_get_shell_by_id(2)), 1);

  // A subshell joins with opposite sides and names its parent; fixed entities inside.
  // Curve 9 lies in the hole, so the shell is only linked, not meshed.
  ASSERT_EQ(block(kSquare + "SHELL 1 " + kInner +
                  " HOLE\nSHELL 2 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4 SUBSHELL 1 FIXED VERTEX 11 FIXED CURVE 9"
                  " OUTPUT NO")
                .number,
            -1)
      << shown();
  vmesh_shell_rec* outer = vmesh_get_shell_by_id(2);
  vmesh_shell_rec* hole = vmesh_get_shell_by_id(1);
  EXPECT_EQ(sorted(ids(outer->curves_pos)), (std::vector<int>{1, 2, 7, 8}));
  EXPECT_EQ(sorted(ids(outer->curves_neg)), (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(ids(outer->vertices).size(), 8u);
  EXPECT_EQ(hole->parent, outer);
  EXPECT_EQ(ids(outer->fixed_curves), (std::vector<int>{9}));
  // The fixed curve brings its end vertices.
  EXPECT_EQ(sorted(ids(outer->fixed_vertices)), (std::vector<int>{9, 10, 11}));
  EXPECT_NE(vmesh_find_item_list(vmesh_get_vertex_by_id(10)->fixed_shells, outer), nullptr);
  EXPECT_NE(vmesh_find_item_list(vmesh_get_curve_by_id(9)->inner_shells, outer), nullptr);
  EXPECT_NE(vmesh_find_item_list(vmesh_get_curve_by_id(5)->bounded_shells, outer), nullptr);
  EXPECT_NE(vmesh_find_item_list(vmesh_get_surface_by_id(1)->fixed_shells, outer), nullptr);
  // The shell is built on its surface, curves and fixed entities; the marks are gone.
  EXPECT_EQ(ids(outer->depends_on[VMESH_REG_SURFACE]), (std::vector<int>{1}));
  EXPECT_EQ(ids(outer->depends_on[VMESH_REG_CURVE]).size(), 9u);
  EXPECT_EQ(sorted(ids(outer->depends_on[VMESH_REG_VERTEX])), (std::vector<int>{9, 10, 11}));
  for (int c = 1; c <= 9; ++c) {
    const vmesh_curve_rec* k = vmesh_get_curve_by_id(c);
    EXPECT_EQ(k->side_mark_a + k->side_mark_b, 0) << c;
  }
  for (int v = 1; v <= 15; ++v) EXPECT_GT(vmesh_get_vertex_by_id(v)->id, 0);

  // A curve on both sides, or named as fixed twice, is a fixed curve and no side curve.
  ASSERT_EQ(block(kSquare + "SHELL 1 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4 11 -11 FIXED CURVE 9 9").number, -1)
      << shown();
  EXPECT_EQ(ids(vmesh_get_shell_by_id(1)->fixed_curves), (std::vector<int>{11, 9}));
  EXPECT_EQ(sorted(ids(vmesh_get_shell_by_id(1)->curves_pos)), (std::vector<int>{1, 2}));
  // Fixed vertices on the boundary or on a fixed curve are not fixed again.
  ASSERT_EQ(block(kSquare + "SHELL 1 " + kInner + " FIXED VERTEX 5 9 15 9 FIXED CURVE 9").number, -1) << shown();
  EXPECT_EQ(sorted(ids(vmesh_get_shell_by_id(1)->fixed_vertices)), (std::vector<int>{9, 10, 15}));
  EXPECT_EQ(vmesh_get_vertex_by_id(5)->fixed_shells, nullptr);
  // Half a tolerance above the surface is close enough.
  EXPECT_EQ(block(kSquare + "SHELL 1 " + kInner + " FIXED VERTEX 13").number, -1) << shown();

  // Duplicates, mirror source and coincidences are symmetric.
  // (The run keeps duplications of mapped shells only, and shells that share a curve
  // cannot mirror each other.)
  const std::string shifted =
      "VERTEX 16 XYZ 0.15 0.15 0\nVERTEX 17 XYZ 0.65 0.15 0\nVERTEX 18 XYZ 0.65 0.65 0\nVERTEX 19 XYZ 0.15 0.65 0\n"
      "CURVE 16 VERTEX 16 17\nCURVE 17 VERTEX 17 18\nCURVE 18 VERTEX 19 18\nCURVE 19 VERTEX 16 19\n";
  ASSERT_EQ(block(kSquare + shifted + "SHELL 1 " + kInner + " QUAD MAP YES\nSHELL 2 " + kInner +
                  " QUAD MAP YES DUPLICATE 1\nSHELL 4 BGSURFACE 1 BOUNDARY CURVE 16 17 -18 -19 MIRROR 1 SMOOTH NO OCTREE YES\n"
                  "SHELL 3 " + kInner + " QUAD MAP YES DUPLICATE 2 COINCIDE SURFACE 1 COINCIDE SHELL 1")
                .number,
            -1)
      << shown();
  vmesh_shell_rec* s1 = vmesh_get_shell_by_id(1);
  vmesh_shell_rec* s2 = vmesh_get_shell_by_id(2);
  vmesh_shell_rec* s3 = vmesh_get_shell_by_id(3);
  EXPECT_EQ(sorted(ids(s3->duplicates)), (std::vector<int>{1, 2})) << shown();
  EXPECT_EQ(sorted(ids(s1->duplicates)), (std::vector<int>{2, 3}));
  vmesh_shell_rec* s4 = vmesh_get_shell_by_id(4);
  EXPECT_EQ(s4->mirror_shell, s1);
  EXPECT_EQ(s4->mirror, 1);
  EXPECT_EQ(s4->mirror_smooth, 0);
  EXPECT_EQ(s4->mirror_octree, 1);
  EXPECT_EQ(s4->mirror_octree_given, 1);
  EXPECT_EQ(ids(s3->coincide_surfaces), (std::vector<int>{1}));
  EXPECT_EQ(ids(s3->coincide_shells), (std::vector<int>{1}));
  EXPECT_EQ(ids(vmesh_get_surface_by_id(1)->coincide_shells), (std::vector<int>{3}));
  EXPECT_EQ(ids(s1->coincide_shells), (std::vector<int>{3}));
}

TEST_F(VmeshShellTest, SyntaxAndCheckErrorsGiveTheirNumberAndLine) {
  struct Case {
    std::string input;  // after the square
    int message;
    int line;
  };
  const int L = kFirstLine;
  const Case cases[] = {
      {"SHELL", 3042, L},
      {"SHELL 0 " + kInner, 3136, L},
      {"SHELL 1 " + kInner + "\nSHELL 1 " + kInner, 3210, L + 1},
      {"SHELL 1", 3315, L},
      {"SHELL 1 FOO", 3033, L},
      {"SHELL 1 " + kInner + " YES", 3033, L},
      {"SHELL 1 " + kInner + " PROPERTY 1 PROPERTY 2", 3034, L},
      {"SHELL 1 BGSURFACE 0", 3138, L},
      {"SHELL 1 BGSURFACE 7", 3227, L},
      {"SHELL 1 BGSURFACE", 3084, L},
      {"SHELL 1 BGSURFACE 1", 3320, L},
      {"SHELL 1 BGSURFACE 1 BOUNDARY", 3316, L},
      {"SHELL 1 BGSURFACE 1 BOUNDARY CURVE", 3044, L},
      {"SHELL 1 BGSURFACE 1 BOUNDARY CURVE 5 6 -7 -8 FIXED", 3317, L},
      {"SHELL 1 " + kInner + " COINCIDE", 3318, L},
      {"SHELL 1 " + kInner + " ATTRACT 1", 3319, L},
      {"SHELL 1 BGSURFACE 1 BOUNDARY SIZE 1 CURVE 5 6 -7 -8", 3311, L},
      {"SHELL 1 BGSURFACE 1 BOUNDARY VERTEX 1", 3306, L},
      {"SHELL 1 " + kInner + " FIXED SIZE 1", 3312, L},
      {"SHELL 1 " + kInner + " FIXED VERTEX 9 CURVE 9", 3304, L},
      {"SHELL 1 " + kInner + " COINCIDE PROPERTY 1", 3313, L},
      {"SHELL 1 " + kInner + " ATTRACT 1 PROPERTY 1", 3314, L},
      {"SHELL 1 " + kInner + " ATTRACT -1 ALL", 3155, L},
      {"SHELL 1 " + kInner + " ALL", 3305, L},
      {"SHELL 1 " + kInner + " SURFACE 1", 3307, L},
      {"SHELL 1 " + kInner + " PATCH 1", 3308, L},
      {"SHELL 1 " + kInner + " SHELL 1", 3309, L},
      {"SHELL 1 " + kInner + " COINCIDE SURFACE 1 COINCIDE SURFACE 1", 3034, L},
      {"SHELL 1 " + kInner + " COINCIDE SURFACE 9", 3220, L},
      {"SHELL 1 " + kInner + " COINCIDE SHELL 9", 3222, L},
      {"SHELL 1 " + kInner + " WEAK", 3897, L},
      {"SHELL 1 " + kInner + " SIMPLE", 3972, L},
      {"SHELL 1 " + kInner + " OCTREE YES", 3973, L},
      {"SHELL 1 " + kInner + " SMOOTH YES", 4174, L},
      {"SHELL 1 " + kInner + " MIRROR 0 OCTREE MAYBE", 3033, L},
      {"SHELL 1 " + kInner + " MIRROR 0 WEAK SIMPLE", 3974, L},
      {"SHELL 1 " + kInner + " MIRROR 4", 3222, L},
      {"SHELL 1 " + kInner + " DUPLICATE 0", 3222, L},
      {"SHELL 1 " + kInner + " SUBSHELL 4", 3225, L},
      {"SHELL 1 " + kInner + " SUBSHELL", 3070, L},
      {"SHELL 1 " + kInner + " SIZE -1", 3141, L},
      {"SHELL 1 " + kInner + " SIZE 1 * -2", 3142, L},
      {"SHELL 1 " + kInner + " SIZE", 3103, L},
      {"SHELL 1 " + kInner + " RATE UNI", 3033, L},
      {"SHELL 1 " + kInner + " RATE 1 * -1", 3878, L},
      {"SHELL 1 " + kInner + " FACTOR -1", 3143, L},
      {"SHELL 1 " + kInner + " PROPERTY -1", 3145, L},
      {"SHELL 1 " + kInner + " DIAGONAL POINT 1 2", 3092, L},
      {"SHELL 1 " + kInner + " LCS 5 5", 3575, L},
      {"SHELL 1 " + kInner + " LCS 5", 3088, L},
      {"SHELL 1 " + kInner + " ELEMGROUP 1", 3123, L},
      {"SHELL 1 " + kInner + " NODEPROP", 3114, L},
      {"SHELL 1 " + kInner + " MAP", 3116, L},
      {"SHELL 1 " + kInner + " OUTPUT ELEM", 3108, L},
      {"SHELL 1 " + kInner + " SLAVE MASTER", 4175, L},
      {"SHELL 1 BGSURFACE 1 BOUNDARY CURVE 5 5 6 -7 -8", 3403, L},
      {"SHELL 1 BGSURFACE 1 BOUNDARY CURVE 5 6 -7 -8 -8", 3404, L},
      {"SHELL 1 BGSURFACE 1 BOUNDARY CURVE 5 6 -7 -8 FIXED CURVE 5", 3407, L},
      {"SHELL 1 BGSURFACE 1 BOUNDARY CURVE 5 6 -7 -8 FIXED CURVE 7", 3408, L},
      {"SHELL 1 BGSURFACE 1 BOUNDARY CURVE 5 6 -7 -8 FIXED CURVE 99", 3219, L},
      {"SHELL 1 BGSURFACE 1 BOUNDARY CURVE 5 6 -7 -8 FIXED VERTEX 99", 3218, L},
      {"CURVE 20 VERTEX 1 3 VIRTUAL\nSHELL 1 BGSURFACE 1 BOUNDARY CURVE 1 2 -20", 3371, L + 1},
      {"SHELL 1 " + kInner + " VIRTUAL\nSHELL 2 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4 SUBSHELL 1", 3459, L + 1},
      // The fixed entities against the surface.
      {"SHELL 1 " + kInner + " FIXED VERTEX 12", 3551, L},
      {"SHELL 1 " + kInner + " FIXED VERTEX 11", 3514, L},
      {"SHELL 1 " + kInner + " FIXED CURVE 11", 3514, L},  // its end outside fails first
      {"CURVE 20 VERTEX 9 15 DEGREE 2\n POLYGON 1 XYZ 0.55 0.55 0.3\nSHELL 1 " + kInner + " FIXED CURVE 20", 3552,
       L + 2},
      {"CURVE 20 VERTEX 9 15 DEGREE 2\n POLYGON 1 XYZ 1.2 0.4 0\nSHELL 1 " + kInner + " FIXED CURVE 20", 3515, L + 2},
      {"SHELL 1 " + kInner + " VIRTUAL COINCIDE SURFACE 1", 3546, L},
      {"SHELL 1 " + kInner + " VIRTUAL\nSHELL 2 " + kInner + " COINCIDE SHELL 1", 3548, L + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const zk_test::Raised r = block(kSquare + c.input);
    EXPECT_EQ(r.number, c.message) << r.text;
    EXPECT_NE(shown().find("line: " + std::to_string(c.line) + ","), std::string::npos) << shown();
    EXPECT_NE(shown().find("Program terminated"), std::string::npos);
    EXPECT_EQ(vmesh_get_shell_by_id(1), nullptr) << "the error end frees the model";
  }
}

// The checks of the boundary against the surface end the run as manipulation errors,
// which name the shell and the entities at fault instead of the input line.
TEST_F(VmeshShellTest, BoundaryTopologyAndGeometryAreChecked) {
  const struct {
    std::string input;  // after the square
    int message;
    const char* text;
  } cases[] = {
      {"SHELL 1 BGSURFACE 1 BOUNDARY CURVE 5 6", 3442, "Invalid topology of shell 1 detected at vertex "},
      {"SHELL 1 BGSURFACE 1 BOUNDARY CURVE 5 6 7 -8", 3443,
       "Invalid topology of shell 1 detected. Check orientation of curves 7 and 6"},
      {"CURVE 20 VERTEX 14 5\nCURVE 21 VERTEX 6 14\nSHELL 1 BGSURFACE 1 BOUNDARY CURVE 20 5 21", 3553,
       "Vertex 14 of shell 1 is not close enough to or inside surface 1"},
      {"CURVE 20 VERTEX 6 14\nSHELL 1 BGSURFACE 1 BOUNDARY CURVE 5 20 -10", 3554,
       "Curve 20 of shell 1 is not close enough to or inside surface 1"},
      {"CURVE 20 VERTEX 9 15 DEGREE 2\n POLYGON 1 XYZ 0.55 0.55 0.3\nCURVE 21 VERTEX 9 15\n"
       "SHELL 1 BGSURFACE 1 BOUNDARY CURVE 20 -21", 3554, "Curve 20 of shell 1 is not close enough"},
      {"SHELL 1 BGSURFACE 1 BOUNDARY CURVE 5 6 -7 -8 VIRTUAL BOUNDARY CURVE 1", -1, ""},  // no topology check
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const zk_test::Raised r = block(kSquare + c.input);
    EXPECT_EQ(r.number, c.message) << r.text;
    EXPECT_NE(shown().find(c.text), std::string::npos) << shown();
  }
}

TEST_F(VmeshShellTest, OrientationDecidesTheConvexityOfTheCorners) {
  double areas[2] = {-1.0, -1.0};  // of the meshes, before the run's teardown frees them
  zk_test::VmeshRunEndProbe probe([&] {
    for (int k = 0; k < 2; ++k) areas[k] = vmesh_get_shell_mesh_area(vmesh_get_shell_by_id(k + 1));
  });
  // Counter-clockwise about the surface's normal +z, and clockwise (its inside would lie
  // off the square, so it is not meshed).
  ASSERT_EQ(
      block(kSquare + "SHELL 1 " + kInner + "\nSHELL 2 BGSURFACE 1 BOUNDARY CURVE 8 7 -6 -5 OUTPUT NO").number, -1)
      << shown();
  EXPECT_EQ(vmesh_check_shell_vertex_convexity(vmesh_get_shell_by_id(1)), 1);
  EXPECT_EQ(vmesh_check_shell_vertex_convexity(vmesh_get_shell_by_id(2)), 0);
  // A point's squared distance from the shell is its distance from the surface.
  double uv[2];
  const double P[3] = {0.3, 0.6, 0.5};
  EXPECT_NEAR(vmesh_get_shell_point_square_distance(vmesh_get_shell_by_id(1), P, uv), 0.25, 1e-10);
  EXPECT_NEAR(uv[0], 0.3, 1e-6);
  EXPECT_NEAR(uv[1], 0.6, 1e-6);
  // The meshed inner square covers its area.
  EXPECT_NEAR(areas[0], 0.25, 1e-12);
  EXPECT_EQ(areas[1], 0.0);
}

TEST_F(VmeshShellTest, ShellTakesThePlaneOfItsBackgroundSurface) {
  // The run finds the square surface planar; the shell on it follows.
  ASSERT_EQ(block(kSquare + "SHELL 1 " + kInner).number, -1) << shown();
  vmesh_shell_rec* sh = vmesh_get_shell_by_id(1);
  ASSERT_NE(sh->bg_surface, nullptr);
  EXPECT_EQ(sh->bg_surface->surface->planar, 1);
  EXPECT_EQ(sh->planar, 1);
  // A surface known not to be planar leaves its shell out of plane too.
  sh->bg_surface->surface->planar = 0;
  sh->bg_surface->surface->smoothness_exempt = 1;
  vmesh_prepare_boundaries();
  EXPECT_EQ(sh->planar, 0);
}

TEST_F(VmeshShellTest, MappingRequestsThatCannotHoldAreDropped) {
  struct Case {
    std::string input;  // after the square
    const char* warning;  // null: mapped
  };
  const Case cases[] = {
      {"SHELL 1 " + kInner + " QUAD MAP YES", nullptr},
      {"SHELL 1 " + kInner + " QUAD MAP YES FIXED VERTEX 9", nullptr},
      {"CURVE 20 VERTEX 6 8\nSHELL 1 BGSURFACE 1 BOUNDARY CURVE 5 20 -8 QUAD MAP YES", "Shell 1 is not quad mappable"},
      // Clockwise about the surface's normal: its inside lies off the square, so it is not meshed.
      {"SHELL 1 BGSURFACE 1 BOUNDARY CURVE 8 7 -6 -5 QUAD MAP YES OUTPUT NO",
       "Quad mapping request on shell 1 ignored due to the nonconvexity"},
      {"SHELL 1 " + kInner + " QUAD MAP YES FIXED CURVE 9",
       "Quad mapping request on shell 1 ignored due to the fixed curve 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ASSERT_EQ(block(kSquare + c.input).number, -1) << shown();
    const vmesh_shell_rec* h = vmesh_get_shell_by_id(1);
    EXPECT_EQ(h->mapped, c.warning == nullptr ? 1 : 0);
    if (c.warning != nullptr) {
      EXPECT_NE(shown().find(c.warning), std::string::npos) << shown();
      continue;
    }
    // Side A first, then its opposite, then the side at A's start and the one at its end.
    const std::vector<void*> slots(h->work_refs, h->work_refs + 4);
    const std::vector<void*> expected = {vmesh_get_curve_by_id(5), vmesh_get_curve_by_id(7),
                                         vmesh_get_curve_by_id(8), vmesh_get_curve_by_id(6)};
    EXPECT_EQ(slots, expected);
    EXPECT_EQ(vmesh_get_curve_by_id(5)->mapped_side_uses, 1);
  }
}

TEST_F(VmeshShellTest, DuplicationNeedsACongruentMappedPartner) {
  // Surface 2 is surface 1 moved by 2 along x, with the inner square 45-48 (or one moved
  // by 0.1 along x) and the triangle 45-46-48; the triangle 5-6-8 on surface 1.
  auto copy = [](double shift) {
    auto x = [](double v) { return std::to_string(v + 2.0); };
    auto xi = [&](double v) { return std::to_string(v + 2.0 + shift); };
    return "VERTEX 41 XYZ " + x(0) + " 0 0\nVERTEX 42 XYZ " + x(1) + " 0 0\nVERTEX 43 XYZ " + x(1) +
           " 1 0\nVERTEX 44 XYZ " + x(0) + " 1 0\n"
           "CURVE 41 VERTEX 41 42\nCURVE 42 VERTEX 42 43\nCURVE 43 VERTEX 44 43\nCURVE 44 VERTEX 41 44\n"
           "SURFACE 2 CURVE 41 44 43 42\n"
           "VERTEX 45 XYZ " + xi(0.25) + " 0.25 0\nVERTEX 46 XYZ " + xi(0.75) + " 0.25 0\nVERTEX 47 XYZ " +
           xi(0.75) + " 0.75 0\nVERTEX 48 XYZ " + xi(0.25) + " 0.75 0\n"
           "CURVE 45 VERTEX 45 46\nCURVE 46 VERTEX 46 47\nCURVE 47 VERTEX 48 47\nCURVE 48 VERTEX 45 48\n"
           "CURVE 49 VERTEX 46 48\n";
  };
  struct Case {
    double shift;
    const char* boundary1;  // of shell 1 on surface 1
    const char* boundary2;  // of shell 2 on surface 2
    const char* warning;    // null: kept
  };
  const Case cases[] = {
      {0.0, "5 6 -7 -8", "45 46 -47 -48", nullptr},
      {0.1, "5 6 -7 -8", "45 46 -47 -48", "Duplication between shells 1 and 2 ignored due to incompatibility"},
      {0.0, "5 20 -8", "45 49 -48", "Duplication of shell 1 ignored due to quad mapping failure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.boundary1) + " shifted " + std::to_string(c.shift));
    ASSERT_EQ(block(kSquare + copy(c.shift) + "CURVE 20 VERTEX 6 8\nSHELL 1 BGSURFACE 1 BOUNDARY CURVE " +
                    c.boundary1 + " QUAD MAP YES\nSHELL 2 BGSURFACE 2 BOUNDARY CURVE " + c.boundary2 +
                    " QUAD MAP YES DUPLICATE 1")
                  .number,
              -1)
        << shown();
    vmesh_shell_rec* a = vmesh_get_shell_by_id(1);
    vmesh_shell_rec* b = vmesh_get_shell_by_id(2);
    EXPECT_EQ(vmesh_count_list_items(b->duplicates), c.warning == nullptr ? 1 : 0);
    EXPECT_EQ(vmesh_count_list_items(a->duplicates), c.warning == nullptr ? 1 : 0);
    if (c.warning != nullptr) EXPECT_NE(shown().find(c.warning), std::string::npos) << shown();
  }
}

// Shell 2 on the moved copy of surface 1 mirrors shell 1: the link is made and the
// boundary curves at equal positions mirror each other; a mirror sharing a curve with its
// target, and a duplication without a quad mapping, cannot hold.
TEST_F(VmeshShellTest, ShellsMirrorAndDuplicateLikePatches) {
  const std::string copy =
      "VERTEX 41 XYZ 2 0 0\nVERTEX 42 XYZ 3 0 0\nVERTEX 43 XYZ 3 1 0\nVERTEX 44 XYZ 2 1 0\n"
      "CURVE 41 VERTEX 41 42\nCURVE 42 VERTEX 42 43\nCURVE 43 VERTEX 44 43\nCURVE 44 VERTEX 41 44\n"
      "SURFACE 2 CURVE 41 44 43 42\n"
      "VERTEX 45 XYZ 2.25 0.25 0\nVERTEX 46 XYZ 2.75 0.25 0\nVERTEX 47 XYZ 2.75 0.75 0\nVERTEX 48 XYZ 2.25 0.75 0\n"
      "CURVE 45 VERTEX 45 46\nCURVE 46 VERTEX 46 47\nCURVE 47 VERTEX 48 47\nCURVE 48 VERTEX 45 48\n";
  ASSERT_EQ(block(kSquare + copy + "SHELL 1 " + kInner + "\nSHELL 2 BGSURFACE 2 BOUNDARY CURVE 45 46 -47 -48 MIRROR 1")
                .number,
            -1)
      << shown();
  vmesh_shell_rec* a = vmesh_get_shell_by_id(1);
  vmesh_shell_rec* b = vmesh_get_shell_by_id(2);
  EXPECT_EQ(b->mirror_shell, a);
  EXPECT_EQ(b->mirror, 1);
  EXPECT_EQ(a->work_mirror, 1) << "the target counts its mirror";
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(vmesh_get_curve_by_id(45 + k)->mirror_curve, vmesh_get_curve_by_id(5 + k)) << 45 + k;

  const zk_test::Raised shared = block(kSquare + "SHELL 1 " + kInner + "\nSHELL 2 " + kInner + " MIRROR 1");
  EXPECT_EQ(shared.number, 3995) << shown();
  EXPECT_NE(shared.text.find("Mirroring of shells 2 1 sharing a curve"), std::string::npos) << shared.text;

  ASSERT_EQ(block(kSquare + "SHELL 1 " + kInner + "\nSHELL 2 " + kInner + " DUPLICATE 1").number, -1) << shown();
  EXPECT_NE(shown().find("Duplication of shell 1 ignored due to no quad mapping"), std::string::npos) << shown();
  EXPECT_EQ(vmesh_get_shell_by_id(1)->duplicates, nullptr);
  EXPECT_EQ(vmesh_get_shell_by_id(2)->duplicates, nullptr);

  // A mapped shell ties its opposite sides in one interval record each (read before the
  // run's teardown frees the records).
  {
    zk_test::VmeshRunEndProbe probe([] {
      auto record = [](int id) { return vmesh_get_curve_by_id(id)->interval; };
      ASSERT_NE(record(5), nullptr);
      ASSERT_NE(record(6), nullptr);
      EXPECT_EQ(record(5), record(7));
      EXPECT_EQ(record(6), record(8));
      EXPECT_NE(record(5), record(6));
    });
    ASSERT_EQ(block(kSquare + "SHELL 1 " + kInner + " QUAD MAP YES").number, -1) << shown();
    EXPECT_EQ(probe.runs(), 1);
  }

  ASSERT_EQ(block(kSquare + "SHELL 1 " + kInner + " EQUIDISTANT").number, -1) << shown();
  EXPECT_NE(shown().find("Equidistant request on unstructured shell 1 ignored"), std::string::npos) << shown();
  EXPECT_EQ(vmesh_get_shell_by_id(1)->equidistant, 0);
}

// Shell 2 names shell 1 as its subshell on the same boundary: every curve cancels, the
// shell is empty. It keeps its record with id 0 where the statement linked it (the
// background surface, the subshell whose parent it became, the duplication group), but
// no id: a later shell may take id 2, the shell count and the stream leave it out.
TEST_F(VmeshShellTest, AShellCancelledByItsSubshellKeepsItsRecordWithIdZero) {
  const std::string outer = "SHELL 3 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4 SUBSHELL 1";
  for (const char* options : {"", "-n 0 0 0 0 5 0 0"}) {
    SCOPED_TRACE(*options != 0 ? "pre-allocated shells" : "hashed shells");
    ASSERT_EQ(block(kSquare + "SHELL 1 " + kInner + "\nSHELL 2 " + kInner + " SUBSHELL 1 DUPLICATE 1 COINCIDE SURFACE 1\n" +
                        outer +
                        "\nSHELL 2 " + kInner,
                    options)
                  .number,
              -1)
        << shown();
    EXPECT_TRUE(says("Empty shell 2 ignored")) << shown();
    ASSERT_EQ(vmesh_empty_shells().size(), 1u);
    vmesh_shell_rec* empty = vmesh_empty_shells()[0];
    EXPECT_EQ(empty->id, 0);
    EXPECT_EQ(empty->vertices, nullptr);
    EXPECT_EQ(empty->curves_pos, nullptr);
    EXPECT_EQ(empty->curves_neg, nullptr);
    // The later statement with id 2 made a shell of its own.
    vmesh_shell_rec* second = vmesh_get_shell_by_id(2);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, empty);
    EXPECT_NE(second->curves_pos, nullptr);
    EXPECT_EQ(vmesh_count_entities(VMESH_SHELL), 3);
    EXPECT_EQ(vmesh_find_item_list(vmesh_model.registry.lists[VMESH_REG_SHELL], empty), nullptr);
    // The first shell naming shell 1 as subshell is its parent, the empty one.
    EXPECT_EQ(vmesh_get_shell_by_id(1)->parent, empty);
    const vmesh_surface_rec* s = vmesh_get_surface_by_id(1);
    EXPECT_NE(vmesh_find_item_list(s->fixed_shells, empty), nullptr);
    EXPECT_NE(vmesh_find_item_list(s->dependents[VMESH_REG_SHELL], empty), nullptr);
    EXPECT_EQ(sorted(ids(s->fixed_shells)), (std::vector<int>{0, 1, 2, 3}));
    // Its coincidence joined it with the surface, and the later shell 2 none the less.
    EXPECT_NE(vmesh_find_item_list(s->coincide_shells, empty), nullptr);
    EXPECT_NE(vmesh_find_item_list(empty->coincide_surfaces, const_cast<vmesh_surface_rec*>(s)), nullptr);
    // Shell 1 was in a duplication group with the empty shell only, which maps nothing.
    EXPECT_TRUE(says("Duplication of shell 1 ignored due to no quad mapping")) << shown();
    EXPECT_EQ(vmesh_get_shell_by_id(1)->duplicates, nullptr);
  }
  // Until then no statement can name it.
  const struct {
    const char* clause;
    int number;
    const char* text;
  } naming[] = {{" SUBSHELL 2", 3225, "Subshell 2 does not exist"},
                {" DUPLICATE 2", 3222, "Shell 2 does not exist"},
                {" MIRROR 2", 3222, "Shell 2 does not exist"},
                {" COINCIDE SHELL 2", 3222, "Shell 2 does not exist"}};
  for (const auto& n : naming) {
    const zk_test::Raised named = block(kSquare + "SHELL 1 " + kInner + "\nSHELL 2 " + kInner + " SUBSHELL 1\n" +
                                        "SHELL 3 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4" + n.clause);
    EXPECT_EQ(named.number, n.number) << n.clause << shown();
    EXPECT_NE(named.text.find(n.text), std::string::npos) << named.text;
  }
  ASSERT_EQ(block(kSquare + "SHELL 1 " + kInner + "\nSHELL 2 " + kInner + " SUBSHELL 1 DUPLICATE 1\n" + outer +
                  "\nSHELL 2 " + kInner)
                .number,
            -1)
      << shown();
  // The stream holds no record of it: shell 1 comes back without a parent, and the empty
  // shell's place in the surface's list is read as nothing.
  vmesh_run.fresh = 1;
  std::vector<uint8_t> saved = written([] { vmesh_write_model_to_file(); });
  vmesh_destroy_model(1);
  EXPECT_TRUE(vmesh_empty_shells().empty()) << "freed with the model";
  vmesh_run.fresh = 1;
  {
    StreamReader reader(saved, VMESH_STREAM_VERSION);
    vmesh_read_model_from_file();
  }
  EXPECT_EQ(vmesh_count_entities(VMESH_SHELL), 3);
  EXPECT_EQ(vmesh_get_shell_by_id(1)->parent, nullptr);
  EXPECT_EQ(sorted(ids(vmesh_get_surface_by_id(1)->fixed_shells)), (std::vector<int>{1, 2, 3}));
}

// The empty shell keeps nothing alive: removing what it was built on, and everything,
// passes it by.
TEST_F(VmeshShellTest, RemovalPassesAnEmptyShellBy) {
  const std::string empty = kSquare + "SHELL 1 " + kInner + "\nSHELL 2 " + kInner + " SUBSHELL 1 FIXED CURVE 9\n";
  ASSERT_EQ(block(empty + "REMOVE SURFACE 1").number, -1) << shown();
  EXPECT_TRUE(says("Removing shell 1")) << shown();
  EXPECT_FALSE(says("Removing shell 0")) << shown();
  EXPECT_EQ(vmesh_get_surface_by_id(1), nullptr);
  ASSERT_EQ(block(empty + "REMOVE CURVE 9").number, -1) << shown();
  EXPECT_EQ(vmesh_get_curve_by_id(9), nullptr);
  ASSERT_NE(vmesh_get_shell_by_id(1), nullptr);
  ASSERT_EQ(block(empty + "REMOVE ALL").number, -1) << shown();
  EXPECT_EQ(vmesh_count_entities(VMESH_SHELL), 0);
  EXPECT_EQ(vmesh_count_entities(VMESH_SURFACE), 0);
}

TEST_F(VmeshShellTest, RemovalTakesTheShellOutOfEverythingItWasLinkedTo) {
  ASSERT_EQ(block(kSquare + "SHELL 1 " + kInner + " FIXED CURVE 9 COINCIDE SURFACE 1\nSHELL 2 " + kInner +
                  " DUPLICATE 1\nSHELL 3 " + kInner + " MIRROR 1\nREMOVE CURVE 5")
                .number,
            -1)
      << shown();
  // Every shell was built on curve 5; the mirror goes with its source.
  for (int id : {1, 2, 3}) EXPECT_EQ(vmesh_get_shell_by_id(id), nullptr);
  EXPECT_NE(shown().find("Removing shell 1"), std::string::npos) << shown();
  const vmesh_surface_rec* s = vmesh_get_surface_by_id(1);
  ASSERT_NE(s, nullptr) << "the background surface stays";
  EXPECT_EQ(s->fixed_shells, nullptr);
  EXPECT_EQ(s->coincide_shells, nullptr);
  EXPECT_EQ(s->dependents[VMESH_REG_SHELL], nullptr);
  EXPECT_EQ(vmesh_get_curve_by_id(6)->bounded_shells, nullptr);
  EXPECT_EQ(vmesh_get_curve_by_id(9)->inner_shells, nullptr);
  EXPECT_EQ(vmesh_get_vertex_by_id(10)->fixed_shells, nullptr);
  // With the pre-allocated array, a removed shell's slot stays with id 0.
  ASSERT_EQ(block(kSquare + "SHELL 1 " + kInner + "\nREMOVE SHELL 1", "-n 0 0 0 0 5 0 0").number, -1) << shown();
  EXPECT_EQ(vmesh_get_shell_by_id(1), nullptr);
  EXPECT_EQ(block(kSquare + "SHELL 6 " + kInner, "-n 0 0 0 0 5 0 0").number, 3216);
}

// A removed shell gives its boundary curves back (no other face bounds curves 5-8, so
// they no longer drive the mesh size), and a removed patch leaves no shell naming it
// among its coinciding patches.
TEST_F(VmeshShellTest, RemovedFacesReleaseCurvesAndCoincidingShells) {
  ASSERT_EQ(block(kSquare + "SHELL 1 " + kInner + "\nREMOVE SHELL 1").number, -1) << shown();
  for (int c : {5, 6, 7, 8}) EXPECT_EQ(vmesh_get_curve_by_id(c)->size_driven, 0) << "curve " << c;
  ASSERT_EQ(block(kSquare + "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 5 6 -7 -8\nSHELL 1 " + kInner +
                  " COINCIDE PATCH 7\nREMOVE PATCH 7")
                .number,
            -1)
      << shown();
  ASSERT_EQ(vmesh_get_patch_by_id(7), nullptr);
  if (const vmesh_shell_rec* h = vmesh_get_shell_by_id(1)) EXPECT_EQ(h->coincide_patches, nullptr);
}

// The box a quadratic curve covers on the square (u = x, v = y) comes from its end
// vertices and the midpoints of a bisection down to depth (degree + 1) - 1 = 2, i.e. the
// points t = k/8; where the weights change by more than 1.5 across a piece it goes deeper.
TEST_F(VmeshShellTest, CurveBoxOnTheSurfaceFollowsTheBisectionOfItsSpans) {
  ASSERT_EQ(block(kSquare +
                  "VERTEX 30 XYZ 0.25 0.5 0\nVERTEX 31 XYZ 0.75 0.7 0\n"
                  "CURVE 30 VERTEX 30 31 DEGREE 2\nPOLYGON 1 XYZ 0.5 0.2 0\n"
                  "VERTEX 32 XYZ 0.5 0.3 0\nVERTEX 33 XYZ 0.2 0.5 0\n"
                  "CURVE 31 VERTEX 32 33 DEGREE 2\nPOLYGON 1 XYZ 0.502 0.4 0 WEIGHT 6\n")
                .number,
            -1)
      << shown();
  const vmesh_surface_rec* square = vmesh_get_surface_by_id(1);
  ASSERT_NE(square, nullptr);
  double box[4];
  // y(t) = 0.5 (1-t)^2 + 0.4 t (1-t) + 0.7 t^2 is least at t = 3/8: 0.3875 (an even split
  // into quarters would give 0.4).
  ASSERT_EQ(vmesh_get_curve_uv_box_on_surface(vmesh_get_curve_by_id(30), square, 1e-6, box), 1);
  const double polynomial[4] = {0.25, 0.3875, 0.75, 0.7};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(box[k], polynomial[k], 1e-9) << k;
  // The rational curve (weights 1, 6, 1) rises to its largest x near t = 0.032, in the
  // first quarter where the weight grows from 1 to 2.125: the bisection goes down to
  // pieces of 1/64 there and finds that x within 1e-6 (the eighths stop at x = 0.5).
  double x_max = 0.0;
  for (int i = 0; i <= 200000; ++i) {
    const double t = i / 200000.0, b0 = (1 - t) * (1 - t), b1 = 2 * t * (1 - t), b2 = t * t;
    x_max = std::max(x_max, (0.5 * b0 + 6 * 0.502 * b1 + 0.2 * b2) / (b0 + 6 * b1 + b2));
  }
  ASSERT_GT(x_max, 0.5003);
  ASSERT_EQ(vmesh_get_curve_uv_box_on_surface(vmesh_get_curve_by_id(31), square, 1e-6, box), 1);
  EXPECT_NEAR(box[2], x_max, 1e-6);
  EXPECT_NEAR(box[0], 0.2, 1e-9);
  EXPECT_NEAR(box[1], 0.3, 1e-9);
  EXPECT_NEAR(box[3], 0.5, 1e-9);
  // The same call again projects locally from the cached point and gives the same box.
  double again[4];
  ASSERT_EQ(vmesh_get_curve_uv_box_on_surface(vmesh_get_curve_by_id(31), square, 1e-6, again), 1);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(again[k], box[k], 1e-9) << k;
  // A curve leaving the surface fails (curve 10 rises to z = 1).
  EXPECT_EQ(vmesh_get_curve_uv_box_on_surface(vmesh_get_curve_by_id(10), square, 1e-6, box), 0);
}

// The record of shell 1 of the statement below, as the layout has it, for a stream version.
Bytes shell_record(const vmesh_shell_rec* h, int version) {
  Bytes r;
  r.i32(1).i32(2).f32(1.0f).f32(h->rate).f32(1.0f).f32(0.0f).i32(0);
  if (version >= 10) r.i16(1).f64(0).f64(0).f64(0);
  if (version >= 2) r.i32(0);
  r.i32(0).i32(1);  // hole, slave
  if (version >= 20) r.i32(0);
  if (version >= 15) r.i32(1).i32(0);
  // hidden, virtual, bounds_region, discretized (the run meshed it), claims, aux e;
  // equidistant, outputs (a slave's are off once the run has prepared its output), aux b,
  // quad, mapped.
  for (int32_t x : {0, 0, 0, h->discretized, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}) r.i32(x);
  r.i32(1).f64(0.25).f64(0.25).f64(0.75).f64(0.75);
  for (double x : {0.25, 0.25, 0.0, 0.75, 0.75, 0.0}) r.f64(x);
  r.i32(0).i32(0);
  if (version >= 8) r.i32(0);
  r.list({5, 6, 7, 8}).list({5, 6}).list({7, 8}).list({9}).list({});
  r.i32(1).f32(2.0f).i32(0).list({9});
  if (version >= 6) r.list({});
  if (version >= 12) r.i32(0).i32(0);
  if (version >= 15) r.i32(0).i32(0).i32(0);
  r.i32(0);
  if (version >= 10) r.i32(5).i32(6);
  r.list({9}).list({8, 7, 6, 5}).list({1}).list({}).list({}).list({});
  if (version >= 11) r.list({});
  for (int k = 0; k < 6; ++k) r.list({});
  if (version >= 11) r.list({});
  if (version >= 19)
    r.i32(4).i32(5);
  else
    r.i16(4).i16(5);
  r.i32(2).put('n').put('p').put('\0').i32(0);
  r.list({}).list({}).list({});
  return r;
}

TEST_F(VmeshShellTest, BinaryRecordFollowsTheLayoutAndReadsBackByVersion) {
  int discretized = -1;  // before the run's teardown frees the mesh
  zk_test::VmeshRunEndProbe probe([&] { discretized = vmesh_get_shell_by_id(1)->discretized; });
  ASSERT_EQ(block(kSquare + "SHELL 1 " + kInner +
                  " PROPERTY 2 SIZE 1 SLAVE NOSLAVE QUAD MAP YES DIAGONAL POSITIVE LCS 5 6 ATTRACT 1 VERTEX 9 \\\n"
                  " FIXED VERTEX 9 ELEMGROUP 4 5 NODEPROP 'np'\n"
                  // the slave's master: the same mesh on the same place
                  "SHELL 2 " + kInner + " SIZE 1 QUAD MAP YES LCS 5 6 ATTRACT 1 VERTEX 9 FIXED VERTEX 9 ELEMGROUP 4 5")
                .number,
            -1)
      << shown();
  vmesh_shell_rec* h = vmesh_get_shell_by_id(1);
  // The run drops the diagonals of a mapped shell with a fixed vertex; the record is
  // laid out with them set.
  EXPECT_EQ(h->diagonal, 0);
  EXPECT_EQ(discretized, 1);
  EXPECT_NE(shown().find("Diagonal requests on shell 1 ignored due to fixed vertex 9"), std::string::npos) << shown();
  h->diagonal = 1;
  const Bytes current = shell_record(h, VMESH_STREAM_VERSION);
  EXPECT_EQ(written([&] { vmesh_write_shell_to_file(h); }), current.b);

  struct Case {
    int version;
    int master_fields;  // noslave read
    int tri_group;
  } const cases[] = {{VMESH_STREAM_VERSION, 1, 4}, {14, 0, 4}, {10, 0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Bytes bytes = shell_record(h, c.version);
    vmesh_shell_rec copy;
    copy.id = 1;
    {
      StreamReader reader(bytes.b, c.version);
      vmesh_read_shell_from_file(&copy);
    }
    EXPECT_EQ(copy.property, 2);
    EXPECT_EQ(copy.slave, 1);
    EXPECT_EQ(copy.noslave, c.master_fields);
    EXPECT_EQ(copy.mirror_smooth, -1);
    EXPECT_EQ(copy.diagonal, 1);
    EXPECT_EQ(copy.quad, 1);
    EXPECT_EQ(copy.tri_elem_group, c.tri_group);
    EXPECT_EQ(copy.quad_elem_group, 5);
    ASSERT_NE(copy.bg_surface, nullptr);
    EXPECT_EQ(copy.bg_surface->surface, vmesh_get_surface_by_id(1));
    EXPECT_EQ(copy.bg_surface->u_max, 0.75);
    EXPECT_EQ(ids(copy.curves_neg), (std::vector<int>{7, 8}));
    EXPECT_EQ(ids(copy.depends_on[VMESH_REG_CURVE]), (std::vector<int>{8, 7, 6, 5}));
    EXPECT_EQ(copy.lcs_curve2, vmesh_get_curve_by_id(6));
    EXPECT_STREQ(copy.node_property, "np");
    ASSERT_EQ(vmesh_count_list_items(copy.attraction_list), 1);
    if (c.version == VMESH_STREAM_VERSION) EXPECT_EQ(written([&] { vmesh_write_shell_to_file(&copy); }), current.b);
    vmesh_destroy_shell(&copy);
  }
  // Under option -H the quadrilateral requests are dropped on reading.
  vmesh_settings.o.quad_hexa = 0;
  vmesh_shell_rec copy;
  copy.id = 1;
  {
    Bytes bytes = current;
    StreamReader reader(bytes.b, VMESH_STREAM_VERSION);
    vmesh_read_shell_from_file(&copy);
  }
  vmesh_settings.o.quad_hexa = 1;
  EXPECT_EQ(copy.quad, 0);
  EXPECT_EQ(copy.mapped, 0);
  vmesh_destroy_shell(&copy);
  // A record cut short is a reading error.
  Bytes cut = current;
  cut.b.resize(cut.b.size() / 2);
  vmesh_shell_rec broken;
  broken.id = 1;
  StreamReader reader(cut.b, VMESH_STREAM_VERSION);
  EXPECT_EQ(vmesh_raised([&] { vmesh_read_shell_from_file(&broken); }).number, 3017);
  vmesh_destroy_shell(&broken);  // what was read before the cut stays with the record
}

TEST_F(VmeshShellTest, ModelWithShellsIsSavedAndReloadedToTheSameBytes) {
  // Curve 9 lies in the hole: the shell is saved unmeshed.
  ASSERT_EQ(block(kSquare + "SHELL 1 " + kInner + " HOLE\nSHELL 2 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4 SUBSHELL 1 "
                  "FIXED CURVE 9 COINCIDE SURFACE 1 ATTRACT 3 CURVE 9 ELEMPROP 'e' OUTPUT NO")
                .number,
            -1)
      << shown();
  vmesh_run.fresh = 1;
  std::vector<uint8_t> saved = written([] { vmesh_write_model_to_file(); });
  vmesh_destroy_model(1);
  ASSERT_EQ(vmesh_get_shell_by_id(2), nullptr);
  vmesh_run.fresh = 1;
  {
    StreamReader reader(saved, VMESH_STREAM_VERSION);
    vmesh_read_model_from_file();
  }
  vmesh_shell_rec* back = vmesh_get_shell_by_id(2);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(vmesh_get_shell_by_id(1)->parent, back);
  EXPECT_EQ(back->bg_surface->surface, vmesh_get_surface_by_id(1));
  EXPECT_NE(vmesh_find_item_list(vmesh_get_curve_by_id(9)->inner_shells, back), nullptr);
  EXPECT_EQ(written([] { vmesh_write_model_to_file(); }), saved);
  // The reloaded relations drive the removal.
  testing::internal::CaptureStderr();
  vmesh_remove_curve(vmesh_get_curve_by_id(9), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(vmesh_get_shell_by_id(2), nullptr);
  ASSERT_NE(vmesh_get_shell_by_id(1), nullptr);
  EXPECT_EQ(vmesh_get_shell_by_id(1)->parent, nullptr) << "a removed shell is no parent";
}

// A removed vertex leaves the fixed-vertex list of the surface or patch it was fixed in,
// which itself stays: nothing keeps pointing at the freed record. (A shell is built on its
// fixed vertices and goes with them.)
TEST_F(VmeshShellTest, RemovedFixedVertexLeavesTheEntityItWasFixedIn) {
  struct Case {
    const char* what;
    std::string statements;
    std::function<vmesh_list_rec*()> fixed;  // the owner's fixed vertices after the removal
  };
  const Case cases[] = {
      {"surface", "VERTEX 20 FIXED SURFACE 1 UV 0.9 0.1\n",
       [] { return vmesh_get_surface_by_id(1)->fixed_vertices; }},
      {"patch", "VERTEX 20 XYZ 0.9 0.1 0\nPATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 2 -3 -4 FIXED VERTEX 20\n",
       [] { return vmesh_get_patch_by_id(7)->fixed_vertices; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(block(kSquare + c.statements).number, -1) << shown();
    ASSERT_NE(vmesh_find_item_list(c.fixed(), vmesh_get_vertex_by_id(20)), nullptr);
    ASSERT_EQ(block(kSquare + c.statements + "REMOVE VERTEX 20\n").number, -1) << shown();
    EXPECT_TRUE(says("Removing vertex 20")) << shown();
    EXPECT_EQ(vmesh_get_vertex_by_id(20), nullptr);
    EXPECT_EQ(c.fixed(), nullptr);
  }
  ASSERT_EQ(block(kSquare + "VERTEX 20 XYZ 0.9 0.1 0\nSHELL 1 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4 FIXED VERTEX 20\n"
                            "REMOVE VERTEX 20\n")
                .number,
            -1)
      << shown();
  EXPECT_EQ(vmesh_get_shell_by_id(1), nullptr);
}

}  // namespace
