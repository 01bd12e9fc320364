// The Morvane executable run as a process without a display: start-up and shut-down,
// the batch modes' exit status, the settings file and the temporary files.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/RunProgram.h"
#include "Project/MvDorsellDoc.h"

namespace fs = std::filesystem;

namespace {

const std::string program = ZK_BIN_DIR "/Morvane";

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program with its own config and temporary folders.
class MorvaneProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("mv_program_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    fs::create_directories(folder / "tmp");
    fs::create_directories(folder / "work");
    save("XDG_CONFIG_HOME", (folder / "config").string());
    save("TMPDIR", (folder / "tmp").string());
    // No display: the program is run as a batch program or prints its usage.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
      save(name, "");
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value.second)
        ::setenv(name.c_str(), value.first.c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    fs::remove_all(folder);
  }
  void save(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved.push_back({name, {old != nullptr ? old : "", old != nullptr}});
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  int run(const std::vector<std::string>& args) { return zk::platform::run_program(program, args, &output); }
  std::vector<std::string> temp_files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "tmp")) names.push_back(entry.path().filename());
    return names;
  }
  fs::path project(const char* name) {
    const fs::path file = folder / "work" / name;
    std::ofstream(file) << "project";
    return file;
  }
  // A new project saved as a project file.
  fs::path saved_project(const char* name) {
    const fs::path file = folder / "work" / name;
    CDorsellDoc doc;
    doc.OnNewDocument();
    EXPECT_TRUE(doc.save_document(file.c_str(), 1));
    return file;
  }

  fs::path folder;
  std::string output;
  std::vector<std::pair<std::string, std::pair<std::string, bool>>> saved;
};

TEST_F(MorvaneProgram, WithoutADisplayOrABatchSwitchItPrintsItsUsage) {
  const fs::path house = saved_project("house.mrv");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {"nothing", {}, 2},
      {"a project", {house.string()}, 2},
      {"--help", {"--help"}, 0},
      {"--help after a project", {house.string(), "--help"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.args), c.status) << output;
    EXPECT_NE(output.find("Usage: Morvane [PROJECT.mrv] [/batch_execute | /execute]"), std::string::npos) << output;
    EXPECT_NE(output.find("/backupinpoutfiles"), std::string::npos) << output;
    // Nothing was started: no temporary files, no settings.
    EXPECT_TRUE(temp_files().empty());
    EXPECT_FALSE(fs::exists(folder / "config" / "Morvane" / "settings.ini"));
  }
}

TEST_F(MorvaneProgram, StartsAndEndsWithoutADisplay) {
  const fs::path house = saved_project("house.mrv");
  fs::remove_all(folder / "config");
  fs::create_directories(folder / "config");
  EXPECT_EQ(run({house.string(), "/execute"}), 0) << output;
  // The engine files and the base file are gone at exit.
  EXPECT_TRUE(temp_files().empty());
  // A first start writes the program key's defaults.
  const std::string settings = read_text(folder / "config" / "Morvane" / "settings.ini");
  EXPECT_NE(settings.find("[Software\\HalvryVovovavoda\\Morvane]\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("MorvaneCountry=sz:Austria\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("MorvaneLanguage=dword:2057\n"), std::string::npos) << settings;
}

TEST_F(MorvaneProgram, BatchRunsEndWithTheirStatus) {
  const fs::path house = saved_project("house.mrv");
  const fs::path text = project("house.txt");
  const fs::path missing = folder / "work" / "missing.mrv";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* said;  // part of the error text, or null for none
  };
  const Case cases[] = {
      {"project", {house.string(), "/batch_execute"}, 0, nullptr},
      {"project, execute", {house.string(), "/EXECUTE"}, 0, nullptr},
      {"engine switches", {"/silent", house.string(), "/num_threads=2", "/batch_execute"}, 0, nullptr},
      {"untitled", {"/batch_execute"}, 2, "the project is untitled"},
      {"untitled, execute", {"/execute"}, 2, "the project is untitled"},
      {"missing project", {missing.string(), "/batch_execute"}, 2, "cannot be opened"},
      {"no project file", {text.string(), "/batch_execute"}, 2, "is no project file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.args), c.status) << output;
    if (c.said != nullptr)
      EXPECT_NE(output.find(c.said), std::string::npos) << output;
    else
      EXPECT_EQ(output.find("Morvane:"), std::string::npos) << output;
    EXPECT_TRUE(temp_files().empty());
  }
}

// The values the new project derives at start-up go to the engine's message text, not
// to the console of the run.
TEST_F(MorvaneProgram, TheConsoleCarriesNoDerivationMessages) {
  const fs::path house = saved_project("house.mrv");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{}, {house.string(), "/batch_execute"}}) {
    SCOPED_TRACE(args.empty() ? std::string("no arguments") : args[0]);
    EXPECT_EQ(run(args), 0) << output;
    EXPECT_EQ(output.find("Seismic parameters"), std::string::npos) << output;
    EXPECT_EQ(output.find(" -> "), std::string::npos) << output;
  }
}

TEST_F(MorvaneProgram, AFileThatIsNoProjectEndsTheBatchRun) {
  const fs::path broken = project("broken.mrv");
  EXPECT_EQ(run({broken.string(), "/batch_execute"}), 2) << output;
  EXPECT_NE(output.find("cannot be opened"), std::string::npos) << output;
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(MorvaneProgram, AWorkingFolderThatCannotBeEnteredIsAWarning) {
  const fs::path house = saved_project("house.mrv");
  // Shown as a warning on the desktop (Test_MorvaneDesktop); without a display and a
  // batch switch nothing starts, so there is nothing to warn about.
  EXPECT_EQ(run({house.string(), "-D", "/no/such/folder"}), 2) << output;
  EXPECT_EQ(output.find("Unable to locate"), std::string::npos) << output;
  // In batch mode the warning answers itself and shows nothing.
  EXPECT_EQ(run({house.string(), "-D", "/no/such/folder", "/batch_execute"}), 0) << output;
  EXPECT_EQ(output.find("Unable to locate"), std::string::npos) << output;
}

TEST_F(MorvaneProgram, ExitDeletesStaleTemporaryFilesOnly) {
  const fs::path old_file = folder / "tmp" / "mrv1234.tmp.out";
  const fs::path new_file = folder / "tmp" / "mrv5678.tmp";
  const fs::path other = folder / "tmp" / "other.out";
  for (const fs::path& f : {old_file, new_file, other}) std::ofstream(f) << "x";
  // Accessed 25 hours ago: stale; 23 hours ago: kept.
  const std::time_t now = std::time(nullptr);
  const struct utimbuf old_times {now - 25 * 3600, now - 25 * 3600};
  const struct utimbuf new_times {now - 23 * 3600, now - 23 * 3600};
  ASSERT_EQ(::utime(old_file.c_str(), &old_times), 0);
  ASSERT_EQ(::utime(new_file.c_str(), &new_times), 0);
  ASSERT_EQ(::utime(other.c_str(), &old_times), 0);
  EXPECT_EQ(run({saved_project("house.mrv").string(), "/execute"}), 0) << output;
  EXPECT_FALSE(fs::exists(old_file));
  EXPECT_TRUE(fs::exists(new_file));
  EXPECT_TRUE(fs::exists(other));
}

}  // namespace
