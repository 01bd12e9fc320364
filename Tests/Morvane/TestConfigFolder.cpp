// Every test of the main program keeps its settings in a folder of its own, never in the
// user's configuration.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

class ConfigFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("mv_config_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

 private:
  std::filesystem::path folder;
};

[[maybe_unused]] ::testing::Environment* const config_folder = ::testing::AddGlobalTestEnvironment(new ConfigFolder);

}  // namespace
