// Every test of the main program keeps its settings in a folder of its own, never in the
// user's configuration; its window placement is preset.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../Support/MvSettingsFile.h"

namespace {

class ConfigFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("mv_config_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    // The frames of the tests open at the size their pixels are calibrated for.
    mv_test::preset_window_placement(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

 private:
  std::filesystem::path folder;
};

[[maybe_unused]] ::testing::Environment* const config_folder = ::testing::AddGlobalTestEnvironment(new ConfigFolder);

}  // namespace
