// Quality statistics and report of small meshes built by hand: classes, means, worst
// element, merged distributions, per-entity lines and the run-ending checks.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Vmesh/vmesh_quality.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshMeshFixture.h"
#include "VmeshRaised.h"
#include "ZKTextInput.h"

namespace {

using vmesh_test::MeshTest;

// Drives the mesher's quality evaluation on elements made by hand. A test builds triangles, quads,
// tetrahedra or hexahedra, wraps their listings in entity records and hands these to run, which
// calculates and reports in one go. Results are then read either from the text in io.msg and
// io.err or from the global vmesh_quality_state, which keeps the numbers of the last run. The
// quality type is a global setting too, so it is saved and put back around each test.
class VmeshQualityTest : public MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    // The counter is global and some tests expect exactly one warning, so it has to start from
    // zero here.
    vmesh_run.warning_count = 0;
    vmesh_run.warnings_off = 0;
    vmesh_run.silence = 0;
    saved_type = vmesh_settings.o.quality;
  }
  void TearDown() override {
    // The entity records point at the listings, so the mesher's list is emptied before the pools
    // below are destroyed, and the mesh itself goes last.
    vmesh_set_quality_entities({});
    for (vmesh_pool_rec* p : listings) vmesh_destroy_pool(p);
    vmesh_settings.o.quality = saved_type;
    MeshTest::TearDown();
  }
  // A listing (pool of record pointers) holding the items.
  template <class T>
  vmesh_pool_rec* listing(const std::vector<T*>& items) {
    // The pool items are pointers, not records: a listing refers to elements that belong to the
    // mesh, and destroying it gives back the pointers alone.
    vmesh_pool_rec* p = vmesh_create_pool(4, sizeof(void*));
    for (T* item : items) *static_cast<void**>(vmesh_get_pool_item(p)) = item;
    // Remembered for TearDown, so a listing stays valid for the whole test and one entity record
    // can be passed to several runs.
    listings.push_back(p);
    return p;
  }
  vmesh_node_rec* snode(double x, double y, void* owner, int type = VMESH_SURFACE) {
    return node(x, y, 0.0, type, owner);
  }
  // A triangle with its three edges, all owned by the entity.
  vmesh_face_rec* tria(void* owner, const double (&p)[3][2], int type = VMESH_SURFACE) {
    // Three new nodes are made on each call, so two triangles with equal coordinates still share
    // no node or edge. The ideal triangle can therefore be used twice in one mesh.
    vmesh_node_rec* n[3];
    for (int k = 0; k < 3; ++k) n[k] = snode(p[k][0], p[k][1], owner, type);
    for (int k = 0; k < 3; ++k) edge(n[k], n[(k + 1) % 3], type, owner);
    return face(n[0], n[1], n[2], type, owner);
  }
  // Fills in the faces alone; the other fields keep the defaults of the record. Tests then set
  // flags such as hidden, mapped or iso_faces on the returned copy, or add quads and nodes to it.
  vmesh_quality_entity_rec surface(int id, const std::vector<vmesh_face_rec*>& faces, int kind = VMESH_SURFACE) {
    vmesh_quality_entity_rec s;
    s.kind = kind;
    s.id = id;
    s.faces = listing(faces);
    // The count is stored beside the listing and must agree with it, so both are taken from the
    // same vector.
    s.face_count = static_cast<int>(faces.size());
    return s;
  }
  // Runs the calculation and the report with the type; what they raised (-1 none).
  zk_test::Raised run(int type, std::vector<vmesh_quality_entity_rec> entities) {
    // Set on each call, so a second run in the same test may ask for other parts of the report.
    vmesh_settings.o.quality = type;
    vmesh_set_quality_entities(std::move(entities));
    // Both steps sit in one guarded call. An error raised by the calculation leaves the lambda, so
    // the report is then not printed, and an error found first by the report is caught just the
    // same.
    return zk_test::vmesh_raised([] {
      vmesh_calculate_quality();
      vmesh_report_quality();
    });
  }
  // The lines of a stream, one per message (each message starts a new line, so an
  // empty last message leaves a line break at the end).
  static std::vector<std::string> lines(const std::ostringstream& s) {
    // "a\nb\n" gives the three items "a", "b" and "". The last one is the text behind the final
    // line break and is kept even when empty, which is why the expected reports end in an empty
    // line.
    std::vector<std::string> v;
    const std::string text = s.str();
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      v.push_back(text.substr(at, end - at));
    v.push_back(text.substr(at));
    return v;
  }

  // Collects the message stream (msg) and the error stream (err). Text from several runs in one
  // test piles up, so a test that checks for missing text either does so before the next run or
  // clears the stream.
  zk_test::TextInput io;
  // Each pool made by listing, destroyed in TearDown.
  std::vector<vmesh_pool_rec*> listings;
  int saved_type = 1;
};

