// VMESH_GENERATE blocks in an engine input run through the console host with the real
// libraries: the mesher's progress and warnings reach the engine's streams, the input
// goes on after the block to a solved cantilever whose mesh a macro-element builds
// through the same output hooks, and an error in a block ends the job with the mesher's
// messages.
#include <gtest/gtest.h>

#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;

class VmeshGenerateConsoleTest : public ConsoleJobTest {};

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The cantilever of the macro-mesh test (L = 10, depth 1, E 1000, ν 0, tip load 0.01):
// the beam's tip deflection P L³/(3 E I) + P L/(κ G A) = 0.04024, met within 3 % by the
// bilinear 100 x 2 mesh. Two mesher runs stand before and after the mesh.
TEST_F(VmeshGenerateConsoleTest, BlocksRunToTheirEndAndTheJobSolvesItsModel) {
  const std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "VMESH_GENERATE \"-k 2 -bogus\"\n"
      "  #a #comment\n"
      "  VIEW_MODEL all of it\n"
      "vmesh_end\n"
      "MACRO_JOINT COORDINATES 1 10 1 2 0 1 3 0 0 4 10 0\n"
      "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD DIVISION 100 DIR 2 DIVISION 2\n"
      "  GROUP 1 NODEPROP \"clamp\" ID 2 ID 3 EXECUTE\n"
      "VMESH_GENERATE \"\"\nVMESH_END\n"
      "LOAD CASE 1 NAME \"tip\"\n"
      "  SUPPORT SIMPLE NODE 301 DOF 1 VALUE 0 NODE 301 DOF 2 VALUE 0 NODE 302 DOF 1 VALUE 0 NODE 302 DOF 2 VALUE 0\n"
      "  NODE 303 DOF 1 VALUE 0 NODE 303 DOF 2 VALUE 0\n"
      "  LOAD SIMPLE NODE 1 DOF 2 VALUE -0.0025 NODE 2 DOF 2 VALUE -0.005 NODE 3 DOF 2 VALUE -0.0025\n"
      "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_clamp\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg"), err = job_file("job.err");
  EXPECT_EQ(count(out, "VMESH started"), 2u) << out;
  EXPECT_EQ(count(out, "VMESH finished"), 2u);
  EXPECT_EQ(count(msg, "Program started"), 1u) << msg;
  EXPECT_EQ(count(msg, "Program continued"), 1u);
  EXPECT_EQ(count(msg, "Program finished"), 2u);
  EXPECT_NE(err.find("Unrecognized option -bogus (input ignored)"), std::string::npos) << err;
  EXPECT_EQ(count(err, "There is no entity in the model"), 2u);
  EXPECT_NE(err.find("Altogether 2 warnings have been generated"), std::string::npos);
  const auto u = node_table(out, "DISPLACEMENTS");
  ASSERT_EQ(u.count(2), 1u) << out;
  const double L = 10.0, h = 1.0, P = 0.01, E = 1000.0, G = 500.0, I = h * h * h / 12.0, kappa = 5.0 / 6.0;
  const double exact = P * L * L * L / (3 * E * I) + P * L / (kappa * G * h);
  EXPECT_NEAR(-u.at(2)[1], exact, 0.03 * exact);
  // The two corners named "clamp" (macro joints 2 and 3) are the ends of the clamped column.
  EXPECT_EQ(zk_console_test::printed_ids(out, "SELECTION_IDS_CLAMP"), (std::vector<int>{301, 303})) << out;
}

// A model whose vertex asks for a size finer than the octree can hold: the run settles it
// with the numbered warning, builds its octree over the quarter cylinder beside it and
// ends normally.
TEST_F(VmeshGenerateConsoleTest, TooFineVertexSizeIsCoarsenedWithItsWarning) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "VMESH_GENERATE \"\"\n"
      "  VERTEX 1 XYZ 1 0 0 SIZE 1e-13\n  VERTEX 2 XYZ 0 1 0 SIZE 5\n"
      "  VERTEX 3 XYZ 0 1 2 SIZE 5\n  VERTEX 4 XYZ 1 0 2 SIZE 5\n"
      "  CURVE 1 VERTEX 1 2 DEGREE 2 RATE 0.2\n  POLYGON 1 XYZ 1 1 0 WEIGHT 0.7071067811865476\n"
      "  CURVE 2 VERTEX 2 3 RATE 0.2\n"
      "  CURVE 3 VERTEX 3 4 DEGREE 2 RATE 0.2\n  POLYGON 1 XYZ 1 1 2 WEIGHT 0.7071067811865476\n"
      "  CURVE 4 VERTEX 4 1 RATE 0.2\n"
      "  SURFACE 1 DEGREE 2 1 CURVE 1 2 3 4 RATE 0.2\n"
      "  OUTPUT NO VERTEX 1 2 3 4 CURVE 1 2 3 4 SURFACE 1 // no element groups\n"
      "vmesh_end\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.err");
  const std::string msg = job_file("job.msg"), err = job_file("job.err");
  EXPECT_NE(msg.find("Octree built"), std::string::npos) << msg;
  EXPECT_NE(err.find("Too fine octree required at vertex 1. Vertex octree depth reduced to"), std::string::npos)
      << err;
  EXPECT_EQ(count(err, "Too fine octree required at vertex"), 1u);
  EXPECT_EQ(err.find("Program terminated"), std::string::npos);
}

