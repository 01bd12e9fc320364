// Inputs that once crashed, hung or failed without a word, through the console host:
// include loops, classes of the wrong kind, huge counts, integers without a negation and
// a missing archive. Each run ends quickly with exit status 1 and its numbered error,
// with the input line, in the run's error file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/RunProgram.h"

namespace fs = std::filesystem;

namespace {

const std::string console = ZK_BIN_DIR "/ZeltoConsole";

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// %D in a text stands for the test's folder.
std::string in_folder(std::string text, const fs::path& folder) {
  for (std::size_t at; (at = text.find("%D")) != std::string::npos;) text.replace(at, 2, folder.string());
  return text;
}

struct File {
  const char* name;
  const char* text;
};

struct BadInput {
  const char* what;
  std::vector<File> files;  // the first is the job's input
  std::vector<const char*> expected;  // texts the error file holds, %D the folder
};

// Each run in a folder of its own, the working folder while it runs.
class JobFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("zk_bad_input_" + std::to_string(::getpid()) + "_" +
                                          std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                          std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::remove_all(folder);
    fs::create_directories(folder);
    saved_folder = fs::current_path();
    fs::current_path(folder);
  }
  void TearDown() override {
    fs::current_path(saved_folder);
    fs::remove_all(folder);
  }
  // Runs the input, which must end with exit status 1 and quickly (generous for a loaded
  // machine and the sanitizers: a hang or a huge allocation takes far longer); the text
  // of its error file.
  std::string run_failing(const fs::path& input) {
    std::string output;
    const auto start = std::chrono::steady_clock::now();
    const int status = zk::platform::run_program(console, {"/silent", input.string()}, &output);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string errors = read_text(fs::path(input).replace_extension(".err"));
    EXPECT_EQ(status, 1) << output << errors;
    EXPECT_LT(seconds, 20.0);
    return errors;
  }
  fs::path folder, saved_folder;
};

class BadInputTest : public JobFolder, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, EndsWithItsNumberedErrorInTheErrorFile) {
  const BadInput& c = GetParam();
  for (const File& f : c.files) std::ofstream(folder / f.name) << f.text;
  const std::string errors = run_failing(folder / c.files.front().name);
  for (const char* text : c.expected)
    EXPECT_NE(errors.find(in_folder(text, folder)), std::string::npos) << in_folder(text, folder) << "\n" << errors;
}