// Ideal, right isosceles, fair and flat triangles: qualities 1, sqrt(3)/2, 0.69282 and
// 0.43849 (6.92820323 area / sum of squared sides).
constexpr double kIdeal[3][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.5, 0.86602540378443865}};
// Area 0.5 and squared sides 1 + 1 + 2 = 4 give 6.92820323 * 0.5 / 4 = 0.866025, a hair above the
// class limit 0.866. The x ranges of the four triangles are apart, so they do not overlap in one
// mesh.
constexpr double kRight[3][2] = {{3.0, 0.0}, {4.0, 0.0}, {3.0, 1.0}};
// Area 1 and squared sides 4 + 1 + 5 = 10 give 0.69282, in the middle class (0.866 - 0.577).
constexpr double kFair[3][2] = {{6.0, 0.0}, {8.0, 0.0}, {6.0, 1.0}};
// Area 0.1 and squared sides 1 + 0.29 + 0.29 = 1.58 give 0.43849, in the lowest class.
constexpr double kFlat[3][2] = {{10.0, 0.0}, {11.0, 0.0}, {10.5, 0.2}};

// The report part of the message stream: from the first heading on.
std::vector<std::string> report_lines(const std::vector<std::string>& all) {
  // rfind with position 0 matches at the start of the line alone, so it acts as a prefix test.
  // Whatever was printed before the first heading is dropped. Without a heading k reaches the end
  // and the result is empty.
  size_t k = 0;
  while (k < all.size() && all[k].rfind("Quality of", 0) != 0 && all[k].rfind("Angles of", 0) != 0 &&
         all[k].rfind("Valency of", 0) != 0)
    ++k;
  return {all.begin() + static_cast<long>(k), all.end()};
}

void expect_lines(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  // The size check must stop the function, since the loop indexes got by the length of want. It
  // returns from this helper only; the calling test goes on after the failure.
  ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(got);
  for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(got[k], want[k]) << "line " << k;
}

// Checks the whole text of a report with one triangle for each kind of shape. The means follow
// from the four qualities: 2.99734 / 4 = 0.74933, and 4 / (1 + 1.15470 + 1.44338 + 2.28055) =
// 0.68043. In the distributions the empty bins at either end are drawn together into one line,
// such as 0.000 - 0.400 or 145.0 - 175.0, while empty bins between filled ones keep a line each.
TEST_F(VmeshQualityTest, ReportOfIdealAndDistortedTrianglesWithDistributions) {
  void* s = entity(0);
  // A braced list is evaluated from left to right, so kFlat is created last and becomes face 4,
  // the number in the worst quality line.
  std::vector<vmesh_face_rec*> f = {tria(s, kIdeal), tria(s, kRight), tria(s, kFair), tria(s, kFlat)};
  // Bit 1 asks for the qualities, 2 for the angles and 8 for the distributions. Bit 4, left out
  // here, would add the node valencies.
  const zk_test::Raised r = run(1 | 2 | 8, {surface(7, f)});
  // The error text goes into the failure message, and the test stops because a report cut short
  // would only give misleading differences.
  ASSERT_EQ(r.number, -1) << r.text;
  // Angles: 60 x3, 45 45 90, 90 26.565 63.435, 21.801 21.801 136.397 degrees.
  expect_lines(report_lines(lines(io.msg)),
               {"Quality of unstructured triangles:",
                "         2 : (1.000 - 0.866)  50.00 %",  // the right isosceles one sits just above 0.866
                "         1 : (0.866 - 0.577)  25.00 %",
                "         1 : (0.577 - 0.000)  25.00 %",
                "   0.74933 : arithmetic mean quality",
                "   0.68043 : harmonic mean quality",
                "   0.43849 : worst quality (4)",
                "",
                "         0 : (0.000 - 0.400)   0.00 %",
                "         1 : (0.400 - 0.450)  25.00 %",
                "         0 : (0.450 - 0.500)   0.00 %",
                "         0 : (0.500 - 0.550)   0.00 %",
                "         0 : (0.550 - 0.600)   0.00 %",
                "         0 : (0.600 - 0.650)   0.00 %",
                "         1 : (0.650 - 0.700)  25.00 %",
                "         0 : (0.700 - 0.750)   0.00 %",
                "         0 : (0.750 - 0.800)   0.00 %",
                "         0 : (0.800 - 0.850)   0.00 %",
                "         1 : (0.850 - 0.900)  25.00 %",
                "         0 : (0.900 - 0.950)   0.00 %",
                "         1 : (0.950 - 1.000)  25.00 %",
                "",
                "Angles of unstructured triangles:",
                "         3 : (  0.0 -  30.0)  25.00 %",
                "         8 : ( 30.0 -  90.0)  66.67 %",  // both right angles are normal
                "         1 : ( 90.0 - 180.0)   8.33 %",
                "    21.801 - minimum dihedral angle",
                "   136.397 - maximum dihedral angle",
                "",
                "         0 : (  5.0 -  15.0)   0.00 %",
                "         2 : ( 15.0 -  25.0)  16.67 %",
                "         1 : ( 25.0 -  35.0)   8.33 %",
                "         0 : ( 35.0 -  45.0)   0.00 %",
                "         2 : ( 45.0 -  55.0)  16.67 %",
                "         4 : ( 55.0 -  65.0)  33.33 %",
                "         0 : ( 65.0 -  75.0)   0.00 %",
                "         0 : ( 75.0 -  85.0)   0.00 %",
                "         2 : ( 85.0 -  95.0)  16.67 %",
                "         0 : ( 95.0 - 105.0)   0.00 %",
                "         0 : (105.0 - 115.0)   0.00 %",
                "         0 : (115.0 - 125.0)   0.00 %",
                "         0 : (125.0 - 135.0)   0.00 %",
                "         1 : (135.0 - 145.0)   8.33 %",
                "         0 : (145.0 - 175.0)   0.00 %",
                ""});
  EXPECT_EQ(io.err.str().find("Surface"), std::string::npos) << "no entity lines without bit 128";
}

