// STORE TO and RESTORE FROM: compressed archive names through the external archiver,
// failing archivers, temporary names, and the two commands in the command loop.
#include <gtest/gtest.h>

#include "ModelArchiveTestFixture.h"
#include "Platform/RunProgram.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// Either program name will do, so tests are skipped only when neither is found.
bool have_seven_zip() {
  return !zk::platform::find_program("7zz").empty() || !zk::platform::find_program("7z").empty();
}

// The size is compared first, so a file shorter than the magic gives false and nothing is read
// past its end.
bool starts_with(const Bytes& bytes, const Bytes& magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

using ModelStoreTest = ModelArchiveTest;

struct CompressedCase {
  const char* name;
  // The name without its last extension: the file that exists before compression and again after
  // expansion.
  const char* plain;
  Bytes magic;  // first bytes of the compressed format
};

TEST_F(ModelStoreTest, CompressedNamesGoThroughTheArchiver) {
  if (!have_seven_zip()) GTEST_SKIP() << "7-Zip is not installed";
  const CompressedCase cases[] = {
      {"m.zip", "m", {'P', 'K', 3, 4}},
      {"m.7z", "m", {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C}},
      {"m.xz", "m", {0xFD, '7', 'z', 'X', 'Z', 0}},
      {"m.gzip", "m", {0x1F, 0x8B}},
      {"m.bzip2", "m", {'B', 'Z', 'h'}},
      {"Upper.ZIP", "Upper", {'P', 'K', 3, 4}},
  };
  model->task_name = "compressed";
  model->zip_options = "-mx=1 -mmt=1";  // two options, two arguments
  for (const auto& c : cases) {
    // The round before ended with a second model, so the storing model is made current again.
    FE_Model_Ptr.set(model.get());
    CString name = path(c.name).c_str();
    model->store_model_to_archive(name);
    EXPECT_TRUE(starts_with(file_bytes(path(c.name)), c.magic)) << c.name;
    EXPECT_FALSE(exists(path(c.plain))) << c.name << ": the plain file is removed after compression";
    // A new model does the reading, so the task name can only have come from the archive.
    auto restored = fresh_model();
    restored->restore_model_from_archive(name, 0);
    EXPECT_STREQ(restored->task_name, "compressed") << c.name;
    EXPECT_FALSE(exists(path(c.plain))) << c.name << ": the expanded file is removed after reading";
  }
}

TEST_F(ModelStoreTest, AZipNameUsesZipWhen7ZipIsMissing) {
  if (zk::platform::find_program("zip").empty() || zk::platform::find_program("unzip").empty())
    GTEST_SKIP() << "zip is not installed";
  model->task_name = "zipped";
  // This path leads to no program, which makes 7-Zip unavailable even on a machine that has it.
  model->zip_executable = path("no_7zip/7z.exe").c_str();
  CString name = path("m.zip").c_str();
  model->store_model_to_archive(name);
  EXPECT_TRUE(starts_with(file_bytes(path("m.zip")), {'P', 'K', 3, 4}));
  EXPECT_FALSE(exists(path("m")));
  // A second store replaces the archive instead of adding to it.
  model->task_name = "zipped again";
  model->store_model_to_archive(name);
  auto restored = fresh_model();
  // The setting belongs to the model, so the new one needs it too, or it could expand the archive
  // with an installed 7-Zip.
  restored->zip_executable = path("no_7zip/7z.exe").c_str();
  restored->restore_model_from_archive(name, 0);
  EXPECT_STREQ(restored->task_name, "zipped again");
}

struct FailingArchiverCase {
  const char* what;
  // Holds its own copy, because path() builds some of these names as temporaries that a plain
  // pointer would outlive.
  std::string program;
  const char* name;
  const char* plain;
};

TEST_F(ModelStoreTest, AFailingOrMissingArchiverIsAnError) {
  const FailingArchiverCase cases[] = {
      {"exits 1", "/bin/false", "m.7z", "m"},
      {"does not exist", path("missing/7zz"), "n.7z", "n"},
      {"does not exist, xz", path("missing/7zz"), "o.xz", "o"},
  };
  for (const auto& c : cases) {
    model->zip_executable = c.program.c_str();
    CString name = path(c.name).c_str();
    const Failure f = failure_of([&] { model->store_model_to_archive(name); });
    // An archiver that runs and exits with 1 and one that cannot be started lead to the same
    // error.
    EXPECT_EQ(f.number, 303) << c.what << ": " << f.text;
    EXPECT_NE(f.text.find(path(c.name)), std::string::npos) << c.what << ": " << f.text;
    // The model's data must survive the failure: the uncompressed file stays, and nothing is left
    // under the compressed name.
    EXPECT_TRUE(exists(path(c.plain))) << c.what << ": the uncompressed archive stays";
    EXPECT_FALSE(exists(path(c.name))) << c.what;
  }
}

TEST_F(ModelStoreTest, OptionsNeverReachAShell) {
  if (!have_seven_zip()) GTEST_SKIP() << "7-Zip is not installed";
  // A shell would run both touch commands, one after the semicolon and one in the substitution.
  // Passed on as plain arguments they create no file.
  model->zip_options = ("-mx1 ;touch " + path("pwned") + " $(touch " + path("pwned2") + ")").c_str();
  CString name = path("m.7z").c_str();
  // The outcome is ignored on purpose: 7-Zip may reject such arguments, and only the two files
  // matter.
  failure_of([&] { model->store_model_to_archive(name); });
  EXPECT_FALSE(exists(path("pwned")));
  EXPECT_FALSE(exists(path("pwned2")));
}

TEST_F(ModelStoreTest, AFailedExpansionReadsTheCompressedFileItself) {
  if (!have_seven_zip()) GTEST_SKIP() << "7-Zip is not installed";
  CString name = path("m.7z").c_str();
  model->store_model_to_archive(name);
  auto restored = fresh_model();
  // /bin/false exits with 1 and expands nothing. The reader then opens the compressed bytes, which
  // are not a model archive, and raises 321.
  restored->zip_executable = "/bin/false";
  const Failure f = failure_of([&] { restored->restore_model_from_archive(name, 0); });
  EXPECT_EQ(f.number, 321) << f.text;
}

TEST_F(ModelStoreTest, AnEmptyNameGetsANewTemporaryName) {
  model->task_name = "temporary";
  CString name;
  // The name works in both directions: given empty, it comes back holding the name that was made
  // up, which the restore below needs.
  model->store_model_to_archive(name);
  const std::string given = name.GetString();
  EXPECT_EQ(given.rfind(path("ZeltoTmpFile"), 0), 0u) << given;
  EXPECT_TRUE(exists(given));
  auto restored = fresh_model();
  restored->restore_model_from_archive(name, 0);
  EXPECT_STREQ(restored->task_name, "temporary");
  CString empty;
  // Set to a new value first, so a restore that did touch the model would show.
  restored->task_name = "kept";
  restored->restore_model_from_archive(empty, 0);  // does nothing
  EXPECT_STREQ(restored->task_name, "kept");
}

TEST_F(ModelStoreTest, AModelWithoutGeneratorGetsOneWhenStored) {
  model->generator = static_cast<ZKObject*>(nullptr);
  CString name = path("m.arch").c_str();
  // No generator is set at this point, so storing has to get one itself without raising an error.
  const Failure f = failure_of([&] { model->store_model_to_archive(name); });
  EXPECT_EQ(f.number, -1) << f.text;
  EXPECT_TRUE(exists(path("m.arch")));
  ASSERT_NE(static_cast<ZKObject*>(model->generator), nullptr);
  EXPECT_STREQ(static_cast<ZKObject*>(model->generator)->ClassName(), "ZKFEModelGenerate");
}

// ---- the commands ----

TEST_F(ModelStoreTest, StoreAndRestoreCommandsUseTheWorkDirectory) {
  // TO may be left out, and both plain names end up in the work directory.
  ASSERT_EQ(run("TASK NAME \"stored\"\nSTORE TO \"job.arch\"\nSTORE \"second.arch\"\n").number, -1);
  EXPECT_TRUE(exists(path("job.arch")));
  EXPECT_TRUE(exists(path("second.arch")));
  model = fresh_model();
  // The line after RESTORE checks that the command loop goes on reading its input and that later
  // commands act on the restored model.
  const Outcome r = run("RESTORE FROM \"job.arch\"\nTASK TITLE \"after\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_STREQ(model->task_name, "stored");
  EXPECT_STREQ(model->task_title, "after");
  EXPECT_NE(out.str().find("restored from the file: " + path("job.arch") + " into module: ZKFEModel"),
            std::string::npos);
  model = fresh_model();
  ASSERT_EQ(run("RESTORE \"second.arch\"\n").number, -1);
  EXPECT_STREQ(model->task_name, "stored");
}

struct StoreEachCase {
  const char* input;
  // Positive counts steps, negative counts substeps. The sign in the input is dropped, so EACH -2
  // STEP gives 2, and without a unit steps are meant.
  int interval;
};

TEST_F(ModelStoreTest, StoreEachSetsThePeriodicArchive) {
  const StoreEachCase cases[] = {
      {"STORE TO \"p.7z\" EACH 2 STEPS\n", 2},     {"STORE TO \"p.7z\" EACH -2 STEP\n", 2},
      {"STORE TO \"p.7z\" EACH 2 SUBSTEPS\n", -2}, {"STORE TO \"p.7z\" EACH 3 SUBSTEP\n", -3},
      {"STORE TO \"p.7z\" EACH 4\n", 4},
  };
  for (const auto& c : cases) {
    model = fresh_model();
    const Outcome r = run(c.input);
    ASSERT_EQ(r.number, -1) << c.input << r.text;
    EXPECT_EQ(model->store_each, c.interval) << c.input;
    // The name is stored with the work directory already in front.
    EXPECT_STREQ(model->store_file_name, path("p.7z").c_str()) << c.input;
    EXPECT_FALSE(exists(path("p.7z"))) << c.input << ": nothing is written now";
  }
}

TEST_F(ModelStoreTest, StoreSyntaxErrors) {
  // A second TO, a count that is not a number, and a second EACH after a complete command.
  for (const char* input :
       {"STORE TO \"a.arch\" TO\n", "STORE TO \"a.arch\" EACH x\n", "STORE TO \"a.arch\" EACH 2 EACH\n"}) {
    model = fresh_model();
    const Outcome r = run(input);
    EXPECT_EQ(r.number, 501) << input << r.text;
    EXPECT_NE(r.text.find("Syntax error reading ZELTO input"), std::string::npos) << r.text;
  }
}

}  // namespace
