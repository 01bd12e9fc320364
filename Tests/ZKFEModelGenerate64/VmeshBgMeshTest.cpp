// Background-mesh files written line by line as the format lays them out: sizes of
// nodes and of the elements between them sampled from the refined octree, listing
// files, warnings, and the numbered errors of malformed records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Vmesh/vmesh_bgmesh.h"
#include "VmeshOctreeFixture.h"
#include "VmeshRaised.h"

namespace {

namespace fs = std::filesystem;

// Each test writes a small background mesh, names it in the mesher's settings and lets
// vmesh_build_octree_bg_mesh refine the octree from it. The outcome is read back through size_at
// inside a box of 8 by 8 by 8, or as the number of the error raised. The octree and the settings
// are global, so a test that reads several meshes and wants to see the effect of one alone has to
// run TearDown and SetUp in between.
class BgMeshTest : public vmesh_test::OctreeTest {
 protected:
  void SetUp() override {
    OctreeTest::SetUp();
    // The process id keeps test processes that run at the same time out of each other's files.
    dir = fs::path(::testing::TempDir()) / ("vmesh_bgm_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    init(0.0, 0.0, 0.0, 8.0, 8.0, 8.0);
  }
  void TearDown() override {
    // The reader's own data goes first, while the octree fixture still stands. The error_code form
    // of remove_all does not throw, so a directory that cannot be deleted does not keep the base
    // class from cleaning up.
    vmesh_clean_up_bg_mesh();
    std::error_code ec;
    fs::remove_all(dir, ec);
    OctreeTest::TearDown();
  }

  std::string write(const std::string& name, const std::vector<std::string>& lines) {
    const fs::path p = dir / name;
    // Binary mode keeps the line ends a bare newline on any platform. An existing file is
    // truncated, so read can reuse one name several times within a test.
    std::ofstream out(p, std::ios::binary);
    for (const std::string& l : lines) out << l << "\n";
    return p.string();
  }
  void use(const std::string& path) {
    // snprintf cuts a name that is too long and still terminates it.
    std::snprintf(vmesh_settings.o.names[2], sizeof vmesh_settings.o.names[2], "%s", path.c_str());
  }
  int read(const std::vector<std::string>& lines) {
    use(write("mesh.bgm", lines));
    return vmesh_build_octree_bg_mesh();
  }
  // Gives the number of the error that ended the run. The reader is then left in the middle of a
  // file, so callers clean up before the next one.
  int error_of(const std::vector<std::string>& lines) {
    use(write("bad.bgm", lines));
    return zk_test::vmesh_raised([] { vmesh_build_octree_bg_mesh(); }).number;
  }

  fs::path dir;
};

TEST_F(BgMeshTest, NothingIsReadWithoutNameOrWithSizeFactorZero) {
  EXPECT_EQ(vmesh_build_octree_bg_mesh(), 0);
  use(write("mesh.bgm", {"3 1", "1 0 0 0", "1 4 4 4 0.5"}));
  vmesh_settings.o.bg_factor = 0.0;
  EXPECT_EQ(vmesh_build_octree_bg_mesh(), 0);
  // The file asks for 0.5 at this point; a size of more than half the box width shows that nothing
  // was imposed.
  EXPECT_GT(size_at(4, 4, 4), 4.0);
}

TEST_F(BgMeshTest, NodeSizesAreImposedAtTheNodes) {
  const double before = size_at(2, 6, 4);
  // The counts record gives nodes, edges, triangles and tetrahedra; a node record gives id, x, y,
  // z and size. Node 2 stands before node 1 here, so ids need not ascend, and blank or comment
  // lines may fall between records.
  ASSERT_EQ(read({"# nodes only", "3 1", "", "2 0 0 0", "   # comment", "2 2 6 4 0.25", "1 4 4 4 0.5"}), 1);
  EXPECT_NEAR(size_at(4, 4, 4), 0.5, 1e-6);
  EXPECT_NEAR(size_at(2, 6, 4), 0.25, 1e-6);
  EXPECT_GT(before, 1.0);
  // Far from both nodes the field stays coarse.
  EXPECT_GT(size_at(7.5, 0.5, 0.5), 1.0);
}

TEST_F(BgMeshTest, SizeFactorScalesTheNodeSizes) {
  // A node size of 1.0 times the factor 0.5 gives the 0.5 expected below.
  vmesh_settings.o.bg_factor = 0.5;
  ASSERT_EQ(read({"3 1", "1 0 0 0", "1 4 4 4 1.0"}), 1);
  EXPECT_NEAR(size_at(4, 4, 4), 0.5, 1e-6);
}

// Points inside each element (away from its nodes) get the element's size.
TEST_F(BgMeshTest, ElementsAreSampledBetweenTheirNodes) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::array<double, 3>> inside;
  };
  // All nodes have size 0.25, and the points tested lie away from them, so only sampling of the
  // element itself can refine there. After the node count, mesh type 3 counts edges, triangles and
  // tetrahedra, type 4 edges, quads and hexahedra, and type 7 has seven counts, with the pyramid
  // fifth and the wedge sixth.
  const Case cases[] = {
      {"edge", {"3 1", "2 1 0 0", "1 1 4 4 0.25", "2 7 4 4 0.25", "1 1 2"}, {{{2.5, 4, 4}}, {{4, 4, 4}}, {{5.5, 4, 4}}}},
      {"triangle",
       {"3 1", "3 0 1 0", "1 1 1 4 0.25", "2 7 1 4 0.25", "3 1 7 4 0.25", "1 1 2 3"},
       {{{3, 3, 4}}, {{2, 5, 4}}, {{5, 2, 4}}}},
      {"quad",
       {"4 1", "4 0 1 0", "1 1 1 4 0.25", "2 7 1 4 0.25", "3 7 7 4 0.25", "4 1 7 4 0.25", "1 1 2 3 4"},
       {{{4, 4, 4}}, {{2.5, 5.5, 4}}, {{6, 2, 4}}}},
      {"tetra",
       {"3 1", "4 0 0 1", "1 1 1 1 0.25", "2 7 1 1 0.25", "3 1 7 1 0.25", "4 1 1 7 0.25", "1 1 2 3 4"},
       {{{2.5, 2.5, 2.5}}, {{4, 2, 1.5}}, {{2, 2, 4}}}},
      {"hexa",
       {"4 1", "8 0 0 1", "1 3 3 3 0.25", "2 5 3 3 0.25", "3 5 5 3 0.25", "4 3 5 3 0.25", "5 3 3 5 0.25",
        "6 5 3 5 0.25", "7 5 5 5 0.25", "8 3 5 5 0.25", "1 1 2 3 4 5 6 7 8"},
       {{{4, 4, 4}}, {{3.5, 4.5, 3.8}}, {{4.5, 3.5, 4.5}}}},
      {"wedge",
       {"7 1", "6 0 0 0 0 0 1 0", "1 1 1 2 0.25", "2 7 1 2 0.25", "3 1 7 2 0.25", "4 1 1 6 0.25", "5 7 1 6 0.25",
        "6 1 7 6 0.25", "1 1 2 3 4 5 6"},
       {{{3, 3, 4}}, {{2, 2, 3}}, {{4, 2, 5}}}},
      {"pyramid",
       {"7 1", "5 0 0 0 0 1 0 0", "1 1 1 1 0.25", "2 7 1 1 0.25", "3 7 7 1 0.25", "4 1 7 1 0.25", "5 4 4 7 0.25",
        "1 1 2 3 4 5"},
       {{{4, 4, 3}}, {{3, 3, 2}}, {{5, 5, 1.5}}}},
  };
  for (const Case& k : cases) {
    // The framework has already run SetUp once, so each round tears down first and the last round
    // is left to the framework. Without a fresh octree the refinement of the previous shape could
    // satisfy the checks of the next.
    TearDown();
    SetUp();
    ASSERT_EQ(read(k.lines), 1) << k.name;
    // Twice the node size is allowed, since the field may grow a little between two samples.
    for (const auto& p : k.inside) EXPECT_LE(size_at(p[0], p[1], p[2]), 0.5) << k.name << " at " << p[0] << " " << p[1] << " " << p[2];
    // Outside the element the field is coarser.
    EXPECT_GT(size_at(7.9, 7.9, 7.9), 1.0) << k.name;
  }
}