// With both qualities at 1, the nineteen bins below 0.95 are empty and become one line, and the
// top bin holds everything. The worst line has no element number here. The expected texts show a
// number where the worst lies in the lowest class, as with 0.43849, and none for 1.00000 or for
// the tetrahedra's 0.84090.
TEST_F(VmeshQualityTest, IdealTrianglesMergeTheEmptyLowBinsAndNameNoWorstElement) {
  void* s = entity(0);
  const zk_test::Raised r = run(1 | 8, {surface(3, {tria(s, kIdeal), tria(s, kIdeal)})});
  ASSERT_EQ(r.number, -1) << r.text;
  expect_lines(report_lines(lines(io.msg)), {"Quality of unstructured triangles:",
                                             "         2 : (1.000 - 0.866) 100.00 %",
                                             "         0 : (0.866 - 0.577)   0.00 %",
                                             "         0 : (0.577 - 0.000)   0.00 %",
                                             "   1.00000 : arithmetic mean quality",
                                             "   1.00000 : harmonic mean quality",
                                             "   1.00000 : worst quality",
                                             "",
                                             "         0 : (0.000 - 0.950)   0.00 %",
                                             "         2 : (0.950 - 1.000) 100.00 %",
                                             ""});
}

// Type 1 alone gives the quality block without distribution, and categories that have no elements
// print neither heading nor zeros.
TEST_F(VmeshQualityTest, DefaultTypePrintsQualityBlocksOnlyAndNothingForEmptyCategories) {
  void* s = entity(0);
  const zk_test::Raised r = run(1, {surface(3, {tria(s, kRight)})});
  ASSERT_EQ(r.number, -1) << r.text;
  const std::vector<std::string> got = report_lines(lines(io.msg));
  // Heading, three classes, two means and the worst quality make seven lines, and the empty text
  // after the last line break is the eighth.
  ASSERT_EQ(got.size(), 8u) << ::testing::PrintToString(got);
  EXPECT_EQ(got.front(), "Quality of unstructured triangles:");
  EXPECT_EQ(got.back(), "");
  for (const char* absent : {"Angles of", "Valency of", "quadrilaterals", "tetrahedra", "hexahedra"})
    EXPECT_EQ(io.msg.str().find(absent), std::string::npos) << absent;
}

// The twenty bins are 0.05 wide and a value on a limit belongs to the bin below it: 0.05 stays in
// bin 0 while 0.0500001 goes to bin 1, and 0.95 is in bin 18. Rounding can lift an ideal element
// slightly above 1, so values over 1 have to land in bin 19 and not index past the histogram.
TEST_F(VmeshQualityTest, HistogramBinsMoveBoundariesUpAndKeepQualitiesAboveOneInTheTopBin) {
  struct Case {
    double q;
    int bin;
  } cases[] = {{1e-9, 0}, {0.05, 0}, {0.0500001, 1}, {0.5, 9}, {0.95, 18}, {0.999, 19}, {1.0, 19},
               {1.0000005, 19}, {1.000002, 19}, {1.5, 19}};
  for (const Case& c : cases) EXPECT_EQ(vmesh_quality_bin(c.q), c.bin) << c.q;
}

