// The hand-over of words that the model core's loop does not know to the generator's
// loop: a command of the generator counts, and under DEBUG it ends the call.
#include <gtest/gtest.h>

#include "ProcessInputTestFixture.h"

namespace {

class CommandLoopHandOverTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    ProcessInputTest::SetUp();
    saved_hooks = zk_fe_model_generator_hooks();
    // A generator whose loop takes the word GEN and nothing else.
    zk_fe_model_generator_hooks().process_zelto_format = [](ZKObject*) {
      static const char* const words[] = {"GEN"};
      return zkinp.read_keyword(1, words) == 0 ? 1 : 0;
    };
    model->generator = new ZKObject;
  }
  void TearDown() override {
    zk_fe_model_generator_hooks() = saved_hooks;
    ProcessInputTest::TearDown();
  }
  ZKFEModelGeneratorHooks saved_hooks;
};

TEST_F(CommandLoopHandOverTest, GeneratorCommandsCountAndReadingGoesOn) {
  set_input("GEN TASK DIMENSION 2 GEN\n");
  EXPECT_EQ(model->process_zelto_format(), 3);
  EXPECT_EQ(model->get_dimension(), 2);
}

TEST_F(CommandLoopHandOverTest, UnderDebugAGeneratorCommandEndsTheCallWithoutTheLine) {
  model->debug_mode = 1;
  set_input("GEN TASK DIMENSION 2\n");
  EXPECT_EQ(model->process_zelto_format(), 1);
  EXPECT_EQ(model->get_dimension(), 0);
  EXPECT_EQ(err.str().find("The command:"), std::string::npos) << err.str();
  EXPECT_EQ(model->process_zelto_format(), 1);
  EXPECT_EQ(model->get_dimension(), 2);
  EXPECT_NE(err.str().find("\n The command: TASK has been executed. Next line: "), std::string::npos) << err.str();
}

TEST_F(CommandLoopHandOverTest, WithoutTopLevelClassAGeneratorRunEndsTheLoopWithZero) {
  ZKFEModel::top_level_process_zelto_format = nullptr;
  set_input("TASK DIMENSION 3 GEN TASK NAME \"never\"\n");
  EXPECT_EQ(model->process_zelto_format(), 0);
  EXPECT_EQ(model->get_dimension(), 3);
  EXPECT_STRNE(model->task_name.GetString(), "never");
}

}  // namespace
