// File names: parts, macros, full paths, the working folder, temporary names and
// in-place shortening.
#include "ZKUtils/ZKFileNames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

std::string str(const CString& s) { return s.GetString(); }

TEST(FileNameParts, FolderNameAndExtension) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
    int has_dir, has_name, has_ext;
  };
  const Case cases[] = {
      {"C:\\data\\run.inp", "C:\\data", "run", "inp", 1, 1, 1},
      {"run", "", "run", "", 0, 1, 0},
      {"C:run.inp", "C:", "run", "inp", 1, 1, 1},  // a drive keeps its colon
      {"\\data\\archive.tar.gz", "\\data", "archive.tar", "gz", 1, 1, 1},
      {"/data/run.inp", "/data", "run", "inp", 1, 1, 1},
      {"my.dir/run", "my.dir", "run", "", 1, 1, 0},  // the dot of a folder is no extension
      {"/data/", "/data", "", "", 1, 0, 0},
      {"", "", "", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CString dir = "x", name = "x", ext = "x";
    int has_dir = -1, has_name = -1, has_ext = -1;
    find_file_dir_name_ext(c.path, dir, name, ext, has_dir, has_name, has_ext);
    EXPECT_EQ(str(dir), c.dir);
    EXPECT_EQ(str(name), c.name);
    EXPECT_EQ(str(ext), c.ext);
    EXPECT_EQ(has_dir, c.has_dir);
    EXPECT_EQ(has_name, c.has_name);
    EXPECT_EQ(has_ext, c.has_ext);
  }
}

TEST(FileNameParts, ExtensionDotOfTheLastElement) {
  struct Case {
    const char* name;
    int position;
  };
  const Case cases[] = {
      {"run.inp", 3}, {"a.b.c", 3}, {"my.dir/run", -1}, {"my.dir\\run", -1}, {"C:run", -1}, {"run", -1}, {".inp", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(find_filename_extension(c.name), c.position) << c.name;
}


// The macros read the current input's name, the output file names and the working
// folder, which the fixture sets, and the task name of the thread's model (none here).
class FileNameMacros : public ::testing::Test {
 protected:
  void SetUp() override {
    buffer = std::make_unique<std::stringbuf>("");
    input = std::make_unique<ZKIStream>(buffer.get(), "/data/run.inp");
    ZKZeltoStreams::push_input_level();
    ZKZeltoStreams::zkinp_ptr() = input.get();
    saved_out1 = ZKZeltoStreams::zkout1_filename;
    saved_out2 = ZKZeltoStreams::zkout2_filename;
    ZKZeltoStreams::zkout1_filename = "/results/first.out";
    ZKZeltoStreams::zkout2_filename = "C:second";
    saved_model = FE_Model_Ptr.get();
  }

  void TearDown() override {
    FE_Model_Ptr.set(saved_model);
    ZKZeltoStreams::zkout1_filename = saved_out1;
    ZKZeltoStreams::zkout2_filename = saved_out2;
    ZKZeltoStreams::zkinp_ptr() = nullptr;  // the level does not own the stream
    ZKZeltoStreams::pop_input_level();
  }

  static std::string expanded(const char* text, int step_id) {
    CString s(text);
    replace_predef_macros_in_file_name(s, step_id);
    return str(s);
  }

 private:
  std::unique_ptr<std::stringbuf> buffer;
  std::unique_ptr<ZKIStream> input;
  CString saved_out1, saved_out2;
  ZKFEModel* saved_model = nullptr;
};

std::string working_folder() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// %TaskName% with the thread's model: the model library's tests.
TEST_F(FileNameMacros, ExpandEveryOccurrence) {
  const std::string work = working_folder();
  struct Case {
    const char* text;
    int step_id;
    std::string expected;
  };
  const Case cases[] = {
      {"%StepId%", 7, "0007"},
      {"run_%StepId%_%StepId%.out", 12, "run_0012_0012.out"},
      {"%StepId%", 12345, "12345"},
      {"%InpFileDir%/%InpFileName%_%StepId%.%InpFileExt%", 3, "/data/run_0003.inp"},
      {"%Out1FileDir%/%Out1FileName%.%Out1FileExt%.bak", 0, "/results/first.out.bak"},
      {"%Out2FileDir%%Out2FileName%[%Out2FileExt%]", 0, "C:second[]"},  // drive folder, no extension
      {"%WorkDirectory%/log.txt", 0, work + "/log.txt"},
      {"%StepID% %Step% %InpFile% 100%", 5, "%StepID% %Step% %InpFile% 100%"},  // look-alikes stay
      {"plain.out", 5, "plain.out"},
  };
  for (const Case& c : cases) EXPECT_EQ(expanded(c.text, c.step_id), c.expected) << c.text;
}

TEST_F(FileNameMacros, TaskNameWithoutModelIsAnError) {
  FE_Model_Ptr.set(nullptr);
  EXPECT_EQ(expanded("run_%StepId%.out", 2), "run_0002.out");  // no model needed
  try {
    expanded("%TaskName%.out", 2);
    ADD_FAILURE() << "no error";
  } catch (ZKInpFExc* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    e->Delete();
  }
}

TEST_F(FileNameMacros, FullPathPutsNamesWithoutFolderIntoTheFolder) {
  struct Case {
    const char* name;
    const char* folder;
    const char* expected;
  };
  const Case cases[] = {
      {"run.out", "/work", "/work/run.out"},
      {"run.out", "/work/", "/work/run.out"},
      {"run_%StepId%.out", "/work", "/work/run_0009.out"},
      {"/res/run_%StepId%.out", "/work", "/res/run_0009.out"},  // only its macros replaced
      {"C:run.out", "/work", "C:run.out"},
      {"%InpFileDir%/run.out", "/work", "/data/run.out"},
      {"run.out", "", "run.out"},  // stays relative to the working folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CString name(c.name);
    const CString result = get_full_path(name, c.folder, 9);
    EXPECT_EQ(str(result), c.expected);
    EXPECT_EQ(str(name), c.expected);  // changed in place
  }
}

// A fresh folder under the temporary folder, removed with what it holds.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/zkfnXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    for (const std::string& file : created) std::remove(file.c_str());
    rmdir(folder.c_str());
  }
  std::string folder;
  std::vector<std::string> created;
};