// The worst element sits in the first entity and the second has a poor one of its own, 0.43849. If
// the worst value were started again for each entity, the later and better one would replace it.
TEST_F(VmeshQualityTest, WorstElementIsTheLowestOfAllEntitiesNotOfTheLastOne) {
  constexpr double kFlatter[3][2] = {{20.0, 0.0}, {21.0, 0.0}, {20.5, 0.05}};
  void* a = entity(0);
  void* b = entity(1);
  vmesh_face_rec* worst = tria(a, kFlatter);
  vmesh_face_rec* poor = tria(b, kFlat);
  const zk_test::Raised r = run(1, {surface(1, {tria(a, kIdeal), worst}), surface(2, {poor})});
  ASSERT_EQ(r.number, -1) << r.text;
  // The state outlives the report, so the numbers are compared directly instead of through the
  // rounded text.
  const vmesh_quality_stats& t = vmesh_quality_state.quality[VMESH_Q_TRIA];
  EXPECT_EQ(t.count, 3);
  // Both flat triangles lie below 0.577; the ideal one does not.
  EXPECT_EQ(t.poor, 2);
  EXPECT_EQ(t.worst_id, worst->id);
  // The same formula by hand: area 0.5 * 1 * 0.05 = 0.025 and squared sides 1 + 2 * (0.25 +
  // 0.0025) = 1.505 give about 0.11509.
  EXPECT_NEAR(t.worst, 6.92820323 * 0.025 / (1.0 + 2 * 0.2525), 1e-12);
}

// Bit 128 adds one line per entity and category on the error stream. Its columns run differently
// from the report: for angles the normal ones come first, then the small and the large. The
// surface has 45, 45 and 90 degrees as normal, 21.8 twice as small and 136.4 as large, hence 3 2
// 1. The brackets hold the arithmetic mean, harmonic mean and worst for quality, and the smallest
// and largest for angles.
TEST_F(VmeshQualityTest, EntityLinesOnTheErrorStream) {
  void* s = entity(0);
  void* p = entity(1);
  vmesh_face_rec* iso = tria(p, kIdeal, VMESH_PATCH);
  // The mark makes the triangle an iso element, and iso_faces below gives the entity's number of
  // them. The patch then has no other triangle to evaluate: it gets no quality line, and its angle
  // line shows the untouched starting values 180 and 0.
  iso->mark = 1;
  vmesh_quality_entity_rec patch = surface(4, {iso}, VMESH_PATCH);
  patch.iso_faces = 1;
  const zk_test::Raised r = run(1 | 2 | 128, {surface(7, {tria(s, kRight), tria(s, kFlat)}), patch});
  ASSERT_EQ(r.number, -1) << r.text;
  std::vector<std::string> entity_lines;
  // The stream also carries the note on iso elements, so the entity lines are picked out by how
  // they begin.
  for (const std::string& l : lines(io.err))
    if (l.rfind("  Surface", 0) == 0 || l.rfind("  Patch", 0) == 0) entity_lines.push_back(l);
  // Means of 0.866025 and 0.438494: 0.652260 and 2 / (1/0.866025 + 1/0.438494) = 0.582200.
  expect_lines(entity_lines, {"  Surface     7:    tria quality:      1      0      1   (0.652 0.582 0.438)",
                              "  Surface     7:    tria  angles:      3      2      1   ( 21.8 136.4)",
                              "  Patch       4:    tria  angles:      0      0      0   (180.0   0.0)"});
  // The iso triangles count nowhere but get the note.
  EXPECT_EQ(vmesh_quality_state.quality[VMESH_Q_TRIA].count, 2);
  EXPECT_EQ(vmesh_quality_state.iso_trias, 1);
  EXPECT_NE(io.err.str().find("Quality of iso elements is not reported"), std::string::npos);
  EXPECT_EQ(vmesh_run.warning_count, 1);
}

// Two different exclusions are compared: a hidden entity stays out in any case, while one without
// element output comes back when bit 64 is set.
TEST_F(VmeshQualityTest, EntitiesLeftOutOfTheEvaluation) {
  void* s = entity(0);
  vmesh_quality_entity_rec hidden = surface(1, {tria(s, kFlat)});
  hidden.hidden = 1;
  vmesh_quality_entity_rec not_output = surface(2, {tria(s, kFlat)});
  not_output.output_elements = 0;
  // The list copies the records, so both can be passed again below; the copies refer to the same
  // listings.
  ASSERT_EQ(run(1, {hidden, not_output}).number, -1);
  EXPECT_EQ(vmesh_quality_state.quality[VMESH_Q_TRIA].count, 0);
  // This has to be checked before the second run, because that one does print a quality block into
  // the same stream.
  EXPECT_EQ(io.msg.str().find("Quality of"), std::string::npos);
  // Every entity with bit 64: the one not output counts, the hidden one still not.
  ASSERT_EQ(run(1 | 64, {hidden, not_output}).number, -1);
  // One and not two: the statistics start again with each run and the hidden triangle is still
  // missing.
  EXPECT_EQ(vmesh_quality_state.quality[VMESH_Q_TRIA].count, 1);
}

