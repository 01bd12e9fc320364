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
#include "VmeshBlockFixture.h"
#include "VmeshRaised.h"
#include "VmeshRunEndProbe.h"

namespace {

using zk_test::vmesh_raised;

class VmeshMirrorTest : public zk_test::VmeshBlockTest {
 protected:
  static double size_at(double x, double y, double z) {
    vmesh_octant_rec* at = vmesh_mesh.root_octant;
    const double p[3] = {x, y, z};
    return vmesh_get_octree_mesh_size(&at, p, 0);
  }
  // Vertices are not mirrored: a vertex's own size, spread around it on its side only,
  // leaves the mirror image coarser there by less than the transfer's 1.25 margin, so
  // close to such a vertex the sizes agree within that margin, elsewhere exactly.
  static ::testing::AssertionResult mirrored(double there, double here, bool near_sized_vertex) {
    const bool ok = near_sized_vertex ? there >= here * (1.0 - 1e-9) && there < 1.25 * here
                                      : std::fabs(there - here) <= 1e-9 * here;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "mirror size " << there << " against " << here;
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
    // Read at the end of the run, before its teardown frees the mesh.
    zk_test::VmeshRunEndProbe probe([&] {
      for (double x : {1.07, 1.23, 1.51, 2.03, 2.49, 2.91}) {
        const double here = size_at(x, 0, 0), there = size_at(-x, 0, 0);
        EXPECT_LT(here, 0.35) << x;  // refined from the curve's own sizes
        if (c.transferred)
          EXPECT_TRUE(mirrored(there, here, x < 1.2)) << x;
        else
          EXPECT_GT(there, 2.0 * here) << x;
      }
    });
    const zk_test::Raised r =
        block("VERTEX 1 XYZ 1 0 0 SIZE 0.05\nVERTEX 2 XYZ 3 0 0 SIZE 0.5\nVERTEX 11 XYZ -1 0 0\nVERTEX 12 XYZ -3 0 0\n"
              "CURVE 1 VERTEX 1 2 SIZE 1\nCURVE 11 VERTEX 11 12 MIRROR 1 " +
              std::string(c.options) + "\n");
    ASSERT_EQ(r.number, -1) << r.text << shown();
    EXPECT_EQ(probe.runs(), 1);
  }
}

// A chain 21 -> 11 -> 1, both links with octree mirroring: curve 21 (curve 11 moved to
// y = -4) exchanges its sizes with the chain's root, curve 1.
TEST_F(VmeshMirrorTest, OctreeSizesFollowAChainToItsRoot) {
  // Read at the end of the run, before its teardown frees the mesh.
  zk_test::VmeshRunEndProbe probe([&] {
    ASSERT_EQ(C(21)->mirror_curve, C(11));
    for (double x : {1.07, 1.51, 2.49}) {
      const double here = size_at(x, 0, 0);
      EXPECT_TRUE(mirrored(size_at(-x, -4, 0), here, x < 1.2)) << x;
      EXPECT_TRUE(mirrored(size_at(-x, 0, 0), here, x < 1.2)) << x;
    }
  });
  const zk_test::Raised r =
      block("VERTEX 1 XYZ 1 0 0 SIZE 0.05\nVERTEX 2 XYZ 3 0 0 SIZE 0.5\nVERTEX 11 XYZ -1 0 0\nVERTEX 12 XYZ -3 0 0\n"
            "VERTEX 21 XYZ -1 -4 0\nVERTEX 22 XYZ -3 -4 0\nCURVE 1 VERTEX 1 2 SIZE 1\n"
            "CURVE 11 VERTEX 11 12 MIRROR 1 OCTREE YES\nCURVE 21 VERTEX 21 22 MIRROR 11 OCTREE YES\n");
  ASSERT_EQ(r.number, -1) << r.text << shown();
  EXPECT_EQ(probe.runs(), 1);
}

// A mirrored surface pair: the sizes along curve 1 reach the surface and its boundary
// on the other side point for point (points off the octant faces, where the lookup
// would pick the octant on the same side of both).
TEST_F(VmeshMirrorTest, SurfaceSizesAreEqualAcrossTheMirrorPlane) {
  // Read at the end of the run, before its teardown frees the mesh.
  zk_test::VmeshRunEndProbe probe([&] {
    for (double x : {1.13, 1.47, 2.21, 2.87})
      for (double y : {0.03, 0.11, 0.53, 1.31}) {
        const double here = size_at(x, y, 0), there = size_at(-x, y, 0);
        EXPECT_TRUE(mirrored(there, here, x < 1.2 && y < 0.2)) << x << " " << y;
      }
    EXPECT_LT(size_at(-1.13, 0.03, 0), 0.2);
    EXPECT_GT(size_at(-1.13, 3.03, 0), 0.5);  // off the surfaces: nothing asked there
  });
  const zk_test::Raised r = block(
      kPair + "SURFACE 2 CURVE 11 14 13 12 MIRROR 1 OCTREE YES\n");
  ASSERT_EQ(r.number, -1) << r.text << shown();
  EXPECT_EQ(probe.runs(), 1);
}


// A third rectangle, a translate of surface 1 to y in [3, 5], and a fourth on x in
// [3, 5] that shares curve 2 with surface 1.
const std::string kThird =
    "VERTEX 21 XYZ 1 3 0\nVERTEX 22 XYZ 3 3 0\nVERTEX 23 XYZ 3 5 0\nVERTEX 24 XYZ 1 5 0\n"
    "CURVE 21 VERTEX 21 22\nCURVE 22 VERTEX 22 23\nCURVE 23 VERTEX 24 23\nCURVE 24 VERTEX 21 24\n";
const std::string kFourth =
    "VERTEX 32 XYZ 5 0 0\nVERTEX 33 XYZ 5 2 0\nCURVE 31 VERTEX 2 32\nCURVE 32 VERTEX 32 33\nCURVE 33 VERTEX 3 33\n";

TEST_F(VmeshMirrorTest, SurfaceRequestMirrorsTheSidesInOrder) {
  const zk_test::Raised r = block(kPair + "SURFACE 2 CURVE 11 14 13 12 MIRROR 1\n");
  ASSERT_EQ(r.number, -1) << r.text << shown();
  EXPECT_EQ(S(2)->mirror_surface, S(1));
  EXPECT_EQ(S(2)->mirror, 1);
  EXPECT_EQ(S(2)->mirror_simple, 1);  // the mirror image is congruent
  EXPECT_EQ(S(1)->work_mirror, 1);
  EXPECT_EQ(S(1)->mirror_surface, nullptr);
  // Side i of surface 2 copies side i of surface 1.
  const int sides[4][2] = {{11, 1}, {14, 4}, {13, 3}, {12, 2}};
  for (const auto& s : sides) {
    SCOPED_TRACE(s[0]);
    EXPECT_EQ(C(s[0])->mirror_curve, C(s[1]));
    EXPECT_EQ(C(s[0])->mirror_simple, 1);
    EXPECT_EQ(C(s[1])->mirrored_by, 1);
  }
  EXPECT_FALSE(says("Possible element quality degradation")) << shown();  // neither note
}

TEST_F(VmeshMirrorTest, RequestsAndNotesOfWeakOrIncompatibleMirrors) {
  struct Case {
    const char* what;
    std::string input;
    int target;  // of surface 2 after the checks (0 none)
    const char* message;
  };
  const Case cases[] = {
      {"a fixed vertex on one side only", kPair + "SURFACE 2 CURVE 11 14 13 12 MIRROR 1\nVERTEX 20 FIXED SURFACE 2 UV 0.5 0.5\n",
       0, "Mirroring request on surface 2 ignored due to incompatibility to surface 1"},
      {"a weak request", kPair + "SURFACE 2 CURVE 11 14 13 12 MIRROR 1 WEAK\n", 1,
       "Possible element quality degradation due to weak surface/patch/shell mirroring"},
      {"a weak interface", kPair + "SURFACE 2 CURVE 11 14 13 12\nINTERFACE 5 MIRROR WEAK TYPE SURFACE 1 2\n", 1,
       "Possible element quality degradation due to weak interface mirroring"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(c.input);
    ASSERT_EQ(r.number, -1) << r.text << shown();
    EXPECT_TRUE(says(c.message)) << shown();
    EXPECT_EQ(S(2)->mirror_surface, c.target == 0 ? nullptr : S(c.target));
    EXPECT_EQ(S(1)->work_mirror, c.target == 0 ? 0 : 1);
  }
}

TEST_F(VmeshMirrorTest, InterfaceOptionsOverriddenByTheSidesOwnLinks) {
  struct Case {
    const char* what;
    std::string input;
    const char* message;  // null: none of the interface warnings
  };
  const Case cases[] = {
      {"octree no against octree yes", kPair + "CURVE 40 VERTEX 11 12 MIRROR 1 OCTREE NO\nINTERFACE 5 MIRROR OCTREE YES TYPE CURVE 1 40\n",
       "Octree mirroring specification for interface 5 ignored due to mirroring related to curves 1 and 40"},
      {"no octree of its own", kPair + "CURVE 40 VERTEX 11 12 MIRROR 1\nINTERFACE 5 MIRROR OCTREE YES TYPE CURVE 1 40\n",
       nullptr},
      {"simple against a weak link", kPair + "CURVE 40 VERTEX 11 12 MIRROR 1 WEAK\nINTERFACE 5 MIRROR SIMPLE TYPE CURVE 1 40\n",
       "Simple specification for interface 5 ignored due to weak mirroring related to curves 1 and 40"},
      {"two mirrors of one surface", kPair + kThird +
           "SURFACE 2 CURVE 11 14 13 12 MIRROR 1\nSURFACE 3 CURVE 21 24 23 22 MIRROR 1\n"
           "INTERFACE 5 MIRROR SIMPLE TYPE SURFACE 2 3\n",
       "Simple specification for interface 5 may be ignored due to mirroring related to surface 2 and 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(c.input);
    ASSERT_EQ(r.number, -1) << r.text << shown();
    if (c.message != nullptr) EXPECT_TRUE(says(c.message)) << shown();
    EXPECT_FALSE(c.message == nullptr && says("specification for interface")) << shown();
  }
  // Without an octree choice of its own the curve takes the interface's.
  ASSERT_EQ(block(kPair + "CURVE 40 VERTEX 11 12 MIRROR 1\nINTERFACE 5 MIRROR OCTREE YES TYPE CURVE 1 40\n").number, -1);
  EXPECT_EQ(C(40)->mirror_octree, 1);
  EXPECT_EQ(C(40)->mirror_octree_given, 1);
  EXPECT_EQ(C(40)->mirror, 1);
}

TEST_F(VmeshMirrorTest, IncompatibleSidesEndTheRun) {
  struct Case {
    const char* what;
    std::string input;
    int number;
    const char* text;
  };
  const Case cases[] = {
      {"interface of a surface with a fixed vertex",
       kPair + "SURFACE 2 CURVE 11 14 13 12\nVERTEX 20 FIXED SURFACE 2 UV 0.5 0.5\nINTERFACE 5 TYPE SURFACE 1 2\n", 4035,
       "Surfaces 1 and 2 forming interface 5 are not compatible"},
      {"mirror sharing a side", kPair + kFourth + "SURFACE 4 CURVE 31 2 33 32 MIRROR 1\n", 3993,
       "Mirroring of surfaces 4 1 sharing a curve 2 is disabled when directive VMESH_OUTPUT_NEIGHBOUR is active"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(c.input);
    EXPECT_EQ(r.number, c.number) << r.text << shown();
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
  }
}

// Two weak chains joined without identity: their ends are linked instead.
TEST_F(VmeshMirrorTest, WeakChainsAreJoinedAtTheirEnds) {
  ASSERT_EQ(block(kPair + kThird + "CURVE 40 VERTEX 11 12 MIRROR 1 WEAK\nCURVE 41 VERTEX 21 23 MIRROR 21 WEAK\n").number,
            -1)
      << shown();
  ASSERT_EQ(C(40)->mirror_curve, C(1));
  ASSERT_EQ(C(41)->mirror_curve, C(21));
  vmesh_set_curve_mirroring(C(40), C(41), 0, 0, 0, 0, 0);
  EXPECT_EQ(C(40)->mirror_curve, C(1));
  EXPECT_EQ(C(41)->mirror_curve, C(21));
  EXPECT_EQ(C(21)->mirror_curve, C(1));
  EXPECT_EQ(C(1)->mirrored_by, 2);
}

// ---- duplication groups implied by mirroring ----

// The curve steps over all curves, as the structured-request driver runs them.
void run_curve_steps() {
  auto each = [](void (*f)(vmesh_curve_rec*)) {
    for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_CURVE]; n != nullptr; n = n->next)
      f(static_cast<vmesh_curve_rec*>(n->item));
  };
  each(vmesh_mark_mapped_curve_mirror_chains);
  each(vmesh_mark_curve_mirror_chains_to_mapped);
  each(vmesh_duplicate_mirror_curve_quad_mapping);
  vmesh_clear_curve_marks();
}

bool duplicates(const vmesh_curve_rec* a, const vmesh_curve_rec* b) {
  return vmesh_find_item_list(a->duplicates, b) != nullptr && vmesh_find_item_list(b->duplicates, a) != nullptr;
}

TEST_F(VmeshMirrorTest, MirrorOfAMappedSurfaceJoinsItsGroupAndCurveGroups) {
  // Mapped only on the target's side: the link shares the mapping.
  ASSERT_EQ(block(kPair.substr(0, kPair.size() - 1) + " MAP YES\nSURFACE 2 CURVE 11 14 13 12 MIRROR 1\n").number, -1)
      << shown();
  ASSERT_EQ(S(1)->mapped, 1);
  EXPECT_EQ(S(2)->mapped, 1);
  vmesh_join_surface_duplication_group(S(2));
  EXPECT_NE(vmesh_find_item_list(S(2)->duplicates, S(1)), nullptr);
  EXPECT_NE(vmesh_find_item_list(S(1)->duplicates, S(2)), nullptr);
  S(1)->equidistant = 1;
  vmesh_check_surface_duplication_mapping(S(2));
  const int sides[4][2] = {{11, 1}, {14, 4}, {13, 3}, {12, 2}};
  for (const auto& s : sides) EXPECT_TRUE(duplicates(C(s[0]), C(s[1]))) << s[0];
  EXPECT_FALSE(duplicates(C(11), C(3)));
  // An equidistant member makes the mapped member and its mapping sides equidistant.
  EXPECT_EQ(S(2)->equidistant, 1);
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(vmesh_get_surface_map_side(S(2), slot)->equidistant, 1) << slot;
}

TEST_F(VmeshMirrorTest, DuplicationWithoutMappedMembersIsDropped) {
  ASSERT_EQ(block(kPair + "SURFACE 2 CURVE 11 14 13 12 DUPLICATE 1\n").number, -1) << shown();
  // The run drops the group at its first member in list order.
  EXPECT_TRUE(says("Duplication of surface 1 ignored due to no quad mapping")) << shown();
  EXPECT_EQ(S(1)->duplicates, nullptr);
  EXPECT_EQ(S(2)->duplicates, nullptr);
  EXPECT_EQ(S(1)->mapped, 0);
  // The same group made again by hand, then the pass on its other member.
  vmesh_add_item_to_head(&S(1)->duplicates, S(2));
  vmesh_add_item_to_head(&S(2)->duplicates, S(1));
  const int before = vmesh_run.warning_count;
  vmesh_check_surface_duplication_request(S(2));
  EXPECT_EQ(S(2)->duplicates, nullptr);
  EXPECT_EQ(S(1)->duplicates, nullptr);
  EXPECT_EQ(S(2)->mapped, 0);
  EXPECT_EQ(vmesh_run.warning_count, before + 1);
  EXPECT_TRUE(says("Duplication of surface 2 ignored due to no quad mapping")) << shown();
  // With a mapped member the request takes the mapping instead.
  ASSERT_EQ(block(kPair.substr(0, kPair.size() - 1) + " MAP YES\nSURFACE 2 CURVE 11 14 13 12 DUPLICATE 1\n").number,
            -1);
  S(2)->mapped = 0;
  vmesh_check_surface_duplication_request(S(2));
  EXPECT_EQ(S(2)->mapped, 1);
  EXPECT_NE(S(2)->duplicates, nullptr);
}

// Curve 41 mirrors curve 40, which mirrors side 1 of the mapped surface 1: both join the
// side's group. A composed curve on such a chain cannot be duplicated.
TEST_F(VmeshMirrorTest, CurvesMirroringAMappedSideThroughAChainJoinItsGroup) {
  std::string mapped = kPair.substr(0, kPair.size() - 1) + " MAP YES\n";
  // Curve 3, opposite curve 1 in surface 1, mirrors it too but keeps its own count.
  mapped.replace(mapped.find("CURVE 3 VERTEX 4 3"), 18, "CURVE 3 VERTEX 4 3 MIRROR 1");
  const std::string input = mapped +
                            "CURVE 40 VERTEX 11 12 MIRROR 1\nVERTEX 50 XYZ -1 -4 0\nVERTEX 51 XYZ -3 -4 0\n"
                            "CURVE 41 VERTEX 50 51 MIRROR 40\n";
  ASSERT_EQ(block(input).number, -1) << shown();
  ASSERT_GT(C(1)->mapped_side_uses, 0);
  run_curve_steps();
  EXPECT_TRUE(duplicates(C(40), C(1)));
  EXPECT_TRUE(duplicates(C(41), C(40)));
  EXPECT_TRUE(duplicates(C(41), C(1)));
  ASSERT_EQ(C(3)->mirror_curve, C(1));
  EXPECT_FALSE(duplicates(C(3), C(1)));
  for (const vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_CURVE]; n != nullptr; n = n->next)
    EXPECT_EQ(static_cast<vmesh_curve_rec*>(n->item)->mark, 0);

  ASSERT_EQ(block(input).number, -1) << shown();
  // The run has joined the chain already; its groups are undone so the steps meet it anew.
  for (const vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_CURVE]; n != nullptr; n = n->next) {
    auto* c = static_cast<vmesh_curve_rec*>(n->item);
    c->duplicates = vmesh_destroy_list(c->duplicates);
  }
  vmesh_add_item_to_head(&C(40)->components, C(2));
  const zk_test::Raised r = vmesh_raised(run_curve_steps);
  EXPECT_EQ(r.number, 3576);
  EXPECT_NE(r.text.find("Composed curve (40) cannot be duplicated"), std::string::npos) << r.text;
}

