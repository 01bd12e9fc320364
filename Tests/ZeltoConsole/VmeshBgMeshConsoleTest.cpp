// A background-mesh file named by the option -m of VMESH_GENERATE is read by the
// octree step of the real run: a valid file lets the run finish, a file that gives a
// node twice ends the job with the mesher's message and the place in the file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

class VmeshBgMeshConsoleTest : public ConsoleJobTest {
 protected:
  std::string job(const std::string& bg_name, const std::string& lines) {
    const std::string path = (folder / bg_name).string();
    std::ofstream(path) << lines;
    return "TASK DIMENSION 3\n"
           "VMESH_GENERATE \"-m " + path + "\"\n"
           "  VERTEX 1 XYZ 0 0 0\n"
           "  VERTEX 2 XYZ 4 4 4\n"
           "vmesh_end\n";
  }
};

TEST_F(VmeshBgMeshConsoleTest, ValidFileIsReadDuringTheRun) {
  ASSERT_EQ(run(job("sizes.bgm", "# two sized nodes on an edge\n3 1\n2 1 0 0\n1 1 1 1 0.5\n2 3 3 3 0.25\n1 1 2\n")), 0)
      << output << job_file("job.err");
  const std::string msg = job_file("job.msg");
  EXPECT_NE(msg.find("Octree built"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Program finished"), std::string::npos) << msg;
}

TEST_F(VmeshBgMeshConsoleTest, RepeatedNodeIdEndsTheJob) {
  EXPECT_NE(run(job("twice.bgm", "3 1\n2 1 0 0\n1 1 1 1 0.5\n\n1 3 3 3 0.25\n1 1 2\n")), 0);
  const std::string err = job_file("job.err");
  EXPECT_NE(err.find("Invalid bg node number detected"), std::string::npos) << err;
  EXPECT_NE(err.find("twice.bgm, line 5"), std::string::npos) << err;
  EXPECT_NE(err.find("Program terminated"), std::string::npos) << err;
}

// A node record with nan or inf for a coordinate or its size is no valid record; a size of
// 1e308 is a size larger than the model (the octree's root level) and the run finishes.
TEST_F(VmeshBgMeshConsoleTest, NonFiniteNodeRecordsEndTheJobAndHugeSizesTakeTheRoot) {
  const struct {
    const char* node;  // the record of node 2
    bool refused;
  } cases[] = {{"2 nan 3 3 0.25", true}, {"2 3 inf 3 0.25", true}, {"2 3 3 3 nan", true}, {"2 3 3 3 -inf", true},
               {"2 3 3 3 1e308", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    const int status = run(job("hostile.bgm", std::string("3 1\n2 1 0 0\n1 1 1 1 0.5\n") + c.node + "\n1 1 2\n"));
    const std::string err = job_file("job.err");
    EXPECT_EQ(status, c.refused ? 1 : 0) << output << err;
    EXPECT_EQ(err.find("Invalid record in bg node section [node_id x y z msize]") != std::string::npos, c.refused)
        << err;
    if (c.refused) EXPECT_NE(err.find("hostile.bgm, line 4"), std::string::npos) << err;
  }
}

}  // namespace