// A mapped entity is not expected to list triangles, so it is left out with a warning and the run
// goes on. Type 0 asks for no statistics at all, which shows that this check does not depend on
// the type.
TEST_F(VmeshQualityTest, MappedEntityWithTrianglesIsSkippedWithAWarningEvenForTypeZero) {
  struct Case {
    int kind;
    const char* text;
  } cases[] = {{VMESH_SURFACE, "Quality evaluation on surface 5 skipped"},
               {VMESH_PATCH, "Quality evaluation on patch 5 skipped"},
               {VMESH_SHELL, "Quality evaluation on shell 5 skipped"}};
  for (const Case& c : cases) {
    // Text and counter are cleared for each case, otherwise the warning of the case before would
    // add to the count.
    io.err.str("");
    vmesh_run.warning_count = 0;
    vmesh_quality_entity_rec e = surface(5, {tria(entity(0), kIdeal, c.kind)}, c.kind);
    // Set after the triangle was listed; the combination of this flag with a face listing is what
    // triggers the warning.
    e.mapped = 1;
    ASSERT_EQ(run(0, {e}).number, -1);
    EXPECT_NE(io.err.str().find(c.text), std::string::npos) << io.err.str();
    EXPECT_EQ(vmesh_run.warning_count, 1);
    EXPECT_EQ(io.msg.str().find("Quality of"), std::string::npos);
  }
}

// Three points on a line have no area, so the quality is exactly 0 and its reciprocal, needed for
// the harmonic mean, does not exist. The run ends with a message whose number depends on the type
// of the face. The last case shows this: its entity is a surface as in the first case, but its
// faces are of region type, and the result is 7114 without an entity name.
TEST_F(VmeshQualityTest, ZeroQualityElementEndsTheRunNamingElementAndEntity) {
  constexpr double kLine[3][2] = {{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}};
  struct Case {
    int kind;
    int number;
    const char* text;
  } cases[] = {{VMESH_SURFACE, 7121, "Zero quality face 2 detected on surface 9"},
               {VMESH_PATCH, 7122, "Zero quality face 2 detected on patch 9"},
               {VMESH_SHELL, 7123, "Zero quality face 2 detected on shell 9"},
               {VMESH_REGION, 7114, "Zero quality face 2 detected"}};
  for (const Case& c : cases) {
    // The mesh is built anew for each case so that face numbers start again at 1 and the flat
    // triangle is face 2, as the expected texts say.
    vmesh_destroy_mesh();
    vmesh_create_mesh_pools(4);
    void* s = entity(0);
    vmesh_face_rec* good = tria(s, kIdeal, c.kind);
    vmesh_face_rec* flat = tria(s, kLine, c.kind);
    ASSERT_EQ(flat->id, 2);
    const zk_test::Raised r =
        run(1, {surface(9, {good, flat}, c.kind == VMESH_REGION ? VMESH_SURFACE : c.kind)});
    EXPECT_EQ(r.number, c.number) << r.text;
    // The text of the region case is also the beginning of the other three, so it is the number
    // above that tells the cases apart.
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
  }
}