// ---- chain operations on records made here (curves; the areas share the code) ----

class MirrorChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 8; ++i) c[i].id = i + 1;
  }
  // a mirrors b through its own request (established) unless free is asked for.
  void link(int a, int b, bool free = false, bool weak = false) {
    c[a].mirror_curve = &c[b];
    ++c[b].mirrored_by;
    c[a].mirror = free ? 0 : 1;
    c[a].mirror_weak = weak ? 1 : 0;
  }
  vmesh_curve_rec* at(int i) { return &c[i]; }
  vmesh_curve_rec c[8];
};

TEST_F(MirrorChainTest, ChainCheckFindsAnyWeakMember) {
  link(0, 1), link(1, 2, false, true), link(3, 2);
  EXPECT_EQ(vmesh_check_curve_mirror_chain(at(0)), 0);  // weak link further up
  EXPECT_EQ(vmesh_check_curve_mirror_chain(at(1)), 0);
  EXPECT_EQ(vmesh_check_curve_mirror_chain(at(3)), 1);
  EXPECT_EQ(vmesh_check_curve_mirror_chain(at(5)), 1);  // a chain of one
}

TEST_F(MirrorChainTest, FindInChainRemembersTheLastFreeLinkWithATarget) {
  // 0 -> 1 -> 2 -> 3, links of 0 and 1 free.
  link(0, 1, true), link(1, 2, true), link(2, 3);
  vmesh_curve_rec* last = at(7);
  EXPECT_EQ(vmesh_find_curve_in_mirror_chain(at(0), at(0), &last), 1);
  EXPECT_EQ(last, at(0));
  EXPECT_EQ(vmesh_find_curve_in_mirror_chain(at(0), at(3), &last), 1);
  EXPECT_EQ(last, at(1));  // 2's link is established, 3 has no target
  EXPECT_EQ(vmesh_find_curve_in_mirror_chain(at(2), at(2), &last), 1);
  EXPECT_EQ(last, nullptr);
  EXPECT_EQ(vmesh_find_curve_in_mirror_chain(at(3), at(3), &last), 1);
  EXPECT_EQ(last, nullptr);  // the end of a chain is never remembered
  EXPECT_EQ(vmesh_find_curve_in_mirror_chain(at(2), at(0), &last), 0);
  EXPECT_EQ(vmesh_find_curve_in_mirror_chain(at(0), at(3), nullptr), 1);
}

