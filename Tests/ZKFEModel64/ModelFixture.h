// A model of the model core made the thread's current one, with the process command
// line given by the test and put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Process.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKRaised.h"

class FEModelTest : public ::testing::Test {
 protected:
  std::vector<std::string> saved_command_line = zk::platform::command_line();

  void TearDown() override { zk::platform::set_command_line(saved_command_line); }

  static std::unique_ptr<ZKFEModel> model_with_switches(std::vector<std::string> switches) {
    switches.insert(switches.begin(), "test");
    zk::platform::set_command_line(switches);
    return std::make_unique<ZKFEModel>();
  }

  using Raised = zk_test::Raised;
  static Raised raised_by(const std::function<void()>& f) { return zk_test::raised_by(f); }
};