// The quad and the fan share the edge from k[1] to k[2]. These two nodes touch both kinds of
// element and count for neither. That leaves the centre with 4 edges and k[0] and k[3] with 3 each
// for the triangles, average 10 / 3 = 3.333, and k[4] and k[5] with 2 each for the quad.
TEST_F(VmeshQualityTest, FaceValencyLeavesOutNodesBetweenTrianglesAndQuads) {
  // A fan of four triangles round a centre node, and a quad on its right side.
  void* s = entity(0);
  vmesh_node_rec* c = snode(0.5, 0.5, s);
  vmesh_node_rec* k[6] = {snode(0, 0, s), snode(1, 0, s), snode(1, 1, s), snode(0, 1, s), snode(2, 0, s),
                          snode(2, 1, s)};
  // Four sides of the square and four spokes. The side from k[1] to k[2] comes from the pass with
  // i = 1, so the next line adds only the three remaining sides of the quad.
  for (int i = 0; i < 4; ++i) edge(k[i], k[(i + 1) % 4], VMESH_SURFACE, s), edge(c, k[i], VMESH_SURFACE, s);
  edge(k[1], k[4], VMESH_SURFACE, s), edge(k[4], k[5], VMESH_SURFACE, s), edge(k[5], k[2], VMESH_SURFACE, s);
  std::vector<vmesh_face_rec*> f;
  for (int i = 0; i < 4; ++i) f.push_back(face(k[i], k[(i + 1) % 4], c, VMESH_SURFACE, s));
  vmesh_quality_entity_rec e = surface(6, f);
  // Puts the quads in the unstructured category, under whose heading their valencies are expected.
  e.unstructured_quads = 1;
  e.quads = listing(std::vector<vmesh_quad_rec*>{quad(k[1], k[4], k[5], k[2], VMESH_SURFACE, s)});
  e.quad_count = 1;
  // Valencies are taken over the entity's node listing, so each of the seven nodes is entered
  // once, including the two that are left out of the result.
  e.nodes = listing(std::vector<vmesh_node_rec*>{c, k[0], k[1], k[2], k[3], k[4], k[5]});
  e.node_count = 7;
  ASSERT_EQ(run(4 | 8, {e}).number, -1);
  expect_lines(report_lines(lines(io.msg)), {"Valency of nodes of unstructured triangles:",
                                             "         3 : (    0 -     4) 100.00 %",
                                             "         0 : (    5 -     7)   0.00 %",
                                             "         0 : (    8 -  1000)   0.00 %",
                                             "     3.333 : average valency",
                                             "         3 : minimum valency",
                                             "         4 : maximum valency",
                                             "",
                                             "         2 :      3           66.67 %",
                                             "         1 :      4           33.33 %",
                                             "",
                                             "Valency of nodes of unstructured quarilaterals:",
                                             "         2 : (    0 -     2) 100.00 %",
                                             "         0 : (    3 -     5)   0.00 %",
                                             "         0 : (    6 -  1000)   0.00 %",
                                             "     2.000 : average valency",
                                             "         2 : minimum valency",
                                             "         2 : maximum valency",
                                             "",
                                             "         2 :      2          100.00 %",
                                             ""});
}

// Tetrahedra have their own class limits, 0.707 instead of 0.577 for the lowest, and a line for
// the average angle: (3 * 90 + 3 * 54.736 + 6 * 70.529) / 12 = 71.448. Each node belongs to one
// tetrahedron and so has three edges, which makes all eight valencies 3.
TEST_F(VmeshQualityTest, TetrahedronBlocksOfACornerAndARegularTetrahedron) {
  // Corner tetrahedron: quality 0.84090, dihedral angles 90 (x3) and 54.736 (x3);
  // regular one: quality 1, six angles of 70.529 degrees.
  vmesh_node_rec* n[8] = {node(0, 0, 0), node(1, 0, 0), node(0, 1, 0), node(0, 0, 1),
                          node(6, 6, 6), node(6, 4, 4), node(4, 6, 4), node(4, 4, 6)};
  // All pairs within each group of four nodes, six edges per tetrahedron; the two groups are not
  // connected.
  for (int t = 0; t < 2; ++t)
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j) edge(n[4 * t + i], n[4 * t + j]);
  // The second tetrahedron starts with n[5] before n[4] so that both have the same orientation. In
  // the order given, the triple product of its edge vectors is +16, and with the natural order it
  // would be -16.
  std::vector<vmesh_tetra_rec*> tetras = {vmesh_create_tetra(n[0], n[1], n[2], n[3], region(), nullptr),
                                          vmesh_create_tetra(n[5], n[4], n[6], n[7], region(), nullptr)};
  // Regions are filled in by hand, as the surface helper sets up faces only.
  vmesh_quality_entity_rec r;
  r.kind = VMESH_REGION;
  r.id = 2;
  r.tetras = listing(tetras);
  r.tetra_count = 2;
  r.nodes = listing(std::vector<vmesh_node_rec*>(n, n + 8));
  r.node_count = 8;
  const zk_test::Raised raised = run(1 | 2 | 4 | 8, {r});
  ASSERT_EQ(raised.number, -1) << raised.text;
  expect_lines(report_lines(lines(io.msg)), {"Quality of unstructured tetrahedra:",
                                             "         1 : (1.000 - 0.866)  50.00 %",
                                             "         1 : (0.866 - 0.707)  50.00 %",
                                             "         0 : (0.707 - 0.000)   0.00 %",
                                             "   0.92045 : arithmetic mean quality",
                                             "   0.91357 : harmonic mean quality",
                                             "   0.84090 : worst quality",
                                             "",
                                             "         0 : (0.000 - 0.800)   0.00 %",
                                             "         1 : (0.800 - 0.850)  50.00 %",
                                             "         0 : (0.850 - 0.900)   0.00 %",
                                             "         0 : (0.900 - 0.950)   0.00 %",
                                             "         1 : (0.950 - 1.000)  50.00 %",
                                             "",
                                             "Angles of unstructured tetrahedra:",
                                             "         0 : (  0.0 -  35.0)   0.00 %",
                                             "        12 : ( 35.0 - 105.0) 100.00 %",
                                             "         0 : (105.0 - 180.0)   0.00 %",
                                             "    71.448 : average dihedral angle",
                                             "    54.736 : minimum dihedral angle",
                                             "    90.000 : maximum dihedral angle",
                                             "",
                                             "         0 : (  5.0 -  45.0)   0.00 %",
                                             "         3 : ( 45.0 -  55.0)  25.00 %",
                                             "         0 : ( 55.0 -  65.0)   0.00 %",
                                             "         6 : ( 65.0 -  75.0)  50.00 %",
                                             "         0 : ( 75.0 -  85.0)   0.00 %",
                                             "         3 : ( 85.0 -  95.0)  25.00 %",
                                             "         0 : ( 95.0 - 175.0)   0.00 %",
                                             "",
                                             "Valency of nodes of unstructured tetrahedra:",
                                             "         8 : (    0 -     6) 100.00 %",
                                             "         0 : (    7 -    16)   0.00 %",
                                             "         0 : (   17 -  1000)   0.00 %",
                                             "     3.000 : average valency",
                                             "         3 : minimum valency",
                                             "         3 : maximum valency",
                                             "",
                                             "         8 :      3          100.00 %",
                                             ""});
}

