// The Morvane executable run as a process without a display: start-up and shut-down,
// the batch modes' exit status, the settings file and the temporary files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/RunProgram.h"
#include "ProgramBatchRoadSupport.h"
#include "Project/AtomicFile.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvResults.h"
#include "Protocol/MvProtocolBuilder.h"
#include "Protocol/MvProtocolView.h"
#include "Protocol/MvRtfDocument.h"
#include "ZKFileBytes.h"

namespace fs = std::filesystem;

namespace {

// A verdict line of the batch run: "Morvane: analysis 02 \"...\": ..." or "Morvane: building: ...".
bool is_verdict_line(const std::string& line) {
  return line.rfind("Morvane: building: ", 0) == 0 ||
         (line.rfind("Morvane: analysis ", 0) == 0 && line.find("\": ") != std::string::npos);
}

// The console without the verdict lines.
std::string without_verdicts(const std::string& output) {
  std::string rest;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (!is_verdict_line(line)) rest += line + "\n";
  return rest;
}

const std::string program = ZK_BIN_DIR "/Morvane";

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Starts the program with its output dropped: the process, -1 when it cannot be made.
pid_t start_program(const std::vector<std::string>& args) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  ::dup2(null, 2);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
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

  // The one-storey project of the batch road, which runs two pushover analyses; the
  // change, when given, is made to it before it is saved again.
  template <class Change>
  fs::path one_storey_project(const char* name, Change change) {
    const fs::path file = folder / "work" / name;
    EXPECT_TRUE(mv_test::write_one_storey_project(file.string()));
    CDorsellDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(file.c_str()));
    change(doc);
    EXPECT_TRUE(doc.save_document(file.c_str(), 1));
    return file;
  }
  fs::path one_storey_project(const char* name) {
    const fs::path file = folder / "work" / name;
    EXPECT_TRUE(mv_test::write_one_storey_project(file.string()));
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
    for (const char* option : {"/backupinpoutfiles", "/notextures", "/rtf", "/analysis_workers=N"})
      EXPECT_NE(output.find(option), std::string::npos) << option << "\n" << output;
    // Nothing was started: no temporary files, no settings.
    EXPECT_TRUE(temp_files().empty());
    EXPECT_FALSE(fs::exists(folder / "config" / "Morvane" / "settings.ini"));
  }
}