TEST_F(ScratchFolder, WorkDirectoryIsTheProcessFolder) {
  const std::string before = working_folder();
  ASSERT_EQ(chdir(folder.c_str()), 0);
  const std::string inside = str(get_work_directory());
  ASSERT_EQ(chdir(before.c_str()), 0);
  char resolved[4096];
  ASSERT_NE(realpath(folder.c_str(), resolved), nullptr);
  EXPECT_EQ(inside, resolved);
  EXPECT_EQ(str(get_work_directory()), before);
}

TEST_F(ScratchFolder, FileExistsForFilesAndFolders) {
  const std::string file = folder + "/present.txt";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  created.push_back(file);
  EXPECT_EQ(check_file_exists(file.c_str()), 1);
  EXPECT_EQ(check_file_exists(folder.c_str()), 1);
  EXPECT_EQ(check_file_exists((folder + "/absent.txt").c_str()), 0);
  EXPECT_EQ(check_file_exists(nullptr), 0);
}

TEST_F(ScratchFolder, TemporaryNamesAreNewAndBeginWithThePrefix) {
  const std::string first = str(generate_tmp_file_name(folder.c_str(), "zelto_"));
  const std::string second = str(generate_tmp_file_name(folder.c_str(), "zelto_"));
  created = {first, second};
  const std::string start = folder + "/zelto_";
  EXPECT_EQ(first.compare(0, start.size(), start), 0) << first;
  EXPECT_EQ(second.compare(0, start.size(), start), 0) << second;
  EXPECT_NE(first, second);
  EXPECT_EQ(check_file_exists(first.c_str()), 1);  // taken, so no other process gets it

  // No folder, or one that does not exist: the temporary folder decides.
  for (const char* other : {"", "/no/such/folder"}) {
    const std::string name = str(generate_tmp_file_name(other, "zk"));
    created.push_back(name);
    EXPECT_FALSE(name.empty()) << other;
    EXPECT_EQ(check_file_exists(name.c_str()), 1) << other;
    EXPECT_EQ(name.find("/no/such"), std::string::npos);
  }

  // A folder that does not fit the 260-character buffer is refused.
  const std::string long_folder = folder + "/" + std::string(300, 'a');
  EXPECT_EQ(str(generate_tmp_file_name(long_folder.c_str(), "zk")), "");
}

TEST(ShortenString, ReplacesInPlace) {
  struct Case {
    const char* text;
    const char* find;
    const char* replacement;
    int all;
    int result;
    const char* expected;
  };
  const Case cases[] = {
      {"a-b-c", "-", "", 0, 1, "ab-c"},
      {"a-b-c", "-", "", 1, 1, "abc"},
      {"aaaa", "aa", "b", 1, 1, "bb"},  // occurrences next to each other
      {"xxabab", "ab", "a", 1, 1, "xxaa"},
      {"aab", "ab", "a", 1, 1, "aa"},  // the text behind the replacement only: no second pass
      {"abc", "x", "", 1, 0, "abc"},
      {"abc", "b", "b", 1, 1, "abc"},  // equal texts: 1, nothing changes
      {"abc", "b", "xyz", 1, 0, "abc"},  // longer replacement refused: no room in the buffer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.find + " / " + c.replacement);
    // A buffer of exactly the text's size, so that an overrun would be seen by the sanitizers.
    std::vector<char> buffer(c.text, c.text + std::strlen(c.text) + 1);
    EXPECT_EQ(shorten_string(buffer.data(), c.find, c.replacement, c.all), c.result);
    EXPECT_STREQ(buffer.data(), c.expected);
  }
}

}  // namespace
