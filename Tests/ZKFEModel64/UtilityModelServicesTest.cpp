// What the utility library asks of the calling thread's current model (node
// coordinates in expressions, the task name in file names, the negligible size), with
// the model read from input and the table as the model core fills it when it loads.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "ProcessInputTestFixture.h"
#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKFEModelServices.h"
#include "ZKUtils/ZKFileNames.h"
#include "ZKUtils/ZKInpFExc.h"

namespace {

class UtilityModelServicesTest : public ProcessInputTest {
 protected:
  void read_model(const std::string& text) {
    const Outcome r = run(text);
    ASSERT_EQ(r.number, -1) << r.text;
    FE_Model_Ptr.set(model.get());
  }
  static std::string error_text(EvalParser& parser, const char* expr) {
    try {
      parser.evaluate(expr, 0);
    } catch (ZKInpFExc* e) {
      e->Delete();
      return parser.result_str();
    }
    return "no error";
  }
};

// The table is filled by the model core as it loads, not by anyone else.
TEST_F(UtilityModelServicesTest, TheModelCoreFillsTheTable) {
  const ZKFEModelServices& s = zk_fe_model_services();
  EXPECT_NE(s.get_node_coords, nullptr);
  EXPECT_NE(s.get_node_ref_coords, nullptr);
  EXPECT_NE(s.get_mnode_coords, nullptr);
  EXPECT_NE(s.get_task_name, nullptr);
  EXPECT_NE(s.get_negligible_absolute_size_error, nullptr);
}

// node_coord(id, k): component k of the node with that input id (ids rounded).
TEST_F(UtilityModelServicesTest, ExpressionsReadTheNodesOfTheThreadsModel) {
  read_model("TASK DIMENSION 3\nJOINT COORDINATES\n 2 1.5 -2 7\n 9 4 5 6\n");
  EvalParser parser;
  EXPECT_DOUBLE_EQ(parser.evaluate("node_coord(2.4, 3)", 0), 7.0);
  EXPECT_DOUBLE_EQ(parser.evaluate("node_coord(9, 1) + node_coord(2, 1)", 0), 5.5);
  // Another thread has no current model.
  std::string text;
  std::thread([&] {
    EvalParser own;
    text = error_text(own, "node_coord(1, 2)");
  }).join();
  EXPECT_EQ(text, "No current model for function node_coord (col 17)");
}

// %TaskName% is the TASK NAME of the thread's model.
TEST_F(UtilityModelServicesTest, FileNamesTakeTheTaskName) {
  read_model("TASK NAME \"Wall_A\" DIMENSION 2\n");
  CString name("%TaskName%_%StepId%.zka");
  replace_predef_macros_in_file_name(name, 1);
  EXPECT_STREQ(name.GetString(), "Wall_A_0001.zka");
}

}  // namespace