TEST_F(MorvaneProgram, StartsAndEndsWithoutADisplay) {
  const fs::path house = saved_project("house.mrv");
  fs::remove_all(folder / "config");
  fs::create_directories(folder / "config");
  // The project lists no analysis: the run ends with 5, after the whole start-up.
  EXPECT_EQ(run({house.string(), "/execute"}), 5) << output;
  // The engine files and the base file are gone at exit.
  EXPECT_TRUE(temp_files().empty());
  // A first start writes the program key's defaults.
  const std::string settings = read_text(folder / "config" / "Morvane" / "settings.ini");
  EXPECT_NE(settings.find("[Software\\HalvryVovovavoda\\Morvane]\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("MorvaneCountry=sz:Austria\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("MorvaneLanguage=dword:2057\n"), std::string::npos) << settings;
}

// Values of the program key stored with another type than the program's stay as the
// user left them: the start takes its built-in values and writes nothing over them.
TEST_F(MorvaneProgram, KeepsSettingsStoredWithAnotherType) {
  const fs::path house = saved_project("house.mrv");
  fs::create_directories(folder / "config" / "Morvane");
  const std::string stored =
      "[Software\\HalvryVovovavoda\\Morvane]\nMorvaneCountry=dword:5\nMorvaneLanguage=sz:German\n";
  {
    std::ofstream out(folder / "config" / "Morvane" / "settings.ini", std::ios::binary);
    out << stored;
  }
  EXPECT_EQ(run({house.string(), "/execute"}), 5) << output;
  const std::string settings = read_text(folder / "config" / "Morvane" / "settings.ini");
  EXPECT_NE(settings.find("MorvaneCountry=dword:5\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("MorvaneLanguage=sz:German\n"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("MorvaneCountry=sz:"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("MorvaneLanguage=dword:"), std::string::npos) << settings;
}

TEST_F(MorvaneProgram, BatchRunsEndWithTheirStatus) {
  const fs::path house = one_storey_project("house.mrv");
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
      {"missing project", {missing.string(), "/batch_execute"}, 2, "cannot be opened (No such file or directory)"},
      {"no project file", {text.string(), "/batch_execute"}, 2, "is no project file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.args), c.status) << output;
    if (c.said != nullptr)
      EXPECT_NE(output.find(c.said), std::string::npos) << output;
    else
      EXPECT_EQ(without_verdicts(output).find("Morvane:"), std::string::npos) << output;
    EXPECT_TRUE(temp_files().empty());
  }
}

// The values the new project derives at start-up go to the engine's message text, not
// to the console of the run.
TEST_F(MorvaneProgram, TheConsoleCarriesNoDerivationMessages) {
  const fs::path house = saved_project("house.mrv");
  const struct {
    std::vector<std::string> args;
    int status;  // the usage without a display ends with 2; a project without analyses with 5
  } cases[] = {{{"--help"}, 0}, {{}, 2}, {{house.string(), "/batch_execute"}, 5}};
  for (const auto& [args, status] : cases) {
    SCOPED_TRACE(args.empty() ? std::string("no arguments") : args[0]);
    EXPECT_EQ(run(args), status) << output;
    EXPECT_EQ(output.find("Seismic parameters"), std::string::npos) << output;
    EXPECT_EQ(output.find(" -> "), std::string::npos) << output;
  }
}

TEST_F(MorvaneProgram, AFileThatIsNoProjectEndsTheBatchRun) {
  const fs::path broken = project("broken.mrv");
  EXPECT_EQ(run({broken.string(), "/batch_execute"}), 2) << output;
  // The reader's reason is said.
  EXPECT_NE(output.find("cannot be opened (An attempt was made to access " + broken.string() + " past its end)"),
            std::string::npos)
      << output;
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(MorvaneProgram, AWorkingFolderThatCannotBeEnteredIsAWarning) {
  const fs::path house = one_storey_project("house.mrv");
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
  EXPECT_EQ(run({saved_project("house.mrv").string(), "/execute"}), 5) << output;
  EXPECT_FALSE(fs::exists(old_file));
  EXPECT_TRUE(fs::exists(new_file));
  EXPECT_TRUE(fs::exists(other));
}

struct FileIdentity {
  ino_t inode = 0;
  std::string bytes;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity_of(const fs::path& file) {
  struct stat info {};
  ::stat(file.c_str(), &info);
  return {info.st_ino, read_text(file)};
}

// Mend: a batch run ended with status 0 when every analysis failed with an engine error,
// and when a project that loads ran no analysis at all (and was saved over). Now each
// failed analysis is named, the status tells a partial failure (4) from a run without
// any results (5), and a run without results leaves the project file as it was.
// Mend: the line of a failed analysis gave the engine's last words only ("Execution
// terminated"), the reason being in the analysis's own error file: it gives the engine's
// message number and text, of the element's error where the end only follows from it,
// with the member of the building the element is.
TEST_F(MorvaneProgram, ABatchRunNamesTheAnalysesThatFailed) {
  const struct Case {
    const char* name;
    fs::path project;
    int status;
    std::vector<std::string> said;  // the program's own lines (the engine's errors come before them)
    bool saved;
    const char* building = "";  // the start of the building's verdict line, "" none
  } cases[] = {
      {"both pushovers run", one_storey_project("good.mrv"), 0, {}, true,
       "Morvane: building: no verdict, not every analysis was run (not run: 01, 03, 04, 05, 06, 07, 08, 09, 11, 12, 13, "
       "14, 15, 16, 17)"},
      {"the static analysis fails",
       one_storey_project("static.mrv",
                          [](CDorsellDoc& doc) {
                            doc.analysis_types.flags[16] = 1;
                            mv_list_at<Mv_CeilingLoad>(doc.Mv_ProjectDocument::ceiling_loads, 0)->gamma_gs = NAN;
                          }),
       4,
       {"Morvane: analysis 17 \"Static\" ended with an engine error: message 360 of ZKFEModel: Invalid LOCAL Z AXIS "
        "(1, 0, 0) of geometry id: 1, name: pier   of wall 1, storey 1 used for element id: 3, group id: 1, name: pier "
        "of wall 1, storey 1.\n",
        "Morvane: 1 of 3 analyses failed.\n"},
       true, "Morvane: building: no verdict, not every analysis was run (not run: 01, 03, 04, 05, 06, 07, 08, 09, 11, "
       "12, 13, 14, 15, 16, 17)"},
      {"every analysis fails",
       one_storey_project("soft.mrv",
                          [](CDorsellDoc& doc) { mv_list_at<Mv_Material_Masonry_Plain>(doc.plain_masonry, 0)->E = 0; }),
       5,
       {"Morvane: analysis 2 \"X+, exc. pos, tri\" ended with an engine error: message 503 of ZKUtils_MFC: Illegal "
        "real number: 0, line: 31, file: TMP/mrvNNNN.tmp.inp.\n",
        "Morvane: analysis 10 \"Y+, exc. pos, tri\" ended with an engine error: message 503 of ZKUtils_MFC: Illegal "
        "real number: 0, line: 31, file: TMP/mrvNNNN.tmp.inp.\n",
        "Morvane: every analysis failed; the project file is not saved.\n"},
       false},
      {"no analysis listed", saved_project("empty.mrv"), 5,
       {"Morvane: Errors were encountered during meshing! Mesh could not be generated. \n",
        "Morvane: no analysis ran: the project lists none (no mesh could be derived, or every analysis is switched "
        "off); the project file is not saved.\n"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileIdentity before = identity_of(c.project);
    EXPECT_EQ(run({c.project.string(), "/batch_execute"}), c.status) << output;
    std::string said;
    std::vector<std::string> verdicts;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      if (is_verdict_line(line))
        verdicts.push_back(line);
      else if (line.rfind("Morvane: ", 0) == 0 && line.rfind("Morvane: (", 0) != 0)
        said += std::regex_replace(std::regex_replace(line, std::regex((folder / "tmp").string()), "TMP"),
                                   std::regex("mrv[0-9A-F]{4}\\.tmp"), "mrvNNNN.tmp") +
                "\n";
    }
    std::string expected;
    for (const std::string& line : c.said) expected += line;
    EXPECT_EQ(said, expected);
    // One line per listed analysis, then the building's, when any analysis ran.
    if (*c.building == 0) {
      EXPECT_TRUE(verdicts.empty()) << output;
    } else {
      ASSERT_FALSE(verdicts.empty()) << output;
      EXPECT_EQ(verdicts.size(), c.status == 4 ? 4u : 3u) << output;
      EXPECT_EQ(verdicts.back().rfind(c.building, 0), 0u) << verdicts.back();
    }
    EXPECT_EQ(identity_of(c.project) == before, !c.saved);
    mv_test::RoadProjectState state;
    EXPECT_TRUE(mv_test::read_project_state(c.project.string(), state)) << "the file is whole";
    EXPECT_TRUE(temp_files().empty());
  }
}

// A pushover whose step finds no equilibrium before the run reaches p_d d_t: two
// iterations a step and no step-load reduction leave the lateral steps without
// equilibrium. The first such step, tried longer too, is taken back and the run ends
// before it, the ULS undecided: the batch line, the results and the protocol read
// "undecided" with the step, no step is left out of the curve, the capacity is a lower
// bound, and the building has no verdict.
TEST_F(MorvaneProgram, ACurveEndedWithoutEquilibriumBeforeTheDecisionIsNotVerified) {
  const fs::path project = one_storey_project("stiff.mrv", [](CDorsellDoc& doc) {
    doc.analyses_settings.maximum_iterations = 2;
    doc.analyses_settings.required_iterations = 2;
    doc.analyses_settings.step_reduction_allowance = 0;
    doc.analyses_settings.use_best_iteration = 0;
  });
  ASSERT_EQ(run({project.string(), "/batch_execute", "/backupinpoutfiles"}), 0) << output;
  const std::string messages = zk_test::file_bytes(folder / "work" / "stiff" / "stiff_02.msg");
  const int step = zk_test::step_taken_back(messages);
  ASSERT_GT(step, 1) << messages;
  const std::string reason = "step " + std::to_string(step) + " found no equilibrium before the displacement "
                             "criterion was decided";
  std::string line, building;
  std::istringstream lines(output);
  for (std::string l; std::getline(lines, l);) {
    if (l.rfind("Morvane: analysis 02 \"", 0) == 0) line = l;
    if (l.rfind("Morvane: building: ", 0) == 0) building = l;
  }
  EXPECT_NE(line.find("\": undecided; ULS undecided (" + reason + ")"), std::string::npos) << output;
  EXPECT_NE(line.find("capacity at least 0.000 mm: step " + std::to_string(step) +
                      " found no equilibrium and was taken back"),
            std::string::npos)
      << line;
  EXPECT_EQ(building.rfind("Morvane: building: no verdict, not every analysis was run (", 0), 0u) << output;
  EXPECT_NE(building.find("02"), std::string::npos) << building;

  CDorsellDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(project.c_str()));
  const Mv_Results_Analysis* r = doc.find_results(2);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->unconverged_step, step);
  EXPECT_EQ(r->left_out_steps.GetSize(), 0);
  EXPECT_EQ(r->step_numbers.GetSize(), step - 1);
  EXPECT_EQ(line.find("left out of the curve"), std::string::npos) << line;
  EXPECT_EQ(r->uls_ok + r->uls_failed, 0) << "the engine left the ULS undecided";
  Mv_Protocol_RichEditView view;
  Mv_Print_Settings settings;
  settings.set_complete();
  print_protocol(doc, view, settings, nullptr);
  Mv_RtfContent content;
  ASSERT_TRUE(mv_read_rtf(view.content.to_rtf(0), content));
  const std::string text = content.plain_text();
  EXPECT_NE(text.find("Ultimate limit state\tundecided (" + reason + ")"), std::string::npos) << text;
  EXPECT_NE(text.find("Building: no verdict, not every analysis was run ("), std::string::npos);
}

// Whether some process holds the lock of the folder (tried without waiting).
bool folder_locked(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

// Mend: four batch runs of one project folder at once all reported success, and the
// files they saved were one run's; where "mrvbatch.tmp" was a folder or a link, or the
// project was reached through a link from another folder, the lock was skipped, and a
// user's own file of that name was truncated and deleted. A batch run holds the lock of
// the folder that holds its project while it lives: a run of any project of that folder
// meanwhile, also through a link, is refused with the holder's process, a run of another
// folder goes on, the lock goes with a run that ends or is killed, and no file of the
// folder is touched for it.
TEST_F(MorvaneProgram, ASecondBatchRunOfAFolderInUseIsRefused) {
  const fs::path house = one_storey_project("house.mrv");
  const fs::path work = folder / "work";
  const fs::path users = work / "mrvbatch.tmp";
  std::ofstream(users) << "the user's own notes\n";
  fs::create_directories(folder / "links");
  const fs::path link = folder / "links" / "house.mrv";
  fs::create_symlink(house, link);
  // The first run takes the lock and then waits to read its project, a pipe that no one
  // writes: it holds the folder until it is killed.
  const fs::path held = work / "held.mrv";
  ASSERT_EQ(::mkfifo(held.c_str(), 0600), 0);
  const pid_t first = start_program({held.string(), "/batch_execute"});
  ASSERT_GE(first, 0);
  int status = 0;
  pid_t ended = 0;
  while (!folder_locked(work) && ended == 0) {
    ended = ::waitpid(first, &status, WNOHANG);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(ended, 0) << "the first run ended before it held the folder";

  const FileIdentity before = identity_of(house);
  for (const auto& [mode, project] : {std::pair{"/batch_execute", house}, std::pair{"/execute", house},
                                      std::pair{"/batch_execute", link}}) {
    SCOPED_TRACE(std::string(mode) + " " + project.string());
    EXPECT_EQ(run({project.string(), mode}), 6) << output;
    EXPECT_NE(output.find("Morvane: the folder \"" + work.string() +
                          "\" of the project is in use by another batch run (process " + std::to_string(first) +
                          "); this run ends.\n"),
              std::string::npos)
        << output;
    EXPECT_TRUE(identity_of(house) == before) << "the refused run saved nothing";
    EXPECT_TRUE(folder_locked(work)) << "the lock stays the first run's";
  }
  // Another folder is free.
  fs::create_directories(folder / "other");
  const fs::path elsewhere = folder / "other" / "house.mrv";
  fs::copy_file(house, elsewhere);
  EXPECT_EQ(run({elsewhere.string(), "/batch_execute"}), 0) << output;

  ::kill(first, SIGKILL);
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  ASSERT_TRUE(WIFSIGNALED(status));
  // The killed run's lock went with it; a run that ends leaves none.
  EXPECT_EQ(run({house.string(), "/batch_execute"}), 0) << output;
  EXPECT_FALSE(identity_of(house) == before) << "the project was saved";
  EXPECT_FALSE(folder_locked(work));
  EXPECT_EQ(read_text(users), "the user's own notes\n");
}

// Mend: a killed save of the protocol left its temporary file beside it (up to 14 MB)
// until the protocol was saved again. A batch run sweeps what killed saves of its project
// and protocol left, and leaves what a live save holds.
TEST_F(MorvaneProgram, ABatchRunSweepsTheLeftoversOfKilledSaves) {
  const fs::path house = saved_project("house.mrv");
  const fs::path work = folder / "work";
  const std::vector<fs::path> abandoned = {work / "house.rtf.tmpAbC123", work / "house.mrv.tmpXyZ789"};
  for (const fs::path& f : abandoned) std::ofstream(f) << "cut short";
  const fs::path held = work / "house.rtf.tmpLive00";
  const int live = mv_create_locked_file(held.string(), 0600);
  ASSERT_GE(live, 0);
  run({house.string(), "/batch_execute"});
  for (const fs::path& f : abandoned) EXPECT_FALSE(fs::exists(f)) << f << "\n" << output;
  EXPECT_TRUE(fs::exists(held));
  ::close(live);
}

// Mend: in a folder that cannot be written the run started and every pushover failed
// with an engine error. It is refused at once. Run as another user where this process is
// the superuser, whom no folder's mode stops.
TEST_F(MorvaneProgram, ARunInAFolderThatCannotBeWrittenIsRefusedAtOnce) {
  const fs::path house = saved_project("house.mrv");
  const fs::path work = folder / "work";
  const FileIdentity before = identity_of(house);
  for (const fs::path& f : {folder, folder / "config", folder / "tmp"})
    fs::permissions(f, fs::perms::all);
  fs::permissions(house, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_ends[0]);
    ::dup2(pipe_ends[1], 1);
    ::dup2(pipe_ends[1], 2);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
    ::execl(program.c_str(), program.c_str(), house.c_str(), "/batch_execute", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  fs::permissions(work, fs::perms::owner_all, fs::perm_options::add);
  ASSERT_TRUE(WIFEXITED(status)) << said;
  EXPECT_EQ(WEXITSTATUS(status), 6) << said;
  EXPECT_NE(said.find("Morvane: the folder of the project cannot be written (\"" + work.string() + "\""),
            std::string::npos)
      << said;
  EXPECT_TRUE(identity_of(house) == before);
}

// The processes whose parent is the given one, from /proc; zombies count as ended.
std::vector<pid_t> live_children(pid_t parent) {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_text(entry.path() / "stat");
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    std::istringstream fields(stat.substr(end + 1));
    char state = 0;
    pid_t ppid = 0;
    fields >> state >> ppid;
    if (ppid == parent && state != 'Z') children.push_back(std::stoi(name));
  }
  return children;
}

// The files under a folder with their sizes and times of change, in name order.
std::vector<std::string> files_under(const fs::path& top) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    struct stat info {};
    if (!entry.is_regular_file() || ::stat(entry.path().c_str(), &info) != 0) continue;
    files.push_back(entry.path().string() + " " + std::to_string(info.st_size) + " " +
                    std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec));
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool process_lives(pid_t process) {
  const std::string stat = read_text("/proc/" + std::to_string(process) + "/stat");
  const std::size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
}

// Mend: the analysis workers of a killed batch run went on, wrote their files and held
// the folder, and the next run was refused naming the dead run. They end with the run.
TEST_F(MorvaneProgram, TheWorkersOfAKilledRunEndWithIt) {
  const fs::path house = folder / "work" / "house.mrv";
  // Steps of 0.01 mm, each pushover to its failure: the workers run well beyond the kill
  // on any machine.
  ASSERT_TRUE(mv_test::write_one_storey_project(house.string(), 0.00001));
  {
    CDorsellDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(house.c_str()));
    doc.analyses_settings.stop_criterion = Mv_Analyses_Settings::STOP_FAILURE;
    ASSERT_TRUE(doc.save_document(house.c_str(), 1));
  }
  const pid_t run_pid = start_program({house.string(), "/batch_execute", "/analysis_workers=2"});
  ASSERT_GE(run_pid, 0);
  std::vector<pid_t> workers;
  int status = 0;
  pid_t ended = 0;
  while (workers.empty() && ended == 0) {
    workers = live_children(run_pid);
    if (workers.empty()) {
      ended = ::waitpid(run_pid, &status, WNOHANG);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ASSERT_EQ(ended, 0) << "the run ended before its workers started";
  ::kill(run_pid, SIGKILL);
  ASSERT_EQ(::waitpid(run_pid, &status, 0), run_pid);
  // The workers' files, the results each hands back among them, and the project's.
  const auto files = [&] {
    std::vector<std::string> all = files_under(folder / "work"), temporary = files_under(folder / "tmp");
    all.insert(all.end(), temporary.begin(), temporary.end());
    return all;
  };
  const std::vector<std::string> left = files();
  // The system ends them at once, and the folder's lock goes with the last; a worker
  // still holding it, or still running, after a minute outlived the run. On a loaded
  // machine a worker may take a moment to end after the lock is gone.
  const auto any_lives = [&] {
    for (pid_t worker : workers)
      if (process_lives(worker)) return true;
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while ((folder_locked(folder / "work") || any_lives()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(folder_locked(folder / "work"));
  for (pid_t worker : workers) EXPECT_FALSE(process_lives(worker)) << "worker " << worker << " outlived the run";
  EXPECT_EQ(files(), left) << "a worker went on writing after the run was gone";
}

// Mend: a run that was killed left its base file and engine files ("mrv*.tmp.*") in the
// temporary folder, and the exit's sweep takes only files a day old. The next start
// deletes the files of runs that no longer live; a live run's files stay, and so do files
// that carry no run's mark.
TEST_F(MorvaneProgram, AStartDeletesTheFilesOfKilledRunsOnly) {
  const fs::path house = folder / "work" / "house.mrv";
  // Steps of 0.01 mm: the run lasts well beyond its first engine files on any machine.
  // In turn, so that the kill ends the engine with the program.
  ASSERT_TRUE(mv_test::write_one_storey_project(house.string(), 0.00001));
  const fs::path tmp = folder / "tmp";
  const pid_t child = start_program({house.string(), "/batch_execute", "/analysis_workers=1"});
  ASSERT_GE(child, 0);
  // Killed once its engine files are there (or seen ending before).
  std::vector<std::string> killed;
  int status = 0;
  pid_t ended = 0;
  while (killed.empty() && ended == 0) {
    for (const std::string& name : temp_files())
      if (name.size() > 8 && name.compare(name.size() - 8, 8, ".tmp.inp") == 0) killed = temp_files();
    if (killed.empty()) {
      ended = ::waitpid(child, &status, WNOHANG);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
  }
  ASSERT_FALSE(killed.empty()) << "the run made no engine files";
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
  for (const std::string& name : killed) EXPECT_TRUE(fs::exists(tmp / name)) << name;

  // A live run's base file (this process holds it) and an unmarked one, with an engine file each.
  const int live = mv_create_locked_file((tmp / "mrvBEEF.tmp").string(), 0600);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::write(live, "1\n", 2), 2);
  const std::vector<fs::path> kept = {tmp / "mrvBEEF.tmp", tmp / "mrvBEEF.tmp.out", tmp / "mrv1234.tmp",
                                      tmp / "mrv1234.tmp.out", tmp / "other.tmp.out"};
  for (const fs::path& f : kept)
    if (!fs::exists(f)) std::ofstream(f) << (f.filename() == "mrv1234.tmp" ? "" : "x");

  // A project without analyses (status 5): the start-up's sweep runs all the same.
  EXPECT_EQ(run({saved_project("empty.mrv").string(), "/execute"}), 5) << output;
  for (const std::string& name : killed) EXPECT_FALSE(fs::exists(tmp / name)) << name;
  for (const fs::path& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
  ::close(live);
}

}  // namespace
