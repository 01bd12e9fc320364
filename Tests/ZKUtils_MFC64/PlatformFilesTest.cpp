/*
 * Exercises temporary file names, the working folder and the choice of the temporary folder
 * against the real file system. The fixture gives each test a folder of its own and deletes it
 * afterwards. Working folder and environment belong to the whole process, so the tests that change
 * them put the old values back.
 */
#include "Platform/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>

namespace zp = zk::platform;
namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep test programs running at the same time apart.
    folder_ = fs::temp_directory_path() /
              ("zk_platform_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(TempFolderTest, NamesAreUniqueAndCreatedEmpty) {
  struct Case {
    std::string folder;
    std::string prefix;
    std::string pattern;  // file name
  };
  const std::string dir = folder_.string();
  const Case cases[] = {
      {dir, "mrv", "mrv[0-9A-F]{8}\\.tmp"},
      {dir + "/", "mrvlonger", "mrv[0-9A-F]{8}\\.tmp"},  // prefix cut to 3 characters
      {dir, "", "[0-9A-F]{8}\\.tmp"},
  };
  std::set<std::string> names;
  for (const auto& c : cases) {
    for (int i = 0; i < 20; ++i) {
      std::string name = zp::temp_file_name(c.folder, c.prefix);
      ASSERT_FALSE(name.empty());
      fs::path path(name);
      EXPECT_TRUE(fs::equivalent(path.parent_path(), folder_)) << name;
      EXPECT_TRUE(std::regex_match(path.filename().string(), std::regex(c.pattern))) << name;
      // Asking for a name also creates the file, which reserves the name against the next call.
      EXPECT_TRUE(fs::is_regular_file(path)) << name;
      EXPECT_EQ(fs::file_size(path), 0u) << name;
      // The set spans all cases, so the 60 names must differ from each other across prefixes too.
      EXPECT_TRUE(names.insert(name).second) << name;
    }
  }
}

TEST_F(TempFolderTest, MissingFolderGivesNoName) {
  EXPECT_EQ(zp::temp_file_name((folder_ / "missing").string(), "mrv"), "");
}

TEST_F(TempFolderTest, WorkingFolderCanBeChanged) {
  std::string before = zp::current_folder();
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(fs::equivalent(before, fs::current_path()));
  ASSERT_TRUE(zp::set_current_folder(folder_.string()));
  EXPECT_TRUE(fs::equivalent(zp::current_folder(), folder_));
  // A failed change reports false and leaves the working folder as it was.
  EXPECT_FALSE(zp::set_current_folder((folder_ / "missing").string()));
  EXPECT_TRUE(fs::equivalent(zp::current_folder(), folder_));
  // Must come before TearDown deletes the folder that is current now.
  ASSERT_TRUE(zp::set_current_folder(before));
}

TEST(TempFolder, ComesFromTmpdirWithATrailingSlash) {
  const char* old = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer from getenv; the optional keeps unset apart
  // from empty.
  std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  struct Case {
    const char* tmpdir;  // nullptr: unset
    const char* folder;
  };
  const Case cases[] = {{nullptr, "/tmp/"}, {"", "/tmp/"}, {"/var/tmp", "/var/tmp/"}, {"/x/y/", "/x/y/"}};
  for (const auto& c : cases) {
    if (c.tmpdir)
      setenv("TMPDIR", c.tmpdir, 1);
    else
      unsetenv("TMPDIR");
    EXPECT_EQ(zp::temp_folder(), c.folder) << (c.tmpdir ? c.tmpdir : "(unset)");
  }
  if (saved)
    setenv("TMPDIR", saved->c_str(), 1);
  else
    unsetenv("TMPDIR");
}

}  // namespace
