// The engine binding of the main program: the top-level model made by class name, the
// engine streams bound to the text documents, runs over the input document, the model
// renewal, stop and pause through the progress reports.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Calculate/MvApplicationEngineServices.h"
#include "App/CDorsellApp.h"
#include "App/CZeltoWinDoc.h"
#include "MFC/ZKModuleStateData.h"
#include "Platform/MessageBox.h"
#include "ZKFEModel/ZKFEMProgressReport.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace fs = std::filesystem;

namespace {

const char* const kInput = "UNITS LENGTH \"m\" FORCE \"kN\"\nEVAL =span=2.5\nEVAL \"span * 2\"\n";

std::string read_text(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// An application whose progress handler can stop or pause the run.
class TestApp : public CDorsellApp {
 public:
  void pump_messages() override {
    ++pumps;
    if (stop_at_first_report && pumps == 1) stop_calculation(1);
    if (pause_at_first_report) {
      if (pumps == 1) pause_requested = 1;
      if (pumps == 4) pause_requested = 0;
    }
  }
  int pumps = 0;
  bool stop_at_first_report = false;
  bool pause_at_first_report = false;
};

class EngineRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.start_engine(app.command_line));
    ASSERT_NE(app.get_engine_model(), nullptr);
  }
  void TearDown() override { app.ExitInstance(); }
  void run(const std::string& text) {
    app.get_input_document()->set_text(text);
    app.run_analysis();
  }
  TestApp app;
};

// A worker's link follows the engine's reports as the window gets them: an iteration's
// end carries its step's value, so the iteration number is the one its start gave. The
// starts of steps and iterations are where the worker takes the threads granted.
TEST(WorkerLink, TheLinkTakesTheIterationFromItsStartAndCountsTheirEnds) {
  const ZKReportTaskRecord reports[] = {
      {7, nullptr, 0, 4, 1}, {8, nullptr, 0, 1, 1}, {5, nullptr, 0, 900, 1}, {5, nullptr, 0, 4, 0},
      {8, nullptr, 0, 4, 0}, {8, nullptr, 0, 2, 1}, {8, nullptr, 0, 4, 0}, {8, nullptr, 0, 3, 1},
  };
  Mv_WorkerLink link;
  std::vector<int> starts;
  for (const ZKReportTaskRecord& report : reports) starts.push_back(link.follow(report) ? 1 : 0);
  EXPECT_EQ(starts, (std::vector<int>{1, 1, 0, 0, 0, 1, 0, 1}));
  EXPECT_EQ(link.step, 4);
  EXPECT_EQ(link.iteration, 3);
  EXPECT_EQ(link.iterations, 2);
  link.follow({7, nullptr, 0, 5, 1});
  EXPECT_EQ(link.step, 5);
  EXPECT_EQ(link.iterations, 2);  // of all steps
}

TEST_F(EngineRun, StartUpBindsTheFourStreamsToTheirDocuments) {
  EXPECT_STREQ(app.get_engine_model()->GetRuntimeClass()->m_lpszClassName, "ZKStructures");
  EXPECT_EQ(ZKFEModel::top_level_process_zelto_format, app.get_engine_model()->GetRuntimeClass());
  EXPECT_EQ(app.command_line.module_name, "ZKStructures");
  EXPECT_EQ(app.inp_state, MV_STREAM_DOCUMENT);
  EXPECT_EQ(app.out_state, MV_STREAM_DOCUMENT);
  EXPECT_EQ(app.msg_state, MV_STREAM_DOCUMENT);
  EXPECT_EQ(app.err_state, MV_STREAM_DOCUMENT);
  EXPECT_EQ(app.inp_name, app.command_line.input_file);
  EXPECT_EQ(app.out_name, app.command_line.output_file);
  EXPECT_EQ(app.input_stream_document(), app.get_input_document());
  EXPECT_EQ(app.output_stream_document(), app.get_output_document());
  EXPECT_EQ(app.message_stream_document(), app.get_message_document());
  EXPECT_EQ(app.error_stream_document(), app.get_error_document());
  // The protocol binds nothing; all five engine files exist.
  for (const std::string* file : {&app.command_line.input_file, &app.command_line.output_file,
                                  &app.command_line.message_file, &app.command_line.error_file,
                                  &app.command_line.protocol_file})
    EXPECT_TRUE(fs::is_regular_file(*file)) << *file;
  EXPECT_EQ(app.text_template.documents().size(), 5u);
}