TEST_F(MirrorChainTest, JunctionOfTwoChains) {
  // 0 -> 1 (free) -> 2 -> 3 and 4 (free) -> 5 (free) -> 2; 6 alone.
  link(0, 1), link(1, 2, true), link(2, 3), link(4, 5, true), link(5, 2, true);
  vmesh_curve_rec *j = nullptr, *fa = nullptr, *fb = nullptr;
  EXPECT_EQ(vmesh_find_curve_mirror_chain_junction(at(0), at(4), &j, &fa, &fb), 1);
  EXPECT_EQ(j, at(2));
  EXPECT_EQ(fa, at(1));
  EXPECT_EQ(fb, at(5));
  EXPECT_EQ(vmesh_find_curve_mirror_chain_junction(at(0), at(4), nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(vmesh_find_curve_mirror_chain_junction(at(0), at(6), &j, &fa, &fb), 0);
  EXPECT_EQ(j, nullptr);
  EXPECT_EQ(vmesh_find_curve_mirror_chain_junction(at(0), at(6), nullptr, nullptr, nullptr), 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(c[i].id, i + 1);  // marks undone
}

TEST_F(MirrorChainTest, RerootingReversesTheChainAndMovesTheCounts) {
  link(0, 1), link(1, 2), link(3, 1);
  vmesh_reroot_curve_mirror_chain(at(0));
  EXPECT_EQ(c[0].mirror_curve, nullptr);
  EXPECT_EQ(c[1].mirror_curve, at(0));
  EXPECT_EQ(c[2].mirror_curve, at(1));
  EXPECT_EQ(c[3].mirror_curve, at(1));
  EXPECT_EQ(c[0].mirrored_by, 1);
  EXPECT_EQ(c[1].mirrored_by, 2);
  EXPECT_EQ(c[2].mirrored_by, 0);
  EXPECT_EQ(vmesh_find_curve_mirror_root(at(3)), at(0));
  vmesh_clear_curve_mirroring(at(3));
  EXPECT_EQ(c[1].mirrored_by, 1);
  EXPECT_EQ(c[3].mirror, 0);
}

// Setups that need no identity test: simple links, collapsed targets, direct links.
TEST_F(MirrorChainTest, SetupJoinsChainsOrUpdatesTheDirectLink) {
  c[1].collapsed = 1;
  vmesh_set_curve_mirroring(at(0), at(1), 0, 1, 0, 0, 0);
  EXPECT_EQ(c[0].mirror_curve, nullptr);  // a collapsed target: nothing
  c[1].collapsed = 0;
  // Both ends of their chains: the first becomes the second's mirror, exact.
  vmesh_set_curve_mirroring(at(0), at(1), 0, 1, 0, 0, 0);
  EXPECT_EQ(c[0].mirror_curve, at(1));
  EXPECT_EQ(c[0].mirror_simple, 1);
  EXPECT_EQ(c[0].mirror_simple_in_effect, 1);
  EXPECT_EQ(c[0].mirror, 0);
  EXPECT_EQ(c[1].mirrored_by, 1);
  // Named again, in either order: only the link's weak and octree flags change.
  vmesh_set_curve_mirroring(at(1), at(0), 0, 0, 1, 1, 1);
  EXPECT_EQ(c[0].mirror_curve, at(1));
  EXPECT_EQ(c[1].mirror_curve, nullptr);
  EXPECT_EQ(c[0].mirror_weak, 1);
  EXPECT_EQ(c[0].mirror_octree, 1);
  EXPECT_EQ(c[0].mirror_octree_given, 1);
  EXPECT_EQ(c[1].mirrored_by, 1);
  // Joining a curve to one mirrored by others: it takes the place of its chain's end.
  vmesh_set_curve_mirroring(at(2), at(0), 0, 1, 0, 0, 0);
  EXPECT_EQ(vmesh_find_curve_mirror_root(at(2)), vmesh_find_curve_mirror_root(at(0)));
  int total = 0;
  for (const vmesh_curve_rec& x : c) total += x.mirrored_by;
  EXPECT_EQ(total, 2);  // every link counted once
}

TEST_F(MirrorChainTest, RequestOntoACollapsedCurveIsDropped) {
  vmesh_run.warnings_off = 1;
  const int before = vmesh_run.warning_count;
  link(0, 1);
  --c[1].mirrored_by;  // the input names the target without counting it
  c[0].mirror_simple = c[0].mirror_octree = c[0].mirror_octree_given = 1;
  c[0].mirror_simple_in_effect = 1;
  c[1].collapsed = 1;
  vmesh_check_curve_mirror_request(at(0));
  EXPECT_EQ(c[0].mirror_curve, nullptr);
  EXPECT_EQ(c[0].mirror + c[0].mirror_weak + c[0].mirror_simple + c[0].mirror_octree + c[0].mirror_octree_given, 0);
  EXPECT_EQ(c[0].mirror_simple_in_effect, 1);
  EXPECT_EQ(c[1].mirrored_by, 0);
  EXPECT_EQ(vmesh_run.warning_count, before + 1);
  vmesh_run.warnings_off = 0;
}

TEST(MirrorInterfaceTest, InterfacesOfNoMirrorableKind) {
  vmesh_interface_rec vertices, regions;
  vertices.id = 4, vertices.side_kind = VMESH_VERTEX;
  regions.id = 5, regions.side_kind = VMESH_REGION;
  vmesh_model.registry.counts[VMESH_REG_INTERFACE] = 2;
  vmesh_check_interface_mirror(&vertices);
  vmesh_check_interface_mirror(&regions);
  EXPECT_EQ(vertices.id, 4);
  EXPECT_EQ(regions.id, 0);  // discarded
  EXPECT_EQ(vmesh_model.registry.counts[VMESH_REG_INTERFACE], 1);
  vmesh_model.registry.counts[VMESH_REG_INTERFACE] = 0;
}
}  // namespace
