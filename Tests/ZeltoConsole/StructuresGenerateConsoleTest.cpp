// The structural generator through the console host: the structural model's command loop
// hands ZKSTRUCTURES_GENERATE, REINFORCEMENT and the model generator's SELECTION to the
// structural generator's loop, which then consumes the terminators; a step runs with the
// generator's step hook.
#include <gtest/gtest.h>

#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

class StructuresGenerateConsole : public ConsoleJobTest {};

TEST_F(StructuresGenerateConsole, GeneratorCommandsReachTheirLoops) {
  const std::string text =
      "TASK NAME \"g\" DIMENSION 2\n"
      "JOINT COORDINATES 1 0 0  2 1 0  3 2 0 ;\n"
      "ZKSTRUCTURES_GENERATE\n"
      "REINFORCEMENT ;\n"
      ";\n"
      "SELECTION \"ENDS\" LIST 3 1 ;\n"
      "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0.0\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_ENDS\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string err = job_file("job.err");
  EXPECT_EQ(err.find("Syntax error"), std::string::npos) << err;
  const std::string out = job_file("job.out");
  const size_t list = out.find("Output data for request: SELECTION_IDS_ENDS");
  ASSERT_NE(list, std::string::npos) << out;
  EXPECT_NE(out.find("  Step: 1  Iteration: ", list), std::string::npos) << out.substr(list);
  EXPECT_NE(out.find("\n    1          3          1 \n", list), std::string::npos) << out.substr(list);
}

// A break point armed for the structural generator stops the run inside its step hook,
// before (point 1) or after (point 2) the model generator's part of the step.
TEST_F(StructuresGenerateConsole, StructuralStepRunsTheGeneratorsStepHook) {
  for (const char* point : {"1", "2"}) {
    SCOPED_TRACE(point);
    const std::string text = std::string(
                                 "TASK NAME \"hooked\" DIMENSION 2\n"
                                 "JOINT COORDINATES 1 0 0  2 1 0 ;\n"
                                 "SELECTION \"ALL\" LIST 1 2 ;\n"
                                 "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0.0\n"
                                 "TERMINATE ID ") +
                             point +
                             " MODULE ZKStructuresGenerate\n"
                             "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
    EXPECT_NE(run(text), 0);
    const std::string msg = job_file("job.msg") + job_file("job.err");
    EXPECT_NE(msg.find(std::string("Break execution at break point: ") + point + ", in module ZKStructuresGenerate"),
              std::string::npos)
        << msg;
  }
}

}  // namespace