TEST_F(EngineRun, RunsTheInputDocumentAndWritesToTheOutputDocuments) {
  run(kInput);
  EXPECT_EQ(analysis_running, 0);
  EXPECT_EQ(app.model_used, 1);
  const std::string& out = app.get_output_document()->get_text();
  EXPECT_NE(out.find("Evaluate: \"span * 2\" -> 5"), std::string::npos) << out;
  const std::string& msg = app.get_message_document()->get_text();
  EXPECT_NE(msg.find("\nMorvane 3.11\n"), std::string::npos) << msg;
  EXPECT_EQ(app.get_error_document()->get_text().find("rror"), std::string::npos)
      << app.get_error_document()->get_text();
  EXPECT_GE(app.pumps, 3);  // input data start and end, analysis completed
}

TEST_F(EngineRun, EveryRunButTheFirstRunsOnARenewedModel) {
  ZKFEModel* first = app.get_engine_model();
  run(kInput);
  EXPECT_EQ(app.get_engine_model(), first);
  const std::size_t first_length = app.get_output_document()->get_text().size();
  ASSERT_GT(first_length, 0u);
  run(kInput);
  // The renewal empties the output texts before the second run writes them again.
  EXPECT_EQ(app.model_used, 1);
  EXPECT_EQ(FE_Model_Ptr.get(), app.get_engine_model());
  const std::string& out = app.get_output_document()->get_text();
  EXPECT_EQ(out.find("Evaluate: \"span * 2\" -> 5"), out.rfind("Evaluate: \"span * 2\" -> 5")) << out;
  EXPECT_NE(out.find("Evaluate: \"span * 2\" -> 5"), std::string::npos) << out;
}

// The analysis driver's run: one engine run whether or not the model ran an analysis
// before (the run renews a used model itself).
TEST_F(EngineRun, TheDriversRunRunsTheInputOnce) {
  app.get_input_document()->set_text(kInput);
  struct Case {
    const char* name;
    int model_used;
  };
  const Case cases[] = {{"fresh model", 0}, {"used model", 1}, {"used again", 1}};
  int runs_pumps = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(app.model_used, c.model_used);
    const int before = app.pumps;
    ASSERT_TRUE(mv_application_engine_services().run_analysis());
    const int pumps = app.pumps - before;
    EXPECT_GT(pumps, 0);
    // Every run of the same input reports as often as the first.
    if (runs_pumps < 0) runs_pumps = pumps;
    EXPECT_EQ(pumps, runs_pumps);
    EXPECT_EQ(app.model_used, 1);
    const std::string& out = app.get_output_document()->get_text();
    EXPECT_NE(out.find("Evaluate: \"span * 2\" -> 5"), std::string::npos) << out;
  }
}

// One four-node interface of the test elements (face 1 on nodes 1, 2; face 2 on nodes
// 3, 4, at the same place) whose second face is lifted by 0.1; with "RESET_DISPLS" 1 the
// committed step has face 2 moved back onto face 1.
std::string lifted_interface(int reset) {
  std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"contact\" TYPE \"ZKTestGapMaterial\" K_NN 1000 K_TT 200 K_NN_MIN 1 RESET_DISPLS " +
      std::to_string(reset) +
      "\nELEMENT TYPE ID 1 NAME \"gaps\" TYPE \"ZKIsoGap<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"gap\" TYPE \"2D\" THICKNESS 1\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0  2 2 0  3 2 0  4 0 0\nELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n"
      "LOAD CASE 1 NAME \"lift\"\n  SUPPORT SIMPLE";
  for (int n = 1; n <= 4; ++n)
    text += " NODE " + std::to_string(n) + " DOF 1 VALUE 0 NODE " + std::to_string(n) + " DOF 2 VALUE " +
            (n >= 3 ? "0.1" : "0");
  return text +
         "\nSET NEWTON-RAPHSON FULL_NR ITERATION 30\n"
         "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e9 ITER_STOP_RESIDUAL ERROR FACTOR 1e9\n"
         "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
         "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
}

// The y displacement of the node in the first DISPLACEMENTS table of the output, NaN
// without one.
double printed_y_displacement(const std::string& out, int node) {
  const std::size_t table = out.find("Output data for request: DISPLACEMENTS");
  if (table == std::string::npos) return std::nan("");
  std::istringstream rows(out.substr(table));
  for (std::string line; std::getline(rows, line);) {
    std::istringstream row(line);
    int id = 0;
    double x = 0.0, y = 0.0;
    if (row >> id >> x >> y && id == node) return y;
  }
  return std::nan("");
}

