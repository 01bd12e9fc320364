// The application object of the widgets' tests, made when the tests start.
#include <gtest/gtest.h>

#include <QApplication>

namespace {

class WidgetsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "Test_MorvaneDisplay";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete app;
    app = nullptr;
  }
  QApplication* app = nullptr;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetsEnvironment);

}  // namespace
