/*
 * Checks what a process can learn about itself and its libraries: command-line switches, its own
 * path, shared libraries and their symbols, memory, times and system name. The command line can be
 * replaced for a test, and its fixture restores it; the other tests look at the live process and
 * so compare with lower bounds, file identity or the build folder. Library handles are loaded,
 * used for lookups and then freed.
 */
#include "Platform/Library.h"
#include "Platform/Process.h"

#include <gtest/gtest.h>

#include <ctime>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace zp = zk::platform;
namespace fs = std::filesystem;

namespace {

// Keeps the process command line of the test executable intact for other tests.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = zp::command_line(); }
  void TearDown() override { zp::set_command_line(saved_); }
  std::vector<std::string> saved_;
};

TEST_F(CommandLineTest, DefaultIsTheProcessCommandLine) {
  ASSERT_FALSE(saved_.empty());
  EXPECT_EQ(fs::path(saved_[0]).filename(), "Test_ZKUtils_MFC64");
}

TEST_F(CommandLineTest, SwitchesAreWholeArgumentsAfterTheProgram) {
  zp::set_command_line({"/opt/host/Morvane", "project.mrv", "/SILENT", "/num_threads=4",
                        "/catch_fp_instructs_later", "/num_threads=8"});
  struct Case {
    const char* word;
    bool present;
  };
  // The whole argument has to match, value included, so "/num_threads" alone is absent although
  // two arguments begin with it. A leading slash is not required.
  const Case cases[] = {
      {"/silent", true},               // case is ignored
      {"/catch_fp_instructs", false},  // a longer argument is another switch
      {"/num_threads=4", true},
      {"/num_threads", false},
      {"/opt/host/Morvane", false},    // the program name is no switch
      {"project.mrv", true},
  };
  for (const auto& c : cases) EXPECT_EQ(zp::has_switch(c.word), c.present) << c.word;
}