// Two analyses in turn, the second on the renewed model: the first one's interface moves
// face 2 back after its step; the second one's, without the reset, leaves face 2 lifted,
// whatever the model before it recorded.
TEST_F(EngineRun, ARenewedModelKeepsNoneOfTheFormerModelsInterfaceResets) {
  ZKModuleStateData::load_zelto_dll("ZKTestElements", "", 1, 0);
  for (int reset : {1, 0}) {
    SCOPED_TRACE("reset " + std::to_string(reset));
    run(lifted_interface(reset));
    const std::string& out = app.get_output_document()->get_text();
    ASSERT_EQ(app.get_error_document()->get_text().find("rror"), std::string::npos)
        << app.get_error_document()->get_text();
    for (int n = 3; n <= 4; ++n) EXPECT_NEAR(printed_y_displacement(out, n), reset != 0 ? 0.0 : 0.1, 1e-9) << out;
  }
}

// Analyses in turn that each load the test elements' library by their DLL command: the
// renewed model loads it again and runs (its second face lifted by 0.1 both times).
TEST_F(EngineRun, EveryAnalysisLoadsItsLibrariesAgain) {
  for (int run_number = 1; run_number <= 2; ++run_number) {
    SCOPED_TRACE("analysis " + std::to_string(run_number));
    run("DLL TYPE \"ZKTestElements\" LOAD\n" + lifted_interface(0));
    const std::string& msg = app.get_message_document()->get_text();
    EXPECT_EQ(msg.find("Exc"), std::string::npos) << msg;
    const std::string& out = app.get_output_document()->get_text();
    for (int n = 3; n <= 4; ++n) EXPECT_NEAR(printed_y_displacement(out, n), 0.1, 1e-9) << out;
  }
}

TEST_F(EngineRun, OpeningAProjectRenewsWithoutRunning) {
  run(kInput);
  app.renew_engine_model(1);
  EXPECT_TRUE(app.get_output_document()->get_text().empty());
  // model_used stays 1: the next run renews once more.
  EXPECT_EQ(app.model_used, 1);
  EXPECT_STREQ(app.get_engine_model()->GetRuntimeClass()->m_lpszClassName, "ZKStructures");
}

TEST_F(EngineRun, AnInputErrorIsReportedAndTheRunFlagIsReset) {
  run("UNITS LENGTH \"m\"\nNO_SUCH_COMMAND 1\n");
  EXPECT_EQ(analysis_running, 0);
  const std::string& msg = app.get_message_document()->get_text();
  EXPECT_NE(msg.find("NO_SUCH_COMMAND"), std::string::npos) << msg;
  // The banner's closing line still comes after the failure.
  EXPECT_EQ(msg.substr(msg.size() - 1), "\n");
  // The next run works on a new model.
  run(kInput);
  EXPECT_NE(app.get_output_document()->get_text().find("Evaluate: \"span * 2\" -> 5"), std::string::npos);
}

TEST_F(EngineRun, StopEndsTheRunAtTheNextProgressReport) {
  app.stop_at_first_report = true;
  run(kInput);
  EXPECT_EQ(analysis_running, 0);
  EXPECT_EQ(app.get_engine_documents().stop_reason, 1);
  // The stop comes before the input is read.
  EXPECT_EQ(app.get_output_document()->get_text().find("Evaluate:"), std::string::npos)
      << app.get_output_document()->get_text();
  // The request is gone with the run: the next run, on a new model, completes.
  app.stop_at_first_report = false;
  run(kInput);
  EXPECT_NE(app.get_output_document()->get_text().find("Evaluate: \"span * 2\" -> 5"), std::string::npos);
}

TEST_F(EngineRun, PauseKeepsTheEngineWaitingInsideItsReport) {
  app.pause_at_first_report = true;
  run(kInput);
  // Pumps 1-4 happened inside the first report; the run then went on to its end.
  EXPECT_GE(app.pumps, 6);
  EXPECT_EQ(app.pause_requested, 0);
  EXPECT_NE(app.get_output_document()->get_text().find("Evaluate: \"span * 2\" -> 5"), std::string::npos);
}

TEST_F(EngineRun, PerAnalysisTextsCopyTheFourStreamTexts) {
  run(kInput);
  ASSERT_TRUE(app.store_analysis_texts(17));
  Mv_EngineDocuments& docs = app.get_engine_documents();
  EXPECT_EQ(docs.analysis_text_documents[0][16].get_text(), kInput);
  EXPECT_EQ(docs.analysis_text_documents[1][16].get_text(), app.get_output_document()->get_text());
  EXPECT_EQ(docs.analysis_text_documents[2][16].get_text(), app.get_message_document()->get_text());
  EXPECT_FALSE(app.store_analysis_texts(18));
}