// Each case breaks one rule between the flags of a region and its elements, and all of them must
// end with 3864. The mark tells an iso hexahedron from a plain one: mapped and extruded regions
// may not contain a marked one, and a region with hexa_request may contain neither an unmarked one
// nor more marked ones than iso_hexas says.
TEST_F(VmeshQualityTest, InconsistentMeshesEndTheRun) {
  struct Case {
    const char* what;
    // The changes are lambdas without captures, which convert to plain function pointers. They get
    // the finished record and the hexahedron and spoil them just before the run.
    void (*spoil)(vmesh_quality_entity_rec& r, vmesh_hexa_rec* h);
  } cases[] = {
      {"wedges in a region that is not extruded", [](vmesh_quality_entity_rec& r, vmesh_hexa_rec*) { r.wedge_count = 1; }},
      {"a mapped hexahedron with a mark",
       [](vmesh_quality_entity_rec& r, vmesh_hexa_rec* h) { r.mapped = 1, h->mark = 1; }},
      {"an extruded hexahedron with a mark",
       [](vmesh_quality_entity_rec& r, vmesh_hexa_rec* h) { r.extruded = 1, h->mark = 1; }},
      {"more hexahedra than iso hexahedra (found by the report)",
       [](vmesh_quality_entity_rec& r, vmesh_hexa_rec* h) { r.hexa_request = 1, r.iso_hexas = 0, h->mark = 1; }},
      {"a plain hexahedron among iso hexahedra",
       [](vmesh_quality_entity_rec& r, vmesh_hexa_rec*) { r.hexa_request = 1, r.iso_hexas = 0; }},
  };
  for (const Case& c : cases) {
    vmesh_node_rec* n[8];
    // The bits of i are the coordinates: bit 0 is x, bit 1 is y and bit 2 is z, so n[3] is (1, 1,
    // 0).
    for (int i = 0; i < 8; ++i) n[i] = node(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    // Counting by bits jumps across the face from n[1] to n[2]. Exchanging 2 with 3 and 6 with 7
    // makes the corners run round the bottom face and then, in the same sense, round the top.
    vmesh_node_rec* box[8] = {n[0], n[1], n[3], n[2], n[4], n[5], n[7], n[6]};
    vmesh_hexa_rec* h = vmesh_create_hexa(box, VMESH_REGION, region(), nullptr);
    vmesh_quality_entity_rec r;
    r.kind = VMESH_REGION;
    r.id = 3;
    r.hexas = listing(std::vector<vmesh_hexa_rec*>{h});
    r.hexa_count = 1;
    c.spoil(r, h);
    const zk_test::Raised raised = run(1, {r});
    // The number is the same for all cases, so the description is needed to see which one failed.
    EXPECT_EQ(raised.number, 3864) << c.what << ": " << raised.text;
  }
}

// Area 1.1e-5 and squared sides of about 1.5 give 5.08e-05. With the usual five decimals this
// would shrink to 0.00005, so small values change to the form 5.1e-05. Any quality above zero,
// however small, is still reported and does not end the run.
TEST_F(VmeshQualityTest, TinyWorstQualityPrintsInScientificFormWithItsElement) {
  constexpr double kSliver[3][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.5, 2.2e-5}};  // q = 5.08e-05
  void* s = entity(0);
  vmesh_face_rec* sliver = tria(s, kSliver);
  ASSERT_EQ(run(1, {surface(1, {tria(s, kIdeal), sliver})}).number, -1);
  const std::vector<std::string> got = report_lines(lines(io.msg));
  ASSERT_GE(got.size(), 7u);
  // Items 0 to 5 are the heading, three classes and two means, so the worst quality is item 6.
  EXPECT_EQ(got[6], "   5.1e-05 : worst quality (" + std::to_string(sliver->id) + ")");
}