TEST_F(BgMeshTest, NodeWithoutSizeEntersTheMeansAsCoarse) {
  // msize_type -1: a node of size -2 imposes nothing, and the edge to it is sampled
  // with sizes between 0.25 and the root size.
  ASSERT_EQ(read({"3 1 -1", "2 1 0 0", "1 1 4 4 0.25", "2 7 4 4 -2", "1 1 2"}), 1);
  EXPECT_NEAR(size_at(1, 4, 4), 0.25, 1e-6);
  EXPECT_GT(size_at(7, 4, 4), 1.0);
}

TEST_F(BgMeshTest, NodeOutsideTheBoxIsMovedIntoIt) {
  ASSERT_EQ(read({"3 1", "1 0 0 0", "1 4 4 8.5 0.25"}), 1);
  // Moved by 0.5: the size grows by 0.25 (times 0.85 in the octree's values).
  const double h = size_at(4, 4, 8);
  // The sum 0.25 + 0.25 gives 0.5, or 0.425 with the factor 0.85; both lie between the two bounds.
  EXPECT_LT(h, 1.0);
  EXPECT_GT(h, 0.25 + 1e-6);
}

TEST_F(BgMeshTest, WarningsForMidSideNodesAndTooFineSizes) {
  vmesh_run.warnings_off = 0;
  // Degree 2 gives the edge a third node at its middle. It costs one warning, and the edge is
  // still sampled.
  ASSERT_EQ(read({"3 2", "3 1 0 0", "1 1 4 4 0.25", "2 7 4 4 0.25", "3 4 4 4 0.25", "1 1 2 3"}), 1);
  EXPECT_EQ(vmesh_run.warning_count, 1);
  EXPECT_LE(size_at(4, 4, 4), 0.5);
  // The count carries on from the first file: the degree 3 and the size 1e-30 add one warning
  // each, 1 + 2 = 3.
  ASSERT_EQ(read({"3 3", "1 0 0 0", "1 4 4 4 1e-30"}), 1);
  EXPECT_EQ(vmesh_run.warning_count, 3);  // 8332, then 8031
  EXPECT_GT(size_at(4, 4, 4), 0.0);
  vmesh_run.warnings_off = 1;
}

