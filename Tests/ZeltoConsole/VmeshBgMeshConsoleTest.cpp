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

}  // namespace
