// Structural LOAD items of a load case through the console host: element body loads
// are read up to the first other word; a node load after them is no longer a LOAD item.
#include <gtest/gtest.h>

#include <string>

#include "ConsoleTestSupport.h"

namespace {

class StructuralLoadItemsConsoleTest : public zk_console_test::ConsoleJobTest {};

const char* const kModel =
    "TASK DIMENSION 2\n"
    "JOINT COORDINATES 1 0 0  2 1 0  3 2 0\n";

TEST_F(StructuralLoadItemsConsoleTest, BodyItemsThenTheLoadCaseGoesOn) {
  EXPECT_EQ(run(std::string(kModel) +
                "LOAD CASE 1 NAME \"gravity\"\n"
                "  LOAD BODY GROUP 1 BODY GROUP 1 ELEMENT 2\n"
                "  SUPPORT SIMPLE NODE 1 DOF 1\n"
                "TASK NAME \"after\"\n"),
            0)
      << output << job_file("job.msg");
}

TEST_F(StructuralLoadItemsConsoleTest, NodeLoadAfterABodyItemIsASyntaxError) {
  EXPECT_NE(run(std::string(kModel) + "LOAD CASE 1 LOAD BODY GROUP 1 SIMPLE NODE 2 DOF 1 VALUE 3\n"), 0) << output;
  const std::string msg = job_file("job.msg");
  EXPECT_NE(msg.find("Syntax error reading ZELTO input"), std::string::npos) << msg;
  EXPECT_NE(msg.find("SIMPLE"), std::string::npos) << msg;
}

}  // namespace