TEST_F(CommandLineTest, SwitchValueIsTheRestOfTheFirstMatch) {
  zp::set_command_line({"prog", "/NUM_THREADS=4", "/num_threads=8", "/num_unused_threads=", "/x"});
  struct Case {
    const char* prefix;
    std::optional<std::string> value;
  };
  // The first match wins regardless of case, so the value is 4 and not 8. A prefix with nothing
  // after it gives an empty string, which differs from the nullopt for a missing switch; "prog" is
  // skipped as the program name.
  const Case cases[] = {
      {"/num_threads=", "4"},
      {"/num_unused_threads=", ""},
      {"/min_chunk_size_per_thread=", std::nullopt},
      {"prog", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(zp::switch_value(c.prefix), c.value) << c.prefix;
}

TEST(ProgramFolder, IsTheFolderOfTheTestExecutable) {
  std::string folder = zp::program_folder();
  ASSERT_FALSE(folder.empty());
  // The trailing slash lets callers append a file name directly.
  EXPECT_EQ(folder.back(), '/');
  // Compares the identity of the folders and not their spelling, so symbolic links and the final
  // slash make no difference.
  EXPECT_TRUE(fs::equivalent(folder, ZK_BIN_DIR));
  EXPECT_TRUE(fs::equivalent(zp::executable_path(), fs::path(ZK_BIN_DIR) / "Test_ZKUtils_MFC64"));
}

TEST(Library, LoadsFindsAndFrees) {
  // Starts with text in it to show that a successful load clears the string.
  std::string error = "stale";
  void* lib = zp::load_library("libm.so.6", &error);
  ASSERT_NE(lib, nullptr) << error;
  EXPECT_TRUE(error.empty());
  auto cosine = reinterpret_cast<double (*)(double)>(zp::find_symbol(lib, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(zp::find_symbol(lib, "no_such_symbol_zk"), nullptr);
  EXPECT_NE(zp::library_path_of(reinterpret_cast<const void*>(cosine)).find("libm"), std::string::npos);
  EXPECT_TRUE(zp::free_library(lib));
}

TEST(Library, MissingFileReportsTheLoaderText) {
  std::string error;
  EXPECT_EQ(zp::load_library("/nonexistent/libZKNothing64.so", &error), nullptr);
  EXPECT_NE(error.find("libZKNothing64.so"), std::string::npos) << error;
  EXPECT_EQ(zp::last_load_error(), error);
  EXPECT_FALSE(zp::free_library(nullptr));
}

TEST(Library, PathOfAnAddressNamesItsLibraryOrTheExecutable) {
  EXPECT_TRUE(fs::equivalent(zp::library_path_of(reinterpret_cast<const void*>(&zp::load_library)),
                             fs::path(ZK_BIN_DIR) / "libZKUtils_MFC64.so"));
  // Static, so that it lies in the data of the executable; a local on the stack would belong to no
  // file.
  static int in_executable = 0;
  EXPECT_EQ(zp::library_path_of(&in_executable), zp::executable_path());
  EXPECT_EQ(zp::library_path_of(nullptr), "");
}

TEST(Library, LoadedLibrariesListsLinkedAndLoadedOnes) {
  // Compares file names only, since the folder of a system library differs between machines.
  auto has = [](const std::vector<std::string>& files, const std::string& name) {
    return std::any_of(files.begin(), files.end(),
                       [&](const std::string& f) { return fs::path(f).filename() == name; });
  };
  std::vector<std::string> before = zp::loaded_libraries();
  EXPECT_TRUE(has(before, "libZKUtils_MFC64.so"));
  void* lib = zp::load_library("libm.so.6");
  ASSERT_NE(lib, nullptr);
  EXPECT_TRUE(has(zp::loaded_libraries(), "libm.so.6"));
  // Each entry has to be a path. The kernel's virtual library, for instance, has a name without a
  // slash and no file behind it.
  for (const auto& f : before) EXPECT_NE(f.find('/'), std::string::npos) << f;
  zp::free_library(lib);
}

TEST(ProcessStatistics, ResidentMemoryGrowsWhenPagesAreTouched) {
  zp::process_memory_info before = zp::process_memory();
  ASSERT_GT(before.resident, 0u);
  EXPECT_GE(before.peak_resident, before.resident);
  EXPECT_GE(before.virtual_size, before.resident);
  EXPECT_GE(before.peak_virtual, before.virtual_size);

  // 64 MiB is large enough to stand out from other changes in the process's memory.
  const size_t size = 64u << 20;
  std::vector<char> block(size);
  // Writing to the whole block makes its pages resident; reserving addresses alone would raise
  // only the virtual size.
  std::memset(block.data(), 1, size);
  zp::process_memory_info after = zp::process_memory();
  // Asks for just half, 32 MiB, because part of the block may reuse pages that were already
  // resident.
  EXPECT_GE(after.resident, before.resident + size / 2);
  EXPECT_GE(after.peak_resident, after.resident);
  // Reading the block after the measurement keeps it in use until then.
  EXPECT_EQ(block[size - 1], 1);
}

TEST(ProcessStatistics, TimesAdvance) {
  zp::process_times_info before = zp::process_times();
  EXPECT_GT(before.wall_seconds, 0.0);
  // Spin until this thread alone has used 0.1 s of CPU time, however busy the machine
  // is; then the process times, and the wall clock, must show at least that much.
  auto thread_cpu_seconds = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
  };
  // Volatile, so the compiler can't drop the loop's arithmetic as unused.
  volatile double sink = 0.0;
  const double start = thread_cpu_seconds();
  while (thread_cpu_seconds() - start < 0.1)
    sink = sink + std::sqrt(sink + 2.0);
  zp::process_times_info after = zp::process_times();
  // The bound is 0.09 and not 0.1, which leaves room for clocks of different resolution.
  EXPECT_GE(after.user_seconds + after.system_seconds,
            before.user_seconds + before.system_seconds + 0.09);
  // A single thread can't use more CPU time than passes on the wall clock, so the same bound
  // applies here.
  EXPECT_GE(after.wall_seconds, before.wall_seconds + 0.09);
}

TEST(ProcessStatistics, OsVersionNamesSystemReleaseAndMachine) {
  std::string text = zp::os_version_text();
  EXPECT_EQ(text.rfind("Linux ", 0), 0u) << text;
  // Two spaces mean exactly three words: system, release and machine.
  EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 2) << text;
}

}  // namespace