TEST_F(EngineRun, TextsWithoutATemporaryBaseNameAreNotStored) {
  run(kInput);
  const std::string base = app.temp_base_name;
  app.temp_base_name.clear();
  EXPECT_FALSE(app.store_analysis_texts(1));
  EXPECT_TRUE(app.get_engine_documents().analysis_text_documents[1][0].get_text().empty());
  app.temp_base_name = base;  // so that the exit removes the files
}

TEST_F(EngineRun, OpeningAStreamDocumentAgainReleasesItsStream) {
  CZeltoWinDoc other;
  const std::string path = app.command_line.output_file + "2.out";
  std::ofstream(path) << "old text\n";
  // Another output document takes the stream over (batch-free: the question is answered
  // by the headless message box with Yes).
  ASSERT_TRUE(other.OnOpenDocument(path));
  EXPECT_EQ(app.output_stream_document(), &other);
  EXPECT_EQ(other.get_text(), "old text\n");
  ASSERT_TRUE(other.OnOpenDocument(path));
  EXPECT_EQ(app.out_state, MV_STREAM_STANDARD);
  EXPECT_EQ(app.out_name, "stdout");
  EXPECT_EQ(app.output_stream_document(), nullptr);
  std::remove(path.c_str());
}

// An input document without a path is caught all the same, after the error box that
// says so, under the engine window's own caption, with the stop icon.
TEST_F(EngineRun, CatchingAnInputWithoutPathWarnsUnderTheEngineCaption) {
  static std::vector<std::string> shown;
  shown.clear();
  const auto before = zk::platform::set_message_box_hook([](const char* text, const char* caption, unsigned type) {
    shown.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type & 0xF0));
    return zk::platform::id_ok;
  });
  CZeltoWinDoc untitled;
  app.catch_input_stream(untitled);
  zk::platform::set_message_box_hook(before);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "ZeltoWin Error|New and empty file should not be caught. It is saved first|16");
  EXPECT_EQ(app.inp_state, MV_STREAM_DOCUMENT);
  EXPECT_TRUE(untitled.IsModified());
  app.release_input_stream();
}

TEST_F(EngineRun, EngineTextsAreWrittenToTheirFiles) {
  run(kInput);
  app.save_engine_documents();
  EXPECT_EQ(read_text(app.command_line.output_file), app.get_output_document()->get_text());
  EXPECT_EQ(read_text(app.command_line.message_file), app.get_message_document()->get_text());
  EXPECT_FALSE(app.get_output_document()->IsModified());
  // The input document is no output; its file is left alone.
  EXPECT_EQ(read_text(app.command_line.input_file), "");
}

TEST_F(EngineRun, OverwriteEmptiesTheOutputFilesButNeverTheInput) {
  TestApp second;
  for (const std::string* file : {&second.command_line.input_file, &second.command_line.output_file,
                                  &second.command_line.message_file, &second.command_line.error_file,
                                  &second.command_line.protocol_file})
    std::ofstream(*file) << "kept?\n";
  second.command_line.overwrite_files = 1;
  ASSERT_TRUE(second.start_engine(second.command_line));
  EXPECT_EQ(read_text(second.command_line.input_file), "kept?\n");
  EXPECT_EQ(second.get_input_document()->get_text(), "kept?\n");
  for (const std::string* file : {&second.command_line.output_file, &second.command_line.message_file,
                                  &second.command_line.error_file, &second.command_line.protocol_file})
    EXPECT_EQ(read_text(*file), "") << *file;
  second.ExitInstance();
}

TEST_F(EngineRun, ExitDeletesTheEngineFilesAndTheBaseFile) {
  TestApp second;
  ASSERT_TRUE(second.start_engine(second.command_line));
  const std::string base = second.temp_base_name;
  ASSERT_TRUE(fs::is_regular_file(base));
  second.ExitInstance();
  EXPECT_FALSE(fs::exists(base));
  for (const char* ext : {".inp", ".out", ".msg", ".err", ".pro"}) EXPECT_FALSE(fs::exists(base + ext)) << ext;
}

// Start-up as the program runs it, here with the test's own command line (no project,
// no batch switch).
TEST(StartUp, RegistersTheProgramAndStartsTheEngine) {
  TestApp app;
  ASSERT_TRUE(app.InitInstance());
  EXPECT_GE(ZKModuleStateData::find_module("CDorsellApp"), 0);
  EXPECT_GE(ZKModuleStateData::find_module("Morvane"), 0);
  ASSERT_NE(app.get_engine_model(), nullptr);
  EXPECT_EQ(FE_Model_Ptr.get(), app.get_engine_model());
  EXPECT_TRUE(app.project_file.empty());
  EXPECT_EQ(app.exit_code, 0);
  EXPECT_EQ(app.ExitInstance(), 0);
  EXPECT_EQ(FE_Model_Ptr.get(), nullptr);
}