TEST_F(BgMeshTest, ListingFileNamesItsMeshFiles) {
  const std::string base = (dir / "part").string();
  // A leading 0 in the first record marks a listing, followed by the number of files and the
  // naming type. Type 1 composes the names by appending .1, .2 and so on; type -1 reads them from
  // the lines that follow.
  write("part.1", {"3 1", "1 0 0 0", "1 2 2 2 0.25"});
  write("part.2", {"3 1", "1 0 0 0", "1 6 6 6 0.5"});
  use(base);
  // The listing file itself is the "-m" name; its files are that name numbered.
  write("part", {"0 2 1"});
  ASSERT_EQ(vmesh_build_octree_bg_mesh(), 1);
  EXPECT_NEAR(size_at(2, 2, 2), 0.25, 1e-6);
  EXPECT_NEAR(size_at(6, 6, 6), 0.5, 1e-6);

  TearDown();
  SetUp();
  const std::string a = write("a.bgm", {"3 1", "1 0 0 0", "1 2 6 2 0.25"});
  // Only the first word of a listed line is the name: the blanks before it and the words after it
  // are skipped.
  ASSERT_EQ(read({"0 1 -1", "  " + a + " ignored words"}), 1);
  EXPECT_NEAR(size_at(2, 6, 2), 0.25, 1e-6);
}