const BadInput kBadInputs[] = {
    {"IncludeOfItself",
     {{"job.inp", "TASK DIMENSION 2\nINPUT FILE_INCLUDE \"job.inp\"\n"}},
     {"ZKInpFExc: Input file %D/job.inp is read again by itself: %D/job.inp -> %D/job.inp, line: 2, file: "
      "%D/job.inp"}},
    {"TwoFilesIncludingEachOther",
     {{"job.inp", "INPUT FILE_INCLUDE \"part.inp\"\n"}, {"part.inp", "\nINPUT FILE_INCLUDE \"job.inp\"\n"}},
     {"Input file %D/job.inp is read again by itself: %D/job.inp -> %D/part.inp -> %D/job.inp, line: 2, file: "
      "%D/part.inp"}},
    {"FileOpenOfTheFileBeingRead",
     {{"job.inp", "TASK DIMENSION 2\nINPUT FILE_OPEN \"job.inp\"\n"}},
     {"Input file %D/job.inp is read again by itself: %D/job.inp -> %D/job.inp, line: 2"}},
    {"FileOpenBackToAReplacedFile",
     {{"job.inp", "INPUT FILE_OPEN \"next.inp\"\n"}, {"next.inp", "INPUT FILE_OPEN \"job.inp\"\n"}},
     {"Input file %D/job.inp is read again by itself: %D/next.inp -> %D/job.inp, line: 1, file: %D/next.inp"}},
    {"MaterialOfAModelClass",
     {{"job.inp", "TASK DIMENSION 2\nMATERIAL ID 1 NAME \"m\" TYPE \"ZKFEModel\"\nJOINT COORDINATES 1 0 0\n"}},
     {"ZKInpFExc: Illegal (unregistered) entity: ZKFEModel, line: 3, file: %D/job.inp"}},
    {"FunctionOfAMaterialClass",
     {{"job.inp", "FUNCTION ID 1 NAME \"f\" TYPE \"ZKMaterial\"\n"}},
     {"ZKInpFExc: Illegal (unregistered) entity: ZKMaterial, line: 2"}},
    {"ElementTypeOfAModelClass",
     // No TASK: a model without a space type adds no suffix to the class name.
     {{"job.inp", "ELEMENT TYPE ID 1 NAME \"t\" TYPE \"ZKFEModel\"\n"}},
     {"Illegal (unregistered) entity: ZKFEModel, line: 2"}},
    {"HugeNodeCountOfIncidences",
     {{"job.inp",
       "TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0\nELEMENT GROUP 1 INCIDENCES NNODES 100000000\n 1 1 2\n"}},
     {"ZKInpFExc: Illegal integer number: 100000000 , line: 3"}},
    {"HugeCoordinateCount",
     {{"job.inp", "TASK DIMENSION 2\nJOINT COORDINATES 1 NCOORDS 2147483647\n"}},
     {"ZKInpFExc: Illegal integer number: 2147483647 , line: 2"}},
    {"NegativeCoordinateCount",
     {{"job.inp", "TASK DIMENSION 2\nJOINT COORDINATES 1 NCOORDS -1 0 0\n"}},
     {"ZKInpFExc: Illegal integer number: -1 , line: 2"}},
    {"HugeDimension",
     {{"job.inp", "TASK DIMENSION 100000000\nJOINT COORDINATES 1 0 0\n"}},
     {"ZKInpFExc: Illegal integer number: 100000000 , line: 1"}},
    {"NegativeDimension", {{"job.inp", "TASK DIMENSION -3\n"}}, {"Illegal integer number: -3 , line: 1"}},
    {"ThreadCountWithoutNegation",
     {{"job.inp", "NUM_THREADS -2147483648\n"}},
     {"ZKInpFExc: Illegal integer number: -2147483648 , line: 1"}},
    {"IdleThreadCountWithoutNegation",
     {{"job.inp", "NUM_UNUSED_THREADS -2147483648\n"}},
     {"ZKInpFExc: Illegal integer number: -2147483648 , line: 1"}},
    {"StoreIntervalWithoutNegation",
     {{"job.inp", "STORE TO \"x.arch\" EACH -2147483648 STEPS\n"}},
     {"ZKInpFExc: Illegal integer number: -2147483648 , line: 1"}},
    // The element computations read as many nodes as the type has: fewer overran the list.
    {"LineSpringWithOneNode",
     {{"job.inp",
       "TASK DIMENSION 2\nMATERIAL ID 1 NAME \"soil\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
       "ELEMENT TYPE ID 1 NAME \"bedding\" TYPE \"ZKLineSpring\" LINEAR\n"
       "GEOMETRY ID 1 NAME \"bed\" TYPE \"Spring\" DIRECTION 0 1 GLOBAL THICKNESS 1\n"
       "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nJOINT COORDINATES 1 0 0  2 2 0\n"
       "ELEMENT INCIDENCES NNODES 1 1 1\n"
       "LOAD CASE 1 LOAD SIMPLE NODE 1 DOF 2 VALUE 1\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"}},
     {"ZKInpFExc: Illegal integer number: 1 , line: 7"}},
    {"QuadrilateralWithThreeNodes",
     {{"job.inp",
       "TASK DIMENSION 2\nMATERIAL ID 1 NAME \"c\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.2\n"
       "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
       "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
       "JOINT COORDINATES 1 0 0  2 1 0  3 1 1  4 0 1\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
       "\nELEMENT INCIDENCES NNODES 3 1 1 2 3\n"
       "LOAD CASE 1 LOAD SIMPLE NODE 3 DOF 2 VALUE 1\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"}},
     {"ZKInpFExc: Illegal integer number: 3 , line: 8"}},
    // Without NNODES' check at input (the type came later) the step refuses the element.
    {"QuadrilateralTypeDefinedAfterThreeNodeIncidences",
     {{"job.inp",
       "TASK DIMENSION 2\nMATERIAL ID 1 NAME \"c\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.2\n"
       "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
       "JOINT COORDINATES 1 0 0  2 1 0  3 1 1  4 0 1\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
       "ELEMENT INCIDENCES NNODES 3 1 1 2 3\nELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
       "LOAD CASE 1 LOAD SIMPLE NODE 3 DOF 2 VALUE 1\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"}},
     {"ZKFEModelExc: Invalid number_of_nodes: 3 specified, in"}},
    // The place before the first item, -2147483648 - 1, is no integer.
    {"ItemRangeFromTheSmallestInteger",
     {{"job.inp", "TASK DIMENSION 2\nOUTPUT LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" ITEM -2147483648 TO 2 END\n"}},
     {"ZKInpFExc: Illegal integer number: -2147483648 , line: 2"}},
    {"RestoreOfAMissingArchive",
     {{"job.inp", "RESTORE FROM \"no-such-archive.arch\"\n"}},
     {"ZKInpFExc: Operation with file %D/no-such-archive.arch failed., line: 1"}},
};

INSTANTIATE_TEST_SUITE_P(Inputs, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.what; });

// Model archives damaged in one place (kept with the archive fuzzer's findings): the
// restore is refused as a failed serialization, the next step never runs on the half-read
// model, and the run ends quickly with its error. The reason of a refusal reaches the
// message file as well as the error file, before the refusal, which names the job's own
// error file.
struct DamagedArchive {
  const char* file;
  const char* expected;  // what the error file holds
  const char* reason;    // the refusal's reason ("" when the step refuses the model)
};

class DamagedArchiveTest : public JobFolder, public ::testing::WithParamInterface<DamagedArchive> {};

const char* const kRefusedRestore = "ZKException: An error during serialization of the model ZKStructures";

TEST_P(DamagedArchiveTest, RestoreOrItsStepIsRefused) {
  const DamagedArchive& c = GetParam();
  const fs::path archive = fs::path(ZK_TEST_INPUTS) / "../../Fuzz/regressions/model_archive" / c.file;
  ASSERT_TRUE(fs::exists(archive)) << archive;
  fs::copy_file(archive, folder / "damaged.arch");
  std::ofstream(folder / "job.inp") << "RESTORE FROM \"damaged.arch\"\nSTEP ID 99 STATIC LOAD CASE 1 * 0.1 EXECUTE\n";
  const std::string errors = run_failing(folder / "job.inp");
  EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
  // Refused before the step's solution: nothing was solved.
  EXPECT_EQ(read_text(folder / "job.out").find("Iteration"), std::string::npos);
  if (c.reason[0] == '\0') return;
  const std::string refusal = std::string(kRefusedRestore) + "; possibly more info in " + (folder / "job.err").string() +
                              " file.";
  for (const std::string& shown : {errors, read_text(folder / "job.msg")}) {
    const std::size_t reason = shown.find(std::string("ZKException: Assertion error in expression: ") + c.reason);
    EXPECT_NE(reason, std::string::npos) << shown;
    EXPECT_NE(shown.find(refusal, reason), std::string::npos) << shown;
  }
}

const DamagedArchive kDamagedArchives[] = {
    {"unit-index-beyond-its-table.arch", kRefusedRestore, "units.force_units_id<NUMBER_OF_FORCE_UNITS"},
    {"interval-count-beyond-archive.arch", kRefusedRestore, "archive_count * element_size <= archive_bytes_left"},
    {"material-matrix-slot-of-another-class.arch", kRefusedRestore, "elast_matrix_id <= data_heap.GetSize()"},
    {"spring-state-item-of-another-class.arch", kRefusedRestore, "archive_version_id > 0"},
    // A whole archive whose quadrilateral holds three nodes: the step's check refuses it.
    {"element-with-fewer-nodes-than-its-type.arch", "ZKFEModelExc: Invalid number_of_nodes: 3 specified, in", ""},
};

INSTANTIATE_TEST_SUITE_P(Archives, DamagedArchiveTest, ::testing::ValuesIn(kDamagedArchives),
                         [](const ::testing::TestParamInfo<DamagedArchive>& info) {
                           std::string name = info.param.file;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// A chain of include files without a loop, deeper than the input levels allow.
TEST(IncludeDepthTest, AChainDeeperThanTheLimitEndsWithItsError) {
  const fs::path folder = fs::temp_directory_path() / ("zk_include_depth_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (int i = 0; i < 80; ++i)
    std::ofstream(folder / ("f" + std::to_string(i) + ".inp"))
        << "INPUT FILE_INCLUDE \"" << (folder / ("f" + std::to_string(i + 1) + ".inp")).string() << "\"\n";
  std::ofstream(folder / "f80.inp") << "TASK DIMENSION 2\n";
  const fs::path input = folder / "f0.inp";
  std::string output;
  const int status = zk::platform::run_program(console, {"/silent", input.string()}, &output);
  const std::string errors = read_text(folder / "f0.err");
  EXPECT_EQ(status, 1) << output;
  EXPECT_NE(errors.find("ZKInpFExc: Input files nested deeper than 64 levels: " + (folder / "f0.inp").string() +
                        " -> " + (folder / "f1.inp").string() + " -> "),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find(", line: 1, file: "), std::string::npos) << errors;
  fs::remove_all(folder);
}

// A second model loaded by MODULE leaves the running model current: the next command
// reads into it, and both models go cleanly at the end.
TEST(ModuleLoadTest, ALoadedModelLeavesTheRunningModelCurrent) {
  const fs::path folder = fs::temp_directory_path() / ("zk_module_load_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path input = folder / "job.inp";
  std::ofstream(input) << "TASK DIMENSION 2\nMODULE NAME \"aux\" TYPE \"ZKFEModel\" LOAD\nJOINT COORDINATES 1 0 0\n"
                          "  2 1 0\nMODULE NAME \"aux\" TYPE \"ZKFEModel\" CHECK\n";
  std::string output;
  const int status = zk::platform::run_program(console, {"/silent", input.string()}, &output);
  EXPECT_EQ(status, 0) << output << read_text(folder / "job.err");
  fs::remove_all(folder);
}

}  // namespace