// The model of a stored input is what comes before the line of its first load step.
TEST(ModelDefinition, TheInputEndsBeforeTheLineThatStartsTheFirstLoadStep) {
  struct Case {
    const char* name;
    const char* input;
    const char* definition;
  };
  const Case cases[] = {
      {"step at a line's start", "JOINT COORDINATES 1 0 0\nSTEP ID 1 STATIC EXECUTE\nOUTPUT\n",
       "JOINT COORDINATES 1 0 0\n"},
      {"blanks before the step", "A\n  \t step ID 1 to 3\nSTEP ID 4\n", "A\n"},
      {"the first of two steps", "A\nSTEP ID 1\nB\nSTEP ID 2\n", "A\n"},
      {"a longer word", "A\nSTEP_LENGTH_ONCE 0.1\nSTEPS 2\nSTEP\n", "A\nSTEP_LENGTH_ONCE 0.1\nSTEPS 2\n"},
      {"inside a line", "TASK name \"STEP ID 1\" ; STEP\nB\n", "TASK name \"STEP ID 1\" ; STEP\nB\n"},
      {"no step", "A\nB", "A\nB"},
      {"step first", "STEP ID 1\nA\n", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(mv_model_definition(c.input), c.definition) << c.name;
}

// The structure tab's model of an analysis that ran before: the stored input read up to
// its first load step into a fresh model, the engine's texts untouched, and the next run
// on a fresh model again.
TEST_F(EngineRun, AStoredInputGivesTheModelWithoutItsSteps) {
  const std::string input = "DLL TYPE \"ZKTestElements\" LOAD\n" + lifted_interface(0);
  run(kInput);
  const std::string out = app.get_output_document()->get_text(), msg = app.get_message_document()->get_text();
  ASSERT_TRUE(app.build_model_from_input(input));
  ZKFEModel* model = app.get_engine_model();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(FE_Model_Ptr.get(), model);
  EXPECT_EQ(model->nodes.GetSize(), 4);
  // No step ran: the model is still at its start.
  EXPECT_EQ(model->current_time, 0.0);
  EXPECT_EQ(app.get_output_document()->get_text(), out);
  EXPECT_EQ(app.get_message_document()->get_text(), msg);
  EXPECT_EQ(app.model_used, 1);
  // The input run next meets no nodes of the model read before.
  run(input);
  const std::string& errors = app.get_error_document()->get_text();
  EXPECT_EQ(errors.find("rror"), std::string::npos) << errors;
  EXPECT_NEAR(printed_y_displacement(app.get_output_document()->get_text(), 3), 0.1, 1e-9);
}

TEST_F(EngineRun, AStoredInputWithoutNodesOrWithAnErrorLeavesAnEmptyModel) {
  const char* const inputs[] = {kInput, "UNITS LENGTH \"m\"\nNO_SUCH_COMMAND 1\n", "", "STEP ID 1\n"};
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    const std::string msg = app.get_message_document()->get_text();
    EXPECT_FALSE(app.build_model_from_input(input));
    ASSERT_NE(app.get_engine_model(), nullptr);
    EXPECT_EQ(app.get_engine_model()->nodes.GetSize(), 0);
    EXPECT_EQ(app.get_message_document()->get_text(), msg);
  }
  run(kInput);
  EXPECT_NE(app.get_output_document()->get_text().find("Evaluate: \"span * 2\" -> 5"), std::string::npos);
}

// The kind of an engine file is told by its own name: in a temporary folder whose path
// holds ".o" the message and error files still carry the message and error streams.
TEST(EngineFiles, AFolderNameDoesNotChooseTheStream) {
  const fs::path folder = fs::temp_directory_path() / ("mv_run_" + std::to_string(::getpid())) / "build.output";
  fs::create_directories(folder);
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("TMPDIR", folder.c_str(), 1);
  {
    TestApp app;
    ASSERT_EQ(app.temp_base_name.rfind(folder.string(), 0), 0u) << app.temp_base_name;
    ASSERT_TRUE(app.start_engine(app.command_line));
    EXPECT_EQ(app.output_stream_document(), app.get_output_document());
    EXPECT_EQ(app.message_stream_document(), app.get_message_document());
    EXPECT_EQ(app.error_stream_document(), app.get_error_document());
    EXPECT_EQ(app.input_stream_document(), app.get_input_document());
    app.ExitInstance();
  }
  if (old != nullptr)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  fs::remove_all(folder.parent_path());
}

}  // namespace