TEST_F(VmeshGenerateConsoleTest, AnErrorInABlockEndsTheJobWithTheMeshersMessages) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "VMESH_GENERATE \"\"\n"
      "  frobnicate 1 2 3\n"
      "vmesh_end\n";
  EXPECT_NE(run(text), 0);
  const std::string err = job_file("job.err");
  EXPECT_NE(err.find("Unexpected or invalid keyword <FROBNICATE> encountered"), std::string::npos) << err;
  EXPECT_NE(err.find("Program terminated"), std::string::npos);
  EXPECT_NE(err.find("VMESH generator input error"), std::string::npos);
}

// The unit cube as a region of tetrahedra of the given size (no size: SIZE left out).
std::string cube_job(const std::string& size) {
  return "TASK DIMENSION 3\n"
         "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
         "ELEMENT TYPE ID 1 NAME \"tetras\" TYPE \"ZKIsoTetra<xxxx>\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
         "VMESH_GENERATE \"\"\n"
         "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
         "VERTEX 5 XYZ 0 0 1\nVERTEX 6 XYZ 1 0 1\nVERTEX 7 XYZ 1 1 1\nVERTEX 8 XYZ 0 1 1\n"
         "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
         "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7\nCURVE 7 VERTEX 8 7\nCURVE 8 VERTEX 5 8\n"
         "CURVE 9 VERTEX 1 5\nCURVE 10 VERTEX 2 6\nCURVE 11 VERTEX 3 7\nCURVE 12 VERTEX 4 8\n"
         "SURFACE 1 CURVE 1 4 3 2\nSURFACE 2 CURVE 5 8 7 6\nSURFACE 3 CURVE 1 9 5 10\n"
         "SURFACE 4 CURVE 3 12 7 11\nSURFACE 5 CURVE 4 9 8 12\nSURFACE 6 CURVE 2 10 6 11\n"
         "REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 " +
         (size.empty() ? std::string() : "SIZE " + size + " ") + "ELEMGROUP 1 1 1 1\nvmesh_end\n";
}

// The kilobytes of the run's "Memory consumed" line, -1 without it.
long memory_kb(const std::string& msg) {
  const std::string label = "Memory consumed";
  const size_t at = msg.find(label);
  if (at == std::string::npos) return -1;
  const size_t unit = msg.find(" kB", at);
  if (unit == std::string::npos || msg.find('\n', at) < unit) return -1;
  return std::stol(msg.substr(at + label.size(), unit - at - label.size()));
}

// The memory line reports the peak of the mesh's blocks: more than nothing, and more for
// a finer mesh of the same cube.
TEST_F(VmeshGenerateConsoleTest, MemoryLineShowsThePeakOfTheMesh) {
  long kb[2] = {};
  const char* sizes[2] = {"0.5", "0.1"};
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(run(cube_job(sizes[k])), 0) << output << job_file("job.msg") << job_file("job.err");
    kb[k] = memory_kb(job_file("job.msg"));
    ASSERT_GT(kb[k], 0) << job_file("job.msg");
  }
  EXPECT_GT(kb[1], kb[0]);
}

// The tetrahedra count of the run's statistics, -1 without the line.
long tetras(const std::string& msg) {
  const std::string label = "Number of tetras:";
  const size_t at = msg.find(label);
  return at == std::string::npos ? -1 : std::stol(msg.substr(at + label.size()));
}

// A region's SIZE of 0 is no size: the cube meshes as without SIZE, from the sizes of its
// boundary. A FACTOR beside it is dropped with a warning, a SIZE UNI that gives 0 is warned
// about, and a negative size is refused.
TEST_F(VmeshGenerateConsoleTest, RegionSizeZeroIsNoSize) {
  ASSERT_EQ(run(cube_job("")), 0) << output << job_file("job.msg") << job_file("job.err");
  const long plain = tetras(job_file("job.msg"));
  ASSERT_GT(plain, 0) << job_file("job.msg");
  struct Case {
    const char* size;
    const char* warning;  // null for none
  } cases[] = {{"0", nullptr},
               {"0 FACTOR 2", "Factor specification ignored in region 1"},
               {"UNI", "Default zero mesh size specification detected at region 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ASSERT_EQ(run(cube_job(c.size)), 0) << output << job_file("job.msg") << job_file("job.err");
    const std::string msg = job_file("job.msg");
    EXPECT_EQ(tetras(msg), plain) << msg;
    if (c.warning != nullptr) {
      EXPECT_NE(msg.find(c.warning), std::string::npos) << msg;
    } else {
      EXPECT_EQ(msg.find("Altogether"), std::string::npos) << msg;
    }
  }
  EXPECT_NE(run(cube_job("-1")), 0);
  EXPECT_NE(job_file("job.msg").find("Positive or zero mesh size required"), std::string::npos) << job_file("job.msg");
}

// A block without entities warns and ends the mesh step: no octree, no discretization,
// nothing counted but the one rounded kilobyte of the report.
TEST_F(VmeshGenerateConsoleTest, EmptyModelEndsTheMeshStep) {
  ASSERT_EQ(run("TASK DIMENSION 3\nVMESH_GENERATE \"\"\nvmesh_end\n"), 0) << output << job_file("job.err");
  const std::string msg = job_file("job.msg");
  EXPECT_NE(msg.find("There is no entity in the model"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Input data analyzed"), std::string::npos) << msg;
  EXPECT_LT(msg.find("Input data analyzed"), msg.find("There is no entity in the model")) << msg;
  EXPECT_EQ(msg.find("Octree built"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("Discretization done"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("Number of"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Program finished"), std::string::npos) << msg;
  EXPECT_EQ(memory_kb(msg), 1) << msg;  // (0 - 1) / 1024 + 1 = 0.999
}

}  // namespace
