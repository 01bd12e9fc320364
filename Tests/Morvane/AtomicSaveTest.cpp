// Files replaced as a whole: the file writer's permissions, links, failures and leftovers,
// and the project save killed at any moment or failing half-way, which leaves the
// previous file whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "DocumentTestSupport.h"
#include "Project/AtomicFile.h"

namespace fs = std::filesystem;
using namespace mv_test;

namespace {

class AtomicSave : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/mv_atomic_XXXXXX";
    folder = ::mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string file(const std::string& name) const { return (folder / name).string(); }
  // The names in the folder that start with the prefix.
  std::vector<std::string> names_starting(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().rfind(prefix, 0) == 0) names.push_back(entry.path().filename());
    return names;
  }
  fs::path folder;
};

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

mode_t mode_of(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// A project of many walls: some megabytes, so that a save takes a while.
void fill(TestDorsellDoc& doc, const char* description, int walls) {
  doc.general_info.description = description;
  for (int i = 1; i <= walls; ++i) add<Mv_Topology_Wall>(doc.walls, i)->length = 0.5 * i;
}

TEST_F(AtomicSave, ReplacesOrCreatesTheFileWithItsPermissions) {
  const mode_t mask = ::umask(022);
  const std::string kept = file("kept.txt"), created = file("created.txt");
  std::ofstream(kept) << "old text that is longer than the new one";
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  std::string error;
  EXPECT_TRUE(mv_write_file_atomically(kept, "new", &error)) << error;
  EXPECT_TRUE(mv_write_file_atomically(created, "made", &error)) << error;
  ::umask(mask);
  EXPECT_EQ(read_all(kept), "new");
  EXPECT_EQ(mode_of(kept), 0640u);
  EXPECT_EQ(read_all(created), "made");
  EXPECT_EQ(mode_of(created), 0644u);
  EXPECT_TRUE(names_starting("kept.txt.tmp").empty());
  EXPECT_TRUE(names_starting("created.txt.tmp").empty());
}

TEST_F(AtomicSave, ALinkKeepsPointingAtTheReplacedFile) {
  const std::string target = file("target.txt"), link = file("link.txt");
  std::ofstream(target) << "old";
  fs::create_symlink(target, link);
  ASSERT_TRUE(mv_write_file_atomically(link, "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_all(target), "new");
}

TEST_F(AtomicSave, AFailedSaveSaysWhyAndLeavesNothingBehind) {
  const std::string into_folder = file("a_folder");
  fs::create_directory(into_folder);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {file("missing/x.txt"), "No such file or directory"},
      {into_folder, "Is a directory"},
      {"", "Invalid argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(mv_write_file_atomically(c.path, "text", &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_directory(into_folder));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  // A copy from a file that cannot be read replaces nothing.
  const std::string target = file("copy.txt");
  std::ofstream(target) << "old";
  std::string error;
  EXPECT_FALSE(mv_copy_file_atomically(file("none.txt"), target, &error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  EXPECT_EQ(read_all(target), "old");
  const std::string source = file("source.txt");
  std::ofstream(source) << std::string(200000, 'c');
  ASSERT_TRUE(mv_copy_file_atomically(source, target, &error)) << error;
  EXPECT_EQ(read_all(target), read_all(source));
}

TEST_F(AtomicSave, AnUncommittedSaveKeepsTheOldFile) {
  const std::string target = file("house.txt");
  std::ofstream(target) << "old";
  {
    Mv_AtomicFile out(target);
    ASSERT_TRUE(out.open());
    ASSERT_TRUE(out.write("new", 3));
    EXPECT_EQ(names_starting("house.txt.tmp").size(), 1u);
  }
  EXPECT_EQ(read_all(target), "old");
  EXPECT_TRUE(names_starting("house.txt.tmp").empty());
}

// What a killed save left is removed by the next save of the file; the temporary file of
// a save that is still under way is not.
TEST_F(AtomicSave, LeftoversOfKilledSavesGoWithTheNextSave) {
  const std::string target = file("house.txt");
  const std::string abandoned = target + ".tmpAbCdEf", unrelated = target + ".tmp-note";
  Mv_AtomicFile running(target);
  ASSERT_TRUE(running.open());
  std::ofstream(abandoned) << "torn";
  std::ofstream(unrelated) << "mine";
  ASSERT_EQ(names_starting("house.txt.tmp").size(), 3u);
  ASSERT_TRUE(mv_write_file_atomically(target, "first"));
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::exists(unrelated));
  EXPECT_EQ(names_starting("house.txt.tmp").size(), 2u) << "the running save keeps its file";
  ASSERT_TRUE(running.write("second", 6));
  ASSERT_TRUE(running.commit()) << running.error();
  EXPECT_EQ(read_all(target), "second");
}

// Mend: the project was written over the old file in place, so a run killed during the
// save left an empty or torn file. Now each kill, at whatever moment, leaves the old
// file or the complete new one.
TEST_F(AtomicSave, AProjectSaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  const std::string path = file("House.mrv");
  TestDorsellDoc old_doc, new_doc;
  fill(old_doc, "old", 1);
  fill(new_doc, "new", 40000);
  ASSERT_TRUE(new_doc.save_document(path.c_str(), 0));
  const std::string new_bytes = read_all(path);
  ASSERT_TRUE(old_doc.save_document(path.c_str(), 0));
  const std::string old_bytes = read_all(path);
  ASSERT_GT(new_bytes.size(), 1000000u);
  // The kills are spread over the time of one save and a little past it.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(new_doc.save_document(path.c_str(), 0));
  const auto save_time = std::chrono::steady_clock::now() - start;

  const int rounds = 60;
  int old_files = 0, new_files = 0, killed_inside = 0;
  for (int round = 0; round < rounds; ++round) {
    ASSERT_TRUE(old_doc.save_document(path.c_str(), 0));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      new_doc.save_document(path.c_str(), 0);
      ::_exit(0);
    }
    std::this_thread::sleep_for(save_time * (round % 20) / 16);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (!names_starting("House.mrv.tmp").empty()) ++killed_inside;
    const std::string now = read_all(path);
    if (now == old_bytes)
      ++old_files;
    else if (now == new_bytes)
      ++new_files;
    else
      ADD_FAILURE() << "round " << round << ": a file of " << now.size() << " bytes is neither the old ("
                    << old_bytes.size() << ") nor the new one (" << new_bytes.size() << ")";
  }
  EXPECT_EQ(old_files + new_files, rounds);
  EXPECT_GT(killed_inside, 0) << "no kill landed inside a save";
  // The next save takes the place of what the killed ones left.
  ASSERT_TRUE(new_doc.save_document(path.c_str(), 0));
  EXPECT_EQ(read_all(path), new_bytes);
  EXPECT_TRUE(names_starting("House.mrv.tmp").empty());
}

// Mend: a save that failed half-way (here the file size limit) had already emptied the
// old file. Now the old file stays, and the message says why and that it was kept.
TEST_F(AtomicSave, AProjectSaveThatFailsKeepsTheOldFileAndSaysSo) {
  const std::string path = file("House.mrv"), said = file("said.txt");
  TestDorsellDoc old_doc, new_doc;
  fill(old_doc, "old", 1);
  fill(new_doc, "new", 40000);
  ASSERT_TRUE(old_doc.save_document(path.c_str(), 1));
  const std::string old_bytes = read_all(path);
  // The limit holds for the child only.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit {65536, 65536};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool saved = new_doc.save_document(path.c_str(), 1);
    std::ofstream out(said);
    for (const auto& m : new_doc.messages) out << m.first << "\n";
    out.close();
    ::_exit(saved ? 1 : new_doc.path_name.IsEmpty() ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save failed and the document kept no file name";
  EXPECT_EQ(read_all(path), old_bytes);
  EXPECT_TRUE(names_starting("House.mrv.tmp").empty());
  EXPECT_EQ(read_all(said), "Error: Cannot save the project file " + path +
                                ": File too large. The previous file is kept.\n");
}

}  // namespace