TEST_F(BgMeshTest, MalformedFilesEndTheRunWithTheirMessage) {
  // The inner listing has to exist before the table is built, because its path is part of a row.
  // Its x.bgm need not exist: 3727 for the nesting is expected, not 3004 for a missing file.
  const std::string listing = write("inner.bgm", {"0 1 -1", "x.bgm"});
  // The rows are meant to be well formed up to the record that fails, so that the number tells
  // which check stopped the run. In "node id" the counts announce one node but its record carries
  // id 2; in "repeated node id" the second record uses id 1 again, and both end in 3742.
  const struct {
    const char* name;
    std::vector<std::string> lines;
    int number;
  } cases[] = {
      {"empty", {}, 3014},
      {"no integer", {"abc"}, 3728},
      {"short mesh record", {"3"}, 3730},
      {"size type", {"3 1 2"}, 4044},
      {"degree", {"3 4"}, 3164},
      {"mesh type", {"5 1", "1 0 0 0"}, 3165},
      {"counts 3", {"3 1", "1 0 0"}, 3731},
      {"counts 4", {"4 1", "1 0"}, 3732},
      {"counts 7", {"7 1", "1 0 0 0 0 0 0"}, 3733},
      {"negative count", {"3 1", "1 -1 0 0"}, 3754},
      {"no nodes", {"3 1", "0 0 0 0"}, 3750},
      {"edge nodes", {"3 1", "1 1 0 0"}, 3751},
      {"face nodes", {"3 1", "2 0 1 0"}, 3752},
      {"tetra nodes", {"3 1", "3 0 0 1"}, 3753},
      {"node record", {"3 1", "1 0 0 0", "1 1 1 1"}, 3734},
      {"node id", {"3 1", "1 0 0 0", "2 1 1 1 1"}, 3742},
      {"repeated node id", {"3 1", "2 1 0 0", "1 1 1 1 1", "1 2 2 2 1", "1 1 2"}, 3742},
      {"negative size", {"3 1", "1 0 0 0", "1 1 1 1 -1"}, 3755},
      {"zero size", {"3 1 1", "1 0 0 0", "1 1 1 1 0"}, 4045},
      {"end of nodes", {"3 1", "2 0 0 0", "1 1 1 1 1"}, 3014},
      {"edge record", {"3 1", "2 1 0 0", "1 1 1 1 1", "2 2 2 2 1", "1 1"}, 3735},
      {"edge id", {"3 1", "2 1 0 0", "1 1 1 1 1", "2 2 2 2 1", "2 1 2"}, 3743},
      {"node reference", {"3 1", "2 1 0 0", "1 1 1 1 1", "2 2 2 2 1", "1 1 3"}, 3757},
      {"identical nodes", {"3 1", "2 1 0 0", "1 1 1 1 1", "2 2 2 2 1", "1 2 2"}, 3756},
      {"face record", {"3 1", "3 0 1 0", "1 1 1 1 1", "2 2 2 2 1", "3 3 3 1 1", "1 1 2"}, 3736},
      {"tetra id", {"3 1", "4 0 0 1", "1 1 1 1 1", "2 2 1 1 1", "3 1 2 1 1", "4 1 1 2 1", "0 1 2 3 4"}, 3746},
      {"hexa record", {"4 1", "8 0 0 1", "1 1 1 1 1", "2 2 1 1 1", "3 1 2 1 1", "4 1 1 2 1", "5 1 1 1 1",
                       "6 2 1 1 1", "7 1 2 1 1", "8 1 1 2 1", "1 1 2 3 4 5 6 7"}, 3741},
      {"listing record", {"0 2"}, 3729},
      {"naming type", {"0 2 2"}, 4043},
      {"too many files", {"0 100001 0"}, 4041},
      {"missing listed file", {"0 1 -1", (dir / "none.bgm").string()}, 3004},
      {"listing in a listing", {"0 1 -1", listing}, 3727},
      {"long listed name", {"0 1 -1", std::string(513, 'n')}, 4042},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(error_of(k.lines), k.number) << k.name;
    vmesh_clean_up_bg_mesh();
  }
  // A missing file named directly gives the same number as a missing file named in a listing.
  use((dir / "none.bgm").string());
  EXPECT_EQ(zk_test::vmesh_raised([] { vmesh_build_octree_bg_mesh(); }).number, 3004);
}

TEST_F(BgMeshTest, ComposedNamesAreBounded) {
  // A "-m" name of 511 characters: ".1" makes it longer than a listed name may be.
  fs::path p = dir;
  while (p.string().size() < 400) p /= std::string(40, 'd');
  // The length is spread over nested directories because file systems commonly limit a single name
  // to far less than 511 characters.
  fs::create_directories(p);
  // Appending an empty path adds the trailing separator, so the f's that follow form the file
  // name.
  std::string name = (p / "").string();
  name += std::string(511 - name.size(), 'f');
  ASSERT_EQ(name.size(), 511u);
  {
    // The inner scope closes the stream, which puts the record on disk before the mesher opens the
    // file.
    std::ofstream out(name);
    out << "0 1 1\n";
  }
  use(name);
  // The composed name has 511 + 2 = 513 characters, the same length as the listed name that raises
  // 4042 in the table of malformed files.
  EXPECT_EQ(zk_test::vmesh_raised([] { vmesh_build_octree_bg_mesh(); }).number, 4042);
}

TEST_F(BgMeshTest, SplitMeasureComparesTheEdgeWithTheCellsOfItsLevels) {
  // The cell sizes come from the root size (8) of the file's octree.
  ASSERT_EQ(read({"3 1", "1 0 0 0", "1 4 4 4 1"}), 1);
  // The measure is the squared edge length over the square of a length made of the cell sizes at
  // both ends, 8 / 2^level: 4 at level 1 and 1 at level 3. For levels 1 and 1 that length is 10,
  // so l2 = 100 gives 1 and l2 = 25 gives 25 / 100 = 0.25.
  const struct {
    double l2;
    int a, b;
    double measure;
  } cases[] = {
      {1e6, 0, 0, 0.0},                 // level 0 at both ends never splits
      {100.0, 1, 1, 1.0},               // (4 + 4) / 4 + 2 * 4 = 10
      {15.25 * 15.25, 1, 3, 1.0},       // (4 + 1) / 4 + 2 * 4 + 3 * 2 * 1
      {15.25 * 15.25, 3, 1, 1.0},       // the order of the ends does not matter
      {25.0, 1, 1, 0.25},
  };
  for (const auto& k : cases)
    EXPECT_NEAR(vmesh_get_bg_split_ratio(k.l2, k.a, k.b), k.measure, 1e-12) << k.a << " " << k.b;
}

}  // namespace
