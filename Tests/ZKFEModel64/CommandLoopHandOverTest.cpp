// The hand-over of words that the model core's loop does not know to the generator's
// loop (the generator library, loaded by the model): a command of the generator counts,
// and under DEBUG it ends the call with the generator's own line only.
#include <gtest/gtest.h>

#include "ProcessInputTestFixture.h"

namespace {

class CommandLoopHandOverTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    ProcessInputTest::SetUp();
    ASSERT_NE(model->get_generator_ptr(1), nullptr);
  }
};

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// POSTPROCESS is a generator command that only counts.
TEST_F(CommandLoopHandOverTest, GeneratorCommandsCountAndReadingGoesOn) {
  set_input("POSTPROCESS TASK DIMENSION 2 POSTPROCESS\n");
  EXPECT_EQ(model->process_zelto_format(), 3);
  EXPECT_EQ(model->get_dimension(), 2);
}

TEST_F(CommandLoopHandOverTest, UnderDebugAGeneratorCommandEndsTheCallWithItsOwnLine) {
  model->debug_mode = 1;
  set_input("POSTPROCESS TASK DIMENSION 2\n");
  EXPECT_EQ(model->process_zelto_format(), 1);
  EXPECT_EQ(model->get_dimension(), 0);
  EXPECT_EQ(count_of(err.str(), "The command:"), 1u) << err.str();
  EXPECT_NE(err.str().find("\n The command: POSTPROCESS has been executed. Next line: 1"), std::string::npos)
      << err.str();
  EXPECT_EQ(model->process_zelto_format(), 1);
  EXPECT_EQ(model->get_dimension(), 2);
  EXPECT_NE(err.str().find("\n The command: TASK has been executed. Next line: "), std::string::npos) << err.str();
}

TEST_F(CommandLoopHandOverTest, WithoutTopLevelClassAGeneratorRunEndsTheLoopWithZero) {
  ZKFEModel::top_level_process_zelto_format = nullptr;
  set_input("TASK DIMENSION 3 POSTPROCESS TASK NAME \"never\"\n");
  EXPECT_EQ(model->process_zelto_format(), 0);
  EXPECT_EQ(model->get_dimension(), 3);
  EXPECT_STRNE(model->task_name.GetString(), "never");
}

}  // namespace