// Squares are ideal quads, so each category must show quality 1 in the top bin and four right
// angles per quad. The flags decide the category: unstructured_quads leads to the first, mapped to
// the one ending in _MAP.
TEST_F(VmeshQualityTest, QuadsOfUnstructuredAndMappedEntitiesAndASecondRunStartsEmpty) {
  void* s = entity(0);
  // Unit squares at x = 0, 2 and 4 leave gaps of 1 and each makes its own four nodes, so none
  // shares an edge with another.
  auto square = [&](double x0) {
    vmesh_node_rec* n[4] = {snode(x0, 0, s), snode(x0 + 1, 0, s), snode(x0 + 1, 1, s), snode(x0, 1, s)};
    for (int i = 0; i < 4; ++i) edge(n[i], n[(i + 1) % 4], VMESH_SURFACE, s);
    return quad(n[0], n[1], n[2], n[3], VMESH_SURFACE, s);
  };
  vmesh_quality_entity_rec free_mesh, mapped;
  free_mesh.kind = mapped.kind = VMESH_SURFACE;
  free_mesh.id = 1, mapped.id = 2;
  free_mesh.unstructured_quads = 1, mapped.mapped = 1;
  free_mesh.quads = listing(std::vector<vmesh_quad_rec*>{square(0), square(2)});
  free_mesh.quad_count = 2;
  mapped.quads = listing(std::vector<vmesh_quad_rec*>{square(4)});
  mapped.quad_count = 1;
  ASSERT_EQ(run(1 | 2 | 8, {free_mesh, mapped}).number, -1);
  // A reference to the global state, not a copy, so the checks after the second run see the new
  // values.
  const vmesh_quality_state_rec& q = vmesh_quality_state;
  EXPECT_EQ(q.quality[VMESH_Q_QUAD].count, 2);
  EXPECT_EQ(q.quality[VMESH_Q_QUAD].good, 2);
  EXPECT_NEAR(q.quality[VMESH_Q_QUAD].sum, 2.0, 1e-9);
  // The top bin also takes a quality that rounding has put slightly above 1.
  EXPECT_EQ(q.quality[VMESH_Q_QUAD].histogram[19], 2);
  EXPECT_EQ(q.quality[VMESH_Q_QUAD_MAP].count, 1);
  EXPECT_EQ(q.quality[VMESH_Q_QUAD_MAP].histogram[19], 1);
  EXPECT_EQ(q.angles[VMESH_A_QUAD].normal, 8);  // right angles lie within 45 to 135 degrees
  EXPECT_EQ(q.angles[VMESH_A_QUAD_MAP].normal, 4);
  for (const char* heading : {"Quality of unstructured quadrilaterals:", "Angles of unstructured quadrilaterals:",
                              "Quality of structured quadrilaterals:", "Angles of structured quadrilaterals:"})
    EXPECT_NE(io.msg.str().find(heading), std::string::npos) << heading;
  // The structured angle percentages are of the structured quads alone.
  EXPECT_NE(io.msg.str().find("         4 : ( 45.0 - 135.0) 100.00 %"), std::string::npos);
  // A second run without those entities finds every statistic empty again.
  ASSERT_EQ(run(1 | 2 | 8, {}).number, -1);
  EXPECT_EQ(q.quality[VMESH_Q_QUAD].count, 0);
  EXPECT_EQ(q.quality[VMESH_Q_QUAD].histogram[19], 0);
  EXPECT_EQ(q.quality[VMESH_Q_QUAD_MAP].histogram[19], 0);
  // The worst quality starts at 1, the ideal value, so that any lower one replaces it.
  EXPECT_DOUBLE_EQ(q.quality[VMESH_Q_QUAD].worst, 1.0);
}

}  // namespace
