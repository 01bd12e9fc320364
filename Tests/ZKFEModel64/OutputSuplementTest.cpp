// OUTPUT SUPLEMENT in the command loop: an archive of the state the command starts from
// adds nothing, and an archive that cannot be read leaves the model from before the
// command (not the state of an archive read earlier) and no temporary files.
#include <gtest/gtest.h>

#include <filesystem>

#include "ModelArchiveTestFixture.h"

namespace {

using OutputSuplementTest = ModelArchiveTest;

bool has_temporary_files(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind("ZeltoTmpFile", 0) == 0) return true;
  return false;
}

TEST_F(OutputSuplementTest, ArchiveOfTheCurrentStateLeavesTheModel) {
  const Outcome r = run("TASK NAME \"stored\"\nSTORE TO \"a.arch\"\nTASK NAME \"now\"\n"
                        "OUTPUT SUPLEMENT FROM 1 ARCHIVE \"a.arch\"\nTASK TITLE \"after\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_STREQ(model->task_name, "now");
  EXPECT_STREQ(model->task_title, "after");
  EXPECT_FALSE(has_temporary_files(folder));
}

TEST_F(OutputSuplementTest, UnreadableArchiveLeavesTheModelFromBefore) {
  const Outcome r = run("TASK NAME \"stored\"\nSTORE TO \"a.arch\"\nTASK NAME \"now\"\n"
                        "OUTPUT SUPLEMENT 2 ARCHIVES \"a.arch\" \"missing.arch\"\n");
  EXPECT_EQ(r.number, 517) << r.text;
  EXPECT_NE(r.text.find(path("missing.arch")), std::string::npos) << r.text;
  EXPECT_STREQ(model->task_name, "now");
  EXPECT_FALSE(has_temporary_files(folder));
}

}  // namespace
